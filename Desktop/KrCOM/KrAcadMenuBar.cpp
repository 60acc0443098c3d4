/*
 * Hands out the workspace's menus to automation clients through wrappers kept in m_wrappers. Item
 * converts the index, finds the menu in the live collection and binds its wrapper before returning
 * it.
 */
#include "KrAcadMenuBar.h"
#include "KrUI.h"

// The menu bar's members run without the frame: they catch nothing.

void CKrAcadMenuBar::FinalRelease()
{
    // The wrappers have to be reached while the map still lists them, so this comes before Clear.
    m_wrappers.ForgetParent();
    m_wrappers.Clear();
}

HRESULT CKrAcadMenuBar::Item(VARIANT index, IAcadPopupMenu** item)
{
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    USHORT position = 0;
    if (!KrAcadTryPosition(index, position)) {
        // KrAcadTryPosition reports only true or false, so the conversion is repeated to get its
        // HRESULT. KrAcadPosition would throw instead, and nothing here catches.
        CComVariant copy;
        const HRESULT hr = VariantCopy(&copy, &index);
        if (FAILED(hr))
            return hr;
        CComVariant coerced;
        return VariantChangeType(&coerced, &copy, 0, VT_UI2);
    }
    CKrUIMenuItemCollection* menus = KrAcadMenuBarMenus();
    // Positions start at 0: with three menus, 2 is the last and 3 gives E_FAIL.
    CKrUIMenuItem* menu = menus && position < menus->GetCount() ? menus->GetAt(position) : nullptr;
    if (!menu)
        return E_FAIL;
    CComObject<CKrAcadPopupMenu>* wrapper = nullptr;
    const HRESULT hr = m_wrappers.Obtain(menu, &wrapper);
    if (FAILED(hr))
        return hr;
    wrapper->SetItem(menu);
    return wrapper->QueryInterface(IAcadPopupMenu::iid(), reinterpret_cast<void**>(item));
}

HRESULT CKrAcadMenuBar::get__NewEnum(IUnknown** enumerator)
{
    return m_wrappers.Enumerate<IAcadPopupMenu>(enumerator);
}

HRESULT CKrAcadMenuBar::get_Count(LONG* count)
{
    if (!count)
        return E_INVALIDARG;
    CKrUIMenuItemCollection* menus = KrAcadMenuBarMenus();
    *count = menus ? LONG(menus->GetCount()) : 0;
    return S_OK;
}

HRESULT CKrAcadMenuBar::get_Application(IDispatch** application)
{
    return KrAcadHandOutApplication(application);
}

HRESULT CKrAcadMenuBar::get_Parent(IDispatch** parent)
{
    return KrAcadHandOutApplication(parent);
}
