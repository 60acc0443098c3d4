/*
 * Keeps a lock count for each in-place edit, moves it whenever a reference or block name is set or
 * emptied, and collects from the top edit of a drawing's two histories the objects that a save
 * omits.
 */
#include "KrRefEditHistory.h"
#include "KrDatabase.h"

void CKrRefEditSettings::LockXRef(bool lock)
{
    if (lock)
        ++m_lockCount;
    else if (m_lockCount > 0)
        --m_lockCount;
}

void CKrRefEditHistoryBase::SetRefEditName(const CKrString& name)
{
    m_refEditName = name;
    lockInnermost(!name.isEmpty());
}

void CKrRefEditHistoryBase::SetBlockEditName(const CKrString& name)
{
    m_blockEditName = name;
    lockInnermost(!name.isEmpty());
}

// The edit on top at the time of the call takes the lock, so an edit must be pushed before its
// name is set and still be on top when the name is emptied.
void CKrRefEditHistoryBase::lockInnermost(bool lock)
{
    if (CKrRefEditSettings* edit = GetInnermostEdit())
        edit->LockXRef(lock);
}

std::vector<OdDbObjectId> KrGetObjectsLeftOutOfFile(OdDbDatabase* database)
{
    std::vector<OdDbObjectId> ids;
    auto* drawing = dynamic_cast<CKrDatabase*>(database);
    CKrDatabaseHistory* history = nullptr;
    try {
        history = drawing ? drawing->GetDatabaseHistory() : nullptr;
    } catch (const OdError&) {
        return ids; // a database of the kernel's that is not the program's
    }
    if (!history)
        return ids;
    for (const char* name : {"REFEDIT", "BEDIT"}) {
        CKrHistoryStack* stack = history->GetHistory(CKrString(QLatin1String(name)));
        void* top = stack ? stack->Top() : nullptr;
        if (!top)
            continue;
        const std::vector<OdDbObjectId> copies = static_cast<CKrRefEditSettings*>(top)->GetWorkingCopies();
        ids.insert(ids.end(), copies.begin(), copies.end());
    }
    return ids;
}
