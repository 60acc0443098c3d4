// The parts of the ribbon bar around the tabs that the customization
// describes: the application button's menu, the quick access bar with the
// workspace combo box and the saving of the current workspace under a new
// name, the help button, the minimise toggle and the "Menu" drop-down.
#include "KrRibbonBarImpl.h"
#include "KrHostAppServices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRibbonModule.h"
#include "KrRibbonRowImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdResBuf.h"
#include "QtnRibbonSystemPopup.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <memory>

namespace {
CKrUI* ribbonUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// An application-menu item's sub-items into the menu: a bound item is a
// command entry, a separator a separator, the standard root "RSM" gives its
// own sub-items at this level, any other item a sub-page.
void fillSystemMenu(QMenu* menu, CKrUIRibbonSystemMenuItem* item, std::vector<QAction*>& bottom, bool top)
{
    CKrUICollection<CKrUIRibbonSystemMenuItem>* items = item ? item->GetItems() : nullptr;
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        CKrUIRibbonSystemMenuItem* sub = items->GetAt(i);
        if (!sub)
            continue;
        if (sub->GetUID() == QLatin1String("RSM")) {
            fillSystemMenu(menu, sub, bottom, top);
        } else if (CKrUIItemDefinition* definition = sub->GetDefinition()) {
            QAction* action = KrRibbonDefinitionAction(definition, menu);
            if (!action)
                continue;
            action->setText(sub->GetName());
            action->setStatusTip(definition->GetDescription());
            action->setObjectName(sub->GetUID());
            if (top && sub->IsAtBottom())
                bottom.push_back(action);
            else
                menu->addAction(action);
        } else if (sub->IsSeparator()) {
            menu->addSeparator();
        } else {
            QMenu* page = menu->addMenu(sub->GetName());
            page->setObjectName(sub->GetUID());
            page->setMinimumWidth(296);
            std::vector<QAction*> none;
            fillSystemMenu(page, sub, none, false);
        }
    }
}
} // namespace

void CKrRibbonBarImpl::RemoveQuickAccessItem(CKrUIRibbonQuickAccessBarItem* item)
{
    QAction* action = nullptr;
    for (const auto& entry : m_quickAccessMap)
        if (entry.second == item)
            action = entry.first;
    if (!action)
        return;
    quickAccessBar()->removeAction(action);
    m_quickAccessMap.erase(std::remove_if(m_quickAccessMap.begin(), m_quickAccessMap.end(),
                                          [action](const auto& entry) { return entry.first == action; }),
                           m_quickAccessMap.end());
}

void CKrRibbonBarImpl::CleanUp()
{
    for (const auto& entry : m_quickAccessMap) {
        entry.second->SetVisible(entry.first->isVisible());
        quickAccessBar()->removeAction(entry.first);
    }
    m_quickAccessMap.clear();
    for (QAction* dropDown : m_quickAccessDropDowns)
        delete dropDown;
    m_quickAccessDropDowns.clear();
    quickAccessBar()->clear();
}

void CKrRibbonBarImpl::SetupSystemButton(CKrUIRibbonSystemMenuItem* item)
{
    GetApplicationMenu()->clear();
    // The menu's own action (the one the button opens the menu by) stays.
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(GetApplicationMenu());
    const QList<QAction*> bottomBar = popup ? popup->popupBarActions() : QList<QAction*>();
    for (QObject* child : GetApplicationMenu()->children())
        if ((qobject_cast<QAction*>(child) && child != GetApplicationMenu()->menuAction() &&
             !bottomBar.contains(static_cast<QAction*>(child))) ||
            qobject_cast<QMenu*>(child))
            delete child;
    std::vector<QAction*> bottom;
    fillSystemMenu(GetApplicationMenu(), item, bottom, true);
    if (!bottom.empty()) {
        GetApplicationMenu()->addSeparator()->setObjectName(QStringLiteral("BottomRow"));
        for (QAction* action : bottom)
            GetApplicationMenu()->addAction(action);
    }
}

namespace {
CKrPreferencesDisplay* ribbonDisplay()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    return profile ? profile->GetPreferences().GetDisplay() : nullptr;
}

bool ribbonWorkspaceVisible()
{
    CKrPreferencesDisplay* display = ribbonDisplay();
    return !display || display->GetRibbonWorkspaceVisible();
}

// The UI manager's workspaces in name order, the start-up one left out.
std::vector<CKrUIWorkspace*> ribbonWorkspaces(CKrUI* ui)
{
    std::vector<CKrUIWorkspace*> list;
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> all(ui ? ui->GetAllWorkspaces(false) : nullptr);
    for (; all && !all->IsDone(); all->Next())
        if (CKrUIWorkspace* workspace = all->Current(); workspace && workspace != ui->GetStartupWorkspace())
            list.push_back(workspace);
    return list;
}
} // namespace

void CKrRibbonBarImpl::RefreshWorkspaceCombo()
{
    CKrUI* ui = ribbonUI();
    const bool documentState = ui && !ui->IsInNoDocumentState();
    if (!m_workspaceCombo && documentState) {
        m_workspaceCombo = new QComboBox;
        m_workspaceCombo->setObjectName(QStringLiteral("WorkspaceCombo"));
        m_workspaceCombo->setFocusPolicy(Qt::NoFocus);
        m_workspaceCombo->setMinimumContentsLength(22);
        m_workspaceCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLength);
        connect(m_workspaceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CKrRibbonBarImpl::ChangeWorkspace);
        // The action owns the combo box; the toolbar only shows it.
        auto* action = new QWidgetAction(this);
        action->setObjectName(QStringLiteral("Workspace"));
        action->setText(tr("Workspace"));
        action->setDefaultWidget(m_workspaceCombo);
        m_workspaceAction = action;
    }
    if (!m_workspaceCombo)
        return;
    if (!quickAccessBar()->actions().contains(m_workspaceAction))
        quickAccessBar()->insertAction(quickAccessBar()->actions().value(0), m_workspaceAction);
    const bool blocked = m_workspaceCombo->blockSignals(true);
    m_workspaceCombo->clear();
    if (documentState) {
        CKrUIWorkspace* current = ui->GetCurrentWorkspace();
        for (CKrUIWorkspace* workspace : ribbonWorkspaces(ui)) {
            m_workspaceCombo->addItem(workspace->GetLocalName(), QString(workspace->GetName()));
            if (workspace == current)
                m_workspaceCombo->setCurrentIndex(m_workspaceCombo->count() - 1);
        }
        m_workspaceCombo->insertSeparator(m_workspaceCombo->count());
        m_workspaceCombo->addItem(tr("Save current workspace..."));
        m_workspaceAction->setVisible(ribbonWorkspaceVisible());
        m_workspaceAction->setEnabled(true);
    } else {
        m_workspaceAction->setVisible(false);
        m_workspaceAction->setEnabled(false);
    }
    m_workspaceCombo->blockSignals(blocked);
}

namespace {
// What runs in the active drawing is cancelled twice.
void ribbonCancelTwice(CKrSystemServices* services)
{
    if (!services->GetDocumentManager().GetActiveDocument())
        return;
    CKrExpressionParserData data;
    for (int i = 0; i < 2; ++i) {
        OdResBufPtr cancel = OdResBuf::newRb(-5002);
        cancel->setNext(OdResBuf::newRb(5000));
        services->SendCommandArgs(&data, cancel);
    }
}

KrRibbonWorkspaceNameAsker& workspaceNameAsker()
{
    static KrRibbonWorkspaceNameAsker asker;
    return asker;
}

// The workspace file's copy under the new name: the name element (the first
// child of the first inner "workspace" element, or of the root) names it,
// and the translations of the old name that follow it go.
bool ribbonRenameWorkspaceFile(const QString& path, const QString& name)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return false;
    file.close();
    const QDomElement root = document.documentElement();
    QDomElement workspace = root.elementsByTagName(QStringLiteral("workspace")).item(0).toElement();
    if (workspace.isNull())
        workspace = root;
    QDomElement first = workspace.firstChildElement();
    if (first.tagName() == QLatin1String("name")) {
        first.setAttribute(QStringLiteral("workspace_name"), name);
        for (QDomElement next = first.nextSiblingElement(QStringLiteral("translation")); !next.isNull();) {
            QDomElement after = next.nextSiblingElement(QStringLiteral("translation"));
            workspace.removeChild(next);
            next = after;
        }
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(document.toByteArray(1));
    return out.commit();
}
} // namespace

void SetKrRibbonWorkspaceNameAsker(KrRibbonWorkspaceNameAsker asker)
{
    workspaceNameAsker() = std::move(asker);
}

void CKrRibbonBarImpl::ShowWorkspaceInCombo(const QString& name)
{
    if (!m_workspaceCombo)
        return;
    const bool blocked = m_workspaceCombo->blockSignals(true);
    const int at = m_workspaceCombo->findData(name, Qt::UserRole, Qt::MatchFixedString);
    if (at >= 0)
        m_workspaceCombo->setCurrentIndex(at);
    else
        m_workspaceCombo->setEditText(name);
    m_workspaceCombo->blockSignals(blocked);
}

void CKrRibbonBarImpl::SaveCurrentWorkspaceAs()
{
    CKrUI* ui = ribbonUI();
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!ui || !host)
        return;
    const bool blocked = blockSignals(true);
    // The entry does not stay chosen.
    ShowWorkspaceInCombo(host->getWSCURRENT());
    QString name;
    const bool asked = workspaceNameAsker() ? workspaceNameAsker()(window(), name) : [&] {
        bool ok = false;
        name = QInputDialog::getText(window(), tr("Save Workspace"), tr("Name:"), QLineEdit::Normal, QString(), &ok);
        return ok;
    }();
    name = name.trimmed();
    // The name is a file name in the workspace folder: no folder part.
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                           name != QLatin1String(".") && name != QLatin1String("..");
    CKrUIWorkspace* current = ui->GetCurrentWorkspace();
    const QString currentFile = current ? QString(current->GetFileName()) : QString();
    if (!asked || !plainName || !current || currentFile.isEmpty()) {
        blockSignals(blocked);
        return;
    }
    const QDir folder = QFileInfo(currentFile).absoluteDir();
    const QString path = folder.filePath(name + QStringLiteral(".xml"));
    CKrUIWorkspace* existing = ui->GetWorkspace(CKrString(name));
    if (existing == current) {
        // Its own name: the workspace is saved where it is.
        current->GetDockableWindows()->UpdateFromDockWidgets();
        current->SaveToFile();
        blockSignals(blocked);
        return;
    }
    if (existing) {
        // The manager lets go of a removed workspace: it is ours to delete.
        if (ui->RemoveWorkspace(existing))
            delete existing;
        for (const char* suffix : {".original", ".bak"})
            QFile::remove(folder.filePath(name + QLatin1String(suffix)));
    }
    // The current workspace's file gets its content back at the end.
    QByteArray kept;
    bool hadFile = false;
    const bool elsewhere = path.compare(currentFile, Qt::CaseInsensitive) != 0;
    if (elsewhere) {
        QFile file(currentFile);
        hadFile = file.open(QIODevice::ReadOnly);
        kept = hadFile ? file.readAll() : QByteArray();
    }
    // The dock windows as they are now, whatever the preference says.
    CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
    CKrPreferencesUser* user = profile ? profile->GetPreferences().GetUser() : nullptr;
    const bool autoSave = user && user->GetAutoSaveOnSwitchingWorksapces();
    if (user)
        user->SetAutoSaveOnSwitchingWorksapces(true);
    if (CKrUIDockableWindowCollection* docks = current->GetDockableWindows())
        docks->UpdateFromDockWidgets();
    if (user)
        user->SetAutoSaveOnSwitchingWorksapces(autoSave);
    const bool saved = current->SaveToFile() && QFile::copy(currentFile, path);
    const auto restoreCurrent = [&] {
        if (!elsewhere)
            return;
        if (hadFile) {
            QSaveFile back(currentFile);
            if (back.open(QIODevice::WriteOnly)) {
                back.write(kept);
                back.commit();
            }
        }
        current->LoadFromFile();
    };
    if (!saved || !ribbonRenameWorkspaceFile(path, name)) {
        restoreCurrent();
        ShowWorkspaceInCombo(host->getWSCURRENT());
        blockSignals(blocked);
        return;
    }
    CKrUIWorkspace* made = ui->CreateWorkspace(CKrString(name), CKrString(path));
    if (made) {
        made->LoadFromFile();
        if (ui->AddWorkspace(made))
            made->SetMenuBarState(host->getMENUBAR() != 0);
        else
            delete made;
    }
    try {
        ribbonCancelTwice(services);
    } catch (const OdError&) {
    }
    restoreCurrent();
    try {
        host->setWSCURRENT(OdString(name));
    } catch (const OdError&) {
    }
    RefreshWorkspaceCombo();
    ShowWorkspaceInCombo(host->getWSCURRENT());
    blockSignals(blocked);
}

void CKrRibbonBarImpl::ChangeWorkspace(int index)
{
    if (m_workspaceCombo && index >= 0 && index == m_workspaceCombo->count() - 1 &&
        m_workspaceCombo->itemText(index).compare(tr("Save current workspace..."), Qt::CaseInsensitive) == 0) {
        SaveCurrentWorkspaceAs();
        return;
    }
    CKrUI* ui = ribbonUI();
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const std::vector<CKrUIWorkspace*> workspaces = ribbonWorkspaces(ui);
    if (index < 0 || size_t(index) >= workspaces.size() || !host)
        return;
    CKrUIWorkspace* workspace = workspaces[size_t(index)];
    const bool blocked = blockSignals(true);
    const CKrString name = workspace->GetName();
    try {
        ribbonCancelTwice(services);
        host->setWSCURRENT(OdString(name));
        const bool classic = name.compare(tr("Classic"), Qt::CaseInsensitive) == 0 || !workspace->GetRibbonTabs() ||
                             workspace->GetRibbonTabs()->GetCount() == 0;
        setClassicWSpace(classic);
        if (classic) {
            SetMinimized(true);
            services->UpdateRibbonFrame(false);
        }
        host->setMENUBAR(workspace->GetMenuBarState() ? 1 : 0);
    } catch (const OdError&) {
        // The combo box shows the workspace in force again (below).
    }
    const QString now = host->getWSCURRENT();
    if (m_workspaceCombo && now.compare(name, Qt::CaseInsensitive) != 0) {
        const bool comboBlocked = m_workspaceCombo->blockSignals(true);
        const int at = m_workspaceCombo->findData(now, Qt::UserRole, Qt::MatchFixedString);
        if (at >= 0)
            m_workspaceCombo->setCurrentIndex(at);
        else
            m_workspaceCombo->setEditText(now);
        m_workspaceCombo->blockSignals(comboBlocked);
    }
    blockSignals(blocked);
}

void CKrRibbonBarImpl::CreateWorkspaceControls(CKrUIRibbonQuickAccessBar* bar)
{
    RefreshWorkspaceCombo();
    CKrUIRibbonQuickAccessBarItemCollection* entries = bar ? bar->GetItems() : nullptr;
    for (unsigned i = 0; entries && i < entries->GetCount(); ++i) {
        CKrUIRibbonQuickAccessBarItem* entry = entries->GetAt(i);
        if (!entry)
            continue;
        CKrUICollection<CKrUIRibbonQuickAccessBarItem>* subs = entry->GetItems();
        if (subs && subs->GetCount() != 0) {
            auto* button = new QToolButton(quickAccessBar());
            button->setObjectName(entry->GetUID());
            button->setPopupMode(QToolButton::MenuButtonPopup);
            for (unsigned s = 0; s < subs->GetCount(); ++s)
                if (auto* action = qobject_cast<QAction*>(subs->GetAt(s)->GetAction()))
                    button->addAction(action);
            if (!button->actions().isEmpty()) {
                QAction* first = button->actions().first();
                button->setIcon(first->icon());
                button->setToolTip(first->toolTip());
                connect(button, &QToolButton::clicked, first, &QAction::trigger);
            }
            m_quickAccessDropDowns.push_back(quickAccessBar()->addWidget(button));
            continue;
        }
        auto* action = qobject_cast<QAction*>(entry->GetAction());
        if (!action)
            continue;
        quickAccessBar()->addAction(action);
        action->setVisible(entry->IsVisible());
        m_quickAccessMap.emplace_back(action, entry);
    }
}

void CKrRibbonBarImpl::BuildQuickAccessBar(bool extras)
{
    CleanUp();
    setMinimumHeight(28);
    CKrUI* ui = ribbonUI();
    SetupSystemButton(ui ? ui->GetRibbonSystemMenu() : nullptr);
    CreateWorkspaceControls(ui ? ui->GetRibbonQuickAccessBar() : nullptr);
    quickAccessBar()->addAction(m_showHideAction);
    // Hidden from the bar's making until its entries are there.
    quickAccessBar()->show();
    if (extras)
        CreateSystemMenu();
}

void CKrRibbonBarImpl::CreateSystemMenu()
{
    CKrUI* ui = ribbonUI();
    // The help button at the right end of the tab row: the main group's
    // help-menu items drop down from it, and the button itself runs the
    // first of them (the help window).
    if (!m_helpAction) {
        m_helpMenu = new QMenu(this);
        m_helpAction = addAction(QIcon(), tr("Help"), Qt::ToolButtonTextOnly, m_helpMenu, QToolButton::MenuButtonPopup);
        m_helpAction->setObjectName(QStringLiteral("Help"));
        if (QToolButton* button = tabRowButton(m_helpAction))
            button->setObjectName(QStringLiteral("HelpButton"));
        connect(m_helpAction, &QAction::triggered, this, [this] {
            if (m_firstHelpEntry)
                m_firstHelpEntry->trigger();
        });
    }
    m_helpMenu->clear();
    for (QAction* action : m_helpMenu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (action != m_helpMenu->menuAction())
            delete action;
    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
    CKrUIRibbonHelpMenuItemCollection* help = main ? main->GetRibbonHelpMenuItems() : nullptr;
    m_firstHelpEntry = nullptr;
    for (unsigned i = 0; help && i < help->GetCount(); ++i) {
        CKrUIRibbonHelpMenuItem* item = help->GetAt(i);
        CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
        QAction* action = definition && !definition->GetId().isEmpty() ? KrRibbonDefinitionAction(definition, m_helpMenu)
                                                                      : nullptr;
        if (!action) {
            m_helpMenu->addSeparator();
            continue;
        }
        const QString name = definition->GetName();
        const bool checked = name.startsWith(QLatin1String("!."));
        action->setText(checked ? name.mid(2) : name);
        action->setCheckable(checked);
        action->setChecked(checked);
        m_helpMenu->addAction(action);
        if (!m_firstHelpEntry)
            m_firstHelpEntry = action;
    }

    if (!m_minimizeAction) {
        m_minimizeAction = new QAction(tr("Minimize the Ribbon"), this);
        m_minimizeAction->setObjectName(QStringLiteral("MinimizeRibbon"));
        m_minimizeAction->setCheckable(true);
        m_minimizeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
        m_minimizeAction->setShortcutContext(Qt::WindowShortcut);
        connect(m_minimizeAction, &QAction::toggled, this, [this](bool on) {
            if (on != isMinimized())
                SetMinimized(on);
        });
        // Its shortcut works in the window (the corner shows no actions).
        if (QWidget* corner = cornerWidget(Qt::TopLeftCorner))
            corner->addAction(m_minimizeAction);
    }
    m_minimizeAction->setChecked(isMinimized());

    // "Menu": the classic menus as a drop-down of the quick access bar.
    if (!m_menuAction) {
        m_menuAction = new QAction(tr("Menu"), this);
        m_menuAction->setObjectName(QStringLiteral("Menu"));
        m_menuActionMenu = new QMenu(this);
        m_menuAction->setMenu(m_menuActionMenu);
    }
    if (!quickAccessBar()->actions().contains(m_menuAction))
        quickAccessBar()->addAction(m_menuAction);
    m_menuActionMenu->clear();
    if (!ui)
        return;
    CKrHostAppServices* host = GetKrSystemServices() ? GetKrSystemServices()->GetHostAppServices() : nullptr;
    QWidget* classic = ui->GetClassicMenuBar();
    const bool toClassic = classic && (ui->IsInNoDocumentState() || (host && host->getMENUBAR() != 0));
    QWidget* target = toClassic ? classic : static_cast<QWidget*>(this);
    ui->CreateMenu(target);
    for (QAction* action : target->actions())
        if (action->menu())
            m_menuActionMenu->addAction(action);
}
