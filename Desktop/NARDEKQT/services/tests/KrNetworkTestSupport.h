/*
 * The manager keeps the real request handling and replaces just the places it stores to and the
 * questions it would put to the program or the user. The guard goes around a whole test: its
 * constructor notes the process-wide settings and sets a neutral start, without proxies and with
 * registry files of its own, and its destructor puts them back. It should therefore be declared
 * before the managers that a test makes.
 */
#pragma once
// Test support for the network access manager: a manager whose files lie in
// a temporary folder, and a guard that puts every process-wide network
// setting a test may change back as it was.
#include "KrDlgProxyDetail.h"
#include "KrHostAppServicesImpl.h"
#include "KrNetworkAccessManagerImpl.h"
#include "KrLoopbackServer.h"
#include "KrWinRegistry.h"
#include <QNetworkProxyFactory>
#include <QTemporaryDir>

class KrTestNetworkManager : public CKrNetworkAccessManagerImpl
{
public:
    explicit KrTestNetworkManager(const QString& folder) : m_folder(folder) {}
    QString ConfigFilePath() const override { return m_folder + QStringLiteral("/ProxyServerConfig.xml"); }
    QString CacheFolder() const override { return m_folder + QStringLiteral("/cache"); }
    QString CookieFolder() const override { return m_folder + QStringLiteral("/data"); }
    QString CookiePolicyFile() const override { return m_folder + QStringLiteral("/policies.ini"); }
    QString RequestLogPath() const override { return m_folder + QStringLiteral("/net_access.txt"); }
    bool SaveCredentialsAllowed() const override { return saveCredentials; }
    // Counts the warning instead of showing it, so a test can check for it without waiting for a
    // user.
    void ShowNetworkWarning() override { ++warnings; }
    QString WebServiceAddress() const override { return webService; }

    bool saveCredentials = false;
    // The web service that proxy demands are probed against; none by default.
    QString webService;
    int warnings = 0;

private:
    QString m_folder;
};

// Records the end of replies.
struct KrReplyRecorder : CKrNetworkReply
{
    QList<QNetworkReply*> finished;
    QList<QNetworkReply::NetworkError> errors;
    QList<QByteArray> bodies;
    void ReplyFinished(QNetworkReply* reply) override
    {
        // The three lists grow together, so one index gives the reply, its error and its body. The
        // pointer is only noted and may outlive the reply; error and body are copied for that
        // reason.
        finished << reply;
        errors << reply->error();
        // A reply that was closed, as after an abort, cannot be read, and its body is recorded as
        // empty.
        bodies << (reply->isOpen() ? reply->readAll() : QByteArray());
    }
    void ReplyProgress(qint64, qint64) override {}
};

class KrNetworkStateGuard
{
public:
    // The initialisers take the old settings before the body alters them.
    KrNetworkStateGuard()
        : m_proxy(QNetworkProxy::applicationProxy()),
          m_useSystem(QNetworkProxyFactory::usesSystemConfiguration()),
          m_interval(CKrNetworkReplyTimer::Interval()),
          m_hook(CKrDlgProxyDetail::GetExecHook()),
          m_host(KrProgramHostServices())
    {
        for (const char* name : kEnv) {
            // Value and presence are stored separately, so a variable that was set to nothing
            // returns as set and not as missing.
            m_env << qgetenv(name);
            m_envSet << qEnvironmentVariableIsSet(name);
            qunsetenv(name);
        }
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // `registry` is declared ahead of the other members, so its folder exists by now.
        KrWin::SetRegistryFiles(registry.filePath(QStringLiteral("machine.ini")),
                                registry.filePath(QStringLiteral("user.ini")));
        // The authentication state is shared by the process; clearing it here and again at the end
        // keeps one test's logins from answering for the next.
        CKrNetworkAccessManagerImpl::ResetAuthenticationState();
    }
    ~KrNetworkStateGuard()
    {
        for (int i = 0; i < int(std::size(kEnv)); ++i) {
            if (m_envSet.at(i))
                qputenv(kEnv[i], m_env.at(i));
            else
                qunsetenv(kEnv[i]);
        }
        // Setting an application proxy drops a proxy factory in use, so the system configuration
        // is restored after it, not before.
        QNetworkProxy::setApplicationProxy(m_proxy);
        QNetworkProxyFactory::setUseSystemConfiguration(m_useSystem);
        CKrNetworkReplyTimer::SetInterval(m_interval);
        CKrDlgProxyDetail::SetExecHook(m_hook);
        SetKrProgramHostServices(m_host);
        KrWin::SetRegistryFiles(QString(), QString());
        CKrNetworkAccessManagerImpl::ResetAuthenticationState();
    }

    QTemporaryDir registry;

private:
    // The order links names to the saved lists by index, so both loops must run over this same
    // table.
    static constexpr const char* kEnv[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "no_proxy",
                                           "NO_PROXY"};
    QNetworkProxy m_proxy;
    bool m_useSystem;
    int m_interval;
    CKrDlgProxyDetail::ExecHook m_hook;
    CKrHostAppServices* m_host;
    QList<QByteArray> m_env;
    QList<bool> m_envSet;
};
