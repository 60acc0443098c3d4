#pragma once
// The kernel's file stream (over the kit's OdFileBuf) and its file access
// test.
#include "KrString.h"
#include "OdStreamBuf.h"
#include <QIODevice>

class CKrFileBuf : public OdStreamBuf
{
    ODKIT_DECLARE_MEMBERS(CKrFileBuf)

    // A buffer with no file open yet.
    static OdSmartPtr<CKrFileBuf> createObject();

    // Opens the file with the kit's access bits (Oda::kFileRead,
    // Oda::kFileWrite) and creation disposition; false when it cannot be
    // opened (a buffer already open keeps its file). The share mode is
    // accepted for the callers' sake: files have no share modes here, so
    // another opening of the same file is never refused.
    bool Open(const CKrString& name, OdUInt32 accessMode, OdUInt32 creationDisposition, OdUInt32 shareMode);
    bool IsOpen() const { return bool(m_file); }
    // The file stream that the buffer reads and writes; null while no file
    // is open.
    OdStreamBufPtr FileStream() const { return m_file; }

    // The stream operations throw OdError(eNotOpenForRead) while no file
    // is open.
    OdString fileName() override;
    OdUInt64 length() override;
    OdUInt64 tell() override;
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putBytes(const void* buffer, OdUInt32 count) override;

private:
    OdStreamBuf& file();
    OdStreamBufPtr m_file;
};

using CKrFileBufPtr = OdSmartPtr<CKrFileBuf>;

namespace CKrFile {
// Whether the file exists and could be opened in that mode now: read access
// needs a readable file, write access (append or not) a writable one. No
// mode: whether it exists. Nothing is opened, created or truncated.
bool access(const CKrString& name, QIODevice::OpenMode mode);
} // namespace CKrFile
