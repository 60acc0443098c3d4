/*
 * Exercises the network access manager end to end, with loopback HTTP servers standing in for web
 * sites and proxies and a hook standing in for the modal proxy dialog. The cases up to the last
 * each take a state guard first and build a manager on a temporary directory; the last works on
 * the running program's own manager and puts back by hand what it changed. Server handlers and
 * dialog hooks capture locals by reference, so a case steers them by changing a variable between
 * requests and reads the results from counters and lists they fill. Intervals, environment
 * variables and hooks have to be set before the request that depends on them.
 */
#include "KrNetworkTestSupport.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUuid>
#include <doctest/doctest.h>

namespace {
// The status is left at the response's default, and cases that expect NoError rely on that being a
// success.
KrLoopbackServer::Response ok(const QByteArray& body = "ok")
{
    KrLoopbackServer::Response r;
    r.body = body;
    return r;
}

// Sets the synchronous flag, so callers can check the returned reply's error at once without
// running an event loop themselves.
QNetworkReply* syncGet(CKrNetworkAccessManagerImpl& manager, const QString& url, CKrNetworkReply* handler = nullptr)
{
    CKrNetworkRequestData data;
    data.handler = handler;
    data.synchronous = true;
    data.request.setUrl(QUrl(url));
    return manager.Get(data);
}

// A log that can't be opened gives an empty list, which is what the rows expecting zero lines
// compare against. Empty parts are skipped so that the newline ending the last entry doesn't count
// as another line.
QStringList logLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST_CASE("the request log is written only for DEBUGMODE 2048, without credentials or query")
{
    KrNetworkStateGuard guard;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    SetKrProgramHostServices(&host);
    KrLoopbackServer server([](const KrLoopbackServer::Request&) { return ok(); });
    REQUIRE(server.isListening());

    // Two requests are made per row, so a written log has two lines. 2049 (2048 + 1) and 6144
    // (4096 + 2048) both contain the 2048 bit and still expect no log: the mode has to equal 2048,
    // a bit test would fail here.
    struct Row { int mode; int lines; };
    for (const Row row : {Row{2048, 2}, Row{2049, 0}, Row{6144, 0}, Row{0, 0}}) {
        CAPTURE(row.mode);
        // A new directory per row keeps the lines logged by the 2048 row out of the counts of the
        // rows after it.
        QTemporaryDir dir;
        KrTestNetworkManager manager(dir.path());
        host.setDEBUGMODE(row.mode);
        QString secretUrl = server.url(QStringLiteral("/p?token=abc"));
        // The URL now carries both a user:pw@ part and a token query; the logged address is
        // expected to be the bare /p URL, with neither of them.
        secretUrl.replace(QStringLiteral("http://"), QStringLiteral("http://user:pw@"));
        syncGet(manager, secretUrl);
        syncGet(manager, server.url(QStringLiteral("/second")));
        const QStringList lines = logLines(manager.RequestLogPath());
        REQUIRE(lines.size() == row.lines);
        if (row.lines) {
            const QRegularExpression form(QStringLiteral("^\\w{3} \\w{3} .* \\d{4}: Requested access to (.*)$"));
            const auto first = form.match(lines.at(0));
            REQUIRE(first.hasMatch());
            CHECK(first.captured(1) == server.url(QStringLiteral("/p")));
            CHECK(form.match(lines.at(1)).captured(1) == server.url(QStringLiteral("/second")));
            // Users other than the file's owner and group must not be able to read the log.
            CHECK((QFileInfo(manager.RequestLogPath()).permissions() & QFileDevice::ReadOther) == 0);
        }
    }
}

TEST_CASE("POST bodies are form-encoded unless a raw body is given")
{
    KrNetworkStateGuard guard;
    KrLoopbackServer server([](const KrLoopbackServer::Request&) { return ok(); });
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());

    // The fields and the raw body go in, and sent is the exact body the server must receive. The
    // second row gives both, and there the raw body wins and the field is dropped.
    struct Row { std::vector<std::pair<CKrString, QByteArray>> fields; QByteArray body; QByteArray sent; };
    // The third row pins the escaping: "x&y=z" becomes x%26y%3Dz so that it can't be split into
    // further fields, and the space in "k ey" becomes %20, not a plus sign.
    const Row rows[] = {
        {{{CKrString("a"), "1"}, {CKrString("b"), "2"}}, QByteArray(), "a=1&b=2"},
        {{{CKrString("a"), "1"}}, "raw", "raw"},
        {{{CKrString("q"), "x&y=z"}, {CKrString("k ey"), "v"}}, QByteArray(), "q=x%26y%3Dz&k%20ey=v"},
    };
    for (const Row& row : rows) {
        CKrNetworkRequestData data;
        data.synchronous = true;
        data.request.setUrl(QUrl(server.url(QStringLiteral("/form"))));
        data.formFields = row.fields;
        data.body = row.body;
        QNetworkReply* reply = manager.Post(data);
        REQUIRE(reply);
        CHECK(reply->error() == QNetworkReply::NoError);
        // The server keeps the requests of earlier rows, so the newest one is the one to look at.
        CHECK(server.requests().last().method == "POST");
        CHECK(server.requests().last().body == row.sent);
    }
}

TEST_CASE("without internet access nothing is sent or logged")
{
    KrNetworkStateGuard guard;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    // With this mode a request would normally be logged, so the missing log file at the end shows
    // that the access check comes before the logging.
    host.setDEBUGMODE(2048);
    SetKrProgramHostServices(&host);
    // The replacement resources object is a local, so the previous pointer has to be put back
    // before this scope ends, or the global would dangle.
    CKrResources* oldResources = GetKrResources();
    CKrResourcesImpl resources(CKrString(), false);
    resources.SetInternetAccessAllowed(false);
    SetKrResources(&resources);
    KrLoopbackServer server([](const KrLoopbackServer::Request&) { return ok(); });
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    CKrNetworkRequestData data;
    data.request.setUrl(QUrl(server.url(QStringLiteral("/x"))));
    CHECK(manager.Get(data) == nullptr);
    CHECK(manager.Post(data) == nullptr);
    CHECK_FALSE(manager.TestConnection());
    // Gives the event loop up to 50 ms to deliver anything that was queued after all. Without it
    // the server's list could be empty just because no events had been processed.
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    CHECK(server.requests().isEmpty());
    CHECK_FALSE(QFile::exists(manager.RequestLogPath()));
    SetKrResources(oldResources);
}

TEST_CASE("a silent reply is aborted and resent once through the system proxy; the handler hears only the resend")
{
    KrNetworkStateGuard guard;
    // Has to come before the first request, so that the watchdog started for it gives up on the
    // silent server within the time waitFor allows.
    CKrNetworkReplyTimer::SetInterval(300);
    KrLoopbackServer silent([](const KrLoopbackServer::Request&) {
        KrLoopbackServer::Response r;
        r.silent = true;
        return r;
    });
    KrLoopbackServer proxy([](const KrLoopbackServer::Request&) { return ok("via proxy"); });
    // The system proxy is taken from the environment here, which makes the resend land on the
    // second loopback server.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    KrReplyRecorder recorder;
    // Kept for comparison, since the resend switches the manager to the system proxy for a while.
    const QNetworkProxy::ProxyType before = manager.GetProxy().type();

    CKrNetworkRequestData data;
    data.handler = &recorder;
    data.retryWithSystemProxy = true;
    data.request.setUrl(QUrl(silent.url(QStringLiteral("/slow"))));
    QNetworkReply* first = manager.Get(data);
    REQUIRE(first);
    REQUIRE(KrLoopbackServer::waitFor([&] { return !recorder.finished.isEmpty(); }));
    // Runs the loop a little longer so that a second, late notification, such as one for the
    // aborted reply, would be recorded and break the count below.
    QEventLoop().processEvents(QEventLoop::AllEvents, 100);
    CHECK(recorder.finished.size() == 1);
    // The handler gets a different reply object from the one Get returned. The aborted one is
    // still read in the next check, so it must outlive the resend's finish.
    CHECK(recorder.finished.first() != first);
    CHECK(first->error() == QNetworkReply::OperationCanceledError);
    CHECK(recorder.errors.first() == QNetworkReply::NoError);
    CHECK(recorder.bodies.first() == "via proxy");
    REQUIRE(proxy.requests().size() == 1);
    // A client talking to an HTTP proxy sends the whole URL as the request target, not just /slow,
    // which proves the resend really went by way of the proxy.
    CHECK(proxy.requests().first().target == silent.url(QStringLiteral("/slow")).toLatin1());
    // The previous proxy is back, and every watchdog is gone with its reply.
    CHECK(manager.GetProxy().type() == before);
    CHECK(manager.GetTimerCount() == 0);

    // Without the resend flag the handler hears of the abort itself.
    KrReplyRecorder plain;
    // A second recorder is used because the first already holds a finished reply, which would end
    // the wait below at once.
    data.handler = &plain;
    data.retryWithSystemProxy = false;
    manager.Get(data);
    REQUIRE(KrLoopbackServer::waitFor([&] { return !plain.finished.isEmpty(); }));
    CHECK(plain.errors.first() == QNetworkReply::OperationCanceledError);
    // Still the one request from the first half: the abort caused no further resend.
    CHECK(proxy.requests().size() == 1);
}

TEST_CASE("a synchronous request that fails with a network error is resent once, then the proxy is restored")
{
    KrNetworkStateGuard guard;
    CKrNetworkReplyTimer::SetInterval(300);
    KrLoopbackServer silent([](const KrLoopbackServer::Request&) {
        KrLoopbackServer::Response r;
        r.silent = true;
        return r;
    });
    // The silent server is also the system proxy, so the first attempt and the resend both arrive
    // there and both time out.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(silent.port()).toLatin1());
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    const QNetworkProxy::ProxyType before = manager.GetProxy().type();
    QNetworkReply* reply = syncGet(manager, silent.url(QStringLiteral("/a")));
    REQUIRE(reply);
    CHECK(reply->error() == QNetworkReply::OperationCanceledError);
    // One direct attempt plus one resend gives two requests. The resend fails as well and isn't
    // repeated, and the user is warned once for the pair, not once per attempt.
    CHECK(silent.requests().size() == 2);
    CHECK(manager.warnings == 1);
    CHECK(manager.GetProxy().type() == before);

    // Another error (connection refused) is returned at once.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Closing the socket again leaves a port number
    // with no listener, so a connection to it is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 freePort = probe.serverPort();
    probe.close();
    reply = syncGet(manager, QStringLiteral("http://127.0.0.1:%1/x").arg(freePort));
    CHECK(reply->error() == QNetworkReply::ConnectionRefusedError);
    // A resend through the system proxy would have reached the silent server and raised this to 3;
    // the unchanged counts show that a refused connection is neither resent nor warned about.
    CHECK(silent.requests().size() == 2);
    CHECK(manager.warnings == 1);
}

TEST_CASE("a 401 for a request marked noAuthPrompt fails without a dialog; otherwise the user is asked")
{
    KrNetworkStateGuard guard;
    KrLoopbackServer server([](const KrLoopbackServer::Request& request) {
        KrLoopbackServer::Response r;
        // Basic authentication sends "user:password" in base64. Without the right value the server
        // answers 401 with a challenge header, which is what makes Qt ask for credentials.
        if (request.headers.value("authorization") == "Basic " + QByteArray("me:pw").toBase64())
            return ok("secret");
        r.status = 401;
        r.headers << qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"test\""));
        return r;
    });
    int dialogs = 0;
    // Runs in place of the modal dialog. Returning 1 accepts it, and the values set here are what
    // the manager then uses to answer the challenge.
    CKrDlgProxyDetail::SetExecHook([&](CKrDlgProxyDetail& dialog) {
        ++dialogs;
        CHECK(dialog.isSiteCredentials());
        CHECK(dialog.getTitle() == "Authentication Required");
        CHECK(dialog.getDescription().startsWith("Specify username and password for"));
        dialog.setUsername("me");
        dialog.setPassword("pw");
        return 1;
    });
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    CKrNetworkRequestData data;
    data.synchronous = true;
    data.noAuthPrompt = true;
    data.request.setUrl(QUrl(server.url(QStringLiteral("/private"))));
    QNetworkReply* reply = manager.Get(data);
    CHECK(reply->error() == QNetworkReply::AuthenticationRequiredError);
    CHECK(dialogs == 0);

    // Only the flag and the path change. The manager is the same one, so the single dialog counted
    // below also shows that the refused request left no credentials behind.
    data.noAuthPrompt = false;
    data.request.setUrl(QUrl(server.url(QStringLiteral("/private2"))));
    reply = manager.Get(data);
    CHECK(dialogs == 1);
    CHECK(reply->error() == QNetworkReply::NoError);
    CHECK(reply->readAll() == "secret");
}

TEST_CASE("stored proxy credentials are handed over once; the next request opens the pre-filled dialog")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    manager.ApplyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 3128,
                                     QStringLiteral("user"), QStringLiteral("stored")));
    QList<QStringList> shown;
    // The hook reads this by reference, so setting it to 0 later turns the same hook into a
    // cancelled dialog.
    int answer = 1;
    CKrDlgProxyDetail::SetExecHook([&](CKrDlgProxyDetail& dialog) {
        shown << QStringList{dialog.getTitle(), dialog.getHost(), QString::number(dialog.getPort()),
                             dialog.getUsername(), QString::number(dialog.getType()),
                             dialog.isSiteCredentials() ? "site" : "proxy"};
        dialog.setPassword(QStringLiteral("typed"));
        return answer;
    });
    // Names the proxy without a user or password, so whatever the authenticator or the dialog gets
    // must come from the manager's own stored proxy.
    const QNetworkProxy asking(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 3128);

    QAuthenticator first;
    // The slot is called directly, as Qt would on a proxy's demand, so no server is needed and
    // each demand can be checked on its own.
    manager.proxyAuthenticationRequired(asking, &first);
    CHECK(shown.isEmpty());
    CHECK(first.user() == "user");
    CHECK(first.password() == "stored");
    // Records that the stored credentials have been handed out. It is static, so it is shared
    // between managers and outlives a single call.
    CHECK(CKrNetworkAccessManagerImpl::CredentialsSupplied());

    QAuthenticator second;
    // A second demand means that the stored credentials were not accepted, so repeating them would
    // be pointless and the dialog opens instead.
    manager.proxyAuthenticationRequired(asking, &second);
    REQUIRE(shown.size() == 1);
    // The dialog arrives filled from the stored proxy, with type 2 for HTTP. The hook changes only
    // the password, which is why the user name below is still "user".
    CHECK(shown.first() == QStringList{"Proxy Authentication Required", "proxy.local", "3128", "user", "2", "proxy"});
    CHECK(second.user() == "user");
    CHECK(second.password() == "typed");
    CHECK(manager.GetProxy().password() == "typed");
    CHECK_FALSE(CKrNetworkAccessManagerImpl::CredentialsSupplied());
    CHECK_FALSE(CKrNetworkAccessManagerImpl::AuthenticationInProgress());

    // Cancelling (with nothing stored any more) ends later system-proxy resends.
    manager.ApplyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 3128));
    answer = 0;
    QAuthenticator third;
    manager.proxyAuthenticationRequired(asking, &third);
    // With no stored credentials to try, the very first demand opens the dialog. Cancelling it
    // leaves the authenticator empty.
    CHECK(shown.size() == 2);
    CHECK(third.user().isEmpty());
    CHECK(manager.IsCancelled());
}

TEST_CASE("a proxy's demand for credentials probes the web service: its echo asks nothing; no echo opens the "
          "proxy dialog, whose credentials the next request through the proxy carries")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    manager.webService = QStringLiteral("http://service.test/api/");
    // Picks how the web service answers the probe: the same JSON value, the value turned into a
    // number, or a body that isn't JSON.
    enum class Echo { Same, AsNumber, NotJson } echo = Echo::Same;
    QList<QJsonObject> probes;
    QList<QMap<QByteArray, QByteArray>> probeHeaders;
    QList<QByteArray> authorizations;
    // One server plays the proxy for both invented hosts. Neither name has to resolve, because the
    // proxy receives the full URL and tells probe and ordinary request apart by it. The probe is
    // answered without asking for credentials.
    KrLoopbackServer proxy([&](const KrLoopbackServer::Request& r) {
        KrLoopbackServer::Response response;
        if (r.target == "http://service.test/api/user/test") {
            const QJsonObject sent = QJsonDocument::fromJson(r.body).object();
            probes << sent;
            probeHeaders << r.headers;
            QJsonObject answer;
            if (echo == Echo::Same)
                answer.insert(QStringLiteral("value"), sent.value(QStringLiteral("value")));
            else
                answer.insert(QStringLiteral("value"), sent.value(QStringLiteral("value")).toString().toDouble());
            response.body = echo == Echo::NotJson ? QByteArray("<html/>") : QJsonDocument(answer).toJson();
            return response;
        }
        // Recorded before the check, so requests without credentials add an empty entry and last()
        // is the newest attempt through the proxy.
        authorizations << r.headers.value("proxy-authorization");
        if (r.headers.value("proxy-authorization").isEmpty()) {
            response.status = 407;
            response.headers << qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"office\""));
            return response;
        }
        response.body = "through";
        return response;
    });
    REQUIRE(proxy.isListening());
    manager.ApplyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    int dialogs = 0;
    CKrDlgProxyDetail::SetExecHook([&](CKrDlgProxyDetail& dialog) {
        ++dialogs;
        dialog.setUsername(QStringLiteral("ann"));
        dialog.setPassword(QStringLiteral("pw"));
        return 1;
    });
    KrReplyRecorder recorder;
    // Takes the recorder's count first, since it keeps the results of earlier calls. Waiting for
    // the handler alone isn't enough: the probe can still be running then, and it decides whether
    // the dialog opens, so the dialog counts are reliable only once it has ended.
    const auto fetch = [&] {
        CKrNetworkRequestData data;
        data.handler = &recorder;
        data.request.setUrl(QUrl(QStringLiteral("http://site.test/data")));
        const int before = recorder.finished.size();
        REQUIRE(manager.Get(data));
        REQUIRE(KrLoopbackServer::waitFor([&] { return recorder.finished.size() > before; }));
        REQUIRE(KrLoopbackServer::waitFor([&] { return !manager.IsProbing(); }));
    };

    // The web service echoes the value: nothing is asked, the request fails.
    fetch();
    REQUIRE(probes.size() == 1);
    CHECK(dialogs == 0);
    CHECK(recorder.errors.last() == QNetworkReply::ProxyAuthenticationRequiredError);
    // Refers into the list that the server handler appends to, so it may be used only until the
    // next fetch.
    const QJsonObject& sent = probes.first();
    CHECK(sent.value(QStringLiteral("code")) == QStringLiteral("1"));
    CHECK(sent.value(QStringLiteral("version")) == QStringLiteral("1.0"));
    // The value is sent as text holding milliseconds since the epoch; it may be at most 60000 ms,
    // one minute, old.
    CHECK(sent.value(QStringLiteral("value")).toString().toLongLong() > QDateTime::currentMSecsSinceEpoch() - 60000);
    // QUuid turns malformed text into a null id, so this checks that the session id is well formed
    // as well as present.
    CHECK_FALSE(QUuid(sent.value(QStringLiteral("sessionId")).toString()).isNull());
    // The offset from UTC in seconds, as text: one hour east is "3600".
    CHECK(sent.value(QStringLiteral("timezone")).toString() ==
          QString::number(QDateTime::currentDateTime().offsetFromUtc()));
    CHECK(probeHeaders.first().value("accept") == "application/json; charset=utf-8");
    CHECK(probeHeaders.first().value("content-type") == "application/json; charset=utf-8");
    CHECK_FALSE(probeHeaders.first().value("locale").isEmpty());
    CHECK(probeHeaders.first().value("locale") == probeHeaders.first().value("accept-language"));
    // The probe leaves no request log.
    CHECK_FALSE(QFile::exists(manager.RequestLogPath()));

    // No echo (a number, not the text; or no JSON at all): the proxy dialog
    // asks, and the next request through the proxy carries its answer.
    for (const Echo kind : {Echo::AsNumber, Echo::NotJson}) {
        echo = kind;
        // Applying the proxy again without credentials drops the ones the previous round's dialog
        // left in it.
        manager.ApplyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
        // The authentication flags are static, so without the reset the second round would start
        // from the state the first one ended in.
        CKrNetworkAccessManagerImpl::ResetAuthenticationState();
        const int dialogsBefore = dialogs;
        // The first fetch meets the 407, and its probe leads to the dialog; the accepted
        // credentials are not used until the second fetch, which is the one that must succeed.
        fetch();
        CHECK(dialogs == dialogsBefore + 1);
        CHECK(manager.GetProxy().user() == QStringLiteral("ann"));
        fetch();
        CHECK(recorder.errors.last() == QNetworkReply::NoError);
        CHECK(recorder.bodies.last() == "through");
        CHECK(authorizations.last() == "Basic " + QByteArray("ann:pw").toBase64());
    }
}

TEST_CASE("editing the proxy settings makes the dialog's proxy the manager's own, also in place of the system's "
          "proxy configuration")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    // A fresh install (no stored configuration, no machine setting): the
    // start puts the system's configuration in use.
    manager.LoadConfiguration();
    REQUIRE(manager.UsesSystemProxy());
    QList<QNetworkProxy> updates;
    manager.ConnectProxyUpdated([&](const QNetworkProxy& proxy) { updates << proxy; });
    int answer = 1;
    // The edits are made whatever the answer is, so the cancelled run below shows that values
    // typed into a cancelled dialog are discarded.
    CKrDlgProxyDetail::SetExecHook([&](CKrDlgProxyDetail& dialog) {
        dialog.setType(1);
        dialog.setHost(QStringLiteral("socks.local"));
        dialog.setPort(1080);
        return answer;
    });
    // The result is 5100 for an accepted dialog and -5002 for a cancelled one.
    CHECK(manager.EditProxySettings() == 5100);
    CHECK(manager.GetProxy().type() == QNetworkProxy::Socks5Proxy);
    CHECK(manager.GetProxy().hostName() == "socks.local");
    // The proxy is also set application-wide, so Qt networking that falls back on the application
    // proxy uses it too.
    CHECK(QNetworkProxy::applicationProxy().port() == 1080);
    REQUIRE(updates.size() == 1);
    CHECK_FALSE(manager.UsesSystemProxy());
    QFile stored(manager.ConfigFilePath());
    REQUIRE(stored.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(stored.readAll());
    CHECK(written.contains(QStringLiteral("<useSystemProxy>false</useSystemProxy>")));
    CHECK(written.contains(QStringLiteral("<host>socks.local</host>")));
    answer = 0;
    CHECK(manager.EditProxySettings() == -5002);
    CHECK(updates.size() == 1);
    // Cancelling the settings dialog differs from cancelling a proxy's demand for credentials: it
    // doesn't set the cancelled state that ends system-proxy resends.
    CHECK_FALSE(manager.IsCancelled());
}

TEST_CASE("PROXYSETTINGS typed in the program opens the proxy dialog: the proxy accepted there, also while the "
          "system's proxy configuration was in use, is the network access's own, is stored in the proxy "
          "configuration file and fills the dialog the next time; Cancel changes nothing" *
          KrProgramOnly("it runs a command of the running program against its network access"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    auto* manager = dynamic_cast<CKrNetworkAccessManagerImpl*>(services->GetNetworkAccess());
    REQUIRE(manager);
    QNetworkAccessManager* inner = manager->GetQtNetworkAccessManager();
    REQUIRE(inner);
    // What the case changes is put back at its end.
    const QNetworkProxy proxyBefore = inner->proxy();
    const QNetworkProxy applicationBefore = QNetworkProxy::applicationProxy();
    const bool systemBefore = manager->UsesSystemProxy();
    const CKrDlgProxyDetail::ExecHook hookBefore = CKrDlgProxyDetail::GetExecHook();
    const QString config = manager->ConfigFilePath();
    QFile stored(config);
    // Tells an absent file from an empty one, because the end of the case has to delete the file
    // in the first case and rewrite it in the second.
    const bool existed = stored.open(QIODevice::ReadOnly);
    const QByteArray storedBefore = existed ? stored.readAll() : QByteArray();
    stored.close();
    const auto storedNow = [&] {
        QFile file(config);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // The program started as on a fresh install (no stored proxy
    // configuration, no machine setting): the system's proxy configuration
    // is in use.
    REQUIRE(manager->UsesSystemProxy());
    int shown = 0;
    int answer = 1;
    QString title;
    QStringList filled;
    CKrDlgProxyDetail::SetExecHook([&](CKrDlgProxyDetail& dialog) {
        ++shown;
        title = dialog.getTitle();
        // Read before the setters below overwrite the fields, so this holds what the manager
        // filled in, not what the hook typed.
        filled = QStringList{QString::number(dialog.getType()), dialog.getHost(), QString::number(dialog.getPort())};
        dialog.setType(2); // HTTP
        dialog.setHost(QStringLiteral("proxy.case.test"));
        dialog.setPort(3128);
        return answer;
    });
    // Runs the command the way typed input would, then makes five passes over the event queue so
    // that work it posted is done before the checks.
    const auto run = [&] {
        services->ExecuteExpression(CKrString(QStringLiteral("PROXYSETTINGS")));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    run();
    CHECK(shown == 1);
    CHECK(title == QStringLiteral("Proxy Authentication Required"));
    CHECK(inner->proxy().type() == QNetworkProxy::HttpProxy);
    CHECK(inner->proxy().hostName() == QStringLiteral("proxy.case.test"));
    CHECK(inner->proxy().port() == 3128);
    const QString written = storedNow();
    CHECK(written.contains(QStringLiteral("<host>proxy.case.test</host>")));
    CHECK(written.contains(QStringLiteral("<port>3128</port>")));
    // The file holds Qt's number for the proxy type: the dialog's 2 for HTTP is stored as 3, the
    // value of QNetworkProxy::HttpProxy. The next dialog shows 2 again, so the mapping is undone
    // on the way back.
    CHECK(written.contains(QStringLiteral("<type>3</type>")));
    CHECK(written.contains(QStringLiteral("<useSystemProxy>false</useSystemProxy>")));
    CHECK_FALSE(manager->UsesSystemProxy());

    answer = 0;
    run();
    CHECK(shown == 2);
    CHECK(filled == QStringList{QStringLiteral("2"), QStringLiteral("proxy.case.test"), QStringLiteral("3128")});
    CHECK(inner->proxy().hostName() == QStringLiteral("proxy.case.test"));
    // The whole file is compared, so a cancelled dialog may not alter any setting in it.
    CHECK(storedNow() == written);

    // The hook refers to this case's locals and must be replaced before they go away. The file is
    // restored after the calls on the manager, so its old content has the last word.
    CKrDlgProxyDetail::SetExecHook(hookBefore);
    inner->setProxy(proxyBefore);
    QNetworkProxy::setApplicationProxy(applicationBefore);
    manager->SetUseSystemProxy(systemBefore);
    if (existed) {
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(storedBefore);
    } else {
        QFile::remove(config);
    }
}
