#pragma once
// The kernel's view of documents and of the document manager: a document
// owns its drawing database, its queues of input, its command context, its
// user-input service and its input point manager. The application
// implements both and the system services hand out the manager.
#include "KrCommandExpression.h"
#include "KrString.h"
#include "KrUserIO.h"
#include "OdCodePage.h"
#include "OdDbDatabase.h"
#include <QList>
#include <memory>

class CHvtWrapper;
class CKrActionRecorder;
class CKrCommandContext;
class CKrCommandsHistory;
class CKrDisplayDeviceBase;
class CKrEditorTracker;
class CKrExpressionParser;
class CKrInputPointManager;
class CKrLISPKernel;
class CKrScriptEngine;
class CKrSelectionSet;
class CKrUserIO;
class OdGsView;
class QPoint;
class QTextDocument;
class QWidget;

// The window that shows a document's drawing.
class CKrDocumentWindow
{
public:
    virtual ~CKrDocumentWindow() = default;
    // Shows or hides both scroll bars and lays the window out again.
    virtual void ShowScrollBars(bool show) = 0;
    // Shows or hides the layout (sheet) tabs and lays the window out again.
    virtual void ShowSheetTabs(bool show) = 0;
    // The window as a widget; null for a window that is none.
    virtual QWidget* GetWidget() { return nullptr; }
    // Places the drawing view, the scroll bars and the sheet tabs.
    virtual void ArrangeWindows() {}
    // The title again from the document's drawing.
    virtual void UpdateTitle() {}
    // The title from the path given (a file's path or a display name) and
    // the read-only mark.
    virtual void SetDocumentTitle(const QString& /*path*/, bool /*readOnly*/) {}
    // Live (true): the window's own device is in front; else a picture of
    // the drawing covers it while another document uses the device.
    virtual void SetDeviceActive(bool /*live*/) {}
    // The device lets go of the window (the document is about to go).
    virtual void ReleaseDevice() {}
    // The window shows the arrow cursor.
    virtual void ShowArrowCursor() {}
    // The window's scroll bars; null for a window without them.
    virtual QWidget* GetHorizontalScrollBarWidget() const { return nullptr; }
    virtual QWidget* GetVerticalScrollBarWidget() const { return nullptr; }
};

class CKrAPIPickSets;

class CKrDocument
{
public:
    virtual ~CKrDocument() = default;

    virtual CKrString GetFileName() const = 0;
    virtual OdDbDatabasePtr GetDatabase() const = 0;
    // Input queued for the document (taken from the back) and further input
    // of the document, also input for a paused command (taken from the front).
    virtual QList<CKrCommandExpressionPtr>& GetInputList1() = 0;
    virtual QList<CKrCommandExpressionPtr>& GetInputList2() = 0;

    virtual CKrCommandContext* GetCommandContext() const = 0;
    virtual CKrUserIO* GetUserIO() const = 0;
    virtual CKrInputPointManager* GetInputPointManager() const = 0;
    // The document's own C API object.
    virtual CHvtWrapper* GetHvtWrapper() const = 0;
    // The application's script engine runs a script.
    virtual bool IsScriptRunning() const = 0;
    // The parser of the token being processed, when it works for this document.
    virtual CKrExpressionParser* GetCurrentExpressionParser() const = 0;

    // True until the document manager has reset the document for closing.
    virtual bool IsOpen() const = 0;
    // The close-time tear-down: the drawing is detached and IsOpen turns false.
    virtual void ResetState() = 0;

    // The modeless stack: one flag per running command; a set top flag
    // means that a modeless operation interrupts the current prompt.
    virtual void PushModelessFlag(bool interruptible) = 0;
    virtual void PopModelessFlag() = 0;
    virtual void SetModelessOperation(bool on) = 0;
    virtual bool IsModelessStackEmpty() const = 0;
    virtual bool IsModelessOperation() const = 0;

    // The view widget that receives the mouse, the view if it exists, and
    // the hit test of its active view in widget coordinates.
    virtual QWidget* GetViewWidget() = 0;
    virtual QWidget* FindViewWidget() const = 0;
    virtual bool IsInsideActiveView(const QPoint& position) const = 0;

    // The in-place editor's tracker while one owns the input, else null.
    virtual CKrEditorTracker* GetEditorTrackerObject() const = 0;
    virtual void SetEditorTrackerObject(CKrEditorTracker* tracker) = 0;

    // The document's drawing window; null while it has none.
    virtual CKrDocumentWindow* GetDocumentWindow() const { return nullptr; }
    // The drawing window as a widget; null while it has none.
    virtual QWidget* GetDocumentWidget() const { return nullptr; }
    // Limits the document's command-window history to that many lines
    // (25 to 4096); nothing while it has no history text.
    virtual void SetCommandHistoryLimit(int /*maxLines*/) {}

    // The document's number: unique among the open documents (the smallest
    // free one when it was made); -1 for a document without one.
    virtual OdInt16 GetDocumentId() const { return -1; }
    // The recent commands of the document; null for a document without.
    virtual CKrCommandsHistory* GetCommandsHistory() const { return nullptr; }
    // The display device that draws the document; null while it has none.
    virtual CKrDisplayDeviceBase* GetDevice() const { return nullptr; }
    // The device's active view; null without a device.
    virtual OdGsView* GetActiveView() const { return nullptr; }
    // The pickfirst and the working selection set; null without a drawing.
    virtual CKrSelectionSet* GetSelectionSet() const { return nullptr; }
    virtual CKrSelectionSet* GetWorkingSelectionSet() const { return nullptr; }
    // The device's redraw and refresh; 0 without a device.
    virtual int Redraw() { return 0; }
    virtual int RefreshDevice() { return 0; }
    // The document's action recorder; null for a document without.
    virtual CKrActionRecorder* GetActionRecorder() const { return nullptr; }
    // The document's LISP kernel; null for a document without.
    virtual CKrLISPKernel* GetLISPKernel() const { return nullptr; }
    // A command token is on the document's command stack.
    virtual bool IsCommandActive() const { return false; }
    // A reference is edited in place in the document: the program's
    // document answers from its drawing's reference-edit state; false here.
    virtual bool IsInReferenceEditing() const { return false; }
    // The plain text of the document's command history (what its command
    // window shows); empty for a document without.
    virtual CKrString GetCommandHistoryText() const { return CKrString(); }
    // The document's command history as the command window shows it (one
    // block per line, limited to the history's line count); null for a
    // document without.
    virtual QTextDocument* GetCommandHistoryDocument() const { return nullptr; }
    // The document's input buffer: text that menu macros collected for the
    // command line and that no line end has submitted yet, or typed text
    // that waits for the rest of its token (a LISP expression over several
    // lines); null for a document without.
    virtual CKrString* GetInputBuffer() { return nullptr; }
    // A new selection set of the document (neither nested nor sub-entity
    // selection), which the caller owns and deletes; null for a document
    // that makes none.
    virtual CKrSelectionSet* NewSelectionSet() { return nullptr; }
    // The selection sets the document's C interface handed out (also those
    // made for automation clients); null for a document without.
    virtual CKrAPIPickSets* GetAPIPickSets() const { return nullptr; }

    // The innermost input request of the document's user-input service:
    // whether it selects entities of any kind, selects into a set, is a
    // nested pick, has shown the selection's prompt, leaves the pickfirst
    // set alone; false without a service or a request.
    virtual bool IsSelecting() const
    {
        const CKrUserIO* io = GetUserIO();
        return io && io->IsSelecting();
    }
    virtual bool IsSelectingSet() const
    {
        const CKrUserIO* io = GetUserIO();
        return io && io->IsSelectingSet();
    }
    virtual bool IsSelectingEntity() const
    {
        const CKrUserIO* io = GetUserIO();
        return io && io->IsSelectingEntity();
    }
    virtual bool IsSelectionPrompted() const
    {
        const CKrUserIO* io = GetUserIO();
        return io && io->IsSelectionPrompted();
    }
    virtual bool IsSelectionMarked() const
    {
        const CKrUserIO* io = GetUserIO();
        return io && io->IsSelectionMarked();
    }
};

// Told about the life of documents, in this order of the events.
class CKrDocumentManagerReactor
{
public:
    virtual ~CKrDocumentManagerReactor() = default;
    virtual void DocumentCreateStarted(CKrDocument* /*document*/) {}
    virtual void DocumentCreated(CKrDocument* /*document*/) {}
    virtual void DocumentToBeDestroyed(CKrDocument* /*document*/) {}
    // The document is gone from the list; fileName is its drawing's (empty
    // when it had none).
    virtual void DocumentDestroyed(CKrDocument* /*document*/, const CKrString& /*fileName*/) {}
    // A database was attached to the document (opened or reloaded into it),
    // or is being detached.
    virtual void DatabaseAttached(CKrDocument* /*document*/) {}
    virtual void DatabaseDetached(CKrDocument* /*document*/) {}
    virtual void DocumentToBeActivated(CKrDocument* /*document*/) {}
    virtual void DocumentToBeDeactivated(CKrDocument* /*document*/) {}
    virtual void DocumentActivated(CKrDocument* /*document*/) {}
    // The creation failed: the document leaves without destroy events.
    virtual void DocumentCreateCanceled(CKrDocument* /*document*/) {}
    virtual void DocumentBecameCurrent(CKrDocument* /*document*/) {}
    // A document became active (true) or none is active any more (false).
    virtual void DocumentActivationModified(bool /*activated*/) {}
    // The file is about to be read into the document.
    virtual void DocumentPreOpen(CKrDocument* /*document*/, const CKrString& /*fileName*/, int /*codePage*/,
                                 int /*openFlags*/)
    {
    }
};

// What NewDocument is asked to do.
struct CKrNewDocumentRequest
{
    // 0 and 1 (a new drawing), 38, 39 and 40 (initialisation requests of
    // the command library), 44 (build the drawing of an existing document).
    OdInt32 kind = 0;
    // For a drawing made from scratch: bit 0 set asks for English units.
    OdInt32 unitsFlag = 0;
    // The target of kinds 39 and 44.
    CKrDocument* document = nullptr;
    // Kind 44: when >= 0, the target is the document of this number.
    OdInt32 documentNumber = -1;

    // The request that the small numbers 0 and 1 stand for.
    static CKrNewDocumentRequest FromKind(OdInt32 kindAndUnits)
    {
        CKrNewDocumentRequest r;
        r.kind = r.unitsFlag = kindAndUnits;
        return r;
    }
};

// What OpenDocument is asked to do.
struct CKrOpenDocumentRequest
{
    enum Flags : OdInt32
    {
        kOpen = 32,       // the family 32 to 37 and 45
        kOpenDocEnd = 43, // the second call, from the initialisation command
    };
    enum OpenFlags : OdInt32
    {
        kRecover = 1,
        kReadOnly = 2,
    };
    // 0 to 3 (an open mode), 32 to 37 and 45, or 43.
    OdInt32 flags = 0;
    OdInt32 openFlags = 0;
    // The target of the kOpenDocEnd call.
    CKrDocument* document = nullptr;
    OdInt32 documentNumber = -1;
    OdInt32 openMode = 0;
    bool cloudStorage = false;

    // The request that an open mode (0 to 3) stands for.
    static CKrOpenDocumentRequest FromMode(OdInt32 mode)
    {
        CKrOpenDocumentRequest r;
        r.flags = r.openFlags = mode;
        return r;
    }
};

// Walks the documents of the manager in their order.
class CKrDocumentIterator
{
public:
    virtual ~CKrDocumentIterator() = default;
    virtual bool Done() const = 0;
    virtual void Step() = 0;
    // The document at the position; null at the end.
    virtual CKrDocument* GetDocument() const = 0;
    // Moves to the document, or to the end when it is not there.
    virtual void Seek(const CKrDocument* document) = 0;
    virtual void Start() = 0;
};

class CKrDocumentManager
{
public:
    // A manager is known to exist from its construction to its destruction
    // (IsLive).
    CKrDocumentManager();
    virtual ~CKrDocumentManager();
    CKrDocumentManager(const CKrDocumentManager&) = delete;
    CKrDocumentManager& operator=(const CKrDocumentManager&) = delete;
    // Whether the manager exists now (null is none).
    static bool IsLive(const CKrDocumentManager* manager);

    // Makes a new drawing (or, for the initialisation command, builds the
    // drawing of a document); null when nothing was made or activated.
    virtual CKrDocument* NewDocument(const CKrString& templatePath, const CKrNewDocumentRequest& request,
                                     const OdString& extraText, const CKrString& name) = 0;
    // A new drawing of kind 0, from a template when one is given.
    CKrDocument* NewDocument(const CKrString& templatePath = CKrString())
    {
        return NewDocument(templatePath, CKrNewDocumentRequest::FromKind(0), OdString(), CKrString());
    }
    // Opens a drawing file; null when it was not opened. Opening reads the
    // file again even when a document has it open already: callers that
    // must not open a file twice ask FindDocumentByPath first.
    virtual CKrDocument* OpenDocument(const CKrString& path, const OdCodePageId* codePage,
                                      const CKrOpenDocumentRequest& request, const OdString& password) = 0;
    // The open of the main window and of the application's file hand-over.
    CKrDocument* OpenDocument(const CKrString& path, const OdString& password = OdString())
    {
        CKrOpenDocumentRequest request;
        request.flags = CKrOpenDocumentRequest::kOpen;
        return OpenDocument(path, nullptr, request, password);
    }
    // A close asked for while the same document closes does nothing; any
    // other, asked while a drawing switches, closes or opens, runs after it.
    virtual void CloseDocument(CKrDocument* document) = 0;
    // The document is being closed (its close notifications run).
    virtual bool IsClosingDocument(const CKrDocument* /*document*/) const { return false; }
    // The document is being made active, or left for another one (the
    // notifications of the switch run): a close of it waits until the
    // switch is over.
    virtual bool IsSwitchingDocument(const CKrDocument* /*document*/) const { return false; }
    // While clear, documents are neither made, opened nor activated
    // (the API helper switches it for the maker's libraries).
    virtual void SetActivationAllowed(bool /*allowed*/) {}
    virtual bool IsActivationAllowed() const { return true; }
    // Closes every document, the last first.
    virtual void CloseAllDocuments() = 0;
    virtual CKrDocument* GetActiveDocument() const = 0;
    // No document is active any more.
    virtual void DeactivateActiveDocument() {}
    // Makes the document active; answers the document that was active.
    virtual CKrDocument* ActivateDocument(CKrDocument* document) = 0;
    CKrDocument* SetActiveDocument(CKrDocument* document) { return ActivateDocument(document); }
    // Activates the document shown by the drawing window (a document's
    // GetDocumentWidget); answers the document that was active.
    virtual CKrDocument* ActivateDocumentByWindow(QWidget* /*window*/) { return GetActiveDocument(); }
    CKrDocument* SetActiveDocumentByWindow(QWidget* window) { return ActivateDocumentByWindow(window); }
    virtual int GetDocumentCount() const = 0;
    virtual CKrDocument* GetDocument(int index) const = 0;
    virtual bool IsOpenDocument(const CKrDocument* document) const = 0;
    // The open document of that database, or null.
    virtual CKrDocument* FindDocumentByDatabase(const OdDbDatabase* database) const = 0;
    // The document whose drawing is the file of that path (compared as
    // canonical paths, letter case counting), or null.
    virtual CKrDocument* FindDocumentByPath(const CKrString& /*path*/) const { return nullptr; }
    // The open document of that number (CKrDocument::GetDocumentId), or null.
    virtual CKrDocument* GetDocumentById(OdInt16 id) const
    {
        for (int i = 0; i < GetDocumentCount(); ++i)
            if (CKrDocument* document = GetDocument(i); document && document->GetDocumentId() == id)
                return document;
        return nullptr;
    }
    // A new iterator over the documents; null for a manager without.
    virtual std::unique_ptr<CKrDocumentIterator> NewIterator() const { return nullptr; }
    // A counted reference that keeps an open document alive (null when the
    // document is not open); the active one may be asked from any thread.
    virtual std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* document) const = 0;
    virtual std::shared_ptr<CKrDocument> GetActiveDocumentRef() const = 0;
    // Every document's idle work, in list order.
    virtual void UpdateAllDocuments() = 0;
    // Reports the missing external references of the database (once per open).
    virtual void CheckAndReportXrefFileNotFound(OdDbDatabase* database) = 0;
    // Appends to the document's input list 1.
    virtual void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression) = 0;
    // Asks the drawing tab bar to show the document of that number (-42 the
    // start page); false while there is no tab bar.
    virtual bool SwitchToDocument(int /*number*/) { return false; }

    // The stack of modules whose resources are current: the top one is.
    virtual void PushResourceModule(void* /*module*/) {}
    virtual void PushOwnResourceModule() {}
    virtual void PopResourceModule() {}

    // A reactor is kept once; removal during a delivery is safe.
    virtual void AddReactor(CKrDocumentManagerReactor* reactor) = 0;
    virtual void RemoveReactor(CKrDocumentManagerReactor* reactor) = 0;
    virtual bool HasReactor(CKrDocumentManagerReactor* reactor) const = 0;
};

// A reactor's place in one document manager: it leaves the manager it
// joined, whichever services are current then, and only while that manager
// still exists. Destroying the membership leaves.
class CKrDocumentManagerMembership
{
public:
    explicit CKrDocumentManagerMembership(CKrDocumentManagerReactor* reactor) : m_reactor(reactor) {}
    ~CKrDocumentManagerMembership() { Leave(); }
    CKrDocumentManagerMembership(const CKrDocumentManagerMembership&) = delete;
    CKrDocumentManagerMembership& operator=(const CKrDocumentManagerMembership&) = delete;

    // Joins the manager (after leaving the one joined before); null joins
    // none.
    void Join(CKrDocumentManager* manager);
    // Joins the manager of the current services; false when there are no
    // services or they have no documents.
    bool JoinCurrent();
    // Leaves the manager joined, when it still exists.
    void Leave();
    // The manager joined, or null.
    CKrDocumentManager* GetManager() const { return m_manager; }

private:
    CKrDocumentManagerReactor* m_reactor;
    CKrDocumentManager* m_manager = nullptr;
};
