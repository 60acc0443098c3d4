/*
 * Checks how a start of the program picks its splash image and how doSplash puts it on screen. The
 * fixture cases write tiny images into a temporary directory and call KrSplash::Choose with an ini
 * file there, whose stored seed and call count carry the state from one start to the next. Two
 * cases test the random draw and the resolution suffix on their own, without files. The last one
 * runs doSplash on the program's own image and then reads the pixmap, the settings and the log.
 */
#include "KrLogger.h"
#include "KrShellTestSupport.h"
#include "KrSplash.h"
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <set>

namespace {
struct SplashImages
{
    // Must stay the first member: base and settings take their paths from it when they are
    // initialised. Members are destroyed in reverse order, so settings is gone before the
    // directory is removed.
    QTemporaryDir dir;
    QString base = dir.filePath(QStringLiteral("splash"));
    QSettings settings{dir.filePath(QStringLiteral("state.ini")), QSettings::IniFormat};

    void add(const QString& suffix)
    {
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        REQUIRE(image.save(base + suffix + QStringLiteral(".png")));
    }
    // A key that was never written reads as 0, so 0 also means that no seed has been stored yet.
    unsigned seed() const { return settings.value(QStringLiteral("SplashScreen/seed")).toUInt(); }
    unsigned calls() const { return settings.value(QStringLiteral("SplashScreen/calls")).toUInt(); }
};
} // namespace

TEST_CASE_FIXTURE(SplashImages, "one image: always the plain one; a seed serves 13 starts")
{
    add(QString());
    CHECK(KrSplash::CountChoices(base) == 1);
    for (unsigned start = 1; start <= 13; ++start) {
        const KrSplashChoice c = KrSplash::Choose(settings, base, 1000, 1000);
        CHECK(c.choice == 0);
        CHECK(c.path == base + QStringLiteral(".png"));
        CHECK(calls() == start % 13);
        // Starts 1 to 12 run on the absent seed. The 13th stores a new one and sets the count back
        // to 0, since 13 % 13 is 0.
        CHECK((seed() == 0) == (start < 13)); // a new seed on the 13th start
    }
}

TEST_CASE_FIXTURE(SplashImages, "numbered images: the series ends at the first gap, every image comes up")
{
    // Number 4 is left out, so the count stops after the plain image, 1, 2 and 3, and splash5.png
    // is not reached.
    for (const char* s : {"", "1", "2", "3", "5"})
        add(QLatin1String(s));
    REQUIRE(KrSplash::CountChoices(base) == 4);

    std::set<int> seen;
    // A seed serves 13 starts for each image, here 4 * 13 = 52, so the loop covers exactly one
    // whole series.
    for (int start = 1; start <= 52; ++start) {
        const KrSplashChoice c = KrSplash::Choose(settings, base, 1000, 1000);
        seen.insert(c.choice);
        // Choice 0 is the file without a number; choice 2 gives splash2.png.
        CHECK(c.path == (c.choice ? QStringLiteral("%1%2.png").arg(base).arg(c.choice) : base + QStringLiteral(".png")));
        CHECK(calls() == unsigned(start % 52));
    }
    CHECK(seen == std::set<int>{0, 1, 2, 3});
}

TEST_CASE_FIXTURE(SplashImages, "the same stored seed and calls give the same image")
{
    for (const char* s : {"", "1", "2", "3", "4", "5", "6"})
        add(QLatin1String(s));
    // A second store with equal values shows that the choice depends on the stored state alone.
    QSettings copy(dir.filePath(QStringLiteral("copy.ini")), QSettings::IniFormat);
    for (QSettings* s : {&settings, &copy}) {
        s->setValue(QStringLiteral("SplashScreen/seed"), 987654321u);
        s->setValue(QStringLiteral("SplashScreen/calls"), 17u);
    }
    // Seven images make a series of 7 * 13 = 91 starts. The count runs from 17 to 27 here, so
    // neither store reaches the point where it takes a new seed.
    for (int start = 0; start < 10; ++start) {
        const KrSplashChoice a = KrSplash::Choose(settings, base, 1000, 1000);
        const KrSplashChoice b = KrSplash::Choose(copy, base, 1000, 1000);
        CHECK(a.choice == b.choice);
    }
}

TEST_CASE("draws stay in range and follow the minimal standard generator")
{
    // Seed 0 starts the generator at 1; its first outputs are 48271 and
    // 182605794, both below 2^30, so the draws over 10 are their values
    // times 10 shifted right by 30.
    std::minstd_rand engine(0);
    // The generator's smallest output is 1, so a draw scales the output less one: 482700 >> 30 is
    // 0, and the next, 1826057930 >> 30, is 1.
    CHECK(KrSplash::Draw(engine, 10) == (48270ull * 10) >> 30);
    CHECK(KrSplash::Draw(engine, 10) == (182605793ull * 10) >> 30);
    for (std::uint32_t n : {1u, 2u, 7u, 10u})
        for (int i = 0; i < 200; ++i)
            CHECK(KrSplash::Draw(engine, n) < n);
}

TEST_CASE("the resolution suffix follows the physical width")
{
    // The rows sit on both sides of each limit, so a shift of a limit by one pixel fails.
    const std::pair<int, const char*> rows[] = {{0, ""},        {1999, ""},      {2000, "-2x"}, {3999, "-2x"},
                                                {4000, "-3x"},  {5999, "-3x"},   {6000, "-4x"}, {12000, "-4x"}};
    for (const auto& row : rows) {
        CAPTURE(row.first);
        CHECK(KrSplash::Suffix(row.first) == QLatin1String(row.second));
    }
}

TEST_CASE_FIXTURE(SplashImages, "variants: a missing one falls back to the plain image with the ratio kept")
{
    add(QString());
    KrSplashChoice c = KrSplash::Choose(settings, base, 2400, 1200);
    // The suffix and the ratio tell what was wanted, even though the path names the plain file.
    CHECK(c.suffix == "-2x");
    CHECK(c.path == base + QStringLiteral(".png"));
    CHECK(c.devicePixelRatio == 2.0);

    add(QStringLiteral("-2x"));
    c = KrSplash::Choose(settings, base, 2500, 1200); // 2500 / 1200 in whole numbers
    CHECK(c.path == base + QStringLiteral("-2x.png"));
    CHECK(c.devicePixelRatio == 2.0);

    // Without a logical width the physical one takes its place, so the plain image is chosen
    // although the -2x file now exists.
    c = KrSplash::Choose(settings, base, 2400, std::nullopt); // no primary screen
    CHECK(c.suffix.isEmpty());
    CHECK(c.logicalWidth == 2400);
    CHECK(c.path == base + QStringLiteral(".png"));
}

TEST_CASE("doSplash shows the program's image and logs both widths")
{
    KrShellTest::ProgramResources resources;
    REQUIRE(QFile::exists(QStringLiteral(":/images/splash.png")));
    const QScreen* screen = QGuiApplication::primaryScreen();
    REQUIRE(screen);
    const int logical = screen->geometry().width();
    // At least 2000 keeps the width in the range of a suffix: a logical width of 800 gives 2000,
    // one of 1920 gives 3840.
    const int physical = 2 * logical < 2000 ? 2000 : 2 * logical;

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("state.ini")), QSettings::IniFormat);
    // Starts with an empty pixmap, so a pixmap found later must come from doSplash.
    QSplashScreen splash{QPixmap()};
    doSplash(&splash, physical, settings);
    CHECK_FALSE(splash.pixmap().isNull());
    // The division is done in whole numbers before the conversion: 2000 / 800 gives 2.0, not 2.5.
    CHECK(splash.pixmap().devicePixelRatio() == double(physical / logical));
    CHECK(settings.value(QStringLiteral("SplashScreen/calls")).toUInt() == 1);

    QFile log(GetNewLogger().logFilePath(CKrString(QStringLiteral("vc_system_logfile.log"))));
    REQUIRE(log.open(QIODevice::ReadOnly));
    const QString expected = QStringLiteral("doSplash | Show Splash screen O-Width %1 C-Width %2").arg(physical).arg(logical);
    CHECK(QString::fromUtf8(log.readAll()).contains(expected));
}
