#pragma once
// Documents and the document manager: each document owns its drawing
// database and its queues of input.
#include "KrCommandExpression.h"
#include "KrInterfaces.h"
#include "OdDbDatabase.h"
#include <QList>
#include <memory>
#include <vector>

class CKrDocumentImpl;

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
    CKrString GetFileName() const override { return m_fileName; }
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
