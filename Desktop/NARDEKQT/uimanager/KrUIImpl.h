#pragma once
// The UI manager: customization files, menus, toolbars and the ribbon.
//
// A first slice over the customization model: the factory of the model's
// objects, the map of loaded groups, which the manager owns, and the
// context that runs definitions.
// TODO(uimanager): loading and saving the customization files, workspaces,
// the UI reactors told about every object made and deleted, and building
// menus and toolbars. What the
// manager keeps besides is its state, the main-window layout records, the
// toolbars registered with it and the ribbon bar with the classic menu bar
// it replaced.
#include "KrUI.h"
#include <QPointer>
#include <map>
#include <memory>

class CKrUILiveSide;

class CKrMainWindowLayoutImpl : public CKrMainWindowLayout
{
public:
    // Workspaces keep no layout yet, so the record becomes empty.
    void LoadFromWorkspace(int flags, const CKrString& workspace = CKrString()) override;
    void Restore(QMainWindow* window, int parts) const override;
    void SetGeometry(const QByteArray& geometry) override { m_geometry = geometry; }
    const QByteArray& GetGeometry() const override { return m_geometry; }

private:
    QByteArray m_geometry;
};

// The context every definition made without one gets: it posts the
// definition's command macro to the active drawing.
class CKrUIContextImpl : public CKrUIContext
{
public:
    // Nothing for an obsolete definition, for one that needs a drawing
    // while none is open, and for an empty macro. Otherwise the macro is
    // posted as (1000, macro) with the parser flags: 0 and 1 from bit 1 of
    // MENUECHO, 8 for "ID_DESELECTALL", 0, 1, 2, 5 and 8 for the web-help
    // switches "_WEBHELP_ON" and "_WEBHELP_OFF" (one leading "'" aside).
    // Embedded drawings are not served on this platform, so "ID_SAVE" and
    // "ID_SAVEAS" never get the embedded file's name appended.
    void Execute(CKrUIItemDefinition* definition) override;
};

class CKrUIImpl : public CKrUI
{
public:
    CKrUIImpl();
    ~CKrUIImpl() override;

    bool IsDocumentLayoutEmpty() const override { return m_dockRecords == 0; }
    void LoadInterface() override;
    bool IsInterfaceLoaded() const override { return m_loaded; }
    void CreateMenu(QWidget* menuWidget) override;
    void CreateToolBars(QMainWindow* window) override;
    int SaveXMLFile() override;
    void ClearInterface() override;
    void SetNoDocumentState(int state, int flag) override;
    int GetNoDocumentState() const override { return m_noDocumentState; }
    CKrMainWindowLayout& GetMainWindowLayout(int kind) override;
    void RegisterToolBar(QToolBar* toolBar) override;
    QList<QToolBar*> GetToolBars() const override;
    void SetRibbonBar(QWidget* ribbonBar) override { m_ribbonBar = ribbonBar; }
    QWidget* GetRibbonBar() const override { return m_ribbonBar; }
    void SetClassicMenuBar(QWidget* menuBar) override;
    QWidget* GetClassicMenuBar() const override { return m_classicMenuBar; }

    CKrString CreateUID() override;
    CKrUIItemDefinition* CreateItemDefinition(const CKrString& id, CKrUIContext* context = nullptr) override;
    CKrUIItemDefinition* CreateRuntimeItemDefinition(const CKrString& id, CKrUIContext* context = nullptr) override;
    void DeleteItemDefinition(CKrUIItemDefinition* definition) override;
    bool RemoveItemDefinition(CKrUIItemDefinition* definition) override;
    CKrUIRibbonHelpMenuItem* CreateRibbonHelpMenuItem(const CKrString& uid) override;
    void DeleteItem(CKrUIItem* item) override;
    CKrUIMenuItem* CreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                  const CKrString& uid) override;
    void DeleteMenuItem(CKrUIMenuItem* item) override;
    CKrUIToolbarItem* CreateToolbarItem(int kind, const CKrString& uid) override;
    CKrUIToolbarItem* CreateRuntimeToolbarItem(int kind) override;
    void DeleteToolbarItem(CKrUIToolbarItem* item) override;
    CKrUIAccelerator* CreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid) override;
    void CreateShortcuts(QWidget* window) override;
    // Searches the groups in the manager's order.
    // TODO(uimodel): the temporary override keys are searched after each
    // group's accelerators once they are modelled.
    CKrUIItem* UnbindShortcut(const QKeySequence& key, CKrUIItem* keep) override;
    CKrUIGroup* CreateGroup(const CKrString& name, const CKrString& fileName) override;
    CKrUIGroup* CreateRuntimeGroup(const CKrString& name) override;
    bool ImportLegacyMenuFile(CKrUIGroup* group, const CKrString& path) override;
    bool AddGroup(CKrUIGroup* group) override;
    bool RenameGroupKey(CKrUIGroup* group, const CKrString& name) override;
    CKrUIGroup* GetGroup(const CKrString& name) const override;
    CKrUIGroup* GetGroupById(const CKrString& id) const override;
    CKrUIIterator<CKrUIGroup>* GetGroups() override;
    CKrUIGroup* GetMainGroup() const override { return m_mainGroup; }
    CKrUIGroup* GetRuntimeGroup() const override { return m_runtimeGroup; }
    CKrUIItemDefinition* GetItemDefinition(const CKrString& groupName, const CKrString& id) const override;
    // The workspaces by name (letter case counting), the current one and the
    // view over them.
    // TODO(uimanager): the start-up workspace "StartUP", applying the current
    // workspace to the main window, and registering the workspaces with the
    // kernel (SetKrUIWorkspaces).
    CKrUIWorkspace* CreateWorkspace(const CKrString& name, const CKrString& fileName) override;
    bool AddWorkspace(CKrUIWorkspace* workspace) override;
    bool RemoveWorkspace(CKrUIWorkspace* workspace) override;
    void SetCurrentWorkspace(CKrUIWorkspace* workspace) override { m_currentWorkspace = workspace; }
    CKrUIWorkspace* GetCurrentWorkspace() const override { return m_currentWorkspace; }
    CKrUIIterator<CKrUIWorkspace>* GetAllWorkspaces(bool withStartup) override;
    CKrUIWorkspaceCollection* GetWorkspaceCollection() override { return m_workspaceCollection.get(); }

private:
    // Deletes every loaded group.
    void DeleteGroups();

    // The context every definition made without one gets.
    CKrUIContextImpl m_context;
    // The live side the model used before this manager installed its own.
    CKrUILiveSide* m_previousLiveSide = nullptr;
    std::map<CKrString, CKrUIGroup*> m_groups;
    std::map<CKrString, CKrUIWorkspace*> m_workspaces;
    std::unique_ptr<CKrUIWorkspaceCollection> m_workspaceCollection;
    CKrUIWorkspace* m_currentWorkspace = nullptr;
    CKrUIGroup* m_mainGroup = nullptr;
    CKrUIGroup* m_runtimeGroup = nullptr;
    int m_dockRecords = 0;
    bool m_loaded = false;
    int m_noDocumentState = 0;
    CKrMainWindowLayoutImpl m_layouts[2];
    QList<QPointer<QToolBar>> m_toolBars;
    QPointer<QWidget> m_ribbonBar;
    QPointer<QWidget> m_classicMenuBar;
};
