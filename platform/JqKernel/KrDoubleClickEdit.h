#pragma once
// The double-click edit of a class of objects: a protocol extension that a
// module attaches to the classes it edits itself (odrxAddX with
// CKrDoubleClickEdit::desc()). A double click on one selected object of
// such a class (or of a class derived from it) is handed to it before any
// customized double-click action is looked for.
#include "OdGe.h"
#include "OdRxKitClass.h"

class OdDbEntity;

class CKrDoubleClickEdit : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(CKrDoubleClickEdit)

    // Edits the entity (open for read; the edit opens it for write itself)
    // double-clicked at the drawing point.
    virtual void startEdit(OdDbEntity* /*entity*/, const OdGePoint3d& /*point*/) {}
    // After the edit.
    virtual void finishEdit() {}
};
