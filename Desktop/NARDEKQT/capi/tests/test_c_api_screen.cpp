// The C interface's screen operations: screens, status texts, temporary
// vectors, redraws; and its colours.
#include "KrCApiScreenSupport.h"
#include "KrColorPickerAccess.h"
#include "KrGsModel.h"
#include "KrGsModelSource.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdGsDevices.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <doctest/doctest.h>

using namespace KrCApiScreenTest;

TEST_CASE("the C interface switches screens and drives the status bar")
{
    Screen screen;
    CKrAPI2& api = screen.api;

    // The focus decides what ShowTextScreen does: with the command window focused it leaves the
    // second window alone but still answers success.
    screen.frame.focused = true;
    CHECK(api.ShowTextScreen() == 5100);  // the command window has the focus: nothing
    CHECK(api.ShowGraphicsScreen() == 5100); // hides the second window: success, not -5001
    screen.frame.focused = false;
    CHECK(api.ShowTextScreen2() == 5100);
    CHECK(api.ShowGraphicsScreen() == 5100); // nothing to hide
    CHECK(api.ClearTextScreen() == 5100);
    // Five calls leave three entries: "second 0" from the first ShowGraphicsScreen, "second 1"
    // from ShowTextScreen2, then the clearing. ShowTextScreen under focus and the second
    // ShowGraphicsScreen add none.
    CHECK(screen.frame.log == QStringList({"second 0", "second 1", "clear"}));

    CHECK(api.StartProgressMeterA("Loading") == 5100);
    CHECK(api.SetProgressMeterPosition(40) == 5100);
    CHECK(api.RestoreStatusBar() == 5100);
    CHECK(screen.frame.bar.log == QStringList({"begin Loading", "progress 40", "end"}));

    // Without a frame the calls do not agree: hiding the second window fails with -5001, while
    // showing the text screen and starting the meter still answer 5100.
    screen.withFrame = false;
    CHECK(api.ShowGraphicsScreen() == -5001);
    CHECK(api.ShowTextScreen() == 5100);
    CHECK(api.StartProgressMeterW(L"x") == 5100);
}

TEST_CASE("the C interface's status texts: MODEMACRO, the message label, nothing for other boxes")
{
    Screen screen;
    CKrAPI2& api = screen.api;
    int box = -1;
    // Box -1 stores the text in MODEMACRO as given; the $(...) expression is kept and not
    // evaluated on the way in.
    CHECK(api.GrTextW(L"Mode $(getvar,clayer)", &box, 0) == 5100);
    CHECK(QString(screen.host.GetVariable(OdString("MODEMACRO"))->getString()) == "Mode $(getvar,clayer)");
    box = -2;
    CHECK(api.GrTextA("Ready", &box, 0) == 5100);
    box = 3;
    // Both logs are emptied first, so whatever they hold afterwards comes from the call with box
    // 3.
    screen.host.log.clear();
    screen.frame.bar.log.clear();
    CHECK(api.GrTextW(L"ignored", &box, 0) == 5019);
    CHECK(screen.host.log.isEmpty());
    CHECK(screen.frame.bar.log.isEmpty());
    // The answer 5019 does not tell the two cases apart: box 3 changes nothing, while a null box
    // empties MODEMACRO and writes to the status bar once.
    CHECK(api.GrTextW(L"ignored", nullptr, 0) == 5019); // no box: both cleared
    CHECK(QString(screen.host.GetVariable(OdString("MODEMACRO"))->getString()).isEmpty());
    CHECK(screen.frame.bar.log == QStringList({"text  1"}));
}

TEST_CASE("the C interface draws temporary vectors in colours until a redraw clears them")
{
    Screen screen;
    CKrAPI2& api = screen.api;
    // colour 1, three points, colour 2, two points: 1-2 in 1, 3-4 in 2, 5 dropped
    hvt_resbufW* list = api.BuildListW(5003, 1, 5009, std::array<double, 3>{0, 0, 0}.data(), 5009,
                                       std::array<double, 3>{1, 0, 0}.data(), 5009,
                                       std::array<double, 3>{2, 0, 0}.data(), 5003, 2, 5009,
                                       std::array<double, 3>{3, 0, 0}.data(), 5009,
                                       std::array<double, 3>{4, 0, 0}.data(), 0);
    REQUIRE(list);
    CHECK(api.GrVecsW(list, nullptr) == 5100);
    // This is a reference to the manager's own list, so the checks further down see later drawing
    // and clearing without fetching it again.
    const auto& vectors = screen.document->points.GetGrVecsVectors();
    REQUIRE(vectors.size() == 2);
    CHECK(vectors[0].color == 1);
    CHECK(vectors[0].from.x == 0);
    CHECK(vectors[0].to.x == 1);
    // The point at x = 2 was given under colour 1, but its partner at x = 3 came after the change
    // to 2. A vector takes the colour in force when its second point arrives.
    CHECK(vectors[1].color == 2);
    CHECK(vectors[1].from.x == 2);
    CHECK(vectors[1].to.x == 3);
    api.ReleaseResBufChainW(list);

    // A transformation moves the points; a wrong entry stops, vectors kept.
    const double shift[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    hvt_resbufW* moved = api.BuildListW(5009, std::array<double, 3>{0, 0, 0}.data(), 5009,
                                        std::array<double, 3>{0, 5, 0}.data(), 5005, L"stop", 5009,
                                        std::array<double, 3>{1, 1, 0}.data(), 5009,
                                        std::array<double, 3>{2, 2, 0}.data(), 0);
    // The first two points are a complete vector before the text entry stops the list. The call
    // reports failure, yet that vector counts as the third, and the two points after the text are
    // not drawn.
    CHECK(api.GrVecsW(moved, shift) == -5001);
    REQUIRE(vectors.size() == 3);
    // A list without a colour entry draws in 7; the 2 that ended the previous list does not carry
    // over.
    CHECK(vectors[2].color == 7);
    CHECK(vectors[2].from.x == 10);
    CHECK(vectors[2].to.y == 5);
    api.ReleaseResBufChainW(moved);

    const double a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
    CHECK(api.GrDraw(a, b, 5, 1) == 5100);
    REQUIRE(vectors.size() == 4);
    CHECK((vectors[3].color == 5 && vectors[3].highlight == 1 && vectors[3].to.y == 4));

    CHECK(api.Redraw(nullptr, 0) == 5100);
    // Clearing covers the vectors of GrVecsW and of GrDraw alike, since both went into the same
    // list.
    CHECK(vectors.empty());
    CHECK(screen.document->device.updates == 1);
    CHECK(api.RegenAll() == 5100);
    // A regeneration of everything reaches the device as one entry with a null id, not as one for
    // each viewport.
    CHECK(screen.document->device.regenerated == std::vector<OdDbObjectId>{OdDbObjectId()});

    // A wrapper without a document behind it fails on the same Redraw arguments that succeeded
    // above.
    CHvtWrapper detached;
    CHECK(detached.GrVecsW(nullptr, nullptr) == -5001);
    CHECK(detached.Redraw(nullptr, 0) == -5001);
}

TEST_CASE("the C interface's colours: index to RGB, display colour types, the display's palette")
{
    Screen screen;
    CKrAPI2& api = screen.api;
    // 16711680 is 255 * 65536, pure red. Index 5 is pure blue and fills the low byte.
    CHECK(api.ColorIndexToRGB(1) == 16711680); // red in bits 16-23
    CHECK(api.ColorIndexToRGB(5) == 255);
    CHECK(api.ColorIndexToRGB(7) == 0xFFFFFF);

    for (short type : {1, 5}) {
        short index = 0;
        CHECK(api.GetDisplayColorIndex(type, &index) == 5100);
        // Type 5 still reads 7 in the second round, after type 1 was set to 3 in the first, so a
        // change to one type does not show in the other.
        CHECK(index == 7);
        CHECK(api.SetDisplayColorIndex(type, 3) == 5100);
    }
    short index = 0;
    CHECK(api.GetDisplayColorIndex(6, &index) == -5001);
    CHECK(api.GetDisplayColorIndex(2, nullptr) == -5001);
    // 257 lies one past 256, the highest index the palette query below accepts.
    CHECK(api.SetDisplayColorIndex(2, 257) == -5001);

    int rgb = 0;
    CHECK(api.GetColorIndexRGB(1, &rgb) == 5100);
    // The same index 1 gave 16711680 from ColorIndexToRGB. The two functions order their bytes the
    // opposite way, so their results must not be mixed; white looks alike in both and would hide a
    // mix-up.
    CHECK(rgb == 255); // the display's layout: red in the low byte
    CHECK(api.GetColorIndexRGB(257, &rgb) == -5001); // beyond the palette
    CHECK(api.GetColorIndexRGB(-1, &rgb) == -5001);
    CHECK(api.GetColorIndexRGB(256, &rgb) == 5100); // the current layer's colour, 7
    CHECK(rgb == 0xFFFFFF);
    CHECK(api.GetBackgroundColor(&rgb) == 5100);
    // Three different bytes, so a swapped order would show, which a grey background would not
    // reveal.
    CHECK(rgb == 0x302010);
    CHECK(api.GetBackgroundColor(nullptr) == -5001);
    CHvtWrapper detached;
    CHECK(detached.GetBackgroundColor(&rgb) == -5001);
    CHECK(detached.GetColorIndexRGB(1, &rgb) == -5001);
}

namespace krApiColorDialogTest {
// A colour picker that answers a text, or is cancelled (empty answer).
struct ScriptedPicker : CKrColorPickerAccess
{
    // The three functions that work on a dialog object are stubs, as the colour dialog is driven
    // through RunPicker here.
    CKrDialog* CreatePicker(QWidget*, bool, bool) override { return nullptr; }
    bool GetColorText(CKrDialog*, QString&) const override { return false; }
    bool SetColor(CKrDialog*, const OdCmEntityColor&) const override { return false; }
    // Keeps the starting colour and the two flags, as digits, for the checks, then returns the
    // scripted answer. An empty answer returns false, the sign of a cancelled dialog.
    bool RunPicker(QWidget*, bool first, bool second, const OdCmEntityColor& color, QString& text) override
    {
        shown = color;
        options = QStringLiteral("%1%2").arg(first).arg(second);
        text = answer;
        return !answer.isEmpty();
    }
    QString answer;
    QString options;
    OdCmEntityColor shown;
};
} // namespace krApiColorDialogTest

TEST_CASE("the C interface's colour dialog answers an index, ByLayer or ByBlock")
{
    using krApiColorDialogTest::ScriptedPicker;
    Screen screen;
    ScriptedPicker picker;
    // Register hands back the picker in force before. It is put back at the end, because this one
    // is a local object and must not stay registered after it is gone.
    CKrColorPickerAccess* before = CKrColorPickerAccess::Register(&picker);
    const struct
    {
        const char* answer;
        int status;
        int color;
    } cases[] = {
        {"ByLayer", 5100, 256}, {"ByBlock", 5100, 0}, {"12", 5100, 12},
        {"abc", 5100, 0},        // three characters that are no number
        {"255,128,0", 5100, -1}, // a true colour: the answer is left alone
        {"", -5001, -1},         // cancelled
    };
    for (const auto& c : cases) {
        CAPTURE(c.answer);
        picker.answer = QString::fromLatin1(c.answer);
        // The colour is reset to -1 for each case, so an answer that was not written can be seen.
        // For the true colour the status is 5100 and yet the index stays -1: success alone does
        // not mean an index was given.
        int color = -1;
        CHECK(screen.api.PickColorIndex(nullptr, 5, 1, &color) == c.status);
        CHECK(color == c.color);
        CHECK(picker.shown.colorIndex() == 5);
        // The third argument arrives as the second flag: 1 gives "11" here and 0 gives "10" below.
        // The first flag is set both times.
        CHECK(picker.options == QStringLiteral("11"));
    }
    CHECK(screen.api.PickColorIndex(nullptr, 256, 0, nullptr) == -5001);
    int color = -1;
    picker.answer = QStringLiteral("7");
    CHECK(screen.api.PickColorIndex(nullptr, 256, 0, &color) == 5100);
    // 256 is handed to the picker as the ByLayer method, not as an ordinary index.
    CHECK(picker.shown.colorMethod() == OdCmEntityColor::kByLayer);
    CHECK(picker.options == QStringLiteral("10"));
    CKrColorPickerAccess::Register(before);
}

namespace krApiExtentsTest {
// Adds a line to model space and returns its id. Model space is opened for writing within the
// function alone, so callers are left with just the id.
OdDbObjectId appendLine(OdDbDatabase* database, const OdGePoint3d& from, const OdGePoint3d& to)
{
    OdDbObjectPtr space;
    REQUIRE(database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
}
} // namespace krApiExtentsTest

TEST_CASE("the C interface measures extents of sets, entities and the space")
{
    using krApiExtentsTest::appendLine;
    Screen screen;
    CKrAPI2& api = screen.api;
    OdDbDatabase* database = screen.database.get();
    const OdDbObjectId a = appendLine(database, {0, 0, 0}, {10, 5, 0});
    const OdDbObjectId b = appendLine(database, {-2, 1, 0}, {3, 8, 1});
    CHvtSelectionSets* sets = api.GetSelectionSets();
    REQUIRE(sets);
    auto both = std::make_unique<CHvtPickSet>();
    both->Append(a);
    both->Append(b);
    // The plain pointer is taken before ownership moves into the sets; it serves afterwards to ask
    // for the name and to release the set.
    CKrSelectionSet* bothSet = both.get();
    REQUIRE(sets->Add(std::move(both)) == 5100);
    CKrSelectionSet* emptySet = new CHvtPickSet;
    REQUIRE(sets->Add(std::unique_ptr<CKrSelectionSet>(emptySet)) == 5100);

    double low[3], high[3];
    const OdAdsName bothName = sets->GetName(bothSet);
    CHECK(api.GetExtents(bothName.id, low, high) == 5100);
    // The box needs both lines: x = -2 comes from the second and y = 0 from the first, while the
    // upper corner takes x = 10 from the first and y = 8, z = 1 from the second.
    CHECK((low[0] == -2 && low[1] == 0 && low[2] == 0));
    CHECK((high[0] == 10 && high[1] == 8 && high[2] == 1));
    const OdAdsName emptyName = sets->GetName(emptySet);
    // An empty set has no extents, which is an error and not a box of zeros.
    CHECK(api.GetExtents(emptyName.id, low, high) == -5001);
    // A released set's name is no longer read as a set.
    REQUIRE(sets->Release(bothSet) == 5100);
    // Only the copied name is used from here on; the set behind bothSet no longer belongs to the
    // list.
    CHECK(api.GetExtents(bothName.id, low, high) == -5001);
    hvt_name entity;
    REQUIRE(CKrAPI::GetADSName(entity, a) == 5100);
    CHECK(api.GetExtents(entity, low, high) == 5100);
    CHECK((low[0] == 0 && high[0] == 10 && high[1] == 5));
    CHECK(api.GetExtents(nullptr, low, high) == 5100); // EXTMIN and EXTMAX of model space
}

TEST_CASE("the C interface measures a text at the origin and lists the tiled viewports")
{
    Screen screen;
    CKrAPI2& api = screen.api;
    hvt_resbufW* plain = api.BuildListW(1, L"Hello", 0);
    // The same text as a full entity list with an insertion point at 100, 50. Both lists must
    // measure the same, which shows that the position is left out.
    hvt_resbufW* placed = api.BuildListW(5020, L"TEXT", 1, L"Hello", 10, std::array<double, 3>{100, 50, 0}.data(), 0);
    REQUIRE(plain);
    REQUIRE(placed);
    double low[3], high[3], low2[3], high2[3];
    CHECK(api.TextBoxW(plain, low, high) == 5100);
    CHECK(api.TextBoxW(placed, low2, high2) == 5100);
    CHECK(high[0] > low[0]);
    CHECK(high[1] > low[1]);
    CHECK(std::fabs(low[0]) < 1.0); // at the origin, wherever the list placed it
    for (int i = 0; i < 3; ++i) {
        CHECK(low2[i] == doctest::Approx(low[i]));
        CHECK(high2[i] == doctest::Approx(high[i]));
    }
    api.ReleaseResBufChainW(plain);
    api.ReleaseResBufChainW(placed);

    // Three tiled viewports of model space: 2, 3 and 4 in id order, the
    // current one (the first in table order) first.
    OdDbDatabase* database = screen.database.get();
    OdDbObjectPtr tableObject;
    REQUIRE(database->getViewportTableId().openObject(tableObject, OdDb::kForWrite) == eOk);
    auto* table = static_cast<OdDbSymbolTable*>(tableObject.get());
    for (int i = 0; i < 2; ++i) {
        OdSmartPtr<OdDbViewportTableRecord> record = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
        // The added records take the name the drawing's own viewport has; addSharingName accepts
        // such a duplicate.
        record->setName(OdString("*Active"));
        REQUIRE_FALSE(table->addSharingName(record.get()).isNull());
    }
    // The table is let go before the list is asked for, so it is not still open for writing then.
    // The table pointer must not be used after this.
    tableObject.release();
    hvt_resbufW* list = nullptr;
    CHECK(api.GetViewportListW(&list) == 5100);
    QList<int> numbers;
    int records = 0;
    for (const hvt_resbufW* r = list; r; r = r->rbnext, ++records)
        if (r->restype == 5003)
            numbers << r->resval.rint;
    CHECK(numbers == QList<int>({2, 3, 4}));
    // Three viewports with three records each make 9; the one of type 5003 in each group carries
    // the number.
    CHECK(records == 9);
    api.ReleaseResBufChainW(list);
    CHECK(api.GetViewportListW(nullptr) == -5001);
}

namespace krApiRedrawTest {
// Memory for the graphics model, from the free store.
struct FreeStore : boost::container::pmr::memory_resource
{
    void* do_allocate(std::size_t bytes, std::size_t) override { return ::operator new(bytes); }
    void do_deallocate(void* p, std::size_t, std::size_t) override { ::operator delete(p); }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

// A drawing with a graphics model, as the program's drawings have.
class ModelDatabase : public KrCApiTest::ApiDatabase, public CKrGsModelSource
{
public:
    CKrGsModel* GetGsModel() const override { return model.get(); }
    // The memory is declared before the model, so it is constructed first and destroyed last; the
    // model is given its address and may use it until its own end.
    FreeStore memory;
    std::unique_ptr<CKrGsModel> model{CreateModel(this, &memory)};
};
} // namespace krApiRedrawTest

TEST_CASE("the C interface's redraw of one entity hands its mode to the graphics model")
{
    Screen screen;
    OdSmartPtr<krApiRedrawTest::ModelDatabase> database =
        OdRxObjectImpl<krApiRedrawTest::ModelDatabase>::createObject();
    database->initialize(OdDb::kEnglish);
    // The screen and its document must both refer to the new database, or the interface would look
    // for the entity and its model in the drawing the screen started with.
    screen.database = database;
    screen.document->database = database;
    CKrAPI2& api = screen.api;
    const OdDbObjectId line = krApiExtentsTest::appendLine(database.get(), {0, 0, 0}, {1, 1, 0});
    hvt_name name;
    REQUIRE(CKrAPI::GetADSName(name, line) == 5100);
    CKrGsModel& model = *database->model;

    // 2 hides, 1 shows again, 3 highlights, 4 takes the highlight off;
    // other modes change nothing.
    const struct
    {
        int mode;
        OdUInt32 flags;
    } steps[] = {{2, 1}, {3, 3}, {1, 2}, {7, 2}, {-1, 2}, {4, 0}, {3, 2}};
    // The flags build on each other, so the order of the steps matters. Hidden is 1 and
    // highlighted is 2: hiding gives 1, highlighting makes 3, showing leaves 2, modes 7 and -1
    // keep 2, mode 4 gives 0, and a last highlight gives 2.
    for (const auto& step : steps) {
        CAPTURE(step.mode);
        CHECK(api.Redraw(name, step.mode) == 5100);
        CHECK(model.GetObjectFlags(line) == step.flags);
    }
    // A changed display marks the entity for drawing and the view is drawn again.
    CHECK(std::count(model.GetInvalidated().begin(), model.GetInvalidated().end(), line) == 1);
    // All seven calls update the device, the two with unknown modes included, and none of them
    // causes a regeneration.
    CHECK(screen.document->device.updates == int(std::size(steps)));
    CHECK(screen.document->device.regenerated.empty());
}

TEST_CASE("the C interface sets the drag mode of the input point manager with up to two anchors")
{
    Screen screen;
    CKrAPI2& api = screen.api;
    const CKrInputPointManager& points = screen.document->points;
    // Chains point records by hand, since BuildListW needs its number of arguments fixed in the
    // source. The tail is the address of the link to fill next: first the head itself, then each
    // record's rbnext.
    const auto list = [&](std::initializer_list<std::array<double, 3>> at) {
        hvt_resbufW* head = nullptr;
        hvt_resbufW** tail = &head;
        for (const auto& p : at) {
            *tail = api.NewResBufW(5009);
            std::copy(p.begin(), p.end(), (*tail)->resval.rpoint);
            tail = &(*tail)->rbnext;
        }
        return head;
    };
    hvt_resbufW* two = list({{1, 2, 0}, {3, 4, 0}});

    // Without an active view nothing is set.
    CHECK(api.SetDragModeW(1, two) == -5001);
    CHECK(api.ResetDragMode() == -5001);
    CHECK(points.GetDragMode() == -1);

    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 100, 0, 100));
    OdGsViewPtr view = device->createView();
    // The document gets a plain pointer, so the smart pointer here keeps the view alive. The
    // pointer is set back to null at the end, before the view goes out of scope ahead of the
    // screen.
    screen.document->view = view.get();
    // The anchors are given in the UCS and kept in the world.
    screen.database->setHeaderVar(OdString("UCSORG"), OdResBuf::newRb(5009, OdGePoint3d(10, 10, 0)).get());
    CHECK(api.SetDragModeW(1, two) == 5100);
    CHECK(points.GetDragMode() == 1);
    // With the UCS origin at 10, 10 the point 1, 2 becomes 11, 12 and 3, 4 becomes 13, 14.
    CHECK(points.GetDragAnchors() == std::vector<OdGePoint3d>{{11, 12, 0}, {13, 14, 0}});

    // A third point, an entry of another type or a mode the manager does
    // not know is refused, and the mode in force stays.
    hvt_resbufW* three = list({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    hvt_resbufW* text = api.BuildListW(5009, std::array<double, 3>{0, 0, 0}.data(), 5005, L"x", 0);
    // The first two calls use a mode that is itself valid and fail because of their lists; the
    // third has no list and fails because of its mode.
    CHECK(api.SetDragModeW(2, three) == -5001);
    CHECK(api.SetDragModeW(2, text) == -5001);
    CHECK(api.SetDragModeW(5, nullptr) == -5001);
    CHECK(points.GetDragMode() == 1);
    // The text list starts with a good point, but nothing of it is kept: a list is taken whole or
    // not at all, unlike in GrVecsW.
    CHECK(points.GetDragAnchors().size() == 2);

    hvt_resbufA* narrow = api.BuildListA(5009, std::array<double, 3>{0, 0, 0}.data(), 0);
    CHECK(api.SetDragModeA(0, narrow) == 5100);
    CHECK(points.GetDragMode() == 0);
    // The new call replaces both earlier anchors with its one point, and the UCS origin alone
    // accounts for 10, 10.
    CHECK(points.GetDragAnchors() == std::vector<OdGePoint3d>{{10, 10, 0}});
    CHECK(api.ResetDragMode() == 5100);
    // -1 means no drag mode, the same state as before the first successful call; the anchors go
    // with it.
    CHECK(points.GetDragMode() == -1);
    CHECK(points.GetDragAnchors().empty());

    CHvtWrapper detached;
    CHECK(detached.SetDragModeW(2, nullptr) == -5001);
    CHECK(detached.ResetDragMode() == -5001);
    screen.document->view = nullptr;
    api.ReleaseResBufChainW(two);
    api.ReleaseResBufChainW(three);
    api.ReleaseResBufChainW(text);
    api.ReleaseResBufChainA(narrow);
}
