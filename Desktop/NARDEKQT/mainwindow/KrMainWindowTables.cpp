#include "KrMainWindowTables.h"

const QString kKrMainWindowGroup = QStringLiteral("window");
const QString kKrMainWindowLayoutKey = QStringLiteral("layout");
const QString kKrMainWindowDockWidgetsKey = QStringLiteral("dockwidgets");
const QString kKrMainWindowGeometryKey = QStringLiteral("geometry");
const QString kKrMainWindowScreenIndexKey = QStringLiteral("geometryscreenindex");
