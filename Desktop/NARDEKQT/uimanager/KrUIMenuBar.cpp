// The menu bar after a change: built again with the workspace in force,
// placed over the ribbon when the ribbon is in use, refreshed after the menu
// definitions changed and after MENUBAR was set; the cursor menu of the
// menu commands popped up at the pointer.
#include "KrUIImpl.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIMenuBuilder.h"
#include "KrUtils.h"
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>
#include <set>

namespace {
QMainWindow* uiMenuBarWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

CKrHostAppServices* uiMenuBarHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}
} // namespace

QMenuBar* CKrUIImpl::GetMainMenuBar() const
{
    QMainWindow* window = uiMenuBarWindow();
    if (!window)
        return nullptr;
    // While the ribbon is the window's menu widget the classic bar stays
    // with the manager.
    if (auto* classic = qobject_cast<QMenuBar*>(m_classicMenuBar.data()))
        return classic;
    QWidget* widget = window->menuWidget();
    if (widget && widget == m_ribbonBar.data())
        return nullptr;
    return qobject_cast<QMenuBar*>(widget);
}

void CKrUIImpl::UpdateMenus()
{
    QMainWindow* window = uiMenuBarWindow();
    QMenuBar* bar = GetMainMenuBar();
    if (!window || !bar)
        return;
    bar->clear();
    CreateMenu(bar);
    CKrUIMenuItemCollection* menus = GetMenus();
    QWidget* ribbon = m_ribbonBar.data();
    if (IsRibbonInUse()) {
        CKrRibbonBar* face = ribbon ? GetRibbonBarFace() : nullptr;
        // The ribbon's own menu strip shows the bar only while MENUBAR does
        // (with no drawing open the bar stands on the minimized ribbon).
        CKrHostAppServices* host = uiMenuBarHost();
        const bool inStrip = face && face->GetSystemDefaultMenuBar() == bar && !face->IsMinimized();
        if (menus && menus->GetCount() != 0 && !(inStrip && host && host->getMENUBAR() == 0)) {
            bar->show();
            bar->adjustSize();
            // On the lower edge of the tab row and the menu strip (the
            // minimized ribbon), never over the page's buttons, from the
            // quick access bar's x to 60 scaled pixels short of the ribbon's
            // right end.
            if (ribbon) {
                QWidget* quickAccess = face ? face->GetQuickAccessBar() : nullptr;
                const int x = quickAccess ? quickAccess->mapTo(ribbon, QPoint(0, 0)).x() : 0;
                const int minimized = face ? face->GetMinimizedHeight() : -1;
                const int bottom = minimized >= 0 ? minimized : ribbon->sizeHint().height();
                bar->move(x, bottom - bar->height());
                bar->resize(qMax(0, ribbon->width() - x - CKrUtils::dpiScaled(60)), bar->height());
            }
        } else {
            bar->hide();
        }
    }
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    CKrDocumentWindowManager* windows = frame ? frame->GetDocumentWindowManager() : nullptr;
    if (windows && windows->IsTopLevelMode() && bar->isVisible())
        bar->setFixedSize(bar->size());
    // Without ribbon tabs the ribbon bar shrinks to its title row, down to
    // the application button's lower edge.
    CKrRibbonBar* face = GetRibbonBarFace();
    QWidget* systemButton = face ? face->GetSystemButton() : nullptr;
    CKrUIRibbonTabCollection* tabs = GetRibbonTabs();
    if (ribbon && systemButton && (!tabs || tabs->GetCount() == 0)) {
        const QPoint corner = systemButton->mapTo(ribbon, QPoint(0, 0));
        ribbon->resize(ribbon->width(), corner.y() + systemButton->height());
    }
}

void CKrUIImpl::OnMenuBarChanged()
{
    if (QMenuBar* bar = GetMainMenuBar()) {
        bar->clear();
        CreateMenu(bar);
    }
    QWidget* ribbon = m_ribbonBar.data();
    if (!uiMenuBarWindow() || !ribbon)
        return;
    CKrRibbonBar* face = GetRibbonBarFace();
    if (face && !face->GetMenuAction())
        face->CreateSystemMenu();
    CKrHostAppServices* host = uiMenuBarHost();
    const bool menuBarOff = !host || host->getMENUBAR() == 0;
    if (auto* menuAction = ribbon->findChild<QAction*>(QStringLiteral("Menu")))
        menuAction->setVisible(menuBarOff);
    ribbon->updateGeometry();
}

void CKrUIImpl::RefreshMenus()
{
    if (!IsRibbonInUse()) {
        UpdateMenus();
        return;
    }
    CKrHostAppServices* host = uiMenuBarHost();
    CKrRibbonBar* face = GetRibbonBarFace();
    if (host && host->getRIBBONSTATE() == 0) {
        // The full rebuild ends in the menu bar (a workspace without tabs)
        // or turns the ribbon on; without a ribbon bar the menu bar is built.
        if (face && uiMenuBarWindow())
            UpdateRibbon();
        else
            UpdateMenus();
        return;
    }
    // With the ribbon shown only its application menu is made again.
    if (face && uiMenuBarWindow())
        face->CreateSystemMenu();
}

bool CKrUIImpl::PopupCursorMenu()
{
    CKrUIGroup* group = m_cursorMenuGroup.isEmpty() ? nullptr : GetGroup(m_cursorMenuGroup);
    CKrUIMenuItemCollection* menus = group ? group->GetContextMenus() : nullptr;
    CKrUIMenuItem* cursorMenu = nullptr;
    for (unsigned i = 0; menus && i < menus->GetCount() && !cursorMenu; ++i)
        if (menus->GetAt(i)->GetUID() == m_cursorMenuUid)
            cursorMenu = menus->GetAt(i);
    CKrUIMenuItemCollection* children = cursorMenu ? cursorMenu->GetItems() : nullptr;
    QMainWindow* window = uiMenuBarWindow();
    if (!children || children->GetCount() == 0 || !window)
        return false;
    // A temporary menu of copies, each UID once (an entry without UID, such
    // as a separator, every time).
    CKrUIMenuItem* popup = CreateMenuItem(0, CKrString(), CKrString(), CKrString());
    std::set<CKrString> copied;
    for (unsigned i = 0; i < children->GetCount(); ++i) {
        CKrUIMenuItem* child = children->GetAt(i);
        if (!child || (!child->GetUID().isEmpty() && !copied.insert(child->GetUID()).second))
            continue;
        popup->GetItems()->Add(CopyContextMenuItem(child, 0));
    }
    // One cursor menu at a time: the one popped up before goes with its
    // temporary item.
    delete m_cursorPopup.data();
    auto* menu = new CKrMenuImpl(popup, window, 0);
    menu->SetOwnsItem(true);
    m_cursorPopup = menu;
    menu->popup(QCursor::pos());
    return true;
}

void CKrUIWorkspacesImpl::OnMenuBarChanged()
{
    m_ui.OnMenuBarChanged();
}
