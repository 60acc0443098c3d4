#pragma once
// Documents and the document manager: each document owns its drawing
// database and its queues of input.
#include "KrCommandExpression.h"
#include "KrInterfaces.h"
#include "OdDbDatabase.h"
#include <QDialog>
#include <QList>
#include <memory>
#include <vector>

class CKrDocumentImpl;
class CHvtWrapper;
class QLineEdit;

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
    CKrString GetFileName() const override { return m_fileName; }
    // The document's own C API object.
    CHvtWrapper* GetHvtWrapper() const { return m_hvtWrapper.get(); }
    OdDbDatabasePtr GetDatabase() const { return m_database; }
    // Input queued for the document (taken from the back) and further input
    // of the document (taken from the front).
    QList<CKrCommandExpressionPtr>& GetInputList1() { return m_input1; }
    QList<CKrCommandExpressionPtr>& GetInputList2() { return m_input2; }

private:
    CKrString m_fileName;
    OdDbDatabasePtr m_database;
    QList<CKrCommandExpressionPtr> m_input1;
    QList<CKrCommandExpressionPtr> m_input2;
    std::unique_ptr<CHvtWrapper> m_hvtWrapper;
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

class CKrDocumentManagerImpl
{
public:
    CKrDocumentManagerImpl();
    ~CKrDocumentManagerImpl();

    // Opens a drawing file; null when it cannot be opened (the user is told).
    CKrDocumentImpl* OpenDocument(const CKrString& fileName, const CKrString& password = CKrString());
    // Creates a new drawing, from a template when one is given.
    CKrDocumentImpl* NewDocument(const CKrString& templatePath);
    void CloseDocument(CKrDocument* document);
    void CloseAllDocuments();
    CKrDocumentImpl* GetActiveDocument() const { return m_active; }
    void SetActiveDocument(CKrDocumentImpl* document);
    int GetDocumentCount() const { return int(m_documents.size()); }
    CKrDocumentImpl* GetDocument(int index) const;
    bool IsOpenDocument(const CKrDocument* document) const;
    void UpdateAllDocuments();
    // Appends to the document's input list 1.
    void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression);

    // A reactor is kept once; removal during a notification is safe.
    void AddReactor(CKrDocumentManagerReactor* reactor);
    void RemoveReactor(CKrDocumentManagerReactor* reactor);
    bool HasReactor(CKrDocumentManagerReactor* reactor) const;

private:
    template <class F> void Notify(F f);
    QList<CKrDocumentManagerReactor*> m_reactors;
    int m_notifying = 0;
    std::vector<std::unique_ptr<CKrDocumentImpl>> m_documents;
    CKrDocumentImpl* m_active = nullptr;
    int m_newCount = 0;
};
