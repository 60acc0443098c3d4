#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadDocuments.h"
#include "KrAcadMenuBar.h"
#include "KrAcadMenuGroups.h"
#include "KrAcadPreferences.h"
#include "KrApplication.h"
#include "KrCOMModule.h"
#include "KrComApiFrame.h"
#include "KrComRuntime.h"
#include "KrMessageFilter.h"
#include "KrSystemServices.h"
#include "OdEditor.h"
#include <QMainWindow>

namespace {
CKrAcadApplication* g_application = nullptr;

QMainWindow* mainWindow()
{
    const CKrApplication* application = GetKrApplication();
    return application ? application->GetMainWindow() : nullptr;
}

// A child handed to a client: queried for its interface.
template <class Child, class Itf>
HRESULT handOut(Child* child, Itf** out)
{
    if (!child)
        return E_FAIL;
    return child->QueryInterface(Itf::iid(), reinterpret_cast<void**>(out));
}

// A member that has no work here: E_NOTIMPL without the frame.
HRESULT notImplemented()
{
    return E_NOTIMPL;
}
} // namespace

// TODO(KrCOM): the members answered E_NOTIMPL in the frame below ("not
// yet") get their work with the application's properties and methods.
#define KR_ACAD_NOT_YET(method) KR_COM_API_CALL(method, [] { return E_NOTIMPL; })

CKrAcadApplication::CKrAcadApplication() : m_eventsPoint(DIID__DAcadApplicationEvents, this)
{
    AddConnectionPoint(&m_eventsPoint);
}

CKrAcadApplication::~CKrAcadApplication() = default;

HRESULT CKrAcadApplication::createChildren()
{
    if (CKrAcadApplication* shared = g_application) {
        m_documents = shared->m_documents;
        m_preferences = shared->m_preferences;
        m_menuBar = shared->m_menuBar;
        m_menuGroups = shared->m_menuGroups;
        return S_OK;
    }
    HRESULT hr = KrComNewObject(m_documents);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_preferences);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_menuBar);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_menuGroups);
    return hr;
}

HRESULT CKrAcadApplication::FinalConstruct()
{
    return KR_COM_API_CALL("FinalConstruct", [this]() -> HRESULT {
        const HRESULT hr = createChildren();
        if (FAILED(hr))
            return hr;
        if (!g_application)
            g_application = this;
        if (GetKrSystemServices())
            if (const OdEditorPtr editor = odedEditor()) {
                editor->addReactor(&m_events);
                m_editorReactorAdded = true;
            }
        if (KrComStartedForEmbedding()) {
            CComPtr<CComObject<CKrMessageFilter>> filter;
            const HRESULT made = KrComNewObject(filter);
            if (FAILED(made))
                return made;
            CoRegisterMessageFilter(filter, &m_previousFilter);
            filter->SetPreviousFilter(m_previousFilter);
            m_filterInstalled = true;
        }
        return S_OK;
    });
}

void CKrAcadApplication::FinalRelease()
{
    if (m_editorReactorAdded) {
        if (GetKrSystemServices())
            if (const OdEditorPtr editor = odedEditor())
                editor->removeReactor(&m_events);
        m_editorReactorAdded = false;
    }
    m_documents.Release();
    m_preferences.Release();
    m_menuBar.Release();
    m_menuGroups.Release();
    if (m_filterInstalled) {
        CoRegisterMessageFilter(m_previousFilter, nullptr);
        m_filterInstalled = false;
    }
    if (m_previousFilter) {
        m_previousFilter->Release();
        m_previousFilter = nullptr;
    }
    m_eventsPoint.UnadviseAll();
    if (g_application == this)
        g_application = nullptr;
}

CKrAcadDocuments* CKrAcadApplication::GetDocuments() const
{
    return m_documents;
}

CKrAcadPreferences* CKrAcadApplication::GetPreferences() const
{
    return m_preferences;
}

CKrAcadMenuBar* CKrAcadApplication::GetMenuBar() const
{
    return m_menuBar;
}

CKrAcadMenuGroups* CKrAcadApplication::GetMenuGroups() const
{
    return m_menuGroups;
}

HRESULT CKrAcadApplication::GetHostAppServices(void** ppHostAppServices)
{
    return KR_COM_API_CALL("GetHostAppServices", [&]() -> HRESULT {
        if (!ppHostAppServices)
            return E_INVALIDARG;
        const CKrSystemServices* services = GetKrSystemServices();
        *ppHostAppServices = services ? services->GetHostAppServices() : nullptr;
        return S_OK;
    });
}

// --- IAcadApplication ---------------------------------------------------------------

HRESULT CKrAcadApplication::get_Visible(VARIANT_BOOL* visible)
{
    return KR_COM_API_CALL("get_Visible", [&]() -> HRESULT {
        if (!visible)
            return E_INVALIDARG;
        const QMainWindow* window = mainWindow();
        *visible = window && window->isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadApplication::put_Visible(VARIANT_BOOL visible)
{
    return KR_COM_API_CALL("put_Visible", [&]() -> HRESULT {
        if (QMainWindow* window = mainWindow())
            window->setVisible(visible == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::get_Name(BSTR*)
{
    return KR_ACAD_NOT_YET("get_Name");
}

HRESULT CKrAcadApplication::get_Caption(BSTR*)
{
    return KR_ACAD_NOT_YET("get_Caption");
}

HRESULT CKrAcadApplication::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&]() -> HRESULT {
        if (!application)
            return E_INVALIDARG;
        *application = nullptr;
        CKrAcadApplication* shared = GetAcadApplicationObject();
        if (!shared)
            return E_FAIL;
        return shared->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(application));
    });
}

HRESULT CKrAcadApplication::get_ActiveDocument(IAcadDocument** document)
{
    return KR_COM_API_CALL("get_ActiveDocument", [&]() -> HRESULT {
        if (!document)
            return E_INVALIDARG;
        *document = nullptr;
        if (!m_documents)
            return E_FAIL;
        CKrSystemServices* services = GetKrSystemServices();
        CKrDocument* active = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
        if (!active)
            return S_OK;
        CComObject<CKrAcadDocument>* wrapper = CKrAcadDocuments::GetDocumentWrapper(active);
        if (!wrapper)
            return E_FAIL;
        return wrapper->QueryInterface(IAcadDocument::iid(), reinterpret_cast<void**>(document));
    });
}

HRESULT CKrAcadApplication::put_ActiveDocument(IAcadDocument* document)
{
    return KR_COM_API_CALL("put_ActiveDocument", [&]() -> HRESULT {
        if (!document)
            return E_INVALIDARG;
        CKrSystemServices* services = GetKrSystemServices();
        CKrDocument* found = m_documents ? CKrAcadDocuments::FindDocument(document) : nullptr;
        if (!found || !services)
            return E_FAIL;
        services->GetDocumentManager().SetActiveDocument(found);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::get_FullName(BSTR*)
{
    return KR_ACAD_NOT_YET("get_FullName");
}

HRESULT CKrAcadApplication::get_Height(LONG*)
{
    return KR_ACAD_NOT_YET("get_Height");
}

HRESULT CKrAcadApplication::put_Height(LONG)
{
    return KR_ACAD_NOT_YET("put_Height");
}

HRESULT CKrAcadApplication::get_WindowLeft(LONG*)
{
    return KR_ACAD_NOT_YET("get_WindowLeft");
}

HRESULT CKrAcadApplication::put_WindowLeft(LONG)
{
    return KR_ACAD_NOT_YET("put_WindowLeft");
}

HRESULT CKrAcadApplication::get_Path(BSTR*)
{
    return KR_ACAD_NOT_YET("get_Path");
}

HRESULT CKrAcadApplication::get_LocaleId(LONG*)
{
    return KR_ACAD_NOT_YET("get_LocaleId");
}

HRESULT CKrAcadApplication::get_WindowTop(LONG*)
{
    return KR_ACAD_NOT_YET("get_WindowTop");
}

HRESULT CKrAcadApplication::put_WindowTop(LONG)
{
    return KR_ACAD_NOT_YET("put_WindowTop");
}

HRESULT CKrAcadApplication::get_Version(BSTR*)
{
    return KR_ACAD_NOT_YET("get_Version");
}

HRESULT CKrAcadApplication::get_Width(LONG*)
{
    return KR_ACAD_NOT_YET("get_Width");
}

HRESULT CKrAcadApplication::put_Width(LONG)
{
    return KR_ACAD_NOT_YET("put_Width");
}

HRESULT CKrAcadApplication::get_Preferences(IAcadPreferences** preferences)
{
    return KR_COM_API_CALL("get_Preferences", [&]() -> HRESULT {
        if (!preferences)
            return E_INVALIDARG;
        *preferences = nullptr;
        if (!m_preferences) {
            const HRESULT hr = KrComNewObject(m_preferences);
            if (FAILED(hr))
                return hr;
        }
        return handOut(GetPreferences(), preferences);
    });
}

HRESULT CKrAcadApplication::get_StatusId(IDispatch*, VARIANT_BOOL*)
{
    return KR_ACAD_NOT_YET("get_StatusId");
}

HRESULT CKrAcadApplication::ListArx(VARIANT*)
{
    return KR_ACAD_NOT_YET("ListArx");
}

HRESULT CKrAcadApplication::LoadArx(BSTR)
{
    return KR_ACAD_NOT_YET("LoadArx");
}

HRESULT CKrAcadApplication::GetInterfaceObject(BSTR, IDispatch** object)
{
    // No frame. TODO(KrCOM): the creation of other automation classes.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return E_NOTIMPL;
}

HRESULT CKrAcadApplication::UnloadArx(BSTR)
{
    return KR_ACAD_NOT_YET("UnloadArx");
}

HRESULT CKrAcadApplication::Update()
{
    return KR_ACAD_NOT_YET("Update");
}

HRESULT CKrAcadApplication::Quit()
{
    return KR_ACAD_NOT_YET("Quit");
}

HRESULT CKrAcadApplication::Zoom(LONG, VARIANT)
{
    return KR_COM_API_CALL("Zoom", [] { return E_NOTIMPL; });
}

HRESULT CKrAcadApplication::get_VBE(IDispatch**)
{
    return notImplemented();
}

HRESULT CKrAcadApplication::get_MenuGroups(IAcadMenuGroups** menuGroups)
{
    return KR_COM_API_CALL("get_MenuGroups", [&]() -> HRESULT {
        if (!menuGroups)
            return E_INVALIDARG;
        *menuGroups = nullptr;
        if (!m_menuGroups) {
            const HRESULT hr = KrComNewObject(m_menuGroups);
            if (FAILED(hr))
                return hr;
        }
        return handOut(GetMenuGroups(), menuGroups);
    });
}

HRESULT CKrAcadApplication::get_MenuBar(IAcadMenuBar** menuBar)
{
    return KR_COM_API_CALL("get_MenuBar", [&]() -> HRESULT {
        if (!menuBar)
            return E_INVALIDARG;
        *menuBar = nullptr;
        if (!m_menuBar) {
            const HRESULT hr = KrComNewObject(m_menuBar);
            if (FAILED(hr))
                return hr;
        }
        return handOut(GetMenuBar(), menuBar);
    });
}

HRESULT CKrAcadApplication::LoadDVB(BSTR)
{
    return notImplemented();
}

HRESULT CKrAcadApplication::UnloadDVB(BSTR)
{
    return notImplemented();
}

HRESULT CKrAcadApplication::get_Documents(IAcadDocuments** documents)
{
    return KR_COM_API_CALL("get_Documents", [&]() -> HRESULT {
        if (!documents)
            return E_INVALIDARG;
        *documents = nullptr;
        return handOut(GetDocuments(), documents);
    });
}

HRESULT CKrAcadApplication::Eval(BSTR)
{
    return KR_COM_API_CALL("Eval", [] { return E_NOTIMPL; });
}

HRESULT CKrAcadApplication::get_WindowState(LONG*)
{
    return KR_ACAD_NOT_YET("get_WindowState");
}

HRESULT CKrAcadApplication::put_WindowState(LONG)
{
    return KR_ACAD_NOT_YET("put_WindowState");
}

HRESULT CKrAcadApplication::RunMacro(BSTR)
{
    return KR_COM_API_CALL("RunMacro", [] { return E_NOTIMPL; });
}

HRESULT CKrAcadApplication::ZoomExtents()
{
    return KR_ACAD_NOT_YET("ZoomExtents");
}

HRESULT CKrAcadApplication::ZoomAll()
{
    return KR_ACAD_NOT_YET("ZoomAll");
}

HRESULT CKrAcadApplication::ZoomCenter(VARIANT, double)
{
    return KR_ACAD_NOT_YET("ZoomCenter");
}

HRESULT CKrAcadApplication::ZoomScaled(double, LONG)
{
    return KR_ACAD_NOT_YET("ZoomScaled");
}

HRESULT CKrAcadApplication::ZoomWindow(VARIANT, VARIANT)
{
    return KR_ACAD_NOT_YET("ZoomWindow");
}

HRESULT CKrAcadApplication::ZoomPickWindow()
{
    return KR_ACAD_NOT_YET("ZoomPickWindow");
}

HRESULT CKrAcadApplication::GetAcadState(IAcadState**)
{
    return KR_ACAD_NOT_YET("GetAcadState");
}

HRESULT CKrAcadApplication::ZoomPrevious()
{
    return KR_ACAD_NOT_YET("ZoomPrevious");
}

HRESULT CKrAcadApplication::get_HWND(LONG*)
{
    return KR_ACAD_NOT_YET("get_HWND");
}

HRESULT CKrAcadApplication::ListDrx(VARIANT*)
{
    return KR_ACAD_NOT_YET("ListDrx");
}

HRESULT CKrAcadApplication::SetShadeMode(LONG)
{
    return KR_ACAD_NOT_YET("SetShadeMode");
}

// --- the process-wide object -------------------------------------------------------

HRESULT CreateApplicationObject(CComObject<CKrAcadApplication>** application)
{
    return CComObject<CKrAcadApplication>::CreateInstance(application);
}

CKrAcadApplication* GetAcadApplicationObject()
{
    return g_application;
}
