/*
 * Every answer about documents comes from the one shared pointer `document`, so setting or
 * clearing it changes the count, the index lookup, the open check and the active document
 * together. Lookups that match nothing give null.
 */
#pragma once
// A document manager for tests: at most one open document, which is the
// active one; opening, creating, closing and reactors do nothing. Tests set
// `document` and override what they use.
#include "KrDocumentManager.h"
#include <memory>

class CKrDocumentManagerStub : public CKrDocumentManager
{
public:
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return document.get(); }
    // Ignores its argument: the caller gets the held document back even when it asked for another
    // one.
    CKrDocument* ActivateDocument(CKrDocument*) override { return GetActiveDocument(); }
    int GetDocumentCount() const override { return document ? 1 : 0; }
    CKrDocument* GetDocument(int index) const override { return index == 0 ? document.get() : nullptr; }
    bool IsOpenDocument(const CKrDocument* d) const override { return d && d == document.get(); }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase* database) const override
    {
        // Both null checks matter: a document without a database would otherwise match a search
        // for a null database.
        return document && database && document->GetDatabase().get() == database ? document.get() : nullptr;
    }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* d) const override
    {
        // The pointer is only compared by address, never dereferenced; a match returns shared
        // ownership, which keeps the document alive after `document` is reset.
        return IsOpenDocument(d) ? document : nullptr;
    }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return document; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }

    std::shared_ptr<CKrDocument> document;
};
