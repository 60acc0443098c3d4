// The kit's transactions of the program database, on the GUI thread for a
// document's drawing.
#include "KrDatabaseImpl.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"

CKrDocument* KrFindDocumentOfDatabase(const OdDbDatabase* database)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !database)
        return nullptr;
    try {
        return services->GetDocumentManager().FindDocumentByDatabase(database);
    } catch (const OdError&) {
        return nullptr; // no document manager
    }
}

void KrExecuteForDocument(const OdDbDatabase* database, const std::function<void()>& operation)
{
    if (!operation)
        return;
    // A task that the GUI thread did not take has not run: it runs here.
    if (KrFindDocumentOfDatabase(database) && KrThreadUtils::Task::StaticExecuteInMainThread(operation, true, false))
        return;
    operation();
}

void CKrDatabaseImpl::startTransaction()
{
    KrExecuteForDocument(this, [this] { CKrDatabase::startTransaction(); });
}

void CKrDatabaseImpl::endTransaction()
{
    KrExecuteForDocument(this, [this] { CKrDatabase::endTransaction(); });
}

void CKrDatabaseImpl::abortTransaction()
{
    KrExecuteForDocument(this, [this] {
        // The replay of the transaction's records empties the last command
        // name, as an undo does; an abort inside a command is no undo of it.
        struct KeepCommandName
        {
            CKrString& name;
            CKrString kept;
            ~KeepCommandName() { name = kept; }
        } keep{m_commandName, m_commandName};
        CKrDatabase::abortTransaction();
    });
}
