#pragma once
// A document's dynamic-input tracker: the tooltip beside the cursor in the
// drawing view that shows the current prompt and takes typed answers while
// dynamic input is on (DYNMODE above 0). The command line hands it keys, the
// user-input service tells it prompts and refusals, and a right click sends
// its text as Enter.
//
// Each document has one from its creation to its destruction: the
// dynamic-input document-manager reactor makes it through the creator that
// the user-input library installs, registers it with the document's input
// point manager (so that it follows the cursor and draws), and deletes it
// when the document goes. Without a creator no document has one, and every
// caller treats a missing tracker as dynamic input being unavailable.
#include "KrInputPointManager.h"
#include "KrString.h"
#include <functional>
#include <memory>

class CKrDocument;
class QInputMethodEvent;
class QKeyEvent;

class CKrDynamicInputTracker : public CKrTracker
{
public:
    // The document's tracker; null without one.
    static CKrDynamicInputTracker* GetTracker(CKrDocument* document);
    // The maker of a document's tracker (null: none made from now on).
    using Creator = std::function<std::unique_ptr<CKrDynamicInputTracker>(CKrDocument*)>;
    static void SetCreator(Creator creator);
    static bool HasCreator();
    // Makes the document's tracker (when there is a creator and it has
    // none) and registers it with the document's input point manager.
    // `created`: the document was just created, so a tracker kept under its
    // address is a leftover of an earlier document and is replaced.
    static CKrDynamicInputTracker* CreateFor(CKrDocument* document, bool created = false);
    // Unregisters and deletes the document's tracker.
    static void DestroyFor(CKrDocument* document);
    // Deletes the trackers of the current manager's open documents (the
    // reactor's end).
    static void DestroyAll();

    const char* GetName() const override { return "CKrDynamicInputTracker"; }

    // --- The prompt -------------------------------------------------------
    // The prompt text (rich text as the command line shows it).
    virtual void updatePrompt(const CKrString& text) = 0;
    // A refusal shown above the prompt until the next request clears it
    // (empty: none).
    virtual void setErrorPrompt(const CKrString& text) = 0;
    // The request waits again: the kind of value it reads (3 angle, 4
    // distance from a base point, 5 orientation, 9 distance).
    virtual void reInitializeTracker(int mode) = 0;
    // A new request: the first two flags false, the third true.
    virtual void ResetRequestState() = 0;
    virtual bool GetRequestFlag(int which) const = 0;
    virtual void SetRequestFlag(int which, bool on) = 0;
    // The prompt stands for a keyword that the user must clarify.
    virtual void SetAmbiguousResponse(bool on) = 0;

    // --- Visibility -------------------------------------------------------
    virtual bool trackerVisibility() const = 0;
    virtual void setTrackerVisibility(bool visible) = 0;
    // Hidden while a command reads graphic input of its own.
    virtual void setHideTrackerWithInCommand(bool hide) = 0;
    // Requests that are not interactive suppress the tooltip while they
    // run (counted).
    virtual void AddSuppression() = 0;
    virtual void ReleaseSuppression() = 0;
    // Whether the tooltip is on the screen now.
    virtual bool IsShown() const = 0;

    // --- Keys and text ----------------------------------------------------
    // Whether the user is typing into the tooltip's editor.
    virtual bool isControlOpenedForEditing() const = 0;
    // Whether the editor may take the keyboard focus (it is shown).
    virtual bool isEditorAvailableToCatchFocus() const = 0;
    // The command line took the focus from outside the view.
    virtual void setFocusToCmdExternally(bool external) = 0;
    virtual bool getFocusToCmdExternally() const = 0;
    // A key for the open editor: true when it took it (typing, Backspace,
    // Enter or Space submitting the text).
    virtual bool sendEvent(QKeyEvent* event) = 0;
    // A key the command line would otherwise handle: true when the tooltip
    // took it. `lineHasInput` is whether the command line holds typed text
    // (then the tooltip leaves the key to the line).
    virtual bool processEvent(QKeyEvent* event, bool typing, bool lineHasInput) = 0;
    // Composed text (input methods): true when the tooltip took it.
    virtual bool inputMethodEvent(QInputMethodEvent* event) = 0;
    // The text typed into the tooltip (empty: none).
    virtual CKrString GetText() const = 0;
    virtual bool HasText() const { return !GetText().isEmpty(); }
    // Makes the typed text current before it is read (for a right click).
    virtual void refereshInput() = 0;

    // --- Keyword input ----------------------------------------------------
    // The tooltip shows a remembered value (Up and Down) as keyword input.
    virtual void SetSwitchToKeywordInput(bool on, const CKrString& text) = 0;
    virtual bool GetSwitchToKeywordInput() const = 0;
    // Back to pointer input (the typed or browsed text is dropped).
    virtual void SetSwitchToPointerInput(bool on) = 0;
    virtual void updateTracker() = 0;
    // Opens the list of the prompt's keywords under the tooltip.
    virtual void showKeywordList() = 0;
};
