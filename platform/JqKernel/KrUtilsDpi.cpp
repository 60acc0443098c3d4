#include "KrUtils.h"
#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace {
std::atomic<double> g_dpiFactorOverride{0.0};
} // namespace

double CKrUtils::dpiFactor()
{
    const double set = g_dpiFactorOverride.load();
    if (set > 0.0)
        return set;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

void CKrUtils::SetDpiFactor(double factor) { g_dpiFactorOverride = factor > 0.0 ? factor : 0.0; }
