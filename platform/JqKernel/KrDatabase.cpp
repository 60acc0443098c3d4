/*
 * Supplies the base bodies of the database class. Operations that need the program's own database,
 * and the getter and setter of each listed variable, throw eNotImplemented through one helper, so
 * a derived class has to override whatever it lets callers use. Loading does real work here: the
 * host services read the drawing, the result is checked for its class, and its file is then locked
 * through the virtual methods.
 */
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"

KR_RX_DEFINE_MEMBERS(CKrDatabase, OdDbDatabase, OdString("JqKernel"))

namespace {
// Being noreturn, it lets the bodies below that have a result type do without a return statement.
[[noreturn]] void notTheProgramDatabase(const char* operation)
{
    throw OdError(eNotImplemented, OdString("%1 is an operation of the program's database").arg(QLatin1String(operation)));
}
} // namespace

bool CKrDatabase::SaveFile(const CKrFileData*, bool) { notTheProgramDatabase("SaveFile"); }
void CKrDatabase::ApplyMeasurementDefaults() { notTheProgramDatabase("ApplyMeasurementDefaults"); }
CKrDatabaseHistory* CKrDatabase::GetDatabaseHistory() const { notTheProgramDatabase("GetDatabaseHistory"); }
void CKrDatabase::AddHeaderReactor(CKrDatabaseReactor*) { notTheProgramDatabase("AddHeaderReactor"); }
void CKrDatabase::RemoveHeaderReactor(CKrDatabaseReactor*) { notTheProgramDatabase("RemoveHeaderReactor"); }
bool CKrDatabase::UpdateLastPoint(const OdGePoint3d&) { notTheProgramDatabase("UpdateLastPoint"); }

// The trailing dots absorb the list's further columns, which these bodies do not need.
#define KR_DB_DEFINE_ACCESSORS(NAME, ID, TYPE, ...)                           \
    TYPE CKrDatabase::get##NAME() const { notTheProgramDatabase("get" #NAME); } \
    bool CKrDatabase::set##NAME(TYPE) { notTheProgramDatabase("set" #NAME); }
KR_DATABASE_VARIABLES(KR_DB_DEFINE_ACCESSORS)
#undef KR_DB_DEFINE_ACCESSORS

OdString CKrDatabase::GetFileDataName() const
{
    const CKrFileData* data = GetFileData();
    return data ? data->GetFileName().toOdString() : OdString();
}

bool CKrDatabase::LockFile(bool) { notTheProgramDatabase("LockFile"); }
bool CKrDatabase::IsTitled() const { notTheProgramDatabase("IsTitled"); }
void CKrDatabase::SetTitled(bool) { notTheProgramDatabase("SetTitled"); }
void CKrDatabase::RecordUndoName(const CKrString&) { notTheProgramDatabase("RecordUndoName"); }
void CKrDatabase::SetUCS(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&) { notTheProgramDatabase("SetUCS"); }
void CKrDatabase::SetPUCS(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&)
{
    notTheProgramDatabase("SetPUCS");
}

CKrDatabasePtr CKrDatabase::LoadFile(const CKrString& path, const OdCodePageId* codePage, const OdString& password)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        throw OdError(eNullPtr, OdString("No host services read drawings"));
    // Only whether a code page was given reaches the reader, not which one.
    const OdDbDatabasePtr read = host->readFile(OdString(path), codePage != nullptr, false, Oda::kShareDenyNo, password);
    if (!read)
        return CKrDatabasePtr();
    auto* database = dynamic_cast<CKrDatabase*>(read.get());
    if (!database)
        throw OdError_NotThatKindOfClass(read->isA(), CKrDatabase::desc());
    const CKrFileData* file = database->GetFileData();
    // The call is virtual and the base LockFile throws, so a class that returns writable file data
    // must override LockFile too. Its answer is ignored: a refused lock still yields the loaded
    // drawing.
    if (file && !file->IsReadOnly())
        database->LockFile(true);
    return CKrDatabasePtr(database);
}

const std::set<OdDbObjectId>& CKrDatabase::GetReferenceSet() const
{
    // Static because the caller gets a reference, which must outlive this call.
    static const std::set<OdDbObjectId> none;
    return none;
}
KR_RX_DEFINE_MEMBERS(CKrUndoController, OdDbUndoController, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrBagFiler, OdRxObject, OdString("JqKernel"))
