#pragma once
// What the main window's parts share.
#include <QtGlobal>

// The system variable's value as a 32-bit integer; 0 when it is unknown or
// cannot be read.
qint32 KrMainWindowReadVariable(const char* name);
