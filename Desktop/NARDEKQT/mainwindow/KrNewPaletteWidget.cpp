// The new-generation palette widget: construction, title-bar modes, dock
// locations and tabbing, painting, the wrapper and its separator.
#include "KrNewPaletteWidget.h"
#include "KrIconHandler.h"
#include "KrMainFrame.h"
#include "KrPaletteTitleBarStyle.h"
#include "KrPreferences.h"
#include "KrProductStyle.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTimer>

namespace {
// A floating palette at most this much wider than its strip shows no page.
constexpr int kBareStripSlack = 16;

// Colour schemes below 2 use a fixed grey, the others a colour of the product style. The palette
// and its wrapper share this pen, so their lines look like one frame.
QColor newPalPenColor()
{
    return KrPaletteColorScheme() < 2 ? QColor(137, 140, 149) : KrProductStyle::GetQuorelColor(8);
}

// The display preferences; none while no profile answers (the defaults
// hold then).
CKrPreferencesDisplay* newPalDisplay()
{
    try {
        CKrSystemServices* services = GetKrSystemServices();
        CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}
} // namespace

NewCKrPaletteWidget::NewCKrPaletteWidget(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags)
{
    m_placeholder = new QWidget(this);
    // A page of zero width, so a dock that holds it takes no more width than its title strip.
    m_placeholder->setFixedWidth(0);
    m_placeholder->setObjectName(QStringLiteral("NewCKrPaletteWidget_EmptyWidget"));
    m_placeholder->hide();

    // The wrapper is a child of the palette's parent and not of the palette. It can thus extend
    // beyond the dock, but it does not move, show or stack with it, which is why the event
    // handlers below place and raise it.
    m_wrapper = new NewCKrWrapperWidget(parentWidget(), this);
    m_wrapper->hide();
    // The wrapper has to exist before these two objects, as both receive it in their constructors.
    m_autohideHandler = new NewCKrAutohideHandler(this, m_wrapper, this);
    m_preservedGeometry = new NewCKrPreservedGeometrySupport(this, m_wrapper);
    NewCKrPaletteTabManager::Instance()->Register(this);

    m_verticalTitleBar = new NewCKrPaletteTitleBarWidget(this);
    // The title may have been set before the windowTitleChanged connection exists, so it is copied
    // once by hand.
    m_verticalTitleBar->setWindowTitle(windowTitle());
    m_verticalTitleBar->hide();
    CreateHorizontalTitleBar();

    m_flags &= ~quint32(0x1F00);
    m_verticalTitleBar->hide();
    m_horizontalTitleBar->hide();
    m_flags |= NewPalQtTitle;
    // A null title widget gives the dock Qt's own title bar, which stays until a dock location
    // chooses the vertical or horizontal one.
    setTitleBarWidget(nullptr);
    setFeatures(QDockWidget::DockWidgetFeatures(7));

    // Connected after both title bars are made, because the slot uses them without a test.
    connect(this, &QWidget::windowTitleChanged, this, &NewCKrPaletteWidget::onWindowTitleChanged);
    // The palette filters its own events to see its dynamic properties change; eventFilter() takes
    // them as requests.
    installEventFilter(this);
}

NewCKrPaletteWidget::~NewCKrPaletteWidget()
{
    // The auto-hide handler is a child and filters this palette's events
    // until the children go, when the palette is no longer a palette.
    m_autohideHandler->SetActive(false);
    // Goes before the wrapper, which it was given at construction.
    delete m_preservedGeometry;
    m_preservedGeometry = nullptr;
    NewCKrPaletteTabManager::Instance()->Unregister(this);
    // The wrapper is the main window's child: it goes with the palette.
    // The content goes with the palette, not with the wrapper.
    if (m_wrapper && m_content && m_content->parentWidget() == m_wrapper)
        m_content->setParent(this);
    delete m_wrapper.data();
}

// Null when the parent is not a QMainWindow, so callers test it. A floating dock keeps its Qt
// parent, and the result holds for it too.
QMainWindow* NewCKrPaletteWidget::MainWindow() const { return qobject_cast<QMainWindow*>(parentWidget()); }

int NewCKrPaletteWidget::TitleStripWidth() const { return m_verticalTitleBar ? m_verticalTitleBar->width() : 0; }

int NewCKrPaletteWidget::tabBarWidth() const
{
    return NewCKrPaletteTabManager::Instance()->TabBarWidth(const_cast<NewCKrPaletteWidget*>(this));
}

void NewCKrPaletteWidget::SetStoredLimits(const QSize& minimum, const QSize& maximum)
{
    m_minW = minimum.width();
    m_minH = minimum.height();
    m_maxW = maximum.width();
    m_maxH = maximum.height();
}

// The location, floating and visibility slots are connected just while there is content. Replacing
// content disconnects them first, else each change would run them twice. The old content is
// detached through SetInner(nullptr) and not deleted here.
void NewCKrPaletteWidget::SetContent(QWidget* content)
{
    if (content == m_content)
        return;
    if (m_content) {
        disconnect(this, &QDockWidget::dockLocationChanged, this, &NewCKrPaletteWidget::onDockLocationChanged);
        disconnect(this, &QDockWidget::topLevelChanged, this, &NewCKrPaletteWidget::onTopLevelChanged);
        disconnect(this, &QDockWidget::visibilityChanged, this, &NewCKrPaletteWidget::onVisibilityChanged);
        m_flags &= ~quint32(NewPalHasContent);
        SetInner(nullptr);
    }
    m_content = content;
    if (!content)
        return;
    SetInner(content);
    m_flags |= NewPalHasContent;
    connect(this, &QDockWidget::dockLocationChanged, this, &NewCKrPaletteWidget::onDockLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &NewCKrPaletteWidget::onTopLevelChanged);
    connect(this, &QDockWidget::visibilityChanged, this, &NewCKrPaletteWidget::onVisibilityChanged);
    // The central widget is watched for stacking changes that could cover the wrapper. Installing
    // the same filter again, when content is replaced, does not make it run twice.
    if (QMainWindow* window = MainWindow())
        if (QWidget* central = window->centralWidget())
            central->installEventFilter(this);
}

void NewCKrPaletteWidget::setExtraFeature(int bit, bool on)
{
    if (on)
        m_extraFeatures |= bit;
    else
        m_extraFeatures &= ~bit;
}

// Records which widget the dock is to show and leaves the placing to arrangeTitle(), because the
// place depends on the side the strip is on.
void NewCKrPaletteWidget::SetInner(QWidget* inner)
{
    if (m_inner && m_inner != inner && m_inner == m_placeholder)
        m_placeholder->hide();
    m_inner = inner;
    arrangeTitle();
}

// Qt puts a vertical title bar on the left only: with the strip on the
// right, the dock's widget is [inner | strip] under an empty title bar.
void NewCKrPaletteWidget::arrangeTitle()
{
    // Works from m_flags and m_inner alone, so callers set the flags first and may call it again
    // at will.
    const bool right = (m_flags & NewPalVerticalTitle) && (m_flags & NewPalStripRight);
    if (right) {
        KrPlaceStripOnRight(this, m_body, m_emptyTitle, m_inner, true, m_verticalTitleBar);
        return;
    }
    // Leaving the right-edge arrangement goes in order: the combined body is taken apart, then the
    // strip returns to the dock, and only then can it be set as the title bar.
    KrTakeStripBody(this, m_body);
    if (m_verticalTitleBar->parentWidget() != this) {
        m_verticalTitleBar->setParent(this);
        m_verticalTitleBar->hide();
    }
    QWidget* title = nullptr;
    if (m_flags & NewPalVerticalTitle)
        title = m_verticalTitleBar;
    else if (m_flags & NewPalHorizontalTitle)
        title = m_horizontalTitleBar;
    if (titleBarWidget() != title)
        setTitleBarWidget(title);
    if (title)
        title->show();
    // setParent() hides a widget, so the inner page is shown explicitly at the end. The comparison
    // avoids setting a page that is already in place.
    if (widget() != m_inner) {
        if (m_inner && m_inner->parentWidget() != this)
            m_inner->setParent(this);
        setWidget(m_inner);
    }
    if (m_inner)
        m_inner->show();
}

// The result is never empty: the palette itself is appended last, also when it floats or has no
// main window. Tabbed docks of other classes are skipped by the cast.
QList<NewCKrPaletteWidget*> NewCKrPaletteWidget::Group()
{
    QList<NewCKrPaletteWidget*> group;
    QMainWindow* window = MainWindow();
    if (window && Matches(MaskDockedShown)) {
        for (QDockWidget* dock : window->tabifiedDockWidgets(this)) {
            auto* palette = qobject_cast<NewCKrPaletteWidget*>(dock);
            if (palette && palette != this && palette->Matches(MaskDockedShown))
                group << palette;
        }
    }
    group << this;
    return group;
}

bool NewCKrPaletteWidget::GroupPasses(const QList<NewCKrPaletteWidget*>& group,
                                      const std::function<bool(NewCKrPaletteWidget*)>& test)
{
    // Stops at the first palette that fails; an empty group passes.
    for (NewCKrPaletteWidget* palette : group)
        if (!test(palette))
            return false;
    return true;
}

// Lists the palettes docked and shown in the area, tabbed with this one or not. Callers take the
// first as the tab partner and the model for auto-hide, so the order of findChildren() decides
// which one that is.
QList<NewCKrPaletteWidget*> NewCKrPaletteWidget::OthersInArea(Qt::DockWidgetArea area) const
{
    QList<NewCKrPaletteWidget*> others;
    QMainWindow* window = MainWindow();
    if (!window)
        return others;
    for (NewCKrPaletteWidget* palette : window->findChildren<NewCKrPaletteWidget*>()) {
        if (palette != this && window->dockWidgetArea(palette) == area && palette->Matches(MaskDockedShown))
            others << palette;
    }
    return others;
}

// ---------------------------------------------------------------------------
// Title bars

void NewCKrPaletteWidget::CreateHorizontalTitleBar()
{
    if (m_horizontalTitleBar)
        return;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("CKrHorizontalTitlebarWidget"));
    frame->setFrameStyle(QFrame::Box);
    frame->setLineWidth(1);
    // The style sheets select the frame by its object name, so the name set above has to match,
    // and the label and buttons inside do not inherit the border.
    if (KrPaletteColorScheme() < 2) {
        frame->setStyleSheet(QStringLiteral("QFrame#CKrHorizontalTitlebarWidget {background-color:silver; color: "
                                            "black; border: 1px solid gray; }"));
    } else {
        frame->setStyleSheet(QStringLiteral("QFrame#CKrHorizontalTitlebarWidget {background-color: %1; color: %2; "
                                            "border: 1px solid black; border-bottom: 0px; }")
                                 .arg(KrProductStyle::GetQuorelColor(1).name(), KrProductStyle::GetQuorelColor(7).name()));
    }
    // onWindowTitleChanged() finds this label as the frame's first QLabel. Another label created
    // before it would receive the title instead.
    auto* label = new QLabel(windowTitle(), frame);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    const int side = CKrUtils::dpiScaled(16);
    auto* floatButton = new QPushButton(frame);
    floatButton->setIcon(QIcon(style()->standardPixmap(QStyle::SP_TitleBarNormalButton, nullptr, this)));
    floatButton->setMaximumSize(side, side);
    floatButton->setFlat(true);
    connect(floatButton, &QPushButton::clicked, this, &NewCKrPaletteWidget::onHTitleBarToggleFloating);
    auto* closeButton = new QPushButton(frame);
    closeButton->setIcon(QIcon(style()->standardPixmap(QStyle::SP_TitleBarCloseButton, nullptr, this)));
    closeButton->setMaximumSize(side, side);
    closeButton->setFlat(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(floatButton);
    layout->addWidget(closeButton);
    frame->hide();
    m_horizontalTitleBar = frame;
}

void NewCKrPaletteWidget::UseVerticalTitleBar(bool right)
{
    // A vertical strip is accepted just for a palette that is floating or docked at the left or
    // right, so the location flags must be up to date before this call.
    if (!Matches(MaskFloatingShown) && !Matches(MaskDockedLeft) && !Matches(MaskDockedRight))
        return;
    if ((m_flags & NewPalVerticalTitle) && (m_flags & (right ? NewPalStripRight : NewPalStripLeft)))
        return;
    m_flags &= ~quint32(0x1F00);
    m_horizontalTitleBar->hide();
    m_flags |= NewPalVerticalTitle;
    // 15 is closable, movable and floatable (1 + 2 + 4) plus Qt's vertical title bar feature (8).
    // Without the 8, Qt would lay the strip out across the top.
    setFeatures(QDockWidget::DockWidgetFeatures(15));
    setExtraFeature(StripOnRight, right);
    m_flags |= right ? NewPalStripRight : NewPalStripLeft;
    // Comes after the flags, since arrangeTitle() reads from them which bar to use and on which
    // side.
    arrangeTitle();
    m_verticalTitleBar->show();
}

// The counterpart for floating palettes and the top and bottom areas. The features are 7, without
// Qt's vertical title bar, and the strip is hidden before the bar is exchanged.
void NewCKrPaletteWidget::UseHorizontalTitleBar()
{
    if (!Matches(MaskFloatingShown) && !Matches(MaskDockedTop) && !Matches(MaskDockedBottom))
        return;
    if (m_flags & NewPalHorizontalTitle)
        return;
    m_flags &= ~quint32(0x1F00);
    m_verticalTitleBar->hide();
    m_flags |= NewPalHorizontalTitle;
    setFeatures(QDockWidget::DockWidgetFeatures(7));
    setExtraFeature(StripOnRight, false);
    arrangeTitle();
    m_horizontalTitleBar->show();
}

void NewCKrPaletteWidget::TabifyInArea(Qt::DockWidgetArea area)
{
    if (!Matches(MaskTabify))
        return;
    const QList<NewCKrPaletteWidget*> others = OthersInArea(area);
    if (others.isEmpty()) {
        emit tabified(false);
        return;
    }
    if (QMainWindow* window = MainWindow())
        window->tabifyDockWidget(others.first(), this);
    emit tabified(true);
    // With exactly one other palette, that one was alone until now and has to learn that it is
    // tabbed. With two or more they had company already, so just this palette reports.
    if (others.size() == 1)
        emit others.first()->tabified(true);
}

// ---------------------------------------------------------------------------
// Location, floating and visibility

void NewCKrPaletteWidget::onDockLocationChanged(Qt::DockWidgetArea area)
{
    if (!(m_flags & NewPalShown) || area == Qt::NoDockWidgetArea)
        return;
    // The flags are rewritten below, while the title switch and the auto-hide branches need to
    // know where the palette came from.
    const quint32 before = m_flags;
    const auto switchTitle = [this, area, before] {
        if (area == Qt::LeftDockWidgetArea) {
            if (!(before & NewPalStripLeft))
                UseVerticalTitleBar(false);
        } else if (area == Qt::RightDockWidgetArea) {
            if (!(before & NewPalStripRight))
                UseVerticalTitleBar(true);
        } else if (!(before & NewPalHorizontalTitle)) {
            UseHorizontalTitleBar();
        }
    };
    // A floating palette just changes its title bar to suit the reported area; joining tabs and
    // sizing wait until it is really docked.
    if (isFloating()) {
        m_flags &= ~quint32(0xF8);
        m_flags |= NewPalFloating;
        switchTitle();
        return;
    }
    // The title bar's switch resizes the palette before the area's width
    // is settled: no side width is recorded from it.
    const bool recordingBefore = m_preservedGeometry->SetRecording(false);
    m_flags &= ~quint32(NewPalFloating | 0xF8);
    m_flags |= NewPalDocked;
    switch (area) {
    case Qt::LeftDockWidgetArea: m_flags |= NewPalLeft; break;
    case Qt::RightDockWidgetArea: m_flags |= NewPalRight; break;
    case Qt::TopDockWidgetArea: m_flags |= NewPalTop; break;
    case Qt::BottomDockWidgetArea: m_flags |= NewPalBottom; break;
    default: break;
    }
    // Has to follow the new side flag, because UseVerticalTitleBar() and UseHorizontalTitleBar()
    // return without effect when the flags do not fit the bar.
    switchTitle();
    m_preservedGeometry->SetRecording(recordingBefore);

    const QList<NewCKrPaletteWidget*> others = OthersInArea(area);
    QMainWindow* window = MainWindow();
    if (others.isEmpty()) {
        if (CKrSystemServices* services = GetKrSystemServices())
            if (CKrMainFrame* frame = services->GetMainFrame())
                if (QWidget* widget = frame->GetWidget())
                    widget->repaint();
        // Auto-hide marked as disabled is ended on docking: the palette is expanded and its
        // content brought into the wrapper before SetAutohideSingle(false) runs.
        if ((m_flags & NewPalAutohideDisabled) && IsAutohideOn()) {
            if (IsCollapsed())
                ExpandSingle();
            if (!IsContentInWrapper())
                MoveContentToWrapper();
            SetAutohideSingle(false);
        } else {
            // The sizes set below come from the program and not from the user, so they are kept
            // out of the recorded geometry.
            const bool recording = m_preservedGeometry->SetRecording(false);
            const bool wasSide = before & (NewPalLeft | NewPalRight);
            if (IsAutohideOn() && IsContentInWrapper()) {
                if (IsCollapsed())
                    ExpandSingle();
                RestoreContentFromWrapper();
                MoveContentToWrapper();
            } else if (IsAutohideOn()) {
                if (IsCollapsed())
                    ExpandSingle();
                MoveContentToWrapper();
                if (!wasSide) {
                    const int side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
                                         ? NewCKrPreservedGeometrySupport::SideWidth(area)
                                         : 0;
                    // The wrapper covers the side width without the strip, plus its separator.
                    // With a side width of 300, a separator of 5 and a strip of 24 it becomes 300
                    // + 5 - 24 = 281 wide.
                    SetWrapperSize(QSize(side + m_wrapper->SeparatorWidth() - TitleStripWidth(), height()));
                    PlaceWrapper();
                }
            } else if (!wasSide && window) {
                // The dock gets the tab bar's width plus the side's recorded width, for example 28
                // + 300 = 328. Without a recorded width nothing is added.
                int w = tabBarWidth();
                if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
                    w += NewCKrPreservedGeometrySupport::IsSideWidthRecorded(area)
                             ? NewCKrPreservedGeometrySupport::SideWidth(area)
                             : 0;
                // The area's place is laid out first, else the dock area
                // has no size to change yet.
                if (QLayout* layout = window->layout()) {
                    layout->invalidate();
                    layout->activate();
                }
                window->resizeDocks({this}, {w}, Qt::Horizontal);
            }
            m_preservedGeometry->SetRecording(recording);
        }
    } else {
        // A palette that joins others gives up its own auto-hide state first, unfolding if needed,
        // and then takes over that of the first palette there, including wrapper size and
        // collapsed state.
        if (IsAutohideOn()) {
            if (!IsContentInWrapper()) {
                if (IsCollapsed())
                    ExpandSingle();
                MoveContentToWrapper();
            } else if (IsCollapsed()) {
                ExpandSingle();
            }
            SetAutohideSingle(false);
        }
        NewCKrPaletteWidget* first = others.first();
        if (first->IsAutohideOn()) {
            SetAutohideSingle(true);
            if (first->IsContentInWrapper()) {
                SetWrapperSize(first->Wrapper()->size());
                PlaceWrapper();
            }
            if (first->IsCollapsed() && Matches(MaskCollapse) && !IsCollapsed())
                CollapsePalettes({this});
        }
    }
    // Tabifying makes Qt report the dock location again. The slot is disconnected meanwhile, so
    // that it does not enter itself and tabify once more.
    disconnect(this, &QDockWidget::dockLocationChanged, this, &NewCKrPaletteWidget::onDockLocationChanged);
    TabifyInArea(area);
    connect(this, &QDockWidget::dockLocationChanged, this, &NewCKrPaletteWidget::onDockLocationChanged);
}

void NewCKrPaletteWidget::onTopLevelChanged(bool topLevel)
{
    if (!(m_flags & NewPalShown))
        return;
    // Docking just clears the floating flag here; the side and the rest are set in
    // onDockLocationChanged(), which knows the area.
    if (!topLevel) {
        m_flags &= ~quint32(NewPalFloating);
        return;
    }
    m_flags &= ~quint32(0xF8);
    m_flags |= NewPalFloating;
    if (!(m_flags & NewPalVerticalTitle))
        return;
    const bool recording = m_preservedGeometry->SetRecording(false);
    QMainWindow* window = MainWindow();
    const Qt::DockWidgetArea area = window ? window->dockWidgetArea(this) : Qt::NoDockWidgetArea;
    const QList<NewCKrPaletteWidget*> others = OthersInArea(area);
    if (!others.isEmpty()) {
        emit tabified(false);
        // If one palette stays behind, it has lost its last tab partner and is told so. If two or
        // more stay, they are still a group.
        if (others.size() == 1)
            emit others.first()->tabified(false);
    }
    const bool wasInWrapper = IsContentInWrapper();
    // A floating palette carries its content itself, so it is taken back from the wrapper, which
    // belongs to the main window.
    if (wasInWrapper)
        RestoreContentFromWrapper();
    if (!m_beingDragged) {
        if (QWidget* parent = parentWidget()) {
            if (area != Qt::LeftDockWidgetArea) {
                // Pulls back a palette that reaches past the parent's width: 300 wide at x 1000 in
                // a parent of 1200 it moves to 900. A stored position, if there is one, replaces
                // this below.
                if (x() + width() > parent->width())
                    move(parent->width() - width(), y());
            } else if (x() < 0) {
                move(0, y());
            }
        }
        QSize size;
        if (m_preservedGeometry->NewestSize(size))
            resize(size);
        else if (m_lastDockedSize.isValid()) {
            // No floating size yet: the window system sizes a new floating
            // window by its content's minimum, and a content without one
            // would float as a bare title strip. It floats at its docked
            // width instead, also when the shrink to the strip comes after this
            // (within a second: later the user's own resizing holds).
            m_firstFloatFixes = 3;
            QTimer::singleShot(1000, this, [this] { m_firstFloatFixes = 0; });
            // Widens the palette at once if it is already too narrow; resizeEvent() handles the
            // shrinks that follow while the counter lasts.
            if (width() < m_lastDockedSize.width())
                resize(m_lastDockedSize.width(), height());
        }
        QPoint pos;
        if (m_preservedGeometry->NewestPos(pos))
            move(pos);
    } else if (wasInWrapper && (m_flags & NewPalStripRight)) {
        // Taking the content back changed the layout under the pointer during the drag, so the
        // drag is begun anew from the strip's present place.
        restartDrag();
    }
    m_preservedGeometry->SetRecording(recording);
}

// Gives QDockWidget a made-up release, which ends its drag state, and then a press in the middle
// of the strip at the pointer's height. Both go straight to QDockWidget::event(), past this
// class's override and the event filters.
void NewCKrPaletteWidget::restartDrag()
{
    const QPoint cursor = QCursor::pos();
    QMouseEvent release(QEvent::MouseButtonRelease, mapFromGlobal(cursor), cursor, Qt::LeftButton,
                        QApplication::mouseButtons(), QApplication::keyboardModifiers());
    QDockWidget::event(&release);
    const int middle = m_verticalTitleBar->mapTo(this, QPoint(m_verticalTitleBar->width() / 2, 0)).x();
    const QPoint press(middle, mapFromGlobal(cursor).y());
    QMouseEvent pressEvent(QEvent::MouseButtonPress, press, mapToGlobal(press), Qt::LeftButton,
                           QApplication::mouseButtons(), QApplication::keyboardModifiers());
    QDockWidget::event(&pressEvent);
}

// Does nothing for a visible palette. A hidden one is marked closed and, if docked, reports that
// it has left its neighbours; a single remaining neighbour is told that it is alone.
void NewCKrPaletteWidget::onCheckIfReallyInvisible()
{
    if (isVisible())
        return;
    m_flags |= NewPalClosed;
    if (isFloating())
        return;
    QMainWindow* window = MainWindow();
    if (!window)
        return;
    const QList<NewCKrPaletteWidget*> others = OthersInArea(window->dockWidgetArea(this));
    if (!others.isEmpty()) {
        emit tabified(false);
        if (others.size() == 1)
            emit others.first()->tabified(false);
    }
}

void NewCKrPaletteWidget::onVisibilityChanged(bool bVisible)
{
    // Qt also reports a dock as not visible when another tab covers it, so NewPalOnTop stands for
    // the front tab and not for an open palette. The auto-hide timers act just while it is set.
    if (!bVisible) {
        m_flags &= ~quint32(NewPalOnTop);
        return;
    }
    m_flags |= NewPalOnTop;
    if (IsContentInWrapper()) {
        PlaceWrapper();
        m_wrapper->raise();
    }
}

void NewCKrPaletteWidget::moveEvent(QMoveEvent* event)
{
    QDockWidget::moveEvent(event);
    if (Matches(NewPalShown | NewPalInWrapper)) {
        // The wrapper is the main window's child and does not follow the dock by itself. It is
        // raised just for the front tab, else a covered palette would push its wrapper over the
        // visible one.
        PlaceWrapper();
        if (m_flags & NewPalOnTop)
            m_wrapper->raise();
    }
}

void NewCKrPaletteWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    if (!isFloating()) {
        m_firstFloatFixes = 0;
        // The size is remembered just with the content in the dock, at the left or right, and
        // wider than the strip. The width of a collapsed palette would otherwise become the first
        // floating width.
        if (Matches(NewPalShown | NewPalHasContent | NewPalDocked) && !IsContentInWrapper() &&
            (m_flags & (NewPalLeft | NewPalRight)) && event->size().width() > TitleStripWidth())
            m_lastDockedSize = event->size();
    } else if (m_firstFloatFixes > 0 && !m_beingDragged && event->size().width() < m_lastDockedSize.width() &&
               event->size().width() < TitleStripWidth() + kBareStripSlack) {
        // The count limits the corrections, since the resize below leads back into this handler.
        // With a strip of 24 and the slack of 16, widths under 40 count as a bare strip.
        --m_firstFloatFixes;
        // The correction waits until the current resize is finished and then tests again, as the
        // palette may have been docked or widened by that time.
        QTimer::singleShot(0, this, [this] {
            if (isFloating() && width() < m_lastDockedSize.width())
                resize(m_lastDockedSize.width(), height());
        });
    }
    if (Matches(NewPalShown | NewPalInWrapper)) {
        PlaceWrapper();
        if (m_flags & NewPalOnTop)
            m_wrapper->raise();
    }
}

bool NewCKrPaletteWidget::eventFilter(QObject* watched, QEvent* event)
{
    QMainWindow* window = MainWindow();
    // When the central widget changes its place in the stacking order it could cover the wrapper,
    // so the wrapper of the front palette is raised again.
    if (window && watched == window->centralWidget() && event->type() == QEvent::ZOrderChange &&
        Matches(NewPalOnTop | NewPalInWrapper))
        m_wrapper->raise();
    // Dynamic properties serve as requests to the palette: other code sets a property by name, and
    // the change event is handled here.
    if (watched == this && event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name == "EnabledCloseButton") {
            const QVariant value = property("EnabledCloseButton");
            if (value.isValid() && !value.isNull())
                m_verticalTitleBar->CloseButton()->setEnabled(value.toBool());
        } else if (name == "KrMinSizeW" || name == "KrMinSizeH" || name == "KrMaxSizeW" || name == "KrMaxSizeH") {
            const QVariant store = property("KrStoreMinMaxSize");
            const QVariant value = property(name.constData());
            // A limit is taken just when KrStoreMinMaxSize is a true bool and the value is an int;
            // otherwise the property stays as it was set.
            if (store.isValid() && store.type() == QVariant::Bool && store.toBool() && value.isValid() &&
                value.type() == QVariant::Int) {
                const int v = value.toInt();
                const int t = TitleStripWidth();
                const int s = m_wrapper->SeparatorWidth();
                if (name == "KrMinSizeW") {
                    // Stored widths include the strip, stored heights do not. For a value of 200,
                    // strip 24, separator 5 and a size hint of 250, this is min(224, 269) = 224. A
                    // wrapper narrower than 224 is then set to 224 + 5 - 24 = 205, the strip not
                    // being part of it.
                    const int minimum = qMin(v + t, m_wrapper->minimumSizeHint().width() - s + t);
                    if (minimum != m_minW) {
                        m_minW = minimum;
                        if (minimum > m_wrapper->width())
                            SetWidgetSize(m_wrapper, QSize(minimum + s - t, m_wrapper->height()));
                    }
                } else if (name == "KrMinSizeH") {
                    m_minH = v;
                } else if (name == "KrMaxSizeW") {
                    m_maxW = v + t;
                } else {
                    m_maxH = v;
                }
                // Clearing the property lets the same value be set again later and still raise a
                // change event. The clearing raises one too, which ends at the isValid() test
                // above.
                setProperty(name.constData(), QVariant());
            }
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

// Keeps both title bars up to date, the hidden one included, so a later switch between them shows
// the right text.
void NewCKrPaletteWidget::onWindowTitleChanged(const QString& text)
{
    m_verticalTitleBar->setWindowTitle(text);
    if (auto* label = m_horizontalTitleBar->findChild<QLabel*>())
        label->setText(text);
    UpdateCustomIcon();
}

void NewCKrPaletteWidget::UpdateCustomIcon()
{
    const QString name = m_verticalTitleBar->IconName();
    if (!name.isEmpty()) {
        CKrIconHandler* icons = GetKrIconHandler();
        const QIcon icon = icons ? icons->GetIcon(CKrString(name), 24, CKrString()) : QIcon();
        // An invalid QVariant removes the dynamic property, so a name without an icon leaves no
        // old icon behind. An empty name leaves the property untouched.
        setProperty("Dockwidgets_CustomIcon", icon.isNull() ? QVariant() : QVariant(icon));
    }
    setProperty("Dockwidgets_CustomIconSize", 24);
    const NewCKrPaletteTabManager::TabInfo info = NewCKrPaletteTabManager::Instance()->Info(this);
    if (info.valid && info.tabBar) {
        // Removes the tab bar's own ICONS_ONLY property, and the window update then has the tabs
        // drawn with the new icon.
        info.tabBar->setProperty("ICONS_ONLY", QVariant());
        if (QMainWindow* window = MainWindow())
            window->update();
    }
}

void NewCKrPaletteWidget::onSwitchIcons()
{
    CKrPreferencesDisplay* display = newPalDisplay();
    // Turns the stored preference round. Without preferences the result is labels, and it lives
    // just in the main window's property, as nothing can store it.
    const bool icons = display ? !display->GetPaletteIcons() : false;
    if (display)
        display->SetPaletteIcons(icons);
    if (QMainWindow* window = MainWindow()) {
        window->setProperty("ICONS_ONLY", icons);
        window->repaint();
    }
}

void NewCKrPaletteWidget::onHTitleBarToggleFloating()
{
    setFloating(!isFloating());
    // A stored place may lie off the present screens, so the palette is fitted after it has
    // changed its state.
    KrFitFloatingDockOnScreen(this, true);
}

bool NewCKrPaletteWidget::event(QEvent* event)
{
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // QDockWidget goes first, since the double click may be what floats the palette; the fitting
    // then works on the new position.
    const bool handled = QDockWidget::event(event);
    if (doubleClick)
        KrFitFloatingDockOnScreen(this, true);
    return handled;
}

void NewCKrPaletteWidget::paintEvent(QPaintEvent* event)
{
    QDockWidget::paintEvent(event);
    // Draws nothing for a palette without a side flag. With the content in the dock it is a full
    // frame; with an expanded wrapper it is three lines, open towards the wrapper, which draws the
    // other three; collapsed, it draws none.
    if (!(m_flags & (NewPalLeft | NewPalRight)))
        return;
    QPainter painter(this);
    painter.setPen(newPalPenColor());
    const int w = width();
    const int h = height();
    if (!IsContentInWrapper()) {
        painter.drawRect(0, 0, w - 2, h - 2);
    } else if (!IsCollapsed()) {
        painter.drawLine(0, 0, w - 1, 0);
        // The vertical line is on the outer edge of the window: x = 0 when docked left, the last
        // column when docked right.
        const int x = (m_flags & NewPalRight) ? w - 1 : 0;
        painter.drawLine(x, 0, x, h - 1);
        painter.drawLine(0, h - 1, w - 1, h - 1);
    }
}

// ---------------------------------------------------------------------------
// Wrapper and separator

NewCKrWrapperWidget::NewCKrWrapperWidget(QWidget* parent, NewCKrPaletteWidget* palette)
    : QWidget(parent), m_palette(palette)
{
    // The wrapper lies over other widgets of the main window and fills its own background, so that
    // they do not show through.
    setAutoFillBackground(true);
    m_separator = new NewCKrSeparatorWidget(this);
    m_separator->setAutoFillBackground(true);
    m_separator->setCursor(Qt::SplitHCursor);
    m_resizeHandler = new NewCKrDockWidgetResizeHandler(this, palette);
    // Tracking delivers moves without a pressed button, so the resize handler sees the pointer
    // before a drag begins as well.
    m_separator->setMouseTracking(true);
    m_separator->installEventFilter(m_resizeHandler);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setProperty("use_QtnOfficeStyle", true);
}

void NewCKrWrapperWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The lines are drawn just while wrapper and palette are children of the same main window, as
    // they continue the palette's frame.
    if (!m_palette || parentWidget() != m_palette->parentWidget() || !qobject_cast<QMainWindow*>(parentWidget()))
        return;
    QPainter painter(this);
    painter.setPen(newPalPenColor());
    const int s = m_separatorWidth;
    const int w = width();
    const int h = height();
    // Three sides are drawn, with the separator left outside and the edge towards the palette
    // open. With a width of 205 and a separator of 5 on the right, the vertical line is at 205 - 1
    // - 5 = 199.
    if (m_separatorOnLeft) {
        painter.drawLine(s, 0, w - 1, 0);
        painter.drawLine(s, 0, s, h - 1);
        painter.drawLine(s, h - 1, w - 1, h - 1);
    } else {
        painter.drawLine(0, 0, w - 1 - s, 0);
        painter.drawLine(w - 1 - s, 0, w - 1 - s, h - 1);
        painter.drawLine(0, h - 1, w - 1 - s, h - 1);
    }
}

void NewCKrSeparatorWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The separator sits in the wrapper and the wrapper in the main window, hence two steps up.
    // With another grandparent nothing more is drawn.
    QWidget* grand = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    auto* window = qobject_cast<QMainWindow*>(grand);
    if (!window)
        return;
    QPainter painter(this);
    QStyleOption option;
    option.state = window->isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.rect = rect();
    option.palette = window->palette();
    // Uses the main window's style, palette and enabled state, so the handle looks like the ones
    // Qt draws between docks.
    window->style()->drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, &option, &painter, this);
}
