// What the main window tells the editor of the system's events: modal
// states, window states, moves and resizes, the application's activation;
// and the power events it hears; update requests during a print.
#include "KrEditor.h"
#include "KrEventHelperInfo.h"
#include "KrRenderDeviceGL.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrWinPower.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include "KrVariableSources.h"
#include <doctest/doctest.h>

namespace {
class SystemEventsReactor : public CKrEditorReactor
{
public:
    void beginModalState() override { heard << QStringLiteral("beginModal"); }
    void endModalState() override { heard << QStringLiteral("endModal"); }
    void appActivated() override { heard << QStringLiteral("activated"); }
    void appDeactivated() override { heard << QStringLiteral("deactivated"); }
    void windowStateChanged(int kind, int state) override
    {
        heard << QStringLiteral("state %1 %2").arg(kind).arg(state);
    }
    void mainFrameMovedOrResized(QWidget* window, bool moved) override
    {
        heard << (moved ? QStringLiteral("moved") : QStringLiteral("resized"));
        lastWindow = window;
    }
    void addRef() override {}
    void release() override {}
    QStringList heard;
    QWidget* lastWindow = nullptr;
};

struct SystemEventsEditorScope
{
    OdSmartPtr<CKrEditor> editor = CKrEditor::createObject();
    OdEditorPtr previous = odedSetEditor(OdEditorPtr(editor));
    ~SystemEventsEditorScope() { odedSetEditor(previous); }
};
} // namespace

TEST_CASE("the editor hears the main window's modal states, window states, moves, resizes and activation" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    KrMainWindowEventsWorld::Scope world;
    SystemEventsEditorScope editorScope;
    SystemEventsReactor reactor;
    editorScope.editor->addReactor(&reactor);
    CKrMainWindowImpl window;
    reactor.heard.clear();

    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(&window, &blocked);
    QEvent unblocked(QEvent::WindowUnblocked);
    QCoreApplication::sendEvent(&window, &unblocked);
    window.setWindowState(Qt::WindowMaximized); // sends the state change
    QMoveEvent move(QPoint(10, 20), QPoint(0, 0));
    QCoreApplication::sendEvent(&window, &move);
    QResizeEvent resize(QSize(900, 700), QSize(1024, 720));
    QCoreApplication::sendEvent(&window, &resize);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationHidden); // neither

    CHECK(reactor.heard.join(QLatin1Char(',')) ==
          QStringLiteral("beginModal,endModal,state 1 %1,moved,resized,activated,deactivated")
              .arg(int(Qt::WindowMaximized)));
    CHECK(reactor.lastWindow == &window);
    editorScope.editor->removeReactor(&reactor);
}

TEST_CASE("the system's sleep and wake-up become suspendOS and resumeOS")
{
    CKrMainWindowImpl window;
    REQUIRE(window.GetPowerEvents());
    QStringList heard;
    QObject::connect(&window, &CKrMainWindowImpl::suspendOS, [&heard] { heard << QStringLiteral("suspendOS"); });
    QObject::connect(&window, &CKrMainWindowImpl::resumeOS, [&heard] { heard << QStringLiteral("resumeOS"); });
    // The source stands in for logind's signal.
    emit window.GetPowerEvents()->suspending();
    emit window.GetPowerEvents()->resumed();
    CHECK(heard.join(QLatin1Char(',')) == QStringLiteral("suspendOS,resumeOS"));
}

namespace {
// Counts the update requests that reach the window.
class UpdateRequestCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++requests;
        return false;
    }
    int requests = 0;
};

void systemEventsWait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

TEST_CASE("an update request waits for a print holding the GL context without spinning, and for a paint")
{
    CKrMainWindowImpl window;
    UpdateRequestCounter counter;
    window.installEventFilter(&counter);
    systemEventsWait(20);
    counter.requests = 0;
    // No render base gate tells that its views draw without the prints'
    // context (the running program registers one that does).
    CViReveroVaroGate* previousGate = GetViReveroVaroGate();
    SetViReveroVaroGate(nullptr);

    // A print holds the context (the lock is not recursive: the GUI
    // thread's try fails as a print thread's would make it).
    CKrGLPrintContext::m_angleMutex.lock();
    QEvent request(QEvent::UpdateRequest);
    CHECK(static_cast<QObject&>(window).event(&request)); // taken, not handled now
    systemEventsWait(300);
    // Retried after pauses, not re-posted through the queue thousands of
    // times.
    CHECK(counter.requests >= 1);
    CHECK(counter.requests <= 10);
    CKrGLPrintContext::m_angleMutex.unlock();
    systemEventsWait(150);
    const int afterPrint = counter.requests;
    systemEventsWait(200);
    CHECK(counter.requests == afterPrint); // the retries end with the print

    // A paint in progress defers the request too; the context is free again
    // once a request was handled.
    {
        CKrEventHelperInfo::PaintScope paint;
        QEvent duringPaint(QEvent::UpdateRequest);
        CHECK(static_cast<QObject&>(window).event(&duringPaint));
    }
    systemEventsWait(150);
    CHECK(counter.requests > afterPrint);
    CHECK(CKrGLPrintContext::m_angleMutex.tryLock());
    CKrGLPrintContext::m_angleMutex.unlock();

    // A render base that draws without the prints' context: the request is
    // handled at once while a print holds it, and nothing is retried.
    struct UnsharedGate : CViReveroVaroGate
    {
        bool IsHighlightSupported(int) const override { return false; }
        bool DrawsWithoutPrintContext() const override { return true; }
    } gate;
    SetViReveroVaroGate(&gate);
    CKrGLPrintContext::m_angleMutex.lock();
    systemEventsWait(100);
    counter.requests = 0;
    QEvent unguarded(QEvent::UpdateRequest);
    static_cast<QObject&>(window).event(&unguarded);
    systemEventsWait(200);
    CHECK(counter.requests == 0);
    CKrGLPrintContext::m_angleMutex.unlock();
    SetViReveroVaroGate(previousGate);
}
