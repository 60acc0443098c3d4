#pragma once
// The command line: one text edit that shows the prompt (rich text the user
// cannot edit) and the input after it (plain text). It keeps where the input
// starts and ends, turns Enter, Space and Escape into command-line actions,
// walks the input history with Up and Down, completes names with Tab and
// hands multi-line pastes to the script handler.
#include "KrString.h"
#include <QItemSelection>
#include <QTextEdit>
#include <functional>

class CKrAutocompleteContainer;
class CKrCommandWindow;
class CKrDynamicInputTracker;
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

    // The search text of the autocomplete list: the line's plain text
    // without the idle prompt's prefix (its word followed by ": ").
    QString GetSearchText() const;
    // The autocomplete container serves this line (it is attached to it,
    // or made for the second window that this line belongs to).
    bool IsServedBy(const CKrAutocompleteContainer* container) const;

    // Finds the widget under the mouse for the dynamic-input rules (the
    // application's widgetAt unless replaced; null restores it).
    using WidgetAtFunction = std::function<QWidget*(const QPoint& globalPosition)>;
    static void SetWidgetAtFunction(WidgetAtFunction function);

public slots:
    // The line's text changed: the autocomplete list follows it.
    void onCommandLineTextChanged();
    // The autocomplete list's selection, hovered entry and clicked entry.
    void slot_handleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void slot_itemEntered(const QModelIndex& index);
    void slot_processSearchItem(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    CKrPromptState* ActiveState() const;
    void BrowseHistory(bool up, CKrDynamicInputTracker* tracker);
    // The dynamic-input tracker that takes part in this key (null: none);
    // `done` is set when it took the key already.
    CKrDynamicInputTracker* DynamicInputForKey(QKeyEvent* event, bool& done);
    // The tracker of the active document while dynamic input is on and
    // its tooltip is on the screen.
    CKrDynamicInputTracker* ShownDynamicInput() const;
    // Whether the key is swallowed before the line sees it: the input
    // point manager skips keyboard input, an in-place table editor took
    // the key, or the ribbon shows key tips (not for Escape).
    bool IsKeySwallowed(QKeyEvent* event) const;
    // Attaches this line to the container and connects the list's signals.
    void AttachToContainer(CKrAutocompleteContainer* container, QWidget* window);

    CKrCommandWindow* m_window;
    bool m_secondWindowLine = false;
    // Backspace or Delete was pressed while the autocomplete list is on.
    bool m_erasing = false;
    bool m_programmaticChange = false;
    qint32 m_inputStart = 0;
    qint32 m_inputEnd = 0;
    bool m_inputCacheValid = false;
    qint32 m_lastCharacterCount = 0;
};

// The command line or its output pane took the focus by a click or by the
// window's activation: while dynamic input is on and the command window is
// a window of its own, the active document's tooltip learns that the focus
// came from outside the view.
void KrDynamicInputFocusFromOutside(const CKrCommandWindow* window);
