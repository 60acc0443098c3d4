/*
 * Filters a set of names by the typed prefix and shows the matches in a window beside the input
 * line. The handler is a counted singleton that owns at most one container: each create() needs
 * its destroy(), and the last one deletes both. A line has to be pushed into the container before
 * displayList() can show anything. As the list never takes the focus, the line passes its
 * navigation keys to ForwardKey(), and picks travel back through the view's signals.
 */
#include "KrAutocomplete.h"
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <QStringListModel>
#include <QWidget>

namespace {
CKrAutocompleteHandler* g_handler = nullptr;
// Above zero exactly while g_handler is set.
int g_users = 0;
} // namespace

CKrAutocompleteContainer::CKrAutocompleteContainer(QWidget* window) : m_window(window)
{
    m_model = new QStringListModel(this);
    // A tool window: it shows over the main window without taking the
    // keyboard from the line.
    m_view = new QListView(nullptr);
    m_view->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_view->setAttribute(Qt::WA_ShowWithoutActivating);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setObjectName(QStringLiteral("autocompleteList"));
    m_view->setModel(m_model);
    // The view emits its entered signal for hovered rows only with mouse tracking on.
    m_view->setMouseTracking(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
    // miss the presses.
    m_view->viewport()->installEventFilter(this);
}

// The filter goes first: the viewport dies inside the list's destructor, when
// the list is no longer a scroll area to ask for its viewport.
CKrAutocompleteContainer::~CKrAutocompleteContainer()
{
    m_view->viewport()->removeEventFilter(this);
    // The view has no parent, so it is deleted by hand; the model follows later as a child of this
    // object.
    delete m_view;
}

void CKrAutocompleteContainer::pushWidgetInAutocomplete(QWidget* window, QWidget* line)
{
    m_window = window;
    m_line = line;
    m_connectionRemoved = false;
}

void CKrAutocompleteContainer::popWidgetFromAutocomplete(QWidget* /*window*/, QWidget* line)
{
    // A line that is no longer attached cannot detach its successor. A null line detaches
    // whichever is attached.
    if (line && line != m_line)
        return;
    hideList();
    m_line = nullptr;
    m_connectionRemoved = true;
}

void CKrAutocompleteContainer::displayList(const QString& search, bool show)
{
    m_search = search;
    m_selectionFlag = false;
    QStringList shown;
    // "li" matches "LINE" but not "SPLINE". Repeated names are dropped only when they agree in
    // letter case too.
    if (!search.isEmpty() && CKrAutocompleteHandler::instance()) {
        for (const QString& entry : CKrAutocompleteHandler::instance()->GetEntries())
            if (entry.startsWith(search, Qt::CaseInsensitive) && !shown.contains(entry))
                shown << entry;
    }
    // A new list comes without a selection: the line is told nothing until
    // the user picks.
    const bool blocked = m_view->selectionModel() ? m_view->selectionModel()->blockSignals(true) : false;
    m_model->setStringList(shown);
    if (m_view->selectionModel()) {
        m_view->selectionModel()->clearSelection();
        // The earlier state is put back, so a block set by a caller survives.
        m_view->selectionModel()->blockSignals(blocked);
    }
    // The model is filled by now, so GetShownEntries() gives the matches even when the list stays
    // hidden.
    if (!show || shown.isEmpty() || !m_line || !m_line->isVisible()) {
        hideList();
        return;
    }
    // At most 8 rows show and the rest scroll. Three matches with rows 16 pixels high give 3 * 16
    // + 4 = 52.
    const int rows = std::min(int(shown.size()), 8);
    const int rowHeight = std::max(m_view->sizeHintForRow(0), m_line->fontMetrics().height());
    const int height = rows * rowHeight + 4;
    QPoint at = m_line->mapToGlobal(QPoint(0, m_line->height()));
    // Below the line, or above it where the screen ends first (the command
    // line sits at the bottom of the main window).
    if (const QScreen* screen = m_line->screen())
        if (at.y() + height > screen->availableGeometry().bottom())
            at = m_line->mapToGlobal(QPoint(0, -height));
    // A third of the line's width, but at least 160: a line of 900 gives 300, one of 300 gives
    // 160.
    m_view->setGeometry(at.x(), at.y(), std::max(m_line->width() / 3, 160), height);
    m_view->show();
}

bool CKrAutocompleteContainer::isListVisible() const { return m_view->isVisible(); }

void CKrAutocompleteContainer::hideList() { m_view->hide(); }

QStringList CKrAutocompleteContainer::GetShownEntries() const { return m_model->stringList(); }

void CKrAutocompleteContainer::removedAutoCompleteListNotification()
{
    ++m_removedNotifications;
    hideList();
}

void CKrAutocompleteContainer::ForwardKey(int key)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    // A current row that is not selected counts as none, -1, so the first key after a new search
    // starts from outside the list.
    int row = current.isValid() && m_view->selectionModel()->isSelected(current) ? current.row() : -1;
    switch (key) {
    case Qt::Key_Up:
    // Up from the first row, or from none, wraps to the last.
    case Qt::Key_Backtab: row = row <= 0 ? count - 1 : row - 1; break;
    case Qt::Key_PageUp: row = std::max(0, row - 8); break;
    // From no row this goes to the eighth, index 7, or to the last of a shorter list: with 5
    // entries, row 4.
    case Qt::Key_PageDown: row = std::min(count - 1, row < 0 ? 7 : row + 8); break;
    default: row = row + 1 >= count ? 0 : row + 1; break; // Down, Tab
    }
    // Set before the selection moves, so that a slot of selectionChanged already reads it as true.
    m_selectionFlag = true;
    const QModelIndex index = m_model->index(row);
    m_view->setCurrentIndex(index);
    // The next key counts from this row only if it is both current and selected.
    m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

bool CKrAutocompleteContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress)
        m_mouseState = true;
    // The press is noted, not consumed: the view still handles it, and its pressed signal comes
    // after the flag is set.
    return QObject::eventFilter(watched, event);
}

CKrAutocompleteHandler* CKrAutocompleteHandler::create()
{
    if (!g_handler)
        g_handler = new CKrAutocompleteHandler;
    ++g_users;
    return g_handler;
}

void CKrAutocompleteHandler::destroy()
{
    // After two create() calls the first destroy() only lowers the count to 1; the second deletes.
    // Without a handler the count is left alone.
    if (!g_handler || --g_users > 0)
        return;
    delete g_handler;
    g_handler = nullptr;
    g_users = 0;
}

CKrAutocompleteHandler* CKrAutocompleteHandler::instance() { return g_handler; }

CKrAutocompleteHandler::~CKrAutocompleteHandler() { delete m_container; }

CKrAutocompleteContainer* CKrAutocompleteHandler::createAutocompleteContainer(QWidget* window)
{
    // The old container goes with its list view, so pointers and connections to either end here.
    // The new one has no line until one is pushed.
    removeAutocompleteContainer();
    m_container = new CKrAutocompleteContainer(window);
    return m_container;
}

void CKrAutocompleteHandler::removeAutocompleteContainer()
{
    delete m_container;
    // Cleared so that the destructor or a second removal does not delete it again.
    m_container = nullptr;
}
