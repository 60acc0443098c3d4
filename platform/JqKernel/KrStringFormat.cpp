/*
 * Expands printf-style formats into a QString from a va_list. KrVFormat walks the format,
 * parseSpec reads each conversion, and convert fetches the matching argument, printing numbers
 * through snprintf and laying out text with pad. The KrFormatTexts mode decides how text and
 * character arguments are read, and the vformat wrappers choose it. Arguments are consumed
 * strictly in format order, so a conversion that disagrees with its argument's type also upsets
 * those after it. KrFormatConversions uses the same parser without touching arguments; EncodeHTML
 * is independent of formatting.
 */
#include "KrStringFormat.h"
#include "KrString.h"
#include <QTextCodec>
#include <cstdint>
#include <cstdio>

namespace {
// Largest width or precision accepted. It also sizes printNumber's buffer, so the two change
// together.
constexpr int kMaxField = 512;

enum class Length { None, Short, Long, LongLong };

// One conversion as parsed: where it ends in the format and what it is.
struct Spec
{
    bool valid = false;
    int end = 0; // index after the conversion (or after the literal text)
    QString flags;
    // -1 means not given, for the precision too; a width or precision of 0 is a real value.
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    QChar conversion;
};

bool isFlag(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(' ') || c == QLatin1Char('#') ||
           c == QLatin1Char('0');
}

// Digits at i; -1 when there are none, -2 when the number is too large.
int readNumber(const QString& f, int& i)
{
    if (i >= f.size() || !f.at(i).isDigit())
        return -1;
    int value = 0;
    while (i < f.size() && f.at(i).isDigit()) {
        value = value * 10 + f.at(i).digitValue();
        // Holding the value at 513 keeps long digit runs from overflowing: the next round gives at
        // most 5139 and is cut back again. The remaining digits are still consumed, so "%600d" is
        // rejected after its digits and comes out unchanged.
        if (value > kMaxField)
            value = kMaxField + 1;
        ++i;
    }
    return value > kMaxField ? -2 : value;
}

// Parses the sequence that starts with the percent sign at start; an
// invalid one ends where the parse stopped, so that the text up to there is
// copied literally.
Spec parseSpec(const QString& f, int start)
{
    Spec s;
    int i = start + 1;
    while (i < f.size() && isFlag(f.at(i)))
        s.flags += f.at(i++);
    s.width = readNumber(f, i);
    if (s.width == -2) {
        s.end = i;
        return s;
    }
    if (i < f.size() && f.at(i) == QLatin1Char('.')) {
        ++i;
        s.precision = readNumber(f, i);
        // A dot without digits means precision 0, as in C, so "%.f" prints no decimals.
        if (s.precision == -1)
            s.precision = 0;
        if (s.precision == -2) {
            s.end = i;
            return s;
        }
    }
    // The longer prefixes are tested first; otherwise "%lld" would take one l as Long and then
    // fail on the second.
    if (f.midRef(i, 3) == QLatin1String("I64")) {
        s.length = Length::LongLong;
        i += 3;
    } else if (f.midRef(i, 2) == QLatin1String("ll")) {
        s.length = Length::LongLong;
        i += 2;
    } else if (i < f.size() && f.at(i) == QLatin1Char('l')) {
        s.length = Length::Long;
        ++i;
    } else if (i < f.size() && f.at(i) == QLatin1Char('h')) {
        s.length = Length::Short;
        ++i;
    }
    // A rejected conversion ends before the offending character, which KrVFormat then scans as
    // ordinary text. "%*d" stops at the star this way, takes no argument and appears as written.
    s.end = i;
    if (i >= f.size())
        return s;
    const QChar c = f.at(i);
    const char ch = c.toLatin1();
    bool ok = false;
    switch (ch) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
        ok = true;
        break;
    case 'c':
        ok = s.length == Length::None || s.length == Length::Long;
        break;
    case 's':
        ok = s.length != Length::LongLong;
        break;
    case 'S':
        ok = s.length == Length::None;
        break;
    case 'f': case 'e': case 'E': case 'g': case 'G':
        ok = s.length == Length::None || s.length == Length::Long;
        break;
    default:
        break;
    }
    if (!ok)
        return s;
    s.valid = true;
    s.conversion = c;
    s.end = i + 1;
    return s;
}

QString pad(const QString& text, const Spec& s)
{
    // The width is a minimum: longer text is never cut, and a width of -1 always returns here.
    // Padding is with spaces, since the 0 flag has no effect on text.
    if (s.width <= text.size())
        return text;
    return s.flags.contains(QLatin1Char('-')) ? text.leftJustified(s.width) : text.rightJustified(s.width);
}

// The narrow printf spec of a numeric conversion: only characters that the
// parse accepted, with the length that the argument read here has.
QByteArray numericSpec(const Spec& s, const char* length, char conversion)
{
    // Rebuilds the conversion for snprintf with the length of the value actually passed:
    // "%-08I64x" becomes "%-08llx", and "%hd" becomes "%d" because convert has already narrowed
    // the value.
    QByteArray spec("%");
    QByteArray flags = s.flags.toLatin1();
    // The alternative form is defined for o, x, X and the floating-point
    // conversions only.
    if (conversion == 'd' || conversion == 'u')
        flags.replace('#', QByteArray());
    spec += flags;
    if (s.width >= 0)
        spec += QByteArray::number(s.width);
    if (s.precision >= 0)
        spec += '.' + QByteArray::number(s.precision);
    spec += length;
    spec += conversion;
    return spec;
}

template <class T>
QString printNumber(const QByteArray& spec, T value)
{
    // The longest output is the largest double under "%f" with precision 512: a sign, 309 digits,
    // the point and 512 decimals, 823 characters, which fits in 912 with the terminator.
    char buffer[kMaxField + 400];
    const int n = std::snprintf(buffer, sizeof buffer, spec.constData(), value);
    if (n < 0)
        return QString();
    // snprintf returns the length it wanted to write, so it is capped at what the buffer holds.
    return QString::fromLatin1(buffer, qMin(n, int(sizeof buffer) - 1));
}

QString utf16Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QStringLiteral("(null)");
}

QString wideText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QStringLiteral("(null)");
}

QString localeText(const char* text)
{
    return text ? QTextCodec::codecForLocale()->toUnicode(text) : QStringLiteral("(null)");
}

// One character given as a code point (an int); one that is none gives
// the replacement character.
QString codePoint(int value)
{
    // Negative values turn into large unsigned ones and fail the range check as well: -1 becomes
    // 0xFFFFFFFF.
    const uint c = uint(value);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return QString(QChar(QChar::ReplacementCharacter));
    return QString::fromUcs4(&c, 1);
}

// The text argument of a string conversion by the format's mode.
QString textArgument(const Spec& s, va_list& args, KrFormatTexts texts)
{
    // args refers to KrVFormat's own list, so reading here moves it on for the following
    // conversions. A null pointer prints as "(null)" in every mode.
    switch (texts) {
    case KrFormatTexts::Utf16:
        if (s.length == Length::Short) {
            const char* narrow = va_arg(args, const char*);
            return narrow ? QString::fromUtf8(narrow) : QStringLiteral("(null)");
        }
        return utf16Text(va_arg(args, const char16_t*));
    case KrFormatTexts::Wide:
        if (s.length == Length::Short)
            return localeText(va_arg(args, const char*));
        return wideText(va_arg(args, const wchar_t*));
    case KrFormatTexts::Narrow:
        // In the narrow mode "%S" and "%ls" take wide text; in the other two modes S reads the
        // same type as s.
        if (s.length == Length::Long || s.conversion == QLatin1Char('S'))
            return wideText(va_arg(args, const wchar_t*));
        return localeText(va_arg(args, const char*));
    }
    return QString();
}

QString charArgument(const Spec& s, va_list& args, KrFormatTexts texts)
{
    // Characters passed through an ellipsis are promoted to int, so an int is fetched whatever the
    // mode.
    const int value = va_arg(args, int);
    switch (texts) {
    case KrFormatTexts::Utf16: return QString(QChar(char16_t(value)));
    case KrFormatTexts::Wide: return codePoint(value);
    case KrFormatTexts::Narrow:
        if (s.length == Length::Long)
            return codePoint(value);
        {
            const char byte = char(value);
            return QTextCodec::codecForLocale()->toUnicode(&byte, 1);
        }
    }
    return QString();
}

QString convert(const Spec& s, va_list& args, KrFormatTexts texts)
{
    const char c = s.conversion.toLatin1();
    const bool wide = s.length == Length::LongLong;
    switch (c) {
    case 'd':
    case 'i':
        // Only ll and I64 fetch 64 bits. A single l reads an int, just as no length does, so
        // 64-bit values need one of the longer prefixes.
        if (wide)
            return printNumber(numericSpec(s, "ll", 'd'), static_cast<long long>(va_arg(args, std::int64_t)));
        // The cast to short keeps the low 16 bits with their sign: 65535 under "%hd" prints -1.
        // The unsigned branch below prints 65535.
        if (s.length == Length::Short)
            return printNumber(numericSpec(s, "", 'd'), int(short(va_arg(args, int))));
        return printNumber(numericSpec(s, "", 'd'), va_arg(args, int));
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (wide)
            return printNumber(numericSpec(s, "ll", c),
                               static_cast<unsigned long long>(va_arg(args, std::uint64_t)));
        if (s.length == Length::Short)
            return printNumber(numericSpec(s, "", c), unsigned(static_cast<unsigned short>(va_arg(args, unsigned))));
        return printNumber(numericSpec(s, "", c), va_arg(args, unsigned));
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return printNumber(numericSpec(s, "", c), va_arg(args, double));
    case 'c':
        return pad(charArgument(s, args, texts), s);
    case 's':
    case 'S': {
        QString text = textArgument(s, args, texts);
        // The cut comes before the padding, so "%5.2s" with "abcd" gives three spaces and "ab".
        // The whole text is read first, so it must be null-terminated even when a precision is
        // given.
        if (s.precision >= 0)
            text.truncate(s.precision);
        return pad(text, s);
    }
    default:
        return QString();
    }
}
} // namespace

QString KrVFormat(const QString& format, va_list args, KrFormatTexts texts)
{
    // Works on a copy that the helpers can take by reference; where va_list is an array type, the
    // parameter itself has decayed to a pointer and could not bind. The caller's list is not
    // advanced by the reads, and the copy needs its own va_end.
    va_list list;
    va_copy(list, args);
    QString out;
    out.reserve(format.size());
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        const Spec s = parseSpec(format, i);
        if (s.valid)
            out += convert(s, list, texts);
        else
            out += format.midRef(i, s.end - i);
        // The end always lies past the percent sign, so the loop advances; a lone "%" at the end
        // of the format is copied literally.
        i = s.end;
    }
    va_end(list);
    return out;
}

QString KrFormat(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = KrVFormat(QString::fromUtf16(format), args);
    va_end(args);
    return text;
}

// Lists the valid conversions in order, as written with flags, width and length: "%d of 100%% in
// %5.1f" gives "%d" and "%5.1f". Invalid sequences are skipped.
QStringList KrFormatConversions(const QString& format)
{
    QStringList list;
    int i = 0;
    while (i < format.size()) {
        if (format.at(i) != QLatin1Char('%')) {
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            i += 2;
            continue;
        }
        const Spec s = parseSpec(format, i);
        if (s.valid)
            list << format.mid(i, s.end - i);
        i = qMax(s.end, i + 1);
    }
    return list;
}

CKrString CKrString::vformat(const QString& format, va_list args)
{
    return CKrString(KrVFormat(format, args));
}

CKrString CKrString::vformat(const wchar_t* format, va_list args)
{
    // A null format gives an empty result and reads no arguments.
    return CKrString(KrVFormat(format ? QString::fromWCharArray(format) : QString(), args, KrFormatTexts::Wide));
}

CKrString CKrString::vformatA(const char* format, va_list args)
{
    const QString text = format ? QTextCodec::codecForLocale()->toUnicode(format) : QString();
    return CKrString(KrVFormat(text, args, KrFormatTexts::Narrow));
}

CKrString CKrString::EncodeHTML(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            // A character reference that is already one stays one.
            int j = i + 1;
            if (j < text.size() && text.at(j) == QLatin1Char('#'))
                ++j;
            const int first = j;
            while (j < text.size() && j - first < 10 && text.at(j).isLetterOrNumber())
                ++j;
            // At least one letter or digit and at most ten must stand before the semicolon, so
            // "&;" becomes "&amp;;" and "a & b" becomes "a &amp; b". Names are not looked up:
            // "&foo;" stays as it is.
            if (j > first && j < text.size() && text.at(j) == QLatin1Char(';')) {
                out += text.mid(i, j - i + 1);
                // Leaves i on the semicolon; the loop's increment then steps past it.
                i = j;
            } else {
                out += QLatin1String("&amp;");
            }
        } else if (c == QLatin1Char('<')) {
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QLatin1Char('"')) {
            out += QLatin1String("&quot;");
        } else {
            out += c;
        }
    }
    return CKrString(out);
}
