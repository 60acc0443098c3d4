#pragma once
// The command window: the command line's output pane and its input line.
// Typed text goes to the active document as command-line text as soon as
// it holds a complete token (Enter ends one; a LISP expression needs its
// closing parenthesis); Escape cancels.
#include "KrString.h"
#include <QHash>
#include <QWidget>

class CKrDocument;
class QLineEdit;
class QPlainTextEdit;

class CKrCommandWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CKrCommandWindow(QWidget* parent = nullptr);

    // Prints a text for a document; every completed line also goes to the
    // session's command history.
    void Print(const CKrString& text, CKrDocument* document);
    // The document whose command line is shown: the active one.
    CKrDocument* GetDocument() const;
    QString GetText() const;
    QLineEdit* GetInputLine() const { return m_input; }
    // Text typed so far that waits for the rest of its token.
    const QString& GetPendingInput() const { return m_pending; }
    // Submits the input line as if Enter was pressed.
    void Submit();
    // Typed text of the document that the command line shows while its line
    // has not ended: submitted and not yet processed, or committed (shown
    // after the prompt) with no line feed printed after it.
    bool HasPendingInput(CKrDocument* document) const;
    // The document's submitted text becomes the committed text of its line:
    // it is shown after the prompt, without a line end (the answer's echo or
    // the command's ends the line).
    void CommitInput(CKrDocument* document);
    // The command window's second (floating) window, null until it is
    // first shown; one of the windows that take shortcut keys.
    // TODO(commandline): the second window, whose constructor asks the UI
    // manager for the shortcuts on it (CreateShortcuts).
    QWidget* GetSecondWindow() const { return nullptr; }

public slots:
    // A toolbar or ribbon action of a command definition was triggered:
    // the definition its data carries runs through its context. Nothing
    // when the sender is no action or carries none.
    void OnAcceleratorAction();
    // A menu entry was triggered: its data carries the menu item. A
    // check-marked item's name (two characters or more) toggles its "!."
    // prefix first; then the item's definition runs through its context.
    void OnAcceleratorMenuAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_output;
    QLineEdit* m_input;
    QString m_pending;
    QString m_partialLine;
    // Submitted text per document, until the parser commits it.
    QHash<CKrDocument*, QString> m_submitted;
    // The document whose committed text ends the output so far.
    CKrDocument* m_openLine = nullptr;
};
