/*
 * Keeps one COM error object per thread and carries failures between that object, C++ exceptions
 * and HRESULTs. A thread-local slot owns one reference to the current object, and SetErrorInfo and
 * GetErrorInfo move references in and out of it. KrComReportError builds an object, fills it and
 * puts it in the slot. KrComCurrentExceptionResult does the same with the object a caught
 * KrComError carries, so a caller that sees only the HRESULT can still fetch the description.
 */
#include "KrComError.h"
#include "KrComAtl.h"
#include "KrComGuid.h"
#include "KrComVariant.h"
#include <new>

namespace {
// The error object of CreateErrorInfo: both faces on one object.
class ErrorInfoObject : public CComObjectRootEx<CComMultiThreadModel>, public IErrorInfo, public ICreateErrorInfo
{
public:
    BEGIN_COM_MAP(ErrorInfoObject)
    COM_INTERFACE_ENTRY(IErrorInfo)
    COM_INTERFACE_ENTRY(ICreateErrorInfo)
    END_COM_MAP()

    HRESULT GetGUID(GUID* pGUID) override
    {
        if (!pGUID)
            return E_INVALIDARG;
        *pGUID = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return copyOut(m_source, out); }
    HRESULT GetDescription(BSTR* out) override { return copyOut(m_description, out); }
    HRESULT GetHelpFile(BSTR* out) override { return copyOut(m_helpFile, out); }
    HRESULT GetHelpContext(DWORD* out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = m_helpContext;
        return S_OK;
    }
    HRESULT SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR text) override { return store(m_source, text); }
    HRESULT SetDescription(LPOLESTR text) override { return store(m_description, text); }
    HRESULT SetHelpFile(LPOLESTR text) override { return store(m_helpFile, text); }
    HRESULT SetHelpContext(DWORD context) override
    {
        m_helpContext = context;
        return S_OK;
    }

private:
    // Each call makes a new BSTR that the caller must free; a null one from the conversion is
    // reported as E_OUTOFMEMORY.
    static HRESULT copyOut(const QString& text, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = KrBstrFromQString(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // The conversion allocates and may throw, so it runs inside KrComCatch and the COM setter
    // answers an HRESULT instead.
    static HRESULT store(QString& field, LPOLESTR text)
    {
        return KrComCatch([&] {
            field = KrQStringFromOleStr(text);
            return S_OK;
        });
    }

    GUID m_guid = GUID_NULL;
    QString m_source;
    QString m_description;
    QString m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's error object; released when the thread ends.
struct ThreadErrorInfo
{
    IErrorInfo* info = nullptr;
    ~ThreadErrorInfo()
    {
        if (info)
            info->Release();
    }
};
thread_local ThreadErrorInfo t_errorInfo;
} // namespace

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    // The new reference is taken before the old one is dropped: setting the object already in the
    // slot takes its count from 1 to 2 and back to 1, where the reverse order would destroy it.
    if (perrinfo)
        perrinfo->AddRef();
    IErrorInfo* old = t_errorInfo.info;
    t_errorInfo.info = perrinfo;
    if (old)
        old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = t_errorInfo.info;
    // The slot's own reference passes to the caller, hence no AddRef; a second call in a row finds
    // null and answers S_FALSE.
    t_errorInfo.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = nullptr;
    CComPtr<CComObject<ErrorInfoObject>> object;
    const HRESULT hr = KrComNewObject(object);
    if (SUCCEEDED(hr))
        *pperrinfo = object.Detach();
    return hr;
}

HRESULT KrComReportError(HRESULT hr, const QString& description, REFIID iid, const QString& source)
{
    CComPtr<ICreateErrorInfo> create;
    // A failure while building the report still answers the caller's hr, and the thread's earlier
    // error object stays in place.
    if (FAILED(CreateErrorInfo(&create)))
        return hr;
    CComBSTR text;
    CComBSTR from;
    const HRESULT filled = KrComCatch([&] {
        text = CComBSTR(description);
        from = CComBSTR(source);
        return S_OK;
    });
    if (FAILED(filled))
        return hr;
    create->SetGUID(iid);
    create->SetDescription(text);
    create->SetSource(from);
    // Filling goes through ICreateErrorInfo, but the slot holds IErrorInfo, so the same object is
    // queried for its other interface. SetErrorInfo adds its own reference; the local pointers
    // drop theirs on return.
    CComQIPtr<IErrorInfo> info(create);
    SetErrorInfo(0, info);
    return hr;
}

QString KrComPeekErrorDescription()
{
    if (!t_errorInfo.info)
        return QString();
    BSTR text = nullptr;
    // The result is not checked: text starts null, and SysFreeString accepts null.
    t_errorInfo.info->GetDescription(&text);
    const QString description = KrQStringFromBstr(text);
    SysFreeString(text);
    return description;
}

KrComError::KrComError(HRESULT hr, IErrorInfo* errorInfo) : m_hr(hr), m_errorInfo(errorInfo)
{
    if (m_errorInfo)
        m_errorInfo->AddRef();
}

KrComError::KrComError(const KrComError& other) : KrComError(other.m_hr, other.m_errorInfo) {}

KrComError& KrComError::operator=(const KrComError& other)
{
    if (this != &other) {
        // Two errors may share one error object, so its count is raised before this error's
        // reference is released.
        if (other.m_errorInfo)
            other.m_errorInfo->AddRef();
        if (m_errorInfo)
            m_errorInfo->Release();
        m_hr = other.m_hr;
        m_errorInfo = other.m_errorInfo;
    }
    return *this;
}

KrComError::~KrComError()
{
    if (m_errorInfo)
        m_errorInfo->Release();
}

IErrorInfo* KrComError::ErrorInfo() const
{
    if (m_errorInfo)
        m_errorInfo->AddRef();
    return m_errorInfo;
}

QString KrComError::Description() const
{
    if (!m_errorInfo)
        return QString();
    BSTR text = nullptr;
    m_errorInfo->GetDescription(&text);
    const QString description = KrQStringFromBstr(text);
    SysFreeString(text);
    return description;
}

void KrComIssueError(HRESULT hr)
{
    throw KrComError(hr);
}

void AtlThrow(HRESULT hr)
{
    throw CAtlException(hr);
}

HRESULT KrComCurrentExceptionResult()
{
    // Rethrowing lets the catch clauses below sort the current exception by type. With no
    // exception in flight, throw ends the program through std::terminate.
    try {
        throw;
    } catch (const CAtlException& e) {
        return e.hr();
    } catch (const KrComError& e) {
        // ErrorInfo() and SetErrorInfo each add a reference, so the first is released here. An
        // error without an object leaves the thread's slot as it was.
        if (IErrorInfo* info = e.ErrorInfo()) {
            SetErrorInfo(0, info);
            info->Release();
        }
        return e.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
