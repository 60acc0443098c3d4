// The proxy configuration file "ProxyServerConfig.xml" of the network access
// manager, its enciphered credentials, and what the manager reads from the
// rest of the program.
#include "KrCookieJar.h"
#include "KrCryptLib.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrNetworkAccessManagerImpl.h"
#include "KrPathMacros.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServicesImpl.h"
#include "KrWinRegistry.h"
#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkProxyFactory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {
const char* const kConfigFileName = "ProxyServerConfig.xml";
// Default of the machine setting "ProxyCredentialKey".
const char* const kDefaultCredentialKey = "{6F1C2B7E-3A94-4D0B-9E55-7C2A81D4F03B}";

QString manufacturer()
{
    return KrResourcesOrDefault().appManufacturer();
}

// The machine-wide choice: the system proxy is used unless the account
// setting "systemProxyType" is exactly "2" (no proxy).
bool machineUsesSystemProxy()
{
    // Only the exact text "2" turns the system proxy off; "1", "02" and an empty value all leave
    // it on.
    const KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine,
                                 QStringLiteral("SOFTWARE\\%1\\Account\\account").arg(manufacturer()));
    return key.value(QStringLiteral("systemProxyType")).toString() != QLatin1String("2");
}

// The text of the first element of that name; an empty element is absent.
bool ReadElementText(const QDomDocument& document, const QString& tag, QString& text)
{
    const QDomNodeList elements = document.elementsByTagName(tag);
    // On false the caller's text keeps its former value, so a caller that reuses one string for
    // several elements must test the result before using it.
    if (elements.isEmpty() || !elements.at(0).hasChildNodes())
        return false;
    // Only the first child node is read, which for plain content is the whole text. If that child
    // is itself an element, the text comes out empty and the result is still true.
    text = elements.at(0).firstChild().nodeValue();
    return true;
}

// Text up to the first zero byte, as written (local 8-bit).
QString fromDeciphered(const QByteArray& bytes)
{
    // The bytes "ab" followed by two zero bytes give "ab"; without a zero byte the whole array is
    // converted. EncipherUser starts from toLocal8Bit, so the way back has to use the same
    // encoding.
    const int zero = bytes.indexOf('\0');
    return QString::fromLocal8Bit(zero < 0 ? bytes : bytes.left(zero));
}

// A file that is not the XML it must be is kept aside and logged, so that
// the next save, which writes the defaults, does not lose what it held.
void keepDamagedConfiguration(const QString& path, const QString& reason)
{
    const QString aside = path + QStringLiteral(".damaged");
    // QFile::rename does not overwrite an existing file, so an earlier damaged copy has to go
    // first; only the latest one is kept.
    QFile::remove(aside);
    const bool kept = QFile::rename(path, aside);
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "LoadConfiguration", 0x21, 1,
           (kept ? QStringLiteral("The proxy configuration \"%1\" is damaged (%2); it is kept as \"%3\" and the "
                                  "default proxy settings are used.")
                 : QStringLiteral("The proxy configuration \"%1\" is damaged (%2) and cannot be kept as \"%3\"; "
                                  "the default proxy settings are used."))
               .arg(QDir::toNativeSeparators(path), reason, QDir::toNativeSeparators(aside)));
}

// The file can hold enciphered credentials, so reading and writing are granted to its owner alone.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

// --- what the manager reads from the program ---------------------------------------

int CKrNetworkAccessManagerImpl::DebugMode() const
{
    CKrHostAppServices* host = KrProgramHostServices();
    return host ? host->getDEBUGMODE() : 0;
}

bool CKrNetworkAccessManagerImpl::SaveCredentialsAllowed() const
{
    return KrSaveProxyCredentials();
}

QString CKrNetworkAccessManagerImpl::RequestLogPath() const
{
    const QString folder = KrCurrentProfileLocation(CKrString(QStringLiteral("temp_path")));
    if (folder.isEmpty())
        return QStringLiteral("net_access.txt");
    return QDir(folder).absoluteFilePath(QStringLiteral("net_access.txt"));
}

// Callers must test for the empty path: loading then goes by the machine's choice of proxy, and
// saving writes no proxy file.
QString CKrNetworkAccessManagerImpl::ConfigFilePath() const
{
    const QString folder = GetKrUserDataPath(0, true, true);
    if (folder.isEmpty())
        return QString(); // never the filesystem root
    return folder + QDir::separator() + QLatin1String(kConfigFileName);
}

QString CKrNetworkAccessManagerImpl::CacheFolder() const
{
    // An empty list gives an empty string here, and LoadConfiguration then sets no cache
    // directory.
    return QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0);
}

QString CKrNetworkAccessManagerImpl::CookieFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Enciphering and deciphering both ask for the key here on each call, so a text can be read back
// only while the machine setting is the same as when it was stored.
QByteArray CKrNetworkAccessManagerImpl::CredentialKey() const
{
    const QString product = KrResourcesOrDefault().appProgramName();
    const KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine,
                                 QStringLiteral("SOFTWARE\\%1\\%2").arg(manufacturer(), product));
    const QString value = key.stringValue(QStringLiteral("ProxyCredentialKey"));
    return value.isEmpty() ? QByteArray(kDefaultCredentialKey) : value.toUtf8();
}

// --- credentials ------------------------------------------------------------------

QString CKrNetworkAccessManagerImpl::EncipherUser(const QString& user) const
{
    QByteArray out;
    // An empty user name and a failed encipherment both give an empty string. It is written as an
    // empty element, which ReadElementText reports as absent on the next load.
    if (user.isEmpty() || !GetCKrCryptLib()->Encipher(CredentialKey(), user.toLocal8Bit(), out))
        return QString(); // never the plain text
    return QString::fromLatin1(out.toBase64());
}

QString CKrNetworkAccessManagerImpl::EncipherPassword(const QString& password) const
{
    if (password.isEmpty())
        return QString();
    // The data encryptor is preferred when there is one, and a failure there does not fall back to
    // the credential key. DecipherPassword has to know both forms, because the file does not say
    // which one was used.
    if (CKrDataEncryptor* encryptor = GetCKrDataEncryptor()) {
        const QByteArray out = encryptor->Encipher(password);
        return out.isEmpty() ? QString() : QString::fromLatin1(out.toBase64());
    }
    QByteArray out;
    if (!GetCKrCryptLib()->Encipher(CredentialKey(), password.toLocal8Bit(), out))
        return QString();
    return QString::fromLatin1(out.toBase64());
}

QString CKrNetworkAccessManagerImpl::DecipherUser(const QString& text, bool* ok) const
{
    QByteArray out;
    // The result tells a stored text from one typed into the file: what does not decipher with the
    // credential key is returned unchanged.
    const bool done = GetCKrCryptLib()->Decipher(CredentialKey(), QByteArray::fromBase64(text.toLocal8Bit()), out);
    if (ok)
        *ok = done;
    // A user name written by hand stays as it is.
    return done ? fromDeciphered(out) : text;
}

QString CKrNetworkAccessManagerImpl::DecipherPassword(const QString& text, bool* ok) const
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLocal8Bit());
    QByteArray out;
    // The credential key is tried first and the data encryptor second, so passwords stored in
    // either form can be read. The Base64 text is decoded once and the same bytes serve both
    // attempts.
    if (GetCKrCryptLib()->Decipher(CredentialKey(), bytes, out)) {
        if (ok)
            *ok = true;
        return fromDeciphered(out);
    }
    // Stays false when there is no data encryptor, so the password is then dropped as well.
    bool done = false;
    QString password;
    if (CKrDataEncryptor* encryptor = GetCKrDataEncryptor())
        password = encryptor->Decipher(bytes, &done);
    if (ok)
        *ok = done;
    // A value that deciphers with neither is not a password: it is dropped.
    return done ? password : QString();
}

// --- load and save ----------------------------------------------------------------------

void CKrNetworkAccessManagerImpl::LoadConfiguration()
{
    if (!m_manager)
        return;
    // Runs before the cookie jar below is installed. It may call SaveConfiguration, which on a
    // first load finds no CKrCookieJar and so does not write cookies that were never loaded.
    LoadProxyConfiguration();

    auto* cache = new QNetworkDiskCache(m_manager);
    const QString cacheFolder = CacheFolder();
    // A QNetworkDiskCache without a directory stores nothing, so an unknown folder merely leaves
    // the cache without effect.
    if (!cacheFolder.isEmpty())
        cache->setCacheDirectory(cacheFolder);
    m_manager->setCache(cache);

    // The jar gets its folder and policy file before Load, and is handed over only once filled.
    // The manager takes ownership of both the cache and the jar.
    auto* jar = new CKrCookieJar(m_manager);
    jar->SetFolder(CookieFolder());
    jar->SetPolicyFile(CookiePolicyFile());
    jar->Load();
    m_manager->setCookieJar(jar);
}

// Settles the proxy in three steps: the file's entries, if it can be read; then the system's first
// proxy, if the result is still none or the default; last the choice between system and own proxy.
// That choice stays in the local useSystem until the final call.
void CKrNetworkAccessManagerImpl::LoadProxyConfiguration()
{
    bool useSystem = false;
    const QString path = ConfigFilePath();
    QFile file(path);
    QDomDocument document;
    bool readable = !path.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (readable) {
        const QByteArray bytes = file.readAll();
        QString message;
        int line = 0, column = 0;
        // An empty or blank file is not treated as damaged: the document stays empty, each element
        // is absent, and the machine's choice applies. The file is closed before it is renamed,
        // since some platforms refuse to rename an open one.
        if (!bytes.trimmed().isEmpty() && !document.setContent(bytes, &message, &line, &column)) {
            file.close();
            keepDamagedConfiguration(path, QStringLiteral("%1 at line %2, column %3")
                                               .arg(message, QString::number(line), QString::number(column)));
            // From here the load goes on as if there were no file.
            readable = false;
        }
    }
    if (readable) {
        QNetworkProxy proxy(QNetworkProxy::NoProxy);
        bool configured = false;
        QString text;
        // The file's own element wins over the machine setting, and any text in it other than
        // "true" means false.
        useSystem = ReadElementText(document, QStringLiteral("useSystemProxy"), text) ? text == QLatin1String("true")
                                                                                       : machineUsesSystemProxy();
        if (ReadElementText(document, QStringLiteral("type"), text)) {
            bool ok = false;
            const int type = text.toInt(&ok);
            // The number is Qt's proxy type, 0 to 5. For 9 or "http" nothing is configured, and
            // host, port and credentials are not read at all.
            if (ok && type >= QNetworkProxy::DefaultProxy && type <= QNetworkProxy::FtpCachingProxy) {
                if (useSystem) {
                    const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery());
                    // With the system proxy in use, the stored entries count only if the system's
                    // first proxy has the same type. A stored 3 (HTTP) is kept when the system
                    // reports an HTTP proxy, and ignored when it reports none (2).
                    configured = !system.isEmpty() && system.first().type() == type;
                } else {
                    configured = true;
                }
                if (configured)
                    proxy.setType(QNetworkProxy::ProxyType(type));
            }
        }
        if (configured) {
            if (ReadElementText(document, QStringLiteral("host"), text))
                proxy.setHostName(text);
            if (ReadElementText(document, QStringLiteral("port"), text)) {
                bool ok = false;
                const uint port = text.toUInt(&ok);
                // The check has to come before the cast: 70000 would wrap to 4464 as a quint16. A
                // port out of range is skipped and the proxy keeps port 0.
                if (ok && port <= 65535)
                    proxy.setPort(quint16(port));
            }
            if (ReadElementText(document, QStringLiteral("user"), text))
                proxy.setUser(DecipherUser(text));
            if (ReadElementText(document, QStringLiteral("password"), text)) {
                bool ok = false;
                // On failure an empty password is set, while host, port and user name remain in
                // use.
                proxy.setPassword(DecipherPassword(text, &ok));
                if (!ok)
                    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "LoadConfiguration", 0x21, 1,
                           QStringLiteral("The stored proxy password cannot be deciphered; it is not used."));
            }
        }
        file.close();
        // Also entered with nothing configured when the system proxy is not in use; the proxy made
        // the manager's own is then the initial NoProxy.
        if (configured || !UsesSystemProxy()) {
            MakeProxyOwn(proxy);
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            SaveConfiguration();
            emit proxyUpdated(proxy);
        }
    } else {
        useSystem = machineUsesSystemProxy();
    }
    // Asks the manager again, so this covers a proxy set just above as well as a missing or
    // damaged file.
    const QNetworkProxy::ProxyType type = GetProxy().type();
    if (type == QNetworkProxy::NoProxy || type == QNetworkProxy::DefaultProxy) {
        const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery());
        if (!system.isEmpty())
            ApplyProxy(system.first());
    }
    SetUseSystemProxy(useSystem);
}

void CKrNetworkAccessManagerImpl::SaveConfiguration()
{
    if (!m_manager)
        return;
    const QString path = ConfigFilePath();
    if (!path.isEmpty())
        WriteProxyConfiguration(path);
    // The cast fails for Qt's default jar, which has nothing to save. The cookies are saved
    // whether or not the proxy file was written.
    if (auto* jar = qobject_cast<CKrCookieJar*>(m_manager->cookieJar()))
        jar->Save();
}

bool CKrNetworkAccessManagerImpl::WriteProxyConfiguration(const QString& path)
{
    // Reads m_manager without a test; SaveConfiguration has made sure that it exists.
    const QNetworkProxy proxy = m_manager->proxy();
    const bool saveCredentials = SaveCredentialsAllowed();
    // The inner block ends the XML writer and the buffer before the text is changed below, as both
    // work on this array.
    QByteArray text;
    {
        QBuffer buffer(&text);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter xml(&buffer);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(2);
        xml.writeStartElement(QStringLiteral("proxy_config"));
        xml.writeTextElement(QStringLiteral("useSystemProxy"),
                             UsesSystemProxy() ? QStringLiteral("true") : QStringLiteral("false"));
        // Notes for whoever edits the file by hand; loading looks up elements by name, so they do
        // not disturb it.
        xml.writeComment(QStringLiteral(" type = 0 - Proxy is determined based on the application proxy set using "
                                        "setApplicationProxy() "));
        xml.writeComment(QStringLiteral(" type = 1 - Socks5 proxying is used "));
        xml.writeComment(QStringLiteral(" type = 2 - No proxying is used "));
        xml.writeComment(QStringLiteral(" type = 3 - HTTP transparent proxying is used "));
        xml.writeComment(QStringLiteral(" type = 4 - Proxying for HTTP requests only "));
        xml.writeComment(QStringLiteral(" type = 5 - Proxying for FTP requests only "));
        // Qt's enum value, not the index used by the proxy dialog: an HTTP proxy is 3 here but 2
        // in the dialog. LoadProxyConfiguration expects the same numbering.
        xml.writeTextElement(QStringLiteral("type"), QString::number(int(proxy.type())));
        xml.writeTextElement(QStringLiteral("host"), proxy.hostName());
        xml.writeTextElement(QStringLiteral("port"), QString::number(uint(proxy.port())));
        // When saving credentials is not allowed, both elements are written empty, which also
        // removes credentials stored earlier.
        xml.writeTextElement(QStringLiteral("user"), saveCredentials ? EncipherUser(proxy.user()) : QString());
        xml.writeTextElement(QStringLiteral("password"),
                             saveCredentials ? EncipherPassword(proxy.password()) : QString());
        xml.writeEndElement();
    }
    // The writer starts with a line break of its own; the file ends with one.
    while (text.startsWith('\n'))
        text.remove(0, 1);
    text += '\n';

    // QSaveFile writes to a temporary file and replaces the old one only in commit. Each early
    // return below therefore leaves the former configuration as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Set before the first byte is written, so the credentials are not first stored under wider
    // permissions.
    file.setPermissions(kOwnerOnly);
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}
