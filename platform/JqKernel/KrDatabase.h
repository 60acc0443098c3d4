#pragma once
// Kernel base classes of the program's drawing database, its undo
// controllers and the result-buffer bag filer. Each run-time class exists
// between its rxInit and rxUninit (OdError 315 when registered twice, 255
// when removed without being registered).
#include "KrDatabaseVariables.h"
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbUndoController.h"
#include <set>

class CKrDatabaseHistory;
class CKrFileData;
class CKrRecentlyErased;
class CKrDatabaseReactor;
class CKrDatabase;
class CKrUnitsFormatter;
using CKrDatabasePtr = OdSmartPtr<CKrDatabase>;

// The program's drawing database as the maker's libraries see it. The
// operations below are the program database's (CKrDatabaseImpl); on any
// other class derived from this one they throw OdError(eNotImplemented).
class CKrDatabase : public OdDbDatabase
{
    KR_RX_DECLARE_MEMBERS(CKrDatabase)

    // Saves the drawing to the target's file, or to its own when target is
    // null; true when the new file stands there.
    virtual bool SaveFile(const CKrFileData* target, bool noBackup);
    // Why the last SaveFile did not save (the writer's or the file
    // system's message); empty after a save that succeeded, or before any.
    virtual CKrString GetLastSaveFailure() const { return CKrString(); }
    // Gives the plain drawing variables their starting values by the
    // drawing's MEASUREMENT (0 imperial, 1 metric; any other value changes
    // nothing), without checks, events or undo records.
    virtual void ApplyMeasurementDefaults();
    // The named history stacks of the drawing.
    virtual CKrDatabaseHistory* GetDatabaseHistory() const;
    // The reactors told of changes of the drawing variables, in the order
    // added; the database does not own them. A reactor is added once.
    virtual void AddHeaderReactor(CKrDatabaseReactor* reactor);
    virtual void RemoveHeaderReactor(CKrDatabaseReactor* reactor);
    // After point input: the point becomes LASTPOINT quietly (no events, no
    // undo record) while a command of the program runs in the drawing's
    // document; otherwise nothing changes. Always true.
    virtual bool UpdateLastPoint(const OdGePoint3d& point);

    // The getter and setter of every drawing variable (KrDatabaseVariables.h).
    // A setter answers false, changing nothing, when the variable refuses
    // the value.
#define KR_DB_DECLARE_ACCESSORS(NAME, ID, TYPE, ...) \
    virtual TYPE get##NAME() const;                  \
    virtual bool set##NAME(TYPE value);
    KR_DATABASE_VARIABLES(KR_DB_DECLARE_ACCESSORS)
#undef KR_DB_DECLARE_ACCESSORS

    // The file name kept in the drawing's file data (which getFilename
    // answers when it is not empty); empty while the drawing has none.
    virtual OdString GetFileDataName() const;
    // The record of the drawing's file (the program's database keeps one);
    // null for a database without.
    virtual CKrFileData* GetFileData() const { return nullptr; }
    // Takes (true) or lets go of (false) the editing lock of the drawing's
    // file; true when the lock is then as asked.
    virtual bool LockFile(bool lock);
    // Whether the drawing has been written to a file of its own (DWGTITLED):
    // true from construction and after a save; a new drawing is not.
    virtual bool IsTitled() const;
    virtual void SetTitled(bool titled);

    // Reads a drawing file through the registered host services' readFile,
    // which tells the user of the failures it handles itself (a null
    // result then, never reported again here); the errors it leaves to its
    // caller (a missing file, an error for an automation client) pass on as
    // they are. With a code page the reader may convert the drawing's texts.
    // The drawing's file takes its editing lock unless it is read-only (a
    // lock held elsewhere is no failure). Without host services
    // OdError(eNullPtr); a database of another class
    // OdError_NotThatKindOfClass.
    static CKrDatabasePtr LoadFile(const CKrString& path, const OdCodePageId* codePage, const OdString& password);
    // The objects that the program keeps referenced, in id order; a purge
    // must keep them.
    virtual const std::set<OdDbObjectId>& GetReferenceSet() const;
    // The entities the last erasing command removed (what "_UNDELETE"
    // brings back); null for a drawing that keeps no such list.
    virtual CKrRecentlyErased* GetRecentlyErased() const { return nullptr; }
    // Starts an undo step under that name, as a command that starts does
    // (the name becomes the last command name).
    virtual void RecordUndoName(const CKrString& name);
    // The coordinate system of model space (UCSORG, UCSXDIR, UCSYDIR) or of
    // paper space (PUCSORG, ...) as one change: one undo record of the three
    // old values and one "UCSNAME" event of the database reactors before and
    // after.
    virtual void SetUCS(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis);
    virtual void SetPUCS(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis);
    // The drawing's own units formatter, bound to it and owned by it; null
    // for a database that keeps none.
    virtual CKrUnitsFormatter* GetUnitsFormatter() const { return nullptr; }
};

// Keeps the undo records of one database for the drawing kit. A record, as
// GetRecordData gives it, is the 32-bit tag (little-endian) followed by the
// record's bytes.
class CKrUndoController : public OdDbUndoController
{
    KR_RX_DECLARE_MEMBERS(CKrUndoController)

    // The kit's permanent-undo flag (one for the whole process, kept by the
    // kit's core hook); a controller only passes it on.
    virtual void EnablePermanentUndo(bool enable) = 0;
    virtual bool IsPermanentUndoEnabled() const = 0;
    // Writes every record to the folder as numbered files / appends the
    // records of such a folder. False, having reported why, when the
    // controller refused or could not do it; a controller that keeps no
    // files answers false and changes nothing.
    virtual bool SaveRecords(const CKrString& folder) = 0;
    virtual bool LoadRecords(const CKrString& folder) = 0;
    // The number of records held in memory.
    virtual OdUInt32 GetRecordCount() const = 0;
    // The record index places back from the newest (0 is the newest), or an
    // empty array for an index beyond the records in memory.
    virtual const OdArray<OdUInt8>& GetRecordData(OdUInt32 index) const = 0;
};

using CKrUndoControllerPtr = OdSmartPtr<CKrUndoController>;

class CKrBagFiler : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrBagFiler)
};
