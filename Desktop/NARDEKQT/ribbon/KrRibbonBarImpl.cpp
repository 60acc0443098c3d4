#include "KrRibbonBarImpl.h"
#include "KrEditorDocumentsReactor.h"
#include "KrRibbonModule.h"
#include "KrRibbonStyles.h"
#include "KrSystemServices.h"
#include "KrHostAppServices.h"
#include "KrDocumentManager.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "OdResBuf.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QSaveFile>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <memory>
#include <algorithm>

namespace {
CKrUI* ribbonUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// A row item's widget: a button for the button kinds, a drop-down for the
// split button, a nested stack of rows for the row panel, a line for the
// separator; null for a command button that is hidden.
QWidget* makeRowItemWidget(CKrUIRibbonRowItem* item, QWidget* parent);

void fillRow(CKrRibbonRowBaseImpl* row, CKrUIRibbonRow* definition)
{
    row->setObjectName(definition->GetUID());
    CKrUIRibbonRowItemCollection* items = definition->GetItems();
    for (unsigned i = 0; items && i < items->GetCount(); ++i)
        if (QWidget* widget = makeRowItemWidget(items->GetAt(i), row))
            row->layout()->addWidget(widget);
    static_cast<QHBoxLayout*>(row->layout())->addStretch();
}

QAction* definitionAction(CKrUIItemDefinition* definition, QObject* owner)
{
    CKrUI* ui = ribbonUI();
    QObject* made = ui && definition ? ui->CreateDefinitionAction(definition) : nullptr;
    auto* action = qobject_cast<QAction*>(made);
    if (action)
        action->setParent(owner);
    else
        delete made;
    return action;
}

QWidget* makeRowItemWidget(CKrUIRibbonRowItem* item, QWidget* parent)
{
    if (!item)
        return nullptr;
    QWidget* widget = nullptr;
    switch (item->GetType()) {
    case CKrUIRibbonItem::kSplitButton: {
        auto* split = new CKrRibbonSplitButtonBaseImpl(parent);
        CKrUIRibbonRowItemCollection* entries = static_cast<CKrUIRibbonSplitButton*>(item)->GetItems();
        for (unsigned i = 0; entries && i < entries->GetCount(); ++i) {
            CKrUIRibbonRowItem* entry = entries->GetAt(i);
            QAction* action = nullptr;
            if (entry->GetType() == CKrUIRibbonItem::kCommandButton) {
                auto* button = static_cast<CKrUIRibbonCommandButton*>(entry);
                if (button->IsHidden())
                    continue;
                action = definitionAction(button->GetDefinition(), split);
            }
            if (!action) {
                action = new QAction(split);
                action->setSeparator(entry->GetType() == CKrUIRibbonItem::kSeparator);
            }
            if (!entry->GetText().isEmpty())
                action->setText(entry->GetText());
            action->setObjectName(KrUIRibbonItemName(entry));
            action->setEnabled(entry->IsEnabled());
            action->setVisible(entry->IsVisible());
            split->addAction(action);
            if (!split->defaultAction() && !action->isSeparator())
                split->setDefaultAction(action);
        }
        if (!item->GetText().isEmpty())
            split->setText(item->GetText());
        widget = split;
        break;
    }
    case CKrUIRibbonItem::kCommandButton: {
        auto* button = static_cast<CKrUIRibbonCommandButton*>(item);
        if (button->IsHidden())
            return nullptr;
        auto* tool = new QToolButton(parent);
        // The definition's icon with the button's text beside it.
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (QAction* action = definitionAction(button->GetDefinition(), tool))
            tool->setDefaultAction(action);
        if (!item->GetText().isEmpty())
            tool->setText(item->GetText());
        tool->setToolTip(button->GetTip());
        widget = tool;
        break;
    }
    case CKrUIRibbonItem::kRowPanel: {
        auto* panel = new QWidget(parent);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        CKrUIRibbonRowCollection* rows = static_cast<CKrUIRibbonRowPanel*>(item)->GetRows();
        for (unsigned i = 0; rows && i < rows->GetCount(); ++i) {
            auto* row = new CKrRibbonRowBaseImpl(panel);
            fillRow(row, rows->GetAt(i));
            layout->addWidget(row);
        }
        widget = panel;
        break;
    }
    case CKrUIRibbonItem::kSeparator: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::VLine);
        widget = line;
        break;
    }
    case CKrUIRibbonItem::kGallery: {
        auto* combo = new QComboBox(parent);
        combo->setToolTip(static_cast<CKrUIRibbonGalleryControl*>(item)->GetTip());
        widget = combo;
        break;
    }
    case CKrUIRibbonItem::kToggleButton:
    case CKrUIRibbonItem::kButton:
    case CKrUIRibbonItem::kDataBoundDropDown:
    case CKrUIRibbonItem::kControl:
    default: {
        auto* tool = new QToolButton(parent);
        tool->setText(item->GetText());
        tool->setCheckable(item->GetType() == CKrUIRibbonItem::kToggleButton);
        if (item->GetType() == CKrUIRibbonItem::kDataBoundDropDown)
            tool->setPopupMode(QToolButton::InstantPopup);
        widget = tool;
        break;
    }
    }
    widget->setObjectName(KrUIRibbonItemName(item));
    widget->setEnabled(item->IsEnabled());
    if (!item->IsVisible())
        widget->setVisible(false);
    // The modules that fill controls hear of each one made.
    if (item->GetType() == CKrUIRibbonItem::kControl)
        if (CKrUI* ui = ribbonUI())
            ui->NotifyRibbonControlCreated(item->GetId(), widget);
    return widget;
}

// A group widget per shown panel of the tab, added to the page; each is
// handed to `added`.
template <class Added>
void addPanelGroups(QWidget* page, CKrUIRibbonTab* tab, Added added)
{
    CKrUIRibbonPanelCollection* panels = tab ? tab->GetPanels() : nullptr;
    for (unsigned i = 0; panels && i < panels->GetCount(); ++i) {
        CKrUIRibbonPanel* panel = panels->GetAt(i);
        if (!panel || panel->IsHidden())
            continue;
        auto* group = new QWidget(page);
        group->setObjectName(panel->GetUID());
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(2, 2, 2, 2);
        CKrUIRibbonRowCollection* rows = panel->GetRows();
        for (unsigned r = 0; rows && r < rows->GetCount(); ++r) {
            auto* row = new CKrRibbonRowBaseImpl(group);
            fillRow(row, rows->GetAt(r));
            layout->addWidget(row);
        }
        auto* title = new QLabel(panel->GetName(), group);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        group->setEnabled(panel->IsEnabled());
        if (!panel->IsVisible())
            group->setVisible(false);
        if (auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout()))
            pageLayout->insertWidget(pageLayout->count() - 1, group);
        added(group);
    }
}

// Every page's enabled state while the pages are held disabled.
std::vector<bool>& storedPageStates()
{
    static std::vector<bool> states;
    return states;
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
            QAction* action = definitionAction(definition, menu);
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

CKrRibbonTabImpl::CKrRibbonTabImpl(CKrRibbonBarImpl* bar, const QString& title, int kind)
    : QWidget(nullptr), m_bar(bar), m_kind(kind)
{
    setWindowTitle(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
}

void CKrRibbonTabImpl::setVisible(bool visible)
{
    m_shown = visible;
    if (m_bar)
        m_bar->PageStateChanged(this);
}

void CKrRibbonTabImpl::Present(bool current)
{
    QWidget::setVisible(current && m_shown);
}

void CKrRibbonTabImpl::CreatePanels(CKrUIRibbonTab* tab)
{
    addPanelGroups(this, tab, [](QWidget*) {});
}

void CKrRibbonTabImpl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_bar)
        m_bar->PageStateChanged(this);
}

CKrRibbonRowBaseImpl::CKrRibbonRowBaseImpl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CKrRibbonSplitButtonBaseImpl::CKrRibbonSplitButtonBaseImpl(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
}

CKrRibbonBarImpl::CKrRibbonBarImpl(QMainWindow* window) : QMenuBar(window)
{
    setObjectName(QStringLiteral("RibbonBar"));
    setNativeMenuBar(false);
    m_corner = new QWidget(this);
    auto* cornerLayout = new QHBoxLayout(m_corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    m_systemButton = new QToolButton(m_corner);
    m_systemButton->setObjectName(QStringLiteral("SystemButton"));
    m_systemButton->setText(tr("Application"));
    m_systemButton->setPopupMode(QToolButton::InstantPopup);
    m_appMenu = new QMenu(m_systemButton);
    m_appMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    m_systemButton->setMenu(m_appMenu);
    cornerLayout->addWidget(m_systemButton);
    m_quickAccess = new QToolBar(m_corner);
    m_quickAccess->setObjectName(QStringLiteral("QuickAccessBar"));
    cornerLayout->addWidget(m_quickAccess);
    setCornerWidget(m_corner, Qt::TopLeftCorner);
    // Told when something else takes the corner and hides it.
    m_corner->installEventFilter(this);
    // Shows or hides the system menu bar; the main window gives it its text
    // and its command.
    m_showHideAction = new QAction(tr("Show Menu Bar"), this);
    m_showHideAction->setObjectName(QStringLiteral("ShowHideMenuBar"));
    m_quickAccess->addAction(m_showHideAction);

    m_content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_tabBar = new QTabBar(m_content);
    m_tabBar->setObjectName(QStringLiteral("RibbonTabs"));
    contentLayout->addWidget(m_tabBar);
    m_pageArea = new QWidget(m_content);
    auto* pages = new QGridLayout(m_pageArea);
    pages->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_pageArea);
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) { SetCurrentPageIndex(index); });
}

CKrRibbonBarImpl::~CKrRibbonBarImpl()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The entries own their actions, and at the program's end the entries
    // may be gone before the bar: the bar forgets them without asking them
    // anything (an action that went has left the toolbar by itself).
    m_quickAccessMap.clear();
    for (const Page& page : m_pages)
        delete page.widget;
    m_pages.clear();
}

void CKrRibbonBarImpl::setClassicWSpace(bool classic)
{
    m_classicWorkspace = classic;
    m_content->setVisible(!classic);
    updateGeometry();
}

int CKrRibbonBarImpl::IndexOf(const CKrRibbonTabImpl* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].widget == page)
            return int(i);
    return -1;
}

void CKrRibbonBarImpl::PageStateChanged(CKrRibbonTabImpl* page)
{
    const int index = IndexOf(page);
    if (index < 0)
        return;
    m_tabBar->setTabVisible(index, page->IsTabShown());
    m_tabBar->setTabEnabled(index, page->isEnabled());
    page->Present(index == m_current && !m_minimized);
}

void CKrRibbonBarImpl::PresentPages()
{
    for (int i = 0; i < GetPageCount(); ++i)
        m_pages[size_t(i)].widget->Present(i == m_current && !m_minimized);
    if (m_current >= 0)
        m_tabBar->setCurrentIndex(m_current);
    m_pageArea->setVisible(!m_minimized);
    updateGeometry();
}

void CKrRibbonBarImpl::AppendPage(CKrRibbonTabImpl* page)
{
    page->setParent(m_pageArea);
    static_cast<QGridLayout*>(m_pageArea->layout())->addWidget(page, 0, 0);
    m_pages.push_back(Page{page, page->GetKind()});
    m_tabBar->addTab(page->windowTitle());
    PageStateChanged(page);
}

void CKrRibbonBarImpl::SetSystemDefaultMenuBarVisible(bool visible)
{
    m_systemMenuBarVisible = visible;
    if (m_systemMenuBar)
        m_systemMenuBar->setVisible(visible);
}

void CKrRibbonBarImpl::SetCurrentPageIndex(int index)
{
    if (index >= 0 && index < GetPageCount()) {
        m_current = index;
        PresentPages();
    }
}

QString CKrRibbonBarImpl::GetCurrentPageTitle() const
{
    return m_current >= 0 && m_current < GetPageCount() ? m_pages[size_t(m_current)].widget->windowTitle() : QString();
}

QString CKrRibbonBarImpl::GetPageTitle(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].widget->windowTitle() : QString();
}

QWidget* CKrRibbonBarImpl::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].widget : nullptr;
}

int CKrRibbonBarImpl::GetPageKind(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].kind : -1;
}

bool CKrRibbonBarImpl::IsPageVisible(int index) const
{
    return index >= 0 && index < GetPageCount() && m_pages[size_t(index)].widget->IsTabShown();
}

QWidget* CKrRibbonBarImpl::AddPage(CKrUIRibbonTab* tab, const QString& title, const QString& name)
{
    auto* page = new CKrRibbonTabImpl(this, title, 0);
    page->setObjectName(name);
    AppendPage(page);
    page->CreatePanels(tab);
    if (m_current < 0)
        m_current = 0;
    PresentPages();
    return page;
}

void CKrRibbonBarImpl::ClearPages()
{
    std::vector<Page> pages;
    pages.swap(m_pages);
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (const Page& page : pages)
        delete page.widget;
    m_joinedPanels.clear();
    m_currentBefore.clear();
    m_current = -1;
    clear();
    updateGeometry();
}

void CKrRibbonBarImpl::SetMinimized(bool minimized)
{
    m_minimized = minimized;
    if (m_minimizeAction)
        m_minimizeAction->setChecked(minimized);
    PresentPages();
}

void CKrRibbonBarImpl::AddContextualTab(CKrUIRibbonTab* tab, int kind, bool force, bool allPages)
{
    if (!tab || (kind != 1 && kind != 2) || (!force && IsContextualTabShown(kind)))
        return;
    if (tab->JoinsExistingPages()) {
        for (int i = 0; i < GetPageCount(); ++i)
            if (allPages || i == m_current)
                addPanelGroups(m_pages[size_t(i)].widget, tab,
                               [&](QWidget* group) { m_joinedPanels.emplace_back(group, kind); });
        return;
    }
    m_currentBefore.emplace(kind, m_current);
    const QString title = tab->GetText().isEmpty() ? QString(tab->GetUID()) : QString(tab->GetText());
    auto* page = new CKrRibbonTabImpl(this, title, kind);
    page->setObjectName(tab->GetUID());
    AppendPage(page);
    page->CreatePanels(tab);
    m_current = GetPageCount() - 1;
    PresentPages();
}

void CKrRibbonBarImpl::RemoveContextualPages(int kind)
{
    for (auto it = m_joinedPanels.begin(); it != m_joinedPanels.end();) {
        if (it->second == kind) {
            delete it->first.data();
            it = m_joinedPanels.erase(it);
        } else {
            ++it;
        }
    }
    while (!m_pages.empty() && m_pages.back().kind == kind) {
        CKrRibbonTabImpl* page = m_pages.back().widget;
        m_pages.pop_back();
        m_tabBar->removeTab(GetPageCount());
        delete page;
    }
    const auto before = m_currentBefore.find(kind);
    if (before != m_currentBefore.end()) {
        m_current = before->second;
        m_currentBefore.erase(before);
    }
    if (m_current >= GetPageCount())
        m_current = GetPageCount() - 1;
    PresentPages();
}

bool CKrRibbonBarImpl::IsContextualTabShown(int kind) const
{
    for (const Page& page : m_pages)
        if (page.kind == kind)
            return true;
    for (const auto& joined : m_joinedPanels)
        if (joined.second == kind && joined.first)
            return true;
    return false;
}

void CKrRibbonBarImpl::RemoveQuickAccessItem(CKrUIRibbonQuickAccessBarItem* item)
{
    QAction* action = nullptr;
    for (const auto& entry : m_quickAccessMap)
        if (entry.second == item)
            action = entry.first;
    if (!action)
        return;
    m_quickAccess->removeAction(action);
    m_quickAccessMap.erase(std::remove_if(m_quickAccessMap.begin(), m_quickAccessMap.end(),
                                          [action](const auto& entry) { return entry.first == action; }),
                           m_quickAccessMap.end());
}

void CKrRibbonBarImpl::CleanUp()
{
    for (const auto& entry : m_quickAccessMap) {
        entry.second->SetVisible(entry.first->isVisible());
        m_quickAccess->removeAction(entry.first);
    }
    m_quickAccessMap.clear();
    for (QAction* dropDown : m_quickAccessDropDowns)
        delete dropDown;
    m_quickAccessDropDowns.clear();
    m_quickAccess->clear();
}

void CKrRibbonBarImpl::StorePageStates(bool store)
{
    std::vector<bool>& states = storedPageStates();
    if (store) {
        for (const Page& page : m_pages) {
            states.push_back(page.widget->isEnabled());
            page.widget->setEnabled(false);
        }
        return;
    }
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i].widget->setEnabled(i < states.size() ? bool(states[i]) : true);
    states.clear();
}

void CKrRibbonBarImpl::SetupSystemButton(CKrUIRibbonSystemMenuItem* item)
{
    m_appMenu->clear();
    // The menu's own action (the one the button opens the menu by) stays.
    for (QObject* child : m_appMenu->children())
        if ((qobject_cast<QAction*>(child) && child != m_appMenu->menuAction()) || qobject_cast<QMenu*>(child))
            delete child;
    std::vector<QAction*> bottom;
    fillSystemMenu(m_appMenu, item, bottom, true);
    if (!bottom.empty()) {
        m_appMenu->addSeparator()->setObjectName(QStringLiteral("BottomRow"));
        for (QAction* action : bottom)
            m_appMenu->addAction(action);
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
    if (!m_quickAccess->actions().contains(m_workspaceAction))
        m_quickAccess->insertAction(m_quickAccess->actions().value(0), m_workspaceAction);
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
            auto* button = new QToolButton(m_quickAccess);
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
            m_quickAccessDropDowns.push_back(m_quickAccess->addWidget(button));
            continue;
        }
        auto* action = qobject_cast<QAction*>(entry->GetAction());
        if (!action)
            continue;
        m_quickAccess->addAction(action);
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
    m_quickAccess->addAction(m_showHideAction);
    if (extras)
        CreateSystemMenu();
}

void CKrRibbonBarImpl::CreateSystemMenu()
{
    CKrUI* ui = ribbonUI();
    // The help button: the main group's help-menu items.
    if (!m_helpButton) {
        m_helpButton = new QToolButton(m_corner);
        m_helpButton->setObjectName(QStringLiteral("HelpButton"));
        m_helpButton->setText(tr("Help"));
        m_helpButton->setPopupMode(QToolButton::MenuButtonPopup);
        m_helpMenu = new QMenu(m_helpButton);
        m_helpButton->setMenu(m_helpMenu);
        m_corner->layout()->addWidget(m_helpButton);
    }
    m_helpMenu->clear();
    for (QAction* action : m_helpMenu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (action != m_helpMenu->menuAction())
            delete action;
    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
    CKrUIRibbonHelpMenuItemCollection* help = main ? main->GetRibbonHelpMenuItems() : nullptr;
    QAction* opensHelp = nullptr;
    for (unsigned i = 0; help && i < help->GetCount(); ++i) {
        CKrUIRibbonHelpMenuItem* item = help->GetAt(i);
        CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
        QAction* action = definition && !definition->GetId().isEmpty() ? definitionAction(definition, m_helpMenu)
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
        if (!opensHelp)
            opensHelp = action;
    }
    // The button itself runs the first help entry (the help window).
    m_helpButton->setDefaultAction(opensHelp);
    if (!opensHelp)
        m_helpButton->setText(tr("Help"));

    if (!m_minimizeAction) {
        m_minimizeAction = new QAction(tr("Minimize the Ribbon"), this);
        m_minimizeAction->setObjectName(QStringLiteral("MinimizeRibbon"));
        m_minimizeAction->setCheckable(true);
        m_minimizeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
        m_minimizeAction->setShortcutContext(Qt::WindowShortcut);
        connect(m_minimizeAction, &QAction::toggled, this, [this](bool on) {
            if (on != m_minimized)
                SetMinimized(on);
        });
        m_corner->addAction(m_minimizeAction);
    }
    m_minimizeAction->setChecked(m_minimized);

    // "Menu": the classic menus as a drop-down of the quick access bar.
    if (!m_menuAction) {
        m_menuAction = new QAction(tr("Menu"), this);
        m_menuAction->setObjectName(QStringLiteral("Menu"));
        m_menuActionMenu = new QMenu(this);
        m_menuAction->setMenu(m_menuActionMenu);
    }
    if (!m_quickAccess->actions().contains(m_menuAction))
        m_quickAccess->addAction(m_menuAction);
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

QWidget* CKrRibbonBarImpl::GetQuickAccessBar() const
{
    return m_quickAccess;
}

QWidget* CKrRibbonBarImpl::GetSystemButton() const
{
    return m_systemButton;
}

int CKrRibbonBarImpl::MenuRowHeight() const
{
    return QMenuBar::sizeHint().height();
}

int CKrRibbonBarImpl::GetMinimizedHeight() const
{
    return MenuRowHeight() + (m_content->isHidden() ? 0 : m_tabBar->sizeHint().height());
}

QSize CKrRibbonBarImpl::sizeHint() const
{
    const QSize menuRow = QMenuBar::sizeHint();
    const QSize content = m_content->isHidden() ? QSize(0, 0) : m_content->sizeHint();
    return QSize(qMax(menuRow.width(), content.width()), menuRow.height() + content.height());
}

QSize CKrRibbonBarImpl::minimumSizeHint() const
{
    const QSize content = m_content->isHidden() ? QSize(0, 0) : m_content->minimumSizeHint();
    return QSize(QMenuBar::minimumSizeHint().width(), QMenuBar::minimumSizeHint().height() + content.height());
}

int CKrRibbonBarImpl::heightForWidth(int width) const
{
    return QMenuBar::heightForWidth(width) + (m_content->isHidden() ? 0 : m_content->sizeHint().height());
}

void CKrRibbonBarImpl::resizeEvent(QResizeEvent* event)
{
    QMenuBar::resizeEvent(event);
    const int top = MenuRowHeight();
    m_content->setGeometry(0, top, width(), qMax(0, height() - top));
}

void CKrRibbonBarImpl::KeepCornerSoon()
{
    // After whoever took the corner has finished (it shows its widget
    // after placing it).
    if (m_cornerCheckPosted)
        return;
    m_cornerCheckPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_cornerCheckPosted = false;
        ReclaimCorner();
    });
}

void CKrRibbonBarImpl::ReclaimCorner()
{
    QWidget* other = cornerWidget(Qt::TopLeftCorner);
    if (other != m_corner) {
        setCornerWidget(m_corner, Qt::TopLeftCorner);
        // Left a hidden child of the bar: the drawing window takes it back
        // or deletes it.
        if (other)
            other->hide();
    }
    if (m_corner->isHidden())
        m_corner->show();
}

void CKrRibbonBarImpl::SetKeyTipsEnabled(bool on)
{
    m_keyTips = on;
    if (!on)
        ShowKeyTips(false);
    QCoreApplication* app = QCoreApplication::instance();
    if (on && !m_filtering && app) {
        app->installEventFilter(this);
        m_filtering = true;
    } else if (!on && m_filtering && app) {
        app->removeEventFilter(this);
        m_filtering = false;
    }
}

std::vector<CKrRibbonBarImpl::KeyTip> CKrRibbonBarImpl::CollectKeyTips() const
{
    std::vector<KeyTip> tips;
    auto* self = const_cast<CKrRibbonBarImpl*>(this);
    const auto shown = [self](const QWidget* widget) { return widget && widget->isVisibleTo(self); };
    const auto placeOf = [self](QWidget* widget) { return QRect(widget->mapTo(self, QPoint(0, 0)), widget->size()); };
    if (shown(m_systemButton))
        tips.push_back({QStringLiteral("F"), placeOf(m_systemButton), [this] {
                            m_appMenu->popup(m_systemButton->mapToGlobal(QPoint(0, m_systemButton->height())));
                        }});
    int number = 1;
    for (QAction* action : m_quickAccess->actions()) {
        auto* button = qobject_cast<QToolButton*>(m_quickAccess->widgetForAction(action));
        if (number > 9 || action->isSeparator() || !action->isVisible() || !shown(button))
            continue;
        tips.push_back({QString::number(number++), placeOf(button), [action] { action->trigger(); }});
    }
    if (shown(m_helpButton))
        tips.push_back({QStringLiteral("H"), placeOf(m_helpButton), [button = m_helpButton] { button->click(); }});
    if (shown(m_tabBar))
        for (int i = 0; i < m_tabBar->count(); ++i) {
            if (!m_tabBar->isTabVisible(i) || !m_tabBar->isTabEnabled(i))
                continue;
            // The first letter of the title that no tip has yet.
            QString key;
            for (const QChar c : m_tabBar->tabText(i).toUpper())
                if (c.isLetter() && std::none_of(tips.begin(), tips.end(),
                                                 [c](const KeyTip& tip) { return tip.key == QString(c); })) {
                    key = QString(c);
                    break;
                }
            if (!key.isEmpty())
                tips.push_back({key, m_tabBar->tabRect(i).translated(m_tabBar->mapTo(this, QPoint(0, 0))),
                                [this, i] { const_cast<CKrRibbonBarImpl*>(this)->SetCurrentPageIndex(i); }});
        }
    return tips;
}

void CKrRibbonBarImpl::ShowKeyTips(bool show)
{
    for (const QPointer<QWidget>& label : m_keyTipLabels)
        delete label.data();
    m_keyTipLabels.clear();
    m_keyTipsShown.clear();
    if (!show || !m_keyTips || !isVisible())
        return;
    m_keyTipsShown = CollectKeyTips();
    for (const KeyTip& tip : m_keyTipsShown) {
        auto* label = new QLabel(tip.key, this);
        label->setObjectName(QStringLiteral("KeyTip_") + tip.key);
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->adjustSize();
        // Under the middle of what it marks.
        const QRect& area = tip.area;
        label->move(area.center().x() - label->width() / 2,
                    qMin(area.bottom() - label->height() / 2, height() - label->height()));
        label->show();
        label->raise();
        m_keyTipLabels.emplace_back(label);
    }
}

QStringList CKrRibbonBarImpl::GetKeyTips() const
{
    QStringList keys;
    for (const KeyTip& tip : m_keyTipsShown)
        keys << tip.key;
    return keys;
}

bool CKrRibbonBarImpl::HandleKeyTipKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes on to the command line as well.
        ShowKeyTips(false);
        return false;
    }
    const QString key = event->text().toUpper();
    for (const KeyTip& tip : m_keyTipsShown)
        if (!key.isEmpty() && tip.key == key) {
            const std::function<void()> run = tip.run;
            ShowKeyTips(false);
            run();
            return true;
        }
    return false;
}

bool CKrRibbonBarImpl::eventFilter(QObject* watched, QEvent* event)
{
    // Whoever hides the corner is about to put its own widget there.
    if (watched == m_corner && event->type() == QEvent::Hide)
        KeepCornerSoon();
    // The menu bar centres its left corner in its whole height, which here
    // holds the tabs and the page too: the corner belongs to the menu row.
    if (watched == m_corner && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const int top = qMax(0, (MenuRowHeight() - m_corner->height()) / 2);
        if (m_corner->y() != top)
            m_corner->move(m_corner->x(), top);
    }
    if (m_keyTips && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window()) {
        // An event that travels up to the parents is seen once: at the
        // widget it was sent to.
        static const QEvent* seen = nullptr;
        static QEvent::Type seenType = QEvent::None;
        static QPointer<QWidget> seenAt;
        auto* at = static_cast<QWidget*>(watched);
        const bool first =
            event != seen || event->type() != seenType || !seenAt || at == seenAt || !at->isAncestorOf(seenAt);
        if (first) {
            seen = event;
            seenType = event->type();
            seenAt = at;
        }
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (!first)
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() &&
                (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
                m_altAlone = true;
                break;
            }
            m_altAlone = false;
            if (IsKeyTipsShowing() && HandleKeyTipKey(key))
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (first && key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
                m_altAlone = false;
                ShowKeyTips(!IsKeyTipsShowing());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            m_altAlone = false;
            if (IsKeyTipsShowing())
                ShowKeyTips(false);
            break;
        case QEvent::WindowDeactivate:
            m_altAlone = false;
            if (watched == window() && IsKeyTipsShowing())
                ShowKeyTips(false);
            break;
        default:
            break;
        }
        // The key tips stand for the menu bar's own Alt navigation: the
        // keys of this window are not the menu bar's.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride)
            return false;
    }
    return QMenuBar::eventFilter(watched, event);
}

namespace {
CKrEditorDocumentsReactor<CKrBEditUIReactor>& registration()
{
    static CKrEditorDocumentsReactor<CKrBEditUIReactor> r;
    return r;
}
} // namespace

void CKrRibbonUIImpl::CreateBEditUIReactor()
{
    registration().Create();
}

void CKrRibbonUIImpl::DestroyBEditUIReactor()
{
    registration().Destroy();
}

CKrBEditUIReactor* GetBEditUIReactor()
{
    return registration().Get();
}

void CKrRibbonUIImpl::InitRibbonButtonStyle()
{
    ::InitRibbonButtonStyle();
}

void CKrRibbonUIImpl::InitRibbonLargeIconMenuStyle()
{
    ::InitRibbonLargeIconMenuStyle();
}

CKrRibbonBar* CKrRibbonUIImpl::CreateRibbonBar(QMainWindow* window)
{
    return new CKrRibbonBarImpl(window);
}

CKrRibbonBar* CKrRibbonUIImpl::AsRibbonBar(QWidget* widget) const
{
    return dynamic_cast<CKrRibbonBarImpl*>(widget);
}

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI()
{
    return std::make_unique<CKrRibbonUIImpl>();
}
