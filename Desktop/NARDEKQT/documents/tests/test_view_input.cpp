// What a drawing view's events do: the document's input point manager
// turns its mouse, wheel and Escape events into hit-test information for
// its trackers (those added first, the main tracker last), and the
// pickfirst set's members are shown highlighted in the view.
#include "KrAPIUserInput.h"
#include "KrActiveDocument.h"
#include "OdSysVarDict.h"
#include "KrDocumentWindowsTestSupport.h"
#include "KrDocumentsModule.h"
#include "KrDocumentWindowImpl.h"
#include "KrGeometryDrop.h"
#include "KrHitTestInfo.h"
#include "KrInputPointManagerImpl.h"
#include "KrViSelectionSet.h"
#include "KrHighDPIUtils.h"
#include "KrUserImageTracker.h"
#include "KrViSelectionSet.h"
#include "KrViewInputEvents.h"
#include "OdDbEntities.h"
#include "OdGsView.h"
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTouchDevice>
#include <QWheelEvent>
#include <functional>
#include <gsl/gsl>
#include <memory>

namespace {
// Stands in for a tracker that records what it is told. DoAction stores a copy of the information
// it gets, in order of arrival, so a test sends an event and then reads seen by index or from the
// back. What it returns is set through takes: true tells the caller that the event is used up,
// which keeps it from the main tracker.
struct RecordingTracker : CKrTracker
{
    std::vector<CKrHitTestInfo> seen;
    bool takes = false;
    bool DoAction(CKrHitTestInfo& info) override
    {
        // The copy is made before the return, so changes made to info further down the line don't
        // reach the record. The push may reallocate the vector, which ends the life of references
        // into it: a reference to an element is good until the next event.
        seen.push_back(info);
        return takes;
    }
};

// Appends a line to the document's model space and returns its id, by which the tests put it into
// selection sets or read its handle. The points are in drawing units. The record is opened for
// writing and model keeps it open until the return, so the append happens while it may be written
// to.
OdDbObjectId addLine(CKrDocument* document, const OdGePoint3d& from, const OdGePoint3d& to)
{
    OdDbObjectPtr model = document->GetDatabase()->getModelSpaceId().openObject(OdDb::kForWrite);
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    return OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
}

// A drawing opened in a shown main window, with a view to click into.
struct ViewWorld : KrWindowsWorld
{
    // Holds the drawings a test writes. As a member of the derived struct it is destroyed before
    // the KrWindowsWorld base, so the folder and its files go first, then what the base holds.
    QTemporaryDir dir;
    CKrDocumentImpl* document = nullptr;
    QWidget* view = nullptr;
    OdGsView* gsView = nullptr;
    CKrInputPointManagerImpl* points = nullptr;
    // Shows the window first and opens the drawing into it, then fetches the view widget, the Gs
    // view and the input point manager that the tests drive. A failed REQUIRE throws out of the
    // constructor, so a test body doesn't run with a missing document or view.
    ViewWorld()
    {
        mainFrame.resize(900, 700);
        mainFrame.show();
        const QString path = writeDrawing(dir.filePath(QStringLiteral("view.dxf")));
        // The cast leaves a null pointer null, so a drawing that could not be opened is still
        // caught by the check that follows.
        document = static_cast<CKrDocumentImpl*>(manager->OpenDocument(CKrString(path)));
        REQUIRE(document);
        view = document->FindViewWidget();
        gsView = document->GetActiveView();
        points = static_cast<CKrInputPointManagerImpl*>(document->GetInputPointManager());
        REQUIRE(view);
        REQUIRE(gsView);
    }
    // Sends one mouse event straight to the view. The handlers have run when this returns, so
    // results can be checked on the next line. button is the one that changed and held the state
    // after the event: a left press passes LeftButton twice, its release LeftButton and NoButton,
    // a move NoButton and whatever is down. Qt fills the global position from the real cursor with
    // this constructor, so the local position alone is the test's.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), button, held, keys);
        QCoreApplication::sendEvent(view, &event);
    }
    // Turns the wheel by delta, given as the vertical angle in eighths of a degree, where 120 is
    // one usual notch; the pixel delta stays empty. Qt offers a wheel event that a widget ignores
    // to its parents, so true means that the view or one of them accepted it.
    bool wheel(QPoint at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
};
} // namespace

TEST_CASE("a drawing view's events reach the document's trackers as hit-test information, the main tracker last" *
          kKrRunnerOnly)
{
    // doctest runs the test case from the top for each subcase, so each starts with a new window,
    // drawing and recorder and can change settings or trackers without upsetting the next one.
    ViewWorld w;
    RecordingTracker recorder;
    w.points->AddTracker(&recorder, false);

    SUBCASE("a left press with Shift: the added tracker sees it, then the main tracker picks at the point")
    {
        // Drops what was posted while the drawing opened, so that the count of one below belongs
        // to the press.
        w.posts.clear();
        w.mouse(QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        REQUIRE(recorder.seen.size() == 1);
        // A reference into the recorder's vector. It is read before the hold below adds the second
        // record, after which it may point to freed memory; later checks index seen afresh.
        const CKrHitTestInfo& press = recorder.seen[0];
        CHECK(press.leftPress);
        CHECK(press.leftHeld);
        CHECK(press.shift);
        CHECK_FALSE(press.ctrl);
        CHECK_FALSE(press.rightPress);
        CHECK(press.cursor == QPoint(30, 40));
        CHECK(press.document == w.document);
        REQUIRE(w.posts.size() == 1);
        CHECK(KrWindowsWorld::texts(w.posts[0]) == QStringList({"._MAINSELECT ", "<point>"}));
        // The posted chain holds the command text first and the point second, so next() reaches
        // the point. It must be the drawing's point for pixel (30, 40), worked out here by the
        // same view's conversion.
        const OdGePoint3d sent = w.posts[0].chain->next()->getPoint3d();
        CHECK(sent.distanceTo(w.gsView->deviceToWorld(OdGePoint2d(30, 40))) < 1e-9);
        // The button stays down: one hold event reports it held.
        REQUIRE(w.points->GetViewEvents()->IsHoldPending());
        // Delivers the pending hold inside the call, without running the event loop, so the record
        // count goes from 1 to 2 at once. The hold has no mouse position of its own and reports
        // that of the press, (30, 40).
        w.points->GetViewEvents()->FireHold();
        REQUIRE(recorder.seen.size() == 2);
        CHECK(recorder.seen[1].holdEvent);
        CHECK(recorder.seen[1].leftHeld);
        CHECK_FALSE(recorder.seen[1].rightHeld);
        CHECK(recorder.seen[1].cursor == QPoint(30, 40));
        // The release ends the hold.
        w.mouse(QEvent::MouseButtonPress, QPoint(31, 40), Qt::LeftButton, Qt::LeftButton);
        w.mouse(QEvent::MouseButtonRelease, QPoint(31, 40), Qt::LeftButton, Qt::NoButton);
        // The second press is recorded too, so the release is read from the back and not by a
        // fixed index. The left button is no longer in the held state it was sent with, hence
        // leftRelease without leftHeld.
        CHECK(recorder.seen.back().leftRelease);
        CHECK_FALSE(recorder.seen.back().leftHeld);
        CHECK_FALSE(w.points->GetViewEvents()->IsHoldPending());
    }

    SUBCASE("a wheel notch zooms by ZOOMFACTOR about the cursor; moves, the middle button and double clicks")
    {
        w.host->setZOOMFACTOR(60);
        w.host->setZOOMWHEEL(0);
        // The accumulator is one object for the whole process. A remainder left from earlier wheel
        // events would add to the 120 sent here and change the zoom, so it is emptied first.
        CKrMouseWheelAccumulator::instance().setAccumulatedDelta(0);
        const double width = w.gsView->fieldWidth();
        // The drawing's point under the cursor before the zoom. If the zoom is centred on the
        // cursor, the same pixel must still give this point afterwards, however much the scale
        // changed.
        const OdGePoint3d under = w.gsView->deviceToWorld(OdGePoint2d(100, 80));
        CHECK(w.wheel(QPoint(100, 80), 120));
        REQUIRE_FALSE(recorder.seen.empty());
        CHECK(recorder.seen.back().wheelEvent);
        CHECK(recorder.seen.back().wheelDelta == 120);
        // Zooming in makes the visible width smaller, so the old width is divided by the new one.
        // With ZOOMFACTOR at 60 a notch gives 1.6: a view 160 units wide shows 100 units
        // afterwards.
        CHECK(width / w.gsView->fieldWidth() == doctest::Approx(1.6));
        // The tolerance is a share of the old width, since the rounding error in drawing units
        // grows with the extent shown: for a view 100 units wide it is 0.0001.
        CHECK(w.gsView->deviceToWorld(OdGePoint2d(100, 80)).distanceTo(under) < 1e-6 * width);

        // A move changes no button, so the middle button is passed as held alone. That must come
        // out as middleHeld beside moveEvent, with Ctrl taken from the modifiers.
        w.mouse(QEvent::MouseMove, QPoint(5, 6), Qt::NoButton, Qt::MiddleButton, Qt::ControlModifier);
        CHECK(recorder.seen.back().moveEvent);
        CHECK(recorder.seen.back().middleHeld);
        CHECK(recorder.seen.back().ctrl);
        // The rubber band ends at the drawing's point under the cursor (a
        // direct distance goes toward it), not at its pixel.
        CHECK(w.points->GetRubberLinePoint().distanceTo(w.gsView->deviceToWorld(OdGePoint2d(5, 6))) <
              1e-6 * w.gsView->fieldWidth());
        w.mouse(QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::MiddleButton, Qt::MiddleButton);
        CHECK(recorder.seen.back().middleDoubleClick);
        w.mouse(QEvent::MouseButtonPress, QPoint(5, 6), Qt::RightButton, Qt::RightButton);
        CHECK(recorder.seen.back().rightPress);
        // The right press started a hold of its own. Firing it shows that the hold reports the
        // button that is down: right and not left, the reverse of the left press in the other
        // subcase.
        w.points->GetViewEvents()->FireHold();
        CHECK(recorder.seen.back().holdEvent);
        CHECK(recorder.seen.back().rightHeld);
        CHECK_FALSE(recorder.seen.back().leftHeld);
    }

    SUBCASE("Escape with no command clears the pickfirst set; other keys tell the trackers nothing")
    {
        const OdDbObjectId line = addLine(w.document, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        CKrSelectionSet* pickfirst = w.document->GetSelectionSet();
        REQUIRE(pickfirst);
        // Typed in the view, or in the command line, which lets the input
        // point manager see each key first.
        struct Route
        {
            // name goes into the failure message through CAPTURE. send delivers the key: the first
            // route goes through Qt to the view widget, the second calls the manager's
            // UpdateTrackers directly with no widget between. Both must have the same effect.
            const char* name;
            std::function<void(QEvent*)> send;
        };
        const Route routes[] = {
            {"the view", [&](QEvent* event) { QCoreApplication::sendEvent(w.view, event); }},
            {"the command line", [&](QEvent* event) { w.points->UpdateTrackers(event); }},
        };
        for (const Route& route : routes) {
            CAPTURE(std::string(route.name));
            // The line is put in again for each route, because the Escape at the end of the route
            // before has emptied the set.
            REQUIRE(pickfirst->Append(line));
            const size_t before = recorder.seen.size();
            // Two keys that must do nothing: a letter, and the release of Escape without its
            // press. The record count and the set's one member stay as they were, which shows that
            // Escape acts on the press.
            QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            route.send(&letter);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            route.send(&release);
            CHECK(recorder.seen.size() == before);
            CHECK(pickfirst->GetCount() == 1);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            route.send(&escape);
            // One new record for the Escape press, and the set empty after it: the recorder
            // returns false, so the key goes on past it.
            REQUIRE(recorder.seen.size() == before + 1);
            CHECK(recorder.seen.back().escape);
            CHECK(pickfirst->GetCount() == 0);
        }
    }

    SUBCASE("a tracker that takes an event keeps it from the main tracker; after the reset nobody hears the view")
    {
        // With DoAction returning true the press stops at the recorder. It is recorded once, and
        // no selection command is posted, since posting it is the main tracker's work.
        recorder.takes = true;
        w.posts.clear();
        w.mouse(QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
        CHECK(recorder.seen.size() == 1);
        CHECK(w.posts.empty());
        // Set back before the reset, so that the empty list of posts below comes from the reset
        // and not from the recorder still taking the press.
        recorder.takes = false;
        w.points->SetDefaultTracker(nullptr);
        // The recorder has not been removed, yet its count must not move: taking away the default
        // tracker silences the added trackers as well as the main one.
        const size_t before = recorder.seen.size();
        w.mouse(QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
        CHECK(recorder.seen.size() == before);
        CHECK(w.posts.empty());
        // The document's activation brings the main tracker back.
        w.document->Activate();
        w.mouse(QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
        CHECK(w.posts.size() == 1);
    }
    // Locals are destroyed in reverse order, so the recorder goes before the document and its
    // input point manager. It is taken out here so that the manager isn't left with a pointer to a
    // dead object.
    w.points->RemoveTracker(&recorder);
}

TEST_CASE("the pickfirst set's members are shown highlighted in the active view, another set's beside them only "
          "while it highlights" *
          kKrRunnerOnly)
{
    ViewWorld w;
    // Two separate lines, at y 0 and y 5, so that a check can tell which set's member is shown by
    // its id.
    const OdDbObjectId first = addLine(w.document, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    const OdDbObjectId second = addLine(w.document, OdGePoint3d(0, 5, 0), OdGePoint3d(10, 5, 0));
    const auto shown = [&w] {
        std::vector<OdDbStub*> stubs;
        // Collects the id at the top of each highlighted path, in the view's order. The vectors
        // are compared element by element, so the checks below fix the order as well as the
        // members: {second, first} is not {first, second}.
        for (const OdGsPickedPath& path : w.gsView->highlighted())
            stubs.push_back(path.top());
        return stubs;
    };
    // The highlight switch and the toggle mode are reached through the implementation class here.
    // The cast is checked, as a set of another class would give null.
    auto* pickfirst = dynamic_cast<CKrSelectionSetImplPrivate*>(w.document->GetSelectionSet());
    REQUIRE(pickfirst);
    CHECK(pickfirst->IsHighlightEnabled());
    pickfirst->Append(first);
    pickfirst->Append(second);
    CHECK(shown() == std::vector<OdDbStub*>{first, second});
    pickfirst->Remove(first);
    CHECK(shown() == std::vector<OdDbStub*>{second});
    // Toggling through a selection takes the second out and puts the first in.
    pickfirst->SetToggleMode(true);
    // The set holds second alone at this point. Toggled with both ids, second is a member and goes
    // out, first is not and comes in, which leaves {first}.
    pickfirst->SelectIds({first, second}, nullptr);
    // Toggling is switched off again before the set is used further, so that the calls below add
    // ids in the plain way.
    pickfirst->SetToggleMode(false);
    CHECK(shown() == std::vector<OdDbStub*>{first});
    pickfirst->Clear();
    CHECK(shown().empty());
    pickfirst->SetIdArray({second});
    CHECK(shown() == std::vector<OdDbStub*>{second});
    // Switched off, the set shows nothing; switched on again, its members.
    pickfirst->SetHighlightEnabled(false);
    // The members stay in the set while nothing is shown: the next check finds second highlighted
    // again without its being added a second time.
    CHECK(shown().empty());
    pickfirst->SetHighlightEnabled(true);
    CHECK(shown() == std::vector<OdDbStub*>{second});
    pickfirst->Clear();

    // A set of its own (the main tracker's drag set) changes nothing shown.
    CKrSelectionSetImplPrivate other(w.document, false, false);
    // The pickfirst set was cleared just before, so anything shown now could come from this set
    // alone. Its highlighting was not switched on, so adding a member must leave the view as it
    // is.
    other.Append(first);
    CHECK(shown().empty());

    // A set that highlights too (the one a command selects into) shows its
    // members beside the pickfirst set's; what it takes with it when it
    // stops or goes are its own members alone.
    pickfirst->Append(second);
    // Held by pointer so that the set can be destroyed in the middle of the test, while it still
    // highlights a member.
    auto selecting = std::make_unique<CKrSelectionSetImplPrivate>(w.document, false, false);
    selecting->SetHighlightEnabled(true);
    selecting->Append(first);
    CHECK(shown() == std::vector<OdDbStub*>{second, first});
    selecting->SetHighlightEnabled(false);
    CHECK(shown() == std::vector<OdDbStub*>{second});
    selecting->SetHighlightEnabled(true);
    // The reverse of the step before: now the pickfirst set gives up its member and the other
    // set's must stay. An implementation that cleared the view's whole highlight would fail here.
    pickfirst->Clear();
    CHECK(shown() == std::vector<OdDbStub*>{first});
    pickfirst->Append(second);
    // Destroying a set that highlights must take its members out of the view by itself; first goes
    // without a Clear or a switch-off, and second, the pickfirst set's, remains.
    selecting.reset();
    CHECK(shown() == std::vector<OdDbStub*>{second});
    pickfirst->Clear();
    CHECK(shown().empty());
}

namespace {
// What the image callback reports back. The test passes its address as the callback's data
// pointer, so the object has to outlive the image; the test removes the image before the object
// goes out of scope.
struct ImageCalls
{
    int calls = 0;
    // Overwritten by each call, so it holds the size asked for last.
    std::array<std::int32_t, 2> extent{};
};

// The drawing callback given to the C interface. It gets its ImageCalls back through data, notes
// the call and the extent, and fills the image's surface with pure green, a colour the checks can
// find in a grab of the view. The call is counted even when there is no surface to fill.
int paintGreen(CKrUserImageTracker*, KrUserImage* image, std::array<std::int32_t, 2>, std::array<std::int32_t, 2> extent,
               const double*, const double*, const double*, const double*, int, int, void* data)
{
    auto* calls = static_cast<ImageCalls*>(data);
    ++calls->calls;
    calls->extent = extent;
    if (QImage* surface = KrUserImageSurface(image))
        surface->fill(QColor(0, 255, 0));
    return 0;
}

// Takes near-green as green, so that slight blending or colour conversion doesn't upset a check.
// (0, 255, 0) passes; white fails on its red and blue, and black on its green.
bool isGreen(const QColor& c)
{
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

// A tracker that counts its passes and marks the view's top left corner.
struct PassTracker : CKrTracker
{
    // Kept apart because the two passes have different rhythms: a view event brings one update,
    // while repaints may come as often as the window system wants. The test therefore asks for
    // exactly one update but for at least one draw.
    int updates = 0, draws = 0;
    CKrTrackerContext seen;
    void Update(const CKrTrackerContext& context, CKrHitTestInfo&) override
    {
        ++updates;
        seen = context;
    }
    void DrawTracker(const CKrTrackerContext&, QPainter& painter) override
    {
        ++draws;
        // Four pixels square in a strong magenta. The test reads pixel (1, 1), inside the square
        // and off its border.
        painter.fillRect(QRect(0, 0, 4, 4), QColor(255, 0, 255));
    }
};

// A status bar that keeps the coordinate calls and ignores progress. The main frame is pointed at
// it for the length of the test, and the size of calls shows whether a mouse move reached the
// read-out at all.
struct CoordinatesBar : CKrStatusBar
{
    struct Call
    {
        OdGePoint3d point;
        bool relativeAllowed;
        bool second;
        OdGePoint3d secondPoint;
    };
    std::vector<Call> calls;
    void BeginProgress(const CKrString&) override {}
    void EndProgress() override {}
    void SetProgress(double) override {}
    void SetCoordinates(const OdGePoint3d& point, bool relativeAllowed, const OdGePoint3d* secondPoint) override
    {
        // The second point comes as a pointer that may be null, so its value is copied and its
        // presence kept in a flag of its own. Without the flag a missing point, stored as the
        // origin, could not be told from a real (0, 0, 0).
        calls.push_back({point, relativeAllowed, secondPoint != nullptr, secondPoint ? *secondPoint : OdGePoint3d()});
    }
};
} // namespace

TEST_CASE("the input point manager's passes: trackers see each view event and draw over the drawing; the C "
          "interface's image shows in its rectangle" * kKrRunnerOnly)
{
    ViewWorld w;
    const auto settle = [] {
        // Handles waiting events in up to twenty rounds of at most 10 ms, so about 200 ms at the
        // longest. A round ends early when nothing is waiting, so an idle loop costs much less.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    SUBCASE("update and draw passes")
    {
        PassTracker tracker;
        w.points->AddTracker(&tracker, false);
        w.mouse(QEvent::MouseMove, QPoint(40, 50), Qt::NoButton, Qt::NoButton);
        CHECK(tracker.updates == 1);
        CHECK(tracker.seen.document == w.document);
        CHECK(tracker.seen.points == w.points);
        CHECK(tracker.seen.view == w.gsView);
        CHECK(tracker.seen.widget == w.view);
        // grab() renders the widget within the call, so the trackers' draw pass has run when the
        // image is there and the test needn't wait for a repaint.
        const QImage shown = w.view->grab().toImage();
        CHECK(tracker.draws >= 1);
        CHECK(shown.pixelColor(1, 1) == QColor(255, 0, 255));
        w.points->RemoveTracker(&tracker);
        // Read after the removal, as the baseline. The grab that follows renders the view once
        // more, and the count must stay at this value.
        const int draws = tracker.draws;
        w.view->grab();
        CHECK(tracker.draws == draws);
    }
    SUBCASE("the C interface's image")
    {
        // A rectangle around the view's middle, a quarter of the view wide.
        const OdGePoint3d target = w.gsView->target();
        // An eighth of the field to either side of the target makes a quarter in all: in a field
        // 80 wide the rectangle runs from 10 left of the middle to 10 right of it. first is the
        // lower left corner and second the upper right.
        const double fw = w.gsView->fieldWidth(), fh = w.gsView->fieldHeight();
        const double first[2] = {target.x - fw / 8, target.y - fh / 8};
        const double second[2] = {target.x + fw / 8, target.y + fh / 8};
        ImageCalls calls;
        CKrUserImageTracker* image = KrAPISetUserImage(first, second, &paintGreen, &calls);
        REQUIRE(image);
        CHECK(w.points->HasTracker(image));
        // Before any event of the view there is no image to show.
        CHECK_FALSE(image->HasImage());
        // The move gives the image tracker its first event of the view, and with it an image. The
        // pointer at (10, 10) is far from the rectangle, so it is the event that counts and not
        // where it falls.
        w.mouse(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
        CHECK(image->HasImage());
        settle();
        const QImage shown = w.view->grab().toImage();
        CHECK(calls.calls >= 1);
        // Drawing y runs up and device y runs down, so the corners are mixed: the top left on
        // screen takes its x from first and its y from second, the bottom right the other way
        // round.
        const OdGePoint2d tl = w.gsView->worldToDevice(OdGePoint3d(first[0], second[1], 0));
        const QPointF topLeft(tl.x, tl.y);
        const OdGePoint2d br = w.gsView->worldToDevice(OdGePoint3d(second[0], first[1], 0));
        const QPointF bottomRight(br.x, br.y);
        const QRectF rect(topLeft, bottomRight);
        // The callback gets whole pixels while the converted corners are fractions, so two per
        // cent of difference is allowed.
        CHECK(calls.extent[0] == doctest::Approx(rect.width()).epsilon(0.02));
        CHECK(isGreen(shown.pixelColor(rect.center().toPoint())));
        // Samples lie 3 pixels inside one corner and 5 pixels outside two of them, which keeps
        // rounding and blending at the edges out of the result.
        CHECK(isGreen(shown.pixelColor((rect.topLeft() + QPointF(3, 3)).toPoint())));
        CHECK_FALSE(isGreen(shown.pixelColor((rect.topLeft() - QPointF(5, 5)).toPoint())));
        CHECK_FALSE(isGreen(shown.pixelColor((rect.bottomRight() + QPointF(5, 5)).toPoint())));
        // Taken away: the view shows the drawing alone again.
        CHECK(KrAPIRemoveUserImage(image));
        w.mouse(QEvent::MouseMove, QPoint(12, 10), Qt::NoButton, Qt::NoButton);
        settle();
        CHECK_FALSE(isGreen(w.view->grab().toImage().pixelColor(rect.center().toPoint())));
    }
}

TEST_CASE("the pointer over the drawing view feeds the status bar's coordinate read-out as COORDS asks" *
          kKrRunnerOnly)
{
    ViewWorld w;
    CoordinatesBar bar;
    w.mainFrame.statusBar = &bar;
    // Worked out once and used for both COORDS modes, since nothing in this test zooms or pans the
    // view.
    const OdGePoint3d under = w.gsView->deviceToWorld(OdGePoint2d(100, 80));

    // COORDS 1: the point under the pointer, absolute.
    w.host->setCOORDS(1);
    w.mouse(QEvent::MouseMove, QPoint(100, 80), Qt::NoButton, Qt::NoButton);
    // Exact counts matter here: one move must give one call, and the checks that follow index
    // calls by that count.
    REQUIRE(bar.calls.size() == 1);
    CHECK(bar.calls[0].point.distanceTo(under) < 1e-9);
    CHECK_FALSE(bar.calls[0].relativeAllowed);
    CHECK_FALSE(bar.calls[0].second);

    // COORDS 2 while a command has a base point: relative to it.
    const OdGePoint3d base(1.0, 2.0, 0.0);
    // base is a local that stays in scope until the base point is reset to null below.
    w.points->SetBasePoint(&base);
    w.host->setCOORDS(2);
    w.mouse(QEvent::MouseMove, QPoint(100, 80), Qt::NoButton, Qt::NoButton);
    REQUIRE(bar.calls.size() == 2);
    // With a base point the order of the arguments changes: the base, (1, 2, 0), comes as the
    // first point and the cursor's point as the second. In the absolute mode the cursor's point is
    // the first one.
    CHECK(bar.calls[1].point.distanceTo(base) < 1e-9);
    CHECK(bar.calls[1].relativeAllowed);
    REQUIRE(bar.calls[1].second);
    CHECK(bar.calls[1].secondPoint.distanceTo(under) < 1e-9);
    // Without the base point the read-out is absolute again.
    w.points->SetBasePoint(nullptr);
    // COORDS is still 2 for this move. The missing base point alone turns the read-out back to one
    // point.
    w.mouse(QEvent::MouseMove, QPoint(100, 80), Qt::NoButton, Qt::NoButton);
    REQUIRE(bar.calls.size() == 3);
    CHECK_FALSE(bar.calls[2].second);

    // COORDS 0: the read-out stays as it was.
    w.host->setCOORDS(0);
    w.mouse(QEvent::MouseMove, QPoint(120, 90), Qt::NoButton, Qt::NoButton);
    CHECK(bar.calls.size() == 3);
    w.host->setCOORDS(1);
    // The bar is declared after the ViewWorld and is destroyed before it, so the main frame must
    // let go of it first.
    w.mainFrame.statusBar = nullptr;
}

TEST_CASE("grips: the pickfirst set's members show theirs; the one under the cursor is the current grip; GRIPS 0 "
          "and GRIPOBJLIMIT hide them" * kKrRunnerOnly)
{
    ViewWorld w;
    const OdDbObjectId line = addLine(w.document, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    const OdDbObjectId other = addLine(w.document, OdGePoint3d(0, 5, 0), OdGePoint3d(10, 5, 0));
    const auto at = [&w](const OdGePoint3d& point) {
        // Rounds to the nearest pixel where a plain conversion to int would cut off: 99.7 becomes
        // 100, not 99. The offsets checked around a grip are a few pixels, so one pixel of error
        // matters.
        const OdGePoint2d device = w.gsView->worldToDevice(point);
        return QPoint(int(std::lround(device.x)), int(std::lround(device.y)));
    };
    const auto colourAt = [&w](const QPoint& pixel) {
        // Waiting events are handled before the grab, so that changes to grips or selection made
        // just before have reached the view when its pixel is read.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return w.view->grab().toImage().pixelColor(pixel);
    };
    // The standard colour palette: 160 (GRIPCOLOR), 3 (GRIPHOVER); a step
    // of rounding either way is the same colour.
    const QColor coldColour(0, 63, 255), hoverColour(0, 255, 0);
    // A colour that compares equal within 2 steps per channel. For (0, 63, 255), a pixel of (0,
    // 65, 253) matches and (0, 66, 255) does not. The operators are members that take a QColor, so
    // the Near has to stand on the left in the checks.
    struct Near
    {
        QColor colour;
        bool operator==(const QColor& c) const
        {
            return std::abs(c.red() - colour.red()) <= 2 && std::abs(c.green() - colour.green()) <= 2 &&
                   std::abs(c.blue() - colour.blue()) <= 2;
        }
        bool operator!=(const QColor& c) const { return !(*this == c); }
    };
    const Near cold{coldColour}, hover{hoverColour};
    auto* pickfirst = w.document->GetSelectionSet();
    REQUIRE(pickfirst);
    const QPoint start = at(OdGePoint3d(0, 0, 0)), middle = at(OdGePoint3d(5, 0, 0)), end = at(OdGePoint3d(10, 0, 0));
    // The ends must be more than 40 pixels apart, which puts the middle more than 20 from either.
    // A sample 8 pixels outside one grip then can't land in the square of another.
    REQUIRE(std::abs(end.x() - start.x()) > 40);
    CHECK(cold != colourAt(middle + QPoint(3, 3)));

    pickfirst->Append(line);
    // Ends and middle, a square of GRIPSIZE pixels either side.
    CHECK(w.points->GetShownGrips().size() == 3);
    // At an offset of 4 pixels both ways the sample is inside the square, at 8 it is outside. Both
    // lie off the horizontal line, so the line's own colour plays no part.
    for (const QPoint& grip : {start, middle, end}) {
        CHECK(cold == colourAt(grip + QPoint(4, 4)));
        CHECK(cold != colourAt(grip + QPoint(8, 8)));
    }
    // The cursor within GRIPSIZE pixels of the end: that grip is current.
    w.mouse(QEvent::MouseMove, end + QPoint(3, -2), Qt::NoButton, Qt::NoButton);
    OdDbObjectId entity;
    OdGePoint3d grip;
    // Answers whether there is a current grip and, if so, fills in its entity and its point. The
    // variables are used again below, where just the answer counts.
    REQUIRE(w.points->GetGripPoint(entity, grip));
    CHECK(entity == line);
    CHECK(grip.isEqualTo(OdGePoint3d(10, 0, 0)));
    CHECK(hover == colourAt(end + QPoint(4, 4)));
    CHECK(cold == colourAt(start + QPoint(4, 4)));
    // Away from every grip there is none.
    w.mouse(QEvent::MouseMove, end + QPoint(6, 0), Qt::NoButton, Qt::NoButton);
    CHECK_FALSE(w.points->GetGripPoint(entity, grip));
    // The current grip goes with its entity's membership.
    w.mouse(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    REQUIRE(w.points->GetGripPoint(entity, grip));
    pickfirst->Remove(line);
    CHECK_FALSE(w.points->GetGripPoint(entity, grip));
    CHECK(cold != colourAt(start + QPoint(4, 4)));
    // ... and does not come back with it.
    pickfirst->Append(line);
    // The cursor still rests where the start's grip is shown again. Membership alone doesn't make
    // it current; the next subject below moves the mouse to get it back.
    CHECK_FALSE(w.points->GetGripPoint(entity, grip));
    // A set cleared as a whole: the next selection that ends into it drops
    // the grip of an entity that is no member any more.
    w.mouse(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    REQUIRE(w.points->GetGripPoint(entity, grip));
    auto* set = dynamic_cast<CKrSelectionSetImplPrivate*>(pickfirst);
    REQUIRE(set);
    set->Clear();
    // Clear alone is not the step under test. The selection's start and end are signalled by hand
    // around adding the other line, as a selection that replaces the members would do, and line
    // itself is put back after the end.
    set->OnSelectionStarted(true, 0, {}, nullptr, 0);
    set->Append(other);
    set->OnSelectionEnded(false, false);
    pickfirst->Append(line);
    CHECK_FALSE(w.points->GetGripPoint(entity, grip));

    pickfirst->Append(line);
    pickfirst->Append(other);
    // Two lines with three grips each make 6. The first line was added twice by now, and its grips
    // are still counted once.
    CHECK(w.points->GetShownGrips().size() == 6);
    // Two members exceed a limit of 1, so neither shows grips; the limit hides the lot and doesn't
    // cut the set down to its first member.
    w.host->setGRIPOBJLIMIT(1);
    CHECK(w.points->GetShownGrips().empty());
    w.host->setGRIPOBJLIMIT(0); // no limit
    CHECK(w.points->GetShownGrips().size() == 6);
    w.host->setGRIPS(0);
    CHECK(w.points->GetShownGrips().empty());
    CHECK(cold != colourAt(start + QPoint(4, 4)));
    w.host->setGRIPS(2);
    w.host->setGRIPOBJLIMIT(100);
    pickfirst->Clear();
}

TEST_CASE("a pick answers the drawing's point under the cursor, not the view's pixel" * kKrRunnerOnly)
{
    ViewWorld w;
    const QPoint at(120, 90);
    w.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    const OdGePoint3d expected = w.gsView->deviceToWorld(OdGePoint2d(at.x(), at.y()));
    const OdGePoint3d picked = CKrCursor::GetFinalPoint(w.points);
    CHECK(picked.isEqualTo(expected));
    // The point must not be the pixel with its y merely turned over. For a view 500 high, pixel
    // (120, 90) would give (120, 410), a number in pixels that has nothing to do with the zoom.
    CHECK_FALSE(picked.isEqualTo(OdGePoint3d(at.x(), w.view->height() - at.y(), 0)));
}

TEST_CASE("geometry dragged between drawings: only the drag that runs, from this process, is dropped as DROPGEOMETRY "
          "at the drawing's point under the cursor; the dragged entities follow the cursor over their own drawing" *
          kKrRunnerOnly)
{
    ViewWorld w;
    const OdDbObjectId line = addLine(w.document, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    // The drag data as the drag start writes them, out of the first drawing.
    const QByteArray key = KrGeometryDrop::DocumentKey(w.document->GetDocumentId());
    // Builds the drag's data in the layout the drop side reads: the command marker as text, the
    // source drawing's key, the entities and the base point. The key is a parameter so that the
    // test can offer the same line under keys that must be refused.
    const auto dragData = [&line](const QByteArray& databaseKey) {
        auto data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("._DROPGEOMETRY"));
        data->setData(QStringLiteral("DATABASE"), databaseKey);
        QByteArray entities, base;
        {
            // A data stream writes by type, so the types are part of the format: a 32-bit number,
            // then the handle as a variant holding an unsigned 64-bit value. The inner block ends
            // both streams before the arrays are handed over.
            QDataStream out(&entities, QIODevice::WriteOnly);
            out << qint32(1) << QVariant(quint64(OdUInt64(line.getHandle())));
            QDataStream outBase(&base, QIODevice::WriteOnly);
            outBase << QVector<double>{0.0, 0.0, 0.0};
        }
        data->setData(QStringLiteral("ENTITIES"), entities);
        data->setData(QStringLiteral("BASE_POINT"), base);
        return data;
    };
    const auto data = dragData(key);
    KrGeometryDrop::SetLiveDrag(key);
    // The live drag is set through a static function and belongs to no document, so it would
    // outlast the test. The guard clears it even when a failed REQUIRE leaves the test early.
    const auto ended = gsl::finally([] { KrGeometryDrop::SetLiveDrag(QByteArray()); });
    // Over its own drawing the dragged line is drawn at the cursor: moved
    // by the cursor's point minus the base point.
    const auto grabbed = [&w] {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return w.view->grab().toImage();
    };
    const OdGePoint2d lineAt = w.gsView->worldToDevice(OdGePoint3d(5, 0, 0));
    // 40 pixels to the right of the line's middle and 60 above it, as device y runs down. The
    // preview is thus drawn well off the original, and the two can be checked at separate pixels.
    const QPoint cursor(int(std::lround(lineAt.x)) + 40, int(std::lround(lineAt.y)) - 60);
    REQUIRE(w.view->rect().contains(cursor + QPoint(10, 0)));
    // The view without a preview, against which the later grabs are compared. It must be taken
    // before the preview is first shown.
    const QImage before = grabbed();
    // (A drag move event sent here has no drag source, so the window takes
    // the geometry as from outside: the manager is told as the window tells
    // it for a drag of this process.)
    w.points->OnDragEvent(w.view->mapToGlobal(cursor));
    REQUIRE(w.points->ShowDragPreview(data.get()));
    OdGePoint3d at;
    REQUIRE(w.points->CursorToWorld(at));
    // The moved line starts at the cursor's point (the base point is the
    // origin) and runs to the right.
    const OdGePoint2d previewAt = w.gsView->worldToDevice(at);
    // Six pixels to the right of the preview's start, on the horizontal line itself and off its
    // end point. The check below allows one pixel for the way from device to world and back.
    const QPoint middle(int(std::lround(previewAt.x)) + 6, int(std::lround(previewAt.y)));
    REQUIRE(std::abs(middle.x() - 6 - cursor.x()) <= 1);
    const QImage during = grabbed();
    // Tells whether two grabs differ at p or at the pixel above or below it, which leaves room for
    // a line rounded one pixel up or down. It sees a change and not a colour, so it answers true
    // for a line that appeared and for one that vanished. p must lie at least one pixel inside
    // both images.
    const auto drawnNear = [](const QImage& image, const QImage& reference, const QPoint& p) {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixel(p + QPoint(0, dy)) != reference.pixel(p + QPoint(0, dy)))
                return true;
        return false;
    };
    CHECK(drawnNear(during, before, middle));
    // A copy leaves the original in the view; a move shows the line where
    // it goes only (not without a preview: DRAGMODE 1).
    const QPoint original(int(std::lround(lineAt.x)), int(std::lround(lineAt.y)));
    CHECK_FALSE(w.points->HidesDraggedOriginals());
    CHECK(w.gsView->dragged().empty());
    CHECK_FALSE(drawnNear(during, before, original));
    REQUIRE(w.points->ShowDragPreview(data.get(), Qt::MoveAction));
    CHECK(w.points->HidesDraggedOriginals());
    CHECK(w.gsView->dragged() == std::vector<OdDbStub*>{line});
    const QImage moving = grabbed();
    // A difference here means that the original is gone from its place, while the next check's
    // difference means that the preview has appeared at the cursor.
    CHECK(drawnNear(moving, before, original));
    CHECK(drawnNear(moving, before, middle));
    // Sets DRAGMODE for the document's database through the variable dictionary and reads it back
    // by the route the program's code offers, so a value that didn't arrive stops the test here
    // and not in a later check.
    const auto dragMode = [&w](OdInt16 mode) {
        const OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(OdString("DRAGMODE"));
        REQUIRE(info);
        info->setValue(w.document->GetDatabase().get(), OdResBuf::newRb(kRtShort, mode).get());
        REQUIRE(KrReadVariableNumber("DRAGMODE", -1) == mode);
    };
    dragMode(1);
    // Asked for while the original is hidden by the move before. With DRAGMODE at 1 the hiding has
    // to be undone, or the line would be seen nowhere.
    w.points->ShowDragPreview(data.get(), Qt::MoveAction);
    CHECK_FALSE(w.points->HidesDraggedOriginals());
    CHECK(w.gsView->dragged().empty());
    dragMode(2);
    REQUIRE(w.points->ShowDragPreview(data.get(), Qt::MoveAction));
    w.points->HideDragPreview();
    CHECK_FALSE(w.points->HasDragPreview());
    CHECK(w.gsView->dragged().empty());
    // Hiding the preview must restore both places: nothing left at the cursor, and the original,
    // hidden during the move, drawn again as in the first grab.
    const QImage after = grabbed();
    CHECK_FALSE(drawnNear(after, before, middle));
    CHECK_FALSE(drawnNear(after, before, original));

    const QString secondPath = w.writeDrawing(w.dir.filePath(QStringLiteral("second.dxf")));
    auto* target = static_cast<CKrDocumentImpl*>(w.manager->OpenDocument(CKrString(secondPath)));
    REQUIRE(target);
    REQUIRE(target != w.document);
    auto* window = dynamic_cast<CKrDocumentWindowImpl*>(target->GetDocumentWindow());
    REQUIRE(window);
    auto* targetPoints = static_cast<CKrInputPointManagerImpl*>(target->GetInputPointManager());
    OdGePoint3d dropPoint;
    if (QWidget* targetView = target->FindViewWidget())
        targetPoints->OnDragEvent(targetView->mapToGlobal(QPoint(30, 20)));
    // The target's manager has been told the cursor position just before, so this is the point a
    // drop must carry. It is kept to be compared with the posted one.
    REQUIRE(targetPoints->CursorToWorld(dropPoint));

    // Refused, nothing posted: a source outside this process, another run's
    // token, a drag that ended.
    w.posts.clear();
    CHECK_FALSE(window->DropGeometry(data.get(), false, Qt::CopyAction));
    // Names the first drawing's real id but differs from the live key in the part before it. The
    // id alone must not be enough, as another run may well use the same number.
    const auto foreign = dragData("0123456789abcdef0123456789abcdef:" + QByteArray::number(w.document->GetDocumentId()));
    CHECK_FALSE(window->DropGeometry(foreign.get(), true, Qt::CopyAction));
    KrGeometryDrop::SetLiveDrag(QByteArray());
    // The same data and source flag that are accepted further down; the cleared live drag alone
    // makes the difference.
    CHECK_FALSE(window->DropGeometry(data.get(), true, Qt::CopyAction));
    // The marker with the data, as a drop event whose source is no widget
    // of this process, runs nothing either.
    KrGeometryDrop::SetLiveDrag(key);
    QDropEvent outside(QPointF(30, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &outside);
    CHECK(w.posts.empty());

    // The drag that runs, from this process: the command with the drop
    // point, the action and the drop's id, which names the source drawing
    // and the dragged entity.
    REQUIRE(window->DropGeometry(data.get(), true, Qt::CopyAction | Qt::MoveAction));
    REQUIRE(w.posts.size() == 1);
    const QStringList texts = KrWindowsWorld::texts(w.posts.at(0));
    REQUIRE(texts.size() == 4);
    // Both copy and move are offered, and the command gets MOVE. A drop that offers copy alone
    // gives COPY, as the test for another run's drawing shows.
    CHECK(texts.mid(0, 3) == QStringList{"._DROPGEOMETRY ", "<point>", "MOVE"});
    CHECK(w.posts.at(0).target == target);
    // A plain pointer into the posted chain. It stays good as long as posts keeps that chain, so
    // it is read before posts is touched again.
    OdResBuf* pointRb = w.posts.at(0).chain->next().get();
    CHECK(pointRb->getPoint3d().isEqualTo(dropPoint));
    KrGeometryDrop::Payload drop;
    // The fourth text is the drop's id. Take looks the drop up by it and fills in the source
    // document, the handles and the base point that went in as drag data.
    REQUIRE(KrGeometryDrop::Take(texts.at(3), drop));
    CHECK(drop.sourceDocument == w.document->GetDocumentId());
    CHECK(drop.handles == std::vector<OdUInt64>{OdUInt64(line.getHandle())});
    CHECK(drop.basePoint.isEqualTo(OdGePoint3d(0, 0, 0)));

    // Another drawing's drag shows nothing over the first drawing.
    const auto otherDrawing = dragData(KrGeometryDrop::DocumentKey(target->GetDocumentId()));
    // The live drag is made to match the data offered, so the preview is refused because the
    // drawing is a different one and not because the key is stale.
    KrGeometryDrop::SetLiveDrag(KrGeometryDrop::DocumentKey(target->GetDocumentId()));
    CHECK_FALSE(w.points->ShowDragPreview(otherDrawing.get()));
    KrGeometryDrop::SetLiveDrag(key);
    CHECK(w.points->ShowDragPreview(data.get()));
    w.points->HideDragPreview();
}

TEST_CASE("touch gestures: two fingers spread on a touch screen zoom about their middle by a share of ZOOMFACTOR, "
          "moved together they pan; a touch pad's pinch zooms as well" * kKrRunnerOnly)
{
    ViewWorld w;
    RecordingTracker recorder;
    w.points->AddTracker(&recorder, false);
    w.host->setZOOMFACTOR(60);
    w.host->setDEBUGMODE2(0);
    QTouchDevice* device = QTest::createTouchDevice();
    // Picks the pinch or the pan records out of what the recorder has seen so far, in order and as
    // copies. Touches can bring other records as well, so the checks go through this filter.
    const auto gestures = [&recorder](bool pinch) {
        std::vector<CKrHitTestInfo> found;
        for (const CKrHitTestInfo& info : recorder.seen)
            if (info.gestureEvent && (pinch ? info.pinchGesture : info.panGesture))
                found.push_back(info);
        return found;
    };
    const QPoint middle(200, 150);

    SUBCASE("a pinch")
    {
        const double width = w.gsView->fieldWidth();
        const OdGePoint3d under = w.gsView->deviceToWorld(OdGePoint2d(middle.x(), middle.y()));
        // Each statement builds one touch event, sent when the temporary dies at its end. Both
        // fingers are in one statement so that they arrive together, 40 pixels apart and level
        // with each other.
        QTest::touchEvent(w.view, device).press(0, middle - QPoint(20, 0), w.view).press(1, middle + QPoint(20, 0), w.view);
        for (int spread = 25; spread <= 40; spread += 5)
            QTest::touchEvent(w.view, device)
                .move(0, middle - QPoint(spread, 0), w.view)
                .move(1, middle + QPoint(spread, 0), w.view);
        QTest::touchEvent(w.view, device).release(0, middle - QPoint(40, 0), w.view).release(1, middle + QPoint(40, 0), w.view);
        const std::vector<CKrHitTestInfo> pinches = gestures(true);
        REQUIRE_FALSE(pinches.empty());
        // Each step of the spreading fingers zooms by a fifth of its change
        // of their distance; the step that ends the pinch changes nothing.
        double spreadBy = 1.0, zoom = 1.0;
        for (const CKrHitTestInfo& info : pinches) {
            CHECK(info.gesturePosition == middle);
            spreadBy *= info.pinchScale;
            // A fifth of the step's change counts: a step that spreads the fingers from 40 to 50
            // pixels has a scale of 1.25 and zooms by 1 + 0.25 * 0.2 = 1.05. The steps multiply,
            // so the product is what the view's width must have changed by.
            zoom *= info.pinchScale >= 1 ? 1 + (info.pinchScale - 1) * 0.2 : 1 - (1 - info.pinchScale) * 0.2;
        }
        CHECK(spreadBy > 1.5);
        // The fingers go from 40 to 80 pixels apart, a factor of 2 at most. Less is allowed, down
        // to 1.5, because movement before the pinch is recognised may not be reported.
        CHECK(spreadBy <= 2.0 + 1e-9);
        CHECK(pinches.front().gestureState == 1);
        CHECK(pinches.back().gestureState == 3);
        CHECK(pinches.back().pinchScale == 1.0);
        CHECK(width / w.gsView->fieldWidth() == doctest::Approx(zoom));
        CHECK(w.gsView->deviceToWorld(OdGePoint2d(middle.x(), middle.y())).distanceTo(under) < 1e-6 * width);
    }
    SUBCASE("a pan")
    {
        const OdGePoint3d under = w.gsView->deviceToWorld(OdGePoint2d(middle.x(), middle.y()));
        const double width = w.gsView->fieldWidth();
        const QPoint a = middle - QPoint(20, 0), b = middle + QPoint(20, 0);
        QTest::touchEvent(w.view, device).press(0, a, w.view).press(1, b, w.view);
        // Five steps of (6, 4) pixels for both fingers, (30, 20) in all. Their distance stays 40,
        // which makes this a pan and not a pinch.
        for (int step = 1; step <= 5; ++step)
            QTest::touchEvent(w.view, device).move(0, a + QPoint(6 * step, 4 * step), w.view).move(1, b + QPoint(6 * step, 4 * step), w.view);
        QTest::touchEvent(w.view, device).release(0, a + QPoint(30, 20), w.view).release(1, b + QPoint(30, 20), w.view);
        const std::vector<CKrHitTestInfo> pans = gestures(false);
        REQUIRE_FALSE(pans.empty());
        // What was under the fingers went with them (by the whole pixels of
        // each step, once the pan was recognised), at the same scale.
        QPoint moved;
        for (const CKrHitTestInfo& info : pans)
            moved += QPoint(int(info.panDeltaX), int(info.panDeltaY));
        // Lower bounds well under the full (30, 20), since the steps made before the pan is
        // recognised may be missing from the sum.
        CHECK(moved.x() > 10);
        CHECK(moved.y() > 5);
        CHECK(w.gsView->fieldWidth() == doctest::Approx(width));
        const OdGePoint2d now = w.gsView->worldToDevice(under);
        // The point that was under the middle must now be where the reported steps add up to. If
        // they came to the full (30, 20), that would be (230, 170).
        CHECK(now.x == doctest::Approx(middle.x() + moved.x()));
        CHECK(now.y == doctest::Approx(middle.y() + moved.y()));
    }
    SUBCASE("a touch pad's pinch, where the platform reports one; fingers on the view hold nothing")
    {
        const double width = w.gsView->fieldWidth();
        const QPoint at(120, 90);
        const OdGePoint3d under = w.gsView->deviceToWorld(OdGePoint2d(at.x(), at.y()));
        // A button held down leaves a hold pending, which gives the start of the gesture below
        // something to cancel.
        w.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        REQUIRE(w.points->GetViewEvents()->IsHoldPending());
        // Sends one native gesture event and returns a copy of the record it left last. The calls
        // below must keep their order of begin, zoom and end, as the platform would send them.
        const auto native = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent event(type, device, QPointF(at), QPointF(at), QPointF(w.view->mapToGlobal(at)), value,
                                      0, 0);
            QCoreApplication::sendEvent(w.view, &event);
            return recorder.seen.back();
        };
        CHECK(native(Qt::BeginNativeGesture, 0).gestureState == 1);
        CHECK_FALSE(w.points->GetViewEvents()->IsHoldPending());
        const CKrHitTestInfo zoom = native(Qt::ZoomNativeGesture, 0.5);
        CHECK(zoom.pinchGesture);
        // The platform reports the change and not the factor: a value of 0.5 becomes a scale of
        // 1.5.
        CHECK(zoom.pinchScale == doctest::Approx(1.5));
        CHECK(zoom.cursor == at);
        CHECK(native(Qt::EndNativeGesture, 0).gestureState == 3);
        // A pinch of 1.5 with ZOOMFACTOR 60 zooms by 1.1 about the fingers.
        CHECK(width / w.gsView->fieldWidth() == doctest::Approx(1.1));
        CHECK(w.gsView->deviceToWorld(OdGePoint2d(at.x(), at.y())).distanceTo(under) < 1e-6 * width);
        w.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    w.points->RemoveTracker(&recorder);
}

TEST_CASE("geometry dragged by another run: the window reads its drawing in this user's temporary folder once per "
          "drag, shows it at the cursor and drops it as DROPGEOMETRY with the drawing's entities" *
          kKrRunnerOnly)
{
    ViewWorld w;
    auto* window = dynamic_cast<CKrDocumentWindowImpl*>(w.document->GetDocumentWindow());
    REQUIRE(window);
    // A running command refuses every drag, and a disabled window gets
    // none: the drawing's own start-up work (posted to the event loop)
    // ends first.
    QElapsedTimer waited;
    waited.start();
    // Waits for at most 10 seconds. The loop ends in the same way when time runs out, so the two
    // checks after it tell which condition was not met.
    while ((w.document->IsCommandActive() || !window->isEnabled()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    REQUIRE_FALSE(w.document->IsCommandActive());
    REQUIRE(window->isEnabled());
    // The other run's drawing: one line, its base point at (5,0).
    const auto written = [&w](const QString& path) {
        OdDbDatabasePtr made = w.host->createDatabase();
        const OdDbObjectPtr model = made->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
        // The drawing carries its base point in INSBASE. The value (5, 0, 0) differs from the
        // origin, so the payload check at the end can tell it was read from the file and not left
        // at a default.
        made->setSysVar(OdString("INSBASE"), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(5, 0, 0)));
        made->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        REQUIRE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        return path;
    };
    const QString file = written(QDir(QDir::tempPath()).filePath(QStringLiteral("otherrun.dxf")));
    // The file lies in the user's temporary folder itself, outside the test's own directory, so
    // nothing else here would delete it. The path is captured by value.
    const auto removed = gsl::finally([file] { QFile::remove(file); });
    QMimeData offered;
    offered.setText(QStringLiteral("._DROPGEOMETRY"));
    offered.setUrls({QUrl::fromLocalFile(file)});
    // A key that does not belong to this process's drag, and no entities or base point beside it:
    // what gets dropped has to come out of the file named by the URL.
    offered.setData(QStringLiteral("DATABASE"), "0123456789abcdef0123456789abcdef:1");

    // A drag (no source in this process) enters and moves twice: one read.
    QDragEnterEvent enter(QPoint(30, 20), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // Counted after the enter event, so the one read expected below falls to the moves. The second
    // move has to use what the first one read.
    const int reads = window->GetDraggedDrawingReads();
    for (const QPoint& at : {QPoint(40, 30), QPoint(50, 30)}) {
        QDragMoveEvent move(at, Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    CHECK(window->GetDraggedDrawingReads() == reads + 1);
    CHECK(w.points->HasDragPreview());
    CHECK_FALSE(w.points->HidesDraggedOriginals());
    w.posts.clear();
    QDropEvent drop(QPointF(50, 30), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    // The drop doesn't read the file again: the count is the same as after the moves, and the
    // preview is gone.
    CHECK(window->GetDraggedDrawingReads() == reads + 1);
    CHECK_FALSE(w.points->HasDragPreview());
    REQUIRE(w.posts.size() == 1);
    const QStringList texts = KrWindowsWorld::texts(w.posts.at(0));
    REQUIRE(texts.size() == 4);
    CHECK(texts.mid(0, 3) == QStringList{"._DROPGEOMETRY ", "<point>", "COPY"});
    KrGeometryDrop::Payload payload;
    REQUIRE(KrGeometryDrop::Take(texts.at(3), payload));
    // The payload holds a database of its own, apart from the open document's. Its one handle
    // belongs to the line in that drawing and would mean nothing in the document the drop goes to.
    REQUIRE(payload.database);
    CHECK(payload.database != w.document->GetDatabase());
    CHECK(payload.handles.size() == 1);
    CHECK(payload.basePoint.isEqualTo(OdGePoint3d(5, 0, 0)));

    // The same drawing outside the temporary folder (a folder inside it)
    // is not read, and nothing is posted.
    w.posts.clear();
    QMimeData elsewhere;
    elsewhere.setText(QStringLiteral("._DROPGEOMETRY"));
    // Written into the test's own directory, a folder below the temporary one, and removed
    // together with it.
    elsewhere.setUrls({QUrl::fromLocalFile(written(w.dir.filePath(QStringLiteral("otherrun.dxf"))))});
    CHECK_FALSE(window->DropGeometry(&elsewhere, false, Qt::CopyAction));
    CHECK(w.posts.empty());
}
