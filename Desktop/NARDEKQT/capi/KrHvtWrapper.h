#pragma once
// The C API object: one for the application (no document) and one per
// document. It tells whether the LISP evaluation in progress has opened
// its undo record.
#include "KrHvtResBuf.h"
#include "KrHvtSelectionSets.h"
#include "KrMouseHookFace.h"
#include "KrSelectionUserIO.h"
#include "KrString.h"
#include "OdResBuf.h"
#include <functional>
#include <utility>
#include <vector>

class CKrDocument;
class OdDbDatabase;
class QString;

// A client's notice callback of the C interface: an event code (10 a
// command starts, with its global name; 11 it ended, with 5000, -5002 or
// -5001 as a 16-bit integer) and its value.
using KrAPINoticeCallback = std::function<void(int code, const OdResBuf& value)>;

class CHvtWrapper
{
public:
    explicit CHvtWrapper(CKrDocument* document = nullptr) : m_document(document) {}

    CKrDocument* GetDocument() const { return m_document; }
    // Another document (or none): the sets handed out for the old one are
    // let go.
    void SetDocument(CKrDocument* document);

    // A LISP evaluation starts, or ends or is cancelled: both clear the
    // per-evaluation flag.
    void LispWillStart() { m_undoRecordStarted = false; }
    void LispEnded() { m_undoRecordStarted = false; }
    // The evaluation opens its undo record (once per evaluation).
    void StartUndoRecord() { m_undoRecordStarted = true; }
    bool IsUndoRecordStarted() const { return m_undoRecordStarted; }

    // Registers a notice callback; the answer names it for removal.
    int AddNoticeCallback(KrAPINoticeCallback callback);
    void RemoveNoticeCallback(int id);
    // Hands (code, a string buffer of the text) to every registered
    // callback; a callback removed meanwhile is not called. Answers 5100.
    int NotifyTextEvent(int code, const CKrString& text);
    // The same with a 16-bit integer buffer (5003) of the value.
    int NotifyShortEvent(int code, int value);

    // A real as text in a unit mode (1 scientific, 2 decimal) with a
    // precision of 0 to 8 digits, and an angle in radians as text in an
    // angle mode (0 degrees, 2 grads, 3 radians). 5100 with the text, or
    // -5001 for a mode that is not served, a value that is not finite or a
    // text longer than 99 characters.
    // TODO(capi): the engineering, architectural and fractional modes, the
    // degrees-minutes-seconds and surveyor's angles, and the drawing's
    // unit settings (LUNITS, LUPREC, AUNITS, AUPREC, DIMZIN) of the C
    // interface's conversions.
    int RealToText(double value, int mode, int precision, CKrString& text) const;
    int AngleToText(double angle, int mode, int precision, CKrString& text) const;

    // The process-wide mouse hook (no drawing needed): the client's
    // callback with the events it wants (mode bits 1 left press, 2 right
    // release, 4 middle press; below 0 taken as 0, above 7 as 7), which
    // replaces any other client's. 5100, or -5001 while the program keeps
    // no mouse hook. ClearMouseHook leaves no callback and mode 0.
    int SetMouseHook(KrMouseHookCallback callback, int mode);
    int ClearMouseHook();
    // The hook's mode; -5001 without a drawing.
    int GetMouseHookMode() const;

    // The selection sets handed out to clients, by name.
    CHvtSelectionSets& GetSelectionSets() { return m_selectionSets; }
    const CHvtSelectionSets& GetSelectionSets() const { return m_selectionSets; }
    // A copy of the active document's pickfirst set, registered, and its
    // name: 5100; -5003 (no name) without an active document or when its
    // pickfirst set is empty.
    int GetPickfirstSet(OdAdsName& name);
    // The same as lists of the C interface: the pickfirst list becomes one
    // element of type 5007 with the name (null without); the gripped list
    // stays null. Free them with KrHvtFreeList.
    int GetPickfirstSet(hvt_resbufW** gripped, hvt_resbufW** pickfirst);

    // --- Selection sets by name (KrHvtSelectionSetOps.cpp) ----------------
    // Every operation clears the drawing's ERRNO first and answers -5001
    // without a drawing. Entity names are the entity's handle (first word,
    // the second 0) in this object's drawing.
    // Selects by the mode text (see the C interface's documentation: mode
    // letters such as "W", "C", "CP", "F", "L", "P", "X", "I", ":S", ":$",
    // ":K", ":E", and the option modifiers "+#", "-W" ...), its two
    // arguments (corner points as three doubles, point lists, prompts or
    // keywords as the mode says) and the filter list (null: every entity).
    // 5100 with a new registered set's name; -5001 when nothing was
    // selected (no set is handed out), -5002 cancel, -5005 a keyword.
    int SSGet(const char16_t* mode, const void* first, const void* second, const hvt_resbufW* filter,
              OdAdsName& name);
    // ReleaseByName of the registry.
    int ReleaseSelectionSet(const OdAdsName& set);
    // The number of members of a registered set (0 and ERRNO 2 otherwise).
    int GetSelectionSetLength(const OdAdsName& set, std::int32_t& length);
    // Adds the entity (may be null: none) to the registered set, or to a
    // new registered set when set is null; output receives the set's name.
    // With currentSpace only an entity of the current space is taken.
    int AddToSelectionSet(const OdAdsName* entity, const OdAdsName* set, OdAdsName& output, bool currentSpace);
    // The member at the index (ERRNO 137 outside 0 to length - 1).
    int GetSelectionSetEntity(const OdAdsName& set, std::int32_t index, OdAdsName& entity);
    // 5100 when the entity is a member (ERRNO 2 when not, or for an
    // unregistered set); the remove form takes it out.
    int IsSelectionSetMember(const OdAdsName& entity, const OdAdsName& set);
    int RemoveFromSelectionSet(const OdAdsName& entity, const OdAdsName& set);
    // The entity leaves every registered set that holds it (ERRNO 2 when
    // none held it).
    int RemoveEntityFromSelectionSets(const OdAdsName& entity);

    // --- Entity picking and the drag (KrHvtPickOps.cpp) -------------------
    // One entity picked by the user: its name and, when point is given,
    // the pick point (three doubles, user coordinates). An empty prompt
    // asks "Specify entity". 5100; -5002 cancel (ERRNO 52); -5005 a
    // keyword; -5001 Enter (ERRNO 52) or nothing picked (ERRNO 7).
    int PickEntity(const char16_t* prompt, OdAdsName& name, double* point);
    // The innermost entity under a pick through block references: point
    // in and out (where to pick when pickFlag is not 0; the pick point),
    // the transform from the entity's block to the drawing, and the
    // containing block references as a new list of entity names (5006),
    // innermost first (free it with KrHvtFreeList). An attribute is named
    // without its own reference among the containers, an old-style 2D
    // polyline by its first vertex. Results as PickEntity; -5001 at once
    // without a point.
    int PickNestedEntity(const char16_t* prompt, OdAdsName& name, double* point, int pickFlag,
                         double matrix[4][4], hvt_resbufW** containers);
    // Drags a registered set under the client's transform until the user
    // gives a point (user coordinates, written whatever the drag answered);
    // the drag's result, -5001 for a set that is not registered.
    int DragSelectionSet(const OdAdsName& set, const char16_t* prompt, int cursorKind, KrDragGenCallback callback,
                         double* point);

    // The option mask that a mode text offers at the selection prompt.
    static int SelectionOptionMask(const QString& upperMode);

private:
    // The drawing with its ERRNO cleared, or null.
    OdDbDatabase* ResetErrno() const;
    void SetErrno(int value) const;
    OdDbObjectId ObjectIdOf(const OdAdsName& entity) const;
    OdAdsName EntityName(const OdDbObjectId& id) const;
    void Notify(int code, const OdResBuf& value);

    CKrDocument* m_document;
    std::vector<std::pair<int, KrAPINoticeCallback>> m_callbacks;
    int m_nextCallbackId = 1;
    bool m_undoRecordStarted = false;
    CHvtSelectionSets m_selectionSets;
};
