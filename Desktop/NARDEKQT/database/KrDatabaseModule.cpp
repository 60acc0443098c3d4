/*
 * Registers and removes the program's run-time classes in two groups, and lets callers that hold
 * only a kernel database pointer reach the program's own database class. Each removal list runs in
 * the reverse of its registration order. The functions that take a database find the program's
 * object by a cast or an attach, and a document reactor uses the same cast to restart the user
 * timer.
 */
#include "KrDatabaseModule.h"
#include "KrDatabaseHistoryImpl.h"
#include "KrDatabaseImpl.h"
#include "KrDocumentManager.h"
#include <exception>
#include <initializer_list>

namespace {
// Runs every removal; the first failure is thrown after the last one ran.
void removeAll(std::initializer_list<void (*)()> removals)
{
    std::exception_ptr first;
    for (void (*remove)() : removals) {
        try {
            remove();
        } catch (...) {
            // Later failures are dropped: if the first and third of three removals throw, the
            // caller gets the first one's exception.
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}
} // namespace

void KrRegisterDatabaseClasses()
{
    CKrDatabase::rxInit();
    CKrDatabaseImpl::rxInit();
}

void KrUnregisterDatabaseClasses()
{
    removeAll({&CKrDatabaseImpl::rxUninit, &CKrDatabase::rxUninit});
}

void KrRegisterUndoControllerClasses()
{
    CKrUndoController::rxInit();
    CKrUndoControllerImpl::rxInit();
    CXeUndoControllerImpl::rxInit();
}

void KrUnregisterUndoControllerClasses()
{
    removeAll({&CXeUndoControllerImpl::rxUninit, &CKrUndoControllerImpl::rxUninit, &CKrUndoController::rxUninit});
}

CKrHistoryStack* KrGetDatabaseHistoryEntry(OdDbDatabase* database, const CKrString& name)
{
    CKrDatabaseHistoryImpl* history = CKrDatabaseHistoryImpl::Attach(database);
    return history ? history->GetEntry(name) : nullptr;
}

void KrSetDatabaseCommandName(OdDbDatabase* database, const OdString& name)
{
    // The cast yields null for a null pointer as well as for another class, so both are skipped.
    if (auto* own = dynamic_cast<CKrDatabaseImpl*>(database))
        own->SetLastCommandName(CKrString(QString(name)));
}

namespace {
class CKrUserTimerReactor : public CKrDocumentManagerReactor
{
public:
    void DocumentCreated(CKrDocument* document) override { restart(document); }
    void DocumentActivated(CKrDocument* document) override { restart(document); }
    void DocumentToBeDeactivated(CKrDocument* document) override { restart(document); }

private:
    static void restart(CKrDocument* document)
    {
        if (!document)
            return;
        // The smart pointer stays in scope while the raw pointer cast from it is used.
        const OdDbDatabasePtr database = document->GetDatabase();
        if (auto* own = dynamic_cast<CKrDatabaseImpl*>(database.get()))
            own->ResetUserTimer();
    }
};
} // namespace

CKrDocumentManagerReactor* KrDatabaseUserTimerReactor()
{
    // One static object, so registration and removal see the same address; callers must not delete
    // it.
    static CKrUserTimerReactor reactor;
    return &reactor;
}
