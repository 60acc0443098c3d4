#pragma once
// Drawing objects and their ids. An object in a database has a 64-bit
// handle there and is reached through its id, a counted reference to a
// small record of the object table (the stub) that outlives the object and
// the database: opening an id whose object was erased, or whose database
// is gone, gives the kit's error instead of touching freed memory.
#include "OdArray.h"
#include "OdDxfGroups.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <QHashFunctions>
#include <atomic>
#include <cstddef>
#include <memory>

class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfInFiler;
class OdDbDxfOutFiler;
class OdDbObject;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

namespace OdDb {
enum OpenMode
{
    kNotOpen = -1,
    kForRead = 0,
    kForWrite = 1,
    kForNotify = 2,
};
} // namespace OdDb

// The handle of an object: unique in its database, never 0 for an object.
class OdDbHandle
{
public:
    OdDbHandle() = default;
    OdDbHandle(OdUInt64 value) : m_value(value) {}
    // Hexadecimal digits, as drawing files write handles; anything else
    // (or nothing) gives the null handle and false in *ok.
    static OdDbHandle fromHex(const OdString& text, bool* ok = nullptr);

    bool isNull() const { return m_value == 0; }
    operator OdUInt64() const { return m_value; }
    // Upper-case hexadecimal digits without leading zeros ("0" for null).
    OdString ascii() const;
    OdDbHandle& operator++()
    {
        ++m_value;
        return *this;
    }

private:
    OdUInt64 m_value = 0;
};

// The shared record of one handle in an object table: the database (null
// once it is destroyed), the handle, the object (null before an object
// takes a handle asked for ahead, and once its database is gone) and the
// erased flag. Only the database changes it.
class OdDbStub
{
public:
    OdDbStub(const OdDbStub&) = delete;
    OdDbStub& operator=(const OdDbStub&) = delete;

    OdDbDatabase* database() const { return m_database; }
    OdDbHandle handle() const { return m_handle; }
    OdDbObject* object() const { return m_object; }
    bool isErased() const { return m_erased; }

    void addRef() { ++m_refs; }
    void release()
    {
        if (--m_refs == 0)
            delete this;
    }

    // Taken from the kit's object pool (OdDbObjectPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

private:
    friend class OdDbDatabase;
    friend class OdDbObject;
    friend class OdDbObjectId;
    OdDbStub(OdDbDatabase* database, OdDbHandle handle) : m_database(database), m_handle(handle) {}
    ~OdDbStub() = default;

    std::atomic<long> m_refs{0};
    OdDbDatabase* m_database;
    OdDbHandle m_handle;
    OdDbObject* m_object = nullptr; // counted while set
    bool m_erased = false;
    // Asked for ahead of its object (OdDbDatabase::getOdDbObjectId).
    bool m_reserved = false;
};

// The reference to a drawing object; null when it names none.
class OdDbObjectId
{
public:
    OdDbObjectId() = default;
    explicit OdDbObjectId(OdDbStub* stub);
    OdDbObjectId(const OdDbObjectId& other);
    OdDbObjectId(OdDbObjectId&& other) noexcept : m_stub(other.m_stub) { other.m_stub = nullptr; }
    OdDbObjectId& operator=(const OdDbObjectId& other);
    OdDbObjectId& operator=(OdDbObjectId&& other) noexcept;
    ~OdDbObjectId();

    static const OdDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    // Not null, its database alive and an object behind it (erased or not).
    bool isValid() const;
    bool isErased() const;
    OdDbHandle getHandle() const;
    // Null when the id is null or its database is gone.
    OdDbDatabase* database() const;
    operator OdDbStub*() const { return m_stub; }

    // Opens the object: eOk and the object in `object`, or the error and
    // null: eNullObjectId for a null id, ePermanentlyErased when the
    // database is gone, eKeyNotFound for a handle that no object took yet,
    // eWasErased for an erased object unless openErased.
    OdResult openObject(OdDbObjectPtr& object, OdDb::OpenMode mode = OdDb::kForRead,
                        bool openErased = false) const;
    // The same, throwing OdError with that code instead of answering null.
    OdDbObjectPtr openObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;

    bool operator==(const OdDbObjectId& o) const { return m_stub == o.m_stub; }
    bool operator!=(const OdDbObjectId& o) const { return m_stub != o.m_stub; }
    // By handle, then by table, so that ids of one database sort by handle.
    bool operator<(const OdDbObjectId& o) const;

private:
    OdDbStub* m_stub = nullptr;
};

// The object opened for read; null for a null id or one that does not open
// (gone, erased, or no object yet behind its handle).
OdDbObjectPtr KrOpenForReadOrNull(const OdDbObjectId& id);

inline uint qHash(const OdDbObjectId& id, uint seed = 0)
{
    return qHash(static_cast<const void*>(static_cast<OdDbStub*>(id)), seed);
}

// A drawing object. Until it is added to a database it belongs to whoever
// made it and may be read and written freely. In a database it is opened
// through its id; it stays open while a pointer from the opening holds it
// (the table's own reference aside), and reading or writing it outside the
// mode it is open in throws.
class OdDbObject : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbObject)

    OdDbObject() = default;
    ~OdDbObject() override;
    // Objects come from the kit's object pool (OdDbObjectPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
    OdDbObject(const OdDbObject&) = delete;
    OdDbObject& operator=(const OdDbObject&) = delete;
    // Closes the object when the last reference from an opening goes.
    void release() override;

    // Null until the object is in a database.
    OdDbObjectId objectId() const;
    OdDbHandle getDbHandle() const;
    OdDbDatabase* database() const;
    // Whether the object is in a database (whose table holds it).
    bool isDBRO() const;
    OdDbObjectId ownerId() const { return m_ownerId; }
    void setOwnerId(const OdDbObjectId& owner) { m_ownerId = owner; }

    bool isErased() const;
    // Erases the object or, with false, brings an erased one back; the
    // change is recorded for undo. eWasErased / eWasNotErased when it is
    // so already, eNotInDatabase for an object outside a database. Throws
    // OdError(eNotOpenForWrite) when the object is not open for write.
    OdResult erase(bool eraseIt = true);
    // Gives this object's place in its database to `newObject`, an object
    // outside any database: its id and handle, its owner and erased state,
    // and, when asked, its extended data (keepXData) and its application
    // groups with the extension dictionary and reactors (keepExtDict). This
    // object must be open for write; afterwards it is outside the database
    // and `newObject` stands open for write in its place. Recorded for undo:
    // undoing it puts this object back under the id. Throws
    // OdError(eNullPtr), eNotInDatabase, eAlreadyInDb or eNotOpenForWrite.
    void handOverTo(OdDbObject* newObject, bool keepXData = true, bool keepExtDict = true);

    // kNotOpen while no opening holds the object; an object outside a
    // database answers kForWrite.
    OdDb::OpenMode openMode() const;
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    // Throw OdError(eNotOpenForRead) / OdError(eNotOpenForWrite). With
    // autoUndo, the first write of an object in an undo step records its
    // fields (dwgOutFields) so that undo puts them back; with
    // recordModified the close of this opening reports the object as
    // modified (OdDbDatabaseReactor::objectModified).
    void assertReadEnabled() const;
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    // From read to write and back; throws OdError(eNotOpenForRead) for an
    // object that is not open.
    void upgradeOpen();
    void downgradeOpen();

    // The object's own data through a filer, read back in the same order.
    // The base files the owner and, for a class that drawing files hold,
    // the object's drawing-file groups.
    virtual void dwgOutFields(OdDbDwgFiler* filer) const;
    virtual OdResult dwgInFields(OdDbDwgFiler* filer);

    // --- drawing files ------------------------------------------------------

    // The object's type in drawing files ("LINE", "DICTIONARY"); empty for a
    // class that drawing files do not hold (it is not written).
    virtual OdString dxfName() const { return OdString(); }
    // The subclass markers of the class and its bases, null-terminated
    // ("AcDbEntity" is known to every entity); groups under other markers
    // are kept as they are.
    virtual const char* const* dxfClassMarkers() const;
    // Reads the class's groups (see OdDbDxfFiler.h); throws OdError for
    // values that make no sense. Starts from the class's defaults.
    virtual void dxfInFields(OdDbDxfInFiler* filer);
    // Writes the class's typed fields.
    virtual void dxfOutFields(OdDbDxfOutFiler* filer) const;

    // The groups kept beside the typed fields; null when there are none.
    const OdDbDxfKept* dxfKept() const { return m_dxfKept.get(); }
    OdDbDxfKept& dxfKeptForWrite();
    void clearDxfKept();

    // The extension dictionary named in the object's application groups
    // ("{ACAD_XDICTIONARY"); null when it has none.
    OdDbObjectId extensionDictionary() const;
    // The persistent reactors ("{ACAD_REACTORS").
    OdArray<OdDbObjectId> getPersistentReactors() const;
    // Extended data as result buffers: each application's 1001 group and
    // its data, all of them or that of one application. Null when none.
    OdResBufPtr xData(const OdString& regAppName = OdString()) const;
    // Replaces the extended data of the applications that the chain names
    // (each by its 1001 group); an application with nothing after its name
    // loses its data.
    void setXData(const OdResBuf* xdata);

private:
    friend class OdDbDatabase;
    friend class OdDbObjectId;
    OdDbStub* m_stub = nullptr; // counted while set
    OdDbObjectId m_ownerId;
    OdDb::OpenMode m_openMode = OdDb::kNotOpen;
    bool m_written = false; // written in this opening (reported at its close)
    std::unique_ptr<OdDbDxfKept> m_dxfKept;
};
