#include "KrDatabaseImpl.h"
#include "KrKitExtensions.h"

KR_RX_DEFINE_MEMBERS(CKrDatabaseImpl, CKrDatabase, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrUndoControllerImpl, CKrUndoController, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CXeUndoControllerImpl, CKrUndoControllerImpl, OdString("KRARX"))

namespace {
const char* const kCommandNameRecord = "CommandName";
const char* const kOrthoMode = "ORTHOMODE";

const CKrDatabase* programDatabase(const OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNullPtr, OdString("No database"));
    const auto* own = dynamic_cast<const CKrDatabase*>(database);
    if (!own)
        throw OdError_NotThatKindOfClass(database->isA(), CKrDatabase::desc());
    return own;
}
} // namespace

CKrDatabaseImpl::CKrDatabaseImpl()
{
    initHeaderVar(OdString(kOrthoMode), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
}

CKrDatabaseImplPtr CKrDatabaseImpl::createObject()
{
    return OdRxObjectImpl<CKrDatabaseImpl>::createObject();
}

void CKrDatabaseImpl::SetCommandName(const OdString& name)
{
    if (m_undo)
        m_undo->WriteRecord(OdString(kCommandNameRecord), QVariant(QString(m_commandName)));
    m_commandName = name;
}

bool CKrDatabaseImpl::ApplyUndoRecord(const OdString& what, const QVariant& value)
{
    if (what != QLatin1String(kCommandNameRecord))
        return false;
    m_commandName = OdString(value.toString());
    return true;
}

void CKrUndoControllerImpl::WriteRecord(const OdString& what, const QVariant& oldValue)
{
    m_records.append(qMakePair(what, oldValue));
}

bool CKrUndoControllerImpl::UndoLast(CKrDatabaseImpl* database)
{
    if (m_records.isEmpty() || !database)
        return false;
    const auto record = m_records.takeLast();
    return database->ApplyUndoRecord(record.first, record.second);
}

bool getORTHOMODE(const OdDbDatabase* database)
{
    const CKrDatabase* own = programDatabase(database);
    return own->hasHeaderVar(OdString(kOrthoMode)) && own->headerVar(OdString(kOrthoMode))->getInt16() != 0;
}

void setORTHOMODE(OdDbDatabase* database, bool on)
{
    auto* own = const_cast<CKrDatabase*>(programDatabase(database));
    const OdResBufPtr value = OdResBuf::newRb(kRtShort, OdInt16(on ? 1 : 0));
    CKrDbCoreExtension::StaticExecuteInMainThread([&] { own->setHeaderVar(OdString(kOrthoMode), value.get()); });
}
