// A ribbon form hosting the window of another process, as the screen shows
// it: only a window system embeds a foreign window, so the case runs on xcb
// (under a virtual X server) and is skipped elsewhere.
#include "KrRibbonRowItems.h"
#include "QWinHost.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <doctest/doctest.h>
#include <functional>

namespace KrRibbonFormScreenTest {
bool formScreenNotOnX()
{
    return qgetenv("QT_QPA_PLATFORM") != "xcb";
}

void formScreenSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage formScreenShot(const QWidget& widget)
{
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
} // namespace KrRibbonFormScreenTest

TEST_CASE("form on the screen: the window of another process shows right-aligned at its minimum size" *
          doctest::skip(KrRibbonFormScreenTest::formScreenNotOnX()) *
          doctest::description("only xcb embeds a window of another process"))
{
    using namespace KrRibbonFormScreenTest;
    QProcess other;
    other.start(QStringLiteral(KR_TEST_NATIVE_WINDOW), {QStringLiteral("20000")});
    REQUIRE(other.waitForStarted(5000));
    struct Stop
    {
        QProcess& process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished(5000);
        }
    } stop{other};
    QByteArray line;
    for (int i = 0; i < 50 && !line.contains('\n'); ++i)
        if (other.waitForReadyRead(200))
            line += other.readAllStandardOutput();
    bool ok = false;
    const WId id = WId(line.trimmed().toULongLong(&ok));
    REQUIRE(ok);
    REQUIRE(id != 0);

    // The form, white, wider and as high as the window's minimum size.
    const QColor background(Qt::white);
    const QColor hosted(255, 0, 255); // the other process's colour
    CKrRibbonFormImpl form;
    form.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, background);
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    form.SetWindow(quintptr(id), 80, 40);
    CKrFormControl* host = form.GetHost();
    REQUIRE(host);
    CHECK(host->window() == id);
    REQUIRE(host->container());
    form.setGeometry(100, 100, 240, 40);
    form.show();
    formScreenSettle([&] {
        if (!form.windowHandle() || !form.windowHandle()->isExposed() || !host->container()->isVisible())
            return false;
        const QImage shot = formScreenShot(form);
        return QColor(shot.pixel(shot.width() - 2, shot.height() / 2)) == hosted;
    });
    CHECK(host->geometry() == QRect(160, 0, 80, 40));

    // What the screen shows: the form's own colour, the hosted window at the
    // right edge at 80 × 40.
    QImage expected(240, 40, QImage::Format_RGB32);
    expected.fill(background);
    {
        QPainter painter(&expected);
        painter.fillRect(QRect(160, 0, 80, 40), hosted);
    }
    const QImage shot = formScreenShot(form);
    REQUIRE(shot.size() == expected.size());
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != expected.pixel(x, y))
                ++differing;
    CHECK(differing == 0);
}
