#pragma once
// The choice of the splash image. Images are "<base>.png" (choice 0) and
// "<base>1.png" … "<base>9.png" (numbered, consecutive from 1), each with
// optional resolution variants "<base>[k]-2x.png", "-3x", "-4x". The choice
// is drawn from a random sequence kept in two settings, so that successive
// starts spread evenly over the images and repeat for the same stored state.
#include <QSettings>
#include <QString>
#include <cstdint>
#include <optional>
#include <random>

class QSplashScreen;

// The images of the program's resources.
extern const char* const kKrSplashImageBase; // ":/images/splash"

struct KrSplashChoice
{
    int count = 1;       // number of choices: 1 + the numbered images
    int choice = 0;      // 0 … count - 1
    QString suffix;      // "", "-2x", "-3x" or "-4x"
    QString path;        // the image to load
    int logicalWidth = 0;
    double devicePixelRatio = 0; // set on the pixmap when there is a suffix
};

namespace KrSplash {
// 1 plus the number of consecutive numbered images, at most 10.
int CountChoices(const QString& base);
// Resolution suffix for a physical screen width.
QString Suffix(int physicalWidth);
// One draw from 0 to n - 1 (multiply-and-shift over 30-bit values, with
// rejection).
std::uint32_t Draw(std::minstd_rand& engine, std::uint32_t n);
// Takes the next choice and advances "SplashScreen/seed" and
// "SplashScreen/calls" in the settings. logicalWidth: the primary screen's
// width in logical pixels, none without a primary screen.
KrSplashChoice Choose(QSettings& settings, const QString& base, int physicalWidth,
                      std::optional<int> logicalWidth);
} // namespace KrSplash

// Picks the image (application settings, program resources, primary screen),
// puts it on the splash, shows the splash when the GUI is enabled and writes
// "Show Splash screen O-Width %1 C-Width %2" to the system log.
void doSplash(QSplashScreen* splash, int physicalWidth);
// The same with the choice kept in the given settings.
void doSplash(QSplashScreen* splash, int physicalWidth, QSettings& settings);
