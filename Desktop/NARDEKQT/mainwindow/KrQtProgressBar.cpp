/*
 * Falls back on the bare format as the caption, because Qt's own text is empty while the range is
 * 0 to 0.
 */
#include "KrQtProgressBar.h"

QString CKrQtProgressBar::text() const
{
    const QString own = QProgressBar::text();
    if (!own.isEmpty())
        return own;
    const QString pattern = format();
    if (minimum() == 0 && maximum() == 0 && !pattern.contains(QLatin1String("%m")) &&
        !pattern.contains(QLatin1String("%v")) && !pattern.contains(QLatin1String("%p")))
        return pattern;
    return QString();
}
