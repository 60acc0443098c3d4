#pragma once
// The kernel's view of documents and of the document manager: a document
// owns its drawing database, its queues of input, its command context, its
// user-input service and its input point manager. The application
// implements both and the system services hand out the manager.
#include "KrCommandExpression.h"
#include "KrString.h"
#include "OdDbDatabase.h"
#include <QList>
#include <memory>

class CHvtWrapper;
class CKrCommandContext;
class CKrCommandsHistory;
class CKrDisplayDeviceBase;
class CKrEditorTracker;
class CKrExpressionParser;
class CKrInputPointManager;
class CKrUserIO;
class QPoint;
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
};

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

    // False once the document has been reset for closing.
    virtual bool IsLive() const = 0;
    virtual void ResetForClosing() = 0;

    // The modeless stack: one flag per running command; a set top flag
    // means that a modeless operation interrupts the current prompt.
    virtual void PushModelessFlag(bool interruptible) = 0;
    virtual void PopModelessFlag() = 0;
    virtual void SetModelessOperation(bool on) = 0;
    virtual bool IsModelessStackEmpty() const = 0;
    virtual bool IsModelessOperation() const = 0;

    // The view widget that receives the mouse (made on first use), the view
    // if it exists, and the hit test of its active view in widget coordinates.
    virtual QWidget* GetViewWidget() = 0;
    virtual QWidget* FindViewWidget() const = 0;
    virtual bool IsInsideActiveView(const QPoint& position) const = 0;

    // The in-place editor's tracker while one owns the input, else null.
    virtual CKrEditorTracker* GetEditorTrackerObject() const = 0;
    virtual void SetEditorTrackerObject(CKrEditorTracker* tracker) = 0;

    // The document's drawing window; null while it has none.
    virtual CKrDocumentWindow* GetDocumentWindow() const { return nullptr; }
    // Limits the document's command-window history to that many lines
    // (blocks of its text document); nothing while it has none.
    virtual void SetCommandHistoryLimit(int /*maxLines*/) {}

    // The document's number: unique among the open documents (the smallest
    // free one when it was made); -1 for a document without one.
    virtual OdInt16 GetDocumentId() const { return -1; }
    // The recent commands of the document; null for a document without.
    virtual CKrCommandsHistory* GetCommandsHistory() const { return nullptr; }
    // The display device that draws the document; null while it has none.
    virtual CKrDisplayDeviceBase* GetDevice() const { return nullptr; }
};

// Told about documents being created, activated and destroyed.
class CKrDocumentManagerReactor
{
public:
    virtual ~CKrDocumentManagerReactor() = default;
    virtual void documentCreated(CKrDocument*) {}
    virtual void documentToBeDestroyed(CKrDocument*) {}
    virtual void documentActivated(CKrDocument*) {}
    // A database was attached to the document (opened or reloaded into it).
    virtual void databaseAttached(CKrDocument*) {}
};

// Options of an open request.
struct CKrOpenOptions
{
    int flags = 0;
    void* owner = nullptr;
    int index = -1;
    qint32 mode = 0;
    bool flag = false;
};

class CKrDocumentManager
{
public:
    virtual ~CKrDocumentManager() = default;

    // Opens a drawing file; null when it cannot be opened (the user is told).
    virtual CKrDocument* OpenDocument(const CKrString& fileName, const CKrString& password = CKrString()) = 0;
    virtual CKrDocument* OpenDocument(const CKrString& fileName, QWidget* window, const CKrOpenOptions& options,
                                      const CKrString& password = CKrString()) = 0;
    // Creates a new drawing, from a template when one is given.
    virtual CKrDocument* NewDocument(const CKrString& templatePath) = 0;
    virtual void CloseDocument(CKrDocument* document) = 0;
    virtual void CloseAllDocuments() = 0;
    virtual CKrDocument* GetActiveDocument() const = 0;
    virtual void SetActiveDocument(CKrDocument* document) = 0;
    virtual int GetDocumentCount() const = 0;
    virtual CKrDocument* GetDocument(int index) const = 0;
    virtual bool IsOpenDocument(const CKrDocument* document) const = 0;
    // The open document of that database, or null.
    virtual CKrDocument* FindDocumentByHandle(const OdDbDatabase* database) const = 0;
    // The open document of that number (CKrDocument::GetDocumentId), or null.
    virtual CKrDocument* GetDocumentById(OdInt16 id) const
    {
        for (int i = 0; i < GetDocumentCount(); ++i)
            if (CKrDocument* document = GetDocument(i); document && document->GetDocumentId() == id)
                return document;
        return nullptr;
    }
    // A counted reference that keeps an open document alive (null when the
    // document is not open); the active one may be asked from any thread.
    virtual std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* document) const = 0;
    virtual std::shared_ptr<CKrDocument> GetActiveDocumentRef() const = 0;
    virtual void UpdateAllDocuments() = 0;
    // Reports the missing external references of the database.
    virtual void CheckAndReportXrefFileNotFound(OdDbDatabase* database) = 0;
    // Appends to the document's input list 1.
    virtual void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression) = 0;

    // A reactor is kept once; removal during a notification is safe.
    virtual void AddReactor(CKrDocumentManagerReactor* reactor) = 0;
    virtual void RemoveReactor(CKrDocumentManagerReactor* reactor) = 0;
    virtual bool HasReactor(CKrDocumentManagerReactor* reactor) const = 0;
};
