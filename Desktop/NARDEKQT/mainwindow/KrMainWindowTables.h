#pragma once
// Settings names under which the main window saves and restores itself.
#include <QString>

extern const QString kKrMainWindowGroup;            // "window"
extern const QString kKrMainWindowLayoutKey;        // "layout"
extern const QString kKrMainWindowDockWidgetsKey;   // "dockwidgets"
extern const QString kKrMainWindowGeometryKey;      // "geometry"
extern const QString kKrMainWindowScreenIndexKey;   // "geometryscreenindex"
