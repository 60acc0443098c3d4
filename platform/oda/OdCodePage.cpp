/*
 * Drives names, lookups and conversions of code pages from one constant table, so a new page needs
 * just a new row. Conversions go from the id to its row, then to the Qt codec named there, and are
 * all or nothing: one bad character gives an empty result and ok = false. OdCharMapper wraps the
 * two name lookups in result codes.
 */
#include "OdCodePage.h"
#include "OdCharMapper.h"
#include <QTextCodec>

namespace {
struct CodePage
{
    OdCodePageId id;
    const char* name;  // as drawing headers write it
    const char* codec; // the name Qt knows it by; null: none
};

// Ids and names must stay unique, since lookups stop at the first match. Codecs may repeat: DOS932
// and ANSI_932 share Shift_JIS, so a codec does not lead back to one id. Rows with a null codec,
// such as JOHAB, can be named but not converted.
constexpr CodePage kCodePages[] = {
    {CP_ASCII, "ASCII", "US-ASCII"},
    {CP_8859_1, "ISO8859-1", "ISO-8859-1"},
    {CP_8859_2, "ISO8859-2", "ISO-8859-2"},
    {CP_8859_3, "ISO8859-3", "ISO-8859-3"},
    {CP_8859_4, "ISO8859-4", "ISO-8859-4"},
    {CP_8859_5, "ISO8859-5", "ISO-8859-5"},
    {CP_8859_6, "ISO8859-6", "ISO-8859-6"},
    {CP_8859_7, "ISO8859-7", "ISO-8859-7"},
    {CP_8859_8, "ISO8859-8", "ISO-8859-8"},
    {CP_8859_9, "ISO8859-9", "ISO-8859-9"},
    {CP_DOS437, "DOS437", "IBM437"},
    {CP_DOS850, "DOS850", "IBM850"},
    {CP_DOS852, "DOS852", "IBM852"},
    {CP_DOS855, "DOS855", "IBM855"},
    {CP_DOS857, "DOS857", "IBM857"},
    {CP_DOS860, "DOS860", "IBM860"},
    {CP_DOS861, "DOS861", "IBM861"},
    {CP_DOS863, "DOS863", "IBM863"},
    {CP_DOS864, "DOS864", "IBM864"},
    {CP_DOS865, "DOS865", "IBM865"},
    {CP_DOS869, "DOS869", "IBM869"},
    {CP_DOS932, "DOS932", "Shift_JIS"},
    {CP_MACINTOSH, "MACINTOSH", "macintosh"},
    {CP_BIG5, "BIG5", "Big5"},
    {CP_KSC5601, "KSC5601", "EUC-KR"},
    {CP_JOHAB, "JOHAB", nullptr},
    {CP_DOS866, "DOS866", "IBM866"},
    {CP_ANSI_1250, "ANSI_1250", "windows-1250"},
    {CP_ANSI_1251, "ANSI_1251", "windows-1251"},
    {CP_ANSI_1252, "ANSI_1252", "windows-1252"},
    {CP_GB2312, "GB2312", "GB2312"},
    {CP_ANSI_1253, "ANSI_1253", "windows-1253"},
    {CP_ANSI_1254, "ANSI_1254", "windows-1254"},
    {CP_ANSI_1255, "ANSI_1255", "windows-1255"},
    {CP_ANSI_1256, "ANSI_1256", "windows-1256"},
    {CP_ANSI_1257, "ANSI_1257", "windows-1257"},
    {CP_ANSI_874, "ANSI_874", "windows-874"},
    {CP_ANSI_932, "ANSI_932", "Shift_JIS"},
    {CP_ANSI_936, "ANSI_936", "GBK"},
    {CP_ANSI_949, "ANSI_949", "windows-949"},
    {CP_ANSI_950, "ANSI_950", "Big5"},
    {CP_ANSI_1361, "ANSI_1361", nullptr},
    {CP_ANSI_1200, "ANSI_1200", "UTF-16LE"},
    {CP_ANSI_1258, "ANSI_1258", "windows-1258"},
    {CP_UTF_8, "UTF8", "UTF-8"},
};

const CodePage* find(OdCodePageId id)
{
    for (const CodePage& page : kCodePages)
        if (page.id == id)
            return &page;
    return nullptr;
}
} // namespace

const char* odCodePageName(OdCodePageId id)
{
    const CodePage* page = find(id);
    return page ? page->name : nullptr;
}

// Blanks and letter case do not matter: " ansi_1252 " finds CP_ANSI_1252. CP_UNDEFINED has no row,
// so it unambiguously means no match.
OdCodePageId odCodePageByName(const OdString& name)
{
    const QString wanted = name.trimmed();
    for (const CodePage& page : kCodePages)
        if (wanted.compare(QLatin1String(page.name), Qt::CaseInsensitive) == 0)
            return page.id;
    return CP_UNDEFINED;
}

// Null for an unknown id, a row without a codec, or a codec that this Qt build does not offer. Qt
// owns the codec; callers must not delete it.
QTextCodec* odCodePageCodec(OdCodePageId id)
{
    const CodePage* page = find(id);
    return page && page->codec ? QTextCodec::codecForName(page->codec) : nullptr;
}

OdString odCodePageToUnicode(const QByteArray& bytes, OdCodePageId id, bool* ok)
{
    // Cleared first so that each early return reports failure. An empty input also gives an empty
    // text, so only ok tells success from failure.
    if (ok)
        *ok = false;
    QTextCodec* codec = odCodePageCodec(id);
    if (!codec)
        return OdString();
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    // The state counts what could not be decoded. remainingChars catches a character cut off at
    // the end, such as the first two bytes of a three-byte UTF-8 character, which invalidChars
    // alone may miss.
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // ASCII has only 7 bits, whatever the codec makes of the others.
    bool valid = state.invalidChars == 0 && state.remainingChars == 0;
    if (id == CP_ASCII)
        for (const char c : bytes)
            valid = valid && static_cast<unsigned char>(c) < 0x80;
    if (!valid)
        return OdString();
    if (ok)
        *ok = true;
    return OdString(text);
}

QByteArray odCodePageFromUnicode(const OdString& text, OdCodePageId id, bool* ok)
{
    if (ok)
        *ok = false;
    QTextCodec* codec = odCodePageCodec(id);
    if (!codec)
        return QByteArray();
    // Without IgnoreHeader the UTF codecs would put a byte-order mark in front of the bytes.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull | QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    bool valid = state.invalidChars == 0;
    // The 7-bit rule is checked on the text itself, independently of the codec: "é" (0xE9) makes
    // the whole conversion fail.
    if (id == CP_ASCII)
        for (const QChar c : text)
            valid = valid && c.unicode() < 0x80;
    if (!valid)
        return QByteArray();
    if (ok)
        *ok = true;
    return bytes;
}

OdResult OdCharMapper::codepageIdToDesc(OdCodePageId id, OdString& desc)
{
    const char* name = odCodePageName(id);
    if (!name)
        return eInvalidInput;
    desc = OdString(QString::fromLatin1(name));
    return eOk;
}

OdResult OdCharMapper::codepageDescToId(const OdString& desc, OdCodePageId& id)
{
    // Held in a local first, so CP_UNDEFINED never reaches the caller's id.
    const OdCodePageId found = odCodePageByName(desc);
    if (found == CP_UNDEFINED)
        return eInvalidInput;
    id = found;
    return eOk;
}
