#include "KrUIImpl.h"
#include "KrActiveDocument.h"
#include "KrHostAppServices.h"
#include "KrResBufList.h"
#include "KrSystemServices.h"
#include "KrUIManagerModule.h"
#include "KrUIModel.h"
#include "KrUILiveSide.h"
#include "KrUIShortcuts.h"
#include "KrToolBars.h"
#include <QLoggingCategory>
#include <QKeySequence>
#include <QMainWindow>
#include <QToolBar>
#include <QUuid>

namespace {
Q_LOGGING_CATEGORY(lcUIManager, "velmc.uimanager")
} // namespace

void CKrMainWindowLayoutImpl::LoadFromWorkspace(int /*flags*/, const CKrString& /*workspace*/)
{
    m_geometry.clear();
}

void CKrMainWindowLayoutImpl::Restore(QMainWindow* window, int parts) const
{
    if (window && (parts & kGeometry) && !m_geometry.isEmpty())
        window->restoreGeometry(m_geometry);
}

// ---------------------------------------------------------------------------
// Running definitions

void CKrUIContextImpl::Execute(CKrUIItemDefinition* definition)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!definition || !services || definition->IsObsolete())
        return;
    if (!ACTIVE_DOCUMENT() && definition->RequiresDocument())
        return;
    const CKrString macro = definition->GetCommand();
    if (macro.isEmpty())
        return;

    CKrExpressionParserData data;
    CKrHostAppServices* host = services->GetHostAppServices();
    const std::uint8_t echo = host && (host->getMENUECHO() & 2) ? 1 : 0;
    data.setFlag(0, echo);
    data.setFlag(1, echo);
    data.setFlag(8, definition->GetId() == QLatin1String("ID_DESELECTALL") ? 1 : 0);
    QString bare = macro;
    if (bare.startsWith(QLatin1Char('\'')))
        bare.remove(0, 1);
    if (bare.compare(QLatin1String("_WEBHELP_ON"), Qt::CaseInsensitive) == 0 ||
        bare.compare(QLatin1String("_WEBHELP_OFF"), Qt::CaseInsensitive) == 0)
        for (std::size_t flag : {0, 1, 2, 5, 8})
            data.setFlag(flag, 1);
    data.setFlag(4, 0);
    services->PostCommand(&data, BuildResBufList(1000, macro, 5000));
}

// ---------------------------------------------------------------------------
// The manager

CKrUIImpl::CKrUIImpl()
    : m_previousLiveSide(KrUISetLiveSide(KrUIStandardLiveSide())),
      m_workspaceCollection(NewKrUIWorkspaceCollection(&m_workspaces))
{
}

CKrUIImpl::~CKrUIImpl()
{
    // The workspaces show the groups' items: they go first.
    for (auto& entry : m_workspaces)
        delete entry.second;
    m_workspaces.clear();
    m_currentWorkspace = nullptr;
    DeleteGroups();
    KrUISetLiveSide(m_previousLiveSide);
    if (m_classicMenuBar && !m_classicMenuBar->parent())
        delete m_classicMenuBar.data();
}

void CKrUIImpl::LoadInterface()
{
    m_loaded = true;
}

void CKrUIImpl::CreateMenu(QWidget* /*menuWidget*/) {}

void CKrUIImpl::CreateToolBars(QMainWindow* /*window*/) {}

int CKrUIImpl::SaveXMLFile()
{
    return 0;
}

void CKrUIImpl::ClearInterface()
{
    DeleteGroups();
    m_loaded = false;
}

void CKrUIImpl::SetNoDocumentState(int state, int /*flag*/)
{
    m_noDocumentState = state;
}

CKrMainWindowLayout& CKrUIImpl::GetMainWindowLayout(int kind)
{
    return m_layouts[kind == 1 ? 1 : 0];
}

void CKrUIImpl::RegisterToolBar(QToolBar* toolBar)
{
    if (toolBar && !GetToolBars().contains(toolBar))
        m_toolBars << toolBar;
}

QList<QToolBar*> CKrUIImpl::GetToolBars() const
{
    QList<QToolBar*> live;
    for (const QPointer<QToolBar>& bar : m_toolBars)
        if (bar)
            live << bar.data();
    return live;
}

void CKrUIImpl::SetClassicMenuBar(QWidget* menuBar)
{
    if (m_classicMenuBar && m_classicMenuBar != menuBar && !m_classicMenuBar->parent())
        delete m_classicMenuBar.data();
    m_classicMenuBar = menuBar;
}

// ---------------------------------------------------------------------------
// The customization model's objects

CKrString CKrUIImpl::CreateUID()
{
    return CKrString(QUuid::createUuid().toString());
}

CKrUIItemDefinition* CKrUIImpl::CreateItemDefinition(const CKrString& id, CKrUIContext* context)
{
    return NewKrUIItemDefinition(id, context ? context : &m_context);
}

CKrUIItemDefinition* CKrUIImpl::CreateRuntimeItemDefinition(const CKrString& id, CKrUIContext* context)
{
    return NewKrUIItemDefinition(id, context ? context : &m_context, true);
}

void CKrUIImpl::DeleteItemDefinition(CKrUIItemDefinition* definition)
{
    delete definition;
}

bool CKrUIImpl::RemoveItemDefinition(CKrUIItemDefinition* definition)
{
    bool removed = false;
    for (const auto& entry : m_groups)
        removed = entry.second->GetItemDefinitions()->Remove(definition) || removed;
    return removed;
}

CKrUIRibbonHelpMenuItem* CKrUIImpl::CreateRibbonHelpMenuItem(const CKrString& uid)
{
    return NewKrUIRibbonHelpMenuItem(uid);
}

void CKrUIImpl::DeleteItem(CKrUIItem* item)
{
    delete item;
}

CKrUIMenuItem* CKrUIImpl::CreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                         const CKrString& uid)
{
    return NewKrUIMenuItem(type, objectClass, secondKey, uid);
}

void CKrUIImpl::DeleteMenuItem(CKrUIMenuItem* item)
{
    delete item;
}

CKrUIToolbarItem* CKrUIImpl::CreateToolbarItem(int kind, const CKrString& uid)
{
    return NewKrUIToolbarItem(kind, uid);
}

CKrUIToolbarItem* CKrUIImpl::CreateRuntimeToolbarItem(int kind)
{
    return NewKrUIToolbarItem(kind, CKrString(), true);
}

void CKrUIImpl::DeleteToolbarItem(CKrUIToolbarItem* item)
{
    if (!item)
        return;
    // The live toolbar built for this very item leaves the main window.
    if (CKrToolBars* toolBars = krToolBars())
        if (CKrToolBar* live = toolBars->FindToolBar(item->GetObjectName()); live && live->GetItem() == item)
            toolBars->RemoveToolBar(live);
    delete item;
}

CKrUIAccelerator* CKrUIImpl::CreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid)
{
    CKrUIAccelerator* accelerator = NewKrUIAccelerator(uid);
    accelerator->SetDefinition(definition);
    return accelerator;
}

void CKrUIImpl::CreateShortcuts(QWidget* window)
{
    KrUICreateShortcuts(window);
}

CKrUIItem* CKrUIImpl::UnbindShortcut(const QKeySequence& key, CKrUIItem* keep)
{
    if (key.isEmpty())
        return nullptr;
    const auto* kept = dynamic_cast<const CKrUIAccelerator*>(keep);
    for (const auto& entry : m_groups)
        if (CKrUIAccelerator* lost = entry.second->GetAccelerators()->DetachByKeySequence(key, kept))
            return lost;
    return nullptr;
}

CKrUIGroup* CKrUIImpl::CreateGroup(const CKrString& name, const CKrString& fileName)
{
    return NewKrUIGroup(name, fileName);
}

CKrUIGroup* CKrUIImpl::CreateRuntimeGroup(const CKrString& name)
{
    CKrUIGroup* group = NewKrUIGroup(name, CKrString());
    group->SetRuntime(true);
    return group;
}

bool CKrUIImpl::ImportLegacyMenuFile(CKrUIGroup* /*group*/, const CKrString& path)
{
    // TODO(uimanager): the importers of legacy menu files ("mnu", "mns",
    // "mnp", "mni").
    qCInfo(lcUIManager).noquote() << "Legacy menu files are not imported yet:" << path;
    return false;
}

// ---------------------------------------------------------------------------
// The loaded groups

bool CKrUIImpl::AddGroup(CKrUIGroup* group)
{
    if (!group || GetGroup(group->GetName()))
        return false;
    m_groups.emplace(group->GetName(), group);
    if (group->IsMainGroup())
        m_mainGroup = group;
    else if (group->IsRuntime())
        m_runtimeGroup = group;
    else if (m_mainGroup)
        m_mainGroup->AddPartialFile(group->GetFileName());
    return true;
}

bool CKrUIImpl::RenameGroupKey(CKrUIGroup* group, const CKrString& name)
{
    const auto entry = group ? m_groups.find(group->GetName()) : m_groups.end();
    if (entry == m_groups.end() || entry->second != group)
        return false;
    CKrUIGroup* other = GetGroup(name);
    if (other && other != group)
        return false;
    m_groups.erase(entry);
    m_groups.emplace(name, group);
    return true;
}

CKrUIGroup* CKrUIImpl::GetGroup(const CKrString& name) const
{
    for (const auto& entry : m_groups)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

CKrUIGroup* CKrUIImpl::GetGroupById(const CKrString& id) const
{
    for (const auto& entry : m_groups)
        if (entry.second->GetId() == id)
            return entry.second;
    return nullptr;
}

CKrUIIterator<CKrUIGroup>* CKrUIImpl::GetGroups()
{
    return new CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>>(&m_groups);
}

CKrUIItemDefinition* CKrUIImpl::GetItemDefinition(const CKrString& groupName, const CKrString& id) const
{
    if (id.isEmpty())
        return nullptr;
    if (!groupName.isEmpty()) {
        CKrUIGroup* group = GetGroup(groupName);
        return group ? group->GetItemDefinitions()->Find(id) : nullptr;
    }
    for (const auto& entry : m_groups)
        if (CKrUIItemDefinition* definition = entry.second->GetItemDefinitions()->Find(id))
            return definition;
    return nullptr;
}

void CKrUIImpl::DeleteGroups()
{
    std::map<CKrString, CKrUIGroup*> groups;
    groups.swap(m_groups);
    m_mainGroup = m_runtimeGroup = nullptr;
    for (const auto& entry : groups)
        delete entry.second;
}

std::unique_ptr<CKrUI> CreateKrUI()
{
    return std::make_unique<CKrUIImpl>();
}

// --- workspaces -------------------------------------------------------------------

CKrUIWorkspace* CKrUIImpl::CreateWorkspace(const CKrString& name, const CKrString& fileName)
{
    return NewKrUIWorkspace(name, fileName);
}

bool CKrUIImpl::AddWorkspace(CKrUIWorkspace* workspace)
{
    return workspace && m_workspaces.emplace(workspace->GetName(), workspace).second;
}

bool CKrUIImpl::RemoveWorkspace(CKrUIWorkspace* workspace)
{
    if (!workspace || !m_workspaces.erase(workspace->GetName()))
        return false;
    if (m_currentWorkspace == workspace)
        m_currentWorkspace = nullptr;
    workspace->RemoveFile();
    return true;
}

CKrUIIterator<CKrUIWorkspace>* CKrUIImpl::GetAllWorkspaces(bool /*withStartup*/)
{
    return new CKrUIIteratorImpl<CKrUIWorkspace, std::map<CKrString, CKrUIWorkspace*>>(&m_workspaces);
}
