// The main window's bars, its properties window and the frame operations
// around the command window.
#include "KrActiveDocument.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrOutputWindow.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManagerLookup.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrMainWindowImpl.h"
#include "KrNotifications.h"
#include "KrPropertiesWindow.h"
#include "KrResources.h"
#include "KrRibbonStyle.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPaintEvent>
#include <QShortcut>
#include <QToolButton>

namespace {
CKrHostAppServices* frameHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

QString frameTr(const char* text) { return QCoreApplication::translate("CKrMainWindowImpl", text); }

// "_MENUBAR" with the value as a short, as if typed.
void frameSendMenuBar(qint16 value)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr head = OdResBuf::newRb(kRtString, OdString("_MENUBAR"));
    OdResBufPtr number = OdResBuf::newRb(kRtShort, value);
    head->setNext(number);
    number->setNext(OdResBuf::newRb(kRtNone));
    services->SendCommandArgs(nullptr, head);
}
} // namespace

namespace {
CKrRibbonBar* frameRibbonBar(QWidget* widget)
{
    CKrRibbonUI* ribbonUI = widget ? GetKrRibbonUI() : nullptr;
    return ribbonUI ? ribbonUI->AsRibbonBar(widget) : nullptr;
}
} // namespace

void CKrMainWindowImpl::UpdateQuickAccessBarGeometry(const QSize& newSize)
{
    CKrRibbonBar* ribbon = frameRibbonBar(m_ribbonBar);
    QWidget* quickAccess = ribbon ? ribbon->GetQuickAccessBar() : nullptr;
    QWidget* systemButton = ribbon ? ribbon->GetSystemButton() : nullptr;
    if (quickAccess && systemButton) {
        // The notification centre's button shares the title area while a
        // centre shows one (none unless a program registered a centre).
        KrNotifications::CKrNotificationManager* notifications = KrNotifications::GetKrNotificationManager();
        KrNotifications::CKrPopupNotifier* notifier = notifications ? &notifications->GetPopupNotifier() : nullptr;
        auto* notificationButton = notifier ? qobject_cast<QToolButton*>(notifier->GetView()) : nullptr;
        const bool notificationShown = notificationButton && notificationButton->isVisible();
        const int notification = notificationShown ? notificationButton->width() : 0;
        const int whole = isMaximized() || isFullScreen() ? m_ribbonBar->width() : newSize.width();
        const int available = whole - systemButton->width() - 3 * CKrUtils::captionWidth() - notification;
        quickAccess->setMaximumWidth(qMax(available > 100 ? available - 100 : available, 0));
        quickAccess->adjustSize();
        // The ribbon lays its title area out again.
        QCoreApplication::postEvent(m_ribbonBar, new QEvent(QEvent::WindowTitleChange));
        // The popup opens from the button, reaching to its left.
        auto* popup = notificationShown ? qobject_cast<QWidget*>(notifier->GetPopup()) : nullptr;
        if (popup) {
            QPoint at = notificationButton->mapToGlobal(QPoint(0, 0));
            if (!popup->isWindow() && popup->parentWidget())
                at = popup->parentWidget()->mapFromGlobal(at);
            popup->move(at + QPoint(-6 * notification, 20));
        }
    }
    // With no drawing open the classic menu bar stands on the minimized
    // ribbon's lower edge, from the quick access bar to 60 scaled pixels
    // short of the ribbon's right end.
    CKrDocumentManager* documents = KrFindDocumentManager();
    const int minimizedHeight = ribbon ? ribbon->GetMinimizedHeight() : -1;
    if (ribbon && m_menuBar && (!documents || documents->GetDocumentCount() == 0) && minimizedHeight >= 0) {
        m_menuBar->adjustSize();
        const int x = !quickAccess                          ? 0
                      : m_ribbonBar->isAncestorOf(quickAccess) ? quickAccess->mapTo(m_ribbonBar, QPoint(0, 0)).x()
                                                               : quickAccess->x();
        // Placed in the ribbon's coordinates, over it.
        QPoint at(x, minimizedHeight - m_menuBar->sizeHint().height());
        if (QWidget* parent = m_menuBar->parentWidget(); parent && parent != m_ribbonBar)
            at = parent->mapFromGlobal(m_ribbonBar->mapToGlobal(at));
        m_menuBar->move(at);
        m_menuBar->resize(qMax(0, m_ribbonBar->width() - x - CKrUtils::dpiScaled(60)), m_menuBar->height());
        m_menuBar->raise();
    }
}

CKrString CKrMainWindowImpl::GetToolBarObjectName(CKrUIGroup* group, CKrUIToolbarItem* item)
{
    const QString id = group ? QString(group->GetId()) : QString();
    return CKrString(id + QLatin1Char('_') + (item ? QString(item->GetUID()) : QString()));
}

bool CKrMainWindowImpl::State::HasRibbonMenuBarControls() const
{
    CKrRibbonBar* ribbon = frameRibbonBar(m_window->m_ribbonBar);
    return ribbon && ribbon->GetQuickAccessShowHideAction();
}

void CKrMainWindowImpl::State::SetSystemMenuBarVisible(bool visible)
{
    if (CKrRibbonBar* ribbon = frameRibbonBar(m_window->m_ribbonBar))
        ribbon->SetSystemDefaultMenuBarVisible(visible);
}

void CKrMainWindowImpl::State::SetMenuBarActionText(const QString& text)
{
    CKrRibbonBar* ribbon = frameRibbonBar(m_window->m_ribbonBar);
    if (QAction* action = ribbon ? ribbon->GetQuickAccessShowHideAction() : nullptr)
        action->setText(text);
}

bool CKrMainWindowImpl::IsRibbonUIOn()
{
    return KrResourcesOrDefault().featureRibbonUI() && !(KrReadVariableNumber("DEBUGMODE") & 0x40000000);
}

void CKrMainWindowImpl::ApplyUserInterfaceStyle()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const bool dark = KrResourcesOrDefault().appDarkStyleSupported() && KrReadVariableNumber("COLORTHEME") != 0;
    services->SetColorTheme(dark ? 3 : 0);
}

void CKrMainWindowImpl::CreateMenuAndRibbonBars()
{
    // The application style with the theme of the UI style, and the
    // ribbon's shared styles: with the ribbon, and in the classic mode when
    // the dark style is offered.
    if (IsRibbonUIOn() || KrResourcesOrDefault().appDarkStyleSupported()) {
        if (CKrRibbonUI* ribbonUI = GetKrRibbonUI()) {
            ribbonUI->InitRibbonButtonStyle();
            ribbonUI->InitRibbonLargeIconMenuStyle();
        }
        CKrRibbonStyle::InstallApplicationStyle();
    }
    CKrHostAppServices* host = frameHost();
    auto* menuBar = new CKrMenuBarImpl(this);
    menuBar->setObjectName(QStringLiteral("MenuBar"));
    m_menuBar = menuBar;
    if (!IsRibbonUIOn()) {
        // The classic menus; the ribbon is off for the whole run.
        if (host)
            host->setRIBBONSTATE(0);
        setMenuBar(menuBar);
        return;
    }
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    CKrRibbonBar* ribbon = ribbonUI ? ribbonUI->CreateRibbonBar(this) : nullptr;
    if (!ribbon) {
        // Without a ribbon builder registered the menu bar stands in the
        // window; when the ribbon is switched on later, the system services'
        // ribbon frame update takes it out and puts the ribbon in its place.
        setMenuBar(menuBar);
        return;
    }
    // The kit's bar becomes the window's menu bar (another ribbon face is
    // the window's menu widget).
    m_ribbonBar = ribbon->GetWidget();
    if (auto* kitBar = qobject_cast<Qtitan::RibbonBar*>(m_ribbonBar.data()))
        setRibbonBar(kitBar);
    else
        setMenuWidget(m_ribbonBar);
    ribbon->SetTitleBarVisible(false);
    ribbon->SetFrameThemeEnabled(true);
    setMinimumWidth(200);
    const bool menuBarShown = KrReadVariableNumber("MENUBAR") != 0;
    ribbon->SetSystemDefaultMenuBar(menuBar);
    ribbon->SetSystemDefaultMenuBarVisible(menuBarShown);
    if (QAction* action = ribbon->GetQuickAccessShowHideAction()) {
        action->setText(menuBarShown ? frameTr("Hide Menu Bar") : frameTr("Show Menu Bar"));
        connect(action, &QAction::triggered, this,
                [] { frameSendMenuBar(KrReadVariableNumber("MENUBAR") == 0 ? 1 : 0); });
    }
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrUI* ui = services->GetUI()) {
            ui->SetRibbonBar(m_ribbonBar);
            ui->SetClassicMenuBar(menuBar);
        }
}

void CKrMenuBarImpl::paintEvent(QPaintEvent* event)
{
    if (CKrMainWindowImpl::IsRibbonUIOn() && !event->rect().intersects(rect()))
        return;
    QMenuBar::paintEvent(event);
}

void CKrMainWindowImpl::CreatePropertiesDock()
{
    auto* properties = new CKrPropertiesWindow(nullptr);
    properties->SetDisabledOnCommand(true);
    m_propertiesWindow = properties;
    m_propertiesDock = CreateDockWidget(
        properties, Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
        CKrString(frameTr("Properties")), CKrString("PropertyWindow"), 300, 142, -1, -1, -1, -1, false, false, false,
        CKrUtils::getIconPath(CKrString("properties"), CKrString("command/"), CKrString(":/images"), 1), CKrString(frameTr("Controls properties of existing entities:  PROPERTIES")));
    // Shown, the palette reads the selection again.
    if (auto* dock = qobject_cast<QDockWidget*>(m_propertiesDock))
        connect(dock, &QDockWidget::visibilityChanged, properties, [properties](bool visible) {
            if (visible)
                properties->UpdateProperties();
        });
}

void CKrMainWindowImpl::CreateCommandWindowShortcut()
{
    // From the drawing, a floating dock or the window itself.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+9")), this);
    shortcut->setObjectName(QStringLiteral("CommandWindowShortcut"));
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, &CKrMainWindowImpl::ToggleCommandWindow);
}

void CKrMainWindowImpl::ToggleCommandWindow()
{
    // Not while a modal dialog holds the input.
    if (QApplication::activeModalWidget() || !m_commandDock)
        return;
    ShowCommandWindow(m_commandDock->isHidden());
}

QWidget* CKrMainWindowImpl::GetMenuBar() const { return m_menuBar; }

QWidget* CKrMainWindowImpl::GetPropertiesWindow() const { return m_propertiesWindow; }

quintptr CKrMainWindowImpl::GetWindowHandle() { return quintptr(winId()); }

QWidget* CKrMainWindowImpl::GetCommandLine() const
{
    return m_commandWindow ? m_commandWindow->GetCommandLine() : nullptr;
}

quintptr CKrMainWindowImpl::GetCommandLineHandle()
{
    QWidget* line = GetCommandLine();
    return line ? quintptr(line->winId()) : 0;
}

quintptr CKrMainWindowImpl::GetWorkspaceHandle()
{
    // In the top-level-windows mode the drawings are windows of their own
    // and the bare area in the middle is no workspace.
    if (!m_mdiArea || IsTopLevelWindowsMode())
        return 0;
    return quintptr(m_mdiArea->winId());
}

quintptr CKrMainWindowImpl::GetCommandHistoryHandle()
{
    QWidget* history = m_commandWindow ? static_cast<QWidget*>(m_commandWindow->GetOutputWindow()) : nullptr;
    return history ? quintptr(history->winId()) : 0;
}

CKrString CKrMainWindowImpl::GetCommandLineText() const
{
    CKrCommandLine* line = m_commandWindow ? m_commandWindow->GetCommandLine() : nullptr;
    return line ? line->GetInputText() : CKrString();
}

void CKrMainWindowImpl::PostTextToCommandLine(const CKrString& text)
{
    if (QWidget* line = GetCommandLine())
        QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text, false, 1));
}

void CKrMainWindowImpl::ShowPropertiesWindow(bool show)
{
    if (!m_propertiesDock)
        return;
    if (!show) {
        m_propertiesDock->hide();
        return;
    }
    m_propertiesDock->show();
    m_propertiesDock->raise();
    // The keyboard stays with the command line.
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (QWidget* line = frame ? frame->GetCommandLine() : nullptr)
        line->activateWindow();
}

void CKrMainWindowImpl::ShowCommandWindow(bool show)
{
    if (!m_commandDock)
        return;
    if (show) {
        m_commandDock->show();
        m_commandDock->raise();
    } else {
        m_commandDock->close();
    }
}

CKrString CKrMainWindowImpl::GetCommandWindowLineText() const
{
    return m_commandWindow ? m_commandWindow->GetActiveLineText() : CKrString();
}

bool CKrMainWindowImpl::IsCommandLineFocused() const
{
    if (!m_commandWindow)
        return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_commandWindow || m_commandWindow->isAncestorOf(focus));
}

bool CKrMainWindowImpl::IsSecondCommandWindowFocused() const
{
    return m_commandWindow && m_commandWindow->SecondWindowHasFocus();
}

void CKrMainWindowImpl::ClearCommandHistory()
{
    if (m_commandWindow)
        m_commandWindow->ClearOutput();
}

void CKrMainWindowImpl::ShowSecondCommandWindow(bool show)
{
    if (m_commandWindow)
        m_commandWindow->ShowSecondWindow(show);
}
