#include "KrDatabaseImpl.h"
#include "KrDatabaseModule.h"
#include "KrKitExtensions.h"
#include <QtEndian>

KR_RX_DEFINE_MEMBERS(CKrDatabaseImpl, CKrDatabase, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrUndoControllerImpl, CKrUndoController, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CXeUndoControllerImpl, CKrUndoControllerImpl, OdString("KRARX"))

namespace {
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
    assertWriteEnabled(false, true);
    if (OdDbUndoFiler* filer = undoFiler()) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(kUndoCommandName);
        filer->wrString(m_commandName);
    }
    m_commandName = name;
}

void CKrDatabaseImpl::applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls)
{
    if (filer && cls == OdDbDatabase::desc()) {
        const OdUInt64 start = filer->tell();
        const OdInt16 id = filer->rdInt16();
        if (id >= kUndoFirstProgramId) {
            // Replaying through the setter records the name it replaces,
            // which redo puts back.
            if (id == kUndoCommandName)
                SetCommandName(filer->rdString());
            return;
        }
        filer->seek(OdInt64(start), OdDb::kSeekFromStart);
    }
    CKrDatabase::applyPartialUndo(filer, cls);
}

void CKrUndoControllerImpl::PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag)
{
    if (!source)
        throw OdError(eNullPtr, OdString("No undo data to keep"));
    OdArray<OdUInt8> record(std::size_t(size) + 4);
    qToLittleEndian<OdUInt32>(tag, record.data());
    source->getBytes(record.data() + 4, size);
    m_records.push_back(std::move(record));
}

OdUInt32 CKrUndoControllerImpl::PopRecord(OdStreamBuf* destination)
{
    if (!destination)
        throw OdError(eNullPtr, OdString("No stream for the undo data"));
    if (m_records.empty())
        throw OdError(eEndOfFile, OdString("No undo record is left"));
    if (m_records.back().size() < 4)
        throw OdError(eEndOfFile, OdString("An undo record without its tag"));
    const OdArray<OdUInt8> record = std::move(m_records.back());
    m_records.pop_back();
    destination->putBytes(record.data() + 4, OdUInt32(record.size() - 4));
    return qFromLittleEndian<OdUInt32>(record.data());
}

const OdArray<OdUInt8>& CKrUndoControllerImpl::GetRecordData(OdUInt32 index) const
{
    static const OdArray<OdUInt8> none;
    if (index >= m_records.size())
        return none;
    return m_records[m_records.size() - 1 - index];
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
