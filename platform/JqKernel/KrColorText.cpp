/*
 * Converts colours to and from text. The reader tries the two words first and then goes by length:
 * up to three characters must be a palette index, anything longer three components. Both kinds of
 * number pass through one strict digit reader, and the colour is assigned only after the whole
 * text has been accepted.
 */
#include "KrColorText.h"
#include <QStringList>

namespace {
// A decimal number of one to three digits no greater than maximum; -1
// otherwise (signs, blanks and other characters included).
int colorTextNumber(const QString& text, int maximum)
{
    // Three digits reach 999 at most, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 3)
        return -1;
    int value = 0;
    for (const QChar c : text)
    {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= maximum ? value : -1;
}
} // namespace

bool KrReadColorText(const QString& text, OdCmEntityColor& color)
{
    if (text.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
    {
        color = OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer);
        return true;
    }
    if (text.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
    {
        color = OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock);
        return true;
    }
    // An empty text also comes here and is refused. No triple is lost, since the shortest,
    // "0,0,0", has five characters.
    if (text.size() <= 3)
    {
        const int index = colorTextNumber(text, 256);
        if (index < 0)
            return false;
        color = OdCmEntityColor::byACI(OdInt16(index));
        return true;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    // Collected first, so that "255,128,300" fails at its last part with the colour still
    // untouched.
    int rgb[3];
    for (int i = 0; i < 3; ++i)
    {
        rgb[i] = colorTextNumber(parts[i], 255);
        if (rgb[i] < 0)
            return false;
    }
    color = OdCmEntityColor(OdUInt8(rgb[0]), OdUInt8(rgb[1]), OdUInt8(rgb[2]));
    return true;
}

QString KrColorToText(const OdCmEntityColor& color)
{
    switch (color.colorMethod())
    {
    case OdCmEntityColor::kByLayer: return QStringLiteral("ByLayer");
    case OdCmEntityColor::kByBlock: return QStringLiteral("ByBlock");
    case OdCmEntityColor::kByACI: return QString::number(color.colorIndex());
    case OdCmEntityColor::kByColor:
        return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
    default: return QString();
    }
}
