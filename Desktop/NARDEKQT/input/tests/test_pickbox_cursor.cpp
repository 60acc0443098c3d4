// The pick box at the cursor (what it draws, the cursor a hidden one
// takes away and gives back), the graphic read that shows it, and the
// press-and-drag a point request allows.
#include "KrSelectionTestWorld.h"
#include "KrApplication.h"
#include "KrBigCrossCursor.h"
#include "KrHitTestInfo.h"
#include "KrAPIRecords.h"
#include "KrPickDragEnablerTracker.h"
#include "KrPickboxCursor.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <tuple>
#include <doctest/doctest.h>

namespace {
// An input point manager that keeps the trackers a wait installs.
struct BoxPoints : InputTestPoints
{
    std::vector<CKrTracker*> trackers;
    void AddTracker(CKrTracker* tracker, bool) override { trackers.push_back(tracker); }
    void RemoveTracker(CKrTracker* tracker) override
    {
        trackers.erase(std::remove(trackers.begin(), trackers.end(), tracker), trackers.end());
    }
};

// A wait: it remembers how it was set up, runs `during` while the
// request's trackers are installed, then answers.
struct BoxLoopLog
{
    std::vector<std::pair<bool, bool>> picks; // (on press, on release) per wait
    std::function<void()> during;
    QList<OdResBufPtr> answers;
};

class BoxLoop : public CKrInputLoop
{
public:
    explicit BoxLoop(BoxLoopLog& log) : m_log(log) { m_log.picks.emplace_back(false, false); }
    void SetDocument(CKrDocument*) override {}
    void SetPickOnPress(bool on) override { m_log.picks.back().first = on; }
    void SetPickOnRelease(bool on) override { m_log.picks.back().second = on; }
    void SetDelegate(bool, CKrNoteEditorTracker*) override {}
    int Run() override
    {
        if (m_log.during)
            m_log.during();
        m_expression.SetBuffer(m_log.answers.isEmpty() ? OdResBuf::newRb(kRtCancel) : m_log.answers.takeFirst());
        return 0;
    }
    const CKrCommandExpression& GetExpression() const override { return m_expression; }

private:
    BoxLoopLog& m_log;
    CKrCommandExpression m_expression;
};

struct BoxWorld : SelWorld
{
    BoxPoints points;
    InputTestApplication application;
    CKrApplication* previous = GetKrApplication();
    BoxLoopLog log;
    BoxWorld()
    {
        document->ownPoints = &points;
        application.makeLoop = [this] { return std::make_unique<BoxLoop>(log); };
        SetKrApplication(&application);
    }
    ~BoxWorld()
    {
        SetKrApplication(previous);
        document->ownPoints = nullptr;
    }
    CKrPickboxCursor* installedBox() const
    {
        for (CKrTracker* t : points.trackers)
            if (QByteArray(t->GetName()) == "CKrPickboxCursor")
                return static_cast<CKrPickboxCursor*>(t);
        return nullptr;
    }
    bool installedCross() const
    {
        for (CKrTracker* t : points.trackers)
            if (QByteArray(t->GetName()) == "CKrBigCrossCursor")
                return true;
        return false;
    }
};

CKrHitTestInfo boxMove(int x, int y)
{
    CKrHitTestInfo info;
    info.moveEvent = true;
    info.cursor = QPoint(x, y);
    return info;
}

// The columns of row y that the box painted (non-black) between x0 and x1.
std::vector<int> paintedColumns(const QImage& picture, int y, int x0, int x1)
{
    std::vector<int> columns;
    for (int x = x0; x <= x1; ++x)
        if (picture.pixel(x, y) != qRgb(0, 0, 0))
            columns.push_back(x);
    return columns;
}
} // namespace

TEST_CASE("the pick box: a square of PICKBOX pixels either side of the cursor" * kKrRunnerOnly)
{
    struct Row
    {
        int pickbox;
        std::vector<int> middleRow; // painted columns of the cursor's row
        int topRow;                 // the row of the box's top edge, -1 none
    };
    const Row rows[] = {
        {3, {47, 53}, 27},
        {1, {49, 51}, 29},
        {10, {40, 60}, 20},
        {0, {}, -1}, // no box at all
    };
    for (const Row& row : rows) {
        CAPTURE(row.pickbox);
        SelWorld w;
        w.world.host.setPICKBOX(OdInt16(row.pickbox));
        CHECK(CKrPickboxCursor::HalfSize() == row.pickbox);
        CKrPickboxCursor box;
        CKrTrackerContext context;
        QImage picture(100, 60, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        {
            // Nothing before the first move.
            QPainter painter(&picture);
            box.DrawTracker(context, painter);
        }
        CHECK(paintedColumns(picture, 30, 0, 99).empty());
        CKrHitTestInfo move = boxMove(50, 30);
        box.Update(context, move);
        CHECK(box.HasCursor());
        {
            QPainter painter(&picture);
            box.DrawTracker(context, painter);
        }
        CHECK(paintedColumns(picture, 30, 0, 99) == row.middleRow);
        if (row.topRow >= 0) {
            CHECK(picture.pixel(50, row.topRow) != qRgb(0, 0, 0));
            CHECK(picture.pixel(50, row.topRow - 1) == qRgb(0, 0, 0));
        }
    }
}

TEST_CASE("the pick box: a hidden one draws nothing and takes the view's cursor until it goes" * kKrRunnerOnly)
{
    SelWorld w;
    QWidget view;
    view.setCursor(Qt::CrossCursor);
    w.document->viewWidget = &view;
    CKrTrackerContext context;
    context.document = w.document.get();
    SUBCASE("the cursor comes back when the box goes")
    {
        {
            CKrPickboxCursor box(false);
            CKrHitTestInfo move = boxMove(20, 20);
            box.Update(context, move);
            CHECK(view.cursor().shape() == Qt::BlankCursor);
            QImage picture(60, 60, QImage::Format_ARGB32);
            picture.fill(Qt::black);
            QPainter painter(&picture);
            box.DrawTracker(context, painter);
            painter.end();
            CHECK(paintedColumns(picture, 20, 0, 59).empty());
        }
        CHECK(view.cursor().shape() == Qt::CrossCursor);
    }
    SUBCASE("shown again it gives the cursor back and draws")
    {
        CKrPickboxCursor box(false);
        CKrHitTestInfo move = boxMove(20, 20);
        box.Update(context, move);
        box.SetVisible(true);
        CHECK(view.cursor().shape() == Qt::CrossCursor);
        box.Update(context, move);
        CHECK(view.cursor().shape() == Qt::CrossCursor);
    }
    SUBCASE("a cursor someone else set meanwhile stays")
    {
        {
            CKrPickboxCursor box(false);
            CKrHitTestInfo move = boxMove(20, 20);
            box.Update(context, move);
            view.setCursor(Qt::WaitCursor);
        }
        CHECK(view.cursor().shape() == Qt::WaitCursor);
    }
    SUBCASE("a visible box leaves the cursor alone")
    {
        CKrPickboxCursor box;
        CKrHitTestInfo move = boxMove(20, 20);
        box.Update(context, move);
        CHECK(view.cursor().shape() == Qt::CrossCursor);
    }
}

TEST_CASE("graphic read for the C interface: cursor kind 2 shows the pick box while it waits" * kKrRunnerOnly)
{
    struct Row
    {
        int flags;
        int cursorKind;
        bool box;
    };
    // The cursor kind counts only with tracking flag 4.
    const Row rows[] = {{4, 2, true}, {4, 0, false}, {4, 1, false}, {0, 2, false}};
    for (const Row& row : rows) {
        CAPTURE(row.flags);
        CAPTURE(row.cursorKind);
        BoxWorld w;
        bool seen = false;
        bool visible = false;
        w.log.during = [&] {
            if (CKrPickboxCursor* box = w.installedBox()) {
                seen = true;
                visible = box->IsVisible();
            }
        };
        w.log.answers << selPoint(3, 4);
        int type = row.cursorKind;
        hvt_resbufW buffer{};
        CHECK(w.io->GrRead(row.flags, &type, &buffer, 0) == 5100);
        CHECK(seen == row.box);
        CHECK(visible == row.box);
        CHECK(w.points.trackers.empty());
    }
}

TEST_CASE("a point request with the pick-drag tracker lets the button's release answer too" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        bool enabler;
        bool onRelease;
    };
    const Row rows[] = {{"with the tracker", true, true}, {"without", false, false}};
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        BoxWorld w;
        CKrPickDragEnablerTracker enabler;
        CKrTracker other;
        CKrTrackerList trackers{&other};
        if (row.enabler)
            trackers.push_back(&enabler);
        // The first answer is typed text that is no point: the request asks
        // again, and the second wait is set up the same way.
        w.log.answers << selText("nonsense") << selPoint(5, 6);
        OdGePoint3d point;
        CHECK(w.io->GetPoint("Point", nullptr, nullptr, &point, nullptr, CKrString(), false, &trackers) == 5100);
        CHECK(point == OdGePoint3d(5, 6, 0));
        REQUIRE(w.log.picks.size() == 2);
        for (const auto& [press, release] : w.log.picks) {
            CHECK(press);
            CHECK(release == row.onRelease);
        }
    }
    // Other requests never pick on release.
    BoxWorld w;
    CKrPickDragEnablerTracker enabler;
    const CKrTrackerList trackers{&enabler};
    w.log.answers << OdResBuf::newRb(kRtReal, 2.5);
    double distance = 0;
    CHECK(w.io->GetDist("Distance", nullptr, nullptr, &distance, nullptr, nullptr, CKrString(), false, &trackers) ==
          5100);
    REQUIRE(w.log.picks.size() == 1);
    CHECK_FALSE(w.log.picks.front().second);
}

TEST_CASE("selection: the pick box shows at the pick prompts, and PICKDRAG 1 lets a release answer the next "
          "corner or series point" * kKrRunnerOnly)
{
    // One selection: a click on nothing opens a window to (15,5) (line A),
    // then Window from (-5,-5) to (15,5), then a fence across line B from
    // (25,-5) to (25,5), ended by Enter twice.
    struct Wait
    {
        const char* prompt; // "" for the implied window's empty prompt
        bool box;           // the pick box is among the wait's trackers
        bool dragPoint;     // a point after the first: the release may answer it
        bool cross;         // the big cross is among the wait's trackers
    };
    const Wait waits[] = {
        {"Pick", true, false, false},
        {"", false, true, false},
        {"Pick", true, false, false},
        {"Specify first corner", false, false, true},
        {"Specify opposite corner", false, true, false},
        {"Pick", true, false, false},
        {"Specify crossline start point", false, false, true},
        {"Specify next crossline point", true, true, true},
        {"Specify next crossline point", true, true, true},
        {"Pick", true, false, false},
    };
    for (const int pickdrag : {0, 1, 2}) {
        CAPTURE(pickdrag);
        BoxWorld w;
        w.world.host.setPICKAUTO(1);
        w.world.host.setPICKDRAG(pickdrag);
        std::vector<std::pair<CKrString, bool>> seen; // prompt, visible box
        std::vector<bool> crosses;
        w.log.during = [&w, &seen, &crosses] {
            CKrPickboxCursor* box = w.installedBox();
            seen.emplace_back(w.io->GetPromptText(), box && box->IsVisible());
            crosses.push_back(w.installedCross());
        };
        w.log.answers << selPoint(-5, -5) << selPoint(15, 5) << selText("w") << selPoint(-5, -5)
                      << selPoint(15, 5) << selText("f") << selPoint(25, -5) << selPoint(25, 5) << selText("")
                      << selText("");
        CHECK(w.select(1) == 5100);
        CHECK(w.members() == SelIds{w.a, w.b});
        REQUIRE(seen.size() == std::size(waits));
        REQUIRE(w.log.picks.size() == std::size(waits));
        for (size_t i = 0; i < std::size(waits); ++i) {
            CAPTURE(i);
            const QString prompt = seen[i].first;
            if (*waits[i].prompt)
                CHECK(prompt.contains(waits[i].prompt));
            else
                CHECK(prompt.isEmpty());
            CHECK(seen[i].second == waits[i].box);
            CHECK(crosses[i] == waits[i].cross);
            CHECK(w.log.picks[i].second == (waits[i].dragPoint && pickdrag == 1));
        }
        CHECK(w.points.trackers.empty());
    }
}

TEST_CASE("selection: a single-entity pick shows the pick box and never answers on a release" * kKrRunnerOnly)
{
    BoxWorld w;
    w.world.host.setPICKDRAG(1);
    bool box = false;
    w.log.during = [&] { box = w.installedBox() != nullptr; };
    w.log.answers << selPoint(25, 0);
    OdGePoint3d point;
    bool returned = false;
    CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == 5100);
    CHECK(w.members() == SelIds{w.b});
    CHECK(box);
    REQUIRE(w.log.picks.size() == 1);
    CHECK_FALSE(w.log.picks.front().second);
    CHECK(w.world.host.getPICKDRAG() == 1);
    CHECK(w.points.trackers.empty());
}

TEST_CASE("selection: the lasso prompt and its end show the big cross, which goes with the step" * kKrRunnerOnly)
{
    BoxWorld w;
    std::vector<std::tuple<CKrString, bool, bool>> seen; // prompt, box, cross
    w.log.during = [&] { seen.emplace_back(w.io->GetPromptText(), w.installedBox() != nullptr, w.installedCross()); };
    // Point-only without points: the lasso is asked for; a click and a
    // second point end it, and the lasso is asked for again (cancelled).
    w.log.answers << selPoint(-5, -5) << selPoint(15, 5);
    std::vector<OdGePoint3d> points;
    CHECK(w.select(15 | 0x400, &points) == -5002);
    REQUIRE(seen.size() == 3);
    for (const size_t i : {0, 2}) {
        CAPTURE(i);
        CHECK(QString(std::get<0>(seen[i])).contains("Lasso selection"));
        CHECK_FALSE(std::get<1>(seen[i]));
        CHECK(std::get<2>(seen[i]));
    }
    // The lasso's end.
    CHECK_FALSE(std::get<1>(seen[1]));
    CHECK(std::get<2>(seen[1]));
    CHECK(w.points.trackers.empty());
}

TEST_CASE("the big cross: two lines across the whole view through the cursor" * kKrRunnerOnly)
{
    SelWorld w;
    CKrBigCrossCursor cross;
    CKrTrackerContext context;
    QImage picture(100, 60, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    const auto draw = [&] {
        picture.fill(Qt::black);
        QPainter painter(&picture);
        cross.DrawTracker(context, painter);
    };
    // Nothing before the first move.
    draw();
    CHECK(paintedColumns(picture, 30, 0, 99).empty());
    CKrHitTestInfo move = boxMove(40, 25);
    cross.Update(context, move);
    REQUIRE(cross.HasCursor());
    draw();
    // The cursor's row is painted from edge to edge, other rows only in
    // the cursor's column.
    CHECK(paintedColumns(picture, 25, 0, 99).size() == 100);
    for (const int y : {0, 10, 24, 26, 59}) {
        CAPTURE(y);
        CHECK(paintedColumns(picture, y, 0, 99) == std::vector<int>{40});
    }
    CHECK(picture.pixel(40, 25) == qRgb(255, 255, 255));
    // It follows the cursor.
    CKrHitTestInfo next = boxMove(70, 5);
    cross.Update(context, next);
    draw();
    CHECK(paintedColumns(picture, 25, 0, 99) == std::vector<int>{70});
    CHECK(paintedColumns(picture, 5, 0, 99).size() == 100);
    // Other events leave it where it is.
    CKrHitTestInfo press;
    press.leftPress = true;
    press.cursor = QPoint(10, 10);
    cross.Update(context, press);
    CHECK(cross.GetCursor() == QPoint(70, 5));
}

namespace {
// A view that keeps the area each paint covered.
class CrossPaintedView : public QWidget
{
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override { painted += event->region(); }
};
} // namespace

TEST_CASE("the big cross: a move repaints only the row and column it leaves and reaches" * kKrRunnerOnly)
{
    SelWorld w;
    CrossPaintedView view;
    view.resize(200, 120);
    view.show();
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    CKrBigCrossCursor cross;
    CKrTrackerContext context;
    context.widget = &view;
    CKrHitTestInfo first = boxMove(50, 40);
    cross.Update(context, first);
    settle();
    view.painted = QRegion();
    CKrHitTestInfo second = boxMove(120, 90);
    cross.Update(context, second);
    settle();
    const QRegion& painted = view.painted;
    REQUIRE_FALSE(painted.isEmpty());
    // The old and the new lines' rows and columns, at both ends of the view.
    for (const QPoint p : {QPoint(0, 40), QPoint(199, 40), QPoint(50, 0), QPoint(50, 119), QPoint(0, 90),
                           QPoint(199, 90), QPoint(120, 0), QPoint(120, 119)}) {
        CAPTURE(p);
        CHECK(painted.contains(p));
    }
    // Elsewhere nothing.
    for (const QPoint p : {QPoint(10, 10), QPoint(80, 60), QPoint(190, 110), QPoint(55, 45)}) {
        CAPTURE(p);
        CHECK_FALSE(painted.contains(p));
    }
}
