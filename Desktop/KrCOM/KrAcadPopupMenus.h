#pragma once
// The popup menus of a menu group as automation objects: the group's
// collection of menus (its menus, then its context menus), one popup menu
// (a menu, a context menu or a sub-menu) and one entry of a popup menu.
//
// Each is a wrapper over a menu item of the UI model. What the objects make
// are runtime items, never saved; the runtime menus a collection made leave
// the model with the collection. A wrapper whose item the model deleted
// answers E_FAIL from every member that needs it.
#include "KrAcadMenuSupport.h"

class CKrUIGroup;
class CKrUIMenuItem;
class CKrAcadMenuGroup;
class CKrAcadPopupMenu;

class CKrAcadPopupMenuItem : public CComObjectRootEx<CComMultiThreadModel>,
                             public IDispatchImpl<IAcadPopupMenuItem>,
                             public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadPopupMenuItem)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPopupMenuItem)
    END_COM_MAP()

    void FinalRelease();
    void SetItem(CKrUIMenuItem* item) { KrAcadRebind(m_item, item, this); }
    CKrUIMenuItem* GetItem() const { return m_item; }
    // The popup menu that holds the entry (held: a reference is kept).
    void SetParent(CKrAcadPopupMenu* parent, bool hold);
    void OnUIItemGone(const void* item) override;

    // IAcadPopupMenuItem
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT get_Label(BSTR* label) override;
    HRESULT put_Label(BSTR label) override;
    HRESULT get_TagString(BSTR* tag) override;
    HRESULT put_TagString(BSTR tag) override;
    HRESULT get_Enable(VARIANT_BOOL* enable) override;
    HRESULT put_Enable(VARIANT_BOOL enable) override;
    HRESULT get_Check(VARIANT_BOOL* check) override;
    HRESULT put_Check(VARIANT_BOOL check) override;
    HRESULT get_Type(LONG* type) override;
    HRESULT get_SubMenu(IDispatch** menu) override;
    HRESULT get_Macro(BSTR* macro) override;
    HRESULT put_Macro(BSTR macro) override;
    HRESULT get_Index(LONG* index) override;
    HRESULT get_Caption(BSTR* caption) override;
    HRESULT get_HelpString(BSTR* help) override;
    HRESULT put_HelpString(BSTR help) override;
    HRESULT Delete() override;
    HRESULT get_EndSubMenuLevel(LONG* level) override;
    HRESULT put_EndSubMenuLevel(LONG level) override;

private:
    CKrUIMenuItem& Bound() const;
    CKrAcadParentLink m_parent;
    CKrUIMenuItem* m_item = nullptr;
    CComPtr<CComObject<CKrAcadPopupMenu>> m_subMenu;
};

class CKrAcadPopupMenu : public CComObjectRootEx<CComMultiThreadModel>,
                         public IDispatchImpl<IAcadPopupMenu>,
                         public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadPopupMenu)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPopupMenu)
    END_COM_MAP()

    void FinalRelease();
    void SetItem(CKrUIMenuItem* item) { KrAcadRebind(m_item, item, this); }
    CKrUIMenuItem* GetItem() const { return m_item; }
    // The collection or popup menu that handed it out (held: a reference is
    // kept); null: none.
    void SetParent(IDispatch* parent, bool hold) { m_parent.Set(parent, hold); }
    void OnUIItemGone(const void* item) override;

    // IAcadPopupMenu
    HRESULT Item(VARIANT index, IAcadPopupMenuItem** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_NameNoMnemonic(BSTR* name) override;
    HRESULT get_ShortcutMenu(VARIANT_BOOL* shortcut) override;
    HRESULT get_OnMenuBar(VARIANT_BOOL* onMenuBar) override;
    HRESULT AddMenuItem(VARIANT index, BSTR label, BSTR macro, IAcadPopupMenuItem** item) override;
    HRESULT AddSubMenu(VARIANT index, BSTR label, IDispatch** menu) override;
    HRESULT AddSeparator(VARIANT index, IAcadPopupMenuItem** item) override;
    HRESULT InsertInMenuBar(VARIANT index) override;
    HRESULT RemoveFromMenuBar() override;
    HRESULT get_TagString(BSTR* tag) override;

private:
    CKrUIMenuItem& Bound() const;
    // A new item wrapper of this menu for the item, queried into the result.
    HRESULT HandOutEntry(CKrUIMenuItem* item, IAcadPopupMenuItem** result);
    CKrAcadParentLink m_parent;
    CKrAcadWrapperMap<CKrUIMenuItem, CKrAcadPopupMenuItem> m_entries;
    CKrUIMenuItem* m_item = nullptr;
};

class CKrAcadPopupMenus : public CComObjectRootEx<CComMultiThreadModel>,
                          public IDispatchImpl<IAcadPopupMenus>,
                          public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadPopupMenus)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPopupMenus)
    END_COM_MAP()

    void FinalRelease();
    void SetGroup(CKrUIGroup* group) { KrAcadRebind(m_group, group, this); }
    CKrUIGroup* GetItem() const { return m_group; }
    void SetParent(CKrAcadMenuGroup* parent) { m_parent = parent; }
    void OnUIItemGone(const void* item) override;
    // Enters a wrapper for every menu and context menu of the group.
    void RefreshMap();
    // The menu of the group by its exact label: its menus first, then its
    // context menus; null when none has it.
    CKrUIMenuItem* FindMenu(const QString& label) const;

    // IAcadPopupMenus
    HRESULT Item(VARIANT index, IAcadPopupMenu** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT Add(BSTR name, IAcadPopupMenu** menu) override;
    HRESULT InsertMenuInMenuBar(BSTR name, VARIANT index) override;
    HRESULT RemoveMenuFromMenuBar(VARIANT index) override;

private:
    CKrUIGroup& Bound() const;
    HRESULT Wrapper(CKrUIMenuItem* menu, CComObject<CKrAcadPopupMenu>** wrapper);
    CKrAcadMenuGroup* m_parent = nullptr;
    CKrUIGroup* m_group = nullptr;
    CKrAcadWrapperMap<CKrUIMenuItem, CKrAcadPopupMenu> m_wrappers;
};
