/*
 * Finds the density factor in a fixed order: a positive override, then 1 without a GUI
 * application, then the logical dpi of the given or primary screen over 96, then 1 when no screen
 * exists.
 */
#include "KrHighDPIUtils.h"
#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace {
std::atomic<double> g_krDpiFactorSet{0.0};
} // namespace

double KrHighDPIUtils::GetScreenDPIFactor(const QScreen* screen)
{
    const double set = g_krDpiFactorSet.load();
    if (set > 0.0)
        return set;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

double KrHighDPIUtils::GetDPIFactor()
{
    return GetScreenDPIFactor(nullptr);
}

void KrHighDPIUtils::SetDPIFactor(double factor)
{
    // Zero and negative factors are both stored as 0, which GetScreenDPIFactor takes as no
    // override.
    g_krDpiFactorSet = factor > 0.0 ? factor : 0.0;
}

CKrMouseWheelAccumulator& CKrMouseWheelAccumulator::instance()
{
    static CKrMouseWheelAccumulator accumulator;
    return accumulator;
}
