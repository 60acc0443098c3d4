// The program's database object: what construction makes and destruction
// ends, the private heap, the user timer, undo records of header dates,
// the spread of the multi-threaded mode and the kit's header events.
#include "KrDatabaseHistoryImpl.h"
#include "KrDatabaseImpl.h"
#include "KrDatabaseVariableSet.h"
#include "KrGsModel.h"
#include "KrTestSupport.h"
#include "KrSystemServicesStub.h"
#include "KrUnitsFormatter.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include "OdDxfGroups.h"
#include "OdEditor.h"
#include "OdStreamBuf.h"
#include "OdDbXrefGraph.h"
#include <QDateTime>
#include <QStringList>
#include <doctest/doctest.h>

namespace {
// Swaps in another heap maker for the life of the object. SetHeapMaker hands back the maker it
// replaces, and the destructor reinstalls that one, so a case that throws or stops at a REQUIRE
// does not leave later cases with a failing maker.
struct HeapMakerScope
{
    CKrPrivateHeapResource::HeapMaker previous;
    explicit HeapMakerScope(CKrPrivateHeapResource::HeapMaker maker)
        : previous(CKrPrivateHeapResource::SetHeapMaker(maker))
    {
    }
    ~HeapMakerScope() { CKrPrivateHeapResource::SetHeapMaker(previous); }
};

// Ignores its three arguments and answers null, the sign of a heap that could not be made.
KrWin::HANDLE noHeap(unsigned, std::size_t, std::size_t)
{
    return nullptr;
}

// A database of the kit's own class that counts the modes it is given.
struct CountingDatabase : OdDbDatabase
{
    int modeCalls = 0;
    void setMultiThreadedMode(OdDb::MultiThreadedMode mode) override
    {
        // The call is counted and then passed to the kit's own method, so a case can check both
        // the mode the database ends up with and how often it was told.
        ++modeCalls;
        OdDbDatabase::setMultiThreadedMode(mode);
    }
};
} // namespace

TEST_CASE("construction makes the members and starts the user timer")
{
    // The two clock readings bracket the construction, so the timer's start must lie between them.
    // The checks below are negated "less than" comparisons, so equal stamps pass when the clock
    // does not tick in between.
    const OdTimeStamp before(OdTimeStamp::kInitUniversalTime);
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    const OdTimeStamp after(OdTimeStamp::kInitUniversalTime);

    // The qualified name picks the base class's getter, which gives the stored start of the timer,
    // not the program's own reading of the variable.
    CHECK(db->OdDbDatabase::getTDUSRTIMER() == db->GetUserTimerStart());
    CHECK_FALSE(db->GetUserTimerStart() < before);
    CHECK_FALSE(after < db->GetUserTimerStart());
    CHECK(db->GetUserTimerElapsedValue().isZero());
    CHECK(db->IsTitled());
    CHECK(db->getDWGTITLED());
    CHECK(db->GetReferenceSet().empty());
    CHECK(db->GetUnitsFormatter()->GetKrDatabase() == db.get());
    // Other layers reach the same formatter through the kernel's database.
    CHECK(static_cast<CKrDatabase*>(db.get())->GetUnitsFormatter() == db->GetUnitsFormatter());
    CHECK(db->GetFileData());
    CHECK(db->GetRecentlyErased());
    CHECK(db->GetCloudReactor());
    CHECK(db->GetDatabaseHistory());
    // The model belongs to the database and allocates from its heap.
    CKrGsModel* model = db->GetGsModel();
    REQUIRE(model);
    CHECK(model->GetDatabase() == db.get());
    CHECK(model->GetMemoryResource() == &db->GetMemoryResource());
    const std::size_t blocks = db->GetMemoryResource().BlockCount();
    // An object the model has not met costs one block. The count was taken just before, so blocks
    // from the construction play no part, and adding the object to the database must not take a
    // block from this heap either.
    model->Invalidate(db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get()));
    CHECK(db->GetMemoryResource().BlockCount() == blocks + 1);
}

TEST_CASE("destruction frees the heap with every block the model kept")
{
    // The live-block count belongs to no single database, so the end is compared with this
    // starting value and not with zero.
    const std::size_t before = KrWin::HeapLiveBlocks();
    {
        CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
        // Gives the model a block that the case never releases by hand, so only the end of the
        // database can bring the count back down.
        db->GetGsModel()->Invalidate(db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get()));
        CHECK(KrWin::HeapLiveBlocks() > before);
    }
    CHECK(KrWin::HeapLiveBlocks() == before);
}

TEST_CASE("a private heap that cannot be made fails the construction with bad_alloc" * kKrRunnerOnly)
{
    HeapMakerScope failing(&noHeap);
    CHECK_THROWS_AS(CKrDatabaseImpl::createObject(), std::bad_alloc);
    // The second way of making the object must let the same exception out as createObject() does.
    CHECK_THROWS_AS(CKrDatabaseImpl::pseudoConstructor(), std::bad_alloc);
}

TEST_CASE("header date undo records are written only while undo is recorded")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto undo = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    db->setUndoController(undo.get());
    const OdTimeStamp created(2460000, 1234);

    // With recording off the helper must write nothing. startUndoRecord() is still called, as in
    // the second half, so the zero is not just a step that had yet to reach the controller.
    db->disableUndoRecording(true);
    RecordHeaderDateUndo(db.get(), created, CKrDatabaseImpl::kUndoTDUCREATE);
    db->startUndoRecord();
    CHECK(undo->GetRecordCount() == 0);

    db->disableUndoRecording(false);
    RecordHeaderDateUndo(db.get(), created, CKrDatabaseImpl::kUndoTDUCREATE);
    db->startUndoRecord();
    // The step's opening record, then ours.
    REQUIRE(undo->GetRecordCount() == 2);
    // Index 0 is read as the date record, although the step's opening record was written before
    // it.
    const OdArray<OdUInt8>& data = undo->GetRecordData(0);
    // The first four bytes of the record are skipped and the rest is copied into a QByteArray, so
    // the stream reads its own copy and not the controller's array.
    auto bytes =
        OdFlatMemStream::createNew(QByteArray(reinterpret_cast<const char*>(data.data()) + 4, int(data.size() - 4)));
    OdStaticRxObject<OdDbStreamFiler> filer(bytes.get(), db.get());
    // The reads have to follow the order in the record: the class name, a 16-bit number, then the
    // value. One read too few or too many would shift all that come after it.
    CHECK(filer.rdString() == "OdDbDatabase");
    CHECK(filer.rdInt16() == 4727);
    CKrResBufVariant value;
    REQUIRE(value.Read(&filer));
    CHECK(value.value<OdTimeStamp>() == created);
}

TEST_CASE("the multi-threaded mode reaches every database of an xref cycle once")
{
    CKrDatabaseImplPtr a = CKrDatabaseImpl::createObject(), b = CKrDatabaseImpl::createObject();
    // The third drawing is of the kit's class, not the program's, so the spread has to work
    // through the kit's virtual method.
    OdSmartPtr<CountingDatabase> c = OdRxObjectImpl<CountingDatabase>::createObject();
    // a -> b -> a, and b -> c.
    const OdDbObjectId ab = odDbAttachXref(a.get(), OdString("B"), OdString("b.dwg"));
    const OdDbObjectId ba = odDbAttachXref(b.get(), OdString("A"), OdString("a.dwg"));
    const OdDbObjectId bc = odDbAttachXref(b.get(), OdString("C"), OdString("c.dwg"));
    odDbSetXrefDatabase(ab, b.get());
    odDbSetXrefDatabase(ba, a.get());
    odDbSetXrefDatabase(bc, c.get());

    // Only the first drawing is told. It reaches the second as its xref, and the third only
    // through the second. The link back to the first would send the walk round for ever if visited
    // drawings were not recognised, and the third one's counter shows that it was told just once.
    a->setMultiThreadedMode(OdDb::kMTRendering);
    CHECK(a->multiThreadedMode() == OdDb::kMTRendering);
    CHECK(b->multiThreadedMode() == OdDb::kMTRendering);
    CHECK(c->multiThreadedMode() == OdDb::kMTRendering);
    CHECK(c->modeCalls == 1);

    // The loaded drawings of the cycle hold each other until detached.
    for (const OdDbObjectId& block : {ab, ba, bc})
        odDbDetachXref(block);
}

TEST_CASE("the kit's header events: both fall silent while notifications are off")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // Both reactors write into one shared list, so the list shows the order of calls across them.
    // A reactor with a victim takes that other reactor off the database while the walk is still
    // going on.
    struct Log : OdStaticRxObject<OdDbDatabaseReactor>
    {
        QStringList* events = nullptr;
        OdDbDatabase* db = nullptr;
        OdDbDatabaseReactor* victim = nullptr;
        QString name;
        void headerSysVarWillChange(const OdDbDatabase*, const OdString& n) override { *events << name + " will " + n; }
        void headerSysVarChanged(const OdDbDatabase*, const OdString& n) override
        {
            *events << name + " changed " + n;
            if (victim)
                db->removeReactor(victim);
        }
    };
    QStringList events;
    Log first, second;
    first.events = second.events = &events;
    first.name = "first";
    second.name = "second";
    first.db = db.get();
    first.victim = &second;
    // The order of adding matters: the first reactor must be called before its victim, or the
    // victim would already have logged its event when it is removed.
    db->addReactor(&first);
    db->addReactor(&second);

    db->enableNotifications(false);
    FireSdkHeaderSysVarWillChange(db.get(), OdString("UCSNAME"));
    FireSdkHeaderSysVarChanged(db.get(), OdString("UCSNAME"));
    CHECK(events.isEmpty());

    // A reactor removed during the changed walk is not called in it.
    db->enableNotifications(true);
    FireSdkHeaderSysVarWillChange(db.get(), OdString("UCSNAME"));
    FireSdkHeaderSysVarChanged(db.get(), OdString("UCSNAME"));
    // Two will-change events come in the order of adding. In the changed walk the first reactor
    // logs and then removes the second, so the list ends at three entries, not four.
    CHECK(events == QStringList({"first will UCSNAME", "second will UCSNAME", "first changed UCSNAME"}));
    // Only the first is still attached, since the second was removed during the walk. Both are
    // local objects that end before the database does, so neither may stay registered.
    db->removeReactor(&first);
}

TEST_CASE("a will-change reactor that throws leaves the value and writes no record")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto undo = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    db->setUndoController(undo.get());
    struct Refusing : OdStaticRxObject<CKrDatabaseReactor>
    {
        void headerSysVar_DONUTID_WillChange(const OdDbDatabase*) override
        {
            throw OdError(eInvalidInput, OdString("not now"));
        }
    } refusing;
    db->AddHeaderReactor(&refusing);
    // The setter has to announce the change before it touches anything. The reactor's exception
    // then passes out through the setter, with the old 0.5 still in place and no undo record
    // written.
    CHECK_THROWS_AS(db->setDONUTID(0.75), OdError);
    CHECK(db->getDONUTID() == 0.5);
    CHECK_FALSE(db->hasUndo());
    db->RemoveHeaderReactor(&refusing);
    // Once the reactor is gone the same call succeeds, so the refused attempt left nothing behind
    // that blocks the setter.
    CHECK(db->setDONUTID(0.75));
}

TEST_CASE("the program's interface on a kernel database of another class says so")
{
    // Adds nothing of its own, so the calls below end in what the interface's base class does by
    // itself.
    struct OtherDatabase : CKrDatabase
    {
    };
    OdSmartPtr<OtherDatabase> other = OdRxObjectImpl<OtherDatabase>::createObject();
    // A try block is used because the error code is checked as well as the type. FAIL throws an
    // exception of doctest's own, which the OdError handler does not catch, so a setter that
    // returns quietly still fails the case.
    try {
        other->setCIRCLERAD(1.0);
        FAIL("another class must refuse");
    } catch (const OdError& e) {
        CHECK(e.code() == eNotImplemented);
    }
    CHECK_THROWS_AS(other->GetDatabaseHistory(), OdError);
}

TEST_CASE("the editing time and the user timer run for the active document's drawing only")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    CKrDatabaseImplPtr other = CKrDatabaseImpl::createObject();
    const OdDbDatabase* active = db.get();
    KrSetActiveDocumentDatabaseQuery([&] { return active; });
    // Clears the global query when the case ends, also after a failed REQUIRE. The query refers to
    // the local variable above by reference, and this object, declared later, is destroyed before
    // it.
    struct Restore
    {
        ~Restore() { KrSetActiveDocumentDatabaseQuery({}); }
    } restore;
    // 3600 * 1000 is 3,600,000 milliseconds, one hour.
    const OdTimeStamp hour = OdTimeStamp::fromPackedMsec(3600 * 1000);
    odDbSetTDINDWG(db.get(), hour);
    odDbSetTDINDWG(other.get(), hour);

    // Both drawings were given an hour, yet the one that is not active reads zero.
    CHECK(other->getTDINDWG().isZero());
    CHECK(other->getTDUSRTIMER().isZero());
    // The active drawing adds the real time since the hour was set, so an exact value cannot be
    // expected. The result must lie between one and two hours.
    CHECK_FALSE(db->getTDINDWG() < hour);
    CHECK(db->getTDINDWG() < hour + hour);

    // A timer that has run an hour keeps that hour across off and on.
    db->SetTDUSRTIMER(OdDbDate(OdTimeStamp(OdTimeStamp::kInitUniversalTime) - hour));
    db->setUSRTIMER(false);
    // Two readings in a row must be equal: once switched off, the timer no longer moves with the
    // clock.
    const OdTimeStamp stopped = db->GetUserTimerElapsed();
    CHECK_FALSE(stopped < hour);
    CHECK(db->GetUserTimerElapsed() == stopped);
    db->setUSRTIMER(true);
    CHECK_FALSE(db->GetUserTimerElapsed() < stopped);

    // A restart touches the active drawing only.
    const OdTimeStamp otherStart = other->GetUserTimerStart();
    // Moves the start back an hour on the drawing that is not active. The reset must leave that
    // start alone, while the same call on the active drawing brings its elapsed time back under an
    // hour.
    other->SetTDUSRTIMER(OdDbDate(otherStart - hour));
    other->ResetUserTimer();
    CHECK(other->GetUserTimerStart() == otherStart - hour);
    db->ResetUserTimer();
    CHECK(db->GetUserTimerElapsedValue().isZero());
    CHECK(db->GetUserTimerElapsed() < hour);
}

namespace {
// A drawing of layers by name and frozen flag, in table order, and a
// current layer name (CLAYER).
CKrDatabaseImplPtr drawingWithLayers(const std::vector<std::pair<const char*, bool>>& layers, const char* current)
{
    // DXF text is pairs of lines, a group code and then its value: 9 and $CLAYER name the
    // variable, 8 and the layer's name give its value. Group 70 of the table announces how many
    // layers follow.
    QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$CLAYER\n8\n" + QByteArray(current) +
                     "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" +
                     QByteArray::number(int(layers.size())) + "\n";
    // Bit 1 of a layer's group 70 means frozen, so a frozen entry is written with 1 and a thawed
    // one with 0.
    for (const auto& [name, frozen] : layers)
        dxf += "0\nLAYER\n2\n" + QByteArray(name) + "\n70\n" + (frozen ? "1" : "0") + "\n62\n7\n6\nCONTINUOUS\n";
    dxf += "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    db->readFile(OdFlatMemStream::createNew(dxf).get());
    return db;
}

OdSmartPtr<OdDbLayerTableRecord> layerNamed(OdDbDatabase* db, const char* name)
{
    OdDbObjectPtr table = db->getLayerTableId().openObject();
    REQUIRE(table);
    // Opens the layer by name and stops the case if the table or the layer is missing. The
    // returned pointer keeps the layer open after the two local ones are released.
    OdDbObjectPtr layer = OdDbSymbolTable::cast(table.get())->getAt(OdString(name)).openObject();
    REQUIRE(layer);
    return OdSmartPtr<OdDbLayerTableRecord>(OdDbLayerTableRecord::cast(layer.get()));
}

// Services that take the messages, and an editor of their own: the
// variable events of the case reach no reactor of a running program, which
// would ask these services for what they do not have.
struct MessageServices : CKrSystemServicesStub
{
    QStringList messages;
    // Member initialisers run before the constructor's body, so the services in force are read
    // here before the body puts this object in their place.
    CKrSystemServices* previous = GetKrSystemServices();
    OdEditorPtr previousEditor = odedSetEditor(OdRxObjectImpl<OdEditorImpl>::createObject());
    MessageServices() { SetKrSystemServices(this); }
    ~MessageServices() override
    {
        SetKrSystemServices(previous);
        odedSetEditor(previousEditor);
    }
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << text; }
};

// Gives an empty name when there is no current layer, so a comparison with an expected name fails
// plainly and no null pointer is used.
CKrString layerName(OdDbDatabase* db)
{
    OdDbObjectPtr layer = db->getCLAYER().openObject();
    return layer ? CKrString(QString(OdDbLayerTableRecord::cast(layer.get())->getName())) : CKrString();
}
} // namespace

TEST_CASE("the current layer: a frozen layer is refused, thawed during UNISOLATELAYER, and one is found when none is current")
{
    // Declared first so that it is destroyed last: the drawings below still have these services
    // and this editor while they end.
    MessageServices services;
    const OdDbDatabase* active = nullptr;
    CKrString running;
    KrSetActiveDocumentDatabaseQuery([&] { return active; });
    KrSetRunningCommandNameQuery([&] { return running; });
    struct Restore
    {
        ~Restore()
        {
            KrSetActiveDocumentDatabaseQuery({});
            KrSetRunningCommandNameQuery({});
        }
    } restore;

    CKrDatabaseImplPtr db = drawingWithLayers({{"F", true}, {"A", false}}, "A");
    active = db.get();
    // Makes sure the file's $CLAYER was read. Otherwise the unchanged layer after the refusal
    // would prove nothing.
    REQUIRE(layerName(db.get()) == "A");
    const OdDbObjectId frozen = layerNamed(db.get(), "F")->objectId();

    db->SetCurrentLayer(frozen);
    CHECK(services.messages == QStringList({"Cannot set CLAYER to that value."}));
    CHECK(layerName(db.get()) == "A");
    CHECK(layerNamed(db.get(), "F")->isFrozen());

    // The query returns the current value of this variable, so assigning it is enough to make the
    // command appear to be running. The name carries the leading underscore and must still be
    // recognised.
    running = CKrString(QStringLiteral("_UNISOLATELAYER"));
    db->SetCurrentLayer(frozen);
    CHECK(layerName(db.get()) == "F");
    CHECK_FALSE(layerNamed(db.get(), "F")->isFrozen());
    // Still the one message of the refusal: thawing the layer and making it current says nothing.
    CHECK(services.messages.size() == 1);

    // No current layer and a null id: the first thawed layer, else the
    // first layer thawed.
    CKrDatabaseImplPtr some = drawingWithLayers({{"F", true}, {"A", false}}, "GONE");
    // No layer is called GONE, so the file leaves the drawing without a current layer, which is
    // the state needed for the fallback.
    REQUIRE(some->getCLAYER().isNull());
    some->SetCurrentLayer(OdDbObjectId());
    CHECK(layerName(some.get()) == "A"); // before the "0" that reading adds
    // (A drawing read without a layer "0" gets one.)
    CKrDatabaseImplPtr allFrozen = drawingWithLayers({{"F", true}, {"0", true}}, "GONE");
    // With nothing thawed to pick, F is taken as the first in table order and thawed. The other
    // layer stays frozen, so no more is changed than needed.
    allFrozen->SetCurrentLayer(OdDbObjectId());
    CHECK(layerName(allFrozen.get()) == "F");
    CHECK_FALSE(layerNamed(allFrozen.get(), "F")->isFrozen());
    CHECK(layerNamed(allFrozen.get(), "0")->isFrozen());
}

TEST_CASE("the paper limits are the kernel's paper of the paper-space layout, else the kit's")
{
    // A drawing with the layouts that every written drawing has.
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    {
        CKrDatabaseImplPtr source = CKrDatabaseImpl::createObject();
        OdStreamBufPtr stream = OdFlatMemStream::createNew(QByteArray());
        source->writeFile(stream.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
        // Writing leaves the stream at its end, so it has to go back to the start before it can be
        // read.
        stream->seek(0, OdDb::kSeekFromStart);
        db->readFile(stream.get());
    }
    // The kit's limits are set to values that no sheet below has, so a row that falls back to them
    // cannot be mistaken for one that uses the paper.
    db->initHeaderVar(OdString("PLIMMIN"), OdResBuf::newRb(10, OdGePoint2d(-1, -2)).get());
    db->initHeaderVar(OdString("PLIMMAX"), OdResBuf::newRb(10, OdGePoint2d(30, 20)).get());
    OdDbObjectPtr block = db->getPaperSpaceId().openObject();
    REQUIRE(block);
    const OdDbObjectId layoutId = OdDbBlockTableRecord::cast(block.get())->getLayoutId();

    // The plot settings groups of the layout: paper size 44/45 and margins
    // 40-43 in millimetres, paper units 72, rotation 73.
    struct Row
    {
        const char* what;
        std::vector<std::pair<int, const char*>> groups;
        OdGePoint2d min, max;
    };
    // Each row with a usable sheet expects the whole sheet from 0,0; the margins do not show in
    // the limits. Rotation 1 swaps the sides, so 210 by 297 becomes 297 by 210, while rotation 2
    // keeps 420 by 297. With paper units 0 the numbers stay in millimetres.
    const Row rows[] = {
        {"no paper: the kit's values, never empty extents", {{40, "10.0"}, {73, "1"}}, {-1, -2}, {30, 20}},
        {"a paper of no size", {{44, "0.0"}, {45, "297.0"}}, {-1, -2}, {30, 20}},
        {"A4 turned to landscape, 10/5 mm margins",
         {{40, "10.0"}, {41, "5.0"}, {42, "10.0"}, {43, "5.0"}, {44, "210.0"}, {45, "297.0"}, {72, "1"}, {73, "1"}},
         {0, 0},
         {297, 210}},
        {"A4 upright, paper units inches", {{40, "10.0"}, {44, "210.0"}, {45, "297.0"}, {72, "0"}}, {0, 0}, {210, 297}},
        {"half a turn", {{44, "420.0"}, {45, "297.0"}, {73, "2"}}, {0, 0}, {420, 297}},
        {"margins wider than the paper are no margins", {{40, "300.0"}, {44, "210.0"}, {45, "297.0"}}, {0, 0},
         {210, 297}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        {
            // The layout is open for writing only inside this block, so it is closed again before
            // the limits are read.
            OdDbObjectPtr layout = layoutId.openObject(OdDb::kForWrite);
            REQUIRE(layout);
            OdDxfGroupList& kept = layout->dxfKeptForWrite().residue;
            // Clears what the previous row or the file left. The search starts afresh after each
            // removal, since a code can occur more than once and the positions shift.
            for (const int code : {40, 41, 42, 43, 44, 45, 72, 73})
                for (int at = kept.find(code); at >= 0; at = kept.find(code))
                    kept.remove(at);
            for (const auto& [code, text] : row.groups)
                kept.append(code, text);
        }
        CHECK(db->getPLIMMIN() == row.min);
        CHECK(db->getPLIMMAX() == row.max);
    }
}
