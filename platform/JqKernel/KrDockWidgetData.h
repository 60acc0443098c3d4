#pragma once
// The records of the main window's layout: the state of one dock widget.
#include "OdaCommon.h"

// The state of one dock widget as the main window's layout records it.
struct DockWidgetData
{
    // Top-left position and size of the dock widget.
    OdInt32 x = 0;
    OdInt32 y = 0;
    OdInt32 w = 0;
    OdInt32 h = 0;
    // Size of the content (the auto-hide panel's size for palettes).
    OdInt32 widW = 0;
    OdInt32 widH = 0;
    bool visible = false;
    // The front tab of its tab group (or on screen).
    bool ontop = false;
    // Index in its tab group, -1 when not tabbed.
    OdInt32 docktabindex = -1;
    bool floating = false;
    // The dock area (1 left, 2 right, 4 top, 8 bottom), 0 when none.
    OdInt32 dockpos = 0;
    bool isautohideenabled = false;
    // Still to be applied when the palette is next shown; never saved.
    bool pending = false;
};
