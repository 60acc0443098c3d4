#include "KrDockWidgetImpl.h"
#include "KrNARDEKQTGateImpl.h"
#include "KrApplication.h"
#include "KrMainFrame.h"
#include "KrActiveDocument.h"
#include <QAction>
#include <QMainWindow>

bool KrIsNewPaletteGeneration()
{
    return KrNARDEKQTGateInstance().IsNewPaletteGeneration();
}

namespace {
// The main window a dock belongs to: its parent, else the application's.
CKrMainFrame* dockMainFrame(const QWidget* dock)
{
    if (auto* frame = dynamic_cast<CKrMainFrame*>(dock->parentWidget()))
        return frame;
    CKrApplication* app = GetKrApplication();
    return app ? app->GetMainFrame() : nullptr;
}
} // namespace

QList<NewCKrPaletteWidget*> NewCKrPaletteWidget::TabGroup()
{
    QList<NewCKrPaletteWidget*> group{this};
    if (auto* window = qobject_cast<QMainWindow*>(parentWidget())) {
        for (QDockWidget* dock : window->tabifiedDockWidgets(this)) {
            if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(dock))
                group << palette;
        }
    }
    return group;
}

void NewCKrPaletteWidget::SetAutohide(bool on)
{
    for (NewCKrPaletteWidget* palette : TabGroup()) {
        if (palette->m_autohide == on)
            continue;
        palette->m_autohide = on;
        emit palette->autohideStateChanged(on);
    }
}

void NewCKrPaletteWidget::SetAutohideButtonEnabled(bool enabled)
{
    for (NewCKrPaletteWidget* palette : TabGroup())
        palette->m_autohideButtonEnabled = enabled;
}

// ---------------------------------------------------------------------------
// The interim palette

CKrPaletteWidgetBase::CKrPaletteWidgetBase(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags) {}

void CKrPaletteWidgetBase::SetContent(QWidget* content)
{
    // A second content needs the first one taken out (null) before.
    if (content && m_content)
        return;
    m_content = content;
    setWidget(content);
}

DockWidgetData CKrPaletteWidgetBase::GetDockWidgetData() const
{
    DockWidgetData data;
    data.x = pos().x();
    data.y = pos().y();
    data.w = width();
    data.h = height();
    data.visible = isVisible();
    data.floating = isFloating();
    if (const auto* window = qobject_cast<const QMainWindow*>(parentWidget()))
        if (!data.floating)
            data.dockpos = int(window->dockWidgetArea(const_cast<CKrPaletteWidgetBase*>(this)));
    if (m_pending) {
        data.pending = true;
        data.w = m_pendingSize.width();
        data.h = m_pendingSize.height();
    }
    return data;
}

void CKrPaletteWidgetBase::ApplyPendingSize()
{
    m_pending = false;
    if (m_pendingSize.width() <= 0 || m_pendingSize.height() <= 0)
        return;
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (isFloating() || !window) {
        resize(m_pendingSize);
        return;
    }
    const Qt::DockWidgetArea area = window->dockWidgetArea(this);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
        window->resizeDocks({this}, {m_pendingSize.width()}, Qt::Horizontal);
    else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
        window->resizeDocks({this}, {m_pendingSize.height()}, Qt::Vertical);
}

void CKrPaletteWidgetBase::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    if (m_pending)
        ApplyPendingSize();
}

void CKrPaletteWidgetBase::SetDockWidgetData(const DockWidgetData& data)
{
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (data.floating) {
        setFloating(true);
        move(data.x, data.y);
    } else if (window && data.dockpos != 0 && window->dockWidgetArea(this) != Qt::DockWidgetArea(data.dockpos)) {
        window->addDockWidget(Qt::DockWidgetArea(data.dockpos), this);
    }
    if (data.w > 0 && data.h > 0)
        resize(data.w, data.h);
    m_pending = data.pending;
    m_pendingSize = QSize(data.w, data.h);
    setVisible(data.visible);
    if (m_pending && isVisible())
        ApplyPendingSize();
}

// ---------------------------------------------------------------------------
// The docks

void CKrDockWidgetImpl::SetName(const CKrString& name)
{
    m_name = CKrString(name.toLower());
    if (QWidget* widget = GetWidget())
        widget->setObjectName(name);
}

template <class Palette>
void CKrPaletteDockWidget<Palette>::SetData(const DockWidgetData& data)
{
    DockWidgetData shown = data;
    shown.visible = data.visible || IsDefaultVisible();
    this->SetDockWidgetData(shown);
}

template <class Palette>
void CKrPaletteDockWidget<Palette>::setVisible(bool visible)
{
    CKrMainFrame* frame = dockMainFrame(this);
    const bool mainShown = frame && frame->GetWidget() && frame->GetWidget()->isVisible();
    if (visible && !mainShown)
        return;
    if (visible && this->isWindow()) {
        // A tool window turns into a dialog-like window over the main window.
        this->setWindowFlags((this->windowFlags() & ~Qt::WindowFlags(0x8)) | Qt::WindowFlags(0x3));
    }
    Palette::setVisible(visible);
}

template class CKrPaletteDockWidget<NewCKrPaletteWidget>;
template class CKrPaletteDockWidget<OldCKrPaletteWidget>;

NewCKrDockWidgetWin::NewCKrDockWidgetWin(QWidget* parent, Qt::WindowFlags flags)
    : CKrPaletteDockWidget<NewCKrPaletteWidget>(parent, flags)
{
}

OldCKrDockWidgetWin::OldCKrDockWidgetWin(QWidget* parent, Qt::WindowFlags flags)
    : CKrPaletteDockWidget<OldCKrPaletteWidget>(parent, flags)
{
}

void OldCKrDockWidgetWin::SetIcon(const QIcon& icon)
{
    setWindowIcon(icon);
    SetCustomIcon(icon);
}

void OldCKrDockWidgetWin::SetData(const DockWidgetData& data)
{
    hide();
    CKrPaletteDockWidget<OldCKrPaletteWidget>::SetData(data);
}

CKrDockWidgetMac::CKrDockWidgetMac(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    m_toggleAction = new QAction(this);
    m_toggleAction->setCheckable(true);
    connect(m_toggleAction, &QAction::triggered, this, &CKrDockWidgetMac::OnToggleViewAction);
    // Closing the tool window never ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
}

QAction* CKrDockWidgetMac::GetToggleViewAction()
{
    m_toggleAction->setText(windowTitle());
    m_toggleAction->setChecked(isVisible());
    return m_toggleAction;
}

void CKrDockWidgetMac::setVisible(bool visible)
{
    CKrMainFrame* frame = dockMainFrame(this);
    if (visible && !(frame && frame->IsUIReady()))
        return;
    const bool before = isVisible();
    QMainWindow::setVisible(visible);
    if (isVisible() != before)
        emit visibilityChanged(isVisible());
}

void CKrDockWidgetMac::OnToggleViewAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    if (action->isChecked()) {
        show();
        raise();
    } else {
        close();
    }
}

CKrDockWidgetImpl* KrDockWidgetOf(QWidget* widget, bool topLevelMode)
{
    if (topLevelMode)
        return qobject_cast<CKrDockWidgetMac*>(widget);
    if (KrIsNewPaletteGeneration())
        return qobject_cast<NewCKrDockWidgetWin*>(widget);
    return qobject_cast<OldCKrDockWidgetWin*>(widget);
}
