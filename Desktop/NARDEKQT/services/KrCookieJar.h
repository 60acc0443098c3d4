#pragma once
// The persistent cookie jar of the network access manager: "cookies.ini"
// (mode 0600) keeps the cookies that have an expiry date and the site
// exception lists; the two policies live in the application's settings.
// Session cookies and the cloud storage session cookie never outlive the
// process. Acceptance, matching and expiry are the Qt jar's own.
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QStringList>

class QDataStream;

class CKrCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    // Stored with the cookies; not applied to what is accepted or sent.
    enum AcceptPolicy
    {
        AcceptAlways = 0,
        AcceptNever = 1,
        AcceptOnlyFromSitesNavigatedTo = 2,
    };
    Q_ENUM(AcceptPolicy)
    // KeepUntilExit discards the stored cookies at load.
    enum KeepPolicy
    {
        KeepUntilExpire = 0,
        KeepUntilExit = 1,
    };
    Q_ENUM(KeepPolicy)

    explicit CKrCookieJar(QObject* parent = nullptr);

    // Reads "cookies.ini" and the policies; nothing when loaded before.
    void Load();
    // Writes them; nothing before Load.
    void Save();
    bool IsLoaded() const { return m_loaded; }

    // Folder of "cookies.ini": by default the writable application data
    // folder (then the home folder's "." + application name when empty).
    void SetFolder(const QString& folder) { m_folder = folder; }
    QString GetFilePath() const;
    // INI file of the policies; empty for the application's settings.
    void SetPolicyFile(const QString& path) { m_policyFile = path; }

    int GetAcceptPolicy() const { return m_acceptPolicy; }
    int GetKeepPolicy() const { return m_keepPolicy; }
    QStringList GetBlocked() const { return m_block; }
    QStringList GetAllowed() const { return m_allow; }
    QStringList GetAllowedForSession() const { return m_allowForSession; }
    void SetExceptions(const QStringList& block, const QStringList& allow, const QStringList& allowForSession);

    QList<QNetworkCookie> GetAllCookies() const { return allCookies(); }
    // Deletes the cloud storage session cookie ("sessionId", path "/").
    void RemoveCloudSessionCookie();
    // The cookie domain of the cloud storage service, e.g. ".velm.example".
    static QString CloudCookieDomain();

    // Registers "QList<QNetworkCookie>" with its stream form (version 11, a
    // count, then each cookie's full raw form).
    static void RegisterCookieListType();

private:
    void LoadSettings();

    bool m_loaded = false;
    int m_acceptPolicy = AcceptOnlyFromSitesNavigatedTo;
    int m_keepPolicy = KeepUntilExpire;
    QStringList m_block;
    QStringList m_allow;
    QStringList m_allowForSession;
    QString m_folder;
    QString m_policyFile;
};

QDataStream& operator<<(QDataStream& stream, const QList<QNetworkCookie>& cookies);
QDataStream& operator>>(QDataStream& stream, QList<QNetworkCookie>& cookies);
