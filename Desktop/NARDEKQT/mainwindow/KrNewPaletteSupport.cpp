// The new-generation palettes' tab manager, drag support, preserved
// geometry and the wrapper's resize handler.
#include "KrNewPaletteWidget.h"
#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

// ---------------------------------------------------------------------------
// Tab manager

NewCKrPaletteTabManager* NewCKrPaletteTabManager::Instance()
{
    // Created on first use and kept until the process ends.
    static NewCKrPaletteTabManager* manager = new NewCKrPaletteTabManager;
    return manager;
}

// A repeated call does nothing, which keeps the tabified connection from being made twice.
void NewCKrPaletteTabManager::Register(NewCKrPaletteWidget* palette)
{
    if (m_tabs.contains(palette))
        return;
    m_tabs.insert(palette, TabInfo());
    palette->installEventFilter(this);
    connect(palette, &NewCKrPaletteWidget::tabified, this, &NewCKrPaletteTabManager::onPaletteTabified);
}

void NewCKrPaletteTabManager::Unregister(NewCKrPaletteWidget* palette)
{
    if (!m_tabs.contains(palette))
        return;
    // Needs the entry still in m_tabs: through it the tab bar's use count and the palette's watch
    // are given up.
    SetValid(palette, false);
    m_tabs.remove(palette);
    palette->removeEventFilter(this);
    disconnect(palette, &NewCKrPaletteWidget::tabified, this, &NewCKrPaletteTabManager::onPaletteTabified);
}

// Showing or hiding a palette can add, remove or shift tabs, so its entry is refreshed then. The
// event itself goes on to the palette.
bool NewCKrPaletteTabManager::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(watched))
            RefreshTabInfo(palette);
    return handled;
}

void NewCKrPaletteTabManager::onPaletteTabified()
{
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(sender()))
        RefreshTabInfo(palette);
}

// Tries the one entry first. When that finds the tabs shifted, other entries may be stale as well,
// so all of them are dropped and looked up again.
void NewCKrPaletteTabManager::RefreshTabInfo(NewCKrPaletteWidget* palette)
{
    if (UpdateTabInfo(palette))
        return;
    const QList<NewCKrPaletteWidget*> palettes = m_tabs.keys();
    for (NewCKrPaletteWidget* each : palettes) {
        SetValid(each, false);
        TabInfo& info = m_tabs[each];
        if (!(each->Flags() & NewPalVerticalTitle))
            continue;
        const QPair<QTabBar*, int> found = FindTabBar(each);
        if (found.first) {
            info.visible = each->isVisible();
            info.rightSide = each->Flags() & NewPalStripRight;
            info.index = found.second;
            info.tabBar = found.first;
            info.palette = each;
            SetValid(each, true);
        }
    }
}

// Returns false when the cached tab now belongs to another dock, which asks the caller for a full
// rebuild. A palette without a vertical title or without a tab bar is no reason for that and gives
// true.
bool NewCKrPaletteTabManager::UpdateTabInfo(NewCKrPaletteWidget* palette)
{
    TabInfo& info = m_tabs[palette];
    if (!(palette->Flags() & NewPalVerticalTitle)) {
        SetValid(palette, false);
        return true;
    }
    if (info.valid) {
        // Tab indexes shift as tabs come and go. If a palette was tab 1 and tab 0 is removed,
        // index 1 holds another dock's address or nothing, and the comparison fails.
        const quint64 data = info.tabBar->tabData(info.index).toULongLong();
        if (data != quint64(quintptr(static_cast<QDockWidget*>(palette))))
            return false;
        info.visible = palette->isVisible();
        return true;
    }
    const QPair<QTabBar*, int> found = FindTabBar(palette);
    if (found.first) {
        info.visible = palette->isVisible();
        info.rightSide = palette->Flags() & NewPalStripRight;
        // Index and tab bar have to be set before SetValid(true), which does nothing without a tab
        // bar and copies the index into the watch.
        info.index = found.second;
        info.tabBar = found.first;
        info.palette = palette;
        SetValid(palette, true);
    }
    return true;
}

QPair<QTabBar*, int> NewCKrPaletteTabManager::FindTabBar(NewCKrPaletteWidget* palette) const
{
    QMainWindow* window = palette->MainWindow();
    if (!window)
        return {nullptr, -1};
    // The main window's layout keeps the dock widget's address as the tab's
    // data.
    const quint64 address = quint64(quintptr(static_cast<QDockWidget*>(palette)));
    // Direct children are the main window's own dock tab bars; a tab bar inside some palette's
    // content is not searched.
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).toULongLong() == address)
                return {bar, i};
    }
    return {nullptr, -1};
}

// A palette that is not tabbed gives 0, so the width can be added without a test.
int NewCKrPaletteTabManager::TabBarWidth(NewCKrPaletteWidget* palette) const
{
    const auto it = m_tabs.constFind(palette);
    if (it == m_tabs.constEnd() || !it->valid || !it->tabBar)
        return 0;
    return it->tabBar->width();
}

void NewCKrPaletteTabManager::SetValid(NewCKrPaletteWidget* palette, bool valid)
{
    auto it = m_tabs.find(palette);
    if (it == m_tabs.end())
        return;
    // Set first, because setValid puts the watch on this palette or takes it off.
    it->palette = palette;
    it->setValid(valid);
}

// Keeps m_useCounts equal to the number of valid entries per tab bar. The first entry connects the
// bar and turns its mouse tracking on, the last to go undoes both. With two tabs the count runs 0,
// 1, 2 and back; at 1 the bar is still connected.
void NewCKrPaletteTabManager::TabInfo::setValid(bool on)
{
    NewCKrPaletteTabManager* manager = Instance();
    if (on) {
        // A second call for a valid entry must not count again, or the bar would not come back to
        // 0.
        if (valid || !tabBar)
            return;
        if (!manager->m_useCounts.contains(tabBar)) {
            manager->m_useCounts.insert(tabBar, 0);
            connect(tabBar, &QObject::destroyed, manager, &NewCKrPaletteTabManager::onTabBarDestroyed);
            connect(tabBar, &QTabBar::tabBarClicked, manager, &NewCKrPaletteTabManager::onTabBarClicked);
            tabBar->setMouseTracking(true);
        }
        ++manager->m_useCounts[tabBar];
        if (palette) {
            QTabBar* bar = tabBar;
            const int tab = index;
            // Hovering over the palette's own tab counts as being on the palette, as long as it is
            // on top and expanded. Bar and tab are copied into the test, so after a shift the
            // entry must be made invalid and valid again to get a new watch.
            palette->AddAutohideWatch(
                bar,
                [bar, tab](NewCKrPaletteWidget* p) {
                    return p->Matches(NewPalOnTop) && !p->IsCollapsed() && bar->underMouse() &&
                           bar->tabAt(bar->mapFromGlobal(QCursor::pos())) == tab;
                },
                {int(QEvent::Enter), int(QEvent::Leave), int(QEvent::MouseMove)});
        }
        valid = true;
        return;
    }
    if (tabBar && manager->m_useCounts.contains(tabBar)) {
        int& count = manager->m_useCounts[tabBar];
        --count;
        if (palette)
            palette->RemoveAutohideWatch(tabBar);
        if (count <= 0) {
            tabBar->setMouseTracking(false);
            disconnect(tabBar, &QObject::destroyed, manager, &NewCKrPaletteTabManager::onTabBarDestroyed);
            disconnect(tabBar, &QTabBar::tabBarClicked, manager, &NewCKrPaletteTabManager::onTabBarClicked);
            manager->m_useCounts.remove(tabBar);
        }
    }
    // The entry falls back to the state of an untabbed palette, whether or not a bar was counted.
    tabBar = nullptr;
    index = -1;
    valid = false;
}

// Finds the palette behind the clicked tab by bar and index. A collapsed auto-hide palette is
// expanded, and an active handler is asked to show it; for other palettes the click has no further
// effect here.
void NewCKrPaletteTabManager::onTabBarClicked(int iIndex)
{
    auto* bar = qobject_cast<QTabBar*>(sender());
    if (!bar)
        return;
    for (auto it = m_tabs.begin(); it != m_tabs.end(); ++it) {
        if (it->tabBar != bar || it->index != iIndex)
            continue;
        NewCKrPaletteWidget* palette = it.key();
        if (palette->Matches(NewPalAutohide | NewPalCollapsed)) {
            palette->Expand();
            if (palette->AutohideHandler()->IsActive())
                palette->AutohideHandler()->RequestShow();
        }
        return;
    }
}

void NewCKrPaletteTabManager::onTabBarDestroyed(QObject* obj)
{
    for (auto it = m_tabs.begin(); it != m_tabs.end(); ++it) {
        if (it->tabBar != obj)
            continue;
        // The tab bar is going: no watch or connection to undo on it.
        it->tabBar = nullptr;
        // The fields are reset by hand, because setValid(false) would call into the tab bar that
        // is being destroyed.
        it->index = -1;
        it->valid = false;
        it.key()->AutohideHandler()->RemoveWatch(obj);
    }
    // By address: the destroyed object is no tab bar any more.
    for (auto it = m_useCounts.begin(); it != m_useCounts.end();)
        it = static_cast<QObject*>(it.key()) == obj ? m_useCounts.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// Drag support

NewCKrPaletteDragSupport* NewCKrPaletteDragSupport::Instance()
{
    static NewCKrPaletteDragSupport* support = new NewCKrPaletteDragSupport;
    return support;
}

NewCKrPaletteDragSupport::~NewCKrPaletteDragSupport()
{
    if (m_palette) {
        m_state = 0;
        finish(m_palette);
        m_palette = nullptr;
    }
    removeFilter();
}

// dragFinished goes out just for a palette marked as dragged, so a plain click on the title bar
// emits nothing. The mark is cleared first, and slots see the drag as over.
void NewCKrPaletteDragSupport::finish(NewCKrPaletteWidget* palette)
{
    if (palette && palette->IsBeingDragged()) {
        palette->SetBeingDragged(false);
        emit palette->dragFinished();
    }
}

void NewCKrPaletteDragSupport::removeFilter()
{
    // The application object may already be gone at shutdown; the flag is cleared either way.
    if (m_filterInstalled && qApp)
        qApp->removeEventFilter(this);
    m_filterInstalled = false;
}

// Starts watching for a drag. One still open for an earlier palette is ended first and the state
// set to 0, as a press counts from that state alone.
void NewCKrPaletteDragSupport::TitleBarPressed(NewCKrPaletteWidget* palette)
{
    if (m_palette) {
        m_state = 0;
        finish(m_palette);
    }
    m_palette = palette;
    OnDragEvent(Press);
    if (!m_filterInstalled) {
        // Installed on the application, so that the release is seen whichever widget receives it.
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
}

// A double click drops the press before it, so that a move of the palette caused by the double
// click does not count as a drag.
void NewCKrPaletteDragSupport::TitleBarDoubleClicked()
{
    if (m_palette) {
        m_state = 0;
        finish(m_palette);
        m_palette = nullptr;
    }
    removeFilter();
}

// A drag shows itself by the palette moving, not by mouse moves. The next button release anywhere
// in the application ends it; m_palette is cleared after OnDragEvent, which still needs it.
bool NewCKrPaletteDragSupport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move && m_palette && watched == m_palette) {
        OnDragEvent(Move);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        removeFilter();
        OnDragEvent(Release);
        m_palette = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

// State 0 is idle, 1 pressed, 2 dragging and 3 finishing. A click runs 0, 1, 3, 0 without signals;
// a drag runs 0, 1, 2, 3, 0 with dragStarted at the first move.
void NewCKrPaletteDragSupport::OnDragEvent(DragEvent event)
{
    switch (event) {
    case Press:
        if (m_state == 0)
            m_state = 1;
        break;
    case Move:
        if (m_state == 1) {
            m_state = 2;
            if (m_palette && !m_palette->IsBeingDragged()) {
                m_palette->SetBeingDragged(true);
                emit m_palette->dragStarted();
            }
        }
        break;
    case Release:
        if (m_state == 1 || m_state == 2) {
            // While the slots of dragFinished run, a move or a press they cause finds state 3 and
            // changes nothing.
            m_state = 3;
            finish(m_palette);
            m_state = 0;
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Preserved geometry

namespace {
// The docked width of each side, shared by all palettes. The recorded flags tell a width that was
// really set from the default of 300.
struct NewPalSideWidths
{
    int left = 300;
    int right = 300;
    bool leftRecorded = false;
    bool rightRecorded = false;
};
NewPalSideWidths& newPalSides()
{
    static NewPalSideWidths sides;
    return sides;
}
} // namespace

// An area other than the right one reads the left width, whereas SetSideWidth ignores areas that
// are neither left nor right.
int NewCKrPreservedGeometrySupport::SideWidth(Qt::DockWidgetArea area)
{
    return area == Qt::RightDockWidgetArea ? newPalSides().right : newPalSides().left;
}

bool NewCKrPreservedGeometrySupport::IsSideWidthRecorded(Qt::DockWidgetArea area)
{
    return area == Qt::RightDockWidgetArea ? newPalSides().rightRecorded : newPalSides().leftRecorded;
}

void NewCKrPreservedGeometrySupport::SetSideWidth(Qt::DockWidgetArea area, int width)
{
    if (area == Qt::LeftDockWidgetArea) {
        newPalSides().left = width;
        newPalSides().leftRecorded = true;
    } else if (area == Qt::RightDockWidgetArea) {
        newPalSides().right = width;
        newPalSides().rightRecorded = true;
    }
}

void NewCKrPreservedGeometrySupport::ResetSideWidths() { newPalSides() = NewPalSideWidths(); }

// Owned by the palette. Filters both widgets, as the docked width shows in the palette's size
// normally and in the wrapper's under auto-hide. The wrapper may be null.
NewCKrPreservedGeometrySupport::NewCKrPreservedGeometrySupport(NewCKrPaletteWidget* palette, QWidget* wrapper)
    : QObject(palette), m_wrapper(wrapper), m_palette(palette)
{
    if (wrapper)
        wrapper->installEventFilter(this);
    palette->installEventFilter(this);
    connect(palette, &NewCKrPaletteWidget::dragFinished, this, &NewCKrPreservedGeometrySupport::onDragFinished);
}

// Keeps the two latest positions. The first goes to slot 0; after that slot 1 holds the newest and
// slot 0 the one before. Positions A, B, C leave A, then A and B, then B and C.
void NewCKrPreservedGeometrySupport::RecordPos(const QPoint& pos)
{
    Record& previous = m_records[0];
    Record& latest = m_records[1];
    if (!previous.hasPos) {
        previous.hasPos = true;
        previous.pos = pos;
        return;
    }
    if (latest.hasPos) {
        previous.pos = latest.pos;
    }
    latest.hasPos = true;
    latest.pos = pos;
}

// Works like RecordPos but with its own flags, so sizes and positions fill the slots
// independently.
void NewCKrPreservedGeometrySupport::RecordSize(const QSize& size)
{
    Record& previous = m_records[0];
    Record& latest = m_records[1];
    if (!previous.hasSize) {
        previous.hasSize = true;
        previous.size = size;
        return;
    }
    if (latest.hasSize)
        previous.size = latest.size;
    latest.hasSize = true;
    latest.size = size;
}

// Slot 1 is newer whenever it is filled. With both empty, size is left as it was and the result is
// false.
bool NewCKrPreservedGeometrySupport::NewestSize(QSize& size) const
{
    if (m_records[1].hasSize)
        size = m_records[1].size;
    else if (m_records[0].hasSize)
        size = m_records[0].size;
    else
        return false;
    return true;
}

bool NewCKrPreservedGeometrySupport::NewestPos(QPoint& pos) const
{
    if (m_records[1].hasPos)
        pos = m_records[1].pos;
    else if (m_records[0].hasPos)
        pos = m_records[0].pos;
    else
        return false;
    return true;
}

bool NewCKrPreservedGeometrySupport::eventFilter(QObject* watched, QEvent* event)
{
    if (m_recording && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        const quint32 flags = m_palette->Flags();
        // Tabs behind the top one do not record, so they cannot overwrite the side's width.
        if ((flags & (NewPalOnTop | NewPalDocked)) == (NewPalOnTop | NewPalDocked)) {
            Qt::DockWidgetArea side = Qt::NoDockWidgetArea;
            if (flags & NewPalLeft)
                side = Qt::LeftDockWidgetArea;
            else if (flags & NewPalRight)
                side = Qt::RightDockWidgetArea;
            if (watched == m_palette) {
                // The strip alone is no docked width to remember.
                if (side != Qt::NoDockWidgetArea && !m_palette->IsContentInWrapper())
                    SetSideWidth(side, size.width());
            } else if (watched == m_wrapper && m_palette->IsAutohideOn() && m_palette->IsContentInWrapper()) {
                if (side != Qt::NoDockWidgetArea)
                    SetSideWidth(side, m_palette->TitleStripWidth() + size.width() -
                                           m_palette->Wrapper()->SeparatorWidth());
            }
        } else if ((flags & NewPalFloating) && m_palette->isFloating() && watched == m_palette) {
            RecordSize(size);
        }
    }
    return QObject::eventFilter(watched, event);
}

// The drag support signals from its event filter, before the release reaches its widget, so a
// palette about to dock can still float here. The position is recorded now and checked again from
// the event loop.
void NewCKrPreservedGeometrySupport::onDragFinished()
{
    if (!m_palette->isFloating())
        return;
    RecordPos(m_palette->pos());
    QTimer::singleShot(0, this, &NewCKrPreservedGeometrySupport::onCheckAfterDrag);
}

// Drops the newest position and size if the palette ended docked. With A and B recorded, B goes
// and A is the newest again.
void NewCKrPreservedGeometrySupport::onCheckAfterDrag()
{
    if (m_palette->isFloating())
        return;
    // The drag ended docked: its floating position is none to return to.
    if (m_records[1].hasPos)
        m_records[1].hasPos = false;
    else
        m_records[0].hasPos = false;
    if (m_records[1].hasSize)
        m_records[1].hasSize = false;
    else
        m_records[0].hasSize = false;
}

// ---------------------------------------------------------------------------
// Resize handler

NewCKrDockWidgetResizeHandler::NewCKrDockWidgetResizeHandler(QWidget* wrapper, NewCKrPaletteWidget* palette)
    : QObject(wrapper), m_wrapper(wrapper), m_palette(palette)
{
}

// Turns mouse events into a resize of the wrapper. Press, move and release of the left button are
// consumed; events it has no use for go on.
bool NewCKrDockWidgetResizeHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_enabled)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // An open popup has the mouse, so no resize starts or goes on; a release still ends the drag,
    // or it would continue after the popup closes.
    if (QApplication::activePopupWidget()) {
        if (type == QEvent::MouseButtonRelease)
            m_dragging = false;
        return false;
    }
    // Accepting the override keeps a key pressed during the drag from triggering a shortcut.
    if (type == QEvent::ShortcutOverride && m_dragging) {
        event->accept();
        return true;
    }
    if (m_wrapper->isMaximized())
        return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPos = m_wrapper->mapFromGlobal(mouse->globalPos());
        const QRect r = m_wrapper->rect();
        // The distance from the pressed point to the right and bottom edges. With a wrapper 280
        // wide, right() is 279, and a press at x 277 gives 2.
        m_distance = QPoint(r.right() - m_pressPos.x(), r.bottom() - m_pressPos.y());
        return true;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        m_dragging = false;
        return true;
    }
    // A move event names no single button, so the held buttons are tested instead.
    if (type == QEvent::MouseMove && m_dragging && (mouse->buttons() & Qt::LeftButton)) {
        ResizeTo(mouse);
        return true;
    }
    return false;
}

// Works out the dragged edge in the parent's coordinates, then leaves limits and placement to the
// palette's group.
void NewCKrDockWidgetResizeHandler::ResizeTo(QMouseEvent* event)
{
    // A geometry change is still waiting for the window system; this move is skipped, and a later
    // one catches up.
    if (m_wrapper->testAttribute(Qt::WA_WState_ConfigPending))
        return;
    QWidget* parent = m_wrapper->parentWidget();
    if (!parent)
        return;
    QPoint p = parent->mapFromGlobal(event->globalPos());
    if (!parent->rect().contains(p)) {
        p.setX(qBound(0, p.x(), parent->width()));
        p.setY(qBound(0, p.y(), parent->height()));
    }
    // Keeps the grabbed point under the mouse. Pressed at x 2 with the mouse now at 702, the left
    // edge goes to 700; with a distance of 2 and the mouse at 402, the right edge goes to 404.
    int left = p.x() - m_pressPos.x();
    int right = p.x() + m_distance.x();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect available = QApplication::desktop()->availableGeometry(m_wrapper);
        left = qMax(left, available.left());
        right = qMin(right, available.right());
    }
    QRect rect = m_wrapper->geometry();
    if (m_leftEdge)
        rect.setLeft(left);
    else
        rect.setRight(right);
    if (rect == m_wrapper->geometry() || !rect.intersects(parent->rect()))
        return;
    // Just the width is taken from the rectangle. Resizing keeps the wrapper's top left corner, so
    // the placement after it is what moves a wrapper left of its strip back against the strip.
    m_palette->SetGroupWrapperSize(QSize(rect.width(), m_wrapper->height()));
    m_palette->PlaceGroupWrappers();
}
