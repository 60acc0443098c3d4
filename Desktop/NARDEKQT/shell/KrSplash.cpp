/*
 * Picks a splash image from a repeatable random sequence, fits it to the screen width and shows
 * it. Choose rebuilds the generator from the stored seed, replays the draws already used, takes
 * the next one and stores the advanced state. doSplash supplies the settings and the screen's
 * width, then loads the chosen path into the splash.
 */
#include "KrSplash.h"
#include "KrIniFile.h"
#include <QTemporaryDir>
#include "KrLogger.h"
#include "KrTestUtils.h"
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

const char* const kKrSplashImageBase = ":/images/splash";

namespace {
constexpr std::uint32_t kRange30 = 1u << 30;
constexpr int kStartsPerImage = 13;

// A 30-bit value: engine outputs outside 1 .. 2^30 are skipped.
std::uint64_t next30(std::minstd_rand& engine)
{
    // The engine yields values up to 2^31 - 2, so about half are skipped; the rest, less 1, cover
    // 0 to 2^30 - 1 evenly.
    for (;;) {
        const std::uint32_t x = std::uint32_t(engine());
        if (x >= 1 && x <= kRange30)
            return x - 1;
    }
}
} // namespace

namespace KrSplash {

int CountChoices(const QString& base)
{
    // The plain image counts without being looked for. A gap ends the count: with images 1, 2 and
    // 4 the answer is 3.
    int n = 1;
    for (int k = 1; k <= 9; ++k) {
        if (!QFile::exists(QStringLiteral("%1%2.png").arg(base).arg(k)))
            break;
        n = k + 1;
    }
    return n;
}

QString Suffix(int physicalWidth)
{
    if (physicalWidth < 2000)
        return QString();
    if (physicalWidth < 4000)
        return QStringLiteral("-2x");
    if (physicalWidth < 6000)
        return QStringLiteral("-3x");
    return QStringLiteral("-4x");
}

std::uint32_t Draw(std::minstd_rand& engine, std::uint32_t n)
{
    // The bits above the lower 30 are the result: for n = 3 the value 2^29 gives 1.5 * 2^30, hence
    // 1.
    std::uint64_t m = std::uint64_t(n) * next30(engine);
    if ((m & (kRange30 - 1)) < n) {
        // Equals 2^30 mod n, the number of low parts to reject so that each result is equally
        // likely. For n = 3 it is 1: only the value 0 is redrawn, and the other 2^30 - 1 divide
        // evenly by 3. It is below n, so the outer test spares most draws the division.
        const std::uint64_t threshold = (kRange30 - n) % n;
        while ((m & (kRange30 - 1)) < threshold)
            m = std::uint64_t(n) * next30(engine);
    }
    return std::uint32_t(m >> 30);
}

KrSplashChoice Choose(QSettings& settings, const QString& base, int physicalWidth, std::optional<int> logicalWidth)
{
    KrSplashChoice result;
    result.count = CountChoices(base);
    const std::uint32_t n = std::uint32_t(result.count);

    std::uint32_t seed = settings.value(QStringLiteral("SplashScreen/seed"), 0u).toUInt();
    std::uint32_t calls = settings.value(QStringLiteral("SplashScreen/calls"), 0u).toUInt();

    std::minstd_rand engine(seed); // state seed mod (2^31 - 1), or 1 for 0
    // The replay must go through Draw with n, as one draw may use several engine outputs. With
    // empty settings the first accepted output is 48271, which gives choice 0 for any count up to
    // 10.
    for (std::uint32_t i = 0; i < calls; ++i)
        Draw(engine, n);
    result.choice = int(Draw(engine, n));

    ++calls;
    // With 10 images a new seed comes after 130 starts, which keeps the replay short. An engine
    // output is also its state, so the new seed continues the same sequence.
    if (calls >= kStartsPerImage * n) {
        seed = std::uint32_t(engine());
        calls = 0;
    }
    settings.setValue(QStringLiteral("SplashScreen/seed"), seed);
    settings.setValue(QStringLiteral("SplashScreen/calls"), calls);

    if (logicalWidth) {
        result.logicalWidth = *logicalWidth;
        result.suffix = Suffix(physicalWidth);
    } else {
        result.logicalWidth = physicalWidth;
    }

    const int c = result.choice;
    result.path = c != 0 ? QStringLiteral("%1%2%3.png").arg(base).arg(c).arg(result.suffix)
                         : QStringLiteral("%1%2.png").arg(base, result.suffix);
    // A missing resolution variant falls back to the plain image of the same choice:
    // "splash2-2x.png" to "splash2.png".
    if (!QFile::exists(result.path))
        result.path = c != 0 ? QStringLiteral("%1%2.png").arg(base).arg(c) : base + QStringLiteral(".png");

    // The division is between integers: 3840 over 1920 gives 2, 3840 over 2560 gives 1.
    if (!result.suffix.isEmpty() && result.logicalWidth > 0)
        result.devicePixelRatio = double(physicalWidth / result.logicalWidth);
    return result;
}

} // namespace KrSplash

void doSplash(QSplashScreen* splash, int physicalWidth)
{
    if (const auto settings = KrWin::OpenNativeSettings("application settings")) {
        doSplash(splash, physicalWidth, *settings);
        return;
    }
    // The application's settings file is damaged and cannot be moved: the
    // choice starts a new sequence and remembers it nowhere.
    QTemporaryDir scratch;
    // Declared after the folder, so the settings are closed before the folder is deleted.
    QSettings settings(scratch.filePath(QStringLiteral("splash.ini")), QSettings::IniFormat);
    doSplash(splash, physicalWidth, settings);
}

void doSplash(QSplashScreen* splash, int physicalWidth, QSettings& settings)
{
    std::optional<int> logicalWidth;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        logicalWidth = screen->geometry().width();

    const KrSplashChoice choice =
        KrSplash::Choose(settings, QString::fromLatin1(kKrSplashImageBase), physicalWidth, logicalWidth);

    QPixmap pixmap(choice.path);
    if (!choice.suffix.isEmpty() && choice.devicePixelRatio > 0)
        pixmap.setDevicePixelRatio(choice.devicePixelRatio);
    // Without a splash the choice still advances and is logged.
    if (splash) {
        splash->setPixmap(pixmap);
        if (CKrTestUtils::IsGUIEnabled())
            splash->show();
    }
    // Lets the splash be painted now, without waiting for the main event loop.
    QCoreApplication::processEvents();

    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "doSplash", 0x21, 1,
           QStringLiteral("Show Splash screen O-Width %1 C-Width %2").arg(physicalWidth).arg(choice.logicalWidth));
}
