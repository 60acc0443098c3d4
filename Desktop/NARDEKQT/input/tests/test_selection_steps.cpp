// The selection's pick steps as the view's events drive them: a click or a
// press-and-drag at the pick prompt, the rubber frame and the lasso, the
// caller's trackers, clarified options and points given in the user
// coordinate system; on the selection cases' drawing of two lines and a
// circle.
#include "KrAPI.h"
#include "KrSelectionTestWorld.h"
#include "KrHitTestInfo.h"
#include "KrUserIOImpl.h"
#include "KrUserIOTracker.h"
#include "KrViSelectionSet.h"
#include "OdGsView.h"
#include <QImage>
#include <QPainter>
#include <doctest/doctest.h>
#include <map>
#include <string>

namespace {
// The view's events that a tracker hears when it is added, in the order
// given, fed to it once (what the user does while that wait runs).
struct FeedPoints : InputTestPoints
{
    OdGsView* view = nullptr;
    std::map<std::string, std::vector<CKrHitTestInfo>> feeds;
    std::vector<std::string> added;
    std::vector<CKrTracker*> present;
    void AddTracker(CKrTracker* tracker, bool) override
    {
        added.emplace_back(tracker->GetName());
        present.push_back(tracker);
        const auto it = feeds.find(tracker->GetName());
        if (it == feeds.end())
            return;
        CKrTrackerContext context;
        context.points = this;
        context.view = view;
        const std::vector<CKrHitTestInfo> events = it->second;
        feeds.erase(it);
        for (CKrHitTestInfo info : events) {
            tracker->Update(context, info);
            tracker->DoAction(info);
        }
    }
    void RemoveTracker(CKrTracker* tracker) override
    {
        present.erase(std::remove(present.begin(), present.end(), tracker), present.end());
    }
};

// The waits of the request answer in turn while the view's events reach
// the trackers each wait installs (queued script answers would answer
// before any tracker is in place).
class StepLoop : public CKrInputLoop
{
public:
    explicit StepLoop(QList<OdResBufPtr>& answers) : m_answers(answers) {}
    void SetDocument(CKrDocument*) override {}
    void SetPickOnPress(bool) override {}
    void SetPickOnRelease(bool) override {}
    void SetDelegate(bool, CKrNoteEditorTracker*) override {}
    int Run() override
    {
        m_expression.SetBuffer(m_answers.isEmpty() ? OdResBuf::newRb(kRtCancel) : m_answers.takeFirst());
        return 0;
    }
    const CKrCommandExpression& GetExpression() const override { return m_expression; }

private:
    QList<OdResBufPtr>& m_answers;
    CKrCommandExpression m_expression;
};

struct LoopAnswers
{
    InputTestApplication application;
    CKrApplication* previous = GetKrApplication();
    QList<OdResBufPtr> answers;
    LoopAnswers()
    {
        application.makeLoop = [this] { return std::make_unique<StepLoop>(answers); };
        SetKrApplication(&application);
    }
    ~LoopAnswers() { SetKrApplication(previous); }
    LoopAnswers(const LoopAnswers&) = delete;
    LoopAnswers& operator=(const LoopAnswers&) = delete;
    void answer(std::initializer_list<OdResBufPtr> list)
    {
        for (const OdResBufPtr& rb : list)
            answers << rb;
    }
};

QPoint pixelOf(OdGsView* view, const OdGePoint3d& p)
{
    const OdGePoint2d d = view->worldToDevice(p);
    return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
}

CKrHitTestInfo press(OdGsView* view, const OdGePoint3d& p)
{
    CKrHitTestInfo info;
    info.leftPress = info.leftHeld = true;
    info.cursor = pixelOf(view, p);
    return info;
}

CKrHitTestInfo move(OdGsView* view, const OdGePoint3d& p, bool held)
{
    CKrHitTestInfo info;
    info.moveEvent = true;
    info.leftHeld = held;
    info.cursor = pixelOf(view, p);
    return info;
}

CKrHitTestInfo release(OdGsView* view, const OdGePoint3d& p)
{
    CKrHitTestInfo info;
    info.leftRelease = true;
    info.cursor = pixelOf(view, p);
    return info;
}

SelIds idsOf(const SelWorld& w, const std::vector<int>& which)
{
    const OdDbObjectId all[] = {w.a, w.b, w.c};
    SelIds ids;
    for (int i : which)
        ids.push_back(all[i]);
    return ids;
}
} // namespace

TEST_CASE("selection: a click or a press-and-drag at the pick prompt, as PICKAUTO says" * kKrRunnerOnly)
{
    // Pressed on line B (A 0, B 1, C 2); a drag goes left and down before
    // it is let go, and the opposite corner (5,-5) is then clicked.
    const OdGePoint3d on(25, 0.5, 0);
    struct Row
    {
        const char* name;
        int pickauto;
        bool drag;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"PICKAUTO 3, a click picks the entity under the box", 3, false, {1}},
        {"PICKAUTO 3, a press-and-drag opens a window instead (a crossing to the left)", 3, true, {0, 1}},
        {"PICKAUTO 1, a press-and-drag still picks first", 1, true, {1}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        LoopAnswers loop;
        FeedPoints points;
        points.view = w.view.get();
        w.document->ownPoints = &points;
        w.world.host.setPICKAUTO(row.pickauto);
        std::vector<CKrHitTestInfo>& click = points.feeds["CKrClickTracker"];
        click.push_back(press(w.view.get(), on));
        if (row.drag)
            click.push_back(move(w.view.get(), {15, -3, 0}, true));
        click.push_back(release(w.view.get(), row.drag ? OdGePoint3d(15, -3, 0) : on));
        std::vector<OdGePoint3d> given;
        if (row.drag && row.pickauto == 3)
            loop.answer({selPoint(25, 0.5), selPoint(5, -5), selText("")});
        else
            loop.answer({selPoint(25, 0.5), selText("")});
        CHECK(w.select(1, &given) == 5100);
        CHECK(w.members() == idsOf(w, row.expected));
        CHECK(points.present.empty());
        w.document->ownPoints = nullptr;
    }
}

TEST_CASE("selection: a drag still held ends its window at the release, or traces a lasso" * kKrRunnerOnly)
{
    // Pressed on nothing at (-5,-5) and dragged with the button held; the
    // frame then follows the drag. The lasso runs round x -5 to 25, y -5 to
    // 5: all of A, part of B.
    const OdGePoint3d start(-5, -5, 0);
    const std::vector<OdGePoint3d> clockwise = {{-5, 5, 0}, {25, 5, 0}, {25, -5, 0}, {-4, -5, 0}};
    const std::vector<OdGePoint3d> counter = {{25, -5, 0}, {25, 5, 0}, {-5, 5, 0}, {-5, -4, 0}};
    struct Row
    {
        const char* name;
        int pickauto;
        std::vector<OdGePoint3d> drag; // the moves with the button held, then the release
        std::vector<int> expected;
        size_t points; // in the caller's point list afterwards
    };
    const Row rows[] = {
        {"no lasso allowed: a window from the press to the release", 1, {{5, 0, 0}, {15, 5, 0}}, {0}, 2},
        {"lasso drawn clockwise: a window polygon", 5, clockwise, {0}, 5},
        {"lasso drawn counter-clockwise: a crossing polygon", 5, counter, {0, 1}, 5},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        LoopAnswers loop;
        FeedPoints points;
        points.view = w.view.get();
        w.document->ownPoints = &points;
        w.world.host.setPICKAUTO(row.pickauto);
        points.feeds["CKrClickTracker"] = {press(w.view.get(), start), move(w.view.get(), {-3, -3, 0}, true)};
        std::vector<CKrHitTestInfo>& frame = points.feeds["CKrFrameTracker"];
        for (const OdGePoint3d& p : row.drag)
            frame.push_back(move(w.view.get(), p, true));
        frame.push_back(release(w.view.get(), row.drag.back()));
        loop.answer({selPoint(-5, -5), selText("")});
        std::vector<OdGePoint3d> given;
        CHECK(w.select(1, &given) == 5100);
        CHECK(w.members() == idsOf(w, row.expected));
        REQUIRE(given.size() == row.points);
        CHECK(given.front() == start);
        CHECK(given.back().distanceTo(row.drag.back()) < 0.5);
        CHECK(points.present.empty());
        w.document->ownPoints = nullptr;
    }
}

TEST_CASE("selection: Lasso mode traces the cursor's path and selects by it" * kKrRunnerOnly)
{
    // Point-only with no points asks; mode 15 starts at "Lasso selection"
    // and the frame traces every move, button held or not.
    SelWorld w;
    LoopAnswers loop;
    FeedPoints points;
    points.view = w.view.get();
    w.document->ownPoints = &points;
    std::vector<CKrHitTestInfo>& frame = points.feeds["CKrFrameTracker"];
    for (const OdGePoint3d& p : std::vector<OdGePoint3d>{{-5, 5, 0}, {12, 5, 0}, {12, -5, 0}, {-4, -5, 0}})
        frame.push_back(move(w.view.get(), p, false));
    loop.answer({selPoint(-5, -5), selPoint(-4, -5), selText("")});
    std::vector<OdGePoint3d> given;
    CHECK(w.select(0x400 | 15, &given) == 5100);
    CHECK(w.members() == SelIds{w.a});
    CHECK(w.wrote("Lasso selection"));
    CHECK(given.size() == 5); // the outline in place of the click point
    w.document->ownPoints = nullptr;
}

TEST_CASE("selection frame: what the rubber frame draws over the view" * kKrRunnerOnly)
{
    SelWorld w;
    OdGsView* view = w.view.get();
    const QColor window(0, 120, 215), crossing(0, 160, 60), fence(230, 120, 0), corner(255, 255, 255);
    struct Row
    {
        const char* name;
        int kind; // 0 implied from (10,-5), 1 fence line, 2 a corner request's frame
        OdGePoint3d cursor;
        QColor edge;
        bool filled;
    };
    const Row rows[] = {
        {"a window to the right: blue, filled", 0, {30, 5, 0}, window, true},
        {"a crossing to the left: green, filled", 0, {-5, 5, 0}, crossing, true},
        {"a fence line: orange, open", 1, {30, 5, 0}, fence, false},
        {"a corner request: its outline only", 2, {30, 5, 0}, corner, false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        const OdGePoint3d start(10, -5, 0);
        std::unique_ptr<CKrFrameTracker> frame;
        if (row.kind == 0)
            frame = std::make_unique<CKrFrameTracker>(w.set.get(), CKrSelectionFilter(), start, true);
        else if (row.kind == 1)
            frame = std::make_unique<CKrFrameTracker>(w.set.get(), CKrSelectionFilter(), 2, -1,
                                                      std::vector<OdGePoint3d>{start}, true);
        else
            frame = std::make_unique<CKrFrameTracker>(start, -2);
        CKrTrackerContext context;
        context.view = view;
        CKrHitTestInfo info = move(view, row.cursor, false);
        frame->Update(context, info);
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            frame->DrawTracker(context, painter);
        }
        // The frame's side through the start, half way to the cursor's
        // height (a fence: its line half way).
        const QPoint a = pixelOf(view, start), b = pixelOf(view, row.cursor);
        const QPoint side = row.kind == 1 ? (a + b) / 2 : QPoint(a.x(), (a.y() + b.y()) / 2);
        bool edgeSeen = false;
        for (int dx = -1; dx <= 1 && !edgeSeen; ++dx)
            for (int dy = -1; dy <= 1 && !edgeSeen; ++dy)
                edgeSeen = image.pixelColor(side + QPoint(dx, dy)) == row.edge;
        CHECK(edgeSeen);
        const QColor inside = image.pixelColor((a + b) / 2 + QPoint(3, 3));
        CHECK((inside != QColor(Qt::black)) == row.filled);
    }
}

TEST_CASE("selection: the caller's trackers run while the pick prompt waits" * kKrRunnerOnly)
{
    struct Caller : CKrTracker
    {
        const char* GetName() const override { return "CallerTracker"; }
    } caller;
    CKrTrackerList trackers{&caller};
    SelWorld w;
    LoopAnswers loop;
    FeedPoints points;
    points.view = w.view.get();
    w.document->ownPoints = &points;
    SUBCASE("a selection")
    {
        loop.answer({selPoint(25, 0), selText("")});
        CHECK(w.io->DoSSGet(1, w.set.get(), 0x7F1FF, "Pick", "", nullptr, nullptr, false, 0, &trackers) == 5100);
    }
    SUBCASE("a single-entity pick")
    {
        loop.answer({selPoint(25, 0)});
        OdGePoint3d point;
        bool returned = false;
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, &trackers) == 5100);
    }
    CHECK(w.members() == SelIds{w.b});
    CHECK(std::count(points.added.begin(), points.added.end(), std::string("CallerTracker")) >= 1);
    CHECK(points.present.empty());
    w.document->ownPoints = nullptr;
}

TEST_CASE("selection options: an answer that fits several options is clarified" * kKrRunnerOnly)
{
    // Offered: Fence, CRossline and CPolygon; "C" fits CRossline and
    // CPolygon alike.
    const int options = 0x20 | 0x80;
    SUBCASE("the user says CPolygon: a crossing polygon follows")
    {
        SelWorld w;
        w.answer({OdResBuf::newRb(kRtKeyword, OdString("C")), selText("CP"), selPoint(-5, -5), selPoint(15, -5),
                  selPoint(15, 5), selText(""), selText("")});
        CHECK(w.select(1, nullptr, options) == 5100);
        CHECK(w.members() == SelIds{w.a});
        CHECK(w.wrote("Ambiguous response"));
    }
    SUBCASE("Escape at the question cancels the selection and empties the set")
    {
        SelWorld w;
        w.set->Append(w.b);
        w.answer({OdResBuf::newRb(kRtKeyword, OdString("C")), OdResBuf::newRb(kRtCancel)});
        CHECK(w.select(1, nullptr, options) == -5002);
        CHECK(w.members().empty());
    }
    SUBCASE("an answer that fits none shows the pick prompt's retry text and asks again")
    {
        SelWorld w;
        w.answer({OdResBuf::newRb(kRtKeyword, OdString("C")), selText("X"), selPoint(25, 0), selText("")});
        CHECK(w.select(1, nullptr, options) == 5100);
        CHECK(w.members() == SelIds{w.b});
        CHECK(w.wrote("*Invalid selection*"));
        CHECK(w.wrote("Specify a point or "));
    }
}

TEST_CASE("selection: a point given in the user coordinate system is kept in world coordinates" * kKrRunnerOnly)
{
    // The user coordinate system lies 100 units right of the world's.
    SelWorld w;
    w.document->Database()->setHeaderVar(OdString("UCSORG"), OdResBuf::newRb(10, OdGePoint3d(100, 0, 0)).get());
    w.services.script.ucs = true;
    OdAdsName name;
    hvt_name ads; // the entity's name as LISP and the C interface give it
    CKrAPI::GetADSName(ads, w.c);
    name.id[0] = ads[0];
    name.id[1] = ads[1];
    SUBCASE("a single-entity pick answers the world point")
    {
        OdResBufPtr list = OdResBuf::newRb(kRtEntName, name);
        list->setNext(selPoint(-45, 0));
        w.answer({list});
        OdGePoint3d point;
        bool returned = false;
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == 5100);
        CHECK(returned);
        CHECK(point == OdGePoint3d(55, 0, 0));
    }
    SUBCASE("a selection adds the world point to the caller's points")
    {
        OdResBufPtr list = OdResBuf::newRb(kRtEntName, name);
        list->setNext(selPoint(-50, 2));
        w.answer({list, selText("")});
        std::vector<OdGePoint3d> given;
        CHECK(w.select(1, &given) == 5100);
        CHECK(std::find(given.begin(), given.end(), OdGePoint3d(50, 2, 0)) != given.end());
        // It is the drawing's last point now.
        CHECK(w.document->Database()->getLASTPOINT() == OdGePoint3d(50, 2, 0));
    }
    CHECK(w.members() == SelIds{w.c});
}
