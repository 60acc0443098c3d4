/*
 * Sends proxy settings, cookies and cookie policies through their files in a temporary folder and
 * checks what a fresh object reads back. A test writes a file by hand or lets one manager or jar
 * save it, then loads it with another one made on the same folder. The proxy, the key file path
 * and the environment variables belong to the whole process, so KrNetworkStateGuard comes first in
 * the tests that touch them and is destroyed last. The damage tests compare the ".damaged" copy
 * byte for byte and look for its path in the log.
 */
#include "KrCookieJar.h"
#include "KrCryptLib.h"
#include "KrLogger.h"
#include "KrNetworkTestSupport.h"
#include <QDataStream>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <doctest/doctest.h>

namespace {
// Text ending in a newline gives an empty last element: "a\n" becomes {"a", ""}. A file that
// cannot be opened gives an empty list, so the comparison fails instead of the helper.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Leaves only the read and write bits of group and others; 0 means that neither can read or write
// the file. Execute bits are not looked at.
QFileDevice::Permissions othersBits(const QString& path)
{
    return QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther);
}

// Replaces what the file held. The file is closed on return, so a reader made on the next line
// sees the whole text.
void writeTextFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Keeps the credentials' key file in the test's folder.
struct KeyFileScope
{
    // The path is set for the whole process. Declare this after the QTemporaryDir: it is then
    // destroyed first, and the path is reset before the folder goes.
    explicit KeyFileScope(const QString& folder) { CKrCryptLib::SetKeyFilePath(folder + QStringLiteral("/key")); }
    ~KeyFileScope() { CKrCryptLib::SetKeyFilePath(QString()); }
};
} // namespace

TEST_CASE("the proxy file has its fourteen lines and reads back as the same proxy")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KeyFileScope keys(dir.path());
    {
        KrTestNetworkManager manager(dir.path());
        // The host has characters that XML must escape: "proxy&<lan>" is written as
        // "proxy&amp;&lt;lan&gt;" and has to come back unescaped. saveCredentials is not set here,
        // so the user and password elements are expected to be empty.
        manager.ApplyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy&<lan>"), 3128,
                                         QStringLiteral("user"), QStringLiteral("secret")));
        const QStringList lines = fileLines(manager.ConfigFilePath());
        // Fourteen lines, and an empty fifteenth element for the newline that ends the last one.
        // HttpProxy is 3 in Qt's enumeration, hence the 3 in the type element.
        const QStringList expected = {
            "<proxy_config>",
            "  <useSystemProxy>false</useSystemProxy>",
            "  <!-- type = 0 - Proxy is determined based on the application proxy set using setApplicationProxy() -->",
            "  <!-- type = 1 - Socks5 proxying is used -->",
            "  <!-- type = 2 - No proxying is used -->",
            "  <!-- type = 3 - HTTP transparent proxying is used -->",
            "  <!-- type = 4 - Proxying for HTTP requests only -->",
            "  <!-- type = 5 - Proxying for FTP requests only -->",
            "  <type>3</type>",
            "  <host>proxy&amp;&lt;lan&gt;</host>",
            "  <port>3128</port>",
            "  <user></user>",
            "  <password></password>",
            "</proxy_config>",
            "",
        };
        // Joined into one text each, so that a failure prints both files whole.
        CHECK(lines.join('\n').toStdString() == expected.join('\n').toStdString());
        CHECK(othersBits(manager.ConfigFilePath()) == 0);
    }
    // Both settings are process-wide and are put at the opposite of what the file says, so the
    // checks below can pass only on values that were read from it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    KrTestNetworkManager reader(dir.path());
    reader.LoadConfiguration();
    CHECK(reader.GetProxy().type() == QNetworkProxy::HttpProxy);
    CHECK(reader.GetProxy().hostName() == "proxy&<lan>");
    CHECK(reader.GetProxy().port() == 3128);
    CHECK(reader.GetProxy().user().isEmpty());
    CHECK_FALSE(reader.UsesSystemProxy());
}

TEST_CASE("saved proxy credentials are enciphered and round-trip; an undecipherable password is dropped")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    KeyFileScope keys(dir.path());
    {
        KrTestNetworkManager manager(dir.path());
        // Turns on the writing of user and password. Without it the test above gets both elements
        // empty.
        manager.saveCredentials = true;
        // The user name has a letter outside ASCII and the password has XML special characters, so
        // encoding and escaping are both tried along with the cipher.
        manager.ApplyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 8080,
                                         QStringLiteral("jürgen"), QStringLiteral("pa&ss<word>")));
        QFile file(manager.ConfigFilePath());
        REQUIRE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The password is looked for both escaped and raw, since either form in the file would
        // give it away. The user element must hold something, or the two checks would also pass on
        // a file without credentials.
        CHECK_FALSE(text.contains("pa&amp;ss"));
        CHECK_FALSE(text.contains("pa&ss"));
        CHECK_FALSE(text.contains("<user></user>"));
    }
    {
        // KeyFileScope spans both blocks, so this reader deciphers with the key file the first
        // manager used.
        KrTestNetworkManager reader(dir.path());
        reader.LoadConfiguration();
        CHECK(reader.GetProxy().user() == QStringLiteral("jürgen"));
        CHECK(reader.GetProxy().password() == "pa&ss<word>");
    }
    // Text that was never enciphered: a hand-written user name is kept, a
    // password is not taken as plain text.
    writeTextFile(dir.filePath("ProxyServerConfig.xml"),
              "<proxy_config><useSystemProxy>false</useSystemProxy><type>3</type><host>h</host>"
              "<port>1</port><user>plainuser</user><password>plainpass</password></proxy_config>");
    KrTestNetworkManager reader(dir.path());
    reader.LoadConfiguration();
    CHECK(reader.GetProxy().user() == "plainuser");
    CHECK(reader.GetProxy().password().isEmpty());
}

TEST_CASE("proxy file reading: missing, empty and non-numeric elements keep their defaults")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    struct Row { QByteArray xml; int type; QString host; int port; };
    // In the first row the type is good and only the port falls back, to 0. In the second the host
    // is well formed, yet a type that is no number leaves the whole proxy at its default, so "h"
    // is not taken. The third has no elements at all.
    const Row rows[] = {
        {"<proxy_config><useSystemProxy>false</useSystemProxy><type>1</type><host></host><port>x</port>"
         "</proxy_config>", QNetworkProxy::Socks5Proxy, QString(), 0},
        {"<proxy_config><useSystemProxy>false</useSystemProxy><type>x</type><host>h</host></proxy_config>",
         QNetworkProxy::NoProxy, QString(), 0},
        {"not xml at all", QNetworkProxy::NoProxy, QString(), 0},
    };
    // The machine-wide choice says "no system proxy".
    KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Velm\\Account\\account"))
        .setValue(QStringLiteral("systemProxyType"), QStringLiteral("2"));
    for (const Row& row : rows) {
        CAPTURE(row.xml);
        writeTextFile(dir.filePath("ProxyServerConfig.xml"), row.xml);
        // The application proxy outlives a round. Without this reset the Socks5 proxy of the first
        // row could still be in place for the rows that expect none.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        KrTestNetworkManager reader(dir.path());
        reader.LoadConfiguration();
        CHECK(reader.GetProxy().type() == row.type);
        CHECK(reader.GetProxy().hostName() == row.host);
        CHECK(reader.GetProxy().port() == row.port);
        CHECK_FALSE(reader.UsesSystemProxy());
    }
}

TEST_CASE("a stored type unlike the system proxy's leaves host and credentials unread")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    // Where Qt takes the system proxy from the environment, this makes it an HTTP proxy, which
    // differs from the stored type 1, Socks5. It has to be set before the reader loads.
    qputenv("http_proxy", "http://127.0.0.1:9");
    writeTextFile(dir.filePath("ProxyServerConfig.xml"),
              "<proxy_config><useSystemProxy>true</useSystemProxy><type>1</type><host>stored</host>"
              "<port>77</port></proxy_config>");
    KrTestNetworkManager reader(dir.path());
    reader.LoadConfiguration();
    CHECK(reader.UsesSystemProxy());
    // The checks only rule out the stored values, so they do not depend on which proxy the
    // platform reports.
    CHECK(reader.GetProxy().hostName() != "stored");
    CHECK(reader.GetProxy().port() != 77);
}

TEST_CASE("cookies: persistent ones survive a restart, session ones and the cloud session do not")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    // Answers every request with two cookies: "keep" has an expiry date and is persistent,
    // "session" has none and must end with the run.
    KrLoopbackServer server([](const KrLoopbackServer::Request&) {
        KrLoopbackServer::Response r;
        r.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("keep=1; Expires=Wed, 01 Jan 2098 00:00:00 GMT; Path=/"))
                  << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=2; Path=/"));
        return r;
    });
    const QDateTime future(QDate(2098, 1, 1), QTime(0, 0), Qt::UTC);
    {
        KrTestNetworkManager manager(dir.path());
        manager.LoadConfiguration();
        CKrNetworkRequestData data;
        // The request has finished when Get returns, so the cookies can be counted on the next
        // line without an event loop.
        data.synchronous = true;
        data.request.setUrl(QUrl(server.url(QStringLiteral("/"))));
        REQUIRE(manager.Get(data));
        CHECK(manager.GetAllCookies().size() == 2);

        auto* jar = qobject_cast<CKrCookieJar*>(manager.GetQNetworkAccessManager()->cookieJar());
        REQUIRE(jar);
        // Two "sessionId" cookies as the sites' answers hand them to the jar:
        // one from the cloud service, one from another site.
        QNetworkCookie cloud("sessionId", "c");
        // The two cookies share name, path and expiry and differ in value and domain. If only one
        // survives, the domain decided it.
        cloud.setDomain(CKrCookieJar::CloudCookieDomain());
        cloud.setPath("/");
        cloud.setExpirationDate(future);
        QNetworkCookie other("sessionId", "o");
        other.setDomain(".elsewhere.example");
        other.setPath("/");
        other.setExpirationDate(future);
        const QString cloudHost = QStringLiteral("www") + CKrCookieJar::CloudCookieDomain();
        REQUIRE(jar->setCookiesFromUrl({cloud}, QUrl(QStringLiteral("https://") + cloudHost + QStringLiteral("/"))));
        REQUIRE(jar->setCookiesFromUrl({other}, QUrl(QStringLiteral("https://www.elsewhere.example/"))));
        // Two from the server and two added by hand. All four are in the jar before saving, so any
        // loss seen later comes from saving or loading.
        REQUIRE(jar->GetAllCookies().size() == 4);
        manager.SaveConfiguration();
        CHECK(othersBits(jar->GetFilePath()) == 0);
        // One store: the policies file holds no copy of the cookies.
        QSettings policies(manager.CookiePolicyFile(), QSettings::IniFormat);
        CHECK(policies.value("cookies/acceptCookies").toString() == "AcceptOnlyFromSitesNavigatedTo");
        // contains() asks for a key, not a group, so the "cookies/acceptCookies" entry checked
        // above does not make it true.
        CHECK_FALSE(policies.contains("cookies"));
    }
    KrTestNetworkManager restarted(dir.path());
    restarted.LoadConfiguration();
    QStringList names;
    for (const QNetworkCookie& cookie : restarted.GetAllCookies())
        names << QString::fromLatin1(cookie.name() + "@" + cookie.domain().toLatin1());
    names.sort();
    // Four cookies went in. "session" is gone for want of an expiry date, and the cloud's
    // "sessionId" is gone although it runs until 2098. The names are sorted, so the order within
    // the jar does not matter.
    CHECK(names == QStringList{"keep@127.0.0.1", "sessionId@.elsewhere.example"});
}

TEST_CASE("cookie jar: version, policies and saving before loading")
{
    CKrCookieJar::RegisterCookieListType();
    QNetworkCookie cookie("n", "v");
    cookie.setDomain("a.example");
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        // A stream made by hand: 10, a count of 1 and one sound cookie. The reader must give an
        // empty list because of the leading number, even though the cookie after it could be read.
        out << qint32(10) << qint32(1) << cookie.toRawForm();
    }
    QList<QNetworkCookie> read;
    QDataStream in(data);
    in >> read;
    CHECK(read.isEmpty());
    QByteArray good;
    {
        QDataStream out(&good, QIODevice::WriteOnly);
        // This cookie has no expiry date and still comes back, so the stream operators do not
        // filter session cookies; that happens elsewhere in saving and loading.
        out << QList<QNetworkCookie>{cookie};
    }
    QDataStream in2(good);
    in2 >> read;
    REQUIRE(read.size() == 1);
    CHECK(read.first().name() == "n");

    QTemporaryDir dir;
    {
        CKrCookieJar jar;
        jar.SetFolder(dir.path());
        jar.SetPolicyFile(dir.filePath("p.ini"));
        // Saving a jar that was never loaded writes nothing. A jar that has not read its store
        // therefore cannot replace it with an empty list.
        jar.Save();
        CHECK_FALSE(QFile::exists(jar.GetFilePath()));
    }
    {
        // The block matters: QSettings writes its file when it is destroyed, and that has to
        // happen before the jar below reads it.
        QSettings policies(dir.filePath("p.ini"), QSettings::IniFormat);
        policies.setValue("cookies/acceptCookies", "Sometimes");
        policies.setValue("cookies/keepCookiesUntil", "Forever");
    }
    CKrCookieJar jar;
    jar.SetFolder(dir.path());
    jar.SetPolicyFile(dir.filePath("p.ini"));
    jar.Load();
    // Neither "Sometimes" nor "Forever" is a policy the jar knows, so both policies stay at their
    // defaults, 2 and 0.
    CHECK(jar.GetAcceptPolicy() == 2);
    CHECK(jar.GetKeepPolicy() == 0);
    CHECK(CKrCookieJar::CloudCookieDomain() == ".velm.example");
}

TEST_CASE("damaged proxy, cookie and policy files are kept aside and logged, and the defaults used")
{
    KrNetworkStateGuard guard;
    QTemporaryDir dir;
    // The log lies outside the test's folder and may hold other lines. The checks look for the
    // full path of the damaged file, which the temporary folder makes distinctive.
    const QString log = GetNewLogger().logFilePath(CKrString("vc_system_logfile.log"));
    // Opened without text translation, so the bytes compare exactly. A file that cannot be opened
    // gives an empty array.
    const auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Velm\\Account\\account"))
        .setValue(QStringLiteral("systemProxyType"), QStringLiteral("2"));
    // The cookie file is written directly, and QFile does not create missing folders.
    QDir().mkpath(dir.filePath("data"));
    const QString proxyFile = dir.filePath("ProxyServerConfig.xml");
    const QString cookieFile = dir.filePath("data/cookies.ini");
    const QString policyFile = dir.filePath("policies.ini");
    // Qt's INI reader throws std::bad_alloc on this line: a string list of
    // 788 million items.
    const QByteArray hugeList = "cookies=@Variant(\\0\\0\\0\\v/\\0\\0\\x2)\n";

    // doctest runs the test body again for each subcase, so each one gets a new folder and none
    // sees the files of another.
    SUBCASE("a proxy file cut in the middle of a line")
    {
        // Type and host are complete before the cut, yet NoProxy is expected: unlike the cookies
        // and policies below, nothing from a damaged proxy file is used.
        const QByteArray cut = "<proxy_config>\n  <useSystemProxy>false</useSystemProxy>\n  <type>3</type>\n"
                               "  <host>proxy.lan</host>\n  <port>80";
        writeTextFile(proxyFile, cut);
        KrTestNetworkManager reader(dir.path());
        reader.LoadConfiguration();
        CHECK(reader.GetProxy().type() == QNetworkProxy::NoProxy);
        CHECK(readAll(proxyFile + ".damaged") == cut);
        CHECK(readAll(log).contains((proxyFile + ".damaged").toUtf8()));
    }
    SUBCASE("cookies.ini that Qt's reader cannot read, or whose list is cut short")
    {
        // The jar goes on with what was read before the damage; the damaged
        // file stays aside and the next save writes a new one.
        CKrCookieJar::RegisterCookieListType();
        QNetworkCookie whole("n", "v"), last("m", "w");
        for (QNetworkCookie* cookie : {&whole, &last}) {
            cookie->setDomain("a.example");
            // Without a date in the future these would be session cookies, and the kept one would
            // be missing after the save further down.
            cookie->setExpirationDate(QDateTime::currentDateTimeUtc().addYears(1));
        }
        {
            // QSettings writes a real store first, so the cut is made in the format the jar meets.
            // The block ends before the file is read back, which makes sure it is on disk.
            QSettings store(cookieFile + ".cut", QSettings::IniFormat);
            store.setValue("Exceptions/block", QStringList{"x.example"});
            store.setValue("cookies", QVariant::fromValue(QList<QNetworkCookie>{whole, last}));
        }
        // The same file with the end of the last cookie's text cut off: the
        // list ends before its second cookie does.
        QByteArray cutList = readAll(cookieFile + ".cut");
        const int start = cutList.indexOf("@Variant(");
        // Searches backwards from the end of the line for the bracket that closes the @Variant
        // value; brackets inside the cookies' own text come earlier.
        const int end = cutList.lastIndexOf(')', cutList.indexOf('\n', start));
        // Also stops the test if a marker was not found, before bytes are removed at a wrong
        // place.
        REQUIRE(end > start + 20);
        // Takes six characters from just before the closing bracket and leaves the bracket itself.
        // The line stays a well-formed INI value, and only the list inside it is too short.
        cutList.remove(end - 6, 6);

        struct Case
        {
            QByteArray bytes;
            QList<QByteArray> cookies; // names of the cookies kept
        };
        // In the first case the reader fails on the last line, after the block list and before any
        // cookie. In the second the first cookie is whole and is kept, and the second is lost.
        const Case cases[] = {
            {"[Exceptions]\nblock=x.example\n[General]\n" + hugeList, {}},
            {cutList, {"n"}},
        };
        for (const Case& c : cases) {
            CAPTURE(c.bytes);
            writeTextFile(cookieFile, c.bytes);
            {
                CKrCookieJar jar;
                jar.SetFolder(dir.filePath("data"));
                jar.SetPolicyFile(policyFile);
                jar.Load();
                QList<QByteArray> names;
                for (const QNetworkCookie& cookie : jar.GetAllCookies())
                    names << cookie.name();
                CHECK(names == c.cookies);
                CHECK(jar.GetBlocked() == QStringList{"x.example"});
                CHECK(readAll(cookieFile + ".damaged") == c.bytes);
                CHECK(readAll(log).contains((cookieFile + ".damaged").toUtf8()));
                jar.Save();
                // The save writes a new cookies.ini and must not touch the copy kept aside.
                CHECK(readAll(cookieFile + ".damaged") == c.bytes);
            }
            // What was kept was saved: a new jar reads it whole.
            CKrCookieJar again;
            again.SetFolder(dir.filePath("data"));
            again.SetPolicyFile(policyFile);
            again.Load();
            CHECK(again.GetAllCookies().size() == c.cookies.size());
            CHECK(again.GetBlocked() == QStringList{"x.example"});
            // Removed so that the next case is checked against its own copy, not this one.
            QFile::remove(cookieFile + ".damaged");
        }
    }
    SUBCASE("a policy file that Qt's reader cannot read")
    {
        // The policy read before the damage holds.
        writeTextFile(policyFile, "[cookies]\nkeepCookiesUntil=KeepUntilExit\n" + hugeList);
        CKrCookieJar jar;
        jar.SetFolder(dir.filePath("data"));
        jar.SetPolicyFile(policyFile);
        jar.Load();
        CHECK(jar.GetKeepPolicy() == CKrCookieJar::KeepUntilExit);
        CHECK(QFile::exists(policyFile + ".damaged"));
    }
}
