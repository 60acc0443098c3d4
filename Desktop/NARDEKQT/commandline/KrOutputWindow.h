#pragma once
// The history pane of the command window: a read-only view of the current
// document's command history. What is typed into it goes to the command
// line below it, which keeps the keyboard.
#include <QTextEdit>

class CKrCommandLine;

class CKrOutputWindow : public QTextEdit
{
    Q_OBJECT
public:
    explicit CKrOutputWindow(QWidget* parent = nullptr);

    void SetCommandLine(CKrCommandLine* line) { m_commandLine = line; }
    CKrCommandLine* GetCommandLine() const { return m_commandLine; }
    // Whole lines of the pane's font that fit into its height.
    int VisibleLineCount() const;
    // Moves a visible vertical scroll bar to its end.
    void ScrollToEnd();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CKrCommandLine* m_commandLine = nullptr;
};
