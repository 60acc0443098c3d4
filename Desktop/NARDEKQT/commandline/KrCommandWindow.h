#pragma once
// The command window: the history pane of the current document over the
// command line. Everything printed to the command line arrives through
// PutString; each open document keeps the state of its prompt line here,
// and its history text (a QTextDocument of its own) is shown while it is
// current. A second, floating window shows the same history and forwards
// its output to the main one.
#include "KrCommandPromptState.h"
#include "KrDocumentManager.h"
#include "KrString.h"
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class CKrCommandLine;
class CKrDocument;
class CKrOutputWindow;
class QColor;
class QMenu;
class QTextDocument;

class CKrCommandWindow : public QWidget, public CKrDocumentManagerReactor
{
    Q_OBJECT
public:
    explicit CKrCommandWindow(QWidget* parent = nullptr, bool isSecond = false);
    ~CKrCommandWindow() override;

    // Prints text to a document's command line. Plain text is shown as
    // written (markup in it is encoded); html marks the prompt formatters'
    // own markup. A line feed ends a history line, a carriage return starts
    // the line over, and what follows the last line feed becomes the
    // prompt line. From another thread the text is handed to the GUI thread.
    void PutString(const CKrString& text, CKrDocument* document, bool html = false);
    // Switches the window to a document (null: none, the window is disabled).
    void SetDocument(CKrDocument* document);
    CKrDocument* GetDocument() const { return m_document; }
    void ShowSecondWindow(bool show);
    // The second (floating) window; null until it is first shown.
    CKrCommandWindow* GetSecondWindow() const { return m_secondWindow; }
    bool IsSecondWindow() const { return m_isSecond; }
    bool SecondWindowHasFocus() const;
    // The word of the idle prompt: CMDLNTEXT, or the translated "Command"
    // while it is empty.
    static QString IdlePromptWord();
    // Colours and font from the display preferences.
    void ApplyDisplaySettings();
    // The same from given colours and font.
    void ApplyDisplaySettings(const QColor& text, const QColor& background, const QString& family, int pointSize);
    void ClearOutput();
    CKrCommandLine* GetCommandLine() const { return m_input; }
    CKrOutputWindow* GetOutputWindow() const { return m_output; }
    // The document's prompt line; null before its creation started and
    // after it went.
    CKrPromptState* GetPromptState(CKrDocument* document) const;
    // The prompt line the window shows: the current document's, or the
    // window's own while no drawing is open.
    CKrPromptState* GetActivePromptState() const;
    // The text of the line that the window shows last for the active
    // document (its prompt, what was typed and committed, what was printed
    // after it) as plain text; empty on a fresh line.
    CKrString GetActiveLineText() const;
    // The document's typed input joins its committed text (null: the
    // window's own line while no drawing is open).
    void CommitInput(CKrDocument* document);
    // The document's prompt line holds typed or committed text (null: the
    // window's own line while no drawing is open).
    bool HasPendingInput(CKrDocument* document) const;
    struct State
    {
        bool visible = false;
        bool secondVisible = false;
        int lines = 0;
        int secondLines = -1;
    };
    int GetState(State& state) const;
    // Hands typed text to the document's command processing as soon as the
    // document's pending input and the text hold a complete token; with no
    // drawing open, to the application's (the commands that need no
    // drawing run).
    void SubmitInput(const CKrString& text);
    // The document's request that waits keeps blanks in its answer: a
    // blank typed is part of the line, which only a line end hands on.
    static bool KeepsBlanks(const CKrDocument* document);
    // The prompt line is rebuilt at the next paint.
    void InvalidatePrompt();
    // What waits for the next paint is done now: the history's pending
    // lines are shown and the prompt line is rebuilt from its state. Keys
    // typed before that paint then land behind the new prompt, not in the
    // line the command has moved on from.
    void CatchUpPromptLine();
    void FlushPendingLines();
    void UpdateLayout();
    // The history as plain text, and the prompt line as shown.
    QString GetHistoryText() const;
    QString GetPromptLineText() const;
    // A command ended: once none runs, the current document's prompt line
    // (or the window's own, with no drawing open) shows the idle prompt
    // again; a message the command left there goes to the history first
    // (what the user typed stays).
    void ShowIdlePrompt();
    // The main window (itself for the main window).
    CKrCommandWindow* MainWindow() const;

    // Document-manager events.
    void DocumentCreateStarted(CKrDocument* document) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;
    void DocumentDestroyed(CKrDocument* document, const CKrString& fileName) override;
    void DocumentCreateCanceled(CKrDocument* document) override;
    void DocumentActivated(CKrDocument* document) override;

public slots:
    void DisplayContextMenu(const QPoint& position);
    void OnCopy();
    void OnCopyHistory();
    void OnPaste();
    void OnPasteToCmd();
    void OnInputChanged();
    // A toolbar or ribbon action of a command definition was triggered:
    // the definition its data carries runs through its context.
    void OnAcceleratorAction();
    void OnAcceleratorCommandString(const QString& command);
    // A menu entry was triggered: its data carries the menu item. A
    // check-marked item's name (two characters or more) toggles its "!."
    // prefix first; then the item's definition runs.
    void OnAcceleratorMenuAction();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // PutString with the decision made whether a command runs (no idle
    // prompt then).
    void Print(const CKrString& text, CKrDocument* document, bool html, bool idle);
    // The prompt line of the document, or the window's own for none while
    // no drawing is shown; null otherwise.
    CKrPromptState* PromptStateFor(CKrDocument* document) const;
    // The history text of the time without a drawing (main window's).
    QTextDocument* IdleHistory();
    // The panes show the current document's history and prompt line, or
    // the window's own without one.
    void ShowCurrent();
    // Second window: the pane shows a copy of the history text that follows
    // its every change (one text laid out in two panes would wrap both at
    // the width of the last one laid out).
    void MirrorHistory(QTextDocument* history);
    // The line lays its text out again at its own width (the second
    // window's line shares it).
    void RelayoutInput();
    // Reads printed HTML into history lines and the prompt line.
    void ProcessText(const QString& html, CKrDocument* document, CKrPromptState& state, bool& wroteLine);
    void AppendHistoryLine(const QString& line, CKrDocument* document, CKrPromptState& state);
    void InsertHistoryLine(const QString& line, CKrPromptState& state);
    void SetLastPrompt(const QString& line);
    void RegisterReactor(bool on);
    // The output panes let go of the document's history text.
    void DetachDocument(CKrDocument* document);

    CKrCommandLine* m_input;
    CKrOutputWindow* m_output;
    QPointer<CKrCommandWindow> m_secondWindow;
    QPointer<CKrCommandWindow> m_mainWindow;
    bool m_isSecond;
    QByteArray m_secondGeometry;
    int m_inputHeight = -1;
    CKrDocument* m_document = nullptr;
    // The prompt line of every open document (main window only).
    QHash<CKrDocument*, CKrPromptState> m_states;
    // The current document's history text, as the output pane shows it.
    QPointer<QTextDocument> m_history;
    // The prompt line and history of the time without a drawing (main
    // window only).
    CKrPromptState m_idleState;
    std::unique_ptr<QTextDocument> m_idleHistory;
    // Second window: its pane's copy of the history text and the links that
    // keep it in step.
    std::unique_ptr<QTextDocument> m_mirror;
    QMetaObject::Connection m_mirrorChange;
    QMetaObject::Connection m_mirrorGone;
    QMenu* m_menu = nullptr;
    class CKrDocumentManager* m_registeredWith = nullptr;
    // Tells the window when a command has ended, so that the idle prompt
    // comes back once no command runs.
    std::unique_ptr<class KrCommandWindowStackReactor> m_stackReactor;
};
