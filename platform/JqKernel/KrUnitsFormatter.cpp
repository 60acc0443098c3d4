/*
 * Turns lengths, angles, points and whole numbers into text and back, using units, precision and
 * angle conventions read from the drawing's header variables at each call. The conversions answer
 * 5100 on success and -5001 on refusal, and a refusal leaves the caller's result as it was. Point
 * text is built from RealToString, and StringToPoint reads its parts with StringToReal and
 * StringToAngle, so a change to a number format reaches points as well. Points also pass through
 * the user coordinate system, whose frame is worked out afresh for each conversion.
 */
#include "KrUnitsFormatter.h"
#include "KrDatabase.h"
#include "OdError.h"
#include <algorithm>
#include <cmath>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <limits>

// Holds the stored number of places to 0 to 8, so 12 becomes 8 and -1 becomes 0; the fraction code
// in RealToString shifts by this number and depends on the limit. The fallback is returned
// unclamped and must itself be in range.
int CKrUnitsFormatter::precision(const char* name, int fallback) const
{
    const OdString key{QLatin1String(name)};
    if (!m_database || !m_database->hasHeaderVar(key))
        return fallback;
    return std::clamp(int(m_database->headerVar(key)->getInt16()), 0, 8);
}

OdString CKrUnitsFormatter::FormatDistance(double value) const
{
    OdString text;
    // The three -1 arguments ask for the drawing's own settings. RealToString refuses an unknown
    // LUNITS, a length too large for fractions and a value that is not finite; decimals then stand
    // in, so the caller still gets a text.
    if (RealToString(text, value, -1, -1, -1) != 5100)
        text = OdString(QString::number(value, 'f', precision("LUPREC", 4)));
    return text;
}

OdString CKrUnitsFormatter::FormatAngle(double radians) const
{
    // fmod keeps the sign of its first operand, so -90 stays negative and needs the added turn to
    // become 270. The text is in decimal degrees whatever AUNITS says, and ANGBASE and ANGDIR play
    // no part.
    double degrees = std::fmod(radians * 180.0 / M_PI, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return OdString(QString::number(degrees, 'f', precision("AUPREC", 0)));
}

namespace {
// A fraction "n/d" of whole numbers (d not 0).
bool krFraction(const QString& numerator, const QString& denominator, double& value)
{
    const double d = denominator.toDouble();
    if (d == 0)
        return false;
    value = numerator.toDouble() / d;
    return true;
}

// The inches of a feet-and-inches or fractional text: "6", "6.5", "6-1/2",
// "6 1/2" or "1/2".
bool krInches(const QString& text, double& inches)
{
    // All three patterns are anchored at both ends, so leftover text makes the whole input fail.
    // "6-1/2" matches the first and gives 6 + 0.5 = 6.5, and a zero denominator is refused. No
    // sign is accepted, because krFeetAndInches has already taken it off.
    static const QRegularExpression mixed(QStringLiteral("^([0-9]+)(?:-|\\s+)([0-9]+)/([0-9]+)$"));
    static const QRegularExpression fraction(QStringLiteral("^([0-9]+)/([0-9]+)$"));
    static const QRegularExpression decimal(QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QRegularExpressionMatch m = mixed.match(text);
    if (m.hasMatch()) {
        double part = 0;
        if (!krFraction(m.captured(2), m.captured(3), part))
            return false;
        inches = m.captured(1).toDouble() + part;
        return true;
    }
    m = fraction.match(text);
    if (m.hasMatch())
        return krFraction(m.captured(1), m.captured(2), inches);
    if (!decimal.match(text).hasMatch())
        return false;
    inches = QLocale::c().toDouble(text);
    return true;
}

// Feet and inches ("1'6", "1'-6 1/2\"", "2'", "6\"", "6-1/2\"") and plain
// fractions ("3/4", "1-3/4"), in inches; an optional sign before all.
bool krFeetAndInches(QString text, double& value)
{
    text = text.trimmed();
    // The sign is taken off first and multiplied in at the end, so it covers feet and inches
    // together: "-1'6" is -(12 + 6) = -18 and not -12 + 6.
    double sign = 1;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        sign = text.startsWith(QLatin1Char('-')) ? -1 : 1;
        text = text.mid(1).trimmed();
    }
    if (text.isEmpty())
        return false;
    double feet = 0;
    // "1'-6 1/2\"" splits into 1 foot and, once the dash and the inch mark are gone, "6 1/2",
    // giving 12 + 6.5 = 18.5. A text that ends at the foot mark is whole feet, but "2'-" is
    // refused, since after a dash inches must follow.
    const int mark = text.indexOf(QLatin1Char('\''));
    if (mark >= 0) {
        static const QRegularExpression decimal(QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
        const QString feetText = text.left(mark).trimmed();
        if (!decimal.match(feetText).hasMatch())
            return false;
        feet = QLocale::c().toDouble(feetText);
        text = text.mid(mark + 1).trimmed();
        // The inches may follow after a dash: 1'-6".
        if (text.startsWith(QLatin1Char('-')))
            text = text.mid(1).trimmed();
        else if (text.isEmpty()) {
            value = sign * feet * 12.0;
            return true;
        }
    }
    if (text.endsWith(QLatin1Char('"')))
        text = text.left(text.size() - 1).trimmed();
    double inches = 0;
    if (!krInches(text, inches))
        return false;
    value = sign * (feet * 12.0 + inches);
    return std::isfinite(value);
}
} // namespace

int CKrUnitsFormatter::StringToReal(const OdString& text, double& value, bool unitsAllowed,
                                    bool expressionsAllowed) const
{
    bool ok = false;
    const QString typed = QString(text).trimmed();
    // The plain number is tried first and in the C locale, so the decimal point does not depend on
    // the user's system. Feet, inches and fractions are tried only when that fails, and either of
    // the two flags is enough to allow them.
    double parsed = QLocale::c().toDouble(typed, &ok);
    if (!ok && (unitsAllowed || expressionsAllowed))
        ok = krFeetAndInches(typed, parsed);
    if (!ok || !std::isfinite(parsed))
        return -5001;
    value = parsed;
    return 5100;
}

int CKrUnitsFormatter::ReadDouble(const OdString& text, double& value, OdString* rest) const
{
    // Anchored only at the start, so anything may follow the number: "12.5abc" gives 12.5 and the
    // rest "abc". An exponent counts only with digits, so "1e" gives 1 and leaves "e".
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"));
    const QString typed(text);
    const QRegularExpressionMatch match = number.match(typed);
    if (!match.hasMatch())
        return -5001;
    bool ok = false;
    const double parsed = QLocale::c().toDouble(match.captured(0).trimmed(), &ok);
    if (!ok || !std::isfinite(parsed))
        return -5001;
    value = parsed;
    // The match includes leading blanks, which is why the rest is cut from the untrimmed text.
    if (rest)
        *rest = OdString(typed.mid(match.capturedLength(0)));
    return 5100;
}

namespace {
// Digits of a magnitude with the sign only where something is left after
// rounding (no "-0.00").
QString krSigned(bool negative, const QString& magnitude)
{
    // Matches a magnitude that shows nothing but zeros in any of RealToString's formats, such as
    // "0.00", "0'-0\"" or "0.00E+00". So -0.001 at two places loses its minus, while "0'-0 1/2\""
    // keeps it.
    static const QRegularExpression zero(QStringLiteral("^[0'\\-\\.\" ]*(?:E[+-][0-9]+)?$"));
    if (!negative || zero.match(magnitude).hasMatch())
        return magnitude;
    return QLatin1Char('-') + magnitude;
}

// Euclid's algorithm: 8 and 16 run through (16, 8) to (8, 0) and give 8. The result is zero only
// when both arguments are, which the caller's non-zero numerator rules out before it divides.
int krGcd(int a, int b)
{
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Whole inches and a reduced fraction, from a count of 1/den inches.
QString krInchesWithFraction(qint64 units, int den)
{
    // 104 sixteenths are 6 whole and 8 left, which reduces to "6 1/2". The count must not be
    // negative; the sign is added afterwards by krSigned.
    const qint64 whole = units / den;
    int num = int(units % den);
    QString text = QString::number(whole);
    if (num != 0) {
        const int g = krGcd(num, den);
        text += QStringLiteral(" %1/%2").arg(num / g).arg(den / g);
    }
    return text;
}

// Degrees, minutes and seconds of the precision: 0 "45d", 1-2 "45d30'",
// 3-4 "45d30'15\"", above 4 with decimals of seconds.
QString krDms(double degrees, int places)
{
    const int secondsPlaces = places > 4 ? places - 4 : 0;
    // The angle is rounded once, to the smallest unit shown, before it is split, so that carries
    // come out right. At places 2, 59.9999 degrees becomes 216000 seconds and prints as "60d0'"
    // and not as "59d60'".
    const double step = places == 0 ? 3600.0 : places <= 2 ? 60.0 : std::pow(10.0, -secondsPlaces);
    const double seconds = std::round(degrees * 3600.0 / step) * step;
    // The small addend keeps a product that lands just below a whole second from losing that
    // second in floor. The remainder can then be slightly negative, which the max below catches.
    const qint64 wholeSeconds = qint64(std::floor(seconds + 1e-9));
    const qint64 d = wholeSeconds / 3600;
    const qint64 m = (wholeSeconds % 3600) / 60;
    const double s = seconds - double(d * 3600 + m * 60);
    QString text = QString::number(d) + QLatin1Char('d');
    if (places >= 1)
        text += QString::number(m) + QLatin1Char('\'');
    if (places >= 3)
        text += QString::number(std::max(0.0, s), 'f', secondsPlaces) + QLatin1Char('"');
    return text;
}

// A number with the places, taken round a full turn of `turn` once the
// rounding reaches it ("360" becomes "0").
QString krTurnNumber(double value, int places, double turn)
{
    // The comparison with the turn has to follow the rounding: 359.999 is below 360 and reaches it
    // only as 360.00. One subtraction is enough because callers pass an angle already brought
    // within a turn.
    const double scale = std::pow(10.0, places);
    double rounded = std::round(value * scale) / scale;
    if (rounded >= turn)
        rounded -= turn;
    return QString::number(std::max(0.0, rounded), 'f', places);
}
} // namespace

int CKrUnitsFormatter::RealToString(OdString& text, double value, int units, int places, int) const
{
    if (!std::isfinite(value))
        return -5001;
    // Negative units or places ask for the drawing's setting. Explicit places are capped at 8, but
    // a units number outside 1 to 5 is refused by the switch. The last parameter has no effect.
    if (units < 0)
        units = IntVariable("LUNITS", 2);
    places = places < 0 ? precision("LUPREC", 4) : std::min(places, 8);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    QString shown;
    switch (units) {
    case 1:
        shown = QString::number(magnitude, 'E', places);
        break;
    case 2:
        shown = QString::number(magnitude, 'f', places);
        break;
    case 3: {
        // Feet and decimal inches.
        const double scale = std::pow(10.0, places);
        // Rounding comes before the split into feet. At two places 11.999 becomes 12.00 and shows
        // as 1'-0.00\"; rounded after the split it would read 0'-12.00\".
        const double inches = std::round(magnitude * scale) / scale;
        const double feet = std::floor(inches / 12.0 + 1e-12);
        shown = QString::number(feet, 'f', 0) + QStringLiteral("'-")
                + QString::number(std::max(0.0, inches - feet * 12.0), 'f', places) + QLatin1Char('"');
        break;
    }
    case 4:
    case 5: {
        // Inches in 1/2^places: feet and inches with a fraction, or a
        // plain fractional number.
        const int den = 1 << places;
        // With 4 places den is 16, so 18.5 becomes 296 sixteenths. A foot is 192 of them, which
        // leaves 1 foot and 104 sixteenths, shown as 1'-6 1/2\". From here on the arithmetic is in
        // whole numbers, so the carry into feet is exact.
        const double count = std::round(magnitude * den);
        // A double holds whole numbers exactly up to 2^53, about 9.007e15. Below this limit the
        // count is exact and fits a qint64; larger lengths are refused, and FormatDistance and
        // PointText then use decimals.
        if (count > 9.0e15)
            return -5001;
        const qint64 units64 = qint64(count);
        if (units == 5) {
            shown = units64 % den != 0 && units64 < den
                        ? QString(krInchesWithFraction(units64, den)).mid(2) // "1/2", not "0 1/2"
                        : krInchesWithFraction(units64, den);
        } else {
            const qint64 perFoot = qint64(12) * den;
            shown = QString::number(units64 / perFoot) + QStringLiteral("'-")
                    + krInchesWithFraction(units64 % perFoot, den) + QLatin1Char('"');
        }
        break;
    }
    default:
        return -5001;
    }
    text = OdString(krSigned(negative, shown));
    return 5100;
}

int CKrUnitsFormatter::AngleToString(OdString& text, double value, int units, int places, int,
                                     bool orientation) const
{
    if (!std::isfinite(value))
        return -5001;
    if (units < 0)
        units = IntVariable("AUNITS", 0);
    places = places < 0 ? precision("AUPREC", 0) : std::min(places, 8);
    const bool clockwise = IntVariable("ANGDIR", 0) != 0;
    const auto normalized = [](double a) {
        a = std::fmod(a, 2 * M_PI);
        return a < 0 ? a + 2 * M_PI : a;
    };
    // ANGBASE plays no part in a bearing. An orientation under clockwise ANGDIR is negated because
    // StringToOrient negates it on the way in, so the text reads back as the same angle.
    if (units == 4) {
        // A bearing names the absolute direction.
        const double direction = normalized(orientation && clockwise ? -value : value) * 180.0 / M_PI;
        const auto dmsOff = [places](double off) { return krDms(off, places); };
        const QString zero = krDms(0, places);
        const QString quarter = krDms(90, places);
        QString shown;
        const bool north = direction < 180.0;
        // The offset is measured from north (90) in the upper half and from south (270) in the
        // lower. A direction of 44.5 degrees is 45.5 off north and shows at places 2 as "N 45d30'
        // E"; 260 is 10 off south, to the west.
        const double off = north ? std::fabs(90.0 - direction) : std::fabs(270.0 - direction);
        const bool east = north ? direction < 90.0 || direction > 270.0 : direction > 270.0;
        const QString offText = dmsOff(off);
        // Comparing the formatted texts instead of the numbers applies the precision that will be
        // shown: an offset that would print like 0 or 90 degrees collapses to a single letter.
        if (offText == zero)
            shown = north ? QStringLiteral("N") : QStringLiteral("S");
        else if (offText == quarter)
            shown = direction < 90.0 || direction >= 270.0 ? QStringLiteral("E") : QStringLiteral("W");
        else
            shown = QString(north ? QStringLiteral("N ") : QStringLiteral("S ")) + offText
                    + (east ? QStringLiteral(" E") : QStringLiteral(" W"));
        text = OdString(shown);
        return 5100;
    }
    // Measured as it is typed back: from ANGBASE in ANGDIR for a
    // direction, from 0 for an orientation.
    double typed = value;
    if (!orientation) {
        // The reverse of StringToAngle: with ANGBASE at 90 degrees and clockwise ANGDIR, a stored
        // 60 degrees shows as 90 - 60 = 30.
        const double base = RealVariable("ANGBASE", 0.0);
        typed = clockwise ? base - value : value - base;
    }
    typed = normalized(typed);
    QString shown;
    switch (units) {
    case 0:
        shown = krTurnNumber(typed * 180.0 / M_PI, places, 360.0);
        break;
    case 1: {
        shown = krDms(typed * 180.0 / M_PI, places);
        // krDms can round up to a full turn. Only the "360" is exchanged for "0", so "360d0'"
        // becomes "0d0'" and the other parts stay.
        if (shown.startsWith(QStringLiteral("360d")))
            shown = QLatin1Char('0') + shown.mid(3);
        break;
    }
    case 2:
        shown = krTurnNumber(typed * 200.0 / M_PI, places, 400.0) + QLatin1Char('g');
        break;
    case 3:
        shown = QString::number(typed, 'f', places) + QLatin1Char('r');
        break;
    default:
        return -5001;
    }
    text = OdString(shown);
    return 5100;
}

// The stored number comes back without a range check, so callers must cope with unit kinds they do
// not know, as the switches above do by refusing them.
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
    // Keeps out "12.0", "1e3" and empty text. Reading 64 bits lets a number just past the int
    // range, such as 2147483648, be refused by comparison instead of wrapping; one too long even
    // for that clears ok.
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
    // Scaled to length 1, because PointToUCS measures along the axes by dot product. A vector of
    // almost no length has no direction and gives way to the fallback.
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
    // Parallel axes span no plane, so all three go back to the world's together; the origin read
    // above is kept.
    if (z.length() < 1e-12) {
        x = OdGeVector3d(1, 0, 0);
        y = OdGeVector3d(0, 1, 0);
        z = OdGeVector3d(0, 0, 1);
        return;
    }
    z = z.normal();
    // Y is rebuilt from Z and X, which keeps the frame at right angles even when the stored Y is
    // skewed; X is the direction that is kept. PointFromUCS can undo PointToUCS only because of
    // this.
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
    // The parts are added up without a sign and the minus comes last, so "-12d30'" is -12.5 and
    // not -11.5. Minutes and seconds have no upper limit: "12d90'" gives 13.5.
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
    // A mark in the text outranks plainKind, which the callers take from AUNITS: "50g" is 50
    // grads, or 45 degrees, even in a drawing set to radians. Without a mark plainKind decides,
    // with bearings and negative kinds read as degrees.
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
        // Text that is no plain number goes on to the degree parser, so "45d30'" is accepted under
        // decimal degrees too.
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
    // The offset starts at north or south and may not pass a quarter turn, as the direction would
    // then leave the quadrant its letters name.
    if (!krDegreesMinutesSeconds(m.captured(2).replace(QLatin1Char('D'), QLatin1Char('d')), off) || off < 0
        || off > M_PI / 2)
        return false;
    const bool north = m.captured(1) == QLatin1String("N");
    const bool east = m.captured(3) == QLatin1String("E");
    const double axis = north ? M_PI / 2 : 1.5 * M_PI;
    // Turned from the north or south axis toward east or west.
    const double sign = (north == east) ? -1.0 : 1.0;
    // N45d30'E turns back from 90 to 44.5 degrees, and S10dW from 270 to 260.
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

int CKrUnitsFormatter::PointToString(OdString& text, const OdGePoint3d& value, bool relative, int units,
                                     int decimals, char separator) const
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return -5001;
    text = OdString(PointText(value, 3, relative, units, decimals, separator));
    return 5100;
}

int CKrUnitsFormatter::PointToString(OdString& text, const OdGePoint2d& value, bool relative, int units,
                                     int decimals, char separator) const
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
        return -5001;
    text = OdString(PointText(OdGePoint3d(value.x, value.y, 0.0), 2, relative, units, decimals, separator));
    return 5100;
}

QString CKrUnitsFormatter::PointText(const OdGePoint3d& value, int coordinates, bool relative, int units,
                                     int decimals, char separator) const
{
    OdGePoint3d shown = PointToUCS(value);
    if (relative) {
        // Subtracting the image of the world origin cancels the shift and leaves only the
        // rotation. With the UCS origin at (10,0,0) and world axes, (3,4,0) maps to (-7,4,0) and
        // the world origin to (-10,0,0), so (3,4,0) is shown.
        const OdGePoint3d origin = PointToUCS(OdGePoint3d());
        shown = OdGePoint3d(shown.x - origin.x, shown.y - origin.y, shown.z - origin.z);
    }
    const QString joint = QString(QLatin1Char(separator)) + QLatin1Char(' ');
    // Each coordinate as a distance of the units (a value that cannot be
    // written, in units the formatter does not know, in decimals).
    const auto number = [&](double v) {
        OdString part;
        // The second try uses decimal units with the same places. It fails only for a number that
        // is not finite, which the change of coordinates can still produce from very large finite
        // input.
        if (RealToString(part, v, units, decimals, -1) != 5100 && RealToString(part, v, 2, decimals, -1) != 5100)
            return QString::number(v);
        return QString(part);
    };
    QString result = number(shown.x) + joint + number(shown.y);
    if (coordinates > 2)
        result += joint + number(shown.z);
    if (relative)
        result.prepend(QLatin1Char('@'));
    return result;
}

int CKrUnitsFormatter::IntToString(OdString& text, int value) const
{
    text = OdString(QString::number(value));
    return 5100;
}

int CKrUnitsFormatter::StringToAngle(const OdString& typed, int unitKind, double& value, int* flags, bool) const
{
    if (flags)
        *flags = 0;
    const QString text = QString(typed);
    double radians = 0;
    // A bearing is an absolute direction, so it returns before ANGBASE and ANGDIR are applied, and
    // flag 1 tells the caller so. Under kind 4, text that is no bearing is still read below as
    // degrees.
    if ((unitKind == 4 || unitKind == -1) && krBearing(text, radians)) {
        if (flags)
            *flags = 1;
        value = radians;
        return 5100;
    }
    // Text beyond the largest real is no angle.
    if (!krTypedAngle(text, unitKind, IntVariable("AUNITS", 0), radians) || !std::isfinite(radians))
        return -5001;
    const double base = RealVariable("ANGBASE", 0.0);
    const bool clockwise = IntVariable("ANGDIR", 0) != 0;
    // With ANGBASE at 90 degrees and clockwise ANGDIR, "30" gives 90 - 30 = 60. AngleToString
    // holds the opposite formula, and the two have to change together.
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
    // Text beyond the largest real is no angle.
    if (!krTypedAngle(text, unitKind, IntVariable("AUNITS", 0), radians) || !std::isfinite(radians))
        return -5001;
    // Neither ANGBASE nor ANGDIR is applied, and the angle is not brought within a turn: -30 stays
    // negative and 450 stays above 360.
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
    // The star is looked for ahead of the at sign, so "*@1,2" works, while in "@*1,2" the star
    // stays in the first coordinate and the input is refused.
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
    // The caller's base point comes first, then the drawing's LASTPOINT; without either the
    // default point remains.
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
    // After a star the numbers are world coordinates and the base must be too; otherwise both are
    // in the user coordinate system, and the last step converts the sum back.
    const OdGePoint3d base = world ? baseWorld : PointToUCS(baseWorld);
    OdGePoint3d typedPoint;
    // A lone "@" stands for the base point itself.
    if (text.isEmpty()) {
        typedPoint = base;
    } else if (text.contains(QLatin1Char('<'))) {
        const QStringList parts = text.split(QLatin1Char('<'));
        double distance = 0;
        double angle = 0;
        if (parts.size() != 2 || StringToReal(OdString(parts[0]), distance, true, true) != 5100
            || StringToAngle(OdString(parts[1]), -1, angle, nullptr, false) != 5100)
            return -5001;
        // From a base of (10,10,0), "@5<90" gives (10,15,0) with ANGBASE 0 and counter-clockwise
        // angles; without the at sign it gives (0,5,0). The angle was read with kind -1, so it may
        // carry its own unit mark or be a bearing.
        const OdGePoint3d from = relative ? base : OdGePoint3d(0, 0, base.z);
        typedPoint = OdGePoint3d(from.x + distance * std::cos(angle), from.y + distance * std::sin(angle),
                                 relative ? base.z : 0.0);
        // 2 stands for distance and angle, 1 for relative input, so "@5<90" reports 3.
        if (flags)
            *flags = 2 | (relative ? 1 : 0);
    } else {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() < 2 || parts.size() > 3)
            return -5001;
        // A missing third coordinate stays 0, which in relative input keeps the height of the
        // base: "@3,4" from (10,10,5) gives (13,14,5). Each part may be in feet and inches, so
        // "1'6,2'" is (18,24,0).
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
