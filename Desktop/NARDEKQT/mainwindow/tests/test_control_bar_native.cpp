// A control bar hosting the native window of another process: only a window
// system embeds a foreign window, so the case runs on xcb (the screen run
// under a virtual X server) and is skipped elsewhere.
#include "KrControlBarImpl.h"
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrSystemServicesStub.h"
#include "QWinHost.h"
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <doctest/doctest.h>
#include <functional>
#include <memory>

namespace {
struct ControlBarNativeServices : CKrSystemServicesStub
{
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrMainFrame* frame = nullptr;
};

// Pumps events until the condition holds or five seconds pass, then ten passes more so that late
// paint and expose events are handled. It reports nothing on a timeout, so callers check the
// condition again afterwards.
void controlBarNativeSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The skip decorator evaluates this while the test cases are being registered, before an
// application object could name its platform, so it reads the environment. An unset variable also
// means skip.
bool controlBarNativeNotOnX() { return qgetenv("QT_QPA_PLATFORM") != "xcb"; }
} // namespace

// Skipped unless the platform is xcb: no other platform embeds a window of
// another process.
TEST_CASE("control bar: a window of another process sits in the named dock and shows with it" *
          doctest::skip(controlBarNativeNotOnX()) *
          doctest::description("only xcb embeds a window of another process"))
{
    QProcess other;
    other.start(QStringLiteral(KR_TEST_NATIVE_WINDOW), {QStringLiteral("20000")});
    REQUIRE(other.waitForStarted(5000));
    // Ends the child process however the case is left, also when a REQUIRE throws. Being declared
    // after the process, it is destroyed before it.
    struct Stop
    {
        QProcess& process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished(5000);
        }
    } stop{other};
    // The window id arrives as a line of text, possibly in pieces. The loop collects until the
    // newline, for at most 50 waits of 200 ms, ten seconds in all.
    QByteArray line;
    for (int i = 0; i < 50 && !line.contains('\n'); ++i)
        if (other.waitForReadyRead(200))
            line += other.readAllStandardOutput();
    bool ok = false;
    const WId id = WId(line.trimmed().toULongLong(&ok));
    REQUIRE(ok);
    REQUIRE(id != 0);

    ControlBarNativeServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    {
        CKrMainWindowImpl window;
        services.frame = &window;
        window.resize(900, 600);
        window.show();
        window.SetUIReady();
        auto bar = std::make_unique<CKrControlBarImpl>();
        REQUIRE(bar->Create(CKrString("Viewer"), CKrString("ViewerDock"), KrNativeWindowId(id), 2, 15, 150, 120,
                            -1, -1, 200, 200));
        auto* dock = qobject_cast<QDockWidget*>(bar->GetDockWidget());
        REQUIRE(dock);
        CHECK(dock->objectName() == "ViewerDock");
        auto* host = qobject_cast<QWinHost*>(bar->GetContentWidget());
        REQUIRE(host);
        CHECK(host->window() == id);
        REQUIRE(host->container());
        CHECK(window.dockWidgetArea(dock) == Qt::RightDockWidgetArea);

        dock->show();
        // Exposure matters as well as visibility: the pixels read below come from the screen, not
        // from the widget.
        controlBarNativeSettle([&] { return host->container()->isVisible() && window.windowHandle()->isExposed(); });
        CHECK(host->container()->isVisible());
        // The other process's colour shows where the container stands.
        const QRect at(host->container()->mapToGlobal(QPoint(0, 0)), host->container()->size());
        // Grabs the screen area instead of the widget, because Qt does not paint the other
        // process's pixels itself.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(),
                                                                            at.height()).toImage();
        REQUIRE(!screen.isNull());
        CHECK(QColor(screen.pixel(10, 10)) == QColor(255, 0, 255));

        // Hidden with its dock.
        dock->hide();
        controlBarNativeSettle([&] { return !host->container()->isVisible(); });
        CHECK_FALSE(host->container()->isVisible());

        // Deleting the bar takes the dock away.
        QPointer<QWidget> gone = dock;
        bar.reset();
        // Delivers deletions queued with deleteLater, so the QPointer shows the dock's real end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHECK(gone.isNull());
        // Cleared while the window still exists, so the services never hold a dead frame.
        services.frame = nullptr;
    }
    SetKrSystemServices(previous);
}
