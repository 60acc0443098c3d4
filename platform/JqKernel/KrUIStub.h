/*
 * Holds no state, so no order of calls is needed and nothing done through one method shows in
 * another. Queries and void operations simply return, while the makers of definitions, items,
 * groups and ribbon parts throw before anything is allocated. Code under test therefore stops at
 * the first such call that was not overridden instead of going on with a null item. The delete
 * methods do real work, because objects the test made itself must still be freed when a collection
 * hands them over.
 */
#pragma once
// A UI manager for tests: every operation answers nothing (null, false, 0,
// empty), and what it would hand out by reference or make throws
// OdError(eNotImplemented); what it is asked to delete it deletes, as the
// collections that hand their items over expect. Tests override what they
// use.
#include "KrUI.h"
#include "OdError.h"

// A subclass that overrides a maker should create its objects with plain new, since the delete
// methods here release them with plain delete.
class CKrUIStub : public CKrUI
{
public:
    bool IsDocumentLayoutEmpty() const override { return true; }
    void LoadInterface() override {}
    bool IsInterfaceLoaded() const override { return false; }
    void CreateMenu(QWidget*) override {}
    void CreateToolBars(QMainWindow*) override {}
    bool SaveXMLFile() override { return false; }
    void ClearInterface() override {}
    void SetNoDocumentState(bool, bool) override {}
    // SetNoDocumentState does not change this answer; a test that compares the state has to expect
    // -1, not 0.
    int GetNoDocumentState() const override { return -1; }
    // A reference cannot be null, so there is no empty answer to give. An override must return a
    // layout that outlives the call.
    CKrMainWindowLayout& GetMainWindowLayout(int) override { throw OdError(eNotImplemented); }
    void RegisterToolBar(QToolBar*) override {}
    QList<QToolBar*> GetToolBars() const override { return {}; }
    void SetRibbonBar(QWidget*) override {}
    QWidget* GetRibbonBar() const override { return nullptr; }
    void SetClassicMenuBar(QWidget*) override {}
    QWidget* GetClassicMenuBar() const override { return nullptr; }

    CKrString CreateUID() override { throw OdError(eNotImplemented); }
    CKrUIItemDefinition* CreateItemDefinition(const CKrString&, CKrUIContext*) override { throw OdError(eNotImplemented); }
    CKrUIItemDefinition* CreateRuntimeItemDefinition(const CKrString&, CKrUIContext*) override
    {
        throw OdError(eNotImplemented);
    }
    void DeleteItemDefinition(CKrUIItemDefinition* item) override { delete item; }
    // Unlike DeleteItemDefinition this frees nothing; the item stays with its owner.
    bool RemoveItemDefinition(CKrUIItemDefinition*) override { return false; }
    CKrUIRibbonHelpMenuItem* CreateRibbonHelpMenuItem(const CKrString&) override { throw OdError(eNotImplemented); }
    void DeleteItem(CKrUIItem* item) override { delete item; }
    CKrUIRibbonRow* CreateRibbonRow(const CKrString&) override { throw OdError(eNotImplemented); }
    CKrUIRibbonRowItem* CreateRibbonRowItem(int, const CKrString&) override { throw OdError(eNotImplemented); }
    void DeleteRibbonRowItem(CKrUIRibbonRowItem* item) override { delete item; }
    CKrUIRibbonPanel* CreateRibbonPanel(const CKrString&) override { throw OdError(eNotImplemented); }
    CKrUIRibbonTab* CreateRibbonTab(const CKrString&) override { throw OdError(eNotImplemented); }
    CKrUIRibbonTabSelector* CreateRibbonTabSelector(const CKrString&) override { throw OdError(eNotImplemented); }
    // As the UI manager: only a panel placed on a tab goes (a group's list
    // frees the others itself).
    void DeleteRibbonPanel(CKrUIRibbonPanel* item) override
    {
        // The null test has to come before GetTab. Deleting a panel without a tab here would free
        // it a second time when the group's list lets go of it.
        if (item && item->GetTab())
            delete item;
    }
    CKrUIMenuItem* CreateMenuItem(int, const CKrString&, const CKrString&, const CKrString&) override
    {
        throw OdError(eNotImplemented);
    }
    void DeleteMenuItem(CKrUIMenuItem* item) override { delete item; }
    CKrUIToolbarItem* CreateToolbarItem(int, const CKrString&) override { throw OdError(eNotImplemented); }
    CKrUIToolbarItem* CreateRuntimeToolbarItem(int) override { throw OdError(eNotImplemented); }
    void DeleteToolbarItem(CKrUIToolbarItem* item) override { delete item; }
    CKrUIAccelerator* CreateAccelerator(CKrUIItemDefinition*, const CKrString&) override
    {
        throw OdError(eNotImplemented);
    }
    CKrUIButton* CreateButton(CKrUIItemDefinition*, int, const CKrString&) override
    {
        throw OdError(eNotImplemented);
    }
    CKrUIDoubleClickAction* CreateDoubleClickAction(const CKrString&, const CKrString&) override
    {
        throw OdError(eNotImplemented);
    }
    CKrUITempOverrideKey* CreateTempOverrideKey(const CKrString&) override { throw OdError(eNotImplemented); }
    void CreateShortcuts(QWidget*) override {}
    CKrUIItem* UnbindShortcut(const QKeySequence&, CKrUIItem*) override { return nullptr; }
    CKrUIGroup* CreateGroup(const CKrString&, const CKrString&) override { throw OdError(eNotImplemented); }
    CKrUIGroup* CreateRuntimeGroup(const CKrString&) override { throw OdError(eNotImplemented); }
    bool ImportLegacyMenuFile(CKrUIGroup*, const CKrString&) override { return false; }
    // Answers a fixed number instead of zero and leaves the second string as the caller passed it.
    int MenuCommand(const CKrString&, CKrString&) override { return 5000; }
    // The group is not stored: GetGroup and GetMainGroup still answer null afterwards.
    bool AddGroup(CKrUIGroup*) override { return false; }
    bool RenameGroupKey(CKrUIGroup*, const CKrString&) override { return false; }
    CKrUIGroup* GetGroup(const CKrString&) const override { return nullptr; }
    CKrUIGroup* GetGroupById(const CKrString&) const override { return nullptr; }
    // Null and not an empty iterator, so the calling code has to test the pointer before it walks
    // the groups.
    CKrUIIterator<CKrUIGroup>* GetGroups() override { return nullptr; }
    // With null here KrSetTempOverrideKeysContext finds no keys, so a CKrTempOverrideKeysInWidget
    // built on this stub does nothing at either end of its life.
    CKrUIGroup* GetMainGroup() const override { return nullptr; }
    CKrUIGroup* GetRuntimeGroup() const override { return nullptr; }
    CKrUIItemDefinition* GetItemDefinition(const CKrString&, const CKrString&) const override { return nullptr; }
    // Answers null where the other makers throw, so a forgotten override shows up later, where the
    // workspace is used.
    CKrUIWorkspace* CreateWorkspace(const CKrString&, const CKrString&) override { return nullptr; }
    bool AddWorkspace(CKrUIWorkspace*) override { return false; }
    bool RemoveWorkspace(CKrUIWorkspace*) override { return false; }
    void SetCurrentWorkspace(CKrUIWorkspace*) override {}
    CKrUIWorkspace* GetCurrentWorkspace() const override { return nullptr; }
    CKrUIIterator<CKrUIWorkspace>* GetAllWorkspaces(bool) override { return nullptr; }
    CKrUIWorkspaceCollection* GetWorkspaceCollection() override { return nullptr; }
};
