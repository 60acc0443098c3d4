// Requests, the reply watchdog, the resend through the system proxy and the
// request log of the network access manager.
#include "KrNetworkAccessManagerImpl.h"
#include "KrCookieJar.h"
#include "KrMessageBox.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServicesImpl.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <QUrl>
#include <atomic>

namespace {
// These values are shared by the whole process: the watchdog of any reply sees an authentication
// that is going on anywhere. The interval is in milliseconds, so 20000 is 20 seconds.
std::atomic<bool> g_authenticationInProgress{false};
std::atomic<bool> g_credentialsSupplied{false};
std::atomic<int> g_watchdogInterval{20000};

bool internetAccessAllowed()
{
    const CKrResources* resources = GetKrResources();
    // Without a resources object there is no setting to consult, and access counts as allowed.
    return !resources || resources->InternetAccessAllowed();
}

bool isNetworkFailure(QNetworkReply::NetworkError error)
{
    // OperationCanceledError is what abort() leaves behind, so a reply stopped by the watchdog
    // qualifies for the retry through the system proxy. More specific errors, such as a host that
    // was not found, do not.
    return error == QNetworkReply::UnknownNetworkError || error == QNetworkReply::OperationCanceledError;
}

} // namespace

// --- reply watchdog -----------------------------------------------------------

CKrNetworkReplyTimer::CKrNetworkReplyTimer(QNetworkReply* reply, bool noTimeout)
    : m_reply(reply), m_active(!noTimeout)
{
    // No timer is created in this case, so m_timer stays unset and timeout() is never called.
    if (noTimeout)
        return;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CKrNetworkReplyTimer::timeout);
    // The interval counts from here; data that arrives does not start it anew.
    m_timer->start(Interval());
}

int CKrNetworkReplyTimer::Interval() { return g_watchdogInterval; }
// Applies to timers started afterwards; one already running keeps its old interval.
void CKrNetworkReplyTimer::SetInterval(int milliseconds) { g_watchdogInterval = milliseconds; }

void CKrNetworkReplyTimer::timeout()
{
    // While a user may be typing a password, the reply is not to blame for the delay. The
    // single-shot timer is started again: with 20000, a check at 20 seconds is followed by one at
    // 40.
    if (CKrNetworkAccessManagerImpl::AuthenticationInProgress()) {
        m_timer->start(Interval());
        return;
    }
    // abort() emits finished at once, so the manager's finished() and EndRecord run inside this
    // call. Once credentials have been supplied the reply is left alone, and the timer is not
    // started again.
    if (m_reply && m_active && m_reply->isRunning() && !CKrNetworkAccessManagerImpl::CredentialsSupplied())
        m_reply->abort();
}

// --- manager ------------------------------------------------------------------

CKrNetworkAccessManagerImpl::CKrNetworkAccessManagerImpl() : m_manager(new QNetworkAccessManager)
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &CKrNetworkAccessManagerImpl::finished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &CKrNetworkAccessManagerImpl::authenticationRequired);
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &CKrNetworkAccessManagerImpl::proxyAuthenticationRequired);
}

CKrNetworkAccessManagerImpl::~CKrNetworkAccessManagerImpl()
{
    // Deleting the manager below also ends its replies; without this their signals would come back
    // into an object that is half taken down.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    for (CKrNetworkReplyTimer* timer : qAsConst(m_timers)) {
        // Timers go before m_manager, whose deletion takes the replies they watch with it.
        timer->SetActive(false);
        delete timer;
    }
    m_timers.clear();
    m_records.clear();
    delete m_manager;
}

std::atomic<bool>& CKrNetworkAccessManagerImpl::AuthenticationFlag() { return g_authenticationInProgress; }
std::atomic<bool>& CKrNetworkAccessManagerImpl::CredentialsFlag() { return g_credentialsSupplied; }
bool CKrNetworkAccessManagerImpl::AuthenticationInProgress() { return g_authenticationInProgress; }
bool CKrNetworkAccessManagerImpl::CredentialsSupplied() { return g_credentialsSupplied; }

void CKrNetworkAccessManagerImpl::ResetAuthenticationState()
{
    g_authenticationInProgress = false;
    g_credentialsSupplied = false;
}

QNetworkReply* CKrNetworkAccessManagerImpl::Get(const CKrNetworkRequestData& data)
{
    if (!internetAccessAllowed())
        return nullptr;
    // Works on a copy, so the caller's data stays as it is and isGet is right whatever it held.
    // Post does the same.
    CKrNetworkRequestData copy = data;
    copy.isGet = true;
    return Send(copy);
}

QNetworkReply* CKrNetworkAccessManagerImpl::Post(const CKrNetworkRequestData& data)
{
    if (!internetAccessAllowed())
        return nullptr;
    CKrNetworkRequestData copy = data;
    copy.isGet = false;
    return Send(copy);
}

// Sends once and enters the reply in m_records and m_timers, both keyed by its address. EndRecord
// removes the two entries together. With retried set, a failure does not lead to another resend.
QNetworkReply* CKrNetworkAccessManagerImpl::SendAndTrack(const CKrNetworkRequestData& data, bool retried)
{
    QNetworkReply* reply = data.isGet ? SendGet(data) : SendPost(data);
    if (!reply)
        return nullptr;
    m_records.insert(reply, Record{data, retried});
    delete m_timers.take(reply); // a reply address reused after a deleted reply
    m_timers.insert(reply, new CKrNetworkReplyTimer(reply, data.noTimeout));
    return reply;
}

// An asynchronous request returns at once and finished() sees to its end. A synchronous one is
// waited for here and, after a network failure, sent once more through the system proxy. If that
// works, the adopted proxy stays in use; if not, the previous one comes back and the user is
// warned.
QNetworkReply* CKrNetworkAccessManagerImpl::Send(const CKrNetworkRequestData& data)
{
    QNetworkReply* reply = SendAndTrack(data, false);
    if (!reply || !data.synchronous)
        return reply;
    // Handlers run during the wait and may have the reply deleted. The guarded pointer turns null
    // then, and so may the result of this method.
    QPointer<QNetworkReply> first(reply);
    WaitFor(reply);
    if (!first || !isNetworkFailure(first->error()))
        return first;
    // Has to be read before AdoptSystemProxy replaces it.
    const QNetworkProxy previous = GetProxy();
    if (m_cancelled || !AdoptSystemProxy(data.request))
        return first;
    QPointer<QNetworkReply> second(SendAndTrack(data, true));
    if (!second)
        return first;
    WaitFor(second);
    if (second && second->error() != QNetworkReply::NoError) {
        ApplyProxy(previous);
        ShowNetworkWarning();
    }
    return second;
}

// Blocks until the reply has finished or been deleted, while events go on being handled.
void CKrNetworkAccessManagerImpl::WaitFor(QNetworkReply* reply)
{
    QPointer<QNetworkReply> guard(reply);
    // A handler called from the loop may start a synchronous request of its own. The outer reply
    // is remembered and put back at the end, so progress goes to the right handler on every level.
    QNetworkReply* outer = m_syncReply;
    m_syncReply = reply;
    const auto progress = connect(reply, &QNetworkReply::downloadProgress, this,
                                  &CKrNetworkAccessManagerImpl::downloadProgress);
    // A reply that has already finished emits nothing more, and the loop would not end.
    if (reply->isRunning()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Needed as well as finished: a reply deleted during the wait would otherwise leave the
        // loop running.
        connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (guard)
        disconnect(progress);
    m_syncReply = outer;
}

QNetworkReply* CKrNetworkAccessManagerImpl::SendGet(const CKrNetworkRequestData& data)
{
    if (!m_manager)
        return nullptr;
    // Equality, not a bit test: 2048 combined with other bits does not log.
    if (DebugMode() == 2048)
        LogRequest(data.request.url());
    return m_manager->get(data.request);
}

QNetworkReply* CKrNetworkAccessManagerImpl::SendPost(const CKrNetworkRequestData& data)
{
    if (!m_manager)
        return nullptr;
    QNetworkRequest request = data.request;
    QByteArray body;
    if (!data.rawBody) {
        // application/x-www-form-urlencoded: "&" or "=" inside a field stays data.
        for (const auto& field : data.formFields) {
            if (!body.isEmpty())
                body += '&';
            // The fields ("a", "1&2") and ("b", "x=y") become "a=1%262&b=x%3Dy".
            body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
        }
        // A content type set by the caller is kept.
        if (!request.header(QNetworkRequest::ContentTypeHeader).isValid())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    if (DebugMode() == 2048)
        LogRequest(request.url());
    // A body that is not empty replaces the joined fields, also when rawBody is not set.
    if (!data.body.isEmpty())
        body = data.body;
    return m_manager->post(request, body);
}

// Returns true when the system names a proxy for this address, after passing it to ApplyProxy. The
// list is in order of preference, so the first one is taken.
bool CKrNetworkAccessManagerImpl::AdoptSystemProxy(const QNetworkRequest& request)
{
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(request.url(), QNetworkProxyQuery::UrlRequest));
    // The system answers "no proxy" when none is configured: nothing to adopt.
    if (proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy)
        return false;
    ApplyProxy(proxies.first());
    return true;
}

QNetworkProxy CKrNetworkAccessManagerImpl::GetProxy() const
{
    return m_manager ? m_manager->proxy() : QNetworkProxy();
}

void CKrNetworkAccessManagerImpl::MakeProxyOwn(const QNetworkProxy& proxy)
{
    // Set in both places: on this manager for its own requests, and application-wide for other
    // users of Qt networking.
    m_manager->setProxy(proxy);
    QNetworkProxy::setApplicationProxy(proxy);
}

void CKrNetworkAccessManagerImpl::ApplyProxy(const QNetworkProxy& proxy)
{
    // While the process follows the system configuration, nothing is set, saved or signalled.
    if (!m_manager || UsesSystemProxy())
        return;
    MakeProxyOwn(proxy);
    SaveConfiguration();
    // Emitted last, so receivers that call GetProxy already see the new proxy.
    emit proxyUpdated(proxy);
}

void CKrNetworkAccessManagerImpl::SetUseSystemProxy(bool use)
{
    QNetworkProxyFactory::setUseSystemConfiguration(use);
}

bool CKrNetworkAccessManagerImpl::UsesSystemProxy() const
{
    return QNetworkProxyFactory::usesSystemConfiguration();
}

QMetaObject::Connection
CKrNetworkAccessManagerImpl::ConnectProxyUpdated(const std::function<void(const QNetworkProxy&)>& callback)
{
    // The callback runs directly inside ApplyProxy, and the connection ends with this manager. The
    // returned handle lets the caller end it sooner.
    return connect(this, &CKrNetworkAccessManagerImpl::proxyUpdated, this, callback, Qt::DirectConnection);
}

QList<QNetworkCookie> CKrNetworkAccessManagerImpl::GetAllCookies() const
{
    // With a cookie jar of another class, or with no manager, the list is empty.
    auto* jar = m_manager ? qobject_cast<CKrCookieJar*>(m_manager->cookieJar()) : nullptr;
    return jar ? jar->GetAllCookies() : QList<QNetworkCookie>();
}

void CKrNetworkAccessManagerImpl::EndRecord(QNetworkReply* reply)
{
    m_records.remove(reply);
    if (CKrNetworkReplyTimer* timer = m_timers.take(reply)) {
        timer->SetActive(false);
        timer->deleteLater(); // its slot may be on the stack (abort ends the reply at once)
    }
}

// Every reply of m_manager ends up here. Asynchronous ones may be resent; otherwise the record is
// closed and the handler told.
void CKrNetworkAccessManagerImpl::finished(QNetworkReply* pReply)
{
    if (pReply && pReply == m_probeReply) {
        ProbeEnded(pReply);
        return;
    }
    // Replies sent without a record, such as those of TestConnection, are left to whoever sent
    // them.
    auto it = m_records.find(pReply);
    if (it == m_records.end())
        return;
    // A copy, because EndRecord removes the entry while its data is still needed below.
    const Record record = it.value();
    // Synchronous requests have their own retry in Send.
    if (!record.data.synchronous) {
        if (isNetworkFailure(pReply->error()) && !record.retried) {
            m_lastProxy = GetProxy();
            // On a resend the handler hears nothing of the first reply; it gets the outcome of the
            // second, which carries the same data.
            if (!m_cancelled && record.data.retryWithSystemProxy && AdoptSystemProxy(record.data.request)) {
                EndRecord(pReply);
                SendAndTrack(record.data, true);
                ApplyProxy(m_lastProxy);
                return;
            }
        } else if (pReply->error() != QNetworkReply::NoError && record.retried) {
            ApplyProxy(m_lastProxy);
        }
    }
    // Closed before the handler is called, so a handler that sends again or deletes the reply
    // finds no old entry in its way.
    EndRecord(pReply);
    if (record.data.handler)
        record.data.handler->ReplyFinished(pReply);
}

void CKrNetworkAccessManagerImpl::downloadProgress(qint64 iBytesReceived, qint64 iTotalBytes)
{
    // Progress goes to the handler of the innermost reply that WaitFor is waiting for.
    if (!m_syncReply)
        return;
    auto it = m_records.constFind(m_syncReply);
    if (it != m_records.constEnd() && it->data.handler)
        it->data.handler->ReplyProgress(iBytesReceived, iTotalBytes);
}

void CKrNetworkAccessManagerImpl::DetachHandler(CKrNetworkReply* handler)
{
    if (!handler)
        return;
    // Two passes, since abort() emits finished, which removes entries from m_records and would
    // upset the iteration. Handlers are cleared first, so ending the replies does not call the one
    // being detached.
    QList<QNetworkReply*> replies;
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->data.handler == handler) {
            it->data.handler = nullptr;
            replies << it.key();
        }
    }
    for (QNetworkReply* reply : replies)
        if (reply->isRunning())
            reply->abort();
}

// Tries the program's address with the current proxy, then once more with the system's. A success
// on the second try keeps that proxy; if both fail, the previous one is restored and the user is
// warned.
bool CKrNetworkAccessManagerImpl::TestConnection()
{
    if (!m_manager || !internetAccessAllowed())
        return false;
    const CKrResources* resources = GetKrResources();
    if (!resources)
        return false;
    const QNetworkProxy previous = GetProxy();
    CKrNetworkRequestData data;
    data.isGet = true;
    data.request.setUrl(QUrl(QStringLiteral("http://%1/").arg(resources->appUrl())));
    data.request.setRawHeader("User-Agent", "CAD Browser 1.0");
    auto attempt = [&]() {
        QNetworkReply* reply = SendGet(data);
        if (!reply)
            return false;
        // The reply is not entered in m_timers, so it gets a watchdog of its own; its abort is
        // what ends the loop below when no answer comes.
        CKrNetworkReplyTimer timer(reply, false);
        if (reply->isRunning()) {
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        timer.SetActive(false);
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    };
    if (attempt())
        return true;
    if (!m_cancelled && AdoptSystemProxy(data.request) && attempt())
        return true;
    ApplyProxy(previous);
    ShowNetworkWarning();
    return false;
}

void CKrNetworkAccessManagerImpl::ShowNetworkWarning()
{
    // DialogParent may give null when there are no services; the box then has no parent window.
    CKrMessageBox::warning(DialogParent(), tr("Network Access Manager"),
                           tr("Warning: Unable to send requests to the web. This can be caused by a proxy server or "
                              "your firewall. If you are using a proxy server, you can adjust the details in Options "
                              "-> System Options -> General -> Proxy server settings."),
                           QMessageBox::Ok);
}

QWidget* CKrNetworkAccessManagerImpl::DialogParent() const
{
    CKrSystemServicesImpl* services = KrServices();
    return services ? services->GetMainWidget() : nullptr;
}

// --- request log --------------------------------------------------------------

void CKrNetworkAccessManagerImpl::LogRequest(const QUrl& url)
{
    QFile file(RequestLogPath());
    // Asked before opening, because opening creates the file.
    const bool existed = file.exists();
    // A log that cannot be opened is passed over, and the request still goes out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // A new log is readable and writable by its owner only; an existing one keeps its permissions.
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Credentials and query parameters (tokens) never reach the log.
    const QString line = QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(": Requested access to ") +
                         url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment) +
                         QLatin1Char('\n');
    file.write(line.toUtf8());
}
