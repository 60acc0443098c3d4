// Product version and default-files version of the system services.
#include "KrServicesVersion.h"
#include "KrSettingsStore.h"
#include "KrUtils.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
const char* const kBuiltInVersion = "25.2.2.3403 (r17384)";
} // namespace

KrProductVersion KrParseProductVersion(const QString& textIn)
{
    KrProductVersion version;
    // Cutting at the first blank drops a suffix such as " beta". A text that starts with a blank
    // becomes empty and fails the count of four parts.
    const QString text = textIn.section(QLatin1Char(' '), 0, 0);
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return version;
    bool ok[4] = {};
    // "2025" becomes 25 and "7" stays 7. An empty or non-numeric part clears its flag, and the
    // result is filled only when all four succeed, so a failure never leaves some of the numbers
    // set.
    const int major = parts.at(0).right(2).toInt(&ok[0], 10);
    const int minor = parts.at(1).toInt(&ok[1], 10);
    const int build = parts.at(2).toInt(&ok[2], 10);
    const int revision = parts.at(3).toInt(&ok[3], 10);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return version;
    version = KrProductVersion{major, minor, build, revision, true};
    return version;
}

QString KrMakeProductVersionString(const KrProductVersion& version)
{
    QString text;
    if (version.valid) {
        text = QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.build).arg(version.revision);
    } else {
        text = QString::fromLatin1(kBuiltInVersion);
        // Cuts the revision note off the built-in text, leaving "25.2.2.3403".
        text = text.left(text.indexOf(QLatin1String(" (r")));
    }
    QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() == 4) {
        if (parts.first().size() > 2)
            parts.first() = parts.first().right(2);
        text = parts.join(QLatin1Char('.'));
    }
    return text;
}

namespace {
const KrProductVersion& productVersion()
{
    // Parsed on the first call and kept for the process; the language makes this first
    // initialisation thread-safe.
    static const KrProductVersion version = KrParseProductVersion(QStringLiteral(KR_PRODUCT_VERSION));
    return version;
}
} // namespace

// With an invalid compiled version the outputs are still written, as zeros, so callers must look
// at the answer.
bool KrReadProductVersion(int* major, int* minor, int* build, int* revision)
{
    const KrProductVersion& v = productVersion();
    if (major)
        *major = v.major;
    if (minor)
        *minor = v.minor;
    if (build)
        *build = v.build;
    if (revision)
        *revision = v.revision;
    return v.valid;
}

// Unlike the numbers, the text is never zeros for an invalid version: it is then the built-in one.
CKrString GetKrVersionString()
{
    static const CKrString text(KrMakeProductVersionString(productVersion()));
    return text;
}

QString KrInstalledDefaultFilesFolder()
{
    // Resolves the ".." by text alone and drops the trailing slash: "/opt/app/bin" gives
    // "/opt/app/Default Files".
    return QDir::cleanPath(CKrUtils::applicationDirPath() + QLatin1String("/../Default Files/"));
}

CKrString KrReadDefaultFilesVersion(const QString& folder)
{
    QFile file(folder + QLatin1String("/version.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return CKrString();
    QSettings::SettingsMap map;
    KrReadXmlSettingsFile(file, map);
    // Walks the map instead of looking the key up, because the key's letter case may differ in the
    // file.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key().compare(QLatin1String("Product/version"), Qt::CaseInsensitive) == 0)
            return CKrString(it.value().toString());
    return CKrString();
}
