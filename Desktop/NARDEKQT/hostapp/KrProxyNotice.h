#pragma once
// The single document-manager reactor that tells the user about proxy
// entities (custom entities of an application that is not present) in a
// drawing that becomes the active one, and lets the user choose how they
// are shown (the host variable PROXYSHOW). PROXYNOTICE switches it off.
#include "KrDocumentManager.h"
#include <functional>

class OdDbDatabase;

class CKrProxyNotice : public CKrDocumentManagerReactor
{
public:
    // Creates the notice and registers it with the manager; nothing when it exists.
    static void Create(CKrDocumentManager& manager);
    // Unregisters and deletes it.
    static void Destroy();
    static CKrProxyNotice* Get();

    // The proxy information dialog, which the system services register: it
    // is shown over the document's window with PROXYSHOW preselected and
    // answers 1 when accepted, with the choice (0 no proxy graphics, 1 the
    // graphics, 2 the bounding box; -1 none chosen). The user interface
    // register it in a GUI run only; without one nothing is shown. Answers
    // the runner it replaces.
    using DialogRunner = std::function<int(CKrDocument* document, int proxyShow, int& choice)>;
    static DialogRunner SetDialogRunner(DialogRunner runner);

    // A new document with a database waits to become active.
    void DocumentCreated(CKrDocument* document) override;
    // The notice is due when the pending document becomes active.
    void DocumentActivated(CKrDocument* document) override;
    // And when the active document gets a database.
    void DatabaseAttached(CKrDocument* document) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;

    // Shows the dialog for the active document when everything allows it:
    // a database, a GUI without the "embedding" or headless start,
    // PROXYNOTICE on and a proxy entity in the drawing.
    void ShowProxyNotice();
    // Whether any block (model space, a sheet or a block definition) holds
    // a proxy entity that is not erased. A block table or record of another
    // class throws OdError_NotThatKindOfClass.
    static bool HasProxyEntities(OdDbDatabase* database);

private:
    explicit CKrProxyNotice(CKrDocumentManager& manager) : m_manager(manager) {}
    CKrDocumentManager& m_manager;
    CKrDocument* m_pending = nullptr;
    CKrDocument* m_active = nullptr;
};
