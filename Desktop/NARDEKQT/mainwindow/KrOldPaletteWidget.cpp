// The old palette: construction, docking rules, tab groups, visibility,
// painting and the application-wide event filter's docking rules.
#include "KrOldPaletteWidget.h"
#include "KrPaletteTitleBarStyle.h"
#include "KrProductStyle.h"
#include "QWinHost.h"
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {
// Shared by all palettes and set while a saved layout is applied. The docking and floating slots,
// the hidden check and the group resize return early during that time, so the record is not
// overwritten by their reactions.
bool oldPalLayoutRestore = false;
// False until a palette has painted outside a restore, and false again after a record has been
// applied. Since it is shared, a paint of one palette makes it true for the others too.
bool oldPalLiveStateValid = false;
// The last docked width for each side, strip included. 0 means that none is known yet, and
// onDockLocationChanged then tries the other side's value.
int oldPalLastLeft = 0;
int oldPalLastRight = 0;

QColor oldPalBorderColor()
{
    return KrPaletteColorScheme() < 2 ? QColor(137, 140, 149) : KrProductStyle::GetQuorelColor(8);
}
} // namespace

bool OldCKrPaletteWidget::IsLayoutRestoreInProgress() { return oldPalLayoutRestore; }
bool OldCKrPaletteWidget::IsLiveStateValid() { return oldPalLiveStateValid; }

int OldCKrPaletteWidget::LastDockedWidth(Qt::DockWidgetArea side)
{
    // An area other than the left one is answered with the right side's width.
    return side == Qt::LeftDockWidgetArea ? oldPalLastLeft : oldPalLastRight;
}

void OldCKrPaletteWidget::SetLastDockedWidths(int left, int right)
{
    oldPalLastLeft = left;
    oldPalLastRight = right;
}

// Used by the state record's file.
void KrOldPaletteSetLayoutRestore(bool on) { oldPalLayoutRestore = on; }
void KrOldPaletteSetLiveStateValid(bool on) { oldPalLiveStateValid = on; }
// Does the same as rememberSideWidth, but as a free function that the record's file can call. What
// is not left is stored as right.
void KrOldPaletteRememberSide(int area, int width)
{
    if (area == Qt::LeftDockWidgetArea)
        oldPalLastLeft = width;
    else
        oldPalLastRight = width;
}

// ---------------------------------------------------------------------------
// Construction

OldCKrPaletteWidget::OldCKrPaletteWidget(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags)
{
    // Both geometry states share one container of constraints. The content's state gets its target
    // later, in SetContent.
    m_paletteGeometry = new OldCKrQtWidgetGeometrySaveState(&m_layoutConstraints, this);
    m_contentGeometry = new OldCKrQtWidgetGeometrySaveState(&m_layoutConstraints, this);
    m_paletteGeometry->SetTarget(this);

    // Stands in for the content inside the dock widget while the real content sits in the wrapper.
    // Its width of 0 leaves the palette just as wide as the strip.
    m_placeholder = new QWidget(this);
    m_placeholder->setFixedWidth(0);
    m_placeholder->hide();

    m_wrapper = new OldCKrWrapperWidget(this, parent);
    // This pointer serves passResizeToGroup, which compares watched objects with it.
    m_wrapperObject = m_wrapper.data();
    // A main window's own layout takes no further widgets: the wrapper
    // stays a plain child placed by PlaceWrapper.
    m_wrapper->setAutoFillBackground(true);
    m_wrapper->hide();

    // Single shot, so one start gives at most one opening or closing.
    m_enterTimer.setSingleShot(true);
    m_leaveTimer.setSingleShot(true);
    m_enterTimer.setTimerType(Qt::CoarseTimer);
    m_leaveTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_enterTimer, &QTimer::timeout, this, &OldCKrPaletteWidget::onEnterTimeout);
    connect(&m_leaveTimer, &QTimer::timeout, this, &OldCKrPaletteWidget::onLeaveTimeout);

    connect(this, &QDockWidget::dockLocationChanged, this, &OldCKrPaletteWidget::onDockLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &OldCKrPaletteWidget::onTopLevelChanged);
    connect(this, &QWidget::windowTitleChanged, this, &OldCKrPaletteWidget::onWindowTitleChanged);

    QAction* toggle = toggleViewAction();
    // Qt connects this action to its own show and hide handling. That is cut so that
    // onToggleViewAction alone decides, and can also raise the palette.
    toggle->disconnect();
    connect(toggle, &QAction::triggered, this, &OldCKrPaletteWidget::onToggleViewAction);

    m_reallyHidden = !isVisible();
    // Installed on the application, so this palette sees the events of widgets it does not own,
    // such as its wrapper. The destructor has to remove it again.
    qApp->installEventFilter(this);
}

OldCKrPaletteWidget::~OldCKrPaletteWidget()
{
    // Removed first, so that events raised by the deletions below no longer reach a palette that
    // is being taken apart.
    qApp->removeEventFilter(this);
    // The geometry states hold a pointer to m_layoutConstraints and go before it is cleared.
    delete m_paletteGeometry;
    m_paletteGeometry = nullptr;
    delete m_contentGeometry;
    m_contentGeometry = nullptr;
    m_layoutConstraints.clear();
    // A wrapper that has another parent is not deleted along with the palette's children, so it is
    // deleted here. m_wrapper is tested first, because that parent may already have destroyed it.
    if (m_wrapper && m_wrapper->parent() != this)
        delete m_wrapper.data();
}

// Takes one content at a time: while one is set, another is ignored, and a call with null has to
// come in between. Null takes the present content out without deleting it.
void OldCKrPaletteWidget::SetContent(QWidget* content)
{
    if (content && m_content)
        return;
    if (!content) {
        // The content is taken out: its parent is the caller's (a content
        // still in the wrapper comes back to the palette), and the palette
        // leaves the wrapper mode without moving it again.
        QWidget* old = m_content;
        m_content = nullptr;
        if (m_contentInWrapper) {
            m_contentInWrapper = false;
            setExtraFeature(ContentInWrapper1 | ContentInWrapper2, false);
            if (m_wrapper)
                m_wrapper->hide();
        }
        m_collapsed = false;
        if (old && m_wrapper && old->parentWidget() == m_wrapper) {
            old->hide();
            old->setParent(this);
        }
        m_contentGeometry->SetTarget(nullptr);
        // The handler was made for the old content. The next SetContent creates a new one.
        delete m_resizeHandler.data();
        arrange();
        return;
    }
    m_content = content;
    m_contentGeometry->SetTarget(content);
    m_wrapper->setMouseTracking(true);
    m_resizeHandler = new OldCKrDockWidgetResizeHandler(m_wrapper, this, content);
    // With the strip on the right the content opens to the left, so the edge to drag is the left
    // one.
    m_resizeHandler->SetLeftEdge(IsTitleStripOnRight());
    arrange();
}

void OldCKrPaletteWidget::SetCustomIcon(const QIcon& icon)
{
    m_hasCustomIcon = true;
    m_icon = icon;
    if (m_verticalTitleBar)
        m_verticalTitleBar->SetCustomIcon(icon);
}

// ---------------------------------------------------------------------------
// Small helpers

QMainWindow* OldCKrPaletteWidget::mainWindow() const { return qobject_cast<QMainWindow*>(parentWidget()); }

// Without a main window as parent the answer is NoDockWidgetArea, which the callers treat as not
// docked.
Qt::DockWidgetArea OldCKrPaletteWidget::currentArea() const
{
    QMainWindow* window = mainWindow();
    return window ? window->dockWidgetArea(const_cast<OldCKrPaletteWidget*>(this)) : Qt::NoDockWidgetArea;
}

bool OldCKrPaletteWidget::isDocked() const { return !isFloating() && currentArea() != Qt::NoDockWidgetArea; }

// Finds the other visible, docked palettes of an area, in the order of the main window's children.
// Callers take the first or last as partner, so that order matters. Area 0 gives an empty list.
QList<OldCKrPaletteWidget*> OldCKrPaletteWidget::othersInArea(int area) const
{
    QList<OldCKrPaletteWidget*> found;
    QMainWindow* window = mainWindow();
    if (!window || area == 0)
        return found;
    for (OldCKrPaletteWidget* other : window->findChildren<OldCKrPaletteWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this && other->isVisible() && !other->isFloating() && int(window->dockWidgetArea(other)) == area)
            found << other;
    return found;
}

// Narrower than othersInArea: it returns palettes that share tabs with this one, and with
// withStrip just those that have the vertical strip.
QList<OldCKrPaletteWidget*> OldCKrPaletteWidget::tabifiedOthers(bool withStrip) const
{
    QList<OldCKrPaletteWidget*> found;
    QMainWindow* window = mainWindow();
    if (!window)
        return found;
    for (QDockWidget* dock : window->tabifiedDockWidgets(const_cast<OldCKrPaletteWidget*>(this))) {
        auto* other = qobject_cast<OldCKrPaletteWidget*>(dock);
        if (other && other != this && other->isVisible() && !other->isFloating() &&
            (!withStrip || other->HasVerticalTitleBar()))
            found << other;
    }
    return found;
}

int OldCKrPaletteWidget::TitleBarWidth() const { return m_verticalTitleBar ? m_verticalTitleBar->width() : 0; }

bool OldCKrPaletteWidget::IsTitleStripOnRight() const
{
    // The bit can be set while there is no strip, for example before UseVerticalTitleBar. It takes
    // effect once a strip exists.
    return m_verticalTitleBar && (m_extraFeatures & StripOnRight);
}

void OldCKrPaletteWidget::setExtraFeature(int bit, bool on)
{
    // The side is compared before and after the change, because arrange rebuilds the palette's
    // inside and is worth running just when the strip really changes sides.
    const bool wasRight = IsTitleStripOnRight();
    m_extraFeatures = on ? (m_extraFeatures | bit) : (m_extraFeatures & ~bit);
    if (bit == StripOnRight) {
        if (m_resizeHandler)
            m_resizeHandler->SetLeftEdge(on);
        if (wasRight != IsTitleStripOnRight())
            arrange();
    }
}

// A palette behind another tab still counts as visible for Qt, so the visible region is tested. In
// wrapper mode it is the wrapper that shows the content.
bool OldCKrPaletteWidget::IsShownOnScreen() const
{
    if (m_contentInWrapper && m_wrapper)
        return !m_wrapper->visibleRegion().isEmpty();
    return !visibleRegion().isEmpty();
}

// Puts strip and content in place according to the present members. Code that changes the strip,
// its side or the content calls this afterwards instead of moving widgets itself.
void OldCKrPaletteWidget::arrange()
{
    QWidget* inner = m_contentInWrapper ? m_placeholder : m_content.data();
    // QDockWidget places a vertical title bar on the left. For the right side, strip and content
    // go into a body widget and an empty title takes the title bar's place.
    if (m_verticalTitleBar && IsTitleStripOnRight()) {
        KrPlaceStripOnRight(this, m_body, m_emptyTitle, inner, inner != m_placeholder || m_contentInWrapper,
                            m_verticalTitleBar);
        return;
    }
    // Undoes the body that a strip on the right may have left, before the dock widget gets its
    // parts directly.
    KrTakeStripBody(this, m_body);
    if (m_verticalTitleBar) {
        if (m_verticalTitleBar->parentWidget() != this)
            m_verticalTitleBar->setParent(this);
        if (titleBarWidget() != m_verticalTitleBar)
            setTitleBarWidget(m_verticalTitleBar);
        m_verticalTitleBar->show();
    }
    // setWidget is called just on a real change. The placeholder is hidden when it gives way and
    // shown when it takes over.
    if (widget() != inner) {
        if (widget() == m_placeholder)
            m_placeholder->hide();
        setWidget(inner);
        if (inner == m_placeholder)
            m_placeholder->show();
    }
}

void OldCKrPaletteWidget::removeVerticalTitleBar()
{
    if (!m_verticalTitleBar)
        return;
    OldCKrPaletteTitleBarWidget* strip = m_verticalTitleBar;
    // The member is cleared before the bar is detached, so code reached from setTitleBarWidget or
    // arrange already finds a palette without a strip.
    m_verticalTitleBar = nullptr;
    if (titleBarWidget() == strip || titleBarWidget() == m_emptyTitle)
        setTitleBarWidget(nullptr);
    delete strip;
    arrange();
}

void OldCKrPaletteWidget::removeHorizontalTitleBar()
{
    if (!m_horizontalTitleBar)
        return;
    // Detached from the dock widget before the deletion, so that Qt does not keep a title bar that
    // is gone.
    if (titleBarWidget() == m_horizontalTitleBar)
        setTitleBarWidget(nullptr);
    delete m_horizontalTitleBar;
    m_horizontalTitleBar = nullptr;
}

void OldCKrPaletteWidget::NoteLayoutShow()
{
    // A counter and not a flag: two calls in a row give 2, and each timer takes back its own
    // share, so the mark holds until the last one has run. setVisible reads it to tell a layout's
    // show from a user's.
    ++m_layoutShowPending;
    // Posted after Qt's own show, so it runs after it.
    QTimer::singleShot(0, this, [this] { --m_layoutShowPending; });
}

void OldCKrPaletteWidget::rememberSideWidth(int area, int width)
{
    if (area == Qt::LeftDockWidgetArea)
        oldPalLastLeft = width;
    else
        oldPalLastRight = width;
}

// A partner's width as a palette joining its group takes it.
int OldCKrPaletteWidget::paletteGroupWidth(OldCKrPaletteWidget* partner, int partnersInArea) const
{
    // A closed partner is as wide as it will be when opened, not as its strip is now.
    if (partner->m_collapsed)
        return partner->m_collapsedWidth;
    if (partner->m_contentInWrapper && partner->m_wrapper)
        return partner->m_wrapper->width();
    // A partner alone in its area gives its width without the strip but with the separator: 300
    // wide, a strip of 20 and a separator of 6 give 286.
    if (partnersInArea == 1 && partner->TitleBarWidth() < partner->width()) {
        QMainWindow* window = mainWindow();
        const int extent = window ? window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window) : 0;
        return partner->width() + extent - partner->TitleBarWidth();
    }
    return partner->width();
}

// Called when this palette leaves an area. Those left behind with auto-hide are closed, and the
// tab state is announced again.
void OldCKrPaletteWidget::collapseOthersLeaving(int area, bool clearLastArea)
{
    const QList<OldCKrPaletteWidget*> left = othersInArea(area);
    for (OldCKrPaletteWidget* other : left)
        if (other->m_autohideEnabled)
            other->Collapse();
    if (clearLastArea)
        m_lastArea = 0;
    if (!left.isEmpty()) {
        emit tabified(false);
        // A single palette left behind no longer shares tabs and is told so. With two or more the
        // group goes on.
        if (left.size() == 1)
            emit left.first()->tabified(false);
    }
}

// ---------------------------------------------------------------------------
// Docking

void OldCKrPaletteWidget::onDockLocationChanged(Qt::DockWidgetArea area)
{
    // NoDockWidgetArea is what a palette without a place reports, and there is nothing to adapt
    // then. During a restore SetDockWidgetData does this work itself.
    if (oldPalLayoutRestore || area == Qt::NoDockWidgetArea)
        return;
    NoteLayoutShow();
    if (!isFloating()) {
        // The title bar follows the area: the strip at the sides, the horizontal bar at the top
        // and bottom. arrange alone is enough when the strip already exists.
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            if (!m_verticalTitleBar)
                UseVerticalTitleBar();
            else
                arrange();
        } else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) {
            if (!m_horizontalTitleBar) {
                SetContentInWrapper(false);
                UseHorizontalTitleBar();
            } else if (titleBarWidget() != m_horizontalTitleBar) {
                setTitleBarWidget(m_horizontalTitleBar);
            }
        }
    }
    // A palette with the horizontal bar has no shared width or auto-hide state to adopt, so noting
    // its area is all that is needed.
    if (!m_verticalTitleBar) {
        if (isVisible())
            m_reallyHidden = false;
        if (!isFloating())
            m_lastArea = area;
        return;
    }
    setExtraFeature(StripOnRight, area == Qt::RightDockWidgetArea);
    // A hidden palette just notes its area. When it is shown again, setVisible calls this slot
    // with that area and the joining below takes place.
    if (!isVisible()) {
        if (!isFloating())
            m_lastArea = area;
        return;
    }
    // The same area again means that nothing has changed, unless the palette was really hidden. It
    // then has to rejoin the group it had left.
    if (int(area) == m_lastArea) {
        if (!m_reallyHidden)
            return;
        m_reallyHidden = false;
    }
    if (isFloating())
        return;

    // Runs before m_lastArea is overwritten, since it concerns the palettes of the old area.
    if (m_lastArea != 0 && m_lastArea != int(area))
        collapseOthersLeaving(m_lastArea, false);
    m_lastArea = area;

    const QList<OldCKrPaletteWidget*> inArea = othersInArea(area);
    OldCKrPaletteWidget* partner = inArea.isEmpty() ? nullptr : inArea.last();
    QMainWindow* window = mainWindow();
    if (partner && window) {
        // The joining palette adopts the group's state: width, auto-hide, and closed or open. The
        // width is read first, before the later steps change the layout.
        const int width = paletteGroupWidth(partner, inArea.size());
        SetAutohide(partner->m_autohideEnabled);
        if (partner->m_autohideEnabled && partner->m_collapsed)
            Collapse();
        if (m_collapsed) {
            m_collapsedWidth = width;
        } else if (m_contentInWrapper) {
            m_wrapper->setFixedWidth(width);
        } else {
            if (!m_paletteGeometry->IsStored())
                m_paletteGeometry->Store(true);
            m_paletteGeometry->SetFixedWidth(width);
            if (!m_paletteGeometry->HasPendingRestore())
                m_paletteGeometry->ScheduleRestore();
        }
        window->tabifyDockWidget(partner, this);
        NoteLayoutShow();
        emit tabified(true);
        // The partner's group is open, so its pending leave timers are stopped and this palette's
        // timer takes over. An old timer could otherwise close the group right after the docking.
        if (partner->m_autohideEnabled && !partner->m_collapsed) {
            partner->m_leaveTimer.stop();
            for (OldCKrPaletteWidget* member : partner->tabifiedOthers(true))
                member->m_leaveTimer.stop();
            StartLeaveTimer();
        }
        // Counted again after the tabs were joined. Just one other means that the partner was
        // alone before and has to learn that it now shares tabs.
        const QList<OldCKrPaletteWidget*> again = othersInArea(area);
        if (again.size() == 1)
            emit again.first()->tabified(true);
    } else {
        // While set, passResizeToGroup ignores resizes, so widths passed through on the way are
        // not remembered. The former value is put back afterwards.
        const bool docking = m_docking;
        m_docking = true;
        if (m_autohideEnabled) {
            // The palette is opened before its content moves to the wrapper, and the leave timer
            // closes it again if the pointer stays away.
            Expand();
            if (!m_contentInWrapper)
                SetContentInWrapper(true);
            StartLeaveTimer();
        }
        int remembered = 0;
        const int current = width() + (m_contentInWrapper && m_wrapper ? m_wrapper->width() : 0);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            // A side without a width of its own borrows the other's: left 0 and right 280 give 280
            // for the left as well. If both are 0, the present width is remembered and nothing is
            // resized.
            int& own = area == Qt::LeftDockWidgetArea ? oldPalLastLeft : oldPalLastRight;
            const int other = area == Qt::LeftDockWidgetArea ? oldPalLastRight : oldPalLastLeft;
            if (own > 0) {
                remembered = own;
            } else if (other > 0) {
                remembered = other;
                own = other;
            } else {
                own = current;
            }
        }
        if (remembered > 0) {
            if (m_collapsed) {
                m_collapsedWidth = remembered;
            } else if (m_content) {
                if (m_contentInWrapper) {
                    // The remembered width includes the strip, which the wrapper does not contain:
                    // 280 remembered with a strip of 20 makes the wrapper 260 wide.
                    m_wrapper->setFixedWidth(remembered - width());
                } else {
                    if (!m_paletteGeometry->IsStored())
                        m_paletteGeometry->Store(false);
                    m_paletteGeometry->SetFixedWidth(remembered);
                    if (!m_paletteGeometry->HasPendingRestore())
                        m_paletteGeometry->ScheduleRestore();
                }
            }
        }
        m_docking = docking;
    }
    PlaceWrapper();
    if (m_wrapper)
        m_wrapper->repaint();
}

// Moves the palette sideways so that it does not reach past the main window's edge: with the edge
// at 1000, a palette at 900 and 200 wide moves to 800. Docked on the left, the left edge is
// checked instead. The height is not touched.
void OldCKrPaletteWidget::pullInside()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // A floating palette's position is global; the main window's edges are
    // taken in the same coordinates.
    const QRect bounds(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    // A floating palette is in no dock area.
    const Qt::DockWidgetArea area = isFloating() ? Qt::NoDockWidgetArea : currentArea();
    if (area != Qt::LeftDockWidgetArea) {
        const int right = x() + width();
        if (right > bounds.x() + bounds.width())
            move(bounds.x() + bounds.width() - width(), y());
    } else if (x() < bounds.x()) {
        move(bounds.x(), y());
    }
}

// Ends the running drag and starts it again with the grab point in the middle of the strip, at the
// pointer's height. Both events go straight to QDockWidget, so the event filter does not see them
// and m_pressedOnTitle keeps its value.
void OldCKrPaletteWidget::restartDrag()
{
    if (!m_verticalTitleBar)
        return;
    const QPoint cursor = QCursor::pos();
    QMouseEvent release(QEvent::MouseButtonRelease, mapFromGlobal(cursor), cursor, Qt::LeftButton,
                        QApplication::mouseButtons(), QApplication::keyboardModifiers());
    QDockWidget::event(&release);
    const QPoint stripMiddle = m_verticalTitleBar->mapTo(this, QPoint(m_verticalTitleBar->width() / 2, 0));
    const QPoint press(stripMiddle.x(), mapFromGlobal(cursor).y());
    QMouseEvent pressEvent(QEvent::MouseButtonPress, press, mapToGlobal(press), Qt::LeftButton,
                           QApplication::mouseButtons(), QApplication::keyboardModifiers());
    QDockWidget::event(&pressEvent);
}

void OldCKrPaletteWidget::onTopLevelChanged(bool topLevel)
{
    if (oldPalLayoutRestore || !topLevel)
        return;
    if (m_verticalTitleBar) {
        if (m_lastArea != 0)
            collapseOthersLeaving(m_lastArea, true);
        // Both values are read before the content leaves the wrapper, since that call changes
        // them.
        const bool wasInWrapper = m_contentInWrapper;
        const bool wasOnRight = IsTitleStripOnRight();
        SetContentInWrapper(false);
        if (m_wrapper)
            m_wrapper->repaint();
        // While the title is held the user is still dragging, and a move from here would work
        // against it. The correction waits for the release in eventFilter.
        if (m_pressedOnTitle) {
            m_pullInsidePending = true;
            if (wasInWrapper && wasOnRight)
                restartDrag();
        } else {
            pullInside();
        }
        return;
    }
    // The title bar is not exchanged inside this signal: it waits for the release of the button or
    // for the next turn of the event loop.
    if (m_pressedOnTitle)
        m_pullInsidePending = true;
    else if (allowedAreas() & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea))
        QTimer::singleShot(0, this, &OldCKrPaletteWidget::onUndockWidgetFromAboveBelow);
    else
        setTitleBarWidget(nullptr);
}

// Gives a palette undocked from the top or bottom its strip. It runs late, so it tests again
// whether the palette still floats.
void OldCKrPaletteWidget::onUndockWidgetFromAboveBelow()
{
    if (isFloating() && titleBarWidget())
        setTitleBarWidget(nullptr);
    if (isFloating() && (allowedAreas() & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea))) {
        // Changing the title bar can change the size, so the height is kept and set again.
        const int keptHeight = height();
        UseVerticalTitleBar();
        resize(width(), keptHeight);
        if (x() < 0)
            move(0, y());
    }
}

// Joins the group in an area while a record is applied. Unlike onDockLocationChanged it adopts
// neither width nor auto-hide, which SetDockWidgetData handles itself.
void OldCKrPaletteWidget::TabifyInArea(Qt::DockWidgetArea area)
{
    const QList<OldCKrPaletteWidget*> others = othersInArea(area);
    QMainWindow* window = mainWindow();
    if (others.isEmpty() || !window) {
        emit tabified(false);
        return;
    }
    window->tabifyDockWidget(others.first(), this);
    NoteLayoutShow();
    emit tabified(true);
    if (others.size() == 1)
        emit others.first()->tabified(true);
}

// ---------------------------------------------------------------------------
// Visibility and painting

void OldCKrPaletteWidget::setVisible(bool visible)
{
    // The base call may leave isVisible unchanged, for example under a hidden parent, so the steps
    // below go by the real change and not by the argument.
    const bool before = isVisible();
    QDockWidget::setVisible(visible);
    if (before != isVisible()) {
        if (m_contentInWrapper) {
            if (m_content)
                m_content->setVisible(visible);
            // A collapsed palette's wrapper stays hidden until it expands.
            if (m_wrapper)
                m_wrapper->setVisible(visible && !m_collapsed);
            if (!visible) {
                // Hiding can be a passing step while Qt rearranges docks. The check runs one turn
                // of the event loop later and acts just if the palette is still hidden.
                if (!m_reallyHidden)
                    QTimer::singleShot(0, this, &OldCKrPaletteWidget::onCheckIfReallyInvisible);
                return;
            }
            if (m_wrapper)
                m_wrapper->raise();
        } else if (!visible) {
            if (!m_reallyHidden)
                QTimer::singleShot(0, this, &OldCKrPaletteWidget::onCheckIfReallyInvisible);
            return;
        }
        // A palette that had really left its group joins it again through the docking slot. A last
        // area of 0 ends there at once.
        if (visible && m_reallyHidden)
            onDockLocationChanged(Qt::DockWidgetArea(m_lastArea));
        return;
    }
    // A show for a palette already visible but closed is a request to see it, so it opens and the
    // leave timer starts. A pending layout show is excepted.
    if (visible && m_autohideEnabled && m_collapsed && m_layoutShowPending == 0) {
        onEnterTimeout();
        StartLeaveTimer();
    }
}

void OldCKrPaletteWidget::onCheckIfReallyInvisible()
{
    if (oldPalLayoutRestore || isVisible() || m_reallyHidden)
        return;
    // Set once, so further checks queued by repeated hiding do not announce the change again.
    m_reallyHidden = true;
    if (!m_verticalTitleBar)
        return;
    const QList<OldCKrPaletteWidget*> others = othersInArea(m_lastArea);
    if (!others.isEmpty()) {
        emit tabified(false);
        if (others.size() == 1)
            emit others.first()->tabified(false);
    }
}

void OldCKrPaletteWidget::paintEvent(QPaintEvent* event)
{
    QDockWidget::paintEvent(event);
    // A paint while a record is being applied (a collapse repaints at once)
    // is no sign that the windows have settled.
    if (!oldPalLayoutRestore)
        oldPalLiveStateValid = true;
    if (m_reenablePinAfterPaint && !m_autohideDisabled) {
        m_reenablePinAfterPaint = false;
        if (m_verticalTitleBar)
            m_verticalTitleBar->PinButton()->setEnabled(true);
    }
    const Qt::DockWidgetArea area = currentArea();
    // The border belongs to palettes docked at a side. Floating ones and those at the top or
    // bottom are finished here.
    if (isFloating() || (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea))
        return;
    QPainter painter(this);
    painter.setPen(QPen(oldPalBorderColor(), 1));
    const int w = width();
    const int h = height();
    // The side facing the wrapper is left open, so that strip and wrapper look like one frame: on
    // the right the top, right and bottom are drawn, on the left the top, left and bottom.
    if (m_contentInWrapper) {
        if (area == Qt::RightDockWidgetArea) {
            painter.drawLine(0, 0, w - 1, 0);
            painter.drawLine(w - 1, 0, w - 1, h - 1);
            painter.drawLine(0, h - 1, w - 1, h - 1);
        } else {
            const int d = m_collapsed ? 2 : 0;
            painter.drawLine(0, 0, w - 1 - d, 0);
            painter.drawLine(0, 0, 0, h - 1);
            painter.drawLine(0, h - 1, w - 1 - d, h - 1);
        }
    } else {
        // drawRect reaches one pixel beyond its width, so for a width of 100 the lines lie at 0
        // and 98.
        painter.drawRect(0, 0, w - 2, h - 2);
    }
}

void OldCKrPaletteWidget::moveEvent(QMoveEvent* event)
{
    // A move with the left button held is taken for a drag, and it is noted just for auto-hide
    // palettes.
    if (m_autohideEnabled && (QApplication::mouseButtons() & Qt::LeftButton))
        m_dragPending = true;
    QDockWidget::moveEvent(event);
    // The wrapper is in no layout and has to be placed again after each move and resize.
    PlaceWrapper();
}

void OldCKrPaletteWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    PlaceWrapper();
}

// ---------------------------------------------------------------------------
// Small slots

void OldCKrPaletteWidget::onToggleViewAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    // The action is known just through sender, so a direct call does nothing.
    if (!action)
        return;
    // The action has already switched when the signal comes, so its checked state is the wanted
    // one. raise is needed for a palette behind another tab.
    if (!action->isChecked()) {
        close();
    } else {
        show();
        raise();
    }
}

void OldCKrPaletteWidget::toggleFloating()
{
    if (!oldPalLayoutRestore) {
        setFloating(!isFloating());
        KrFitFloatingDockOnScreen(this, true);
    }
}

void OldCKrPaletteWidget::onWindowTitleChanged(const QString& text)
{
    // The strip takes the text through its own window title, while the horizontal bar has its
    // label set directly.
    if (m_verticalTitleBar)
        m_verticalTitleBar->setWindowTitle(text);
    else if (m_horizontalTitleBar)
        if (auto* label = m_horizontalTitleBar->findChild<QLabel*>())
            label->setText(text);
}

// ---------------------------------------------------------------------------
// The application-wide event filter

bool OldCKrPaletteWidget::passResizeToGroup(QObject* watched, QResizeEvent* event)
{
    // Passes a resize of this palette, or of its wrapper, on to the tabs behind it. Sizes that
    // come from docking, mode changes, restoring or a closed state are not the user's choice and
    // stop here.
    if (!m_verticalTitleBar || m_modeSwitching || m_docking || m_resizeGuard || m_geometryChanging ||
        oldPalLayoutRestore || m_collapsed)
        return false;
    const bool own = !m_contentInWrapper && watched == this;
    const bool wrapper = m_contentInWrapper && watched == m_wrapperObject.data();
    // Just the palette in front passes its size on. Those behind receive sizes from it and would
    // otherwise send them back.
    if (!(own || wrapper) || !isVisible() || !isDocked() || !IsShownOnScreen())
        return false;
    // Set while the others are resized, so a resize that comes back to this palette meanwhile ends
    // at the first test.
    m_resizeGuard = this;
    const QSize size = event->size();
    // The strip is added in wrapper mode: a wrapper of 260 and a strip of 20 are remembered as
    // 280, the form onDockLocationChanged expects.
    rememberSideWidth(currentArea(), size.width() + (wrapper ? width() : 0));
    for (OldCKrPaletteWidget* other : tabifiedOthers(true)) {
        if (m_contentInWrapper) {
            if (other->m_wrapper)
                other->m_wrapper->setFixedSize(size);
        } else {
            if (!other->m_paletteGeometry->IsStored())
                other->m_paletteGeometry->Store(false);
            other->m_paletteGeometry->SetFixedWidth(size.width());
            other->m_paletteGeometry->SetFixedHeight(size.height());
            if (!other->m_paletteGeometry->HasPendingRestore())
                other->m_paletteGeometry->ScheduleRestore();
        }
    }
    m_resizeGuard = nullptr;
    return false;
}

bool OldCKrPaletteWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    QWidget* title = titleBarWidget();
    // A press on the palette itself counts as well, since Qt's own title bar is part of the dock
    // widget and not a separate widget.
    const bool onTitle = watched == this || (title && watched == title) ||
                         (m_verticalTitleBar && watched == m_verticalTitleBar);
    if (onTitle && type == QEvent::MouseButtonPress) {
        m_pressedOnTitle = true;
    } else if (onTitle && type == QEvent::MouseButtonRelease) {
        m_pressedOnTitle = false;
        // The work put off by onTopLevelChanged during the drag is done at the release, once, as
        // the flag is cleared first.
        if (m_pullInsidePending) {
            m_pullInsidePending = false;
            if (m_verticalTitleBar)
                pullInside();
            else
                QTimer::singleShot(0, this, &OldCKrPaletteWidget::onUndockWidgetFromAboveBelow);
        }
    }
    if (type == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (qstricmp(name.constData(), "EnabledCloseButton") == 0) {
            QVariant value;
            // Property names are compared without regard to case, so the value is read under the
            // spelling actually in use. It comes from this palette's own properties, whichever
            // object reported the change.
            for (const QByteArray& own : dynamicPropertyNames())
                if (qstricmp(own.constData(), "EnabledCloseButton") == 0)
                    value = property(own.constData());
            if (m_verticalTitleBar && value.isValid() && !value.isNull()) {
                // Kept in the palette so that a strip created later starts with the same state.
                m_closeEnabled = value.toBool();
                m_verticalTitleBar->CloseButton()->setEnabled(m_closeEnabled);
            }
        }
    }
    if (type == QEvent::Resize)
        passResizeToGroup(watched, static_cast<QResizeEvent*>(event));
    // True from the auto-hide handling stops the event here, so neither the base class nor the
    // watched object gets it.
    if (autohideEventFilter(watched, event))
        return true;
    return QDockWidget::eventFilter(watched, event);
}
