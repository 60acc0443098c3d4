/*
 * Keeps the cookies with an expiry date and the site exceptions in one INI file, and the two
 * policies in a separate settings store. Load has to run first: it registers the stream operators
 * that carry the cookie list through QSettings, fills the jar and sets the flag without which Save
 * does nothing. The read operator cannot return whether a list was complete, so it leaves that in
 * a variable of the thread, which Load checks once it has the list. Load and Save both drop the
 * cloud session cookie.
 */
#include "KrCookieJar.h"
#include "KrIniFile.h"
#include "KrResources.h"
#include "KrServices.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {
// Written before each list and compared when reading; a change to the stream form needs another
// number, or old data would be misread.
constexpr qint32 kCookieListVersion = 11;
// The cloud storage service's built-in address and cookie domain.
const char* const kDefaultPelvorAddress = "https://pelvor.velm.example/api/v1";
const char* const kDefaultCookieDomain = ".velm.example";
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

const char* const kJarReader = "cookie jar";

// Null when the file is damaged and could not be moved aside.
std::unique_ptr<QSettings> policySettings(const QString& file)
{
    if (file.isEmpty())
        return KrWin::OpenNativeSettings("application settings");
    return KrWin::OpenIniFile(file, "cookie policy");
}

// Whether the last cookie list read on this thread held every cookie its
// count announced.
thread_local bool t_listWhole = true;

// Creates the file empty with mode 0600 before the settings write it, so that
// no other user can read it at any time (later writes keep the mode).
void preparePrivateFile(const QString& path)
{
    QFile file(path);
    // Only a missing file is opened, since WriteOnly would empty an existing one. The mode is set
    // in both cases.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    QFile::setPermissions(path, kOwnerOnly);
}
} // namespace


QDataStream& operator<<(QDataStream& stream, const QList<QNetworkCookie>& cookies)
{
    stream << kCookieListVersion << qint32(cookies.size());
    // The full form keeps the expiry date, domain and path; the name and value alone would not be
    // enough to restore the cookie.
    for (const QNetworkCookie& cookie : cookies)
        stream << cookie.toRawForm(QNetworkCookie::Full);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QList<QNetworkCookie>& cookies)
{
    cookies.clear();
    // Reset for each list, so that damage in an earlier one does not count against this one.
    t_listWhole = true;
    qint32 version = 0;
    stream >> version;
    if (version != kCookieListVersion) {
        // Another version's data is not read; a stream cut before the
        // version is damage.
        t_listWhole = stream.status() == QDataStream::Ok;
        return stream;
    }
    qint32 count = 0;
    stream >> count;
    // A negative count is damage as well; the loop below then does not run.
    t_listWhole = stream.status() == QDataStream::Ok && count >= 0;
    for (qint32 i = 0; i < count; ++i) {
        QByteArray raw;
        stream >> raw;
        // With a count of 3 and data for 2 cookies, the third read fails: the two cookies stay in
        // the list and the flag reports the cut.
        if (stream.status() != QDataStream::Ok) {
            t_listWhole = false;
            break;
        }
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(raw);
        if (parsed.isEmpty() && !raw.isEmpty())
            qWarning() << "CookieJar: Unable to parse saved cookie:" << raw;
        cookies += parsed;
    }
    return stream;
}

CKrCookieJar::CKrCookieJar(QObject* parent) : QNetworkCookieJar(parent) {}

void CKrCookieJar::RegisterCookieListType()
{
    // QSettings stores such a list inside a QVariant and needs the type's stream operators by
    // name, so this has to come before the list is read or written.
    qRegisterMetaTypeStreamOperators<QList<QNetworkCookie>>("QList<QNetworkCookie>");
}

QString CKrCookieJar::GetFilePath() const
{
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.") + QCoreApplication::applicationName();
    return folder + QStringLiteral("/cookies.ini");
}

void CKrCookieJar::SetExceptions(const QStringList& block, const QStringList& allow, const QStringList& allowForSession)
{
    // Takes the lists as given, without the sorting that Load does. A first Load after this
    // replaces them if the file can be opened.
    m_block = block;
    m_allow = allow;
    m_allowForSession = allowForSession;
}

QString CKrCookieJar::CloudCookieDomain()
{
    const CKrResources* resources = GetKrResources();
    QString address = resources ? QString(resources->pelvorStorageEndpoint()) : QString();
    if (address.isEmpty())
        address = QLatin1String(kDefaultPelvorAddress);
    const QUrl url(address);
    const QString host = url.host();
    QString domain;
    // Keeps the public suffix and one part before it. For "pelvor.velm.example" with a one-part
    // suffix, the start is 3 - 1 - 1 = 1, giving ".velm.example"; for "a.b.co.uk" the suffix has
    // two parts, and 4 - 2 - 1 = 1 gives ".b.co.uk". A host without a dot ends up with the default
    // domain.
    if (host.contains(QLatin1Char('.'))) {
        // A top-level domain that the suffix list does not know counts as one part.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QString tld = url.topLevelDomain();
        QT_WARNING_POP
        const int tldParts = std::max(1, int(tld.count(QLatin1Char('.'))));
        const QStringList parts = host.split(QLatin1Char('.'));
        // The lower bound of 0 covers a host that is itself a suffix, where the difference would
        // be -1.
        for (int i = std::max(0, int(parts.size()) - tldParts - 1); i < parts.size(); ++i)
            domain += QLatin1Char('.') + parts.at(i);
    }
    return domain.isEmpty() ? QString::fromLatin1(kDefaultCookieDomain) : domain;
}

void CKrCookieJar::RemoveCloudSessionCookie()
{
    // The jar finds the cookie to delete by name, domain and path, so these three are set and the
    // value is not.
    QNetworkCookie cookie(QByteArrayLiteral("sessionId"));
    cookie.setPath(QStringLiteral("/"));
    cookie.setDomain(CloudCookieDomain());
    deleteCookie(cookie);
}

void CKrCookieJar::Load()
{
    if (m_loaded)
        return;
    RegisterCookieListType();
    const QString path = GetFilePath();
    if (const auto store = KrWin::OpenIniFile(path, kJarReader)) {
        // A list that does not read whole is damage: the file is kept aside
        // (the next save writes a new one, instead of writing over what
        // could not be read) and the jar goes on with what was read before
        // the damage: the cookies before the cut, and the exceptions.
        QString damage;
        if (store->contains(QStringLiteral("cookies"))) {
            const QVariant value = store->value(QStringLiteral("cookies"));
            if (value.userType() != qMetaTypeId<QList<QNetworkCookie>>()) {
                damage = QStringLiteral("its cookie list is not one");
            } else {
                // The variable speaks for the last list decoded on this thread, so no other cookie
                // list may be read before this test.
                if (!t_listWhole)
                    damage = QStringLiteral("its cookie list is cut short");
                setAllCookies(value.value<QList<QNetworkCookie>>());
            }
        }
        store->beginGroup(QStringLiteral("Exceptions"));
        m_block = store->value(QStringLiteral("block")).toStringList();
        m_allow = store->value(QStringLiteral("allow")).toStringList();
        m_allowForSession = store->value(QStringLiteral("allowForSession")).toStringList();
        store->endGroup();
        // Comes after the exceptions have been read, so that they are taken over from the damaged
        // file too.
        if (!damage.isEmpty())
            KrWin::KeepIniFileAside(path, damage, kJarReader, true);
    }
    m_block.sort();
    m_allow.sort();
    m_allowForSession.sort();
    RemoveCloudSessionCookie();
    // Has to follow the filling of the jar: with KeepUntilExit it empties the jar, and the stored
    // cookies would survive in the other order.
    LoadSettings();
    m_loaded = true;
}

void CKrCookieJar::LoadSettings()
{
    const auto settings = policySettings(m_policyFile);
    // Without a settings store both policies fall back to their defaults, and the jar keeps its
    // cookies.
    if (!settings) {
        m_acceptPolicy = AcceptOnlyFromSitesNavigatedTo;
        m_keepPolicy = KeepUntilExpire;
        return;
    }
    settings->beginGroup(QStringLiteral("cookies"));
    const QByteArray accept = settings->value(QStringLiteral("acceptCookies"),
                                              QStringLiteral("AcceptOnlyFromSitesNavigatedTo")).toString().toLatin1();
    const QByteArray keep = settings->value(QStringLiteral("keepCookiesUntil"),
                                            QStringLiteral("KeepUntilExpire")).toString().toLatin1();
    settings->endGroup();
    bool ok = false;
    // The settings hold the enumerator's name, so "AcceptNever" becomes 1. A name that the enum
    // does not have clears ok and leads to the default.
    m_acceptPolicy = QMetaEnum::fromType<AcceptPolicy>().keyToValue(accept.constData(), &ok);
    if (!ok)
        m_acceptPolicy = AcceptOnlyFromSitesNavigatedTo;
    m_keepPolicy = QMetaEnum::fromType<KeepPolicy>().keyToValue(keep.constData(), &ok);
    if (!ok)
        m_keepPolicy = KeepUntilExpire;
    if (m_keepPolicy == KeepUntilExit)
        setAllCookies(QList<QNetworkCookie>());
}

void CKrCookieJar::Save()
{
    // Before Load the jar does not hold the stored cookies, and saving would replace them with
    // whatever is in it.
    if (!m_loaded)
        return;
    RemoveCloudSessionCookie();
    const QString path = GetFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QList<QNetworkCookie> cookies = allCookies();
    // Runs from the end, so that a removal does not shift the entries still to be checked. The
    // list is a copy; the jar itself keeps its session cookies.
    for (int i = cookies.size() - 1; i >= 0; --i) {
        if (cookies.at(i).isSessionCookie())
            cookies.removeAt(i);
    }
    if (const auto store = KrWin::OpenIniFile(path, kJarReader)) {
        preparePrivateFile(path);
        store->setValue(QStringLiteral("cookies"), QVariant::fromValue(cookies));
        store->beginGroup(QStringLiteral("Exceptions"));
        store->setValue(QStringLiteral("block"), m_block);
        store->setValue(QStringLiteral("allow"), m_allow);
        store->setValue(QStringLiteral("allowForSession"), m_allowForSession);
        store->endGroup();
        // Writes the file now, so that the mode set next applies to what was written.
        store->sync();
        QFile::setPermissions(path, kOwnerOnly);
    }

    // The policies only: the cookies have their one store above.
    const auto settings = policySettings(m_policyFile);
    // By now the cookies are saved; only the policies are skipped.
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("cookies"));
    settings->setValue(QStringLiteral("acceptCookies"),
                       QString::fromLatin1(QMetaEnum::fromType<AcceptPolicy>().valueToKey(m_acceptPolicy)));
    settings->setValue(QStringLiteral("keepCookiesUntil"),
                       QString::fromLatin1(QMetaEnum::fromType<KeepPolicy>().valueToKey(m_keepPolicy)));
    settings->endGroup();
}
