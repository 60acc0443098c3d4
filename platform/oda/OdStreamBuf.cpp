/*
 * Implements the kit's byte streams over two stores, a byte array in memory and a file on disk.
 * The base class builds getByte and copyDataTo on the virtual getBytes, putBytes and seek, so they
 * work for either store. Both streams share the same rules: a read gives all the bytes asked for
 * or throws, and a seek may reach the end but not pass it. OdFileBuf::open checks the name,
 * disposition and access before it opens anything.
 */
#include "OdStreamBuf.h"
#include "OdFileKind.h"
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

ODKIT_DEFINE_MEMBERS(OdStreamBuf, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdFileBuf, OdStreamBuf, nullptr)
ODKIT_DEFINE_MEMBERS(OdFlatMemStream, OdStreamBuf, nullptr)

OdUInt8 OdStreamBuf::getByte()
{
    OdUInt8 value = 0;
    getBytes(&value, 1);
    return value;
}

void OdStreamBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end)
{
    if (!destination)
        throw OdError(eNullPtr, OdString("No stream to copy to"));
    // An empty range passes (start equal to end): nothing is copied, but the source is still moved
    // to start.
    if (start > end || end > length())
        throw OdError(eInvalidInput, OdString("Bytes %1 to %2 lie outside the stream").arg(start).arg(end));
    // The copy uses the source's own position, which is left at end; the destination is written
    // from wherever it stands.
    seek(OdInt64(start), OdDb::kSeekFromStart);
    char chunk[4096];
    for (OdUInt64 left = end - start; left > 0;) {
        // The minimum is taken in 64 bits before narrowing; narrowing first would turn exactly 4
        // GiB left into 0 and the loop would not end. For example, 10000 bytes go as 4096, 4096
        // and 1808.
        const OdUInt32 n = OdUInt32(std::min<OdUInt64>(left, sizeof(chunk)));
        getBytes(chunk, n);
        destination->putBytes(chunk, n);
        left -= n;
    }
}

OdSmartPtr<OdFlatMemStream> OdFlatMemStream::createNew(const QByteArray& data)
{
    return OdRxObjectImpl<OdFlatMemStream>::createObject(data);
}

void OdFlatMemStream::clear()
{
    m_data.clear();
    // The position goes back with the data, or it would lie past the end of the emptied array.
    m_pos = 0;
}

OdUInt64 OdFlatMemStream::seek(OdInt64 offset, OdDb::FilerSeekType whence)
{
    OdInt64 base = 0;
    if (whence == OdDb::kSeekFromCurrent)
        base = OdInt64(m_pos);
    else if (whence == OdDb::kSeekFromEnd)
        base = m_data.size();
    const OdInt64 target = base + offset;
    // With 10 bytes, an offset of -4 from the end lands on 6 and 0 lands on 10, where a write
    // appends; 1 gives 11 and throws.
    if (target < 0 || target > m_data.size())
        throw OdError(eInvalidInput, OdString("Seek outside the memory stream"));
    m_pos = OdUInt64(target);
    return m_pos;
}

void OdFlatMemStream::getBytes(void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // Checked before copying, so a failed read leaves both the buffer and the position as they
    // were.
    if (m_pos + count > OdUInt64(m_data.size()))
        throw OdError(eFileAccessErr, OdString("End of the memory stream"));
    std::memcpy(buffer, m_data.constData() + m_pos, count);
    m_pos += count;
}

void OdFlatMemStream::putBytes(const void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    const OdUInt64 end = m_pos + count;
    // The array is resized with an int, so an end beyond the largest int is refused before
    // anything changes.
    if (end > OdUInt64(std::numeric_limits<int>::max()))
        throw OdError(eOutOfMemory, OdString("A memory stream holds at most 2 GiB"));
    // Grows only when the write passes the end. With 10 bytes and the position at 8, writing 5
    // gives an end of 13: two bytes are overwritten and three added.
    if (end > OdUInt64(m_data.size()))
        m_data.resize(int(end));
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos = end;
}

OdStreamBufPtr OdFileBuf::open(const OdString& name, OdUInt32 accessMode, OdUInt32 creationDisposition)
{
    if (name.isEmpty())
        throw OdError(eInvalidInput, OdString("No file name"));
    const bool exists = QFileInfo::exists(name);
    // Only existence is settled here; truncating and creating follow from the open mode built
    // below.
    switch (creationDisposition) {
    case Oda::kCreateNew:
        if (exists)
            throw OdError(eFileAccessErr, OdString("File %1 already exists").arg(name));
        break;
    case Oda::kOpenExisting:
    case Oda::kTruncateExisting:
        if (!exists)
            throw OdError(eFileNotFound, OdString("File %1 not found").arg(name));
        break;
    case Oda::kCreateAlways:
    case Oda::kOpenAlways:
        break;
    default:
        throw OdError(eInvalidInput, OdString("Unknown creation disposition %1").arg(creationDisposition));
    }

    QIODevice::OpenMode mode;
    if (accessMode & Oda::kFileRead)
        mode |= QIODevice::ReadOnly;
    if (accessMode & Oda::kFileWrite)
        mode |= QIODevice::WriteOnly;
    if (mode == QIODevice::NotOpen)
        throw OdError(eInvalidInput, OdString("No access asked for %1").arg(name));
    // QFile empties a file that is opened with WriteOnly alone, which is why the other branch adds
    // ReadOnly for writers that did not ask for truncation.
    const bool truncate = creationDisposition == Oda::kCreateAlways || creationDisposition == Oda::kTruncateExisting;
    if (truncate) {
        if (!(mode & QIODevice::WriteOnly))
            throw OdError(eInvalidInput, OdString("Truncating %1 needs write access").arg(name));
        mode |= QIODevice::Truncate;
    } else if (mode & QIODevice::WriteOnly) {
        // Writing keeps the present content unless a truncation is asked for.
        mode |= QIODevice::ReadOnly;
    }
    // Reached by kCreateNew and kOpenAlways with read access alone: opening for reading does not
    // create a file.
    if (!(mode & QIODevice::WriteOnly) && !exists)
        throw OdError(eFileNotFound, OdString("File %1 not found").arg(name));

    // What is there and is no regular file (a pipe, a device, a socket) is
    // never opened as a file: an open of a pipe would wait for its other
    // end, and its reads for data that may never come.
    const QString special = odNotRegularFileText(name);
    if (!special.isEmpty())
        throw OdError(eCantOpenFile, OdString(special));
    // The smart pointer owns the stream from here on, so a throw below also destroys it.
    auto buf = OdRxObjectImpl<OdFileBuf>::createObject();
    auto* file = static_cast<OdFileBuf*>(buf.get());
    file->m_name = name;
    if (!(mode & QIODevice::WriteOnly)) {
        // Read only: opened without waiting, and checked once open (the
        // path may have changed since the look above).
        QString why;
        // The reason is used as it stands when it already names the file, so the name does not
        // appear twice.
        if (!odOpenRegularFile(file->m_file, name, mode, &why))
            throw OdError(eCantOpenFile, OdString(why.contains(name) ? why
                                                                     : QStringLiteral("Can't open file %1: %2").arg(name, why)));
        return OdStreamBufPtr(buf);
    }
    file->m_file.setFileName(name);
    if (!file->m_file.open(mode))
        throw OdError(eCantOpenFile, OdString("Can't open file %1").arg(name));
    return OdStreamBufPtr(buf);
}

OdUInt64 OdFileBuf::length() { return OdUInt64(m_file.size()); }

OdUInt64 OdFileBuf::tell() { return OdUInt64(m_file.pos()); }

OdUInt64 OdFileBuf::seek(OdInt64 offset, OdDb::FilerSeekType whence)
{
    OdInt64 base = 0;
    if (whence == OdDb::kSeekFromCurrent)
        base = m_file.pos();
    else if (whence == OdDb::kSeekFromEnd)
        base = m_file.size();
    const OdInt64 target = base + offset;
    // QFile itself can accept a position past the end, so the range is tested first, and the file
    // is moved only when the target lies within it.
    if (target < 0 || target > m_file.size() || !m_file.seek(target))
        throw OdError(eInvalidInput, OdString("Seek outside %1").arg(m_name));
    return OdUInt64(target);
}

void OdFileBuf::getBytes(void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // A read error (-1) and a short read both fail the comparison. Unlike in the memory stream, a
    // short read may already have filled part of the buffer and moved the position.
    const qint64 got = m_file.read(static_cast<char*>(buffer), qint64(count));
    if (got != qint64(count))
        throw OdError(eFileAccessErr, OdString("End of file %1").arg(m_name));
}

void OdFileBuf::putBytes(const void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // QFile buffers what it is given, so bytes accepted here may reach the disk only at a later
    // flush or close.
    if (m_file.write(static_cast<const char*>(buffer), qint64(count)) != qint64(count))
        throw OdError(eFileWriteError, OdString("Can't write %1").arg(m_name));
}
