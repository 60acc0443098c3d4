/*
 * Gives stream access to a file that is opened after the buffer is made. Open has to succeed
 * before the data calls, which all reach the kit's stream through file(). CKrFile::access stands
 * apart and judges by file information alone.
 */
#include "KrFileBuf.h"
#include "OdError.h"
#include <QFileInfo>

ODKIT_DEFINE_MEMBERS(CKrFileBuf, OdStreamBuf, nullptr)

CKrFileBufPtr CKrFileBuf::createObject()
{
    return CKrFileBufPtr(OdRxObjectImpl<CKrFileBuf>::createObject());
}

bool CKrFileBuf::Open(const CKrString& name, OdUInt32 accessMode, OdUInt32 creationDisposition, OdUInt32 /*shareMode*/)
{
    if (m_file)
        return false;
    try {
        m_file = OdFileBuf::open(OdString(name), accessMode, creationDisposition);
    } catch (const OdError&) {
        // The kit's exception ends here; m_file is still null, so Open can be tried again.
        return false;
    }
    return bool(m_file);
}

OdStreamBuf& CKrFileBuf::file()
{
    if (!m_file)
        throw OdError(eNotOpenForRead, OdString("No file is open"));
    return *m_file;
}

// Asks m_file directly, so a closed buffer gives an empty name instead of an exception.
OdString CKrFileBuf::fileName() { return m_file ? m_file->fileName() : OdString(); }
OdUInt64 CKrFileBuf::length() { return file().length(); }
OdUInt64 CKrFileBuf::tell() { return file().tell(); }
OdUInt64 CKrFileBuf::seek(OdInt64 offset, OdDb::FilerSeekType whence) { return file().seek(offset, whence); }
void CKrFileBuf::getBytes(void* buffer, OdUInt32 count) { file().getBytes(buffer, count); }
void CKrFileBuf::putBytes(const void* buffer, OdUInt32 count) { file().putBytes(buffer, count); }

bool CKrFile::access(const CKrString& name, QIODevice::OpenMode mode)
{
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    if (!info.exists())
        return false;
    // ReadWrite contains both bits and so has to pass both tests.
    if ((mode & QIODevice::ReadOnly) && !info.isReadable())
        return false;
    if ((mode & (QIODevice::WriteOnly | QIODevice::Append)) && !info.isWritable())
        return false;
    return true;
}
