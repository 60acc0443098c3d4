#pragma once
// The application's menu bar (a child of the application object, shared by
// all its instances): the menus of the current workspace's menu bar as
// popup menus. Its members run without the automation frame.
#include "KrAcadMenuSupport.h"
#include "KrAcadPopupMenus.h"

class CKrUIMenuItem;
class CKrAcadPopupMenu;

class CKrAcadMenuBar : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadMenuBar>
{
public:
    BEGIN_COM_MAP(CKrAcadMenuBar)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadMenuBar)
    END_COM_MAP()

    void FinalRelease();

    // IAcadMenuBar
    HRESULT Item(VARIANT index, IAcadPopupMenu** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Parent(IDispatch** parent) override;

private:
    CKrAcadWrapperMap<CKrUIMenuItem, CKrAcadPopupMenu> m_wrappers;
};
