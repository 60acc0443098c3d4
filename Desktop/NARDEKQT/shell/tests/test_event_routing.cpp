/*
 * Drives the program's input routing through the Qt event loop: expressions posted for later, text
 * typed into nested waits, keys and clicks at a prompt, and the numbered custom events. A prompt
 * such as GetString blocks in a loop of its own, so a case schedules its stimulus with a
 * zero-delay timer first and the timer fires inside that loop. Posted work is let through with
 * Drain(), while sendEvent acts at once and can be checked on the next line. The checks read the
 * stack of waits in CKrEventFilter::ModalLoops(), the deferred queue of the application and the
 * answers themselves.
 */
#include "KrCommandContextImpl.h"
#include "KrCustomEvent.h"
#include "KrEventFilter.h"
#include "KrHostAppServices.h"
#include "KrInputPointManagerImpl.h"
#include "KrMainWindowImpl.h"
#include "KrModalEventLoop.h"
#include "KrNoteEditorTracker.h"
#include "KrResBufList.h"
#include "KrRoutingTestSupport.h"
#include "KrUserIOImpl.h"
#include "OdGsView.h"
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <thread>

using namespace KrRoutingTest;

namespace {
OdResBufPtr command(const char* name)
{
    return BuildResBufList(kRtString, CKrString(QString::fromLatin1(name)));
}

// An execution context whose next expressions are given in advance.
class ScriptedContext : public CKrExecutionContext
{
public:
    QList<OdResBufPtr> results;
    // Runs as the command's work, so a wait started in it happens while this context executes. Set
    // it before Start(): calling an empty std::function throws.
    std::function<void()> body;
    CKrExpressionParser* GetExpressionParser() override { return nullptr; }
    OdResBufPtr Execute() override
    {
        body();
        return OdResBufPtr();
    }
    int GetKind() const override { return 0; }
    void SetKind(int) override {}
    void GetNextExpression(CKrCommandExpression& out) override
    {
        // An empty list gives a null buffer, which is how a case plays an event that arrives with
        // no expression behind it.
        out.SetBuffer(results.isEmpty() ? OdResBufPtr() : results.takeFirst());
    }
};

// A system variable of the kit's dictionary for the scope.
struct VariableScope
{
    OdString name;
    OdSysVarInfoPtr previous;
    qint32 value;
    VariableScope(const char* variable, qint32 v) : name(variable), value(v)
    {
        previous = odSysVarDictionary()->getInfo(name);
        // Both lambdas hold this, so the object must stay where it was built and its entry must
        // leave the dictionary before it is destroyed. A copy would leave the dictionary pointing
        // at the original.
        odSysVarDictionary()->putInfo(
            name, OdSysVarInfo::createObject(
                      name, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, value); },
                      [this](OdDbDatabase*, const OdResBuf* v) { value = v->getInt32(); }));
    }
    ~VariableScope()
    {
        if (previous)
            odSysVarDictionary()->putInfo(name, previous);
        else
            odSysVarDictionary()->remove(name);
    }
};

void sendMouse(QWidget* view, QEvent::Type type, const QPoint& at, Qt::MouseEventSource source)
{
    // Qt's buttons value is the state after the event: a press reports the left button as held, a
    // release reports none, while the button that caused the event is the left one in both.
    QMouseEvent event(type, at, view->mapToGlobal(at), view->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, source);
    QCoreApplication::sendEvent(view, &event);
}

bool innermostDone()
{
    // False also when no wait is running, so a caller to whom a wait that has already left the
    // stack counts as ended must test for an empty stack itself.
    return !CKrEventFilter::ModalLoops().empty() && CKrEventFilter::ModalLoops().back()->IsDone();
}
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "deferred expressions run in order, never inside the poster: event 1512 runs the first, each command that ends hands on the next")
{
    KR_REQUIRE_EVENT_LOOPS();
    QStringList ran;
    for (const char* name : {"KRONE", "KRTWO", "KRTHREE"})
        AddCommand(QString::fromLatin1(name), [&ran, name](OdEdCommandContext*) { ran << name; });
    QList<int> ranBeforeEvent;
    // Notes how many commands had run at the moment of the event. One entry of 0 therefore means
    // one event, seen before KRONE.
    EventCounter events(kEvtDeferredExpression, [&] { ranBeforeEvent << ran.size(); });

    services().PostCommand(nullptr, command("KRONE"));
    services().PostCommand(nullptr, command("KRTWO"));
    services().PostCommandArgs(nullptr, kRtString, CKrString("KRTHREE"));
    CHECK(ran.isEmpty());
    CHECK(app.GetDeferredQueue().size() == 3);
    Drain();
    CHECK(ran == QStringList({"KRONE", "KRTWO", "KRTHREE"}));
    // Three posts made one event; once KRONE had ended and no command ran,
    // the command parser handed on the others.
    CHECK(events.count == 1);
    CHECK(ranBeforeEvent == QList<int>({0}));
    CHECK(app.GetDeferredQueue().isEmpty());
}

TEST_CASE_FIXTURE(RoutingFixture, "a failing deferred expression does not stop the ones after it")
{
    KR_REQUIRE_EVENT_LOOPS();
    int later = 0;
    // This is a standard exception, so a handler for OdError alone would let it past and the queue
    // would stop before KRLATER.
    AddCommand(QStringLiteral("KRTHROW"), [](OdEdCommandContext*) { throw std::runtime_error("not an OdError"); });
    AddCommand(QStringLiteral("KRLATER"), [&](OdEdCommandContext*) { ++later; });
    services().PostCommand(nullptr, command("KRTHROW"));
    services().PostCommand(nullptr, command("KRLATER"));
    Drain();
    CHECK(later == 1);
    CHECK(app.GetDeferredQueue().isEmpty());
}

TEST_CASE_FIXTURE(RoutingFixture, "a deferred expression waits while a modal window blocks the main window")
{
    KR_REQUIRE_EVENT_LOOPS();
    int runs = 0;
    AddCommand(QStringLiteral("KRMODAL"), [&](OdEdCommandContext*) { ++runs; });
    CKrMainWindowImpl window;
    REQUIRE(app.GetMainWindow() == &window);
    window.show();
    Drain();

    // doctest runs the whole case again for each subcase, so runs starts at 0 and the window is
    // new each time.
    SUBCASE("until the modal dialog closes")
    {
        QDialog dialog(&window);
        dialog.setModal(true);
        // show() returns at once, unlike exec(), so the posts and checks below can go on while the
        // dialog is modal.
        dialog.show();
        Drain();
        services().PostCommand(nullptr, command("KRMODAL"));
        Drain();
        CHECK(runs == 0);
        CHECK(app.GetEventFilter().GetNativeFilter() != nullptr);
        dialog.hide();
        Drain();
        CHECK(runs == 1);
        CHECK(app.GetEventFilter().GetNativeFilter() == nullptr);
    }
    SUBCASE("across two modal windows in a row")
    {
        // The first closes and the second opens before the wait's event arrives: the wait goes on until the
        // second closes, and the commands posted meanwhile follow.
        QDialog first(&window);
        first.setModal(true);
        first.show();
        Drain();
        services().PostCommand(nullptr, command("KRMODAL"));
        Drain();
        QDialog second(&window);
        second.setModal(true);
        // No Drain() between hiding the first and showing the second: the event loop must not get
        // a turn with neither dialog open, or the waiting command would run then.
        first.hide();
        second.show();
        Drain();
        CHECK(runs == 0);
        services().PostCommand(nullptr, command("KRMODAL"));
        second.hide();
        Drain();
        CHECK(runs == 2);
        CHECK(app.GetEventFilter().GetNativeFilter() == nullptr);
        services().PostCommand(nullptr, command("KRMODAL"));
        Drain();
        CHECK(runs == 3);
    }
    SUBCASE("until the main window is enabled again")
    {
        window.setEnabled(false);
        services().PostCommand(nullptr, command("KRMODAL"));
        services().PostCommand(nullptr, command("KRMODAL"));
        Drain();
        CHECK(runs == 0);
        window.setEnabled(true);
        Drain();
        CHECK(runs == 2);
    }
}

TEST_CASE_FIXTURE(RoutingFixture, "queued input for the outer of two nested waits ends the outer wait only")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrDocument* a = document;
    CKrDocument* b = documents().NewDocument(CKrString());
    documents().SetActiveDocument(a);
    OdResBufPtr answerA, answerB;
    // Both start at the opposite of what is expected, so the checks fail if the inner timer never
    // fires.
    bool outerDone = false, innerDone = true;
    // Runs inside the loop of A's prompt. It then blocks in B's prompt, whose loop runs the second
    // timer, so at that point the stack holds A's wait in front and B's at the back.
    QTimer::singleShot(0, [&] {
        documents().SetActiveDocument(b);
        QTimer::singleShot(0, [&] {
            // The answer goes to the document behind the outer wait. That wait is marked done but
            // cannot return yet, since B's call is still running on top of its loop.
            Type(a, QStringLiteral("alpha\n"));
            REQUIRE(CKrEventFilter::ModalLoops().size() == 2);
            outerDone = CKrEventFilter::ModalLoops().front()->IsDone();
            innerDone = CKrEventFilter::ModalLoops().back()->IsDone();
            Type(b, QStringLiteral("beta\n"));
        });
        answerB = b->GetUserIO()->GetString(CKrString("B: "));
    });
    answerA = a->GetUserIO()->GetString(CKrString("A: "));
    CHECK(outerDone);
    CHECK_FALSE(innerDone);
    CHECK(answerA->getString() == "alpha");
    CHECK(answerB->getString() == "beta");
    CHECK(CKrEventFilter::ModalLoops().empty());
}

TEST_CASE_FIXTURE(RoutingFixture, "event 1264 ends a wait only with an answer")
{
    KR_REQUIRE_EVENT_LOOPS();
    struct Case
    {
        int type; // 0: no expression
        bool ends;
    };
    const Case cases[] = {{kRtNorm, false}, {kRtNone, false}, {0, false},
                          {kRtString, true}, {kRtCancel, true}, {kRtError, true}};
    for (const Case& c : cases) {
        CAPTURE(c.type);
        ScriptedContext context;
        bool endedAtOnce = false;
        OdResBufPtr answer;
        context.body = [&] {
            QTimer::singleShot(0, [&] {
                if (c.type)
                    context.results << OdResBuf::newRb(c.type);
                // Kept on the stack, since sendEvent() does not take ownership, and so it can be
                // delivered a second time below.
                CKrCustomEvent queued(kEvtQueuedInput, document);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &queued);
                endedAtOnce = innermostDone();
                // The wait is still open, so a string is supplied to end it; otherwise GetString()
                // would not return and the case would hang.
                if (!endedAtOnce) {
                    context.results << OdResBuf::newRb(kRtString, OdString("end"));
                    QCoreApplication::sendEvent(QCoreApplication::instance(), &queued);
                }
            });
            answer = document->GetUserIO()->GetString(CKrString());
        };
        context.Start();
        CHECK(endedAtOnce == c.ends);
        // For kRtNorm, for example, the first event leaves the wait open and the answer is the
        // string "end", hence kRtString.
        CHECK(answer->restype() == (c.ends ? c.type : int(kRtString)));
    }
}

TEST_CASE_FIXTURE(RoutingFixture, "Escape ends a wait with a cancel while the note editor owns the input")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrNoteEditorTracker tracker;
    QWidget* view = document->GetViewWidget();
    auto escape = [view] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &key);
    };
    SUBCASE("as the document's editor tracker")
    {
        // The tracker lives in this case's frame, so the document must let go of it before the
        // case ends.
        document->SetEditorTrackerObject(&tracker);
        QTimer::singleShot(0, escape);
        CHECK(document->GetUserIO()->GetString(CKrString())->restype() == kRtCancel);
        document->SetEditorTrackerObject(nullptr);
    }
    SUBCASE("as the in-place editor that the wait delegates to")
    {
        document->GetUserIO()->SetTextEditorTracker(&tracker);
        QTimer::singleShot(0, escape);
        CHECK(document->GetUserIO()->GetString(CKrString())->restype() == kRtCancel);
        document->GetUserIO()->SetTextEditorTracker(nullptr);
    }
    SUBCASE("without it Escape answers nothing")
    {
        // The wait is checked between the two inputs; the typed line then ends it, and the answer
        // holding just that text shows that the Escape left no trace in it.
        QTimer::singleShot(0, [&] {
            escape();
            CHECK_FALSE(innermostDone());
            Type(document, QStringLiteral("typed\n"));
        });
        CHECK(document->GetUserIO()->GetString(CKrString())->getString() == "typed");
    }
}

TEST_CASE_FIXTURE(RoutingFixture, "a press synthesized from touch picks no point under DEBUGMODE2 0x100000; the release does")
{
    KR_REQUIRE_EVENT_LOOPS();
    QWidget* view = document->GetViewWidget();
    view->resize(200, 100);
    view->show();
    struct Case
    {
        qint32 debugMode2;
        Qt::MouseEventSource source;
        bool pressPicks;
    };
    // The press is held back only when both conditions meet: the bit 0x100000 is set and the event
    // is synthesized by the system. Changing either one lets the press pick.
    const Case cases[] = {{0x100000, Qt::MouseEventSynthesizedBySystem, false},
                          {0x100000, Qt::MouseEventNotSynthesized, true},
                          {0, Qt::MouseEventSynthesizedBySystem, true}};
    for (const Case& c : cases) {
        CAPTURE(c.debugMode2);
        CAPTURE(int(c.source));
        VariableScope debugMode2("DEBUGMODE2", c.debugMode2);
        bool pickedOnPress = false;
        QTimer::singleShot(0, [&] {
            sendMouse(view, QEvent::MouseButtonPress, QPoint(10, 20), c.source);
            // A wait that has ended may be marked done or already be off the stack, so both count
            // as a pick.
            pickedOnPress = CKrEventFilter::ModalLoops().empty() || innermostDone();
            if (!pickedOnPress)
                sendMouse(view, QEvent::MouseButtonRelease, QPoint(10, 20), c.source);
        });
        const OdResBufPtr answer = document->GetUserIO()->GetPoint(CKrString("Point: "));
        CHECK(pickedOnPress == c.pressPicks);
        REQUIRE(answer->restype() == kRt3dPoint);
        // The drawing's point under the pixel, through the active view.
        OdGsView* gsView = document->GetActiveView();
        REQUIRE(gsView);
        CHECK(answer->getPoint3d().isEqualTo(gsView->deviceToWorld(OdGePoint2d(10, 20))));
    }
}

TEST_CASE_FIXTURE(RoutingFixture, "a click at a point prompt near a line's end answers the end point while OSMODE "
                                  "asks for end points, and the point under the cursor with the snaps off")
{
    KR_REQUIRE_EVENT_LOOPS();
    QWidget* view = document->GetViewWidget();
    view->resize(200, 100);
    view->show();
    OdGsView* gsView = document->GetActiveView();
    REQUIRE(gsView);
    // A line whose end lies under the pixel (60,50), from under (20,80).
    const OdGePoint3d start = gsView->deviceToWorld(OdGePoint2d(20, 80));
    const OdGePoint3d end = gsView->deviceToWorld(OdGePoint2d(60, 50));
    {
        // The scope releases the block and the line, which were open for writing, before the
        // prompt looks at the drawing.
        OdDbObjectPtr space;
        REQUIRE(document->GetDatabase()->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(start);
        line->setEndPoint(end);
        static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const OdInt16 osmode = host->getOSMODE();
    // Three pixels across and two down from the end at (60,50), about 3.6 pixels away: near enough
    // to snap, yet a different point.
    const QPoint at(57, 52);
    const OdGePoint3d under = gsView->deviceToWorld(OdGePoint2d(at.x(), at.y()));
    REQUIRE(under.distanceTo(end) > 1e-6);
    struct Case
    {
        OdInt16 osmode;
        bool snapped;
    };
    // Bit 1 asks for end points. 0x4001 still has it but adds 0x4000, which switches the snaps
    // off, so the answer is the point under the cursor as with 0.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{0x4001, false}}) {
        CAPTURE(c.osmode);
        host->setOSMODE(c.osmode);
        QTimer::singleShot(0, [&] {
            sendMouse(view, QEvent::MouseButtonPress, at, Qt::MouseEventNotSynthesized);
            sendMouse(view, QEvent::MouseButtonRelease, at, Qt::MouseEventNotSynthesized);
        });
        const OdResBufPtr answer = document->GetUserIO()->GetPoint(CKrString("Point: "));
        REQUIRE(answer->restype() == kRt3dPoint);
        CHECK(answer->getPoint3d().distanceTo(c.snapped ? end : under) < 1e-9);
    }
    host->setOSMODE(osmode);
}

TEST_CASE_FIXTURE(RoutingFixture, "a status bar toggle runs the bar's slot, which writes the aid's variable at once")
{
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const OdInt16 dynasnap = host->getDYNASNAP();
    const OdInt16 osmode = host->getOSMODE();
    // Start values in which each toggle has something to change: 0x20 lacks the POLAR bit 0x08,
    // and 0x4001 has the 0x4000 bit that holds the snaps off.
    host->setDYNASNAP(0x20);
    host->setOSMODE(0x4001);
    {
        CKrMainWindowImpl window;
        window.SwitchDrawingAid(QStringLiteral("POLAR"), true);
        CHECK(host->getDYNASNAP() == 0x28);
        window.SwitchDrawingAid(QStringLiteral("POLAR"), false);
        CHECK(host->getDYNASNAP() == 0x20);
        window.SwitchDrawingAid(QStringLiteral("ESNAP"), true); // the bit means "off"
        // Switching on clears 0x4000 from 0x4001 and leaves the end point bit 1.
        CHECK(host->getOSMODE() == 0x0001);
        // Nothing went through the command line.
        CHECK(document->GetCommandContext()->IsEmpty());
        CHECK(document->GetInputList1().isEmpty());
    }
    host->setDYNASNAP(dynasnap);
    host->setOSMODE(osmode);
}

TEST_CASE_FIXTURE(RoutingFixture, "custom events: documents, callables, holders, open requests and exit")
{
    KR_REQUIRE_EVENT_LOOPS();
    QCoreApplication* qapp = QCoreApplication::instance();

    SUBCASE("input-point events reach a live document's manager")
    {
        CKrCustomEvent ortho(kEvtOrthoChanged, document);
        CHECK(QCoreApplication::sendEvent(qapp, &ortho));
        CHECK(document->GetInputPointManager()->GetEventCount(kEvtOrthoChanged) == 1);
        document->ResetState();
        QCoreApplication::sendEvent(qapp, &ortho);
        CHECK(document->GetInputPointManager()->GetEventCount(kEvtOrthoChanged) == 1);
    }
    SUBCASE("1283 closes the document")
    {
        CKrCustomEvent close(kEvtCloseDocument, document);
        QCoreApplication::sendEvent(qapp, &close);
        CHECK(documents().GetDocumentCount() == 0);
    }
    SUBCASE("1305 runs the callable once and frees it")
    {
        // Static because the methods of a local class cannot use the enclosing function's ordinary
        // local variables. Statics keep their values between runs, hence the reset below.
        static int runs = 0, freed = 0;
        struct Callable : CKrCallable
        {
            void run() override { ++runs; }
            ~Callable() override { ++freed; }
        };
        runs = freed = 0;
        // Posted events belong to the event queue, which deletes them after delivery, so this one
        // must come from the heap.
        QCoreApplication::postEvent(qapp, new CKrCustomEvent(kEvtRunCallable, nullptr, new Callable));
        Drain();
        CHECK(runs == 1);
        CHECK(freed == 1);
    }
    SUBCASE("1284 cancels twice and asks for _EXIT")
    {
        OdResBufPtr answer;
        QTimer::singleShot(0, [&] {
            CKrCustomEvent exit(kEvtExit);
            QCoreApplication::sendEvent(qapp, &exit);
        });
        answer = document->GetUserIO()->GetString(CKrString());
        CHECK(answer->restype() == kRtCancel);
        // The rest waits in the document's queue: the second cancel and the command.
        REQUIRE(document->GetInputList1().size() == 1);
        const OdResBufPtr rest = document->GetInputList1().first()->GetBuffer();
        // One expression carries both as a chain, cancel first and then the command.
        CHECK(rest->restype() == kRtCancel);
        CHECK(rest->next()->getString() == "_EXIT");
    }
    SUBCASE("1521 with documents left posts _EXIT")
    {
        documents().NewDocument(CKrString());
        CKrCustomEvent closeAndExit(kEvtCloseAndExit, document);
        QCoreApplication::sendEvent(qapp, &closeAndExit);
        CHECK(documents().GetDocumentCount() == 1);
        CHECK_FALSE(closeAndExit.GetResult());
        // The queue is read without Drain(), which would go on to run the _EXIT.
        REQUIRE(app.GetDeferredQueue().size() == 1);
        CHECK(app.GetDeferredQueue().first().second->getString() == "_EXIT");
    }
    SUBCASE("1280 opens the files of a request, asking each observer")
    {
        struct Observer : CKrOpenObserver
        {
            bool skip = false;
            QList<int> opened;
            bool GetState() override { return true; }
            bool Skip(bool) override { return skip; }
            void Opened(CKrDocument*, int value) override { opened << value; }
        };
        // Shared ownership keeps the observers readable here after the request has been handled.
        auto skipped = std::make_shared<Observer>();
        skipped->skip = true;
        auto taken = std::make_shared<Observer>();
        auto* request = new CKrOpenRequest;
        request->fileNames << QStringLiteral("skipped.dwg") << document->GetFileName();
        request->observers << skipped << taken;
        QCoreApplication::postEvent(qapp, new CKrCustomEvent(kEvtOpenRequest, nullptr, request));
        Drain();
        CHECK(skipped->opened.isEmpty());
        CHECK(taken->opened == QList<int>({0x100}));
    }
    SUBCASE("1520 moves the cursor with tracking suspended")
    {
        QWidget* view = document->GetViewWidget();
        view->resize(100, 50);
        CKrInputPointManager* points = document->GetInputPointManager();
        QMouseEvent move(QEvent::Type(kEvtSynthesizeMouseMove), QPointF(30, 10), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(qapp, &move);
        CHECK(points->GetCursorPoint().x == 30.0);
        // The cursor point counts y from the bottom: height 50 less 10 gives 40, while x stays 30.
        CHECK(points->GetCursorPoint().y == 40.0);
        CHECK(points->GetTrackedMoveCount() == 0);
        // Suspension lasts for the move alone: no tracked move was counted, yet tracking is on
        // again.
        CHECK(points->IsTracking());
    }
}

TEST_CASE_FIXTURE(RoutingFixture, "work on another thread keeps the active document alive until the GUI thread is done")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrMainWindowImpl window;
    std::weak_ptr<CKrDocument> watched = documents().GetDocumentRef(document);
    // The worker is joined before the document is closed, so its hold on the document is in place
    // by then.
    std::thread worker([this] { KrPostDocumentRelease(&app); });
    worker.join();
    documents().CloseDocument(document);
    // The manager has let go, but the release posted to the GUI thread still holds the document;
    // Drain() delivers it and the last reference goes.
    CHECK_FALSE(watched.expired());
    Drain();
    CHECK(watched.expired());
}
