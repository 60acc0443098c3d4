/*
 * Guesses the encoding of text from its bytes, for a buffer or an open file. A byte order mark
 * decides first, then a strict UTF-8 check, and whatever fails both is given the legacy code page.
 * That code page is one process-wide name behind a mutex, changed only to names Qt has a codec
 * for.
 */
#include "KrUtils.h"
#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QTextCodec>

namespace {
// How much of a file's beginning tells its encoding.
constexpr qint64 kCharFormatProbeBytes = qint64(1) << 20;

QMutex& legacyCodePageLock()
{
    static QMutex lock;
    return lock;
}

QString& legacyCodePage()
{
    static QString name = QStringLiteral("windows-1252");
    return name;
}

// Whether the bytes are UTF-8; a sequence cut off at the end of the probe
// does not count against it.
bool isValidUtf8(const QByteArray& bytes, bool truncated)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = bytes.size();
    for (int i = 0; i < size;) {
        const unsigned char lead = data[i];
        int follow = 0;
        // The smallest code that needs this length; a smaller result is an overlong form and is
        // refused. C3 A9 gives 0xE9 and passes, C0 80 gives 0 and fails.
        unsigned minimum = 0;
        unsigned code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3, minimum = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        // The sequence runs past the end: acceptable if the probe cut it off, an error if the data
        // really ends here.
        if (i + follow >= size)
            return truncated;
        for (int k = 1; k <= follow; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}
} // namespace

CKrString CKrUtils::DetermineCharFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return CKrString(QStringLiteral("UTF-8"));
    if (bytes.startsWith("\xFF\xFE"))
        return CKrString(QStringLiteral("UTF-16LE"));
    if (bytes.startsWith("\xFE\xFF"))
        return CKrString(QStringLiteral("UTF-16BE"));
    // Plain ASCII and empty input pass this check too, so they are reported as UTF-8.
    if (isValidUtf8(bytes, false))
        return CKrString(QStringLiteral("UTF-8"));
    return GetLegacyCodePage();
}

CKrString CKrUtils::DetermineCharFormat(QFile* file)
{
    if (!file || !file->isOpen() || !file->isReadable())
        return CKrString();
    const qint64 remaining = file->size() - file->pos();
    // Peeking leaves the file position alone, so the caller can read on from where it was; the
    // probe starts at that position, not at the file's start.
    const QByteArray probe = file->peek(kCharFormatProbeBytes);
    const bool truncated = remaining > probe.size();
    if (probe.startsWith("\xEF\xBB\xBF") || probe.startsWith("\xFF\xFE") || probe.startsWith("\xFE\xFF"))
        return DetermineCharFormat(probe);
    if (isValidUtf8(probe, truncated))
        return CKrString(QStringLiteral("UTF-8"));
    return GetLegacyCodePage();
}

bool CKrUtils::SetLegacyCodePage(const CKrString& codecName)
{
    if (!QTextCodec::codecForName(codecName.toLatin1()))
        return false;
    // The lock is taken only after the codec check, and covers just the assignment that
    // GetLegacyCodePage could otherwise meet halfway.
    QMutexLocker locker(&legacyCodePageLock());
    legacyCodePage() = codecName;
    return true;
}

CKrString CKrUtils::GetLegacyCodePage()
{
    QMutexLocker locker(&legacyCodePageLock());
    return CKrString(legacyCodePage());
}
