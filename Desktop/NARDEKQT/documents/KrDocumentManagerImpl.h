#pragma once
// Documents and the document manager: each document owns its drawing
// database, its queues of input, its command context, its user-input
// service and its input point manager.
#include "KrDocumentManager.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVector>
#include <memory>
#include <mutex>
#include <vector>

class QLineEdit;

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
    CHvtWrapper* GetHvtWrapper() const override { return m_hvtWrapper.get(); }
    OdDbDatabasePtr GetDatabase() const override { return m_database; }
    QList<CKrCommandExpressionPtr>& GetInputList1() override { return m_input1; }
    QList<CKrCommandExpressionPtr>& GetInputList2() override { return m_input2; }

    CKrCommandContext* GetCommandContext() const override { return m_commandContext.get(); }
    CKrUserIO* GetUserIO() const override { return m_userIO.get(); }
    CKrInputPointManager* GetInputPointManager() const override { return m_inputPoints.get(); }
    bool IsScriptRunning() const override;
    CKrExpressionParser* GetCurrentExpressionParser() const override;

    bool IsLive() const override { return m_live; }
    void ResetForClosing() override { m_live = false; }

    void PushModelessFlag(bool interruptible) override { m_modeless.push_back(interruptible); }
    void PopModelessFlag() override;
    void SetModelessOperation(bool on) override;
    bool IsModelessStackEmpty() const override { return m_modeless.isEmpty(); }
    bool IsModelessOperation() const override { return !m_modeless.isEmpty() && m_modeless.back(); }

    QWidget* GetViewWidget() override;
    QWidget* FindViewWidget() const override { return m_view.data(); }
    bool IsInsideActiveView(const QPoint& position) const override;

    CKrEditorTracker* GetEditorTrackerObject() const override { return m_editorTracker; }
    void SetEditorTrackerObject(CKrEditorTracker* tracker) override { m_editorTracker = tracker; }

private:
    CKrString m_fileName;
    OdDbDatabasePtr m_database;
    QList<CKrCommandExpressionPtr> m_input1;
    QList<CKrCommandExpressionPtr> m_input2;
    std::unique_ptr<CHvtWrapper> m_hvtWrapper;
    std::unique_ptr<CKrCommandContext> m_commandContext;
    std::unique_ptr<CKrUserIO> m_userIO;
    std::unique_ptr<CKrInputPointManager> m_inputPoints;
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
// attached.
// TODO(oda): drawings carry no external references yet.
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

class CKrDocumentManagerImpl : public CKrDocumentManager
{
public:
    CKrDocumentManagerImpl();
    ~CKrDocumentManagerImpl();

    CKrDocument* OpenDocument(const CKrString& fileName, const CKrString& password = CKrString()) override;
    CKrDocument* OpenDocument(const CKrString& fileName, QWidget* window, const CKrOpenOptions& options,
                              const CKrString& password = CKrString()) override;
    CKrDocument* NewDocument(const CKrString& templatePath) override;
    void CloseDocument(CKrDocument* document) override;
    void CloseAllDocuments() override;
    CKrDocument* GetActiveDocument() const override { return m_active; }
    void SetActiveDocument(CKrDocument* document) override;
    int GetDocumentCount() const override { return int(m_documents.size()); }
    CKrDocument* GetDocument(int index) const override;
    bool IsOpenDocument(const CKrDocument* document) const override;
    CKrDocument* FindDocumentByHandle(const OdDbDatabase* database) const override;
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* document) const override;
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override;
    void UpdateAllDocuments() override;
    // The drawings of this build hold no external references.
    void CheckAndReportXrefFileNotFound(OdDbDatabase* database) override;
    void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression) override;

    void AddReactor(CKrDocumentManagerReactor* reactor) override;
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override;
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override;

private:
    template <class F> void Notify(F f);
    void SetActiveRef(const std::shared_ptr<CKrDocument>& document);

    QList<CKrDocumentManagerReactor*> m_reactors;
    int m_notifying = 0;
    std::vector<std::shared_ptr<CKrDocumentImpl>> m_documents;
    CKrDocument* m_active = nullptr;
    mutable std::mutex m_activeMutex;
    std::shared_ptr<CKrDocument> m_activeRef;
    int m_newCount = 0;
};
