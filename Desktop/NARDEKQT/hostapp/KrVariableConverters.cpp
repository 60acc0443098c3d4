/*
 * Turns the text of a stored setting into a typed value and a result buffer's value back into
 * text. The whole-number converters share one 64-bit parser and differ only in the bounds they
 * give it, so a number is narrowed only after it has passed its range test. The template
 * specialisations below map a C++ type to its converter, which lets generic callers such as
 * KrTypedSettings::ValueOf choose by type alone. The functions keep no state of their own and need
 * no order of calls.
 */
#include "KrVariableConverters.h"
#include <QDir>
#include <QRegularExpression>
#include <limits>

namespace {
// Both bounds are inclusive. Text that overflows even 64 bits makes toLongLong report failure, so
// it ends like any malformed text. For a short, "70000" parses but exceeds 32767 and gives
// nothing, where a bare cast would have made it 4464.
std::optional<long long> integer(const CKrString& text, long long low, long long high)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}
} // namespace

bool ConvertStringToBool(const CKrString& text)
{
    return text.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
           text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

std::optional<OdInt8> ConvertStringToChar(const CKrString& text)
{
    // The text is read as a numeral, not as a character: "65" gives 65 and "A" gives nothing.
    if (auto v = integer(text, std::numeric_limits<OdInt8>::min(), std::numeric_limits<OdInt8>::max()))
        return OdInt8(*v);
    return std::nullopt;
}

std::optional<OdInt16> ConvertStringToShort(const CKrString& text)
{
    if (auto v = integer(text, std::numeric_limits<OdInt16>::min(), std::numeric_limits<OdInt16>::max()))
        return OdInt16(*v);
    return std::nullopt;
}

std::optional<OdUInt16> ConvertStringToUShort(const CKrString& text)
{
    if (auto v = integer(text, 0, std::numeric_limits<OdUInt16>::max()))
        return OdUInt16(*v);
    return std::nullopt;
}

std::optional<OdInt32> ConvertStringToLong(const CKrString& text)
{
    if (auto v = integer(text, std::numeric_limits<OdInt32>::min(), std::numeric_limits<OdInt32>::max()))
        return OdInt32(*v);
    return std::nullopt;
}

std::optional<OdUInt32> ConvertStringToULong(const CKrString& text)
{
    // The low bound is the signed minimum so that negative text gets through, and the cast then
    // wraps modulo 2^32: "-1" becomes 4294967295.
    if (auto v = integer(text, std::numeric_limits<OdInt32>::min(), std::numeric_limits<OdUInt32>::max()))
        return OdUInt32(*v);
    return std::nullopt;
}

std::optional<double> ConvertStringToDouble(const CKrString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

OdString ConvertStringToOdString(const CKrString& text)
{
    return text.toOdString();
}

template <>
std::optional<bool> ConvertStringTo<bool>(const CKrString& text)
{
    // The optional is never empty here, so a caller cannot tell unrecognised text from a stored
    // false.
    return ConvertStringToBool(text);
}
template <>
std::optional<OdInt8> ConvertStringTo<OdInt8>(const CKrString& text)
{
    return ConvertStringToChar(text);
}
template <>
std::optional<OdInt16> ConvertStringTo<OdInt16>(const CKrString& text)
{
    return ConvertStringToShort(text);
}
template <>
std::optional<OdUInt16> ConvertStringTo<OdUInt16>(const CKrString& text)
{
    return ConvertStringToUShort(text);
}
template <>
std::optional<OdInt32> ConvertStringTo<OdInt32>(const CKrString& text)
{
    return ConvertStringToLong(text);
}
template <>
std::optional<OdUInt32> ConvertStringTo<OdUInt32>(const CKrString& text)
{
    return ConvertStringToULong(text);
}
template <>
std::optional<double> ConvertStringTo<double>(const CKrString& text)
{
    return ConvertStringToDouble(text);
}
template <>
std::optional<OdString> ConvertStringTo<OdString>(const CKrString& text)
{
    return ConvertStringToOdString(text);
}
template <>
std::optional<OdDb::LineWeight> ConvertStringTo<OdDb::LineWeight>(const CKrString& text)
{
    // Only the 32-bit range is tested; a number that matches no enumerator is converted too.
    if (auto v = ConvertStringToLong(text))
        return OdDb::LineWeight(*v);
    return std::nullopt;
}
template <>
std::optional<OdDb::ProxyImage> ConvertStringTo<OdDb::ProxyImage>(const CKrString& text)
{
    if (auto v = ConvertStringToLong(text))
        return OdDb::ProxyImage(*v);
    return std::nullopt;
}

CKrString ConvertToString(const OdResBuf* value)
{
    if (!value)
        return CKrString();
    // 17 significant digits are enough to restore any double exactly; 0.1 is written as
    // 0.10000000000000001. The decimal sign is a point in every locale, so the comma can separate
    // coordinates.
    const auto real = [](double d) { return QString::number(d, 'g', 17); };
    return std::visit(
        [&real](const auto& v) -> CKrString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return CKrString(v ? QStringLiteral("1") : QStringLiteral("0"));
            else if constexpr (std::is_integral_v<V>)
                return CKrString(QString::number(qlonglong(v)));
            else if constexpr (std::is_same_v<V, double>)
                return CKrString(real(v));
            else if constexpr (std::is_same_v<V, OdString>)
                return CKrString(v);
            else if constexpr (std::is_same_v<V, OdGePoint2d>)
                return CKrString(real(v.x) + QLatin1Char(',') + real(v.y));
            else if constexpr (std::is_same_v<V, OdGePoint3d>)
                return CKrString(real(v.x) + QLatin1Char(',') + real(v.y) + QLatin1Char(',') + real(v.z));
            else
                return CKrString();
        },
        value->value());
}

bool FolderExists(const CKrString& path)
{
    return QDir(path).exists();
}

bool IsColourText(const CKrString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
        return true;
    if (auto index = integer(CKrString(t), 1, 255))
        return true;
    // Three digits at most keep toInt from overflowing but still admit 256 to 999, hence the loop
    // below.
    static const QRegularExpression rgb(QStringLiteral("^(?:RGB:)?\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rgb.match(t);
    if (!m.hasMatch())
        return false;
    // Group 0 is the whole match, so the components start at 1. "RGB:255,0,300" matches the
    // pattern and fails at the third.
    for (int i = 1; i <= 3; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}
