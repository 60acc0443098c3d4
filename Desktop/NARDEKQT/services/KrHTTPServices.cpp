/*
 * Fetches a file through the network access manager and makes the asynchronous answer look like
 * one blocking call. DownloadFile sends the request with this object as handler and waits in a
 * local event loop; ReplyFinished stores the data, sends the next request of a redirect chain, or
 * fails. m_succeeded and m_failed carry the outcome back, and singleQueryDone ends the wait.
 */
#include "KrHTTPServices.h"
#include "KrResources.h"
#include "KrUtils.h"
#include "KrServices.h"
#include "KrMainFrame.h"
#include "KrSystemServicesImpl.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QSaveFile>

namespace {

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

HTTPServices::HTTPServices(QObject* parent) : QObject(parent) {}

// Requests still running hold a pointer to this object as their handler; detaching clears it
// before the object goes.
HTTPServices::~HTTPServices()
{
    if (auto* impl = qobject_cast<CKrNetworkAccessManagerImpl*>(Manager()))
        impl->DetachHandler(this);
}

QByteArray HTTPServices::UserAgent()
{
    return CKrUtils::GetUserAgent();
}

CKrNetworkAccessManager* HTTPServices::Manager() const
{
    if (m_manager)
        return m_manager;
    CKrSystemServicesImpl* services = KrServices();
    return services ? services->GetNetworkAccessManager() : nullptr;
}

CKrStatusBar* HTTPServices::StatusBar() const
{
    // The separate flag lets a caller set a null status bar to have no progress shown, instead of
    // falling back to the main frame's.
    return m_statusBarSet ? m_statusBar : GetMainFrameStatusBar();
}

QNetworkReply* HTTPServices::SendRequest(const QUrl& url)
{
    CKrNetworkAccessManager* manager = Manager();
    if (!manager)
        return nullptr;
    CKrNetworkRequestData data;
    data.handler = this;
    data.request.setUrl(url);
    data.request.setRawHeader("User-Agent", UserAgent());
    data.retryWithSystemProxy = true;
    m_reply = manager->Get(data);
    return m_reply;
}

int HTTPServices::DownloadFile(const CKrString& url, const CKrString& targetPath)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || !isWebScheme(parsed) || targetPath.isEmpty())
        return E_FAIL;
    // The object can be used for several downloads, so the state of the last one is cleared.
    m_succeeded = false;
    m_failed = false;
    m_data.clear();
    m_redirects = 0;
    auto* loop = new QEventLoop(this);
    // Connected before the request goes out, so an answer cannot slip by.
    connect(this, &HTTPServices::singleQueryDone, loop, &QEventLoop::quit);
    if (!SendRequest(parsed)) {
        delete loop;
        return E_FAIL;
    }
    if (CKrStatusBar* bar = StatusBar())
        bar->BeginProgress(CKrString(tr("Downloading file: %1").arg(url)));
    // If the answer came while sending, the signal has already passed and the loop would wait for
    // it in vain.
    if (!m_succeeded && !m_failed)
        loop->exec(QEventLoop::ExcludeUserInputEvents);
    if (CKrStatusBar* bar = StatusBar())
        bar->EndProgress();
    delete loop;

    if (!m_succeeded && !m_failed) {
        // The loop was ended from outside (the application is exiting): the
        // reply still runs; it must not reach this object any more.
        if (auto* impl = qobject_cast<CKrNetworkAccessManagerImpl*>(Manager()))
            impl->DetachHandler(this);
        return E_FAIL;
    }
    if (m_failed)
        return E_FAIL;
    QSaveFile file(targetPath);
    // A short write or a failed commit leaves an existing target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_data) != m_data.size() || !file.commit())
        return E_FAIL;
    return 0;
}

void HTTPServices::Fail()
{
    m_failed = true;
    emit singleQueryDone();
}

void HTTPServices::ReplyFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    // The reply may still be emitting its signal, so it is deleted later, not here.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200 && reply->error() == QNetworkReply::NoError) {
        m_data = reply->readAll();
        m_succeeded = true;
        m_failed = false;
        emit singleQueryDone();
        return;
    }
    // Without any HTTP answer the status reads as 0, so network errors end here too.
    if (!isRedirect(status)) {
        Fail();
        return;
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // A relative target is allowed: "/b" is resolved against the address that redirected.
    const QUrl next = reply->url().resolved(target);
    const bool downgrade = reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                           next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    // An empty target would resolve to the same address again. The count comes last in the test:
    // ten redirects are followed, the eleventh fails.
    if (target.isEmpty() || !next.isValid() || !isWebScheme(next) || downgrade || ++m_redirects > MaxRedirects) {
        Fail();
        return;
    }
    // Neither flag is set on this way, so DownloadFile goes on waiting for the next reply.
    if (!SendRequest(next)) {
        Fail();
        return;
    }
    if (CKrStatusBar* bar = StatusBar())
        bar->BeginProgress(CKrString(tr("Downloading file: %1").arg(next.toString())));
}

void HTTPServices::ReplyProgress(qint64 received, qint64 total)
{
    // The total is -1 while the size is unknown; this also keeps the division below from a zero.
    if (total < 1)
        return;
    if (CKrStatusBar* bar = StatusBar())
        bar->SetProgress(double(received * 100 / total));
}
