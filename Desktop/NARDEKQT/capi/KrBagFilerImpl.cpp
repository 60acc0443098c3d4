/*
 * Carries drawing objects to and from chains of hvt_resbufW records, with DXF groups as the form
 * in between. Writing runs the object through the DXF writer into memory and appends records built
 * from the resulting groups; reading turns the chain back into DXF text and has the DXF filer load
 * it. Both directions share a cursor made of a position, its code and a pending flag.
 * KrSetEntityData works on a copy of the caller's chain, prepared to suit the object's class. The
 * classes must be registered before CreateKrBagFiler is called, or creation throws.
 */
#include "KrBagFilerImpl.h"
#include "KrAPIConversion.h"
#include "KrAPIRecords.h"
#include "KrCapiBagFiler.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"
#include "OdDbEntities.h"
#include "OdDbGroup.h"
#include "OdDbSymbolTables.h"
#include "OdDxfCodec.h"
#include "OdDxfCode.h"
#include "OdDxfGroups.h"
#include "OdError.h"
#include "OdResBuf.h"
#include "OdStreamBuf.h"
#include <QStringList>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace krBagFiler {

OdRxObjectPtr construct()
{
    return OdRxObjectImpl<CKrBagFilerImpl>::createObject();
}

// Holds the one registered class object for desc, rxInit, rxUninit and createObject. Null means
// not registered.
OdRxClass*& slot()
{
    static OdRxClass* registered = nullptr;
    return registered;
}

// Callers set just the field that their record kind uses; the rest of the value stays zero.
hvt_valueW zero()
{
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    return value;
}

bool isPointCode(int code)
{
    return OdDxfCode::_getType(code) == OdDxfCode::Point;
}

// Relies on the id types lying next to each other in the enumeration, from ObjectId to
// HardOwnershipId.
bool isIdType(int type)
{
    return type >= OdDxfCode::ObjectId && type <= OdDxfCode::HardOwnershipId;
}

// DXF integers may be padded with blanks, and from_chars accepts neither a leading blank nor a
// plus sign, so both are stripped: "   +70" gives 70. Text that is no number, or one too large for
// 64 bits, gives 0.
OdInt64 integerOf(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    OdInt64 value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Reads a handle written without a prefix: "1F" gives 31. Text that does not start with a
// hexadecimal digit gives 0, which WriteObject treats as no handle where it resolves ids.
OdUInt64 hexOf(std::string_view text)
{
    OdUInt64 value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

// The drawing-file groups of the object as the kit's writer gives them.
OdDxfGroupList groupsOf(const OdDbObject* object, const OdDxfTextCodec& codec)
{
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    {
        // The writer and the filer live in a scope of their own, so both are finished with the
        // stream before it is read back.
        OdDxfTagWriter writer(bytes.get(), codec, 16);
        OdDbDxfOutFiler out(writer, object->database(), OdDb::kDHL_CURRENT);
        out.writeObject(object);
        writer.flush();
    }
    // Writing leaves the stream at its end; without the rewind the reader would find no groups.
    bytes->seek(0, OdDb::kSeekFromStart);
    OdDxfGroupList groups;
    OdDxfTagReader reader(bytes.get(), OdString(QStringLiteral("(result buffers)")));
    while (reader.next())
        groups.append(reader.code(), reader.value());
    return groups;
}

// Used for writing and reading alike, so text is encoded and decoded by the same rules.
OdDxfTextCodec currentCodec()
{
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    return codec;
}

// The classes whose objects the oldest drawing files held: their chains
// read in the layout of those files.
bool isClassicEntity(const OdDbObject* object)
{
    static const QStringList classic = {
        QStringLiteral("TEXT"),   QStringLiteral("ATTRIB"),   QStringLiteral("ATTDEF"),   QStringLiteral("BLOCK"),
        QStringLiteral("ENDBLK"), QStringLiteral("SEQEND"),   QStringLiteral("INSERT"),   QStringLiteral("VERTEX"),
        QStringLiteral("POLYLINE"), QStringLiteral("ARC"),    QStringLiteral("CIRCLE"),   QStringLiteral("LINE"),
        QStringLiteral("POINT"),  QStringLiteral("3DFACE"),   QStringLiteral("SOLID"),    QStringLiteral("TRACE"),
        QStringLiteral("SHAPE"),  QStringLiteral("VIEWPORT"),
    };
    return object->isKindOf(OdDbEntity::desc()) && classic.contains(object->dxfName());
}

// The subclass marker that a chain without markers gets in front, for the
// classes that read nothing outside their marker; empty for the others.
const char* leadingMarker(const OdDbObject* object)
{
    if (object->isKindOf(OdDbMText::desc()))
        return "AcDbMText";
    if (object->isKindOf(OdDbXrecord::desc()))
        return "AcDbXrecord";
    return nullptr;
}

// Cuts the records after `after` into application groups, each from its
// 1001 record to the record before the next; `after`'s link is cut.
std::vector<hvt_resbufW*> cutApplications(hvt_resbufW* after)
{
    // `after` must not be null. The groups hang on nothing but the returned vector, so the caller
    // has to link them into a chain again or release them. For example 1001, 1000, 1001, 1070
    // comes back as two groups of two records.
    std::vector<hvt_resbufW*> groups;
    hvt_resbufW* record = after->rbnext;
    after->rbnext = nullptr;
    hvt_resbufW* last = nullptr;
    while (record) {
        hvt_resbufW* next = record->rbnext;
        // Records in front of the first 1001 still open a group, so none is lost.
        if (record->restype == 1001 || groups.empty()) {
            // Ends the previous group; the last group already ends where the chain did.
            if (last)
                last->rbnext = nullptr;
            groups.push_back(record);
        }
        last = record;
        record = next;
    }
    return groups;
}

hvt_resbufW* lastOf(hvt_resbufW* chain)
{
    while (chain && chain->rbnext)
        chain = chain->rbnext;
    return chain;
}

// Empty for a group that does not start with a 1001 record.
QString applicationOf(const hvt_resbufW* group)
{
    return group && group->restype == 1001 ? KrAPIRecordText(group) : QString();
}

// Merges the object's extended data into the working copy.
void mergeExtendedData(const OdDbObject* object, hvt_resbufW*& copy)
{
    // The caller's groups win and the object's own fill in the rest. If the object has data for
    // applications A and B and the copy has B and C, the result is the new B, then C, then the old
    // A. A copy without extended data receives all the object's groups, so leaving them out of the
    // chain does not remove them from the object.
    const OdResBufPtr xdata = object->xData();
    hvt_resbufW* own = nullptr;
    if (xdata.isNull())
        return;
    if (KrConvertOdResBufToHvt(xdata.get(), &own, object->database(), true, false) != 5100)
        throw OdError(eOutOfMemory);
    if (!own)
        return;
    // A temporary -3 record goes in front because cutApplications works on what follows a record.
    hvt_resbufW* ownHead = nullptr;
    KrAPIAppendW(&ownHead, -3, 5003, zero());
    if (!ownHead) {
        KrAPIReleaseW(own);
        throw OdError(eOutOfMemory);
    }
    ownHead->rbnext = own;
    std::vector<hvt_resbufW*> objectGroups = cutApplications(ownHead);
    // The link was cut just before, so this frees the temporary record and leaves the groups
    // alone.
    KrAPIReleaseW(ownHead);

    hvt_resbufW* marker = copy;
    while (marker && marker->restype != -3)
        marker = marker->rbnext;
    std::vector<hvt_resbufW*> newGroups;
    if (marker)
        newGroups = cutApplications(marker);
    if (objectGroups.empty() && newGroups.empty())
        return;
    if (!marker) {
        hvt_resbufW* added = nullptr;
        if (KrAPIAppendW(&added, -3, 5003, zero()) != 0) {
            // Without a marker in the copy there are no new groups, so the object's groups are the
            // only loose records to free here.
            for (hvt_resbufW* g : objectGroups)
                KrAPIReleaseW(g);
            throw OdError(eOutOfMemory);
        }
        // The chain may be empty, in which case the marker becomes its head; `copy` is a
        // reference, so the caller sees the new head.
        if (copy)
            lastOf(copy)->rbnext = added;
        else
            copy = added;
        marker = added;
    }
    for (hvt_resbufW* group : newGroups) {
        const QString name = applicationOf(group);
        for (auto it = objectGroups.begin(); it != objectGroups.end(); ++it) {
            if (applicationOf(*it).compare(name, Qt::CaseInsensitive) == 0) {
                // The object's group is replaced, so it is freed and taken off the list. The loop
                // ends there because the erase has invalidated the iterator.
                KrAPIReleaseW(*it);
                objectGroups.erase(it);
                break;
            }
        }
    }
    // From here on the groups are linked behind the marker again, and releasing the copy frees
    // them too.
    hvt_resbufW* tail = marker;
    for (hvt_resbufW* group : newGroups) {
        tail->rbnext = group;
        tail = lastOf(group);
    }
    for (hvt_resbufW* group : objectGroups) {
        tail->rbnext = group;
        tail = lastOf(group);
    }
}

// Extended data may name only applications the drawing has registered.
void checkApplications(const OdDbObject* object, const hvt_resbufW* chain)
{
    // An object outside a drawing has no table to check against, so its names pass; the same holds
    // when the table cannot be opened.
    OdDbDatabase* database = object->database();
    if (!database)
        return;
    OdDbObjectPtr table;
    if (database->getRegAppTableId().openObject(table) != eOk)
        return;
    auto* apps = dynamic_cast<OdDbSymbolTable*>(table.get());
    for (const hvt_resbufW* r = chain; r && apps; r = r->rbnext) {
        // The throw comes while the chain is still being prepared, before the object has been
        // changed.
        if (r->restype == 1001 && !apps->has(OdString(KrAPIRecordText(r))))
            throw OdError(OdResult(126), OdString(QStringLiteral("Invalid RegApp")));
    }
}

} // namespace krBagFiler

// --- registration --------------------------------------------------------------

OdRxClass* CKrBagFilerImpl::desc()
{
    // Falls back to the base class until rxInit has run and again after rxUninit.
    OdRxClass* c = krBagFiler::slot();
    return c ? c : CKrBagFiler::desc();
}

void CKrBagFilerImpl::rxInit()
{
    // The base class has to be registered first, since its class object is passed here as the
    // parent.
    krBagFiler::slot() = newOdRxClass(OdString("CKrBagFilerImpl"), CKrBagFiler::desc(), &krBagFiler::construct,
                                      OdString("KRARX"));
}

void CKrBagFilerImpl::rxUninit()
{
    OdRxClass* c = krBagFiler::slot();
    if (!c)
        throw OdError(eNotRegistered, OdString("Not initialized yet"));
    deleteOdRxClass(c);
    // Clearing the slot makes a later createObject throw instead of using the deleted class
    // object.
    krBagFiler::slot() = nullptr;
}

OdSmartPtr<CKrBagFilerImpl> CKrBagFilerImpl::createObject()
{
    OdRxClass* c = krBagFiler::slot();
    if (!c)
        throw OdError(eNotRegistered, OdString("Not initialized yet"));
    return OdSmartPtr<CKrBagFilerImpl>::checked(c->create().get());
}

CKrBagFilerImpl::~CKrBagFilerImpl()
{
    if (m_ownsChain)
        KrAPIReleaseW(m_position);
}

// Points the filer at the chain without taking it over; ownership is a separate step, OwnChain.
// The first record is marked pending, so the first nextItem returns it instead of moving past it.
// An empty chain starts at code -9999, which stands for the end.
void CKrBagFilerImpl::Init(OdDbDatabase* database, int version, hvt_resbufW* chain)
{
    m_database = database;
    m_version = version;
    m_position = chain;
    m_last = nullptr;
    m_includesDefaults = false;
    m_pending = 0;
    m_code = -9999;
    if (chain) {
        m_code = chain->restype;
        m_pending = 1;
    }
}

void CKrBagFilerImpl::seek(OdInt64, int seekType)
{
    if (!m_position)
        return;
    if (seekType == 2)
        m_position = krBagFiler::lastOf(m_position);
    m_code = m_position->restype;
    // Marks the record as not yet consumed, so the next nextItem returns this one and not its
    // successor.
    m_pending = 1;
}

// --- writing ---------------------------------------------------------------------

void CKrBagFilerImpl::append(int code, int kind, const hvt_valueW& value)
{
    // Appending starts from the last record written, or from the head when nothing has been
    // written yet. The code of the cursor is not touched, so a filer that began empty still
    // reports -9999 after writing, until seek places it on a record.
    hvt_resbufW* added = nullptr;
    hvt_resbufW* start = m_last ? m_last : m_position;
    if (KrAPIAppendW(&start, code, kind, value, &added) != 0)
        throw OdError(eOutOfMemory);
    if (!m_position)
        m_position = added;
    m_last = added;
}

void CKrBagFilerImpl::wrString(int code, const OdString& text)
{
    const std::wstring wide = text.toStdWString();
    hvt_valueW value = krBagFiler::zero();
    value.rstring = const_cast<wchar_t*>(wide.c_str());
    append(code, 5005, value);
}

void CKrBagFilerImpl::wrBool(int code, bool v)
{
    hvt_valueW value = krBagFiler::zero();
    value.rint = v ? 1 : 0;
    append(code, 5003, value);
}

void CKrBagFilerImpl::wrInt8(int code, OdInt8 v)
{
    hvt_valueW value = krBagFiler::zero();
    value.rint = std::int16_t(v);
    append(code, 5003, value);
}

void CKrBagFilerImpl::wrUInt8(int code, OdUInt8 v)
{
    // Widens from the unsigned type, so 200 is stored as 200; rdUInt8 masks the low eight bits and
    // gets 200 back.
    hvt_valueW value = krBagFiler::zero();
    value.rint = std::int16_t(v);
    append(code, 5003, value);
}

void CKrBagFilerImpl::wrInt16(int code, OdInt16 v)
{
    hvt_valueW value = krBagFiler::zero();
    value.rint = v;
    append(code, 5003, value);
}

void CKrBagFilerImpl::wrInt32(int code, OdInt32 v)
{
    hvt_valueW value = krBagFiler::zero();
    value.rlong = v;
    append(code, 5010, value);
}

// Values in the 32-bit range go out as a long record. 2147483647 is written; 2147483648 leaves no
// record and raises no error.
void CKrBagFilerImpl::wrInt64(int code, OdInt64 v)
{
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        wrInt32(code, OdInt32(v));
    // A wider value has no record: a record's kind follows its code, so a
    // text under an integer code would be read, and freed, as a number.
}

// The record's long is signed, so the 32 bits are kept and not the number: 4294967295 is stored as
// -1. Larger values leave no record.
void CKrBagFilerImpl::wrUInt64(int code, OdUInt64 v)
{
    if (v <= OdUInt64(std::numeric_limits<std::uint32_t>::max())) {
        hvt_valueW value = krBagFiler::zero();
        value.rlong = std::int32_t(std::uint32_t(v));
        append(code, 5010, value);
    }
}

void CKrBagFilerImpl::wrHandle(int code, const OdDbHandle& handle)
{
    wrString(code, handle.ascii());
}

// An id that is not valid leaves no record at all, so an empty reference is missing from the chain
// and does not appear as a zero name.
void CKrBagFilerImpl::wrObjectId(int code, const OdDbObjectId& id)
{
    if (!id.isValid())
        return;
    hvt_valueW value = krBagFiler::zero();
    CKrAPI::GetADSName(value.rlname, id);
    append(code, 5006, value);
}

void CKrBagFilerImpl::wrDouble(int code, double v)
{
    hvt_valueW value = krBagFiler::zero();
    value.rreal = v;
    append(code, 5001, value);
}

// The third coordinate is stored as 0, so reading the record as a 3D point gives z = 0.
void CKrBagFilerImpl::wrPoint2d(int code, const OdGePoint2d& point)
{
    hvt_valueW value = krBagFiler::zero();
    CKrAPI::GetPointHvt(value.rpoint, OdGePoint3d(point.x, point.y, 0.0));
    append(code, 5002, value);
}

void CKrBagFilerImpl::wrPoint3d(int code, const OdGePoint3d& point)
{
    hvt_valueW value = krBagFiler::zero();
    CKrAPI::GetPointHvt(value.rpoint, point);
    append(code, 5009, value);
}

void CKrBagFilerImpl::wrVector3d(int code, const OdGeVector3d& vector)
{
    wrPoint3d(code, OdGePoint3d(vector.x, vector.y, vector.z));
}

void CKrBagFilerImpl::wrScale3d(int code, const OdGePoint3d& factors)
{
    hvt_valueW value = krBagFiler::zero();
    value.rpoint[0] = factors.x;
    value.rpoint[1] = factors.y;
    value.rpoint[2] = factors.z;
    append(code, 5009, value);
}

void CKrBagFilerImpl::wrBinaryChunk(int code, const void* bytes, int length)
{
    // The record keeps the length in a signed 16-bit field, whose largest value is 32767.
    if (length < 0 || length > 32767)
        throw OdError(eInvalidInput, OdString("A binary chunk longer than 32767 bytes"));
    // Gives an empty chunk a valid address to point to, so its buffer is not null.
    static const char kNoBytes = 0;
    hvt_valueW value = krBagFiler::zero();
    value.rbinary.clen = std::int16_t(length);
    value.rbinary.buf = const_cast<char*>(length && bytes ? static_cast<const char*>(bytes) : &kNoBytes);
    append(code, 5022, value);
}

// The -3 record separates the object's own fields from its extended data; mergeExtendedData looks
// for the same marker.
void CKrBagFilerImpl::writeXDataStart()
{
    append(-3, 5003, krBagFiler::zero());
}

// Turns the object's DXF groups into records, choosing the record kind by the type of the group
// code. Handles are looked up in the filer's database, or in the object's own when the filer has
// none.
void CKrBagFilerImpl::WriteObject(const OdDbObject* object)
{
    const OdDxfTextCodec codec = krBagFiler::currentCodec();
    const OdDxfGroupList groups = krBagFiler::groupsOf(object, codec);
    OdDbDatabase* database = m_database ? m_database : object->database();
    bool inXData = false;
    for (int i = 0; i < groups.size(); ++i) {
        const int code = groups.code(i);
        const std::string_view text = groups.text(i);
        // The first code of 1000 or more starts the extended data, and the flag makes sure the
        // marker is written once.
        if (code >= 1000 && !inXData) {
            writeXDataStart();
            inXData = true;
        }
        const int type = OdDxfCode::_getType(code);
        switch (type) {
        case OdDxfCode::Point: {
            // DXF spreads a point over up to three groups, which become one record. Codes 10, 20
            // and 30 give a 3D point under code 10; 10 and 20 alone give a 2D one. The index moves
            // on inside this case, so the coordinates taken here are not written a second time.
            OdGePoint3d point(odDxfGroupReal(text), 0.0, 0.0);
            bool hasY = false, hasZ = false;
            if (i + 1 < groups.size() && groups.code(i + 1) == code + 10) {
                point.y = odDxfGroupReal(groups.text(++i));
                hasY = true;
            }
            if (hasY && i + 1 < groups.size() && groups.code(i + 1) == code + 20) {
                point.z = odDxfGroupReal(groups.text(++i));
                hasZ = true;
            }
            if (hasZ)
                wrPoint3d(code, point);
            else
                wrPoint2d(code, OdGePoint2d(point.x, point.y));
            break;
        }
        case OdDxfCode::Double:
        case OdDxfCode::Angle:
            wrDouble(code, odDxfGroupReal(text));
            break;
        case OdDxfCode::Bool:
            wrBool(code, krBagFiler::integerOf(text) != 0);
            break;
        case OdDxfCode::Integer8:
        case OdDxfCode::Integer16:
            wrInt16(code, OdInt16(krBagFiler::integerOf(text)));
            break;
        case OdDxfCode::Integer32:
            wrInt32(code, OdInt32(krBagFiler::integerOf(text)));
            break;
        case OdDxfCode::Integer64:
            wrInt64(code, krBagFiler::integerOf(text));
            break;
        case OdDxfCode::Handle:
            if (KrAPIResultType(code) == 5006) // the interface's records hold these as names
                wrObjectId(code, database ? database->getOdDbObjectId(OdDbHandle(krBagFiler::hexOf(text)), false)
                                          : OdDbObjectId());
            else
                wrHandle(code, OdDbHandle(krBagFiler::hexOf(text)));
            break;
        case OdDxfCode::BinaryChunk: {
            // DXF holds binary data as hexadecimal digits, two to a byte.
            const QByteArray bytes = QByteArray::fromHex(QByteArray(text.data(), int(text.size())));
            wrBinaryChunk(code, bytes.constData(), bytes.size());
            break;
        }
        default:
            // The id types are recognised by range and not by case labels. A handle of 0, or no
            // database to look it up in, leads to an empty id.
            if (krBagFiler::isIdType(type)) {
                const OdUInt64 handle = krBagFiler::hexOf(text);
                wrObjectId(code, handle && database ? database->getOdDbObjectId(OdDbHandle(handle), false)
                                                    : OdDbObjectId());
            } else {
                wrString(code, codec.decode(text));
            }
            break;
        }
    }
}

// --- reading ---------------------------------------------------------------------

const hvt_resbufW* CKrBagFilerImpl::current() const
{
    // Past the end the position still rests on the last record, so the code has to be tested. The
    // readers return zero or an empty value for the null given here.
    return m_code == -9999 ? nullptr : m_position;
}

// Looks ahead without consuming: the item is fetched and put back. A section ends at the end of
// the chain, at a type record 0, at a subclass marker 100 or at an application name 1001.
bool CKrBagFilerImpl::atEndOfSection()
{
    const int code = nextItem();
    pushBackItem();
    return code == -9999 || code == 0 || code == 100 || code == 1001;
}

bool CKrBagFilerImpl::atEndOfObject()
{
    const int code = nextItem();
    pushBackItem();
    return code == -9999 || code == 0;
}

bool CKrBagFilerImpl::atExtendedData()
{
    const int code = nextItem();
    pushBackItem();
    return code == 1001;
}

// A matching marker is consumed, so the next item is the first field of that subclass. Any other
// record is put back for the next test.
bool CKrBagFilerImpl::atSubclassData(const OdString& name)
{
    const int code = nextItem();
    if (code == 100 && rdString() == name)
        return true;
    pushBackItem();
    return false;
}

// Returns the pending record if there is one, otherwise steps forward. After Init on a chain of
// codes 100 and 40 the calls give 100, 40 and then -9999, which repeats from there on.
int CKrBagFilerImpl::nextItem()
{
    if (!m_pending && m_position && m_code != -9999) {
        // Moves to the next record; past the last one the position stays
        // on it and the code is -9999.
        if (m_position->rbnext) {
            m_position = m_position->rbnext;
            m_code = m_position->restype;
        } else {
            m_code = -9999;
        }
    }
    m_pending = 0;
    return m_code;
}

OdString CKrBagFilerImpl::rdString() const
{
    const hvt_resbufW* r = current();
    return r ? OdString(KrAPIRecordText(r)) : OdString();
}

bool CKrBagFilerImpl::rdBool() const
{
    const hvt_resbufW* r = current();
    return r && r->resval.rint != 0;
}

OdInt8 CKrBagFilerImpl::rdInt8() const
{
    const hvt_resbufW* r = current();
    // Keeps the low eight bits as a signed number: a stored 200 reads as -56.
    return r ? OdInt8(r->resval.rint & 0xff) : 0;
}

OdUInt8 CKrBagFilerImpl::rdUInt8() const
{
    const hvt_resbufW* r = current();
    return r ? OdUInt8(r->resval.rint & 0xff) : 0;
}

OdInt16 CKrBagFilerImpl::rdInt16() const
{
    const hvt_resbufW* r = current();
    return r ? r->resval.rint : 0;
}

OdInt32 CKrBagFilerImpl::rdInt32() const
{
    const hvt_resbufW* r = current();
    return r ? r->resval.rlong : 0;
}

// Records hold no wider integer than 32 bits, so the value is just widened, matching what wrInt64
// lets through.
OdInt64 CKrBagFilerImpl::rdInt64() const
{
    const hvt_resbufW* r = current();
    return r ? r->resval.rlong : 0;
}

OdDbHandle CKrBagFilerImpl::rdHandle() const
{
    return OdDbHandle::fromHex(rdString());
}

OdDbObjectId CKrBagFilerImpl::rdObjectId() const
{
    const hvt_resbufW* r = current();
    OdDbObjectId id;
    if (r)
        CKrAPI::GetObjectId(id, r->resval.rlname, m_database);
    return id;
}

double CKrBagFilerImpl::rdDouble() const
{
    const hvt_resbufW* r = current();
    return r ? r->resval.rreal : 0.0;
}

OdGePoint2d CKrBagFilerImpl::rdPoint2d() const
{
    const hvt_resbufW* r = current();
    return r ? OdGePoint2d(r->resval.rpoint[0], r->resval.rpoint[1]) : OdGePoint2d();
}

OdGePoint3d CKrBagFilerImpl::rdPoint3d() const
{
    const hvt_resbufW* r = current();
    return r ? OdGePoint3d(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]) : OdGePoint3d();
}

OdGeVector3d CKrBagFilerImpl::rdVector3d() const
{
    const OdGePoint3d p = rdPoint3d();
    return OdGeVector3d(p.x, p.y, p.z);
}

QByteArray CKrBagFilerImpl::rdBinaryChunk() const
{
    const hvt_resbufW* r = current();
    if (!r || !r->resval.rbinary.buf || r->resval.rbinary.clen <= 0)
        return QByteArray();
    // QByteArray copies the bytes, so the result stays valid after the record is released.
    return QByteArray(r->resval.rbinary.buf, r->resval.rbinary.clen);
}

void CKrBagFilerImpl::ReadObject(OdDbObject* object)
{
    const OdDxfTextCodec codec = krBagFiler::currentCodec();
    // The groups: the record at the position when it is not consumed yet,
    // then every later one.
    QByteArray text;
    // The text starts with the object's type as group 0, which stands in for any type record of
    // the chain; those are skipped below.
    odDxfAppendGroup(text, 0, std::string(object->dxfName().toUtf8().constData()));
    // Starts at the current record if it is still pending, otherwise at the one after it. At the
    // end of the chain no records are left and only the type group is written.
    const hvt_resbufW* r = m_pending ? current() : (m_position && m_code != -9999 ? m_position->rbnext : nullptr);
    std::string value;
    for (; r; r = r->rbnext) {
        const int code = r->restype;
        if (code < 0 || code == 0)
            continue; // names, markers and a type group are not the object's fields
        const int kind = KrAPIResultType(code);
        const int type = OdDxfCode::_getType(code);
        value.clear();
        if (type == OdDxfCode::Point) {
            // A point split into x, y and z records gives its x only.
            const bool split = r->rbnext && r->rbnext->restype == code + 10;
            odDxfAppendGroup(text, code, odDxfGroupRealText(r->resval.rpoint[0]));
            // A whole point (1,2,3) under code 10 becomes groups 10, 20 and 30. When a record with
            // code 20 follows, only the 10 is written here, and y and z come from their own
            // records, so no coordinate appears twice.
            if (!split) {
                odDxfAppendGroup(text, code + 10, odDxfGroupRealText(r->resval.rpoint[1]));
                odDxfAppendGroup(text, code + 20, odDxfGroupRealText(r->resval.rpoint[2]));
            }
            continue;
        }
        // Codes of the 32-bit and 64-bit types are read from the long field whatever kind the
        // interface gives them, as wrInt32 stores them there.
        switch (type == OdDxfCode::Integer32 || type == OdDxfCode::Integer64 ? 5010 : kind) {
        case 5001: case 5004:
            value = odDxfGroupRealText(r->resval.rreal);
            break;
        case 5003:
            value = std::to_string(r->resval.rint);
            break;
        case 5010:
            value = std::to_string(r->resval.rlong);
            break;
        case 5006:
            // The second element of the name is written out as a hexadecimal handle, the form a
            // DXF reference takes.
            value = OdDbHandle(OdUInt64(r->resval.rlname[1])).ascii().toStdString();
            break;
        case 5022:
            value = QByteArray(r->resval.rbinary.buf ? r->resval.rbinary.buf : "",
                               r->resval.rbinary.buf ? r->resval.rbinary.clen : 0)
                        .toHex()
                        .toUpper()
                        .toStdString();
            break;
        case 5002: case 5009:
            value = odDxfGroupRealText(r->resval.rpoint[0]);
            break;
        default: {
            const QString s = KrAPIRecordText(r);
            // In DXF text a value takes exactly one line. A line break inside it would shift every
            // later pair of code and value, so the chain is refused.
            if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')))
                throw OdError(eInvalidInput, OdString(QStringLiteral("group %1 holds a line break").arg(code)));
            codec.encode(OdString(s), value);
            break;
        }
        }
        odDxfAppendGroup(text, code, value);
    }
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew(text);
    const OdString label(QStringLiteral("(result buffers)"));
    OdDxfTagReader reader(bytes.get(), label);
    // Versions up to 16 are read in the R12 layout and later ones in the current layout.
    // KrPrepareEntityData picks 16, 21 or 33 and so decides which.
    OdDbDxfInFiler in(m_database ? m_database : object->database(), label,
                      m_version <= 16 ? OdDb::kDHL_1009 : OdDb::kDHL_CURRENT, codec);
    // Steps over the type group written at the start; only the groups after it are fields.
    if (!reader.next())
        throw OdError(eInvalidInput, OdString("no object"));
    while (reader.next())
        in.addGroup(reader);
    // Runs after the last group has been added and before the object is read; group 5 is the DXF
    // handle.
    in.locateHandleAndOwner(5);
    in.readObject(object);
}

// --- SetEntityData -------------------------------------------------------------

hvt_resbufW* KrPrepareEntityData(OdDbObject* object, const hvt_resbufW* chain, bool merge, CKrBagFilerImpl& filer)
{
    // Returns a chain that the caller must release; the filer merely points into it and is not
    // made its owner, so it must not be read after that release. The caller's own chain is not
    // changed.
    hvt_resbufW* copy = nullptr;
    if (chain && KrAPICopyChainW(chain, &copy) != 5100)
        throw OdError(eOutOfMemory);
    try {
        if (merge)
            krBagFiler::mergeExtendedData(object, copy);
        // Comes after the merge, so names taken over from the object are checked as well.
        krBagFiler::checkApplications(object, copy);
        bool hasMarker = false;
        for (const hvt_resbufW* r = copy; r; r = r->rbnext)
            hasMarker = hasMarker || r->restype == 100;
        OdDbDatabase* database = object->database();
        // Three outcomes: classes that need a leading marker get one, version 21; classic entities
        // and other chains without markers are read in the oldest layout, version 16; all
        // remaining chains are read as they are, version 33. Classic entities take the old layout
        // even when their chain has markers.
        if (!hasMarker || krBagFiler::isClassicEntity(object)) {
            if (const char* marker = krBagFiler::leadingMarker(object)) {
                hvt_resbufW* front = nullptr;
                hvt_valueW value = krBagFiler::zero();
                const std::wstring text = QString::fromLatin1(marker).toStdWString();
                value.rstring = const_cast<wchar_t*>(text.c_str());
                // The new record is not linked to the copy yet, so the handler below still frees
                // the copy from its own head.
                if (KrAPIAppendW(&front, 100, 5005, value) != 0)
                    throw OdError(eOutOfMemory);
                front->rbnext = copy;
                copy = front;
                filer.Init(database, 21, copy);
            } else {
                // Points split into x, y and z records, as the oldest files hold them.
                for (hvt_resbufW* r = copy; r; r = r->rbnext) {
                    // Points in the extended data, with codes from 1000 up, stay whole.
                    if (r->restype >= 1000 || !krBagFiler::isPointCode(r->restype))
                        continue;
                    // A point (1,2,3) under code 10 is followed afterwards by a 20 with 2 and a 30
                    // with 3. ReadObject sees the 20 behind it and takes only x from the point
                    // record.
                    const int code = r->restype;
                    hvt_resbufW* y = nullptr;
                    hvt_resbufW* z = nullptr;
                    hvt_valueW value = krBagFiler::zero();
                    value.rreal = r->resval.rpoint[1];
                    if (KrAPIAppendW(&y, code + 10, 5001, value) != 0)
                        throw OdError(eOutOfMemory);
                    value.rreal = r->resval.rpoint[2];
                    if (KrAPIAppendW(&z, code + 20, 5001, value) != 0) {
                        // Neither new record is in the chain yet, so releasing the copy would not
                        // reach y.
                        KrAPIReleaseW(y);
                        throw OdError(eOutOfMemory);
                    }
                    y->rbnext = z;
                    // Has to come before the next line, which overwrites the link to the rest of
                    // the chain.
                    z->rbnext = r->rbnext;
                    r->rbnext = y;
                    // Moves on to the z record, so the loop continues with the record that
                    // followed the point and does not look at the two new ones.
                    r = z;
                }
                // Reading starts after the type record: with codes -1, 0, 5 and 8 it begins at the
                // 5. Without a type record it begins at the head; if the type record is the last
                // one it stays on that.
                hvt_resbufW* start = copy;
                while (start && start->restype != 0)
                    start = start->rbnext;
                if (!start)
                    start = copy;
                else if (start->rbnext)
                    start = start->rbnext;
                filer.Init(database, 16, copy);
                if (start != copy) {
                    // The filer may now stand in the middle of the chain, while the function still
                    // returns the head, which is the pointer to release.
                    filer.Init(database, 16, start);
                }
            }
        } else {
            filer.Init(database, 33, copy);
        }
        return copy;
    } catch (...) {
        KrAPIReleaseW(copy);
        throw;
    }
}

// Changes the object from a chain of records. Failures leave as exceptions after the copy has been
// released; the return value is 0 whenever the function returns.
int KrSetEntityData(OdDbObject* object, const hvt_resbufW* chain, bool merge)
{
    OdSmartPtr<CKrBagFilerImpl> filer = OdRxObjectImpl<CKrBagFilerImpl>::createObject();
    hvt_resbufW* copy = KrPrepareEntityData(object, chain, merge, *filer);
    try {
        // Steps over a type record at the start, so reading begins with the first field. The
        // second test is needed because atEndOfObject is also true for an empty chain, where the
        // code is -9999.
        if (filer->atEndOfObject() && filer->currentCode() == 0)
            filer->nextItem();
        // A resident object records its state for undo and tells its
        // drawing's reactors of the change when it is closed.
        if (object->isDBRO())
            object->assertWriteEnabled();
        filer->ReadObject(object);
    } catch (...) {
        KrAPIReleaseW(copy);
        throw;
    }
    KrAPIReleaseW(copy);
    return 0;
}

// --- the program's registration and factory ----------------------------------------

void KrRegisterBagFilerClasses()
{
    // The base class goes first: the registration of the derived class asks for it as its parent.
    CKrBagFiler::rxInit();
    CKrBagFilerImpl::rxInit();
}

// Removes the derived class before the base class, the reverse of the registration, because its
// class object was made with the base as parent.
void KrUnregisterBagFilerClasses()
{
    // Both removals run; the first failure is thrown after the second.
    std::exception_ptr first;
    try {
        CKrBagFilerImpl::rxUninit();
    } catch (...) {
        first = std::current_exception();
    }
    CKrBagFiler::rxUninit();
    if (first)
        std::rethrow_exception(first);
}

// Creates a filer for a chain of result buffers, converted to wide records first. Without a chain
// the filer starts empty, ready for writing. Throws when the class is not registered or the
// conversion fails.
OdSmartPtr<CKrBagFiler> CreateKrBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain, int flag)
{
    OdSmartPtr<CKrBagFilerImpl> filer = CKrBagFilerImpl::createObject();
    hvt_resbufW* wide = nullptr;
    if (chain && KrConvertOdResBufToHvt(chain, &wide, database, true, true) != 5100)
        throw OdError(eOutOfMemory);
    filer->Init(database, mode, wide);
    // The converted chain was made for this filer alone, so the filer takes it over.
    if (wide)
        filer->OwnChain();
    filer->SetIncludesDefaults(flag != 0);
    return OdSmartPtr<CKrBagFiler>(filer.get());
}
