#pragma once
// Downloads one file from an http or https URL into a local file, waiting
// in a nested event loop (user input held back) while the status bar shows
// the progress. Redirects are followed within the same or a safer scheme,
// at most MaxRedirects of them. The target is written only when a 200
// answer arrived, and then whole (through a temporary file).
#include "KrComTypes.h"
#include "KrNetworkAccessManagerImpl.h"
#include <QObject>
#include <QPointer>
#include <QUrl>

class CKrStatusBar;
class QEventLoop;

class HTTPServices : public QObject, public CKrNetworkReply
{
    Q_OBJECT
public:
    static constexpr int MaxRedirects = 10;

    explicit HTTPServices(QObject* parent = nullptr);
    ~HTTPServices() override;

    // 0 on success, E_FAIL otherwise (nothing written then).
    int DownloadFile(const CKrString& url, const CKrString& targetPath);

    void ReplyFinished(QNetworkReply* reply) override;
    void ReplyProgress(qint64 received, qint64 total) override;

    // By default the system services' manager and the main frame's status bar.
    void SetNetworkAccessManager(CKrNetworkAccessManager* manager) { m_manager = manager; }
    void SetStatusBar(CKrStatusBar* statusBar) { m_statusBar = statusBar; m_statusBarSet = true; }
    // The User-Agent header of the requests.
    static QByteArray UserAgent();

signals:
    void singleQueryDone();

private:
    QNetworkReply* SendRequest(const QUrl& url);
    void Fail();
    CKrNetworkAccessManager* Manager() const;
    CKrStatusBar* StatusBar() const;

    bool m_succeeded = false;
    bool m_failed = false;
    QByteArray m_data;
    int m_redirects = 0;
    QPointer<QNetworkReply> m_reply;
    CKrNetworkAccessManager* m_manager = nullptr;
    CKrStatusBar* m_statusBar = nullptr;
    bool m_statusBarSet = false;
};
