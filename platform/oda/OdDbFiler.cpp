/*
 * Turns typed values into bytes and back, over whatever stores the bytes. The typed calls of the
 * base class end in the virtual rdBytes or wrBytes, so a derived filer has to supply only the byte
 * transfer, the position and the database. The stream filer binds these to a stream. The undo
 * filer builds on it and cuts its memory stream into records: wrClass opens one, typed writes fill
 * it, and the next wrClass or a flush hands it to the sink. Nothing in the data tells the type of
 * a value, so reads must repeat the order and types of the writes.
 */
#include "OdDbFiler.h"
#include "OdDbDatabase.h"
#include <QtEndian>
#include <cstring>

ODKIT_DEFINE_MEMBERS(OdDbDwgFiler, OdRxObject, nullptr)

namespace {
template <class T>
T readLittleEndian(OdDbDwgFiler* filer)
{
    unsigned char bytes[sizeof(T)];
    filer->rdBytes(bytes, sizeof(T));
    return qFromLittleEndian<T>(bytes);
}

// Goes through the virtual wrBytes, so a check made in an override, such as the undo filer's,
// covers typed values too.
template <class T>
void writeLittleEndian(OdDbDwgFiler* filer, T value)
{
    unsigned char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    filer->wrBytes(bytes, sizeof(T));
}
} // namespace

// Without a database, or for the null handle, the result is the null id rather than an error.
OdDbObjectId OdDbDwgFiler::idOfHandle(const OdDbHandle& handle) const
{
    OdDbDatabase* db = database();
    return db && !handle.isNull() ? db->getOdDbObjectId(handle) : OdDbObjectId();
}

int OdDbDwgFiler::dwgVersion(int* maintenance) const
{
    if (maintenance)
        *maintenance = 0;
    return OdDb::kDHL_CURRENT;
}

void OdDbDwgFiler::addReference(const OdDbObjectId& /*id*/, int /*referenceType*/) {}

bool OdDbDwgFiler::rdBool() { return rdUInt8() != 0; }
OdInt8 OdDbDwgFiler::rdInt8() { return OdInt8(rdUInt8()); }
OdUInt8 OdDbDwgFiler::rdUInt8() { return readLittleEndian<OdUInt8>(this); }
OdInt16 OdDbDwgFiler::rdInt16() { return readLittleEndian<OdInt16>(this); }
OdInt32 OdDbDwgFiler::rdInt32() { return readLittleEndian<OdInt32>(this); }
OdInt64 OdDbDwgFiler::rdInt64() { return readLittleEndian<OdInt64>(this); }

double OdDbDwgFiler::rdDouble()
{
    // The bit pattern travels as a 64-bit integer so that the byte order is handled in one place:
    // 1.0 is 0x3FF0000000000000 and is filed as 00 00 00 00 00 00 F0 3F.
    const OdUInt64 bits = readLittleEndian<OdUInt64>(this);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

OdString OdDbDwgFiler::rdString()
{
    const OdInt32 count = rdInt32();
    if (count < 0)
        throw OdError(eInvalidInput, OdString("A string of %1 characters").arg(count));
    // Read in pieces, so that a damaged count fails at the end of the data
    // instead of asking for its memory first.
    QString text;
    char16_t units[1024];
    for (OdInt32 left = count; left > 0;) {
        // A count of 2500 is read as 1024, 1024 and 452 units; a count of 0 skips the loop and
        // gives an empty string.
        const OdInt32 n = std::min<OdInt32>(left, OdInt32(sizeof(units) / sizeof(units[0])));
        rdBytes(units, OdUInt32(n) * 2);
        for (OdInt32 i = 0; i < n; ++i)
            units[i] = qFromLittleEndian<char16_t>(&units[i]);
        text.append(QString::fromUtf16(units, n));
        left -= n;
    }
    return OdString(text);
}

// Filed in 64 bits whatever the pointer size of the build. The number means something only within
// the process that wrote it.
void* OdDbDwgFiler::rdAddress() { return reinterpret_cast<void*>(quintptr(readLittleEndian<OdUInt64>(this))); }
OdDbHandle OdDbDwgFiler::rdHandle() { return OdDbHandle(readLittleEndian<OdUInt64>(this)); }
// The four kinds of reference have the same bytes, one handle each; which kind it is follows only
// from the call.
OdDbObjectId OdDbDwgFiler::rdSoftOwnershipId() { return idOfHandle(rdHandle()); }
OdDbObjectId OdDbDwgFiler::rdHardOwnershipId() { return idOfHandle(rdHandle()); }
OdDbObjectId OdDbDwgFiler::rdSoftPointerId() { return idOfHandle(rdHandle()); }
OdDbObjectId OdDbDwgFiler::rdHardPointerId() { return idOfHandle(rdHandle()); }

OdGePoint2d OdDbDwgFiler::rdPoint2d()
{
    const double x = rdDouble();
    const double y = rdDouble();
    return OdGePoint2d(x, y);
}

OdGePoint3d OdDbDwgFiler::rdPoint3d()
{
    // Separate statements fix the order x, y, z; as arguments of one call the reads could be
    // evaluated in any order.
    const double x = rdDouble();
    const double y = rdDouble();
    const double z = rdDouble();
    return OdGePoint3d(x, y, z);
}

OdGeVector3d OdDbDwgFiler::rdVector3d()
{
    const OdGePoint3d p = rdPoint3d();
    return OdGeVector3d(p.x, p.y, p.z);
}

void OdDbDwgFiler::wrBool(bool value) { wrUInt8(value ? 1 : 0); }
void OdDbDwgFiler::wrInt8(OdInt8 value) { wrUInt8(OdUInt8(value)); }
void OdDbDwgFiler::wrUInt8(OdUInt8 value) { writeLittleEndian<OdUInt8>(this, value); }
void OdDbDwgFiler::wrInt16(OdInt16 value) { writeLittleEndian<OdInt16>(this, value); }
void OdDbDwgFiler::wrInt32(OdInt32 value) { writeLittleEndian<OdInt32>(this, value); }
void OdDbDwgFiler::wrInt64(OdInt64 value) { writeLittleEndian<OdInt64>(this, value); }

void OdDbDwgFiler::wrDouble(double value)
{
    OdUInt64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeLittleEndian<OdUInt64>(this, bits);
}

void OdDbDwgFiler::wrString(const OdString& value)
{
    // "Ab" is filed as 02 00 00 00 41 00 62 00: the count of units, not of bytes, then two bytes
    // for each unit.
    wrInt32(OdInt32(value.size()));
    QByteArray bytes(value.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < value.size(); ++i)
        qToLittleEndian<char16_t>(char16_t(value.at(i).unicode()), bytes.data() + 2 * i);
    wrBytes(bytes.constData(), OdUInt32(bytes.size()));
}

void OdDbDwgFiler::wrAddress(const void* value) { writeLittleEndian<OdUInt64>(this, OdUInt64(quintptr(value))); }
void OdDbDwgFiler::wrHandle(const OdDbHandle& value) { writeLittleEndian<OdUInt64>(this, OdUInt64(value)); }
void OdDbDwgFiler::wrSoftOwnershipId(const OdDbObjectId& id) { wrHandle(id.getHandle()); }
void OdDbDwgFiler::wrHardOwnershipId(const OdDbObjectId& id) { wrHandle(id.getHandle()); }
void OdDbDwgFiler::wrSoftPointerId(const OdDbObjectId& id) { wrHandle(id.getHandle()); }
void OdDbDwgFiler::wrHardPointerId(const OdDbObjectId& id) { wrHandle(id.getHandle()); }

void OdDbDwgFiler::wrPoint2d(const OdGePoint2d& value)
{
    wrDouble(value.x);
    wrDouble(value.y);
}

void OdDbDwgFiler::wrPoint3d(const OdGePoint3d& value)
{
    wrDouble(value.x);
    wrDouble(value.y);
    wrDouble(value.z);
}

void OdDbDwgFiler::wrVector3d(const OdGeVector3d& value) { wrPoint3d(OdGePoint3d(value.x, value.y, value.z)); }

// --- stream filer -----------------------------------------------------------------

OdDbStreamFiler::OdDbStreamFiler(OdStreamBuf* stream, OdDbDatabase* database, FilerType type)
    : m_stream(stream), m_database(database), m_type(type), m_version(OdDb::kDHL_CURRENT)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("A filer needs a stream"));
}

int OdDbStreamFiler::dwgVersion(int* maintenance) const
{
    if (maintenance)
        *maintenance = 0;
    return m_version;
}

OdUInt64 OdDbStreamFiler::tell() const { return m_stream->tell(); }

void OdDbStreamFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) { m_stream->seek(offset, whence); }

void OdDbStreamFiler::rdBytes(void* buffer, OdUInt32 count)
{
    // Checked before the transfer, so a refused read leaves the position where it was. At position
    // 10 of 16 bytes, 6 more can be read and 7 throw.
    if (m_stream->tell() + count > m_stream->length())
        throw OdError(eEndOfFile, OdString("The filer's data ends before %1 more bytes").arg(count));
    m_stream->getBytes(buffer, count);
}

void OdDbStreamFiler::wrBytes(const void* buffer, OdUInt32 count) { m_stream->putBytes(buffer, count); }

// --- undo filer -------------------------------------------------------------------

OdDbUndoFiler::OdDbUndoFiler(OdDbDatabase* database, Sink sink, std::function<void()> onBegin)
    : OdDbStreamFiler(OdFlatMemStream::createNew().get(), database, kUndoFiler), m_sink(std::move(sink)),
      m_onBegin(std::move(onBegin))
{
}

void OdDbUndoFiler::wrClass(OdRxClass* cls)
{
    // Tested before the flush, so a refused call leaves the open record as it was.
    if (!cls)
        throw OdError(eNullPtr, OdString("An undo record belongs to a class"));
    // The record before must go out while m_class still names its class. The callback below runs
    // with the new record already open.
    flush();
    m_class = cls;
    if (m_onBegin)
        m_onBegin();
}

// No later wrClass ends the last record, so it reaches the sink only by a call of this method. A
// record without bytes is handed over too.
void OdDbUndoFiler::flush()
{
    if (!m_class)
        return;
    // The cast holds because the constructor creates the stream as an OdFlatMemStream.
    auto* record = static_cast<OdFlatMemStream*>(stream());
    const QByteArray data = record->data();
    // Class and bytes are taken and the filer is reset before the sink runs. A sink that throws,
    // or that calls flush again, therefore does not get the same record twice.
    OdRxClass* const cls = m_class;
    m_class = nullptr;
    record->clear();
    if (m_sink)
        m_sink(cls, data);
}

void OdDbUndoFiler::wrBytes(const void* buffer, OdUInt32 count)
{
    if (!m_class)
        throw OdError(eInvalidContext, OdString("No undo record was begun"));
    OdDbStreamFiler::wrBytes(buffer, count);
}
