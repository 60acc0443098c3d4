#include "KrAcadDocuments.h"
#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrCOMAPIEventHelper.h"
#include "KrComApiFrame.h"
#include "KrComEvents.h"
#include "KrComVariant.h"
#include "KrDatabaseAutomation.h"
#include "KrDisplayDevice.h"
#include "KrSystemServices.h"
#include "OdOxAutomation.h"
#include <map>
#include <utility>
#include <vector>

namespace acad_documents {

using Wrapper = CComPtr<CComObject<CKrAcadDocument>>;
using WrapperMap = std::map<CKrDocument*, Wrapper>;

// The process's map; its values hold a reference each.
WrapperMap& wrappers()
{
    static auto* map = new WrapperMap;
    return *map;
}

CKrDocumentManager* documentManager()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? &services->GetDocumentManager() : nullptr;
}

void linkDocument(CKrDocument* document, IDispatch* object)
{
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (database)
        OdOxGetOleLinkManager()->setDocument(database.get(), object);
}

// A new automation object attached to the document and entered in the map;
// null when it cannot be made.
CComObject<CKrAcadDocument>* makeWrapper(CKrDocument* document)
{
    if (!document)
        return nullptr;
    Wrapper made;
    if (FAILED(KrComNewObject(made)) || !made)
        return nullptr;
    made->SetDocument(document);
    linkDocument(document, static_cast<IAcadDocument*>(made.p));
    wrappers()[document] = made;
    return made;
}

// Detaches an automation object from its document and lets the map's
// reference go (the object lives on while clients hold it).
void detach(CKrDocument* document, Wrapper& wrapper)
{
    if (!wrapper)
        return;
    wrapper->DetachDatabaseReactor();
    wrapper->SetDocument(nullptr);
    // A document the manager no longer lists is not touched: its drawing
    // went with it, and with the drawing its link.
    CKrDocumentManager* manager = documentManager();
    if (manager && manager->IsOpenDocument(document))
        linkDocument(document, nullptr);
    wrapper.Release();
}

// The object's document-interface pointer for a client.
HRESULT handOut(CComObject<CKrAcadDocument>* wrapper, IAcadDocument** out)
{
    if (!wrapper)
        return E_FAIL;
    return wrapper->QueryInterface(IAcadDocument::iid(), reinterpret_cast<void**>(out));
}

// Whether the variant is an omitted optional argument.
bool omitted(const VARIANT& value)
{
    return value.vt == VT_EMPTY || value.vt == VT_ERROR;
}
} // namespace acad_documents

using namespace acad_documents;

// --- the map ------------------------------------------------------------------------

CComObject<CKrAcadDocument>* CKrAcadDocuments::GetDocumentWrapper(CKrDocument* document)
{
    if (!document)
        return nullptr;
    const auto found = wrappers().find(document);
    if (found != wrappers().end() && found->second)
        return found->second;
    return makeWrapper(document);
}

CKrDocument* CKrAcadDocuments::FindDocument(IDispatch* object)
{
    if (!object)
        return nullptr;
    for (const auto& [document, wrapper] : wrappers())
        if (wrapper && KrComSameObject(static_cast<IAcadDocument*>(wrapper.p), object))
            return document;
    return nullptr;
}

void CKrAcadDocuments::SynchronizeWrappers()
{
    CKrDocumentManager* manager = documentManager();
    if (!manager)
        return;
    WrapperMap kept;
    for (int i = 0; i < manager->GetDocumentCount(); ++i) {
        CKrDocument* document = manager->GetDocument(i);
        if (!document || kept.count(document))
            continue;
        CComObject<CKrAcadDocument>* wrapper = GetDocumentWrapper(document);
        kept[document] = wrapper;
    }
    // Entries of documents that are gone are detached and let go.
    WrapperMap dropped;
    dropped.swap(wrappers());
    wrappers() = kept;
    for (auto& [document, wrapper] : dropped)
        if (!kept.count(document))
            detach(document, wrapper);
}

void CKrAcadDocuments::ReleaseWrappers()
{
    WrapperMap all;
    all.swap(wrappers());
    for (auto& [document, wrapper] : all)
        detach(document, wrapper);
}

// --- reactors -----------------------------------------------------------------------

void CKrAcadDocumentsManagerFace::DocumentCreated(CKrDocument* document)
{
    if (document && !wrappers().count(document))
        makeWrapper(document);
}

void CKrAcadDocumentsManagerFace::DocumentToBeDestroyed(CKrDocument* document)
{
    CKrAcadDocuments::ForgetDocument(document);
}

void CKrAcadDocumentsManagerFace::DocumentActivated(CKrDocument* document)
{
    std::vector<Wrapper> objects;
    for (const auto& [owner, wrapper] : wrappers())
        if (wrapper)
            objects.push_back(wrapper);
    for (const Wrapper& wrapper : objects)
        wrapper->ManagerFace().DocumentActivated(document);
}

void CKrAcadDocumentsManagerFace::DocumentToBeDeactivated(CKrDocument* document)
{
    std::vector<Wrapper> objects;
    for (const auto& [owner, wrapper] : wrappers())
        if (wrapper)
            objects.push_back(wrapper);
    for (const Wrapper& wrapper : objects)
        wrapper->ManagerFace().DocumentToBeDeactivated(document);
}

void CKrAcadDocuments::ForgetDocument(CKrDocument* document)
{
    const auto found = wrappers().find(document);
    if (found == wrappers().end())
        return;
    Wrapper wrapper = std::move(found->second);
    wrappers().erase(found);
    detach(document, wrapper);
}

void CKrAcadDocumentsEditorFace::databaseConstructed(OdDbDatabase* db)
{
    KrMakeDatabaseAutomationObject(db);
}

void CKrAcadDocumentsEditorFace::databaseToBeDestroyed(OdDbDatabase* db)
{
    OdOxOleLinkManager* links = OdOxGetOleLinkManager();
    if (!db || !links)
        return;
    IUnknown* object = links->getIUnknown(db);
    if (!object)
        return;
    // Clearing hands the registration's reference back to us.
    links->setIUnknown(db, nullptr);
    object->Release();
}

HRESULT CKrAcadDocuments::FinalConstruct()
{
    if (CKrDocumentManager* manager = documentManager()) {
        manager->AddReactor(&m_managerFace);
        m_reactorManager = manager;
        if (const OdEditorPtr editor = odedEditor()) {
            editor->addReactor(&m_editorFace);
            m_reactorEditor = editor;
        }
    }
    return S_OK;
}

void CKrAcadDocuments::FinalRelease()
{
    // Off the manager and editor they were added to (the manager only while
    // it exists).
    if (CKrDocumentManager* manager = std::exchange(m_reactorManager, nullptr))
        if (CKrDocumentManager::IsLive(manager))
            manager->RemoveReactor(&m_managerFace);
    if (const OdEditorPtr editor = std::exchange(m_reactorEditor, OdEditorPtr()))
        editor->removeReactor(&m_editorFace);
    // Without the collection no document's end would reach the objects.
    ReleaseWrappers();
}

// --- IAcadDocuments -----------------------------------------------------------------

HRESULT CKrAcadDocuments::Item(VARIANT index, IAcadDocument** item)
{
    return KR_COM_API_CALL("Item", [&]() -> HRESULT {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        CComVariant position;
        const HRESULT copied = position.Copy(&index);
        if (FAILED(copied))
            AtlThrow(copied);
        const HRESULT changed = VariantChangeType(&position, &position, 0, VT_UI2);
        if (FAILED(changed))
            return changed;
        CKrDocumentManager* manager = documentManager();
        CKrDocument* document = manager && position.uiVal < manager->GetDocumentCount()
                                    ? manager->GetDocument(position.uiVal)
                                    : nullptr;
        // A position beyond the last document names none.
        if (!document)
            return E_INVALIDARG;
        return handOut(GetDocumentWrapper(document), item);
    });
}

HRESULT CKrAcadDocuments::get__NewEnum(IUnknown** enumerator)
{
    return KR_COM_API_CALL("get__NewEnum", [&]() -> HRESULT {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        SynchronizeWrappers();
        std::vector<IDispatch*> objects;
        for (const auto& [document, wrapper] : wrappers())
            objects.push_back(wrapper ? static_cast<IAcadDocument*>(wrapper.p) : nullptr);
        return KrComCreateEnumVARIANT(objects, enumerator);
    });
}

HRESULT CKrAcadDocuments::get_Count(LONG* count)
{
    return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
        if (!count)
            return E_INVALIDARG;
        const CKrDocumentManager* manager = documentManager();
        *count = manager ? LONG(OdUInt16(manager->GetDocumentCount())) : 0;
        return S_OK;
    });
}

HRESULT CKrAcadDocuments::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&]() -> HRESULT {
        if (!application)
            return E_INVALIDARG;
        *application = nullptr;
        CKrAcadApplication* shared = GetAcadApplicationObject();
        if (!shared)
            return E_FAIL;
        IAcadApplication* typed = nullptr;
        const HRESULT hr =
            shared->GetUnknown()->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(&typed));
        *application = typed;
        return hr;
    });
}

HRESULT CKrAcadDocuments::Add(VARIANT templateName, IAcadDocument** document)
{
    return KR_COM_API_CALL("Add", [&]() -> HRESULT {
        if (!document)
            return E_INVALIDARG;
        *document = nullptr;
        CKrString templatePath;
        if (!omitted(templateName)) {
            CComVariant text;
            const HRESULT hr = VariantChangeType(&text, &templateName, 0, VT_BSTR);
            if (FAILED(hr))
                return hr;
            templatePath = KrQStringFromBstr(text.bstrVal);
        }
        CKrDocumentManager* manager = documentManager();
        if (!manager)
            return E_FAIL;
        CKrDocument* made = nullptr;
        {
            const CKrSynchronousEventHelper synchronous;
            CKrNewDocumentRequest request;
            made = manager->NewDocument(templatePath, request, OdString(), CKrString());
        }
        if (!made)
            return E_FAIL;
        return handOut(GetDocumentWrapper(made), document);
    });
}

HRESULT CKrAcadDocuments::Open(BSTR name, VARIANT readOnly, VARIANT password, IAcadDocument** document)
{
    return KR_COM_API_CALL("Open", [&]() -> HRESULT {
        if (!document)
            return E_INVALIDARG;
        *document = nullptr;
        bool readOnlyOpen = false;
        if (!omitted(readOnly)) {
            CComVariant flag;
            const HRESULT hr = VariantChangeType(&flag, &readOnly, 0, VT_BOOL);
            if (FAILED(hr))
                return hr;
            readOnlyOpen = flag.boolVal != VARIANT_FALSE;
        }
        OdString secret;
        if (!omitted(password)) {
            CComVariant text;
            const HRESULT hr = VariantChangeType(&text, &password, 0, VT_BSTR);
            if (FAILED(hr))
                return hr;
            secret = OdString(KrQStringFromBstr(text.bstrVal));
        }
        CKrDocumentManager* manager = documentManager();
        if (!manager)
            return E_FAIL;
        CKrDocument* opened = nullptr;
        {
            const CKrSynchronousEventHelper synchronous;
            CKrOpenDocumentRequest request = CKrOpenDocumentRequest::FromMode(0);
            request.openFlags = readOnlyOpen ? CKrOpenDocumentRequest::kReadOnly : 0;
            opened = manager->OpenDocument(CKrString(KrQStringFromBstr(name)), nullptr, request, secret);
        }
        if (!opened)
            return E_FAIL;
        const HRESULT hr = handOut(GetDocumentWrapper(opened), document);
        if (SUCCEEDED(hr))
            if (CKrDisplayDeviceBase* device = opened->GetDevice())
                device->Update();
        return hr;
    });
}

HRESULT CKrAcadDocuments::Close()
{
    return KR_COM_API_CALL("Close", [&]() -> HRESULT {
        CKrDocumentManager* manager = documentManager();
        if (!manager)
            return S_OK;
        // A drawing whose close runs, or that a switch of the active drawing
        // makes active or leaves (a sink of those events calls here): the
        // caller asks again once that is over.
        for (int i = 0; i < manager->GetDocumentCount(); ++i)
            if (manager->IsClosingDocument(manager->GetDocument(i)) ||
                manager->IsSwitchingDocument(manager->GetDocument(i)))
                return RPC_E_SERVERCALL_RETRYLATER;
        while (CKrDocument* active = manager->GetActiveDocument()) {
            const std::shared_ptr<CKrDocument> held = manager->GetDocumentRef(active);
            manager->CloseDocument(active);
            // A close the manager refused (a veto) leaves the same drawing
            // active: asking again would never end.
            if (manager->GetActiveDocument() == active && manager->IsOpenDocument(active))
                return E_FAIL;
        }
        return S_OK;
    });
}

// --- exported accessors ---------------------------------------------------------------

extern "C" CKrDocument* FromAcadDocument(IUnknown* object)
{
    if (!object)
        return nullptr;
    CComQIPtr<IAcadDocument> document(object);
    if (!document)
        return nullptr;
    // Known by identity among the attached objects: a detached one (its
    // drawing closed) names no document.
    for (const auto& [owner, wrapper] : wrappers())
        if (wrapper && KrComSameObject(static_cast<IAcadDocument*>(wrapper.p), document))
            return owner;
    return nullptr;
}

extern "C" IDispatch* GetAcadDocument(CKrDocument* document)
{
    CKrAcadDocuments::SynchronizeWrappers();
    const auto found = wrappers().find(document);
    if (!document || found == wrappers().end() || !found->second)
        return nullptr;
    IDispatch* dispatch = nullptr;
    if (FAILED(found->second->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&dispatch))))
        return nullptr;
    return dispatch;
}
