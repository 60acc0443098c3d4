/*
 * Presents the document manager's documents through the reactor interfaces. CKrManagedDocuments
 * finds a document by activity, command context or database and wraps it in a new
 * CKrManagedDocument, which passes calls on to the part of the document concerned. Both classes
 * keep no copy of any document state, so answers are current at the time of the call. A wrapper
 * does not keep its document alive and must not be used after the document is gone.
 */
#include "KrReactorDocuments.h"
#include "KrCommandToken.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrSelectionSet.h"
#include "KrViSelectionSet.h"
#include "KrSystemServices.h"
#include "OdEdCommandStack.h"

namespace {
// A document of the document manager with the faces it has so far: its
// database, its C API object, its command context, its pick-first
// selection set and its modeless mark. The snap settings go to the
// document's input point manager.
class CKrManagedDocument : public CKrReactorDocument
{
public:
    // The pointer must not be null, since the members use it unchecked; Wrap sees to that.
    explicit CKrManagedDocument(CKrDocument* document) : m_document(document) {}
    CKrDocument* GetDocument() const override { return m_document; }
    OdDbDatabasePtr GetDatabase() const override { return m_document->GetDatabase(); }
    CHvtWrapper* GetHvtWrapper() const override { return m_document->GetHvtWrapper(); }
    TopToken GetTopToken() const override
    {
        TopToken top;
        const CKrCommandContext* context = m_document->GetCommandContext();
        // Without a command context or a token on it, the result goes back with TopToken's own
        // defaults, so the other fields mean something only when present is set.
        if (const CKrCommandToken* token = context ? context->GetTopToken() : nullptr) {
            top.present = true;
            top.isSetVarCommand = token->IsSetVarCommand();
            top.text = token->GetToken();
            // Tells whether a command object is attached to the token, which its text alone does
            // not show.
            top.refersToCommand = !token->GetCommand().isNull();
            top.lispRegistered = token->IsLISPRegisteredCommand();
            top.startedCommand = token->HasStartedCommand();
        }
        return top;
    }
    int GetTokenCount() const override
    {
        const CKrCommandContext* context = m_document->GetCommandContext();
        return context ? context->GetTokenCount() : 0;
    }
    bool IsLISPActive() const override
    {
        const CKrCommandContext* context = m_document->GetCommandContext();
        return context && context->IsLISPActive();
    }
    bool IsTransparentCommandActive() const override
    {
        const CKrCommandContext* context = m_document->GetCommandContext();
        return context && context->IsTransparentCommandActive();
    }
    bool HasSelectionSet() const override { return m_document->GetSelectionSet() != nullptr; }
    bool IsSelectionSetEmpty() const override
    {
        const CKrSelectionSet* set = m_document->GetSelectionSet();
        // A missing set counts as empty; HasSelectionSet tells the two cases apart.
        return !set || set->GetCount() == 0;
    }
    void ClearSelectionSet() override
    {
        if (CKrSelectionSet* set = m_document->GetSelectionSet())
            set->Clear();
    }
    void SetSelectionSetRemoveMode(bool on) override
    {
        // The remove mode belongs to the implementation class, not to the general set. With no
        // set, or one of another class, the cast gives null and the call does nothing.
        if (auto* set = dynamic_cast<CKrSelectionSetImplPrivate*>(m_document->GetSelectionSet()))
            set->SetRemoveMode(on);
    }
    bool HasDevice() const override { return m_document->GetDevice() != nullptr; }
    // What a command or a modeless operation (a ribbon control's write)
    // changed shows: the device paints its views again.
    void FirstPostCommandUpdate() override
    {
        if (CKrDisplayDeviceBase* device = m_document->GetDevice())
            device->Update();
    }
    void SecondPostCommandUpdate() override {}
    void RedrawDevice() override { m_document->Redraw(); }
    bool HasGraphicsModel() const override { return false; }
    void ApplyFieldDisplayChanges() override {}
    void SetCurrentOSMODE(unsigned osmode) override
    {
        // OSMODE is a set of bits; the conversion to int keeps them as they are.
        if (CKrInputPointManager* points = m_document->GetInputPointManager())
            points->SetCurrentOSMODE(int(osmode));
    }
    // The manager reads ORTHOMODE itself when it forces a point.
    void EnableOrthoCalculation(bool) override {}
    void EnableOtrackCalculation(bool on) override
    {
        if (CKrInputPointManager* points = m_document->GetInputPointManager())
            points->EnableOtrackCalculation(on);
    }
    void SetModelessOperation(bool on) override { m_document->SetModelessOperation(on); }
    void SetDocumentTitle(const CKrString& path, bool readOnly) override
    {
        // A document without a window has no title to set, and the call is dropped.
        if (CKrDocumentWindow* window = m_document->GetDocumentWindow())
            window->SetDocumentTitle(path, readOnly);
    }

private:
    // Not owned.
    CKrDocument* m_document;
};

class CKrManagedDocuments : public CKrReactorDocuments
{
public:
    CKrReactorDocumentPtr GetActive() override
    {
        CKrDocumentManager* manager = Manager();
        return manager ? Wrap(manager->GetActiveDocument()) : nullptr;
    }
    CKrReactorDocumentPtr FromContext(OdEdCommandContext* context) override
    {
        // A document's command context (a part of the document) answers it.
        auto* commandContext = dynamic_cast<CKrCommandContext*>(context);
        // Both casts must succeed: the context has to be a CKrCommandContext and its document a
        // CKrDocument. A null or foreign context passes through as null and gives no wrapper.
        return Wrap(commandContext ? dynamic_cast<CKrDocument*>(commandContext->GetDocument()) : nullptr);
    }
    CKrReactorDocumentPtr FromDatabase(OdDbDatabase* database) override
    {
        CKrDocumentManager* manager = Manager();
        if (!manager || !database)
            return nullptr;
        // Compares addresses, so only the very database object of an open document matches. A
        // database that was merely read from a file, without a document of its own, gives null.
        for (int i = 0; i < manager->GetDocumentCount(); ++i)
            if (manager->GetDocument(i)->GetDatabase().get() == database)
                return Wrap(manager->GetDocument(i));
        return nullptr;
    }
    QList<CKrReactorDocumentPtr> GetAll() override
    {
        // A snapshot in the manager's order: a document opened later is not in it, and one closed
        // later leaves its wrapper with a dangling pointer.
        QList<CKrReactorDocumentPtr> all;
        if (CKrDocumentManager* manager = Manager())
            for (int i = 0; i < manager->GetDocumentCount(); ++i)
                all << Wrap(manager->GetDocument(i));
        return all;
    }

private:
    static CKrDocumentManager* Manager()
    {
        // Looked up at each call and not kept, so callers that come before the system services
        // exist get null or an empty list, and later calls work.
        CKrSystemServices* services = GetKrSystemServices();
        return services ? &services->GetDocumentManager() : nullptr;
    }
    static CKrReactorDocumentPtr Wrap(CKrDocument* document)
    {
        // Each call makes a new wrapper, so two results for the same document are different
        // pointers. Compare GetDocument() to tell whether they mean the same one.
        return document ? std::make_shared<CKrManagedDocument>(document) : nullptr;
    }
};
} // namespace

CKrReactorDocuments& GetKrReactorDocuments()
{
    // Built at the first call and kept until the process exits, so callers may hold on to the
    // reference.
    static CKrManagedDocuments documents;
    return documents;
}
