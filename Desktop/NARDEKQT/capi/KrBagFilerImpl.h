#pragma once
// The result-buffer bag filer: a drawing-file filer over a chain of the C
// interface's wide records. Writing an object into it gives one record per
// group of the object's drawing-file data; reading an object from it
// applies a chain to the object. Every class files its fields once, for
// drawing files: the bag filer takes the groups the kit's writer gives and
// turns each into a record of its writer's kind, and hands a chain to the
// kit's reader as groups.
//
// Made through its run-time class ("CKrBagFilerImpl", parent CKrBagFiler),
// which exists between rxInit and rxUninit.
#include "KrAPI.h"
#include "KrDatabase.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include <QByteArray>

class CKrBagFilerImpl : public CKrBagFiler
{
    KR_RX_COMMON_MEMBERS(CKrBagFilerImpl)

    // Registers "CKrBagFilerImpl" with its constructor: OdError 315 when it
    // is registered already; rxUninit OdError 255 when it is not.
    static void rxInit();
    static void rxUninit();
    // A new filer (version 33, no database, no chain): OdError 255 ("Not
    // initialized yet") while the class is not registered.
    static OdSmartPtr<CKrBagFilerImpl> createObject();

    ~CKrBagFilerImpl() override;

    // Readies the filer: the database it reports, the format version, and
    // the chain to read (null to write one). The chain stays the caller's.
    void Init(OdDbDatabase* database, int version, hvt_resbufW* chain);
    // The filer frees the chain it was given when it goes (the factory's
    // converted copy).
    void OwnChain() { m_ownsChain = true; }
    void SetIncludesDefaults(bool on) { m_includesDefaults = on; }
    bool includesDefaultValues() const { return m_includesDefaults; }
    // 3: the filer of result buffers.
    int filerType() const { return 3; }
    OdDbDatabase* database() const { return m_database; }
    int dwgVersion() const { return m_version; }
    int precision() const { return -1; }
    // Seek type 2 (from the end) moves to the last record; any seek makes
    // the record there the current, not yet consumed one. The offset is
    // not used.
    void seek(OdInt64 offset, int seekType);

    // The head of the written chain (or the reading position); the caller
    // of a write takes the chain over.
    hvt_resbufW* GetResBufChain() const { return m_position; }

    // --- writing: each call appends one record under the code ----------------
    void wrString(int code, const OdString& text);
    void wrName(int code, const OdString& text) { wrString(code, text); }
    void wrBool(int code, bool value);
    void wrInt8(int code, OdInt8 value);
    void wrUInt8(int code, OdUInt8 value);
    void wrInt16(int code, OdInt16 value);
    void wrInt32(int code, OdInt32 value);
    // A value within 32 bits is a 32-bit integer; a wider one writes nothing.
    void wrInt64(int code, OdInt64 value);
    void wrUInt64(int code, OdUInt64 value);
    void wrHandle(int code, const OdDbHandle& handle);
    // Nothing for a null or dangling id.
    void wrObjectId(int code, const OdDbObjectId& id);
    void wrDouble(int code, double value);
    void wrAngle(int code, double value) { wrDouble(code, value); }
    void wrPoint2d(int code, const OdGePoint2d& point);
    void wrPoint3d(int code, const OdGePoint3d& point);
    void wrVector3d(int code, const OdGeVector3d& vector);
    void wrScale3d(int code, const OdGePoint3d& factors);
    void wrBinaryChunk(int code, const void* bytes, int length);
    // The extended-data marker: a 16-bit 0 under -3.
    void writeXDataStart();

    // --- reading: the at-questions peek, nextItem consumes ----------------------
    bool atEndOfSection();
    bool atEndOfObject();
    bool atExtendedData();
    // At a subclass marker of that name (exactly): consumes it.
    bool atSubclassData(const OdString& name);
    // The next record's code; -9999 past the end.
    int nextItem();
    // nextItem gives the current record again.
    void pushBackItem() { m_pending = 1; }
    OdString rdString() const;
    bool rdBool() const;
    OdInt8 rdInt8() const;
    OdUInt8 rdUInt8() const;
    OdInt16 rdInt16() const;
    OdInt32 rdInt32() const;
    // The stored 32-bit value.
    OdInt64 rdInt64() const;
    OdUInt64 rdUInt64() const { return OdUInt64(rdInt64()); }
    OdDbHandle rdHandle() const;
    OdDbObjectId rdObjectId() const;
    double rdDouble() const;
    double rdAngle() const { return rdDouble(); }
    OdGePoint2d rdPoint2d() const;
    OdGePoint3d rdPoint3d() const;
    OdGeVector3d rdVector3d() const;
    OdGePoint3d rdScale3d() const { return rdPoint3d(); }
    QByteArray rdBinaryChunk() const;
    // The code of the current record, -9999 past the end.
    int currentCode() const { return m_code; }

    // --- whole objects -------------------------------------------------------------
    // Files the object's data (its drawing-file groups) into the chain.
    // OdError from the object's filing passes on; the chain written so far
    // stays with the filer's head.
    void WriteObject(const OdDbObject* object);
    // Reads the object from the records after the position (or at it while
    // it is not consumed): the kit's reader over them as groups.
    void ReadObject(OdDbObject* object);

private:
    void append(int code, int kind, const hvt_valueW& value);
    const hvt_resbufW* current() const;

    hvt_resbufW* m_position = nullptr;
    hvt_resbufW* m_last = nullptr;
    OdDbDatabase* m_database = nullptr;
    int m_version = 33;
    bool m_includesDefaults = false;
    bool m_ownsChain = false;
    int m_pending = 0;
    OdInt16 m_code = -9999;
};

// Reads the object from a copy of the chain (the caller's stays as it is):
// the layout by the chain (see KrPrepareEntityData), the object's extended
// data merged in when `merge`: applications the chain names replace the
// object's of the same name (ignoring case), the others stay after them.
// Extended data of an application that the drawing has not registered
// raises OdError 126 ("Invalid RegApp"). Answers 0; OdError from the
// object's reading passes on after the copy is freed.
int KrSetEntityData(OdDbObject* object, const hvt_resbufW* chain, bool merge);

// The working copy that KrSetEntityData reads, and the filer readied on it:
// a chain without subclass markers, or for a class the oldest files knew,
// reads with version 16 from the record after group 0 (an MText or an
// Xrecord gets its subclass marker in front and version 21); any other
// with version 33 from the head. The copy is the caller's to free
// (KrAPIReleaseW); null when the chain is.
hvt_resbufW* KrPrepareEntityData(OdDbObject* object, const hvt_resbufW* chain, bool merge, CKrBagFilerImpl& filer);
