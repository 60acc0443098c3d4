// The variables that report the documents' state, and the documents'
// reactions to changes of their drawings.
#include "KrARXEngine.h"
#include "KrCommandToken.h"
#include <functional>
#include "KrDatabase.h"
#include "KrDatabaseModule.h"
#include "KrDebugSettings.h"
#include "KrDisplayDevice.h"
#include "KrCustBlockUtils.h"
#include "KrDocumentsTestSupport.h"
#include "KrGripPoints.h"
#include "KrInputPointManagerImpl.h"
#include "OdDbHeaderVariables.h"
#include "OdDbSymbolTables.h"
#include "OdGsView.h"
#include "OdWblock.h"
#include "KrDrawingQueries.h"
#include "KrDrawingVariableBodies.h"
#include "KrTestSupport.h"
#include "KrHistoryStack.h"
#include "KrHostAppServicesImpl.h"
#include "KrMainFrameStub.h"
#include "KrRefEditHistory.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrVariableBodies.h"
#include "KrVariableBody.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "KrSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdEditor.h"
#include "OdaKit.h"
#include <QImage>
#include <QMap>
#include <QStringList>
#include "KrUIStub.h"
#include <doctest/doctest.h>
#include <memory>

namespace {
// Records the editor's variable events in the order they arrive. The two lists grow together, so
// databases[i] belongs to events[i]. A static object suits it because it lives as a plain member
// of the fixture and no reference count may delete it.
struct EditorLog : OdStaticRxObject<OdEditorReactor>
{
    QStringList events;
    // Kept for comparing pointers only. An entry is null when the event was fired with no drawing
    // open.
    QList<OdDbDatabase*> databases;
    void sysVarWillChange(OdDbDatabase* db, const OdString& name) override
    {
        events << "will " + name;
        databases << db;
    }
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override
    {
        events << "changed " + name;
        databases << db;
    }
};

// The documents' world with the variable bodies in their slots and the
// editor's variable events kept.
struct DocumentsFixture : KrDocumentsWorld
{
    // The program may have filled the slots already (velmc /ut): left filled.
    const bool ownBodies = CKrVariableBody<4135, OdInt16>::get == nullptr;
    EditorLog log;

    DocumentsFixture()
    {
        // The initializer of ownBodies has already run here, so it saw slot 4135 before this call
        // fills it. That one slot stands for all of them. Testing after the registration would
        // make the fixture claim slots it did not fill.
        KrRegisterDrawingVariableBodies();
        editor->addReactor(&log);
    }
    // The order matters: the documents close while the reactor and the variable bodies are still
    // there for whatever closing sets off. The reactor goes before the log member is destroyed,
    // and the slots are emptied only if this fixture filled them.
    ~DocumentsFixture() override
    {
        manager->CloseAllDocuments();
        editor->removeReactor(&log);
        if (ownBodies)
            KrClearDrawingVariableBodies();
    }
};
} // namespace

namespace {
// Calls the getter straight out of its slot on a throwaway variable object, so the answer has to
// come from the program's state and not from a value stored earlier. The slot must be filled,
// which means a DocumentsFixture has to be alive.
template <int N, class T>
T read(OdDbDatabase* database = nullptr)
{
    OdStaticRxObject<CKrVariable<N, T>> variable;
    return CKrVariableBody<N, T>::get(variable, database);
}

// Counterpart of read for setters: false means the body refused the value. The name is passed
// along because it is the one the editor events carry, as in "will ACTDB". Each call uses a new
// variable object, so a setter that compares with its old value needs another way in.
template <int N, class T>
bool write(const T& value, const char* name)
{
    OdStaticRxObject<CKrVariable<N, T>> variable;
    return CKrVariableBody<N, T>::set(variable, value, nullptr, CKrString(QString::fromLatin1(name)), true);
}

// Stands in for the display: it draws nothing and counts the requests to update and rebuild. The
// numbers in viewports are the ones it acknowledges, which decides whether CVPORT accepts a value.
struct Device : CKrDisplayDeviceBase
{
    QList<OdInt16> viewports;
    int updates = 0, rebuilds = 0;
    bool isViewportNumberAdded(OdInt16 number) const override { return viewports.contains(number); }
    void Update() override { ++updates; }
    void Rebuild() override { ++rebuilds; }
    void Regenerate(const OdDbObjectId&) override {}
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return OdDbObjectId(); }
    void RenderToImage(QImage& image) override { image.fill(Qt::transparent); }
    OdUInt32 GetBackgroundColor() const override { return 0xFF102030; }
};

// A main frame that keeps its status bar toggles.
struct Frame : CKrMainFrameStub
{
    // A name that was not set reads as unchecked, just like one set to false. Tests that ask
    // whether a toggle was touched at all therefore use contains and not value.
    QMap<QString, bool> toggles;
    void SetStatusBarToggle(const QString& name, bool checked) override { toggles[name] = checked; }
    bool IsStatusBarToggleChecked(const QString& name) const override { return toggles.value(name); }
};

// Does nothing when executed. The test registers it so that DOCLINE is a known command, then
// pushes the command tokens by hand.
class Command : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString("DOCTEST"); }
    const OdString globalName() const override { return OdString("DOCLINE"); }
    void execute(OdEdCommandContext*) override {}
};
} // namespace

TEST_CASE("ACTDB reads the active document's number and switches documents" * kKrRunnerOnly)
{
    DocumentsFixture f;
    // With no document open the number reads -1, and a write is refused before either of the two
    // editor events goes out.
    CHECK(read<4449, OdInt16>() == -1);
    CHECK_FALSE(write<4449, OdInt16>(1, "ACTDB"));
    CHECK(f.log.events.isEmpty());

    CKrDocumentImpl* first = f.newDocument();
    CKrDocumentImpl* second = f.newDocument();
    // Numbers start at 0, and a new document becomes the active one, so ACTDB reads 1 after the
    // second.
    CHECK(first->GetDocumentId() == 0);
    CHECK(second->GetDocumentId() == 1);
    CHECK(read<4449, OdInt16>() == 1);
    // Emptied so that the lists compared below hold the events of the switch alone.
    f.log.events.clear();
    f.log.databases.clear();
    REQUIRE(write<4449, OdInt16>(0, "ACTDB"));
    CHECK(f.manager->GetActiveDocument() == first);
    CHECK(f.log.events == QStringList({"will ACTDB", "changed ACTDB"}));
    // The first event already names the drawing being switched to, not the one being left.
    CHECK(f.log.databases.value(0) == first->GetDatabase().get());
    CHECK(read<4449, OdInt16>() == 0);
    // No open document has number 9: the write fails and the active document stays.
    CHECK_FALSE(write<4449, OdInt16>(9, "ACTDB"));
    CHECK(f.manager->GetActiveDocument() == first);
    // A closed document's number is taken by the next new one.
    f.manager->CloseDocument(first);
    // The second document still holds 1, so the freed 0 is given out again. A number identifies a
    // document only while that document is open.
    CHECK(f.newDocument()->GetDocumentId() == 0);
}

TEST_CASE("the host services refuse ACTDB and REFEDITNAME with no drawing open, naming the variable" * kKrRunnerOnly)
{
    DocumentsFixture f;
    OdSmartPtr<CKrHostAppServicesImpl> host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    CHECK(host->getACTDB() == -1);
    CHECK(host->getREFEDITNAME() == "");
    // Runs a setter and returns the variable name carried by its exception, or a null string if
    // the setter returns normally. Any other exception type passes through and fails the test.
    const auto refusedName = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const OdError_InvalidSysvarValue& e) {
            return QString(e.name());
        }
        return QString();
    };
    CHECK(refusedName([&] { host->setACTDB(1); }) == "ACTDB");
    CHECK(refusedName([&] { host->setREFEDITNAME(OdString("door")); }) == "REFEDITNAME");
    // A refusal must come before the "will" event; otherwise listeners would hear of a change that
    // does not follow.
    CHECK(f.log.events.isEmpty());
    CKrDocumentImpl* document = f.newDocument();
    CHECK(host->getACTDB() == document->GetDocumentId());
    host->setACTDB(document->GetDocumentId()); // the active one again: told all the same
    CHECK(f.log.events == QStringList({"will ACTDB", "changed ACTDB"}));
    host.release();
}

TEST_CASE("LASTPROMPT tells the editor only when its text changes" * kKrRunnerOnly)
{
    DocumentsFixture f;
    // One variable object serves both calls, because the setter compares the new text with the old
    // one in m_value. The write helper makes a fresh object each time and so could not show that
    // an equal text is quiet.
    OdStaticRxObject<CKrVariable<4459, OdString>> variable;
    const auto set = [&](const char* text) {
        return CKrVariableBody<4459, OdString>::set(variable, OdString(text), nullptr, CKrString("LASTPROMPT"), true);
    };
    REQUIRE(set("Command:"));
    CHECK(variable.m_value == "Command:");
    CHECK(f.log.events == QStringList({"will LASTPROMPT", "changed LASTPROMPT"}));
    CHECK(f.log.databases.value(0) == nullptr); // no drawing open
    REQUIRE(set("Command:"));
    // The second write still succeeds; it merely adds no events to the two already there.
    CHECK(f.log.events.size() == 2);
}

TEST_CASE("REFEDITNAME and BEDITNAME name the active drawing's in-place edits and lock its innermost one" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CHECK(read<4473, OdString>() == "");
    CHECK_FALSE(write<4473, OdString>(OdString("door"), "REFEDITNAME"));
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabaseHistory* history = f.drawing(document)->GetDatabaseHistory();
    REQUIRE(history);
    // These replace the stacks the history made for itself. The test deletes the replaced ones but
    // not these two, which are handed over with SetHistory.
    auto* refEdit = new CKrRefEditHistoryBase;
    auto* blockEdit = new CKrRefEditHistoryBase;
    // The stacks the history made go to whoever replaces them.
    const std::unique_ptr<CKrHistoryStack> madeRefEdit(history->GetHistory(CKrString("REFEDIT")));
    // Fetched before SetHistory, since afterwards the same name would give the new stack and the
    // pointer would own the wrong object.
    const std::unique_ptr<CKrHistoryStack> madeBlockEdit(history->GetHistory(CKrString("BEDIT")));
    history->SetHistory(CKrString("REFEDIT"), refEdit);
    history->SetHistory(CKrString("BEDIT"), blockEdit);
    CKrRefEditSettings outer, inner;
    // The last one pushed is the innermost edit, so inner is the one expected to be locked below.
    refEdit->PushEdit(&outer);
    refEdit->PushEdit(&inner);

    // Through the kernel's face the document answers whether a reference is
    // edited in place (the command parser refuses some commands then).
    const CKrDocument* face = document;
    CHECK_FALSE(face->IsInReferenceEditing());
    REQUIRE(write<4473, OdString>(OdString("door"), "REFEDITNAME"));
    CHECK(read<4473, OdString>() == "door");
    CHECK(face->IsInReferenceEditing());
    CHECK(inner.IsXRefLocked());
    CHECK_FALSE(outer.IsXRefLocked());
    // An empty name ends the state that naming began: the reference is no longer edited and the
    // inner edit is unlocked.
    REQUIRE(write<4473, OdString>(OdString(), "REFEDITNAME"));
    CHECK_FALSE(face->IsInReferenceEditing());
    CHECK_FALSE(inner.IsXRefLocked());
    // Without custom-block utilities BEDITNAME goes to the "REFEDIT" history.
    REQUIRE(write<4474, OdString>(OdString("chair"), "BEDITNAME"));
    CHECK(refEdit->GetBlockEditName() == "chair");
    CHECK(blockEdit->GetBlockEditName() == "");
    CHECK(read<4474, OdString>() == "chair");
    // The stack holds pointers to outer and inner. Both are destroyed before the fixture closes
    // the document, so they have to come off first.
    refEdit->Pop();
    refEdit->Pop();
}

TEST_CASE("CMDACTIVE, CMDNAMES and PREVCMD report the drawing's document" * kKrRunnerOnly)
{
    DocumentsFixture f;
    OdSmartPtr<Command> command = OdRxObjectImpl<Command>::createObject();
    // Registered for this test only and removed at its end, since the command stack is shared by
    // the whole program.
    odedRegCmds()->addCommand(command.get());
    CKrDocumentImpl* document = f.newDocument();
    OdDbDatabase* database = document->GetDatabase().get();
    CKrCommandContext* context = document->GetCommandContext();
    REQUIRE(context);

    bool modal = true;
    // The query refers to the local modal, so it has to be reset before this test ends.
    KrSetModalDialogQuery([&] { return modal; });
    // No document for a drawing: 0 even with a modal dialog open.
    const OdRxObjectPtr orphan = OdDbDatabase::desc()->create();
    CHECK(read<4135, OdInt16>(OdDbDatabase::cast(orphan.get())) == 0);
    CHECK(read<4135, OdInt16>(database) == 8);
    modal = false;
    CHECK(read<4135, OdInt16>(database) == 0);

    // The plain command gives bit 1 and the transparent one, marked by its apostrophe, bit 2:
    // together 3.
    context->PushToken(CKrCommandToken(CKrString("DOCLINE")));
    context->PushToken(CKrCommandToken(CKrString("'DOCLINE")));
    CHECK(read<4135, OdInt16>(database) == 3);
    CHECK(read<4136, OdString>(database) != "");
    context->PopToken();
    context->PopToken();
    // Only LISP-registered commands: no bit 1.
    CKrCommandToken lisp(CKrString("DOCLINE"));
    lisp.SetLISPRegisteredCommand(true);
    context->PushToken(lisp);
    // Masked, because the check concerns bit 1 alone and says nothing about the other bits.
    CHECK((read<4135, OdInt16>(database) & 1) == 0);
    context->PopToken();
    KrSetModalDialogQuery(nullptr);

    // Bits 32 and 64 come from the active execution context: LISP counts
    // only in a context of type 1, the add-in engine while it is active.
    struct Engine : CKrARXEngine
    {
        // Can be switched off while the engine stays installed, so the second run below tests its
        // activity and not its presence.
        bool active = true;
        bool IsActive() const override { return active; }
    } engine;
    // An execution context whose work is a callback. It is the active context while Start runs it,
    // so anything that depends on the active context has to be sampled inside Execute.
    struct Context : CKrExecutionContext
    {
        std::function<void()> during;
        int kind = 1;
        CKrExpressionParser* GetExpressionParser() override { return nullptr; }
        OdResBufPtr Execute() override
        {
            during();
            return OdResBufPtr();
        }
        int GetKind() const override { return kind; }
        void SetKind(int k) override { kind = k; }
        void GetNextExpression(CKrCommandExpression&) override {}
    } running;
    context->PushToken(CKrCommandToken(CKrString("DOCLINE")));
    context->SetLISPActive(true);
    SetKrARXEngine(&engine);
    int seen = -1;
    // The value is stored and checked after Start, because once Start returns the context is no
    // longer active and the bits are gone.
    running.during = [&] { seen = read<4135, OdInt16>(database); };
    running.Start();
    // The DOCLINE token gives 1, LISP in a context of kind 1 gives 32 and the active engine gives
    // 64, so 97 is expected.
    CHECK(seen == (1 | 32 | 64));
    // LISP stays flagged as active on the command context, yet a context of kind 2 does not count
    // it. With the engine off too, only the token's bit is left.
    running.kind = 2;
    engine.active = false;
    running.Start();
    CHECK(seen == 1);
    CHECK(read<4135, OdInt16>(database) == 1); // no active context
    // The engine is a local, so the global pointer to it must be cleared before the test ends.
    SetKrARXEngine(nullptr);
    context->SetLISPActive(false);
    context->PopToken();

    // PREVCMD: the newest recent command, read as often as asked.
    CHECK(read<4145, OdString>(database) == "");
    // Stored in lower case and read back in upper case. The second read gives the same answer, so
    // reading does not use the entry up.
    document->GetCommandsHistory()->AddCommand(CKrCommandToken(CKrString("docline")));
    CHECK(read<4145, OdString>(database) == "DOCLINE");
    CHECK(read<4145, OdString>(database) == "DOCLINE");
    odedRegCmds()->removeCmd(command.get());
}

TEST_CASE("DIASTAT 0 lets go of the held object every time; CVPORT asks the display device" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    CKrCommandContext* context = document->GetCommandContext();
    // In the second round DIASTAT has already been set to 0. Releasing the object again shows that
    // the setter acts on each write, not just on a change of value.
    for (int round = 0; round < 2; ++round) {
        context->SetHeldObject(OdRxObjectImpl<OdRxObject>::createObject());
        REQUIRE(db->setDIASTAT(0));
        CHECK_FALSE(context->GetHeldObjectFlag());
        CHECK(context->GetHeldObject().isNull());
    }
    context->SetHeldObject(OdRxObjectImpl<OdRxObject>::createObject());
    REQUIRE(db->setDIASTAT(1));
    CHECK(context->GetHeldObjectFlag());

    Device device;
    device.viewports << 2;
    document->SetDevice(&device);
    // The device knows viewport 2 alone, yet 5 is accepted here because the device is not
    // consulted in the model layout.
    CHECK(db->setCVPORT(5)); // model layout active: no question
    // TILEMODE 0 leaves the model layout, and from here on a number must be known to the device.
    db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    CHECK(db->setCVPORT(2));
    try {
        db->setCVPORT(7);
        // FAIL throws doctest's own exception, which the handler for OdError does not catch, so a
        // wrongly accepted number cannot slip by.
        FAIL("an unknown viewport number was taken");
    } catch (const OdError& e) {
        CHECK(e.code() == eInvalidInput);
    }
    // The refused 7 left the value set before it in place.
    CHECK(db->getCVPORT() == 2);
    // The device is a local while the document outlives it until the fixture closes it, so the
    // document must let go of the pointer here.
    document->SetDevice(nullptr);
}

TEST_CASE("header changes mark DBMOD and drive the display and the command line" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    Device device;
    document->SetDevice(&device);
    CHECK(db->getDBMOD() == 0);
    // The change is reported by calling the document directly. It sets DBMOD's bit 4 for a changed
    // variable but asks the device for no update.
    document->OnHeaderSysVarChanged(db, OdString("cvport"));
    CHECK(db->getDBMOD() == 4);
    CHECK(device.updates == 0);
    // REGENMODE chooses what a scale change does: at 0 the rebuild is announced as queued and the
    // device is left alone, at 1 it is carried out at once.
    db->setHeaderVar(OdString("REGENMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    document->OnHeaderSysVarChanged(db, OdString("LTSCALE"));
    CHECK(f.output == QStringList({"\nRebuild queued."}));
    CHECK(device.rebuilds == 0);
    db->setHeaderVar(OdString("REGENMODE"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    document->OnHeaderSysVarChanged(db, OdString("LTSCALE"));
    CHECK(f.output.last() == "\nRebuilding model.");
    CHECK(device.rebuilds == 1);
    // A variable set through the drawing reaches the document as well.
    REQUIRE(db->setCIRCLERAD(2.0));
    CHECK(db->getDBMOD() == 4);
    // GRIDMODE and SNAPMODE set their toggles and end there.
    Frame frame;
    // Installed for these three writes only and taken out again below, because the frame is a
    // local.
    f.frame = &frame;
    REQUIRE(db->setGRIDMODE(true));
    CHECK(frame.toggles.value("GRID"));
    REQUIRE(db->setSNAPMODE(true));
    CHECK(frame.toggles.value("SNAP"));
    REQUIRE(db->setGRIDMODE(false));
    CHECK_FALSE(frame.toggles.value("GRID"));
    f.frame = nullptr;
    // A header value that the kit keeps reaches the document too.
    f.output.clear();
    // REGENMODE is still 1 from above, so exactly one rebuild message is expected after the output
    // was emptied.
    db->setHeaderVar(OdString("LTSCALE"), OdResBuf::newRb(kRtReal, 2.0).get());
    CHECK(f.output == QStringList({"\nRebuilding model."}));
    // The lineweight display scale is the host services': its change
    // rebuilds the display without marking the drawing.
    REQUIRE(db->setDBMOD(0));
    // The scale changes above have already raised the counter, so the checks compare with its
    // present value.
    const int rebuilds = device.rebuilds;
    f.editor->fire_sysVarChanged(db, OdString("LWDISPSCALE"));
    CHECK(device.rebuilds == rebuilds + 1);
    f.editor->fire_sysVarChanged(nullptr, OdString("LWDISPSCALE")); // the active document's
    CHECK(device.rebuilds == rebuilds + 2);
    CHECK(db->getDBMOD() == 0);
    // Erasing and bringing back set bit 1 alike.
    REQUIRE(db->setDBMOD(0));
    // False reports an object brought back instead of erased, and DBMOD was just reset, so bit 1
    // can come from this call alone.
    document->OnObjectErased(nullptr, false);
    CHECK(db->getDBMOD() == 1);
    // TILEMODE brings the viewport toolbar's items in line with the space;
    // other variables do not.
    struct ViewportUI : CKrUIStub
    {
        int updates = 0;
        void UpdateToolBarViewportItems() override { ++updates; }
    } ui;
    f.ui = &ui;
    document->OnHeaderSysVarChanged(db, OdString("LTSCALE"));
    CHECK(ui.updates == 0);
    // Set through the drawing, not by a direct call to the document, so this also covers the way
    // the change reaches it. One write must give one toolbar update.
    db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    CHECK(ui.updates == 1);
    f.ui = nullptr;
    document->SetDevice(nullptr);
}

TEST_CASE("an erased entity leaves the pickfirst set and marks DBMOD; bringing it back adds nothing" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    OdDbObjectId ids[2];
    // The smart pointers of each turn go at its end, which closes the line and the model space
    // before the next turn opens the space for writing again.
    for (OdDbObjectId& id : ids) {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setEndPoint(OdGePoint3d(10, 0, 0));
        OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
        id = OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
    }
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    REQUIRE(pickfirst->Append(ids[0]));
    REQUIRE(pickfirst->Append(ids[1]));
    // Adding the lines has marked the drawing. Without this reset the bit tested after the erase
    // would prove nothing.
    REQUIRE(db->setDBMOD(0));

    // The entity stays open through both checks, so the set must drop it on the erase itself and
    // not when the object is closed.
    OdDbObjectPtr erased = ids[0].openObject(OdDb::kForWrite);
    REQUIRE(erased->erase() == eOk);
    CHECK_FALSE(pickfirst->Contains(ids[0]));
    CHECK(pickfirst->Contains(ids[1]));
    CHECK((db->getDBMOD() & 1) == 1);

    // Bringing the entity back does not restore its old selection: the set holds the second line
    // alone.
    REQUIRE(erased->erase(false) == eOk);
    CHECK_FALSE(pickfirst->Contains(ids[0]));
    CHECK(pickfirst->Contains(ids[1]));
}

TEST_CASE("thumbnails: which layouts, what size and what background")
{
    // The side is 256 times the scale with the fraction cut off: 1.25 gives 320, and 1.999 gives
    // 511.744 and so 511.
    CHECK(KrThumbnailSide(1.0) == 256);
    CHECK(KrThumbnailSide(1.25) == 320);
    CHECK(KrThumbnailSide(1.999) == 511);
    // For 8 the answer is no whatever the flag says, while for 12 the flag decides.
    CHECK_FALSE(KrThumbnailWanted(8, true));
    CHECK_FALSE(KrThumbnailWanted(8, false));
    CHECK_FALSE(KrThumbnailWanted(12, true));
    CHECK(KrThumbnailWanted(12, false));
    CHECK(KrThumbnailWanted(1, true));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The image is fully transparent beforehand, so the pixel shows the background alone. The
    // lowest byte, 0x11, is red and 0x33 is blue; qRgb also demands an opaque result.
    KrComposeThumbnail(image, 0x00332211); // 0x00BBGGRR
    CHECK(image.pixel(1, 1) == qRgb(0x11, 0x22, 0x33));
}

TEST_CASE("more than 100 annotation scales are offered a reset" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    REQUIRE(db->setNUDGEFACTOR(2)); // gives the drawing its named-objects dictionary
    OdDbObjectPtr root = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdSmartPtr<OdDbDictionary> list = OdRxObjectImpl<OdDbDictionary>::createObject();
    // The id is kept so that fill can open the list afresh each time; the root dictionary is
    // released right after, so it does not stay open for writing.
    const OdDbObjectId listId = OdDbDictionary::cast(root.get())->setAt(OdString("ACAD_SCALELIST"), list.get());
    root.release();
    const auto fill = [&](int count) {
        OdDbObjectPtr object = listId.openObject(OdDb::kForWrite);
        auto* scales = OdDbDictionary::cast(object.get());
        // Starts at the present number of entries and so only tops the list up: from 100 to 101 it
        // adds A100 alone. The entries are mere placeholders, as the check goes by their count.
        for (int i = int(scales->numEntries()); i < count; ++i)
            scales->setAt(OdString(QStringLiteral("A%1").arg(i)), OdRxObjectImpl<OdDbDictionaryVar>::createObject().get());
    };
    int asked = 0;
    bool answer = false;
    // The question belongs to the class, not to one document, and this one refers to locals. It
    // has to be taken back before the test ends.
    CKrDocumentImpl::SetAnnotationScaleQuestion([&] {
        ++asked;
        return answer;
    });
    fill(100);
    CHECK_FALSE(document->CheckAnnotationScales());
    CHECK(asked == 0);
    // 100 is still within the limit and raises no question; 101 is the first count that does.
    // Answering no leaves all 101 in place.
    fill(101);
    CHECK_FALSE(document->CheckAnnotationScales());
    CHECK(asked == 1);
    CHECK(KrAnnotationScaleCount(db) == 101);
    answer = true;
    CHECK(document->CheckAnnotationScales());
    CHECK(KrAnnotationScaleCount(db) == 1);
    // The reset left one entry, so this adds A1 to A100 to pass the limit again.
    fill(101);
    CKrDebugSettings::Set(CKrString("ENABLE_SCALE_RESET"), CKrString("1"));
    CHECK(document->CheckAnnotationScales());
    // Still 2, one question answered no and one yes: with the setting on, the reset happens
    // without asking.
    CHECK(asked == 2);
    CKrDebugSettings::Unset(CKrString("ENABLE_SCALE_RESET"));
    CKrDocumentImpl::SetAnnotationScaleQuestion(nullptr);
}

namespace {
// An entity of the drawing's model space (a line from the origin to x 10).
OdDbObjectId addLine(OdDbDatabase* db, const OdGePoint3d& end = OdGePoint3d(10, 0, 0))
{
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setEndPoint(end);
    // The space and the line are closed when their pointers go out of scope on return, so a caller
    // can open the returned id straight away.
    OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
    return OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
}

// A record of the table, added with its name.
template <class Record>
OdDbObjectId addRecord(const OdDbObjectId& tableId, const char* name)
{
    OdSmartPtr<Record> record = OdRxObjectImpl<Record>::createObject();
    // The name comes before the add, because a symbol table files its records by name.
    record->setName(OdString(name));
    OdDbObjectPtr table = tableId.openObject(OdDb::kForWrite);
    return OdDbSymbolTable::cast(table.get())->add(record.get());
}
} // namespace

TEST_CASE("changes made through the kit count: added entities, grip edits and drops mark DBMOD, so closing asks; "
          "a viewport sets bit 8; reading and writes of erased objects count nothing" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    REQUIRE(db->getDBMOD() == 0);
    const OdDbObjectId line = addLine(db);
    CHECK((db->getDBMOD() & 1) == 1);

    OdDbObjectId viewport;
    {
        // The inner scope closes the viewport and the paper space before the steps below open
        // them.
        auto made = OdRxObjectImpl<OdDbViewport>::createObject();
        OdDbObjectPtr paper = db->getPaperSpaceId().openObject(OdDb::kForWrite);
        viewport = OdDbBlockTableRecord::cast(paper.get())->appendEntity(made.get());
    }
    // Made and erased ahead of the steps, so that its own marks on DBMOD are wiped by the reset
    // before each step.
    OdDbObjectId erased = addLine(db, OdGePoint3d(0, 5, 0));
    OdDbObjectPtr(erased.openObject(OdDb::kForWrite))->erase();

    struct Step
    {
        // Printed with a failed check through CAPTURE, which tells the steps apart since they all
        // share one check.
        const char* what;
        std::function<void()> change;
        int dbmod;
    };
    // The steps run in this order on one drawing. The expected values are whole DBMOD values, not
    // masks, so an extra bit fails the step as well.
    const Step steps[] = {
        {"an entity added", [&] { addLine(db, OdGePoint3d(3, 3, 0)); }, 1},
        {"a grip edit",
         [&] {
             OdDbObjectPtr object = line.openObject(OdDb::kForWrite);
             // The point (10,0,0) is the end of the line made by addLine, and the grip there is
             // moved by (0,2,0).
             REQUIRE(KrCurvesHelper::MoveGripPoint(OdDbEntity::cast(object.get()), OdGePoint3d(10, 0, 0),
                                                   OdGeVector3d(0, 2, 0), 1e-6));
         },
         1},
        {"the copies of a drop",
         [&] {
             // The copies go into the same space, shifted by 20 in x; a result of 0 is the success
             // expected here.
             OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
             OdArray<OdDbObjectId> ids;
             ids.append(line);
             REQUIRE(odDbCopyEntities(ids, OdDbBlockTableRecord::cast(model.get()), OdGeVector3d(20, 0, 0)) == 0);
         },
         1},
        {"a viewport changed", [&] { OdDbViewport::cast(viewport.openObject(OdDb::kForWrite).get())->setWidth(4.0); },
         1 | 8},
        {"entities only read",
         [&] {
             OdDbObjectPtr a = line.openObject(OdDb::kForRead);
             // Opened for writing but not changed. The mark has to follow a real write, not the
             // way the object was opened.
             OdDbObjectPtr b = viewport.openObject(OdDb::kForWrite);
         },
         0},
        {"an erased entity written",
         [&] { OdDbLine::cast(erased.openObject(OdDb::kForWrite, true).get())->setThickness(2.0); }, 0},
        // (The picture of a layout made after a save is no change.)
        {"a layout's thumbnail stored", [&] { REQUIRE(document->UpdateLayoutThumbnail(db->currentLayoutId())); }, 0},
    };
    // Attached after the drawing is set up, ahead of the thumbnail step, which needs a device to
    // render the picture.
    Device device;
    document->SetDevice(&device);
    db->setSysVar(OdString("UPDATETHUMBNAIL"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    for (const Step& step : steps) {
        CAPTURE(step.what);
        // Each step starts from 0, so the value checked is its own effect and not what an earlier
        // step left behind.
        REQUIRE(db->setDBMOD(0));
        step.change();
        CHECK(db->getDBMOD() == step.dbmod);
    }
    document->SetDevice(nullptr);
}

TEST_CASE("a changed member of the pickfirst set is shown anew: a grip the entity no longer has goes, a layer's "
          "change reaches the set, leaving the layout empties it" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    const OdDbObjectId moved = addLine(db);
    const OdDbObjectId kept = addLine(db, OdGePoint3d(0, 10, 0));
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    REQUIRE(pickfirst->Append(moved));
    REQUIRE(pickfirst->Append(kept));
    CKrInputPointManagerImpl* points = document->GetInputPointManagerImpl();
    OdDbObjectId entity;
    OdGePoint3d at;

    // The grip the cursor is on stays while its entity keeps that grip ...
    points->SetGripPoint(moved, OdGePoint3d(0, 0, 0));
    // The grip is at the line's start, which this leaves alone: only the end goes from x 10 to x
    // 12. The temporary pointer closes the entity at the end of the statement, so the check sees a
    // finished change.
    OdDbLine::cast(moved.openObject(OdDb::kForWrite).get())->setEndPoint(OdGePoint3d(12, 0, 0));
    CHECK(points->GetGripPoint(entity, at));
    // ... and goes when the change took it away.
    OdDbLine::cast(moved.openObject(OdDb::kForWrite).get())->setStartPoint(OdGePoint3d(1, 1, 0));
    // The line now runs from (1,1,0) to (12,0,0) and has no grip left at the origin.
    CHECK_FALSE(points->GetGripPoint(entity, at));
    // A change of an entity outside the set leaves the grip of a member.
    points->SetGripPoint(kept, OdGePoint3d(0, 0, 0));
    // This line starts at the origin too, so its change takes away a grip at the very same point.
    // The stored grip must still survive, because it belongs to another entity.
    const OdDbObjectId other = addLine(db, OdGePoint3d(5, 5, 0));
    OdDbLine::cast(other.openObject(OdDb::kForWrite).get())->setStartPoint(OdGePoint3d(9, 9, 0));
    CHECK(points->GetGripPoint(entity, at));
    CHECK(entity == kept);

    // The highlight is drawn from the entities as they are now: a change
    // of a member, or of the layer of one, makes the view's picture old.
    OdGsView* view = document->GetActiveView();
    if (!view) {
        MESSAGE("the document shows no view in this run: the highlight checks are skipped");
    } else {
        const OdDbObjectId layer = addRecord<OdDbLayerTableRecord>(db->getLayerTableId(), "Walls");
        OdDbEntity::cast(kept.openObject(OdDb::kForWrite).get())->setLayer(layer);
        const OdDbObjectId empty = addRecord<OdDbLayerTableRecord>(db->getLayerTableId(), "Empty");
        // The preparations above may have made the picture old already, so it is declared valid
        // right before the change under test.
        view->setValid(true);
        // No member of the set lies on this layer, so switching it off must leave the picture
        // valid.
        OdDbLayerTableRecord::cast(empty.openObject(OdDb::kForWrite).get())->setIsOff(true);
        CHECK(view->isValid());
        OdDbLayerTableRecord::cast(layer.openObject(OdDb::kForWrite).get())->setIsOff(true);
        CHECK_FALSE(view->isValid());
        // Set again, since the layer change has just made it old and the next check would pass
        // without any effect of its own.
        view->setValid(true);
        OdDbLine::cast(kept.openObject(OdDb::kForWrite).get())->setThickness(1.0);
        CHECK_FALSE(view->isValid());
    }

    // The layout being left takes the pickfirst set with it.
    document->OnLayoutDeactivated(db->currentLayoutId());
    CHECK(pickfirst->GetCount() == 0);
}

TEST_CASE("DIMSTYLE copies the current style's values into the drawing's dimension variables" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    const OdDbObjectId notes = addRecord<OdDbTextStyleTableRecord>(db->getTextStyleTableId(), "Notes");
    const OdDbObjectId dot = addRecord<OdDbBlockTableRecord>(db->getBlockTableId(), "_DOT");
    const OdDbObjectId big = addRecord<OdDbDimStyleTableRecord>(db->getDimStyleTableId(), "Big");
    {
        OdDbObjectPtr style = big.openObject(OdDb::kForWrite);
        // The style's values are put in as raw pairs of a group code and its text, the form in
        // which a style keeps what it read from a file.
        OdDbDxfKept& kept = style->dxfKeptForWrite();
        // Adds to both lists together, so that each kept value has its own anchor; the two must
        // not differ in length.
        const auto put = [&kept](int code, const std::string& text) {
            kept.residue.append(code, text);
            kept.anchors.push_back({OdDbDxfKept::kAtEnd, OdDbDxfKept::kEndOfSubclass});
        };
        put(41, "5.0");                                               // DIMASZ
        put(271, "1");                                                // DIMDEC
        put(3, "<> mm");                                              // DIMPOST
        // References are stored as handles in text form. The copy has to turn a handle back into
        // the record's name, so DIMTXSTY reads "Notes" below.
        put(340, notes.getHandle().ascii().toStdString());           // DIMTXSTY
        put(342, dot.getHandle().ascii().toStdString());             // DIMBLK
        put(343, "FFFF0");                                            // DIMBLK1: no such record
        put(140, "-3");                                               // DIMTXT: refused
        put(371, "25");                                               // DIMLWD
    }
    // Reads a variable through the drawing's table of header variables; an unknown name stops the
    // test instead of giving a null row.
    const auto value = [db](const char* name) {
        const OdDbHeaderVariable* row = odDbHeaderVariable(OdString(name));
        REQUIRE(row);
        return odDbHeaderVariableValue(*db, *row);
    };
    // These three are set away from what the checks could meet by chance: DIMSCALE must fall back
    // from 3 to 1, while DIMBLK1 and DIMTFILLCLR must keep the values given here.
    db->setHeaderVar(OdString("DIMSCALE"), OdResBuf::newRb(kRtReal, 3.0).get());
    db->setHeaderVar(OdString("DIMBLK1"), OdResBuf::newRb(kRtString, OdString("_OPEN")).get());
    db->setHeaderVar(OdString("DIMTFILLCLR"), OdResBuf::newRb(kRtShort, OdInt16(5)).get());
    // Read and not assumed, so the later check holds whatever height the drawing starts with.
    const double textHeight = value("DIMTXT")->getDouble();

    // Naming the current style is what sets off the copy; nothing else is called before the
    // checks.
    db->setHeaderVar(OdString("DIMSTYLE"), OdResBuf::newRb(2, OdString("Big")).get());
    CHECK(value("DIMASZ")->getDouble() == 5.0);
    CHECK(value("DIMDEC")->getInt16() == 1);
    CHECK(value("DIMPOST")->getString() == "<> mm");
    CHECK(value("DIMTXSTY")->getString() == "Notes");
    CHECK(value("DIMBLK")->getString() == "_DOT");
    CHECK(value("DIMLWD")->getInt16() == 25);
    // What the style does not carry takes the drawing's default; what it
    // names that the drawing lacks and what the variable refuses stay.
    CHECK(value("DIMSCALE")->getDouble() == 1.0);
    CHECK(value("DIMBLK1")->getString() == "_OPEN");
    CHECK(value("DIMTXT")->getDouble() == textHeight);
    // The style carries no value for this one either, yet it keeps its 5 and does not go back to a
    // default.
    CHECK(value("DIMTFILLCLR")->getInt16() == 5);
    // The same through the free function: the variables written.
    CHECK(KrCopyDimStyleToHeader(db, OdDbDimStyleTableRecord::cast(big.openObject().get())) > 60);
}

namespace {
// A script that asks the document for a string and, while that request is
// open, runs the probe before it answers.
class ProbingScript : public CKrExecutionContext
{
public:
    // The document pointer is borrowed and must outlive the script. The probe is kept for the
    // moment the request asks for input.
    ProbingScript(CKrDocument* document, std::function<void()> probe)
        : m_document(document), m_probe(std::move(probe))
    {
    }
    CKrExpressionParser* GetExpressionParser() override { return nullptr; }
    int GetKind() const override { return 0; }
    void SetKind(int) override {}
    OdResBufPtr Execute() override
    {
        CKrString text;
        // The request takes its input from the running context, so this call comes back into
        // GetNextExpression of the same object. Only in there is the request open, which is why
        // the probe runs there.
        result = m_document->GetUserIO()->GetString(false, CKrString(QStringLiteral("Name: ")), CKrString(), &text);
        return OdResBuf::newRb(kRtNone);
    }
    void GetNextExpression(CKrCommandExpression& out) override
    {
        // Emptied first, so that any call after the answer hands back no input.
        out.ClearBuffer();
        if (m_answered)
            return;
        // Set before the probe runs: if the probe led to another request for input, it would not
        // be started a second time.
        m_answered = true;
        m_probe();
        out.SetBuffer(OdResBuf::newRb(5005, OdString("done")));
    }
    int result = 0;

private:
    CKrDocument* m_document;
    std::function<void()> m_probe;
    bool m_answered = false;
};
} // namespace

TEST_CASE("a change of the working frame clears the open requests' frame flag; a layout switch the innermost "
          "one's; CVPORT tells the quiescent listeners again while no command runs" * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    CKrUserIO* io = document->GetUserIO();
    REQUIRE(io);
    CHECK(io->GetInnermostRequest() == nullptr);

    struct Case
    {
        const char* name;
        bool clears;
    };
    // The names are matched exactly as written: UCSNAME clears the flag while ucsname does not.
    const Case cases[] = {{"UCSNAME", true}, {"ELEVATION", true}, {"SNAPISOPAIR", true}, {"CVPORT", true},
                          {"ucsname", false}, {"LTSCALE", false}, {"UCSORG", false}};
    // Failures are gathered by name and checked after the script has ended, so one message lists
    // all the cases that went wrong.
    QStringList wrong;
    bool switchCleared = false;
    ProbingScript script(document, [&] {
        CKrInputContext* innermost = io->GetInnermostRequest();
        REQUIRE(innermost);
        for (const Case& c : cases) {
            // Raised before each case; left cleared by the one before, it would make the next look
            // as if it had cleared it.
            innermost->frameCurrent = true;
            document->OnHeaderSysVarChanged(db, OdString(c.name));
            // Equal values are the failure. For UCSNAME, clears is true and the flag should now be
            // false, so they differ; for LTSCALE it is the other way round.
            if (innermost->frameCurrent == c.clears)
                wrong << c.name;
        }
        // Raised once more, because the last cases may have left it in either state, and the
        // switch must be what clears it.
        innermost->frameCurrent = true;
        f.host->layoutManager()->fireLayoutSwitched(OdString("Model"), db->currentLayoutId());
        switchCleared = !innermost->frameCurrent;
    });
    script.Start();
    CHECK(script.result == 5100);
    CHECK(wrong.isEmpty());
    CHECK(switchCleared);

    // Without a request nothing is cleared, and nothing fails.
    document->OnHeaderSysVarChanged(db, OdString("UCSNAME"));

    struct Quiescence : CKrInputContextReactor
    {
        QStringList events;
        void beginQuiescentState(CKrDocument*) override { events << "begin"; }
        void endQuiescentState(CKrDocument*) override { events << "end"; }
    } listener;
    io->AddInputContextReactor(&listener);
    document->OnHeaderSysVarChanged(db, OdString("CVPORT"));
    // The listeners are told of an end followed by a new beginning, so those that prepare things
    // at the start of quiescence do it again for the new viewport.
    CHECK(listener.events == QStringList({"end", "begin"}));
    // While a command runs the document is not quiescent: nothing is said.
    listener.events.clear();
    // The token on the stack is what counts as a running command; it is popped before the check so
    // that the document is left quiescent.
    document->GetCommandContext()->PushToken(CKrCommandToken(CKrString("DOCLINE")));
    document->OnHeaderSysVarChanged(db, OdString("CVPORT"));
    document->GetCommandContext()->PopToken();
    CHECK(listener.events.isEmpty());
    // The listener is a local, so it must be taken off before the test ends.
    io->RemoveInputContextReactor(&listener);
}

TEST_CASE("the status bar is shown anew when a viewport changes and when the custom block being edited changes"
          * kKrRunnerOnly)
{
    DocumentsFixture f;
    CKrDocumentImpl* document = f.newDocument();
    CKrDatabase* db = f.drawing(document);
    const OdDbObjectId edited = addRecord<OdDbBlockTableRecord>(db->getBlockTableId(), "Door");
    const OdDbObjectId other = addRecord<OdDbBlockTableRecord>(db->getBlockTableId(), "Window");
    OdDbObjectId viewport;
    {
        auto made = OdRxObjectImpl<OdDbViewport>::createObject();
        OdDbObjectPtr paper = db->getPaperSpaceId().openObject(OdDb::kForWrite);
        viewport = OdDbBlockTableRecord::cast(paper.get())->appendEntity(made.get());
    }
    // Claims that the given document is editing the given block and answers no for any other,
    // which lets the test choose which block counts as the edited one.
    struct Editing : CKrCustBlockUtils
    {
        CKrDocument* document = nullptr;
        OdDbObjectId block;
        bool IsVetoChangeVariable(CKrDocument*, const OdString&) override { return false; }
        bool IsInBlockEditor(CKrDocument* d) override { return d == document; }
        OdDbObjectId GetEditedBlock(CKrDocument* d) override { return d == document ? block : OdDbObjectId(); }
        bool IsCustomBlock(const OdDbObjectId& id) override { return id == block; }
    } editing;
    editing.document = document;
    editing.block = edited;
    // The utilities are one pointer for the whole program, so the earlier one is kept and put back
    // at the end.
    CKrCustBlockUtils* const previousBlocks = CKrCustBlockUtils::Get();
    CKrCustBlockUtils::Set(&editing);
    Frame frame;
    f.frame = &frame;
    // Reports a modification without altering a value: assertWriteEnabled marks the object as
    // changed, which opening it for writing alone does not.
    const auto touch = [](const OdDbObjectId& id) {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        object->assertWriteEnabled();
    };
    // This block is not the one being edited, so the status bar must not be touched at all.
    touch(other);
    CHECK(frame.toggles.isEmpty());
    touch(edited);
    // The presence of the toggle shows that the bar was refreshed; its value may well be false.
    CHECK(frame.toggles.contains("GRID"));
    // Emptied so that the next check can be met by the viewport's change alone.
    frame.toggles.clear();
    OdDbViewport::cast(viewport.openObject(OdDb::kForWrite).get())->setHeight(3.0);
    CHECK(frame.toggles.contains("GRID"));
    f.frame = nullptr;
    CKrCustBlockUtils::Set(previousBlocks);
}
