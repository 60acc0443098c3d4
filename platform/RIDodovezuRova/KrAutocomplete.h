#pragma once
// The command base's autocomplete list: while the user types a command
// name, a list of the names that begin with the typed text shows under the
// line. One handler per process holds one container; the container shows
// the list for the line that was pushed into it and tells that line, through
// its list view's signals, which entry is selected, hovered or clicked.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QListView;
class QStringListModel;
class QWidget;

class CKrAutocompleteContainer : public QObject
{
    Q_OBJECT
public:
    // The container belongs to a window (the command window, or the
    // second command window); its list is a tool window of its own.
    explicit CKrAutocompleteContainer(QWidget* window);
    ~CKrAutocompleteContainer() override;

    // The window the container was made for, and the line it serves (null
    // once popped).
    QWidget* GetWindow() const { return m_window; }
    QWidget* GetAttachedWidget() const { return m_line; }
    // Attaches the line of the window; the connection counts as made.
    void pushWidgetInAutocomplete(QWidget* window, QWidget* line);
    // Detaches the line (when it is the attached one): the connection is
    // removed and the list hidden.
    void popWidgetFromAutocomplete(QWidget* window, QWidget* line);
    bool isConnectionRemoved() const { return m_connectionRemoved; }

    // The names that begin with the search text (letter case ignored), in
    // the order of the entries; with show, the list is shown under the
    // attached line when there are any, hidden otherwise. An empty search
    // text hides the list.
    void displayList(const QString& search, bool show);
    bool isListVisible() const;
    void hideList();
    QStringList GetShownEntries() const;
    // The text the list was filtered by.
    const QString& GetSearchData() const { return m_search; }

    // Set while the user moves the selection inside the list with keys
    // (Up, Down, Tab ...), cleared by a new search.
    bool GetSelectionFlag() const { return m_selectionFlag; }
    // Set when the mouse pressed inside the list; reset by the line.
    bool GetMouseState() const { return m_mouseState; }
    void ResetMouseState() { m_mouseState = false; }
    // The line says the list went (Space, Escape, Enter).
    void removedAutoCompleteListNotification();
    int GetRemovedNotifications() const { return m_removedNotifications; }
    // A key the line forwards (Tab, Backtab, Up, Down, PageUp, PageDown):
    // moves the selection.
    void ForwardKey(int key);

    // The list view; its selection model's selectionChanged, entered and
    // pressed signals reach the attached line.
    QListView* GetListView() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_line;
    QListView* m_view = nullptr;
    QStringListModel* m_model = nullptr;
    QString m_search;
    bool m_connectionRemoved = true;
    bool m_selectionFlag = false;
    bool m_mouseState = false;
    int m_removedNotifications = 0;
};

class CKrAutocompleteHandler
{
public:
    // The process's handler: create makes it on first use and counts its
    // users, destroy deletes it when the last user goes.
    static CKrAutocompleteHandler* create();
    static void destroy();
    static CKrAutocompleteHandler* instance();

    // The names the lists offer (asked at every search).
    void SetEntrySource(std::function<QStringList()> source) { m_source = std::move(source); }
    QStringList GetEntries() const { return m_source ? m_source() : QStringList(); }

    // Whether the container serves the second command window.
    void SetSecondContainer(bool second) { m_second = second; }
    bool IsSecondContainer() const { return m_second; }

    CKrAutocompleteContainer* getContainer() const { return m_container; }
    // A new container for the window (the old one goes).
    CKrAutocompleteContainer* createAutocompleteContainer(QWidget* window);
    void removeAutocompleteContainer();

private:
    CKrAutocompleteHandler() = default;
    ~CKrAutocompleteHandler();

    std::function<QStringList()> m_source;
    CKrAutocompleteContainer* m_container = nullptr;
    bool m_second = false;
};
