#pragma once
// Filers: typed values written to and read back from a byte stream in the
// same order. Values are little-endian, a string is its count of UTF-16
// code units (32-bit) followed by the units, an id is its handle (64-bit)
// and comes back as the id of that handle in the filer's database.
#include "OdDbObject.h"
#include "OdGe.h"
#include "OdStreamBuf.h"
#include <QByteArray>
#include <functional>

class OdDbDwgFiler : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbDwgFiler)

    enum FilerType
    {
        kFileFiler = 0,
        kCopyFiler = 1,
        kUndoFiler = 2,
        kBagFiler = 3,
        kIdXlateFiler = 4,
        kPageFiler = 5,
        kDeepCloneFiler = 6,
        kIdFiler = 7,
        kPurgeFiler = 8,
        kWblockCloneFiler = 9,
    };

    virtual FilerType filerType() const = 0;
    // The drawing file version whose layout the filer reads or writes
    // (an OdDb::DwgVersion number); the newest by default. With
    // maintenance, its maintenance release (0 here).
    virtual int dwgVersion(int* maintenance = nullptr) const;
    // Whether ids filed are those of the database itself (true for a
    // drawing file filer).
    virtual bool isPersistentMode() const { return filerType() == kFileFiler; }
    // A filer that collects references (ids, purge, wblock clone) is told
    // of an object that the filed object keeps alive; referenceType is an
    // OdDb::ReferenceType (1: hard pointer). Others ignore it.
    virtual void addReference(const OdDbObjectId& id, int referenceType);
    // The database whose ids are filed; null files ids as handles only
    // (they read back null).
    virtual OdDbDatabase* database() const = 0;
    // Position in bytes from the start of what the filer reads or writes.
    virtual OdUInt64 tell() const = 0;
    // A position outside throws OdError(eInvalidInput).
    virtual void seek(OdInt64 offset, OdDb::FilerSeekType whence) = 0;

    // Raw bytes; reading past the end throws OdError(eEndOfFile).
    virtual void rdBytes(void* buffer, OdUInt32 count) = 0;
    virtual void wrBytes(const void* buffer, OdUInt32 count) = 0;

    virtual bool rdBool();
    virtual OdInt8 rdInt8();
    virtual OdUInt8 rdUInt8();
    virtual OdInt16 rdInt16();
    virtual OdInt32 rdInt32();
    virtual OdInt64 rdInt64();
    virtual double rdDouble();
    virtual OdString rdString();
    // A memory address, kept as a number.
    virtual void* rdAddress();
    virtual OdDbHandle rdHandle();
    virtual OdDbObjectId rdSoftOwnershipId();
    virtual OdDbObjectId rdHardOwnershipId();
    virtual OdDbObjectId rdSoftPointerId();
    virtual OdDbObjectId rdHardPointerId();
    virtual OdGePoint2d rdPoint2d();
    virtual OdGePoint3d rdPoint3d();
    virtual OdGeVector3d rdVector3d();

    virtual void wrBool(bool value);
    virtual void wrInt8(OdInt8 value);
    virtual void wrUInt8(OdUInt8 value);
    virtual void wrInt16(OdInt16 value);
    virtual void wrInt32(OdInt32 value);
    virtual void wrInt64(OdInt64 value);
    virtual void wrDouble(double value);
    virtual void wrString(const OdString& value);
    virtual void wrAddress(const void* value);
    virtual void wrHandle(const OdDbHandle& value);
    virtual void wrSoftOwnershipId(const OdDbObjectId& id);
    virtual void wrHardOwnershipId(const OdDbObjectId& id);
    virtual void wrSoftPointerId(const OdDbObjectId& id);
    virtual void wrHardPointerId(const OdDbObjectId& id);
    virtual void wrPoint2d(const OdGePoint2d& value);
    virtual void wrPoint3d(const OdGePoint3d& value);
    virtual void wrVector3d(const OdGeVector3d& value);

protected:
    OdDbObjectId idOfHandle(const OdDbHandle& handle) const;
};

using OdDbDwgFilerPtr = OdSmartPtr<OdDbDwgFiler>;

// The layout of the header of DWG-style streams, which the host supplies
// (OdDbHostAppServices2::getDbKey): which header values a filer carries,
// in which order and for which versions and kinds of filer.
class OdDbKey
{
public:
    virtual ~OdDbKey() = default;
    // Reads the header from the filer into the database. names receives,
    // for R13/R14 streams, the names of DIMBLK, DIMBLK1 and DIMBLK2 (three
    // entries; untouched for newer streams). Errors of the filer pass on.
    virtual OdResult dwgInHeader(OdDbDatabase* database, OdDbDwgFiler* filer, OdString names[3]) = 0;
    // Writes the database's header through the filer.
    virtual void dwgOutHeader(OdDbDatabase* database, OdDbDwgFiler* filer) = 0;
};

// A filer over a stream, from its start to its end; writing at the end
// makes the stream longer.
class OdDbStreamFiler : public OdDbDwgFiler
{
public:
    OdDbStreamFiler(OdStreamBuf* stream, OdDbDatabase* database, FilerType type = kCopyFiler);

    OdStreamBuf* stream() const { return m_stream.get(); }

    FilerType filerType() const override { return m_type; }
    int dwgVersion(int* maintenance = nullptr) const override;
    // The version the filer files by (see dwgVersion).
    void setDwgVersion(int version) { m_version = version; }
    OdDbDatabase* database() const override { return m_database; }
    OdUInt64 tell() const override;
    void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
    void rdBytes(void* buffer, OdUInt32 count) override;
    void wrBytes(const void* buffer, OdUInt32 count) override;

private:
    OdStreamBufPtr m_stream;
    OdDbDatabase* m_database;
    FilerType m_type;
    int m_version;
};

// The filer of a database's undo recording. wrClass begins a record that
// belongs to a class (the class comes back with the record to
// OdDbDatabase::applyPartialUndo) and ends the record before it; the
// values written after it are the record's. Each record is kept on its
// own, so a replay that reads less or more than was written, or fails,
// leaves the other records whole. Writing with no record begun throws
// OdError(eInvalidContext).
class OdDbUndoFiler : public OdDbStreamFiler
{
public:
    // Receives each finished record: its class and its bytes.
    using Sink = std::function<void(OdRxClass* cls, const QByteArray& data)>;
    // onBegin is told of each record as it begins.
    OdDbUndoFiler(OdDbDatabase* database, Sink sink, std::function<void()> onBegin = {});

    void wrClass(OdRxClass* cls);
    // Hands the record being written, if any, to the sink.
    void flush();
    bool hasOpenRecord() const { return m_class != nullptr; }

    void wrBytes(const void* buffer, OdUInt32 count) override;

private:
    OdRxClass* m_class = nullptr;
    Sink m_sink;
    std::function<void()> m_onBegin;
};
