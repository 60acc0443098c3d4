/*
 * Keeps all its state in public fields that a test sets beforehand or reads afterwards. The typed
 * `text` is the centre: key events append to it, Enter moves it to `submitted`, and the editor
 * counts as open exactly while it is not empty. `takes` decides whether other keys are accepted.
 */
#pragma once
// A dynamic-input tracker for tests: shown or not as the case sets it, an
// editor that is open while it holds text, and a record of what it was told
// and which keys reached it ("send:<text>", "process:<text>").
#include "KrDynamicInputTracker.h"
#include <QKeyEvent>
#include <QStringList>

class CKrDynamicInputTrackerStub : public CKrDynamicInputTracker
{
public:
    void updatePrompt(const CKrString& value) override { prompt = QString(value); }
    void setErrorPrompt(const CKrString& value) override { error = QString(value); }
    void reInitializeTracker(int value) override { modes << value; }
    void ResetRequestState() override
    {
        flags[0] = flags[1] = false;
        flags[2] = true;
        ++resets;
    }
    // An index outside 0 to 2 reads as false, and SetRequestFlag ignores it, so the array is never
    // overrun.
    bool GetRequestFlag(int which) const override { return which >= 0 && which < 3 && flags[which]; }
    void SetRequestFlag(int which, bool on) override
    {
        if (which >= 0 && which < 3)
            flags[which] = on;
    }
    void SetAmbiguousResponse(bool on) override { ambiguous = on; }
    bool trackerVisibility() const override { return visible; }
    void setTrackerVisibility(bool on) override { visible = on; }
    void setHideTrackerWithInCommand(bool on) override { hiddenInCommand = on; }
    void AddSuppression() override { ++suppressed; }
    // A plain counter that may go below zero, which exposes an unbalanced release; it does not
    // affect IsShown.
    void ReleaseSuppression() override { --suppressed; }
    bool IsShown() const override { return shown; }
    bool isControlOpenedForEditing() const override { return !text.isEmpty(); }
    bool isEditorAvailableToCatchFocus() const override { return shown; }
    void setFocusToCmdExternally(bool on) override { focusExternal = on; }
    bool getFocusToCmdExternally() const override { return focusExternal; }
    bool sendEvent(QKeyEvent* event) override
    {
        // Logged before any decision, so refused keys appear in the record too.
        keys << QStringLiteral("send:") + event->text();
        // Enter is handled ahead of `takes`, so it submits even when other keys are refused, and
        // an empty text is submitted as an empty entry. Typing "a", "b" and Enter leaves "ab" in
        // `submitted` and `text` empty.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            submitted << text;
            text.clear();
            return true;
        }
        if (!takes)
            return false;
        text += event->text();
        return true;
    }
    bool processEvent(QKeyEvent* event, bool, bool lineHasInput) override
    {
        keys << QStringLiteral("process:") + event->text();
        // Typed text on the command line wins over the tooltip. Unlike sendEvent, Enter has no
        // special case here: its text is appended like that of other keys.
        if (!takes || lineHasInput)
            return false;
        text += event->text();
        return true;
    }
    bool inputMethodEvent(QInputMethodEvent*) override { return false; }
    CKrString GetText() const override { return CKrString(text); }
    void refereshInput() override { ++refreshed; }
    void SetSwitchToKeywordInput(bool on, const CKrString& value) override
    {
        keywordInput = on;
        // The text is replaced even when `on` is false, so passing an empty value also closes the
        // editor.
        text = QString(value);
    }
    bool GetSwitchToKeywordInput() const override { return keywordInput; }
    void SetSwitchToPointerInput(bool on) override
    {
        // Switching off changes nothing; only switching on drops the text and leaves keyword
        // input.
        if (on) {
            keywordInput = false;
            text.clear();
        }
    }
    void updateTracker() override {}
    void showKeywordList() override { keywordList = true; }

    bool shown = true;
    bool takes = true;
    QString prompt, error, text;
    QStringList keys, submitted;
    QList<int> modes;
    // Starts in the same state that ResetRequestState restores, so a fresh tracker looks like one
    // with a new request.
    bool flags[3] = {false, false, true};
    int resets = 0;
    bool ambiguous = false, visible = true, hiddenInCommand = false, focusExternal = false;
    bool keywordInput = false, keywordList = false;
    int suppressed = 0, refreshed = 0;
};
