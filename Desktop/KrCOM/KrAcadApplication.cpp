/*
 * Answers COM automation clients on behalf of the whole program: they read and move the main
 * window, reach the active drawing and the child collections, load and unload add-ins, create
 * objects by name and zoom. Methods with work to do run as a lambda inside a named call frame and
 * report through an HRESULT. The first object to finish creating its children registers itself in
 * g_application, and later objects share its children instead of making their own. Zoom methods go
 * through WithActiveView, which finds the active document and view first and runs the zoom body
 * only when both exist. FinalRelease undoes what FinalConstruct set up, so the two must be changed
 * together.
 */
#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadDocuments.h"
#include "KrAcadMenuBar.h"
#include "KrAcadMenuGroups.h"
#include "KrAcadLayerStateManager.h"
#include "KrAcadPreferences.h"
#include "KrAcadSecurityParams.h"
#include "KrAcadState.h"
#include "KrApplication.h"
#include "KrApplications.h"
#include "KrAutomationWindows.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrUserIO.h"
#include "KrUtils.h"
#include "KrView.h"
#include "KrAutomationConversions.h"
#include "KrKitExtensions.h"
#include "KrInputPointManager.h"
#include "KrRectTracker.h"
#include "OdGsView.h"
#include "OdRxProtocolExtension.h"
#include "OdOxAutomation.h"
#include "OdRxDynamicLinker.h"
#include <QCoreApplication>
#include <QFileInfo>
#include "KrCOMModule.h"
#include "KrComApiFrame.h"
#include "KrComRuntime.h"
#include "KrMessageFilter.h"
#include "KrSystemServices.h"
#include "OdEditor.h"
#include <QMainWindow>
#include <gsl/gsl>

namespace {
// The registered object, held without a reference of its own: FinalConstruct sets it when it is
// null and FinalRelease clears it when that same object goes. Taking a reference here would keep
// the object alive for good, and FinalRelease would not run.
CKrAcadApplication* g_application = nullptr;

// Null without an application or without its window. Each caller decides what that means: most
// report E_FAIL, while get_Visible answers false and put_Visible does nothing.
QMainWindow* mainWindow()
{
    const CKrApplication* application = GetKrApplication();
    return application ? application->GetMainWindow() : nullptr;
}

// One value of the main window's rectangle (E_FAIL without a window).
HRESULT readWindowRect(LONG* value, int (QRect::*part)() const)
{
    // The client's pointer is tested before the window, so a null pointer gives E_INVALIDARG even
    // when no window exists.
    if (!value)
        return E_INVALIDARG;
    const QMainWindow* window = mainWindow();
    if (!window)
        return E_FAIL;
    *value = (KrWindowRect(window).*part)();
    return S_OK;
}

// The main window's rectangle with one value changed, the others kept.
HRESULT changeWindowRect(LONG value, void (QRect::*change)(int))
{
    QMainWindow* window = mainWindow();
    if (!window)
        return E_FAIL;
    // A window is moved by its full rectangle, so the current one is read, one value is changed
    // through the QRect member passed in, and the result is written back. Which edges stay put
    // depends on that member: the set functions for width and height resize, the move functions
    // shift.
    QRect rect = KrWindowRect(window);
    (rect.*change)(value);
    KrMoveWindow(window, rect);
    return S_OK;
}

// A child handed to a client: queried for its interface.
template <class Child, class Itf>
HRESULT handOut(Child* child, Itf** out)
{
    // A missing child is a failure here, not a null answer with S_OK. On success QueryInterface
    // adds the reference that the client later releases, so the member keeps its own.
    if (!child)
        return E_FAIL;
    return child->QueryInterface(Itf::iid(), reinterpret_cast<void**>(out));
}

// The kernel's active document as a borrowed pointer, null without system services or without an
// active drawing. Callers test it, or pass the null on to the add-in manager or the exit event.
CKrDocument* appActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// A host variable's text (empty without host services).
QString appHostText(const char* name)
{
    // Three things may be absent in turn: the services, the host services and the variable itself.
    // Each of them ends in an empty text rather than an error, so get_Name and get_Version then
    // answer an empty string.
    const CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const OdResBufPtr value = host ? host->GetVariable(OdString(name)) : OdResBufPtr();
    return value ? QString(value->getString()) : QString();
}

// The add-in kind of KRX modules.
constexpr int kKrAppTypeKrx = 1;

// A KRX add-in: of that kind, or of no kind known yet with a ".krx" module.
bool isKrxAddIn(const CKrAppInfo& app)
{
    // The recorded kind wins over the file name. A module "Tool.KRX" of kind 0 counts because the
    // ending is compared without case, while the same file recorded as kind 2 does not.
    return app.GetAppType() == kKrAppTypeKrx ||
           (app.GetAppType() == 0 && QString(app.GetModulePath()).endsWith(QStringLiteral(".krx"), Qt::CaseInsensitive));
}

// A member that has no work here: E_NOTIMPL without the frame.
HRESULT notImplemented()
{
    return E_NOTIMPL;
}
} // namespace


// The connection point has to be added to this object's list before a client can find it and
// subscribe to the application events.
CKrAcadApplication::CKrAcadApplication() : m_eventsPoint(DIID__DAcadApplicationEvents, this)
{
    AddConnectionPoint(&m_eventsPoint);
}

CKrAcadApplication::~CKrAcadApplication() = default;

// Fills the four child members, either from the registered object or with new ones. A failure
// stops the chain and its code is returned, so FinalConstruct gives up before it registers the
// object.
HRESULT CKrAcadApplication::createChildren()
{
    // Copying the members makes every application object hand out the same documents, preferences,
    // menu bar and menu groups. Each object holds its own references, so the children live on when
    // the first object is released before the second.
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

// The children come first because a second object needs them from the registered one, and an
// object whose children failed must not become the registered one. The editor reactor and the
// message filter follow, each with a flag that tells FinalRelease whether there is something to
// undo.
HRESULT CKrAcadApplication::FinalConstruct()
{
    return KR_COM_API_CALL("FinalConstruct", [this]() -> HRESULT {
        const HRESULT hr = createChildren();
        if (FAILED(hr))
            return hr;
        // Only an empty slot is filled: a second object leaves the first one registered.
        if (!g_application)
            g_application = this;
        // The editor is asked for only when the system services exist. The flag is set just when
        // the reactor was really added, so FinalRelease never removes one that was not.
        if (GetKrSystemServices())
            if (const OdEditorPtr editor = odedEditor()) {
                editor->addReactor(&m_events);
                m_editorReactorAdded = true;
            }
        // The message filter is installed only in a process that was started for embedding; in
        // other starts the thread's filter is left as it is.
        if (KrComStartedForEmbedding()) {
            CComPtr<CComObject<CKrMessageFilter>> filter;
            const HRESULT made = KrComNewObject(filter);
            if (FAILED(made))
                return made;
            // COM keeps its own reference to the new filter, so the local pointer may let go at
            // the end of this block. The filter that was there before comes back with a reference
            // that this object must release, and the new filter is told about it.
            CoRegisterMessageFilter(filter, &m_previousFilter);
            filter->SetPreviousFilter(m_previousFilter);
            m_filterInstalled = true;
        }
        return S_OK;
    });
}

// Takes back the steps of FinalConstruct. The reactor goes first, so that no editor event arrives
// while the children are being dropped.
void CKrAcadApplication::FinalRelease()
{
    if (m_editorReactorAdded) {
        // The services or the editor may already be gone at shutdown; then there is nothing left
        // to remove the reactor from and only the flag is cleared.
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
        // The previous filter, which may be null, is put back before the reference to it is
        // released below. In the other order COM could be given a filter that has already been
        // destroyed.
        CoRegisterMessageFilter(m_previousFilter, nullptr);
        m_filterInstalled = false;
    }
    if (m_previousFilter) {
        m_previousFilter->Release();
        m_previousFilter = nullptr;
    }
    // Drops the clients still subscribed to the events, so none of them is held or called through
    // an object that is going away.
    m_eventsPoint.UnadviseAll();
    // Another object's release must leave the registration alone. Once the registered object has
    // gone, GetAcadApplicationObject answers null until a new object is constructed.
    if (g_application == this)
        g_application = nullptr;
}

// This getter and the three after it lend the member without adding a reference, so a caller that
// keeps the pointer must add its own. After FinalRelease they answer null.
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
        // Missing services give a null pointer together with S_OK, so the caller has to test the
        // pointer as well as the result.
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
        // Without a main window the program counts as not visible; this is an answer and not a
        // failure, unlike the caption or the rectangle.
        const QMainWindow* window = mainWindow();
        *visible = window && window->isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadApplication::put_Visible(VARIANT_BOOL visible)
{
    return KR_COM_API_CALL("put_Visible", [&]() -> HRESULT {
        // With no window there is nothing to show or hide, and the call still succeeds.
        if (QMainWindow* window = mainWindow())
            window->setVisible(visible == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::get_Name(BSTR* name)
{
    return KR_COM_API_CALL("get_Name", [&]() -> HRESULT {
        if (!name)
            return E_INVALIDARG;
        // CopyTo allocates a copy that belongs to the client; the temporary frees its own text at
        // the end of the statement.
        return CComBSTR(appHostText("PRODUCT")).CopyTo(name);
    });
}

HRESULT CKrAcadApplication::get_Caption(BSTR* caption)
{
    return KR_COM_API_CALL("get_Caption", [&]() -> HRESULT {
        if (!caption)
            return E_INVALIDARG;
        const QMainWindow* window = mainWindow();
        if (!window)
            return E_FAIL;
        return CComBSTR(KrWindowText(window)).CopyTo(caption);
    });
}

HRESULT CKrAcadApplication::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&]() -> HRESULT {
        if (!application)
            return E_INVALIDARG;
        *application = nullptr;
        // The registered object is handed out and not this one, so clients that hold different
        // application objects still arrive at the same one.
        CKrAcadApplication* shared = GetAcadApplicationObject();
        if (!shared)
            return E_FAIL;
        return shared->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(application));
    });
}

// Has three outcomes that callers tell apart: a document with S_OK, null with S_OK when no drawing
// is active, and an error when the documents collection or the wrapper is missing. A test for
// success alone is therefore not enough.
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
        // Maps the client's interface back to the kernel document behind it. An interface that
        // matches no known document ends in E_FAIL, and the active drawing stays as it was.
        CKrDocument* found = m_documents ? CKrAcadDocuments::FindDocument(document) : nullptr;
        if (!found || !services)
            return E_FAIL;
        services->GetDocumentManager().SetActiveDocument(found);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::get_FullName(BSTR* name)
{
    return KR_COM_API_CALL("get_FullName", [&]() -> HRESULT {
        if (!name)
            return E_INVALIDARG;
        CComPtr<IAcadDocument> document;
        // The document is held by a smart pointer, so the reference taken by get_ActiveDocument is
        // given back on each way out.
        const HRESULT hr = get_ActiveDocument(&document);
        if (FAILED(hr) || !document)
            return hr;
        return document->get_FullName(name);
    });
}

HRESULT CKrAcadApplication::get_Height(LONG* value)
{
    return KR_COM_API_CALL("get_Height", [&]() -> HRESULT { return readWindowRect(value, &QRect::height); });
}

HRESULT CKrAcadApplication::put_Height(LONG value)
{
    // setHeight keeps the top edge and moves the bottom one; setWidth, used below, likewise keeps
    // the left edge.
    return KR_COM_API_CALL("put_Height", [&]() -> HRESULT { return changeWindowRect(value, &QRect::setHeight); });
}

HRESULT CKrAcadApplication::get_WindowLeft(LONG* value)
{
    return KR_COM_API_CALL("get_WindowLeft", [&]() -> HRESULT { return readWindowRect(value, &QRect::left); });
}

HRESULT CKrAcadApplication::put_WindowLeft(LONG value)
{
    // moveLeft shifts the rectangle and keeps its size. From left 100 and width 800, moving to 50
    // leaves the width at 800, whereas setLeft would hold the right edge and make it 850.
    return KR_COM_API_CALL("put_WindowLeft", [&]() -> HRESULT { return changeWindowRect(value, &QRect::moveLeft); });
}

HRESULT CKrAcadApplication::get_Path(BSTR* path)
{
    return KR_COM_API_CALL("get_Path", [&]() -> HRESULT {
        if (!path)
            return E_INVALIDARG;
        return CComBSTR(QString(CKrUtils::applicationDirPath())).CopyTo(path);
    });
}

// Reports the locale of the system, not a default locale that the application may have set for
// itself.
HRESULT CKrAcadApplication::get_LocaleId(LONG* locale)
{
    return KR_COM_API_CALL("get_LocaleId", [&]() -> HRESULT {
        if (!locale)
            return E_INVALIDARG;
        *locale = LONG(KrLocaleId(QLocale::system()));
        return S_OK;
    });
}

HRESULT CKrAcadApplication::get_WindowTop(LONG* value)
{
    return KR_COM_API_CALL("get_WindowTop", [&]() -> HRESULT { return readWindowRect(value, &QRect::top); });
}

HRESULT CKrAcadApplication::put_WindowTop(LONG value)
{
    return KR_COM_API_CALL("put_WindowTop", [&]() -> HRESULT { return changeWindowRect(value, &QRect::moveTop); });
}

HRESULT CKrAcadApplication::get_Version(BSTR* version)
{
    return KR_COM_API_CALL("get_Version", [&]() -> HRESULT {
        if (!version)
            return E_INVALIDARG;
        return CComBSTR(appHostText("ACADVER")).CopyTo(version);
    });
}

HRESULT CKrAcadApplication::get_Width(LONG* value)
{
    return KR_COM_API_CALL("get_Width", [&]() -> HRESULT { return readWindowRect(value, &QRect::width); });
}

HRESULT CKrAcadApplication::put_Width(LONG value)
{
    return KR_COM_API_CALL("put_Width", [&]() -> HRESULT { return changeWindowRect(value, &QRect::setWidth); });
}

HRESULT CKrAcadApplication::get_Preferences(IAcadPreferences** preferences)
{
    return KR_COM_API_CALL("get_Preferences", [&]() -> HRESULT {
        if (!preferences)
            return E_INVALIDARG;
        *preferences = nullptr;
        // createChildren has normally made this object already. It is made again only if the
        // member is empty, and then kept, so later calls return the same one. The menu groups and
        // the menu bar below follow the same pattern.
        if (!m_preferences) {
            const HRESULT hr = KrComNewObject(m_preferences);
            if (FAILED(hr))
                return hr;
        }
        return handOut(GetPreferences(), preferences);
    });
}

// Tells whether the given viewport is the active one of the active drawing. The client's object is
// turned into a database id by way of its base interface and its key, and that id is compared with
// the drawing's own record.
HRESULT CKrAcadApplication::get_StatusId(IDispatch* viewport, VARIANT_BOOL* active)
{
    return KR_COM_API_CALL("get_StatusId", [&]() -> HRESULT {
        if (!viewport || !active)
            return E_INVALIDARG;
        CComPtr<IAcadBaseObject> object;
        HRESULT hr = viewport->QueryInterface(IAcadBaseObject::iid(), reinterpret_cast<void**>(&object));
        if (FAILED(hr))
            return hr;
        LONG_PTR key = 0;
        hr = object->GetObjectId(&key);
        if (FAILED(hr))
            return hr;
        CKrDocument* document = appActiveDocument();
        const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        if (!database)
            return E_FAIL;
        // The null test matters when the drawing has no active viewport: two null ids would
        // compare equal and the answer would wrongly be true.
        const OdDbObjectId id = OdOxObjectIdFromKey(key);
        *active = !id.isNull() && id == database->activeViewportId() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadApplication::ListArx(VARIANT* list)
{
    return KR_COM_API_CALL("ListArx", [&]() -> HRESULT {
        if (!list)
            return E_INVALIDARG;
        // Without services the list stays empty and the client receives an empty array, not an
        // error. Only the file name is listed, in capitals: "C:/Addins/Tool.krx" becomes
        // "TOOL.KRX".
        QStringList names;
        if (CKrSystemServices* services = GetKrSystemServices()) {
            const CKrApplications& applications = services->GetApplications();
            for (int i = 0; i < applications.GetAppInfoCount(); ++i)
                if (const CKrAppInfo* app = applications.GetAppInfo(i))
                    if (isKrxAddIn(*app))
                        names << QFileInfo(QString(app->GetModulePath())).fileName().toUpper();
        }
        return KrTextArrayVariant(names, *list);
    });
}

HRESULT CKrAcadApplication::LoadArx(BSTR name)
{
    return KR_COM_API_CALL("LoadArx", [&]() -> HRESULT {
        CKrSystemServices* services = GetKrSystemServices();
        const QString wanted = KrQStringFromBstr(name);
        if (!services || wanted.isEmpty())
            return KrComReportError(E_FAIL, QStringLiteral("LoadArx needs the name of an add-in file"));
        // A client's load never asks the security question about a file
        // outside the trusted folders (nobody would answer it): such a file
        // is refused with its reason. A load that another call reaches
        // while it runs (an add-in's entry that lets events run) waits its
        // turn: the caller asks again later.
        static bool loading = false;
        // The test comes before the guard below is created. A nested call that is turned away here
        // therefore leaves the flag alone, and the outer load stays protected until it ends.
        if (loading)
            return RPC_E_SERVERCALL_RETRYLATER;
        loading = true;
        // Clears the flag on every way out, also when the load throws; a flag left set would turn
        // away all later loads.
        const auto done = gsl::finally([] { loading = false; });
        // The add-in manager loads it into the active drawing as every
        // other route does (its record is found by the full path the name
        // resolves to); a refusal comes back with its reason.
        CKrApplications& applications = services->GetApplications();
        if (applications.LoadApplication(appActiveDocument(), CKrString(wanted)))
            return S_OK;
        const QString why = applications.GetLastLoadError();
        // The two-argument form of arg fills both places in one pass, so a file named "a%2.krx"
        // appears unchanged in the message. Two chained calls would put the reason into the middle
        // of the name.
        return KrComReportError(E_FAIL,
                                why.isEmpty() ? QStringLiteral("Cannot load %1.").arg(wanted)
                                              : QStringLiteral("Cannot load %1: %2.").arg(wanted, why),
                                IID_NULL);
    });
}

namespace {
// The smart pointer holds the object while it is queried. On success the client has its own
// reference and this one is dropped; if the query fails, dropping it destroys the object.
template <class T>
HRESULT newInterfaceObject(IDispatch** object)
{
    CComPtr<CComObject<T>> made;
    const HRESULT hr = KrComNewObject(made);
    if (FAILED(hr))
        return hr;
    return made->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(object));
}
} // namespace

HRESULT CKrAcadApplication::GetInterfaceObject(BSTR progId, IDispatch** object)
{
    // The pointer is tested and cleared before the frame is entered, so every later failure leaves
    // the client with null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return KR_COM_API_CALL("GetInterfaceObject", [&]() -> HRESULT {
        CLSID clsid;
        // The name is not looked up as it stands: KrInterfaceObjectClass may first replace its
        // version or its library prefix.
        HRESULT hr = KrInterfaceObjectClass(KrQStringFromBstr(progId), clsid);
        if (FAILED(hr))
            return hr;
        // Only classes of the program's class registry (its own and those
        // its add-ins registered) are made: no library a client names is
        // ever loaded.
        // The program's own creatable classes are made here, a new object
        // each call: their class objects serve one outside client each.
        if (IsEqualGUID(clsid, CLSID_AcadSecurityParams))
            return newInterfaceObject<CKrAcadSecurityParams>(object);
        if (IsEqualGUID(clsid, CLSID_AcadLayerStateManager))
            return newInterfaceObject<CKrAcadLayerStateManager>(object);
        // The object is created through IUnknown, which every class supports, and then queried. A
        // class without IDispatch fails with the error of that query, and the smart pointer
        // releases the object.
        CComPtr<IUnknown> made;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid(), reinterpret_cast<void**>(&made));
        if (FAILED(hr))
            return hr;
        return made->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(object));
    });
}

HRESULT CKrAcadApplication::UnloadArx(BSTR name)
{
    return KR_COM_API_CALL("UnloadArx", [&]() -> HRESULT {
        CKrSystemServices* services = GetKrSystemServices();
        if (!services)
            return E_FAIL;
        CKrApplications& applications = services->GetApplications();
        const QString wanted = KrQStringFromBstr(name);
        // The client's text only serves to find the record. The unload then uses the module path
        // of that record, so the manager receives the path it knows, however the client wrote the
        // name.
        const CKrAppInfo* app = applications.FindApplication(CKrString(wanted));
        if (!app || !app->IsLoaded())
            return KrComReportError(E_FAIL, QStringLiteral("%1 is not loaded.").arg(wanted));
        // The add-in manager unloads it from the active drawing; an add-in
        // that refuses stays loaded and the client hears so.
        if (applications.UnloadApplication(appActiveDocument(), app->GetModulePath()))
            return S_OK;
        return KrComReportError(E_FAIL, QStringLiteral("%1 was not unloaded: it stays loaded.").arg(wanted));
    });
}

HRESULT CKrAcadApplication::Update()
{
    return KR_COM_API_CALL("Update", [&]() -> HRESULT {
        // With no active drawing there is nothing to redraw, and the call succeeds.
        if (CKrDocument* document = appActiveDocument())
            document->Redraw();
        return S_OK;
    });
}

HRESULT CKrAcadApplication::Quit()
{
    return KR_COM_API_CALL("Quit", [&]() -> HRESULT {
        CKrSystemServices* services = GetKrSystemServices();
        // The break is set before the exit request is sent, so it is already in force while the
        // request is handled.
        if (services)
            services->SetUserBreak(true);
        if (QCoreApplication* application = QCoreApplication::instance()) {
            // sendEvent delivers the event directly and returns after it has been handled, so the
            // event may live on the stack. postEvent would take ownership and delete it later, and
            // would need one made with new.
            CKrCustomEvent request(kEvtExit, appActiveDocument());
            QCoreApplication::sendEvent(application, &request);
        }
        return S_OK;
    });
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
        // The documents collection is not made on demand, unlike the preferences and the menus: a
        // missing one gives E_FAIL from handOut.
        return handOut(GetDocuments(), documents);
    });
}

HRESULT CKrAcadApplication::Eval(BSTR)
{
    return KR_COM_API_CALL("Eval", [] { return E_NOTIMPL; });
}

HRESULT CKrAcadApplication::get_WindowState(LONG* state)
{
    return KR_COM_API_CALL("get_WindowState", [&]() -> HRESULT {
        if (!state)
            return E_INVALIDARG;
        const QMainWindow* window = mainWindow();
        if (!window)
            return E_FAIL;
        *state = KrWindowShowState(window);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::put_WindowState(LONG state)
{
    return KR_COM_API_CALL("put_WindowState", [&]() -> HRESULT {
        QMainWindow* window = mainWindow();
        if (!window)
            return E_FAIL;
        // The window helper decides which state values exist; one that it refuses is reported to
        // the client as an invalid argument.
        return KrShowWindow(window, state) ? S_OK : E_INVALIDARG;
    });
}

HRESULT CKrAcadApplication::RunMacro(BSTR)
{
    return KR_COM_API_CALL("RunMacro", [] { return E_NOTIMPL; });
}

// Finds the active document and its view for the zoom methods. S_OK means that both are set;
// S_FALSE means that there is no usable document or no view, and then the document alone may be
// set. Both are borrowed pointers, valid only while the drawing stays open and keeps that view.
HRESULT CKrAcadApplication::ActiveView(CKrDocument*& document, OdGsView*& view)
{
    document = nullptr;
    view = nullptr;
    return KR_COM_API_CALL("_getView", [&]() -> HRESULT {
        CComPtr<IAcadDocument> active;
        if (FAILED(get_ActiveDocument(&active)))
            return S_FALSE;
        if (!m_documents)
            return E_FAIL;
        document = active ? CKrAcadDocuments::FindDocument(active) : nullptr;
        view = document ? document->GetActiveView() : nullptr;
        return view ? S_OK : S_FALSE;
    });
}

namespace acad_application_zoom {
// The view's extents (eye coordinates) as a box of world points.
bool worldExtents(OdGsView* view, OdGePoint3d& minPoint, OdGePoint3d& maxPoint)
{
    // The results are the images of the two eye-space corners. In a turned view they are opposite
    // corners rather than the smallest and largest world coordinates. When there are no extents,
    // both outputs are left untouched.
    const OdAbstractViewPE& pe = OdAbstractViewPE::of(view);
    OdGeExtents3d extents;
    if (!pe.viewExtents(view, extents))
        return false;
    const OdGeMatrix3d toWorld = pe.eyeToWorld(view);
    minPoint = toWorld * extents.minPoint();
    maxPoint = toWorld * extents.maxPoint();
    return true;
}

// Asks the document manager about the pointer instead of asking the document, because the pointer
// may belong to a drawing that has been closed since.
bool isOpen(const CKrDocument* document)
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetDocumentManager().IsOpenDocument(document);
}

// A tracker among the drawing's trackers for as long as the scope lives
// (taken out again only while the drawing is still open).
class TrackerScope
{
public:
    // The input point manager is fetched once and may be null; then both the constructor and the
    // destructor do nothing. The tracker is not owned and must outlive the scope, so it has to be
    // declared before it.
    TrackerScope(CKrDocument* document, CKrTracker* tracker)
        : m_document(document), m_points(document->GetInputPointManager()), m_tracker(tracker)
    {
        if (m_points)
            m_points->AddTracker(m_tracker, true);
    }
    ~TrackerScope()
    {
        // The manager was obtained from the document, so its pointer is used again only after the
        // drawing is known to be open.
        if (m_points && isOpen(m_document))
            m_points->RemoveTracker(m_tracker);
    }
    // A copy would take the same tracker out a second time.
    TrackerScope(const TrackerScope&) = delete;
    TrackerScope& operator=(const TrackerScope&) = delete;

private:
    CKrDocument* m_document;
    CKrInputPointManager* m_points;
    CKrTracker* m_tracker;
};
} // namespace acad_application_zoom

// Runs the zoom on the active view (S_FALSE and no zoom without one).
template <class ZoomBody>
HRESULT CKrAcadApplication::WithActiveView(const char* method, ZoomBody zoom)
{
    // Resolves the view inside the frame and runs the body there too, so the body's result becomes
    // the method's result. KrComApiCall is called directly because the method name arrives as a
    // parameter.
    return KrComApiCall(method, __FILE__, [&]() -> HRESULT {
        CKrDocument* document = nullptr;
        OdGsView* view = nullptr;
        const HRESULT hr = ActiveView(document, view);
        // Success codes other than S_OK count here as well: S_FALSE is passed on to the client,
        // and the body is not run with a null view.
        if (hr != S_OK)
            return hr;
        CKrView kernelView(document, view);
        return zoom(document, kernelView);
    });
}

HRESULT CKrAcadApplication::ZoomExtents()
{
    return WithActiveView("ZoomExtents", [](CKrDocument*, CKrView& view) -> HRESULT {
        OdGePoint3d minPoint, maxPoint;
        // A view without extents is left as it is and the call succeeds; no change has been opened
        // yet, so none has to be closed.
        if (!acad_application_zoom::worldExtents(view.GetView(), minPoint, maxPoint))
            return S_OK;
        view.BeginChange();
        view.ZoomToBox(minPoint, maxPoint, 1.02);
        view.EndChange(false);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::ZoomAll()
{
    return WithActiveView("ZoomAll", [](CKrDocument*, CKrView& view) -> HRESULT {
        OdGePoint3d minPoint, maxPoint;
        view.BeginChange();
        acad_application_zoom::worldExtents(view.GetView(), minPoint, maxPoint);
        view.ZoomToBox(minPoint, maxPoint, 1.02);
        view.EndChange(false);
        return S_OK;
    });
}

// Zooms so that the given point is in the middle and the view is magnify units high. The point's z
// is not used, as the box lies at z 0.
HRESULT CKrAcadApplication::ZoomCenter(VARIANT center, double magnify)
{
    return WithActiveView("ZoomCenter", [&](CKrDocument*, CKrView& view) -> HRESULT {
        OdGePoint3d middle;
        const HRESULT hr = VariantToPoint3d(center, middle);
        if (FAILED(hr))
            return hr;
        const OdAbstractViewPE& pe = OdAbstractViewPE::of(view.GetView());
        const double width = pe.fieldWidth(view.GetView());
        const double height = pe.fieldHeight(view.GetView());
        // Written as "not greater than zero" so that NaN is refused too; a test for "less or
        // equal" would let it through. The height is also the divisor in the next step.
        if (!(height > 0) || !(magnify > 0))
            return E_INVALIDARG;
        // Magnify units high at the view's aspect ratio.
        const double halfWidth = width * (magnify / height) / 2;
        // In a view 200 wide and 100 high, magnify 50 gives half sizes of 50 and 25. Around the
        // point (10, 20) the box runs from (-40, -5) to (60, 45), which is 100 by 50 and keeps the
        // ratio of 2 to 1.
        const double halfHeight = magnify / 2;
        view.BeginChange();
        CKrDbRootExtension* root = GetKrDbRootExtension();
        if (root)
            root->SetZoomExtentsOverride(true);
        // The override sits on the root extension and not on this view, so it would outlast the
        // call. It is therefore switched off both after a normal zoom and before an exception
        // travels on.
        try {
            view.ZoomToBox(OdGePoint3d(middle.x - halfWidth, middle.y - halfHeight, 0),
                           OdGePoint3d(middle.x + halfWidth, middle.y + halfHeight, 0), 1.0);
        } catch (...) {
            if (root)
                root->SetZoomExtentsOverride(false);
            throw;
        }
        if (root)
            root->SetZoomExtentsOverride(false);
        view.EndChange(false);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::ZoomScaled(double scale, LONG scaleType)
{
    return WithActiveView("ZoomScaled", [&](CKrDocument* document, CKrView& view) -> HRESULT {
        static const char* const suffixes[] = {"", "X", "XP"};
        // Must stay ahead of the next line, which uses the type as an index into the three
        // suffixes.
        if (scaleType < 0 || scaleType > 2)
            return E_INVALIDARG;
        // Builds a scale text for the parser: scale 0.5 becomes "0.5", "0.5X" or "0.5XP" for types
        // 0, 1 and 2. Six significant digits are kept, so 1.2345678 is passed on as 1.23457.
        const QString text = QString::number(scale, 'g', 6) + QLatin1String(suffixes[scaleType]);
        view.BeginChange();
        double factor = 0;
        CKrUserIO* io = document->GetUserIO();
        // The view is zoomed only when the parser accepts the text. Otherwise the opened change is
        // closed below with nothing altered, and the client still gets S_OK.
        if (io && io->ParseScaleFactor(&factor, CKrString(text), view.GetView()) == 5100)
            view.ZoomByFactor(factor);
        view.EndChange(false);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::ZoomWindow(VARIANT lowerLeft, VARIANT upperRight)
{
    return WithActiveView("ZoomWindow", [&](CKrDocument* document, CKrView& view) -> HRESULT {
        // Both corners are read before the view is touched, and the first failure is returned. The
        // order test below includes z: (0, 0, 5) with (10, 10, 0) counts as reversed, and no zoom
        // follows.
        OdGePoint3d first, second;
        HRESULT hr = VariantToPoint3d(lowerLeft, first);
        if (SUCCEEDED(hr))
            hr = VariantToPoint3d(upperRight, second);
        if (FAILED(hr))
            return hr;
        // Corners the other way round change nothing.
        if (second.x < first.x || second.y < first.y || second.z < first.z)
            return S_OK;
        view.BeginChange();
        view.ZoomToBox(first, second, 1.0);
        view.EndChange(false);
        document->RefreshDevice();
        return S_OK;
    });
}

HRESULT CKrAcadApplication::ZoomPickWindow()
{
    return WithActiveView("ZoomPickWindow", [](CKrDocument* document, CKrView& view) -> HRESULT {
        CKrUserIO* io = document->GetUserIO();
        if (!io)
            return E_FAIL;
        // A point answer gives its point; a cancel ends the zoom quietly;
        // any other answer (an error, no input) is a failure, never a point.
        const auto corner = [&](const char* prompt, OdGePoint3d& point) -> HRESULT {
            // The prompt is translated at the time of the call, in the context of this class. The
            // answer may be null, so each test of its type checks the pointer first.
            const OdResBufPtr answer =
                io->GetPoint(CKrString(QCoreApplication::translate("CKrAcadApplication", prompt)));
            if (answer && answer->restype() == kRt3dPoint) {
                point = answer->getPoint3d();
                return S_OK;
            }
            return answer && answer->restype() == -5002 ? S_FALSE : E_FAIL;
        };
        OdGePoint3d first, second;
        HRESULT hr = corner("Specify first corner: ", first);
        // The helper's S_FALSE means a cancel and is turned into S_OK for the client; a real
        // failure keeps its code.
        if (hr != S_OK)
            return hr == S_FALSE ? S_OK : hr;
        {
            // The rectangle follows the cursor from the first corner while
            // the opposite one is asked for.
            CKrRectTracker rectangle(first);
            // Declared after the rectangle, so it is destroyed before it: the tracker leaves the
            // drawing's list while it still exists. The block ends before the zoom, so the
            // rectangle is no longer tracked by then.
            const acad_application_zoom::TrackerScope shown(document, &rectangle);
            hr = corner("Specify opposite corner: ", second);
        }
        if (hr != S_OK)
            return hr == S_FALSE ? S_OK : hr;
        // The drawing may have closed or changed its view meanwhile.
        if (!acad_application_zoom::isOpen(document) || document->GetActiveView() != view.GetView())
            return E_FAIL;
        OdGePoint3d minPoint, maxPoint;
        CKrRectTracker::BoxOf(first, second, minPoint, maxPoint);
        view.BeginChange();
        view.ZoomToBox(minPoint, maxPoint, 1.02);
        view.EndChange(false);
        document->RefreshDevice();
        return S_OK;
    });
}

HRESULT CKrAcadApplication::GetAcadState(IAcadState** state)
{
    return KR_COM_API_CALL("GetAcadState", [&]() -> HRESULT {
        if (!state)
            return E_INVALIDARG;
        *state = nullptr;
        // CreateInstance returns an object that nobody holds yet. The query below takes the first
        // reference, and that one belongs to the client. A new state object is made for each call.
        CComObject<CKrAcadState>* made = nullptr;
        const HRESULT hr = CComObject<CKrAcadState>::CreateInstance(&made);
        if (FAILED(hr))
            return hr;
        return made->QueryInterface(IAcadState::iid(), reinterpret_cast<void**>(state));
    });
}

HRESULT CKrAcadApplication::ZoomPrevious()
{
    return WithActiveView("ZoomPrevious", [](CKrDocument*, CKrView& view) -> HRESULT {
        view.RestorePreviousView();
        return S_OK;
    });
}

HRESULT CKrAcadApplication::get_HWND(LONG* hwnd)
{
    return KR_COM_API_CALL("get_HWND", [&]() -> HRESULT {
        if (!hwnd)
            return E_INVALIDARG;
        QMainWindow* window = mainWindow();
        if (!window)
            return E_FAIL;
        *hwnd = KrWindowHandle(window);
        return S_OK;
    });
}

HRESULT CKrAcadApplication::ListDrx(VARIANT* list)
{
    return KR_COM_API_CALL("ListDrx", [&]() -> HRESULT {
        if (!list)
            return E_INVALIDARG;
        // Takes the names as the linker reports them, without cutting the path or changing the
        // case as ListArx does. Without a linker the client gets an empty array.
        QStringList names;
        if (OdRxDynamicLinker* linker = odrxDynamicLinker())
            for (const OdString& module : linker->loadedModuleNames())
                if (QString(module).endsWith(QStringLiteral(".tx"), Qt::CaseInsensitive))
                    names << QString(module);
        return KrTextArrayVariant(names, *list);
    });
}

HRESULT CKrAcadApplication::SetShadeMode(LONG mode)
{
    return WithActiveView("SetShadeMode", [&](CKrDocument*, CKrView& view) -> HRESULT {
        view.BeginChange();
        // The result is kept until the change has been closed, so a refused mode also leaves no
        // change open and only then becomes E_INVALIDARG.
        const bool set = OdAbstractViewPE::of(view.GetView()).setRenderMode(view.GetView(), int(mode));
        view.EndChange(false);
        return set ? S_OK : E_INVALIDARG;
    });
}

// --- the process-wide object -------------------------------------------------------

HRESULT KrInterfaceObjectClass(const QString& progId, CLSID& clsid)
{
    // utf16 gives a zero-terminated text that lives as long as the string it comes from; the
    // parameter keeps even a temporary name alive until the lookup returns.
    const auto lookUp = [&clsid](const QString& name) {
        return CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(name.utf16()), &clsid);
    };
    // For "ZOLT_DB_X.Item.1" the prefix is "ZOLT_DB_X" and the text from the second dot on is
    // dropped, so "ZOLT_DB_X.Item.24.7" is looked up first. If that fails, "ZOLT_AC_X.Item.24.7"
    // is tried. A name with any other prefix is looked up exactly as given.
    const int firstDot = progId.indexOf(QLatin1Char('.'));
    const QString prefix = firstDot < 0 ? progId : progId.left(firstDot);
    const QString program = QStringLiteral("ZOLT_AC_X");
    const QString kit = QStringLiteral("ZOLT_DB_X");
    if (prefix != program && prefix != kit)
        return lookUp(progId);
    // The libraries' classes are looked up under their versioned names.
    const int secondDot = firstDot < 0 ? -1 : progId.indexOf(QLatin1Char('.'), firstDot + 1);
    const QString versioned = (secondDot < 0 ? progId : progId.left(secondDot)) + QStringLiteral(".24.7");
    HRESULT hr = lookUp(versioned);
    if (SUCCEEDED(hr))
        return hr;
    // A class of one library may be registered under the other's name.
    const QString other = prefix == kit ? program : kit;
    // This is the last attempt, so its result is returned whether it succeeds or not, and the
    // error of the first lookup is dropped.
    return lookUp(other + versioned.mid(prefix.size()));
}

HRESULT CreateApplicationObject(CComObject<CKrAcadApplication>** application)
{
    // CreateInstance runs FinalConstruct, so the first object made here becomes the registered
    // one. It comes back without a reference, and the caller has to take one.
    return CComObject<CKrAcadApplication>::CreateInstance(application);
}

// Lends the registered object without adding a reference; null before the first object is
// constructed and after the registered one is released.
CKrAcadApplication* GetAcadApplicationObject()
{
    return g_application;
}
