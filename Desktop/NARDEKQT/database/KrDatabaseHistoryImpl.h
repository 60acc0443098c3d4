#pragma once
// The history of one drawing database: its named history entries, among
// them the find-file cache "FINDFILEDATA", owned and destroyed with it.
//
// Until the program's database class holds its history itself, a history is
// attached to a database from outside (Attach) and destroyed when the
// database goes away.
#include "KrHistoryStack.h"
#include "KrString.h"
#include "OdDbDatabase.h"
#include <QMap>
#include <memory>

class CKrDatabaseHistoryImpl : public OdDbDatabaseReactor
{
public:
    // Creates the named entries for the database (which may be null).
    explicit CKrDatabaseHistoryImpl(OdDbDatabase* database);
    ~CKrDatabaseHistoryImpl() override;
    CKrDatabaseHistoryImpl(const CKrDatabaseHistoryImpl&) = delete;
    CKrDatabaseHistoryImpl& operator=(const CKrDatabaseHistoryImpl&) = delete;

    OdDbDatabase* GetDatabase() const { return m_database; }
    // The entry of that name, or null.
    CKrHistoryStack* GetEntry(const CKrString& name) const;

    // The history of a database, made and attached on first use; null for
    // a null database. It lives until the database is destroyed.
    static CKrDatabaseHistoryImpl* Attach(OdDbDatabase* database);
    // The attached history, or null.
    static CKrDatabaseHistoryImpl* Find(const OdDbDatabase* database);

    void goodbye(const OdDbDatabase* database) override;

private:
    OdDbDatabase* m_database;
    QMap<CKrString, std::shared_ptr<CKrHistoryStack>> m_entries;
};
