#pragma once
// The layer state manager (coclass AcadLayerStateManager, creatable by
// clients): saves, restores, renames, deletes, imports and exports the
// named layer states of the drawing database given with SetDatabase.
//
// The manager holds its database by reference and notices when the
// drawing it came from closes: every member but SetDatabase then answers
// E_FAIL, as before SetDatabase. Results of the layer-state store come
// back as HRESULTs: S_OK, E_INVALIDARG for a name it does not know or
// takes, E_FAIL otherwise. Export appends ".las" only to a name without it
// and writes through a temporary file, so that a failed write leaves an
// earlier file as it was.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "OdDbDatabase.h"

class CKrAcadLayerStateManager : public CComObjectRootEx<CComMultiThreadModel>,
                                 public CComCoClass<CKrAcadLayerStateManager, &CLSID_AcadLayerStateManager>,
                                 public IDispatchImpl<IAcadLayerStateManager>
{
public:
    BEGIN_COM_MAP(CKrAcadLayerStateManager)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadLayerStateManager)
    END_COM_MAP()

    HRESULT SetDatabase(IAcadDatabase* database) override;
    HRESULT put_Mask(BSTR name, LONG mask) override;
    HRESULT get_Mask(BSTR name, LONG* mask) override;
    HRESULT Save(BSTR name, LONG mask) override;
    HRESULT Restore(BSTR name) override;
    HRESULT Delete(BSTR name) override;
    HRESULT Rename(BSTR name, BSTR newName) override;
    HRESULT Import(BSTR fileName) override;
    HRESULT Export(BSTR name, BSTR fileName) override;

private:
    // The working database; null before SetDatabase and once the drawing
    // it came from has closed.
    OdDbDatabase* database();

    OdDbDatabasePtr m_database;
    bool m_ofDocument = false; // the database was an open drawing's
};
