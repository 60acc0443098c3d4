#pragma once
// The kernel's TrueType font database: the font families the system offers.
#include "KrString.h"
#include <QStringList>

class CKrTTFDatabase
{
public:
    // The database; null while there is no Qt GUI application (fonts are
    // not known before).
    static CKrTTFDatabase* instance();
    // The families of scalable fonts, sorted.
    QStringList getFamilyNames() const;
    // Whether the font cache is rebuilt at start (switch /regenttfcache).
    static void setRegenTtfCache(bool regenerate);
    static bool regenTtfCache();
};
