// The parts of the ribbon bar around the tabs that the customization
// describes: the application button's menu, the quick access bar with the
// workspace combo box and the saving of the current workspace under a new
// name, the help button, the minimise toggle and the "Menu" drop-down.
#include "KrRibbonBarImpl.h"
#include "KrActiveDocument.h"
#include "KrCIPCommandsOrigin.h"
#include "KrMainFrame.h"
#include "KrInputPointManager.h"
#include "KrNotifications.h"
#include "KrCloudBrowser.h"
#include "KrUIMenuActions.h"
#include "KrUIMenuServices.h"
#include <QRegularExpression>
#include "KrApplication.h"
#include "KrVariableSources.h"
#include "KrDIESELParser.h"
#include "KrHostAppServices.h"
#include "KrNewWorkspaceName.h"
#include "KrUtils.h"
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
#include <QCursor>
#include <QDockWidget>
#include <QDomDocument>
#include <QMainWindow>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <memory>

namespace {
// The property of an application-menu entry that keeps its text as written.
const char* const kKrSourceTextProperty = "KrSourceText";

CKrUI* ribbonUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// The property of an entry that keeps the shortcut text shown after its
// text.
const char* const kKrShortcutTextProperty = "KrShortcutText";

// The native text of the key bound to the definition: with an active
// drawing the first group (the manager's order) whose accelerators bind
// it, without one the main group's; empty when none does.
QString ribbonShortcutText(CKrUI* ui, CKrUIItemDefinition* definition)
{
    if (!ui || !definition)
        return QString();
    QKeySequence key;
    CKrSystemServices* services = GetKrSystemServices();
    const bool document = services && services->GetDocumentManager().GetActiveDocument();
    if (!document) {
        CKrUIGroup* main = ui->GetMainGroup();
        CKrUIAcceleratorsCollection* keys = main ? main->GetAccelerators() : nullptr;
        return keys && keys->FindKeyByDefinition(definition, key) ? key.toString(QKeySequence::NativeText) : QString();
    }
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIGroup* group = groups->Current();
        CKrUIAcceleratorsCollection* keys = group ? group->GetAccelerators() : nullptr;
        if (keys && keys->FindKeyByDefinition(definition, key))
            return key.toString(QKeySequence::NativeText);
    }
    return QString();
}

// An entry's text with its shortcut after a tab.
QString ribbonEntryText(const QString& text, const QVariant& shortcut)
{
    const QString key = shortcut.toString();
    return key.isEmpty() ? text : text + QLatin1Char('\t') + key;
}
} // namespace

void CKrRibbonBarImpl::AddActionMacro(QAction* action, CKrUIItemDefinition* definition)
{
    // Gone entries are forgotten (a new one may come at an old address).
    for (auto it = m_actionMacros.begin(); it != m_actionMacros.end();)
        it = it.value().action ? std::next(it) : m_actionMacros.erase(it);
    ActionMacro macro;
    macro.action = action;
    macro.command = definition ? QString(definition->GetCommand()) : QString();
    if (macro.command.isEmpty())
        macro.definition = dynamic_cast<QObject*>(definition);
    m_actionMacros.insert(action, macro);
    connect(action, &QAction::triggered, this, &CKrRibbonBarImpl::OnClick, Qt::UniqueConnection);
}

void CKrRibbonBarImpl::AddSystemMenuEntries(QMenu* menu, CKrUIRibbonSystemMenuItem* item, bool top)
{
    CKrUICollection<CKrUIRibbonSystemMenuItem>* items = item ? item->GetItems() : nullptr;
    CKrApplication* application = GetKrApplication();
    const bool serverSimplified = KrIsSimplifiedUI() && application && application->IsEmbedding();
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        CKrUIRibbonSystemMenuItem* sub = items->GetAt(i);
        if (!sub)
            continue;
        if (CKrUIItemDefinition* definition = sub->GetDefinition()) {
            // The automation server's simplified menu leaves the files alone.
            const QString id = definition->GetId();
            if (serverSimplified && (id.compare(QLatin1String("ID_NEW"), Qt::CaseInsensitive) == 0 ||
                                     id.compare(QLatin1String("ID_OPEN"), Qt::CaseInsensitive) == 0 ||
                                     id.compare(QLatin1String("ID_SAVEAS"), Qt::CaseInsensitive) == 0))
                continue;
            // Entries marked for the bottom row become its buttons, with
            // their text alone.
            auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(menu);
            const bool atBottom = top && popup && sub->IsAtBottom();
            QAction* action = atBottom ? popup->addPopupBarAction(sub->GetName()) : new QAction(menu);
            const int size = top ? 16 : CKrUtils::GetRibbonSmallButtonSize().width();
            if (!atBottom)
                action->setIcon(definition->GetIcon(size));
            // The text as written: it may hold DIESEL, evaluated at every
            // opening of the menu; top-level entries show their shortcut.
            const QString shortcut = top && !atBottom ? ribbonShortcutText(ribbonUI(), definition) : QString();
            action->setProperty(kKrSourceTextProperty, QString(sub->GetName()));
            action->setProperty(kKrShortcutTextProperty, shortcut);
            action->setText(ribbonEntryText(sub->GetName(), shortcut));
            const QString description = definition->GetDescription();
            action->setStatusTip(description);
            action->setToolTip(description.section(QLatin1Char(':'), 0, 0));
            action->setObjectName(sub->GetUID());
            // Without a drawing only what runs without one can be chosen.
            CKrUI* ui = ribbonUI();
            action->setEnabled(!(ui && ui->IsInNoDocumentState()) || !definition->RequiresDocument());
            AddActionMacro(action, definition);
            if (!atBottom)
                menu->addAction(action);
        } else if (QString(sub->GetUID()).compare(QLatin1String("RSM"), Qt::CaseInsensitive) == 0) {
            // (Before the separator test: an unnamed "RSM" keeps its entries.)
            AddSystemMenuEntries(menu, sub, top);
        } else if (sub->IsSeparator()) {
            menu->addSeparator();
        } else {
            QMenu* page = menu->addMenu(sub->GetName());
            page->menuAction()->setProperty(kKrSourceTextProperty, QString(sub->GetName()));
            page->setObjectName(sub->GetUID());
            page->setMinimumWidth(296);
            connect(page, &QMenu::hovered, this, &CKrRibbonBarImpl::OnHover, Qt::UniqueConnection);
            AddSystemMenuEntries(page, sub, false);
            int height = 0;
            for (QAction* entry : page->actions())
                height += page->actionGeometry(entry).height();
            page->setMinimumHeight(height + CKrUtils::dpiScaled(4));
        }
    }
}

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
    // Without a definition there is no application button.
    if (!item) {
        if (QToolButton* button = getSystemButton())
            button->hide();
        return;
    }
    QIcon icon;
    const QString iconPath = QFile::exists(QStringLiteral(":/images/ribbon_sysmenu_svg"))
                                 ? QStringLiteral(":/images/ribbon_sysmenu_svg")
                                 : QStringLiteral(":/images/ribbon_sysmenu");
    const QPixmap pixmap = QIcon(iconPath).pixmap(32, 32);
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::On);
    QAction* system = addSystemButton(icon, QString());
    QToolButton* button = getSystemButton();
    system->setEnabled(true);
    button->setEnabled(true);
    button->setIconSize(QSize(32, 32));
    setKeyTip(system, QStringLiteral("F"));
    GetApplicationMenu()->clear();
    // The menu's own action (the one the button opens the menu by) stays.
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(GetApplicationMenu());
    if (popup)
        popup->removePopupBarActions();
    for (QObject* child : GetApplicationMenu()->children())
        if ((qobject_cast<QAction*>(child) && child != GetApplicationMenu()->menuAction()) ||
            qobject_cast<QMenu*>(child))
            delete child;
    AddSystemMenuEntries(GetApplicationMenu(), item, true);
    connect(GetApplicationMenu(), &QMenu::hovered, this, &CKrRibbonBarImpl::OnHover, Qt::UniqueConnection);
    connect(GetApplicationMenu(), &QMenu::aboutToShow, this, &CKrRibbonBarImpl::OnSystemMenuShow,
            Qt::UniqueConnection);
    // The page of recent documents beside the entries.
    CKrUI* ui = ribbonUI();
    if (popup && ui && ui->GetCurrentWorkspace()) {
        Qtitan::RibbonPageSystemRecentFileList* recent = popup->recentFilePage();
        if (!recent) {
            recent = popup->addPageRecentFile(tr("Recent Local Documents"));
            recent->setObjectName(QStringLiteral("RecentDocuments"));
            connect(this, &CKrRibbonBarImpl::updateRecentFileActions, recent,
                    &Qtitan::RibbonPageSystemRecentFileList::updateRecentFileActions);
            connect(recent, &Qtitan::RibbonPageSystemRecentFileList::updatePinnedList, this,
                    &CKrRibbonBarImpl::updatePinnedList);
            // A right-button release on an entry opens the entry's menu.
            if (!m_recentFileMenuHandler)
                m_recentFileMenuHandler = new CKrRecentFileMenuHandler(this);
            recent->installEventFilter(m_recentFileMenuHandler);
        }
        recent->showCloudSection(m_cloudSection);
        CKrSystemServices* services = GetKrSystemServices();
        const bool dark = services && services->GetColorTheme() > 1;
        recent->setDarkStyleEnable(dark);
        recent->setPinIconPath(QStringLiteral(":/images/svg_icons/dark/AutohidePalettes/pin.svg"));
        recent->setUnPinIconPath(QStringLiteral(":/images/svg_icons/dark/AutohidePalettes/un_pin.svg"));
        const QString style = dark ? QStringLiteral("dark") : QStringLiteral("light");
        recent->setCloudFileIconPath(QStringLiteral(":/images/svg_icons/%1/cloudFile.svg").arg(style));
        recent->setLocalFileIconPath(QStringLiteral(":/images/svg_icons/%1/localFile.svg").arg(style));
        connect(GetApplicationMenu(), &QMenu::aboutToShow, this, &CKrRibbonBarImpl::updateRecentDocuments,
                Qt::UniqueConnection);
        updateRecentDocuments();
    }
    if (!GetApplicationMenu()->actions().isEmpty() || (popup && !popup->popupBarActions().isEmpty())) {
        GetApplicationMenu()->setMinimumHeight(360);
        button->show();
    }
}

void CKrRibbonBarImpl::OnSystemMenuShow()
{
    try {
        // Every entry shows its written text evaluated now (the written text
        // is kept, so each opening evaluates it afresh).
        CKrDIESELParser parser(ACTIVE_DOCUMENT(), 1);
        std::vector<QMenu*> menus{GetApplicationMenu()};
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            for (QAction* action : menu->actions()) {
                const QVariant source = action->property(kKrSourceTextProperty);
                if (source.isValid())
                    action->setText(ribbonEntryText(parser.ParseString(CKrString(source.toString())),
                                                    action->property(kKrShortcutTextProperty)));
                if (action->menu())
                    menus.push_back(action->menu());
            }
        }
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

namespace {
// The recent files the program keeps (the profile's list), newest first;
// null without them.
CKrRecentFiles* ribbonRecentFiles()
{
    try {
        return KrUIRecentFiles();
    } catch (const OdError&) {
        return nullptr;
    }
}

// The property of a recent-documents entry that holds its position.
const char* const kKrRecentEntryProperty = "2017fe84-84db-4d4a-bae3-3da4c55208d1";
} // namespace

void CKrRibbonBarImpl::updateRecentDocuments()
{
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(GetApplicationMenu());
    Qtitan::RibbonPageSystemRecentFileList* recent = popup ? popup->recentFilePage() : nullptr;
    if (!recent)
        return;
    // The entries' menus go with the entries (a page rebuilt by itself, as
    // on a pin's click, left its old ones behind).
    QString title;
    for (QAction* action : recent->getRecentFileActions())
        action->setMenu(nullptr);
    for (auto* menu : recent->findChildren<CKrRecentFileContextMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        title = menu->title();
        delete menu;
    }
    recent->setSize(10);
    QStringList files;
    if (CKrRecentFiles* list = ribbonRecentFiles())
        for (const CKrString& file : list->GetFiles())
            files << QString(file);
    recent->SetPinnedLists(KrPinnedFiles::GetPinnedList());
    emit updateRecentFileActions(files);
    // A click on an entry opens it (once: the opening lets go until the
    // page is filled again), a right click shows the entry's menu.
    connect(recent, &Qtitan::RibbonPageSystemRecentFileList::openRecentFile, this,
            &CKrRibbonBarImpl::OpenRecentDocument, Qt::UniqueConnection);
    recent->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(recent, &QWidget::customContextMenuRequested, this, &CKrRibbonBarImpl::ShowContextMenu,
            Qt::UniqueConnection);
    // Each entry gets its context menu: open, remove it, remove all.
    const QList<QAction*> actions = recent->getRecentFileActions();
    for (int i = 0; i < actions.size(); ++i) {
        const QString path = Qtitan::RibbonPageSystemRecentFileList::pathOf(actions[i]);
        auto* menu = new CKrRecentFileContextMenu(recent, i, CKrString(path));
        if (!title.isEmpty())
            menu->setTitle(title);
        actions[i]->setMenu(menu);
        actions[i]->setProperty(kKrRecentEntryProperty, i);
        connect(menu, &CKrRecentFileContextMenu::RemoveRecentFileClicked, this,
                &CKrRibbonBarImpl::updateRecentDocuments, Qt::QueuedConnection);
        connect(menu, &CKrRecentFileContextMenu::RemoveAllRecentClicked, this,
                &CKrRibbonBarImpl::updateRecentDocuments, Qt::QueuedConnection);
        connect(menu, &CKrRecentFileContextMenu::OpenRecentFileClicked, GetApplicationMenu(), &QWidget::hide);
    }
}

void CKrRibbonBarImpl::ShowContextMenu(const QPoint& position)
{
    try {
        auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(GetApplicationMenu());
        Qtitan::RibbonPageSystemRecentFileList* recent = popup ? popup->recentFilePage() : nullptr;
        QAction* current = recent ? recent->getCurrentAction() : nullptr;
        if (current && current->menu() && recent->getRecentFileActions().contains(current))
            current->menu()->popup(position);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

bool CKrRecentFileMenuHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
        watched->isWidgetType()) {
        emit static_cast<QWidget*>(watched)->customContextMenuRequested(QCursor::pos());
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CKrRibbonBarImpl::OpenRecentDocument(const QString& fileName)
{
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(GetApplicationMenu());
    Qtitan::RibbonPageSystemRecentFileList* recent = popup ? popup->recentFilePage() : nullptr;
    if (!recent)
        return;
    // The page lets go of this slot whatever the outcome; filling it again
    // (each opening of the menu) connects it anew.
    struct Release
    {
        Qtitan::RibbonPageSystemRecentFileList* page;
        CKrRibbonBarImpl* bar;
        ~Release()
        {
            QObject::disconnect(page, &Qtitan::RibbonPageSystemRecentFileList::openRecentFile, bar,
                                &CKrRibbonBarImpl::OpenRecentDocument);
        }
    } release{recent, this};
    CKrRecentFiles* list = ribbonRecentFiles();
    if (!list)
        return;
    const std::vector<CKrString> files = list->GetFiles();
    // The entry of that spelling only: file names that differ only in case
    // are different files here, and a click opens the file it shows or none.
    for (size_t i = 0; i < files.size(); ++i) {
        QString entry = files[i];
        const QString cloud = KrCommonFile::IItem::GetCloudIdPrefix();
        if (!cloud.isEmpty() && entry.startsWith(cloud)) {
            entry = entry.mid(cloud.size()).mid(1);
            const int separator = entry.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
            entry = separator >= 0 ? entry.mid(separator + 1) : entry;
        }
        if (entry == fileName) {
            if (GetApplicationMenu())
                GetApplicationMenu()->hide();
            OpenRecentFileByIndex(int(i));
            return;
        }
    }
}

void CKrRibbonBarImpl::updatePinnedList()
{
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(GetApplicationMenu());
    if (Qtitan::RibbonPageSystemRecentFileList* recent = popup ? popup->recentFilePage() : nullptr) {
        KrPinnedFiles::SetPinnedList(recent->GetPinnedLists());
        // The page rebuilds its entries after the click; they get their
        // menus again after that.
        QMetaObject::invokeMethod(this, &CKrRibbonBarImpl::updateRecentDocuments, Qt::QueuedConnection);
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
// What runs in the active drawing is cancelled twice: each time the
// drawing's input takes an Escape first (a tracker or a grip edit ends
// there), then the command stack gets the cancel.
void ribbonCancelTwice(CKrSystemServices* services)
{
    CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
    if (!document)
        return;
    CKrExpressionParserData data;
    for (int i = 0; i < 2; ++i) {
        if (CKrInputPointManager* points = document->GetInputPointManager()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            points->UpdateTrackers(&escape);
        }
        OdResBufPtr cancel = OdResBuf::newRb(-5002);
        cancel->setNext(OdResBuf::newRb(5000));
        services->SendCommandArgs(&data, cancel);
    }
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
    CKrString asked;
    const bool answered = KrAskNewWorkspaceName(window(), asked);
    const QString name = QString(asked).trimmed();
    // The name is a file name in the workspace folder: no folder part.
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                           name != QLatin1String(".") && name != QLatin1String("..");
    CKrUIWorkspace* current = ui->GetCurrentWorkspace();
    const QString currentFile = current ? QString(current->GetFileName()) : QString();
    if (!answered || !plainName || !current || currentFile.isEmpty()) {
        blockSignals(blocked);
        return;
    }
    const QDir folder = QFileInfo(currentFile).absoluteDir();
    const QString path = folder.filePath(name + QStringLiteral(".xml"));
    // The dock windows and the menu bar as they are now, whatever the
    // preference of switching says.
    const auto takeCurrentState = [&] {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesUser* user = profile ? profile->GetPreferences().GetUser() : nullptr;
        const bool autoSave = user && user->GetAutoSaveOnSwitchingWorksapces();
        if (user)
            user->SetAutoSaveOnSwitchingWorksapces(true);
        if (CKrUIDockableWindowCollection* docks = current->GetDockableWindows())
            docks->UpdateFromDockWidgets();
        if (user)
            user->SetAutoSaveOnSwitchingWorksapces(autoSave);
    };
    CKrUIWorkspace* existing = ui->GetWorkspace(CKrString(name));
    if (existing == current) {
        // Its own name: the workspace is saved where it is.
        takeCurrentState();
        current->SetMenuBarState(host->getMENUBAR() != 0);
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
    // The same file by its real path (names differing in case are
    // different files here).
    const bool elsewhere = !QFileInfo::exists(path) ||
                           QFileInfo(path).canonicalFilePath() != QFileInfo(currentFile).canonicalFilePath();
    if (elsewhere) {
        QFile file(currentFile);
        hadFile = file.open(QIODevice::ReadOnly);
        kept = hadFile ? file.readAll() : QByteArray();
    }
    takeCurrentState();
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

namespace {
// Whether a quick-access entry gets its action: with the simplified user
// interface only a few commands do (as automation server only undo and
// redo).
bool ribbonQuickAccessAllowed(CKrUIRibbonQuickAccessBarItem* entry)
{
    if (!KrIsSimplifiedUI())
        return true;
    CKrUIItemDefinition* definition = entry ? entry->GetDefinition() : nullptr;
    const QString id = definition ? QString(definition->GetId()) : QString();
    CKrApplication* application = GetKrApplication();
    static const char* const server[] = {"ID_U", "ID_REDO"};
    static const char* const simplified[] = {"ID_NEW",    "ID_OPEN",   "ID_SAVE",   "ID_PLOT",
                                             "ID_U",      "ID_REDO",   "ID_DELETE", "ID_SELALL",
                                             "ID_PROPERTIES_TOGGLE"};
    const bool embedding = application && application->IsEmbedding();
    for (const char* allowed : embedding ? std::vector<const char*>(std::begin(server), std::end(server))
                                         : std::vector<const char*>(std::begin(simplified), std::end(simplified)))
        if (id.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

void CKrRibbonBarImpl::CreateWorkspaceControls(CKrUIRibbonQuickAccessBar* bar)
{
    RefreshWorkspaceCombo();
    // The customise button goes with the document state.
    if (QAction* customize = quickAccessBar()->actionCustomizeButton()) {
        CKrUI* ui = ribbonUI();
        customize->setVisible(ui && !ui->IsInNoDocumentState());
    }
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
                if (!ribbonQuickAccessAllowed(subs->GetAt(s)))
                    continue;
                else if (auto* action = qobject_cast<QAction*>(subs->GetAt(s)->GetAction()))
                    button->addAction(action);
            if (button->actions().isEmpty()) {
                delete button;
                continue;
            }
            {
                QAction* first = button->actions().first();
                button->setIcon(first->icon());
                button->setToolTip(first->toolTip());
                connect(button, &QToolButton::clicked, first, &QAction::trigger);
            }
            m_quickAccessDropDowns.push_back(quickAccessBar()->addWidget(button));
            continue;
        }
        auto* action = ribbonQuickAccessAllowed(entry) ? qobject_cast<QAction*>(entry->GetAction()) : nullptr;
        if (!action)
            continue;
        quickAccessBar()->addAction(action);
        action->setVisible(entry->IsVisible());
        m_quickAccessMap.emplace_back(action, entry);
        // An entry shown or hidden through the bar's customise list keeps
        // that choice at once, so that the customization saved at the end
        // says it, whether or not the bar is rebuilt before.
        connect(action, &QAction::changed, this, [this, action] {
            for (const auto& mapped : m_quickAccessMap)
                if (mapped.first == action && mapped.second->IsVisible() != action->isVisible())
                    mapped.second->SetVisible(action->isVisible());
        });
    }
}

void CKrRibbonBarImpl::BuildQuickAccessBar(bool extras)
{
    CleanUp();
    quickAccessBar()->setMinimumHeight(28);
    CKrUI* ui = ribbonUI();
    SetupSystemButton(ui ? ui->GetRibbonSystemMenu() : nullptr);
    CreateWorkspaceControls(ui ? ui->GetRibbonQuickAccessBar() : nullptr);
    quickAccessBar()->addAction(m_showHideAction);
    // The notification centre's button, when a centre shows one.
    KrNotifications::CKrNotificationManager* notifications = KrNotifications::GetKrNotificationManager();
    if (auto* bell = notifications ? qobject_cast<QToolButton*>(notifications->GetPopupNotifier().GetView()) : nullptr)
        addUpdateNotificationButton(bell);
    // Hidden from the bar's making until its entries are there.
    quickAccessBar()->show();
    if (extras)
        CreateSystemMenu();
}

void CKrRibbonBarImpl::CreateSystemMenu()
{
    CKrUI* ui = ribbonUI();
    // The help button at the right end of the tab row: the main group's
    // help-menu items drop down from it, and the button itself runs
    // "_HELP".
    if (!m_helpAction) {
        m_helpMenu = new QMenu(this);
        m_helpAction = addAction(QIcon(), tr("Help"), Qt::ToolButtonTextOnly, m_helpMenu, QToolButton::MenuButtonPopup);
        m_helpAction->setObjectName(QStringLiteral("Help"));
        if (QToolButton* button = tabRowButton(m_helpAction))
            button->setObjectName(QStringLiteral("HelpButton"));
        connect(m_helpAction, &QAction::triggered, this, &CKrRibbonBarImpl::OpenHelpWindow);
        connect(m_helpMenu, &QMenu::hovered, this, &CKrRibbonBarImpl::OnHover);
    }
    m_helpMenu->clear();
    m_helpMenu->setIcon(QIcon());
    for (QAction* action : m_helpMenu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (action != m_helpMenu->menuAction())
            delete action;
    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
    CKrUIRibbonHelpMenuItemCollection* help = main ? main->GetRibbonHelpMenuItems() : nullptr;
    for (unsigned i = 0; help && i < help->GetCount(); ++i) {
        CKrUIRibbonHelpMenuItem* item = help->GetAt(i);
        if (!item)
            continue;
        CKrUIItemDefinition* definition = item->GetDefinition();
        const QString id = definition ? QString(definition->GetId()) : QString();
        if (id.isEmpty()) {
            m_helpMenu->addSeparator();
            continue;
        }
        // The store entries need the drawing state.
        if ((id == QLatin1String("ID_RIBANTO_ONLINE_STORE") || id == QLatin1String("ID_HOLVANESTORE")) &&
            ui->IsInNoDocumentState())
            continue;
        const int size = CKrUtils::GetToolbarsIconSize();
        if (id == QLatin1String("ID_HELP"))
            m_helpMenu->setIcon(definition->GetIcon(size));
        auto* action = new QAction(definition->GetIcon(size), definition->GetName(), m_helpMenu);
        action->setObjectName(item->GetUID());
        // An item written "!.…" shows a checked entry.
        const bool checked = QString(item->GetName()).startsWith(QLatin1String("!."));
        action->setCheckable(checked);
        action->setChecked(checked);
        action->setStatusTip(definition->GetDescription());
        action->setToolTip(definition->GetName());
        AddActionMacro(action, definition);
        m_helpMenu->addAction(action);
    }
    // The button shows the help entry's icon alone (its name stays the
    // tooltip); without an icon it keeps its text, so that it can be seen.
    const QIcon helpIcon = m_helpMenu->icon();
    m_helpAction->setIcon(helpIcon);
    m_helpAction->setText(helpIcon.isNull() ? tr("Help") : QString());
    m_helpAction->setToolTip(tr("Help"));
    if (QToolButton* button = tabRowButton(m_helpAction))
        button->setToolButtonStyle(helpIcon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);

    if (!m_minimizeAction) {
        m_minimizeAction = new QAction(this);
        m_minimizeAction->setObjectName(QStringLiteral("MinimizeRibbon"));
        m_minimizeAction->setCheckable(true);
        // A shortcut of the main window, never a global one.
        m_minimizeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
        m_minimizeAction->setShortcutContext(Qt::WindowShortcut);
        connect(m_minimizeAction, &QAction::triggered, this, &CKrRibbonBarImpl::maximizeToggle);
        connect(this, &Qtitan::RibbonBar::minimizationChanged, this, [this](bool) { ShowMinimizeStep(); });
        // Its shortcut works in the window (the corner shows no actions).
        if (QWidget* corner = cornerWidget(Qt::TopLeftCorner))
            corner->addAction(m_minimizeAction);
    }
    ShowMinimizeStep();

    // "Menu": the classic menus as a drop-down of the quick access bar.
    if (!m_menuAction) {
        m_menuAction = new QAction(tr("Menu"), this);
        m_menuAction->setObjectName(QStringLiteral("Menu"));
        m_menuActionMenu = new QMenu(this);
        m_menuAction->setMenu(m_menuActionMenu);
    }
    m_menuActionMenu->clear();
    // (A single menu shown last time gives its menu back first.)
    m_menuAction->setMenu(m_menuActionMenu);
    m_menuAction->setText(tr("Menu"));
    CKrHostAppServices* host = GetKrSystemServices() ? GetKrSystemServices()->GetHostAppServices() : nullptr;
    QWidget* classic = ui ? ui->GetClassicMenuBar() : nullptr;
    const bool toClassic = classic && (ui->IsInNoDocumentState() || (host && host->getMENUBAR() != 0));
    // The menus in the menu bar: the ribbon shows no "Menu" drop-down.
    if (!ui || toClassic)
        quickAccessBar()->removeAction(m_menuAction);
    else if (!quickAccessBar()->actions().contains(m_menuAction))
        quickAccessBar()->addAction(m_menuAction);
    if (!ui)
        return;
    QWidget* target = toClassic ? classic : static_cast<QWidget*>(this);
    ui->CreateMenu(target);
    if (toClassic)
        return;
    for (QAction* action : target->actions())
        if (action->menu())
            m_menuActionMenu->addAction(action);
    // No menus: no drop-down; a single menu shows under its own title.
    const QList<QAction*> menus = m_menuActionMenu->actions();
    if (menus.isEmpty()) {
        quickAccessBar()->removeAction(m_menuAction);
    } else if (menus.size() == 1) {
        m_menuAction->setText(menus.first()->text());
        m_menuAction->setMenu(menus.first()->menu());
    } else {
        m_menuAction->setText(tr("Menu"));
        m_menuAction->setMenu(m_menuActionMenu);
    }
}

void CKrRibbonBarImpl::ShowMinimizeStep()
{
    if (!m_minimizeAction)
        return;
    // The toggle names the step it takes next.
    const bool minimized = isMinimized();
    m_minimizeAction->setChecked(minimized);
    m_minimizeAction->setText(minimized ? tr("Maximize the Ribbon") : tr("Minimize the Ribbon"));
    m_minimizeAction->setIcon(QIcon(minimized ? QStringLiteral(":/images/ribbonMaximize.png")
                                              : QStringLiteral(":/images/ribbonMinimize.png")));
}

void CKrRibbonBarImpl::maximizeToggle()
{
    try {
        SetMinimized(!isMinimized());
        ShowMinimizeStep();
        if (CKrPreferencesDisplay* display = ribbonDisplay())
            display->SetRibbonMinimizedMode(isMinimized());
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

// --- clicks and hovers ------------------------------------------------------------------------

void CKrRibbonBarImpl::OnClick(bool /*checked*/)
{
    try {
        auto* action = qobject_cast<QAction*>(sender());
        const auto found = m_actionMacros.constFind(action);
        if (!action || found == m_actionMacros.constEnd() || found.value().action != action)
            return;
        const ActionMacro macro = found.value();
        QMenu* application = GetApplicationMenu();
        if (application && application->isVisible())
            application->hide();
        QString command = macro.command;
        if (command.startsWith(QLatin1Char('\'')))
            command.remove(0, 1);
        CKrSystemServices* services = GetKrSystemServices();
        if (command.compare(QLatin1String("_WEBHELP_ON"), Qt::CaseInsensitive) == 0 ||
            command.compare(QLatin1String("_WEBHELP_OFF"), Qt::CaseInsensitive) == 0) {
            if (services) {
                OdResBufPtr chain = OdResBuf::newRb(5005, OdString(command));
                chain->setNext(OdResBuf::newRb(5000));
                CKrExpressionParserData data;
                services->SendCommandArgs(&data, chain);
            }
        } else if (command.isEmpty()) {
            // No command: the definition's own handler.
            auto* definition = dynamic_cast<CKrUIItemDefinition*>(macro.definition.data());
            if (CKrUIContext* context = definition ? definition->GetContext() : nullptr)
                context->Execute(definition);
        } else if (services) {
            services->ExecuteExpression(CKrString(command));
        }
        if (application)
            application->close();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonBarImpl::OnHover(QAction* action)
{
    if (!action)
        return;
    if (CKrStatusBar* status = GetMainFrameStatusBar())
        status->SetText(CKrString(action->statusTip()), true);
}

void CKrRibbonBarImpl::OpenHelpWindow(bool /*checked*/)
{
    try {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->ExecuteExpression(CKrString(QStringLiteral("_HELP")));
        GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString(QStringLiteral("_HELP")));
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonBarImpl::minimizationChanged(bool /*minimized*/)
{
    try {
        auto* window = qobject_cast<QMainWindow*>(this->window());
        if (!window)
            return;
        // The main window's own docked toolbars (the quick access bar is the
        // ribbon's).
        QList<QToolBar*> toolbars;
        for (QToolBar* toolbar : window->findChildren<QToolBar*>())
            if (toolbar->parentWidget() == window && toolbar->isVisible() && !toolbar->isFloating())
                toolbars << toolbar;
        int top = 0;
        bool first = true;
        for (QToolBar* toolbar : toolbars)
            if (window->toolBarArea(toolbar) == Qt::TopToolBarArea && (first || toolbar->y() < top)) {
                top = toolbar->y();
                first = false;
            }
        const int shift = top - (y() + height());
        for (QToolBar* toolbar : toolbars)
            if (window->toolBarArea(toolbar) != Qt::BottomToolBarArea)
                toolbar->move(toolbar->x(), toolbar->y() - shift);
        for (QDockWidget* dock : window->findChildren<QDockWidget*>())
            if (dock->parentWidget() == window && dock->isVisible() && !dock->isFloating() &&
                window->dockWidgetArea(dock) != Qt::BottomDockWidgetArea)
                dock->move(dock->x(), dock->y() - shift);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}
