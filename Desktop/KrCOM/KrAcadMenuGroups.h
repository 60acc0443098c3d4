#pragma once
// The loaded customization groups as automation objects: the collection
// of the menu groups (a child of the application object, shared by all its
// instances) and one menu group, with its popup menus and toolbars.
//
// The objects are wrappers over the UI manager's groups; they keep no menu
// data of their own. A wrapper whose group was unloaded or deleted by a
// reload answers E_FAIL from every member that needs the group.
#include "KrAcadMenuSupport.h"
#include "KrAcadPopupMenus.h"
#include "KrAcadToolbars.h"

class CKrUIGroup;
class CKrAcadMenuGroups;
class CKrAcadPopupMenus;
class CKrAcadToolbars;

class CKrAcadMenuGroup : public CComObjectRootEx<CComMultiThreadModel>,
                         public IDispatchImpl<IAcadMenuGroup>,
                         public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadMenuGroup)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadMenuGroup)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // Binds the wrapper and its two collections to the group.
    void SetGroup(CKrUIGroup* group);
    CKrUIGroup* GetItem() const { return m_group; }
    void SetParent(CKrAcadMenuGroups* parent, bool = false) { m_parent = parent; }
    void OnUIItemGone(const void* item) override;

    // IAcadMenuGroup
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Type(LONG* type) override;
    HRESULT get_MenuFileName(BSTR* name) override;
    HRESULT get_Menus(IAcadPopupMenus** menus) override;
    HRESULT get_Toolbars(IAcadToolbars** toolbars) override;
    HRESULT Unload() override;
    HRESULT Save(LONG fileType) override;
    HRESULT SaveAs(BSTR fileName, LONG fileType) override;

private:
    CComPtr<CComObject<CKrAcadPopupMenus>> m_menus;
    CComPtr<CComObject<CKrAcadToolbars>> m_toolbars;
    CKrAcadMenuGroups* m_parent = nullptr;
    CKrUIGroup* m_group = nullptr;
};

class CKrAcadMenuGroups : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadMenuGroups>
{
public:
    BEGIN_COM_MAP(CKrAcadMenuGroups)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadMenuGroups)
    END_COM_MAP()

    void FinalRelease();
    // The map holds exactly the wrappers of the loaded groups afterwards.
    void RefreshMap();

    // IAcadMenuGroups
    HRESULT Item(VARIANT index, IAcadMenuGroup** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT Load(BSTR fileName, VARIANT baseMenu, IAcadMenuGroup** group) override;

private:
    HRESULT Wrapper(CKrUIGroup* group, CComObject<CKrAcadMenuGroup>** wrapper);
    CKrAcadWrapperMap<CKrUIGroup, CKrAcadMenuGroup> m_wrappers;
};

// The loaded groups in the UI manager's order, the runtime group left out.
std::vector<CKrUIGroup*> KrAcadLoadedGroups();
