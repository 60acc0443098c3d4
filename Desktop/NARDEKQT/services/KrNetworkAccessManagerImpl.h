#pragma once
// The application's gateway to the web: a Qt network access manager with
// the proxy configuration ("ProxyServerConfig.xml"), a disk cache, the
// persistent cookie jar, a watchdog per reply, one resend through the
// system proxy, credential prompts and the request log "net_access.txt".
#include "KrNetworkAccess.h"
#include "KrString.h"
#include <QAuthenticator>
#include <QMap>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkCookie;
class QTimer;
class QWidget;
class CKrCookieJar;
class CKrHostAppServices;

// Told when a reply ends, and of the progress of synchronous requests.
class CKrNetworkReply
{
public:
    virtual ~CKrNetworkReply() = default;
    virtual void ReplyFinished(QNetworkReply* reply) = 0;
    virtual void ReplyProgress(qint64 received, qint64 total) = 0;
};

// A request as the callers fill it.
struct CKrNetworkRequestData
{
    CKrNetworkReply* handler = nullptr;
    QNetworkRequest request;
    // Form body of a POST, in order.
    std::vector<std::pair<CKrString, QByteArray>> formFields;
    bool synchronous = false;
    bool noTimeout = false;
    bool isGet = false; // set by the manager
    bool noAuthPrompt = false;
    bool rawBody = false;
    bool retryWithSystemProxy = false;
    // Raw POST body; when not empty it replaces the form body.
    QByteArray body;
};

// The services' face of the manager (the kernel sees its Qt manager).
class CKrNetworkAccessManager : public QObject, public CKrQtNetworkAccess
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QNetworkReply* Post(const CKrNetworkRequestData& data) = 0;
    virtual QNetworkReply* Get(const CKrNetworkRequestData& data) = 0;
    virtual QNetworkProxy GetProxy() const = 0;
    virtual void ApplyProxy(const QNetworkProxy& proxy) = 0;
    virtual bool TestConnection() = 0;
    // 5100 when accepted, -5002 when cancelled.
    int EditProxySettings() override = 0;
    virtual void SetUseSystemProxy(bool use) = 0;
    virtual bool UsesSystemProxy() const = 0;
    virtual QMetaObject::Connection ConnectProxyUpdated(const std::function<void(const QNetworkProxy&)>& callback) = 0;
};

// Aborts its reply when it still runs after the time-out, unless credentials
// are being asked for (then it waits another period) or were just supplied.
class CKrNetworkReplyTimer : public QObject
{
    Q_OBJECT
public:
    // Starts the watchdog unless noTimeout is set.
    CKrNetworkReplyTimer(QNetworkReply* reply, bool noTimeout);
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    // Watchdog period in milliseconds (20000); tests shorten it.
    static int Interval();
    static void SetInterval(int milliseconds);

public slots:
    void timeout();

private:
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    bool m_active;
};

class CKrNetworkAccessManagerImpl : public CKrNetworkAccessManager
{
    Q_OBJECT
public:
    CKrNetworkAccessManagerImpl();
    ~CKrNetworkAccessManagerImpl() override;

    QNetworkReply* Post(const CKrNetworkRequestData& data) override;
    QNetworkReply* Get(const CKrNetworkRequestData& data) override;
    QNetworkProxy GetProxy() const override;
    void ApplyProxy(const QNetworkProxy& proxy) override;
    bool TestConnection() override;
    int EditProxySettings() override;
    void SetUseSystemProxy(bool use) override;
    bool UsesSystemProxy() const override;
    QMetaObject::Connection ConnectProxyUpdated(const std::function<void(const QNetworkProxy&)>& callback) override;

    QNetworkAccessManager* GetQNetworkAccessManager() const { return m_manager; }
    QNetworkAccessManager* GetQtNetworkAccessManager() const override { return m_manager; }
    QList<QNetworkCookie> GetAllCookies() const;
    // Reads the proxy configuration and settles the proxy, then makes the
    // disk cache and loads the cookie jar.
    void LoadConfiguration();
    // Writes the proxy configuration and saves the cookie jar.
    void SaveConfiguration();
    // Forgets a handler that goes away before its replies end: they are
    // aborted and the handler is never called again.
    void DetachHandler(CKrNetworkReply* handler);

    // Credential handling state, shared by every manager of the process.
    static bool AuthenticationInProgress();
    static bool CredentialsSupplied();
    static void ResetAuthenticationState();
    bool IsCancelled() const { return m_cancelled; }
    // Watchdogs of replies still running.
    int GetTimerCount() const { return m_timers.size(); }

    // "ProxyServerConfig.xml" in the versioned user data folder; empty when
    // that folder is unknown (nothing is then read or written).
    virtual QString ConfigFilePath() const;
    // The disk cache folder (the first standard cache folder).
    virtual QString CacheFolder() const;
    // The folder of "cookies.ini" (the writable application data folder).
    virtual QString CookieFolder() const;
    // Settings file of the cookie policies; empty for the application's
    // native settings.
    virtual QString CookiePolicyFile() const { return QString(); }
    // The file of the request log: "net_access.txt" in the current
    // profile's temporary-files folder, or relative to the working folder.
    virtual QString RequestLogPath() const;
    // The key text of the stored credentials: the machine setting
    // "ProxyCredentialKey" of the product, or the built-in default.
    virtual QByteArray CredentialKey() const;
    // The maker's web service that a proxy's demand for credentials is
    // probed against (the resources' address; empty: none known).
    virtual QString WebServiceAddress() const;
    // Whether a probe is out (a proxy asked for credentials and the web
    // service was asked for its echo).
    bool IsProbing() const { return !m_probeReply.isNull(); }

    // The enciphered, Base64 forms of the stored credentials and back.
    QString EncipherUser(const QString& user) const;
    QString EncipherPassword(const QString& password) const;
    // ok tells whether the text deciphered.
    QString DecipherUser(const QString& text, bool* ok = nullptr) const;
    QString DecipherPassword(const QString& text, bool* ok = nullptr) const;

signals:
    void proxyUpdated(const QNetworkProxy& proxy);

public slots:
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void proxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void finished(QNetworkReply* pReply);
    void downloadProgress(qint64 iBytesReceived, qint64 iTotalBytes);

protected:
    // DEBUGMODE of the host services (0 without them).
    virtual int DebugMode() const;
    // The "Save_Credential" value of the current profile's settings.
    virtual bool SaveCredentialsAllowed() const;
    // Parent of the dialogs and the warning.
    virtual QWidget* DialogParent() const;
    // The warning that requests cannot reach the web.
    virtual void ShowNetworkWarning();

private:
    struct Record
    {
        CKrNetworkRequestData data;
        bool retried = false;
    };

    static std::atomic<bool>& AuthenticationFlag();
    static std::atomic<bool>& CredentialsFlag();
    QNetworkReply* SendGet(const CKrNetworkRequestData& data);
    QNetworkReply* SendPost(const CKrNetworkRequestData& data);
    QNetworkReply* Send(const CKrNetworkRequestData& data);
    QNetworkReply* SendAndTrack(const CKrNetworkRequestData& data, bool retried);
    void WaitFor(QNetworkReply* reply);
    bool AdoptSystemProxy(const QNetworkRequest& request);
    void EndRecord(QNetworkReply* reply);
    void LogRequest(const QUrl& url);
    void MakeProxyOwn(const QNetworkProxy& proxy);
    void HandleProxyAuthentication(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    bool SendProbe();
    void ProbeEnded(QNetworkReply* reply);
    void LoadProxyConfiguration();
    bool WriteProxyConfiguration(const QString& path);

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkProxy m_lastProxy;
    QNetworkReply* m_syncReply = nullptr;
    QMap<QNetworkReply*, Record> m_records;
    QMap<QNetworkReply*, CKrNetworkReplyTimer*> m_timers;
    bool m_cancelled = false;
    // The probe: its reply, the value it asks to have echoed, and the
    // proxy whose demand for credentials sent it.
    QPointer<QNetworkReply> m_probeReply;
    QString m_probeValue;
    QNetworkProxy m_probeProxy;
};

// What the network and the file search read from the rest of the program.
// The host application services (null while there are none).
CKrHostAppServices* KrProgramHostServices();
// Host services used while the system services hold none (tests); null
// clears.
void SetKrProgramHostServices(CKrHostAppServices* host);
// A file location of the current profile (empty without one).
CKrString KrCurrentProfileLocation(const CKrString& key);
// The System preference AdditionalSupportPaths of the current profile.
CKrString KrAdditionalSupportPaths();
// The current profile's "Save_Credential" of "Proxy_Network_Credential".
bool KrSaveProxyCredentials();
