/*
 * Runs a button that opens a second toolbar as a popup and adopts the command picked there. The
 * constructor fills the popup from the customization; a press shows it at once or after the
 * style's delay. While open, the popup receives the mouse, tracks the child under it, and on
 * release notes the action and forwards the event to its button. The button then hides the popup
 * and triggers the action, or hands it to the enclosing popup when it is nested. Picks are kept in
 * a table shared by the buttons, so one built later can start from the last one.
 */
#include "KrFlyoutToolButton.h"
#include "KrMainFrame.h"
#include "KrMatrixToolbarWidget.h"
#include "KrSystemServices.h"
#include "KrToolBarsImpl.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimerEvent>
#include <QToolTip>
#include <memory>

namespace {
// The property of a popup's action that holds its toolbar entry's UID.
const char* const kFlyoutEntryProperty = "krFlyoutEntry";

// For each flyout item (by its key), the UID of the entry picked last: the
// buttons of a toolbar are made anew whenever it is shown again.
QHash<QString, QString>& flyoutChoices()
{
    static QHash<QString, QString> choices;
    return choices;
}

CKrUI* flyoutUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// The alias is tried before the UID, so an alias wins when one text matches both. A null group or
// one without toolbars counts as not found.
CKrUIToolbarItem* flyoutFindInGroup(CKrUIGroup* group, const CKrString& text)
{
    CKrUIToolbarItemCollection* toolbars = group ? group->GetToolbars() : nullptr;
    if (!toolbars)
        return nullptr;
    if (CKrUIToolbarItem* byAlias = toolbars->FindByAlias(text))
        return byAlias;
    return toolbars->FindById(text);
}
} // namespace

CKrUIToolbarItem* CKrFlyoutToolButton::FindTargetToolbar(const CKrString& reference, CKrUIToolbarItem* item)
{
    CKrUI* ui = flyoutUI();
    const int dot = reference.indexOf(QLatin1Char('.'));
    // "Draw.Lines" has its dot at 4, so group "Draw" is asked for "Lines". With no dot (-1) or a
    // leading one (0) this step is skipped. A miss here falls through to the searches with the
    // whole text.
    if (dot > 0 && ui)
        if (CKrUIToolbarItem* found = flyoutFindInGroup(ui->GetGroup(reference.left(dot)), reference.mid(dot + 1)))
            return found;
    if (item)
        if (CKrUIToolbarItem* found = flyoutFindInGroup(item->GetGroup(), reference))
            return found;
    if (!ui)
        return nullptr;
    // The iterator is owned here and freed on each way out of the loop.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    if (!groups)
        return nullptr;
    for (groups->First(); !groups->IsDone(); groups->Next())
        if (CKrUIToolbarItem* found = flyoutFindInGroup(groups->Current(), reference))
            return found;
    return nullptr;
}

CKrFlyoutToolButton::CKrFlyoutToolButton(CKrUIToolbarItem* item, QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Set before the children are built: a nested button's IsInFlyoutChain check climbs to this
    // one and compares this reference.
    m_targetReference = item ? item->GetFlyoutTarget() : CKrString();
    CKrUIToolbarItem* target = item ? FindTargetToolbar(m_targetReference, item) : nullptr;
    // Leaving here keeps both popup and menu null. Callers test GetFlyoutToolBar() for that and
    // drop the button, as the loop below does with nested ones.
    if (!target || target->IsObsolete())
        return;
    m_flyoutToolBar = new CKrFlyoutToolBar(this);
    // Must be known before the loop, because ApplyDefaultActionRule reads it for each candidate.
    m_usesToolbarIcon = target->GetUseIcon();
    // An item without a UID gets no key, and then its pick is neither looked up nor stored.
    if (!item->GetUID().isEmpty())
        m_choiceKey = QString(item->GetUID()) + QLatin1Char('|') + QString(m_targetReference);
    const QString chosen = m_choiceKey.isEmpty() ? QString() : flyoutChoices().value(m_choiceKey);
    QAction* chosenAction = nullptr;
    CKrUIItemDefinition* targetDefinition = target->GetDefinition();
    bool first = true;
    CKrUIToolbarItemCollection* children = target->GetItems();
    const unsigned count = children ? children->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        CKrUIToolbarItem* child = children->GetAt(i);
        if (!child)
            continue;
        if (child->GetType() == CKrUIToolbarItem::kButton) {
            if (child->IsSeparator()) {
                m_flyoutToolBar->addSeparator();
                continue;
            }
            QAction* action = KrToolbarItemAction(child, m_flyoutToolBar);
            if (!action)
                continue;
            // The popup becomes the action's owner, so the action lives as long as the popup does.
            action->setParent(m_flyoutToolBar);
            // RememberChoice reads this UID back from the action to store the pick.
            action->setProperty(kFlyoutEntryProperty, QString(child->GetUID()));
            m_flyoutToolBar->addAction(action);
            // When entries share a UID, the first one matches.
            if (!chosen.isEmpty() && !chosenAction && chosen == QString(child->GetUID()))
                chosenAction = action;
            // The first usable button alone is offered as default. If a nested flyout came before
            // it and already supplied one, the rule leaves that in place.
            if (first) {
                first = false;
                ApplyDefaultActionRule(action, targetDefinition != nullptr);
            }
        } else if (child->GetType() == CKrUIToolbarItem::kFlyout) {
            // A flyout never holds itself or one that encloses it.
            if (IsInFlyoutChain(child->GetFlyoutTarget()))
                continue;
            // The popup is the parent, so the parent chain runs from the nested button through the
            // popup to this button, which is the path IsInFlyoutChain follows.
            auto* nested = new CKrFlyoutToolButton(child, m_flyoutToolBar);
            if (!nested->GetFlyoutToolBar()) {
                delete nested;
                continue;
            }
            m_flyoutToolBar->addWidget(nested);
            // The nested button's current command may be null, which the rule ignores.
            ApplyDefaultActionRule(nested->defaultAction(), targetDefinition != nullptr);
        }
    }
    // Done after the loop so that a remembered pick replaces the default set there. A button with
    // the toolbar's own icon keeps no pick.
    if (chosenAction && !m_usesToolbarIcon)
        setDefaultAction(chosenAction);
    if (targetDefinition && m_usesToolbarIcon)
        setIcon(targetDefinition->GetIcon(CKrUtils::GetToolbarsIconSize()));
    // Besides marking the button, a non-null menu is what showMenu, hideMenu, paintEvent and
    // mousePressEvent test before they treat it as a flyout.
    setMenu(new QMenu(this));
    // The menu only marks the button as one with a popup. QToolButton's own
    // delayed popup would run that empty menu in an event loop of its own, a
    // second popup above the flyout's that takes the mouse from it: a press
    // here shows the flyout alone.
    disconnect(this, SIGNAL(pressed()), this, SLOT(_q_buttonPressed()));
}

CKrFlyoutToolButton::~CKrFlyoutToolButton() { m_popupTimer.stop(); }

void CKrFlyoutToolButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style's own arrow for a button with a menu is a few pixels lost in
    // the icon's corner: a flyout draws a mark of its own there instead.
    const bool flyout = m_flyoutToolBar && menu();
    if (flyout)
        option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (!flyout)
        return;
    // A right triangle in the lower right corner, one pixel in from the edge. On a 24 by 24 button
    // with side 8, right and bottom are 23, so its points are (22,15), (22,22) and (15,22).
    const int side = qMax(5, CKrUtils::dpiScaled(8));
    const QRect area = rect();
    const QPolygon mark({QPoint(area.right() - 1, area.bottom() - side), QPoint(area.right() - 1, area.bottom() - 1),
                         QPoint(area.right() - side, area.bottom() - 1)});
    // Outlined in the window's colour, so that it stands apart from an icon
    // that reaches the corner.
    painter.setPen(QPen(palette().color(QPalette::Window), 1));
    painter.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawPolygon(mark);
}

void CKrFlyoutToolButton::RememberChoice(QAction* action)
{
    if (m_choiceKey.isEmpty() || m_usesToolbarIcon || !action)
        return;
    const QString entry = action->property(kFlyoutEntryProperty).toString();
    if (!entry.isEmpty())
        flyoutChoices().insert(m_choiceKey, entry);
}

// The first candidate to arrive wins, since a default already set is left alone. A target with a
// definition, or a button showing the toolbar's icon, takes no default this way.
void CKrFlyoutToolButton::ApplyDefaultActionRule(QAction* candidate, bool targetHasDefinition)
{
    if (!targetHasDefinition && !m_usesToolbarIcon && !defaultAction() && candidate)
        setDefaultAction(candidate);
}

// Starts with this button itself and climbs the QObject parents, passing over the popups between
// the buttons. Without this test a toolbar that refers back to itself would build nested buttons
// without end.
bool CKrFlyoutToolButton::IsInFlyoutChain(const CKrString& reference) const
{
    for (const QObject* object = this; object; object = object->parent()) {
        if (const auto* button = qobject_cast<const CKrFlyoutToolButton*>(object))
            if (button->m_targetReference == reference)
                return true;
    }
    return false;
}

void CKrFlyoutToolButton::showMenu()
{
    if (menu())
        showFlyout();
}

void CKrFlyoutToolButton::hideMenu()
{
    if (menu() && m_flyoutToolBar)
        m_flyoutToolBar->hide();
}

void CKrFlyoutToolButton::showFlyout()
{
    // The timer repeats until stopped, so it is ended here, whether the timer or a direct call led
    // here.
    m_popupTimer.stop();
    if (!m_flyoutToolBar)
        return;
    auto* toolBar = qobject_cast<QToolBar*>(parentWidget());
    // The popup opens across the toolbar's direction. Without a parent toolbar it keeps the
    // orientation it has, vertical from its constructor.
    if (toolBar)
        m_flyoutToolBar->setOrientation(toolBar->orientation() == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
    // The popup's buttons are the size of the button it opens from: the icon
    // size of the toolbar that holds it (an enclosing popup for a nested
    // flyout), else the button's own; never the style's default.
    const QSize icons = toolBar ? toolBar->iconSize() : iconSize();
    if (m_flyoutToolBar->iconSize() != icons)
        m_flyoutToolBar->setIconSize(icons);
    // The offsets below use the popup's width and height, so its size must be settled first.
    m_flyoutToolBar->adjustSize();
    int offset = 0;
    bool addExtent = true;
    if (toolBar) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
        auto* window = frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
        const Qt::ToolBarArea area = window ? window->toolBarArea(toolBar) : Qt::NoToolBarArea;
        // At the right or bottom edge the popup opens inward: it is shifted back by its own
        // extent, and the button's is not added. A popup 100 wide on a button at x 900 goes to
        // 800; in a left toolbar, a button 24 wide at x 0 puts it at 24.
        if (area == Qt::RightToolBarArea) {
            offset = m_flyoutToolBar->width();
            addExtent = false;
        } else if (area == Qt::BottomToolBarArea) {
            offset = m_flyoutToolBar->height();
            addExtent = false;
        }
    }
    QPoint at = mapToGlobal(QPoint(0, 0));
    if (m_flyoutToolBar->orientation() == Qt::Horizontal)
        at.rx() += (addExtent ? width() : 0) - offset;
    else
        at.ry() += (addExtent ? height() : 0) - offset;
    m_flyoutToolBar->move(at);
    m_flyoutToolBar->show();
}

void CKrFlyoutToolButton::mousePressEvent(QMouseEvent* event)
{
    if (!menu() || popupMode() == QToolButton::MenuButtonPopup)
        return;
    // With a delay of 600 the flyout appears after the button has been held 600 ms; an earlier
    // release stops the timer and runs the default command. A zero delay or InstantPopup shows it
    // right away.
    const int delay = style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, this);
    if (delay > 0 && !m_popupTimer.isActive() && popupMode() == QToolButton::DelayedPopup)
        m_popupTimer.start(delay, this);
    else if (delay == 0 || popupMode() == QToolButton::InstantPopup)
        showFlyout();
    QAbstractButton::mousePressEvent(event);
}

void CKrFlyoutToolButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_popupTimer.timerId())
        showFlyout();
    else
        QToolButton::timerEvent(event);
}

void CKrFlyoutToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A quick click ends here before the delay has run out, so the popup does not appear
    // afterwards.
    m_popupTimer.stop();
    if (!m_flyoutToolBar)
        return;
    m_flyoutToolBar->hide();
    // Copied before ClearChoice resets the popup's own pointer.
    QPointer<QAction> action = m_flyoutToolBar->ChosenAction();
    m_flyoutToolBar->ClearChoice();
    // Nothing was picked: a release over the button means its current command, while one elsewhere
    // runs nothing. The position is mapped to the parent because geometry() is in the parent's
    // coordinates.
    if (!action) {
        const QPoint at = parentWidget() ? mapTo(parentWidget(), event->pos()) : event->pos();
        if (!geometry().contains(at)) {
            QAbstractButton::mouseReleaseEvent(event);
            return;
        }
        action = defaultAction();
    }
    if (!m_usesToolbarIcon) {
        // QToolButton triggers its default action on a click. It is taken away during the base
        // call so that the command runs just once, through the trigger below, and the pick is then
        // set as the new default.
        setDefaultAction(nullptr);
        QToolButton::mouseReleaseEvent(event);
        if (action) {
            setDefaultAction(action);
            RememberChoice(action);
        }
    } else {
        QToolButton::mouseReleaseEvent(event);
    }
    // A nested button does not run the command. It leaves the pick in the enclosing popup, whose
    // release handler keeps it and forwards the release to its own button.
    if (auto* enclosing = qobject_cast<CKrFlyoutToolBar*>(parentWidget())) {
        enclosing->SetChosenAction(action);
    } else if (action) {
        // The classic toolbar that holds the button counts the command as
        // one of its own.
        QPointer<CKrToolBarWidget> toolBar = qobject_cast<CKrToolBarWidget*>(parentWidget());
        // The command may destroy the action or the toolbar, so both are held by QPointer and
        // tested again afterwards.
        action->trigger();
        if (action && toolBar)
            toolBar->ChangeDefaultAction(action);
    }
}

CKrFlyoutToolBar::CKrFlyoutToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("flyoutToolbar"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setOrientation(Qt::Vertical);
    // As a popup window it takes the mouse while open, so moves and the release arrive here even
    // when the pointer is outside it.
    setWindowFlags(windowFlags() | Qt::Popup);
    hide();
}

bool CKrFlyoutToolBar::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
        // The popup is a window of its own, so its status tips are passed to the main frame's
        // status bar by hand and end here.
        if (CKrStatusBar* bar = frame ? frame->GetStatusBar() : nullptr)
            bar->SetText(static_cast<QStatusTipEvent*>(event)->tip(), true);
        return true;
    }
    // A pick or hovered child left from the last opening must not count for this one.
    if (event->type() == QEvent::Show)
        ClearChoice();
    return QToolBar::event(event);
}

// Since the popup holds the mouse, its children don't get their usual enter and leave events; they
// are sent from here to keep the highlight right.
void CKrFlyoutToolBar::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* child = childAt(event->pos());
    if (m_hoveredWidget && child != m_hoveredWidget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_hoveredWidget, &leave);
    }
    if (!child) {
        QWidget* under = QApplication::widgetAt(event->globalPos());
        // Outside this popup, over a child of another flyout popup: the user has moved on to a
        // different entry there, so this one closes. The button that opened it is exempt.
        if (under && under != parentWidget() && qobject_cast<CKrFlyoutToolBar*>(under->parentWidget()))
            hide();
        return;
    }
    m_hoveredWidget = child;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(child, &enter);
    // A nested flyout opens as soon as it is hovered, without the press delay; other children show
    // their tooltip at their right edge.
    auto* flyout = qobject_cast<CKrFlyoutToolButton*>(child);
    if (!flyout || child == parentWidget())
        QToolTip::showText(child->mapToGlobal(QPoint(child->width(), 0)), child->toolTip(), child);
    else if (flyout->menu())
        flyout->showFlyout();
}

void CKrFlyoutToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_hoveredWidget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_hoveredWidget, &leave);
        m_hoveredWidget = nullptr;
    }
    // A pick handed up by a nested button takes precedence over the action under the pointer,
    // which is null where there is none.
    if (!m_chosenAction)
        m_chosenAction = actionAt(event->pos());
    if (QWidget* button = parentWidget()) {
        // The position is recalculated for the button, which uses it to tell a release over itself
        // from one elsewhere.
        QMouseEvent forwarded(event->type(), button->mapFromGlobal(event->globalPos()), event->globalPos(),
                              event->button(), event->buttons(), event->modifiers());
        QApplication::sendEvent(button, &forwarded);
    }
}
