/*
 * Checks how the system services find support files by name and how they fetch those that are
 * given as a URL. A lookup goes through caches, the current folder, the application folder and the
 * folder of a drawing, and a hint number changes the rules for some kinds of file. Downloads run
 * against a loopback server whose request count shows whether the network was used at all. The
 * application folder, the working folder and the registered services belong to the whole process,
 * so scope objects save them first and restore them last. The cases marked KrProgramOnly use the
 * services of the running program instead of their own.
 */
#include "KrCookieJar.h"
#include "KrDatabaseHistoryImpl.h"
#include "KrFindFileDatabaseCache.h"
#include "KrHTTPServices.h"
#include "KrNetworkTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrServices.h"
#include "KrMainFrame.h"
#include "KrSystemServicesImpl.h"
#include "KrTestSupport.h"
#include "KrUtils.h"
#include "OdEditor.h"
#include "KrNetworkAccess.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <doctest/doctest.h>

namespace {
// Keeps the messages and ignores the prompts, so a case can compare exactly what was reported and
// how often.
struct Collector : CKrOutputListener
{
    QStringList messages;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

// Creates the missing folders as well as the file. An existing file is overwritten, which the
// download case uses to reset its target.
void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The search answers with native separators while QTemporaryDir and filePath give forward slashes,
// so expected paths pass through here before they are compared.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Points the application folder and the working folder somewhere else and back.
struct FoldersScope
{
    // The old folders are read when the object is made. It therefore has to be declared before a
    // case changes either of them.
    QString oldApp = CKrUtils::applicationDirPath();
    QString oldCwd = QDir::currentPath();
    ~FoldersScope()
    {
        CKrUtils::SetApplicationDirPath(oldApp);
        QDir::setCurrent(oldCwd);
    }
};

// A registered system services object with its network access manager.
struct ServicesScope
{
    CKrSystemServices* old = GetKrSystemServices();
    CKrSystemServicesImpl services{nullptr};
    Collector collector;
    explicit ServicesScope(const QString& folder = QString())
    {
        // The object becomes the process-wide one, and old was read by its initializer before
        // that. A network manager is set only when a folder is given, so the cases without one
        // start with none.
        SetKrSystemServices(&services);
        services.AddOutputListener(&collector);
        if (!folder.isEmpty())
            services.SetNetworkAccessManager(new KrTestNetworkManager(folder));
    }
    ~ServicesScope()
    {
        // The downloads are removed and the listener detached while both members still exist, and
        // only then does the earlier object become current again.
        services.RemoveDownloadedFiles();
        services.RemoveOutputListener(&collector);
        SetKrSystemServices(old);
    }
};

// Makes a database in memory and gives it only a file name. No drawing is read or written; the
// name is there for the folder it contains.
OdDbDatabasePtr drawingIn(const QString& fileName)
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    db->setFilename(OdString(fileName));
    return db;
}
} // namespace

TEST_CASE("file search: empty names, reports, default extensions, wildcards and absolute names")
{
    FoldersScope folders;
    QTemporaryDir app, other;
    CKrUtils::SetApplicationDirPath(app.path());
    touch(app.filePath("simplex.shx"));
    // A file with this very name is put in the application folder, so when the search does not
    // find it, the cause is the wildcard in the name and not a missing file.
    touch(app.filePath("a?b"));
    ServicesScope scope;
    CKrSystemServicesImpl& services = scope.services;

    CHECK(services.FindFile(CKrString()).isEmpty());
    CHECK(services.FindFile(CKrString(), true).isEmpty());

    struct Row { const char* name; int hint; QString expected; };
    const Row rows[] = {
        {"simplex", 2, native(app.filePath("simplex.shx"))},       // ".SHX" appended, found ignoring case
        {"SIMPLEX.SHX", 0, native(app.filePath("simplex.shx"))},
        {"a?b", 0, QString()},                                     // never found in folders
        {"missingfont", 1, QString()},                             // missing fonts are silent
        {"missing.ttf", 3, QString()},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(services.FindFile(CKrString(row.name), true, nullptr, row.hint) == row.expected);
    }
    // Of the five reporting lookups only the wildcard name leaves a message: two were found, and
    // the fonts with hints 1 and 3 are missing but stay silent.
    CHECK(scope.collector.messages == QStringList{"\nFile not found - a?b\n"});
    scope.collector.messages.clear();

    // An absolute name that does not exist is not looked for in the folders.
    CHECK(services.FindFile(CKrString(other.filePath("simplex.shx")), true, nullptr, 2).isEmpty());
    // Whatever the absolute name reported is not checked, but it must not be left for the next
    // comparison, which expects no messages.
    scope.collector.messages.clear();

    // These names may well be absent, so not finding them is not reported even though reporting is
    // switched on.
    for (const char* name : {"TXT.SHX", "acad.pat", "ACADISO.PAT", "ACAD.RX", "startup.rx"})
        CHECK(services.FindFile(CKrString(name), true, nullptr, 0).isEmpty());
    CHECK(scope.collector.messages.isEmpty());

    // Three misses give one message. The first call does not report, the second does, and the
    // third is silent because the name was already reported.
    CHECK(services.FindFile(CKrString("nothere.lin"), false).isEmpty());
    CHECK(services.FindFile(CKrString("nothere.lin"), true).isEmpty());
    CHECK(services.FindFile(CKrString("nothere.lin"), true).isEmpty());
    CHECK(scope.collector.messages == QStringList{"\nFile not found - nothere.lin\n"});
}

TEST_CASE("file search: an embedded image that moved is looked for by its file name in the folders")
{
    FoldersScope folders;
    QTemporaryDir app, other;
    CKrUtils::SetApplicationDirPath(app.path());
    touch(app.filePath("logo.png"));
    ServicesScope scope;
    CKrSystemServicesImpl& services = scope.services;

    // An absolute path, a relative path and a Windows path with backslashes all come down to
    // logo.png under hint 4, and that file is in the application folder.
    for (const QString& name : {other.filePath("old/images/logo.png"), QStringLiteral("images/logo.png"),
                                QStringLiteral("C:\\old\\images\\logo.png")}) {
        CAPTURE(name);
        CHECK(services.FindFile(CKrString(name), true, nullptr, 4) == native(app.filePath("logo.png")));
    }
    // Other kinds of file keep their folder part.
    CHECK(services.FindFile(CKrString("pictures/logo.png"), true, nullptr, 0).isEmpty());
    // Without hint 4 the folder part stays, so logo.png in the application folder does not count
    // and the full given name is reported.
    CHECK(scope.collector.messages == QStringList{"\nFile not found - pictures/logo.png\n"});
}

TEST_CASE("file search: the global cache, its switch, and the current folder before the folder walk")
{
    FoldersScope folders;
    QTemporaryDir a, b, cwd;
    ServicesScope scope;
    CKrSystemServicesImpl& services = scope.services;
    touch(a.filePath("x.lin"));
    touch(b.filePath("x.lin"));

    CKrUtils::SetApplicationDirPath(a.path());
    CHECK(services.FindFile(CKrString("x.lin")) == native(a.filePath("x.lin")));
    // The application folder now points at b, yet the next answer is still the file in a, which
    // shows that it came from the cache. Once that file is deleted, the cached path no longer
    // counts and the search finds the copy in b.
    CKrUtils::SetApplicationDirPath(b.path());
    CHECK(services.FindFile(CKrString("x.lin")) == native(a.filePath("x.lin"))); // from the cache
    QFile::remove(a.filePath("x.lin"));
    CHECK(services.FindFile(CKrString("x.lin")) == native(b.filePath("x.lin"))); // searched again

    // With the switch off nothing is read from or stored in the cache.
    touch(a.filePath("y.lin"));
    touch(b.filePath("y.lin"));
    // The lookup in a happens with the switch off. If it had been stored all the same, the lookup
    // after the switch is on again would give the file in a instead of the one in b.
    services.SetFindFileFlag(false);
    CKrUtils::SetApplicationDirPath(a.path());
    CHECK(services.FindFile(CKrString("y.lin")) == native(a.filePath("y.lin")));
    services.SetFindFileFlag(true);
    CKrUtils::SetApplicationDirPath(b.path());
    CHECK(services.FindFile(CKrString("y.lin")) == native(b.filePath("y.lin")));

    // A hint-0 name in the current folder wins over the folders.
    touch(cwd.filePath("here.txt"));
    // The application folder is still b, so both places hold the name and the answer shows which
    // one is tried first.
    touch(b.filePath("here.txt"));
    QDir::setCurrent(cwd.path());
    CHECK(services.FindFile(CKrString("here.txt")) == native(cwd.filePath("here.txt")));
}

TEST_CASE("file search: every drawing keeps its own cache")
{
    FoldersScope folders;
    QTemporaryDir d1, d2, cwd;
    // An empty working folder keeps the current folder from supplying a hit, so the files below
    // can only come from the folder of a drawing.
    QDir::setCurrent(cwd.path());
    ServicesScope scope;
    CKrSystemServicesImpl& services = scope.services;
    touch(d1.filePath("img.png"));
    touch(d1.filePath("ref.dwg"));
    OdDbDatabasePtr first = drawingIn(d1.filePath("one.dwg"));
    OdDbDatabasePtr second = drawingIn(d2.filePath("two.dwg"));
    OdDbDatabasePtr target = drawingIn(d2.filePath("target.dwg"));

    // Reads the cache of one drawing through its history. A drawing without a history gives an
    // empty map, so the checks for a missing entry work there too. The cast relies on the
    // FINDFILEDATA entry holding this type of data.
    auto mapOf = [](OdDbDatabase* db) -> QMap<CKrString, CKrString> {
        CKrDatabaseHistoryImpl* history = CKrDatabaseHistoryImpl::Find(db);
        if (!history)
            return {};
        auto* data = static_cast<CKrFindFileDatabaseData*>(history->GetEntry(CKrString("FINDFILEDATA"))->Top());
        return data->GetData();
    };

    CHECK(services.FindFile(CKrString("img.png"), false, first.get(), 4) == native(d1.filePath("img.png")));
    // The cache key is the name in upper case and the value is the full native path.
    CHECK(mapOf(first.get()).value(CKrString("IMG.PNG")) == native(d1.filePath("img.png")));
    // The second drawing lies in d2, which has no such file. A hit here would mean that the cache
    // of the first drawing was shared.
    CHECK(services.FindFile(CKrString("img.png"), false, second.get(), 4).isEmpty());
    CHECK_FALSE(mapOf(second.get()).contains(CKrString("IMG.PNG")));

    CHECK(services.FindFile(CKrString("ref.dwg"), false, first.get(), 5) == native(d1.filePath("ref.dwg")));
    // No attach is under way, so what was found for the first drawing must not reach the target.
    CHECK_FALSE(mapOf(target.get()).contains(CKrString("REF.DWG")));
    // The lookups leave the process's current folder alone.
    CHECK(QDir::currentPath() == QDir(cwd.path()).canonicalPath());

    // The history goes with its drawing.
    OdDbDatabase* gone = second.get();
    second = nullptr;
    CHECK(CKrDatabaseHistoryImpl::Find(gone) == nullptr);
}

TEST_CASE("while the running program attaches a reference to a drawing, what it finds for the reference is kept "
          "for that drawing too, and only until the attach ends" *
          KrProgramOnly("it attaches through the running program's editor"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    OdEditorPtr editor = odedEditor();
    REQUIRE(editor);
    QTemporaryDir d1, d2;
    touch(d1.filePath("ref.dwg"));
    touch(d1.filePath("later.dwg"));
    OdDbDatabasePtr first = drawingIn(d1.filePath("one.dwg"));
    OdDbDatabasePtr target = drawingIn(d2.filePath("target.dwg"));
    const QString ref = native(d1.filePath("ref.dwg"));

    // The attach names the target and the path of the first drawing, which is the same file name
    // that first was given. Finds made for first from here to fire_endAttach are also stored for
    // the target.
    editor->fire_beginAttach(target.get(), OdString(d1.filePath("one.dwg")), nullptr);
    CHECK(services->FindFile(CKrString("ref.dwg"), false, first.get(), 5) == ref);
    editor->fire_endAttach(target.get());
    // The target finds it in its own cache, though its folder has no such file.
    CHECK(services->FindFile(CKrString("ref.dwg"), false, target.get(), 5) == ref);
    // After the attach a find for the first drawing is its own again.
    CHECK(services->FindFile(CKrString("later.dwg"), false, first.get(), 5) == native(d1.filePath("later.dwg")));
    // The folder d2 has no later.dwg, and the file was first searched for after the attach had
    // ended, so the target has neither a file nor a cache entry.
    CHECK(services->FindFile(CKrString("later.dwg"), false, target.get(), 5).isEmpty());
}

namespace {
// Records what the status bar is asked to show.
struct StatusRecorder : CKrStatusBar
{
    // All calls go into one list in the order they come, each with its own prefix, so a single
    // comparison covers the texts and their sequence.
    QStringList calls;
    void BeginProgress(const CKrString& message) override { calls << "start " + message; }
    void SetProgress(double value) override { calls << QStringLiteral("value %1").arg(value); }
    void EndProgress() override { calls << "stop"; }
};
} // namespace

TEST_CASE("download: redirects, failures and empty bodies")
{
    // Declared first and so destroyed last, after the manager and the server that the case uses.
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    KrLoopbackServer server([](const KrLoopbackServer::Request& request) {
        KrLoopbackServer::Response r;
        const QByteArray path = request.target;
        // Fills in the status and the Location header of the answer being built. The caller
        // chooses the status, so 301, 302 and 307 are each tried once.
        auto redirect = [&](int status, const QByteArray& to) {
            r.status = status;
            r.headers << qMakePair(QByteArray("Location"), to);
        };
        if (path == "/a.shx")
            redirect(302, "/b.shx");
        else if (path == "/b.shx")
            r.body = "second";
        else if (path == "/loop")
            redirect(301, "/loop");
        else if (path == "/local")
            redirect(307, "file:///etc/hostname");
        else if (path == "/empty")
            r.body = QByteArray();
        else
            r.status = 404;
        return r;
    });
    const QString target = dir.filePath("out.shx");
    struct Row { const char* path; int result; QByteArray content; int requests; };
    // Each row gives the result, the content of the target afterwards and the number of requests.
    // The endless redirect costs the first request plus MaxRedirects followed ones. The redirect
    // to a file URL is refused after one request, and an empty body still counts as success.
    const Row rows[] = {
        {"/a.shx", 0, "second", 2},
        {"/missing", E_FAIL, "before", 1},
        {"/empty", 0, "", 1},
        {"/loop", E_FAIL, "before", HTTPServices::MaxRedirects + 1},
        {"/local", E_FAIL, "before", 1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.path);
        // The target starts with "before" in every row. A failed download has to leave that text
        // alone, while a good one replaces it, even with nothing.
        touch(target, "before");
        // The server keeps all requests of the case, so each row compares the difference and not
        // the total.
        const int before = server.requests().size();
        StatusRecorder status;
        HTTPServices download;
        download.SetNetworkAccessManager(&manager);
        download.SetStatusBar(&status);
        CHECK(download.DownloadFile(CKrString(server.url(QLatin1String(row.path))), CKrString(target)) == row.result);
        QFile file(target);
        REQUIRE(file.open(QIODevice::ReadOnly));
        CHECK(file.readAll() == row.content);
        CHECK(server.requests().size() - before == row.requests);
        // Progress has to end on the failing paths too, or the status bar would keep showing a
        // download that is over.
        CHECK(status.calls.last() == "stop");
        // Each hop announces its own URL, but there is one "stop" for the whole chain: two starts
        // and a stop for /a.shx, which leads to /b.shx.
        if (QByteArray(row.path) == "/a.shx")
            CHECK(status.calls == QStringList{"start Downloading file: " + server.url("/a.shx"),
                                              "start Downloading file: " + server.url("/b.shx"), "stop"});
    }
    HTTPServices download;
    download.SetNetworkAccessManager(&manager);
    // A scheme other than the web ones is turned down with E_FAIL, the same value as a failed
    // transfer.
    CHECK(download.DownloadFile(CKrString("ftp://127.0.0.1/x"), CKrString(target)) == E_FAIL);
}

TEST_CASE("the network access manager is made at its first use between the start and the end of networking")
{
    KrNetworkStateGuard guard;
    ServicesScope scope;
    CKrSystemServicesImpl& services = scope.services;
    // Asking before StartNetworking gives null and must not create a manager early. The same holds
    // once StopNetworking has run, as the last checks show.
    CHECK(services.GetNetworkAccessManager() == nullptr);
    services.StartNetworking();
    CKrNetworkAccessManagerImpl* made = services.GetNetworkAccessManager();
    REQUIRE(made);
    // Made with its configuration: the cookie jar is the program's.
    CHECK(qobject_cast<CKrCookieJar*>(made->GetQNetworkAccessManager()->cookieJar()));
    // The first call created the manager, and a second one has to return the same object, because
    // the cookie jar and the settings belong to it.
    CHECK(services.GetNetworkAccessManager() == made);
    // The kernel's face hands out the same manager and its Qt manager.
    const CKrSystemServices& kernelFace = services;
    REQUIRE(kernelFace.GetNetworkAccess() == made);
    CHECK(kernelFace.GetNetworkAccess()->GetQtNetworkAccessManager() == made->GetQNetworkAccessManager());
    services.StopNetworking();
    CHECK(services.GetNetworkAccessManager() == nullptr);
    CHECK(kernelFace.GetNetworkAccess() == nullptr);
}

TEST_CASE("file search downloads an allowed URL once into a private folder")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    // The services read their settings from this host object, and the case later switches remote
    // access off through it.
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    SetKrProgramHostServices(&host);
    KrLoopbackServer server([](const KrLoopbackServer::Request&) {
        KrLoopbackServer::Response r;
        r.body = "SHAPES";
        return r;
    });
    // The folder makes the scope install a network manager, which the URL lookups below need.
    ServicesScope scope(dir.path());
    CKrSystemServicesImpl& services = scope.services;
    const CKrString url(server.url("/f.shx"));

    const CKrString local = services.FindFile(url, true, nullptr, 0);
    REQUIRE_FALSE(local.isEmpty());
    QFile file(local);
    REQUIRE(file.open(QIODevice::ReadOnly));
    CHECK(file.readAll() == "SHAPES");
    CHECK(QFileInfo(local).fileName() == "f.shx");
    // Goes up twice from the file, past its name and past the folder that holds it, to reach the
    // private folder that RemoveDownloadedFiles deletes.
    const QString folder = QFileInfo(QFileInfo(local).absolutePath()).absolutePath();
    // The comparison is exact, so any right for the group or for others fails it. The User flags
    // are listed as well because Qt reports them for the current user, who is the owner here.
    CHECK(QFileInfo(folder).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser));
    // The second search for the URL gives the same local path, and the request count stays at 1,
    // so the earlier download is used again.
    CHECK(services.FindFile(url, true, nullptr, 0) == local);
    CHECK(server.requests().size() == 1);

    // A URL that carries another one is never fetched.
    for (const char* path : {"/get?from=http://elsewhere/g.shx", "/get?from=HTTPS://elsewhere/g.shx"})
        CHECK(services.FindFile(CKrString(server.url(path)), true, nullptr, 0).isEmpty());
    // The count is still 1, so both URLs were refused before a connection was made. The second one
    // has its inner scheme in capitals, which shows that the test for it ignores case.
    CHECK(server.requests().size() == 1);

    // Code never comes from the web, and remote access can be switched off.
    CHECK(services.FindFile(CKrString(server.url("/evil.lsp")), true, nullptr, 0).isEmpty());
    const CKrSecurityTestScope settings;
    host.setSECUREREMOTEACCESS(false);
    CHECK(services.FindFile(CKrString(server.url("/other.shx")), true, nullptr, 0).isEmpty());
    // Neither the .lsp file nor the URL asked for with remote access off reached the server: the
    // total is still the one request for f.shx.
    CHECK(server.requests().size() == 1);

    // Called here so that the result can be checked. The destructor of the scope calls it once
    // more, so it must also work with nothing left to remove.
    services.RemoveDownloadedFiles();
    CHECK_FALSE(QFile::exists(local));
    CHECK_FALSE(QFileInfo::exists(folder));
}

TEST_CASE("a download whose wait is ended from outside fails and is never called back")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KrTestNetworkManager manager(dir.path());
    KrLoopbackServer silent([](const KrLoopbackServer::Request&) {
        KrLoopbackServer::Response r;
        // The server takes the request and sends no answer, so the download stays in its wait
        // until something else ends it.
        r.silent = true;
        return r;
    });
    const QString target = dir.filePath("out.shx");
    {
        HTTPServices download;
        download.SetNetworkAccessManager(&manager);
        download.SetStatusBar(nullptr);
        // As when the application exits while the download waits.
        QTimer::singleShot(100, &download, [&download] {
            // The wait is found as an event loop that is a child of the download object, so the
            // loop has to keep that parent for this case to work. The timer is bound to the
            // download and is dropped if the object goes first.
            if (auto* loop = download.findChild<QEventLoop*>())
                loop->quit();
        });
        CHECK(download.DownloadFile(CKrString(silent.url("/slow.shx")), CKrString(target)) == E_FAIL);
    }
    CHECK_FALSE(QFile::exists(target));
    // The download object is gone by now. The manager must let go of its last timer within two
    // seconds, so that none is left to call back into the dead object.
    CHECK(KrLoopbackServer::waitFor([&] { return manager.GetTimerCount() == 0; }, 2000));
}

TEST_CASE("a file search of a URL typed as LISP shows the download in the status bar until the file is there" *
          KrProgramOnly("it downloads through the running program's LISP, network access and status bar"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrQtNetworkAccess* network = services->GetNetworkAccess();
    REQUIRE(network);
    QLabel* label = nullptr;
    // The label is searched for by its object name in each top-level window, and the first match
    // is kept. Renaming the label would end the case at the REQUIRE below.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!label)
            label = top->findChild<QLabel*>(QStringLiteral("left_label"));
    REQUIRE(label);
    // The first answer is held back: the status bar is read while the
    // download waits for it, then the request is let go as a failed one.
    KrLoopbackServer server([](const KrLoopbackServer::Request&) {
        KrLoopbackServer::Response r;
        r.silent = true;
        return r;
    });
    // The current time makes the URL new on each run, so a result kept from an earlier search
    // cannot answer and a real request is made.
    const QString url = server.url(QStringLiteral("/status-%1.shx").arg(QDateTime::currentMSecsSinceEpoch()));
    QString shown;
    QTimer::singleShot(1500, label, [&] {
        // The tooltip is read before the replies are aborted, since ending the download also ends
        // what the status bar shows. Replies that have already finished are left alone.
        shown = label->toolTip();
        for (QNetworkReply* reply : network->GetQtNetworkAccessManager()->findChildren<QNetworkReply*>())
            if (reply->isRunning())
                reply->abort();
    });
    services->ExecuteExpression(CKrString(QStringLiteral("(findfile \"%1\")").arg(url)));
    // The lambda writes to shown in this function, so the case waits for it here before it
    // compares the text.
    CHECK(KrLoopbackServer::waitFor([&] { return !shown.isEmpty(); }, 5000));
    CHECK(shown == QStringLiteral("Downloading file: ") + url);
    CHECK(server.requests().size() == 1);
}

TEST_CASE("a file search of a URL typed as LISP keeps what a 200 brought and nothing else" *
          KrProgramOnly("it downloads through the running program's LISP and network access"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    KrLoopbackServer server([](const KrLoopbackServer::Request& request) {
        KrLoopbackServer::Response r;
        // Cuts off the query, so the tag that makes each URL new does not change which answer is
        // chosen: "/b.txt?123" is handled as "/b.txt".
        const QByteArray path = request.target.left(request.target.indexOf('?'));
        if (path == "/b.txt")
            r.body = "second";
        else if (path == "/empty.txt")
            r.body = QByteArray();
        else
            r.status = 404;
        return r;
    });
    QTemporaryDir dir;
    const QString answer = dir.filePath(QStringLiteral("answer.txt"));
    // What the search answered, written by LISP itself.
    const auto search = [&](const QString& url) {
        // The wait below looks for the file to exist, so the answer of the row before has to be
        // gone first.
        QFile::remove(answer);
        // The expression writes the found path, or the text "nil" when findfile finds nothing, so
        // the answer can be read from disk instead of from the call. The trim afterwards takes off
        // the line end that write-line adds.
        services->ExecuteExpression(CKrString(
            QStringLiteral("(progn (setq casefile (open \"%1\" \"w\")) (write-line (if (setq casefound (findfile \"%2\")) casefound "
                           "\"nil\") casefile) (close casefile))")
                .arg(answer, url)));
        KrLoopbackServer::waitFor([&] { return QFile::exists(answer); }, 30000);
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    // Goes behind the question mark, so each run asks for URLs that no cache has seen while the
    // file names stay as the rows give them.
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    struct Row
    {
        // A null content and an empty one mean different things: null expects "nil", while ""
        // expects a file that was found and holds no bytes.
        const char* path;
        const char* content; // null: the search finds nothing
        int requests;
    };
    const Row rows[] = {
        {"/b.txt", "second", 1},
        {"/missing.txt", nullptr, 1},
        {"/empty.txt", "", 1},
    };
    for (const Row& row : rows) {
        const int before = server.requests().size();
        CAPTURE(std::string(row.path));
        const QString found = search(server.url(QLatin1String(row.path) + QStringLiteral("?") + tag));
        // CAPTURE gets a std::string, which a failed check can print as plain text.
        const std::string shown = found.toStdString();
        CAPTURE(shown);
        CHECK(server.requests().size() - before == row.requests);
        if (!row.content) {
            // A 404 costs one request like the other rows, but it must not leave a path behind
            // that looks like a find.
            CHECK(found == QStringLiteral("nil"));
            continue;
        }
        REQUIRE(found != QStringLiteral("nil"));
        // The local file is named after the last part of the URL without its query. mid(1) drops
        // the leading slash of the row's path, so "/b.txt" is compared as "b.txt".
        CHECK(QFileInfo(found).fileName() == QString::fromLatin1(row.path).mid(1));
        QFile file(found);
        REQUIRE(file.open(QIODevice::ReadOnly));
        CHECK(file.readAll() == QByteArray(row.content));
    }
}
