#pragma once
// The security parameters object (coclass AcadSecurityParams, creatable by
// clients): eleven properties over the security parameters that the active
// drawing's database keeps. It holds no values of its own: every read
// fetches the whole set from the active drawing, every write stores the
// whole set back with one value changed. Without an active drawing, or
// while its database has no set, every member answers E_FAIL.
//
// The password is write-only: its read answers an empty text, so that no
// client reads back the secret.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrAcadSecurityParams : public CComObjectRootEx<CComMultiThreadModel>,
                              public CComCoClass<CKrAcadSecurityParams, &CLSID_AcadSecurityParams>,
                              public IDispatchImpl<IAcadSecurityParams>
{
public:
    BEGIN_COM_MAP(CKrAcadSecurityParams)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadSecurityParams)
    END_COM_MAP()

    HRESULT put_Action(LONG value) override;
    HRESULT get_Action(LONG* value) override;
    HRESULT put_Password(BSTR value) override;
    HRESULT get_Password(BSTR* value) override;
    HRESULT put_ProviderType(LONG value) override;
    HRESULT get_ProviderType(LONG* value) override;
    HRESULT put_ProviderName(BSTR value) override;
    HRESULT get_ProviderName(BSTR* value) override;
    HRESULT put_Algorithm(LONG value) override;
    HRESULT get_Algorithm(LONG* value) override;
    HRESULT put_KeyLength(LONG value) override;
    HRESULT get_KeyLength(LONG* value) override;
    HRESULT put_Subject(BSTR value) override;
    HRESULT get_Subject(BSTR* value) override;
    HRESULT put_Issuer(BSTR value) override;
    HRESULT get_Issuer(BSTR* value) override;
    HRESULT put_SerialNumber(BSTR value) override;
    HRESULT get_SerialNumber(BSTR* value) override;
    HRESULT put_Comment(BSTR value) override;
    HRESULT get_Comment(BSTR* value) override;
    HRESULT put_TimeServer(BSTR value) override;
    HRESULT get_TimeServer(BSTR* value) override;
};
