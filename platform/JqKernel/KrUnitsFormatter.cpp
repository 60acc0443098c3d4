#include "KrUnitsFormatter.h"
#include "KrDatabase.h"
#include <algorithm>
#include <cmath>
#include <QLocale>

int CKrUnitsFormatter::precision(const char* name, int fallback) const
{
    const OdString key{QLatin1String(name)};
    if (!m_database || !m_database->hasHeaderVar(key))
        return fallback;
    return std::clamp(int(m_database->headerVar(key)->getInt16()), 0, 8);
}

OdString CKrUnitsFormatter::FormatDistance(double value) const
{
    return OdString(QString::number(value, 'f', precision("LUPREC", 4)));
}

OdString CKrUnitsFormatter::FormatAngle(double radians) const
{
    double degrees = std::fmod(radians * 180.0 / M_PI, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return OdString(QString::number(degrees, 'f', precision("AUPREC", 0)));
}

int CKrUnitsFormatter::StringToReal(const OdString& text, double& value, bool, bool) const
{
    // TODO(input): the drawing's other linear units (feet and inches,
    // fractions) with the coordinate grammar.
    bool ok = false;
    const double parsed = QLocale::c().toDouble(QString(text).trimmed(), &ok);
    if (!ok || !std::isfinite(parsed))
        return -5001;
    value = parsed;
    return 5100;
}
