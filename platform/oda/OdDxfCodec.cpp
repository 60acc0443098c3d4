/*
 * Reads and writes DXF text as pairs of lines, a group code and its value. The code fixes the
 * value's kind through one table, by which the reader checks and converts the value. The reader
 * pulls the stream through one growing buffer and hands out views into it, so a value must be used
 * before the next read. The text codec turns bytes into strings and back by the drawing's version
 * and code page. The writer gathers groups in a string, leaves out codes that R12 lacks when set
 * to R12, and passes the bytes on at 1 MiB or on flush.
 */
#include "OdDxfCodec.h"
#include "OdCodePage.h"
#include "OdDxfCode.h"
#include <QTextCodec>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Kinds of group codes 0…1071, made once.
struct DxfKindTable
{
    // Indexed by group code; codes whose type has no case below, such as 0 or 8, stay text.
    OdUInt8 kinds[1072];
    DxfKindTable()
    {
        for (int code = 0; code < 1072; ++code) {
            OdUInt8 kind = OdDxfKind::kText;
            switch (OdDxfCode::_getType(code)) {
            case OdDxfCode::Double:
            case OdDxfCode::Angle:
            case OdDxfCode::Point: kind = OdDxfKind::kReal; break;
            case OdDxfCode::Integer8:
            case OdDxfCode::Integer16: kind = OdDxfKind::kInt16; break;
            case OdDxfCode::Integer32: kind = OdDxfKind::kInt32; break;
            case OdDxfCode::Integer64: kind = OdDxfKind::kInt64; break;
            case OdDxfCode::Bool: kind = OdDxfKind::kBool; break;
            case OdDxfCode::Handle:
            case OdDxfCode::ObjectId:
            case OdDxfCode::SoftPointerId:
            case OdDxfCode::HardPointerId:
            case OdDxfCode::SoftOwnershipId:
            case OdDxfCode::HardOwnershipId: kind = OdDxfKind::kHandle; break;
            case OdDxfCode::BinaryChunk: kind = OdDxfKind::kBinary; break;
            default: break;
            }
            // 1005 is a handle in extended data, but nothing resolves it: any text passes.
            if (code == 1005)
                kind = OdDxfKind::kText;
            kinds[code] = kind;
        }
    }
};

// Built on first use; the language makes that build run once even when threads meet here.
const DxfKindTable& dxfKindTable()
{
    static const DxfKindTable table;
    return table;
}

struct DxfVersionName
{
    const char* name;
    OdDb::DwgVersion version;
};
// Searched by name and by version. AC1012 and AC1014 are recognised here although
// odDxfWrittenVersions leaves them out.
constexpr DxfVersionName kDxfVersionNames[] = {
    {"AC1009", OdDb::kDHL_1009}, {"AC1012", OdDb::kDHL_1012}, {"AC1014", OdDb::kDHL_1014},
    {"AC1015", OdDb::kDHL_1015}, {"AC1018", OdDb::kDHL_1018}, {"AC1021", OdDb::kDHL_1021},
    {"AC1024", OdDb::kDHL_1024}, {"AC1027", OdDb::kDHL_1027}, {"AC1032", OdDb::kDHL_1032},
};

// Lets the codec methods skip the code page for bytes below 0x80; empty input counts as ASCII.
bool codecIsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

int codecHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Replaces each \U+XXXX (four hexadecimal digits) with its character.
QString codecDecodeEscapes(QString text)
{
    int at = text.indexOf(QLatin1String("\\U+"));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    int from = 0;
    while (at >= 0) {
        // An escape takes seven characters: "\U+00B0" gives the one character 0x00B0. With less
        // text left, digits starts false and the loop does not read past the end.
        bool digits = at + 7 <= text.size();
        ushort value = 0;
        for (int i = 0; digits && i < 4; ++i) {
            const QChar c = text.at(at + 3 + i);
            const int v = c.unicode() < 128 ? codecHexValue(char(c.unicode())) : -1;
            digits = v >= 0;
            value = ushort(value * 16 + std::max(v, 0));
        }
        if (digits) {
            out += QStringView(text).mid(from, at - from);
            // Each escape is one UTF-16 unit, so two in a row, D83D and DE00, join into one
            // character beyond 0xFFFF.
            out += QChar(value);
            from = at + 7;
        }
        // After a broken escape the search moves on by one character and from stays, so its text
        // is copied unchanged later.
        at = text.indexOf(QLatin1String("\\U+"), digits ? at + 7 : at + 1);
    }
    out += QStringView(text).mid(from);
    return out;
}

// Writes four digits whatever the value, as codecDecodeEscapes expects: 0x000A gives \U+000A.
void codecAppendEscape(char16_t unit, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\U+";
    out += digits[(unit >> 12) & 0xF];
    out += digits[(unit >> 8) & 0xF];
    out += digits[(unit >> 4) & 0xF];
    out += digits[unit & 0xF];
}

// Cuts a value to 40 bytes, so that a huge line does not end up whole in an error message.
QString codecShown(std::string_view value)
{
    QString shown = QString::fromUtf8(value.data(), int(std::min<size_t>(value.size(), 40)));
    if (value.size() > 40)
        shown += QStringLiteral("…");
    return shown;
}

// Answers a view into the same bytes; line ends and other control characters stay.
std::string_view codecTrimmed(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}
} // namespace

// Codes outside the table, negative ones included, count as text and do not index it.
OdUInt8 odDxfValueKind(int code)
{
    return code >= 0 && code < 1072 ? dxfKindTable().kinds[code] : OdUInt8(OdDxfKind::kText);
}

// When it writes R12, the writer drops the codes refused here; 90, 100 and 330 are examples.
bool odDxfR12HasCode(int code)
{
    return (code >= 0 && code <= 79) || (code >= 140 && code <= 147) || (code >= 170 && code <= 175)
           || (code >= 210 && code <= 239) || code == 999 || (code >= 1000 && code <= 1071);
}

// An exact, case-sensitive match once outer blanks are dropped; no match gives kDHL_Unknown and no
// error.
OdDb::DwgVersion odDxfVersionOf(std::string_view acadver)
{
    acadver = codecTrimmed(acadver);
    for (const DxfVersionName& v : kDxfVersionNames)
        if (acadver == v.name)
            return v.version;
    return OdDb::kDHL_Unknown;
}

const char* odDxfVersionName(OdDb::DwgVersion version)
{
    for (const DxfVersionName& v : kDxfVersionNames)
        if (version == v.version)
            return v.name;
    return "";
}

// Must stay in ascending order: odDxfSaveVersionFor takes the first entry that is not older than
// its argument and falls back to the last.
const std::vector<OdDb::DwgVersion>& odDxfWrittenVersions()
{
    static const std::vector<OdDb::DwgVersion> versions{OdDb::kDHL_1009, OdDb::kDHL_1015, OdDb::kDHL_1018,
                                                        OdDb::kDHL_1021, OdDb::kDHL_1024, OdDb::kDHL_1027,
                                                        OdDb::kDHL_1032};
    return versions;
}

// Picks the nearest written version at or above the given one: kDHL_1012 and kDHL_1014 go up to
// kDHL_1015. A version above the whole list gets kDHL_1032.
OdDb::DwgVersion odDxfSaveVersionFor(OdDb::DwgVersion version)
{
    for (const OdDb::DwgVersion written : odDxfWrittenVersions())
        if (written >= version)
            return written;
    return odDxfWrittenVersions().back();
}

const char* odDxfReleaseName(OdDb::DwgVersion version)
{
    switch (version) {
    case OdDb::kDHL_1009: return "R12";
    case OdDb::kDHL_1012: return "R13";
    case OdDb::kDHL_1014: return "R14";
    case OdDb::kDHL_1015: return "2000";
    case OdDb::kDHL_1018: return "2004";
    case OdDb::kDHL_1021: return "2007";
    case OdDb::kDHL_1024: return "2010";
    case OdDb::kDHL_1027: return "2013";
    case OdDb::kDHL_1032: return "2018";
    default: return "";
    }
}

// --- text -------------------------------------------------------------------------

void OdDxfTextCodec::setup(OdDb::DwgVersion version, const OdString& dwgCodePage)
{
    // A null m_codec stands for UTF-8 in the methods below. These fields are reset first, so a
    // second setup does not keep the former code page.
    m_codec = nullptr;
    m_latin1 = false;
    m_codePageName = OdString("ANSI_1252");
    // From kDHL_1021 on the text is UTF-8 whatever code page is passed, and the name stays at the
    // default.
    if (version >= OdDb::kDHL_1021)
        return;
    const QString wanted = dwgCodePage.trimmed().toUpper();
    // $DWGCODEPAGE names the code page as the kit's table does.
    m_codec = odCodePageCodec(wanted.isEmpty() ? CP_ANSI_1252 : odCodePageByName(OdString(wanted)));
    if (m_codec) {
        if (!wanted.isEmpty())
            m_codePageName = wanted;
        return;
    }
    // A code page this build lacks: bytes pass through as Latin-1, so that
    // what is written back is what was read.
    m_codec = QTextCodec::codecForName("ISO-8859-1");
    m_latin1 = true;
    m_codePageName = wanted;
}

// Escapes are resolved on both paths, since ASCII and UTF-8 text may hold them too.
OdString OdDxfTextCodec::decode(std::string_view bytes) const
{
    QString text;
    if (!m_codec || codecIsAscii(bytes))
        text = QString::fromUtf8(bytes.data(), int(bytes.size()));
    else
        text = m_codec->toUnicode(bytes.data(), int(bytes.size()));
    return OdString(codecDecodeEscapes(std::move(text)));
}

// Changes the encoding alone: \U+ escapes stay as written, unlike in decode.
std::string OdDxfTextCodec::toUtf8(std::string_view bytes) const
{
    if (!m_codec || codecIsAscii(bytes))
        return std::string(bytes);
    return m_codec->toUnicode(bytes.data(), int(bytes.size())).toStdString();
}

void OdDxfTextCodec::encode(const OdString& text, std::string& out) const
{
    if (!m_codec) {
        const QByteArray utf8 = text.toUtf8();
        out.append(utf8.constData(), size_t(utf8.size()));
        return;
    }
    // Characters the code page holds go as its bytes, the others as escapes.
    QString run;
    // Converts the gathered run in one call. It has to run before an escape is added, or the
    // escape would land ahead of the characters that precede it.
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        const QByteArray bytes = m_codec->fromUnicode(run);
        out.append(bytes.constData(), size_t(bytes.size()));
        run.clear();
    };
    for (const QChar c : text) {
        // ASCII is taken without asking the codec. Surrogate halves go to the escapes, so a
        // character beyond 0xFFFF becomes two of them. With ANSI_1252, "A" followed by 0x4E00
        // gives A\U+4E00.
        if (c.unicode() < 0x80 || (!c.isSurrogate() && m_codec->canEncode(c))) {
            run += c;
        } else {
            flush();
            codecAppendEscape(c.unicode(), out);
        }
    }
    flush();
}

// ASCII, or any text when the output is UTF-8, is copied byte for byte; the rest goes through
// encode and its escapes.
void OdDxfTextCodec::encodeUtf8(std::string_view utf8, std::string& out) const
{
    if (!m_codec || codecIsAscii(utf8)) {
        out.append(utf8.data(), utf8.size());
        return;
    }
    encode(OdString(QString::fromUtf8(utf8.data(), int(utf8.size()))), out);
}

// --- reading ----------------------------------------------------------------------

OdDxfTagReader::OdDxfTagReader(OdStreamBuf* stream, const OdString& fileName)
    : m_stream(stream), m_fileName(fileName)
{
    // Reading starts at the stream's present position, so m_left counts the bytes from there; a
    // position past the end gives 0.
    const OdUInt64 length = stream->length();
    const OdUInt64 at = stream->tell();
    m_left = length > at ? length - at : 0;
    // The whole of a small file, a MiB of a larger one; refill grows it for
    // a line that does not fit.
    m_capacity = size_t(std::min<OdUInt64>(OdUInt64(1) << 20, std::max<OdUInt64>(m_left, 4096)));
    m_buffer.reset(new char[m_capacity]);
}

OdDxfTagReader::~OdDxfTagReader() = default;

// Leaves by exception, so code after a failed check in the callers does not run.
void OdDxfTagReader::failAt(OdUInt32 line, OdResult code, const QString& message) const
{
    throw OdError(code, OdString(QStringLiteral("%1, line %2: %3").arg(m_fileName).arg(line).arg(message)));
}

// Moves the unread bytes to the front and fills the room behind them from the stream. Views handed
// out earlier may then point at moved or freed bytes, so callers must take what they need from a
// view first.
void OdDxfTagReader::refill()
{
    if (m_pos > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // A full buffer holds part of one line: twice the room, up to what the
    // longest line with its line end needs and what the stream still has.
    if (m_end == m_capacity && m_left > 0 && m_capacity < kMaxLine + 2) {
        // A 1 MiB buffer that holds one unfinished line grows to 2 MiB, or less if the stream has
        // less to give. Since m_left is above 0 here, the new size exceeds m_end and the read
        // below gains at least a byte.
        const size_t grown =
            size_t(std::min<OdUInt64>(std::min(m_capacity * 2, kMaxLine + 2), OdUInt64(m_end) + m_left));
        std::unique_ptr<char[]> buffer(new char[grown]);
        std::memcpy(buffer.get(), m_buffer.get(), m_end);
        m_buffer = std::move(buffer);
        m_capacity = grown;
    }
    const size_t room = m_capacity - m_end;
    const size_t count = size_t(std::min<OdUInt64>(room, m_left));
    if (count > 0) {
        m_stream->getBytes(m_buffer.get() + m_end, OdUInt32(count));
        m_end += count;
        m_left -= count;
    }
}

// Shows up to 32 bytes without consuming them. The first call also loads the buffer and steps over
// the byte-order mark; readLine calls it for that effect.
std::string_view OdDxfTagReader::head()
{
    if (!m_started) {
        m_started = true;
        refill();
        // A UTF-8 byte-order mark.
        if (m_end >= 3 && std::memcmp(m_buffer.get(), "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
    }
    return std::string_view(m_buffer.get() + m_pos, std::min<size_t>(m_end - m_pos, 32));
}

// Answers the next line without its line feed and one carriage return before it; false means that
// no byte was left. The view points into the buffer and lasts until the next refill.
bool OdDxfTagReader::readLine(std::string_view& line)
{
    head();
    for (;;) {
        const char* start = m_buffer.get() + m_pos;
        const size_t available = m_end - m_pos;
        // The longest allowed line takes kMaxLine bytes, a carriage return and a line feed, so its
        // line feed lies within the first kMaxLine + 2 bytes and the search need not go further.
        const void* found = std::memchr(start, '\n', std::min(available, kMaxLine + 2));
        if (found) {
            const size_t length = size_t(static_cast<const char*>(found) - start);
            ++m_line;
            size_t content = length;
            if (content > 0 && start[content - 1] == '\r')
                --content;
            if (content > kMaxLine)
                failAt(m_line, eDxfReadAborted, QStringLiteral("a line longer than 64 MiB"));
            line = std::string_view(start, content);
            m_pos += length + 1;
            return true;
        }
        // That many bytes without a line feed cannot become an allowed line, whatever follows.
        if (available > kMaxLine + 1) {
            ++m_line;
            failAt(m_line, eDxfReadAborted, QStringLiteral("a line longer than 64 MiB"));
        }
        if (m_left == 0) {
            if (available == 0)
                return false;
            // The last line, without a line end.
            ++m_line;
            size_t content = available;
            if (start[content - 1] == '\r')
                --content;
            if (content > kMaxLine)
                failAt(m_line, eDxfReadAborted, QStringLiteral("a line longer than 64 MiB"));
            line = std::string_view(start, content);
            m_pos = m_end;
            return true;
        }
        // The next pass computes start afresh and searches the line from its beginning, because
        // refill may have moved it.
        refill();
    }
}

// Reads one group. False comes back when the input ends between groups; an end after the code line
// is an error.
bool OdDxfTagReader::next()
{
    std::string_view codeText;
    if (!readLine(codeText))
        return false;
    m_codeLine = m_line;
    const std::string_view digits = codecTrimmed(codeText);
    int code = 0;
    // The number must fill the trimmed line: "  0" passes, while "10x" and an empty line fail. It
    // is parsed before the value line is read, since that read may refill the buffer under
    // codeText.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        fail(eInvalidGroupCode, QStringLiteral("a group code (a whole number from 0 to 1071) was expected, found \"%1\"")
                                    .arg(codecShown(codeText)));
    if (code < 0 || code > 1071)
        fail(eInvalidGroupCode, QStringLiteral("the group code %1 is out of range").arg(code));
    m_code = code;
    m_kind = dxfKindTable().kinds[code];
    if (!readLine(m_value))
        fail(eEndOfFile, QStringLiteral("the file ends after group code %1, before its value").arg(code));
    // With m_groupLines filled, errors name the lines listed there instead of those counted here:
    // the entry is the code's line and the one after it the value's. Groups beyond the list use
    // its last entry.
    if (!m_groupLines.empty()) {
        const OdUInt32 at = m_groupLines[std::min(m_group, m_groupLines.size() - 1)];
        m_codeLine = at;
        m_line = at + 1;
    }
    ++m_group;
    // Runs last so that its errors carry the line number set above.
    parseValue();
    return true;
}

// Writes the code right-aligned in three columns, so 0 gives "  0", then the value on its own
// line. The value must hold no line feed, which would end it early and make the rest read as a
// group code.
void odDxfAppendGroup(QByteArray& out, int code, std::string_view value)
{
    out += QByteArray::number(code).rightJustified(3, ' ');
    out += '\n';
    out.append(value.data(), int(value.size()));
    // The reader drops one carriage return before a line feed.
    if (!value.empty() && value.back() == '\r')
        out += '\r';
    out += '\n';
}

void OdDxfTagReader::parseValue()
{
    const auto bad = [&](const char* what) {
        failAt(m_line, eInvalidResBuf,
               QStringLiteral("the value \"%1\" of group code %2 is not %3").arg(codecShown(m_value)).arg(m_code).arg(
                   QLatin1String(what)));
    };
    switch (m_kind) {
    case OdDxfKind::kText: return;
    case OdDxfKind::kReal: {
        std::string_view v = codecTrimmed(m_value);
        // from_chars takes no leading plus sign, so it is removed first.
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), m_real);
        // from_chars accepts words such as "inf" and "nan"; isfinite refuses them.
        if (v.empty() || error != std::errc() || end != v.data() + v.size() || !std::isfinite(m_real))
            bad("a real number");
        return;
    }
    case OdDxfKind::kInt16:
    case OdDxfKind::kInt32:
    case OdDxfKind::kInt64:
    case OdDxfKind::kBool: {
        std::string_view v = codecTrimmed(m_value);
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), m_integer);
        // 18446744073709551615 does not fit OdInt64, is read again as unsigned and ends as -1 with
        // the same 64 bits. A negative number out of range stays an error.
        if (error == std::errc::result_out_of_range && m_kind == OdDxfKind::kInt64 && !v.empty() && v.front() != '-') {
            // 64-bit values above the signed range keep their bits.
            OdUInt64 u = 0;
            const auto r = std::from_chars(v.data(), v.data() + v.size(), u);
            end = r.ptr;
            error = r.ec;
            m_integer = OdInt64(u);
        }
        if (v.empty() || error != std::errc() || end != v.data() + v.size())
            bad("an integer");
        // The narrower kinds admit both the signed and the unsigned range, so -32768 and 65535
        // pass for a 16-bit code and m_integer keeps the number as written. Bool codes share the
        // 16-bit range.
        const bool inRange = m_kind == OdDxfKind::kInt64
                             || (m_kind == OdDxfKind::kInt32 ? m_integer >= -2147483648LL && m_integer <= 4294967295LL
                                                             : m_integer >= -32768 && m_integer <= 65535);
        if (!inRange)
            bad(m_kind == OdDxfKind::kInt32 ? "a 32-bit integer" : "a 16-bit integer");
        return;
    }
    case OdDxfKind::kHandle: {
        const std::string_view v = codecTrimmed(m_value);
        // A value that is no hexadecimal number is text: a name where a
        // handle belongs (some writers give a record's name, or nothing),
        // or group 5 of a dimension style (DIMBLK). The object reader
        // decides: it resolves or keeps such a name, and refuses it where
        // it must be a handle (the object's own, a typed reference).
        if (v.empty() || v.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
            // The kind changes for this one group, so users must look at the kind after next() and
            // not at the code's usual one.
            m_kind = OdDxfKind::kText;
            return;
        }
        // Sixteen digits fill 64 bits; leading zeros count towards them.
        if (v.size() > 16)
            failAt(m_line, eInvalidResBuf,
                   QStringLiteral("the handle \"%1\" of group code %2 overflows 64 bits").arg(codecShown(m_value)).arg(m_code));
        OdUInt64 h = 0;
        for (const char c : v)
            h = (h << 4) | OdUInt64(codecHexValue(c));
        if (h == ~OdUInt64(0))
            failAt(m_line, eInvalidResBuf,
                   QStringLiteral("the handle \"%1\" of group code %2 is out of range").arg(codecShown(m_value)).arg(m_code));
        m_handle = h;
        return;
    }
    case OdDxfKind::kBinary: {
        // Checked but not converted: m_value keeps the digits. An empty value passes.
        const std::string_view v = codecTrimmed(m_value);
        if (v.size() % 2 != 0)
            bad("binary data (pairs of hexadecimal digits)");
        for (const char c : v)
            if (codecHexValue(c) < 0)
                bad("binary data (pairs of hexadecimal digits)");
        return;
    }
    default: return;
    }
}

// --- writing ----------------------------------------------------------------------

void odDxfFormatReal(double value, int precision, std::string& out)
{
    char buffer[64];
    std::to_chars_result r;
    // For a precision outside 1 to 15, to_chars writes the shortest text that reads back as the
    // same double.
    if (precision >= 16 || precision < 1)
        r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    else
        r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
    const std::string_view text(buffer, size_t(r.ptr - buffer));
    out.append(text);
    // A whole number gets a decimal part: 5 becomes "5.0". "1e+20", "inf" and "nan" contain one of
    // these letters and stay as they are.
    if (text.find_first_of(".eEni") == std::string_view::npos)
        out += ".0";
}

void odDxfFormatHandle(OdUInt64 value, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    char buffer[16];
    int n = 0;
    do {
        // Digits come lowest first and are copied out in reverse: 0x1F stores F, then 1, and gives
        // "1F". The do loop makes 0 write "0", and 64 bits need at most the 16 places.
        buffer[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n > 0)
        out += buffer[--n];
}

OdDxfTagWriter::OdDxfTagWriter(OdStreamBuf* stream, const OdDxfTextCodec& codec, int precision)
    : m_stream(stream), m_codec(codec), m_precision(precision)
{
    m_buffer.reserve(1 << 20);
}

// Does not write what is still buffered: flush has to be called after the last group.
OdDxfTagWriter::~OdDxfTagWriter() = default;

// Starts a group with its code line. False means that the group is left out, and the caller must
// then write no value, or the pairs of lines would shift.
bool OdDxfTagWriter::codeLine(int code)
{
    if (m_r12 && !odDxfR12HasCode(code)) {
        // Subclass markers and application groups are structure, no data.
        if (code != 100 && code != 102)
            ++m_dropped[code];
        return false;
    }
    // Pads the code to three columns: "  0", " 62", "100".
    if (code < 10)
        m_buffer += "  ";
    else if (code < 100)
        m_buffer += ' ';
    char digits[8];
    const auto r = std::to_chars(digits, digits + sizeof(digits), code);
    m_buffer.append(digits, size_t(r.ptr - digits));
    m_buffer += '\n';
    return true;
}

// Adds the bytes without encoding or escapes, so a line feed in them would break the group.
void OdDxfTagWriter::raw(int code, std::string_view bytes)
{
    if (!codeLine(code))
        return;
    m_buffer.append(bytes.data(), bytes.size());
    m_buffer += '\n';
    if (m_buffer.size() >= (1u << 20))
        flush();
}

namespace {
// A value's line ends at its line feed, and readers drop a carriage return
// before it (CRLF files) and may stop at a zero byte: those characters of
// a value written from `from` on go out as \U+ escapes, which read back
// as the same characters. No encoding here uses those bytes inside a
// multi-byte character.
void codecEscapeLineBreaks(std::string& buffer, size_t from)
{
    const auto special = [](char c) { return c == '\n' || c == '\r' || c == '\0'; };
    if (std::find_if(buffer.begin() + std::ptrdiff_t(from), buffer.end(), special) == buffer.end())
        return;
    // Rebuilds the value alone: "a", a line feed and "b" become a\U+000Ab. What stands before from
    // keeps its line feeds.
    std::string value = buffer.substr(from);
    buffer.resize(from);
    for (const char c : value) {
        if (special(c))
            codecAppendEscape(char16_t(static_cast<unsigned char>(c)), buffer);
        else
            buffer += c;
    }
}
} // namespace

void OdDxfTagWriter::text(int code, const OdString& value)
{
    if (!codeLine(code))
        return;
    // Marks the value's start after the code line, whose line feed must not be escaped.
    const size_t from = m_buffer.size();
    m_codec.encode(value, m_buffer);
    codecEscapeLineBreaks(m_buffer, from);
    m_buffer += '\n';
    if (m_buffer.size() >= (1u << 20))
        flush();
}

void OdDxfTagWriter::utf8(int code, std::string_view value)
{
    if (!codeLine(code))
        return;
    const size_t from = m_buffer.size();
    m_codec.encodeUtf8(value, m_buffer);
    codecEscapeLineBreaks(m_buffer, from);
    m_buffer += '\n';
    if (m_buffer.size() >= (1u << 20))
        flush();
}

void OdDxfTagWriter::real(int code, double value)
{
    if (!codeLine(code))
        return;
    odDxfFormatReal(value, m_precision, m_buffer);
    m_buffer += '\n';
    if (m_buffer.size() >= (1u << 20))
        flush();
}

void OdDxfTagWriter::integer(int code, OdInt64 value)
{
    if (!codeLine(code))
        return;
    // Room enough for the 20 characters of the longest 64-bit value.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof(digits), value);
    m_buffer.append(digits, size_t(r.ptr - digits));
    m_buffer += '\n';
    if (m_buffer.size() >= (1u << 20))
        flush();
}

void OdDxfTagWriter::handle(int code, OdUInt64 value)
{
    if (!codeLine(code))
        return;
    odDxfFormatHandle(value, m_buffer);
    m_buffer += '\n';
    if (m_buffer.size() >= (1u << 20))
        flush();
}

// Hands the buffer to the stream and empties it for further groups. The writing methods call it
// after a group that reaches 1 MiB, so a long value may take the buffer well above that first.
void OdDxfTagWriter::flush()
{
    if (!m_buffer.empty())
        m_stream->putBytes(m_buffer.data(), OdUInt32(m_buffer.size()));
    m_buffer.clear();
}
