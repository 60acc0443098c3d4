#include "KrCommandLineTables.h"

const QString kKrCommandWindowGroup = QStringLiteral("window");
const QString kKrSecondCommandWindowKey = QStringLiteral("second_cmdwnd_geometry");

KrCompletionCache& KrCommandCompletionCache()
{
    static KrCompletionCache cache;
    return cache;
}
