#pragma once
// Byte streams of the kit and a stream over a disk file.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <QByteArray>
#include <QFile>

namespace OdDb {
enum FilerSeekType
{
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};
} // namespace OdDb

namespace Oda {
// File access bits, share modes and creation dispositions (Windows values).
enum FileAccessMode : OdUInt32
{
    kFileRead = 0x80000000u,
    kFileWrite = 0x40000000u,
};
enum FileShareMode : OdUInt32
{
    kShareDenyReadWrite = 0x10,
    kShareDenyWrite = 0x20,
    kShareDenyRead = 0x30,
    kShareDenyNo = 0x40,
};
enum FileCreationDisposition : OdUInt32
{
    kCreateNew = 1,
    kCreateAlways = 2,
    kOpenExisting = 3,
    kOpenAlways = 4,
    kTruncateExisting = 5,
};
} // namespace Oda

class OdStreamBuf : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdStreamBuf)

    virtual OdString fileName() { return OdString(); }
    virtual OdUInt64 length() = 0;
    virtual OdUInt64 tell() = 0;
    // Answers the new position; a position outside the stream throws.
    virtual OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType whence) = 0;
    virtual bool isEof() { return tell() >= length(); }
    // Reading past the end throws OdError(eFileAccessErr).
    virtual void getBytes(void* buffer, OdUInt32 count) = 0;
    virtual void putBytes(const void* buffer, OdUInt32 count) = 0;
    OdUInt8 getByte();
    void putByte(OdUInt8 value) { putBytes(&value, 1); }
    // Writes the bytes from start to end (not included) to the destination
    // at its position; this stream is left at end. A range outside the
    // stream throws OdError(eInvalidInput).
    virtual void copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end);
};

using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;

// Stream over bytes in memory; writing past the end makes it longer.
class OdFlatMemStream : public OdStreamBuf
{
    ODKIT_DECLARE_MEMBERS(OdFlatMemStream)

    OdFlatMemStream() = default;
    explicit OdFlatMemStream(const QByteArray& data) : m_data(data) {}
    static OdSmartPtr<OdFlatMemStream> createNew(const QByteArray& data = QByteArray());

    const QByteArray& data() const { return m_data; }
    // Empties the stream.
    void clear();

    OdUInt64 length() override { return OdUInt64(m_data.size()); }
    OdUInt64 tell() override { return m_pos; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putBytes(const void* buffer, OdUInt32 count) override;

private:
    QByteArray m_data;
    OdUInt64 m_pos = 0;
};

// Stream over a disk file.
class OdFileBuf : public OdStreamBuf
{
    ODKIT_DECLARE_MEMBERS(OdFileBuf)

    // Opens the file as the access bits and creation disposition ask.
    // Throws OdError(eInvalidInput) for an empty name, eFileNotFound when
    // the disposition needs an existing file that is missing, eFileAccessErr
    // when kCreateNew finds one, and eCantOpenFile when it can't be opened
    // or is no regular file (a named pipe, a device, a socket: refused at
    // once, never waited on; see OdFileKind.h).
    static OdStreamBufPtr open(const OdString& name, OdUInt32 accessMode,
                               OdUInt32 creationDisposition = Oda::kOpenExisting);

    OdString fileName() override { return m_name; }
    OdUInt64 length() override;
    OdUInt64 tell() override;
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putBytes(const void* buffer, OdUInt32 count) override;

private:
    QFile m_file;
    QString m_name;
};
