/*
 * Defines the two settings names that the header only declares.
 */
#include "KrCommandLineTables.h"

const QString kKrCommandWindowGroup = QStringLiteral("window");
const QString kKrSecondCommandWindowKey = QStringLiteral("second_cmdwnd_geometry");
