// Site and proxy credential prompts of the network access manager.
#include "KrDlgProxyDetail.h"
#include "KrHostAppServices.h"
#include "KrNetworkAccessManagerImpl.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrUnattended.h"
#include "KrUtils.h"
#include <QAuthenticator>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// Dialog type index of a proxy type, and back.
int typeIndexOf(QNetworkProxy::ProxyType type)
{
    switch (type) {
    case QNetworkProxy::DefaultProxy:
    case QNetworkProxy::NoProxy: return 0;
    case QNetworkProxy::Socks5Proxy: return 1;
    case QNetworkProxy::HttpProxy: return 2;
    case QNetworkProxy::HttpCachingProxy: return 3;
    case QNetworkProxy::FtpCachingProxy: return 4;
    }
    return -1;
}

QNetworkProxy::ProxyType typeOfIndex(int index)
{
    static const QNetworkProxy::ProxyType types[] = {QNetworkProxy::NoProxy, QNetworkProxy::Socks5Proxy,
                                                     QNetworkProxy::HttpProxy, QNetworkProxy::HttpCachingProxy,
                                                     QNetworkProxy::FtpCachingProxy};
    return (index >= 0 && index < 5) ? types[index] : QNetworkProxy::NoProxy;
}

bool hasCredentials(const QNetworkProxy& proxy)
{
    return !proxy.user().isEmpty() && !proxy.password().isEmpty();
}

// Fills the proxy from the dialog.
void takeProxyFields(const CKrDlgProxyDetail& dialog, QNetworkProxy& proxy)
{
    proxy.setHostName(dialog.getHost());
    proxy.setPort(dialog.getPort());
    proxy.setUser(dialog.getUsername());
    proxy.setPassword(dialog.getPassword());
    proxy.setType(typeOfIndex(dialog.getType()));
}

// Clears a process-wide flag when the scope ends.
struct FlagScope
{
    explicit FlagScope(std::atomic<bool>& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    std::atomic<bool>& m_flag;
};
} // namespace

void CKrNetworkAccessManagerImpl::authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    auto it = m_records.constFind(reply);
    if (it != m_records.constEnd() && it->data.noAuthPrompt)
        return; // the request fails for lack of credentials
    // Nobody to type them (an automation client's download, a script): the
    // request fails for lack of credentials, and the caller hears why.
    if (const KrUnattended caller = KrUnattendedCall(true); caller != KrUnattended::None) {
        KrTellUnattended(caller, tr("Authentication Required"),
                         tr("%1 asks for a user name and a password, which nobody can give during %2.")
                             .arg(reply->url().toString(QUrl::RemoveUserInfo), KrUnattendedName(caller)));
        return;
    }
    FlagScope inProgress(AuthenticationFlag());
    CKrDlgProxyDetail dialog(true, DialogParent());
    dialog.setTitle(tr("Authentication Required"));
    dialog.setDescription(tr("Specify username and password for \"%1\".").arg(reply->url().toString().toHtmlEscaped()));
    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(dialog.getUsername());
        authenticator->setPassword(dialog.getPassword());
    }
}

void CKrNetworkAccessManagerImpl::proxyAuthenticationRequired(const QNetworkProxy& proxy,
                                                              QAuthenticator* authenticator)
{
    // While a probe is out, further demands stay unanswered (their
    // requests fail for lack of credentials).
    if (IsProbing())
        return;
    m_probeProxy = proxy;
    // The authenticator belongs to this request, which is answered now
    // (without credentials) and may be gone when the probe ends: what the
    // probe's end settles goes into the manager's proxy instead, whose
    // credentials the next request through it carries. A probe that
    // cannot be sent answers at once, while the authenticator is valid.
    if (!SendProbe())
        HandleProxyAuthentication(proxy, authenticator);
}

QString CKrNetworkAccessManagerImpl::WebServiceAddress() const
{
    const CKrResources* resources = GetKrResources();
    return resources ? QString(resources->webServiceAddress()) : QString();
}

namespace {
// The locale of the program's language (LANGUAGE, or the system's language
// when it is 0): the language with any country.
QString probeLocaleName()
{
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    const CKrHostAppServices* host = KrProgramHostServices();
    int id = host ? int(host->getLANGUAGE()) : 0;
    if (id == 0)
        id = languages.GetSystemLangId();
    const CKrLanguageInfo* info = languages.GetInfoByLangId(id);
    const QLocale locale(info ? QString(info->GetCode()) : QLocale::system().name());
    return QLocale(locale.language(), QLocale::AnyCountry).name();
}
} // namespace

bool CKrNetworkAccessManagerImpl::SendProbe()
{
    const QString address = WebServiceAddress();
    if (!m_manager || address.isEmpty())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    QRandomGenerator generator(quint32(now.toSecsSinceEpoch()));
    m_probeValue = QString::number(now.toMSecsSinceEpoch() + qint64(generator.generate() >> 1));
    QJsonObject object;
    object.insert(QStringLiteral("code"), QStringLiteral("1"));
    object.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    object.insert(QStringLiteral("value"), m_probeValue);
    object.insert(QStringLiteral("sessionId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("timezone"), QString::number(now.offsetFromUtc()));
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Indented);

    QNetworkRequest request(QUrl(address + QStringLiteral("user/test")));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(CKrUtils::GetUserAgent()));
    const QByteArray locale = probeLocaleName().toLatin1();
    request.setRawHeader("Accept-Language", locale);
    request.setRawHeader("locale", locale);
    request.setRawHeader("Accept", "application/json; charset=utf-8");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // Straight on the inner manager: no record, no watchdog, no log.
    m_probeReply = m_manager->post(request, body);
    return !m_probeReply.isNull();
}

void CKrNetworkAccessManagerImpl::ProbeEnded(QNetworkReply* reply)
{
    m_probeReply.clear();
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    const QJsonValue value = answer.isObject() ? answer.object().value(QStringLiteral("value")) : QJsonValue();
    // The web service echoed the value: it is reachable, nothing is asked.
    if (value.isString() && value.toString() == m_probeValue)
        return;
    HandleProxyAuthentication(m_probeProxy, nullptr);
}

// Without an authenticator (the probe ended after the request that asked
// was answered) the credentials reach the next request through the
// manager's proxy.
void CKrNetworkAccessManagerImpl::HandleProxyAuthentication(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    FlagScope inProgress(AuthenticationFlag());
    QNetworkProxy current = GetProxy();
    if (!CredentialsSupplied()) {
        // Stored credentials are handed over once without asking.
        const QNetworkProxy& source = hasCredentials(proxy) ? proxy : current;
        if (hasCredentials(source)) {
            if (authenticator) {
                authenticator->setUser(source.user());
                authenticator->setPassword(source.password());
            }
            if (&source == &current && m_manager && !UsesSystemProxy()) {
                MakeProxyOwn(current);
                SaveConfiguration();
                emit proxyUpdated(current);
            }
            CredentialsFlag() = true;
            return;
        }
    }
    // Credentials were given before and failed, or none are stored. Nobody
    // to type them: as a cancelled dialog, and the caller hears why.
    if (const KrUnattended caller = KrUnattendedCall(true); caller != KrUnattended::None) {
        KrTellUnattended(caller, tr("Proxy Authentication Required"),
                         tr("The proxy server %1 asks for a user name and a password, which nobody can give during "
                            "%2.")
                             .arg(current.hostName(), KrUnattendedName(caller)));
        m_cancelled = true;
        CredentialsFlag() = false;
        return;
    }
    CKrDlgProxyDetail dialog(false, DialogParent());
    dialog.setTitle(tr("Proxy Authentication Required"));
    dialog.setDescription(tr("Connect to proxy server"));
    dialog.setHost(current.hostName());
    dialog.setPort(current.port());
    dialog.setUsername(current.user());
    if (proxy.type() >= QNetworkProxy::DefaultProxy && proxy.type() <= QNetworkProxy::FtpCachingProxy)
        dialog.setType(typeIndexOf(proxy.type()));
    if (dialog.exec() == QDialog::Accepted) {
        if (authenticator) {
            authenticator->setUser(dialog.getUsername());
            authenticator->setPassword(dialog.getPassword());
        }
        takeProxyFields(dialog, current);
        if (m_manager) {
            MakeProxyOwn(current);
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            SaveConfiguration();
            emit proxyUpdated(current);
        }
    } else {
        m_cancelled = true;
    }
    CredentialsFlag() = false;
}

int CKrNetworkAccessManagerImpl::EditProxySettings()
{
    QNetworkProxy proxy = GetProxy();
    CKrDlgProxyDetail dialog(false, DialogParent());
    dialog.setTitle(tr("Proxy Authentication Required"));
    dialog.setDescription(tr("Connect to proxy server"));
    dialog.setHost(proxy.hostName());
    dialog.setPort(proxy.port());
    dialog.setUsername(proxy.user());
    if (proxy.type() >= QNetworkProxy::DefaultProxy && proxy.type() <= QNetworkProxy::FtpCachingProxy)
        dialog.setType(typeIndexOf(proxy.type()));
    if (dialog.exec() != QDialog::Accepted)
        return -5002;
    takeProxyFields(dialog, proxy);
    // The proxy chosen is the one used and stored, also when the system's
    // proxy configuration was in use until now: choosing one leaves it.
    if (m_manager) {
        MakeProxyOwn(proxy);
        SetUseSystemProxy(false);
        SaveConfiguration();
        emit proxyUpdated(proxy);
    }
    return 5100;
}
