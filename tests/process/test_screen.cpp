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
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QDirIterator>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <set>
#include <thread>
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

// The largest of the process's mapped X windows (its main window; a splash
// screen, a tool window or a popup is smaller); empty when none is mapped.
QString screenLargestWindow(qint64 pid)
{
    QString windows;
    if (!screenXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(pid)},
                       &windows))
        return QString();
    QString largest;
    qint64 largestArea = 0;
    for (const QString& window : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString geometry;
        if (!screenXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &geometry))
            continue;
        qint64 width = 0, height = 0;
        for (const QString& line : geometry.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                width = line.mid(6).toLongLong();
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                height = line.mid(7).toLongLong();
        }
        if (width * height > largestArea) {
            largestArea = width * height;
            largest = window.trimmed();
        }
    }
    return largest;
}

// The X window that `find` names, once it is mapped and holds the keyboard
// focus (the X server's own focus window: there is no window manager to
// give it, so it is given until the server has it); empty when that never
// happened in time.
QString screenFocus(const std::function<QString()>& find)
{
    QString window;
    const bool focused = WaitFor(
        [&] {
            window = find();
            if (window.isEmpty())
                return false;
            QString focus;
            if (screenXdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &focus) &&
                focus.trimmed() == window)
                return true;
            screenXdotool({QStringLiteral("windowfocus"), window});
            return false;
        },
        kLimitMs, 100);
    return focused ? window : QString();
}

// velmc's main window, focused as above.
QString screenFocusMainWindow(const Velmc& velmc)
{
    return screenFocus([&] { return screenLargestWindow(velmc.pid()); });
}

// The titles of the process's visible X windows (below).
QString screenWindowNames(qint64 pid);
// Whether a window of the process with that title came up and took the
// keyboard in time (below).
bool screenFocusWindow(qint64 pid, const QString& name);
// Types into that window until `done` holds (below).
bool screenTypeInto(qint64 pid, const QString& name, const QString& text, const std::function<bool()>& done);

// Types the text and Enter into the window that has the keyboard (a text
// that begins with "-", such as "-TOOLBAR", is typed too, not taken for an
// option of xdotool's).
void screenType(const QString& text)
{
    CHECK(screenXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), text}));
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

// Looks at the screen every 200 ms until `done` holds for a view that
// stood still (the same area in two looks in a row: a look while the
// window is laid out again or repainted sees a part of the view) or the
// limit passes; the last look. The device's picture of the drawing at
// `plan` is made again when the view's size changed.
ScreenLook screenWaitFor(const QString& plan, QImage& expected, const std::function<bool(const ScreenLook&)>& done)
{
    ScreenLook look;
    QRect previous(-1, -1, 0, 0);
    WaitFor(
        [&] {
            look = ScreenLook();
            look.screen = screenShot();
            QRgb background = 0;
            look.area = screenViewArea(look.screen, background);
            const bool settled = look.area == previous;
            previous = look.area;
            if (look.area.width() < 200 || look.area.height() < 200)
                return done(look) && settled;
            look.view = look.screen.copy(look.area);
            if (expected.size() != look.area.size())
                expected = screenBitmapPicture(plan, look.area.size());
            look.match = screenCompare(look.view, background, expected);
            look.match.area = look.area;
            return done(look) && settled;
        },
        kLimitMs, 200);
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
    // Types the text and Enter like screenType. When the command window
    // keeps its transcript, it then waits until the window has finished the
    // line that holds the text: the program has taken it, and what is typed
    // next goes to the prompt that follows, however busy the machine is.
    void enter(const QString& text) const
    {
        const QString line = QStringLiteral(": ") + text + QLatin1Char('\n');
        const auto finished = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile).count(line); };
        const int before = finished();
        screenType(text);
        if (m_transcript && !WaitFor([&] { return finished() > before; }, 20000, 50))
            MESSAGE("the command window never finished the line of \"" << text.toStdString() << "\"");
    }
    // The command channel and the command window's transcript of "a".
    void enableCommandChannel()
    {
        EnableCommandChannel(folders, QStringLiteral("a"));
        m_transcript = true;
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
    Velmc& start(const QStringList& args = {}, QMap<QString, QString> environment = {})
    {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_velmc = std::make_unique<Velmc>(folders, QStringLiteral("a"), args, environment);
        Velmc& velmc = *m_velmc;
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        const int drawings = int(std::count_if(args.cbegin(), args.cend(), [](const QString& a) {
            return a.endsWith(QLatin1String(".dxf"));
        }));
        REQUIRE_MESSAGE(WaitFor([&] { return velmc.log().count(QStringLiteral("Opened drawing \"")) >= drawings; }),
                        ("the drawings of the arguments were never all opened\n" + velmc.report()));
        REQUIRE_MESSAGE(!screenFocusMainWindow(velmc).isEmpty(),
                        ("the main window was never mapped with the keyboard focus\n" + velmc.report()));
        return velmc;
    }

    // Starts velmc with its command channel on a drawing of the entities
    // written to the named file (its path in `plan`), types the answers
    // given at its command line and then ZOOM E: the look at the view once
    // it shows the kit's picture of the drawing at its extents (in
    // `expected`).
    ScreenLook startAtExtents(const QString& name, const QByteArray& entities, QString& plan, QImage& expected,
                              const QStringList& typed = {})
    {
        plan = writeDrawing(name, entities);
        enableCommandChannel();
        Velmc& velmc = start({plan});
        REQUIRE_MESSAGE(
            !screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull(),
            velmc.report());
        REQUIRE(screenClickCommandLine());
        for (const QString& text : typed + QStringList{QStringLiteral("ZOOM"), QStringLiteral("E")})
            enter(text);
        const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.match.matches(); });
        REQUIRE_MESSAGE(shown.match.matches(), velmc.report());
        return shown;
    }
    Velmc& running() const { return *m_velmc; }

    // Ends the running velmc through its normal shut-down and starts it
    // again, in the same folders.
    Velmc& restart(const QStringList& args = {})
    {
        if (m_velmc) {
            m_velmc->signal(SIGTERM);
            REQUIRE_MESSAGE(m_velmc->finish() == 0, m_velmc->report());
            m_velmc.reset();
        }
        return start(args);
    }

    Folders folders;

private:
    std::unique_ptr<Velmc> m_velmc;
    bool m_transcript = false;
};
} // namespace

TEST_CASE_FIXTURE(ScreenCase,
                  "typing OPEN and a drawing's name, then ZOOM E, shows the drawing as the bitmap device draws it" *
                      doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A red line across a green circle.
    const QString plan = writeDrawing(QStringLiteral("plan.dxf"), kRedLine + kGreenCircle);
    enableCommandChannel();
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

    // The main window has the keyboard (start waited for it); the name is
    // typed once the command line has taken OPEN.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("OPEN"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: OPEN\n")),
                    ("OPEN typed into the command line never reached it\n" + velmc.report()));
    // FILEDIA is 1: the name goes into the file dialog once it has the
    // keyboard (keys typed before it shows are lost).
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), QStringLiteral("Enter name of drawing to open")),
                    screenWindowNames(velmc.pid()).toStdString());
    REQUIRE_MESSAGE(screenTypeInto(velmc.pid(), QStringLiteral("Enter name of drawing to open"), plan,
                                   [&] { return velmc.log().contains(QStringLiteral("Opened drawing \"") + plan); }),
                    ("the drawing whose name was typed was never opened\n" + velmc.report()));
    // Its tab is the active one (the main window's title names it).
    REQUIRE_MESSAGE(WaitFor([&] { return screenWindowNames(velmc.pid()).contains(QLatin1String("plan.dxf")); },
                            kLimitMs, 200),
                    ("the opened drawing's tab never became the active one\n" + velmc.report()));
    // The opened drawing is on the screen (and has taken the keyboard).
    const ScreenMatch opened = waitForScreen([](const ScreenMatch& m) { return m.shownInk > 100; });
    REQUIRE(opened.shownInk > 100);

    // Away from the extents first (a small window at the line's start), so
    // that only ZOOM E brings the whole drawing back. The keys are typed
    // into the drawing view, which has the keyboard: they reach the command
    // line with no click.
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("C"));
    enter(QStringLiteral("0,0"));
    enter(QStringLiteral("10"));
    const ScreenMatch away = waitForScreen([](const ScreenMatch& m) { return m.shownInk > 0 && !m.matches(); });
    CHECK_FALSE(away.matches());

    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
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
    enableCommandChannel();
    Velmc& velmc = start({plan});
    // The drawing view is on the screen.
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(),
        velmc.report());

    // No click and no Escape first: the keys go to whatever holds the
    // main window's focus, and on to the command line.
    enter(QStringLiteral("LTSCALE"));
    enter(QStringLiteral("2"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LTSCALE <1>: 2")),
                  velmc.report());
}

namespace {
// Whether the pixel is of the red ink of the cases' lines.
bool screenIsRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 90;
}

// A pixel of the ink (the pixels the test takes) a fifth along from its
// leftmost column to its rightmost; null when there is no such ink.
QPoint screenInkFifthAlong(const QImage& image, const std::function<bool(QRgb)>& isInk)
{
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (isInk(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < left)
        return QPoint();
    const int x = left + (right - left) / 5;
    for (int y = 0; y < image.height(); ++y)
        if (isInk(image.pixel(x, y)))
            return QPoint(x, y);
    return QPoint();
}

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
    enableCommandChannel(); // the answers below wait for their lines
    Velmc& velmc = start({plan});

    using Look = ScreenLook;
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const Look& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const Look shown = waitFor([](const Look& l) { return l.match.matches(); });
    REQUIRE(shown.match.matches());
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);

    // A point of the line a fifth along, as the bitmap device draws it.
    const QPoint onLine = screenInkFifthAlong(expected, screenIsRed);
    REQUIRE_FALSE(onLine.isNull());
    const QPoint click = shown.area.topLeft() + onLine;

    // The click selects the line: it is drawn dashed, with less red ink.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                           QStringLiteral("click"), QStringLiteral("1")}));
    const Look picked = waitFor([red](const Look& l) { return l.area.isValid() && screenRedInk(l.view) < red * 0.85; });
    CAPTURE(red);
    CHECK(screenRedInk(picked.view) < red * 0.85);
    // Escape (the view has the keyboard after the click) lets it go again.
    // The pointer leaves the view first: its cross-hairs would cover ink.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(shown.area.center().x()),
                           QString::number(shown.area.bottom() + 60)}));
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
    // Each move waits until the pointer is there.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                           QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("2")}));
    for (int step = 1; step <= 4; ++step)
        REQUIRE(screenXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                               QString::number(from.x() + 25 * step), QString::number(from.y() + 10 * step)}));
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
                              "a click beside it stretch the end there, the line following the pointer between" *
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
    enableCommandChannel(); // the answers below wait for their lines
    Velmc& velmc = start({plan});

    using Look = ScreenLook;
    QImage expected, expectedMoved;
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const Look& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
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
        xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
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

    // A click on it makes it hot (red, GRIPHOT) while the stretch point is
    // asked; a click 50 units above stretches the end there: the line, still
    // selected, has its end grip there.
    clickAt(right);
    const QColor hotRed(255, 0, 0);
    const Look hot = waitFor([&](const Look& l) { return screenColourNear(l.screen, right, 6, hotRed) > 60; });
    REQUIRE_MESSAGE(screenColourNear(hot.screen, right, 6, hotRed) > 60,
                    ("the click on the end grip never made it hot\n" + velmc.report()));
    // Before the click the line follows the pointer: red ink along the
    // stretched line from the left end to the pointer.
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x() - 9),
         QString::number(target.y() + 6)});
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
         QString::number(target.y())});
    const auto stretchedInk = [&](const QImage& screen) {
        int n = 0;
        for (int k = 3; k <= 7; ++k)
            n += screenColourNear(screen, left + (target - left) * k / 10, 2, hotRed) > 0;
        return n;
    };
    const Look following = waitFor([&](const Look& l) { return stretchedInk(l.screen) >= 4; });
    CHECK_MESSAGE(stretchedInk(following.screen) >= 4, "the stretched line never followed the pointer");
    clickAt(target);
    const Look gripMoved = waitFor([&](const Look& l) {
        return screenColourNear(l.screen, target, 6, gripBlue) > 20 || screenColourNear(l.screen, target, 6, hoverGreen) > 20;
    });
    CHECK_MESSAGE((screenColourNear(gripMoved.screen, target, 6, gripBlue) > 20 ||
                   screenColourNear(gripMoved.screen, target, 6, hoverGreen) > 20),
                  "the click beside the grip never moved the line's end there");
    // Let go of the selection and look at the drawing's extents: the
    // screen now shows the moved drawing as the bitmap device draws it.
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const Look stretched =
        screenWaitFor(moved, expectedMoved, [](const Look& l) { return l.match.matches(); });
    CAPTURE(stretched.match.shownNear);
    CAPTURE(stretched.match.expectedNear);
    CHECK(stretched.match.matches());
    CHECK_FALSE(screenCompare(stretched.view, stretched.view.pixel(0, 0), expected).matches());
}

namespace {
// The light pixels of the cross-hairs about a point, and a move of the
// pointer (below).
std::pair<int, int> screenCrossInk(const QImage& screen, const QPoint& at, int reach);
bool screenMoveTo(const QPoint& at);
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "in the drawing view the pointer shows what a click will take: the line under it is "
                              "highlighted before a pick as SELECTIONPREVIEW says, and a point prompt marks the end "
                              "point a click snaps to, for a running snap and for END typed" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    QString plan;
    QImage expected;
    const ScreenLook shown =
        startAtExtents(QStringLiteral("preview.dxf"), kRedLine + kGreenCircle, plan, expected, {});
    const QRect area = shown.area;
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);
    // The drawing's points on the screen, from the red line's ends (0, 0)
    // and (100, 60).
    const auto [left, right] = screenRedEnds(shown.view);
    REQUIRE(right.x() - left.x() > 300);
    const auto at = [&, left = left, right = right](double x, double y) {
        return area.topLeft() + QPoint(int(std::lround(left.x() + (right.x() - left.x()) * x / 100.0)),
                                       int(std::lround(left.y() + (right.y() - left.y()) * y / 60.0)));
    };
    // Moves the pointer there in steps (each a move event of the view) and
    // waits until the view shows its cross-hairs there: the move was seen.
    const auto moveTo = [&](const QPoint& to) {
        REQUIRE(screenMoveTo(to + QPoint(-12, 7)));
        REQUIRE(screenMoveTo(to));
        REQUIRE(WaitFor(
            [&] {
                const auto [row, column] = screenCrossInk(screenShot(), to, 12);
                return row >= 8 && column >= 8;
            },
            kLimitMs, 100));
    };
    const auto redNow = [&] { return screenRedInk(screenShot().copy(area)); };
    // Waits until the red ink of the view passes the test; the last count.
    const auto waitRed = [&](const std::function<bool(int)>& done) {
        int n = 0;
        WaitFor([&] { return done(n = redNow()); }, kLimitMs, 200);
        return n;
    };
    const QColor marker(255, 255, 0); // the drafting preferences' marker colour
    const auto markerNear = [&](const QPoint& point) { return screenColourNear(screenShot(), point, 9, marker); };

    // A highlighted line is drawn dashed (PRESELECTIONEFFECT 0: less red
    // ink) or wider (1: more); a plain one as at the start.
    const auto highlighted = [red](int n) { return n < red * 0.85 || n > red * 1.15; };
    const auto plain = [red](int n) { return n > red * 0.95 && n < red * 1.05; };

    // With no command the pointer on the line highlights it; beside it the
    // line is plain again.
    const QPoint onLine = at(25, 15), beside = at(90, 15);
    moveTo(onLine);
    CHECK(highlighted(waitRed(highlighted)));
    moveTo(beside);
    CHECK(plain(waitRed(plain)));

    // SELECTIONPREVIEW 1: only while a selection asks.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("SELECTIONPREVIEW"));
    enter(QStringLiteral("1"));
    moveTo(onLine);
    CHECK(plain(redNow()));
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ERASE"));
    moveTo(onLine);
    CHECK(highlighted(waitRed(highlighted)));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    // A running end-point snap: at LINE's first point the marker shows at
    // the line's end while the pointer is near it, and goes with it; the
    // click takes the end itself.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("OSMODE"));
    enter(QStringLiteral("1"));
    enter(QStringLiteral("LINE"));
    const QPoint start = at(0, 0), end = at(100, 60);
    moveTo(start + QPoint(5, -4));
    CHECK(WaitFor([&] { return markerNear(start) > 10; }, kLimitMs, 200));
    moveTo(at(50, 5));
    CHECK(WaitFor([&] { return markerNear(start) == 0; }, kLimitMs, 200));
    moveTo(start + QPoint(5, -4));
    REQUIRE(WaitFor([&] { return markerNear(start) > 10; }, kLimitMs, 200));
    REQUIRE(screenXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("30,0"));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    enter(QStringLiteral("(cdr (assoc 10 (entget (entlast))))"));
    CHECK_MESSAGE(running().waitForSessionFile(kTranscriptFile, QStringLiteral("\n(0.0 0.0 0.0)\n")),
                  running().report());

    // With the running snaps off, END typed at the prompt: the marker at
    // the end near the pointer.
    enter(QStringLiteral("OSMODE"));
    enter(QStringLiteral("0"));
    enter(QStringLiteral("LINE"));
    moveTo(end + QPoint(-5, 4));
    CHECK(markerNear(end) == 0);
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("END"));
    moveTo(end + QPoint(-5, 4));
    CHECK(WaitFor([&] { return markerNear(end) > 10; }, kLimitMs, 200));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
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
        WaitFor(
            [&] {
                const QImage screen = screenShot();
                QRgb background = 0;
                look = Look();
                look.title = screenWindowNames(velmc.pid());
                look.area = screenViewArea(screen, background);
                if (look.area.isNull())
                    return done(look);
                const QImage view = screen.copy(look.area);
                for (int y = 0; y < view.height(); ++y)
                    for (int x = 0; x < view.width(); ++x)
                        look.ink += view.pixel(x, y) != background;
                return done(look);
            },
            kLimitMs, 200);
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
    enter(QStringLiteral("CLOSE"));
    const Look closed = waitFor([&](const Look& l) { return l.title != after.title; });
    CAPTURE(closed.title.toStdString());
    CHECK(closed.title != after.title);
    CHECK_FALSE(namesAny(closed.title));
}

namespace {
// A picture of dark and light pixels packed 64 to a word, row by row; each
// row has a clear word more than its width needs, so that 64 pixels from
// any column of the row can be read at once.
struct ScreenBits
{
    int width = 0;
    int height = 0;
    int words = 0; // per row
    std::vector<quint64> bits;

    ScreenBits(int w, int h) : width(w), height(h), words(w / 64 + 2), bits(size_t(words) * size_t(h), 0) {}
    void set(int x, int y) { bits[size_t(y) * size_t(words) + size_t(x / 64)] |= quint64(1) << (x % 64); }
    // The 64 pixels of row y from column x on (bit 0 is column x; the
    // pixels past the row's end are clear).
    quint64 from(int x, int y) const
    {
        const quint64* row = bits.data() + size_t(y) * size_t(words);
        const int shift = x % 64;
        const quint64 low = row[x / 64] >> shift;
        return shift == 0 ? low : low | row[x / 64 + 1] << (64 - shift);
    }
};

// A text drawn in the program's font family at the pixel size, as a mask of
// the pixels its glyphs cover (set where the text's ink is), cut to the
// ink; empty when the text has none.
ScreenBits screenTextMask(const QString& text, int pixelSize)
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
    ScreenBits mask(ink.width(), ink.height());
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qGray(image.pixel(ink.x() + x, ink.y() + y)) < 128)
                mask.set(x, y);
    return mask;
}

// Where the screen shows the text within the area, dark on light or light
// on dark (its glyphs' box): the place that agrees best with the text in
// the program's font family at any size. The glyphs are hinted and smoothed apart from
// the program's, so about half of the mask's pixels must agree; null when
// no place does. (What is found there is proved by clicking it.)
QRect screenFindText(const QImage& screen, const QRect& wanted, const QString& text)
{
    // Only what the screen holds is looked at.
    const QRect area = wanted & screen.rect();
    if (area.isEmpty())
        return QRect();
    // Which of the area's pixels are dark, classified once for all sizes
    // and places, and how many of them each rectangle from the area's
    // corner holds (the count of any box is then four look-ups).
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    const int aw = area.width(), ah = area.height();
    ScreenBits dark(aw, ah);
    std::vector<int> below(size_t(aw + 1) * size_t(ah + 1), 0);
    const auto sum = [&](int x, int y) -> int& { return below[size_t(y) * size_t(aw + 1) + size_t(x)]; };
    for (int y = 0; y < ah; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(area.top() + y)) + area.left();
        int row = 0;
        for (int x = 0; x < aw; ++x) {
            if (qGray(line[x]) < 128) {
                dark.set(x, y);
                ++row;
            }
            sum(x + 1, y + 1) = sum(x + 1, y) + row;
        }
    }
    QRect best;
    double bestShare = 0.55;
    for (int pixelSize = 8; pixelSize <= 20; ++pixelSize) {
        const ScreenBits mask = screenTextMask(text, pixelSize);
        const int h = mask.height, w = mask.width;
        if (h == 0)
            continue;
        int inkCount = 0;
        for (const quint64 word : mask.bits)
            inkCount += __builtin_popcountll(word);
        const int maskWords = (w + 63) / 64;
        const quint64 lastWord = w % 64 == 0 ? ~quint64(0) : (quint64(1) << (w % 64)) - 1;
        // A place is taken when its pixels that disagree with the mask
        // (dark ink: a dark pixel where the mask has none or a light one
        // where it has ink; light ink the other way round) are fewer than
        // the best place's so far.
        int limit = int(bestShare * inkCount) + 1;
        for (int y = 0; y + h <= ah; ++y)
            for (int x = 0; x + w <= aw; ++x) {
                // At least as many pixels disagree as the box's dark (or
                // light) pixels differ in number from the mask's ink.
                const int darkInBox = sum(x + w, y + h) - sum(x, y + h) - sum(x + w, y) + sum(x, y);
                if (std::abs(darkInBox - inkCount) >= limit && std::abs(w * h - darkInBox - inkCount) >= limit)
                    continue;
                int differ = 0; // dark pixels where the mask has none and light ones where it has ink
                for (int j = 0; j < h; ++j)
                    for (int m = 0; m < maskWords; ++m) {
                        const quint64 shown = dark.from(x + 64 * m, y + j) & (m + 1 == maskWords ? lastWord : ~quint64(0));
                        differ += __builtin_popcountll(shown ^ mask.bits[size_t(j) * size_t(mask.words) + size_t(m)]);
                    }
                for (const int miss : {differ, w * h - differ})
                    if (miss < limit) {
                        limit = miss;
                        bestShare = double(miss) / inkCount;
                        best = QRect(area.left() + x, area.top() + y, w, h);
                    }
            }
    }
    return best;
}

// Looks at the area of the screen every 300 ms until the text shows there
// (shown) or no longer does; where it was found last (null when not).
QRect screenWaitForText(const QRect& area, const QString& text, bool shown = true)
{
    QRect found;
    WaitFor(
        [&] {
            found = screenFindText(screenShot(), area, text);
            return found.isNull() != shown;
        },
        kLimitMs, 300);
    return found;
}
// Looks at the top left of the area above the drawing until the application
// button shows: the program's icon, a blue field (0x1f5fa8) around a white
// letter; its box, null when it never showed.
QRect screenWaitForApplicationButton(const QRect& above)
{
    QRect button;
    WaitFor(
        [&] {
            const QImage screen = screenShot();
            QRect box;
            int count = 0;
            for (int y = 0; y < qMin(above.height(), 60); ++y)
                for (int x = 0; x < above.width() / 2; ++x)
                    if (screen.pixel(x, y) == qRgb(0x1f, 0x5f, 0xa8)) {
                        box |= QRect(x, y, 1, 1);
                        ++count;
                    }
            button = count > 200 ? box : QRect();
            return !button.isNull();
        },
        kLimitMs, 300);
    return button;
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
        WaitFor(
            [&] {
                const QImage screen = screenShot();
                look = Look();
                look.title = screenWindowNames(velmc.pid());
                look.area = screenViewArea(screen, look.background);
                look.commandWindow = screenCommandWindowColour(screen);
                return done(look);
            },
            kLimitMs, 200);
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
    enter(QStringLiteral("CLOSE"));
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
    enableCommandChannel();
    Velmc& velmc = start({plan});

    using Look = ScreenLook;
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const Look& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());

    // Away from the extents first, so that only the button brings them back.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("C"));
    enter(QStringLiteral("0,0"));
    enter(QStringLiteral("10"));
    const Look away = waitFor([](const Look& l) { return l.match.shownInk > 0 && !l.match.matches(); });
    REQUIRE_FALSE(away.match.matches());

    // Above the drawing: the ribbon (taller than a menu bar), with the View
    // panel's Zoom Extents button of the main customization's Home tab.
    const QRect above(0, 0, away.screen.width(), away.area.top());
    REQUIRE_MESSAGE(above.height() > 60, velmc.report());
    const QRect zoom = screenFindText(away.screen, above, QStringLiteral("Zoom Extents"));
    REQUIRE_FALSE(zoom.isNull());
    // The tab of that page shows in the tab row above the button.
    const QRect home = screenFindText(away.screen, QRect(0, 0, above.width(), zoom.top()), QStringLiteral("Home"));
    CHECK_FALSE(home.isNull());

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

TEST_CASE_FIXTURE(ScreenCase, "opening a large drawing shows its label and a filling progress bar in the status bar, "
                              "which goes when the drawing is open" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A million lines: a read long enough to be seen at work.
    QByteArray lines;
    lines.reserve(48 << 20);
    for (int i = 0; i < 1000000; ++i)
        lines += QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n11\n%1.8\n21\n%2.5\n").arg(i % 1000).arg(i / 1000).toLatin1();
    const QString large = writeDrawing(QStringLiteral("large.dxf"), lines);
    lines.clear();
    enableCommandChannel();
    Velmc& velmc = start();
    CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;")));
    const auto strip = [] {
        const QImage screen = screenShot();
        return screen.copy(0, screen.height() - 32, screen.width(), 32);
    };
    QImage idle;
    // The bar standing still (nothing moves in it while the program waits).
    REQUIRE(WaitFor(
        [&] {
            const QImage now = strip();
            const bool still = now == idle;
            idle = now;
            return still;
        },
        kLimitMs, 300));

    const auto opened = [&] { return velmc.log().contains(QStringLiteral("Opened drawing \"%1\"").arg(large)); };
    // The sender returns once the command has run: it waits beside the case.
    bool sent = false;
    // A slow build reads the drawing for longer than the sender's usual limit.
    std::thread open([&] {
        sent = SendCommand(folders, QStringLiteral("a"), QStringLiteral("OPEN;%1;").arg(large), 1, 3 * kLimitMs);
    });
    // The status bar while the drawing is read, shot after shot.
    // Those that differ from the bar at rest are kept, thinned out to every
    // other one whenever 200 are kept.
    std::vector<QImage> shots;
    QElapsedTimer clock;
    clock.start();
    while (!opened() && clock.elapsed() < kLimitMs) {
        QImage shot = strip();
        if (shot == idle)
            continue;
        shots.push_back(std::move(shot));
        if (shots.size() == 200)
            for (size_t i = 1; i < shots.size(); ++i)
                shots.erase(shots.begin() + long(i));
    }
    open.join();
    CHECK(sent);
    REQUIRE_MESSAGE(WaitFor(opened), velmc.report());
    INFO("pictures of the status bar taken while the drawing was read: " << shots.size());

    // The progress bar's fill: the colour that the last picture with a
    // changed right half shows most among its changed pixels there, counted.
    const int half = idle.width() / 2;
    QRgb fillColour = 0;
    for (auto shot = shots.rbegin(); shot != shots.rend() && fillColour == 0; ++shot) {
        QHash<QRgb, int> changed;
        for (int y = 0; y < idle.height(); ++y)
            for (int x = half; x < idle.width(); ++x)
                if (shot->pixel(x, y) != idle.pixel(x, y))
                    ++changed[shot->pixel(x, y)];
        int most = 200; // a bar a few pixels wide is too small to tell
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                fillColour = it.key();
            }
    }
    REQUIRE_MESSAGE(fillColour != 0, "no picture showed a progress bar while the drawing was read");
    const auto filled = [&](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = half; x < image.width(); ++x)
                count += image.pixel(x, y) == fillColour && idle.pixel(x, y) != fillColour;
        return count;
    };
    // It fills as the read goes on: a later picture holds more of it than
    // an earlier one.
    int least = -1, grown = 0;
    for (const QImage& shot : shots) {
        const int n = filled(shot);
        if (n == 0)
            continue;
        if (least < 0 || n < least)
            least = n;
        grown = std::max(grown, n - least);
    }
    CHECK(grown > 100);
    // The label beside it names what is read.
    bool labelled = false;
    for (auto shot = shots.rbegin(); shot != shots.rend() && !labelled; ++shot)
        if (filled(*shot) > 0)
            labelled = !screenFindText(*shot, QRect(0, 0, half, shot->height()), QStringLiteral("Loading DXF file...")).isNull();
    CHECK(labelled);
    // Once the drawing is open the bar is gone.
    CHECK(WaitFor([&] { return filled(strip()) == 0; }));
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
    const auto waitForText = [&](const QString& text, bool shown = true) {
        return screenWaitForText(topRow, text, shown);
    };
    // The application button shows the program's 32-pixel icon and no text.
    const QRect button = screenWaitForApplicationButton(above);
    REQUIRE_MESSAGE(!button.isNull(), velmc.report());
    CHECK(button.width() == 32);
    CHECK(button.height() == 32);
    CHECK(button.center().x() < above.width() / 4);
    CHECK(waitForText(QStringLiteral("Application"), false).isNull());
    CHECK_FALSE(waitForText(QStringLiteral("Show Menu Bar")).isNull());

    // A click on the application button opens the application menu: its
    // Exit button shows in the menu's bottom row, under the button.
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(button.center().x()),
                           QString::number(button.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    QRect exitEntry;
    WaitFor(
        [&] {
            exitEntry = screenFindText(screenShot(),
                                       QRect(0, button.bottom(), shown.area.width(),
                                             shown.area.top() + 460 - button.bottom()),
                                       QStringLiteral("Exit"));
            return !exitEntry.isNull();
        },
        kLimitMs, 300);
    CHECK_MESSAGE(!exitEntry.isNull(), ("the application menu's Exit entry never showed\n" + velmc.report()));
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
}

TEST_CASE_FIXTURE(ScreenCase, "ribbon states: with every drawing closed the application button stays and opens "
                              "its menu, and the Home tab's New makes a drawing" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("only.dxf"), kRedLine);
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const QRect above(0, 0, shown.screen.width(), shown.area.top());
    REQUIRE(above.height() > 60);

    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("CLOSE"));
    REQUIRE(WaitFor([&] { return !screenWindowNames(velmc.pid()).contains(QLatin1String("only.dxf")); }, kLimitMs,
                    200));

    // No drawing: the application button is still there, and its menu
    // opens (its Exit button in the bottom row).
    const QRect button = screenWaitForApplicationButton(above);
    REQUIRE_MESSAGE(!button.isNull(), ("no application button without a drawing\n" + velmc.report()));
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(button.center().x()),
                           QString::number(button.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    const QRect menu(0, button.bottom(), shown.area.width(), shown.area.top() + 460 - button.bottom());
    CHECK_MESSAGE(!screenWaitForText(menu, QStringLiteral("Exit")).isNull(),
                  ("the application menu's Exit entry never showed\n" + velmc.report()));
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    CHECK(screenWaitForText(menu, QStringLiteral("Exit"), false).isNull());

    // The Home tab's New button, under the tab row, makes a drawing.
    const QRect pages(0, button.bottom(), above.width(), above.height() - button.bottom());
    const QRect newButton = screenWaitForText(pages, QStringLiteral("New"));
    REQUIRE_MESSAGE(!newButton.isNull(), velmc.report());
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(newButton.center().x()),
                           QString::number(newButton.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    CHECK_MESSAGE(WaitFor([&] { return screenWindowNames(velmc.pid()).contains(QLatin1String("Drawing")); },
                          kLimitMs, 200),
                  ("the ribbon's New made no drawing\n" + velmc.report()));
}

// What a user sees of the program's feedback: the command window's lines,
// alerts, readable tabs, icons, the cursor, the rubber band and the grid,
// the status bar under a hovered button, the drawing windows' arrangement
// and the UI style. Their names begin with "feedback:" (a CTest test of
// their own runs them).
namespace {
// The colour most of a row of the screen is of; 0 when none is.
QRgb screenRowColour(const QImage& screen, int y)
{
    QHash<QRgb, int> counts;
    for (int x = 0; x < screen.width(); ++x)
        ++counts[screen.pixel(x, y)];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() * 2 > screen.width())
            return it.key();
    return 0;
}

// How far apart two colours are (the sum of the channels' differences).
int screenColourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The command window at the screen's bottom, above the status bar: the
// highest run of rows mostly of one colour below the drawing view (its
// history and its prompt line share their colour), and the lines of text
// in it (runs of rows with ink), each as the box of its ink, top first.
struct ScreenCommandLines
{
    QRect area;
    QVector<QRect> lines;
};

ScreenCommandLines screenCommandLines(const QImage& screen)
{
    ScreenCommandLines found;
    QRgb viewColour = 0;
    const QRect view = screenViewArea(screen, viewColour);
    int top = -1, bottom = -1;
    QRgb colour = 0;
    int runEnd = -1;
    QRgb runColour = 0;
    for (int y = screen.height() - 1; y > view.bottom(); --y) {
        const QRgb here = screenRowColour(screen, y);
        if (here == 0 || here == viewColour) {
            runEnd = -1;
            continue;
        }
        if (runEnd < 0 || here != runColour) {
            runEnd = y;
            runColour = here;
        }
        if (runEnd - y > bottom - top) {
            top = y;
            bottom = runEnd;
            colour = here;
        }
    }
    if (top < 0)
        return found;
    found.area = QRect(0, top, screen.width(), bottom - top + 1);
    // The prompt line may sit below the history's band: the lines are
    // looked for down to the status bar.
    QRect line;
    for (int y = top; y < screen.height() - 30; ++y) {
        QRect ink;
        for (int x = 0; x < screen.width(); ++x)
            if (screenColourDistance(screen.pixel(x, y), colour) > 150)
                ink |= QRect(x, y, 1, 1);
        // A row of another colour across the width is a frame, not text.
        if (!ink.isNull() && ink.width() < screen.width() * 9 / 10) {
            line |= ink;
            continue;
        }
        if (!line.isNull())
            found.lines << line;
        line = QRect();
    }
    if (!line.isNull())
        found.lines << line;
    return found;
}

// Looks at the command window every 200 ms until `done` holds or the limit
// passes; the last look.
ScreenCommandLines screenWaitForCommandLines(const std::function<bool(const ScreenCommandLines&)>& done)
{
    ScreenCommandLines look;
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(200);
        look = screenCommandLines(screenShot());
    } while (!done(look) && clock.elapsed() < kLimitMs);
    return look;
}

// The contrast ratio of two colours (1 to 21), from their relative
// luminance as the web's accessibility guidelines define it.
double screenContrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a label in the box: the pixel that stands out most
// against the box's most common colour (its background).
double screenLabelContrast(const QImage& screen, const QRect& box)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[screen.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, screenContrast(it.key(), background));
    return best;
}

// Pixels of the colour's kind ("light": every channel above 200) along the
// row and along the column through the point, from 4 to `reach` pixels
// away on each side.
std::pair<int, int> screenCrossInk(const QImage& screen, const QPoint& at, int reach)
{
    const auto light = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    int row = 0, column = 0;
    for (int d = 4; d <= reach; ++d)
        for (int side : {-1, 1}) {
            row += screen.valid(at.x() + side * d, at.y()) && light(screen.pixel(at.x() + side * d, at.y()));
            column += screen.valid(at.x(), at.y() + side * d) && light(screen.pixel(at.x(), at.y() + side * d));
        }
    return {row, column};
}

// Moves the pointer to the point of the screen.
bool screenMoveTo(const QPoint& at)
{
    return screenXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "feedback: the command window shows its last lines above the prompt, a long prompt "
                              "whole and an unknown command's message; a refused save shows an alert and writes "
                              "nothing" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("lines.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());

    // An unknown command: its message stays in sight, with the lines
    // before it and the prompt after it (at least three lines).
    enter(QStringLiteral("NOSUCHCOMMAND"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Unrecognized command")),
                    velmc.report());
    // The history's band holds three lines of the prompt line's height (its
    // text alone: one line).
    const auto threeLinesHigh = [](const ScreenCommandLines& l) {
        return l.lines.size() >= 2 && l.area.height() >= 3 * (l.lines.last().height() + 2);
    };
    const ScreenCommandLines unknown = screenWaitForCommandLines(threeLinesHigh);
    CAPTURE(unknown.area.height());
    CAPTURE(unknown.lines.size());
    CHECK(threeLinesHigh(unknown));

    // UNDO's prompt is shown whole: its line reaches far to the right (cut
    // to the width of one line it showed only its end, "<1>:").
    enter(QStringLiteral("UNDO"));
    const ScreenCommandLines undo = screenWaitForCommandLines(
        [](const ScreenCommandLines& l) { return !l.lines.isEmpty() && l.lines.last().width() > 350; });
    REQUIRE_FALSE(undo.lines.isEmpty());
    CHECK(undo.lines.last().width() > 350);
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    // A save as a DWG file is refused: the command line says so (with
    // FILEDIA 0 no alert box waits for a click: the system log has the
    // alert), and no file is written.
    enter(QStringLiteral("FILEDIA"));
    enter(QStringLiteral("0"));
    const QString dwg = folders.path(QStringLiteral("refused.dwg"));
    enter(QStringLiteral("SAVEAS"));
    enter(dwg);
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("The drawing was not saved to ") + dwg),
                  velmc.report());
    CHECK_MESSAGE(velmc.waitForLog(QStringLiteral("Alert during a command with FILEDIA 0: Save: The drawing was not "
                                                  "saved to ") +
                                   dwg),
                  velmc.report());
    CHECK_FALSE(QFileInfo::exists(dwg));
    const QString windows = screenWindowNames(velmc.pid());
    CAPTURE(windows.toStdString());
    CHECK_FALSE(windows.split(QLatin1Char('\n')).contains(QStringLiteral("Save")));
    // The prompt comes back: a command typed next runs.
    enter(QStringLiteral("KRAFTERSAVE"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Unrecognized command KRAFTERSAVE")),
                  velmc.report());
}

TEST_CASE_FIXTURE(ScreenCase, "feedback: the drawing view shows cross-hairs at the pointer, a rubber band while ZOOM "
                              "Window waits for its second corner and the grid at the default GRIDUNIT; the current "
                              "tabs' labels are readable; the status bar keeps its toggles under a hovered ribbon "
                              "button, whose icon shows" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A drawing of entities alone: it has no viewport table, so no spacings.
    const QString plan = writeDrawing(QStringLiteral("feedback.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const QRect view = shown.area;

    // Ten drawing units over the view's height, about the origin: 0.5 units
    // are a twentieth of it.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("C"));
    enter(QStringLiteral("0,0"));
    enter(QStringLiteral("10"));
    enter(QStringLiteral("GRIDMODE"));
    enter(QStringLiteral("1"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for GRIDMODE")),
                    velmc.report());

    // The grid: dots of one grey, a twentieth of the view's height apart.
    const double step = view.height() / 20.0;
    const auto gridGap = [&view](const QImage& screen) {
        // The row of the view with the most dots, and the usual gap there.
        QVector<int> best;
        for (int y = view.top(); y <= view.bottom(); ++y) {
            QVector<int> dots;
            // A dot: one grey pixel between pixels of another colour.
            const auto grey = [&screen](int x, int y) {
                const QRgb p = screen.pixel(x, y);
                return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 90 && qRed(p) < 170;
            };
            for (int x = view.left() + 1; x < view.right(); ++x)
                if (grey(x, y) && !grey(x - 1, y) && !grey(x + 1, y))
                    dots << x;
            if (dots.size() > best.size())
                best = dots;
        }
        QVector<int> gaps;
        for (int i = 1; i < best.size(); ++i)
            gaps << best[i] - best[i - 1];
        std::sort(gaps.begin(), gaps.end());
        return gaps.size() < 5 ? 0.0 : double(gaps[gaps.size() / 2]);
    };
    double gap = 0;
    QElapsedTimer clock;
    clock.start();
    while (std::abs((gap = gridGap(screenShot())) - step) > 2.0 && clock.elapsed() < kLimitMs)
        QThread::msleep(200);
    CAPTURE(step);
    CHECK(gap == doctest::Approx(step).epsilon(0.06));

    // Cross-hairs through the pointer, away from the line.
    const QPoint pointer = view.topLeft() + QPoint(view.width() / 5, view.height() / 6);
    REQUIRE(screenMoveTo(pointer));
    std::pair<int, int> cross;
    clock.restart();
    while (((cross = screenCrossInk(screenShot(), pointer, 20)).first < 25 || cross.second < 25) &&
           clock.elapsed() < kLimitMs)
        QThread::msleep(200);
    CHECK(cross.first >= 25);
    CHECK(cross.second >= 25);

    // ZOOM Window: after the first corner, a rectangle follows the pointer
    // (its sides through the first corner are drawn).
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("W"));
    // The first corner is asked for once W was taken.
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("<Extents>: W\n")), velmc.report());
    const QPoint first = view.topLeft() + QPoint(view.width() / 4, view.height() / 4);
    const QPoint second = view.topLeft() + QPoint(view.width() / 2, view.height() / 2);
    REQUIRE(screenMoveTo(first));
    REQUIRE(screenXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    REQUIRE(screenMoveTo(second + QPoint(-10, -10)));
    REQUIRE(screenMoveTo(second));
    const auto frameInk = [&](const QImage& screen) {
        const QRgb background = shown.view.pixel(0, 0);
        int n = 0, of = 0;
        for (int x = first.x() + 40; x < second.x() - 40; ++x, ++of)
            n += screenColourDistance(screen.pixel(x, first.y()), background) > 150;
        for (int y = first.y() + 40; y < second.y() - 40; ++y, ++of)
            n += screenColourDistance(screen.pixel(first.x(), y), background) > 150;
        return of > 0 ? double(n) / of : 0.0;
    };
    double frame = 0;
    clock.restart();
    while ((frame = frameInk(screenShot())) < 0.4 && clock.elapsed() < kLimitMs)
        QThread::msleep(200);
    CHECK(frame >= 0.4);
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    // The current tabs' labels stand out from their tabs: the drawing's tab
    // above the view and the "Model" sheet tab below it.
    const QRect drawingTab =
        screenWaitForText(QRect(0, view.top() - 40, view.right(), 40), QStringLiteral("feedback"));
    REQUIRE_FALSE(drawingTab.isNull());
    const QImage screen = screenShot();
    CHECK(screenLabelContrast(screen, drawingTab.adjusted(-2, -2, 2, 2)) > 4.5);
    // The current sheet tab is the first, light one below the view: the
    // middle of its inside holds only its fill and its label.
    QRect modelTab;
    QHash<QRgb, int> fills;
    const QRect sheetStrip(0, view.bottom() + 1, 90, 26);
    for (int y = sheetStrip.top(); y <= sheetStrip.bottom(); ++y)
        for (int x = sheetStrip.left(); x <= sheetStrip.right(); ++x)
            if (qGray(screen.pixel(x, y)) > 200)
                ++fills[screen.pixel(x, y)];
    QRgb fill = 0;
    for (auto it = fills.cbegin(); it != fills.cend(); ++it)
        if (it.value() > fills.value(fill))
            fill = it.key();
    for (int y = sheetStrip.top(); y <= sheetStrip.bottom(); ++y)
        for (int x = sheetStrip.left(); x <= sheetStrip.right(); ++x)
            if (fill && screen.pixel(x, y) == fill)
                modelTab |= QRect(x, y, 1, 1);
    REQUIRE(modelTab.width() > 30);
    const QRect label = modelTab.adjusted(modelTab.width() / 4, 3, -modelTab.width() / 4, -5);
    int readable = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            readable += screenContrast(screen.pixel(x, y), fill) > 4.5;
    CHECK(readable > 10);

    // A ribbon button shows its icon beside its text; hovering it shows its
    // help at the status bar's left, and the drafting toggles stay.
    const QRect above(0, 0, screen.width(), view.top() - 40);
    const QRect zoom = screenFindText(screen, above, QStringLiteral("Zoom Extents"));
    REQUIRE_FALSE(zoom.isNull());
    int iconInk = 0;
    for (int y = zoom.top() - 6; y <= zoom.bottom() + 6; ++y)
        for (int x = zoom.left() - 28; x < zoom.left() - 2; ++x)
            iconInk += screen.valid(x, y) && qBlue(screen.pixel(x, y)) > 150 && qRed(screen.pixel(x, y)) < 120;
    CHECK(iconInk > 10);
    REQUIRE(screenMoveTo(zoom.center()));
    const QRect statusBar(0, screen.height() - 32, screen.width(), 32);
    CHECK_FALSE(screenWaitForText(statusBar, QStringLiteral("Zooms to the extents")).isNull());
    CHECK_FALSE(screenWaitForText(statusBar, QStringLiteral("Cycling Selection")).isNull());
}

TEST_CASE_FIXTURE(ScreenCase, "feedback: after one of two maximized drawings is closed the other stays maximized; "
                              "the UI style chosen comes at the next start" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString first = writeDrawing(QStringLiteral("first.dxf"), kRedLine);
    const QString second = writeDrawing(QStringLiteral("second.dxf"), kGreenCircle);
    enableCommandChannel();
    Velmc* velmc = &start({first, second});
    // The drawing view and the windows' titles.
    struct Look
    {
        QRect area;
        QString title;
        QRgb bottom = 0;
    };
    const auto waitFor = [&](const std::function<bool(const Look&)>& done) {
        Look look;
        QElapsedTimer waited;
        waited.start();
        do {
            QThread::msleep(200);
            const QImage screen = screenShot();
            QRgb background = 0;
            look.area = screenViewArea(screen, background);
            look.title = screenWindowNames(velmc->pid());
            look.bottom = screenRowColour(screen, screen.height() - 1);
        } while (!done(look) && waited.elapsed() < kLimitMs);
        return look;
    };
    const Look both = waitFor([](const Look& l) { return l.area.width() * 10 > 1280 * 6; });
    REQUIRE(both.area.width() * 10 > 1280 * 6);

    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("CLOSE"));
    const Look one = waitFor([](const Look& l) {
        return !l.title.contains(QLatin1String("second.dxf")) && l.title.contains(QLatin1String("first.dxf")) &&
               l.area.width() * 10 > 1280 * 6;
    });
    CAPTURE(one.title.toStdString());
    CHECK(one.title.contains(QLatin1String("first.dxf")));
    CHECK(one.area.width() * 10 > 1280 * 6);

    // The UI style: dark at first (COLORTHEME 1); the light one, chosen
    // now, colours the next start.
    CHECK(qGray(one.bottom) < 100);
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("COLORTHEME"));
    enter(QStringLiteral("0"));
    REQUIRE_MESSAGE(velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for COLORTHEME")),
                    velmc->report());
    velmc = &restart({first});
    const Look light = waitFor([](const Look& l) { return l.bottom != 0 && qGray(l.bottom) > 150; });
    CHECK(qGray(light.bottom) > 150);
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

TEST_CASE_FIXTURE(ScreenCase, "a right click in the drawing at LINE's first point, a prompt without options, is an "
                              "Enter: the command ends as the Enter key ends it, with no point read" *
                                  doctest::skip(kScreenNoX))
{
    const QString plan = writeDrawing(QStringLiteral("rightclick.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook look =
        screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(!look.area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("LINE"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: LINE")), velmc.report());
    QThread::msleep(500);
    REQUIRE(screenClick(look.area.center(), "3"));
    // LTSCALE is a command again only once LINE has ended.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("LTSCALE"));
    enter(QStringLiteral("2"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LTSCALE <1>: 2")),
                  velmc.report());
    CHECK_FALSE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Invalid point"), 500));
}

TEST_CASE_FIXTURE(ScreenCase, "the controls that post a number or a layout change it in the program: Show Menu Bar, "
                              "the Layout1 and Model tabs, the status bar's MODEL toggle" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("controls.dxf"), kRedLine + kGreenCircle);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenVariable(folders, velmc, QStringLiteral("MENUBAR")) == "0");

    // The quick access bar's Show Menu Bar posts MENUBAR with a number: the
    // menu bar shows its File menu in the ribbon's strip under the tab row.
    const QRect topRow(0, 0, shown.screen.width() * 2 / 3, 30);
    const QRect showMenuBar = screenWaitForText(topRow, QStringLiteral("Show Menu Bar"));
    REQUIRE_FALSE(showMenuBar.isNull());
    REQUIRE(screenClick(showMenuBar.center()));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    CHECK_FALSE(screenWaitForText(QRect(0, 0, shown.screen.width() / 2, 100), QStringLiteral("File")).isNull());

    // The sheet tabs below the view; the status bar at the screen's bottom.
    const ScreenLook now = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    const QRect tabs(now.area.left(), now.area.bottom(), now.area.width() / 2, 40);
    const QRect statusBar(0, now.screen.height() - 32, now.screen.width(), 32);
    // The tab that is not current is the coloured one, its label light.
    const QRect layoutTab = screenWaitForText(tabs, QStringLiteral("Layout1"));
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
    const QRect modelTab = screenWaitForText(tabs, QStringLiteral("Model"));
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

TEST_CASE_FIXTURE(ScreenCase, "layouts: TILEMODE typed and the status bar's toggle show the layout they make current" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    QString plan;
    QImage expected;
    const ScreenLook model = startAtExtents(QStringLiteral("spaces.dxf"), kRedLine + kGreenCircle, plan, expected);
    Velmc& velmc = running();
    const QRect area = model.area;
    const int modelWhite = screenWhite(model.view);
    const QRect statusBar(0, model.screen.height() - 32, model.screen.width(), 32);

    // What the view shows: the sheet (its white paper, the model's picture
    // gone) or model space as the kit draws it at its extents.
    const auto showsSheet = [&] {
        const ScreenLook look = screenWaitFor(plan, expected, [&](const ScreenLook& l) {
            return screenWhite(l.screen.copy(area)) > modelWhite + 1000;
        });
        return screenWhite(look.screen.copy(area)) > modelWhite + 1000;
    };
    const auto showsModel = [&] {
        return screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.match.matches(); }).match.matches();
    };
    struct Step
    {
        const char* what;
        QStringList typed; // else the status bar's toggle is clicked
        const char* tilemode;
        bool sheet;
    };
    const Step steps[] = {
        {"TILEMODE 0 typed", {QStringLiteral("TILEMODE"), QStringLiteral("0")}, "0", true},
        {"TILEMODE 1 typed", {QStringLiteral("TILEMODE"), QStringLiteral("1")}, "1", false},
        {"the status bar's MODEL toggle", {}, "0", true},
        {"TILEMODE 1 typed again", {QStringLiteral("TILEMODE"), QStringLiteral("1")}, "1", false},
    };
    for (const Step& step : steps) {
        CAPTURE(step.what);
        if (step.typed.isEmpty()) {
            const QRect toggle = screenWaitForText(statusBar, QStringLiteral("MODEL"));
            REQUIRE_FALSE(toggle.isNull());
            REQUIRE(screenClick(toggle.center()));
        } else {
            REQUIRE(screenClickCommandLine());
            for (const QString& text : step.typed)
                enter(text);
        }
        CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("TILEMODE"), step.tilemode) == step.tilemode);
        CHECK(screenVariable(folders, velmc, QStringLiteral("CTAB")) == (step.sheet ? "Layout1" : "Model"));
        if (step.sheet)
            CHECK(showsSheet());
        else
            CHECK(showsModel());
    }
}

namespace {
// Pixels that differ from the background within a pixel of the point.
bool screenInkNear(const QImage& image, const QPoint& at, QRgb background)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(at.x() + dx, at.y() + dy) &&
                screenColourDistance(image.pixel(at.x() + dx, at.y() + dy), background) > 100)
                return true;
    return false;
}

// The share of the points that have ink near them.
double screenInkAlong(const QImage& image, const std::vector<QPoint>& points, QRgb background)
{
    int n = 0;
    for (const QPoint& p : points)
        n += screenInkNear(image, p, background);
    return points.empty() ? 0.0 : double(n) / double(points.size());
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "feedback: while a command waits for a point the drawing follows the pointer: LINE's "
                              "rubber band, CIRCLE's circle, MOVE's entities; objects picked at Select objects are "
                              "highlighted while it waits" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    QString plan;
    QImage expected;
    // The running object snaps stay off: the clicks below land where they are.
    const ScreenLook shown = startAtExtents(QStringLiteral("follow.dxf"), kRedLine + kGreenCircle, plan, expected,
                                            {QStringLiteral("OSMODE"), QStringLiteral("0")});
    const QRect area = shown.area;
    const QRgb background = shown.view.pixel(0, 0);
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);
    // The drawing's points on the screen, from the red line's ends: (0, 0)
    // and (100, 60).
    const auto [left, right] = screenRedEnds(shown.view);
    REQUIRE(right.x() - left.x() > 300);
    const auto at = [&, left = left, right = right](double x, double y) {
        return area.topLeft() + QPoint(int(std::lround(left.x() + (right.x() - left.x()) * x / 100.0)),
                                       int(std::lround(left.y() + (right.y() - left.y()) * y / 60.0)));
    };
    // Looks at the screen until `done` holds of the view's picture.
    const auto look = [&](const std::function<bool(const QImage&)>& done) {
        QImage view;
        WaitFor([&] { return done(view = screenShot().copy(area)); }, kLimitMs, 200);
        return view;
    };
    const auto local = [&](const QPoint& screen) { return screen - area.topLeft(); };
    // Moves the pointer there in steps (each move a move event of the view).
    const auto moveTo = [&](const QPoint& to) {
        REQUIRE(screenMoveTo(to + QPoint(-12, 7)));
        REQUIRE(screenMoveTo(to));
    };

    SUBCASE("LINE: a line from the first point to the pointer")
    {
        enter(QStringLiteral("LINE"));
        const QPoint first = at(10, 50), pointer = at(40, 57);
        // The first point typed: its line is finished only once LINE has
        // taken it, while a click could reach the view before LINE asks
        // (on a busy machine) and start a selection window instead.
        enter(QStringLiteral("10,50"));
        moveTo(pointer);
        std::vector<QPoint> band;
        for (int i = 1; i <= 8; ++i)
            band.push_back(local(first + (pointer - first) * i / 10));
        const QImage view = look([&](const QImage& v) { return screenInkAlong(v, band, background) >= 0.9; });
        CHECK(screenInkAlong(view, band, background) >= 0.9);
    }
    SUBCASE("CIRCLE: the circle through the pointer")
    {
        enter(QStringLiteral("CIRCLE"));
        const QPoint center = at(15, 40), pointer = at(25, 40);
        enter(QStringLiteral("15,40")); // typed, as LINE's first point
        moveTo(pointer);
        const double radius = pointer.x() - center.x();
        std::vector<QPoint> rim;
        for (int degrees : {60, 120, 150, 210, 240, 300})
            rim.push_back(local(center + QPoint(int(std::lround(radius * std::cos(degrees * M_PI / 180.0))),
                                                int(std::lround(radius * std::sin(degrees * M_PI / 180.0))))));
        const QImage view = look([&](const QImage& v) { return screenInkAlong(v, rim, background) >= 0.8; });
        CHECK(screenInkAlong(view, rim, background) >= 0.8);
    }
    SUBCASE("MOVE: the line picked before it follows the pointer from the base point")
    {
        REQUIRE(screenClick(at(20, 12)));
        const QImage picked = look([&](const QImage& v) { return screenRedInk(v) < red * 0.85; });
        REQUIRE(screenRedInk(picked) < red * 0.85);
        REQUIRE(screenClickCommandLine());
        enter(QStringLiteral("MOVE"));
        enter(QStringLiteral("80,10"));
        const QPoint pointer = at(80, 20);
        moveTo(pointer);
        // The line's copy ten units up: red ink at its points.
        const auto redAt = [&](const QImage& v, const QPoint& p) {
            return screenColourNear(v, local(p), 2, QColor(255, 0, 0)) > 0;
        };
        const auto moved = [&](const QImage& v) {
            int n = 0;
            for (int x = 10; x <= 70; x += 15)
                n += redAt(v, at(x, x * 0.6 + 10));
            return n;
        };
        const QImage view = look([&](const QImage& v) { return moved(v) >= 4; });
        CHECK(moved(view) >= 4);
    }
    SUBCASE("ERASE: the picked line highlighted while Select objects waits")
    {
        enter(QStringLiteral("ERASE"));
        REQUIRE(screenClick(at(20, 12)));
        const QImage picked = look([&](const QImage& v) { return screenRedInk(v) < red * 0.85; });
        CHECK(screenRedInk(picked) < red * 0.85);
        CHECK(screenRedInk(picked) > red * 0.2);
    }
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
}

TEST_CASE_FIXTURE(ScreenCase, "after a click in the drawing the keys reach the main window: Delete erases the picked "
                              "line, Ctrl+Z brings it back, F7 turns the grid on and F2 shows the history" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("keys.dxf"), kRedLine + kGreenCircle);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const ScreenLook&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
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

TEST_CASE_FIXTURE(ScreenCase, "renaming a sheet in its tab: Return renames it and stays with the editor, the last "
                              "command is not repeated" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("rename.dxf"), kRedLine + kGreenCircle);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    // The last command before the rename: one that asks, so that a repeat
    // would show its prompt again.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("LTSCALE"));
    enter(QStringLiteral("2"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LTSCALE <1>: 2")),
                    velmc.report());

    const QRect tabs(shown.area.left(), shown.area.bottom(), shown.area.width() / 2, 40);
    const QRect layoutTab = screenWaitForText(tabs, QStringLiteral("Layout1"));
    REQUIRE_FALSE(layoutTab.isNull());
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(layoutTab.center().x()),
                           QString::number(layoutTab.center().y())}));
    REQUIRE(screenXdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    screenType(QStringLiteral("Plan"));
    // What was queued meanwhile has run once the program answers.
    CHECK(screenVariable(folders, velmc, QStringLiteral("LTSCALE")) == "2");
    const QString transcript = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    CHECK(transcript.count(QStringLiteral("Enter new value for LTSCALE <1>")) == 1);
    CHECK(transcript.count(QStringLiteral("Enter new value for LTSCALE <2>")) == 1); // the question just asked
    // The sheet has the new name: it can be made current by it.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("_.SHEET_CONTROL;_ACTIVATE;Plan;"));
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("CTAB"), "Plan") == "Plan");
}

namespace {
// The bus case needs a session bus (its CTest test runs it under
// dbus-run-session) besides the X server.
const bool kScreenNoBus = kScreenNoX || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
const char* const kScreenNoBusReason = "no X display or no session bus (run under dbus-run-session and xvfb-run)";

// bus_client.py in one of its modes; the lines it printed (its errors too).
QStringList screenBusClient(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KR_BUS_CLIENT_SCRIPT)} + arguments);
    if (!process.waitForStarted(kLimitMs) || !process.waitForFinished(kLimitMs * 2)) {
        process.kill();
        process.waitForFinished(kLimitMs);
    }
    return QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The row of the drawing view with the most ink, and the first and last
// ink pixel of that row (relative to the view).
struct ScreenInkRow
{
    int y = -1;
    int left = -1;
    int right = -1;
    int count = 0;
};

ScreenInkRow screenInkRow(const QImage& view, QRgb background)
{
    ScreenInkRow best;
    for (int y = 0; y < view.height(); ++y) {
        ScreenInkRow row{y, -1, -1, 0};
        for (int x = 0; x < view.width(); ++x)
            if (view.pixel(x, y) != background) {
                row.left = row.left < 0 ? x : row.left;
                row.right = x;
                ++row.count;
            }
        if (row.count > best.count)
            best = row;
    }
    return best;
}

int screenInkIn(const QImage& view, QRgb background, const QRect& area)
{
    int ink = 0;
    const QRect inside = area.intersected(view.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += view.pixel(x, y) != background;
    return ink;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "bus: a client draws in the active drawing by the members' names; the screen shows the "
                              "line, the saved file holds it on its layer, and UNDO typed takes back the last change" *
                                  doctest::skip(kScreenNoBus) * doctest::description(kScreenNoBusReason))
{
    // The client finds the members by name: the program is registered for
    // the user, in the case's own registry.
    const QMap<QString, QString> registry{
        {QStringLiteral("KR_REGISTRY_MACHINE"), folders.path(QStringLiteral("machine.ini"))},
        {QStringLiteral("KR_REGISTRY_USER"), folders.path(QStringLiteral("user.ini"))}};
    {
        Velmc registration(folders, QStringLiteral("reg"), {QStringLiteral("/RegServerPerUser")}, registry);
        REQUIRE(registration.started());
        REQUIRE_MESSAGE(registration.finish() == 0, registration.report());
    }
    enableCommandChannel();
    const QString empty = writeDrawing(QStringLiteral("empty.dxf"), QByteArray());
    Velmc& velmc = start({empty}, registry);
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("automation objects offered on the session bus")), velmc.report());
    const QString dest = QStringLiteral("org.velm.velmc.Instance.P%1").arg(velmc.pid());
    // The pointer's cross-hairs stay out of the view.
    CHECK(screenXdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));

    const QStringList drawn = screenBusClient({QStringLiteral("draw"), dest});
    INFO(drawn.join(QLatin1Char('\n')).toStdString());
    CHECK(drawn.contains(QStringLiteral("ZOOMED 0")));
    CHECK(drawn.contains(QStringLiteral("COUNT 2")));
    CHECK(drawn.contains(QStringLiteral("NAME AcDbLine")));
    CHECK(drawn.contains(QStringLiteral("DELETED 0 1")));
    CHECK(drawn.contains(QStringLiteral("LAYERADDED 0")));
    REQUIRE(drawn.contains(QStringLiteral("LAYER 0 A")));

    // The screen shows the line across the view's middle (the view shows
    // (5,0,0) at its centre, 20 units high), and nothing where the deleted
    // circle was.
    QImage view;
    QRgb background = 0;
    ScreenInkRow row;
    const bool shown = WaitFor(
        [&] {
            const QImage screen = screenShot();
            const QRect area = screenViewArea(screen, background);
            if (area.width() < 200 || area.height() < 200)
                return false;
            view = screen.copy(area);
            row = screenInkRow(view, background);
            return row.count > 100 && std::abs(row.y - view.height() / 2) <= 3;
        },
        kLimitMs, 200);
    CAPTURE(row.y);
    CAPTURE(row.count);
    REQUIRE_MESSAGE(shown, velmc.report());
    const double unit = (row.right - row.left) / 10.0; // pixels of a drawing unit
    CHECK(unit == doctest::Approx(view.height() / 20.0).epsilon(0.1));
    CHECK(std::abs((row.left + row.right) / 2 - view.width() / 2) <= 3);
    const QRect circle(QPoint(row.left + int(3 * unit), row.y - int(7 * unit)),
                       QPoint(row.left + int(7 * unit), row.y - int(3 * unit)));
    CHECK(screenInkIn(view, background, circle) == 0);

    // Saved as DXF: another reader finds the one line, on the layer A.
    const QString saved = folders.path(QStringLiteral("saved.dxf"));
    CHECK(screenBusClient({QStringLiteral("save"), dest, saved}).contains(QStringLiteral("SAVED 0")));
    QString output;
    CHECK_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("layers"), saved}, &output) == 0,
                  output.toStdString());
    CHECK(output.trimmed() == QStringLiteral("LINE A 1"));

    // One UNDO typed at the command line takes back the last change: the
    // line is on its first layer again.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("UNDO"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: UNDO\n")), velmc.report());
    // Enter takes the one step the prompt offers.
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("[Control/BEgin/End/Mark/Back] <1>:")),
                  velmc.report());
    CHECK_MESSAGE(WaitFor([&] {
                      return screenBusClient({QStringLiteral("line"), dest}).contains(QStringLiteral("LINE 1 0"));
                  }),
                  velmc.report());
}

TEST_CASE_FIXTURE(ScreenCase, "command line: with the performance monitor on (/perfmon), Ctrl+Alt+T in the drawing "
                              "view lists every timer with its calls and time, and posts no command" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("timers.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({QStringLiteral("/perfmon"), plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    // Two clicks on empty places: a window selection that takes nothing and
    // leaves the keyboard with the drawing view.
    const QPoint corner = shown.area.topLeft() + QPoint(20, 20);
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y()),
                           QStringLiteral("click"), QStringLiteral("1")}));
    QThread::msleep(500);
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(corner.x() + 40),
                           QString::number(corner.y() + 40), QStringLiteral("click"), QStringLiteral("1")}));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Specify opposite corner: ")),
                    velmc.report());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("\nTimers:\n")), velmc.report());
    // Reading the settings at start-up ran under a timer of its own.
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("CKrSettingsImpl::ReadXmlFile: ")),
                  velmc.report());
    const QString transcript = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    CHECK(QRegularExpression(QStringLiteral("\nTimers:\n(\\s*[^\n]+: [1-9][0-9]* calls, [0-9]+\\.[0-9]{3} ms\n)+"))
              .match(transcript)
              .hasMatch());
    CHECK_FALSE(transcript.contains(QStringLiteral("Unrecognized command")));
}

TEST_CASE_FIXTURE(ScreenCase, "command line: typed LISP shows its value or its error and the prompt comes back, "
                              "as after an unknown command; a clicked point is echoed; a selection's count and the "
                              "next prompt stand on lines of their own; Escape breaks an endless loop and LINE "
                              "draws afterwards; keys typed ahead reach the prompts they were meant for" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("typed.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenClickCommandLine());
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    // An empty answer: Return alone (its line loses its trailing blank, so
    // enter() cannot wait for it).
    const auto pressReturn = [] { CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")})); };

    // Each line after the first starts with the prompt: it came back.
    for (const char* typed : {"(+ 1 2)", "(setq a 5)", "!a", "(car 1)", "KRNOSUCH", "(princ \"ok\")"})
        enter(QString::fromLatin1(typed));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (princ \"ok\")\n")),
                    velmc.report());
    CHECK_MESSAGE(transcript().contains(QStringLiteral("Command: (+ 1 2)\n3\nCommand: (setq a 5)\n5\nCommand: !a\n5\n"
                                                       "Command: (car 1)\n; error: bad argument type: listp\n"
                                                       "Command: KRNOSUCH\nUnrecognized command KRNOSUCH. ")),
                  velmc.report());

    // A point picked in the view ends its prompt's line with the point.
    enter(QStringLiteral("LINE"));
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(shown.area.center().x()),
                           QString::number(shown.area.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Specify first point: ")), velmc.report());
    enter(QStringLiteral("@10,0"));
    pressReturn();
    CHECK_MESSAGE(QRegularExpression(QStringLiteral("\nSpecify first point: -?[0-9.]+, *-?[0-9.]+, *-?[0-9.]+\n"))
                      .match(transcript())
                      .hasMatch(),
                  velmc.report());

    // The selection's count and the next prompt on lines of their own
    // (typed into the command line again: with the pointer over the view,
    // dynamic input would take the keys).
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ERASE"));
    enter(QStringLiteral("L"));
    pressReturn();
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("\n1 found, 1 total\nSelect objects:")),
                  velmc.report());

    // An endless loop: the window is painted while it runs (the typed line
    // goes up into the history and the prompt line empties), and Escape
    // breaks it half a second in.
    const auto lastLine = [](const ScreenCommandLines& l) { return l.lines.isEmpty() ? QRect() : l.lines.last(); };
    const QRect idle = lastLine(screenWaitForCommandLines([&](const ScreenCommandLines& l) { return !lastLine(l).isNull(); }));
    CHECK(screenXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("(while t)")}));
    const QRect typed = lastLine(screenWaitForCommandLines(
        [&](const ScreenCommandLines& l) { return lastLine(l).width() > idle.width() + 20; }));
    REQUIRE(typed.width() > idle.width() + 20);
    pressReturn();
    QElapsedTimer running;
    running.start();
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (while t)\n")), velmc.report());
    // The prompt line holds no text (at most the text cursor's bar).
    const auto emptied = [&](const QRect& last) {
        return !last.isNull() && (last.bottom() < typed.top() || last.width() < idle.width() / 2);
    };
    const QRect painted = lastLine(
        screenWaitForCommandLines([&](const ScreenCommandLines& l) { return emptied(lastLine(l)); }));
    CAPTURE(painted);
    CAPTURE(typed);
    CHECK(emptied(painted));
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 500 - running.elapsed())));
    QElapsedTimer clock;
    clock.start();
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (while t)\n; error: console break\n")),
                    velmc.report());
    MESSAGE("the break was shown " << clock.elapsed() << " ms after Escape");

    // Keys that come in one burst, faster than the prompts follow each
    // other, each reach the prompt they were typed for; the line lands in
    // the drawing.
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("L"),
                         QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("Return"),
                         QStringLiteral("3"), QStringLiteral("comma"), QStringLiteral("4"), QStringLiteral("Return"),
                         QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("comma"), QStringLiteral("4"),
                         QStringLiteral("Return"), QStringLiteral("Return")}));
    enter(QStringLiteral("(cdr (assoc 11 (entget (entlast))))"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (cdr (assoc 11 (entget (entlast))))\n"
                                                                           "(13.0 4.0 0.0)\n")),
                  velmc.report());
    CHECK(transcript().contains(
        QStringLiteral("Command: LINE\nSpecify first point: 3,4\nSpecify next point or [Undo]: 13,4\n")));
}

namespace {
bool screenHasWindow(qint64 pid, const QString& name)
{
    return screenWindowNames(pid).split(QLatin1Char('\n')).contains(name);
}

// Waits until one of the process's visible windows has the name and holds
// the keyboard (focused as above); whether that happened in time.
bool screenFocusWindow(qint64 pid, const QString& name)
{
    return !screenFocus([&] {
               QString windows;
               screenXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(pid)},
                             &windows);
               for (const QString& candidate : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                   QString title;
                   if (screenXdotool({QStringLiteral("getwindowname"), candidate}, &title) && title.trimmed() == name)
                       return candidate.trimmed();
               }
               return QString();
           }).isEmpty();
}

// Types the text and Enter into the named window of the process, once it
// has the keyboard, until `done` holds: a window that has just taken the
// keyboard may lose the first keys on a busy machine, so while it is still
// shown and `done` does not hold, its field is selected whole and typed
// again. Whether `done` held in time.
bool screenTypeInto(qint64 pid, const QString& name, const QString& text, const std::function<bool()>& done)
{
    const auto shown = [&] { return screenWindowNames(pid).split(QLatin1Char('\n')).contains(name); };
    bool first = true;
    return WaitFor(
        [&] {
            if (done())
                return true;
            if (!first && !shown())
                return WaitFor(done, 5000, 100);
            if (!screenFocusWindow(pid, name))
                return done();
            if (!first)
                screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
            first = false;
            screenType(text);
            return WaitFor(done, 5000, 100);
        },
        kLimitMs, 0);
}

// Presses the key until `done` holds (a window that has just taken the
// keyboard may not take the first press yet); whether it held in time.
bool screenPressUntil(const QString& key, const std::function<bool()>& done)
{
    return WaitFor(
        [&] {
            screenXdotool({QStringLiteral("key"), key});
            return WaitFor(done, 2000, 50);
        },
        kLimitMs, 0);
}
} // namespace

namespace {
// Pixels that differ between the two screens within the area.
int screenDifference(const QImage& a, const QImage& b, const QRect& area)
{
    const QRect common = area & a.rect() & b.rect();
    int n = 0;
    for (int y = common.top(); y <= common.bottom(); ++y)
        for (int x = common.left(); x <= common.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Picks an entry of the quick access bar's workspace combo box, as a person
// does: a click on the box, one on the entry's text in the list under it.
bool screenPickWorkspace(const QRect& combo, const QString& entry)
{
    if (!screenClick(combo.center()))
        return false;
    const QRect found = screenWaitForText(QRect(combo.left(), combo.bottom(), 400, 120), entry);
    return !found.isNull() && screenClick(found.center());
}

// The screen above the drawing view (the quick access bar, the tab row,
// the menu bar's strip, the ribbon's page) and beside it on the right (a
// docked palette), where the view is now.
struct ScreenFrame
{
    QImage screen;
    QRect view;
    QRect above() const { return QRect(0, 0, screen.width(), view.top()); }
    QRect beside() const
    {
        return QRect(view.right() + 1, view.top(), screen.width() - view.right() - 1, view.height());
    }
    int difference(const ScreenFrame& other) const
    {
        return view != other.view ? -1
                                  : screenDifference(screen, other.screen, above()) +
                                        screenDifference(screen, other.screen, beside());
    }
};

ScreenFrame screenFrame()
{
    ScreenFrame frame;
    frame.screen = screenShot();
    QRgb background = 0;
    frame.view = screenViewArea(frame.screen, background);
    return frame;
}

// Waits until the frame shows the same twice in a row; the last look.
ScreenFrame screenSteadyFrame()
{
    ScreenFrame last = screenFrame();
    ScreenFrame now;
    WaitFor(
        [&] {
            now = screenFrame();
            const bool same = now.view.width() > 200 && now.difference(last) == 0;
            last = now;
            return same;
        },
        kLimitMs, 400);
    return now;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "bus: calls that nobody answers get no box, and each caller hears the reason: a start "
                              "with damaged customization files goes on; a client's LoadArx of an untrusted add-in "
                              "and its Open of a damaged drawing answer at once; CUILOAD of a damaged file, in a "
                              "script and typed under FILEDIA 0, says the reader's reason" *
                                  doctest::skip(kScreenNoBus) * doctest::description(kScreenNoBusReason))
{
    const QMap<QString, QString> registry{
        {QStringLiteral("KR_REGISTRY_MACHINE"), folders.path(QStringLiteral("machine.ini"))},
        {QStringLiteral("KR_REGISTRY_USER"), folders.path(QStringLiteral("user.ini"))}};
    {
        Velmc registration(folders, QStringLiteral("reg"), {QStringLiteral("/RegServerPerUser")}, registry);
        REQUIRE(registration.started());
        REQUIRE_MESSAGE(registration.finish() == 0, registration.report());
    }
    // A first start lays out the user's customization files; the second
    // one meets its workspace file and its main customization file damaged.
    start({}, registry);
    running().signal(SIGTERM);
    REQUIRE_MESSAGE(running().finish() == 0, running().report());
    const QDir data(folders.appData(QStringLiteral("a")));
    QStringList damagedAtStart;
    for (QDirIterator it(data.path(), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        const QString relative = data.relativeFilePath(file);
        if (relative.startsWith(QLatin1String("Workspace/")) ||
            (relative.startsWith(QLatin1String("UI/")) && relative.endsWith(QLatin1String("/application.xml"))))
            damagedAtStart << file;
    }
    REQUIRE(damagedAtStart.size() >= 2);
    for (const QString& file : damagedAtStart) {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("<?xml version=\"1.0\"?>\n<broken");
    }
    // The script lies in a trusted folder (an installation folder); the
    // customization files it and the command line load are damaged; the
    // sample add-in lies in a folder that is not trusted (SECURELOAD 1 asks
    // a person); the drawing's reader stops at a value that is no number.
    const QString trusted = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(trusted));
    const QString scripted = folders.path(QStringLiteral("scripted.xml"));
    const QString typed = folders.path(QStringLiteral("typed.xml"));
    for (const QString& file : {scripted, typed}) {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?>\n<ui><group name=\"K\"><broken\n");
    }
    const QString script = trusted + QStringLiteral("/cuiload.scr");
    {
        QFile out(script);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("CUILOAD\n%1\n").arg(scripted).toUtf8());
    }
    const QString damaged = writeDrawing(QStringLiteral("damaged.dxf"), QByteArray("0\nLINE\n8\n0\n10\nabc\n"));
    const QString untrusted = folders.path(QStringLiteral("downloads/KrSampleAddin.so"));
    REQUIRE(QDir().mkpath(QFileInfo(untrusted).absolutePath()));
    REQUIRE(QFile::copy(QStringLiteral(KR_SAMPLE_ADDIN), untrusted));
    enableCommandChannel();
    QMap<QString, QString> environment = registry;
    environment.insert(QStringLiteral("PROGRAMFILES"), trusted);

    // The start: its drawing opens, and the main window comes up and takes
    // the keyboard (no box held it back).
    Velmc& velmc = start({writeDrawing(QStringLiteral("empty.dxf"), QByteArray())}, environment);
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("automation objects offered on the session bus")), velmc.report());
    const QString dest = QStringLiteral("org.velm.velmc.Instance.P%1").arg(velmc.pid());
    // A box: a window of the program's name that is no part of the main
    // window (the main window's own parts carry its name too).
    const auto boxes = [&] {
        QString windows;
        screenXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(velmc.pid())},
                      &windows);
        QStringList found;
        const QRegularExpression width(QStringLiteral("WIDTH=(\\d+)"));
        for (const QString& window : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString name, geometry;
            screenXdotool({QStringLiteral("getwindowname"), window}, &name);
            screenXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &geometry);
            if (name.trimmed().startsWith(QLatin1String("Velm CAD")) && width.match(geometry).captured(1).toInt() < 1000)
                found << window.trimmed();
        }
        return found;
    };
    const QString exception = QString::number(int(0x80020009)); // DISP_E_EXCEPTION
    QStringList client;
    const auto clientLine = [&](const QString& word) {
        for (const QString& l : client)
            if (l.startsWith(word + QLatin1Char(' ')))
                return l.mid(word.size() + 1).trimmed();
        return QString();
    };
    const auto log = [&] { return velmc.log(); };
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };

    const struct Row
    {
        const char* door;
        std::function<void()> act;
        std::function<void()> check; // the reason the caller got
    } rows[] = {
        {"the start's damaged workspace and main customization files", [] {},
         [&] {
             // The system log (and standard error) have the reader's reason;
             // each file read is kept aside (the customization file of one
             // language is read).
             CHECK(log().contains(QStringLiteral("Alert during the start-up: ")));
             QStringList read;
             for (const QString& file : damagedAtStart)
                 if (QFileInfo::exists(file + QStringLiteral(".error")))
                     read << QFileInfo(file).fileName();
             CHECK(read.count(QStringLiteral("application.xml")) == 1);
             CHECK(read.size() == damagedAtStart.size() - damagedAtStart.filter(QStringLiteral("/UI/")).size() + 1);
             for (const QString& file : damagedAtStart)
                 if (QFileInfo::exists(file + QStringLiteral(".error")))
                     CHECK_MESSAGE(log().contains(QStringLiteral("while loading %1").arg(file)), file.toStdString());
         }},
        {"a client's LoadArx of an untrusted add-in and Open of a damaged drawing",
         [&] {
             client = screenBusClient({QStringLiteral("asks"), dest, damaged, untrusted});
         },
         [&] {
             INFO("client:\n" << client.join(QLatin1Char('\n')).toStdString());
             const QString opened = clientLine(QStringLiteral("OPENED"));
             CHECK(opened.startsWith(exception + QStringLiteral(" Cannot open drawing ") + damaged + QLatin1Char('.')));
             CHECK(client.join(QLatin1Char('\n')).contains(
                 QStringLiteral("the value \"abc\" of group code 10 is not a real number")));
             CHECK(log().contains(QStringLiteral("Alert during an automation call: Error: Cannot open drawing ") + damaged));
             // A number is refused as a number before anything is asked.
             CHECK(clientLine(QStringLiteral("NUMBER"))
                       .startsWith(QString::number(int(0x80020005)) + QStringLiteral(" argument 1 ")));
             // The question stays where a person typed the load: the client
             // hears why the file is not loaded.
             const QString loaded = clientLine(QStringLiteral("LOADED"));
             CHECK(loaded.startsWith(exception + QStringLiteral(" Cannot load ") + untrusted +
                                     QStringLiteral(": its folder ")));
             CHECK(loaded.contains(QStringLiteral("never during an automation call")));
             CHECK(log().contains(QStringLiteral("Add-in not loaded: %1: its folder").arg(untrusted)));
         }},
        {"CUILOAD in a script",
         [&] { REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("LOADSCRIPT;%1;").arg(script))); },
         [&] {
             const QString said = QStringLiteral("Unable to load the customization file \"%1\": Xml error: ").arg(scripted);
             CHECK_MESSAGE(WaitFor([&] { return transcript().contains(said); }), transcript().toStdString());
             CHECK(log().contains(said));
             CHECK(transcript().contains(QStringLiteral("while loading %1").arg(scripted)));
         }},
        {"CUILOAD typed under FILEDIA 0",
         [&] {
             REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;CUILOAD;%1;").arg(typed)));
         },
         [&] {
             const QString said = QStringLiteral("Unable to load the customization file \"%1\": Xml error: ").arg(typed);
             CHECK_MESSAGE(WaitFor([&] { return transcript().contains(said); }), transcript().toStdString());
             CHECK(log().contains(said));
         }},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.door));
        row.act();
        row.check();
        // No box waits for a click.
        CHECK_MESSAGE(boxes().isEmpty(), screenWindowNames(velmc.pid()).toStdString());
    }
    screenShot().save(folders.path(QStringLiteral("unattended.png")));
}

TEST_CASE_FIXTURE(ScreenCase, "ribbon states: a workspace saved with the Properties palette open and the menu bar "
                              "shown has both again when the combo box switches away and back, and its quick access "
                              "bar, menu bar and palette look as they did" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("saved.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const int width = shown.screen.width();
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("PROPERTIES"));
    enter(QStringLiteral("MENUBAR"));
    enter(QStringLiteral("1"));
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    // The palette docked right of the drawing narrows the view.
    const auto paletteShown = [](bool shown) {
        return WaitFor([&] { return (screenFrame().beside().width() > 100) == shown; }, kLimitMs, 300);
    };
    REQUIRE(paletteShown(true));

    // The combo box's last entry saves the workspace under the name asked.
    const QRect topRow(0, 0, width * 2 / 3, 30);
    const QRect combo = screenWaitForText(topRow, QStringLiteral("Drafting and Annotation"));
    REQUIRE_FALSE(combo.isNull());
    REQUIRE(screenPickWorkspace(combo, QStringLiteral("Save current workspace...")));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), QStringLiteral("Save workspace")), velmc.report());
    screenTypeInto(velmc.pid(), QStringLiteral("Save workspace"), QStringLiteral("Mine"), [&] {
        return !screenWindowNames(velmc.pid()).split(QLatin1Char('\n')).contains(QStringLiteral("Save workspace"));
    });
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("WSCURRENT"), "Mine") == "Mine");

    // Saved: the palette right of the drawing; the menu bar in its strip,
    // under the tab row and above the page's buttons; the quick access
    // bar's customize button with its text.
    REQUIRE(screenMoveTo(shown.area.center()));
    const ScreenFrame saved = screenSteadyFrame();
    REQUIRE(saved.view.width() > 600);
    CHECK(saved.beside().width() > 100);
    const QRect leftColumn(0, 0, 140, saved.view.top());
    const QRect menuFile = screenFindText(saved.screen, leftColumn, QStringLiteral("File"));
    REQUIRE_FALSE(menuFile.isNull());
    CHECK_FALSE(
        screenFindText(saved.screen, QRect(0, 30, 140, menuFile.top() - 30), QStringLiteral("Home")).isNull());
    CHECK_FALSE(screenFindText(saved.screen, QRect(0, menuFile.bottom(), 140, saved.view.top() - menuFile.bottom()),
                               QStringLiteral("New"))
                    .isNull());
    CHECK_FALSE(screenFindText(saved.screen, topRow, QStringLiteral("Customize Quick Access Toolbar")).isNull());

    // Away: the other workspace has neither.
    REQUIRE(screenPickWorkspace(combo, QStringLiteral("Drafting and Annotation")));
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("WSCURRENT"), "Drafting and Annotation") ==
            "Drafting and Annotation");
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "0") == "0");
    CHECK(paletteShown(false));

    // Back: the palette, the menu bar and the quick access bar as saved.
    REQUIRE(screenPickWorkspace(combo, QStringLiteral("Mine")));
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("WSCURRENT"), "Mine") == "Mine");
    CHECK(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    CHECK(paletteShown(true));
    REQUIRE(screenMoveTo(shown.area.center()));
    ScreenFrame back;
    WaitFor(
        [&] {
            back = screenFrame();
            return back.difference(saved) == 0;
        },
        kLimitMs, 400);
    const auto place = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    INFO("the view was at " << place(saved.view) << ", now at " << place(back.view));
    CHECK(back.difference(saved) == 0);
    CHECK_FALSE(screenFindText(back.screen, topRow, QStringLiteral("Customize Quick Access Toolbar")).isNull());
}

TEST_CASE_FIXTURE(ScreenCase, "APPLOAD's dialog loads the add-in chosen in its file dialog, whose command then "
                              "prints; its Unload takes the command away again" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("addin.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());
    const QString dialog = QStringLiteral("Load/Unload Applications");
    const QString sample = QStringLiteral(KR_SAMPLE_ADDIN);

    // FILEDIA is 1: the dialog; its Load... opens the file dialog, where the
    // add-in's name is typed.
    const auto shown = [&velmc](const QString& window) { return screenHasWindow(velmc.pid(), window); };
    screenType(QStringLiteral("APPLOAD"));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), dialog), screenWindowNames(velmc.pid()).toStdString());
    REQUIRE(screenPressUntil(QStringLiteral("alt+l"), [&] { return shown(QStringLiteral("Load Application")); }));
    REQUIRE(screenFocusWindow(velmc.pid(), QStringLiteral("Load Application")));
    CHECK_MESSAGE(screenTypeInto(velmc.pid(), QStringLiteral("Load Application"), sample,
                                 [&] { return velmc.log().contains(QStringLiteral("Add-in loaded: ") + sample); }),
                  velmc.report());
    // The dialog stays until it is closed; its command then ends, the
    // message of the load in its history.
    CHECK(WaitFor([&] { return !shown(QStringLiteral("Load Application")); }));
    REQUIRE(screenFocusWindow(velmc.pid(), dialog));
    CHECK(screenPressUntil(QStringLiteral("Escape"), [&] { return !shown(dialog); }));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, sample + QStringLiteral(" loaded.")), velmc.report());

    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    enter(QStringLiteral("KRSAMPLEKRX"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Hello from the sample add-in")),
                  velmc.report());

    // Unload takes the entry chosen in the list (the last one loaded).
    screenType(QStringLiteral("APPLOAD"));
    REQUIRE(screenFocusWindow(velmc.pid(), dialog));
    CHECK(screenPressUntil(QStringLiteral("alt+u"),
                           [&] { return velmc.log().contains(QStringLiteral("Add-in unloaded: ") + sample); }));
    CHECK(screenPressUntil(QStringLiteral("Escape"), [&] { return !shown(dialog); }));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, sample + QStringLiteral(" unloaded.")), velmc.report());
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    enter(QStringLiteral("KRSAMPLEKRX"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Unrecognized command KRSAMPLEKRX")),
                  velmc.report());
}

// The selection's contextual tabs and the properties palette, in one start
// of the program: the drawing (made by ezdxf) holds a green line on
// "Walls", a magenta rotated dimension (text height 3.75), a blue hatch
// (pattern scale 1.75) and a cyan text (height 7.25).
namespace {
const bool kScreenNoEzdxf = QStringLiteral(KR_EZDXF_PYTHON).isEmpty();

// Whether a pixel is of one of the drawing's pure colours (the view's
// background is black).
bool screenIsGreen(QRgb p) { return qGreen(p) > 200 && qRed(p) < 90 && qBlue(p) < 90; }
bool screenIsMagenta(QRgb p) { return qRed(p) > 200 && qBlue(p) > 200 && qGreen(p) < 90; }
bool screenIsBlue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 90 && qGreen(p) < 90; }
bool screenIsCyan(QRgb p) { return qGreen(p) > 200 && qBlue(p) > 200 && qRed(p) < 90; }

int screenCount(const QImage& image, bool (*is)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += is(image.pixel(x, y));
    return n;
}

// A pixel of the colour in the middle of the colour's pixels (the one
// nearest to their mean), or a null point.
QPoint screenPixelOf(const QImage& image, bool (*is)(QRgb))
{
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixel(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0)
        return QPoint();
    const QPoint mean(int(sx / n), int(sy / n));
    QPoint best;
    qint64 bestDistance = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixel(x, y))) {
                const qint64 d = qint64(x - mean.x()) * (x - mean.x()) + qint64(y - mean.y()) * (y - mean.y());
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = QPoint(x, y);
                }
            }
    return best;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "contextual tabs: a selected line, rotated dimension, hatch and text each show the tab of "
                              "their kind; a control there changes the object as one undo step; the properties "
                              "palette moves the line to another layer" *
                                  doctest::skip(kScreenNoX || kScreenNoEzdxf) *
                                  doctest::description("no X display, or no python3-ezdxf for the drawing"))
{
    const QString plan = folders.path(QStringLiteral("parts.dxf"));
    QString made;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_SCREEN_PROPERTIES_SCRIPT), {QStringLiteral("make"), plan}, &made) == 0,
                    made.toStdString());
    enableCommandChannel();
    Velmc& velmc = start({plan});
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;"));
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const ScreenLook&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const ScreenLook shown = waitFor([](const ScreenLook& l) {
        return l.area.width() > 400 && screenCount(l.view, screenIsGreen) > 50 && screenCount(l.view, screenIsCyan) > 5;
    });
    REQUIRE_MESSAGE(screenCount(shown.view, screenIsGreen) > 50, velmc.report());

    // The tab row: the row of the Home tab's title above the drawing, from
    // the Home tab on (the help button sits at its far end).
    const QRect above(0, 0, shown.screen.width(), shown.area.top());
    const QRect home = screenWaitForText(above, QStringLiteral("Home"));
    REQUIRE_FALSE(home.isNull());
    const QRect tabRow(home.right() + 2, home.top() - 6, shown.screen.width() / 2, home.height() + 12);
    const QRect page(0, tabRow.bottom(), shown.screen.width(), shown.area.top() - tabRow.bottom());

    // Clicks the object of the colour in the drawing view and waits until
    // its tab's title shows in the tab row and the text of its control on
    // the page; the control's place.
    const auto select = [&](bool (*is)(QRgb), const QString& title, const QString& control) {
        const ScreenLook now = waitFor([is](const ScreenLook& l) { return screenCount(l.view, is) > 5; });
        const QPoint at = screenPixelOf(now.view, is);
        REQUIRE_FALSE(at.isNull());
        REQUIRE(screenClick(now.area.topLeft() + at));
        CHECK_FALSE_MESSAGE(screenWaitForText(tabRow, title).isNull(), title.toStdString());
        const QRect found = screenWaitForText(page, control);
        REQUIRE_MESSAGE(!found.isNull(), control.toStdString());
        return found;
    };
    // Escape gives the selection up: the tab goes and the Home page shows
    // its buttons again.
    const auto release = [&](const QString& title) {
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        CHECK(screenWaitForText(tabRow, title, false).isNull());
        CHECK_FALSE(screenWaitForText(page, QStringLiteral("Zoom Extents")).isNull());
    };
    // Types the value into the field and finishes it with Return.
    const auto typeInto = [&](const QRect& field, const QString& value) {
        REQUIRE(screenClick(field.center()));
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        screenType(value);
    };
    // Saves the drawing under a new name and reads it back with ezdxf.
    int saves = 0;
    const auto saved = [&]() {
        const QString copy = folders.path(QStringLiteral("saved%1.dxf").arg(++saves));
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("SAVEAS;F;2000;\"%1\"").arg(copy));
        REQUIRE_MESSAGE(WaitFor([&] { return QFileInfo(copy).size() > 0; }), velmc.report());
        QString shownInFile;
        REQUIRE(RunEzdxf(QStringLiteral(KR_SCREEN_PROPERTIES_SCRIPT), {QStringLiteral("show"), copy}, &shownInFile) ==
                0);
        return shownInFile.trimmed();
    };
    const auto undo = [&] { SendCommand(folders, QStringLiteral("a"), QStringLiteral("_UNDO;1;")); };
    const QString start = QStringLiteral("line 3 Walls; dimtxt 3.75; hatch 1.75; text 7.25");

    // The line: its colour list shows Green; Red from the list colours it.
    const QRect colour = select(screenIsGreen, QStringLiteral("Line"), QStringLiteral("Green"));
    REQUIRE(screenClick(colour.center()));
    const QRect red = screenWaitForText(QRect(colour.left() - 40, colour.bottom(), 260, 300), QStringLiteral("Red"));
    REQUIRE_FALSE(red.isNull());
    REQUIRE(screenClick(red.center()));
    const ScreenLook coloured = waitFor([](const ScreenLook& l) { return screenCount(l.view, screenIsRed) > 50; });
    CHECK(screenCount(coloured.view, screenIsGreen) < 10);
    release(QStringLiteral("Line"));
    CHECK(saved() == QStringLiteral("line 1 Walls; dimtxt 3.75; hatch 1.75; text 7.25"));
    undo();
    waitFor([](const ScreenLook& l) { return screenCount(l.view, screenIsGreen) > 50; });
    CHECK(saved() == start);

    // The rotated dimension: its text height 5 (the dimension shows the
    // block it was drawn with; the saved override is what changes).
    const QRect height = select(screenIsMagenta, QStringLiteral("Rotated Dimension"), QStringLiteral("3.75"));
    typeInto(height, QStringLiteral("5"));
    release(QStringLiteral("Rotated Dimension"));
    CHECK(saved() == QStringLiteral("line 3 Walls; dimtxt 5; hatch 1.75; text 7.25"));
    undo();
    CHECK(saved() == start);

    // The hatch: its pattern scale 2 (fewer, wider spaced lines).
    const int blue = screenCount(waitFor([](const ScreenLook& l) { return l.area.isValid(); }).view, screenIsBlue);
    const QRect scale = select(screenIsBlue, QStringLiteral("Hatch"), QStringLiteral("1.75"));
    typeInto(scale, QStringLiteral("2"));
    release(QStringLiteral("Hatch"));
    CHECK(saved() == QStringLiteral("line 3 Walls; dimtxt 3.75; hatch 2; text 7.25"));
    CHECK(screenCount(waitFor([blue](const ScreenLook& l) { return screenCount(l.view, screenIsBlue) < blue; }).view,
                      screenIsBlue) < blue);
    undo();
    CHECK(saved() == start);

    // The text: its height 3.5 (the smaller text shows).
    const int cyan = screenCount(waitFor([](const ScreenLook& l) { return l.area.isValid(); }).view, screenIsCyan);
    const QRect textHeight = select(screenIsCyan, QStringLiteral("Text"), QStringLiteral("7.25"));
    typeInto(textHeight, QStringLiteral("3.5"));
    release(QStringLiteral("Text"));
    CHECK(saved() == QStringLiteral("line 3 Walls; dimtxt 3.75; hatch 1.75; text 3.5"));
    CHECK(screenCount(waitFor([cyan](const ScreenLook& l) { return screenCount(l.view, screenIsCyan) < cyan / 2; }).view,
                      screenIsCyan) < cyan / 2);
    undo();
    CHECK(saved() == start);

    // The properties palette (View, Palettes of the menu bar) shows the
    // selected line's layer; Doors there moves the line.
    const QRect topRow(0, 0, shown.screen.width() * 2 / 3, 30);
    const QRect showMenuBar = screenWaitForText(topRow, QStringLiteral("Show Menu Bar"));
    REQUIRE_FALSE(showMenuBar.isNull());
    REQUIRE(screenClick(showMenuBar.center()));
    const QRect view = screenWaitForText(QRect(0, 0, shown.screen.width() / 2, 100), QStringLiteral("View"));
    REQUIRE_FALSE(view.isNull());
    REQUIRE(screenClick(view.center()));
    const QRect palettes =
        screenWaitForText(QRect(view.left() - 10, view.bottom(), 300, 400), QStringLiteral("Palettes"));
    REQUIRE_FALSE(palettes.isNull());
    REQUIRE(screenClick(palettes.center()));
    const QRect properties =
        screenWaitForText(QRect(palettes.left(), palettes.top() - 40, 500, 400), QStringLiteral("Properties"));
    REQUIRE_FALSE(properties.isNull());
    REQUIRE(screenClick(properties.center()));
    // The view narrowed beside the docked palette.
    const ScreenLook docked = waitFor([](const ScreenLook& l) {
        return l.area.right() < l.screen.width() - 100 && screenCount(l.view, screenIsGreen) > 20;
    });
    const QRect palette(docked.area.right(), docked.area.top(), docked.screen.width() - docked.area.right(),
                        docked.area.height());
    REQUIRE_MESSAGE(palette.width() > 100, velmc.report());
    const QPoint onLine = screenPixelOf(docked.view, screenIsGreen);
    REQUIRE(screenClick(docked.area.topLeft() + onLine));
    const QRect walls = screenWaitForText(palette, QStringLiteral("Walls"));
    REQUIRE_FALSE(walls.isNull());
    REQUIRE(screenClick(walls.center()));
    const QRect doors = screenWaitForText(QRect(walls.left() - 40, walls.top() - 200, 300, 500), QStringLiteral("Doors"));
    REQUIRE_FALSE(doors.isNull());
    REQUIRE(screenClick(doors.center()));
    CHECK_FALSE(screenWaitForText(palette, QStringLiteral("Doors")).isNull());
    CHECK(saved() == QStringLiteral("line 3 Doors; dimtxt 3.75; hatch 1.75; text 7.25"));
}

TEST_CASE_FIXTURE(ScreenCase, "contextual tabs: a value typed into the transparency field of the selection's tab "
                              "is written to every selected object, the tab stays, and an out-of-range value is "
                              "undone" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("transparency.dxf"), kRedLine + kGreenCircle);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const ScreenLook&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    const ScreenLook shown = waitFor([](const ScreenLook& l) { return !l.area.isNull(); });
    REQUIRE_MESSAGE(!shown.area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("(sssetfirst nil (ssget \"_X\"))"));

    // The Properties panel of the selection's tab: its transparency field
    // ends the panel's last row, right above and beyond the panel's title.
    const QRect above(0, 0, shown.screen.width(), shown.area.top());
    const QRect title = screenWaitForText(above, QStringLiteral("Properties"));
    REQUIRE_MESSAGE(!title.isNull(), velmc.report());
    const QPoint field(title.center().x() + 138, title.top() - 19);
    const auto typeInto = [&](const QString& value) {
        REQUIRE(screenClick(field));
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        screenType(value);
    };
    // Both objects: 50 % is alpha 127 with the method by alpha.
    const QString ask = QStringLiteral("(mapcar '(lambda (e) (cdr (assoc 440 (entget e)))) "
                                       "(list (entlast) (ssname (ssget \"_X\") 0)))");
    typeInto(QStringLiteral("50"));
    REQUIRE(screenClickCommandLine());
    enter(ask);
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("(33554559 33554559)\n")), velmc.report());
    // The tab is still there; 91 lies outside 0-90 and changes nothing.
    CHECK_FALSE(screenWaitForText(above, QStringLiteral("Properties")).isNull());
    typeInto(QStringLiteral("91"));
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("(setq n (length (list 1)))"));
    enter(ask);
    const QString transcript = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    CHECK(transcript.count(QStringLiteral("(33554559 33554559)\n")) == 2);
    CHECK_FALSE(velmc.crashed());
}

TEST_CASE_FIXTURE(ScreenCase, "the C interface's selections on screen: a line picked while (ssget) waits shows "
                              "highlighted until the selection ends; (nentsel) names the line inside a block "
                              "reference with the reference that holds it" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A red line, and a reference of a block that holds a green line.
    const QString plan = folders.path(QStringLiteral("nested.dxf"));
    {
        QFile file(plan);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPART\n70\n0\n10\n0\n20\n0\n30\n0\n3\nPART\n"
                   "0\nLINE\n8\n0\n62\n3\n10\n0\n20\n0\n30\n0\n11\n0\n21\n40\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                   "0\nSECTION\n2\nENTITIES\n" +
                   kRedLine + "0\nINSERT\n8\n0\n2\nPART\n10\n70\n20\n-50\n30\n0\n0\nENDSEC\n0\nEOF\n");
    }
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const auto waitFor = [&](const std::function<bool(const ScreenLook&)>& done) {
        return screenWaitFor(plan, expected, done);
    };
    REQUIRE_MESSAGE(!waitFor([](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const ScreenLook shown = waitFor([](const ScreenLook& l) { return l.match.matches(); });
    REQUIRE(shown.match.matches());
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);

    // A point of each line as the bitmap device draws it: the red one a
    // fifth along, the green one half way up.
    const auto pointOf = [&](const std::function<bool(QRgb)>& colour, bool alongX) {
        QRect box;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (colour(expected.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
        if (box.isNull())
            return QPoint();
        const int at = alongX ? box.left() + box.width() / 5 : box.top() + box.height() / 2;
        for (int other = 0; other < (alongX ? expected.height() : expected.width()); ++other) {
            const QPoint p = alongX ? QPoint(at, other) : QPoint(other, at);
            if (colour(expected.pixel(p)))
                return p;
        }
        return QPoint();
    };
    const QPoint onRed =
        pointOf([](QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; }, true);
    const QPoint onGreen =
        pointOf([](QRgb p) { return qGreen(p) > 200 && qRed(p) < 90 && qBlue(p) < 90; }, false);
    REQUIRE_FALSE(onRed.isNull());
    REQUIRE_FALSE(onGreen.isNull());
    const auto click = [&](const QPoint& at) {
        const QPoint screen = shown.area.topLeft() + at;
        REQUIRE(screenXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screen.x()),
                               QString::number(screen.y()), QStringLiteral("click"), QStringLiteral("1")}));
    };
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    // A typed LISP expression runs at its own Enter (which answers no
    // prompt that it shows).
    const auto lisp = [&](const QString& text) {
        REQUIRE(screenXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}));
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        CHECK_MESSAGE(WaitFor([&] { return transcript().contains(text); }, 20000, 50), transcript().toStdString());
    };

    // While the selection waits for more, the picked line is drawn
    // highlighted (dashed: less red ink); Enter ends the selection and the
    // line is drawn plain again.
    lisp(QStringLiteral("(setq ss (ssget))"));
    click(onRed);
    const ScreenLook picked = waitFor([red](const ScreenLook& l) { return screenRedInk(l.view) < red * 0.85; });
    CAPTURE(red);
    CHECK(screenRedInk(picked.view) < red * 0.85);
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(shown.area.center().x()),
                           QString::number(shown.area.bottom() + 60)}));
    REQUIRE(screenClickCommandLine());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const ScreenLook ended = waitFor([red](const ScreenLook& l) { return screenRedInk(l.view) >= red * 0.97; });
    CHECK(screenRedInk(ended.view) >= red * 0.97);
    lisp(QStringLiteral("(princ (strcat \"KRPICKED \" (itoa (sslength ss)) \"\\n\"))"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("KRPICKED 1")), transcript().toStdString());

    // The nested pick names the green line of the block, its reference as
    // the one container, and the reference's insertion point as the origin
    // of its transform.
    lisp(QStringLiteral("(setq r (nentsel))"));
    click(onGreen);
    REQUIRE(screenClickCommandLine());
    // (Its value ends with a line feed: the transcript holds whole lines.)
    lisp(QStringLiteral("(progn (prin1 (list 'KRNESTED (cdr (assoc 0 (entget (car r)))) (cdr (assoc 62 (entget "
                        "(car r)))) (cdr (assoc 0 (entget (car (last r))))) (mapcar 'fix (last (caddr r))))) "
                        "(princ \"\\n\"))"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile,
                                           QStringLiteral("(KRNESTED \"LINE\" 3 \"INSERT\" (70 -50 0))")),
                  transcript().toStdString());
}

TEST_CASE_FIXTURE(ScreenCase, "a box typed at the command line is drawn by its edges: at the extents the view shows "
                              "its outline, 10 wide and 4 deep, and nothing inside it" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    enableCommandChannel();
    Velmc& velmc = start({writeDrawing(QStringLiteral("empty.dxf"), QByteArray())});
    REQUIRE(screenClickCommandLine());
    for (const char* typed : {"BOX", "0,0", "10,4", "3", "ZOOM", "E"})
        enter(QString::fromLatin1(typed));
    // Seen from above the box is its top and bottom outline: two long rows
    // of ink, the second as far from the first as the depth to the width.
    QImage view;
    QRgb background = 0;
    ScreenInkRow first, second;
    const bool shown = WaitFor(
        [&] {
            const QImage screen = screenShot();
            const QRect area = screenViewArea(screen, background);
            if (area.width() < 200 || area.height() < 200)
                return false;
            view = screen.copy(area);
            first = screenInkRow(view, background);
            if (first.count < 200)
                return false;
            second = ScreenInkRow();
            for (int y = 0; y < view.height(); ++y) {
                if (std::abs(y - first.y) < 10)
                    continue;
                ScreenInkRow row{y, -1, -1, 0};
                for (int x = first.left; x <= first.right; ++x)
                    row.count += view.pixel(x, y) != background;
                if (row.count > second.count)
                    second = row;
            }
            return second.count > first.count * 0.8;
        },
        kLimitMs, 200);
    CAPTURE(first.count);
    CAPTURE(second.count);
    REQUIRE_MESSAGE(shown, velmc.report());
    const int width = first.right - first.left, depth = std::abs(second.y - first.y);
    CHECK(double(depth) / width == doctest::Approx(0.4).epsilon(0.05));
    const QRect inside(first.left + width / 4, std::min(first.y, second.y) + depth / 4, width / 2, depth / 2);
    CHECK(screenInkIn(view, background, inside) == 0);
}

TEST_CASE_FIXTURE(ScreenCase, "in the drawing view a double-click on a line opens the properties palette on it; one "
                              "on a text asks for its new text, which the saved drawing then holds" *
                                  doctest::skip(kScreenNoX || kScreenNoEzdxf) *
                                  doctest::description("no X display, or no python3-ezdxf for the drawing"))
{
    // A red line and, above it, a large green text.
    QString plan;
    QImage expected;
    const ScreenLook shown =
        startAtExtents(QStringLiteral("double.dxf"),
                       "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
                       "0\nTEXT\n8\n0\n62\n3\n10\n10\n20\n20\n30\n0\n40\n20\n1\nHello\n",
                       plan, expected);
    Velmc& velmc = running();
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;"));
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    const auto doubleClick = [&](const QPoint& p) {
        REQUIRE(screenXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                               QString::number(p.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                               QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
                               QStringLiteral("1")}));
    };

    // The line: the palette opens beside the drawing and names the line,
    // which stays picked.
    const QPoint onLine = screenInkFifthAlong(expected, screenIsRed);
    REQUIRE_FALSE(onLine.isNull());
    doubleClick(shown.area.topLeft() + onLine);
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("_PROPERTIES")), velmc.report());
    // The view narrowed beside the palette, at its full height again.
    const ScreenLook beside = screenWaitFor(plan, expected, [&](const ScreenLook& l) {
        return l.area.width() > 200 && l.area.right() < shown.area.right() - 100 &&
               l.area.height() >= shown.area.height() - 8;
    });
    REQUIRE_MESSAGE(beside.area.right() < shown.area.right() - 100, velmc.report());
    // The palette's column beside the view: it reaches up past the view's
    // top (the drawing tabs above the view are the view's width only).
    const int paletteTop = std::max(0, beside.area.top() - 120);
    const QRect palette(beside.area.right() + 1, paletteTop, beside.screen.width() - beside.area.right() - 1,
                        beside.area.bottom() + 1 - paletteTop);
    const QRect count = screenWaitForText(palette, QStringLiteral("1 object selected"));
    REQUIRE_FALSE(count.isNull());
    CHECK_FALSE(
        screenWaitForText(QRect(count.left() - 10, count.bottom(), palette.right() - count.left(), 60),
                          QStringLiteral("Line"))
            .isNull());
    // Escape lets it go: the palette tells.
    REQUIRE(screenClickCommandLine());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    CHECK_FALSE(screenWaitForText(palette, QStringLiteral("No selection")).isNull());

    // The text, in the narrower view at the extents again: its editor asks
    // for the new text with the old one offered.
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const ScreenLook narrower = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.match.matches(); });
    REQUIRE_MESSAGE(narrower.match.matches(), velmc.report());
    const QPoint onText = screenInkFifthAlong(expected, screenIsGreen);
    REQUIRE_FALSE(onText.isNull());
    doubleClick(narrower.area.topLeft() + onText);
    // (The prompt's line joins the transcript once it is answered.)
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: _TEXTEDIT\n")),
                    transcript().right(600).toStdString());
    screenType(QStringLiteral("Goodbye"));
    REQUIRE_MESSAGE(
        velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new text <Hello>: Goodbye\n")),
        transcript().right(600).toStdString());

    // Saved, the drawing holds the new text.
    const QString copy = folders.path(QStringLiteral("edited.dxf"));
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("SAVEAS;F;2000;\"%1\"").arg(copy));
    REQUIRE_MESSAGE(WaitFor([&] { return QFileInfo(copy).size() > 0; }), velmc.report());
    QString texts;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("texts"), copy}, &texts) == 0);
    CHECK(texts.trimmed() == QStringLiteral("TEXT Goodbye"));
}

TEST_CASE_FIXTURE(ScreenCase, "command line: a new text typed key by key at TEXTEDIT's prompt keeps its blanks, a "
                              "first one too, and Return ends it; a typed LINE point still ends at a blank; as the "
                              "saved drawing holds them" *
                                  doctest::skip(kScreenNoX || kScreenNoEzdxf) *
                                  doctest::description("no X display, or no python3-ezdxf for the drawing"))
{
    const QString plan = writeDrawing(QStringLiteral("blanks.dxf"),
                                      "0\nTEXT\n8\n0\n62\n3\n10\n10\n20\n20\n30\n0\n40\n20\n1\nHello\n");
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;"));
    REQUIRE(screenClickCommandLine());
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    enter(QStringLiteral("TEXTEDIT"));
    enter(QStringLiteral("L"));
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // (The text prompt's line joins the transcript once it is answered.)
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("1 found, 1 total\nSelect an annotation "
                                                                             "object:\n")),
                    transcript().right(600).toStdString());
    // Each blank is a key of its own, the first on an empty line.
    screenType(QStringLiteral(" Good bye World"));
    REQUIRE_MESSAGE(
        velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Good bye World\n")),
        transcript().right(600).toStdString());
    screenType(QStringLiteral("LINE 0,0 10,0 "));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Specify next point or [Undo]: 10,0")),
                    transcript().right(600).toStdString());
    CHECK_FALSE(transcript().contains(QStringLiteral("Unrecognized command")));

    const QString copy = folders.path(QStringLiteral("typed blanks.dxf"));
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("SAVEAS;F;2000;\"%1\"").arg(copy));
    REQUIRE_MESSAGE(WaitFor([&] { return QFileInfo(copy).size() > 0; }), velmc.report());
    QString texts;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("texts"), copy}, &texts) == 0);
    CHECK(texts.split(QLatin1Char('\n')).value(0) == QStringLiteral("TEXT  Good bye World"));
    QString shapes;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("geometry"), copy}, &shapes) == 0);
    CHECK(shapes.trimmed() == QStringLiteral("TEXT; LINE 0,0 10,0"));
}

TEST_CASE_FIXTURE(ScreenCase, "resting the pointer on a drawing tab shows the preview of its layouts: the model's "
                              "picture shows the line just drawn, corner to corner, on its background" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("thumb.dxf"), QByteArray());
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenClickCommandLine());
    // A square's diagonal: at the layout's extents it runs from the
    // picture's bottom-left corner to its top-right one.
    for (const char* typed : {"LINE", "0,0", "10,10", ""})
        enter(QString::fromLatin1(typed));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Specify next point or [Undo]: 10,10")),
                    velmc.report());

    // The drawing's tab lies above its window.
    const QRect tabs(0, std::max(0, shown.area.top() - 80), shown.screen.width() / 2, 80);
    const QRect tab = screenWaitForText(tabs, QStringLiteral("thumb.dxf"));
    REQUIRE_MESSAGE(!tab.isNull(), velmc.report());
    REQUIRE(screenMoveTo(tab.center() + QPoint(0, 1)));
    REQUIRE(screenMoveTo(tab.center()));

    // The popup (its own dark grey) below the tab; in it the model's
    // picture, a margin in from the tile's corner: 140 pixels square.
    const QRgb popupGrey = qRgb(36, 36, 36);
    const auto ink = [](QRgb p, QRgb background) {
        return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                   std::abs(qBlue(p) - qBlue(background)) >
               90;
    };
    QRect popup;
    QImage picture;
    int onLine = 0, offLine = 0;
    WaitFor(
        [&] {
            const QImage screen = screenShot();
            popup = QRect();
            const QRect inside = QRect(tab.center().x() - 400, tab.bottom(), 800, 260).intersected(screen.rect());
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    if (screen.pixel(x, y) == popupGrey)
                        popup |= QRect(x, y, 1, 1);
            if (popup.width() < 150 || popup.height() < 150)
                return false;
            picture = screen.copy(QRect(popup.topLeft() + QPoint(20, 20), QSize(140, 140)));
            // The picture's background at its top-left corner, far from
            // the line; ink along the anti-diagonal, none in the corner's
            // half away from it.
            const QRgb background = picture.pixel(4, 4);
            onLine = offLine = 0;
            for (int y = 10; y < 130; y += 10) {
                bool found = false;
                for (int x = 135 - y; x <= 143 - y; ++x)
                    found = found || ink(picture.pixel(x, y), background);
                onLine += found;
            }
            for (int y = 4; y < 100; ++y)
                for (int x = 4; x + y < 110; ++x)
                    offLine += ink(picture.pixel(x, y), background);
            return onLine >= 11 && offLine == 0;
        },
        kLimitMs, 300);
    INFO("popup " << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height());
    if (!picture.isNull() && (onLine < 11 || offLine != 0))
        picture.save(folders.path(QStringLiteral("picture.png")));
    REQUIRE(popup.width() >= 150);
    CHECK(onLine >= 11);
    CHECK(offLine == 0);
}

TEST_CASE_FIXTURE(ScreenCase, "the Manage tab's Record toggle: a click starts the action recorder and shows the "
                              "button down; a line is drawn; a second click stops it, the macro is named and its "
                              "file is in ACTPATH" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("record.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;"));
    // The macro folder as ACTPATH shows it (Enter keeps it).
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("ACTPATH;;KRRECORDMARK"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command KRRECORDMARK")), velmc.report());
    const QRegularExpressionMatch actpath =
        QRegularExpression(QStringLiteral("Enter new value for ACTPATH <([^>]*)>"))
            .match(folders.sessionFile(QStringLiteral("a"), kTranscriptFile));
    REQUIRE(actpath.hasMatch());
    const QString actions = actpath.captured(1);
    REQUIRE_FALSE(actions.isEmpty());
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const QRect above(0, 0, shown.screen.width(), shown.area.top());

    // ACTRECORDERSTATE as (getvar) shows it, typed at the command line
    // (LISP is never recorded): waits until it shows the value once more.
    const QString getvar = QStringLiteral("(getvar \"ACTRECORDERSTATE\")");
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    const auto state = [&](const char* value) {
        const QString shownValue = getvar + QLatin1Char('\n') + QLatin1String(value) + QLatin1Char('\n');
        const int before = transcript().count(shownValue);
        REQUIRE(screenClickCommandLine());
        enter(getvar);
        return WaitFor([&] { return transcript().count(shownValue) > before; }, kLimitMs, 100);
    };
    CHECK(state("0"));

    // The Manage tab in the tab row, its Record toggle on its page.
    const QRect home = screenWaitForText(above, QStringLiteral("Home"));
    REQUIRE_FALSE(home.isNull());
    const QRect tabRow(home.right() + 2, home.top() - 6, shown.screen.width() / 2, home.height() + 12);
    const QRect page(0, tabRow.bottom(), shown.screen.width(), shown.area.top() - tabRow.bottom());
    const QRect manage = screenWaitForText(tabRow, QStringLiteral("Manage"));
    REQUIRE_MESSAGE(!manage.isNull(), velmc.report());
    REQUIRE(screenClick(manage.center()));
    // Record is the large button left of Insert Message (the panel's title
    // below, "Action Recorder", holds the word too).
    const QRect message = screenWaitForText(page, QStringLiteral("Insert Message"));
    REQUIRE_MESSAGE(!message.isNull(), velmc.report());
    const QRect record = screenWaitForText(
        QRect(page.left(), page.top(), message.left() - page.left(), message.bottom() + 24 - page.top()),
        QStringLiteral("Record"));
    REQUIRE_MESSAGE(!record.isNull(), velmc.report());
    // The large button: its icon above its label.
    const QRect button = QRect(record.left() - 8, page.top() + 2, record.width() + 16, record.bottom() - page.top())
                             .intersected(page);
    // The button's pixels with the pointer away from it (hovering lights it).
    const QPoint away = shown.area.center();
    const auto look = [&] {
        REQUIRE(screenMoveTo(away));
        return screenShot().copy(button);
    };
    // How many of the button's pixels differ from the picture (a pressed
    // button's face is a few shades lighter, and framed).
    const auto changed = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height() && y < b.height(); ++y)
            for (int x = 0; x < a.width() && x < b.width(); ++x)
                n += screenColourDistance(a.pixel(x, y), b.pixel(x, y)) > 8;
        return n;
    };
    const QImage up = look();
    const auto waitForLook = [&](const std::function<bool(const QImage&)>& done) {
        QImage now;
        WaitFor(
            [&] {
                now = look();
                return done(now);
            },
            kLimitMs, 200);
        return now;
    };

    // Down: the recorder records, and the button shows it.
    REQUIRE(screenClick(record.center()));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Recording actions.")),
                  transcript().right(600).toStdString());
    const int area = button.width() * button.height();
    const QImage down = waitForLook([&](const QImage& now) { return changed(up, now) > area / 3; });
    CHECK(changed(up, down) > area / 3);
    CHECK(state("1"));

    REQUIRE(screenClickCommandLine());
    for (const QString& text : {QStringLiteral("LINE"), QStringLiteral("0,0"), QStringLiteral("10,0")})
        enter(text);
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Specify next point or [Undo]:\n")),
                    transcript().right(600).toStdString());

    // Up again: ACTSTOP asks for the macro's name on the command line.
    REQUIRE(screenClick(record.center()));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: _ACTSTOP\n")),
                    transcript().right(600).toStdString());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("Clicked"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Action macro \"Clicked\" is saved")),
                  transcript().right(600).toStdString());
    CHECK(state("0"));
    const QImage again = waitForLook([&](const QImage& now) { return changed(up, now) < area / 50; });
    CHECK(changed(up, again) < area / 50);
    const QString file = QDir(actions).filePath(QStringLiteral("Clicked.am"));
    REQUIRE(QFileInfo::exists(file));
    QFile written(file);
    REQUIRE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    CHECK(xml.contains("name=\"LINE\""));
    // The button's own commands are no part of the macro.
    CHECK_FALSE(xml.contains("\"ACTRECORD\""));
    CHECK_FALSE(xml.contains("\"ACTSTOP\""));
}

namespace {
// An icon of the program's folder of button icons, drawn at the size as a
// button draws it (the file scaled to a square of that edge): its fully
// opaque pixels, which no button face shows through, the darkest first.
struct ScreenIcon
{
    int size = 0;
    std::vector<std::pair<QPoint, QRgb>> pixels;
};

ScreenIcon screenIcon(const QString& name, bool dark, int size)
{
    const QString file = QStringLiteral(KR_BUTTON_ICONS "/%1/buttons/%2.svg")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), name);
    QSvgRenderer renderer(file);
    REQUIRE_MESSAGE(renderer.isValid(), file.toStdString());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    ScreenIcon icon;
    icon.size = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                icon.pixels.emplace_back(QPoint(x, y), image.pixel(x, y));
    std::stable_sort(icon.pixels.begin(), icon.pixels.end(),
                     [](const auto& a, const auto& b) { return qGray(a.second) < qGray(b.second); });
    return icon;
}

// The boxes within the area where the screen shows the icon: at most one
// in fifty of its opaque pixels is off (by more than 40 in a channel). The
// icons of one family share their frame and differ in a few strokes inside,
// which is more than that.
std::vector<QRect> screenFindIcon(const QImage& screen, const QRect& wanted, const ScreenIcon& icon)
{
    std::vector<QRect> found;
    const QRect area = wanted & screen.rect();
    const int allowed = int(icon.pixels.size()) / 50;
    for (int y = area.top(); y + icon.size <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + icon.size <= area.right() + 1; ++x) {
            int off = 0;
            for (const auto& pixel : icon.pixels) {
                const QRgb shown = screen.pixel(x + pixel.first.x(), y + pixel.first.y());
                const QRgb drawn = pixel.second;
                if (std::abs(qRed(shown) - qRed(drawn)) > 40 || std::abs(qGreen(shown) - qGreen(drawn)) > 40 ||
                    std::abs(qBlue(shown) - qBlue(drawn)) > 40)
                    if (++off > allowed)
                        break;
            }
            if (off <= allowed)
                found.emplace_back(x, y, icon.size, icon.size);
        }
    return found;
}

// Moves the pointer to `at` (when given), then runs the xdotool action
// ("mousedown" holds the left button, "mouseup" lets it go; none: only the
// move); false when xdotool failed.
bool screenMouse(const char* action, const QPoint& at = QPoint(-1, -1))
{
    if (at.x() >= 0 && !screenXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}))
        return false;
    return action == nullptr || screenXdotool({QLatin1String(action), QStringLiteral("1")});
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "flyout button: held, the Standard toolbar's zoom flyout pops up its commands at the "
                              "toolbar's icon size; released on Zoom Previous the earlier view shows and the button "
                              "shows that command; held and released on the button itself, it runs that command; the "
                              "toolbar hidden and shown again, the button still shows it" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // Three views one after another: the drawing at its extents, the
    // line's start (red ink only), an empty place. Zoom Previous goes back
    // one view at a time.
    QString plan;
    QImage expected;
    startAtExtents(QStringLiteral("flyout.dxf"), kRedLine + kGreenCircle, plan, expected);
    Velmc& velmc = running();
    const auto waitForView = [&](const std::function<bool(const ScreenLook&)>& done) {
        return done(screenWaitFor(plan, expected, done));
    };
    const auto atExtents = [](const ScreenLook& l) { return l.match.matches(); };
    const auto atLineStart = [](const ScreenLook& l) {
        return !l.match.matches() && screenRedInk(l.view) > 20 && l.match.ink > 100;
    };
    const auto atEmptyPlace = [](const ScreenLook& l) { return l.match.ink > 100 && screenRedInk(l.view) == 0; };
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("ZOOM;C;0,0;10;"));
    REQUIRE_MESSAGE(waitForView(atLineStart), velmc.report());
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("ZOOM;C;500,500;10;"));
    REQUIRE_MESSAGE(waitForView(atEmptyPlace), velmc.report());

    // The Standard toolbar, hidden and shown again, comes into sight with
    // its zoom flyout, which shows Zoom Extents: the one place that shows
    // that icon and did not before (the ribbon may show it too), at the size
    // of the toolbar's icons.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("-TOOLBAR;Standard;Hide;"));
    const QImage before = screenSteadyFrame().screen;
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("-TOOLBAR;Standard;Show;"));
    struct Found
    {
        QRect box;
        bool dark = false;
        int count = 0;
    } flyout;
    const int sizes[] = {16, 20, 24, 32};
    WaitFor(
        [&] {
            const QImage now = screenShot();
            flyout = Found();
            for (const bool dark : {false, true})
                for (const int size : sizes) {
                    const ScreenIcon extents = screenIcon(QStringLiteral("zoom_extents"), dark, size);
                    for (const QRect& box : screenFindIcon(now, now.rect(), extents))
                        if (screenFindIcon(before, box, extents).empty()) {
                            flyout.box = box;
                            flyout.dark = dark;
                            ++flyout.count;
                        }
                }
            return flyout.count == 1;
        },
        kLimitMs, 300);
    REQUIRE_MESSAGE(flyout.count == 1, velmc.report());
    const int size = flyout.box.width();
    const QRect button = flyout.box.adjusted(-4, -4, 4, 4);
    // Its lower right corner carries the flyout's mark: ink where the icon
    // itself leaves the button's face showing (the face as beside the icon).
    {
        const QImage now = screenShot();
        const ScreenIcon extents = screenIcon(QStringLiteral("zoom_extents"), flyout.dark, size);
        std::set<std::pair<int, int>> opaque;
        for (const auto& pixel : extents.pixels)
            opaque.insert({flyout.box.left() + pixel.first.x(), flyout.box.top() + pixel.first.y()});
        const QRgb face = now.pixel(flyout.box.left() - 2, flyout.box.top() + 2);
        int mark = 0;
        for (int y = flyout.box.bottom() - 5; y <= flyout.box.bottom() + 2; ++y)
            for (int x = flyout.box.right() - 5; x <= flyout.box.right() + 2; ++x)
                mark += !opaque.count({x, y}) && std::abs(qGray(now.pixel(x, y)) - qGray(face)) > 60;
        CHECK(mark >= 12);
    }
    // The style's own toolbar icons are 24 pixels: the toolbar's differ, so
    // the popup's size tells which one it took.
    REQUIRE(size != 24);
    const ScreenIcon previous = screenIcon(QStringLiteral("zoom_previous"), flyout.dark, size);
    const ScreenIcon previousAtStyle = screenIcon(QStringLiteral("zoom_previous"), flyout.dark, 24);
    // The popup opens below the button (the toolbar is at the top), its
    // entries one under the other.
    const QRect popup(button.left() - 8, button.bottom(), 8 * size, 8 * size);
    // Waits until the popup shows Zoom Previous at the toolbar's size, or
    // (shown false) no longer does; its box, null when not shown.
    const auto waitForPopup = [&](bool shown) {
        QRect box;
        WaitFor(
            [&] {
                const std::vector<QRect> found = screenFindIcon(screenShot(), popup, previous);
                box = found.empty() ? QRect() : found.front();
                return box.isNull() != shown;
            },
            kLimitMs, 200);
        return box;
    };

    // Pressed and held: the popup opens with the toolbar's icon size, not
    // the style's.
    REQUIRE(screenMouse("mousedown", button.center()));
    const QRect entry = waitForPopup(true);
    REQUIRE_FALSE_MESSAGE(entry.isNull(), velmc.report());
    CHECK(screenFindIcon(screenShot(), popup, previousAtStyle).empty());

    // Released on Zoom Previous: the popup closes, the view before shows
    // and the button shows Zoom Previous.
    REQUIRE(screenMouse(nullptr, entry.center()));
    REQUIRE(screenMouse("mouseup"));
    CHECK(waitForPopup(false).isNull());
    // (The pointer leaves the view, where it draws cross-hairs.)
    REQUIRE(screenMouse(nullptr, button.center()));
    CHECK(waitForView(atLineStart));
    CHECK(WaitFor([&] { return !screenFindIcon(screenShot(), button, previous).empty(); }, kLimitMs, 200));

    // Pressed and held again until the popup opens, then released on the
    // button itself: the popup closes and the button's command runs.
    REQUIRE(screenMouse("mousedown", button.center()));
    REQUIRE_FALSE(waitForPopup(true).isNull());
    REQUIRE(screenMouse("mouseup"));
    CHECK(waitForPopup(false).isNull());
    CHECK(waitForView(atExtents));
    CHECK(WaitFor([&] { return !screenFindIcon(screenShot(), button, previous).empty(); }, kLimitMs, 200));

    // Hidden and shown again, the toolbar is made anew: its button still
    // shows the command picked last.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("-TOOLBAR;Standard;Hide;"));
    REQUIRE(WaitFor([&] { return screenFindIcon(screenShot(), button, previous).empty(); }, kLimitMs, 200));
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("-TOOLBAR;Standard;Show;"));
    CHECK_MESSAGE(WaitFor([&] { return !screenFindIcon(screenShot(), button, previous).empty(); }, kLimitMs, 200),
                  velmc.report());
}

TEST_CASE_FIXTURE(ScreenCase, "tool matrix: docked on the right with its title strip, the small view shows each "
                              "group button of the Standard row whole beside the strip" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    QString plan;
    QImage expected;
    startAtExtents(QStringLiteral("matrix.dxf"), kRedLine, plan, expected);
    Velmc& velmc = running();
    const QImage before = screenSteadyFrame().screen;
    // The matrix docked right, with the Standard toolbar as its row.
    enter(QStringLiteral("(kr-tool-matrix-dock 2)"));
    enter(QStringLiteral("(kr-add-toolbar-to-matrix \"Standard\" 0)"));
    const int sizes[] = {16, 20, 24, 32};
    // Where an icon of the Standard toolbar shows, at one of the toolbar
    // sizes, in the area (the right half of the screen until the matrix is
    // found, then the matrix and what lies right of it); empty when nowhere.
    QRect area(screenShot().width() / 2, 0, screenShot().width() / 2, screenShot().height());
    const auto findIcon = [&](const QImage& now, const QString& name) {
        for (const bool dark : {false, true})
            for (const int size : sizes) {
                const std::vector<QRect> found = screenFindIcon(now, area, screenIcon(name, dark, size));
                if (!found.empty())
                    return found.front();
            }
        return QRect();
    };
    // The large view lists every button of the row: Open beside New.
    QRect open;
    REQUIRE_MESSAGE(WaitFor([&] { return !(open = findIcon(screenShot(), QStringLiteral("open"))).isNull(); },
                            kLimitMs, 300),
                    velmc.report());
    // (The ribbon shows some of these icons too, above and left of it.)
    area = QRect(open.left() - 8, open.top() - 40, area.right() - open.left() + 9, area.height());

    // Below the rows the matrix is empty down to the line above its toggle
    // button, which spans the matrix at the dock's foot.
    const QImage shown = screenSteadyFrame().screen;
    const int x = open.center().x();
    const QRgb empty = shown.pixel(x, open.bottom() + 60);
    int line = open.bottom() + 60;
    while (line < shown.height() - 1 && std::abs(qGray(shown.pixel(x, line)) - qGray(empty)) < 8)
        ++line;
    REQUIRE(line < shown.height() - 40);
    REQUIRE(screenMouse("click", QPoint(x, line + 9)));

    // The small view: New's group stands for Open and Save, so Open leaves
    // the screen; Undo's group button and Pan show their icons whole, not
    // cut by the title strip beside them.
    CHECK_MESSAGE(WaitFor([&] { return findIcon(screenShot(), QStringLiteral("open")).isNull(); }, kLimitMs, 300),
                  velmc.report());
    const QImage small = screenSteadyFrame().screen;
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP"))
        small.save(QStringLiteral("/tmp/matrix_small.png"));
    CHECK_FALSE(findIcon(small, QStringLiteral("new")).isNull());
    CHECK_FALSE(findIcon(small, QStringLiteral("undo")).isNull());
    CHECK_FALSE(findIcon(small, QStringLiteral("pan")).isNull());
}

TEST_CASE_FIXTURE(ScreenCase, "BEDIT shows the Block Editor tab once on the ribbon's tab row; BCLOSE takes it away" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // Block "B" (a red line from 0,0 to 10,0) inserted at 0,0.
    const QString path = folders.path(QStringLiteral("block.dxf"));
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n3\nB\n"
               "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
               "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n");
    file.close();
    enableCommandChannel();
    Velmc& velmc = start({path});
    QImage expected;
    const ScreenLook shown = screenWaitFor(path, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());

    // The tab row under the quick access bar.
    const QRect tabRow(0, 30, shown.screen.width() * 2 / 3, 40);
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("BEDIT;B;"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("is open in the block editor")),
                    velmc.report());
    const QRect tab = screenWaitForText(tabRow, QStringLiteral("Block Editor"));
    REQUIRE_FALSE(tab.isNull());
    // Nothing of that name beside it.
    const QRect rest(tab.right() + 1, tabRow.top(), tabRow.right() - tab.right(), tabRow.height());
    CHECK(screenFindText(screenShot(), rest, QStringLiteral("Block Editor")).isNull());
    CHECK(screenFindText(screenShot(), QRect(0, tabRow.top(), tab.left(), tabRow.height()),
                         QStringLiteral("Block Editor"))
              .isNull());

    SendCommand(folders, QStringLiteral("a"), QStringLiteral("BCLOSE;"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("closed unchanged")), velmc.report());
    CHECK(screenWaitForText(tabRow, QStringLiteral("Block Editor"), false).isNull());
}

TEST_CASE_FIXTURE(ScreenCase, "HATCH shows the Hatch Creation tab on the ribbon's tab row while it waits for a point; "
                              "Escape ends it and takes the tab away" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("hatch.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const QRect above(0, 0, shown.screen.width(), shown.area.top());
    const QRect home = screenWaitForText(above, QStringLiteral("Home"));
    REQUIRE_FALSE(home.isNull());
    const QRect tabRow(0, home.top() - 6, shown.screen.width() * 2 / 3, home.height() + 12);
    CHECK(screenFindText(screenShot(), tabRow, QStringLiteral("Hatch Creation")).isNull());

    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("HATCH"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("HATCH")), velmc.report());
    // The command waits for a point (its prompt on the command line).
    CHECK_FALSE(screenWaitForText(tabRow, QStringLiteral("Hatch Creation")).isNull());

    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    CHECK(screenWaitForText(tabRow, QStringLiteral("Hatch Creation"), false).isNull());
    // The command is over: a variable typed now is asked for.
    enter(QStringLiteral("LTSCALE"));
    enter(QStringLiteral("2"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LTSCALE <1>: 2")),
                  velmc.report());
}

namespace {
// The plot cases compare their outputs with the drawing view through
// ezdxf's runner (which writes their drawing too) and render PDF files with
// pdftoppm.
const bool kScreenNoPictures = kScreenNoX || QStringLiteral(KR_EZDXF_PYTHON).isEmpty() || NoPdfRenderer();
const char* const kScreenNoPicturesReason =
    "no X display, or python3-ezdxf, python3-matplotlib or pdftoppm (poppler-utils) is missing";
const bool kScreenNoBusPictures = kScreenNoBus || kScreenNoPictures;

// The drawing of the plot cases (ezdxf_check.py plotsheet): red lines, an
// arc and a circle, a green dimension, and Layout1 with a viewport on them.
QString screenPlotSheet(const Folders& folders)
{
    const QString path = folders.path(QStringLiteral("sheet.dxf"));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("plotsheet"), path}, &output) == 0,
                    output.toStdString());
    return path;
}

const QStringList kScreenLayerColours{QStringLiteral("--colour"), QStringLiteral("255,0,0"), QStringLiteral("--colour"),
                                      QStringLiteral("0,255,0")};
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "plots: PLOT on the Model tab and on Layout1 into PDF files: each page holds what the "
                              "drawing view shows of its layout at its extents, in the layers' colours" *
                                  doctest::skip(kScreenNoPictures) * doctest::description(kScreenNoPicturesReason))
{
    const QString plan = screenPlotSheet(folders);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());
    // File names on the command line.
    enter(QStringLiteral("FILEDIA"));
    enter(QStringLiteral("0"));
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const ScreenLook model = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.match.matches(); });
    REQUIRE_MESSAGE(model.match.matches(), velmc.report());
    const QString modelView = folders.path(QStringLiteral("model view.png"));
    REQUIRE(model.view.save(modelView));

    // Plots the current layout into the file (Enter: no stamp).
    const auto plot = [&](const QString& file) {
        enter(QStringLiteral("PLOT"));
        enter(QStringLiteral("F"));
        // The file name's prompt ends in "»".
        screenType(file);
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("\u00bb %1\n").arg(file)),
                        velmc.report());
        enter(QStringLiteral("N"));
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral(" plotted to %1.").arg(file)),
                        velmc.report());
    };
    QString report;
    const QString modelPlot = folders.path(QStringLiteral("model.pdf"));
    plot(modelPlot);
    CHECK_MESSAGE(PictureMatches(modelPlot, modelView, kScreenLayerColours, &report), report.toStdString());

    // Layout1: its white sheet in the view, the drawing in its viewport.
    enter(QStringLiteral("CTAB"));
    enter(QStringLiteral("Layout1"));
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    QImage sheet, previous;
    const bool shown = WaitFor(
        [&] {
            previous = sheet;
            sheet = screenShot().copy(model.area);
            int white = 0, coloured = 0;
            for (int y = 0; y < sheet.height(); y += 2)
                for (int x = 0; x < sheet.width(); x += 2) {
                    const QRgb p = sheet.pixel(x, y);
                    white += p == qRgb(255, 255, 255);
                    coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60;
                }
            return white * 8 > sheet.width() * sheet.height() / 4 && coloured > 100 && sheet == previous;
        },
        kLimitMs, 300);
    REQUIRE_MESSAGE(shown, velmc.report());
    const QString sheetView = folders.path(QStringLiteral("sheet view.png"));
    REQUIRE(sheet.save(sheetView));
    const QString sheetPlot = folders.path(QStringLiteral("sheet.pdf"));
    plot(sheetPlot);
    // The sheet's ink: the coloured drawing (the view's black ground, the
    // sheet and its shadow are none).
    CHECK_MESSAGE(PictureMatches(sheetPlot, sheetView, QStringList{QStringLiteral("--coloured")} + kScreenLayerColours,
                                 &report),
                  report.toStdString());
}

TEST_CASE_FIXTURE(ScreenCase, "bus: the plot object's PlotToFile and Export to PNG, PDF, SVG, BMP and JPG hold what "
                              "the drawing view shows, in the layers' colours; a plot into a folder where no file can "
                              "be made fails with its reason" *
                                  doctest::skip(kScreenNoBusPictures) * doctest::description(kScreenNoPicturesReason))
{
    // The client finds the members by name: the program is registered for
    // the user, in the case's own registry.
    const QMap<QString, QString> registry{
        {QStringLiteral("KR_REGISTRY_MACHINE"), folders.path(QStringLiteral("machine.ini"))},
        {QStringLiteral("KR_REGISTRY_USER"), folders.path(QStringLiteral("user.ini"))}};
    {
        Velmc registration(folders, QStringLiteral("reg"), {QStringLiteral("/RegServerPerUser")}, registry);
        REQUIRE(registration.started());
        REQUIRE_MESSAGE(registration.finish() == 0, registration.report());
    }
    const QString plan = screenPlotSheet(folders);
    enableCommandChannel();
    Velmc& velmc = start({plan}, registry);
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("automation objects offered on the session bus")), velmc.report());
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const ScreenLook model = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.match.matches(); });
    REQUIRE_MESSAGE(model.match.matches(), velmc.report());
    const QString view = folders.path(QStringLiteral("view.png"));
    REQUIRE(model.view.save(view));

    const QString dest = QStringLiteral("org.velm.velmc.Instance.P%1").arg(velmc.pid());
    const QString out = folders.path(QStringLiteral("out"));
    REQUIRE(QDir().mkpath(out));
    const QStringList made = screenBusClient({QStringLiteral("pictures"), dest, out});
    INFO(made.join(QLatin1Char('\n')).toStdString());
    CHECK(made.contains(QStringLiteral("PLOTTED 0 True")));
    QString report;
    CHECK_MESSAGE(PictureMatches(out + QStringLiteral("/plotted.pdf"), view, kScreenLayerColours, &report),
                  report.toStdString());
    for (const char* kind : {"PNG", "PDF", "SVG", "BMP", "JPG"}) {
        const QString format = QString::fromLatin1(kind);
        CAPTURE(format.toStdString());
        CHECK(made.contains(QStringLiteral("EXPORTED %1 0").arg(format)));
        // The extension as the client gave it.
        const QString file = out + QStringLiteral("/exported.") + format;
        // A JPEG keeps its colours at half the resolution: a line one pixel
        // wide comes out darker than its colour; its ink is compared alone.
        CHECK_MESSAGE(PictureMatches(file, view, format == QLatin1String("JPG") ? QStringList() : kScreenLayerColours,
                                     &report),
                      report.toStdString());
    }
    // DISP_E_EXCEPTION, with the reason as the error's description.
    const QStringList refused = made.filter(QStringLiteral("REFUSED "));
    REQUIRE(refused.size() == 1);
    CHECK(refused[0].startsWith(QStringLiteral("REFUSED -2147352567 False /proc/plotted.pdf cannot be written: ")));
    CHECK(velmc.log().contains(QStringLiteral("Plot to /proc/plotted.pdf not made: ")));
}

TEST_CASE_FIXTURE(ScreenCase, "command line: the radius of CIRCLE picked in the drawing view is shown after its "
                              "prompt, as LINE's picked points are" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("radius.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("CIRCLE"));
    enter(QStringLiteral("0,0"));
    REQUIRE(screenClick(shown.area.center()));
    // The pick ends the radius prompt's line with the point it took.
    const QRegularExpression echoed(
        QStringLiteral("Specify radius of circle or \\[Diameter\\]: -?[0-9.]+, -?[0-9.]+, 0\\.0000\n"));
    CHECK_MESSAGE(WaitFor([&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(echoed); }),
                  folders.sessionFile(QStringLiteral("a"), kTranscriptFile).toStdString());
}

namespace {
// The docked command window as the screen shows it: its prompt line (the
// lowest line of text above the status bar) and how far to the right the
// text of the history pane above it reaches (-1 for no text), in the rows
// of three history lines above the prompt line. Each row's ink is what
// differs much from that row's commonest colour; the frames at the edges
// and the scroll bar at the right are left out.
struct ScreenDockedLines
{
    QRect prompt;
    int historyRight = -1;
};

ScreenDockedLines screenDockedLines(const QImage& screen)
{
    ScreenDockedLines found;
    const ScreenCommandLines lines = screenCommandLines(screen);
    if (lines.lines.isEmpty())
        return found;
    found.prompt = lines.lines.last();
    const int lineHeight = std::max(12, found.prompt.height());
    for (int y = std::max(0, found.prompt.top() - 3 * (lineHeight + 2)); y < found.prompt.top() - 2; ++y) {
        QHash<QRgb, int> counts;
        for (int x = 0; x < screen.width(); ++x)
            ++counts[screen.pixel(x, y)];
        QRgb common = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(common))
                common = it.key();
        for (int x = screen.width() - 40; x > std::max(found.historyRight, 3); --x)
            if (screenColourDistance(screen.pixel(x, y), common) > 150) {
                found.historyRight = x;
                break;
            }
    }
    return found;
}

// Looks at the docked command window until `done` holds for two looks in a
// row or the limit passes; the last look.
ScreenDockedLines screenWaitForDockedLines(const std::function<bool(const ScreenDockedLines&)>& done)
{
    ScreenDockedLines last;
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    do {
        QThread::msleep(200);
        const ScreenDockedLines look = screenDockedLines(screenShot());
        held = done(look) && done(last) && look.prompt == last.prompt;
        last = look;
    } while (!held && clock.elapsed() < kLimitMs);
    return last;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "with every drawing closed and FILEDIA 0, Show Menu Bar shows the menu bar, Ctrl+O "
                              "shows the open dialog, the File menu shows its entries by their names and its Exit "
                              "ends the program" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("again.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("FILEDIA"));
    enter(QStringLiteral("0"));
    // The command window's history and prompt line, under its title bar:
    // the pixels of its text, unlike its background.
    const QRect commandWindow(8, shown.area.bottom() + 56, shown.screen.width() / 2,
                              shown.screen.height() - shown.area.bottom() - 90);
    const auto textInk = [&] {
        const QImage part = screenShot().copy(commandWindow);
        QHash<QRgb, int> counts;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                ++counts[part.pixel(x, y)];
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        int ink = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                ink += screenColourDistance(part.pixel(x, y), background) > 120 ? 1 : 0;
        return ink;
    };
    REQUIRE(textInk() > 100);
    for (const char* typed : {"CLOSE"})
        enter(QString::fromLatin1(typed));
    REQUIRE(WaitFor([&] { return !screenWindowNames(velmc.pid()).contains(QLatin1String("again.dxf")); }, kLimitMs,
                    200));

    // The command window keeps nothing of the closed drawing's history: its
    // one line is the idle prompt, where commands that need no drawing are
    // typed.
    const ScreenDockedLines closed = screenWaitForDockedLines(
        [](const ScreenDockedLines& l) { return l.historyRight < 0 && !l.prompt.isNull(); });
    CHECK(closed.historyRight < 0);
    CHECK(closed.prompt.right() < 120);

    // The quick access bar's Show Menu Bar sets MENUBAR without a drawing
    // too: the menu bar comes with its File menu.
    const QRect showMenuBar =
        screenWaitForText(QRect(0, 0, shown.screen.width() * 2 / 3, 30), QStringLiteral("Show Menu Bar"));
    REQUIRE_MESSAGE(!showMenuBar.isNull(), velmc.report());
    REQUIRE(screenClick(showMenuBar.center()));
    const QRect file = screenWaitForText(QRect(0, 0, shown.screen.width() / 2, 100), QStringLiteral("File"));
    REQUIRE_MESSAGE(!file.isNull(), velmc.report());

    // No command line to ask on: Ctrl+O opens the file dialog, which opens
    // the drawing named in it.
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), QStringLiteral("Enter name of drawing to open")),
                    screenWindowNames(velmc.pid()).toStdString());
    REQUIRE_MESSAGE(screenTypeInto(velmc.pid(), QStringLiteral("Enter name of drawing to open"), plan,
                                   [&] { return velmc.log().count(QStringLiteral("Opened drawing \"")) >= 2; }),
                    ("the drawing named in the dialog was never opened\n" + velmc.report()));
    REQUIRE(WaitFor([&] { return screenWindowNames(velmc.pid()).contains(QLatin1String("again.dxf")); }, kLimitMs,
                    200));

    // Closed again: the menu bar's File menu lists New, Open and Exit by
    // their names, and Exit ends the program through its shut-down.
    REQUIRE(!screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("CLOSE"));
    REQUIRE(WaitFor([&] { return !screenWindowNames(velmc.pid()).contains(QLatin1String("again.dxf")); }, kLimitMs,
                    200));
    REQUIRE_FALSE(screenWaitForText(QRect(0, 0, shown.screen.width() / 2, 100), QStringLiteral("File")).isNull());
    REQUIRE(screenClick(file.center()));
    const QRect menu(file.left(), file.bottom(), 300, 160);
    CHECK_FALSE(screenWaitForText(menu, QStringLiteral("New")).isNull());
    CHECK_FALSE(screenWaitForText(menu, QStringLiteral("Open")).isNull());
    const QRect exit = screenWaitForText(menu, QStringLiteral("Exit"));
    REQUIRE_MESSAGE(!exit.isNull(), velmc.report());
    REQUIRE(screenClick(exit.center()));
    CHECK(velmc.finish() == 0);
    CHECK(velmc.log().contains(QStringLiteral("Exit Done")));
}

TEST_CASE_FIXTURE(ScreenCase, "alerts: a save that fails shows its warning box titled Save, which Return closes "
                              "with the drawing kept; CLOSE of a changed drawing asks Yes, No or Cancel: Escape "
                              "keeps the drawing open, No closes it without saving" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("alert.dxf"), kRedLine);
    QFile original(plan);
    REQUIRE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());
    const auto shown = [&](const QString& window) { return screenHasWindow(velmc.pid(), window); };
    const auto drawingOpen = [&] { return screenWindowNames(velmc.pid()).contains(QLatin1String("alert.dxf")); };

    // The save dialog takes a name in a folder that takes no files: the
    // alert (warning, one button) waits for the user.
    const QString saveDialog = QStringLiteral("Save drawing as");
    screenType(QStringLiteral("SAVEAS"));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), saveDialog), screenWindowNames(velmc.pid()).toStdString());
    REQUIRE_MESSAGE(screenTypeInto(velmc.pid(), saveDialog, QStringLiteral("/proc/alert.dxf"),
                                   [&] { return shown(QStringLiteral("Save")); }),
                    ("windows: " + screenWindowNames(velmc.pid()).toStdString() + "\n" + velmc.report()));
    REQUIRE(screenFocusWindow(velmc.pid(), QStringLiteral("Save")));
    CHECK(screenPressUntil(QStringLiteral("Return"), [&] { return !shown(QStringLiteral("Save")); }));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("The drawing was not saved to /proc/alert.dxf")),
                  velmc.report());
    CHECK(drawingOpen());

    // A change, then CLOSE: the question holds the drawing until it is
    // answered; Escape is Cancel.
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(screenClickCommandLine());
    for (const char* typed : {"LINE", "0,0", "5,5", ""})
        enter(QString::fromLatin1(typed));
    screenType(QStringLiteral("CLOSE"));
    QThread::msleep(800);
    CHECK(drawingOpen());
    screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    // The box is gone and the drawing stays open with its change.
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("(princ (strcat \"@@\" (itoa (getvar \"DBMOD\")) \"@@\"))"));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("@@")), velmc.report());
    CHECK_FALSE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("@@0@@"), 500));
    CHECK(drawingOpen());
    // No: closed, and the file keeps what it held.
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("CLOSE"));
    CHECK(screenPressUntil(QStringLiteral("alt+n"), [&] { return !drawingOpen(); }));
    QFile after(plan);
    REQUIRE(after.open(QIODevice::ReadOnly));
    CHECK(after.readAll() == before);
}

TEST_CASE_FIXTURE(ScreenCase, "file dialogs start where the last one of their kind chose: OPEN's in the folder of "
                              "the drawing opened last, LOADSCRIPT's in the folder of the script run last, SAVEAS's "
                              "of a new drawing in the folder of the last drawing saved; a bare name typed there "
                              "names a file of that folder" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plans = folders.path(QStringLiteral("plans"));
    const QString programs = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(plans));
    REQUIRE(QDir().mkpath(programs + QStringLiteral("/scripts")));
    const QString first = writeDrawing(QStringLiteral("plans/first.dxf"), kRedLine);
    const QString second = writeDrawing(QStringLiteral("plans/second.dxf"), kGreenCircle);
    const auto writeScript = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    writeScript(programs + QStringLiteral("/scripts/one.scr"), "USERI1\n7\n");
    writeScript(programs + QStringLiteral("/scripts/two.scr"), "USERI2\n5\n");
    const QString plan = writeDrawing(QStringLiteral("start.dxf"), kRedLine);
    enableCommandChannel();
    // The scripts' folder is a trusted one.
    Velmc& velmc = start({plan}, {{QStringLiteral("PROGRAMFILES"), programs}});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());
    const auto said = [&](const QString& text) { return velmc.waitForSessionFile(kTranscriptFile, text); };
    const auto opened = [&](const QString& path) {
        return velmc.log().contains(QStringLiteral("Opened drawing \"%1\"").arg(path));
    };
    // Back at the command line of the drawing that has just come.
    const auto backToCommandLine = [&](const QString& drawing) {
        REQUIRE(WaitFor([&] { return screenWindowNames(velmc.pid()).contains(drawing); }, kLimitMs, 200));
        REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
        REQUIRE(WaitFor([&] { return screenClickCommandLine(); }, kLimitMs, 200));
    };
    const QString openDialog = QStringLiteral("Enter name of drawing to open");
    const QString scriptDialog = QStringLiteral("Enter script file name");

    // OPEN: the drawing named in full in the dialog; its folder is
    // remembered.
    screenType(QStringLiteral("OPEN"));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), openDialog), screenWindowNames(velmc.pid()).toStdString());
    REQUIRE_MESSAGE(screenTypeInto(velmc.pid(), openDialog, first, [&] { return opened(first); }), velmc.report());
    backToCommandLine(QStringLiteral("first.dxf"));
    enter(QStringLiteral("(getvar \"LASTOPENFOLDER\")"));
    CHECK_MESSAGE(said(QStringLiteral("\"%1/\"").arg(plans)), velmc.report());
    // The next OPEN starts there: the bare name is the other drawing of it.
    screenType(QStringLiteral("OPEN"));
    REQUIRE(screenFocusWindow(velmc.pid(), openDialog));
    CHECK_MESSAGE(screenTypeInto(velmc.pid(), openDialog, QStringLiteral("second.dxf"), [&] { return opened(second); }),
                  velmc.report());
    backToCommandLine(QStringLiteral("second.dxf"));

    // LOADSCRIPT: the same with the scripts' folder.
    screenType(QStringLiteral("LOADSCRIPT"));
    REQUIRE(screenFocusWindow(velmc.pid(), scriptDialog));
    CHECK(screenTypeInto(velmc.pid(), scriptDialog, programs + QStringLiteral("/scripts/one.scr"),
                         [&] { return !screenWindowNames(velmc.pid()).split(QLatin1Char('\n')).contains(scriptDialog); }));
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(WaitFor([&] { return screenClickCommandLine(); }, kLimitMs, 200));
    enter(QStringLiteral("(list (getvar \"USERI1\") (getvar \"LASTSCRIPTFOLDER\"))"));
    CHECK_MESSAGE(said(QStringLiteral("(7 \"%1/scripts/\")").arg(programs)), velmc.report());
    screenType(QStringLiteral("LOADSCRIPT"));
    REQUIRE(screenFocusWindow(velmc.pid(), scriptDialog));
    CHECK(screenTypeInto(velmc.pid(), scriptDialog, QStringLiteral("two.scr"),
                         [&] { return !screenWindowNames(velmc.pid()).split(QLatin1Char('\n')).contains(scriptDialog); }));
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(WaitFor([&] { return screenClickCommandLine(); }, kLimitMs, 200));
    enter(QStringLiteral("(getvar \"USERI2\")"));
    CHECK_MESSAGE(said(QStringLiteral("\n5\n")), velmc.report());

    // SAVEAS of a new drawing: named in full into a folder of its own, then
    // a second new drawing saved under a bare name lands beside it.
    const QString saved = folders.path(QStringLiteral("saved"));
    REQUIRE(QDir().mkpath(saved));
    const QString saveDialog = QStringLiteral("Save drawing as");
    enter(QStringLiteral("NEW"));
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("SAVEAS"));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), saveDialog), screenWindowNames(velmc.pid()).toStdString());
    CHECK(screenTypeInto(velmc.pid(), saveDialog, saved + QStringLiteral("/one.dxf"),
                         [&] { return QFileInfo::exists(saved + QStringLiteral("/one.dxf")); }));
    backToCommandLine(QStringLiteral("one.dxf"));
    enter(QStringLiteral("(list (getvar \"LASTOPENFOLDER\") (getvar \"SAVENAME\"))"));
    CHECK_MESSAGE(said(QStringLiteral("(\"%1/\" \"%1/one.dxf\")").arg(saved)), velmc.report());
    enter(QStringLiteral("NEW"));
    REQUIRE(screenClickCommandLine());
    screenType(QStringLiteral("SAVEAS"));
    REQUIRE(screenFocusWindow(velmc.pid(), saveDialog));
    CHECK(screenTypeInto(velmc.pid(), saveDialog, QStringLiteral("two.dxf"),
                         [&] { return QFileInfo::exists(saved + QStringLiteral("/two.dxf")); }));
    CHECK_FALSE(QFileInfo::exists(folders.path(QStringLiteral("two.dxf"))));
}

namespace {
// Where a visible window of exactly that title lies on the screen (a
// floating toolbar or dock is a window of its own); null when none shows.
// xdotool's search takes the process or the title by default (a floating
// dock's window need not carry the process id); with both, the window must
// be the process's own and have the title.
enum class WindowMatch { ProcessOrTitle, ProcessAndTitle };
QRect screenWindowGeometry(qint64 pid, const QString& name, WindowMatch match = WindowMatch::ProcessOrTitle)
{
    QStringList search{QStringLiteral("search")};
    if (match == WindowMatch::ProcessAndTitle)
        search << QStringLiteral("--all");
    search << QStringLiteral("--onlyvisible") << QStringLiteral("--pid") << QString::number(pid)
           << QStringLiteral("--name") << QStringLiteral("^%1$").arg(name);
    QString windows;
    if (!screenXdotool(search, &windows))
        return QRect();
    for (const QString& window : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString shell;
        if (!screenXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &shell))
            continue;
        QHash<QString, int> values;
        for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }
    return QRect();
}

// The boxes where the screen shows the button icon (any toolbar size, either
// scheme) now and did not in `before`.
std::vector<QRect> screenNewIcons(const QImage& before, const QImage& now, const QString& name)
{
    std::vector<QRect> found;
    for (const bool dark : {false, true})
        for (const int size : {16, 20, 24, 32}) {
            const ScreenIcon icon = screenIcon(name, dark, size);
            for (const QRect& box : screenFindIcon(now, now.rect(), icon))
                if (screenFindIcon(before, box, icon).empty())
                    found.push_back(box);
        }
    return found;
}

// Drags with the left button from one point to the other in steps, as a hand
// does; false when xdotool failed.
bool screenDrag(const QPoint& from, const QPoint& to)
{
    if (!screenMouse("mousedown", from))
        return false;
    for (int step = 1; step <= 6; ++step) {
        QThread::msleep(60);
        if (!screenMouse(nullptr, from + (to - from) * step / 6))
            return false;
    }
    QThread::msleep(60);
    return screenMouse("mouseup");
}

// The command window docked at the screen's bottom: its band (the history
// above the prompt line) and its title bar above that; the top of the title
// bar is the edge a hand drags to make it higher. Null when none shows.
struct ScreenCommandWindow
{
    QRect band;
    int titleTop = -1;
};

ScreenCommandWindow screenCommandWindow()
{
    const QImage screen = screenShot();
    ScreenCommandWindow found;
    found.band = screenCommandLines(screen).area;
    if (found.band.isNull())
        return found;
    // Up from the band over the rows of the title bar's colour.
    int y = found.band.top() - 1;
    const QRgb title = screenRowColour(screen, y);
    while (y > 0 && screenRowColour(screen, y - 1) == title)
        --y;
    found.titleTop = title == 0 ? -1 : y;
    return found;
}
} // namespace

// A toolbar floated by a client lies where the call put it, on the screen
// and as its position reads back, also one that was docked before.
TEST_CASE_FIXTURE(ScreenCase, "bus: a docked toolbar floated by Dock with no side lies at 200,200 and one floated by "
                              "Float(150, 120) at 120,150, on the screen and as left and top read back" *
                                  doctest::skip(kScreenNoBus) * doctest::description(kScreenNoBusReason))
{
    const QMap<QString, QString> registry{
        {QStringLiteral("KR_REGISTRY_MACHINE"), folders.path(QStringLiteral("machine.ini"))},
        {QStringLiteral("KR_REGISTRY_USER"), folders.path(QStringLiteral("user.ini"))}};
    {
        Velmc registration(folders, QStringLiteral("reg"), {QStringLiteral("/RegServerPerUser")}, registry);
        REQUIRE(registration.started());
        REQUIRE_MESSAGE(registration.finish() == 0, registration.report());
    }
    Velmc& velmc = start({}, registry);
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("automation objects offered on the session bus")), velmc.report());
    REQUIRE(screenSteadyFrame().view.width() > 400);
    const QStringList floated =
        screenBusClient({QStringLiteral("float"), QStringLiteral("org.velm.velmc.Instance.P%1").arg(velmc.pid())});
    INFO(floated.join(QLatin1Char('\n')).toStdString());
    CHECK(floated.contains(QStringLiteral("DOCK 0 4 200 200")));
    CHECK(floated.contains(QStringLiteral("FLOAT 0 4 120 150")));
    for (const auto& [name, corner] : {std::pair{QStringLiteral("Docked"), QPoint(200, 200)},
                                       std::pair{QStringLiteral("Made"), QPoint(120, 150)}}) {
        QRect shown;
        WaitFor(
            [&] {
                shown = screenWindowGeometry(velmc.pid(), name, WindowMatch::ProcessAndTitle);
                return !shown.isNull();
            },
            kLimitMs, 300);
        INFO(name.toStdString() << " shows at " << shown.x() << "," << shown.y());
        CHECK(shown.topLeft() == corner);
    }
}

TEST_CASE_FIXTURE(ScreenCase, "layout at restart: after QUIT the next start shows the Zoom toolbar floating where it "
                              "was, the Properties palette open, the command window as high as it was and one menu "
                              "bar, which Hide Menu Bar hides" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("restart.dxf"), kRedLine);
    enableCommandChannel();
    start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, running().report());
    const int width = first.screen.width();
    const QRect topRow(0, 0, width * 2 / 3, 30);
    // The menu bar's strip lies between the tab row and the page's buttons.
    const QRect strip(0, 30, width / 2, 70);

    // Show Menu Bar: the menus in the strip.
    const QRect showMenuBar = screenWaitForText(topRow, QStringLiteral("Show Menu Bar"));
    REQUIRE_FALSE(showMenuBar.isNull());
    REQUIRE(screenClick(showMenuBar.center()));
    REQUIRE(screenWaitForVariable(folders, running(), QStringLiteral("MENUBAR"), "1") == "1");
    REQUIRE_FALSE(screenWaitForText(strip, QStringLiteral("Edit")).isNull());

    // The Zoom toolbar comes up docked; dragged by its handle (left of its
    // first button) into the drawing, it floats there.
    REQUIRE(screenMouse(nullptr, first.view.center()));
    const QImage before = screenSteadyFrame().screen;
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("-TOOLBAR;Zoom;Show;"));
    std::vector<QRect> extents;
    WaitFor([&] { return (extents = screenNewIcons(before, screenShot(), QStringLiteral("zoom_extents"))).size() == 1; },
            kLimitMs, 300);
    REQUIRE_MESSAGE(extents.size() == 1, running().report());
    const QPoint handle(extents.front().left() - 9, extents.front().center().y());
    REQUIRE(screenDrag(handle, first.view.center()));
    QRect floating;
    WaitFor([&] { return !(floating = screenWindowGeometry(running().pid(), QStringLiteral("Zoom"))).isNull(); },
            kLimitMs, 300);
    REQUIRE_MESSAGE(first.view.contains(floating.center()), running().report());

    // The Properties palette docks right of the drawing.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("PROPERTIES;"));
    REQUIRE(WaitFor([&] { return screenFrame().beside().width() > 100; }, kLimitMs, 300));

    // The command window, dragged at the separator above its title, grows.
    const ScreenCommandWindow commandWindow = screenCommandWindow();
    REQUIRE(commandWindow.titleTop > 0);
    REQUIRE(screenDrag(QPoint(width / 3, commandWindow.titleTop - 2), QPoint(width / 3, commandWindow.titleTop - 152)));
    int grownTop = -1;
    REQUIRE(WaitFor(
        [&] {
            grownTop = screenCommandWindow().band.top();
            return grownTop > 0 && grownTop < commandWindow.band.top() - 100;
        },
        kLimitMs, 300));

    // QUIT, and the program again.
    REQUIRE(screenMouse(nullptr, first.view.center() - QPoint(0, 100)));
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("QUIT;"));
    REQUIRE_MESSAGE(running().finish() == 0, running().report());
    start({plan});
    const ScreenFrame again = screenSteadyFrame();
    REQUIRE_MESSAGE(again.view.width() > 400, running().report());

    CHECK(WaitFor([&] { return screenFrame().beside().width() > 100; }, kLimitMs, 300));
    CHECK(WaitFor([&] { return screenWindowGeometry(running().pid(), QStringLiteral("Zoom")) == floating; }, kLimitMs,
                  300));
    INFO("the Zoom toolbar floats at " << screenWindowGeometry(running().pid(), QStringLiteral("Zoom")).x() << ","
                                       << screenWindowGeometry(running().pid(), QStringLiteral("Zoom")).y());
    CHECK(WaitFor([&] { return std::abs(screenCommandWindow().band.top() - grownTop) <= 2; }, kLimitMs, 300));
    INFO("the command window's band begins at " << screenCommandWindow().band.top() << ", not " << grownTop);
    // One menu bar, in the strip; none in the quick access row.
    CHECK_FALSE(screenWaitForText(strip, QStringLiteral("Edit")).isNull());
    CHECK(screenFindText(screenShot(), topRow, QStringLiteral("Edit")).isNull());

    const QRect hideMenuBar = screenWaitForText(topRow, QStringLiteral("Hide Menu Bar"));
    REQUIRE_FALSE(hideMenuBar.isNull());
    REQUIRE(screenClick(hideMenuBar.center()));
    CHECK(screenWaitForVariable(folders, running(), QStringLiteral("MENUBAR"), "0") == "0");
    CHECK(screenWaitForText(QRect(0, 0, width * 2 / 3, strip.bottom()), QStringLiteral("Edit"), false).isNull());
}

TEST_CASE_FIXTURE(ScreenCase, "layout at restart: a program ended by a close signal keeps the toolbars and the "
                              "palette it showed for the next start" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("signal.dxf"), kRedLine);
    enableCommandChannel();
    start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, running().report());
    REQUIRE(screenMouse(nullptr, first.view.center()));
    const QImage before = screenSteadyFrame().screen;
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("-TOOLBAR;Zoom;Show;PROPERTIES;"));
    std::vector<QRect> extents;
    WaitFor([&] { return (extents = screenNewIcons(before, screenShot(), QStringLiteral("zoom_extents"))).size() == 1; },
            kLimitMs, 300);
    REQUIRE_MESSAGE(extents.size() == 1, running().report());
    REQUIRE(WaitFor([&] { return screenFrame().beside().width() > 100; }, kLimitMs, 300));
    const QRect docked = extents.front();

    // SIGTERM (as a logout sends), and the program again.
    restart({plan});
    const ScreenFrame again = screenSteadyFrame();
    REQUIRE_MESSAGE(again.view.width() > 400, running().report());
    CHECK(WaitFor([&] { return screenFrame().beside().width() > 100; }, kLimitMs, 300));
    const ScreenIcon icon = screenIcon(QStringLiteral("zoom_extents"), false, docked.width());
    const ScreenIcon darkIcon = screenIcon(QStringLiteral("zoom_extents"), true, docked.width());
    CHECK(WaitFor(
        [&] {
            const QImage now = screenShot();
            return !screenFindIcon(now, docked, icon).empty() || !screenFindIcon(now, docked, darkIcon).empty();
        },
        kLimitMs, 300));
}

namespace {
// The pin of a palette's title strip around the column x: on the strip, under
// its close button, the second mark that stands out from the strip's colour.
QRect screenStripPin(const ScreenFrame& open, int stripX)
{
    const QRgb stripColour = open.screen.pixel(stripX, open.view.center().y());
    const auto plainStrip = [&](int y) {
        for (int x = stripX - 6; x <= stripX + 6; ++x)
            if (screenColourDistance(open.screen.pixel(x, y), stripColour) > 30)
                return false;
        return true;
    };
    int stripTop = open.view.top() - 60;
    while (stripTop < open.view.center().y() && !plainStrip(stripTop))
        ++stripTop;
    std::vector<QRect> marks;
    bool inMark = false;
    for (int y = stripTop; y < open.view.center().y(); ++y) {
        QRect ink;
        for (int x = stripX - 6; x <= stripX + 6; ++x)
            if (screenColourDistance(open.screen.pixel(x, y), stripColour) > 150)
                ink |= QRect(x, y, 1, 1);
        if (!ink.isNull() && !inMark)
            marks.push_back(ink);
        else if (!ink.isNull())
            marks.back() |= ink;
        inMark = !ink.isNull();
    }
    return marks.size() >= 2 ? marks.at(1) : QRect();
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "layout at restart: with the old or the new palettes an auto-hidden Properties palette "
                              "collapses to its strip when the pointer leaves it, and the next start brings it back "
                              "so, with the command window floating" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    bool oldPalettes = false;
    SUBCASE("old palettes") { oldPalettes = true; }
    SUBCASE("new palettes") { oldPalettes = false; }
    const QString plan = writeDrawing(QStringLiteral("palettes.dxf"), kRedLine);
    enableCommandChannel();
    start({plan});
    if (oldPalettes) {
        // The old palettes from the next start on.
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("DEBUGMODE2;67108864;"));
        REQUIRE(screenWaitForVariable(folders, running(), QStringLiteral("DEBUGMODE2"), "67108864") == "67108864");
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("QUIT;"));
        REQUIRE_MESSAGE(running().finish() == 0, running().report());
        start({plan});
    }
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, running().report());
    const int width = first.screen.width();

    SendCommand(folders, QStringLiteral("a"), QStringLiteral("PROPERTIES;"));
    REQUIRE(WaitFor([&] { return screenFrame().beside().width() > 100; }, kLimitMs, 300));
    const ScreenFrame open = screenSteadyFrame();
    // The pin of its title strip (the palette's right edge) switches
    // auto-hide on.
    const QRect pin = screenStripPin(open, width - 14);
    REQUIRE_MESSAGE(!pin.isNull(), running().report());
    REQUIRE(screenClick(pin.center()));
    // Away from it the palette collapses to its strip, and the drawing shows
    // (and is painted) where its content was.
    REQUIRE(screenMouse(nullptr, open.view.center()));
    ScreenFrame collapsed;
    CHECK(WaitFor([&] { return (collapsed = screenFrame()).view.right() > width - 60; }, kLimitMs, 300));

    // The command window, double-clicked on its title bar, floats.
    const ScreenCommandWindow commandWindow = screenCommandWindow();
    REQUIRE(commandWindow.titleTop > 0);
    const int titleMiddle = (commandWindow.titleTop + commandWindow.band.top()) / 2;
    REQUIRE(screenXdotool({QStringLiteral("mousemove"), QString::number(width / 3), QString::number(titleMiddle),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("1")}));
    REQUIRE(WaitFor([&] { return !screenWindowGeometry(running().pid(), QStringLiteral("Command Window")).isNull(); },
                    kLimitMs, 300));

    REQUIRE(screenMouse(nullptr, collapsed.view.center()));
    // Each of two starts brings the layout back as it was left.
    for (int restart = 1; restart <= 2; ++restart) {
        CAPTURE(restart);
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("QUIT;"));
        REQUIRE_MESSAGE(running().finish() == 0, running().report());
        start({plan});

        // Back: the palette a strip at the right, the command window floating.
        ScreenFrame again;
        CHECK(WaitFor([&] { return (again = screenFrame()).view.right() > width - 60; }, kLimitMs, 300));
        CHECK(WaitFor([&] { return !screenWindowGeometry(running().pid(), QStringLiteral("Command Window")).isNull(); },
                      kLimitMs, 300));
        // The pointer on the strip opens the palette over the drawing; away,
        // it collapses again.
        REQUIRE(screenMouse(nullptr, QPoint(width - 12, again.view.center().y())));
        CHECK(WaitFor([&] { return screenFrame().view.right() < width - 200; }, kLimitMs, 300));
        REQUIRE(screenMouse(nullptr, again.view.center()));
        CHECK(WaitFor([&] { return screenFrame().view.right() > width - 60; }, kLimitMs, 300));
    }
}

TEST_CASE_FIXTURE(ScreenCase, "palettes: an auto-hidden Properties palette sent to the left by its pin menu's "
                              "Dock Left collapses there to its strip while the pointer stays away, and opens when "
                              "the pointer comes onto the strip" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("dockleft.dxf"), kRedLine);
    enableCommandChannel();
    start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, running().report());
    const int width = first.screen.width();

    SendCommand(folders, QStringLiteral("a"), QStringLiteral("PROPERTIES;"));
    REQUIRE(WaitFor([&] { return screenFrame().beside().width() > 100; }, kLimitMs, 300));
    const ScreenFrame open = screenSteadyFrame();
    const QRect pin = screenStripPin(open, width - 14);
    REQUIRE_MESSAGE(!pin.isNull(), running().report());
    REQUIRE(screenClick(pin.center()));
    REQUIRE(screenMouse(nullptr, open.view.center()));
    REQUIRE(WaitFor([&] { return screenFrame().view.right() > width - 60; }, kLimitMs, 300));

    // The pointer on the pin opens the palette; its menu's second entry,
    // Dock Left, is clicked. The pointer stays where the menu was, now over
    // the drawing.
    REQUIRE(screenMouse(nullptr, pin.center()));
    REQUIRE(WaitFor([&] { return screenFrame().view.right() < width - 200; }, kLimitMs, 300));
    QThread::msleep(300);
    const QImage before = screenShot();
    REQUIRE(screenClick(pin.center(), "3"));
    QThread::msleep(700);
    const QImage menu = screenShot();
    const int column = pin.center().x() - 60;
    int top = -1, bottom = -1;
    for (int y = 0; y < menu.height(); ++y)
        if (screenColourDistance(menu.pixel(column, y), before.pixel(column, y)) > 30) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    // Auto-hide, a separator, Dock Left, a separator, Close, a separator and
    // the icons entry, one below the other.
    REQUIRE_MESSAGE(top >= 0, running().report());
    REQUIRE(bottom - top > 60);
    REQUIRE(screenClick(QPoint(column, top + (bottom - top) * 37 / 100)));
    // On the left only the strip stays beside the drawing.
    ScreenFrame left;
    CHECK(WaitFor(
        [&] {
            left = screenFrame();
            return left.view.left() > 8 && left.view.left() < 60 && left.view.right() > width - 20;
        },
        kLimitMs, 300));
    // The pointer on the strip opens it over the drawing; away, it collapses.
    REQUIRE(screenMouse(nullptr, QPoint(left.view.left() / 2, left.view.center().y())));
    CHECK(WaitFor([&] { return screenFrame().view.left() > 200; }, kLimitMs, 300));
    REQUIRE(screenMouse(nullptr, left.view.center()));
    CHECK(WaitFor([&] { return screenFrame().view.left() < 60; }, kLimitMs, 300));
}

namespace {
// A green cubic spline of four control points: (10,50), (30,60), (60,50),
// (90,55), within the red line's extents.
const QByteArray kGreenSpline = "0\nSPLINE\n8\n0\n62\n3\n210\n0\n220\n0\n230\n1\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n"
                                "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                                "10\n10\n20\n50\n30\n0\n10\n30\n20\n60\n30\n0\n"
                                "10\n60\n20\n50\n30\n0\n10\n90\n20\n55\n30\n0\n";

// Pixels of the square about the point that differ from the background.
int screenInkAround(const QImage& image, const QPoint& at, int half, QRgb background)
{
    int n = 0;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x)
            n += image.valid(x, y) && screenColourDistance(image.pixel(x, y), background) > 40;
    return n;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "picked objects: BLOCK ended at its name prompt releases the picked line and its grips; "
                              "a picked spline has grips at its control points, and MOVE drags it with its control "
                              "frame" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    QString plan;
    QImage expected;
    // The running object snaps stay off: the points typed and clicked stay as they are.
    const ScreenLook shown = startAtExtents(QStringLiteral("picked.dxf"), kRedLine + kGreenSpline, plan, expected,
                                            {QStringLiteral("OSMODE"), QStringLiteral("0")});
    const QRect area = shown.area;
    const QRgb background = shown.view.pixel(0, 0);
    const int red = screenRedInk(shown.view);
    REQUIRE(red > 100);
    // The drawing's points on the screen, from the red line's ends: (0, 0) and (100, 60).
    const auto [left, right] = screenRedEnds(shown.view);
    REQUIRE(right.x() - left.x() > 300);
    const auto local = [&, left = left, right = right](double x, double y) {
        return QPoint(int(std::lround(left.x() + (right.x() - left.x()) * x / 100.0)),
                      int(std::lround(left.y() + (right.y() - left.y()) * y / 60.0)));
    };
    const auto at = [&](double x, double y) { return area.topLeft() + local(x, y); };
    const auto look = [&](const std::function<bool(const QImage&)>& done) {
        QImage view;
        WaitFor([&] { return done(view = screenShot().copy(area)); }, kLimitMs, 200);
        return view;
    };
    Velmc& velmc = running();

    // The line picked by a click shows its grips and its highlight.
    REQUIRE(screenClick(at(15, 9)));
    const QImage picked = look([&](const QImage& v) { return screenRedInk(v) < red * 0.85; });
    REQUIRE(screenRedInk(picked) < red * 0.85);
    // BLOCK, and Enter at its name prompt: the command ends without a block,
    // and the line is no longer picked: drawn whole again, without grips.
    enter(QStringLiteral("BLOCK"));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter block name:\n")), velmc.report());
    const QImage released = look([&](const QImage& v) { return screenRedInk(v) >= red * 0.97; });
    CHECK(screenRedInk(released) >= red * 0.97);
    // Nothing is picked: ERASE asks for the objects (Escape ends it there).
    enter(QStringLiteral("ERASE"));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: ERASE\nSelect objects: *Cancel*")),
                  velmc.report());
    CHECK(screenRedInk(screenShot().copy(area)) >= red * 0.97);

    // A click on the spline (its point at the parameter's middle) picks it:
    // a grip at each control point, also at the two the curve does not pass.
    const QPoint offCurve[] = {local(30, 60), local(60, 50)};
    for (const QPoint& p : offCurve)
        REQUIRE(screenInkAround(released, p, 2, background) == 0);
    REQUIRE(screenClick(at(46.25, 54.375)));
    const QImage gripped = look([&](const QImage& v) {
        return std::all_of(std::begin(offCurve), std::end(offCurve),
                           [&](const QPoint& p) { return screenInkAround(v, p, 2, background) >= 20; });
    });
    for (const QPoint& p : offCurve)
        CHECK(screenInkAround(gripped, p, 2, background) >= 20);
    CHECK(screenInkAround(gripped, local(10, 50), 2, background) >= 20);
    CHECK(screenInkAround(gripped, local(90, 55), 2, background) >= 20);

    // MOVE from (50,30) with the pointer ten units to the right: the dragged
    // copy shows its control polygon (through the moved control points) and
    // a small circle, of five pixels' radius, about each of them.
    enter(QStringLiteral("MOVE"));
    enter(QStringLiteral("50,30"));
    REQUIRE(screenMoveTo(at(55, 25)));
    REQUIRE(screenMoveTo(at(60, 30)));
    std::vector<QPoint> polygon;
    for (double f = 0.3; f <= 0.71; f += 0.1)
        polygon.push_back(local(40 + 30 * f, 60 - 10 * f));
    const auto polygonInk = [&](const QImage& v) {
        return std::count_if(polygon.begin(), polygon.end(),
                             [&](const QPoint& p) { return screenInkAround(v, p, 1, background) > 0; });
    };
    // Ink five pixels away from the point in at least three of the four
    // directions: the polygon's two legs through it cross at most two.
    const auto ring = [&](const QImage& v, const QPoint& centre) {
        int n = 0;
        for (const QPoint& d : {QPoint(5, 0), QPoint(-5, 0), QPoint(0, 5), QPoint(0, -5)})
            n += screenInkAround(v, centre + d, 1, background) > 0;
        return n >= 3;
    };
    const QImage dragged = look([&](const QImage& v) {
        return polygonInk(v) >= 4 && ring(v, local(40, 60)) && ring(v, local(70, 50));
    });
    CHECK(polygonInk(dragged) >= 4);
    CHECK(ring(dragged, local(40, 60)));
    CHECK(ring(dragged, local(70, 50)));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
}

namespace {
// A customization file of a menu and a floating toolbar: a command without
// an icon of its own, and Zoom Extents of the main customization.
const char kScreenCaseGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRCASE' id='GKRCASE'><menus>"
    "<menu UID='KRCASE_MENU' name='Case Menu' definition_ref=''>"
    "<menu UID='KRCASE_MI' name='Case Line' definition_ref='KRCASE_LINE'/></menu></menus><toolbars>"
    "<toolbar UID='KRCASE_TB' name='Case Bar' on_by_default='true' orientation='16' def_x_location='300' "
    "def_y_location='450'><toolbar UID='KRCASE_B1' name='' definition_ref='KRCASE_LINE'/>"
    "<toolbar UID='KRCASE_B2' name='' definition_ref='ID_ZOOM_EXTENTS'/></toolbar></toolbars><definitions>"
    "<definition id='KRCASE_LINE' name='Case Line' command='^C^C_LINE' description='Draws a line'/>"
    "</definitions></group></ui>";
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "CUILOAD of a customization file keeps the Properties palette and the toolbar shown with "
                              "-TOOLBAR, shows the file's menu in the menu bar and its button for a command without "
                              "an icon by its text; the same file again and the main file are refused with their "
                              "reasons, and Ctrl+N then still opens a new drawing" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("loaded.dxf"), kRedLine);
    const QString partial = folders.path(QStringLiteral("krcase.xml"));
    {
        QFile out(partial);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(kScreenCaseGroup);
    }
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("FILEDIA"));
    enter(QStringLiteral("0"));
    enter(QStringLiteral("PROPERTIES"));
    const auto paletteShown = [](bool wanted) {
        return WaitFor([&] { return (screenFrame().beside().width() > 100) == wanted; }, kLimitMs, 300);
    };
    REQUIRE(paletteShown(true));
    // Where the Zoom toolbar comes: what changes above the view when it
    // shows.
    const ScreenFrame before = screenSteadyFrame();
    enter(QStringLiteral("-TOOLBAR"));
    enter(QStringLiteral("Zoom"));
    enter(QStringLiteral("Show"));
    ScreenFrame zoomShown;
    REQUIRE(WaitFor(
        [&] {
            zoomShown = screenSteadyFrame();
            return zoomShown.view == before.view && screenDifference(before.screen, zoomShown.screen, before.above()) > 0;
        },
        kLimitMs, 300));
    QRect zoomArea;
    for (int y = 0; y < before.view.top(); ++y)
        for (int x = 0; x < before.screen.width(); ++x)
            if (before.screen.pixel(x, y) != zoomShown.screen.pixel(x, y))
                zoomArea |= QRect(x, y, 1, 1);

    // The file name is answered at the file prompt (no "Command:" line to
    // wait for): what the command then says is waited for.
    enter(QStringLiteral("CUILOAD"));
    screenType(QDir::toNativeSeparators(partial));
    REQUIRE_MESSAGE(WaitFor([&] { return transcript().contains(QStringLiteral("Customization group \"KRCASE\" loaded")); }),
                    velmc.report());
    // The file's toolbar shows, its first button by the command's name.
    CHECK_FALSE(screenWaitForText(shown.screen.rect(), QStringLiteral("Case Line")).isNull());
    // The palette and the Zoom toolbar are where they were.
    CHECK(paletteShown(true));
    const ScreenFrame loaded = screenSteadyFrame();
    CHECK(screenDifference(zoomShown.screen, loaded.screen, zoomArea) == 0);
    // The menu bar shows the file's menu beside the main ones.
    enter(QStringLiteral("MENUBAR"));
    enter(QStringLiteral("1"));
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    const QRect menuFile = screenWaitForText(QRect(0, 0, 140, shown.area.top()), QStringLiteral("File"));
    REQUIRE_FALSE(menuFile.isNull());
    CHECK_FALSE(screenWaitForText(QRect(0, menuFile.top() - 4, shown.screen.width() / 2, menuFile.height() + 8),
                                  QStringLiteral("Case Menu"))
                    .isNull());

    // Again: refused, and why.
    enter(QStringLiteral("CUILOAD"));
    screenType(QDir::toNativeSeparators(partial));
    CHECK_MESSAGE(WaitFor([&] {
                      return transcript().contains(
                          QStringLiteral("a customization group named \"KRCASE\" is loaded already"));
                  }),
                  velmc.report());

    // The main file: refused, with no key taken from the main
    // customization; under FILEDIA 0 no box waits for a click (the system
    // log has its alert).
    QString mainFile;
    for (const char* language : {"en", "de", "fr"})
        if (mainFile.isEmpty() && QFileInfo::exists(folders.appData(QStringLiteral("a")) +
                                                    QStringLiteral("/UI/%1/application.xml").arg(QLatin1String(language))))
            mainFile = folders.appData(QStringLiteral("a")) +
                       QStringLiteral("/UI/%1/application.xml").arg(QLatin1String(language));
    REQUIRE_FALSE(mainFile.isEmpty());
    const QString refused = QStringLiteral("Partial customization file cannot be the same as the main customization file");
    enter(QStringLiteral("CUILOAD"));
    screenType(QDir::toNativeSeparators(mainFile));
    CHECK_MESSAGE(WaitFor([&] { return transcript().contains(refused); }), velmc.report());
    CHECK(velmc.log().contains(QStringLiteral("Alert during a command with FILEDIA 0: Loading customization file: ") +
                               refused));
    CHECK_FALSE(screenHasWindow(velmc.pid(), QStringLiteral("Loading customization file")));
    CHECK_FALSE(transcript().contains(QStringLiteral("now runs")));

    // Ctrl+N opens a new drawing.
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
    CHECK(WaitFor([&] { return screenWindowNames(velmc.pid()).contains(QLatin1String("Drawing")); }, kLimitMs, 300));
}

namespace {
// A menu of two entries that run one command, and a third of another.
const char kScreenTwinGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRTWIN' id='GKRTWIN'><menus>"
    "<menu UID='KRTWIN_MENU' name='Twin Menu' definition_ref=''>"
    "<menu UID='KRTWIN_A' name='Twin Alpha' definition_ref='KRTWIN_CIRCLE'/>"
    "<menu UID='KRTWIN_B' name='Twin Beta' definition_ref='KRTWIN_CIRCLE'/>"
    "<menu UID='KRTWIN_L' name='Twin Line' definition_ref='KRTWIN_LINE'/></menu></menus><definitions>"
    "<definition id='KRTWIN_CIRCLE' name='Twin Circle' command='^C^C_CIRCLE' description='Draws a circle'/>"
    "<definition id='KRTWIN_LINE' name='Twin Line' command='^C^C_LINE' description='Draws a line'/>"
    "</definitions></group></ui>";
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "CUILOAD of a customization file whose menu has two entries of one command shows both "
                              "in the menu bar's menu, each running the command, also when the menu opens again" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("twins.dxf"), kRedLine);
    const QString partial = folders.path(QStringLiteral("krtwin.xml"));
    {
        QFile out(partial);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(kScreenTwinGroup);
    }
    enableCommandChannel();
    Velmc& velmc = start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, velmc.report());
    const int width = first.screen.width();
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;CUILOAD;%1;").arg(partial));
    REQUIRE_MESSAGE(WaitFor([&] { return transcript().contains(QStringLiteral("Customization group \"KRTWIN\" loaded")); }),
                    velmc.report());
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("MENUBAR;1;"));
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    const QRect edit = screenWaitForText(QRect(0, 30, width / 2, 70), QStringLiteral("Edit"));
    REQUIRE_FALSE(edit.isNull());
    const QRect menu = screenWaitForText(QRect(edit.right(), edit.top() - 4, width / 2, edit.height() + 8),
                                         QStringLiteral("Twin Menu"));
    REQUIRE_FALSE(menu.isNull());
    REQUIRE(screenMouse(nullptr, first.view.center()));
    // Opens the menu and picks the entry: the command it runs starts.
    for (const char* entry : {"Twin Alpha", "Twin Beta", "Twin Alpha"}) {
        INFO(entry);
        const int circles = transcript().count(QStringLiteral("_CIRCLE"));
        const int cancels = transcript().count(QStringLiteral("*Cancel*"));
        REQUIRE(screenClick(menu.center()));
        const QRect entries(menu.left() - 10, menu.bottom(), 260, 120);
        const QRect alpha = screenWaitForText(entries, QStringLiteral("Twin Alpha"));
        const QRect beta = screenWaitForText(entries, QStringLiteral("Twin Beta"));
        CHECK_FALSE(screenWaitForText(entries, QStringLiteral("Twin Line")).isNull());
        REQUIRE_FALSE(alpha.isNull());
        REQUIRE_FALSE(beta.isNull());
        CHECK(alpha.top() < beta.top());
        REQUIRE(screenClick((qstrcmp(entry, "Twin Beta") == 0 ? beta : alpha).center()));
        CHECK_MESSAGE(WaitFor([&] { return transcript().count(QStringLiteral("_CIRCLE")) > circles; }),
                      velmc.report());
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        CHECK(WaitFor([&] { return transcript().count(QStringLiteral("*Cancel*")) > cancels; }));
    }
}

TEST_CASE_FIXTURE(ScreenCase, "toolbars: View > Toolbars... lists the toolbars; ticking Zoom shows the Zoom toolbar, "
                              "and TOOLBARS typed lists it ticked, where clearing it hides the toolbar again" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("toolbars.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, velmc.report());
    const int width = first.screen.width();
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("MENUBAR;1;"));
    REQUIRE(screenWaitForVariable(folders, velmc, QStringLiteral("MENUBAR"), "1") == "1");
    // The menu bar's strip: View follows Edit.
    const QRect edit = screenWaitForText(QRect(0, 30, width / 2, 70), QStringLiteral("Edit"));
    REQUIRE_FALSE(edit.isNull());
    const QRect view =
        screenWaitForText(QRect(edit.right(), edit.top() - 4, 160, edit.height() + 8), QStringLiteral("View"));
    REQUIRE_FALSE(view.isNull());
    REQUIRE(screenMouse(nullptr, first.view.center()));
    const QImage before = screenSteadyFrame().screen;

    const QString dialog = QStringLiteral("Toolbars");
    const auto shown = [&velmc](const QString& window) { return screenHasWindow(velmc.pid(), window); };
    // Picks the toolbar in the dialog's list by its name and switches its
    // check mark with the space bar, then closes the dialog.
    const auto switchInDialog = [&](const QString& name) {
        REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), dialog), screenWindowNames(velmc.pid()).toStdString());
        CHECK(screenXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), name}));
        CHECK(screenXdotool({QStringLiteral("key"), QStringLiteral("space")}));
    };
    const auto closeDialog = [&] {
        REQUIRE(screenFocusWindow(velmc.pid(), dialog));
        CHECK(screenPressUntil(QStringLiteral("Escape"), [&] { return !shown(dialog); }));
    };

    REQUIRE(screenClick(view.center()));
    const QRect entry =
        screenWaitForText(QRect(view.left() - 10, view.bottom(), 260, 420), QStringLiteral("Toolbars..."));
    REQUIRE_FALSE(entry.isNull());
    REQUIRE(screenClick(entry.center()));
    switchInDialog(QStringLiteral("Zoom"));
    std::vector<QRect> extents;
    CHECK(WaitFor(
        [&] { return (extents = screenNewIcons(before, screenShot(), QStringLiteral("zoom_extents"))).size() == 1; },
        kLimitMs, 300));
    closeDialog();
    REQUIRE_MESSAGE(extents.size() == 1, velmc.report());
    // Still there once the dialog is gone.
    CHECK(screenNewIcons(before, screenShot(), QStringLiteral("zoom_extents")).size() == 1);

    SendCommand(folders, QStringLiteral("a"), QStringLiteral("TOOLBARS;"));
    switchInDialog(QStringLiteral("Zoom"));
    CHECK(WaitFor([&] { return screenNewIcons(before, screenShot(), QStringLiteral("zoom_extents")).empty(); },
                  kLimitMs, 300));
    closeDialog();
    CHECK(screenNewIcons(before, screenShot(), QStringLiteral("zoom_extents")).empty());
}

TEST_CASE_FIXTURE(ScreenCase, "command line: a command typed while an action macro plays waits for the macro: the "
                              "macro's LINE takes all its recorded points and the typed CIRCLE runs after it" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("macro.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return !l.area.isNull(); }).area.isNull(),
        velmc.report());
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    QString recorded = QStringLiteral("ACTRECORD;LINE;0,0");
    for (int i = 1; i <= 40; ++i)
        recorded += QStringLiteral(";%1,0").arg(i);
    SendCommand(folders, QStringLiteral("a"), recorded + QStringLiteral(";;ACTSTOP;Kette;"));
    REQUIRE_MESSAGE(WaitFor([&] { return transcript().contains(QStringLiteral("Action macro \"Kette\" is saved")); }),
                    velmc.report());

    // The macro's name, and at once (not waiting for the macro) a circle.
    REQUIRE(screenClickCommandLine());
    for (const char* typed : {"Kette", "CIRCLE", "100,100", "5"})
        screenType(QString::fromLatin1(typed));
    const QString completed = QStringLiteral("** Play of \"Kette\" macro completed. **");
    const QString circle = QStringLiteral("Specify radius of circle");
    REQUIRE_MESSAGE(
        WaitFor([&] { return transcript().contains(completed) && transcript().contains(circle); }, 3 * kLimitMs),
        velmc.report());
    const QString all = transcript();
    const QString played = all.mid(all.lastIndexOf(QStringLiteral(": Kette\n")));
    INFO("transcript:\n" << played.toStdString());
    CHECK(played.contains(QStringLiteral(": 40.0000, 0.0000, 0.0000\n")));
    CHECK_FALSE(played.contains(QStringLiteral("Invalid point")));
    CHECK_FALSE(played.contains(QStringLiteral("Point or option keyword required")));
    CHECK(played.indexOf(completed) < played.indexOf(QStringLiteral("Specify center point for circle")));
}

TEST_CASE_FIXTURE(ScreenCase, "options toolbar: shown from the window's context menu, it offers the waiting prompt's "
                              "keywords as buttons, a click on one answers the prompt, and without a command it says "
                              "that there are no options" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("options.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 600, velmc.report());
    const int width = first.screen.width();
    const int height = first.screen.height();
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };

    // The command window's title bar (the rows just above its lines)
    // offers the window's context menu, which lists the docks: the options
    // toolbar is one of them.
    const ScreenCommandWindow commandWindow = screenCommandWindow();
    REQUIRE(commandWindow.titleTop > 10);
    const QPoint title(width / 3, commandWindow.titleTop - 10);
    REQUIRE(screenClick(title, "3"));
    const QRect entry = screenWaitForText(QRect(title.x() - 20, 0, 400, height), QStringLiteral("Options Toolbar"));
    REQUIRE_FALSE(entry.isNull());
    REQUIRE(screenClick(entry.center()));
    // It shows above the drawing, with no options while no command runs.
    const QRect above(0, 0, width, first.view.top() + 120);
    const QRect none = screenWaitForText(above, QStringLiteral("No command options available"));
    REQUIRE_MESSAGE(!none.isNull(), velmc.report());
    const QRect band(0, none.top() - 8, width, none.height() + 16);

    // CIRCLE's first prompt has the options 3P and 2P: one button each.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("CIRCLE;"));
    REQUIRE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("CIRCLE")));
    // The text gives way to the buttons.
    REQUIRE(screenWaitForText(above, QStringLiteral("No command options available"), false).isNull());
    const QRect twoPoints = screenWaitForText(band, QStringLiteral("2P"));
    REQUIRE_MESSAGE(!twoPoints.isNull(), transcript().toStdString());
    CHECK_FALSE(screenFindText(screenShot(), band, QStringLiteral("3P")).isNull());
    REQUIRE(screenClick(twoPoints.center()));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("[3P/2P]: _2P")),
                  transcript().toStdString());

    // The next prompt is 2P's, which Escape cancels.
    REQUIRE(screenClickCommandLine());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile,
                                           QStringLiteral("Specify first end point of circle's diameter: *Cancel*")),
                  transcript().toStdString());
    // Back at the idle prompt the cancelled command's buttons are gone and
    // the text says again that there are no options.
    CHECK_MESSAGE(!screenWaitForText(above, QStringLiteral("No command options available")).isNull(),
                  transcript().toStdString());

    // ZOOM's options, cancelled at once: the same.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("ZOOM;"));
    REQUIRE(!screenWaitForText(band, QStringLiteral("Extents")).isNull());
    REQUIRE(screenClickCommandLine());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    CHECK(!screenWaitForText(above, QStringLiteral("No command options available")).isNull());
    CHECK(screenFindText(screenShot(), band, QStringLiteral("Extents")).isNull());
}


TEST_CASE_FIXTURE(ScreenCase, "command line: with every drawing closed the command window stays where it was and "
                              "shows the Command: prompt alone; NEW typed at it opens a drawing" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("closing.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("(princ \"a line of the drawing's history\")"));
    const ScreenDockedLines before =
        screenWaitForDockedLines([](const ScreenDockedLines& l) { return l.historyRight > 300; });
    CAPTURE(before.historyRight);
    REQUIRE(before.historyRight > 300);

    enter(QStringLiteral("CLOSE"));
    REQUIRE(WaitFor([&] { return !screenWindowNames(velmc.pid()).contains(QLatin1String("closing.dxf")); },
                    kLimitMs, 200));
    // The window keeps its place at the screen's bottom (the status bar
    // below it may lose a few pixels with its drafting buttons); the closed
    // drawing's history is gone and its prompt line shows the short idle
    // prompt at the left.
    const ScreenDockedLines empty = screenWaitForDockedLines(
        [](const ScreenDockedLines& l) { return l.historyRight < 0 && !l.prompt.isNull(); });
    CAPTURE(empty.historyRight);
    CHECK(empty.historyRight < 0);
    CHECK(std::abs(empty.prompt.bottom() - before.prompt.bottom()) <= 10);
    CHECK(empty.prompt.left() < 20);
    CHECK(empty.prompt.right() < 120);

    // Typed there, a command that needs no drawing runs.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("NEW"));
    CHECK_MESSAGE(WaitFor([&] { return screenWindowNames(velmc.pid()).contains(QLatin1String("Drawing")); },
                          kLimitMs, 200),
                  screenWindowNames(velmc.pid()).toStdString());
    CHECK(folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(QStringLiteral("Command: NEW\n")));
}

TEST_CASE_FIXTURE(ScreenCase, "command line: after the text window (F2) has been shown and closed the docked "
                              "command window wraps its lines at its own width again" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("wrapping.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    // A text of words wider than the text window (607 pixels at first).
    QString words;
    for (int i = 0; i < 16; ++i)
        words += QStringLiteral("word%1 ").arg(i, 2, 10, QLatin1Char('0'));
    const QString print = QStringLiteral("(princ \"%1\")").arg(words.trimmed());

    REQUIRE(screenClickCommandLine());
    enter(print);
    const ScreenDockedLines docked =
        screenWaitForDockedLines([](const ScreenDockedLines& l) { return l.historyRight > 700; });
    CAPTURE(docked.historyRight);
    REQUIRE(docked.historyRight > 700);

    // F2 shows the text window with the same history; F2 there closes it.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("F2")}));
    REQUIRE_MESSAGE(screenFocusWindow(velmc.pid(), QStringLiteral("Command Window")),
                    screenWindowNames(velmc.pid()).toStdString());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("F2")}));
    REQUIRE(WaitFor([&] { return !screenHasWindow(velmc.pid(), QStringLiteral("Command Window")); }, kLimitMs, 200));

    // The docked window's lines still reach as far as before, also the
    // one printed now (wrapped at the text window's width they would end
    // before 620 pixels).
    REQUIRE_FALSE(screenFocusMainWindow(velmc).isEmpty());
    REQUIRE(screenClickCommandLine());
    enter(print);
    const ScreenDockedLines after =
        screenWaitForDockedLines([&](const ScreenDockedLines& l) { return l.historyRight > 700; });
    CAPTURE(after.historyRight);
    CHECK(after.historyRight > 700);
}

TEST_CASE_FIXTURE(ScreenCase, "command line: three lines pasted into the command line: the first is entered, the "
                              "second runs as a script and the third waits in the line; the window's context menu "
                              "offers no dialogs the program does not have" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("pasting.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    // This process holds the clipboard: it answers velmc's request for the
    // text while it waits.
    QGuiApplication::clipboard()->setText(QStringLiteral("LINE\n1,1\n2,2"));
    const auto waitServing = [&](const std::function<bool()>& done) {
        return WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            kLimitMs, 20);
    };
    REQUIRE(screenClickCommandLine());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}));
    CHECK_MESSAGE(waitServing([&] { return transcript().contains(QStringLiteral("Specify first point: 1,1\n")); }),
                  transcript().toStdString());
    CHECK(transcript().contains(QStringLiteral("Command: LINE\n")));
    // Nothing further is entered before the Enter: neither the first line
    // again nor the last one.
    WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return transcript().contains(QStringLiteral("Specify next point"));
        },
        1500, 20);
    CHECK_FALSE(transcript().contains(QStringLiteral("Specify next point")));
    CHECK_FALSE(transcript().contains(QStringLiteral("Point or option keyword required.")));
    // The last line waits in the command line: Enter takes it.
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    CHECK_MESSAGE(
        waitServing([&] { return transcript().contains(QStringLiteral("Specify next point or [Undo]: 2,2\n")); }),
        transcript().toStdString());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    // The context menu of the history pane: its entries of the clipboard,
    // none for the options or drafting settings dialogs.
    const ScreenDockedLines docked = screenDockedLines(screenShot());
    REQUIRE_FALSE(docked.prompt.isNull());
    const QPoint pane(shown.screen.width() / 3, docked.prompt.top() - 20);
    REQUIRE(screenClick(pane, "3"));
    const QRect menu(pane.x() - 20, 0, 400, shown.screen.height());
    CHECK_FALSE(screenWaitForText(menu, QStringLiteral("Copy History")).isNull());
    CHECK(screenFindText(screenShot(), menu, QStringLiteral("Options...")).isNull());
    CHECK(screenFindText(screenShot(), menu, QStringLiteral("Drafting Options...")).isNull());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
}

namespace {
// The bounding box of the view's red pixels (null when there are none).
QRect screenRedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}
} // namespace

TEST_CASE_FIXTURE(ScreenCase, "an add-in's image: the red image that its routine paints covers its rectangle of the "
                              "drawing; too small on screen it has no pixels, and at most 2048 either way" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    // A green line from (0,0) to (100,60); the add-in's rectangle runs from
    // (10,10) to (40,30).
    const QString plan = writeDrawing(QStringLiteral("image.dxf"),
                                      "0\nLINE\n8\n0\n62\n3\n10\n0\n20\n0\n30\n0\n11\n100\n21\n60\n31\n0\n");
    const QString programs = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(programs));
    const QString addin = QDir(programs).filePath(QStringLiteral("KrImageAddin.so"));
    REQUIRE(QFile::copy(QStringLiteral(KR_IMAGE_ADDIN), addin));
    enableCommandChannel();
    Velmc& velmc = start({plan}, {{QStringLiteral("PROGRAMFILES"), programs}});
    QImage expected;
    REQUIRE_MESSAGE(
        !screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; }).area.isNull(),
        velmc.report());
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.match.matches(); });
    REQUIRE_MESSAGE(shown.match.matches(), velmc.report());
    enter(QStringLiteral("(arxload \"%1\")").arg(addin));
    enter(QStringLiteral("KRIMAGE"));
    // The last size the routine was given, from KRIMAGEINFO: "paints width
    // height".
    const auto info = [&] {
        static int asked = 0;
        const QString mark = QStringLiteral("KRIMAGEMARK%1").arg(++asked);
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRIMAGEINFO;") + mark);
        if (!velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command ") + mark))
            return QStringList();
        const QString all = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
        const int at = all.lastIndexOf(QStringLiteral("\nKRIMAGE "));
        return at < 0 ? QStringList() : all.mid(at + 9, all.indexOf(QLatin1Char('\n'), at + 1) - at - 9).split(' ');
    };
    // The pointer moves over the view: the image follows the view's scale.
    const QPoint middle = shown.area.center();
    const auto wiggle = [&] {
        for (int i = 0; i < 3; ++i)
            screenXdotool({QStringLiteral("mousemove"), QString::number(middle.x() + 5 * i),
                           QString::number(middle.y() + 5 * i)});
    };
    wiggle();
    // The image of 30 by 20 units: as wide as the rectangle on screen, a
    // third of the line's width across, its top left at (10,30).
    ScreenLook look = screenWaitFor(plan, expected, [](const ScreenLook& l) { return !screenRedBox(l.view).isNull(); });
    const QRect box = screenRedBox(look.view);
    REQUIRE_FALSE(box.isNull());
    const QStringList sized = info();
    REQUIRE(sized.size() == 3);
    CHECK(std::abs(box.width() - sized[1].toInt()) <= 1);
    CHECK(std::abs(box.height() - sized[2].toInt()) <= 1);
    CHECK(std::abs(box.width() * 20.0 / (box.height() * 30.0) - 1.0) < 0.05);
    // Every pixel of the box is the image's red.
    CHECK(screenRedInk(look.view.copy(box)) == box.width() * box.height());

    // Seen from far away the rectangle is a few pixels: the routine is
    // called with the size -1 by -1 and nothing red is shown.
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("C"));
    enter(QStringLiteral("25,20"));
    enter(QStringLiteral("100000"));
    wiggle();
    look = screenWaitFor(plan, expected, [](const ScreenLook& l) { return screenRedBox(l.view).isNull(); });
    CHECK(screenRedBox(look.view).isNull());
    WaitFor([&] { return info().mid(1) == QStringList({QStringLiteral("-1"), QStringLiteral("-1")}); });
    CHECK(info().mid(1) == QStringList({QStringLiteral("-1"), QStringLiteral("-1")}));
    // Seen from close by it would be far larger than the screen: 2048 by
    // 2048 at most.
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("C"));
    enter(QStringLiteral("25,20"));
    enter(QStringLiteral("0.5"));
    wiggle();
    WaitFor([&] { return info().mid(1) == QStringList({QStringLiteral("2048"), QStringLiteral("2048")}); });
    CHECK(info().mid(1) == QStringList({QStringLiteral("2048"), QStringLiteral("2048")}));
    // Taken away, the image is gone at its place.
    enter(QStringLiteral("ZOOM"));
    enter(QStringLiteral("E"));
    enter(QStringLiteral("KRIMAGEOFF"));
    wiggle();
    look = screenWaitFor(plan, expected, [](const ScreenLook& l) { return screenRedBox(l.view).isNull(); });
    CHECK(screenRedBox(look.view).isNull());
    CHECK(info().first().toInt() > 0);
}

namespace {
// Whether a window of the process whose title holds the text shows (or,
// with shown false, no longer shows) within the limit.
bool screenWaitForWindow(qint64 pid, const QString& title, bool shown = true)
{
    return WaitFor([&] { return screenWindowNames(pid).contains(title) == shown; }, kLimitMs, 200);
}

} // namespace

TEST_CASE_FIXTURE(ScreenCase, "main window: with no window manager the keys come back to the program when a dialog "
                              "or the last drawing closes: F2 over the drawing after the Open dialog is cancelled, "
                              "Ctrl+O and Ctrl+N with no drawing" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("keys-back.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 400, velmc.report());
    const QString openTitle = QStringLiteral("Enter name of drawing to open");

    // OPEN's file dialog, cancelled with Escape.
    enter(QStringLiteral("OPEN"));
    REQUIRE_MESSAGE(screenWaitForWindow(velmc.pid(), openTitle), velmc.report());
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    REQUIRE(screenWaitForWindow(velmc.pid(), openTitle, false));
    // No click: the pointer rests on the drawing and F2 shows the history
    // in a window of its own.
    REQUIRE(screenMouse(nullptr, first.view.center()));
    const int windows = screenWindowNames(velmc.pid()).count(QLatin1Char('\n'));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("F2")}));
    CHECK(WaitFor([&] { return screenWindowNames(velmc.pid()).count(QLatin1Char('\n')) > windows; }, kLimitMs, 200));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("F2")}));
    CHECK(WaitFor([&] { return screenWindowNames(velmc.pid()).count(QLatin1Char('\n')) == windows; }, kLimitMs, 200));

    // The last drawing closes: Ctrl+O opens the dialog, and again once it
    // was cancelled; then Ctrl+N makes a new drawing.
    enter(QStringLiteral("CLOSE"));
    REQUIRE_MESSAGE(screenWaitForWindow(velmc.pid(), QStringLiteral("keys-back"), false), velmc.report());
    for (int round = 0; round < 2; ++round) {
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
        REQUIRE_MESSAGE(screenWaitForWindow(velmc.pid(), openTitle), "round " << round << "\n" << velmc.report());
        REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        REQUIRE(screenWaitForWindow(velmc.pid(), openTitle, false));
    }
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
    CHECK_MESSAGE(WaitFor([&] { return velmc.log().count(QStringLiteral("Drawing1.dwg")) > 0 ||
                                       screenWindowNames(velmc.pid()).contains(QStringLiteral("Drawing")); },
                          kLimitMs, 200),
                  velmc.report());
}

TEST_CASE_FIXTURE(ScreenCase, "main window: the command window floated by a double-click on its title takes half the "
                              "screen's width and lies on it; two starts later it floats there again" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("float.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({plan});
    const ScreenFrame first = screenSteadyFrame();
    REQUIRE_MESSAGE(first.view.width() > 400, velmc.report());
    const int screenWidth = first.screen.width();
    const ScreenCommandWindow docked = screenCommandWindow();
    REQUIRE(docked.titleTop > 0);
    // The middle of the title bar, right above the history.
    const QPoint onTitle(screenWidth / 3, docked.band.top() - 10);
    INFO("title top " << docked.titleTop << ", history from " << docked.band.top());
    REQUIRE(screenMouse(nullptr, onTitle));
    REQUIRE(screenXdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    const QString title = QStringLiteral("Command Window");
    QRect floating;
    REQUIRE_MESSAGE(WaitFor(
                        [&] {
                            floating = screenWindowGeometry(velmc.pid(), title, WindowMatch::ProcessAndTitle);
                            return !floating.isNull() && floating.width() <= screenWidth / 2;
                        },
                        kLimitMs, 200),
                    "floating at " << floating.x() << "," << floating.y() << " " << floating.width() << "x"
                                   << floating.height() << "\n"
                                   << velmc.report());
    CHECK(floating.left() >= 0);
    CHECK(floating.right() < screenWidth);
    CHECK(floating.bottom() < first.screen.height());

    for (int start = 1; start <= 2; ++start) {
        restart({plan});
        QRect again;
        CHECK_MESSAGE(WaitFor(
                          [&] {
                              again = screenWindowGeometry(running().pid(), title, WindowMatch::ProcessAndTitle);
                              return again == floating;
                          },
                          kLimitMs, 200),
                      "start " << start << ": " << again.x() << "," << again.y() << " " << again.width() << "x"
                               << again.height() << "\n"
                               << running().report());
    }

    // A click into the floating window's history, then a single Ctrl+N:
    // the key reaches the main window and makes a new drawing.
    REQUIRE(screenMouse(nullptr, QPoint(floating.left() + floating.width() / 3, floating.top() + floating.height() / 2)));
    REQUIRE(screenXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    REQUIRE(screenXdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
    CHECK_MESSAGE(screenWaitForWindow(running().pid(), QStringLiteral("Drawing1")), running().report());
}

TEST_CASE_FIXTURE(ScreenCase, "a drawing dragged from a file manager and dropped on a drawing window opens in a "
                              "window of its own, by its full name, and no command goes to the drawing it was dropped on" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString base = writeDrawing(QStringLiteral("base.dxf"), kGreenCircle);
    const QString dropped = writeDrawing(QStringLiteral("dropped.dxf"), kRedLine);
    enableCommandChannel();
    Velmc& velmc = start({base});
    QImage expected;
    const ScreenLook look =
        screenWaitFor(base, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(!look.area.isNull(), velmc.report());

    // The file manager's window lies over velmc's corner; a press there
    // starts the drag, which the pointer takes to the drawing view.
    QProcess source;
    source.start(QStringLiteral(KR_DRAG_SOURCE), {dropped});
    REQUIRE(source.waitForStarted());
    QString window;
    REQUIRE(WaitFor([&] {
        window.clear();
        return screenXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral("^drag source$")},
                             &window) &&
               !window.trimmed().isEmpty();
    }));
    const QPoint target = look.area.center();
    REQUIRE(screenMouse("mousedown", QPoint(30, 30)));
    for (int step = 1; step <= 8; ++step) {
        QThread::msleep(100);
        REQUIRE(screenMouse(nullptr, QPoint(30 + (target.x() - 30) * step / 8, 30 + (target.y() - 30) * step / 8)));
    }
    QThread::msleep(300);
    REQUIRE(screenMouse("mouseup", target));
    CHECK_MESSAGE(WaitFor([&] { return velmc.log().count(QStringLiteral("Opened drawing \"")) >= 2; }),
                  velmc.report());
    CHECK(velmc.log().contains(QStringLiteral("Opened drawing \"%1\"").arg(dropped)));
    // The file manager hears that its drop was taken as a copy.
    QByteArray answered;
    CHECK(WaitFor([&] {
        source.waitForReadyRead(100);
        answered += source.readAllStandardOutput();
        return answered.contains("dropped 1");
    }));
    source.kill();
    source.waitForFinished();

    // The new window is the active one: its drawing is the red line.
    SendCommand(folders, QStringLiteral("a"), QStringLiteral("ZOOM;E;"));
    QImage droppedPicture;
    CHECK(screenWaitFor(dropped, droppedPicture, [](const ScreenLook& l) { return l.match.matches(); }).match.matches());
    const QString transcript = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    CHECK_FALSE(transcript.contains(QStringLiteral("Unrecognized command")));
}

TEST_CASE_FIXTURE(ScreenCase, "main window: the title names the active drawing by its full name, says when it is "
                              "open read-only, and follows a save under a new name, which is no longer read-only" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("titled.dxf"), kRedLine);
    const QString other = writeDrawing(QStringLiteral("guarded.dxf"), kRedLine);
    const QString copy = folders.path(QStringLiteral("saved copy.dxf"));
    enableCommandChannel();
    Velmc& velmc = start({plan});
    const auto titled = [&](const QString& title) {
        return WaitFor([&] { return screenWindowNames(velmc.pid()).split(QLatin1Char('\n')).contains(title); },
                       kLimitMs, 200);
    };
    CHECK_MESSAGE(titled(QStringLiteral("Velm CAD - [%1]").arg(plan)), screenWindowNames(velmc.pid()).toStdString());

    // An answer to a file prompt (its line ends in "» " and the answer)
    // is typed once the line before it is finished.
    const auto answer = [&](const QString& text) {
        screenType(text);
        const QString line = QStringLiteral("\u00bb ") + text + QLatin1Char('\n');
        REQUIRE_MESSAGE(WaitFor([&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(line); }),
                        velmc.report());
    };
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("FILEDIA"));
    enter(QStringLiteral("0"));
    enter(QStringLiteral("OPEN"));
    answer(QStringLiteral("R"));
    answer(other);
    CHECK_MESSAGE(titled(QStringLiteral("Velm CAD - [%1- Read Only]").arg(other)),
                  screenWindowNames(velmc.pid()).toStdString());

    enter(QStringLiteral("SAVEAS"));
    answer(QLatin1Char('"') + copy + QLatin1Char('"'));
    REQUIRE_MESSAGE(WaitFor([&] { return QFileInfo::exists(copy); }), velmc.report());
    CHECK_MESSAGE(titled(QStringLiteral("Velm CAD - [%1]").arg(copy)), screenWindowNames(velmc.pid()).toStdString());
}

TEST_CASE_FIXTURE(ScreenCase, "palette set: a plug-in module's palette set shows on the left at its size with its "
                              "tabs facing the drawing, a click on its other tab is heard once, at the bottom its "
                              "tabs turn to the top, and deleted it leaves the window as it was" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("palettes.dxf"), kRedLine);
    // The module lies in the program folder, where add-ins are trusted.
    const QString programs = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(programs));
    const QString addin = QDir(programs).filePath(QStringLiteral("KrPaletteAddin.so"));
    REQUIRE(QFile::copy(QStringLiteral(KR_PALETTE_ADDIN), addin));
    enableCommandChannel();
    Velmc& velmc = start({plan}, {{QStringLiteral("PROGRAMFILES"), programs}});
    QImage expected;
    const ScreenLook before = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(!before.area.isNull(), velmc.report());
    REQUIRE(screenClickCommandLine());
    // The module's report of its set: "name=... count=... active=..." and
    // so on, as a map.
    const auto info = [&] {
        static int asked = 0;
        const QString mark = QStringLiteral("KRPALMARK%1").arg(++asked);
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRPALINFO;") + mark);
        QMap<QString, QString> fields;
        if (!velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command ") + mark))
            return fields;
        const QString all = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
        const int at = all.lastIndexOf(QStringLiteral("\nKRPAL "));
        if (at < 0 || all.midRef(at + 7, 5) != QLatin1String("name="))
            return fields;
        const QString line = all.mid(at + 7, all.indexOf(QLatin1Char('\n'), at + 1) - at - 7);
        // The name holds a blank: everything up to " count=".
        const int count = line.indexOf(QStringLiteral(" count="));
        fields.insert(QStringLiteral("name"), line.mid(5, count - 5));
        for (const QString& field : line.mid(count + 1).split(QLatin1Char(' ')))
            fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
        return fields;
    };
    const auto heard = [&](const QString& event) {
        return folders.sessionFile(QStringLiteral("a"), kTranscriptFile).count(QStringLiteral("KRPALEVENT ") + event +
                                                                              QLatin1Char('\n'));
    };
    REQUIRE(before.area.left() < 50);
    enter(QStringLiteral("(arxload \"%1\")").arg(addin));
    enter(QStringLiteral("KRPALSET"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("KRPAL created 1")), velmc.report());
    // The set takes its 260 pixels on the left, its pages beside the tabs.
    QMap<QString, QString> set = info();
    CHECK(set.value(QStringLiteral("name")) == QStringLiteral("Add-in Palettes"));
    CHECK(set.value(QStringLiteral("count")) == QStringLiteral("2"));
    CHECK(set.value(QStringLiteral("active")) == QStringLiteral("First"));
    CHECK(set.value(QStringLiteral("area")) == QStringLiteral("1"));
    CHECK(set.value(QStringLiteral("floating")) == QStringLiteral("0"));
    CHECK(set.value(QStringLiteral("visible")) == QStringLiteral("1"));
    // On the left the tabs stand on the east side (QTabWidget::East).
    CHECK(set.value(QStringLiteral("tabs")) == QStringLiteral("3"));
    CHECK(set.value(QStringLiteral("width")).toInt() >= 250);
    CHECK(set.value(QStringLiteral("content")).toInt() >= 200);
    CHECK(heard(QStringLiteral("hidden 0")) >= 1);

    // A click on the second tab: its listener hears the click and the
    // change of palette once; a second click on it, now current, is heard
    // by nobody.
    const QStringList second = set.value(QStringLiteral("second")).split(QLatin1Char(','));
    REQUIRE(second.size() == 2);
    for (int click = 0; click < 2; ++click) {
        screenXdotool({QStringLiteral("mousemove"), second[0], second[1]});
        screenXdotool({QStringLiteral("click"), QStringLiteral("1")});
        WaitFor([&] { return heard(QStringLiteral("tab 1")) >= 1; });
    }
    set = info();
    CHECK(set.value(QStringLiteral("active")) == QStringLiteral("Second"));
    CHECK(heard(QStringLiteral("tab 1")) == 1);
    CHECK(heard(QStringLiteral("active First Second")) == 1);
    // Made active again by code: no further notice.
    REQUIRE(screenClickCommandLine());
    enter(QStringLiteral("KRPALNEXT"));
    enter(QStringLiteral("KRPALHALF"));
    set = info();
    CHECK(heard(QStringLiteral("active First Second")) == 1);
    CHECK(set.value(QStringLiteral("opacity")) == QStringLiteral("0.5"));

    // A double click on its strip floats the set at its docked width, its
    // pages in view; a second one docks it on the left again.
    const auto doubleClickStrip = [&] {
        screenXdotool({QStringLiteral("mousemove"), QStringLiteral("10"), second[1]});
        screenXdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    };
    doubleClickStrip();
    REQUIRE(screenClickCommandLine());
    WaitFor([&] {
        const QMap<QString, QString> now = info();
        return now.value(QStringLiteral("floating")) == QStringLiteral("1") &&
               now.value(QStringLiteral("width")).toInt() >= 250;
    });
    set = info();
    CHECK(set.value(QStringLiteral("floating")) == QStringLiteral("1"));
    CHECK(set.value(QStringLiteral("width")).toInt() >= 250);
    CHECK(set.value(QStringLiteral("content")).toInt() >= 200);
    doubleClickStrip();
    REQUIRE(screenClickCommandLine());
    WaitFor([&] { return info().value(QStringLiteral("area")) == QStringLiteral("1"); });
    set = info();
    CHECK(set.value(QStringLiteral("floating")) == QStringLiteral("0"));
    CHECK(set.value(QStringLiteral("width")).toInt() >= 250);

    // In the bottom area the tabs face up (QTabWidget::North).
    enter(QStringLiteral("KRPALBOTTOM"));
    WaitFor([&] { return info().value(QStringLiteral("area")) == QStringLiteral("8"); });
    set = info();
    CHECK(set.value(QStringLiteral("area")) == QStringLiteral("8"));
    CHECK(set.value(QStringLiteral("tabs")) == QStringLiteral("0"));

    // Deleted, the set takes its dock away and the program goes on.
    enter(QStringLiteral("KRPALOFF"));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("KRPAL deleted")), velmc.report());
    CHECK(info().isEmpty());
    CHECK(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("KRPAL none")));
    // The drawing keeps its place.
    const ScreenLook after = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    CHECK(after.area == before.area);
}

TEST_CASE_FIXTURE(ScreenCase, "quick access bar: an entry hidden or shown again through the Customize Quick Access "
                              "Toolbar list is saved so at the program's end, and the next start shows the bar so" *
                                  doctest::skip(kScreenNoX) * doctest::description(kScreenNoXReason))
{
    const QString plan = writeDrawing(QStringLiteral("quick.dxf"), kRedLine);
    Velmc& velmc = start({plan});
    QImage expected;
    const ScreenLook shown = screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; });
    REQUIRE_MESSAGE(shown.area.width() > 600, velmc.report());
    const QRect topRow(0, 0, shown.screen.width() * 2 / 3, 30);
    const QString mainFile = folders.appData(QStringLiteral("a")) + QStringLiteral("/UI/en/application.xml");
    const auto undoEntry = [&] {
        QFile file(mainFile);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const int at = text.indexOf("<ribbonquickaccessbaritem id=\"ID_UNDO\"");
        return at < 0 ? QByteArray() : text.mid(at, text.indexOf("/>", at) - at);
    };
    // Clicked in the list that drops from the bar's customise button.
    const auto toggleUndo = [&] {
        const QRect customize = screenWaitForText(topRow, QStringLiteral("Customize Quick Access Toolbar"));
        REQUIRE_MESSAGE(!customize.isNull(), velmc.report());
        REQUIRE(screenClick(customize.center()));
        const QRect list(customize.left() - 20, customize.bottom(), 320, 320);
        const QRect undo = screenWaitForText(list, QStringLiteral("Undo"));
        REQUIRE_MESSAGE(!undo.isNull(), "the customise list never showed Undo");
        REQUIRE(screenClick(undo.center()));
    };
    for (const char* visible : {"false", "true"}) {
        CAPTURE(visible);
        toggleUndo();
        restart({plan});
        const QByteArray entry = undoEntry();
        INFO("the entry as saved: " << entry.toStdString());
        CHECK(entry.contains(QByteArray("visible=\"") + visible + "\""));
        REQUIRE(screenWaitFor(plan, expected, [](const ScreenLook& l) { return l.area.width() > 600; })
                    .area.width() > 600);
    }
}
