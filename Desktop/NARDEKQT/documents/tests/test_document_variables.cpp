// The variables that report the documents' state, and the documents'
// reactions to changes of their drawings.
#include "KrARXEngine.h"
#include "KrCommandToken.h"
#include <functional>
#include "KrDatabase.h"
#include "KrDatabaseModule.h"
#include "KrDebugSettings.h"
#include "KrDisplayDevice.h"
#include "KrDocumentsTestSupport.h"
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
struct EditorLog : OdStaticRxObject<OdEditorReactor>
{
    QStringList events;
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
        KrRegisterDrawingVariableBodies();
        editor->addReactor(&log);
    }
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
template <int N, class T>
T read(OdDbDatabase* database = nullptr)
{
    OdStaticRxObject<CKrVariable<N, T>> variable;
    return CKrVariableBody<N, T>::get(variable, database);
}

template <int N, class T>
bool write(const T& value, const char* name)
{
    OdStaticRxObject<CKrVariable<N, T>> variable;
    return CKrVariableBody<N, T>::set(variable, value, nullptr, CKrString(QString::fromLatin1(name)), true);
}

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
    QMap<QString, bool> toggles;
    void SetStatusBarToggle(const QString& name, bool checked) override { toggles[name] = checked; }
    bool IsStatusBarToggleChecked(const QString& name) const override { return toggles.value(name); }
};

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
    CHECK(read<4449, OdInt16>() == -1);
    CHECK_FALSE(write<4449, OdInt16>(1, "ACTDB"));
    CHECK(f.log.events.isEmpty());

    CKrDocumentImpl* first = f.newDocument();
    CKrDocumentImpl* second = f.newDocument();
    CHECK(first->GetDocumentId() == 0);
    CHECK(second->GetDocumentId() == 1);
    CHECK(read<4449, OdInt16>() == 1);
    f.log.events.clear();
    f.log.databases.clear();
    REQUIRE(write<4449, OdInt16>(0, "ACTDB"));
    CHECK(f.manager->GetActiveDocument() == first);
    CHECK(f.log.events == QStringList({"will ACTDB", "changed ACTDB"}));
    CHECK(f.log.databases.value(0) == first->GetDatabase().get());
    CHECK(read<4449, OdInt16>() == 0);
    CHECK_FALSE(write<4449, OdInt16>(9, "ACTDB"));
    CHECK(f.manager->GetActiveDocument() == first);
    // A closed document's number is taken by the next new one.
    f.manager->CloseDocument(first);
    CHECK(f.newDocument()->GetDocumentId() == 0);
}

TEST_CASE("the host services refuse ACTDB and REFEDITNAME with no drawing open, naming the variable" * kKrRunnerOnly)
{
    DocumentsFixture f;
    OdSmartPtr<CKrHostAppServicesImpl> host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    CHECK(host->getACTDB() == -1);
    CHECK(host->getREFEDITNAME() == "");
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
    OdStaticRxObject<CKrVariable<4459, OdString>> variable;
    const auto set = [&](const char* text) {
        return CKrVariableBody<4459, OdString>::set(variable, OdString(text), nullptr, CKrString("LASTPROMPT"), true);
    };
    REQUIRE(set("Command:"));
    CHECK(variable.m_value == "Command:");
    CHECK(f.log.events == QStringList({"will LASTPROMPT", "changed LASTPROMPT"}));
    CHECK(f.log.databases.value(0) == nullptr); // no drawing open
    REQUIRE(set("Command:"));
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
    auto* refEdit = new CKrRefEditHistoryBase;
    auto* blockEdit = new CKrRefEditHistoryBase;
    // The stacks the history made go to whoever replaces them.
    const std::unique_ptr<CKrHistoryStack> madeRefEdit(history->GetHistory(CKrString("REFEDIT")));
    const std::unique_ptr<CKrHistoryStack> madeBlockEdit(history->GetHistory(CKrString("BEDIT")));
    history->SetHistory(CKrString("REFEDIT"), refEdit);
    history->SetHistory(CKrString("BEDIT"), blockEdit);
    CKrRefEditSettings outer, inner;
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
    REQUIRE(write<4473, OdString>(OdString(), "REFEDITNAME"));
    CHECK_FALSE(face->IsInReferenceEditing());
    CHECK_FALSE(inner.IsXRefLocked());
    // Without custom-block utilities BEDITNAME goes to the "REFEDIT" history.
    REQUIRE(write<4474, OdString>(OdString("chair"), "BEDITNAME"));
    CHECK(refEdit->GetBlockEditName() == "chair");
    CHECK(blockEdit->GetBlockEditName() == "");
    CHECK(read<4474, OdString>() == "chair");
    refEdit->Pop();
    refEdit->Pop();
}

TEST_CASE("CMDACTIVE, CMDNAMES and PREVCMD report the drawing's document" * kKrRunnerOnly)
{
    DocumentsFixture f;
    OdSmartPtr<Command> command = OdRxObjectImpl<Command>::createObject();
    odedRegCmds()->addCommand(command.get());
    CKrDocumentImpl* document = f.newDocument();
    OdDbDatabase* database = document->GetDatabase().get();
    CKrCommandContext* context = document->GetCommandContext();
    REQUIRE(context);

    bool modal = true;
    KrSetModalDialogQuery([&] { return modal; });
    // No document for a drawing: 0 even with a modal dialog open.
    const OdRxObjectPtr orphan = OdDbDatabase::desc()->create();
    CHECK(read<4135, OdInt16>(OdDbDatabase::cast(orphan.get())) == 0);
    CHECK(read<4135, OdInt16>(database) == 8);
    modal = false;
    CHECK(read<4135, OdInt16>(database) == 0);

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
    CHECK((read<4135, OdInt16>(database) & 1) == 0);
    context->PopToken();
    KrSetModalDialogQuery(nullptr);

    // Bits 32 and 64 come from the active execution context: LISP counts
    // only in a context of type 1, the add-in engine while it is active.
    struct Engine : CKrARXEngine
    {
        bool active = true;
        bool IsActive() const override { return active; }
    } engine;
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
    running.during = [&] { seen = read<4135, OdInt16>(database); };
    running.Start();
    CHECK(seen == (1 | 32 | 64));
    running.kind = 2;
    engine.active = false;
    running.Start();
    CHECK(seen == 1);
    CHECK(read<4135, OdInt16>(database) == 1); // no active context
    SetKrARXEngine(nullptr);
    context->SetLISPActive(false);
    context->PopToken();

    // PREVCMD: the newest recent command, read as often as asked.
    CHECK(read<4145, OdString>(database) == "");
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
    CHECK(db->setCVPORT(5)); // model layout active: no question
    db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    CHECK(db->setCVPORT(2));
    try {
        db->setCVPORT(7);
        FAIL("an unknown viewport number was taken");
    } catch (const OdError& e) {
        CHECK(e.code() == eInvalidInput);
    }
    CHECK(db->getCVPORT() == 2);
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
    document->OnHeaderSysVarChanged(db, OdString("cvport"));
    CHECK(db->getDBMOD() == 4);
    CHECK(device.updates == 0);
    db->setHeaderVar(OdString("REGENMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    document->OnHeaderSysVarChanged(db, OdString("LTSCALE"));
    CHECK(f.output == QStringList({"Rebuild queued."}));
    CHECK(device.rebuilds == 0);
    db->setHeaderVar(OdString("REGENMODE"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    document->OnHeaderSysVarChanged(db, OdString("LTSCALE"));
    CHECK(f.output.last() == "Rebuilding model.");
    CHECK(device.rebuilds == 1);
    // A variable set through the drawing reaches the document as well.
    REQUIRE(db->setCIRCLERAD(2.0));
    CHECK(db->getDBMOD() == 4);
    // GRIDMODE and SNAPMODE set their toggles and end there.
    Frame frame;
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
    db->setHeaderVar(OdString("LTSCALE"), OdResBuf::newRb(kRtReal, 2.0).get());
    CHECK(f.output == QStringList({"Rebuilding model."}));
    // The lineweight display scale is the host services': its change
    // rebuilds the display without marking the drawing.
    REQUIRE(db->setDBMOD(0));
    const int rebuilds = device.rebuilds;
    f.editor->fire_sysVarChanged(db, OdString("LWDISPSCALE"));
    CHECK(device.rebuilds == rebuilds + 1);
    f.editor->fire_sysVarChanged(nullptr, OdString("LWDISPSCALE")); // the active document's
    CHECK(device.rebuilds == rebuilds + 2);
    CHECK(db->getDBMOD() == 0);
    // Erasing and bringing back set bit 1 alike.
    REQUIRE(db->setDBMOD(0));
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
    REQUIRE(db->setDBMOD(0));

    OdDbObjectPtr erased = ids[0].openObject(OdDb::kForWrite);
    REQUIRE(erased->erase() == eOk);
    CHECK_FALSE(pickfirst->Contains(ids[0]));
    CHECK(pickfirst->Contains(ids[1]));
    CHECK((db->getDBMOD() & 1) == 1);

    REQUIRE(erased->erase(false) == eOk);
    CHECK_FALSE(pickfirst->Contains(ids[0]));
    CHECK(pickfirst->Contains(ids[1]));
}

TEST_CASE("thumbnails: which layouts, what size and what background")
{
    CHECK(KrThumbnailSide(1.0) == 256);
    CHECK(KrThumbnailSide(1.25) == 320);
    CHECK(KrThumbnailSide(1.999) == 511);
    CHECK_FALSE(KrThumbnailWanted(8, true));
    CHECK_FALSE(KrThumbnailWanted(8, false));
    CHECK_FALSE(KrThumbnailWanted(12, true));
    CHECK(KrThumbnailWanted(12, false));
    CHECK(KrThumbnailWanted(1, true));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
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
    const OdDbObjectId listId = OdDbDictionary::cast(root.get())->setAt(OdString("ACAD_SCALELIST"), list.get());
    root.release();
    const auto fill = [&](int count) {
        OdDbObjectPtr object = listId.openObject(OdDb::kForWrite);
        auto* scales = OdDbDictionary::cast(object.get());
        for (int i = int(scales->numEntries()); i < count; ++i)
            scales->setAt(OdString(QStringLiteral("A%1").arg(i)), OdRxObjectImpl<OdDbDictionaryVar>::createObject().get());
    };
    int asked = 0;
    bool answer = false;
    CKrDocumentImpl::SetAnnotationScaleQuestion([&] {
        ++asked;
        return answer;
    });
    fill(100);
    CHECK_FALSE(document->CheckAnnotationScales());
    CHECK(asked == 0);
    fill(101);
    CHECK_FALSE(document->CheckAnnotationScales());
    CHECK(asked == 1);
    CHECK(KrAnnotationScaleCount(db) == 101);
    answer = true;
    CHECK(document->CheckAnnotationScales());
    CHECK(KrAnnotationScaleCount(db) == 1);
    fill(101);
    CKrDebugSettings::Set(CKrString("ENABLE_SCALE_RESET"), CKrString("1"));
    CHECK(document->CheckAnnotationScales());
    CHECK(asked == 2);
    CKrDebugSettings::Unset(CKrString("ENABLE_SCALE_RESET"));
    CKrDocumentImpl::SetAnnotationScaleQuestion(nullptr);
}
