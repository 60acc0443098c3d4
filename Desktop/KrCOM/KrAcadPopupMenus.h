#pragma once
// The popup menus of a menu group as automation objects: the group's
// collection of menus (its menus, then its context menus), one popup menu
// (a menu, a context menu or a sub-menu) and one entry of a popup menu.
//
// Each is a wrapper over a menu item of the UI model. What the objects make
// are runtime items, never saved; the runtime menus a collection made leave
// the model with the collection. A wrapper whose item the model deleted
// answers E_FAIL from every member that needs it.
#include "KrAcadUIWrappers.h"

class CKrUIGroup;
class CKrUIMenuItem;
class CKrAcadPopupMenu;

class CKrAcadPopupMenuItem : public CComObjectRootEx<CComMultiThreadModel>,
                             public CKrAcadEntryWrapper<IAcadPopupMenuItem, CKrUIMenuItem, IAcadPopupMenu>
{
public:
    BEGIN_COM_MAP(CKrAcadPopupMenuItem)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPopupMenuItem)
    END_COM_MAP()

    void FinalRelease();

    // IAcadPopupMenuItem
    HRESULT get_Label(BSTR* label) override;
    HRESULT put_Label(BSTR label) override;
    HRESULT get_Enable(VARIANT_BOOL* enable) override;
    HRESULT put_Enable(VARIANT_BOOL enable) override;
    HRESULT get_Check(VARIANT_BOOL* check) override;
    HRESULT put_Check(VARIANT_BOOL check) override;
    HRESULT get_Type(LONG* type) override;
    HRESULT get_SubMenu(IDispatch** menu) override;
    HRESULT get_Caption(BSTR* caption) override;
    HRESULT get_EndSubMenuLevel(LONG* level) override;
    HRESULT put_EndSubMenuLevel(LONG level) override;

private:
    CComPtr<CComObject<CKrAcadPopupMenu>> m_subMenu;
};

class CKrAcadPopupMenu
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CKrAcadContainerWrapper<IAcadPopupMenu, CKrUIMenuItem, CKrAcadPopupMenuItem, IAcadPopupMenuItem>
{
public:
    BEGIN_COM_MAP(CKrAcadPopupMenu)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPopupMenu)
    END_COM_MAP()

    using CKrAcadContainerWrapper::FinalRelease;

    // IAcadPopupMenu
    HRESULT get_NameNoMnemonic(BSTR* name) override;
    HRESULT get_ShortcutMenu(VARIANT_BOOL* shortcut) override;
    HRESULT get_OnMenuBar(VARIANT_BOOL* onMenuBar) override;
    HRESULT AddMenuItem(VARIANT index, BSTR label, BSTR macro, IAcadPopupMenuItem** item) override;
    HRESULT AddSubMenu(VARIANT index, BSTR label, IDispatch** menu) override;
    HRESULT AddSeparator(VARIANT index, IAcadPopupMenuItem** item) override;
    HRESULT InsertInMenuBar(VARIANT index) override;
    HRESULT RemoveFromMenuBar() override;
};

class CKrAcadPopupMenus : public CComObjectRootEx<CComMultiThreadModel>,
                          public CKrAcadGroupCollection<IAcadPopupMenus>
{
public:
    BEGIN_COM_MAP(CKrAcadPopupMenus)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPopupMenus)
    END_COM_MAP()

    void FinalRelease();
    // Enters a wrapper for every menu and context menu of the group.
    void RefreshMap();
    // The menu of the group by its exact label: its menus first, then its
    // context menus; null when none has it.
    CKrUIMenuItem* FindMenu(const QString& label) const;

    // IAcadPopupMenus
    HRESULT Item(VARIANT index, IAcadPopupMenu** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT Add(BSTR name, IAcadPopupMenu** menu) override;
    HRESULT InsertMenuInMenuBar(BSTR name, VARIANT index) override;
    HRESULT RemoveMenuFromMenuBar(VARIANT index) override;

private:
    HRESULT Wrapper(CKrUIMenuItem* menu, CComObject<CKrAcadPopupMenu>** wrapper);
    CKrAcadWrapperMap<CKrUIMenuItem, CKrAcadPopupMenu> m_wrappers;
};
