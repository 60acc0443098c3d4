/*
 * Ties an automation object to one open drawing and passes a client's database calls on to the
 * drawing kit. SetDocument is the hub: it puts the object's reactor faces on the editor, the
 * database and the layout manager, takes them off again, and hands the document to the child
 * objects. The database members go through forwardDatabase, which looks up the kit's object for
 * the current database on each call, so they fail with E_FAIL once the document is detached.
 * Pointers to the document and its database are not counted, so code that may run late asks the
 * document manager whether the document is still open before using them.
 */
#include "KrAcadDocument.h"
#include "KrAcadApplication.h"
#include "KrAcadPlot.h"
#include "KrAcadSelectionSets.h"
#include "KrAcadUtility.h"
#include "KrComApiFrame.h"
#include "KrSystemServices.h"
#include "OdDbHostAppServices.h"
#include "OdEditor.h"
#include "OdOxAutomation.h"
#include <QTimer>
#include <utility>

CKrAcadDocument::CKrAcadDocument() : m_eventsPoint(DIID__DAcadDocumentEvents, this)
{
    AddConnectionPoint(&m_eventsPoint);
}

CKrAcadDocument::~CKrAcadDocument() = default;

CKrDocumentManager* CKrAcadDocument::documentManager() const
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? &services->GetDocumentManager() : nullptr;
}

HRESULT CKrAcadDocument::FinalConstruct()
{
    return KR_COM_API_CALL("FinalConstruct", [this]() -> HRESULT {
        HRESULT hr = KrComNewObject(m_selectionSets);
        // A child is made only if the one before it succeeded, so the result is that of the first
        // failure.
        if (SUCCEEDED(hr))
            hr = KrComNewObject(m_utility);
        if (SUCCEEDED(hr))
            hr = KrComNewObject(m_plot);
        return hr;
    });
}

void CKrAcadDocument::FinalRelease()
{
    // Detaching comes before the children are released, because SetDocument still has to tell them
    // that the document is gone and to take the reactors off.
    if (m_document)
        SetDocument(nullptr);
    m_selectionSets.Release();
    m_utility.Release();
    m_plot.Release();
    m_eventsPoint.UnadviseAll();
}

// Moving to another drawing takes a call with null in between, since the database and layout
// reactors are added only when no document was attached before.
void CKrAcadDocument::SetDocument(CKrDocument* document)
{
    // Without the system services there is no editor to ask for, and the editor steps below are
    // skipped.
    const OdEditorPtr editor = GetKrSystemServices() ? odedEditor() : OdEditorPtr();
    if (document) {
        if (editor)
            editor->addReactor(&m_editorFace);
    } else if (m_document && editor) {
        editor->removeReactor(&m_editorFace);
    }
    if (document == m_document)
        return;
    if (m_document) {
        // This has to run while m_document still names the old document, because the detaching
        // reaches the database through it.
        DetachDatabaseReactor();
    } else if (document) {
        const OdDbDatabasePtr database = document->GetDatabase();
        if (database) {
            database->addReactor(&m_databaseFace);
            // The pointer is not counted. It is kept for comparison, so that DetachDatabaseReactor
            // can tell whether the document still has the database the face was put on.
            m_reactorDatabase = database.get();
            if (OdDbHostAppServices* services = database->appServices()) {
                // The editor face doubles as the layout manager's reactor. The flag records that
                // it was added there, as a database without host services has no layout manager to
                // offer.
                services->layoutManager()->addReactor(&m_editorFace);
                m_layoutReactorAdded = true;
            }
        }
    }
    m_document = document;
    // The children are null if FinalConstruct has not made them, hence the tests.
    if (m_selectionSets)
        m_selectionSets->SetDocument(document);
    if (m_utility)
        m_utility->SetDocument(document);
    if (m_plot)
        m_plot->SetDocument(document);
}

void CKrAcadDocument::ScheduleRedraw()
{
    if (!m_document || m_document->IsCommandActive())
        return;
    if (!m_redrawTimer) {
        // Changes that come in a burst (a client's calls one after another)
        // are shown together.
        constexpr int kRedrawDelayMs = 40;
        m_redrawTimer = std::make_unique<QTimer>();
        m_redrawTimer->setSingleShot(true);
        m_redrawTimer->setInterval(kRedrawDelayMs);
        QObject::connect(m_redrawTimer.get(), &QTimer::timeout, [this] {
            // Up to 40 ms have passed since the change and the document may have been closed, so
            // its pointer is checked against the manager's list before it is used. The timer
            // belongs to this object and goes with it, so the captured this cannot outlive it.
            CKrDocumentManager* manager = documentManager();
            if (m_document && manager && manager->IsOpenDocument(m_document))
                m_document->Redraw();
        });
    }
    // A running timer is left alone, since start() would begin the delay anew and a steady stream
    // of changes could hold the redraw off. Changes at 0, 10 and 30 ms are shown together at about
    // 40 ms, and one at 50 ms starts a new wait.
    if (!m_redrawTimer->isActive())
        m_redrawTimer->start();
}

void CKrAcadDocument::DetachDatabaseReactor()
{
    if (!m_reactorDatabase)
        return;
    // A document the manager no longer lists is not touched (its drawing
    // went with it); while it is listed it still holds its database.
    CKrDocumentManager* manager = documentManager();
    const bool listed = m_document && manager && manager->IsOpenDocument(m_document);
    const OdDbDatabasePtr database = listed ? m_document->GetDatabase() : OdDbDatabasePtr();
    // For an unlisted document database is null here while m_reactorDatabase is not, so the
    // comparison fails and nothing is called on the old database.
    if (database.get() == m_reactorDatabase) {
        database->removeReactor(&m_databaseFace);
        if (m_layoutReactorAdded)
            if (OdDbHostAppServices* services = database->appServices())
                services->layoutManager()->removeReactor(&m_editorFace);
    }
    // Both are cleared even when nothing was removed, so a second call returns at once and the
    // stale pointer is not kept.
    m_layoutReactorAdded = false;
    m_reactorDatabase = nullptr;
}

OdDbDatabase* CKrAcadDocument::GetDatabase() const
{
    // The caller gets no reference of its own; the pointer is good only as long as something else,
    // such as the document, holds the database.
    return m_document ? m_document->GetDatabase().get() : nullptr;
}

bool CKrAcadDocument::IsActiveDocument() const
{
    const CKrDocumentManager* manager = documentManager();
    return m_document && manager && manager->GetActiveDocument() == m_document;
}

CKrAcadUtility* CKrAcadDocument::GetUtility() const
{
    return m_utility;
}

CComPtr<IAcadDatabase> CKrAcadDocument::GetDatabaseObject()
{
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return {};
    // An object the kit already has for this database is preferred; a new one is made, with the
    // application as its parent, only if there is none with this interface.
    CComQIPtr<IAcadDatabase> object(OdOxGetOleLinkManager()->getIUnknown(database));
    if (object)
        return object;
    CComPtr<IDispatch> application;
    GetApplicationObject(&application);
    CComPtr<IUnknown> made;
    // Attach takes over the returned reference without adding one, and made gives it up at the end
    // of the function. The query below adds the caller's own.
    made.Attach(OdOxGetIUnknownOfDatabase(database, application));
    return CComQIPtr<IAcadDatabase>(made);
}

// --- IRetrieveApplication and IAcadBaseDatabase -------------------------------------

HRESULT CKrAcadDocument::SetApplicationObject(IDispatch*)
{
    // The parent is always the process-wide application.
    return S_OK;
}

HRESULT CKrAcadDocument::GetApplicationObject(IDispatch** ppAppDisp)
{
    return KR_COM_API_CALL("GetApplicationObject", [&]() -> HRESULT {
        if (!ppAppDisp)
            return E_INVALIDARG;
        *ppAppDisp = nullptr;
        CKrAcadApplication* application = GetAcadApplicationObject();
        if (!application)
            return E_FAIL;
        // QueryInterface adds a reference that the caller has to release. On failure the
        // out-pointer has already been set to null.
        return application->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(ppAppDisp));
    });
}

HRESULT CKrAcadDocument::SetDatabase(OdDbDatabase**)
{
    // The database is the document's.
    return S_OK;
}

HRESULT CKrAcadDocument::GetDatabase(OdDbDatabase** ppDatabase)
{
    return KR_COM_API_CALL("GetDatabase", [&]() -> HRESULT {
        // The document is tested before the argument, so a detached object answers E_FAIL even to
        // a null pointer. The database handed out is not counted.
        if (!m_document)
            return E_FAIL;
        if (!ppDatabase)
            return E_INVALIDARG;
        *ppDatabase = GetDatabase();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::GetClassID(CLSID* pClsid)
{
    return KR_COM_API_CALL("GetClassID", [&]() -> HRESULT {
        if (!pClsid)
            return E_POINTER;
        *pClsid = CLSID_AcadDocument;
        return S_OK;
    });
}

// --- IAcadDatabase ------------------------------------------------------------------

template <class Body>
HRESULT CKrAcadDocument::forwardDatabase(const char* method, Body body)
{
    // The local smart pointer keeps the kit's object alive while body runs. The body's own HRESULT
    // goes back to the client unchanged, and the method's name goes to the call frame.
    return KrComApiCall(method, __FILE__, [&]() -> HRESULT {
        const CComPtr<IAcadDatabase> database = GetDatabaseObject();
        if (!database)
            return E_FAIL;
        return body(database.p);
    });
}

// Despite the 0 in its name, this form takes one argument. The slot name serves three times: as
// the method defined, as the text given to the call frame and as the member called on the kit's
// object. So get_Layers here calls get_Layers there, with the same out-pointer.
#define KR_ACAD_DOC_FORWARD0(slot, T1)                                                                                 \
    HRESULT CKrAcadDocument::slot(T1 a1)                                                                               \
    {                                                                                                                  \
        return forwardDatabase(#slot, [&](IAcadDatabase* d) { return d->slot(a1); });                                  \
    }
#define KR_ACAD_DOC_FORWARD2(slot, T1, T2)                                                                             \
    HRESULT CKrAcadDocument::slot(T1 a1, T2 a2)                                                                        \
    {                                                                                                                  \
        return forwardDatabase(#slot, [&](IAcadDatabase* d) { return d->slot(a1, a2); });                              \
    }

KR_ACAD_DOC_FORWARD0(get_ModelSpace, IAcadBlock**)
KR_ACAD_DOC_FORWARD0(get_PaperSpace, IAcadBlock**)
KR_ACAD_DOC_FORWARD0(get_Blocks, IAcadCollection**)
HRESULT CKrAcadDocument::CopyObjects(VARIANT objects, VARIANT owner, VARIANT* idPairs, VARIANT* result)
{
    // Written out by hand because it has four arguments and the macros pass on one or two.
    return forwardDatabase("CopyObjects",
                           [&](IAcadDatabase* d) { return d->CopyObjects(objects, owner, idPairs, result); });
}
KR_ACAD_DOC_FORWARD0(get_Groups, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_DimStyles, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_Layers, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_Linetypes, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_Dictionaries, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_RegisteredApplications, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_TextStyles, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_UserCoordinateSystems, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_Views, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_Viewports, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_ElevationModelSpace, double*)
KR_ACAD_DOC_FORWARD0(put_ElevationModelSpace, double)
KR_ACAD_DOC_FORWARD0(get_ElevationPaperSpace, double*)
KR_ACAD_DOC_FORWARD0(put_ElevationPaperSpace, double)
KR_ACAD_DOC_FORWARD0(get_Limits, VARIANT*)
KR_ACAD_DOC_FORWARD0(put_Limits, VARIANT)
KR_ACAD_DOC_FORWARD2(HandleToObject, BSTR, IDispatch**)
KR_ACAD_DOC_FORWARD2(ObjectIdToObject, LONG_PTR, IDispatch**)
KR_ACAD_DOC_FORWARD0(get_Layouts, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_PlotConfigurations, IAcadCollection**)
KR_ACAD_DOC_FORWARD0(get_Preferences, IDispatch**)
KR_ACAD_DOC_FORWARD0(get_FileDependencies, IDispatch**)
KR_ACAD_DOC_FORWARD0(get_SummaryInfo, IDispatch**)
KR_ACAD_DOC_FORWARD0(get_SectionManager, IDispatch**)
KR_ACAD_DOC_FORWARD0(get_Materials, IAcadCollection**)
#undef KR_ACAD_DOC_FORWARD0
#undef KR_ACAD_DOC_FORWARD2

// --- children -----------------------------------------------------------------------

HRESULT CKrAcadDocument::get_Utility(IAcadUtility** utility)
{
    return KR_COM_API_CALL("get_Utility", [&]() -> HRESULT {
        // The utility child outlives the document's detaching, so the document is tested first;
        // otherwise a detached object would still hand the child out.
        if (!m_document)
            return E_FAIL;
        if (!utility)
            return E_INVALIDARG;
        *utility = nullptr;
        if (!m_utility)
            return E_FAIL;
        return m_utility->QueryInterface(IAcadUtility::iid(), reinterpret_cast<void**>(utility));
    });
}
