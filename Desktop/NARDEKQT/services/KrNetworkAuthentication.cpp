// Site and proxy credential prompts of the network access manager.
#include "KrDlgProxyDetail.h"
#include "KrNetworkAccessManagerImpl.h"
#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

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
    // The authenticator is answered here, while it is valid; it is never kept.
    HandleProxyAuthentication(proxy, authenticator);
}

void CKrNetworkAccessManagerImpl::HandleProxyAuthentication(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    FlagScope inProgress(AuthenticationFlag());
    QNetworkProxy current = GetProxy();
    if (!CredentialsSupplied()) {
        // Stored credentials are handed over once without asking.
        const QNetworkProxy& source = hasCredentials(proxy) ? proxy : current;
        if (hasCredentials(source)) {
            authenticator->setUser(source.user());
            authenticator->setPassword(source.password());
            if (&source == &current && m_manager && !UsesSystemProxy()) {
                MakeProxyOwn(current);
                SaveConfiguration();
                emit proxyUpdated(current);
            }
            CredentialsFlag() = true;
            return;
        }
    }
    // Credentials were given before and failed, or none are stored.
    CKrDlgProxyDetail dialog(false, DialogParent());
    dialog.setTitle(tr("Proxy Authentication Required"));
    dialog.setDescription(tr("Connect to proxy server"));
    dialog.setHost(current.hostName());
    dialog.setPort(current.port());
    dialog.setUsername(current.user());
    if (proxy.type() >= QNetworkProxy::DefaultProxy && proxy.type() <= QNetworkProxy::FtpCachingProxy)
        dialog.setType(typeIndexOf(proxy.type()));
    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(dialog.getUsername());
        authenticator->setPassword(dialog.getPassword());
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
    if (m_manager && !UsesSystemProxy()) {
        MakeProxyOwn(proxy);
        SaveConfiguration();
        emit proxyUpdated(proxy);
    }
    return 5100;
}
