// The new-generation palette's vertical title strip and its auto-hide
// handler.
#include "KrNewPaletteWidget.h"
#include "KrPaletteTitleBarStyle.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdError.h"
#include "KrVerticalLabel.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The display preferences; none while no profile answers (the defaults
// hold then).
CKrPreferencesDisplay* newTitleDisplay()
{
    // A thrown OdError ends in the same null as missing services or a missing profile, so callers
    // have a single pointer to test before they fall back to their defaults.
    try {
        CKrSystemServices* services = GetKrSystemServices();
        CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}
} // namespace

// The dock is kept in m_palette as well as being the first Qt parent, because the parent can
// change: on the right edge the strip is moved into the dock's widget and parentWidget() no longer
// is the dock.
NewCKrPaletteTitleBarWidget::NewCKrPaletteTitleBarWidget(QDockWidget* palette) : QFrame(palette), m_palette(palette)
{
    setObjectName(QStringLiteral("CKrPaletteTitleBarWidget"));
    // The strip keeps its width: the dock of an auto-hidden palette is the
    // strip alone.
    setFixedWidth(CKrUtils::dpiScaled(24));
    m_verticalLabel = new CKrVerticalLabel(this);
    const int b = CKrUtils::dpiScaled(m_iconWidth);
    const int c = CKrUtils::dpiScaled(m_iconHeight);
    const int d = CKrUtils::dpiScaled(m_pinMarginWidth);
    const int e = CKrUtils::dpiScaled(m_pinMarginHeight);

    m_pinButton = new QPushButton(this);
    // The pin button is larger than the close button by the scaled pin margins, and its icon fills
    // that whole size.
    m_pinButton->setFixedSize(b + d, c + e);
    m_pinButton->setIconSize(QSize(b + d, c + e));
    m_pinButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pinButton->setCheckable(true);
    m_pinButton->setFlat(true);
    m_pinButton->setToolTip(tr("Auto-hide Palette"));
    m_pinButton->setFocusPolicy(Qt::NoFocus);
    m_pinButton->setContextMenuPolicy(Qt::CustomContextMenu);

    m_closeButton = new QPushButton(this);
    m_closeButton->setIcon(QIcon(style()->standardPixmap(QStyle::SP_TitleBarCloseButton, nullptr, this)));
    m_closeButton->setText(QString());
    m_closeButton->setFixedSize(b, c);
    m_closeButton->setIconSize(QSize(b, c));
    m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_closeButton->setFlat(true);
    m_closeButton->setToolTip(tr("Close Palette"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(b, c);
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_iconLabel->setScaledContents(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_closeButton, 0, Qt::AlignHCenter);
    layout->addSpacing(1);
    layout->addWidget(m_pinButton, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps the buttons at the top and pushes the
    // rotated title and the icon to the bottom.
    layout->addStretch();
    layout->addWidget(m_verticalLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(2);
    layout->addWidget(m_iconLabel, 0, Qt::AlignHCenter);

    // Starts with auto-hide off and also replaces the tooltip set above, so from here on the
    // tooltip follows the state.
    UpdateAutohideButton(false);
    // The strip's own window title is the channel for its text: the palette calls setWindowTitle()
    // on the strip, and this signal carries the text on to the label.
    connect(this, &QWidget::windowTitleChanged, this, &NewCKrPaletteTitleBarWidget::onWindowTitleChanged);
    // The signal is clicked and not toggled, because setChecked() in UpdateAutohideButton emits
    // toggled; with that one, showing a state would start another toggle.
    connect(m_pinButton, &QPushButton::clicked, this, &NewCKrPaletteTitleBarWidget::onToggleAutohideState);
    connect(m_pinButton, &QWidget::customContextMenuRequested, this,
            &NewCKrPaletteTitleBarWidget::onAutohideButtonContextMenuRequested);
    connect(m_closeButton, &QPushButton::clicked, palette, &QWidget::close);
}

NewCKrPaletteTitleBarWidget::~NewCKrPaletteTitleBarWidget() = default;

// Hides QWidget::palette(), so inside this class palette() means the dock and not the colours. The
// cast gives null when the dock is not a NewCKrPaletteWidget, which also holds once its
// destruction has reached the QDockWidget part, so callers test the result.
NewCKrPaletteWidget* NewCKrPaletteTitleBarWidget::palette() const
{
    return qobject_cast<NewCKrPaletteWidget*>(m_palette);
}

void NewCKrPaletteTitleBarWidget::onWindowTitleChanged(const QString& title) { m_verticalLabel->setText(title); }

// Shows a state without changing the palette. The tooltip names what a click will do and not the
// present state: with auto-hide on it reads "Auto-hide OFF".
void NewCKrPaletteTitleBarWidget::UpdateAutohideButton(bool on)
{
    m_pinButton->setIcon(KrPalettePinIcon(on));
    m_pinButton->setChecked(on);
    m_pinButton->setToolTip(on ? tr("Auto-hide OFF") : tr("Auto-hide ON"));
}

void NewCKrPaletteTitleBarWidget::showEvent(QShowEvent* event)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    NewCKrPaletteWidget* owner = palette();
    // The pixmap is made at show time and not in the constructor, as it needs the MAIN group, the
    // palette's content and an icon to be there. If one of them is missing, the label keeps what
    // it had.
    if (ui && ui->GetGroup(CKrString(QStringLiteral("MAIN"))) && owner && owner->GetContent() && m_hasIcon) {
        const QSize size(CKrUtils::dpiScaled(m_iconWidth), CKrUtils::dpiScaled(m_iconHeight));
        m_iconLabel->setPixmap(m_icon.pixmap(size, QIcon::Normal, QIcon::Off));
    }
    KrApplyPaletteTitleBarStyle(this, m_pinButton, m_closeButton);
    QFrame::showEvent(event);
}

void NewCKrPaletteTitleBarWidget::paintEvent(QPaintEvent* event)
{
    // The plain frame is painted just when the shared title-bar painter reports that it painted
    // nothing.
    if (!KrPaintPaletteTitleBar(this))
        QFrame::paintEvent(event);
}

void NewCKrPaletteTitleBarWidget::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    // Ignoring the press lets Qt pass it on to the parent. With the strip as the dock's title bar
    // the parent is the dock, which then runs its own title drag.
    event->ignore();
    NewCKrPaletteWidget* owner = palette();
    if (owner)
        NewCKrPaletteDragSupport::Instance()->TitleBarPressed(owner);
    // On the right edge the strip lies inside the dock's widget: it keeps
    // the press and starts the dock's drag itself once the pointer moves.
    m_rightPress = QPoint();
    // A parent other than the palette is the sign of the right-edge arrangement. Accepting the
    // press makes the strip the receiver of the moves that follow, and a non-null m_rightPress
    // marks a drag that has not begun yet.
    if (owner && parentWidget() != owner && event->button() == Qt::LeftButton) {
        m_rightPress = event->globalPos();
        event->accept();
    }
}

void NewCKrPaletteTitleBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    NewCKrPaletteWidget* owner = palette();
    if (m_rightPress.isNull() || !owner || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes and has to exceed the limit. With a limit of 10, a move
    // of 6 across and 4 down is still a click, while 6 across and 5 down starts the drag.
    if ((event->globalPos() - m_rightPress).manhattanLength() <= QApplication::startDragDistance())
        return;
    // The start point is copied and cleared before the drag begins, so that a move arriving during
    // the drag returns at the null test above instead of starting a second one.
    const QPoint press = m_rightPress;
    m_rightPress = QPoint();
    event->accept();
    KrStartRightStripDrag(owner, owner->m_emptyTitle, press, event->globalPos());
}

void NewCKrPaletteTitleBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release before the limit was passed drops the waiting drag, so a later move cannot start
    // from an old point.
    m_rightPress = QPoint();
    QFrame::mouseReleaseEvent(event);
}

void NewCKrPaletteTitleBarWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    // The ignored double click travels to the parent, so a strip that serves as the dock's title
    // bar leaves the floating to QDockWidget. The right-edge case below accepts the event again
    // and does the work here.
    event->ignore();
    NewCKrPaletteDragSupport::Instance()->TitleBarDoubleClicked();
    // On the right edge the strip lies inside the dock's widget, out of
    // the reach of the dock's own title handling: it floats the palette
    // itself, as a double click on a title does.
    NewCKrPaletteWidget* owner = palette();
    if (owner && parentWidget() != owner && (owner->features() & QDockWidget::DockWidgetFloatable)) {
        event->accept();
        owner->setFloating(!owner->isFloating());
    }
}

// Serves the pin button and both auto-hide entries of the context menu, so it derives the new
// state from the palette and not from the sender's check mark.
void NewCKrPaletteTitleBarWidget::onToggleAutohideState()
{
    NewCKrPaletteWidget* owner = palette();
    if (!owner)
        return;
    // The button is disabled for the length of the switch, so a click that arrives while the
    // palette expands or changes mode does not toggle again.
    m_pinButton->setEnabled(false);
    // Unfolding comes before the mode change, so SetAutohide() does not start from a palette that
    // is auto-hidden and folded to its strip.
    if (owner->Matches(NewPalAutohide | NewPalCollapsed))
        owner->Expand();
    owner->SetAutohide(!owner->IsAutohideOn());
    m_pinButton->setEnabled(true);
}

void NewCKrPaletteTitleBarWidget::DockToArea(Qt::DockWidgetArea area)
{
    NewCKrPaletteWidget* owner = palette();
    QMainWindow* window = owner ? owner->MainWindow() : nullptr;
    if (!window)
        return;
    // The palette stays hidden while it changes place. onCheckIfReallyInvisible() returns at once
    // for a visible palette, so it has to run after the palette has joined its new area and before
    // it is shown again.
    owner->setVisible(false);
    owner->setFloating(false);
    window->addDockWidget(area, owner);
    owner->onCheckIfReallyInvisible();
    owner->setVisible(true);
    // No pointer crossed the palette in its new place: an auto-hidden one
    // collapses there after the hide delay unless the pointer is on it.
    NewCKrAutohideHandler* handler = owner->AutohideHandler();
    if (handler && handler->IsActive()) {
        // The focus state is refreshed first because CheckHover() reads it when it chooses between
        // a show and a hide request.
        handler->UpdateFocusInside();
        handler->CheckHover();
    }
}

void NewCKrPaletteTitleBarWidget::onDropLeft() { DockToArea(Qt::LeftDockWidgetArea); }

void NewCKrPaletteTitleBarWidget::onDropRight() { DockToArea(Qt::RightDockWidgetArea); }

void NewCKrPaletteTitleBarWidget::onAutohideButtonContextMenuRequested(const QPoint& pos)
{
    NewCKrPaletteWidget* owner = palette();
    if (!owner)
        return;
    QMainWindow* window = owner->MainWindow();
    const bool floating = owner->isFloating();
    const bool neighbours = window && !window->tabifiedDockWidgets(owner).isEmpty();
    const Qt::DockWidgetArea area = window ? window->dockWidgetArea(owner) : Qt::NoDockWidgetArea;
    // The three placement tests include the floating state, so the area Qt reports for a floating
    // palette does not count as docked.
    const bool left = !floating && area == Qt::LeftDockWidgetArea;
    const bool right = !floating && area == Qt::RightDockWidgetArea;
    const bool docked = !floating && area != Qt::NoDockWidgetArea;

    // The actions are children of the menu, so the single delete at the end frees them too,
    // including the one of single and group that is never added.
    auto* menu = new QMenu(tr("Auto-hide"), this);
    auto* single = new QAction(tr("Auto-hide"), menu);
    auto* group = new QAction(tr("Auto-hide All"), menu);
    auto* dockLeft = new QAction(tr("Dock Left"), menu);
    auto* dockRight = new QAction(tr("Dock Right"), menu);
    auto* close = new QAction(tr("Close"), menu);
    CKrPreferencesDisplay* display = newTitleDisplay();
    // Without preferences icons count as on and the entry offers labels. This agrees with
    // onSwitchIcons(), which switches to labels in that case.
    const bool icons = display ? display->GetPaletteIcons() : true;
    auto* iconsAction = new QAction(icons ? tr("Switch to Labels") : tr("Switch to Icons"), menu);

    // The two entries exclude each other: a floating or untabbed palette gets "Auto-hide", a
    // docked one with tab neighbours gets "Auto-hide All". Both run the same slot and differ here
    // in text and enabling.
    single->setEnabled(floating || !neighbours);
    group->setEnabled(docked && neighbours);
    for (QAction* action : {single, group}) {
        action->setCheckable(true);
        action->setChecked(owner->IsAutohideOn());
        connect(action, &QAction::triggered, this, &NewCKrPaletteTitleBarWidget::onToggleAutohideState);
    }
    dockLeft->setEnabled(!left);
    dockRight->setEnabled(!right);
    connect(dockLeft, &QAction::triggered, this, &NewCKrPaletteTitleBarWidget::onDropLeft);
    connect(dockRight, &QAction::triggered, this, &NewCKrPaletteTitleBarWidget::onDropRight);
    connect(close, &QAction::triggered, owner, &QWidget::close);
    connect(iconsAction, &QAction::triggered, owner, &NewCKrPaletteWidget::onSwitchIcons);

    menu->addAction(floating || !neighbours ? single : group);
    menu->addSeparator();
    if (floating) {
        menu->addAction(dockLeft);
        menu->addAction(dockRight);
    } else if (left) {
        // Leaves out the side the palette already has: docked left it offers right, docked right
        // it offers left, and docked at the top or bottom it offers both.
        menu->addAction(dockRight);
    } else {
        menu->addAction(dockLeft);
        if (!right)
            menu->addAction(dockRight);
    }
    menu->addSeparator();
    menu->addAction(close);
    menu->addSeparator();
    menu->addAction(iconsAction);
    KrRunPaletteMenu(menu, mapToGlobal(pos));
    // The menu is deleted right after the call, so KrRunPaletteMenu() must be done with it on
    // return and must not merely have opened it.
    delete menu;
}

// ---------------------------------------------------------------------------
// The auto-hide handler

NewCKrAutohideHandler::NewCKrAutohideHandler(QObject* parent, QWidget* wrapper, NewCKrPaletteWidget* palette)
    : QObject(parent), m_wrapper(wrapper), m_palette(palette)
{
    // The filters and the focus connection last as long as the handler; m_active decides whether
    // what they deliver has an effect.
    if (wrapper)
        wrapper->installEventFilter(this);
    palette->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &NewCKrAutohideHandler::onFocusChanged);
}

NewCKrAutohideHandler::~NewCKrAutohideHandler()
{
    if (m_active) {
        m_active = false;
        m_pending.clear();
        m_focusInside = false;
    }
    m_watches.clear();
}

void NewCKrAutohideHandler::SetActive(bool active)
{
    if (!active) {
        if (m_active) {
            m_active = false;
            // Clearing the list is what disarms timers still running, as they are not stopped: one
            // that fires and finds no entry of its kind does nothing.
            m_pending.clear();
            m_focusInside = false;
        }
        return;
    }
    if (m_active)
        return;
    m_active = true;
    m_pending.clear();
    m_focusInside = false;
    // Activation evaluates the pointer at once. If it is elsewhere, a hide request starts now,
    // without waiting for a Leave event that may not come.
    UpdateFocusInside();
    CheckHover();
}

// Enter and Leave are merely occasions to look again; CheckHover() reads the real pointer state.
// Passing from the palette into its wrapper therefore works although it brings a Leave. The event
// itself is passed on to the base class and not consumed here.
bool NewCKrAutohideHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (m_active) {
        const QEvent::Type type = event->type();
        const bool inWrapper = m_palette->IsContentInWrapper();
        if ((type == QEvent::Enter || type == QEvent::Leave) &&
            (watched == m_palette || (inWrapper && watched == m_wrapper))) {
            CheckHover();
        } else {
            // Other watched objects cause a new evaluation on the event types they were registered
            // with, and one match is enough.
            for (const Watch& watch : m_watches) {
                if (watch.object == watched && watch.eventTypes.contains(int(type))) {
                    CheckHover();
                    break;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void NewCKrAutohideHandler::onFocusChanged(QWidget*, QWidget*)
{
    if (!m_active)
        return;
    UpdateFocusInside();
    CheckHover();
}

// Focus holds the palette open just for a line edit or a combo box list below it. The walk up uses
// parentWidget(), which also crosses window borders, so a list in its own popup window still leads
// back to the palette or wrapper.
void NewCKrAutohideHandler::UpdateFocusInside()
{
    QWidget* focus = QApplication::focusWidget();
    const bool inWrapper = m_palette->IsContentInWrapper();
    bool inside = false;
    if (focus && focus != m_palette->GetContent() && !(inWrapper && focus == m_wrapper) &&
        (qobject_cast<QLineEdit*>(focus) || focus->inherits("QComboBoxListView"))) {
        for (QWidget* w = focus->parentWidget(); w; w = w->parentWidget()) {
            if (w == m_palette || (inWrapper && w == m_wrapper)) {
                inside = true;
                break;
            }
        }
    }
    m_focusInside = inside;
}

void NewCKrAutohideHandler::CheckHover()
{
    const bool inWrapper = m_palette->IsContentInWrapper();
    bool hovered = m_palette->underMouse() || (inWrapper && m_wrapper && m_wrapper->underMouse());
    // Watches are asked only while neither palette nor wrapper is under the pointer, and the first
    // predicate that says yes ends the loop. A watch without a predicate can cause a check but
    // cannot hold the palette open.
    for (int i = 0; !hovered && i < m_watches.size(); ++i)
        hovered = m_watches[i].predicate && m_watches[i].predicate(m_palette);
    // With the content in the wrapper, focus counts just while the wrapper is visible; a hidden
    // wrapper does not keep the palette shown through a field that still has the focus.
    if (hovered || (m_focusInside && (!inWrapper || (m_wrapper && m_wrapper->isVisible()))))
        RequestShow();
    else
        RequestHide();
}

void NewCKrAutohideHandler::RequestShow() { request(true); }

void NewCKrAutohideHandler::RequestHide() { request(false); }

void NewCKrAutohideHandler::request(bool show)
{
    // Each request cancels its predecessor, so at most the last entry is live. Cancelled entries
    // stay because their timers still fire and have to use up their own entry. With the default
    // delays: leave at 0 ms, enter at 100, leave at 200; the timers at 400 and 800 remove
    // cancelled entries and the one at 1000 collapses.
    if (!m_pending.isEmpty())
        m_pending.last().cancelled = true;
    m_pending.append({show, false});
    CKrPreferencesDisplay* display = newTitleDisplay();
    const int delay = show ? (display ? display->GetDisplayPaletteShowDelay() : 300)
                           : (display ? display->GetDisplayPaletteHideDelay() : 800);
    QTimer::singleShot(CKrUtils::TimerModifier(delay), this,
                       show ? &NewCKrAutohideHandler::onShowTimeout : &NewCKrAutohideHandler::onHideTimeout);
}

void NewCKrAutohideHandler::timeout(bool show)
{
    int index = -1;
    // A timer knows its kind but not its entry, so it takes the oldest entry of that kind. This
    // relies on timers of one kind firing in the order they were started.
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].show == show) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    if (m_pending[index].cancelled) {
        m_pending.removeAt(index);
        return;
    }
    // A palette behind another tab or in a drag is left as it is. The request is still used up
    // below and not repeated, so the next pointer or focus event has to ask again.
    if (m_palette->Matches(NewPalOnTop) && !m_palette->IsBeingDragged()) {
        if (show && m_palette->IsCollapsed())
            m_palette->Expand();
        else if (!show && !m_palette->IsCollapsed())
            m_palette->Collapse();
    }
    m_pending.clear();
}

void NewCKrAutohideHandler::onShowTimeout() { timeout(true); }

void NewCKrAutohideHandler::onHideTimeout() { timeout(false); }

void NewCKrAutohideHandler::AddWatch(QObject* object, Predicate predicate, const QList<int>& eventTypes)
{
    // An object has at most one watch. A second call for it is ignored together with its predicate
    // and event types; to change them, remove the watch first.
    if (!object || IsWatching(object))
        return;
    m_watches.append({object, std::move(predicate), eventTypes});
    object->installEventFilter(this);
}

bool NewCKrAutohideHandler::IsWatching(QObject* object) const
{
    for (const Watch& watch : m_watches)
        if (watch.object == object)
            return true;
    return false;
}

void NewCKrAutohideHandler::RemoveWatch(QObject* object)
{
    for (int i = 0; i < m_watches.size(); ++i) {
        if (m_watches[i].object == object) {
            object->removeEventFilter(this);
            m_watches.removeAt(i);
            return;
        }
    }
}

// Requests from outside pass only while auto-hide is active, since the handler's own RequestShow()
// does not test this and would start a timer.
void NewCKrPaletteWidget::RequestShow()
{
    if (m_autohideHandler->IsActive())
        m_autohideHandler->RequestShow();
}

void NewCKrPaletteWidget::AddAutohideWatch(QObject* object, NewCKrAutohideHandler::Predicate predicate,
                                           const QList<int>& eventTypes)
{
    m_autohideHandler->AddWatch(object, std::move(predicate), eventTypes);
}

void NewCKrPaletteWidget::RemoveAutohideWatch(QObject* object) { m_autohideHandler->RemoveWatch(object); }
