#pragma once
// The dynamic-input tooltip of a document: while DYNMODE is above 0, a
// request's prompt is drawn in a box beside the cursor in the drawing view,
// with a refusal above it and the text the user types into it below. Keys
// reach it through the command line: typing while the cursor is over the
// view (and the command line holds nothing) goes into the tooltip, Enter or
// Space submits the typed text through the command window as if typed on
// the command line, Escape drops it.
#include "KrDynamicInputTracker.h"
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

class CKrDynamicInputTrackerImpl : public CKrDynamicInputTracker
{
public:
    explicit CKrDynamicInputTrackerImpl(CKrDocument* document);

    // The tracker passes of the input point manager: the cursor over the
    // view, and the tooltip drawn over the drawing.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

    void updatePrompt(const CKrString& text) override;
    void setErrorPrompt(const CKrString& text) override;
    void reInitializeTracker(int mode) override;
    void ResetRequestState() override;
    bool GetRequestFlag(int which) const override;
    void SetRequestFlag(int which, bool on) override;
    // While set, the box shows the whole prompt: the message of the
    // clarification above its question.
    void SetAmbiguousResponse(bool on) override;

    bool trackerVisibility() const override { return m_visible; }
    void setTrackerVisibility(bool visible) override;
    void setHideTrackerWithInCommand(bool hide) override;
    void AddSuppression() override;
    void ReleaseSuppression() override;
    bool IsShown() const override;

    bool isControlOpenedForEditing() const override;
    bool isEditorAvailableToCatchFocus() const override { return IsShown(); }
    void setFocusToCmdExternally(bool external) override { m_focusExternal = external; }
    bool getFocusToCmdExternally() const override { return m_focusExternal; }
    bool sendEvent(QKeyEvent* event) override;
    bool processEvent(QKeyEvent* event, bool typing, bool lineHasInput) override;
    bool inputMethodEvent(QInputMethodEvent* event) override;
    CKrString GetText() const override { return CKrString(m_text); }
    void refereshInput() override;

    void SetSwitchToKeywordInput(bool on, const CKrString& text) override;
    bool GetSwitchToKeywordInput() const override { return m_keywordInput; }
    void SetSwitchToPointerInput(bool on) override;
    void updateTracker() override { Repaint(); }
    void showKeywordList() override;

    // What the box shows, line by line (refusal, prompt, typed text, then
    // the keyword list when open); empty while it is not shown.
    QStringList GetShownLines() const;
    // Where the box's top left corner lies in the view (beside the cursor).
    QPoint GetBoxOrigin() const { return m_cursor + QPoint(kOffset, kOffset); }
    bool IsKeywordListShown() const { return m_keywordList; }
    int GetMode() const { return m_mode; }
    bool IsAmbiguousResponse() const { return m_ambiguous; }

    static constexpr int kOffset = 16;

private:
    // Submits the typed text with a line feed as the command line would.
    void Submit();
    void ClearTyped();
    // The prompt's rows of the box.
    QStringList ShownPromptLines() const;
    void Repaint();

    CKrDocument* m_document;
    QPointer<QWidget> m_view;
    QPoint m_cursor;
    bool m_cursorSeen = false;
    QString m_promptHtml;
    QString m_prompt;
    QString m_error;
    QString m_text;
    bool m_keywordInput = false;
    bool m_keywordList = false;
    bool m_visible = true;
    bool m_hiddenInCommand = false;
    int m_suppressed = 0;
    bool m_focusExternal = false;
    bool m_ambiguous = false;
    bool m_flags[3] = {false, false, true};
    int m_mode = 0;
};
