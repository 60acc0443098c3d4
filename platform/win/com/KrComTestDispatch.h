#pragma once
// For tests of automation code: an object that answers IDispatch and
// nothing more (an application, an object to register or to hand over).
#include "KrComAtl.h"

class KrComTestDispatch : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch
{
public:
    BEGIN_COM_MAP(KrComTestDispatch)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // A new one (null when none can be made).
    static CComPtr<IDispatch> Make()
    {
        CComPtr<CComObject<KrComTestDispatch>> made;
        KrComNewObject(made);
        return CComPtr<IDispatch>(made.p);
    }
};
