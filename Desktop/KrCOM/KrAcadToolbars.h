#pragma once
// The toolbars of a menu group as automation objects: the group's
// collection of toolbars, one toolbar and one entry of a toolbar (a
// button, a separator, a control or a flyout).
//
// Each is a wrapper over a toolbar item of the UI model. The model side
// (names, ids, buttons, macros, images) changes in the model only; the live
// side (shown, docked, floating, where and how large) acts on the toolbar's
// widget in the main window, which exists once the toolbar was shown: until
// then, or without main window, the live members answer E_FAIL. What the
// objects make are runtime items, never saved; the runtime toolbars a
// collection made leave the model with the collection.
#include "KrAcadMenuSupport.h"

class CKrToolBar;
class CKrUIGroup;
class CKrUIToolbarItem;
class CKrAcadMenuGroup;
class CKrAcadToolbar;

class CKrAcadToolbarItem : public CComObjectRootEx<CComMultiThreadModel>,
                           public IDispatchImpl<IAcadToolbarItem>,
                           public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadToolbarItem)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadToolbarItem)
    END_COM_MAP()

    void FinalRelease();
    void SetItem(CKrUIToolbarItem* item) { KrAcadRebind(m_item, item, this); }
    CKrUIToolbarItem* GetItem() const { return m_item; }
    // The toolbar that holds the entry (held: a reference is kept).
    void SetParent(CKrAcadToolbar* parent, bool hold);
    void OnUIItemGone(const void* item) override;

    // IAcadToolbarItem
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_TagString(BSTR* tag) override;
    HRESULT put_TagString(BSTR tag) override;
    HRESULT get_Type(LONG* type) override;
    HRESULT get_Flyout(IDispatch** toolbar) override;
    HRESULT get_Macro(BSTR* macro) override;
    HRESULT put_Macro(BSTR macro) override;
    HRESULT get_Index(LONG* index) override;
    HRESULT get_HelpString(BSTR* help) override;
    HRESULT put_HelpString(BSTR help) override;
    HRESULT GetBitmaps(BSTR* smallIcon, BSTR* largeIcon) override;
    HRESULT SetBitmaps(BSTR smallIcon, BSTR largeIcon) override;
    HRESULT AttachToolbarToFlyout(BSTR groupName, BSTR toolbarName) override;
    HRESULT Delete() override;

private:
    CKrUIToolbarItem& Bound() const;
    CKrAcadParentLink m_parent;
    CKrUIToolbarItem* m_item = nullptr;
};

class CKrAcadToolbar : public CComObjectRootEx<CComMultiThreadModel>,
                       public IDispatchImpl<IAcadToolbar>,
                       public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadToolbar)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadToolbar)
    END_COM_MAP()

    void FinalRelease();
    void SetItem(CKrUIToolbarItem* item) { KrAcadRebind(m_item, item, this); }
    CKrUIToolbarItem* GetItem() const { return m_item; }
    // The toolbar collection that handed it out (held: a reference is
    // kept).
    void SetParent(IDispatch* parent, bool hold) { m_parent.Set(parent, hold); }
    void OnUIItemGone(const void* item) override;

    // IAcadToolbar
    HRESULT Item(VARIANT index, IAcadToolbarItem** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Visible(VARIANT_BOOL* visible) override;
    HRESULT put_Visible(VARIANT_BOOL visible) override;
    HRESULT get_DockStatus(LONG* status) override;
    HRESULT get_LargeButtons(VARIANT_BOOL* large) override;
    HRESULT get_left(LONG* left) override;
    HRESULT put_left(LONG left) override;
    HRESULT get_top(LONG* top) override;
    HRESULT put_top(LONG top) override;
    HRESULT get_Width(LONG* width) override;
    HRESULT get_Height(LONG* height) override;
    HRESULT get_FloatingRows(LONG* rows) override;
    HRESULT put_FloatingRows(LONG rows) override;
    HRESULT get_HelpString(BSTR* help) override;
    HRESULT put_HelpString(BSTR help) override;
    HRESULT AddToolbarButton(VARIANT index, BSTR name, BSTR help, BSTR macro, VARIANT flyout,
                             IAcadToolbarItem** item) override;
    HRESULT AddSeparator(VARIANT index, IAcadToolbarItem** item) override;
    HRESULT Dock(LONG side) override;
    HRESULT Float(LONG top, LONG left, LONG rows) override;
    HRESULT Delete() override;
    HRESULT get_TagString(BSTR* tag) override;

private:
    CKrUIToolbarItem& Bound() const;
    // The live toolbar of the item in the main window; throws KrComError
    // E_FAIL without one.
    CKrToolBar& Live() const;
    HRESULT HandOutEntry(CKrUIToolbarItem* item, IAcadToolbarItem** result);
    CKrAcadParentLink m_parent;
    CKrAcadWrapperMap<CKrUIToolbarItem, CKrAcadToolbarItem> m_entries;
    CKrUIToolbarItem* m_item = nullptr;
};

class CKrAcadToolbars : public CComObjectRootEx<CComMultiThreadModel>,
                        public IDispatchImpl<IAcadToolbars>,
                        public CKrAcadUIBound
{
public:
    BEGIN_COM_MAP(CKrAcadToolbars)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadToolbars)
    END_COM_MAP()

    void FinalRelease();
    void SetGroup(CKrUIGroup* group) { KrAcadRebind(m_group, group, this); }
    CKrUIGroup* GetItem() const { return m_group; }
    void SetParent(CKrAcadMenuGroup* parent) { m_parent = parent; }
    void OnUIItemGone(const void* item) override;

    // IAcadToolbars
    HRESULT Item(VARIANT index, IAcadToolbar** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;
    HRESULT get_LargeButtons(VARIANT_BOOL* large) override;
    HRESULT put_LargeButtons(VARIANT_BOOL large) override;
    HRESULT Add(BSTR name, IAcadToolbar** toolbar) override;

private:
    CKrUIGroup& Bound() const;
    CKrAcadMenuGroup* m_parent = nullptr;
    CKrUIGroup* m_group = nullptr;
    CKrAcadWrapperMap<CKrUIToolbarItem, CKrAcadToolbar> m_wrappers;
};
