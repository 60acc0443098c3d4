/*
 * Arranges drawing windows and the start page as MDI sub-windows and turns mouse, key,
 * system-variable and debug-setting events into changes of that arrangement. AddSubWindow makes
 * the area an event filter of the window and its widget, so their events reach eventFilter, which
 * handles keys itself and hands clicks and state changes to HandleSubWindowEvent. A click on a
 * disabled drawing, or a switching key the tab control does not take, is posted as a command to
 * the active document. The tab control comes and goes with FILETABSTATE, width, full screen and
 * border space, so m_tabCtrl may be null, and margins are recomputed after such changes.
 */
#include "KrWorkspaceImpl.h"
#include "KrActiveDocument.h"
#include "KrDynamicInputTracker.h"
#include "KrARXEngine.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrDocumentWindowImpl.h"
#include "KrDocumentsSupport.h"
#include "KrDrawingPreview.h"
#include "KrLogger.h"
#include "KrStartPage.h"
#include "KrUtils.h"
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {
const char* const kStartPageKey = "startpage";

// A null document, or one without a command context, counts as busy.
bool documentQuiescent(CKrDocument* document)
{
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return context && context->IsQuiescent() && !document->IsModelessOperation();
}

QMainWindow* workspaceMainWindow()
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

void workspaceLog(const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "operator ()", 0, 0, message);
}
} // namespace

// --- construction --------------------------------------------------------------

CKrWorkspaceImpl::CKrWorkspaceImpl(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setActivationOrder(QMdiArea::CreationOrder);
    setViewMode(QMdiArea::SubWindowView);
    // With an ignored size hint and no minimum, the area makes no size demand on a layout that
    // holds it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(0, 0);
    m_tabCtrl = new CKrDrawingTabCtrl(this);
    CKrDebugSettings::SetDescription(CKrString(kStartPageKey),
                                     QCoreApplication::translate("CKrWorkspaceImpl",
                                                                 "This enables the new tab for Start Page."));
    m_editor = odedEditor();
    if (m_editor)
        m_editor->addReactor(this);
    m_tabsWanted = KrDocumentsFileTabState() != 0;
    if (KrStartPage::IsEnabled())
        AddStartPageWindow();
    CKrDebugSettings::AddReactor(CKrString(kStartPageKey), this);
    if (KrDocumentsFileTabState() != 1) {
        m_tabCtrl->hide();
        m_tabCtrl->deleteLater();
        m_tabCtrl = nullptr;
    }
    UpdateViewportMargins(KrDocumentsFileTabState());
    // A maximized arrangement stays maximized when its window goes: the
    // window that comes forward next takes the place in full.
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // The signal also comes with null when no window is active; the flag then waits for a real
        // one. It is cleared before showMaximized, so an activation caused by that call does not
        // come through here again.
        if (!window || !m_maximizeNext)
            return;
        m_maximizeNext = false;
        if (!window->isMaximized())
            window->showMaximized();
    });
}

CKrWorkspaceImpl::~CKrWorkspaceImpl()
{
    // Both registrations were made with this pointer, so they must end before the object does. The
    // editor is the one kept by the constructor, and may be null.
    CKrDebugSettings::RemoveReactor(this);
    if (m_editor)
        m_editor->removeReactor(this);
}

// --- sub-windows ------------------------------------------------------------------

void CKrWorkspaceImpl::SendScreenChangeEvent(QWidget* widget)
{
    if (!widget)
        return;
    QEvent event(QEvent::Type(216));
    QCoreApplication::sendEvent(widget, &event);
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            SendScreenChangeEvent(childWidget);
}

QMdiSubWindow* CKrWorkspaceImpl::AddSubWindow(QWidget* widget)
{
    QMdiSubWindow* window = addSubWindow(widget);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    SendScreenChangeEvent(widget);
    window->installEventFilter(this);
    // Keys typed into the drawing reach the area through its window.
    widget->installEventFilter(this);
    if (QMenu* menu = window->systemMenu()) {
        // The entry has no identifier to search for, so it is matched by its text, translated in
        // QMdiSubWindow's own context. The loop ends right after the removal.
        const QString stayOnTop = QMdiSubWindow::tr("Stay on &Top");
        for (QAction* action : menu->actions())
            if (action->text() == stayOnTop) {
                menu->removeAction(action);
                break;
            }
    }
    UpdateViewportMargins(KrDocumentsFileTabState());
    return window;
}

void CKrWorkspaceImpl::RemoveSubWindow(QWidget* widget)
{
    // Must be read before the removal, which can change the active window.
    QMdiSubWindow* active = activeSubWindow();
    const bool wasMaximized = active && active->isMaximized();
    // Looked up first because taking an inner widget out of the area clears its parent but leaves
    // the sub-window standing. That empty window is closed and deleted separately below.
    auto* window = widget ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
    {
        const QSignalBlocker block(this);
        removeSubWindow(widget);
    }
    if (window) {
        window->close();
        window->removeEventFilter(this);
        window->deleteLater();
    }
    if (widget) {
        widget->removeEventFilter(this);
    }
    QMdiSubWindow* now = activeSubWindow();
    // The place of a maximized window is filled at once if another window is already active.
    // Otherwise the flag leaves it to the activation handler set up in the constructor. The
    // comparison covers the case that the closing window is still reported as active.
    if (now && now != window && wasMaximized)
        now->showMaximized();
    else if (wasMaximized)
        m_maximizeNext = true; // the document manager activates the next one later
}

// --- start page -------------------------------------------------------------------

void CKrWorkspaceImpl::AddStartPageWindow()
{
    KrStartPage::CKrStartPageManager* manager = KrStartPage::GetKrStartPageManager();
    // An existing page ends the call, so switching the setting on twice does not make a second
    // one.
    if (!manager || m_startPage)
        return;
    QWidget* page = manager->CreateStartPage(this, &CKrWorkspaceImpl::FindDockWidget);
    if (!page)
        return;
    m_startPage = AddSubWindow(page);
    m_startPage->setWindowTitle(QCoreApplication::translate("CKrWorkspaceImpl", "Start Page"));
    // The flags ask for minimize and maximize buttons but for no close button. The window stays
    // hidden until ShowStartPage.
    m_startPage->setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_startPage->hide();
}

bool CKrWorkspaceImpl::ShowStartPage()
{
    if (!KrStartPage::IsEnabled() || !m_startPage)
        return false;
    if (CKrSystemServices* services = GetKrSystemServices())
        services->GetDocumentManager().DeactivateActiveDocument();
    auto* window = static_cast<QMdiSubWindow*>(m_startPage);
    setActiveSubWindow(window);
    window->setEnabled(true);
    window->showMaximized();
    if (window->widget())
        window->widget()->showMaximized();
    return false;
}

QObject* CKrWorkspaceImpl::FindDockWidget(const CKrString& id)
{
    if (!GetKrApplication()) {
        workspaceLog(QStringLiteral("Failed to get main app"));
        return nullptr;
    }
    QMainWindow* main = workspaceMainWindow();
    if (!main) {
        workspaceLog(QStringLiteral("Failed to get the application's main frame"));
        return nullptr;
    }
    for (QDockWidget* dock : main->findChildren<QDockWidget*>())
        if (dock->objectName().compare(QString(id), Qt::CaseInsensitive) == 0)
            return dock;
    // The id is outside text: it goes into the message as an argument.
    workspaceLog(QStringLiteral("Cannot find widget with ID '%1' among dock widgets").arg(QString(id)));
    return nullptr;
}

// Switching on only creates the hidden page. Switching off takes it out with signals blocked, so
// the constructor's activation handler does not run for the removal, and then maximizes the newly
// active window if the former one was maximized.
void CKrWorkspaceImpl::OnDebugSettingChanged(const CKrString& key, bool value)
{
    if (QString(key).compare(QLatin1String(kStartPageKey), Qt::CaseInsensitive) != 0)
        return;
    if (value) {
        AddStartPageWindow();
        return;
    }
    if (!m_startPage)
        return;
    QMdiSubWindow* active = activeSubWindow();
    const bool wasMaximized = active && active->isMaximized();
    {
        const QSignalBlocker block(this);
        removeSubWindow(m_startPage);
    }
    if (QMdiSubWindow* now = activeSubWindow(); now && wasMaximized)
        now->showMaximized();
    // Removal from the area does not delete the window. The pointer is cleared because
    // AddStartPageWindow makes a new page only while it is null.
    m_startPage->deleteLater();
    m_startPage = nullptr;
}

// --- viewport margins and the tab control ---------------------------------------

void CKrWorkspaceImpl::ApplyFileTabState()
{
    UpdateViewportMargins(KrDocumentsFileTabState());
}

// The engine's bars are always reserved, the tab control only for state 1. With a top bar of 10, a
// bottom bar of 5 and a control 24 high, state 1 gives 34 above and 5 below, and state 0 gives 10
// and 5. State 1 without a control leaves the margins as they are.
void CKrWorkspaceImpl::UpdateViewportMargins(int showTabs)
{
    int top = 0, bottom = 0;
    if (CKrARXEngine* engine = GetKrARXEngine()) {
        top = engine->GetTopBarSize().height();
        bottom = engine->GetBottomBarSize().height();
    }
    if (showTabs == 1) {
        if (m_tabCtrl)
            setViewportMargins(0, m_tabCtrl->height() + top, 0, bottom);
        return;
    }
    setViewportMargins(0, top, 0, bottom);
}

// The result can be null even while the variable is on, because full screen, border space or a
// narrow area destroys the control.
CKrDrawingTabCtrl* CKrWorkspaceImpl::GetDrawingTabCtrl() const
{
    return KrDocumentsFileTabState() ? m_tabCtrl : nullptr;
}

void CKrWorkspaceImpl::ShowDrawingTabCtrl()
{
    // Callers that end full screen or border space must clear their flag first, or this returns
    // without showing anything.
    if (m_fullScreen || m_inPlace)
        return;
    if (!m_tabCtrl)
        m_tabCtrl = new CKrDrawingTabCtrl(this);
    m_tabCtrl->UpdateLayout();
    m_tabCtrl->show();
}

void CKrWorkspaceImpl::DestroyDrawingTabCtrl()
{
    if (!m_tabCtrl)
        return;
    // Deletion waits for the event loop, so a call that came from the control itself can still
    // return into it. The pointer is cleared at once, so the other methods see no control.
    m_tabCtrl->hide();
    m_tabCtrl->deleteLater();
    m_tabCtrl = nullptr;
}

void CKrWorkspaceImpl::FitDrawingTabCtrl()
{
    if (m_fullScreen || m_inPlace)
        return;
    // Remembered because the control is destroyed while the area is too narrow, and its minimum is
    // needed to decide when it may return. With a minimum of 300, it goes at width 299 and comes
    // back at 301; at exactly 300 nothing changes.
    if (m_tabCtrl)
        m_tabCtrlMinimumWidth = m_tabCtrl->minimumWidth();
    if (!m_tabCtrl) {
        if (KrDocumentsFileTabState() == 1 && width() > m_tabCtrlMinimumWidth) {
            ShowDrawingTabCtrl();
            UpdateViewportMargins(1);
        }
    } else if (m_tabCtrl->isVisible() && width() < m_tabCtrlMinimumWidth) {
        DestroyDrawingTabCtrl();
        UpdateViewportMargins(0);
    }
}

void CKrWorkspaceImpl::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    if (m_tabCtrl)
        m_tabCtrl->UpdateLayout();
    FitDrawingTabCtrl();
}

void CKrWorkspaceImpl::sysVarChanged(OdDbDatabase* /*database*/, const OdString& name)
{
    if (name != OdString("FILETABSTATE") && name != OdString("SDI"))
        return;
    const int value = KrDocumentsFileTabState();
    // In full screen the new value is only noted; SetFullScreen(false) acts on it later.
    if (m_fullScreen) {
        m_tabsWanted = value != 0;
        return;
    }
    if (value == 1)
        ShowDrawingTabCtrl();
    else
        DestroyDrawingTabCtrl();
    UpdateViewportMargins(value);
}

void CKrWorkspaceImpl::SetFullScreen(bool on)
{
    if (on) {
        m_tabsWanted = KrDocumentsFileTabState() != 0;
        m_fullScreen = true;
        DestroyDrawingTabCtrl();
        UpdateViewportMargins(0);
        return;
    }
    // Cleared before ShowDrawingTabCtrl, which refuses to work while it is set. If border space is
    // still in force, no control is made here, and UpdateViewportMargins(1) then changes nothing.
    m_fullScreen = false;
    if (m_tabsWanted) {
        if (!m_inPlace)
            ShowDrawingTabCtrl();
        UpdateViewportMargins(1);
    } else {
        DestroyDrawingTabCtrl();
        UpdateViewportMargins(0);
    }
}

void CKrWorkspaceImpl::SetInPlaceBorderSpace(const QMargins& margins)
{
    // Margins that are all zero mean the container gives up its border space; anything else starts
    // or changes it.
    if (!margins.isNull()) {
        m_tabsWanted = KrDocumentsFileTabState() != 0;
        DestroyDrawingTabCtrl();
        setViewportMargins(margins);
        m_inPlace = true;
        return;
    }
    m_inPlace = false;
    if (m_tabsWanted) {
        if (!m_fullScreen)
            ShowDrawingTabCtrl();
        UpdateViewportMargins(1);
    } else {
        DestroyDrawingTabCtrl();
        UpdateViewportMargins(0);
    }
}

// --- events --------------------------------------------------------------------------

bool CKrWorkspaceImpl::HandleSubWindowEvent(QMdiSubWindow* window, QEvent* event)
{
    // Null for a window that holds something other than a drawing, such as the start page; such a
    // window is enabled and focused by a click, but no command is posted.
    auto* drawing = qobject_cast<CKrDocumentWindowImpl*>(window->widget());
    if (event->type() == QEvent::MouseButtonPress) {
        CKrDocument* active = KrDocumentsActive();
        if (active && documentQuiescent(active) && !window->isEnabled()) {
            auto* press = static_cast<QMouseEvent*>(event);
            window->setEnabled(true);
            window->setFocus();
            // A move without buttons, at the place of the press, reaches the window before the
            // press itself is passed on at the end.
            QMouseEvent move(QEvent::MouseMove, press->localPos(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
            if (drawing && drawing->GetDocument()) {
                KrPostOptions options;
                options.cancelFirst = true;
                options.flag8 = true;
                // The command runs in the document that is still active and names the clicked one
                // by its id: for id 7 the strings are _SETACTIVEDOCUMENT, _NU, 7.
                KrPostCommandStrings(active,
                                     {QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_NU"),
                                      QString::number(drawing->GetDocument()->GetDocumentId())},
                                     options);
            }
        }
    } else if (event->type() == QEvent::WindowStateChange) {
        if (CKrDrawingPreview* preview = CKrDrawingPreview::Instance())
            preview->Dismiss(true, true);
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const Qt::WindowStates old = change->oldState();
        const Qt::WindowStates now = window->windowState();
        // Minimizing stores the state before it, and restoring applies it. A maximized window that
        // is minimized and then restored to normal is thus maximized again. The change this causes
        // does not start from minimized, so it does not repeat itself.
        if (!change->isOverride() && drawing && old != now) {
            if ((old & Qt::WindowMinimized) && (now & ~Qt::WindowActive) == Qt::WindowNoState)
                window->setWindowState(drawing->GetPreferredWindowState());
            else if (now & Qt::WindowMinimized)
                drawing->SetPreferredWindowState(old);
        }
    }
    return QMdiArea::eventFilter(window, event);
}

bool CKrWorkspaceImpl::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Clicks and state changes count only for windows still in the area's list; others go on to
    // the base filter.
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowStateChange)
        if (auto* window = qobject_cast<QMdiSubWindow*>(object); window && subWindowList().contains(window))
            return HandleSubWindowEvent(window, event);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QMdiArea::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    CKrDocument* active = KrDocumentsActive();
    // The tab control gets the first chance at the switching keys, even with no active document,
    // but not under a modal dialog or while the active document has an editor tracker.
    if (type == QEvent::KeyPress && m_tabCtrl && !QApplication::activeModalWidget() &&
        !(active && active->GetEditorTrackerObject())) {
        // On macOS Qt reports the Control key as Meta, so the Meta forms cover Control+Tab there.
        const bool metaBacktab = key->key() == Qt::Key_Backtab && (key->modifiers() & Qt::MetaModifier);
        const bool metaTab = key->key() == Qt::Key_Tab && (key->modifiers() & Qt::MetaModifier);
        if (key->matches(QKeySequence::PreviousChild) || metaBacktab) {
            m_tabCtrl->ActivateNextTab(false);
            return true;
        }
        if (key->matches(QKeySequence::NextChild) || metaTab) {
            m_tabCtrl->ActivateNextTab(true);
            return true;
        }
    }
    if (!active || !(key->modifiers() & Qt::ControlModifier))
        return QMdiArea::eventFilter(object, event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // The dynamic-input tooltip's editor allows the switch while it can
        // take the focus (DYNMODE 0 or more).
        const CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(active);
        // Dynamic input may allow the switch while a command is running; otherwise the document
        // must be quiescent and no modal dialog open.
        const bool allowed = (KrReadVariableNumber("DYNMODE") >= 0 && dynamic && dynamic->isEditorAvailableToCatchFocus()) ||
                             (documentQuiescent(active) && !QApplication::activeModalWidget());
        if (allowed && type == QEvent::KeyPress) {
            CKrMainFrame* frame = KrDocumentsMainFrame();
            CKrDocumentWindowManager* manager = frame ? frame->GetDocumentWindowManager() : nullptr;
            // Shift+Tab usually arrives as Backtab, so either sign means backwards.
            const bool forward = !(key->modifiers() & Qt::ShiftModifier) && key->key() != Qt::Key_Backtab;
            if (manager) {
                KrPostOptions options;
                options.cancelFirst = true;
                options.flag8 = true;
                KrPostCommandStrings(active,
                                     {QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_NU"),
                                      QString::number(manager->NextDocumentId(forward))},
                                     options);
            }
        }
        // Press and release are both consumed, even when no switch was allowed, so that QMdiArea's
        // own Ctrl+Tab handling does not change the window behind the documents' back.
        event->accept();
        return true;
    }
    if (key->key() == Qt::Key_F4) {
        // A busy document is not closed, but the key is still consumed.
        if (type == QEvent::KeyPress && documentQuiescent(active)) {
            KrPostOptions options;
            options.cancelFirst = true;
            KrPostCommandStrings(active, {QStringLiteral("_CLOSE")}, options);
        }
        event->accept();
        return true;
    }
    return QMdiArea::eventFilter(object, event);
}
