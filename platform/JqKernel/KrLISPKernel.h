#pragma once
// The kernel's face of a document's LISP kernel: the document's LISP
// engine, made when the document's first drawing is attached and let go
// when the document goes.
#include "KrString.h"
#include "OdaCommon.h"

class CHvtWrapper;
class CKrDocument;

class CKrLISPKernel
{
public:
    virtual ~CKrLISPKernel() = default;
    // Makes the engine of the document with its C API object (once).
    virtual void AttachEngine(CHvtWrapper* api) = 0;
    virtual void ReleaseEngine() = 0;
    // The engine object; null before AttachEngine and after ReleaseEngine.
    virtual void* GetLISPEngine() const = 0;

    // The group of the kit's command stack that holds the commands the
    // document's LISP defined ("KRLISP" and the document's number).
    static CKrString GetLISPGroupName(OdInt16 documentNumber)
    {
        return CKrString(QStringLiteral("KRLISP%1").arg(documentNumber));
    }
};
