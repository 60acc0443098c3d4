/*
 * Lists the scalable font families sorted without regard to letter case, and holds the
 * process-wide flag for rebuilding the font cache, atomic so that threads may set and read it
 * unlocked.
 */
#include "KrTTFDatabase.h"
#include <QFontDatabase>
#include <QGuiApplication>
#include <atomic>

namespace {
std::atomic<bool> g_regenerate{false};
}

QStringList CKrTTFDatabase::getFamilyNames() const
{
    QStringList names;
    const QFontDatabase fonts;
    for (const QString& family : fonts.families())
        if (fonts.isScalable(family))
            names << family;
    names.sort(Qt::CaseInsensitive);
    return names;
}

void CKrTTFDatabase::setRegenTtfCache(bool regenerate)
{
    g_regenerate = regenerate;
}

bool CKrTTFDatabase::regenTtfCache()
{
    return g_regenerate.load();
}
