// Nested picks through block references (the innermost entity, its
// containers and the transform to the world), and the drag of a set that
// a client's callback steers (the moves it sees, what the preview draws,
// how the request ends).
#include "KrSelectionTestWorld.h"
#include "KrApplication.h"
#include "KrHitTestInfo.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrPickboxCursor.h"
#include "KrUserIOTracker.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdGsDevices.h"
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <doctest/doctest.h>

namespace {
// SelWorld's drawing with a block OUTER that holds an insert of a block
// INNER (a line (0,0)-(4,0)) at (2,3), OUTER inserted at (10,8) with
// scale 2: the line lies at (14,14)-(22,14) in the world.
struct NestedWorld : SelWorld
{
    // Kept for comparison with what a pick reports. Only outerRef lies in model space; innerRef
    // belongs to OUTER and innerLine to INNER, so the way down to the line is outerRef, innerRef,
    // innerLine.
    OdDbObjectId innerLine, innerRef, outerRef;

    // Builds from the definitions up: both block records exist before a reference names them. The
    // start of the line shows how the inserts combine: (0,0) plus (2,3) is (2,3), doubled is
    // (4,6), plus (10,8) is (14,14).
    NestedWorld()
    {
        const OdDbObjectId inner = block("INNER");
        const OdDbObjectId outer = block("OUTER");
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint({0, 0, 0});
        line->setEndPoint({4, 0, 0});
        innerLine = appendTo(inner, line.get());
        innerRef = insert("INNER", {2, 3, 0}, 1.0, outer);
        outerRef = insert("OUTER", {10, 8, 0}, 2.0, document->database->getModelSpaceId());
    }
    // Adds an empty block definition and returns its id, which appendTo and insert need to reach
    // the record. REQUIRE ends the test case when the table does not open, so the pointer used
    // below it is valid.
    OdDbObjectId block(const char* name)
    {
        auto record = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        record->setName(OdString(name));
        OdDbObjectPtr table;
        REQUIRE(document->database->getBlockTableId().openObject(table, OdDb::kForWrite) == eOk);
        return static_cast<OdDbSymbolTable*>(table.get())->add(record.get());
    }
    // The cast is unchecked, so the id passed as block must be that of a block table record; an
    // entity's or a table's id would be misread. The returned id stays usable after the entity
    // pointer is gone.
    OdDbObjectId appendTo(const OdDbObjectId& block, OdDbEntity* entity)
    {
        OdDbObjectPtr record;
        REQUIRE(block.openObject(record, OdDb::kForWrite) == eOk);
        return static_cast<OdDbBlockTableRecord*>(record.get())->appendEntity(entity);
    }
    // The name says which block is shown, while into says which block owns the reference:
    // insert("INNER", ..., outer) puts INNER inside OUTER. One factor serves all three axes, so
    // the insert does not distort.
    OdDbObjectId insert(const char* name, const OdGePoint3d& at, double scale, const OdDbObjectId& into)
    {
        auto reference = OdRxObjectImpl<OdDbBlockReference>::createObject();
        reference->setBlockName(OdString(name));
        reference->setPosition(at);
        reference->setScaleFactors(OdGeVector3d(scale, scale, scale));
        return appendTo(into, reference.get());
    }
    // Gathers the return code and the output arguments of one DoNentsel call. The picked entity is
    // not among them: it lands in the world's selection set and is read through members().
    struct Result
    {
        int code = 0;
        OdGePoint3d point;
        OdGeMatrix3d transform;
        std::vector<OdDbObjectId> containers;
    };
    // The point goes both ways: with pointGiven 1 it is the place to pick at, with 0 the request
    // fills it in from the prompt. The result starts from that same point, so a test can compare
    // what came back.
    Result nentsel(int pointGiven, const OdGePoint3d& at = OdGePoint3d(), int modeFlags = 0)
    {
        Result r;
        r.point = at;
        r.code = io->DoNentsel("Pick nested", set.get(), nullptr, r.point, pointGiven, r.transform, r.containers,
                               modeFlags, 0, nullptr);
        return r;
    }
};

// For points that went through matrix products or a pixel conversion, where rounding may leave
// tiny differences. Points that are merely handed through are compared with == instead.
bool nearPoint(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return a.distanceTo(b) < 1e-9;
}
} // namespace

// The test body runs again for each subcase, and each builds its own NestedWorld, so no selection,
// last point or queued answer carries over between them.
TEST_CASE("nested pick: the innermost entity, its containers outermost first and the combined transform" *
          kKrRunnerOnly)
{
    SUBCASE("a given point selects there without asking")
    {
        NestedWorld w;
        // (18,14) is the middle of the line as seen in the world, (14,14)-(22,14). No answer is
        // queued, because a given point must not lead to a prompt.
        const NestedWorld::Result r = w.nentsel(1, {18, 14, 0});
        CHECK(r.code == 5100);
        CHECK(w.members() == SelIds{w.innerLine});
        CHECK(r.containers == SelIds{w.outerRef, w.innerRef});
        // The transform takes the line's own ends to where the view shows them.
        CHECK(nearPoint(r.transform * OdGePoint3d(0, 0, 0), {14, 14, 0}));
        // The far end, traced: (4,0) plus (2,3) is (6,3), doubled is (12,6), plus (10,8) is
        // (22,14). Together with the near end this checks the scale as well as the offset.
        CHECK(nearPoint(r.transform * OdGePoint3d(4, 0, 0), {22, 14, 0}));
        CHECK(r.point == OdGePoint3d(18, 14, 0));
        CHECK_FALSE(w.wrote("Pick nested"));
        // The set's own settings are back.
        CHECK_FALSE(w.set->IsNestedEntSelect());
        CHECK_FALSE(w.set->IsSubentitySelection());
        // The path goes with the membership: taken again otherwise, the
        // entity has none.
        CHECK(w.set->GetEntityData(w.innerLine).path.size() == 3);
        // Append gets just the id, and an id does not tell through which references the entity was
        // reached. The three entries counted above, two references and the line, therefore cannot
        // come back this way.
        w.set->Remove(w.innerLine);
        w.set->Append(w.innerLine);
        CHECK(w.set->GetEntityData(w.innerLine).path.empty());
    }
    SUBCASE("a pick at the prompt; the point becomes the last point")
    {
        NestedWorld w;
        // Answers are queued before the call, since the request takes them while it runs. (16,14)
        // lies on the line, between x 14 and x 22.
        w.answer({selPoint(16, 14)});
        const NestedWorld::Result r = w.nentsel(0);
        CHECK(r.code == 5100);
        CHECK(w.members() == SelIds{w.innerLine});
        CHECK(r.containers.size() == 2);
        CHECK(w.document->Database()->getLASTPOINT() == OdGePoint3d(16, 14, 0));
    }
    SUBCASE("an entity of the layout itself has no containers")
    {
        NestedWorld w;
        // Line A runs from (0,0) to (10,0) directly in model space, so (5,0) hits it without
        // passing through a reference. A default OdGeMatrix3d is the identity, which is the
        // transform expected here.
        const NestedWorld::Result r = w.nentsel(1, {5, 0, 0});
        CHECK(r.code == 5100);
        CHECK(w.members() == SelIds{w.a});
        CHECK(r.containers.empty());
        CHECK(r.transform.isEqualTo(OdGeMatrix3d()));
    }
    SUBCASE("a pick on nothing answers -5001 with the pick point")
    {
        NestedWorld w;
        // Well to the right of the nested line, which ends at x 22. The point still comes back and
        // the code is -5001, so a caller can tell a miss from a cancel, which answers -5002.
        w.answer({selPoint(40, 15)});
        const NestedWorld::Result r = w.nentsel(0);
        CHECK(r.code == -5001);
        CHECK(w.members().empty());
        CHECK(r.point == OdGePoint3d(40, 15, 0));
        CHECK(r.containers.empty());
    }
    SUBCASE("Escape cancels")
    {
        NestedWorld w;
        w.answer({OdResBuf::newRb(kRtCancel)});
        CHECK(w.nentsel(0).code == -5002);
    }
    SUBCASE("mode flag 0x1 starts with a window")
    {
        NestedWorld w;
        // The two corners span x 12 to 24 and y 10 to 18, which encloses the line at y 14 from x
        // 14 to 22. Each corner takes one queued answer.
        w.answer({selPoint(12, 10), selPoint(24, 18)});
        const NestedWorld::Result r = w.nentsel(0, {}, 0x1);
        CHECK(w.wrote("Specify first corner"));
        CHECK(r.code == 5100);
        CHECK(w.members() == SelIds{w.innerLine});
        CHECK(r.containers == SelIds{w.outerRef, w.innerRef});
    }
}

// Line B sits in the pickfirst set while the nested line is picked into the world's own set, so a
// form that cleared or reused the pickfirst set would show in the checks.
TEST_CASE("nested pick: the keep-pickfirst form, and the reactors hear the path" * kKrRunnerOnly)
{
    // Records the calls in order and copies the path, because the vector is passed by reference
    // and is compared after the request has returned.
    struct Reactor : CKrInputContextReactor
    {
        QStringList heard;
        std::vector<OdDbObjectId> path;
        void BeginNentsel(CKrUserIO*) override { heard << QStringLiteral("begin"); }
        void EndNentsel(int result, CKrUserIO*, const std::vector<OdDbObjectId>& p, const OdGePoint3d&) override
        {
            heard << QStringLiteral("end %1").arg(result);
            path = p;
        }
    };
    NestedWorld w;
    Reactor reactor;
    // The context is given the address of a local object, so the removal at the end of the test
    // has to happen before the reactor goes out of scope. The checks in between are CHECK, which
    // carry on after a failure.
    w.io->AddInputContextReactor(&reactor);
    w.document->pickfirst->Append(w.b);
    w.answer({selPoint(20, 14)});
    OdGePoint3d point;
    OdGeMatrix3d transform;
    std::vector<OdDbObjectId> containers;
    CHECK(w.io->DoNentselKeepPickfirst("Pick nested", w.set.get(), nullptr, point, 0, transform, containers, 0, 0,
                                       nullptr) == 5100);
    CHECK(w.members() == SelIds{w.innerLine});
    CHECK(w.document->pickfirst->GetIdArray() == SelIds{w.b});
    CHECK(reactor.heard == QStringList({"begin", "end 5100"}));
    // The reactor's path ends with the picked entity itself, whereas the containers output stops
    // one level above it.
    CHECK(reactor.path == SelIds{w.outerRef, w.innerRef, w.innerLine});
    w.io->RemoveInputContextReactor(&reactor);
}

namespace {
// What the drag's callback was told and answers.
struct DragClient
{
    // Static, because the callback is passed as a plain function address and has no object to
    // store into. The values outlive a test, so each drag is preceded by reset().
    static inline std::vector<OdGePoint3d> seen;
    static inline int answer = 5100;
    // Ten units up in the world. reset() leaves it alone, so a test that changed it would also
    // change the tests after it.
    static inline OdGeVector3d shift{0, 10, 0};
    // The matrix is indexed by row, then column, with the translation in column 3. Only the x and
    // y shifts are written; the other entries stay as they were handed in, so the result is a pure
    // translation only if the matrix arrives as the identity.
    static int callback(double point[3], double matrix[4][4])
    {
        seen.emplace_back(point[0], point[1], point[2]);
        matrix[0][3] = shift.x;
        matrix[1][3] = shift.y;
        return answer;
    }
    // Forgets the moves of earlier drags and sets the code the callback will return. Without it, a
    // check on seen could pass on points left by a previous test.
    static void reset(int result)
    {
        seen.clear();
        answer = result;
    }
};

// An input point manager that keeps the trackers a request installs.
struct DragPoints : InputTestPoints
{
    // Borrowed pointers: the trackers belong to the request or its caller. The list shows what is
    // installed at the moment, so it must be empty again once a drag has returned.
    std::vector<CKrTracker*> trackers;
    void AddTracker(CKrTracker* tracker, bool) override { trackers.push_back(tracker); }
    void RemoveTracker(CKrTracker* tracker) override
    {
        trackers.erase(std::remove(trackers.begin(), trackers.end(), tracker), trackers.end());
    }
};

// A wait of the point request: the user moves (what `during` does while
// the request's trackers are installed), then the answer arrives.
class DragLoop : public CKrInputLoop
{
public:
    // Holds references to the view's members, not copies. A request that waits more than once gets
    // a new or reused loop, and either way the next queued answer is taken; the view must outlive
    // the loop.
    DragLoop(std::function<void()>& during, QList<OdResBufPtr>& answers) : m_during(during), m_answers(answers) {}
    void SetDocument(CKrDocument*) override {}
    void SetPickOnPress(bool) override {}
    void SetPickOnRelease(bool) override {}
    void SetDelegate(bool, CKrNoteEditorTracker*) override {}
    // Moves come before the answer, as they would for a user. Each run takes one answer from the
    // front; with the queue empty it answers with a cancel, so a request that asks once more than
    // expected ends instead of waiting on.
    int Run() override
    {
        // Calling an empty std::function throws, and a test may set answers without any move.
        if (m_during)
            m_during();
        m_expression.SetBuffer(m_answers.isEmpty() ? OdResBuf::newRb(kRtCancel) : m_answers.takeFirst());
        return 0;
    }
    const CKrCommandExpression& GetExpression() const override { return m_expression; }

private:
    std::function<void()>& m_during;
    QList<OdResBufPtr>& m_answers;
    CKrCommandExpression m_expression;
};

// The point request's tracker: it sees a move to the pixel and draws.
struct DragView
{
    // A reference, so the world must be declared before the view and outlive it; the destructor
    // still writes to its document.
    SelWorld& w;
    DragPoints points;
    QImage picture;
    InputTestApplication application;
    // This initializer runs before the constructor body, so it catches the application in place
    // before the test's own is installed.
    CKrApplication* previous = GetKrApplication();
    std::function<void()> during;
    QList<OdResBufPtr> answers;
    // Puts the test's input points into the document and its application in the global place, from
    // which the request gets a DragLoop. The lambda captures this, so a view must not be copied or
    // moved.
    explicit DragView(SelWorld& world) : w(world)
    {
        w.document->ownPoints = &points;
        application.makeLoop = [this] { return std::make_unique<DragLoop>(during, answers); };
        SetKrApplication(&application);
    }
    // Undoes the constructor. Without it the global application and the document's points would
    // refer to members of a destroyed view.
    ~DragView()
    {
        SetKrApplication(previous);
        w.document->ownPoints = nullptr;
    }
    // The user moves to the pixel and then answers.
    void moveThenAnswer(int x, int y, const OdResBufPtr& answer)
    {
        // The lambda runs later, inside DragLoop::Run, so the pixel is captured by value. A second
        // call replaces the move but adds to the answers.
        during = [this, x, y] { moveAndDraw(x, y); };
        answers << answer;
    }
    // Works only during a request, when its tracker is installed. It passes one move to the
    // tracker, then lets it draw, in that order, because the drawing depends on the position and
    // matrix the move brought.
    void moveAndDraw(int x, int y)
    {
        const auto found = std::find_if(points.trackers.begin(), points.trackers.end(), [](CKrTracker* t) {
            return QByteArray(t->GetName()) == "CKrUserIOTracker";
        });
        REQUIRE(found != points.trackers.end());
        CKrTracker* wrapper = *found;
        CKrTrackerContext context;
        context.document = w.document.get();
        context.points = &points;
        context.view = w.view.get();
        CKrHitTestInfo info;
        info.document = w.document.get();
        info.moveEvent = true;
        // Just the pixel is given, no world point; the point the callback later reports shows that
        // the conversion through the view took place.
        info.cursor = QPoint(x, y);
        wrapper->Update(context, info);
        // A fresh black picture for each move, so that a pixel of another colour can only come
        // from this drawing and not from an earlier one.
        picture = QImage(400, 200, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        wrapper->DrawTracker(context, painter);
    }
    // Whether anything was drawn about the pixel (the preview's lines).
    bool drawnNear(int x, int y) const
    {
        // One row of tolerance each way, since a line may be rounded to a neighbouring row. All
        // three rows must lie inside the picture, so y has to be from 1 to 198.
        for (int dy = -1; dy <= 1; ++dy)
            if (picture.pixel(x, y + dy) != qRgb(0, 0, 0))
                return true;
        return false;
    }
};
} // namespace

TEST_CASE("drag with a client's transform: moves reach the callback, the preview follows its matrix" *
          kKrRunnerOnly)
{
    // The view shows (-10,-20)-(70,20) on 400 x 200 pixels: 5 pixels a
    // unit, pixel (250, 50) is the point (40, 10).
    SUBCASE("a translation moves the preview, not the entities; the answer is the last point the client sees")
    {
        SelWorld w;
        DragView drag(w);
        DragClient::reset(5100);
        w.set->Append(w.a);
        // Rows count downwards: column 250 gives x = -10 + 250/5 = 40, row 50 gives y = 20 - 50/5
        // = 10. The move and the answer therefore mean the same point.
        drag.moveThenAnswer(250, 50, selPoint(40, 10));
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 0, point, nullptr) == 5100);
        CHECK(point == OdGePoint3d(40, 10, 0));
        // The move, then the answer.
        REQUIRE(DragClient::seen.size() >= 2);
        // The first point was converted from a pixel, hence the tolerance. The last one is the
        // answer itself and is compared exactly.
        CHECK(nearPoint(DragClient::seen.front(), {40, 10, 0}));
        CHECK(DragClient::seen.back() == OdGePoint3d(40, 10, 0));
        // Line A (0,0)-(10,0) is drawn 10 units up, at pixel row 50 (x 50 to 100).
        CHECK(drag.drawnNear(75, 50));
        // Row 100 is y 0, where the line really lies. The picture holds only what the tracker
        // draws, so a mark here would mean a preview without the matrix.
        CHECK_FALSE(drag.drawnNear(75, 100));
        OdDbObjectPtr line;
        REQUIRE(w.a.openObject(line) == eOk);
        CHECK(static_cast<OdDbLine*>(line.get())->startPoint() == OdGePoint3d(0, 0, 0));
        CHECK(w.document->Database()->getLASTPOINT() == OdGePoint3d(40, 10, 0));
        CHECK(drag.points.trackers.empty());
    }
    SUBCASE("an entity changed while the prompt waits is previewed as it was when the drag began")
    {
        SelWorld w;
        DragView drag(w);
        DragClient::reset(5100);
        w.set->Append(w.a);
        // Sets the step directly instead of through moveThenAnswer, because the line has to change
        // after the drag has begun but before the move is drawn.
        drag.during = [&] {
            // Line A moves 20 units down in the drawing meanwhile.
            OdDbObjectPtr line;
            REQUIRE(w.a.openObject(line, OdDb::kForWrite) == eOk);
            static_cast<OdDbLine*>(line.get())->setStartPoint(OdGePoint3d(0, -20, 0));
            static_cast<OdDbLine*>(line.get())->setEndPoint(OdGePoint3d(10, -20, 0));
            // Ends the write access, so the change is complete in the drawing before the preview
            // is made.
            line.release();
            drag.moveAndDraw(250, 50);
        };
        drag.answers << selPoint(40, 10);
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 0, point, nullptr) == 5100);
        // The copy (0,0)-(10,0) moved 10 up: row 50; the changed line moved
        // up would be at row 150 (y -10).
        CHECK(drag.drawnNear(75, 50));
        CHECK_FALSE(drag.drawnNear(75, 150));
    }
    SUBCASE("an answer other than 5100 draws nothing and cancels nothing")
    {
        SelWorld w;
        DragView drag(w);
        // The callback's code governs the preview alone here: the drag below still returns 5100
        // with the point from the prompt.
        DragClient::reset(5000);
        w.set->Append(w.a);
        drag.moveThenAnswer(250, 50, selPoint(40, 10));
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 0, point, nullptr) == 5100);
        CHECK_FALSE(drag.drawnNear(75, 50));
        CHECK(w.services.posted.isEmpty());
    }
    SUBCASE("-5001 from the callback sends a cancel and the drag ends cancelled")
    {
        SelWorld w;
        DragView drag(w);
        DragClient::reset(-5001);
        w.set->Append(w.a);
        // The loop still delivers this point after the move, so the -5002 below results from the
        // callback's answer and not from a cancelled wait.
        drag.moveThenAnswer(250, 50, selPoint(40, 10));
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 0, point, nullptr) == -5002);
        // Guards front() against an empty list, and also shows that one cancel is sent, not one
        // for each time the callback is asked.
        REQUIRE(w.services.posted.size() == 1);
        CHECK(w.services.posted.front()->restype() == kRtCancel);
    }
}

TEST_CASE("drag with a client's transform: the drag mode decides whether the preview shows" * kKrRunnerOnly)
{
    // DRAGMODE, or the client's mode of the input point manager while one
    // is set: 0 no preview, 1 a preview once "drag" is typed, 2 always.
    // Line A moved 10 up is drawn at pixel row 50; the client's anchor
    // (60, -10) is pixel (350, 150), and its rubber line to the cursor at
    // (250, 50) passes through pixel (300, 100).
    struct Row
    {
        const char* what;
        OdInt16 dragmode;
        // From 0 up the mode is set as it is; -1 first sets mode 2 and then resets it, to show
        // that DRAGMODE counts again afterwards.
        int clientMode; // -2: none set
        bool typedDrag;
        bool anchor;
        bool preview;
    };
    const Row rows[] = {
        {"DRAGMODE 2", 2, -2, false, false, true},
        {"DRAGMODE 0", 0, -2, false, false, false},
        {"DRAGMODE 1 untold", 1, -2, false, false, false},
        {"DRAGMODE 1 with drag typed", 1, -2, true, false, true},
        {"the client's 0 over DRAGMODE 2", 2, 0, false, true, false},
        {"the client's 2 over DRAGMODE 0, with an anchor", 0, 2, false, true, true},
        {"the client's 1 with drag typed", 0, 1, true, true, true},
        {"reset: DRAGMODE 0 again", 0, -1, false, true, false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.what));
        SelWorld w;
        DragView drag(w);
        DragClient::reset(5100);
        w.set->Append(w.a);
        w.world.host.setDRAGMODE(row.dragmode);
        // Leaves out the rows with -2. The reset row passes its anchor with mode 2 and none with
        // -1, so neither the mode nor the anchor should have an effect in the drag.
        if (row.clientMode >= -1) {
            const OdGePoint3d anchor(60, -10, 0);
            REQUIRE(drag.points.SetDragMode(row.clientMode == -1 ? 2 : row.clientMode,
                                            row.anchor ? &anchor : nullptr, nullptr) == 5100);
            if (row.clientMode == -1)
                REQUIRE(drag.points.SetDragMode(-1, nullptr, nullptr) == 5100);
        }
        // Runs at each wait. When "drag" is typed there are two: the first draws before the word
        // is known, the second after it, and the picture checked below is the second one.
        drag.during = [&] { drag.moveAndDraw(250, 50); };
        // Queued ahead of the point, so the first wait receives it. The drag must take the word as
        // a switch and go on asking, since 5100 is still expected at the end.
        if (row.typedDrag)
            drag.answers << selText("drag");
        drag.answers << selPoint(40, 10);
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 0, point, nullptr) == 5100);
        // The callback runs whether or not the preview shows.
        CHECK_FALSE(DragClient::seen.empty());
        CHECK(drag.drawnNear(75, 50) == row.preview);
        // Pixel (300,100) is halfway between the anchor at (350,150) and the cursor at (250,50),
        // clear of the previewed line at row 50. The rubber line is expected only along with a
        // preview.
        CHECK(drag.drawnNear(300, 100) == (row.preview && row.anchor && row.clientMode >= 0));
    }
}

TEST_CASE("drag with a client's transform: typed text and keywords" * kKrRunnerOnly)
{
    // "hello" matches no keyword and returns as text with 5005, whether or not keywords are set.
    // "B" is enough to name Base and gives the keyword code -5005.
    struct Row
    {
        const char* typed;
        bool keywords;
        int expected;
    };
    const Row rows[] = {
        {"hello", false, 5005},
        {"hello", true, 5005},
        {"B", true, -5005},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.typed));
        CAPTURE(row.keywords);
        SelWorld w;
        DragClient::reset(5100);
        w.set->Append(w.a);
        CKrKeywordArray keywords;
        if (row.keywords)
            keywords.push_back(QStringLiteral("Base"), QStringLiteral("Base"));
        // DragGen has no parameter for keywords, so they have to be set on the context before it
        // is called.
        w.io->InitGet(0x80, keywords);
        w.answer({selText(row.typed)});
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 0, point, nullptr) == row.expected);
    }
}

TEST_CASE("drag with a client's transform: the cursor type chooses the pick box" * kKrRunnerOnly)
{
    // 2 shows the pick box at the cursor, 1 a hidden one (no cursor at
    // all), other types none; the box goes with the drag.
    struct Row
    {
        // The type passed to DragGen, then whether a pick box is installed during the wait and
        // whether it is visible. Types 0 and 3 check both sides of the two that install one.
        int cursorType;
        bool present;
        bool visible;
    };
    const Row rows[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, false, false}};
    for (const Row& row : rows) {
        CAPTURE(row.cursorType);
        SelWorld w;
        DragView drag(w);
        DragClient::reset(5000); // the client draws nothing itself
        w.set->Append(w.a);
        // Filled in during the wait and read after it, because the box no longer exists once the
        // drag has returned.
        bool present = false;
        bool visible = false;
        drag.during = [&] {
            for (CKrTracker* t : drag.points.trackers)
                if (QByteArray(t->GetName()) == "CKrPickboxCursor") {
                    present = true;
                    // The cast is unchecked; the comparison of the name just before is what makes
                    // it valid.
                    auto* box = static_cast<CKrPickboxCursor*>(t);
                    visible = box->IsVisible();
                    // A move to pixel (100, 60), drawn.
                    CKrTrackerContext context;
                    context.document = w.document.get();
                    context.view = w.view.get();
                    CKrHitTestInfo info;
                    info.document = w.document.get();
                    info.moveEvent = true;
                    info.cursor = QPoint(100, 60);
                    // The box learns the cursor position from this move, so it has to come before
                    // the drawing.
                    box->Update(context, info);
                    drag.picture = QImage(400, 200, QImage::Format_ARGB32);
                    drag.picture.fill(Qt::black);
                    QPainter painter(&drag.picture);
                    box->DrawTracker(context, painter);
                }
        };
        drag.answers << selPoint(40, 10);
        OdGePoint3d point;
        CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, row.cursorType, point, nullptr) == 5100);
        CHECK(present == row.present);
        CHECK(visible == row.visible);
        // Without a box the picture is never created, and reading a pixel of a null image is not
        // valid.
        if (row.present) {
            // PICKBOX 3: the box's right edge runs through (103, 60).
            CHECK((drag.picture.pixel(103, 60) != qRgb(0, 0, 0)) == row.visible);
            // The box is an outline, so its centre stays black whether it is visible or hidden; a
            // filled square would fail here.
            CHECK(drag.picture.pixel(100, 60) == qRgb(0, 0, 0));
        }
        CHECK(drag.points.trackers.empty());
    }
}

TEST_CASE("drag with a client's transform: the caller's trackers stay beside the pick box" * kKrRunnerOnly)
{
    SelWorld w;
    DragView drag(w);
    DragClient::reset(5000);
    w.set->Append(w.a);
    // Recognised by its address in the loop below. The list holds a pointer to it, so it must
    // outlive the drag.
    CKrTracker own;
    const CKrTrackerList trackers{&own};
    std::vector<QByteArray> seen;
    drag.during = [&] {
        for (CKrTracker* t : drag.points.trackers)
            seen.push_back(t == &own ? QByteArray("own") : QByteArray(t->GetName()));
    };
    // A single answer means a single wait, so the step above runs once and a count of 1 below
    // means installed once, neither missing nor doubled.
    drag.answers << selPoint(40, 10);
    OdGePoint3d point;
    CHECK(w.io->DragGen("Where", w.set.get(), &DragClient::callback, 2, point, &trackers) == 5100);
    CHECK(std::count(seen.begin(), seen.end(), QByteArray("own")) == 1);
    CHECK(std::count(seen.begin(), seen.end(), QByteArray("CKrPickboxCursor")) == 1);
    CHECK(trackers.size() == 1); // the caller's list is left as it was
}
