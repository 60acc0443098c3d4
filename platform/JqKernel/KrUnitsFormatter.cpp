#include "KrUnitsFormatter.h"
#include "KrDatabase.h"
#include "OdError.h"
#include <algorithm>
#include <cmath>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <limits>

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

int CKrUnitsFormatter::IntVariable(const char* name, int fallback) const
{
    const OdString key{QLatin1String(name)};
    if (!m_database || !m_database->hasHeaderVar(key))
        return fallback;
    return m_database->headerVar(key)->getInt32();
}

double CKrUnitsFormatter::RealVariable(const char* name, double fallback) const
{
    const OdString key{QLatin1String(name)};
    if (!m_database || !m_database->hasHeaderVar(key))
        return fallback;
    return m_database->headerVar(key)->getDouble();
}

int CKrUnitsFormatter::StringToInt(const OdString& text, int& value) const
{
    const QString trimmed = QString(text).trimmed();
    static const QRegularExpression whole(QStringLiteral("^[-+]?[0-9]+$"));
    if (!whole.match(trimmed).hasMatch())
        return -5001;
    bool ok = false;
    const qlonglong parsed = trimmed.toLongLong(&ok);
    if (!ok || parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
        return -5001;
    value = int(parsed);
    return 5100;
}

namespace {
OdGeVector3d krUcsAxis(const CKrDatabase* database, const char* name, const OdGeVector3d& fallback)
{
    const OdString key{QLatin1String(name)};
    if (!database || !database->hasHeaderVar(key))
        return fallback;
    const OdGePoint3d p = database->headerVar(key)->getPoint3d();
    const OdGeVector3d v(p.x, p.y, p.z);
    return v.length() > 1e-12 ? v.normal() : fallback;
}

// The user coordinate system's origin and axes (world XY when the drawing
// has none or its axes are unusable).
void krUcsFrame(const CKrDatabase* database, OdGePoint3d& origin, OdGeVector3d& x, OdGeVector3d& y,
                OdGeVector3d& z)
{
    const OdString key("UCSORG");
    origin = database && database->hasHeaderVar(key) ? database->headerVar(key)->getPoint3d() : OdGePoint3d();
    x = krUcsAxis(database, "UCSXDIR", OdGeVector3d(1, 0, 0));
    y = krUcsAxis(database, "UCSYDIR", OdGeVector3d(0, 1, 0));
    z = x.crossProduct(y);
    if (z.length() < 1e-12) {
        x = OdGeVector3d(1, 0, 0);
        y = OdGeVector3d(0, 1, 0);
        z = OdGeVector3d(0, 0, 1);
        return;
    }
    z = z.normal();
    y = z.crossProduct(x).normal();
}

double krNormalizeAngle(double a)
{
    a = std::fmod(a, 2 * M_PI);
    if (a < 0)
        a += 2 * M_PI;
    return a;
}

// A number read with the C locale (blanks around it allowed).
bool krNumber(const QString& text, double& value)
{
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Degrees, minutes and seconds "12d30'15\"" (each part may be left out,
// the degrees being given) in radians.
bool krDegreesMinutesSeconds(const QString& text, double& radians)
{
    static const QRegularExpression dms(QStringLiteral(
        "^\\s*([-+]?)\\s*([0-9]*\\.?[0-9]+)\\s*(?:[dD°]\\s*(?:([0-9]*\\.?[0-9]+)\\s*')?\\s*(?:([0-9]*\\.?[0-9]+)\\s*\")?)?\\s*$"));
    const QRegularExpressionMatch m = dms.match(text);
    if (!m.hasMatch())
        return false;
    double degrees = m.captured(2).toDouble();
    if (!m.captured(3).isEmpty())
        degrees += m.captured(3).toDouble() / 60.0;
    if (!m.captured(4).isEmpty())
        degrees += m.captured(4).toDouble() / 3600.0;
    if (m.captured(1) == QLatin1String("-"))
        degrees = -degrees;
    radians = degrees * M_PI / 180.0;
    return true;
}

// A typed angle without bearing in the unit kind, in radians; -1 tells the
// unit by its mark (a plain number counts in `plainKind`).
bool krTypedAngle(QString text, int kind, int plainKind, double& radians)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    const QChar last = text.at(text.size() - 1).toLower();
    if (kind == -1) {
        if (last == QLatin1Char('g'))
            kind = 2;
        else if (last == QLatin1Char('r'))
            kind = 3;
        else if (text.contains(QLatin1Char('d')) || text.contains(QLatin1Char('D')) || text.contains(QChar(0xB0)))
            kind = 1;
        else
            kind = plainKind == 4 || plainKind < 0 ? 0 : plainKind;
    }
    double value = 0;
    switch (kind) {
    case 0:
        if (!krNumber(text, value))
            return krDegreesMinutesSeconds(text, radians);
        radians = value * M_PI / 180.0;
        return true;
    case 1:
    case 4:
        return krDegreesMinutesSeconds(text, radians);
    case 2:
        if (last == QLatin1Char('g'))
            text.chop(1);
        if (!krNumber(text, value))
            return false;
        radians = value * M_PI / 200.0;
        return true;
    case 3:
        if (last == QLatin1Char('r'))
            text.chop(1);
        if (!krNumber(text, value))
            return false;
        radians = value;
        return true;
    default:
        return false;
    }
}

// A surveyor's bearing "N45d30'E", "S10dW", "N", "E": the absolute
// direction counter-clockwise from east, in radians.
bool krBearing(const QString& typed, double& radians)
{
    const QString text = typed.trimmed().toUpper();
    static const QRegularExpression bearing(QStringLiteral("^([NS])(.+)([EW])$"));
    if (text == QLatin1String("N") || text == QLatin1String("S") || text == QLatin1String("E")
        || text == QLatin1String("W")) {
        radians = text == QLatin1String("E") ? 0.0 : text == QLatin1String("N") ? M_PI / 2
                                             : text == QLatin1String("W") ? M_PI : 1.5 * M_PI;
        return true;
    }
    const QRegularExpressionMatch m = bearing.match(text);
    if (!m.hasMatch())
        return false;
    double off = 0;
    if (!krDegreesMinutesSeconds(m.captured(2).replace(QLatin1Char('D'), QLatin1Char('d')), off) || off < 0
        || off > M_PI / 2)
        return false;
    const bool north = m.captured(1) == QLatin1String("N");
    const bool east = m.captured(3) == QLatin1String("E");
    const double axis = north ? M_PI / 2 : 1.5 * M_PI;
    // Turned from the north or south axis toward east or west.
    const double sign = (north == east) ? -1.0 : 1.0;
    radians = krNormalizeAngle(axis + sign * off);
    return true;
}
} // namespace

OdGePoint3d CKrUnitsFormatter::PointToUCS(const OdGePoint3d& world) const
{
    OdGePoint3d origin;
    OdGeVector3d x, y, z;
    krUcsFrame(m_database, origin, x, y, z);
    const OdGeVector3d d = world - origin;
    return OdGePoint3d(d.dotProduct(x), d.dotProduct(y), d.dotProduct(z));
}

OdGePoint3d CKrUnitsFormatter::PointFromUCS(const OdGePoint3d& ucs) const
{
    OdGePoint3d origin;
    OdGeVector3d x, y, z;
    krUcsFrame(m_database, origin, x, y, z);
    return origin + x * ucs.x + y * ucs.y + z * ucs.z;
}

void CKrUnitsFormatter::PointToString(OdString& text, const OdGePoint3d& value, bool relative, int /*units*/,
                                      int decimals, char separator) const
{
    // TODO(input): the drawing's other linear units (feet and inches,
    // fractions), as StringToReal reads them.
    OdGePoint3d shown = PointToUCS(value);
    if (relative) {
        const OdGePoint3d origin = PointToUCS(OdGePoint3d());
        shown = OdGePoint3d(shown.x - origin.x, shown.y - origin.y, shown.z - origin.z);
    }
    const int places = decimals < 0 ? precision("LUPREC", 4) : std::clamp(decimals, 0, 8);
    const QString joint = QString(QLatin1Char(separator)) + QLatin1Char(' ');
    // A value that rounds to zero shows as 0, not as -0.
    const auto number = [places](double v) {
        const QString digits = QString::number(v, 'f', places);
        return digits.startsWith(QLatin1Char('-')) && digits.count(QLatin1Char('0')) == digits.size() - 1 -
                                                             (digits.contains(QLatin1Char('.')) ? 1 : 0)
                   ? digits.mid(1)
                   : digits;
    };
    QString result = number(shown.x) + joint + number(shown.y) + joint + number(shown.z);
    if (relative)
        result.prepend(QLatin1Char('@'));
    text = OdString(result);
}

int CKrUnitsFormatter::StringToAngle(const OdString& typed, int unitKind, double& value, int* flags, bool) const
{
    if (flags)
        *flags = 0;
    const QString text = QString(typed);
    double radians = 0;
    if ((unitKind == 4 || unitKind == -1) && krBearing(text, radians)) {
        if (flags)
            *flags = 1;
        value = radians;
        return 5100;
    }
    if (!krTypedAngle(text, unitKind, IntVariable("AUNITS", 0), radians))
        return -5001;
    const double base = RealVariable("ANGBASE", 0.0);
    const bool clockwise = IntVariable("ANGDIR", 0) != 0;
    value = krNormalizeAngle(base + (clockwise ? -radians : radians));
    return 5100;
}

int CKrUnitsFormatter::StringToOrient(const OdString& typed, int unitKind, double& value, int, double) const
{
    const QString text = QString(typed);
    const bool clockwise = IntVariable("ANGDIR", 0) != 0;
    double radians = 0;
    if ((unitKind == 4 || unitKind == -1) && krBearing(text, radians)) {
        value = krNormalizeAngle(clockwise ? -radians : radians);
        return 5100;
    }
    if (!krTypedAngle(text, unitKind, IntVariable("AUNITS", 0), radians))
        return -5001;
    value = radians;
    return 5100;
}

int CKrUnitsFormatter::StringToPoint(OdGePoint3d& point, const OdString& typed, int* flags,
                                     const OdGePoint3d* basePoint) const
{
    if (flags)
        *flags = 0;
    QString text = QString(typed).trimmed();
    bool world = false;
    if (text.startsWith(QLatin1Char('*'))) {
        world = true;
        text = text.mid(1).trimmed();
    }
    bool relative = false;
    if (text.startsWith(QLatin1Char('@'))) {
        relative = true;
        text = text.mid(1).trimmed();
    }
    if (text.isEmpty() && !relative)
        return -5001;
    // The point relative input starts from, in the coordinates typed.
    OdGePoint3d baseWorld;
    if (basePoint) {
        baseWorld = *basePoint;
    } else if (m_database) {
        try {
            baseWorld = m_database->getLASTPOINT();
        } catch (const OdError&) {
            // A database class that keeps no LASTPOINT of its own.
            const OdString key("LASTPOINT");
            if (m_database->hasHeaderVar(key))
                baseWorld = m_database->headerVar(key)->getPoint3d();
        }
    }
    const OdGePoint3d base = world ? baseWorld : PointToUCS(baseWorld);
    OdGePoint3d typedPoint;
    if (text.isEmpty()) {
        typedPoint = base;
    } else if (text.contains(QLatin1Char('<'))) {
        const QStringList parts = text.split(QLatin1Char('<'));
        double distance = 0;
        double angle = 0;
        if (parts.size() != 2 || StringToReal(OdString(parts[0]), distance, true, true) != 5100
            || StringToAngle(OdString(parts[1]), -1, angle, nullptr, false) != 5100)
            return -5001;
        const OdGePoint3d from = relative ? base : OdGePoint3d(0, 0, base.z);
        typedPoint = OdGePoint3d(from.x + distance * std::cos(angle), from.y + distance * std::sin(angle),
                                 relative ? base.z : 0.0);
        if (flags)
            *flags = 2 | (relative ? 1 : 0);
    } else {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() < 2 || parts.size() > 3)
            return -5001;
        double c[3] = {0, 0, 0};
        for (int i = 0; i < parts.size(); ++i)
            if (StringToReal(OdString(parts[i]), c[i], true, true) != 5100)
                return -5001;
        typedPoint = OdGePoint3d(c[0], c[1], c[2]);
        if (relative) {
            typedPoint = OdGePoint3d(base.x + c[0], base.y + c[1], base.z + c[2]);
            if (flags)
                *flags = 1;
        }
    }
    point = world ? typedPoint : PointFromUCS(typedPoint);
    return 5100;
}
