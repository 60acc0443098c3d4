#pragma once
// Settings names under which the main window's layout records are stored:
// everything under the group "window".
#include <QString>

extern const QString kKrMainWindowGroup;            // "window"
extern const QString kKrMainWindowVersionKey;       // "version"
extern const QString kKrMainWindowLayoutKey;        // "layout" (older form)
extern const QString kKrMainWindowDockWidgetsKey;   // "dockwidgets": group, and older form's name list
extern const QString kKrMainWindowToolBarsKey;      // "toolbars"
extern const QString kKrMainWindowGeometryKey;      // "geometry"
extern const QString kKrMainWindowScreenIndexKey;   // "geometryscreenindex"
// Written with the dock sizes: they are in the screen's own pixels, and an
// older store without it had them scaled down once.
extern const QString kKrMainWindowSavedDpiKey;      // "SAVEDPI"
// The version the layout writes.
constexpr int kKrMainWindowLayoutVersion = 2;
