// The document object: attaching drawings, its display device and
// selection sets, its history lines, its tear-down; the working selection
// set, what undo and redo of a reference edit change of the document, and
// the reactor that detaches external references on a cycle.
#include "KrDatabase.h"
#include "KrDisplayDevice.h"
#include "KrDocumentStub.h"
#include "KrLISPModuleShim.h"
#include "KrDocumentsTestSupport.h"
#include "KrInputPointManagerImpl.h"
#include "KrPreferencesImpl.h"
#include "KrProfileStubs.h"
#include "KrRefEditHistory.h"
#include "KrServices.h"
#include "KrSaveHistory.h"
#include "KrUI.h"
#include "KrSession.h"
#include "KrWorkingSelectionSet.h"
#include "KrXrefSymbolsReactor.h"
#include "OdDbDrawables.h"
#include "OdDbXrefGraph.h"
#include "OdTestUndoMemory.h"
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {
// A profile whose system preferences are real ones.
struct PreferencesProfile : CKrProfileStub
{
    CKrPreferencesImpl preferences;
    CKrPreferences& GetPreferences() override { return preferences; }
};
// Stands in for the profile manager so that a test can change preferences through its own copy of
// the profile and see what documents make of them.
struct PreferencesProfiles : CKrProfileManagerStub
{
    PreferencesProfile profile;
    // The override is const but hands out a changeable profile, hence the cast. It is sound as
    // long as the manager object itself is not declared const, which holds for the tests here.
    CKrProfile* GetActiveProfile() const override { return const_cast<PreferencesProfile*>(&profile); }
};

// A drawing of the world, to attach.
CKrDatabasePtr makeDrawing(KrDocumentsWorld& w, OdDb::MeasurementValue measurement)
{
    // The pointer that createDatabase returns lives to the end of the full expression, so the
    // drawing is still held while the new smart pointer is built from the cast result.
    return CKrDatabasePtr(CKrDatabase::cast(w.host->createDatabase(true, measurement).get()));
}
} // namespace

// One document takes four drawings in turn with no Deactivate between them, so each round after
// the first also covers replacing a drawing that is already attached.
TEST_CASE("attaching: TEXTSIZE 0 takes the measurement's size, DBMOD ends at 0, the device and sets exist" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocumentImpl* document = w.newDocument();
    REQUIRE(document);
    // A size of 0 gives way to the default of the measurement, 0.2 for English and 2.5 for metric.
    // The 5e-11 row shows that zero is judged with a tolerance: it becomes 2.5 as well. A real
    // size such as 3.0 stays.
    const struct
    {
        OdDb::MeasurementValue measurement;
        double textSize;
        double attached;
    } cases[] = {{OdDb::kEnglish, 0.0, 0.2}, {OdDb::kMetric, 0.0, 2.5}, {OdDb::kMetric, 5e-11, 2.5},
                 {OdDb::kEnglish, 3.0, 3.0}};
    for (const auto& c : cases) {
        CAPTURE(c.measurement);
        CAPTURE(c.textSize);
        CKrDatabasePtr drawing = makeDrawing(w, c.measurement);
        drawing->setTEXTSIZE(c.textSize);
        // Starts from a value other than 0, so that the 0 found afterwards can only come from
        // attaching. The attach may itself write TEXTSIZE, and that must not leave the drawing
        // marked as changed either.
        REQUIRE(drawing->setDBMOD(5));
        document->AttachDatabase(drawing);
        CHECK(drawing->getTEXTSIZE() == doctest::Approx(c.attached));
        CHECK(drawing->getDBMOD() == 0);
        CHECK(document->GetDatabase().get() == drawing.get());
        CHECK(document->GetDisplayDevice());
        CHECK(document->GetActiveView());
        CHECK(document->GetSelectionSet());
        CHECK(document->GetWorkingSelectionSet());
        // An engine when the LISP module is beside the program.
        CHECK((document->GetLISPEngine() != nullptr) == (KrLISPModuleHandle() != nullptr));
    }
}

TEST_CASE("without a drawing the view, redraw, refresh and forwarding answer nothing; IsOpen turns false at reset "
          "only" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    // CreateDocumentObject gives a document that has no drawing yet, which is the state the first
    // round of checks needs; newDocument would bring one along.
    std::shared_ptr<CKrDocumentImpl> document = w.manager->CreateDocumentObject();
    // The same expectations hold before the first attach and again after Deactivate. The lambda
    // captures by reference, so it looks at the document as it is at the time of each call.
    const auto nothing = [&] {
        CHECK(document->GetActiveView() == nullptr);
        CHECK(document->Redraw() == 0);
        CHECK(document->RefreshDevice() == 0);
        CHECK(document->ForwardToDevice(1, 2, 1) == 0);
        CHECK(document->GetDevice() == nullptr);
        CHECK(document->GetSelectionSet() == nullptr);
    };
    nothing();
    document->AttachDatabase(makeDrawing(w, OdDb::kMetric));
    CHECK(document->GetActiveView() != nullptr);
    // With a device the same message that gave 0 before now gives 1, which shows that the earlier
    // 0 came from the lack of a device. Message 99 gives 0 even with a device present.
    CHECK(document->ForwardToDevice(1, 2, 1) == 1);
    CHECK(document->ForwardToDevice(99, 0, 0) == 0);
    // Deactivate lets go of the drawing, its device and its selection set but leaves the document
    // open, so another drawing can be attached afterwards.
    document->Deactivate();
    nothing();
    CHECK(document->GetDatabase().isNull());
    CHECK(document->IsOpen());
    document->AttachDatabase(makeDrawing(w, OdDb::kMetric));
    document->Deactivate();
    CHECK(document->IsOpen());
    // Closing for good is a step of its own. The Deactivate just before already removed the
    // drawing, so the change of IsOpen is due to ResetState alone.
    document->ResetState();
    CHECK_FALSE(document->IsOpen());
}

// The limit is checked along two paths: a document that is already open must take over a changed
// preference, and a new document must read it when it is created.
TEST_CASE("the command history keeps 25 to 4096 lines, by the system preference" * kKrRunnerOnly)
{
    // The runner and velmc are GUI applications: documents have history texts.
    REQUIRE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    KrDocumentsWorld w;
    PreferencesProfiles profiles;
    w.profiles = &profiles;
    // The preference is clamped, not rejected: 10 is raised to 25 and 10000 is cut to 4096. Both
    // bounds themselves and a value between them pass unchanged.
    const struct
    {
        int preference;
        int lines;
    } cases[] = {{10, 25}, {25, 25}, {500, 500}, {4096, 4096}, {10000, 4096}};
    // An open drawing follows the preference as it changes.
    CKrDocumentImpl* open = w.newDocument();
    REQUIRE(open);
    REQUIRE(open->GetCommandHistoryDocument());
    for (const auto& c : cases) {
        CAPTURE(c.preference);
        // No call to the open document follows this. Its history text has to learn of the new
        // limit from the change of the preference itself.
        profiles.profile.preferences.GetSystem()->SetOutputMaxLineCount(c.preference);
        CHECK(open->GetCommandHistoryDocument()->maximumBlockCount() == c.lines);
        std::shared_ptr<CKrDocumentImpl> document = w.manager->CreateDocumentObject();
        REQUIRE(document->GetCommandHistoryDocument());
        CHECK(document->GetCommandHistoryDocument()->maximumBlockCount() == c.lines);
    }
    // Clearing the pointer does two things. The next document is made without a profile and gets
    // 100 lines, and the world no longer points at the local profiles object, which is destroyed
    // before the world because it was declared after it.
    w.profiles = nullptr;
    std::shared_ptr<CKrDocumentImpl> plain = w.manager->CreateDocumentObject();
    CHECK(plain->GetCommandHistoryDocument()->maximumBlockCount() == 100);
}

namespace {
// Catches the lines meant for the session history. It installs itself as the current session for
// its lifetime and puts the former one back in the destructor, also when a REQUIRE leaves the test
// early.
struct KrDocumentSessionLines : CKrSession
{
    QStringList lines;
    // Member initialisers run before the constructor body, so this reads the former session before
    // the body replaces it.
    CKrSession* previous = krSession();
    KrDocumentSessionLines() { krSetSession(this); }
    ~KrDocumentSessionLines() override { krSetSession(previous); }
    CKrString GetSessionFolder() const override { return CKrString(); }
    void CmdHistory(const CKrString& text) override { lines << text; }
};
} // namespace

TEST_CASE("a top-level command record goes to the session history with the document's id and a time stamp, "
          "unless DEBUGMODE2 has 0x2000" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    // The third drawing open gets the number 2.
    REQUIRE(w.newDocument());
    REQUIRE(w.newDocument());
    CKrDocumentImpl* document = w.newDocument();
    REQUIRE(document);
    REQUIRE(document->GetDocumentId() == 2);
    // Installed only after the three drawings are open, so nothing that opening them writes is
    // counted among the lines.
    KrDocumentSessionLines session;
    CKrCommandsHistory* history = document->GetCommandsHistory();
    REQUIRE(history);
    // The count is compared as a difference, since making the drawing may already have left
    // records.
    const size_t kept = history->GetRecords().size(); // what making the drawing ran
    history->BeginCommandRecord(CKrString("LINE"), CKrString("LINE"), 0);
    // The last argument is the nesting level: 0 for LINE, 1 for ZOOM inside it. Records end in
    // reverse order, so the first EndCommandRecord closes ZOOM and the second closes LINE.
    history->BeginCommandRecord(CKrString("ZOOM"), CKrString("ZOOM"), 1); // a child: not written
    history->EndCommandRecord();
    history->EndCommandRecord();
    REQUIRE(session.lines.size() == 1);
    // The whole line is anchored: document number in brackets, date and time in braces, then the
    // command name. The time is matched by its shape only, because its value differs from run to
    // run.
    const QRegularExpression line(QStringLiteral(R"(^\[2\] \{\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\} LINE$)"));
    CHECK_MESSAGE(line.match(session.lines.first()).hasMatch(), session.lines.first().toStdString());

    const OdString debugMode2(QStringLiteral("DEBUGMODE2"));
    // The variable belongs to the host, not to the document, so its old value is kept and put back
    // once the record is done.
    const OdResBufPtr before = w.host->GetVariable(debugMode2);
    // A second bit is set beside 0x2000, giving 0x2001. A test for equality with 0x2000 would miss
    // this value; a test of the bit finds it.
    w.host->SetVariable(debugMode2, OdResBuf::newRb(kRtLong, OdInt32(0x2000 | 0x1)));
    history->BeginUnknownCommandRecord(CKrString("FOO"));
    history->EndCommandRecord();
    w.host->SetVariable(debugMode2, before);
    CHECK(session.lines.size() == 1);
    // The two are LINE and FOO. ZOOM is a child of LINE and does not count at this level, while
    // FOO is recorded although no session line was written for it.
    CHECK(history->GetRecords().size() == kept + 2); // kept, only not written
}

namespace KrDocumentObjectTest {
// A ribbon builder that gives each document a plain tracker.
struct TrackerRibbon : CKrRibbonUI
{
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    CKrRibbonBar* AsRibbonBar(QWidget*) const override { return nullptr; }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    // The stub keeps no pointer to the tracker it makes; the test asks the document for it through
    // GetRibbonTracker.
    CKrTracker* CreateRibbonTracker(CKrDocument*) override { return new CKrTracker; }
};
} // namespace KrDocumentObjectTest

TEST_CASE("activation and reset register and remove the trackers and the layout face" * kKrRunnerOnly)
{
    KrDocumentObjectTest::TrackerRibbon ribbon;
    CKrRibbonUI* previousRibbon = GetKrRibbonUI();
    // Must come before the world and its document are made, because the document gets its ribbon
    // tracker from the builder that is current at that time.
    SetKrRibbonUI(&ribbon);
    // Locals are destroyed in reverse order. Standing before the world, this guard puts the old
    // builder back only after the world is gone, and the stub builder, declared earlier still,
    // outlives both.
    struct RibbonBack
    {
        CKrRibbonUI* previous;
        ~RibbonBack() { SetKrRibbonUI(previous); }
    } ribbonBack{previousRibbon};
    KrDocumentsWorld w;
    QTemporaryDir dir;
    auto* document = static_cast<CKrDocumentImpl*>(
        w.manager->OpenDocument(CKrString(w.writeDrawing(dir.filePath(QStringLiteral("layouts.dxf"))))));
    REQUIRE(document);
    CKrInputPointManagerImpl* points = document->GetInputPointManagerImpl();
    CHECK(points->GetDefaultTracker() == &document->GetMainTracker());
    REQUIRE(document->GetRibbonTracker());
    CHECK(document->IsRibbonTrackerRegistered());
    CHECK(points->HasTracker(document->GetRibbonTracker()));
    CHECK(points->HasDeviceReactor());
    CHECK(points->GetHitTestDocument() == document);
    // The layout manager tells the document of layout switches.
    OdDbDatabasePtr drawing = document->GetDatabase();
    const OdDbObjectId model = drawing->currentLayoutId();
    REQUIRE_FALSE(model.isNull());
    // Only the difference counts, since opening the drawing may already have updated the device.
    // One layout switch must add exactly one update.
    const int updates = document->GetDisplayDevice()->GetUpdateCount();
    w.host->layoutManager()->fireLayoutSwitched(OdString("Model"), model);
    CHECK(document->GetDisplayDevice()->GetUpdateCount() == updates + 1);

    // Closing makes the manager let go of the document. This reference keeps the object alive, so
    // the checks after CloseDocument can still call it.
    std::shared_ptr<CKrDocument> hold = w.manager->GetDocumentRef(document);
    w.manager->CloseDocument(document);
    CHECK(points->GetDefaultTracker() == nullptr);
    CHECK_FALSE(points->HasTracker(document->GetRibbonTracker()));
    CHECK_FALSE(document->IsRibbonTrackerRegistered());
    CHECK_FALSE(points->HasDeviceReactor());
    // let go with the document itself
    CHECK((document->GetLISPEngine() != nullptr) == (KrLISPModuleHandle() != nullptr));
    // No check follows: the test only has to get through the call. The drawing pointer taken above
    // still holds the database that the layout id belongs to.
    w.host->layoutManager()->fireLayoutSwitched(OdString("Model"), model); // nobody listens any more
}

// Tells apart three numbers: how many selections were started, how many records exist now, and how
// many objects the set holds.
TEST_CASE("the working set appends one object as a selection of its own, true also for a duplicate" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    auto* document = static_cast<CKrDocumentImpl*>(
        w.manager->OpenDocument(CKrString(w.writeDrawing(dir.filePath(QStringLiteral("objects.dxf"))))));
    REQUIRE(document);
    CKrWorkingSelectionSet* set = document->GetWorkingSet();
    REQUIRE(set);
    const OdArray<OdDbObjectId> ids = document->GetDatabase()->objectIds();
    REQUIRE(ids.size() >= 2);
    CHECK(set->Append(ids[0]));
    CHECK(set->GetStartedCount() == 1);
    REQUIRE(set->GetSelectionRecords().size() == 1);
    // Append on an empty set starts a selection and ends it in the same call, so no open selection
    // is left behind for the caller to finish.
    CHECK(set->GetSelectionRecords()[0].ended);
    CHECK(set->Append(ids[1]));
    // The duplicate is accepted with true but adds nothing: after three successful appends of two
    // different objects the count is 2.
    CHECK(set->Append(ids[1]));
    CHECK(set->GetStartedCount() == 1); // a record exists: no other selection
    CHECK(set->GetCount() == 2);
    CHECK(set->Contains(ids[1]));
    // Clear takes away the records, so the next Append has to start a selection again. The started
    // count goes from 1 to 2, which shows that Clear does not set it back to zero.
    set->Clear();
    CHECK(set->Append(ids[0]));
    CHECK(set->GetStartedCount() == 2);
}

namespace {
// An open reference edit of a block, as the edit stacks carry it.
struct RefEdit : CKrRefEditSettings, CKrRefEditBlockState
{
    OdDbObjectId block;
    OdDbObjectId GetBlockId() const override { return block; }
    void SetBlockId(const OdDbObjectId& id) override { block = id; }
    OdDbObjectId GetXrefBlockId() const override { return OdDbObjectId(); }
    OdDbObjectId GetBlockReferenceId() const override { return OdDbObjectId(); }
    bool IsXref() const override { return false; }
    bool IsDynBlock() const override { return false; }
    OdGeVector3d GetBaseTranslation() const override { return OdGeVector3d(); }
    void SetBaseTranslation(const OdGeVector3d&) override {}
    void AppendObject(OdDbObject*, bool) override {}
    void RemoveObject(const OdDbObjectId&) override {}
};

// The colour of the corner of the device's picture (0xRRGGBB).
QRgb cornerColour(CKrDisplayDeviceBase* device)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Magenta makes the result certain when the device paints
    // nothing, and it is unlikely to be taken for a background.
    picture.fill(Qt::magenta);
    device->RenderToImage(picture);
    // pixel also returns the alpha byte, which the mask removes so that colours can be compared as
    // plain 0xRRGGBB values.
    return picture.pixel(1, 1) & 0xFFFFFFu;
}
} // namespace

// Writes the undo data of a reference edit by hand instead of running the command, then moves over
// it with undo, redo and undo. After each step the picture is compared as well as the stored
// state.
TEST_CASE("undo and redo of a reference edit empty and fill the document's working set and turn its drawing's "
          "background to the edit colour and back" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    PreferencesProfiles profiles;
    w.profiles = &profiles;
    QTemporaryDir dir;
    auto* document = static_cast<CKrDocumentImpl*>(
        w.manager->OpenDocument(CKrString(w.writeDrawing(dir.filePath(QStringLiteral("objects.dxf"))))));
    REQUIRE(document);
    CKrDisplayDeviceBase* device = document->GetDevice();
    REQUIRE(device);
    REQUIRE(KrGetInPlaceEditView());
    OdDbDatabase* drawing = document->GetDatabase().get();
    const OdArray<OdDbObjectId> ids = drawing->objectIds();
    REQUIRE(ids.size() >= 2);
    const QRgb model = cornerColour(device);
    // The preference is read as a packed colour whose channels are taken out with the ODGET macros
    // and packed anew with red on top, the order QRgb uses. Comparing the raw numbers would depend
    // on both using the same channel order.
    const OdUInt32 edit = OdUInt32(profiles.profile.preferences.GetDisplay()->GetRefeditBackgrndColor()) & 0xFFFFFFu;
    // If both backgrounds had the same colour, the later comparisons would hold without any change
    // on screen, so the test stops here in that case.
    REQUIRE(model != (qRgb(ODGETRED(edit), ODGETGREEN(edit), ODGETBLUE(edit)) & 0xFFFFFFu));

    // An open reference edit; the record of its start, written as the edit
    // command writes it.
    RefEdit open;
    open.block = drawing->getModelSpaceId();
    auto* database = dynamic_cast<CKrDatabase*>(drawing);
    REQUIRE(database);
    CKrHistoryStack* stack = database->GetDatabaseHistory()->GetHistory(CKrString(QStringLiteral("REFEDIT")));
    REQUIRE(stack);
    // RefEdit has two bases, and the cast picks the one handed to the stack. The address is that
    // of a local object, so the entry has to be popped before the test returns.
    stack->Push(static_cast<CKrRefEditSettings*>(&open));
    w.host->setREFEDITNAME(OdString("REF"));
    // The drawing's undo, kept in memory where the world gives none.
    OdSmartPtr<OdTestUndoMemory> memory = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    if (!drawing->undoController())
        drawing->setUndoController(memory.get());
    // The argument says whether recording is disabled, so false switches it on. Without it there
    // would be no record for undo to go back over.
    drawing->disableUndoRecording(false);
    drawing->startUndoRecord();
    OdDbUndoFiler* filer = drawing->undoFiler();
    REQUIRE(filer);
    // The class written first decides who gets the data back on undo, here the database. The
    // values after it have no names, so their order and types must match what the reader expects.
    filer->wrClass(OdDbDatabase::desc());
    filer->wrInt16(4735); // the reference-edit state
    filer->wrBool(false); // direction
    filer->wrBool(false); // stacks fixed
    filer->wrString(OdString("REF"));
    filer->wrString(OdString());
    // The number of ids that follow. It must agree with the pointers written next, or the reader
    // would stop short or read past them.
    filer->wrInt32(2);
    filer->wrSoftPointerId(ids[0]);
    filer->wrSoftPointerId(ids[1]);
    drawing->startUndoRecord();
    // Only one object is put in by hand while the record lists two. When redo later yields both,
    // they must have come from the record and not from what the set held before.
    document->GetWorkingSet()->Append(ids[0]);

    // Undo leaves the edit: the working set empties, the model background.
    REQUIRE(drawing->undo());
    CHECK(document->GetWorkingSet()->GetCount() == 0);
    CHECK(QString(w.host->getREFEDITNAME()).isEmpty());
    CHECK(cornerColour(device) == model);
    // Redo enters it again: its working set, the edit's background on screen.
    REQUIRE(drawing->redo());
    // The vectors are compared element by element, so the order of the ids in the record has to be
    // kept too.
    CHECK(document->GetWorkingSet()->GetIdArray() == std::vector<OdDbObjectId>{ids[0], ids[1]});
    CHECK(QString(w.host->getREFEDITNAME()) == QStringLiteral("REF"));
    // The stored colour and the rendered pixel are checked apart: a device could take the new
    // value and still show an old picture.
    CHECK((device->GetBackgroundColor() & 0xFFFFFFu) ==
          ((OdUInt32(ODGETRED(edit)) << 16) | (OdUInt32(ODGETGREEN(edit)) << 8) | ODGETBLUE(edit)));
    CHECK(cornerColour(device) == (qRgb(ODGETRED(edit), ODGETGREEN(edit), ODGETBLUE(edit)) & 0xFFFFFFu));
    REQUIRE(drawing->undo());
    CHECK(cornerColour(device) == model);
    // Takes the local edit off the stack while it still exists. The undo before it has already led
    // the document out of the edit.
    stack->Pop();
    w.profiles = nullptr;
}

namespace {
// A drawing that references others by xref blocks.
struct XrefWorld
{
    KrDocumentsWorld& w;
    // Owns the added drawings. add and refer work with raw pointers, which stay valid because this
    // list holds each drawing until the world is destroyed.
    std::vector<OdDbDatabasePtr> drawings;
    explicit XrefWorld(KrDocumentsWorld& world) : w(world) {}
    OdDbDatabase* add()
    {
        drawings.push_back(w.host->createDatabase());
        return drawings.back().get();
    }
    OdDbObjectId refer(OdDbDatabase* from, OdDbDatabase* to, const char* name)
    {
        // The name also makes the path, so "A" refers to "A.dwg". No such file is needed, because
        // the next call gives the block its drawing directly.
        const OdDbObjectId block = odDbAttachXref(from, OdString(name), OdString(QStringLiteral("%1.dwg").arg(name)));
        odDbSetXrefDatabase(block, to);
        return block;
    }
    // The body of a destructor runs before the members are destroyed, so the drawings are still
    // there to be walked. Only drawings made by add are covered; the references of the host are
    // not touched here.
    ~XrefWorld()
    {
        // The xrefs of a cycle hold each other's drawings: let go of them.
        for (const OdDbDatabasePtr& d : drawings)
            for (const OdDbObjectId& block : odDbXrefBlocks(d.get()))
                odDbDetachXref(block);
    }
};
} // namespace

TEST_CASE("external references on a cycle are detached when the drawing is attached; the host never is" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrXrefSymbolsReactor reactor;
    // The world gets the address of a local that is destroyed before it, so the reactor is removed
    // again at the end of the test.
    w.manager->AddReactor(&reactor);
    CKrDocumentImpl* document = w.newDocument();
    REQUIRE(document);

    // No references: undo recording untouched (here: off stays off).
    {
        CKrDatabasePtr plain = makeDrawing(w, OdDb::kMetric);
        // Recording is switched off first because that is the state a careless switch off and on
        // would change. With no references to check, attaching has to leave it alone.
        plain->disableUndoRecording(true);
        document->AttachDatabase(plain);
        CHECK(plain->isUndoRecordingDisabled());
        CHECK(w.messages.isEmpty());
    }
    // host -> A -> B: nothing on a cycle.
    {
        XrefWorld x(w);
        CKrDatabasePtr host = makeDrawing(w, OdDb::kMetric);
        OdDbDatabase* a = x.add();
        OdDbDatabase* b = x.add();
        const OdDbObjectId toA = x.refer(host.get(), a, "A");
        const OdDbObjectId toB = x.refer(a, b, "B");
        document->AttachDatabase(host);
        CHECK(odDbIsXref(toA));
        CHECK(odDbIsXref(toB));
        CHECK(w.messages.isEmpty());
    }
    // host -> A -> B -> A: the references on the cycle go, with a message each.
    {
        XrefWorld x(w);
        CKrDatabasePtr host = makeDrawing(w, OdDb::kMetric);
        OdDbDatabase* a = x.add();
        OdDbDatabase* b = x.add();
        const OdDbObjectId toA = x.refer(host.get(), a, "A");
        const OdDbObjectId toB = x.refer(a, b, "B");
        // Closes the ring. From the host the walk goes to A, then B, and then meets A again
        // through this block, where it stops.
        const OdDbObjectId backToA = x.refer(b, a, "BACK");
        document->AttachDatabase(host);
        // The host is not on the ring, yet its reference goes because the drawing it leads to, A,
        // is. B is on the ring too, so the two references that led the walk to A and B are
        // detached, which makes two messages.
        CHECK_FALSE(odDbIsXref(toA));
        CHECK_FALSE(odDbIsXref(toB));
        CHECK(odDbIsXref(backToA)); // not where a walk stopped
        CHECK(w.messages.size() == 2);
        CHECK(w.messages.join('\n').contains(QStringLiteral("A lies on a reference cycle")));
        // Recording may be off only while the references are detached. Here it was on before, so
        // it has to be on afterwards, and the detaching must not leave the drawing marked as
        // modified.
        CHECK_FALSE(host->isUndoRecordingDisabled());
        CHECK(host->getDBMOD() == 0);
        CHECK(document->GetDatabase().get() == host.get());
    }
    w.manager->RemoveReactor(&reactor);
}

// Builds the same ring as the test before, but makes one detachment fail midway, to see that the
// recording state is restored on the way out by exception too.
TEST_CASE("undo recording comes back when a detachment fails" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    XrefWorld x(w);
    CKrDatabasePtr host = makeDrawing(w, OdDb::kMetric);
    OdDbDatabase* a = x.add();
    OdDbDatabase* b = x.add();
    x.refer(host.get(), a, "A");
    const OdDbObjectId toB = x.refer(a, b, "B");
    x.refer(b, a, "BACK");
    // B's block is gone as an object of its class: its detachment throws.
    {
        // The inner scope releases the object opened for writing before the reactor runs, so the
        // failure comes from the erased block and not from an object still open.
        OdDbObjectPtr block = toB.openObject(OdDb::kForWrite);
        block->erase(true);
    }
    // The reactor is called directly with this small document, which only has to supply the
    // database. No manager stands between, so the exception reaches the test unchanged.
    struct Document : CKrDocumentStub
    {
        OdDbDatabasePtr database;
        OdDbDatabasePtr GetDatabase() const override { return database; }
    } document;
    document.database = OdDbDatabasePtr(host.get());
    CKrXrefSymbolsReactor reactor;
    CHECK_THROWS_AS(reactor.DatabaseAttached(&document), OdError);
    CHECK_FALSE(host->isUndoRecordingDisabled());
}

TEST_CASE("closing a document appends its command history to the drawing's log file while LOGFILEMODE is on" *
          kKrRunnerOnly)
{
    REQUIRE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("session.log"));
    // Mode 0 must leave no file at all, not just an empty one; mode 1 must write the whole
    // history.
    const struct
    {
        int mode;
        bool written;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        CAPTURE(c.mode);
        // Removes what an earlier round may have left, so a file found after the close was made in
        // this round.
        QFile::remove(log);
        w.host->setLOGFILEMODE(OdInt16(c.mode));
        CKrDocumentImpl* document = w.newDocument();
        REQUIRE(document);
        w.drawing(document)->setLOGFILENAME(OdString(log));
        // Replaces whatever opening the drawing put into the history, so the content of the file
        // can be compared exactly.
        document->GetCommandHistoryDocument()->setPlainText(QStringLiteral("Command: LINE\nSpecify first point:"));
        w.manager->CloseDocument(document);
        QFile file(log);
        // Opening for reading does not create a file, so a failure here means that the close wrote
        // none.
        CHECK(file.open(QIODevice::ReadOnly) == c.written);
        if (c.written)
            CHECK(QString::fromUtf8(file.readAll()) == QStringLiteral("Command: LINE\nSpecify first point:\n"));
    }
    // Lines that went to the log one by one as the command window showed
    // them are all it gets: the close writes none of them again.
    QFile::remove(log);
    // LOGFILEMODE is still 1 from the last row of the table, so logging is on for this document
    // without setting it again.
    CKrDocumentImpl* document = w.newDocument();
    REQUIRE(document);
    w.drawing(document)->setLOGFILENAME(OdString(log));
    CHECK(AppendHistoryLog(document, QStringLiteral("Command: LINE"), CKrString(log)));
    // The history now holds the same line that was just appended to the log. If the close wrote
    // the history again, the file would contain the line twice.
    document->GetCommandHistoryDocument()->setPlainText(QStringLiteral("Command: LINE"));
    w.manager->CloseDocument(document);
    QFile file(log);
    REQUIRE(file.open(QIODevice::ReadOnly));
    CHECK(QString::fromUtf8(file.readAll()) == QStringLiteral("Command: LINE\n"));
    // The mode was set on the host, not on a single drawing, so it is switched off again at the
    // end.
    w.host->setLOGFILEMODE(0);
}
