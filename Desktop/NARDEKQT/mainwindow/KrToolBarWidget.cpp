// The widget of a classic toolbar and its close button.
#include "KrActiveDocument.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrMainFrame.h"
#include "KrMainWindowSupport.h"
#include "KrMatrixToolbarImpl.h"
#include "KrMatrixToolbarWidget.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrToolBarsImpl.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidgetAction>

namespace {
CKrMainFrame* toolBarMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

// The tool matrix and the main window of the toolbar's registry (else the
// main frame's).
CKrMatrixToolbar* toolBarMatrix(const CKrToolBarImpl* owner)
{
    return owner ? owner->GetRegistry().Matrix() : krMatrixToolbar();
}

QWidget* toolBarWindow(const CKrToolBarImpl* owner)
{
    if (owner)
        return owner->GetRegistry().GetWindow();
    CKrMainFrame* frame = toolBarMainFrame();
    return frame ? frame->GetWidget() : nullptr;
}

bool toolBarDarkScheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetColorTheme() > 1;
}
} // namespace

// ---------------------------------------------------------------------------
// The close button

CKrCloseButton::CKrCloseButton(int iconHeight, QWidget* parent)
    : QAbstractButton(parent), m_width(iconHeight / 2), m_height(iconHeight)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    resize(m_width, m_height);
}

void CKrCloseButton::enterEvent(QEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::enterEvent(event);
}

void CKrCloseButton::leaveEvent(QEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::leaveEvent(event);
}

void CKrCloseButton::mouseMoveEvent(QMouseEvent* event)
{
    update();
    QAbstractButton::mouseMoveEvent(event);
}

void CKrCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    option.initFrom(this);
    option.rect = ActiveSquare();
    option.state |= QStyle::State_AutoRaise;
    if (style()->styleHint(QStyle::SH_DockWidget_ButtonsHaveFrame, nullptr, this)) {
        const bool over = ActiveSquare().contains(mapFromGlobal(QCursor::pos()));
        if (over && isEnabled() && !isChecked() && !isDown())
            option.state |= QStyle::State_Raised;
        if (isChecked())
            option.state |= QStyle::State_On;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    }
    const int side = std::max(m_width - 2, 1);
    QIcon icon = style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this);
    if (toolBarDarkScheme()) {
        QImage image = icon.pixmap(side, side).toImage();
        image.invertPixels(QImage::InvertRgb);
        icon = QIcon(QPixmap::fromImage(image));
    }
    option.icon = icon;
    option.iconSize = QSize(side, side);
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    option.subControls = QStyle::SC_ToolButton;
    option.activeSubControls = QStyle::SC_None;
    option.features = QStyleOptionToolButton::None;
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}

// ---------------------------------------------------------------------------
// The toolbar widget

CKrToolBarWidget::CKrToolBarWidget(QWidget* window, CKrToolBarImpl* owner)
    : QToolBar(window), m_owner(owner),
      m_closeButton(new CKrCloseButton(CKrUtils::GetToolbarsIconSize(), this))
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAcceptDrops(true);
    setFloatable(true);
    if (KrReadVariableNumber("LOCKUI") & 1)
        setMovable(false);
    connect(this, &QToolBar::movableChanged, this, &CKrToolBarWidget::OnMovableChanged);
    connect(this, &QToolBar::orientationChanged, this, &CKrToolBarWidget::OnOrientationChanged);
    connect(this, &QToolBar::iconSizeChanged, this, &CKrToolBarWidget::OnIconSizeChanged);
    connect(this, &QToolBar::topLevelChanged, this, &CKrToolBarWidget::OnTopLevelChanged);
    m_closeButton->hide();
    connect(m_closeButton, &QAbstractButton::clicked, this, &CKrToolBarWidget::OnCloseButtonClicked);
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolBar::actionTriggered, this, &CKrToolBarWidget::ChangeDefaultAction);
}

QAction* CKrToolBarWidget::CloseButtonAction() const
{
    const QList<QAction*> entries = actions();
    for (QAction* entry : entries)
        if (widgetForAction(entry) == m_closeButton)
            return entry;
    return nullptr;
}

void CKrToolBarWidget::setVisible(bool visible)
{
    if (visible) {
        // Nothing shows before the main window has its user interface.
        const auto* frame = dynamic_cast<const CKrMainFrame*>(parentWidget());
        if (frame && !frame->IsUIReady()) {
            // Hidden outright (a child not hidden would show with the
            // window) until the interface is ready.
            QWidget::setVisible(false);
            m_showWaiting = true;
            return;
        }
    }
    m_showWaiting = false;
    QAction* closeAction = CloseButtonAction();
    if (isFloating() && visible) {
        if (!closeAction)
            closeAction = addWidget(m_closeButton);
        closeAction->setVisible(true);
    } else if (!isFloating() && closeAction) {
        closeAction->setVisible(false);
    }
    QWidget::setVisible(visible);
}

void CKrToolBarWidget::DropChildWindow()
{
    if (!isWindow() && testAttribute(Qt::WA_WState_Created) && internalWinId())
        destroy(true, true);
}

void CKrToolBarWidget::ShowIfWaiting()
{
    if (m_showWaiting)
        setVisible(true);
}

void CKrToolBarWidget::OnMovableChanged(bool) { resize(sizeHint()); }

void CKrToolBarWidget::OnIconSizeChanged(const QSize&) { resize(sizeHint()); }

void CKrToolBarWidget::OnTopLevelChanged(bool) {}

void CKrToolBarWidget::OnOrientationChanged(Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    bool anyCombo = false;
    const QList<QAction*> entries = actions();
    for (QAction* entry : entries)
        if (qobject_cast<QComboBox*>(widgetForAction(entry))) {
            entry->setVisible(horizontal);
            anyCombo = true;
        }
    QAction* closeAction = CloseButtonAction();
    if (closeAction)
        closeAction->setVisible(horizontal);
    if (closeAction || anyCombo)
        resize(sizeHint());
}

void CKrToolBarWidget::ChangeDefaultAction(QAction* action)
{
    if (!action)
        return;
    auto* menu = qobject_cast<QMenu*>(action->parent());
    if (auto* button = menu ? qobject_cast<QToolButton*>(menu->parent()) : nullptr)
        button->setDefaultAction(action);
    // Only the definition the toolbar gave its button's action as such names
    // the command; whatever else the action's data holds (a count, a
    // module's own integer) is never taken for one.
    if (CKrUIItemDefinition* definition = KrToolbarActionDefinition(action))
        GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kToolBar, definition->GetCommand());
}

void CKrToolBarWidget::OnCloseButtonClicked(bool)
{
    if (m_owner && m_owner->GetItem())
        m_owner->GetRegistry().SetToolBarVisible(m_owner->GetItem(), false);
}

bool CKrToolBarWidget::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && !backingStore())
        return true;
    const bool result = QToolBar::event(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isFloating())
            raise();
        break;
    case QEvent::StatusTip: {
        CKrMainFrame* frame = toolBarMainFrame();
        CKrStatusBar* statusBar = frame ? frame->GetStatusBar() : nullptr;
        if (statusBar)
            statusBar->SetText(CKrString(static_cast<QStatusTipEvent*>(event)->tip()), true);
        else
            event->ignore();
        break;
    }
    case QEvent::ToolBarChange:
        // The viewport toolbar's items follow the active layout.
        if (CKrSystemServices* services = GetKrSystemServices())
            if (CKrUI* ui = services->GetUI())
                ui->UpdateToolBarViewportItems();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::MouseMove && isMovable()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPos();
        if (IsOverToolMatrix(at)) {
            // Over the matrix the toolbar docks nowhere else; the matrix
            // marks where it would go.
            if (m_savedAllowedAreas == -1)
                m_savedAllowedAreas = int(allowedAreas());
            setAllowedAreas(Qt::NoToolBarArea);
            auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(toolBarMatrix(m_owner));
            if (matrix && matrix->DragOverMatrix(at, m_owner)) {
                raise();
                event->accept();
            }
        } else if (m_savedAllowedAreas != -1) {
            setAllowedAreas(Qt::ToolBarAreas(m_savedAllowedAreas));
            m_savedAllowedAreas = -1;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && isMovable()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPos();
        CKrMatrixToolbar* matrix = toolBarMatrix(m_owner);
        if (matrix && matrix->IsShown() && IsOverToolMatrix(at)) {
            if (auto* rows = dynamic_cast<CKrMatrixToolbarImpl*>(matrix))
                rows->DropToolBar(at, m_owner);
            setAllowedAreas(m_savedAllowedAreas == -1 ? Qt::AllToolBarAreas : Qt::ToolBarAreas(m_savedAllowedAreas));
            m_savedAllowedAreas = -1;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (isFloating() && !(m_owner && m_owner->GetItem() && m_owner->GetItem()->IsInToolMatrix()))
            setMovable(!(KrReadVariableNumber("LOCKUI") & 4));
        const QList<QWidget*> children = findChildren<QWidget*>();
        for (QWidget* child : children)
            child->setAttribute(Qt::WA_UnderMouse, false);
    }
    return result;
}

bool CKrToolBarWidget::IsOverToolMatrix(const QPoint& globalPos) const
{
    if ((KrReadVariableNumber("LOCKUI") & 1) || !toolBarWindow(m_owner))
        return false;
    auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(toolBarMatrix(m_owner));
    if (!matrix)
        return false;
    if (matrix->IsShown() && matrix->IsOverMatrix(globalPos))
        return true;
    matrix->HideDropIndicator();
    return false;
}

void CKrToolBarWidget::keyPressEvent(QKeyEvent* event)
{
    QToolBar::keyPressEvent(event);
    event->ignore();
    CKrMainFrame* frame = toolBarMainFrame();
    CKrCommandWindow* commandWindow = frame ? frame->GetCommandWindow() : nullptr;
    QWidget* target = commandWindow ? commandWindow->GetCommandLine() : nullptr;
    if (!target)
        return;
    if (CKrTestUtils::IsGUIEnabled())
        target->setFocus();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QApplication::sendEvent(target, &copy);
}

void CKrToolBarWidget::showEvent(QShowEvent* event)
{
    QToolBar::showEvent(event);
    if (isFloating())
        resize(sizeHint());
}
