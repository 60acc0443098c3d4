// velmc on a virtual X server (xvfb-run), typed at with xdotool as a person
// types: OPEN and a drawing's name, then ZOOM E; a screenshot of the screen
// then holds the drawing as the kit's bitmap device draws it at its extents.
// The other cases click and turn the wheel in the drawing view, and click
// a button of the ribbon that the shipped customization gives the program.
#include "KrInkShare.h"
#include "KrProcessTestKit.h"
#include "OdGsDevices.h"
#include "OdaKit.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// The case photographs an X server's screen (its CTest test runs it under
// xvfb-run); on the runner's offscreen platform it is skipped.
const bool kScreenNoX = qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY");
const char* const kScreenNoXReason = "no X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";

// Runs xdotool; false when it failed.
bool screenXdotool(const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool ran = process.waitForStarted(kLimitMs) && process.waitForFinished(kLimitMs) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return ran;
}

// The X window of velmc's main window, once it shows, with the keyboard
// given to it; empty when none showed in time.
QString screenFocusMainWindow(const Velmc& velmc)
{
    QString windows;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kLimitMs &&
           !screenXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(velmc.pid())},
                          &windows))
        QThread::msleep(100);
    const QString main = windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    if (main.isEmpty() || !screenXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main}))
        return QString();
    return main;
}

// Types the text and Enter into the window that has the keyboard.
void screenType(const QString& text)
{
    CHECK(screenXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}));
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
}

QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The drawing view on the screen: the rows and columns that are mostly of
// the screen's most common colour (the view's background). Null when there
// is no such area.
QRect screenViewArea(const QImage& screen, QRgb& background)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < screen.height(); y += 4)
        for (int x = 0; x < screen.width(); x += 4)
            ++counts[screen.pixel(x, y)];
    background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const auto mostly = [&](int count, int of) { return count * 2 > of; };
    // The longest run of such rows, across gaps of a few rows (a drawn line
    // that runs along a row): a frame's edge of the same colour further down
    // (the dark scheme's palette borders) is not the view.
    int top = -1, bottom = -1, left = -1, right = -1;
    int runTop = -1, runBottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        int n = 0;
        for (int x = 0; x < screen.width(); ++x)
            n += screen.pixel(x, y) == background;
        if (!mostly(n, screen.width()))
            continue;
        if (runTop < 0 || y - runBottom > 4)
            runTop = y;
        runBottom = y;
        if (top < 0 || runBottom - runTop > bottom - top) {
            top = runTop;
            bottom = runBottom;
        }
    }
    if (top < 0)
        return QRect();
    for (int x = 0; x < screen.width(); ++x) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += screen.pixel(x, y) == background;
        if (mostly(n, bottom - top + 1)) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    return left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Clicks into the command line, as a person does before typing: the prompt
// line is the lowest band of rows below the drawing view that are mostly of
// one colour other than the window's own (the colour of the status bar at
// the screen's bottom). Its colour follows the colour theme (white in the
// light one), so it is found by its place, not its colour. A band is at
// least 8 rows high (a lone row is a frame's edge). False when there is none.
bool screenClickCommandLine()
{
    const QImage screen = screenShot();
    QRgb background = 0;
    const QRect view = screenViewArea(screen, background);
    if (view.isNull())
        return false;
    // The colour most of the row is of; 0 with alpha 0 when there is none.
    const auto rowColour = [&](int y) {
        QHash<QRgb, int> counts;
        for (int x = 0; x < screen.width(); ++x)
            ++counts[screen.pixel(x, y)];
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() * 2 > screen.width())
                return it.key();
        return QRgb(0);
    };
    QRgb window = 0;
    for (int y = screen.height() - 1; y > view.bottom() && window == 0; --y)
        window = rowColour(y);
    int found = -1;
    int band = 0;
    QRgb bandColour = 0;
    for (int y = view.bottom() + 1; y < screen.height(); ++y) {
        const QRgb colour = rowColour(y);
        band = colour != 0 && colour != window && (band == 0 || colour == bandColour) ? band + 1 : 0;
        if (band == 0 && colour != 0 && colour != window)
            band = 1;
        bandColour = colour;
        if (band >= 8)
            found = y - band / 2;
    }
    if (found < 0)
        return false;
    return screenXdotool({QStringLiteral("mousemove"), QString::number(screen.width() / 2), QString::number(found),
                          QStringLiteral("click"), QStringLiteral("1")});
}

// The drawing's model space at its extents, drawn by the kit's bitmap
// device at the size.
QImage screenBitmapPicture(const QString& path, const QSize& size)
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr database = services.readFile(OdString(path));
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, size.width(), 0, size.height()));
    device->setLogicalPalette(odcmAcadPalette(ODRGB(0, 0, 0)), 256);
    device->setBackgroundColor(ODRGB(0, 0, 0));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    OdDbObjectPtr modelSpace;
    REQUIRE(database->getModelSpaceId().openObject(modelSpace) == eOk);
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    static_cast<OdGsViewImpl*>(view.get())->zoomToExtents();
    device->update();
    return device->image().convertToFormat(QImage::Format_RGB32);
}

struct ScreenMatch
{
    QRect area;              // the drawing view on the screen
    int shownInk = 0;        // ink pixels of the screen's view
    int ink = 0;             // ink pixels of the device's picture
    double shownNear = 0;    // share of the screen's ink near the picture's
    double expectedNear = 0; // share of the picture's ink near the screen's
    bool matches() const { return ink > 100 && shownNear >= 0.95 && expectedNear >= 0.95; }
};

ScreenMatch screenCompare(const QImage& shown, QRgb shownBackground, const QImage& expected)
{
    const QRgb expectedBackground = expected.pixel(0, 0);
    const auto shownInk =
        KrInkShare(shown, expected, [shownBackground](QRgb p) { return p != shownBackground; });
    const auto expectedInk =
        KrInkShare(expected, shown, [expectedBackground](QRgb p) { return p != expectedBackground; });
    ScreenMatch match;
    match.shownInk = shownInk.first;
    match.ink = expectedInk.first;
    match.shownNear = shownInk.second;
    match.expectedNear = expectedInk.second;
    return match;
}

// One look at the screen: the drawing view's area and picture, and its
// comparison with the bitmap device's picture of the drawing.
struct ScreenLook
{
    QImage screen;
    QRect area;
    QImage view;
    ScreenMatch match;
};

// Looks at the screen every 200 ms until `done` holds or the limit passes;
// the last look. The device's picture of the drawing at `plan` is made
// again when the view's size changed.
ScreenLook screenWaitFor(const QString& plan, QImage& expected, const std::function<bool(const ScreenLook&)>& done)
{
    ScreenLook look;
    QElapsedTimer waited;
    waited.start();
    do {
        QThread::msleep(200);
        look = ScreenLook();
        look.screen = screenShot();
        QRgb background = 0;
        look.area = screenViewArea(look.screen, background);
        if (look.area.width() < 200 || look.area.height() < 200)
            continue;
        look.view = look.screen.copy(look.area);
        if (expected.size() != look.area.size())
            expected = screenBitmapPicture(plan, look.area.size());
        look.match = screenCompare(look.view, background, expected);
        look.match.area = look.area;
    } while (!done(look) && waited.elapsed() < kLimitMs);
    return look;
}

// Entities of the cases' drawings: a red line from (0,0) to (100,60) and a
// green circle about (50,30) of radius 20.
const QByteArray kRedLine = "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n60\n31\n0\n";
const QByteArray kGreenCircle = "0\nCIRCLE\n8\n0\n62\n3\n10\n50\n20\n30\n30\n0\n40\n20\n";

// What every case sets up: its folders, the drawings it writes there, and
// velmc (process "a") started on the X server with its main window holding
// the keyboard. The program is ended by SIGTERM when the case is over.
class ScreenCase
{
protected:
    ~ScreenCase()
    {
        if (m_velmc) {
            m_velmc->signal(SIGTERM);
            m_velmc->finish();
        }
    }
    // Writes a drawing of the entities (groups of its ENTITIES section) to
    // the named file of the case's folder; its path.
    QString writeDrawing(const QString& name, const QByteArray& entities) const
    {
        const QString path = folders.path(name);
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
        return path;
    }
    // Starts velmc with the arguments and waits until it runs its event
    // loop with every drawing of the arguments opened and its main window
    // has the keyboard.
    Velmc& start(const QStringList& args = {})
    {
        m_velmc = std::make_unique<Velmc>(folders, QStringLiteral("a"), args,
                                          QMap<QString, QString>{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
        Velmc& velmc = *m_velmc;
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        const int drawings = int(std::count_if(args.cbegin(), args.cend(), [](const QString& a) {
            return a.endsWith(QLatin1String(".dxf"));
        }));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kLimitMs && velmc.log().count(QStringLiteral("Opened drawing \"")) < drawings)
            QThread::msleep(100);
        REQUIRE_MESSAGE(velmc.log().count(QStringLiteral("Opened drawing \"")) >= drawings, velmc.report());
        REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
        return velmc;
    }

    Folders folders;

private:
    std::unique_ptr<Velmc> m_velmc;
};
} // namespace

TEST_CASE_FIXTURE(ScreenCase,
                  "typing OPEN and a drawing's name, then ZOOM E, shows the drawing as the bitmap device draws it" *
                      doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A red line across a green circle.
    const QString plan = writeDrawing(QStringLiteral("plan.dxf"), kRedLine + kGreenCircle);
    Velmc& velmc = start();

    // Waits until the screen's drawing view is in the state `done` asks
    // for; the view's last comparison with the bitmap device's picture.
    QImage expected;
    const auto waitForScreen = [&](const std::function<bool(const ScreenMatch&)>& done) {
        return screenWaitFor(plan, expected, [&done](const ScreenLook& l) { return done(l.match); }).match;
    };

    // The first drawing shows.
    REQUIRE_MESSAGE(!waitForScreen([](const ScreenMatch& m) { return !m.area.isNull(); }).area.isNull(),
                    velmc.report());

    // On a loaded machine the keys of the first try are now and then lost
    // on their way (the program then never hears OPEN): after a while the
    // request is made once more, from a fresh prompt.
    bool openLogged = false;
    for (int attempt = 0; attempt < 2 && !openLogged; ++attempt) {
        if (attempt > 0) {
            screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        }
        REQUIRE(screenClickCommandLine());
        screenType(QStringLiteral("OPEN"));
        screenType(plan);
        openLogged =
            velmc.waitForLog(QStringLiteral("Opened drawing \"") + plan, attempt == 0 ? kLimitMs / 2 : kLimitMs);
    }
    REQUIRE_MESSAGE(openLogged, velmc.report());
    // The opened drawing is on the screen (and has taken the keyboard).
    const ScreenMatch opened = waitForScreen([](const ScreenMatch& m) { return m.shownInk > 100; });
    REQUIRE(opened.shownInk > 100);

    // Away from the extents first (a small window at the line's start), so
    // that only ZOOM E brings the whole drawing back. The keys are typed
    // into the drawing view, which has the keyboard: they reach the command
    // line with no click.
    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("C"));
    screenType(QStringLiteral("0,0"));
    screenType(QStringLiteral("10"));
    const ScreenMatch away = waitForScreen([](const ScreenMatch& m) { return m.shownInk > 0 && !m.matches(); });
    CHECK_FALSE(away.matches());

    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("E"));
    const ScreenMatch shown = waitForScreen([](const ScreenMatch& m) { return m.matches(); });
    CAPTURE(shown.ink);
    CAPTURE(shown.shownNear);
    CAPTURE(shown.expectedNear);
    CHECK(shown.matches());
}

TEST_CASE_FIXTURE(ScreenCase, "a command typed right after start-up, with no click first, reaches the command line "
                              "wherever the main window's focus sits" *
                                  doctest::skip(kScreenNoX))
{
    const QString plan = writeDrawing(QStringLiteral("typed.dxf"), kRedLine);
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc& velmc = start({plan});
    // The drawing view is on the screen.
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(),
        velmc.report());

    // No click and no Escape first: the keys go to whatever holds the
    // main window's focus, and on to the command line.
    screenType(QStringLiteral("LTSCALE"));
    screenType(QStringLiteral("2"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LTSCALE <1>: 2")),
                  velmc.report());
}

namespace {
// Pixels of the view area that are of the line's red.
int screenRedInk(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return n;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "in the drawing view a click selects the line under it, Escape lets it go, and the "
                              "wheel zooms" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A red line and, away from it, a green circle.
    const QString plan = writeDrawing(QStringLiteral("picked.dxf"),
                                      "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
                                      "0\nCIRCLE\n8\n0\n62\n3\n10\n50\n20\n40\n30\n0\n40\n15\n");
    // The drawing is opened from the command line of the program.
    Velmc& velmc = start({plan});

    using Look = ScreenLook;
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const Look& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("E"));
    const Look shown = waitFor([](const Look& l) { return l.match.matches(); });
    REQUIRE(shown.match.matches());
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);

    // A point of the line a fifth along, as the bitmap device draws it.
    QPoint onLine;
    int left = expected.width(), right = -1;
    for (int x = 0; x < expected.width(); ++x)
        for (int y = 0; y < expected.height(); ++y)
            if (qRed(expected.pixel(x, y)) > 200 && qGreen(expected.pixel(x, y)) < 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    REQUIRE(right > left);
    const int pickX = left + (right - left) / 5;
    for (int y = 0; y < expected.height() && onLine.isNull(); ++y)
        if (qRed(expected.pixel(pickX, y)) > 200 && qGreen(expected.pixel(pickX, y)) < 90)
            onLine = QPoint(pickX, y);
    REQUIRE_FALSE(onLine.isNull());
    const QPoint click = shown.area.topLeft() + onLine;

    // The click selects the line: it is drawn dashed, with less red ink.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                           QStringLiteral("click"), QStringLiteral("1")}));
    const Look picked = waitFor([red](const Look& l) { return l.area.isValid() && screenRedInk(l.view) < red * 0.85; });
    CAPTURE(red);
    CHECK(screenRedInk(picked.view) < red * 0.85);
    // Escape (the view has the keyboard after the click) lets it go again.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    const Look released = waitFor([red](const Look& l) { return screenRedInk(l.view) >= red * 0.97; });
    CHECK(screenRedInk(released.view) >= red * 0.97);
    CHECK(released.match.matches());

    // Two notches of the wheel toward the user zoom in about the cursor:
    // the view no longer shows the extents.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(shown.area.center().x()),
                           QString::number(shown.area.center().y()), QStringLiteral("click"),
                           QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("4")}));
    const Look zoomed = waitFor([](const Look& l) { return l.match.shownInk > 0 && !l.match.matches(); });
    CHECK_FALSE(zoomed.match.matches());
    CHECK(zoomed.match.shownInk > 0);

    // The middle button held and moved drags the drawing along.
    const QImage before = waitFor([](const Look& l) { return !l.view.isNull(); }).view;
    const QPoint from = shown.area.center();
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                           QStringLiteral("mousedown"), QStringLiteral("2")}));
    for (int step = 1; step <= 4; ++step) {
        QThread::msleep(100);
        REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(from.x() + 25 * step),
                               QString::number(from.y() + 10 * step)}));
    }
    QThread::msleep(200);
    REQUIRE(screenXdotool({QStringLiteral("mouseup"), QStringLiteral("2")}));
    const Look panned = waitFor([&before](const Look& l) {
        return !l.view.isNull() && l.view.size() == before.size() &&
               !screenCompare(l.view, l.view.pixel(0, 0), before).matches();
    });
    REQUIRE(panned.view.size() == before.size());
    CHECK_FALSE(screenCompare(panned.view, panned.view.pixel(0, 0), before).matches());
    CHECK(screenCompare(panned.view, panned.view.pixel(0, 0), before).shownInk > 0);
}

namespace {
// Pixels of the colour (within a few steps of each channel) in the square
// of the half size about the point.
int screenColourNear(const QImage& image, const QPoint& at, int half, const QColor& colour)
{
    int n = 0;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x) {
            if (!image.valid(x, y))
                continue;
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - colour.red()) < 8 && std::abs(qGreen(p) - colour.green()) < 8 &&
                 std::abs(qBlue(p) - colour.blue()) < 8;
        }
    return n;
}

// The red line's ends in the picture: its leftmost and rightmost red pixels.
std::pair<QPoint, QPoint> screenRedEnds(const QImage& image)
{
    QPoint left(image.width(), 0), right(-1, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 90 && qBlue(image.pixel(x, y)) < 90) {
                if (x < left.x())
                    left = QPoint(x, y);
                if (x > right.x())
                    right = QPoint(x, y);
            }
    return {left, right};
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "in the drawing view a selected line shows its grips; a click on its end grip and "
                              "a click beside it stretch the end there" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A red line and, above it, a green circle; the moved drawing has the
    // line's end at (100,50), inside the same extents.
    const auto write = [this](const char* name, const char* end) {
        return writeDrawing(QLatin1String(name), QByteArray("0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n") + end +
                                                     "0\nCIRCLE\n8\n0\n62\n3\n10\n50\n20\n40\n30\n0\n40\n15\n");
    };
    const QString plan = write("grips.dxf", "11\n100\n21\n0\n31\n0\n");
    const QString moved = write("moved.dxf", "11\n100\n21\n50\n31\n0\n");
    Velmc& velmc = start({plan});

    using Look = ScreenLook;
    QImage expected, expectedMoved;
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const Look& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("E"));
    const Look shown = waitFor([](const Look& l) { return l.match.matches(); });
    REQUIRE(shown.match.matches());
    const int red = screenRedInk(shown.view);

    // The line's ends as the bitmap device draws them; world (100,50) lies
    // 50 units above the right end at the picture's scale.
    const auto ends = screenRedEnds(expected);
    REQUIRE(ends.second.x() - ends.first.x() > 100);
    const double perUnit = (ends.second.x() - ends.first.x()) / 100.0;
    const QPoint left = shown.area.topLeft() + ends.first, right = shown.area.topLeft() + ends.second;
    const QPoint target = right - QPoint(0, int(std::lround(50 * perUnit)));
    const QPoint pick = left + (right - left) / 5;
    const auto xdo = [](const QStringList& arguments) { REQUIRE(screenXdotool(arguments)); };
    const auto clickAt = [&xdo](const QPoint& at) {
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(200);
        xdo({QStringLiteral("click"), QStringLiteral("1")});
    };

    // A click on the line selects it: dashed, with blue grip squares (the
    // palette's colour 160, GRIPCOLOR) at both ends.
    const QColor gripBlue(0, 63, 255), hoverGreen(0, 255, 0);
    clickAt(pick);
    const Look picked = waitFor([&](const Look& l) {
        return l.area.isValid() && screenRedInk(l.view) < red * 0.85 &&
               screenColourNear(l.screen, right, 6, gripBlue) > 20;
    });
    CAPTURE(red);
    CHECK(screenRedInk(picked.view) < red * 0.85);
    CHECK(screenColourNear(picked.screen, left, 6, gripBlue) > 20);
    CHECK(screenColourNear(picked.screen, right, 6, gripBlue) > 20);
    CHECK(screenColourNear(picked.screen, target, 6, gripBlue) == 0);

    // The pointer on the end grip turns it green (GRIPHOVER).
    xdo({QStringLiteral("mousemove"), QString::number(right.x()), QString::number(right.y())});
    const Look hovered = waitFor([&](const Look& l) { return screenColourNear(l.screen, right, 6, hoverGreen) > 20; });
    CHECK(screenColourNear(hovered.screen, right, 6, hoverGreen) > 20);

    // A click on it and a click 50 units above stretch the end there.
    clickAt(right);
    QThread::msleep(500);
    clickAt(target);
    QThread::msleep(1000);
    // Let go of the selection and look at the drawing's extents: the
    // screen now shows the moved drawing as the bitmap device draws it.
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("E"));
    const Look stretched =
        screenWaitFor(moved, expectedMoved, [](const Look& l) { return l.match.matches(); });
    CAPTURE(stretched.match.shownNear);
    CAPTURE(stretched.match.expectedNear);
    CHECK(stretched.match.matches());
    CHECK_FALSE(screenCompare(stretched.view, stretched.view.pixel(0, 0), expected).matches());
}

namespace {
// The titles of the process's visible X windows, one per line (the main
// window's X window may be made again while the interface is rebuilt, so
// it is looked up each time).
QString screenWindowNames(qint64 pid)
{
    QString windows;
    if (!screenXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(pid)},
                       &windows))
        return QString();
    QStringList names;
    for (const QString& window : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString name;
        if (screenXdotool({QStringLiteral("getwindowname"), window}, &name) && !name.trimmed().isEmpty())
            names << name.trimmed();
    }
    return names.join(QLatin1Char('\n'));
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "a second start with /resetui leaves one new drawing, maximized; the three drawings "
                              "open before are closed" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // Three drawings, each with ink of its own.
    const QStringList drawings{
        writeDrawing(QStringLiteral("reset1.dxf"), kRedLine), writeDrawing(QStringLiteral("reset2.dxf"), kGreenCircle),
        writeDrawing(QStringLiteral("reset3.dxf"),
                     "0\nLINE\n8\n0\n62\n5\n10\n0\n20\n60\n30\n0\n11\n100\n21\n0\n31\n0\n")};
    Velmc& velmc = start(drawings);
    REQUIRE_MESSAGE(velmc.log().count(QStringLiteral("Opened drawing \"")) == 3, velmc.report());

    // Waits until the screen's drawing view is as `done` asks.
    struct Look
    {
        QRect area;
        int ink = 0;
        QString title;
    };
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        Look look;
        QElapsedTimer waited;
        waited.start();
        do {
            QThread::msleep(200);
            const QImage screen = screenShot();
            QRgb background = 0;
            look = Look();
            look.title = screenWindowNames(velmc.pid());
            look.area = screenViewArea(screen, background);
            if (look.area.isNull())
                continue;
            const QImage view = screen.copy(look.area);
            for (int y = 0; y < view.height(); ++y)
                for (int x = 0; x < view.width(); ++x)
                    look.ink += view.pixel(x, y) != background;
        } while (!done(look) && waited.elapsed() < kLimitMs);
        return look;
    };
    const QStringList names{QStringLiteral("reset1.dxf"), QStringLiteral("reset2.dxf"), QStringLiteral("reset3.dxf")};
    const auto namesAny = [&names](const QString& title) {
        return std::any_of(names.cbegin(), names.cend(), [&title](const QString& n) { return title.contains(n); });
    };
    // The last drawing opened is the active one, with its ink on the screen.
    const Look before = waitFor([](const Look& l) { return l.ink > 100 && l.title.contains(QLatin1String("reset3")); });
    CAPTURE(before.title.toStdString());
    REQUIRE(before.ink > 100);

    // The second start asks the running instance to reset its user interface.
    {
        Velmc second(folders, QStringLiteral("second"), {QStringLiteral("/resetui")},
                     {{QStringLiteral("KR_HOLVANE_APPDATA_DIR"), folders.appData(QStringLiteral("a"))},
                      {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
        REQUIRE(second.started());
        CHECK_MESSAGE(second.finish() == 0, second.report());
    }
    // One new, empty drawing, maximized: the view fills most of the screen's
    // width, and the title names none of the three drawings.
    const Look after = waitFor([&](const Look& l) {
        return !l.title.isEmpty() && !namesAny(l.title) && l.ink == 0 && l.area.width() * 10 > 1280 * 6;
    });
    CAPTURE(after.title.toStdString());
    REQUIRE_FALSE(after.title.isEmpty());
    CAPTURE(after.ink);
    CAPTURE(after.area.width());
    CHECK_FALSE(namesAny(after.title));
    CHECK(after.ink == 0);
    CHECK(after.area.width() * 10 > 1280 * 6);
    CHECK(after.area.height() * 10 > before.area.height() * 9);

    // Closing it leaves no drawing: none of the three comes forward.
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("CLOSE"));
    QThread::msleep(1000);
    const Look closed = waitFor([&](const Look& l) { return l.title != after.title; });
    CAPTURE(closed.title.toStdString());
    CHECK(closed.title != after.title);
    CHECK_FALSE(namesAny(closed.title));
}

namespace {
// A text drawn in the program's font family at the pixel size, as a mask of
// the pixels its glyphs cover: true where the text's ink is.
std::vector<std::vector<bool>> screenTextMask(const QString& text, int pixelSize)
{
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(4, 4 + metrics.ascent()), text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    std::vector<std::vector<bool>> mask(size_t(ink.height()), std::vector<bool>(size_t(ink.width()), false));
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            mask[size_t(y)][size_t(x)] = qGray(image.pixel(ink.x() + x, ink.y() + y)) < 128;
    return mask;
}

// Where the screen shows the text within the area, dark on light (light on
// dark when asked: the label of a coloured tab) (its glyphs' box): the place that agrees best with the text in the program's
// font family at any size. The glyphs are hinted and smoothed apart from
// the program's, so about half of the mask's pixels must agree; null when
// no place does. (What is found there is proved by clicking it.)
QRect screenFindText(const QImage& screen, const QRect& area, const QString& text, bool lightOnDark = false)
{
    QRect best;
    double bestShare = 0.55;
    for (int pixelSize = 8; pixelSize <= 20; ++pixelSize) {
        const std::vector<std::vector<bool>> mask = screenTextMask(text, pixelSize);
        if (mask.empty())
            continue;
        const int h = int(mask.size()), w = int(mask.front().size());
        int inkCount = 0;
        for (const auto& row : mask)
            for (bool on : row)
                inkCount += on;
        int limit = int(bestShare * inkCount) + 1;
        for (int y = area.top(); y + h <= area.bottom() + 1; ++y)
            for (int x = area.left(); x + w <= area.right() + 1; ++x) {
                int miss = 0;
                for (int j = 0; j < h && miss < limit; ++j)
                    for (int i = 0; i < w && miss < limit; ++i)
                        miss += ((qGray(screen.pixel(x + i, y + j)) < 128) != lightOnDark) !=
                                mask[size_t(j)][size_t(i)];
                if (miss < limit) {
                    limit = miss;
                    bestShare = double(miss) / inkCount;
                    best = QRect(x, y, w, h);
                }
            }
    }
    return best;
}

// Looks at the area of the screen every 300 ms until the text shows there
// (shown) or no longer does; where it was found last (null when not).
QRect screenWaitForText(const QRect& area, const QString& text, bool shown = true, bool lightOnDark = false)
{
    QRect found;
    QElapsedTimer clock;
    clock.start();
    do {
        found = screenFindText(screenShot(), area, text, lightOnDark);
        if (found.isNull() != shown)
            break;
        QThread::msleep(300);
    } while (clock.elapsed() < kLimitMs);
    return found;
}
} // namespace

namespace {
// The colour of the command window at the screen's bottom: going up from the
// status bar (the colour of the lowest row), the colour that most of the
// first other row is of; 0 when there is none.
QRgb screenCommandWindowColour(const QImage& screen)
{
    const auto rowColour = [&](int y) {
        QHash<QRgb, int> counts;
        for (int x = 0; x < screen.width(); ++x)
            ++counts[screen.pixel(x, y)];
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() * 2 > screen.width())
                return it.key();
        return QRgb(0);
    };
    const QRgb window = rowColour(screen.height() - 1);
    for (int y = screen.height() - 2; y >= 0; --y)
        if (const QRgb colour = rowColour(y); colour != 0 && colour != window)
            return colour;
    return 0;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "closing the last drawing leaves the empty workspace above the command window and "
                              "takes the drafting buttons from the status bar; Ctrl+N opens a new one" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    Velmc& velmc = start({writeDrawing(QStringLiteral("last.dxf"), kRedLine)});

    // The largest area of one colour (the drawing view, or the empty
    // workspace without a drawing), the command window's colour below it
    // and the windows' titles.
    struct Look
    {
        QRect area;
        QRgb background = 0;
        QRgb commandWindow = 0;
        QString title;
    };
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        Look look;
        QElapsedTimer waited;
        waited.start();
        do {
            QThread::msleep(200);
            const QImage screen = screenShot();
            look = Look();
            look.title = screenWindowNames(velmc.pid());
            look.area = screenViewArea(screen, look.background);
            look.commandWindow = screenCommandWindowColour(screen);
        } while (!done(look) && waited.elapsed() < kLimitMs);
        return look;
    };
    const Look drawing = waitFor([](const Look& l) {
        return l.title.contains(QLatin1String("last.dxf")) && l.area.height() > 400 && l.commandWindow != 0;
    });
    CAPTURE(drawing.title.toStdString());
    REQUIRE(drawing.title.contains(QLatin1String("last.dxf")));
    REQUIRE(drawing.area.height() > 400);
    REQUIRE(drawing.commandWindow != 0);
    REQUIRE(drawing.commandWindow != drawing.background);
    // The status bar at the screen's bottom shows the drafting buttons while
    // a drawing is open.
    const QRect whole = screenShot().rect();
    const QRect statusBar(0, whole.height() - 32, whole.width(), 32);
    const QString button = QStringLiteral("Cycling Selection");
    CHECK_FALSE(screenWaitForText(statusBar, button).isNull());

    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("CLOSE"));
    // No drawing is left: the empty workspace takes the drawing's place and
    // the command window keeps its place below it (it does not fill the
    // main window).
    const Look empty = waitFor([&](const Look& l) {
        return !l.title.isEmpty() && !l.title.contains(QLatin1String("last.dxf")) &&
               l.background != drawing.commandWindow && l.area.height() * 10 > drawing.area.height() * 9;
    });
    CAPTURE(empty.title.toStdString());
    CHECK_FALSE(empty.title.contains(QLatin1String("last.dxf")));
    CHECK(empty.background != drawing.commandWindow);
    CHECK(empty.commandWindow == drawing.commandWindow);
    CHECK(empty.area.height() * 10 > drawing.area.height() * 9);
    // They serve a drawing only: without one they are gone.
    CHECK(screenWaitForText(statusBar, button, false).isNull());

    // Ctrl+N from the empty workspace opens a new drawing.
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
    const Look next = waitFor([](const Look& l) { return l.title.contains(QLatin1String("Drawing")); });
    CAPTURE(next.title.toStdString());
    CHECK(next.title.contains(QLatin1String("Drawing")));
    CHECK_FALSE(screenWaitForText(statusBar, button).isNull());
}

TEST_CASE_FIXTURE(ScreenCase, "with a drawing open the ribbon of the main customization shows; its Zoom Extents "
                              "button zooms to the extents" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A red line across a green circle; the command window's transcript
    // shows what the button ran.
    const QString plan = writeDrawing(QStringLiteral("ribbon.dxf"), kRedLine + kGreenCircle);
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc& velmc = start({plan});

    using Look = ScreenLook;
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const Look& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());

    // Away from the extents first, so that only the button brings them back.
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("C"));
    screenType(QStringLiteral("0,0"));
    screenType(QStringLiteral("10"));
    const Look away = waitFor([](const Look& l) { return l.match.shownInk > 0 && !l.match.matches(); });
    REQUIRE_FALSE(away.match.matches());

    // Above the drawing: the ribbon (taller than a menu bar), with the View
    // panel's Zoom Extents button of the main customization's Home tab.
    const QRect above(0, 0, away.screen.width(), away.area.top());
    REQUIRE_MESSAGE(above.height() > 60, velmc.report());
    const QRect zoom = screenFindText(away.screen, above, QStringLiteral("Zoom Extents"));
    REQUIRE_FALSE(zoom.isNull());

    // A click on it zooms to the extents, as the kit's bitmap device draws
    // them, and the command line shows the zoom.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(zoom.center().x()),
                           QString::number(zoom.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    const Look shown = waitFor([](const Look& l) { return l.match.matches(); });
    CAPTURE(shown.match.shownNear);
    CAPTURE(shown.match.expectedNear);
    CHECK(shown.match.matches());
    // The button's macro "'_ZOOM _E" (what was typed reads "ZOOM").
    CHECK(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: '_ZOOM\n")));
    CHECK(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("<Extents>: _E\n")));
}

TEST_CASE_FIXTURE(ScreenCase, "with the drawing window maximized the ribbon keeps its application button and quick "
                              "access bar in its top row; a click on the application button opens the application "
                              "menu" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("corner.dxf"), kRedLine);
    Velmc& velmc = start({plan});

    QImage expected;
    // The drawing fills the area (its window is maximized) under the ribbon.
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const QRect above(0, 0, shown.screen.width(), shown.area.top());
    REQUIRE(above.height() > 60);
    // The texts of the top-left corner in the ribbon's top row, above its
    // tabs: the application button and the quick access bar's menu-bar entry.
    const QRect topRow(0, 0, above.width() * 2 / 3, 30);
    const auto waitForText = [&](const QString& text) { return screenWaitForText(topRow, text); };
    const QRect button = waitForText(QStringLiteral("Application"));
    REQUIRE_MESSAGE(!button.isNull(), velmc.report());
    CHECK(button.center().x() < above.width() / 4);
    CHECK_FALSE(waitForText(QStringLiteral("Show Menu Bar")).isNull());

    // A click on the application button opens the application menu: its
    // Exit entry shows where the drawing was.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(button.center().x()),
                           QString::number(button.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    QRect exitEntry;
    QElapsedTimer clock;
    clock.start();
    while (exitEntry.isNull() && clock.elapsed() < kLimitMs) {
        QThread::msleep(300);
        exitEntry = screenFindText(screenShot(), QRect(0, shown.area.top(), shown.area.width() / 2, 300),
                                   QStringLiteral("Exit"));
    }
    CHECK_MESSAGE(!exitEntry.isNull(), velmc.report());
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
}

namespace {
// A variable's value as the program shows it, asked through the command
// channel: its prompt, answered with a value it refuses (nothing changes).
std::string screenVariable(const Folders& folders, const Velmc& velmc, const QString& name)
{
    static int asked = 0;
    const QString mark = QStringLiteral("KRSCREENMARK%1").arg(++asked);
    SendCommand(folders, QStringLiteral("a"), name + QStringLiteral(";x;") + mark);
    if (!velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command ") + mark))
        return "<no answer>";
    const QString all = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    const QString prompt = QStringLiteral("Enter new value for %1 <").arg(name);
    const int at = all.lastIndexOf(prompt);
    if (at < 0)
        return "<no prompt>";
    const int from = at + prompt.size();
    return all.mid(from, all.indexOf(QLatin1Char('>'), from) - from).toStdString();
}

// Waits until the variable shows the value; the last value shown.
std::string screenWaitForVariable(const Folders& folders, const Velmc& velmc, const QString& name,
                                  const std::string& value)
{
    std::string shown;
    QElapsedTimer clock;
    clock.start();
    do {
        shown = screenVariable(folders, velmc, name);
        if (shown == value)
            break;
        QThread::msleep(300);
    } while (clock.elapsed() < kLimitMs);
    return shown;
}

bool screenClick(const QPoint& at, const char* button = "1")
{
    return screenXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           screenXdotool({QStringLiteral("click"), QLatin1String(button)});
}

// White pixels of the area: a layout's sheet.
int screenWhite(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            n += image.pixel(x, y) == qRgb(255, 255, 255);
    return n;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "the controls that post a number or a layout change it in the program: Show Menu Bar, "
                              "the Layout1 and Model tabs, the status bar's MODEL toggle" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("controls.dxf"), kRedLine + kGreenCircle);
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenVariable(folders, velmc, QStringLiteral("MENUBAR")) == "0");

    // The quick access bar's Show Menu Bar posts MENUBAR with a number: the
    // menu bar shows its File menu above the ribbon.
    const QRect topRow(0, 0, shown.screen.width() * 2 / 3, 30);
    const QRect showMenuBar = screenWaitForText(topRow, QStringLiteral("Show Menu Bar"));
    REQUIRE_FALSE(showMenuBar.isNull());
    REQUIRE(screenClick(showMenuBar.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    CHECK_FALSE(screenWaitForText(QRect(0, 0, shown.screen.width() / 2, 60), QStringLiteral("File")).isNull());

    // The sheet tabs below the view; the status bar at the screen's bottom.
    const ScreenLook now = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    const QRect tabs(now.area.left(), now.area.bottom(), now.area.width() / 2, 40);
    const QRect statusBar(0, now.screen.height() - 32, now.screen.width(), 32);
    // The tab that is not current is the coloured one, its label light.
    const QRect layoutTab = screenWaitForText(tabs, QStringLiteral("Layout1"), true, true);
    REQUIRE_FALSE(layoutTab.isNull());
    const int modelWhite = screenWhite(now.view);
    REQUIRE_FALSE(screenWaitForText(statusBar, QStringLiteral("MODEL")).isNull());

    // Layout1: the sheet is current and shown (white paper), the status
    // bar's toggle says SHEET.
    REQUIRE(screenClick(layoutTab.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("CTAB"), "Layout1") == "Layout1");
    CHECK(screenVariable(folders, velmc, QStringLiteral("TILEMODE")) == "0");
    const ScreenLook sheet = screenWaitFor(plan, expected, [&](const ScreenLook& l) {
        return l.area.isValid() && screenWhite(l.screen.copy(now.area)) > modelWhite + 1000;
    });
    CHECK(screenWhite(sheet.screen.copy(now.area)) > modelWhite + 1000);
    const QRect sheetToggle = screenWaitForText(statusBar, QStringLiteral("SHEET"));
    REQUIRE_FALSE(sheetToggle.isNull());

    // On the sheet the toggle works inside its viewport and back.
    REQUIRE(screenClick(sheetToggle.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("CVPORT"), "2") == "2");
    const QRect insideToggle = screenWaitForText(statusBar, QStringLiteral("MODEL"));
    REQUIRE_FALSE(insideToggle.isNull());
    REQUIRE(screenClick(insideToggle.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("CVPORT"), "1") == "1");

    // Model returns; there the toggle posts TILEMODE with a number.
    const QRect modelTab = screenWaitForText(tabs, QStringLiteral("Model"), true, true);
    REQUIRE_FALSE(modelTab.isNull());
    REQUIRE(screenClick(modelTab.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("CTAB"), "Model") == "Model");
    CHECK(screenVariable(folders, velmc, QStringLiteral("TILEMODE")) == "1");
    const QRect modelToggle = screenWaitForText(statusBar, QStringLiteral("MODEL"));
    REQUIRE_FALSE(modelToggle.isNull());
    REQUIRE(screenClick(modelToggle.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("TILEMODE"), "0") == "0");
    CHECK(screenVariable(folders, velmc, QStringLiteral("CTAB")) == "Layout1");

    // A name that no layout has is refused.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("_.SHEET_CONTROL;_ACTIVATE;NoSuchName;"));
    CHECK(screenVariable(folders, velmc, QStringLiteral("CTAB")) == "Layout1");
    CHECK(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("The drawing has no layout named \"NoSuchName\".")));
}

TEST_CASE_FIXTURE(ScreenCase, "after a click in the drawing the keys reach the main window: Delete erases the picked "
                              "line, Ctrl+Z brings it back, F7 turns the grid on and F2 shows the history" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("keys.dxf"), kRedLine + kGreenCircle);
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc& velmc = start({plan});
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const ScreenLook&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("ZOOM"));
    screenType(QStringLiteral("E"));
    const ScreenLook shown = waitFor([](const ScreenLook& l) { return l.match.matches(); });
    REQUIRE(shown.match.matches());
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);

    // A click on the line (its left end as the bitmap device draws it,
    // a fifth along) picks it.
    const auto ends = screenRedEnds(expected);
    REQUIRE(ends.second.x() > ends.first.x());
    const QPoint pick = shown.area.topLeft() + ends.first + (ends.second - ends.first) / 5;
    REQUIRE(screenClick(pick));
    const ScreenLook picked = waitFor([red](const ScreenLook& l) { return screenRedInk(l.view) < red * 0.85; });
    REQUIRE(screenRedInk(picked.view) < red * 0.85);

    // The keyboard stays with the drawing view: Delete erases the line.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
    const ScreenLook erased = waitFor([](const ScreenLook& l) { return l.area.isValid() && screenRedInk(l.view) == 0; });
    CHECK(screenRedInk(erased.view) == 0);
    // Ctrl+Z (the shipped accelerator) undoes the erasure.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
    const ScreenLook back = waitFor([red](const ScreenLook& l) { return screenRedInk(l.view) >= red * 0.97; });
    CHECK(screenRedInk(back.view) >= red * 0.97);

    // F7: the grid goes on, as the command line says.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("F7")}));
    CHECK(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("<Grid On>")));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("GRIDMODE"), "1") == "1");

    // F2: the history shows in a window of its own.
    const int windows = screenWindowNames(velmc.pid()).count(QLatin1Char('\n'));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("F2")}));
    QElapsedTimer clock;
    clock.start();
    while (screenWindowNames(velmc.pid()).count(QLatin1Char('\n')) <= windows && clock.elapsed() < kLimitMs)
        QThread::msleep(200);
    CHECK(screenWindowNames(velmc.pid()).count(QLatin1Char('\n')) > windows);
}
