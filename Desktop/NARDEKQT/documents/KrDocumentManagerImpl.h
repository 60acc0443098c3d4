#pragma once
// The document manager: it keeps the open documents, knows the active one,
// creates, opens, activates and closes documents and tells its reactors of
// every step. One instance exists, held by the system services.
//
// New and open are two-phase: the manager obtains or creates the document
// and posts "._DOCINIT" with its arguments into it; the command calls back
// NewDocument of kind 44 or OpenDocument with the flags kOpenDocEnd, which
// builds or loads the drawing, attaches it and activates the document.
#include "KrDocumentImpl.h"
#include "KrDocumentManager.h"
#include "KrVariableSources.h"
#include "OdEditor.h"
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CKrDocumentManagerImpl;

// What the documents report to the variables of the program's state: the
// action recorder, the maximised viewport and the size of the active view.
class CKrDocumentStatesImpl : public CKrDocumentStates
{
public:
    const CKrActionRecorderState* GetActionRecorder(const CKrDocument* document) const override;
    // No viewport is maximised in this build's views.
    bool IsViewportMaximized(const CKrDocument* document) const override;
    // The pixels of the active view's viewport.
    bool GetActiveViewSize(const CKrDocument* document, OdGePoint2d& size) const override;
};

// What the drawing tab bar tells the manager, while it exists.
class CKrDocumentTabs
{
public:
    virtual ~CKrDocumentTabs() = default;
    // The document to activate when the document closes: the one of the
    // next tab to the right, else of the tab to the left, else null.
    virtual CKrDocument* GetNextDocumentAfterClose(CKrDocument* closing) = 0;
    // Selects the tab of the document of that number (-42 the start page);
    // false when there is none.
    virtual bool SwitchToDocument(int number) = 0;
};

// Application-wide variables whose change the documents show: the
// lineweight display scale (LWDISPSCALE, kept by the host services, not by
// the drawing) rebuilds the display of the drawing it was changed for, or
// of the active document.
class CKrDocumentsEditorReactor : public OdStaticRxObject<OdEditorReactor>
{
public:
    explicit CKrDocumentsEditorReactor(CKrDocumentManager& manager) : m_manager(manager) {}
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;

private:
    CKrDocumentManager& m_manager;
};

// The reactor that the system services hold for the whole run: it turns
// the life of documents into what the user sees. Created documents get
// their frame from the window manager; the active one's frame is shown,
// enabled and activated and its view takes the cursor of CURSORTYPE (0:
// none, else the arrow); the outgoing one is blanked, its frame disabled
// and its view given the arrow.
class CKrDocumentManagerReactorImpl : public CKrDocumentManagerReactor
{
public:
    void DocumentCreated(CKrDocument* document) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;
    void DocumentDestroyed(CKrDocument* document, const CKrString& fileName) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;
    void DocumentActivated(CKrDocument* document) override;
    // The cursor over a drawing view for a CURSORTYPE value.
    static Qt::CursorShape ViewCursor(int cursorType) { return cursorType == 0 ? Qt::BlankCursor : Qt::ArrowCursor; }
};

class CKrDocumentManagerImpl : public CKrDocumentManager
{
public:
    // Custom event of the C API that activates a document; new and open
    // deliver pending ones first.
    static constexpr int kActivationEvent = 1283;
    // The document number that stands for the start page.
    static constexpr int kStartPageNumber = -42;

    CKrDocumentManagerImpl();
    ~CKrDocumentManagerImpl() override;

    using CKrDocumentManager::NewDocument;
    using CKrDocumentManager::OpenDocument;
    CKrDocument* NewDocument(const CKrString& templatePath, const CKrNewDocumentRequest& request,
                             const OdString& extraText, const CKrString& name) override;
    CKrDocument* OpenDocument(const CKrString& path, const OdCodePageId* codePage,
                              const CKrOpenDocumentRequest& request, const OdString& password) override;
    void CloseDocument(CKrDocument* document) override;
    bool IsClosingDocument(const CKrDocument* document) const override;
    bool IsSwitchingDocument(const CKrDocument* document) const override;
    void CloseAllDocuments() override;
    CKrDocument* GetActiveDocument() const override { return m_active; }
    void DeactivateActiveDocument() override;
    CKrDocument* ActivateDocument(CKrDocument* document) override;
    CKrDocument* ActivateDocumentByWindow(QWidget* window) override;
    int GetDocumentCount() const override;
    CKrDocument* GetDocument(int index) const override;
    bool IsOpenDocument(const CKrDocument* document) const override;
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase* database) const override;
    CKrDocument* FindDocumentByPath(const CKrString& path) const override;
    std::unique_ptr<CKrDocumentIterator> NewIterator() const override;
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* document) const override;
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override;
    void UpdateAllDocuments() override;
    void CheckAndReportXrefFileNotFound(OdDbDatabase* database) override;
    void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression) override;
    bool SwitchToDocument(int number) override;
    void PushResourceModule(void* module) override;
    void PushOwnResourceModule() override;
    void PopResourceModule() override;
    void AddReactor(CKrDocumentManagerReactor* reactor) override;
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override;
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override;

    // Decides from its contents what kind of drawing a file is: "dwg" (the
    // DWG signature "AC10" and two digits at its start), "dxf" (a first
    // group of code 0 and value SECTION), "dwf" ("(DWF V" at its start) or
    // "qmz" (the letters ZOLT among the letters and digits of its first 100
    // bytes, any case). False, with kind empty, for anything else.
    static bool SniffFileKind(const CKrString& path, CKrString& kind);
    // Whether the suffix (without its dot) is a drawing extension: dwg,
    // dxf, dwt, qmz, qcd, shp or dws in any case, and nothing longer.
    static bool IsDrawingExtension(const QString& suffix);

    // The smallest number not in use (0 with no documents).
    OdInt16 AllocateDocumentNumber() const;
    // A new document with one reference held by the result; the document's
    // memory comes from the kit's allocator.
    std::shared_ptr<CKrDocumentImpl> CreateDocumentObject();
    // Removes a document whose creation failed, without destroy events.
    void CancelDocumentCreation(CKrDocument* document);

    // While clear, documents are neither created, opened nor activated.
    void SetActivationAllowed(bool allowed) override { m_activationAllowed = allowed; }
    bool IsActivationAllowed() const override { return m_activationAllowed; }
    // The drawing tab bar (not owned; null while it does not exist).
    void SetDocumentTabs(CKrDocumentTabs* tabs) { m_tabs = tabs; }
    CKrDocumentTabs* GetDocumentTabs() const { return m_tabs; }
    // The resource module made current last; null when none is.
    void* GetCurrentResourceModule() const { return m_currentResourceModule; }
    // The opaque handle of the program itself.
    static void* OwnModuleHandle();

    // The firings that the document objects and OpenDocument use.
    void FireDocumentCreateStarted(CKrDocument* document);
    void FireDocumentCreated(CKrDocument* document);
    void FireDatabaseAttached(CKrDocument* document);
    void FireDatabaseDetached(CKrDocument* document);
    void FireDocumentToBeActivated(CKrDocument* document);
    void FireDocumentToBeDeactivated(CKrDocument* document);
    void FireDocumentActivated(CKrDocument* document);
    void FireDocumentBecameCurrent(CKrDocument* document);
    void FireDocumentActivationModified(bool activated);

private:
    // Delivers one event to the reactors (removals during it are safe,
    // additions are not visited by it).
    void Deliver(const std::function<void(CKrDocumentManagerReactor*)>& event);
    // The steps of an activation and of a close. The public operations
    // call them when no switch, close or open runs; asked for while one
    // runs (by a reactor, an add-in, LISP, a client, a posted request),
    // an activation or a close waits until it has ended.
    CKrDocument* SwitchTo(CKrDocumentImpl* next);
    void CloseNow(CKrDocumentImpl* closing);
    // Runs the work after the switch, close or open that runs has ended,
    // while this manager still exists.
    void RunAfterTransition(const QString& what, std::function<void()> work);
    // A new drawing or an open asked for while a switch, close or open
    // runs: refused with the reason (false), else true.
    bool MayStartOpen(const QString& what);
    CKrDocumentImpl* Find(const CKrDocument* document) const;
    // A new document: created, numbered, appended and activated (its own
    // Activate); its creation announced.
    std::shared_ptr<CKrDocumentImpl> MakeDocument();
    void SetActive(CKrDocument* document);
    void TellUI(bool noDocument);
    // Kind 44: builds the drawing of the target.
    CKrDocument* BuildDrawing(CKrDocumentImpl* target, const CKrString& templatePath,
                              const CKrNewDocumentRequest& request, const CKrString& name);
    // The steps of OpenDocument's second call.
    CKrDocument* OpenDocumentEnd(CKrDocumentImpl* target, const CKrString& path, const OdCodePageId* codePage,
                                 const CKrOpenDocumentRequest& request, const OdString& password);
    void LoadInto(CKrDocumentImpl* target, const CKrString& path, const OdCodePageId* codePage,
                  const CKrOpenDocumentRequest& request, const OdString& password);
    void RecoverInto(CKrDocumentImpl* target, const CKrString& path, const CKrOpenDocumentRequest& request,
                     const OdString& password);
    void MakePlotStylesColorDependent(CKrDatabase* database);

    CKrDocumentsEditorReactor m_editorReactor{*this};
    OdEditorPtr m_editor; // the editor that m_editorReactor was added to

    // Changed on the GUI thread only, under m_documentsMutex; look-ups that
    // other threads may make (a drawing's document, a document's reference)
    // take the mutex too.
    std::vector<std::shared_ptr<CKrDocumentImpl>> m_documents;
    mutable std::mutex m_documentsMutex;
    // Drawings closed from inside one of their own commands, kept until
    // control is back in the event loop.
    using KeptDocuments = std::vector<std::shared_ptr<CKrDocument>>;
    std::shared_ptr<KeptDocuments> m_closedInCommand = std::make_shared<KeptDocuments>();
    std::vector<CKrDocumentManagerReactor*> m_reactors;
    int m_iterationDepth = 0;
    bool m_missingReferencesReported = false;
    CKrDocument* m_active = nullptr;
    mutable std::mutex m_activeMutex;
    std::shared_ptr<CKrDocument> m_activeRef;
    std::deque<void*> m_resourceModules;
    void* m_currentResourceModule = nullptr;
    bool m_destroyEventsSuppressed = false;
    // The documents whose close runs (a close may wait in its notifications).
    std::vector<const CKrDocument*> m_closing;
    // The documents that a switch of the active document makes active or
    // leaves, while its notifications run (a close of them waits).
    std::vector<const CKrDocument*> m_switching;
    bool m_activationAllowed = true;
    // Work handed to the end of a switch, close or open holds a weak copy:
    // it does nothing once the manager is gone.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    CKrDocumentTabs* m_tabs = nullptr;
    CKrDocumentStatesImpl m_states;
};
