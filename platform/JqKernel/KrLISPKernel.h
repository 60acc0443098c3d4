#pragma once
// The kernel's face of a document's LISP kernel: the document's LISP
// engine, made when the document's first drawing is attached and let go
// when the document goes.
#include "KrString.h"
#include "OdResBuf.h"
#include "OdaCommon.h"

class CHvtWrapper;
class CKrAPI2;
class CKrDocument;
class CKrLISP;
class OdDbDatabase;
class OdEdCommandContext;

class CKrLISPKernel
{
public:
    virtual ~CKrLISPKernel() = default;
    // Makes the engine of the document with its C API object (once).
    virtual void AttachEngine(CHvtWrapper* api) = 0;
    virtual void ReleaseEngine() = 0;
    // The engine object; null before AttachEngine and after ReleaseEngine.
    virtual void* GetLISPEngine() const = 0;

    // Evaluates a LISP text (an expression, or "(C:NAME)" for a command
    // that LISP defined): true when it was evaluated, with its value in
    // result when resultWanted (a waiting prompt takes it); errors leave as
    // OdError. False: no interpreter took the text.
    // TODO(addins): the document's LISP interpreter evaluates here; until
    // one is attached nothing is evaluated.
    virtual bool Evaluate(const CKrString& /*text*/, OdResBufPtr& /*result*/, bool /*resultWanted*/)
    {
        return false;
    }

    // --- what the engine (CKrLISP) calls -----------------------------------
    // Names are wide texts; the command operations answer 0 or 1 for
    // success and -1 for failure.
    // TODO(addins): the add-in subsystem's kernel gives these their full
    // behaviour; until then they answer as for an unknown name.
    // Undefines (mode 0) or restores (mode 1) a command of any group: 1 when
    // there is one of that name.
    virtual OdInt16 UndefineCommand(const wchar_t* /*name*/, int /*mode*/) { return -1; }
    // Adds (or replaces) the command of the document's LISP group that runs
    // "(C:name)": 0, or -1 for an empty name.
    virtual OdInt16 DefineCommand(const wchar_t* /*name*/, OdInt32 /*value*/) { return -1; }
    virtual OdInt16 RemoveCommand(const wchar_t* /*name*/) { return -1; }
    virtual OdInt16 SetCommandHelp(const wchar_t* /*name*/, const wchar_t* /*file*/, const wchar_t* /*topic*/)
    {
        return -1;
    }
    // Loads a library from the program's module search (an absolute path
    // only): the handle, or null.
    virtual void* LoadLibraryModule(const wchar_t* /*file*/) { return nullptr; }
    // The drawing variable ERRNO: 123 without a drawing.
    virtual int GetErrno() { return 123; }
    virtual int SetErrno(int /*value*/) { return 0; }
    virtual CKrLISP* GetEngine() { return nullptr; }
    virtual OdDbDatabase* GetDatabase() { return nullptr; }
    // Whether the engine may read and run the file (the program's load
    // check); a refusal says why.
    virtual bool CanLoad(const wchar_t* /*file*/, CKrString* /*why*/) { return false; }
    // The document's C interface object: records, printing, wildcards.
    virtual CKrAPI2* GetAPI() { return nullptr; }
    // The command context that the editor's LISP events name.
    virtual OdEdCommandContext* GetCommandContext() { return nullptr; }

    // The group of the kit's command stack that holds the commands the
    // document's LISP defined ("KRLISP" and the document's number).
    static CKrString GetLISPGroupName(OdInt16 documentNumber)
    {
        return CKrString(QStringLiteral("KRLISP%1").arg(documentNumber));
    }
};
