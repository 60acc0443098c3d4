#pragma once
// Documents and the document manager: each document owns its drawing
// database, its queues of input, its command context, its user-input
// service and its input point manager.
#include "KrCommandExpression.h"
#include "KrInterfaces.h"
#include "OdDbDatabase.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVector>
#include <memory>
#include <mutex>
#include <vector>

class CKrDocumentImpl;
class CHvtWrapper;
class CKrCommandContextImpl;
class CKrUserIOImpl;
class CKrInputPointManagerImpl;
class CKrEditorTracker;
class CKrExpressionParser;
class QLineEdit;
class QPoint;
class QWidget;

// Told about documents being created, activated and destroyed.
class CKrDocumentManagerReactor
{
public:
    virtual ~CKrDocumentManagerReactor() = default;
    virtual void documentCreated(CKrDocumentImpl*) {}
    virtual void documentToBeDestroyed(CKrDocumentImpl*) {}
    virtual void documentActivated(CKrDocumentImpl*) {}
};

class CKrDocumentImpl : public CKrDocument
{
public:
    // Registers / removes the document's run-time class ("CKrDocumentImpl",
    // application "KRARX"); OdError 315 when registered twice, 255 when not
    // registered.
    static void rxInit();
    static void rxUninit();

    CKrDocumentImpl(const CKrString& fileName, const OdDbDatabasePtr& database);
    ~CKrDocumentImpl() override;
    CKrDocumentImpl(const CKrDocumentImpl&) = delete;
    CKrDocumentImpl& operator=(const CKrDocumentImpl&) = delete;

    CKrString GetFileName() const override { return m_fileName; }
    // The document's own C API object.
    CHvtWrapper* GetHvtWrapper() const { return m_hvtWrapper.get(); }
    OdDbDatabasePtr GetDatabase() const { return m_database; }
    // Input queued for the document (taken from the back) and further input
    // of the document, also input for a paused command (taken from the front).
    QList<CKrCommandExpressionPtr>& GetInputList1() { return m_input1; }
    QList<CKrCommandExpressionPtr>& GetInputList2() { return m_input2; }

    CKrCommandContextImpl* GetCommandContext() const { return m_commandContext.get(); }
    CKrUserIOImpl* GetUserIO() const { return m_userIO.get(); }
    CKrInputPointManagerImpl* GetInputPointManager() const { return m_inputPoints.get(); }
    // The application's script engine runs a script.
    bool IsScriptRunning() const;
    // The parser of the token being processed, when it works for this document.
    CKrExpressionParser* GetCurrentExpressionParser() const;

    // False once the document has been reset for closing.
    bool IsLive() const { return m_live; }
    void ResetForClosing() { m_live = false; }

    // The modeless stack: one flag per running command; a set top flag
    // means that a modeless operation interrupts the current prompt.
    void PushModelessFlag(bool interruptible) { m_modeless.push_back(interruptible); }
    void PopModelessFlag();
    void SetModelessOperation(bool on);
    bool IsModelessStackEmpty() const { return m_modeless.isEmpty(); }
    bool IsModelessOperation() const { return !m_modeless.isEmpty() && m_modeless.back(); }

    // The view widget that receives the mouse (made on first use) and the
    // hit test of its active view, in widget coordinates.
    QWidget* GetViewWidget();
    QWidget* FindViewWidget() const { return m_view.data(); }
    bool IsInsideActiveView(const QPoint& position) const;

    // The in-place editor's tracker while one owns the input, else null.
    CKrEditorTracker* GetEditorTrackerObject() const { return m_editorTracker; }
    void SetEditorTrackerObject(CKrEditorTracker* tracker) { m_editorTracker = tracker; }

private:
    CKrString m_fileName;
    OdDbDatabasePtr m_database;
    QList<CKrCommandExpressionPtr> m_input1;
    QList<CKrCommandExpressionPtr> m_input2;
    std::unique_ptr<CHvtWrapper> m_hvtWrapper;
    std::unique_ptr<CKrCommandContextImpl> m_commandContext;
    std::unique_ptr<CKrUserIOImpl> m_userIO;
    std::unique_ptr<CKrInputPointManagerImpl> m_inputPoints;
    QVector<bool> m_modeless;
    QPointer<QWidget> m_view;
    CKrEditorTracker* m_editorTracker = nullptr;
    bool m_live = true;
};

// Document-manager reactors that the system services hold for the whole run.
class CKrDocumentManagerReactorImpl : public CKrDocumentManagerReactor
{
};

// Walks the external-reference graph of a drawing when its database is
// attached; drawings carry no external references yet.
class CKrXrefSymbolsReactor : public CKrDocumentManagerReactor
{
};

// The drawing password dialog: asks for the password of a file.
class CKrDlgPassword : public QDialog
{
public:
    explicit CKrDlgPassword(const CKrString& fileName, QWidget* parent = nullptr);
    CKrString GetPassword() const;

private:
    QLineEdit* m_password;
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

class CKrDocumentManagerImpl
{
public:
    CKrDocumentManagerImpl();
    ~CKrDocumentManagerImpl();

    // Opens a drawing file; null when it cannot be opened (the user is told).
    CKrDocumentImpl* OpenDocument(const CKrString& fileName, const CKrString& password = CKrString());
    CKrDocumentImpl* OpenDocument(const CKrString& fileName, QWidget* window, const CKrOpenOptions& options,
                                  const CKrString& password = CKrString());
    // Creates a new drawing, from a template when one is given.
    CKrDocumentImpl* NewDocument(const CKrString& templatePath);
    void CloseDocument(CKrDocument* document);
    void CloseAllDocuments();
    CKrDocumentImpl* GetActiveDocument() const { return m_active; }
    void SetActiveDocument(CKrDocumentImpl* document);
    int GetDocumentCount() const { return int(m_documents.size()); }
    CKrDocumentImpl* GetDocument(int index) const;
    bool IsOpenDocument(const CKrDocument* document) const;
    // The open document of that database, or null.
    CKrDocumentImpl* FindDocumentByHandle(const OdDbDatabase* database) const;
    // A counted reference that keeps an open document alive (null when the
    // document is not open); the active one may be asked from any thread.
    std::shared_ptr<CKrDocumentImpl> GetDocumentRef(const CKrDocument* document) const;
    std::shared_ptr<CKrDocumentImpl> GetActiveDocumentRef() const;
    void UpdateAllDocuments();
    // Reports the missing external references of the database; the drawings
    // of this build hold none.
    void CheckAndReportXrefFileNotFound(OdDbDatabase* database);
    // Appends to the document's input list 1.
    void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression);

    // A reactor is kept once; removal during a notification is safe.
    void AddReactor(CKrDocumentManagerReactor* reactor);
    void RemoveReactor(CKrDocumentManagerReactor* reactor);
    bool HasReactor(CKrDocumentManagerReactor* reactor) const;

private:
    template <class F> void Notify(F f);
    void SetActiveRef(const std::shared_ptr<CKrDocumentImpl>& document);

    QList<CKrDocumentManagerReactor*> m_reactors;
    int m_notifying = 0;
    std::vector<std::shared_ptr<CKrDocumentImpl>> m_documents;
    CKrDocumentImpl* m_active = nullptr;
    mutable std::mutex m_activeMutex;
    std::shared_ptr<CKrDocumentImpl> m_activeRef;
    int m_newCount = 0;
};
