// The header values that the kit keeps and the program sets with undo
// records, the user strings and BINDTYPE, the file lock and LASTPOINT after
// point input.
#include "KrCommandToken.h"
#include "KrCustBlockUtils.h"
#include "KrDatabaseImpl.h"
#include "KrDatabaseVariableSet.h"
#include "KrDocumentManager.h"
#include "KrFileData.h"
#include "KrLayoutControl.h"
#include "KrSystemServices.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbHeaderSetters.h"
#include "OdError.h"

// --- header values of the kit ----------------------------------------------------

OdCodePageId CKrDatabaseImpl::getDWGCODEPAGE() const
{
    return odDbGetDWGCODEPAGE(this);
}

// The old page is recorded before the kit's setter overwrites it. ReplayHeaderValueRecord calls
// this same setter on undo, so the value taken back is recorded in turn and redo can restore it.
// The page travels as a 32-bit integer, and the replay must read the same type.
bool CKrDatabaseImpl::SetDWGCODEPAGE(OdCodePageId codePage)
{
    KrRecordValueUndo(this, kUndoDWGCODEPAGE, CKrResBufVariant(OdInt32(getDWGCODEPAGE())));
    odDbSetDWGCODEPAGE(this, codePage);
    return true;
}

bool CKrDatabaseImpl::getPSTYLEMODE() const
{
    return odDbGetPSTYLEMODE(this);
}

bool CKrDatabaseImpl::SetPSTYLEMODE(bool colorDependent)
{
    KrRecordValueUndo(this, kUndoPSTYLEMODE, CKrResBufVariant(getPSTYLEMODE()));
    odDbSetPSTYLEMODE(this, colorDependent);
    return true;
}

namespace {
// Selects which of the three values read by GetUCS goes into an undo record.
enum UcsPart
{
    kOrigin,
    kXAxis,
    kYAxis
};

// The old value of one part of a space's coordinate system, as a point.
OdGePoint3d ucsPart(const CKrDatabaseImpl* db, bool paperSpace, UcsPart part)
{
    OdGePoint3d origin;
    OdGeVector3d x, y;
    // GetUCS reads the three values together, and the unwanted two are dropped. A value missing
    // from the header comes back as the zero origin or the world axis, so there is something to
    // record in that case too.
    db->GetUCS(paperSpace, origin, x, y);
    switch (part) {
    case kOrigin:
        return origin;
    case kXAxis:
        return OdGePoint3d(x.x, x.y, x.z);
    case kYAxis:
        // The Y axis is returned after the switch, so that every path through the function returns
        // a value.
        break;
    }
    return OdGePoint3d(y.x, y.y, y.z);
}

// An axis is recorded as a vector because its replay asks the record for an OdGeVector3d.
OdGeVector3d asVector(const OdGePoint3d& p)
{
    return OdGeVector3d(p.x, p.y, p.z);
}
} // namespace

// Records and sets the model-space origin alone. setCoordinateSystem differs: it puts origin and
// both axes in one record and announces UCSNAME.
bool CKrDatabaseImpl::SetUCSORG(const OdGePoint3d& origin)
{
    KrRecordValueUndo(this, kUndoUCSORG, CKrResBufVariant(ucsPart(this, false, kOrigin)));
    odDbSetUCSORG(this, origin);
    return true;
}

bool CKrDatabaseImpl::SetUCSXDIR(const OdGeVector3d& xAxis)
{
    KrRecordValueUndo(this, kUndoUCSXDIR, CKrResBufVariant(asVector(ucsPart(this, false, kXAxis))));
    odDbSetUCSXDIR(this, xAxis);
    return true;
}

bool CKrDatabaseImpl::SetUCSYDIR(const OdGeVector3d& yAxis)
{
    KrRecordValueUndo(this, kUndoUCSYDIR, CKrResBufVariant(asVector(ucsPart(this, false, kYAxis))));
    odDbSetUCSYDIR(this, yAxis);
    return true;
}

// The paper-space setters pass true to ucsPart, so the old value comes from the PUCS header
// variables. Mixing up the flag would make undo write a model-space value into paper space.
bool CKrDatabaseImpl::SetPUCSORG(const OdGePoint3d& origin)
{
    KrRecordValueUndo(this, kUndoPUCSORG, CKrResBufVariant(ucsPart(this, true, kOrigin)));
    odDbSetPUCSORG(this, origin);
    return true;
}

bool CKrDatabaseImpl::SetPUCSXDIR(const OdGeVector3d& xAxis)
{
    KrRecordValueUndo(this, kUndoPUCSXDIR, CKrResBufVariant(asVector(ucsPart(this, true, kXAxis))));
    odDbSetPUCSXDIR(this, xAxis);
    return true;
}

bool CKrDatabaseImpl::SetPUCSYDIR(const OdGeVector3d& yAxis)
{
    KrRecordValueUndo(this, kUndoPUCSYDIR, CKrResBufVariant(asVector(ucsPart(this, true, kYAxis))));
    odDbSetPUCSYDIR(this, yAxis);
    return true;
}

// ReplayValueRecord ends here for the ids it does not know itself. True means that the id belongs
// to this group, even when the value could not be read and nothing was restored; false means an
// unknown id.
bool CKrDatabaseImpl::ReplayHeaderValueRecord(OdInt16 id, OdDbDwgFiler* filer)
{
    CKrResBufVariant recorded;
    switch (id) {
    case kUndoDWGCODEPAGE:
        if (recorded.Read(filer))
            SetDWGCODEPAGE(OdCodePageId(recorded.value<OdInt32>()));
        return true;
    case kUndoPSTYLEMODE:
        if (recorded.Read(filer))
            SetPSTYLEMODE(recorded.value<bool>());
        return true;
    case kUndoUCSORG:
        // The value type must match the one the setter recorded: a point for an origin, a vector
        // for an axis.
        if (recorded.Read(filer))
            SetUCSORG(recorded.value<OdGePoint3d>());
        return true;
    case kUndoUCSXDIR:
        if (recorded.Read(filer))
            SetUCSXDIR(recorded.value<OdGeVector3d>());
        return true;
    case kUndoUCSYDIR:
        if (recorded.Read(filer))
            SetUCSYDIR(recorded.value<OdGeVector3d>());
        return true;
    case kUndoPUCSORG:
        if (recorded.Read(filer))
            SetPUCSORG(recorded.value<OdGePoint3d>());
        return true;
    case kUndoPUCSXDIR:
        if (recorded.Read(filer))
            SetPUCSXDIR(recorded.value<OdGeVector3d>());
        return true;
    case kUndoPUCSYDIR:
        if (recorded.Read(filer))
            SetPUCSYDIR(recorded.value<OdGeVector3d>());
        return true;
    default:
        return false;
    }
}

// --- user strings and BINDTYPE -----------------------------------------------------

namespace {
OdString userStringName(int index)
{
    // Index 3 gives USERS3; 0 and 6 throw eInvalidInput before the drawing is asked for anything.
    if (index < 1 || index > 5)
        throw OdError(eInvalidInput, OdString("No user string USERS%1").arg(index));
    return OdString("USERS%1").arg(index);
}

// The variable by name, or null when the drawing lacks it.
OdResBufPtr sysVarOrNull(const CKrDatabaseImpl* db, const OdString& name)
{
    try {
        return const_cast<CKrDatabaseImpl*>(db)->getSysVar(name);
    } catch (const OdError& error) {
        // A missing key alone becomes null; other errors go on to the caller.
        if (error.code() != eKeyNotFound)
            throw;
        return OdResBufPtr();
    }
}
} // namespace

// A drawing without the variable reads as an empty string, so the caller cannot tell that from a
// stored empty text. An index outside 1 to 5 throws.
OdString CKrDatabaseImpl::GetUSERS(int index) const
{
    const OdResBufPtr value = sysVarOrNull(this, userStringName(index));
    return value ? value->getString() : OdString();
}

bool CKrDatabaseImpl::SetUSERS(int index, const OdString& text)
{
    setSysVar(userStringName(index), OdResBuf::newRb(5005, text));
    return true;
}

// Reads 0 when the drawing does not hold the variable.
OdInt16 CKrDatabaseImpl::GetBINDTYPE() const
{
    const OdResBufPtr value = sysVarOrNull(this, OdString("BINDTYPE"));
    return value ? value->getInt16() : OdInt16(0);
}

bool CKrDatabaseImpl::SetBINDTYPE(OdInt16 type)
{
    setSysVar(OdString("BINDTYPE"), OdResBuf::newRb(5003, type));
    return true;
}

// --- the file lock -------------------------------------------------------------------

bool CKrDatabaseImpl::LockFile(bool lock)
{
    if (!lock) {
        m_fileData->Unlock();
        return true;
    }
    // A lock already held counts as success and is not taken a second time.
    return m_fileData->IsLocked() || m_fileData->Lock();
}

bool CKrDatabaseImpl::SetFileData(const CKrFileData& data)
{
    // Setting the object's own data changes nothing, so neither the lock nor the data is touched.
    if (&data == m_fileData.get())
        return true;
    // Both facts must be read before CopyFrom, which replaces the data they are taken from.
    const bool wasLocked = m_fileData->IsLocked();
    const bool samePath = m_fileData->GetFileName() == data.GetFileName();
    // The lock of the old file stays while the path stays: letting go and
    // taking it again would open a gap for another session.
    if (wasLocked && !samePath)
        m_fileData->Unlock();
    m_fileData->CopyFrom(data);
    // Locked on a.dwg and given b.dwg, the code releases a.dwg, copies, then locks b.dwg. Nothing
    // is locked when no lock was held before, when the path stayed the same, or when the new path
    // is empty.
    if (!wasLocked || samePath || data.GetFileName().isEmpty())
        return true;
    // On failure the new data stays in place without a lock, and the caller learns of it through
    // false.
    return m_fileData->Lock();
}

// --- LASTPOINT after point input --------------------------------------------------------

namespace {
// A function-local static is built on first use, so the query can be set during start-up whatever
// the order of static initialization.
std::function<const CKrCommandToken*(const OdDbDatabase*)>& topTokenQuery()
{
    static std::function<const CKrCommandToken*(const OdDbDatabase*)> query;
    return query;
}
} // namespace

// Setting an empty function brings back the lookup through the document in KrTopCommandToken.
void KrSetTopCommandTokenQuery(std::function<const CKrCommandToken*(const OdDbDatabase*)> query)
{
    topTokenQuery() = std::move(query);
}

// Null when the database has no document, the document has no command context, or the context has
// no top token.
const CKrCommandToken* KrTopCommandToken(const OdDbDatabase* database)
{
    if (const auto& query = topTokenQuery())
        return query(database);
    CKrDocument* document = KrFindDocumentOfDatabase(database);
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return context ? context->GetTopToken() : nullptr;
}

bool UpdateLastPoint(OdDbDatabase* database, const OdGePoint3d& point)
{
    auto* db = dynamic_cast<CKrDatabaseImpl*>(database);
    if (!db)
        return true;
    const CKrCommandToken* token = KrTopCommandToken(database);
    // The point is kept only while a command runs that is neither KrARX nor LISP. It goes straight
    // into the member, past the setter and its change notifications. The result is true whether or
    // not the point was stored.
    if (token && !token->IsKrARX() && !token->IsLISP())
        db->m_LASTPOINT.m_value = point;
    return true;
}

bool CKrDatabaseImpl::UpdateLastPoint(const OdGePoint3d& point)
{
    // The leading colons choose the free function; without them the name would find this member,
    // which takes one argument.
    return ::UpdateLastPoint(this, point);
}

// --- TILEMODE ------------------------------------------------------------------------------

bool CKrDatabaseImpl::getTILEMODE() const
{
    const OdString key("TILEMODE");
    // A header without the variable counts as on, which means model space.
    return !hasHeaderVar(key) || headerVar(key)->getInt16() != 0;
}

// Does not write the variable here: it finds the layout that belongs to the wanted space and has
// the layout control activate it. A veto or a missing layout ends the call with nothing changed.
void CKrDatabaseImpl::setTILEMODE(bool on)
{
    if (on == getTILEMODE())
        return;
    if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get()) {
        CKrDocument* active = nullptr;
        if (CKrSystemServices* services = GetKrSystemServices()) {
            try {
                active = services->GetDocumentManager().GetActiveDocument();
            } catch (const OdError&) {
                active = nullptr;
            }
        }
        // The active document may be null here, when there are no services, no document manager or
        // no open document.
        if (utils->IsVetoChangeVariable(active, OdString("TILEMODE")))
            return;
    }
    OdString name;
    {
        // The inner scope closes the block and the layout before the activation starts, so that it
        // does not meet objects still held open here. The name alone is carried out.
        const OdDbObjectId blockId = on ? getModelSpaceId() : getPaperSpaceId();
        const OdDbObjectPtr blockObject = KrOpenForReadOrNull(blockId);
        const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(blockObject.get());
        const OdDbObjectId layoutId = block ? block->getLayoutId() : OdDbObjectId();
        const OdDbObjectPtr layoutObject = KrOpenForReadOrNull(layoutId);
        const OdDbLayout* layout = OdDbLayout::cast(layoutObject.get());
        if (!layout)
            return;
        name = layout->getLayoutName();
    }
    CKrLayoutControl::DoActivate(nullptr, this, name, false);
}
