/*
 * Holds the strings behind the layout's settings names; after a change to one, records already
 * stored under the old name are no longer found through it.
 */
#include "KrMainWindowTables.h"

const QString kKrMainWindowGroup = QStringLiteral("window");
const QString kKrMainWindowVersionKey = QStringLiteral("version");
const QString kKrMainWindowLayoutKey = QStringLiteral("layout");
const QString kKrMainWindowDockWidgetsKey = QStringLiteral("dockwidgets");
const QString kKrMainWindowToolBarsKey = QStringLiteral("toolbars");
const QString kKrMainWindowGeometryKey = QStringLiteral("geometry");
const QString kKrMainWindowScreenIndexKey = QStringLiteral("geometryscreenindex");
const QString kKrMainWindowSavedDpiKey = QStringLiteral("SAVEDPI");
