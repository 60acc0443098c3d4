#pragma once
// The application's documents collection (a child of the application object,
// shared by all its instances): it lists the open drawings, makes, opens and
// closes drawings, and keeps exactly one automation document object for
// every document the document manager holds, from the document's creation
// (or the first time a client asks for it) until the document goes. It
// also gives every drawing database that the kit constructs its automation
// object of the kit's library.
//
// The map of automation objects is one per process and holds a reference
// on each; an entry whose document has left the manager is detached and
// released when the next synchronisation (an enumeration, GetAcadDocument)
// drops it.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "KrDocumentManager.h"
#include "OdEditor.h"
#include "OdSmartPtr.h"

class CKrAcadDocument;

class CKrAcadDocumentsEditorFace : public OdEditorReactor
{
public:
    void databaseConstructed(OdDbDatabase* db) override;
    void databaseToBeDestroyed(OdDbDatabase* db) override;
};

class CKrAcadDocumentsManagerFace : public CKrDocumentManagerReactor
{
public:
    void DocumentCreated(CKrDocument* document) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;
    // Handed on to every document object.
    void DocumentActivated(CKrDocument* document) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;
};

class CKrAcadDocuments : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadDocuments>
{
public:
    BEGIN_COM_MAP(CKrAcadDocuments)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadDocuments)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // The automation object of a document, made (and attached) on demand;
    // null for a null document or when it cannot be made. No reference
    // added.
    static CComObject<CKrAcadDocument>* GetDocumentWrapper(CKrDocument* document);
    // The document whose automation object is the object given (by
    // identity); null when none.
    static CKrDocument* FindDocument(IDispatch* object);
    // Brings the map in line with the manager's documents.
    static void SynchronizeWrappers();
    // Detaches the document's automation object, takes it out of the map
    // and releases the map's reference (the document is going).
    static void ForgetDocument(CKrDocument* document);
    // Detaches and releases every automation object (the end of the run).
    static void ReleaseWrappers();

    HRESULT Item(VARIANT index, IAcadDocument** item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT Add(VARIANT templateName, IAcadDocument** document) override;
    HRESULT Open(BSTR name, VARIANT readOnly, VARIANT password, IAcadDocument** document) override;
    HRESULT Close() override;

private:
    CKrDocumentManager* m_reactorManager = nullptr; // the manager our face is on
    OdEditorPtr m_reactorEditor;                     // the editor our face is on
    OdStaticRxObject<CKrAcadDocumentsEditorFace> m_editorFace;
    CKrAcadDocumentsManagerFace m_managerFace;
};

// For modules loaded into the process: the document of an automation
// document object (null for anything else, or once its document closed),
// and the automation object of a document (a reference for the caller;
// null for a document the manager does not list).
extern "C" CKrDocument* FromAcadDocument(IUnknown* object);
extern "C" IDispatch* GetAcadDocument(CKrDocument* document);
