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
#include "OdTimeStamp.h"
#include <QHash>
#include <QSet>
#include <atomic>
#include <memory>
#include <vector>

class OdDbAnnotationScale;
class OdDbAuditInfo;
struct OdSecurityParams;
class OdDbDatabase;
class OdDbHostAppServices;
class OdStreamBuf;
class OdCmEntityColor;

namespace OdDb {
enum MeasurementValue
{
    kEnglish = 0,
    kMetric = 1,
};

// Drawing file versions by their $ACADVER name.
enum DwgVersion : int
{
    kDHL_MC0_0 = 0,
    kDHL_1009 = 16, // AC1009, R11 and R12
    kDHL_1012 = 19, // AC1012, R13
    kDHL_1014 = 21, // AC1014, R14
    kDHL_1015 = 23, // AC1015, 2000
    kDHL_1018 = 25, // AC1018, 2004
    kDHL_1021 = 27, // AC1021, 2007
    kDHL_1024 = 29, // AC1024, 2010
    kDHL_1027 = 31, // AC1027, 2013
    kDHL_1032 = 33, // AC1032, 2018
    kDHL_CURRENT = kDHL_1032,
    kDHL_Unknown = 32766,
    vAC09 = kDHL_1009,
    vAC12 = kDHL_1012,
    vAC14 = kDHL_1014,
    vAC15 = kDHL_1015,
    vAC18 = kDHL_1018,
    vAC21 = kDHL_1021,
    vAC24 = kDHL_1024,
    vAC27 = kDHL_1027,
    vAC32 = kDHL_1032,
};

// File types of OdDbDatabase::writeFile. This build stores drawings as
// ASCII DXF: binary DWG and DXB are refused.
enum SaveType
{
    kDwg = 0,
    kDxf = 1,
    kDxb = 2,
};

// The type in which new drawings are saved on this platform.
constexpr SaveType kDefaultSaveType = kDxf;

// How the kit may use worker threads for a database.
enum MultiThreadedMode
{
    kSTMode = 0,
    kMTRendering = 1,
    kMTLoading = 2,
    kMTRenderingAndLoading = 3,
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
    // An object of the database was erased (erased true) or unerased.
    virtual void objectErased(const OdDbDatabase* /*db*/, const OdDbObject* /*object*/, bool /*erased*/) {}
    // An object was added to the database (addOdDbObject; not the objects
    // that a drawing file brings while it is read).
    virtual void objectAppended(const OdDbDatabase* /*db*/, const OdDbObject* /*object*/) {}
    // An object of the database is about to be written for the first time
    // in its opening (it is open for write and still as it was; not while a
    // drawing file is read). objectModified follows when it is closed.
    virtual void objectOpenedForModify(const OdDbDatabase* /*db*/, const OdDbObject* /*object*/) {}
    // An object that was written while open (assertWriteEnabled) has been
    // closed: once per opening, the object open for notify meanwhile. Not
    // for an object erased by then, nor while a drawing file is read; undo
    // and aborted transactions, which write the objects they put back,
    // report them like erasures. Exceptions of a reactor are dropped here
    // (the close runs where a pointer goes out of scope).
    virtual void objectModified(const OdDbDatabase* /*db*/, const OdDbObject* /*object*/) {}
};

// What a drawing file held that the database keeps as it was: the class
// list, sections the kit does not read, and the order of the tables and of
// the objects section.
struct OdDbDxfFileState
{
    OdDb::DwgVersion version = OdDb::kDHL_Unknown;
    OdDxfGroupList classes; // the CLASS records, each from its "0 CLASS"
    struct Section
    {
        OdString name;
        OdDxfGroupList groups; // between "2 NAME" and "0 ENDSEC"
    };
    std::vector<Section> sections;
    OdArray<OdDbObjectId> tables;
    OdArray<OdDbObjectId> objects;
    OdDbObjectId namedObjects;
    // What the read mended in the file, one line each ("line N: ...").
    OdArray<OdString> readAudit;
};

// The dimension values of R13/R14 drawings that newer drawings keep as
// other dimension variables.
class OdDimensionInfo
{
public:
    OdInt16 dimfit() const { return m_dimfit; }
    void setDimfit(OdInt16 value) { m_dimfit = value; }
    OdInt16 dimunit() const { return m_dimunit; }
    void setDimunit(OdInt16 value) { m_dimunit = value; }

private:
    OdInt16 m_dimfit = 3;
    OdInt16 m_dimunit = 2;
};

// What the header of a DWG-style stream holds besides the named header
// variables: reserved values, kept as they came; the ids of header
// references by variable name (CLAYER, UCSBASE, ... and the kit's own
// entries such as "*VIEWPORT_HEADER"); the dictionary ids that the
// database caches; the paper-space block that the last file filer wrote;
// the three further fixed objects and the dimension values of old files.
struct OdDbHeaderStorage
{
    // The dictionary ids cached, in this order.
    enum CachedDictionary
    {
        kLayouts = 0,
        kPlotSettings = 1,
        kColors = 2,
        kMaterials = 3,
        kVisualStyles = 4,
        kPlotStyleNames = 7,
        kMLineStyles = 12,
        kGroups = 13,
        kCachedDictionaries = 14,
    };
    double reservedReals[4] = {412148564080.0, 1.0, 1.0, 1.0};
    OdString reservedStrings[4] = {OdString("m"), OdString(), OdString(), OdString()};
    OdInt32 reservedInts[2] = {24, 0};
    OdInt16 reservedShort = 0;
    QHash<QString, OdDbObjectId> ids;
    OdDbObjectId cachedDictionaries[kCachedDictionaries];
    OdDbObjectId paperSpaceBlock;
    bool hasPaperSpaceBlock = false;
    OdDbObjectId fixedIds[3];
    OdDbObjectId furtherDictionary;
    OdDimensionInfo dimensionInfo;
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
// Undo: with an undo controller and recording on, or while a transaction
// is open, undoFiler() answers the filer that changes write their undo
// records to, each begun with OdDbUndoFiler::wrClass. The controller gets
// them while undo is recorded, the innermost open transaction always.
// startUndoRecord() begins a new undo step; undo()
// takes the newest step back, handing each of its records, newest first,
// to applyPartialUndo, while the records that the replay writes make the
// redo step (and redo() the other way round). Header variables, the erased
// flag of objects and the fields of objects written to after
// assertWriteEnabled(true) are undone by the database itself.
// While one lives on a thread, the variable callbacks running there do not
// send getSysVar and setSysVar to the header: the change events of a
// variable are heard inside its callback, and a listener that reads or
// writes the variable by name then reaches the variable itself.
class OdSysVarEventScope
{
public:
    OdSysVarEventScope();
    ~OdSysVarEventScope();
    OdSysVarEventScope(const OdSysVarEventScope&) = delete;
    OdSysVarEventScope& operator=(const OdSysVarEventScope&) = delete;

private:
    QSet<QString> m_outer;
};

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
        kUndoHandOver = 4,
    };

    OdDbDatabase();
    ~OdDbDatabase() override;
    // The class's own constructor: a plain database.
    static OdRxObjectPtr pseudoConstructor();

    // The class id under which the kit's automation library makes the
    // database's automation object, in the registry's braced form: the
    // kit's own, kClassID, unless a program's database class has its own.
    static const char* const kClassID;
    virtual OdString getClassID() const;

    OdDbHostAppServices* appServices() const { return m_appServices; }
    void setAppServices(OdDbHostAppServices* services) { m_appServices = services; }
    // The name of the file the drawing was read from or saved to; a
    // program's database class may answer its own record of the file.
    virtual OdString getFilename() const { return m_fileName; }
    void setFilename(const OdString& fileName) { m_fileName = fileName; }

    // Gives the header its starting values for the measurement (the
    // variable MEASUREMENT); no events fire.
    virtual void initialize(OdDb::MeasurementValue measurement);

    // Variables by name. The entry of the variable dictionary
    // ("ODDB_SYSVARDICT") that the dictionary finds for the name
    // (OdSysVarDictionary::findInfo: exact, else the one of another letter
    // case, else the upper-case one) answers first; a read-only entry
    // refuses writing with OdError(eNotApplicable). Without an entry, or
    // when its callback asks for its own variable again (in any spelling),
    // the header does; the listeners of its change events are no part of
    // the callback (OdSysVarEventScope). Unknown names throw
    // OdError(eKeyNotFound).
    OdResBufPtr getSysVar(const OdString& name);
    void setSysVar(const OdString& name, const OdResBuf* value);
    void setSysVar(const OdString& name, const OdResBufPtr& value) { setSysVar(name, value.get()); }

    bool hasHeaderVar(const OdString& name) const;
    // A copy of the stored value; unknown names throw OdError(eKeyNotFound).
    OdResBufPtr headerVar(const OdString& name) const;
    // The same, null for an unknown name.
    OdResBufPtr findHeaderVar(const OdString& name) const;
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

    void addReactor(OdDbDatabaseReactor* reactor)
    {
        if (m_reactors.add(reactor))
            m_reactorCount.fetch_add(1, std::memory_order_relaxed);
    }
    void removeReactor(OdDbDatabaseReactor* reactor)
    {
        if (m_reactors.remove(reactor))
            m_reactorCount.fetch_sub(1, std::memory_order_relaxed);
    }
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
    // The same for the objects of a class (and the classes derived from it).
    OdArray<OdDbObjectId> objectIds(const OdRxClass* ofClass, bool includeErased = false) const;

    // --- drawing files -----------------------------------------------------

    // Reads an ASCII DXF drawing (R12 to 2018) into this database, which
    // must hold no objects yet (else OdError(eInvalidContext)). A DWG
    // drawing or a version outside R12…2018 throws
    // OdError(eInvalidDwgVersion); a damaged file throws the kit's error
    // with the file name and line. The file name is the stream's.
    void readFile(OdStreamBuf* stream, bool allowCPConversion = false, bool partialLoad = false,
                  const OdString& password = OdString());
    // Reads a damaged ASCII DXF drawing, which must have failed readFile,
    // into this empty database: sections without their end end at the
    // next one, a section named twice is read as one, header variables
    // outside any section go to the header, and what has no place (groups
    // outside an object, records outside their table, entities outside a
    // block, objects that do not read) is left out. Each repair is a line
    // of readAudit() and, with an audit object, printed to it. Bytes that
    // are no groups, and a file without any section, are refused with the
    // reader's error naming the line and what was expected.
    void recoverFile(OdStreamBuf* stream, OdDbAuditInfo* audit = nullptr);
    // What the read of the file mended, one line each ("line N: ..."): the
    // repairs of a recovery, and a name that a table (but the viewport
    // table, whose tiles share a name) gives twice made unique by any read.
    const OdArray<OdString>& readAudit() const;
    // The version of the file the database was read from; kDHL_Unknown for
    // a database made here.
    OdDb::DwgVersion originalFileVersion() const;
    // The input file is read whole: nothing stays open.
    void closeInput() {}

    // Writes the drawing as ASCII DXF of that version (R12, 2000, 2004,
    // 2007, 2010, 2013 or 2018) to the stream, from its position on.
    // Refused, with nothing written: DWG (type 0; a template ".dwt" or
    // standards file ".dws" named by the stream is written as DXF) and DXB,
    // DXF text under a ".dwg" name, other versions, and, for R12, entities
    // that R12 cannot hold. dxfPrecision: significant digits of reals (16
    // writes the shortest text that reads back exactly). Adds the tables,
    // blocks, dictionaries and layouts that every drawing has when the
    // database lacks them. leftOut: objects that the file does not hold,
    // together with everything they own (a block record's block and its
    // entities, an entity's attributes, vertices and extension dictionary),
    // as if they were erased; the database itself is not changed.
    void writeFile(OdStreamBuf* stream, OdDb::SaveType fileType, OdDb::DwgVersion version,
                   bool saveThumbnailImage = false, int dxfPrecision = 16,
                   const std::vector<OdDbObjectId>& leftOut = {});
    // The same to a file: written to a temporary file in the target's
    // folder and renamed into place, so that a failed write leaves the
    // previous file as it was.
    void writeFile(const OdString& fileName, OdDb::SaveType fileType, OdDb::DwgVersion version,
                   bool saveThumbnailImage = false, int dxfPrecision = 16,
                   const std::vector<OdDbObjectId>& leftOut = {});

    // Takes out of ids every record that the drawing still uses, leaving the
    // ones a purge may erase: layers, line types, text styles, dimension
    // styles and blocks named or pointed to by an object of the drawing
    // (entities, layers, dimension styles, layouts, block references), the
    // current ones (CLAYER, CELTYPE, TEXTSTYLE, DIMSTYLE), the standard ones
    // ("0", "DEFPOINTS", "ByLayer", "ByBlock", "Continuous", "Standard"),
    // layout and anonymous blocks. Text and dimension styles stay whenever
    // the drawing holds a kind that may name one unseen here (leaders,
    // multileaders, tables, tolerances). Ids of other objects stay in ids.
    void purge(OdArray<OdDbObjectId>& ids) const;
    // Checks the drawing's references (OdDbAudit.cpp) and tells the audit
    // object of each fault (printError, errorsFound); when it asks for
    // fixes (fixErrors) each fault is also repaired (errorsFixed).
    void auditDatabase(OdDbAuditInfo* audit);

    // The set of security parameters given to the database: false (and the
    // argument untouched) while it has none. setSecurityParams stores a copy
    // (the flag is the kit's and changes nothing here).
    bool securityParams(OdSecurityParams& params) const;
    void setSecurityParams(const OdSecurityParams& params, bool setDbMod = true);

    // The header of DWG-style streams beyond the named variables.
    OdDbHeaderStorage& headerStorage() { return *m_headerStorage; }
    const OdDbHeaderStorage& headerStorage() const { return *m_headerStorage; }
    // The header through the host's key object (OdDbHostAppServices2::
    // getDbKey); OdError(eNotImplemented) without one.
    OdResult dwgInHeader(OdDbDwgFiler* filer, OdString dimblkNames[3]);
    void dwgOutHeader(OdDbDwgFiler* filer);

    // What the file held that the kit keeps as it was.
    const OdDbDxfFileState& dxfFileState() const { return *m_dxf; }
    OdDbDxfFileState& dxfFileState() { return *m_dxf; }
    const OdDxfGroupList& dxfClassDefinitions() const { return m_dxf->classes; }

    // --- tables and dictionaries -------------------------------------------

    // The symbol tables; null while the database has none.
    OdDbObjectId getSymbolTableId(const OdString& name) const;
    OdDbObjectId getBlockTableId() const;
    OdDbObjectId getLayerTableId() const;
    OdDbObjectId getLinetypeTableId() const;
    OdDbObjectId getTextStyleTableId() const;
    OdDbObjectId getDimStyleTableId() const;
    OdDbObjectId getViewTableId() const;
    OdDbObjectId getViewportTableId() const;
    OdDbObjectId getUCSTableId() const;
    OdDbObjectId getRegAppTableId() const;
    // The model and paper space blocks; null while the database has none.
    OdDbObjectId getModelSpaceId() const;
    OdDbObjectId getPaperSpaceId() const;
    // The named-objects dictionary and entries of it; null when absent.
    OdDbObjectId getNamedObjectsDictionaryId() const { return m_dxf->namedObjects; }
    OdDbObjectId getLayoutDictionaryId() const;
    // The layout shown (the current layout): model space's while TILEMODE is
    // on (or missing), else the paper-space block's (its layout, or the one
    // that names the block); null when the block or its layout is missing.
    OdDbObjectId currentLayoutId() const;
    // The active viewport of the layout shown; null without a layout or
    // viewport.
    OdDbObjectId activeViewportId() const;
    // The block of the layout shown: model space while TILEMODE is on (or
    // missing), else the paper-space block.
    OdDbObjectId getActiveLayoutBTRId() const;
    // The layout whose name is that (letter case ignored, as the layout
    // dictionary compares); null when none.
    OdDbObjectId findLayoutNamed(const OdString& name) const;
    OdDbObjectId getTableStyleDictionaryId() const;
    OdDbObjectId getGroupDictionaryId() const;

    // --- header values -----------------------------------------------------
    // Typed access to header variables (defaults when the header lacks
    // them); the setters go through setHeaderVar, or add the variable.

    OdInt16 getINSUNITS() const;
    void setINSUNITS(OdInt16 units);
    OdDb::MeasurementValue getMEASUREMENT() const;
    void setMEASUREMENT(OdDb::MeasurementValue value);
    double getLTSCALE() const;
    void setLTSCALE(double scale);
    double getTEXTSIZE() const;
    void setTEXTSIZE(double size);
    // Records named by the header; null when the table lacks the name.
    OdDbObjectId getCLAYER() const;
    // The hatch origin (HPORIGIN); (0, 0) when the header lacks it.
    OdGePoint2d getHPORIGIN() const;
    void setCLAYER(const OdDbObjectId& layer);
    OdDbObjectId getTEXTSTYLE() const;
    void setTEXTSTYLE(const OdDbObjectId& style);
    OdDbObjectId getCELTYPE() const;
    void setCELTYPE(const OdDbObjectId& linetype);
    OdDbObjectId getDIMSTYLE() const;
    void setDIMSTYLE(const OdDbObjectId& style);
    OdCmEntityColor getCECOLOR() const;
    void setCECOLOR(const OdCmEntityColor& color);
    OdInt16 getCELWEIGHT() const;
    void setCELWEIGHT(OdInt16 weight);
    // The current table style: the one set, else "Standard" of the
    // table-style dictionary; null when neither exists.
    OdDbObjectId getCTABLESTYLE() const;
    void setCTABLESTYLE(const OdDbObjectId& style);
    // The current annotation scale (CANNOSCALE): the scale of the list
    // named by the dictionary variable "CANNOSCALE" of
    // "AcDbVariableDictionary"; null when the name is missing or names no
    // scale of the list. The setter stores the scale's name there (making
    // the variable dictionary when needed), with the header change events
    // of "CANNOSCALE"; a scale that is not one of this drawing's throws
    // OdError(eInvalidInput). OdDbScale.cpp.
    OdSmartPtr<OdDbAnnotationScale> getCANNOSCALE() const;
    void setCANNOSCALE(const OdDbAnnotationScale* scale);

    // Dates and times of the header (zero when the header lacks them). The
    // odDbSet... functions below store them without events or undo record.
    OdDbDate getTDCREATE() const;
    OdDbDate getTDUCREATE() const;
    OdDbDate getTDUPDATE() const;
    OdDbDate getTDUUPDATE() const;
    virtual OdDbDate getTDINDWG() const;
    virtual OdDbDate getTDUSRTIMER() const;
    // The paper-space limits (PLIMMIN, PLIMMAX; (0, 0) and (12, 9) when the
    // header lacks them).
    virtual OdGePoint2d getPLIMMIN() const;
    virtual OdGePoint2d getPLIMMAX() const;
    // Whether the user timer runs (USRTIMER; on when the header lacks it).
    bool getUSRTIMER() const;
    virtual void setUSRTIMER(bool on);
    // The drawing's menu name (the variable MENUNAME): the text that the
    // header keeps under MENU, as drawing files name it; empty when the
    // header lacks it or holds no text there.
    virtual OdString getMENUNAME() const;

    // --- threads -----------------------------------------------------------

    // How the kit may use worker threads for this database.
    OdDb::MultiThreadedMode multiThreadedMode() const { return m_multiThreadedMode; }
    virtual void setMultiThreadedMode(OdDb::MultiThreadedMode mode) { m_multiThreadedMode = mode; }

    // --- transactions --------------------------------------------------------

    // A transaction groups changes so that they can be taken back together.
    // Transactions nest: startTransaction opens one inside the innermost
    // open one. endTransaction commits the innermost (its changes become
    // part of the one around it, if any); abortTransaction puts back every
    // change made since the innermost one started (objects modified, added
    // or erased, header variables and whatever the database's own undo
    // records restore, through applyPartialUndo) and closes it. Changes are
    // recorded for transactions whether or not undo is recorded; the undo
    // history keeps both the changes and their taking back. Without an open
    // transaction endTransaction and abortTransaction throw
    // OdError(eNoActiveTransactions) and change nothing; so does
    // startTransaction during an undo or redo (OdError(eInvalidContext)).
    // An abort replays every record even when one of them throws; the first
    // exception then passes to the caller once the transaction is closed.
    virtual void startTransaction();
    virtual void endTransaction();
    virtual void abortTransaction();
    // The number of open transactions.
    int numActiveTransactions() const;

    // --- undo --------------------------------------------------------------

    // The controller that keeps this database's undo records (held); null
    // records nothing. A new controller starts a new history.
    void setUndoController(OdDbUndoController* controller);
    OdDbUndoController* undoController() const;
    void disableUndoRecording(bool disable);
    bool isUndoRecordingDisabled() const;
    // The filer of the undo recording in progress, or null when nothing is
    // recorded (no open transaction, and no controller or recording off).
    OdDbUndoFiler* undoFiler();
    // Ends the undo step and begins the next.
    void startUndoRecord();
    // The record being written (the first of a new step, such as the name
    // of the command that starts) is the step's header: when nothing else
    // follows it in its step, the step goes again before the next step
    // begins, a mark is set or undo runs, so that an action that changed
    // nothing leaves no step to undo. Not inside a group of steps.
    void markUndoStepHeader();
    bool hasUndo() const;
    bool hasRedo() const;
    // Forgets every undo and redo step (the controller's records too); the
    // next record begins a new step. An open transaction keeps its records.
    // During an undo or redo OdError(eInvalidContext).
    void clearUndo();
    // Undoes the newest step; false when there is none. Every record is
    // replayed even when one of them throws; the first exception then
    // passes to the caller after the step is done. Undo during a replay or
    // while a transaction is open throws OdError(eInvalidContext).
    bool undo();
    // Redoes the step undone last, the same way.
    bool redo();

    // Marks and groups of undo steps. A mark sits between two steps: undo()
    // passes over (and forgets) the marks above the step it takes back, and
    // undoBack() takes back every step above the newest mark and the mark
    // with them. Without an undo controller or with recording off a mark is
    // not set. Both throw OdError(eInvalidContext) as undo() does.
    void setUndoMark();
    bool hasUndoMark() const;
    // True when a mark ended the walk; false when there was none and every
    // step was taken back.
    bool undoBack();
    // While a group is open (begun and not yet ended; groups nest, the
    // outermost counts) startUndoRecord() begins no new step: what is
    // recorded from the begin to the end is one step. An end without a
    // begin changes nothing.
    void startUndoBlock();
    void endUndoBlock();
    bool isUndoBlockStarted() const;
    // True while undo or redo replays records.
    bool isUndoing() const;
    // Replays one undo record of the class `cls`, the filer at its start.
    // The database replays its own records (class OdDbDatabase, ids of
    // UndoRecordId); other records are left alone.
    virtual void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls);

private:
    void dropLoneUndoHeader();
    friend class OdDbObject;
    friend class OdDxfFileLoader;
    struct Table;
    struct Undo;
    // For the drawing reader: adds without undo records and without
    // storing the seed each time (endLoading does); a null handle takes
    // the seed.
    OdDbObjectId addLoadedObject(OdDbObject* object, const OdDbObjectId& ownerId, OdUInt64 handle);
    // For the drawing reader: the object under the handle moves to the
    // next free handle, which is answered (its ids stay valid: they name
    // the object, not the number); 0 when no object holds the handle.
    OdUInt64 moveLoadedObject(OdUInt64 handle);
    void endLoading();
    // Puts the header variables of a file first, in its order.
    void setHeaderOrder(const OdArray<OdString>& names);
    OdString headerName(const char* name) const;
    void setHeaderValue(const char* name, const OdResBufPtr& value);
    // Changes or, with null, removes a stored header value: events, undo
    // record, store, events.
    void changeHeaderVar(const OdString& key, const OdResBufPtr& next);
    // HANDSEED as a handle above every handle in use; else throws
    // OdError_InvalidSysvarValue.
    OdDbHandle checkedSeed(const OdResBuf& value) const;
    void storeSeed();
    // The table of one of the standard names (kTableNames), found again
    // only when the one found last is no longer that table.
    OdDbObjectId standardTableId(int which) const;
    void recordErased(const OdDbObject* object, bool wasErased);
    void notifyErased(const OdDbObject* object, bool erased);
    // The object notices of addOdDbObject and of a written object's close;
    // nothing while no reactor is registered or a drawing file is read.
    void notifyAppended(const OdDbObject* object);
    void notifyModified(OdDbObject* object);
    void notifyOpenedForModify(const OdDbObject* object);
    bool objectNoticesWanted() const
    {
        return m_reactorCount.load(std::memory_order_relaxed) != 0 && m_readingFile == 0;
    }
    void recordObjectFields(const OdDbObject* object);
    // Puts `incoming` (outside any database) in the place of the object
    // under the stub, which the database keeps for undo (see handOverTo).
    void replaceObjectAt(OdDbStub* stub, OdDbObject* incoming);
    // stopAtMark: the walk ends at the newest mark (undoBack); markReached
    // tells whether it did.
    bool replay(bool redoing, bool stopAtMark = false, bool* markReached = nullptr);

    std::unique_ptr<Table> m_table;
    std::unique_ptr<Undo> m_undo;
    std::unique_ptr<OdDbDxfFileState> m_dxf;
    // standardTableId's last answers: the table and where the list had it.
    struct TableHint
    {
        std::atomic<OdDbStub*> table{nullptr};
        std::atomic<int> at{-1};
    };
    mutable TableHint m_tableHints[9];
    std::unique_ptr<OdDbHeaderStorage> m_headerStorage;
    OdDbObjectId m_tableStyle;
    OdDbHostAppServices* m_appServices = nullptr;
    OdString m_fileName;
    QHash<QString, OdResBufPtr> m_header;
    OdArray<OdString> m_headerOrder;
    OdReactorList<OdDbDatabaseReactor> m_reactors;
    std::atomic<int> m_reactorCount{0};
    // readFile, or with recover recoverFile.
    void readDxf(OdStreamBuf* stream, bool recover, OdDbAuditInfo* audit);
    // Above 0 while readFile reads a drawing into the database.
    int m_readingFile = 0;
    bool m_notify = true;
    OdDb::MultiThreadedMode m_multiThreadedMode = OdDb::kSTMode;
};

using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;

// Whether the bytes begin with the signature of a DWG drawing: "AC10"
// followed by two digits.
bool odDbHasDwgSignature(const char* data, std::size_t size);

// Store a header date of the database without events or undo record.
void odDbSetTDCREATE(OdDbDatabase* db, const OdDbDate& date);
void odDbSetTDUCREATE(OdDbDatabase* db, const OdDbDate& date);
void odDbSetTDUPDATE(OdDbDatabase* db, const OdDbDate& date);
void odDbSetTDUUPDATE(OdDbDatabase* db, const OdDbDate& date);
void odDbSetTDINDWG(OdDbDatabase* db, const OdDbDate& time);
void odDbSetTDUSRTIMER(OdDbDatabase* db, const OdDbDate& time);
