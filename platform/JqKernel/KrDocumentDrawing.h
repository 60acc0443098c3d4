#pragma once
// A document whose drawing can be replaced by another one while the
// document (its id, window, command line and LISP) stays. The program's
// documents offer it beside CKrDocument; callers reach it by a cast.
#include "KrDatabase.h"

class CKrDocumentDrawing
{
public:
    virtual ~CKrDocumentDrawing() = default;
    // The drawing becomes the document's own in place of the present one,
    // which is detached (its views, reactors and selection sets go) and
    // released. The new drawing starts with no undo history. False, nothing
    // changed, for a null drawing.
    virtual bool ReplaceDrawing(const CKrDatabasePtr& drawing) = 0;
};
