#pragma once
// The drawing database: the table of its objects by handle, the drawing's
// header variables by name (letter case ignored, as drawing headers do)
// with their change events, and the recording of undo.
#include "OdArray.h"
#include "OdDbFiler.h"
#include "OdDbObject.h"
#include "OdDbUndoController.h"
#include "OdReactorList.h"
#include "OdResBuf.h"
#include "OdRxKitClass.h"
#include <QHash>
#include <memory>

class OdDbDatabase;
class OdDbHostAppServices;

namespace OdDb {
enum MeasurementValue
{
    kEnglish = 0,
    kMetric = 1,
};
} // namespace OdDb

class OdDbDatabaseReactor : public virtual OdRxObject
{
public:
    // name is the variable's upper-case name.
    virtual void headerSysVarWillChange(const OdDbDatabase* /*db*/, const OdString& /*name*/) {}
    virtual void headerSysVarChanged(const OdDbDatabase* /*db*/, const OdString& /*name*/) {}
    // The database is being destroyed.
    virtual void goodbye(const OdDbDatabase* /*db*/) {}
};

// Its class "OdDbDatabase" makes plain databases until a program sets its
// own constructor on it (OdDbDatabase::desc()->setConstructor), after which
// OdDbHostAppServices::createDatabase makes the program's class.
//
// Objects: every object added gets a handle, the next of the handle seed
// (the header variable HANDSEED, always above every handle in use) unless
// it comes with one of its own. Erased objects stay in the table. When the
// database is destroyed its objects go with it (unless held elsewhere) and
// their ids open no more.
//
// Undo: with an undo controller and recording on, undoFiler() answers the
// filer that changes write their undo records to, each begun with
// OdDbUndoFiler::wrClass. startUndoRecord() begins a new undo step; undo()
// takes the newest step back, handing each of its records, newest first,
// to applyPartialUndo, while the records that the replay writes make the
// redo step (and redo() the other way round). Header variables, the erased
// flag of objects and the fields of objects written to after
// assertWriteEnabled(true) are undone by the database itself.
class OdDbDatabase : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbDatabase)

    // Ids of the database's own undo records (class OdDbDatabase); a
    // program's own ids start at 4096.
    enum UndoRecordId : OdInt16
    {
        kUndoHeaderVar = 1,
        kUndoErased = 2,
        kUndoObjectFields = 3,
    };

    OdDbDatabase();
    ~OdDbDatabase() override;
    // The class's own constructor: a plain database.
    static OdRxObjectPtr pseudoConstructor();

    OdDbHostAppServices* appServices() const { return m_appServices; }
    void setAppServices(OdDbHostAppServices* services) { m_appServices = services; }
    OdString getFilename() const { return m_fileName; }
    void setFilename(const OdString& fileName) { m_fileName = fileName; }

    // Gives the header its starting values for the measurement (the
    // variable MEASUREMENT); no events fire.
    virtual void initialize(OdDb::MeasurementValue measurement);

    // Variables by name. An entry of the variable dictionary
    // ("ODDB_SYSVARDICT") of that exact name answers first; otherwise, or
    // when its callback asks for the same name again, the header does.
    // Unknown names throw OdError(eKeyNotFound).
    OdResBufPtr getSysVar(const OdString& name);
    void setSysVar(const OdString& name, const OdResBuf* value);
    void setSysVar(const OdString& name, const OdResBufPtr& value) { setSysVar(name, value.get()); }

    bool hasHeaderVar(const OdString& name) const;
    // A copy of the stored value; unknown names throw OdError(eKeyNotFound).
    OdResBufPtr headerVar(const OdString& name) const;
    // Stores a value with the change events (will-change to the database
    // reactors and the editor, undo record, store, changed to both). An
    // unchanged value fires nothing. A number given for a stored number is
    // converted to the stored kind; any other change of kind throws
    // OdError_InvalidSysvarValue, and null throws OdError(eNullPtr).
    // HANDSEED (hexadecimal text under type code 5) must stay above every
    // handle in use, else OdError_InvalidSysvarValue; it is not undone.
    void setHeaderVar(const OdString& name, const OdResBuf* value);
    // Stores without events, undo or checks (defaults, file reading), but
    // HANDSEED is checked as above.
    void initHeaderVar(const OdString& name, const OdResBuf* value);
    // Upper-case names in order of first storing.
    OdArray<OdString> headerVarNames() const;

    void addReactor(OdDbDatabaseReactor* reactor) { m_reactors.add(reactor); }
    void removeReactor(OdDbDatabaseReactor* reactor) { m_reactors.remove(reactor); }
    // Header events to the database reactors, unless notifications are off.
    void fireHeaderSysVarWillChange(const OdString& name);
    void fireHeaderSysVarChanged(const OdString& name);
    void enableNotifications(bool enable) { m_notify = enable; }
    bool notificationsEnabled() const { return m_notify; }

    // --- objects -----------------------------------------------------------

    // Adds an object, which the table then holds, under the given handle or,
    // with a null one, the next of the seed; answers its id. Throws
    // OdError(eNullPtr) for null, eAlreadyInDb for an object in a database
    // and eHandleInUse for a handle that another object has. Recorded for
    // undo: undoing it erases the object.
    OdDbObjectId addOdDbObject(OdDbObject* object, const OdDbObjectId& ownerId = OdDbObjectId(),
                               const OdDbHandle& handle = OdDbHandle());
    // The id of a handle; null when no object has it, unless
    // createIfNotFound, which reserves the handle for an object that comes
    // later (its id opens with eKeyNotFound until then).
    OdDbObjectId getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound = false);
    // The handle that the next new object gets.
    OdDbHandle handseed() const;
    // Ids of the objects in the table by handle, erased ones when asked.
    OdArray<OdDbObjectId> objectIds(bool includeErased = false) const;

    // --- undo --------------------------------------------------------------

    // The controller that keeps this database's undo records (held); null
    // records nothing. A new controller starts a new history.
    void setUndoController(OdDbUndoController* controller);
    OdDbUndoController* undoController() const;
    void disableUndoRecording(bool disable);
    bool isUndoRecordingDisabled() const;
    // The filer of the undo recording in progress, or null when nothing is
    // recorded (no controller, or recording off).
    OdDbUndoFiler* undoFiler();
    // Ends the undo step and begins the next.
    void startUndoRecord();
    bool hasUndo() const;
    bool hasRedo() const;
    // Undoes the newest step; false when there is none. Every record is
    // replayed even when one of them throws; the first exception then
    // passes to the caller after the step is done. Undo during a replay
    // throws OdError(eInvalidContext).
    bool undo();
    // Redoes the step undone last, the same way.
    bool redo();
    // True while undo or redo replays records.
    bool isUndoing() const;
    // Replays one undo record of the class `cls`, the filer at its start.
    // The database replays its own records (class OdDbDatabase, ids of
    // UndoRecordId); other records are left alone.
    virtual void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls);

private:
    friend class OdDbObject;
    struct Table;
    struct Undo;
    // Changes or, with null, removes a stored header value: events, undo
    // record, store, events.
    void changeHeaderVar(const OdString& key, const OdResBufPtr& next);
    // HANDSEED as a handle above every handle in use; else throws
    // OdError_InvalidSysvarValue.
    OdDbHandle checkedSeed(const OdResBuf& value) const;
    void storeSeed();
    void recordErased(const OdDbObject* object, bool wasErased);
    void recordObjectFields(const OdDbObject* object);
    bool replay(bool redoing);

    std::unique_ptr<Table> m_table;
    std::unique_ptr<Undo> m_undo;
    OdDbHostAppServices* m_appServices = nullptr;
    OdString m_fileName;
    QHash<QString, OdResBufPtr> m_header;
    OdArray<OdString> m_headerOrder;
    OdReactorList<OdDbDatabaseReactor> m_reactors;
    bool m_notify = true;
};

using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;
