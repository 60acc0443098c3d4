/*
 * Compares GUIDs, writes them as text and reads them back. The parsing calls all end in
 * KrGuidFromString, which strips a pair of braces and leaves the digits to parseBare; the result
 * is copied out only after the whole text has been read, so a failed parse leaves the caller's
 * GUID as it was. The COM-style functions add their argument checks, the braces rule and their own
 * error codes.
 */
#include "KrComGuid.h"
#include "KrComVariant.h"
#include <QUuid>
#include <cstring>

const GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

// Orders field by field, then by the last eight bytes as unsigned values. It looks at the same
// fields as operator==, so two GUIDs of which neither is less are equal, as an ordered container
// needs.
bool operator<(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) < 0;
}

namespace {
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", exactly.
bool parseBare(const QString& text, GUID* guid)
{
    static const int dashes[] = {8, 13, 18, 23};
    if (text.size() != 36)
        return false;
    std::uint8_t bytes[16];
    int n = 0;
    for (int i = 0; i < 36;) {
        if (i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3]) {
            if (text[i] != QLatin1Char('-'))
                return false;
            ++i;
            continue;
        }
        // The digit groups have even lengths, so a pair starting here ends before the next dash or
        // at index 35 at the latest. A misplaced dash is no hex digit and fails the test below.
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[n++] = std::uint8_t(high * 16 + low);
        i += 2;
    }
    // The text has the most significant byte first: "12345678" gives the bytes 12, 34, 56, 78 and
    // Data1 = 0x12345678, whatever the machine's byte order.
    guid->Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
                  bytes[3];
    guid->Data2 = std::uint16_t((bytes[4] << 8) | bytes[5]);
    guid->Data3 = std::uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}
} // namespace

GUID KrGuidFromLiteral(const char* text)
{
    // Text that does not parse gives GUID_NULL, since the parser leaves its target alone on
    // failure.
    GUID guid = GUID_NULL;
    KrGuidFromString(QString::fromLatin1(text), &guid);
    return guid;
}

QString KrGuidToString(REFGUID guid, bool braces)
{
    QString text = QString::asprintf("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2,
                                     guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                                     guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return braces ? QLatin1Char('{') + text + QLatin1Char('}') : text;
}

bool KrGuidFromString(const QString& text, GUID* guid)
{
    if (!guid)
        return false;
    GUID parsed;
    // A brace on one side alone stays in the text, which is then 37 characters long and fails the
    // length test.
    const bool braced = text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'));
    if (!parseBare(braced ? text.mid(1, text.size() - 2) : text, &parsed))
        return false;
    *guid = parsed;
    return true;
}

GUID KrNewGuid()
{
    GUID guid = GUID_NULL;
    KrGuidFromString(QUuid::createUuid().toString(), &guid);
    return guid;
}

int StringFromGUID2(REFGUID guid, LPOLESTR lpsz, int cchMax)
{
    const QString text = KrGuidToString(guid, true);
    // The braced form has 38 characters, so cchMax must be at least 39, and 39 is also the answer.
    if (!lpsz || cchMax < text.size() + 1)
        return 0;
    std::memcpy(lpsz, text.utf16(), size_t(text.size()) * sizeof(OLECHAR));
    lpsz[text.size()] = 0;
    return int(text.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    const QString text = KrQStringFromOleStr(lpsz);
    // KrGuidFromString would take the bare form too, so the opening brace is asked for first.
    if (!text.startsWith(QLatin1Char('{')) || !KrGuidFromString(text, pclsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid)
{
    if (!lpiid)
        return E_INVALIDARG;
    const QString text = KrQStringFromOleStr(lpsz);
    if (!text.startsWith(QLatin1Char('{')) || !KrGuidFromString(text, lpiid))
        return E_INVALIDARG;
    return S_OK;
}
