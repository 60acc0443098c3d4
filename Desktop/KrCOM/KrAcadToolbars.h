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
#include "KrAcadUIWrappers.h"

class CKrToolBar;
class CKrUIGroup;
class CKrUIToolbarItem;

class CKrAcadToolbarItem : public CComObjectRootEx<CComMultiThreadModel>,
                           public CKrAcadEntryWrapper<IAcadToolbarItem, CKrUIToolbarItem, IAcadToolbar>
{
public:
    BEGIN_COM_MAP(CKrAcadToolbarItem)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadToolbarItem)
    END_COM_MAP()

    using CKrAcadEntryWrapper::FinalRelease;

    // IAcadToolbarItem
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Type(LONG* type) override;
    HRESULT get_Flyout(IDispatch** toolbar) override;
    HRESULT GetBitmaps(BSTR* smallIcon, BSTR* largeIcon) override;
    HRESULT SetBitmaps(BSTR smallIcon, BSTR largeIcon) override;
    HRESULT AttachToolbarToFlyout(BSTR groupName, BSTR toolbarName) override;
};

class CKrAcadToolbar
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CKrAcadContainerWrapper<IAcadToolbar, CKrUIToolbarItem, CKrAcadToolbarItem, IAcadToolbarItem>
{
public:
    BEGIN_COM_MAP(CKrAcadToolbar)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadToolbar)
    END_COM_MAP()

    using CKrAcadContainerWrapper::FinalRelease;

    // IAcadToolbar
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

private:
    // The live toolbar of the item in the main window; throws KrComError
    // E_FAIL without one.
    CKrToolBar& Live() const;
};

class CKrAcadToolbars : public CComObjectRootEx<CComMultiThreadModel>,
                        public CKrAcadGroupCollection<IAcadToolbars>
{
public:
    BEGIN_COM_MAP(CKrAcadToolbars)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadToolbars)
    END_COM_MAP()

    void FinalRelease();

    // IAcadToolbars
    HRESULT Item(VARIANT index, IAcadToolbar** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_LargeButtons(VARIANT_BOOL* large) override;
    HRESULT put_LargeButtons(VARIANT_BOOL large) override;
    HRESULT Add(BSTR name, IAcadToolbar** toolbar) override;

private:
    CKrAcadWrapperMap<CKrUIToolbarItem, CKrAcadToolbar> m_wrappers;
};
