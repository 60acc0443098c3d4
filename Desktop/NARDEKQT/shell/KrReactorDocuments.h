#pragma once
// The faces of a document that the editor and grip reactors use, and where
// they find documents. The default source answers for the document
// manager's documents with the faces those documents have; a face a
// document lacks answers "none" (no tokens, no selection set, no device)
// and its operations do nothing.
#include "KrString.h"
#include "OdDbDatabase.h"
#include <QList>
#include <memory>

class CHvtWrapper;
class CKrDocument;
class OdEdCommandContext;

class CKrReactorDocument
{
public:
    // The innermost command token of the document's command stack.
    struct TopToken
    {
        bool present = false;
        bool isSetVarCommand = false;
        CKrString text;             // the typed text
        bool refersToCommand = false;
        bool startedCommand = false; // the processor started its command
        bool lispRegistered = false;
    };

    virtual ~CKrReactorDocument() = default;
    virtual CKrDocument* GetDocument() const = 0;
    virtual OdDbDatabasePtr GetDatabase() const = 0;
    virtual CHvtWrapper* GetHvtWrapper() const = 0;

    // Command context.
    virtual TopToken GetTopToken() const = 0;
    virtual int GetTokenCount() const = 0;
    // A LISP token on the stack, or the context's LISP-running mark.
    virtual bool IsLISPActive() const = 0;
    // Two or more tokens, one of them quoted.
    virtual bool IsTransparentCommandActive() const = 0;

    // Pick-first selection set.
    virtual bool HasSelectionSet() const = 0;
    virtual bool IsSelectionSetEmpty() const = 0;
    virtual void ClearSelectionSet() = 0;
    virtual void SetSelectionSetRemoveMode(bool on) = 0;

    // Display device.
    virtual bool HasDevice() const = 0;
    virtual void FirstPostCommandUpdate() = 0;
    virtual void SecondPostCommandUpdate() = 0;
    virtual void RedrawDevice() = 0;
    virtual bool HasGraphicsModel() const = 0;
    virtual void ApplyFieldDisplayChanges() = 0;

    // Input point manager.
    virtual void SetCurrentOSMODE(unsigned osmode) = 0;
    virtual void EnableOrthoCalculation(bool on) = 0;
    virtual void EnableOtrackCalculation(bool on) = 0;

    virtual void SetModelessOperation(bool on) = 0;
    // The drawing window's file path and title.
    virtual void SetDocumentTitle(const CKrString& path, bool readOnly) = 0;
};
using CKrReactorDocumentPtr = std::shared_ptr<CKrReactorDocument>;

class CKrReactorDocuments
{
public:
    virtual ~CKrReactorDocuments() = default;
    virtual CKrReactorDocumentPtr GetActive() = 0;
    // The document whose command context this is; null for another context.
    virtual CKrReactorDocumentPtr FromContext(OdEdCommandContext* context) = 0;
    // The open document of the database, or null.
    virtual CKrReactorDocumentPtr FromDatabase(OdDbDatabase* database) = 0;
    virtual QList<CKrReactorDocumentPtr> GetAll() = 0;

    // The document of a command or LISP event: the context's document,
    // else the active one (null when neither exists).
    CKrReactorDocumentPtr Resolve(OdEdCommandContext* context)
    {
        CKrReactorDocumentPtr document = context ? FromContext(context) : CKrReactorDocumentPtr();
        return document ? document : GetActive();
    }
};

// The documents of the registered system services' document manager.
CKrReactorDocuments& GetKrReactorDocuments();
