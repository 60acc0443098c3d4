#pragma once
// External references of drawings, as the kernel's users need them.
#include <set>

class OdDbDatabase;

class CKrXRef
{
public:
    // The loaded drawings of the database's external references, nested
    // ones included, the database itself left out (also when a reference
    // leads back to it); empty for null.
    static std::set<OdDbDatabase*> ExtractNestedXrefDb(OdDbDatabase* database);
    // Whether an external reference of the database, nested ones included,
    // has no drawing loaded (its file could not be found or read).
    static bool IsXRefMissing(OdDbDatabase* database);
};
