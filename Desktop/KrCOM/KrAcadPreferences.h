#pragma once
// The application's preferences object (a child of the application object,
// shared by all its instances).
// TODO(KrCOM): a skeleton that answers IDispatch; the nine tab objects and
// their properties come with the preferences object.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrAcadPreferences : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadPreferences>
{
public:
    BEGIN_COM_MAP(CKrAcadPreferences)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPreferences)
    END_COM_MAP()
};
