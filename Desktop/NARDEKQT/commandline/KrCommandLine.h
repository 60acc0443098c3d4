#pragma once
// The command line: one text edit that shows the prompt (rich text the user
// cannot edit) and the input after it (plain text). It keeps where the input
// starts and ends, turns Enter, Space and Escape into command-line actions,
// walks the input history with Up and Down, completes names with Tab and
// hands multi-line pastes to the script handler.
#include "KrString.h"
#include <QTextEdit>

class CKrCommandWindow;
struct CKrPromptState;

class CKrCommandLine : public QTextEdit
{
    Q_OBJECT
public:
    CKrCommandLine(CKrCommandWindow* window, QWidget* parent);
    ~CKrCommandLine() override;

    // The input (or the picked completion); reads it from the line when the
    // line changed since it was last read.
    CKrString GetInputText();
    // The line's contents changed: the input end follows.
    void UpdateInputSpan();
    // Replaces the input and rebuilds the line.
    void SetInputText(const CKrString& text, bool blockSignals);
    void SetCompletion(const CKrString& text);
    // Rebuilds the line from the active prompt state.
    void RefreshPromptLine(bool blockSignals);
    // The height the line's text needs.
    int GetContentHeight() const;
    // The line of the second window shares the main line's text.
    void SetSecondWindowLine(bool second) { m_secondWindowLine = second; }
    bool IsSecondWindowLine() const { return m_secondWindowLine; }
    int GetInputStart() const { return m_inputStart; }
    int GetInputEnd() const { return m_inputEnd; }
    void SetInputStart(int position) { m_inputStart = position; }
    // The typed input (or the completion) joins the committed text; the
    // input is emptied. Returns the committed text.
    static CKrString CommitPromptInput(CKrPromptState& state);
    // Inserts plain text at the cursor, as if typed.
    void InsertPlainText(const QString& text);
    // A key the output pane passed on.
    bool HandleForwardedKey(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    CKrPromptState* ActiveState() const;
    void BrowseHistory(bool up);

    CKrCommandWindow* m_window;
    bool m_secondWindowLine = false;
    bool m_programmaticChange = false;
    qint32 m_inputStart = 0;
    qint32 m_inputEnd = 0;
    bool m_inputCacheValid = false;
    qint32 m_lastCharacterCount = 0;
};
