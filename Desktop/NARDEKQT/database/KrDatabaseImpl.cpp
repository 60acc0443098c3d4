/*
 * Builds and tears down the program's drawing database and carries its reactors, undo replay,
 * timers, coordinate systems, paper limits and current layer. The header-date and
 * coordinate-system setters write an undo record before they change the header; applyPartialUndo
 * reads such records back and runs the setters again, which leaves the record for the opposite
 * direction. The timers compare a stored start with the present time. Settable queries take
 * precedence over the document manager for the active database and the running command. A
 * mutex-guarded set of addresses lets FindLiveDatabase test an address without following it.
 */
#include "KrDatabaseImpl.h"
#include "KrCloudReactor.h"
#include "KrDatabaseHistoryImpl.h"
#include "KrDatabaseModule.h"
#include "KrDatabaseVariableSet.h"
#include "KrFileData.h"
#include "KrGsModel.h"
#include "KrInputHistoryFactory.h"
#include "KrKitExtensions.h"
#include "KrLayout.h"
#include "KrPaperProperties.h"
#include "KrUnitsFormatter.h"
#include "KrXRef.h"
#include "KrCommandToken.h"
#include "KrDocumentManager.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include <algorithm>
#include <cmath>
#include <QCoreApplication>
#include "KrSystemServices.h"
#include <QtEndian>
#include "KrHostAppServices.h"
#include <mutex>

// The class registers with its factory, so that the class itself can make
// databases.
OdRxClass*& CKrDatabaseImpl::descSlot()
{
    static OdRxClass* slot = nullptr;
    return slot;
}

// Before rxInit and after rxUninit the parent class's descriptor answers, so a caller does not get
// this class's empty slot.
OdRxClass* CKrDatabaseImpl::desc()
{
    OdRxClass* c = descSlot();
    return c ? c : CKrDatabase::desc();
}

void CKrDatabaseImpl::rxInit()
{
    descSlot() = newOdRxClass(OdString("CKrDatabaseImpl"), CKrDatabase::desc(), &CKrDatabaseImpl::pseudoConstructor,
                              OdString("KRARX"));
}

void CKrDatabaseImpl::rxUninit()
{
    OdRxClass* c = descSlot();
    // A second call, or one without rxInit, throws eNotRegistered.
    if (!c)
        throw OdError(eNotRegistered);
    deleteOdRxClass(c);
    descSlot() = nullptr;
}

namespace {
// Every program database while it lives, for records that name one by
// its address.
std::mutex g_liveMutex;
// Callers hold g_liveMutex while they use the set.
std::unordered_set<const void*>& liveDatabases()
{
    static std::unordered_set<const void*> live;
    return live;
}
} // namespace

namespace {
const char* const kOrthoMode = "ORTHOMODE";

// Turns a wrong argument into an error at once: eNullPtr for null, OdError_NotThatKindOfClass for
// a database of another class. The result is therefore not null.
const CKrDatabase* programDatabase(const OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNullPtr, OdString("No database"));
    const auto* own = dynamic_cast<const CKrDatabase*>(database);
    if (!own)
        throw OdError_NotThatKindOfClass(database->isA(), CKrDatabase::desc());
    return own;
}
} // namespace

// --- construction and destruction ----------------------------------------------

CKrDatabaseImpl::CKrDatabaseImpl()
{
    initHeaderVar(OdString(kOrthoMode), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    m_unitsFormatter = std::make_unique<OdStaticRxObject<CKrUnitsFormatter>>();
    m_fileData = CKrFileData::Create(CKrString());
    m_unitsFormatter->SetKrDatabase(this);
    // The model takes its memory from m_heap, so the destructor ends the model while the heap
    // member still exists.
    m_gsModel.reset(CreateModel(this, &m_heap));
    m_recentlyErased.reset(GetKrInputHistoryFactory().CreateRecentlyErased(this));
    m_history = std::make_unique<CKrDatabaseHistoryImpl>(this);
    m_cloudReactor = std::make_unique<CKrCloudReactor>(this);
    ApplyMeasurementDefaults();
    // One moment serves as the start of both the user timer and the editing session, so the two
    // begin level.
    const OdDbDate now(OdTimeStamp::kInitUniversalTime);
    odDbSetTDUSRTIMER(this, now);
    m_userTimerStart = now;
    m_userTimerElapsed.setToZero();
    m_editingStart = now;
    std::lock_guard<std::mutex> lock(g_liveMutex);
    // Entered as the last step, so that FindLiveDatabase does not hand out a database whose parts
    // are still missing.
    liveDatabases().insert(static_cast<const void*>(this));
}

CKrDatabaseImpl::~CKrDatabaseImpl()
{
    {
        // The address goes first, so that no lookup finds the database while its parts are being
        // taken down.
        std::lock_guard<std::mutex> lock(g_liveMutex);
        liveDatabases().erase(static_cast<const void*>(this));
    }
    // The kit's own setting: nothing spreads to other databases.
    OdDbDatabase::setMultiThreadedMode(OdDb::kMTRenderingAndLoading);
    // These parts were made with a pointer to this database, so they end here in the body, while
    // the database's own members still exist.
    m_recentlyErased.reset();
    m_history.reset();
    m_cloudReactor.reset();
    if (m_gsModel) {
        // The model is told of the departure while it and the database are both still there.
        m_gsModel->OnDatabaseDeparting(this);
        m_gsModel.reset();
    }
    m_fileData.reset();
    m_unitsFormatter.reset();
    // The variables, the heap (with every block the model left), the
    // reactor list and the ids go with the members.
}

OdRxObjectPtr CKrDatabaseImpl::pseudoConstructor()
{
    return OdRxObjectImpl<CKrDatabaseImpl>::createObject();
}

CKrDatabaseImplPtr CKrDatabaseImpl::createObject()
{
    return OdRxObjectImpl<CKrDatabaseImpl>::createObject();
}

CKrUnitsFormatter* CKrDatabaseImpl::GetUnitsFormatter() const
{
    return m_unitsFormatter.get();
}

// --- measurement defaults, history and header reactors ------------------------

void CKrDatabaseImpl::ApplyMeasurementDefaults()
{
    // A header without MEASUREMENT is imperial, as the kit reads it.
    OdInt16 measurement = 0;
    try {
        measurement = getSysVar(OdString("MEASUREMENT"))->getInt16();
    } catch (const OdError& e) {
        // Only a missing key leaves the imperial default; another error goes on to the caller.
        if (e.code() != eKeyNotFound)
            throw;
    }
    // A value other than 0 or 1 chooses neither column, and the members keep what they were
    // initialized with.
    if (measurement != 0 && measurement != 1)
        return;
    const bool metric = measurement == 1;
#define KR_DB_MEASUREMENT_DEFAULT(NAME, ID, TYPE, READONLY, GET, SET, CHECKER, IMPERIAL, METRIC) \
    m_##NAME.m_value = metric ? TYPE(METRIC) : TYPE(IMPERIAL);
    // The table expands to one assignment for each plain variable. They go straight into the
    // members, so no undo record is written and no reactor hears of them.
    KR_DATABASE_PLAIN_VARIABLES(KR_DB_MEASUREMENT_DEFAULT)
#undef KR_DB_MEASUREMENT_DEFAULT
}

CKrDatabaseHistory* CKrDatabaseImpl::GetDatabaseHistory() const
{
    return m_history.get();
}

void CKrDatabaseImpl::AddHeaderReactor(CKrDatabaseReactor* reactor)
{
    m_headerReactors.add(reactor);
}

void CKrDatabaseImpl::RemoveHeaderReactor(CKrDatabaseReactor* reactor)
{
    m_headerReactors.remove(reactor);
}

// A reactor first gets the general call with the name, then the call made for that one variable,
// if the caller passed one. A database of another class has no header reactors of this kind and is
// passed over in silence.
void FireHeaderSysVarWillChange(OdDbDatabase* database, KrHeaderSysVarNotification notification, const OdString& name)
{
    auto* own = dynamic_cast<CKrDatabaseImpl*>(database);
    if (!own)
        return;
    const OdSysVarEventScope listeners;
    own->HeaderReactors().forEach([&](CKrDatabaseReactor* reactor) {
        reactor->headerSysVarWillChange(database, name);
        if (notification)
            (reactor->*notification)(database);
    });
}

void FireHeaderSysVarChanged(OdDbDatabase* database, KrHeaderSysVarNotification notification, const OdString& name)
{
    auto* own = dynamic_cast<CKrDatabaseImpl*>(database);
    if (!own)
        return;
    const OdSysVarEventScope listeners;
    own->HeaderReactors().forEach([&](CKrDatabaseReactor* reactor) {
        reactor->headerSysVarChanged(database, name);
        if (notification)
            (reactor->*notification)(database);
    });
}

void KrFireEditorSysVarEvent(OdDbDatabase* database, const OdString& name, bool willChange)
{
    // Without an editor there is nobody to tell, and the event is dropped.
    OdEditorPtr editor = odedEditor();
    if (!editor)
        return;
    OdEditorImpl* impl = OdEditorImpl::cast(editor.get());
    if (!impl)
        throw OdError_NotThatKindOfClass(editor->isA(), OdEditorImpl::desc());
    // The event is raised in the main thread. The lambda holds the name by reference, so it relies
    // on running while the caller's string still exists.
    CKrDbCoreExtension::StaticExecuteInMainThread([impl, database, &name, willChange] {
        if (willChange)
            impl->fire_sysVarWillChange(database, name);
        else
            impl->fire_sysVarChanged(database, name);
    });
}

void FireSdkHeaderSysVarWillChange(OdDbDatabase* database, const OdString& name)
{
    if (database)
        database->fireHeaderSysVarWillChange(name);
}

void FireSdkHeaderSysVarChanged(OdDbDatabase* database, const OdString& name)
{
    if (database)
        database->fireHeaderSysVarChanged(name);
}

// --- threads and header dates ---------------------------------------------------

void CKrDatabaseImpl::setMultiThreadedMode(OdDb::MultiThreadedMode mode)
{
    OdDbDatabase::setMultiThreadedMode(mode);
    // The set lives for one spread of the mode and keeps the databases already reached, which ends
    // the walk where references form a circle.
    std::unordered_set<OdDbDatabase*> handled(8);
    handled.max_load_factor(1.0f);
    PropagateMultiThreadedMode(this, mode, handled);
}

// Walks the external references depth first. If A and B reference each other, a start at A sets B,
// then A once more, and stops because B is already in the set.
void PropagateMultiThreadedMode(OdDbDatabase* database, OdDb::MultiThreadedMode mode,
                                std::unordered_set<OdDbDatabase*>& handled)
{
    if (!database)
        return;
    // The kit keeps no list of related databases of its own here: the
    // external references are the way to the others.
    for (OdDbDatabase* other : CKrXRef::ExtractNestedXrefDb(database)) {
        if (other == database || !handled.insert(other).second)
            continue;
        if (auto* own = dynamic_cast<CKrDatabaseImpl*>(other)) {
            // The base method is named outright: the override would start a new spread with an
            // empty set, and circular references would then recurse without end.
            own->OdDbDatabase::setMultiThreadedMode(mode);
            PropagateMultiThreadedMode(own, mode, handled);
        } else {
            other->setMultiThreadedMode(mode);
        }
    }
}

// Writes class, id and old value in the order in which applyPartialUndo and the replay read them.
// Callers must run it before they change the value. A null database throws eNullPtr.
void KrRecordValueUndo(OdDbDatabase* database, OdInt16 id, const CKrResBufVariant& oldValue)
{
    if (!database)
        throw OdError(eNullPtr, OdString("No database for the undo record %1").arg(id));
    database->assertWriteEnabled(false, true);
    // Without an undo filer nothing is recorded, and the caller's change goes ahead without a way
    // back.
    if (OdDbUndoFiler* filer = database->undoFiler()) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(id);
        // A value the filer could not take leaves the record short; the
        // replay then reads no value and restores nothing.
        oldValue.Write(filer);
    }
}

void RecordHeaderDateUndo(OdDbDatabase* database, const OdTimeStamp& oldDate, OdInt16 id)
{
    KrRecordValueUndo(database, id, CKrResBufVariant(oldDate));
}

void CKrDatabaseImpl::SetTDUCREATE(const OdDbDate& date)
{
    RecordHeaderDateUndo(this, getTDUCREATE(), kUndoTDUCREATE);
    odDbSetTDUCREATE(this, date);
}

void CKrDatabaseImpl::SetTDUUPDATE(const OdDbDate& date)
{
    RecordHeaderDateUndo(this, getTDUUPDATE(), kUndoTDUUPDATE);
    odDbSetTDUUPDATE(this, date);
}

void CKrDatabaseImpl::SetTDINDWG(const OdDbDate& time)
{
    RecordHeaderDateUndo(this, getTDINDWG(), kUndoTDINDWG);
    odDbSetTDINDWG(this, time);
    // The stored time holds everything up to now; counting goes on from here.
    m_editingStart = OdTimeStamp(OdTimeStamp::kInitUniversalTime);
}

void CKrDatabaseImpl::SetTDUSRTIMER(const OdDbDate& time)
{
    // The base getter is named because the override answers the time elapsed, while undo needs the
    // stored start that the setter below replaces.
    RecordHeaderDateUndo(this, OdDbDatabase::getTDUSRTIMER(), kUndoTDUSRTIMER);
    odDbSetTDUSRTIMER(this, time);
    // The program's own start follows the header, and the elapsed time begins again from zero.
    m_userTimerStart = time;
    m_userTimerElapsed.setToZero();
}

// --- the user timer and the editing time -----------------------------------------

namespace {
std::function<const OdDbDatabase*()>& activeDatabaseQuery()
{
    static std::function<const OdDbDatabase*()> query;
    return query;
}

OdTimeStamp universalNow()
{
    return OdTimeStamp(OdTimeStamp::kInitUniversalTime);
}
} // namespace

// An empty function removes the query, and KrActiveDocumentDatabase goes back to the document
// manager.
void KrSetActiveDocumentDatabaseQuery(std::function<const OdDbDatabase*()> query)
{
    activeDatabaseQuery() = std::move(query);
}

const OdDbDatabase* KrActiveDocumentDatabase()
{
    if (const auto& query = activeDatabaseQuery())
        return query();
    // Without a query the answer comes from the active document. No services, no document manager
    // and no open document all give null.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
        return document ? document->GetDatabase().get() : nullptr;
    } catch (const OdError&) {
        // No document manager (yet): no active document.
        return nullptr;
    }
}

bool CKrDatabaseImpl::IsActiveDocumentDatabase() const
{
    return KrActiveDocumentDatabase() == this;
}

// Does nothing unless this is the active document's database. Header and members get the same
// moment, so that both count from one start.
void CKrDatabaseImpl::ResetUserTimer()
{
    if (!IsActiveDocumentDatabase())
        return;
    const OdDbDate now(universalNow());
    odDbSetTDUSRTIMER(this, now);
    m_userTimerStart = now;
    m_userTimerElapsed.setToZero();
}

const OdTimeStamp& CKrDatabaseImpl::GetUserTimerElapsed() const
{
    // While the timer runs the elapsed time is worked out afresh; while it is stopped the value
    // frozen by setUSRTIMER is returned.
    if (getUSRTIMER())
        m_userTimerElapsed = universalNow() - m_userTimerStart;
    return m_userTimerElapsed;
}

void CKrDatabaseImpl::setUSRTIMER(bool on)
{
    const OdTimeStamp now = universalNow();
    OdDbDatabase::setUSRTIMER(on);
    if (on) {
        odDbSetTDUSRTIMER(this, now);
        // The start is moved back by the time already counted. With 10 minutes elapsed and a
        // restart at 12:00 the start becomes 11:50, so at 12:05 the timer shows 15 minutes and the
        // pause is left out.
        m_userTimerStart = now - m_userTimerElapsed;
    } else {
        // Stopping freezes the time counted so far, from which the next start goes on.
        m_userTimerElapsed = now - m_userTimerStart;
    }
}

// The header holds the moment the timer started; the value answered is the distance from it to
// now. A database that is not the active document's gets a default date.
OdDbDate CKrDatabaseImpl::getTDUSRTIMER() const
{
    if (!IsActiveDocumentDatabase())
        return OdDbDate();
    return OdDbDate(universalNow() - OdDbDatabase::getTDUSRTIMER());
}

OdDbDate CKrDatabaseImpl::getTDINDWG() const
{
    if (!IsActiveDocumentDatabase())
        return OdDbDate();
    // The editing session's start, not the user timer's: stopping and
    // restarting the user timer moves its start, and the total editing
    // time never shrinks.
    const OdTimeStamp updated = getTDUUPDATE();
    // The later moment wins, so time is not counted from before the last update. With the session
    // begun at 9:00, an update at 9:30 and 2 hours stored, the total at 10:00 is 2.5 hours.
    const OdTimeStamp last = m_editingStart < updated ? updated : m_editingStart;
    return OdDbDate((universalNow() - last) + OdDbDatabase::getTDINDWG());
}

// --- coordinate systems ------------------------------------------------------------

namespace {
// The first index is 0 for model space and 1 for paper space; the second runs through origin, X
// axis and Y axis.
const char* const kUcsNames[2][3] = {{"UCSORG", "UCSXDIR", "UCSYDIR"}, {"PUCSORG", "PUCSXDIR", "PUCSYDIR"}};

OdGePoint3d headerPoint(const OdDbDatabase* database, const char* name, const OdGePoint3d& fallback)
{
    const OdString key(name);
    // The header is asked for the variable only after it is known to be there, and the fallback
    // stands in otherwise.
    return database->hasHeaderVar(key) ? database->headerVar(key)->getPoint3d() : fallback;
}
} // namespace

// The three values fall back separately, so a header that holds the origin alone gives that origin
// with the world axes (1,0,0) and (0,1,0).
void CKrDatabaseImpl::GetUCS(bool paperSpace, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
{
    const auto* names = kUcsNames[paperSpace ? 1 : 0];
    origin = headerPoint(this, names[0], OdGePoint3d());
    const OdGePoint3d x = headerPoint(this, names[1], OdGePoint3d(1, 0, 0));
    const OdGePoint3d y = headerPoint(this, names[2], OdGePoint3d(0, 1, 0));
    xAxis = OdGeVector3d(x.x, x.y, x.z);
    yAxis = OdGeVector3d(y.x, y.y, y.z);
}

// Changes origin and both axes as one undo step. The replay in ReplayValueRecord calls this method
// again with the recorded values, and the values then replaced form the record for the way back.
void CKrDatabaseImpl::setCoordinateSystem(bool paperSpace, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                          const OdGeVector3d& yAxis)
{
    OdGePoint3d oldOrigin;
    OdGeVector3d oldX, oldY;
    // The old values must be read before the header changes below, or undo would restore the new
    // ones.
    GetUCS(paperSpace, oldOrigin, oldX, oldY);
    assertWriteEnabled(false, true);
    if (OdDbUndoFiler* filer = undoFiler()) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(paperSpace ? kUndoPUCS : kUndoUCS);
        // The replay reads origin, X axis and Y axis in this order, and all three must be readable
        // before it restores anything.
        CKrResBufVariant(oldOrigin).Write(filer);
        CKrResBufVariant(oldX).Write(filer);
        CKrResBufVariant(oldY).Write(filer);
    }
    // One pair of notifications under UCSNAME covers the three changes, for paper space as well as
    // model space.
    FireSdkHeaderSysVarWillChange(this, OdString("UCSNAME"));
    const auto* names = kUcsNames[paperSpace ? 1 : 0];
    initHeaderVar(OdString(names[0]), OdResBuf::newRb(10, origin).get());
    // The axes are stored as points, since GetUCS reads them back with getPoint3d.
    initHeaderVar(OdString(names[1]), OdResBuf::newRb(10, OdGePoint3d(xAxis.x, xAxis.y, xAxis.z)).get());
    initHeaderVar(OdString(names[2]), OdResBuf::newRb(10, OdGePoint3d(yAxis.x, yAxis.y, yAxis.z)).get());
    FireSdkHeaderSysVarChanged(this, OdString("UCSNAME"));
}

void CKrDatabaseImpl::SetUCS(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
{
    setCoordinateSystem(false, origin, xAxis, yAxis);
}

void CKrDatabaseImpl::SetPUCS(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
{
    setCoordinateSystem(true, origin, xAxis, yAxis);
}

// --- the paper limits ---------------------------------------------------------------

namespace {
// The extents of the paper of the paper-space layout: the points of the
// kernel's paper properties of its plot settings. False (the kit's limits
// stand) when the paper-space block does not open or its layout is no
// valid layout; with no points the extents stay empty.
bool paperExtents(const OdDbDatabase* database, OdGePoint2d& min, OdGePoint2d& max)
{
    const OdDbObjectId blockId = database->getPaperSpaceId();
    OdDbObjectPtr block;
    if (blockId.isNull() || blockId.openObject(block) != eOk || !block)
        return false;
    const auto* record = OdDbBlockTableRecord::cast(block.get());
    if (!record)
        throw OdError_NotThatKindOfClass(block->isA(), OdDbBlockTableRecord::desc());
    const CKrLayout layout(record->getLayoutId());
    if (!layout.isValid())
        return false;
    OdArray<OdGePoint3d> paper, printable;
    GetPaperProperties(layout.plotSettings(), paper, printable);
    // The limits start inside out, so that the first point replaces both. The points (0,0) and
    // (297,210) give the minimum (0,0) and the maximum (297,210).
    min = OdGePoint2d(1e20, 1e20);
    max = OdGePoint2d(-1e20, -1e20);
    for (const OdGePoint3d& point : paper) {
        min = OdGePoint2d(std::min(min.x, point.x), std::min(min.y, point.y));
        max = OdGePoint2d(std::max(max.x, point.x), std::max(max.y, point.y));
    }
    return true;
}
} // namespace

// Worked out from the layout at each call, so a changed paper size shows at once. Where
// paperExtents answers false, the kit's stored limit is used.
OdGePoint2d CKrDatabaseImpl::getPLIMMIN() const
{
    OdGePoint2d min, max;
    return paperExtents(this, min, max) ? min : OdDbDatabase::getPLIMMIN();
}

OdGePoint2d CKrDatabaseImpl::getPLIMMAX() const
{
    OdGePoint2d min, max;
    return paperExtents(this, min, max) ? max : OdDbDatabase::getPLIMMAX();
}

OdString CKrDatabaseImpl::getFilename() const
{
    const OdString path = GetFileDataName();
    // The path in the program's file data takes precedence, and the kit's name serves while that
    // path is empty.
    return path.isEmpty() ? OdDbDatabase::getFilename() : path;
}

// --- the current layer ------------------------------------------------------------

namespace {
std::function<CKrString()>& runningCommandQuery()
{
    static std::function<CKrString()> query;
    return query;
}

// The layer opened for write (held open by the returned pointer), or null.
OdDbObjectPtr openLayerForWrite(const OdDbObjectId& id)
{
    // A null id or a failed open gives an empty pointer, which the caller handles as an unusable
    // layer. An object that opens but is no layer throws.
    if (id.isNull())
        return {};
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk || !object)
        return {};
    if (!OdDbLayerTableRecord::cast(object.get()))
        throw OdError_NotThatKindOfClass(object->isA(), OdDbLayerTableRecord::desc());
    return object;
}

// The result points into the object held by the argument and may be used only while that pointer
// stays open.
OdDbLayerTableRecord* asLayer(const OdDbObjectPtr& object)
{
    return OdDbLayerTableRecord::cast(object.get());
}
} // namespace

void KrSetRunningCommandNameQuery(std::function<CKrString()> query)
{
    runningCommandQuery() = std::move(query);
}

// Empty when there are no services, no active document or no running command; callers compare the
// name and need no error handling.
CKrString KrRunningCommandName()
{
    if (const auto& query = runningCommandQuery())
        return query();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return {};
    try {
        CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
        CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
        const CKrCommandToken* token = context ? context->GetTopToken() : nullptr;
        if (!token || !token->GetCommand())
            return {};
        return CKrString(QString(token->GetCommand()->globalName()));
    } catch (const OdError&) {
        return {};
    }
}

// Makes a layer current and deals with ids that do not open and with frozen layers. When the
// drawing has no current layer yet, a replacement is looked for instead of leaving it without one.
void CKrDatabaseImpl::SetCurrentLayer(const OdDbObjectId& layerId)
{
    const OdDbObjectId current = getCLAYER();
    OdDbObjectId id = layerId;
    OdDbObjectPtr layer = openLayerForWrite(id);
    if (!layer) {
        // With a current layer in place no replacement is sought, and setCLAYER itself decides
        // about the id.
        if (!current.isNull()) {
            setCLAYER(id);
            return;
        }
        id = OdDbObjectId();
        OdDbObjectPtr table = getLayerTableId().openObject(OdDb::kForRead);
        const auto* layers = table ? OdDbSymbolTable::cast(table.get()) : nullptr;
        const OdArray<OdDbObjectId> records = layers ? layers->recordIds() : OdArray<OdDbObjectId>();
        // The table is closed before the layers are opened for write; the copied ids are enough
        // for the loops.
        table.release();
        // The first pass takes the first layer that is not frozen. With a frozen A and a thawed B
        // it skips A and keeps B open.
        for (const OdDbObjectId& record : records) {
            layer = openLayerForWrite(record);
            if (layer && !asLayer(layer)->isFrozen())
                break;
            // A frozen layer is closed again, so that it does not stay open for write and the
            // pointer is empty if the loop ends here.
            layer.release();
        }
        // The second pass runs when no thawed layer could be opened. It thaws the first layer that
        // opens, and the check further down then finds it usable.
        if (!layer) {
            for (const OdDbObjectId& record : records) {
                layer = openLayerForWrite(record);
                if (layer) {
                    asLayer(layer)->setIsFrozen(false);
                    break;
                }
            }
        }
        // No layer opens at all, so the null id goes to setCLAYER.
        if (!layer) {
            setCLAYER(id);
            return;
        }
        id = layer->objectId();
    }
    // This check applies only while a document database is active. A frozen layer is then refused
    // with a message if there is already a current layer, except under _UNISOLATELAYER; in the
    // other cases it is thawed.
    if (asLayer(layer)->isFrozen() && KrActiveDocumentDatabase()) {
        if (!current.isNull() && KrRunningCommandName() != QLatin1String("_UNISOLATELAYER")) {
            if (CKrSystemServices* services = GetKrSystemServices())
                services->WriteMessage(
                    CKrString(QCoreApplication::translate("CKrDatabase", "Cannot set CLAYER to that value.")));
            return;
        }
        asLayer(layer)->setIsFrozen(false);
    }
    // The layer is closed first, so that setCLAYER does not meet a record still open for write.
    layer.release();
    setCLAYER(id);
}

// --- the command marker and referenced objects -----------------------------------

namespace {
// The name without letter case and without the prefixes that select the
// built-in, the command-line or the transparent form of a command.
QString bareCommandName(const CKrString& name)
{
    int start = 0;
    // Leading prefix characters are skipped in any order and number: "'_.Pan" becomes "PAN". The
    // same characters later in the name stay.
    while (start < name.size() && QStringLiteral("'_-.").contains(name[start]))
        ++start;
    return name.mid(start).toUpper();
}
} // namespace

bool IsIntelliZoomCommandName(const CKrString& name)
{
    const QString bare = bareCommandName(name);
    return bare == QLatin1String("INTELLIZOOM") || bare == QLatin1String("INTELLI3DMOUSE");
}

// The IntelliZoom commands count as zoom and pan too, so SetLastCommandName can join them with PAN
// in one undo step.
bool IsZoomPanCommandName(const CKrString& name)
{
    return IsIntelliZoomCommandName(name) || bareCommandName(name) == QLatin1String("PAN");
}

bool IsLayerCommandName(const CKrString& name)
{
    const QString bare = bareCommandName(name);
    return bare == QLatin1String("LAYER") || bare == QLatin1String("LAYERDIALOG") ||
           bare == QLatin1String("LAYERPALETTE");
}

// Decides whether the starting command opens a new undo step or joins the one before. The previous
// name in m_commandName is compared first and replaced at the end by SetCommandName.
void CKrDatabaseImpl::SetLastCommandName(const CKrString& name)
{
    const OdInt16 undoControl = getUNDOCTL();
    bool sameStep = false;
    // With bit 0x10 set, consecutive zoom and pan commands share a step. PAN after INTELLIZOOM
    // gets a marker of its own within that step.
    if ((undoControl & 0x10) && IsZoomPanCommandName(name) && IsZoomPanCommandName(m_commandName)) {
        // IntelliZoom after IntelliZoom adds not even a marker, so a long run of wheel turns does
        // not fill the undo record.
        if (IsIntelliZoomCommandName(name) && IsIntelliZoomCommandName(m_commandName))
            return;
        sameStep = true;
    } else if ((undoControl & 0x20) && IsLayerCommandName(name) && IsLayerCommandName(m_commandName)) {
        sameStep = true;
    }
    if (!sameStep) {
        // With flag 2 (UNDO Control One) only the command that starts now
        // can be undone: the steps before it go.
        if ((undoControl & 0x2) && !isUndoBlockStarted() && !isUndoing())
            clearUndo();
        startUndoRecord();
    }
    SetCommandName(name.toOdString());
}

// Marks or unmarks the id. The result is the same in both cases, so it does not tell whether the
// id was marked before.
int CKrDatabaseImpl::SetObjectReferenced(const OdDbObjectId& id, bool add)
{
    if (add)
        m_markedIds.insert(id);
    else
        m_markedIds.erase(id);
    return 5100;
}

// --- undo -------------------------------------------------------------------------

void CKrDatabaseImpl::SetCommandName(const OdString& name)
{
    // The marker names the command that starts; its replay tells which
    // command is undone (true) or redone (false).
    assertWriteEnabled(false, true);
    if (OdDbUndoFiler* filer = undoFiler()) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(kUndoCommandName);
        filer->wrString(name);
        filer->wrBool(true);
        // A command that changes nothing leaves no step that undo would
        // name and take back.
        markUndoStepHeader();
    }
    // The name is kept even when no undo is being recorded, because SetLastCommandName compares
    // the next command with it.
    m_commandName = CKrString(QString(name));
}

namespace {
std::function<bool(const OdDbDatabase*)>& undoingBlockQuery()
{
    static std::function<bool(const OdDbDatabase*)> query;
    return query;
}

// Both ranges include their ends: 4525 is a host variable, while 4526 goes to ReplayValueRecord.
bool isHostVariableRecord(OdInt16 id)
{
    return (id >= 4150 && id <= 4525) || (id >= 4617 && id <= 4725);
}

QString replayFailure(OdInt16 id, const QString& why)
{
    return QCoreApplication::translate("CKrDatabaseImpl", "Undo record %1 was skipped: %2").arg(id).arg(why);
}
} // namespace

void KrSetUndoingBlockQuery(std::function<bool(const OdDbDatabase*)> query)
{
    undoingBlockQuery() = std::move(query);
}

// Reads the id of a record and sends it to the replay that knows the layout. Records with ids
// below the program's range, and those of other classes, go to the parent class.
void CKrDatabaseImpl::applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls)
{
    // The name is cleared so that the next command cannot join the step of a command that has just
    // been undone.
    m_commandName = CKrString();
    if (filer && cls == OdDbDatabase::desc()) {
        const OdUInt64 start = filer->tell();
        const OdInt16 id = filer->rdInt16();
        if (id >= kUndoFirstProgramId) {
            // Ids at the lower bound or above the last one are dropped; they do not reach the
            // parent class.
            if (id == kUndoFirstProgramId || id > kUndoLastProgramId)
                return;
            try {
                // The special ids are tested first, because ReplayValueRecord takes whatever is
                // left.
                if (id == kUndoCommandName)
                    ReplayCommandMarker(filer);
                else if (id >= kUndoRefEditState && id <= kUndoBlockEditorState)
                    ReplayInPlaceEdit(id, filer);
                else if (isHostVariableRecord(id))
                    ReplayHostVariable(id, filer);
                else
                    ReplayValueRecord(id, filer);
            } catch (const OdError& e) {
                // A value refused now (a folder that is gone, a host
                // without a document) leaves its variable as it is; the
                // rest of the step still goes back.
                KrReportUndoLoss(CKrString(replayFailure(id, QString(e.description()))));
            }
            return;
        }
        // The id has been read already, so the filer goes back to let the parent class read it
        // from the start.
        filer->seek(OdInt64(start), OdDb::kSeekFromStart);
    }
    CKrDatabase::applyPartialUndo(filer, cls);
}

// Tells the user which command is being undone or redone, and writes the marker again for the
// opposite direction.
void CKrDatabaseImpl::ReplayCommandMarker(OdDbDwgFiler* filer)
{
    const OdString name = filer->rdString();
    const bool undoing = filer->rdBool();
    const QString message = QCoreApplication::translate("CKrDatabaseImpl", undoing ? "\nUndo %1" : "\nRedo %1")
                                .arg(QString(name), 0, QLatin1Char(' '));
    const auto& undoingBlock = undoingBlockQuery();
    // Only the message is held back while a whole block is undone; the marker below is written in
    // either case.
    if (!(undoingBlock && undoingBlock(this))) {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteToCommandLine(CKrString(message), nullptr);
    }
    assertWriteEnabled(false, true);
    if (OdDbUndoFiler* out = undoFiler()) {
        out->wrClass(OdDbDatabase::desc());
        out->wrInt16(kUndoCommandName);
        out->wrString(name);
        // The flag is turned round: a marker read as true prints Undo and leaves false, so the
        // next replay prints Redo.
        out->wrBool(!undoing);
    }
}

bool CKrDatabaseImpl::ReplayHostVariable(OdInt16 id, OdDbDwgFiler* filer)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        throw OdError(eNotApplicable, OdString("there are no host services to restore the value"));
    // The public setter stores the program's copy and, for the values that
    // the kit's host services hold too, the kit's; it records the value it
    // replaces for the way back.
    return host->ReplayVariableUndo(id, filer);
}

// --- live databases ----------------------------------------------------------------

CKrDatabaseImpl* CKrDatabaseImpl::FindLiveDatabase(const void* address)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    // The address is compared with the set and not followed, so one left over from a deleted
    // database gives null.
    if (!address || !liveDatabases().count(address))
        return nullptr;
    // The set holds addresses taken from CKrDatabaseImpl pointers, which is what makes this cast
    // back from void valid.
    return static_cast<CKrDatabaseImpl*>(const_cast<void*>(address));
}

// Reads false when the header lacks the variable. A null database or one of another class throws
// through programDatabase.
bool getORTHOMODE(const OdDbDatabase* database)
{
    const CKrDatabase* own = programDatabase(database);
    return own->hasHeaderVar(OdString(kOrthoMode)) && own->headerVar(OdString(kOrthoMode))->getInt16() != 0;
}

void setORTHOMODE(OdDbDatabase* database, bool on)
{
    auto* own = const_cast<CKrDatabase*>(programDatabase(database));
    const OdResBufPtr value = OdResBuf::newRb(kRtShort, OdInt16(on ? 1 : 0));
    // The header is changed in the main thread. The lambda refers to local variables, so it relies
    // on running before this function returns.
    CKrDbCoreExtension::StaticExecuteInMainThread([&] { own->setHeaderVar(OdString(kOrthoMode), value.get()); });
}
