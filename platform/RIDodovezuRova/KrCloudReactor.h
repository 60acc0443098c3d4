#pragma once
// The command library's reactor of a drawing database that watches the
// objects appended to it and modified in it. Each drawing database makes
// one and deletes it; counting references does nothing.
#include "KrDatabaseReactor.h"
#include "OdSmartPtr.h"

class CKrDatabase;

class CKrCloudReactor : public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrCloudReactor(CKrDatabase* database) : m_database(database) {}
    CKrDatabase* GetDatabase() const { return m_database; }

private:
    CKrDatabase* m_database;
};
