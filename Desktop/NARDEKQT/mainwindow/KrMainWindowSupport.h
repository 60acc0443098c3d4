#pragma once
// What the main window's parts share.
#include <QtGlobal>

class QPoint;

// Whether the point (global) lies in the available area of some screen.
bool KrMainWindowPointOnScreen(const QPoint& point);
