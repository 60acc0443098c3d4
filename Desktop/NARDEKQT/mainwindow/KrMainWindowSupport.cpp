/*
 * Tests a global point against the available area of each screen, which leaves out taskbars and
 * docks; without screens the answer is false.
 */
#include "KrMainWindowSupport.h"
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <algorithm>

bool KrMainWindowPointOnScreen(const QPoint& point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&point](const QScreen* screen) { return screen->availableGeometry().contains(point); });
}
