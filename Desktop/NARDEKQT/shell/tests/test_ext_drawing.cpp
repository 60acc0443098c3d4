// The drawing and layout commands of the command module stand-in in a
// document of the program, answered as a script answers them: the entities
// and their coordinates after each command, and the layouts made current.
// (Their undo steps are checked in the running program:
// tests/process/test_ext_commands.cpp.)
#include "KrCommandList.h"
#include "KrDrawingQueries.h"
#include "KrExtCommands.h"
#include "KrPropertiesWindow.h"
#include "KrRoutingTestSupport.h"
#include "KrSelectionSet.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdRxDynamicLinker.h"
#include "OdSysVarDict.h"

using namespace KrRoutingTest;

namespace {
// Collects messages and prompts in one list for the whole case; the checks filter it by a piece of
// text, so a count of 1 also rules out an earlier message of the same kind.
struct DrawingOutput : CKrOutputListener
{
    QStringList all;
    void OnMessage(const CKrString& text, CKrDocument*) override { all << text; }
    void OnPrompt(const CKrString& text, CKrDocument*) override { all << text; }
};

QString drawingPoint(const OdGePoint3d& p)
{
    // Only x and y are shown. Doubles print in their short form with up to six significant digits,
    // so 10.0 reads as 10 and differences beyond that do not show in a comparison.
    return QStringLiteral("%1,%2").arg(p.x).arg(p.y);
}

// The command module loaded for the case, and the document's drawing.
struct DrawingFixture : RoutingFixture
{
    DrawingFixture()
    {
        // Asked before loadApp(), since the answer would be true afterwards; the destructor
        // unloads the module only if this case brought it in.
        loaded = odrxDynamicLinker()->isModuleLoaded(module);
        KrRegisterExtCommandsModule();
        REQUIRE(odrxDynamicLinker()->loadApp(module));
        services().AddOutputListener(&output);
        // Commands that do not work with the pickfirst set let go of it, as
        // in the program.
        odedRegCmds()->addReactor(&app.GetEditorReactor());
        database = document->GetDatabase();
        REQUIRE(database);
    }
    ~DrawingFixture()
    {
        // Both registrations made by the constructor are undone first: output is a member and
        // would be gone while the services still called it.
        odedRegCmds()->removeReactor(&app.GetEditorReactor());
        services().RemoveOutputListener(&output);
        if (!loaded)
            odrxDynamicLinker()->unloadModule(module);
    }
    // Typed at the command line (";" ends an answer).
    void type(const QString& text) { services().ExecuteExpression(CKrString(text)); }
    // The entities of a block as "LINE 0,0 10,0" and "CIRCLE 5,5 r2", in order.
    QStringList entities(const OdDbObjectId& blockId) const
    {
        QStringList out;
        // Keeps the block open while the raw pointer below is in use; the cast gives null for any
        // other kind of object, which fails the case.
        const OdDbObjectPtr object = blockId.openObject();
        const auto* block = OdDbBlockTableRecord::cast(object.get());
        REQUIRE(block);
        for (const OdDbObjectId& id : block->entityIds()) {
            const OdDbObjectPtr entity = id.openObject();
            // Lines and circles are written out with their geometry; an entity of another kind
            // appears by its class name alone, as OdDbViewport does on the sheets below.
            if (const auto* line = OdDbLine::cast(entity.get()))
                out << QStringLiteral("LINE %1 %2").arg(drawingPoint(line->startPoint()), drawingPoint(line->endPoint()));
            else if (const auto* circle = OdDbCircle::cast(entity.get()))
                out << QStringLiteral("CIRCLE %1 r%2").arg(drawingPoint(circle->center())).arg(circle->radius());
            else
                out << QString(entity->isA()->name());
        }
        return out;
    }
    QStringList model() const { return entities(database->getModelSpaceId()); }
    // The same as one text, for the failure messages.
    static std::string shown(const QStringList& list) { return list.join(QStringLiteral("; ")).toStdString(); }

    const OdString module{kKrExtCommandsModule};
    bool loaded = false;
    DrawingOutput output;
    OdDbDatabasePtr database;
};
} // namespace

TEST_CASE_FIXTURE(DrawingFixture, "LINE's Undo takes back the last segment and Close ends at the first point; "
                                  "CIRCLE by radius, diameter, two and three points")
{
    // The first U takes back the segment to 10,0 and the second finds none left, which gives the
    // message, yet the first point 0,0 stays. The next three points draw three segments and C adds
    // the fourth, from 0,10 to 0,0.
    type(QStringLiteral("LINE;0,0;@10,0;U;U;10,0;10,10;0,10;C;"));
    CHECK(shown(model()) == shown(QStringList({"LINE 0,0 10,0", "LINE 10,0 10,10", "LINE 10,10 0,10", "LINE 0,10 0,0"})));
    CHECK(output.all.filter(QStringLiteral("All segments already undone.")).size() == 1);
    type(QStringLiteral("ERASE;ALL;;"));
    CHECK(model().isEmpty());

    struct Row
    {
        const char* script;
        const char* circle;
    };
    // The centre and radius follow from the points: a diameter of 3 gives 1.5; 0,0 and 4,0 are 4
    // apart, so the centre is 2,0 and the radius 2; the third point 2,2 is also 2 away from 2,0.
    const Row rows[] = {
        {"CIRCLE;5,5;2;", "CIRCLE 5,5 r2"},
        {"CIRCLE;5,5;D;3;", "CIRCLE 5,5 r1.5"},
        {"CIRCLE;2P;0,0;4,0;", "CIRCLE 2,0 r2"},
        {"CIRCLE;3P;0,0;4,0;2,2;", "CIRCLE 2,0 r2"},
        // A radius is above 0: 0 is asked again.
        {"CIRCLE;1,1;0;4;", "CIRCLE 1,1 r4"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.script);
        type(QString::fromLatin1(row.script));
        CHECK(shown(model()) == shown(QStringList({QString::fromLatin1(row.circle)})));
        type(QStringLiteral("ERASE;ALL;;"));
    }
    // Three points on one line make no circle.
    type(QStringLiteral("CIRCLE;3P;0,0;1,0;2,0;"));
    CHECK(model().isEmpty());
    CHECK(output.all.filter(QStringLiteral("lie on one line")).size() == 1);
}

TEST_CASE_FIXTURE(DrawingFixture, "ERASE, MOVE and COPY take the entities picked before them at once")
{
    type(QStringLiteral("LINE;0,0;10,0;;"));
    type(QStringLiteral("CIRCLE;20,0;1;"));
    // The opened block lives until the end of this statement, so the ids are taken into an array
    // of their own: ids[0] is the line and ids[1] the circle.
    const OdArray<OdDbObjectId> ids = OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject().get())->entityIds();
    REQUIRE(ids.size() == 2);
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);

    // With the circle already picked, MOVE asks for no entities, so the script holds just the base
    // point and the second point: 20,0 moves by 0,5 to 20,5.
    pickfirst->Append(ids[1]);
    type(QStringLiteral("MOVE;0,0;0,5;"));
    CHECK(shown(model()) == shown(QStringList({"LINE 0,0 10,0", "CIRCLE 20,5 r1"})));
    CHECK(pickfirst->GetCount() == 0); // let go of after the move

    // MOVE let the set go, so it is filled again. COPY adds its new line at the end of the block.
    pickfirst->Append(ids[0]);
    type(QStringLiteral("COPY;0,0;0,-1;"));
    CHECK(shown(model()) == shown(QStringList({"LINE 0,0 10,0", "CIRCLE 20,5 r1", "LINE 0,-1 10,-1"})));

    pickfirst->Append(ids[0]);
    type(QStringLiteral("ERASE"));
    CHECK(shown(model()) == shown(QStringList({"CIRCLE 20,5 r1", "LINE 0,-1 10,-1"})));
    // A command that does not work with it lets the set go.
    pickfirst->Append(ids[1]);
    type(QStringLiteral("LINE;5,5;6,6;;"));
    CHECK(pickfirst->GetCount() == 0);
    // The empty answer would erase what was still picked; with the set gone, nothing is chosen and
    // the three entities stay.
    type(QStringLiteral("ERASE;;"));
    CHECK(shown(model()) == shown(QStringList({"CIRCLE 20,5 r1", "LINE 0,-1 10,-1", "LINE 5,5 6,6"})));
}

TEST_CASE_FIXTURE(DrawingFixture, "SHEET_CONTROL makes a layout current by its name; SHEETMODE and MODELMODE move "
                                  "between the sheet and model space; an unknown name changes nothing")
{
    // The drawing's first sheet and a second one of its own block.
    OdDbObjectId second;
    {
        OdDbObjectPtr object = database->getLayoutDictionaryId().openObject(OdDb::kForWrite);
        auto* dictionary = OdDbDictionary::cast(object.get());
        REQUIRE(dictionary);
        REQUIRE_FALSE(database->findLayoutNamed(OdString("Layout1")).isNull());
        auto record = OdDbBlockTableRecord::createObject(database.get(), OdString("*Paper_Space0"));
        OdSmartPtr<OdDbLayout> layout = OdRxObjectImpl<OdDbLayout>::createObject();
        layout->setLayoutName(OdString("Plan"));
        layout->setTabOrder(2);
        layout->setBlockTableRecordId(record->objectId());
        // setAt() gives the layout its id, so the link from the block back to the layout can be
        // made only after it.
        second = dictionary->setAt(OdString("Plan"), layout.get());
        record->setLayoutId(second);
    }
    const auto ctab = [&] {
        const OdResBufPtr value = odSysVarDictionary()->getValue(database.get(), OdString("CTAB"));
        // The mapping to a name is written into the chain, so it works on a copy and leaves the
        // dictionary's value as it was.
        OdResBufPtr named = value->copyChain();
        map_type_DICT_ITEM_ID(database->getLayoutDictionaryId(), named.get(), 0, nullptr);
        return QString(named->getString()).toStdString();
    };
    const auto variable = [&](const char* name) {
        return odSysVarDictionary()->getValue(database.get(), OdString(name))->getInt16();
    };
    // Puts two cancels in front of the texts and kRtNone behind them. Unlike type(), it drains the
    // event loop before the caller checks the result.
    const auto post = [&](const QStringList& texts) {
        OdResBufPtr head, tail;
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtCancel));
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtCancel));
        for (const QString& text : texts)
            KrAppendResBuf(head, tail, OdResBuf::newRb(kRtString, OdString(text)));
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtNone));
        services().SendCommandArgs(nullptr, head);
        Drain();
    };
    REQUIRE(ctab() == "Model");

    post({"_.SHEET_CONTROL", "_ACTIVATE", "Plan"});
    CHECK(ctab() == "Plan");
    CHECK(variable("TILEMODE") == 0);
    // CVPORT is 1 on the sheet itself and above 1 inside one of its viewports; TILEMODE is 0 on a
    // sheet and 1 in the model layout.
    CHECK(variable("CVPORT") == 1);
    // The sheet's block is the drawing's paper-space block now.
    CHECK(OdDbLayout::cast(second.openObject().get())->getBlockTableRecordId() == database->getPaperSpaceId());
    // The sheet got its viewport; what is drawn now goes onto the sheet.
    type(QStringLiteral("LINE;1,1;2,2;;"));
    CHECK(shown(entities(database->getPaperSpaceId())) == shown(QStringList({"OdDbViewport", "LINE 1,1 2,2"})));

    post({"_.SHEET_CONTROL", "_ACTIVATE", "NoSuchName"});
    CHECK(ctab() == "Plan");
    CHECK(output.all.filter(QStringLiteral("no layout named \"NoSuchName\"")).size() == 1);

    // Into the sheet's viewport and back onto the sheet.
    post({"._MODELMODE"});
    CHECK(variable("CVPORT") > 1);
    post({"._SHEETMODE"});
    CHECK(variable("CVPORT") == 1);

    post({"_.SHEET_CONTROL", "_ACTIVATE", "Model"});
    CHECK(ctab() == "Model");
    CHECK(variable("TILEMODE") == 1);
    // From the model layout, SHEETMODE goes back to the sheet worked on last.
    post({"._SHEETMODE"});
    CHECK(ctab() == "Plan");
    // Letter case of the name does not matter.
    post({"_.SHEET_CONTROL", "_ACTIVATE", "layout1"});
    CHECK(ctab() == "Layout1");
    // The sheet has its own viewport but not the line drawn on Plan: the paper-space block is now
    // that of Layout1.
    CHECK(shown(entities(database->getPaperSpaceId())) == shown(QStringList({"OdDbViewport"})));
}

TEST_CASE_FIXTURE(DrawingFixture, "the chain a double click into another viewport posts (CVPORT and a 16-bit number) "
                                  "makes that viewport current")
{
    // The first sheet with two viewports.
    OdDbObjectId viewports[2];
    {
        OdDbObjectPtr object = database->getPaperSpaceId().openObject(OdDb::kForWrite);
        auto* paper = OdDbBlockTableRecord::cast(object.get());
        REQUIRE(paper);
        for (int i = 0; i < 2; ++i) {
            OdSmartPtr<OdDbViewport> viewport = OdRxObjectImpl<OdDbViewport>::createObject();
            // Centres at 3,4 and 8,4 with a width of 4 cover x from 1 to 5 and from 6 to 10, so
            // the two do not overlap.
            viewport->setCenterPoint(OdGePoint3d(3 + 5 * i, 4, 0));
            viewport->setWidth(4);
            viewport->setHeight(4);
            viewports[i] = paper->appendEntity(viewport.get());
        }
    }
    type(QStringLiteral("_.SHEET_CONTROL;_ACTIVATE;Layout1;"));
    type(QStringLiteral("._MODELMODE"));
    const auto current = [&] { return odSysVarDictionary()->getValue(database.get(), OdString("CVPORT"))->getInt16(); };
    const OdInt16 first = current();
    REQUIRE(first > 1);
    // Which of the two viewports MODELMODE enters is left open: the other one is found by
    // comparing numbers, which are read after the layout is active.
    const OdInt16 other = OdDbViewport::cast(viewports[1].openObject().get())->number() == first
                              ? OdDbViewport::cast(viewports[0].openObject().get())->number()
                              : OdDbViewport::cast(viewports[1].openObject().get())->number();
    REQUIRE(other > 1);
    REQUIRE(other != first);

    OdResBufPtr head, tail;
    // The number travels as a 16-bit item, not as text, in the same frame of cancels and a closing
    // kRtNone.
    for (const OdResBufPtr& item : {OdResBuf::newRb(kRtCancel), OdResBuf::newRb(kRtCancel),
                                    OdResBuf::newRb(kRtString, OdString("CVPORT")), OdResBuf::newRb(kRtShort, other),
                                    OdResBuf::newRb(kRtNone)})
        KrAppendResBuf(head, tail, item);
    services().SendCommandArgs(nullptr, head);
    Drain();
    CHECK(current() == other);
    // A second look by another route: the active viewport's own object must carry the number that
    // CVPORT reports.
    const OdDbObjectId made = KrGetActiveViewportId(database.get());
    REQUIRE_FALSE(made.isNull());
    CHECK(OdDbViewport::cast(made.openObject().get())->number() == other);
}

TEST_CASE_FIXTURE(DrawingFixture, "the properties palette follows the pickfirst set of the current drawing, its "
                                  "count and kinds: picked, let go of, another drawing made current, back")
{
    type(QStringLiteral("LINE;0,0;10,0;;"));
    type(QStringLiteral("CIRCLE;20,0;1;"));
    const OdArray<OdDbObjectId> ids = OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject().get())->entityIds();
    REQUIRE(ids.size() == 2);
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    // Made before anything is picked and not refreshed by the case, so each text below shows that
    // the palette followed the change by itself.
    CKrPropertiesWindow palette;
    const auto shows = [&palette] { return palette.GetSelectionText().toStdString(); };
    const auto kinds = [&palette] { return palette.GetKindsText().toStdString(); };

    pickfirst->Append(ids[0]);
    CHECK(shows() == "1 object selected");
    CHECK(kinds() == "Line");
    pickfirst->Append(ids[1]);
    CHECK(shows() == "2 objects selected");
    // The kinds are not in the order of picking: the line was picked first.
    CHECK(kinds() == "Circle, Line");
    pickfirst->Remove(ids[1]);
    CHECK(shows() == "1 object selected");
    pickfirst->Clear();
    CHECK(shows() == "No selection");
    CHECK(kinds().empty());
    // PROPERTIES shows the palette on what is picked: the set stays.
    pickfirst->Append(ids[0]);
    type(QStringLiteral("PROPERTIES"));
    CHECK(pickfirst->GetCount() == 1);
    CHECK(kinds() == "Line");
    pickfirst->Clear();

    // The circle stays picked in the first drawing while the other one is current; each drawing
    // has its own set, so the palette must read anew at each switch.
    pickfirst->Append(ids[1]);
    CKrDocument* other = documents().NewDocument(CKrString());
    REQUIRE(other);
    REQUIRE(documents().GetActiveDocument() == other);
    CHECK(shows() == "No selection");
    documents().ActivateDocument(document);
    CHECK(shows() == "1 object selected");
    documents().ActivateDocument(other);
    CHECK(shows() == "No selection");
    // The other drawing closed: the first one is current again, its set shown.
    documents().CloseDocument(other);
    REQUIRE(documents().GetActiveDocument() == document);
    CHECK(shows() == "1 object selected");
    pickfirst->Clear();
}
