#pragma once
// The history of one drawing database: its named history stacks, owned and
// destroyed with it. A new history registers twelve stacks: "VERTEXMARKER",
// "CCS", "REFEDIT", "REFEDITUNDO", "BEDIT", "BEDITUNDO", "FINDFILEDATA",
// "LASTDIM", "AUTOSAVE", "MLEADERCMDSETTINGS", "TRACK_UCS" and
// "DWG_HIGHER_VERSION".
//
// The program's database makes its own history. A database of another
// class gets one attached from outside on first use (Attach), destroyed
// when that database goes.
#include "KrHistoryStack.h"
#include "KrString.h"
#include <map>
#include <vector>

class CKrDatabase;
class OdDbDatabase;

class CKrDatabaseHistoryImpl final : public CKrDatabaseHistory
{
public:
    // Registers the twelve stacks, made for the database (which may be
    // null). A stack that fails to be made fails the construction, with
    // nothing left behind.
    explicit CKrDatabaseHistoryImpl(OdDbDatabase* database);
    // Deletes every registered stack.
    ~CKrDatabaseHistoryImpl();
    CKrDatabaseHistoryImpl(const CKrDatabaseHistoryImpl&) = delete;
    CKrDatabaseHistoryImpl& operator=(const CKrDatabaseHistoryImpl&) = delete;

    CKrHistoryStack* GetHistory(const CKrString& name) const override;
    void SetHistory(const CKrString& name, CKrHistoryStack* stack) override;
    // GetHistory under its older name.
    CKrHistoryStack* GetEntry(const CKrString& name) const { return GetHistory(name); }
    // The registered names in name order.
    std::vector<CKrString> GetNames() const;
    OdDbDatabase* GetDatabase() const { return m_database; }

    // The history of a database: the program database's own, else one
    // attached on first use; null for a null database.
    static CKrDatabaseHistoryImpl* Attach(OdDbDatabase* database);
    // The history of a live database, or null; the pointer is only
    // compared, never followed, so a database that is gone finds none.
    static CKrDatabaseHistoryImpl* Find(const OdDbDatabase* database);

private:
    void deleteStacks();

    std::map<CKrString, CKrHistoryStack*> m_stacks;
    OdDbDatabase* m_database;
};
