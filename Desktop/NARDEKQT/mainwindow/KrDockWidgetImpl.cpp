/*
 * Gives docks their names and records, decides when they may show, and passes their icons and
 * moves on. What both palette generations share sits in a template instantiated here for each of
 * them; the concrete classes add what their title strips need. A stored state enters through
 * SetData and ends in the palette's SetDockWidgetData, while showing goes through setVisible,
 * which can refuse. KrDockWidgetOf leads from a plain widget back to its dock interface.
 */
#include "KrDockWidgetImpl.h"
#include "KrNARDEKQTGateImpl.h"
#include "KrApplication.h"
#include "KrMainFrame.h"
#include "KrActiveDocument.h"
#include <QAction>
#include <QMainWindow>
#include <QMoveEvent>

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

// ---------------------------------------------------------------------------
// The docks

void CKrDockWidgetImpl::SetName(const CKrString& name)
{
    // Two spellings are kept: for "LayerManager" GetName answers "layermanager", which the
    // comparisons with lower-case literals rely on, while the object name stays "LayerManager".
    m_name = CKrString(name.toLower());
    if (QWidget* widget = GetWidget())
        widget->setObjectName(name);
}

template <class Palette>
void CKrPaletteDockWidget<Palette>::SetData(const DockWidgetData& data)
{
    // Works on a copy because the caller's record is const. A record with visible false still
    // shows the dock when its default-visible flag is set; the flag can never hide a dock the
    // record shows.
    DockWidgetData shown = data;
    shown.visible = data.visible || IsDefaultVisible();
    this->SetDockWidgetData(shown);
}

template <class Palette>
void CKrPaletteDockWidget<Palette>::setVisible(bool visible)
{
    CKrMainFrame* frame = dockMainFrame(this);
    const bool mainShown = frame && frame->GetWidget() && frame->GetWidget()->isVisible();
    // Only a show is refused; hiding passes at any time. The refused request is not remembered
    // here, so the dock has to be shown again once the main window is visible.
    if (visible && !mainShown)
        return;
    // Changing the flags of a window makes Qt hide it, so this must come before the base call that
    // shows it. A Qt::Tool window (0xb) loses 0x8 and ends as Qt::Dialog (0x3).
    if (visible && this->isWindow()) {
        // A tool window turns into a dialog-like window over the main window.
        this->setWindowFlags((this->windowFlags() & ~Qt::WindowFlags(0x8)) | Qt::WindowFlags(0x3));
    }
    Palette::setVisible(visible);
}

// SetData and setVisible have their bodies in this source file, so each palette class used with
// the template needs its instantiation here, or other sources would not link.
template class CKrPaletteDockWidget<NewCKrPaletteWidget>;
template class CKrPaletteDockWidget<OldCKrPaletteWidget>;

NewCKrDockWidgetWin::NewCKrDockWidgetWin(QWidget* parent, Qt::WindowFlags flags)
    : CKrPaletteDockWidget<NewCKrPaletteWidget>(parent, flags)
{
    connect(this, &QDockWidget::visibilityChanged, this, [](bool visible) { KrDockWidgetOnVisibilityChanged(visible); });
}

void NewCKrDockWidgetWin::SetIcon(const QIcon& icon)
{
    CKrPaletteDockWidget<NewCKrPaletteWidget>::SetIcon(icon);
    VerticalTitleBar()->SetIcon(icon);
}

void NewCKrDockWidgetWin::SetIconFileName(const QString& fileName)
{
    CKrPaletteDockWidget<NewCKrPaletteWidget>::SetIconFileName(fileName);
    VerticalTitleBar()->SetIconName(fileName);
    // Comes last, when both the dock and its title strip hold the new file name.
    UpdateCustomIcon();
}

void NewCKrDockWidgetWin::moveEvent(QMoveEvent* event)
{
    // The palette handles the move first, so receivers of positionChanged find it already done.
    CKrPaletteDockWidget<NewCKrPaletteWidget>::moveEvent(event);
    emit positionChanged(event->oldPos(), event->pos());
}

OldCKrDockWidgetWin::OldCKrDockWidgetWin(QWidget* parent, Qt::WindowFlags flags)
    : CKrPaletteDockWidget<OldCKrPaletteWidget>(parent, flags)
{
    connect(this, &QDockWidget::visibilityChanged, this, [](bool visible) { KrDockWidgetOnVisibilityChanged(visible); });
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

void OldCKrDockWidgetWin::moveEvent(QMoveEvent* event)
{
    CKrPaletteDockWidget<OldCKrPaletteWidget>::moveEvent(event);
    emit positionChanged(event->oldPos(), event->pos());
}

CKrDockWidgetMac::CKrDockWidgetMac(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    m_toggleAction = new QAction(this);
    m_toggleAction->setCheckable(true);
    // Qt emits triggered for a user's click but not for setChecked, so refreshing the check mark
    // in GetToggleViewAction never shows or closes the window.
    connect(m_toggleAction, &QAction::triggered, this, &CKrDockWidgetMac::OnToggleViewAction);
    // Closing the tool window never ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(this, &CKrDockWidgetMac::visibilityChanged, this,
            [](bool visible) { KrDockWidgetOnVisibilityChanged(visible); });
}

// Text and check mark are brought up to date on each request; this class does not refresh them in
// between.
QAction* CKrDockWidgetMac::GetToggleViewAction()
{
    m_toggleAction->setText(windowTitle());
    m_toggleAction->setChecked(isVisible());
    return m_toggleAction;
}

void CKrDockWidgetMac::setVisible(bool visible)
{
    CKrMainFrame* frame = dockMainFrame(this);
    // A missing main frame counts as not ready. Hiding is never refused.
    if (visible && !(frame && frame->IsUIReady()))
        return;
    // The state is compared before and after instead of taking the argument's word, so showing a
    // window that is already visible emits nothing.
    const bool before = isVisible();
    QMainWindow::setVisible(visible);
    if (isVisible() != before)
        emit visibilityChanged(isVisible());
}

void CKrDockWidgetMac::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit positionChanged(event->oldPos(), event->pos());
}

// A call that does not come from the action's signal has no sender and does nothing. Qt flips the
// check mark before it emits triggered, so isChecked is the state the user asked for: clicking the
// checked entry of a visible dock arrives here unchecked and closes it.
void CKrDockWidgetMac::OnToggleViewAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    if (action->isChecked()) {
        show();
        raise();
    } else {
        // Closing, unlike hiding, passes through closeEvent, so the command window can still ask
        // and refuse.
        close();
    }
}

// The cast goes to the concrete class because qobject_cast needs a QObject type, which
// CKrDockWidgetImpl is not. A dock of another kind than the one asked for gives null, as does a
// null widget.
CKrDockWidgetImpl* KrDockWidgetOf(QWidget* widget, bool topLevelMode)
{
    if (topLevelMode)
        return qobject_cast<CKrDockWidgetMac*>(widget);
    if (KrIsNewPaletteGeneration())
        return qobject_cast<NewCKrDockWidgetWin*>(widget);
    return qobject_cast<OldCKrDockWidgetWin*>(widget);
}
