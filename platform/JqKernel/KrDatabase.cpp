#include "KrDatabase.h"
#include "KrFileData.h"

KR_RX_DEFINE_MEMBERS(CKrDatabase, OdDbDatabase, OdString("JqKernel"))

namespace {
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

const std::set<OdDbObjectId>& CKrDatabase::GetReferenceSet() const
{
    static const std::set<OdDbObjectId> none;
    return none;
}
KR_RX_DEFINE_MEMBERS(CKrUndoController, OdDbUndoController, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrBagFiler, OdRxObject, OdString("JqKernel"))
