#pragma once
// What the main window's parts share.
#include <QtGlobal>

class QPoint;

// The system variable's value as a 32-bit integer; 0 when it is unknown or
// cannot be read.
qint32 KrMainWindowReadVariable(const char* name);

// Whether the point (global) lies in the available area of some screen.
bool KrMainWindowPointOnScreen(const QPoint& point);
