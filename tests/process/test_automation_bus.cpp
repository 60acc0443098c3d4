// velmc's automation objects reached from other processes over the session
// bus: clients are gdbus and Debian's python3 with dbus-python. CTest runs
// each case under a private bus of its own (dbus-run-session).
#include "KrProcessTestKit.h"
#include "KrWinRegistry.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <doctest/doctest.h>

namespace automation_bus_process_tests {
using namespace KrProcessTest;

const QString kAppClsid = QStringLiteral("{5D82EB88-6813-49B1-B2E4-9FF4AB059188}");
const QString kActiveName = QStringLiteral("org.velm.velmc.Active.C5D82EB88681349B1B2E49FF4AB059188");
const QString kClassName = QStringLiteral("org.velm.velmc.Class.C5D82EB88681349B1B2E49FF4AB059188");
const QString kApplicationPath = QStringLiteral("/org/velm/velmc/Application");
const QString kRotPath = QStringLiteral("/org/velm/velmc/Rot");
const QString kPrefix = QStringLiteral("org.velm.velmc.Automation.");
const QString kReady = QStringLiteral("automation objects offered on the session bus");
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kClientScript = QStringLiteral(KR_BUS_CLIENT_SCRIPT);
const QString kChecksScript = QStringLiteral(KR_BUS_CHECKS_SCRIPT);

// The registry of the case (both roots in its folder).
struct Store
{
    explicit Store(const Folders& folders)
        : machine(folders.path(QStringLiteral("machine.ini"))), user(folders.path(QStringLiteral("user.ini")))
    {
    }
    QMap<QString, QString> env() const
    {
        return {{QStringLiteral("KR_REGISTRY_MACHINE"), machine}, {QStringLiteral("KR_REGISTRY_USER"), user}};
    }
    QString machine;
    QString user;
};

struct Result
{
    int status = -1;
    QString out;
    QString err;
};

Result run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted(kLimitMs))
        return result;
    process.closeWriteChannel();
    if (!process.waitForFinished(kLimitMs * 2)) {
        process.kill();
        process.waitForFinished(kLimitMs);
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

// gdbus call on the session bus: dest, path, interface.member, arguments
// as GVariant text.
Result call(const QString& dest, const QString& path, const QString& method, const QStringList& arguments = {})
{
    // A start by the bus may take long on a loaded machine: gdbus waits up
    // to two minutes.
    QStringList all{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                    QStringLiteral("120"), QStringLiteral("--dest"), dest,
                    QStringLiteral("--object-path"), path, QStringLiteral("--method"), method};
    return run(QStringLiteral("gdbus"), all + arguments);
}

Result invoke(const QString& dest, const QString& path, qint64 dispid, int flags,
              const QString& args = QStringLiteral("@a(qv) []"))
{
    return call(dest, path, kPrefix + QStringLiteral("Dispatch.Invoke"),
                {QStringLiteral("int32 %1").arg(dispid), QStringLiteral("uint32 0"),
                 QStringLiteral("uint16 %1").arg(flags), args});
}

QString objectPathIn(const QString& text)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("objectpath '([^']+)'")).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString instanceName(qint64 pid)
{
    return QStringLiteral("org.velm.velmc.Instance.P%1").arg(pid);
}

bool gone(qint64 pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

int registerPerUser(const Folders& folders, const Store& store)
{
    Velmc velmc(folders, QStringLiteral("reg"), {QStringLiteral("/RegServerPerUser")}, store.env());
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    return status;
}

// A drawing for a start with one drawing.
QString writeDrawing(const Folders& folders)
{
    const QString drawing = folders.path(QStringLiteral("site.dxf"));
    QFile file(drawing);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
               "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n");
    return drawing;
}

// The python client of bus_client.py in "create" mode, fed line by line.
class Client
{
public:
    Client(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
        m_process.start(kPython, {kClientScript, QStringLiteral("create")});
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(kLimitMs))
                m_process.kill();
            m_process.waitForFinished(kLimitMs);
        }
    }
    // The next line that starts with word (its values; with no word the
    // whole next line), empty after the limit.
    QString expect(const QString& word)
    {
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(kLimitMs * 2))
                    return QString();
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_seen += line + QLatin1Char('\n');
            if (word.isEmpty())
                return line;
            if (line.startsWith(word + QLatin1Char(' ')))
                return line.mid(word.size() + 1);
        }
    }
    // Sends a command; the next line it printed.
    QString tell(const QString& command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(kLimitMs);
        return expect(QString());
    }
    void close()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(kLimitMs);
    }
    std::string report() { return (m_seen + QString::fromUtf8(m_process.readAllStandardError())).toStdString(); }

private:
    QProcess m_process;
    QString m_seen;
};

TEST_CASE("bus: a running program is found through its active and instance names and hands out its objects")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const qint64 pid = velmc.pid();

    Result r = call(kActiveName, kRotPath, kPrefix + QStringLiteral("RunningObjectTable.GetActiveObject"), {kAppClsid});
    CHECK_MESSAGE(r.out == QStringLiteral("(0, objectpath '/org/velm/velmc/Application')"), r.err.toStdString());

    const QString item = QStringLiteral("!ZOLT_AC_X.AcadApplication.24.7:%1").arg(pid);
    r = call(instanceName(pid), kRotPath, kPrefix + QStringLiteral("RunningObjectTable.EnumRunning"));
    CHECK_MESSAGE(r.out.contains(QLatin1Char('\'') + item + QLatin1Char('\'')), r.out.toStdString());
    r = call(instanceName(pid), kRotPath, kPrefix + QStringLiteral("RunningObjectTable.GetObject"),
             {QLatin1Char('\'') + item + QLatin1Char('\'')});
    CHECK(r.out == QStringLiteral("(0, objectpath '/org/velm/velmc/Application')"));

    // Documents (DISPID 32, a property read), its Count.
    r = invoke(instanceName(pid), kApplicationPath, 32, 2);
    CHECK(r.out.startsWith(QStringLiteral("(0, (")));
    const QString documents = objectPathIn(r.out);
    REQUIRE_MESSAGE(documents.startsWith(QStringLiteral("/org/velm/velmc/Object/")), r.out.toStdString());
    r = invoke(instanceName(pid), documents, 0x60020002, 2);
    CHECK_MESSAGE(r.out.contains(QRegularExpression(QStringLiteral("^\\(0, \\((uint16 )?3, <1>\\)"))),
                  r.out.toStdString());
    // One path per object, whichever call hands it out.
    const Result first = invoke(instanceName(pid), documents, 0, 3, QStringLiteral("[(uint16 3, <0>)]"));
    const Result second = invoke(instanceName(pid), documents, 0, 3, QStringLiteral("[(uint16 3, <0>)]"));
    CHECK(objectPathIn(first.out).startsWith(QStringLiteral("/org/velm/velmc/Object/")));
    CHECK(objectPathIn(first.out) == objectPathIn(second.out));
    CHECK(objectPathIn(first.out) != documents);

    r = invoke(instanceName(pid), QStringLiteral("/org/velm/velmc/Object/999999"), 0x60020002, 2);
    CHECK(r.status != 0);
    CHECK_MESSAGE(r.err.contains(QStringLiteral("org.velm.velmc.Error.Disconnected")), r.err.toStdString());

    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: properties are read and written through Invoke, names through GetIDsOfNames")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0); // dispatch reads the registered type library
    Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString dest = instanceName(velmc.pid());
    // Until the start's drawing is open, writes are answered RetryLater: the
    // client asks again, as a client of a busy program does.
    REQUIRE(WaitFor([&] {
        return !invoke(dest, kApplicationPath, 1, 4, QStringLiteral("[(uint16 11, <int16 -1>)]"))
                    .err.contains(QStringLiteral("RetryLater"));
    }));
    // Visible: only VARIANT_TRUE (-1) counts as true, so 1 hides the window.
    const struct Row
    {
        const char* written;
        const char* read;
    } rows[] = {{"1", "0"}, {"-1", "-1"}, {"0", "0"}, {"-1", "-1"}};
    for (const Row& row : rows) {
        CAPTURE(row.written);
        Result r = invoke(dest, kApplicationPath, 1, 4, QStringLiteral("[(uint16 11, <int16 %1>)]").arg(row.written));
        CHECK_MESSAGE(r.out.startsWith(QStringLiteral("(0, ")), r.err.toStdString());
        r = invoke(dest, kApplicationPath, 1, 2);
        CHECK_MESSAGE(r.out.contains(QRegularExpression(QStringLiteral("^\\(0, \\((uint16 )?11, <int16 %1>\\)")
                                                            .arg(QString::fromLatin1(row.read)))),
                      r.out.toStdString());
    }
    Result r = call(dest, kApplicationPath, kPrefix + QStringLiteral("Dispatch.GetIDsOfNames"),
                    {QStringLiteral("['visible']"), QStringLiteral("uint32 0")});
    CHECK(r.out == QStringLiteral("(0, [1])"));
    r = call(dest, kApplicationPath, kPrefix + QStringLiteral("Dispatch.GetIDsOfNames"),
             {QStringLiteral("['NoSuchMember']"), QStringLiteral("uint32 0")});
    CHECK(r.out == QStringLiteral("(-2147352570, [-1])")); // DISP_E_UNKNOWNNAME
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: interfaces that hand out raw pointers stay inside the program")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    Velmc velmc(folders, QStringLiteral("a"), {}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString dest = instanceName(velmc.pid());
    const struct Row
    {
        const char* iid;
        const char* answer;
    } rows[] = {
        {"{0E25DE83-2257-4B6D-B73B-33F1D21FFD8D}", "(-2147467262, objectpath '/')"}, // E_NOINTERFACE
        {"{283A82E0-75B5-4CD8-B8A1-DFB666076738}", "(0, objectpath '/org/velm/velmc/Application')"},
        {"{00020400-0000-0000-C000-000000000046}", "(0, objectpath '/org/velm/velmc/Application')"},
        {"not an interface id", "(-2147024809, objectpath '/')"}, // E_INVALIDARG
    };
    for (const Row& row : rows) {
        CAPTURE(row.iid);
        const Result r = call(dest, kApplicationPath, kPrefix + QStringLiteral("Unknown.QueryInterface"),
                              {QStringLiteral("'%1'").arg(QString::fromLatin1(row.iid))});
        CHECK_MESSAGE(r.out == QString::fromLatin1(row.answer), r.err.toStdString());
    }
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

// The environment that the bus hands the programs it starts.
Result updateActivationEnvironment(const QProcessEnvironment& env)
{
    QStringList entries;
    for (const char* name : {"KR_HOLVANE_APPDATA_DIR", "TMPDIR", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                             "KR_REGISTRY_MACHINE", "KR_REGISTRY_USER", "DBUS_SESSION_BUS_ADDRESS"})
        entries << QStringLiteral("'%1': '%2'").arg(QString::fromLatin1(name), env.value(QString::fromLatin1(name)));
    return call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.UpdateActivationEnvironment"),
                {QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}')});
}

// Makes the bus able to start velmc for embedding with the folders of the
// instance named: the class registered for the user, the bus told to read
// its service files again, and the environment it starts velmc in. The
// first failing step's result.
Result prepareActivation(const Folders& folders, const Store& store, const QString& instance)
{
    if (registerPerUser(folders, store) != 0)
        return Result{1, QString(), QStringLiteral("the class could not be registered for the user")};
    const Result reloaded = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                 QStringLiteral("org.freedesktop.DBus.ReloadConfig"));
    if (reloaded.status != 0)
        return reloaded;
    return updateActivationEnvironment(folders.environment(instance, store.env()));
}

TEST_CASE("bus: a client's CreateInstance starts velmc for embedding, which ends when its client lets go")
{
    Folders folders;
    Store store(folders);
    Result r = prepareActivation(folders, store, QStringLiteral("e1"));
    REQUIRE_MESSAGE(r.status == 0, r.err.toStdString());

    // The first client holds its application until it releases it.
    Client first;
    CHECK_MESSAGE(first.expect(QStringLiteral("HR")) == QStringLiteral("0"), first.report());
    CHECK(first.expect(QStringLiteral("PATH")) == kApplicationPath);
    const qint64 pid1 = first.expect(QStringLiteral("PID")).toLongLong();
    REQUIRE_MESSAGE(pid1 > 0, first.report());
    CHECK(folders.phases(QStringLiteral("e1")).contains(QStringLiteral("Execute Application")));
    // Started for embedding: no running-object-table entry.
    r = call(instanceName(pid1), kRotPath, kPrefix + QStringLiteral("RunningObjectTable.EnumRunning"));
    CHECK_MESSAGE(r.out == QStringLiteral("(@as [],)"), (r.out + r.err).toStdString());

    // A second client gets a process of its own; gdbus closes its
    // connection once answered, which lets that process go.
    r = updateActivationEnvironment(folders.environment(QStringLiteral("e2"), store.env()));
    REQUIRE_MESSAGE(r.status == 0, r.err.toStdString());
    r = call(kClassName, QStringLiteral("/org/velm/velmc/Class/C5D82EB88681349B1B2E49FF4AB059188"),
             kPrefix + QStringLiteral("ClassFactory.CreateInstance"),
             {QStringLiteral("'{00020400-0000-0000-C000-000000000046}'")});
    CHECK_MESSAGE(r.out == QStringLiteral("(0, objectpath '/org/velm/velmc/Application')"), r.err.toStdString());
    const QStringList phases2 = folders.phases(QStringLiteral("e2"));
    CHECK(phases2.contains(QStringLiteral("Execute Application")));
    CHECK(WaitFor([&] { return folders.phases(QStringLiteral("e2")).contains(QStringLiteral("Exit Done")); }));
    CHECK_FALSE(gone(pid1));

    // The first one ends once its client released the application, its
    // connection still open.
    CHECK(first.tell(QStringLiteral("release")) == QStringLiteral("RELEASED 0"));
    CHECK_MESSAGE(WaitFor([&] { return gone(pid1); }), folders.log(QStringLiteral("e1")).toStdString());
    // It went through its shut-down (a crash or a kill never logs its end).
    CHECK(InOrder(folders.phases(QStringLiteral("e1")),
                  {QStringLiteral("Execute Application"), QStringLiteral("Exit Application Initiation"),
                   QStringLiteral("Exit Done")}));
    CHECK(InOrder(folders.phases(QStringLiteral("e2")),
                  {QStringLiteral("Execute Application"), QStringLiteral("Exit Application Initiation"),
                   QStringLiteral("Exit Done")}));
    first.close();
}

TEST_CASE("bus: a program the bus starts for embedding that no client makes an object of ends by itself")
{
    Folders folders;
    Store store(folders);
    Result r = prepareActivation(folders, store, QStringLiteral("e3"));
    REQUIRE_MESSAGE(r.status == 0, r.err.toStdString());
    // An introspection of the class name starts it; no CreateInstance follows.
    r = call(kClassName, QStringLiteral("/org/velm/velmc/Class/C5D82EB88681349B1B2E49FF4AB059188"),
             QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect"));
    CHECK_MESSAGE(r.status == 0, r.err.toStdString());
    CHECK(r.out.contains(QStringLiteral("CreateInstance")));
    // Half a minute after its start it ends through its shut-down.
    CHECK_MESSAGE(WaitFor([&] { return folders.phases(QStringLiteral("e3")).contains(QStringLiteral("Exit Done")); },
                          180000, 200),
                  folders.log(QStringLiteral("e3")).toStdString());
    CHECK(InOrder(folders.phases(QStringLiteral("e3")),
                  {QStringLiteral("Execute Application"), QStringLiteral("Exit Application Initiation"),
                   QStringLiteral("Exit Done")}));
    CHECK(folders.log(QStringLiteral("e3")).contains(QStringLiteral("no client made an object")));
}

TEST_CASE("bus: in a program started for embedding, calls wait while a command prompts; a normal start answers")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/Embedding")}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    {
        Client client;
        CHECK_MESSAGE(client.expect(QStringLiteral("HR")) == QStringLiteral("0"), client.report());
        CHECK(client.expect(QStringLiteral("PID")).toLongLong() == velmc.pid());
        CHECK(client.tell(QStringLiteral("add")).startsWith(QStringLiteral("ADDED 0 /")));
        const QString count = client.tell(QStringLiteral("count"));
        CHECK_MESSAGE(count.startsWith(QStringLiteral("COUNT 0 ")), client.report());
        CHECK(client.tell(QStringLiteral("send PAN")) == QStringLiteral("SENT 0"));
        // The command has started (its line is in the command window): it
        // waits at its first prompt.
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: PAN")), velmc.report());
        CHECK(client.tell(QStringLiteral("count")) == QStringLiteral("ERROR org.velm.velmc.Error.RetryLater"));
        CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("0,0")));
        CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("1,1")));
        CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Specify base point or displacement: ")),
                      velmc.report());
        CHECK_MESSAGE(WaitFor([&] { return client.tell(QStringLiteral("count")) == count; }), client.report());
        client.close();
    }
    velmc.signal(SIGTERM);
    CHECK_MESSAGE(velmc.finish() == 0, velmc.report());

    // Without the filter (a normal start) the same call answers while the
    // command prompts.
    EnableCommandChannel(folders, QStringLiteral("b"));
    Velmc normal(folders, QStringLiteral("b"), {writeDrawing(folders)}, store.env());
    REQUIRE(normal.started());
    REQUIRE_MESSAGE(normal.waitForLog(kReady), normal.report());
    // Its command channel may open a moment after the ready record.
    CHECK(WaitFor([&] { return SendCommand(folders, QStringLiteral("b"), QStringLiteral("PAN")); }, kLimitMs, 200));
    REQUIRE_MESSAGE(normal.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: PAN")), normal.report());
    const QString dest = instanceName(normal.pid());
    const QString documents = objectPathIn(invoke(dest, kApplicationPath, 32, 2).out);
    const Result r = invoke(dest, documents, 0x60020002, 2);
    CHECK_MESSAGE(r.out.contains(QRegularExpression(QStringLiteral("^\\(0, \\((uint16 )?3, <1>\\)"))),
                  (r.out + r.err).toStdString());
    normal.signal(SIGTERM);
    normal.finish();
}

TEST_CASE("bus: a sink's cancel by reference vetoes a close; a silent sink holds it a bounded time, no veto")
{
    const struct Row
    {
        const char* mode;
        const char* firstClose; // hr and drawings left
    } rows[] = {
        {"answer", "-2147352567 1"}, // the close failed (DISP_E_EXCEPTION): vetoed
        {"silent", "0 0"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.mode);
        Folders folders;
        Store store(folders);
        REQUIRE(registerPerUser(folders, store) == 0);
        Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
        const Result r = run(kPython, {kClientScript, QStringLiteral("veto"), instanceName(velmc.pid()),
                                       QString::fromLatin1(row.mode)});
        INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
        CHECK(r.status == 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        CHECK(lines.contains(QStringLiteral("ADVISED 0")));
        // BeginDocClose (0x22) with its cancel flag by reference.
        CHECK(lines.contains(QStringLiteral("EVENT 34 16395")));
        CHECK(lines.filter(QStringLiteral("CLOSED ")).value(0) == QStringLiteral("CLOSED ") + row.firstClose);
        CHECK(lines.contains(QStringLiteral("UNADVISED 0")));
        CHECK(lines.filter(QStringLiteral("CLOSED ")).value(1) == QStringLiteral("CLOSED 0 0"));
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
    }
}
TEST_CASE("bus: a by-reference argument comes back filled: the utility's typed array")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const Result r = run(kPython, {kClientScript, QStringLiteral("typed"), instanceName(velmc.pid())});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    CHECK(r.status == 0);
    // S_OK; by-reference entry 0: VT_ARRAY|VT_I4 (0x2003), bounds (0, 3),
    // 3.5 rounded to the even 4.
    CHECK(r.out.split(QLatin1Char('\n')).contains(QStringLiteral("TYPED 0 0 8195 0 3 1,2,4")));
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: LoadArx of the sample add-in makes its command run and lists it, UnloadArx takes the command "
          "away; an untrusted copy is refused with its reason")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString untrusted = folders.path(QStringLiteral("downloads/KrSampleAddin.so"));
    REQUIRE(QDir().mkpath(QFileInfo(untrusted).absolutePath()));
    REQUIRE(QFile::copy(QStringLiteral(KR_SAMPLE_ADDIN), untrusted));
    Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString dest = instanceName(velmc.pid());
    const auto dispid = [&](const char* name) {
        const Result r = call(dest, kApplicationPath, kPrefix + QStringLiteral("Dispatch.GetIDsOfNames"),
                              {QStringLiteral("['%1']").arg(QLatin1String(name)), QStringLiteral("uint32 0")});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\(0, \\[(-?[0-9]+)\\]\\)$")).match(r.out);
        REQUIRE_MESSAGE(m.hasMatch(), (r.out + r.err).toStdString());
        return m.captured(1).toLongLong();
    };
    const auto method = [&](const char* name, const QString& file) {
        return invoke(dest, kApplicationPath, dispid(name), 1, QStringLiteral("[(uint16 8, <'%1'>)]").arg(file));
    };
    // The sample's command: whether it printed its text this time.
    int runs = 0;
    const auto commandPrints = [&] {
        const QString before = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
        CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRSAMPLEKRX")));
        CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRBUSMARK%1").arg(++runs)));
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command KRBUSMARK%1").arg(runs)),
                        velmc.report());
        const QString after = folders.sessionFile(QStringLiteral("a"), kTranscriptFile).mid(before.size());
        return after.count(QStringLiteral("Hello from the sample add-in")) == 1;
    };
    CHECK_FALSE(commandPrints());

    // DISP_E_EXCEPTION, whose exception is E_FAIL with the reason as its
    // description.
    Result r = method("LoadArx", untrusted);
    CHECK_MESSAGE(r.out.startsWith(QStringLiteral("(-2147352567, ")), r.out.toStdString());
    CHECK_MESSAGE(r.out.contains(QStringLiteral("(-2147467259, '', 'Cannot load %1: its folder").arg(untrusted)),
                  r.out.toStdString());
    CHECK(velmc.log().contains(QStringLiteral("Add-in not loaded: %1: its folder").arg(untrusted)));
    CHECK_FALSE(commandPrints());

    // The sample beside velmc, by its path; unloaded by its file's name.
    r = method("LoadArx", QStringLiteral(KR_SAMPLE_ADDIN));
    CHECK_MESSAGE(r.out.startsWith(QStringLiteral("(0, ")), (r.out + r.err).toStdString());
    CHECK(commandPrints());
    r = invoke(dest, kApplicationPath, dispid("ListArx"), 1);
    CHECK_MESSAGE(r.out.contains(QStringLiteral("KRSAMPLEADDIN.SO")), r.out.toStdString());
    r = method("UnloadArx", QStringLiteral("KrSampleAddin.so"));
    CHECK_MESSAGE(r.out.startsWith(QStringLiteral("(0, ")), (r.out + r.err).toStdString());
    CHECK_FALSE(commandPrints());
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: a sink's cancel of BeginQuit keeps the program running; Quit without a veto ends it")
{
    const struct Row
    {
        const char* mode;
    } rows[] = {{"answer"}, {"silent"}};
    for (const Row& row : rows) {
        CAPTURE(row.mode);
        Folders folders;
        Store store(folders);
        REQUIRE(registerPerUser(folders, store) == 0);
        Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
        const Result r = run(kPython, {kClientScript, QStringLiteral("quit"), instanceName(velmc.pid()),
                                       QString::fromLatin1(row.mode)});
        INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
        INFO(velmc.report());
        CHECK(r.status == 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        CHECK(lines.contains(QStringLiteral("ADVISED 0")));
        // BeginQuit (8) with its cancel flag by reference.
        CHECK(lines.contains(QStringLiteral("EVENT 8 16395")));
        if (QByteArray(row.mode) == "answer") {
            // Vetoed: Quit answered S_OK and the program still answers.
            CHECK(lines.filter(QStringLiteral("QUIT ")).value(0) == QStringLiteral("QUIT 0"));
            CHECK(lines.contains(QStringLiteral("ALIVE 0")));
            CHECK(lines.contains(QStringLiteral("UNADVISED 0")));
            CHECK(lines.filter(QStringLiteral("QUIT ")).size() == 2);
        }
        // Without a veto (after Unadvise, or a sink that never answers and
        // is given up after its time) Quit ends the program normally.
        CHECK(velmc.finish() == 0);
    }
}
TEST_CASE("bus: while LISP runs on in a program started for embedding, calls are answered RetryLater; SIGTERM then "
          "ends the program normally")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/Embedding")}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    {
        Client client;
        CHECK_MESSAGE(client.expect(QStringLiteral("HR")) == QStringLiteral("0"), client.report());
        CHECK(client.expect(QStringLiteral("PID")).toLongLong() == velmc.pid());
        CHECK(client.tell(QStringLiteral("add")).startsWith(QStringLiteral("ADDED 0 /")));
        CHECK(client.tell(QStringLiteral("send (while t)")) == QStringLiteral("SENT 0"));
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (while t)")), velmc.report());
        // The loop lets the bus be served: the call is answered, not left to time out.
        CHECK_MESSAGE(client.tell(QStringLiteral("count")) == QStringLiteral("ERROR org.velm.velmc.Error.RetryLater"),
                      client.report());
        velmc.signal(SIGTERM);
        CHECK_MESSAGE(velmc.finish() == 0, velmc.report());
        client.close();
    }
    CHECK(folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(QStringLiteral("; error: console break")));
}

// --- as a client program uses the automation objects --------------------------------

// velmc registered for the user and started with one drawing, its objects
// on the session bus.
struct RegisteredVelmc
{
    Folders folders;
    Store store{folders};
    std::unique_ptr<Velmc> velmc;
    // With further variables of its environment.
    explicit RegisteredVelmc(const QMap<QString, QString>& env = {})
    {
        REQUIRE(registerPerUser(folders, store) == 0);
        QMap<QString, QString> all = store.env();
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            all.insert(it.key(), it.value());
        velmc = std::make_unique<Velmc>(folders, QStringLiteral("a"), QStringList{writeDrawing(folders)}, all);
        REQUIRE(velmc->started());
        REQUIRE_MESSAGE(velmc->waitForLog(kReady), velmc->report());
    }
    QString dest() const { return instanceName(velmc->pid()); }
    // Ends it as a signal from the desktop would; its exit status.
    int end()
    {
        velmc->signal(SIGTERM);
        return velmc->finish();
    }
};

// The lines of bus_checks.py's output that start with word (their values).
QStringList linesOf(const Result& r, const QString& word)
{
    QStringList found;
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        if (line.startsWith(word + QLatin1Char(' ')))
            found << line.mid(word.size() + 1);
    return found;
}

TEST_CASE("bus: a named pipe is refused at once as no drawing by every way in: a start argument, OPEN and "
          "Documents.Open each say what it is, and the program goes on")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    EnableCommandChannel(folders, QStringLiteral("a"));
    // Nobody ever writes to it: a read of it would wait for ever.
    const QString pipe = folders.path(QStringLiteral("pipe.dxf"));
    REQUIRE(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const QString said = pipe + QStringLiteral(" is a named pipe (FIFO), not a regular file: nothing is read from it.");
    const QString cannot = QStringLiteral("Cannot open drawing %1.").arg(pipe);

    // The start argument: the drawing is refused with the reason, and the
    // start goes on to serve its clients.
    Velmc velmc(folders, QStringLiteral("a"), {pipe}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    CHECK_MESSAGE(velmc.waitForLog(QStringLiteral("Refused drawing \"%1\": %2").arg(pipe, said)), velmc.report());
    // Its alert (offscreen a record of the log, whose records show a line
    // break as "\n": no box can show) names it.
    CHECK_MESSAGE(velmc.waitForLog(cannot + QStringLiteral("\\n") + said), velmc.report());

    // OPEN typed at the command line.
    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;OPEN;%1;").arg(pipe)));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, cannot + QLatin1Char('\n') + said), velmc.report());

    // Documents.Open of a client: the reason in the exception's description.
    const Result r = run(kPython, {kChecksScript, QStringLiteral("fifo"), instanceName(velmc.pid()), pipe});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    CHECK(r.status == 0);
    CHECK(linesOf(r, QStringLiteral("OPENED")) ==
          QStringList{QString::number(int(0x80020009)) + QLatin1Char(' ') + cannot + QStringLiteral(" | ") + said});
    // No drawing was made for it.
    const QStringList counts = linesOf(r, QStringLiteral("COUNT")).value(0).split(QLatin1Char(' '));
    REQUIRE(counts.size() == 2);
    CHECK(counts.at(0) == counts.at(1));

    // The program still takes commands, and ends normally.
    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRFIFOMARK")));
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command KRFIFOMARK")), velmc.report());
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: MenuGroups.Load of a file it refuses says why: the reader's reason for a damaged group file, "
          "archive or menu file, and a missing file named as missing; Item and Unload say why they refuse")
{
    RegisteredVelmc v;
    Folders& folders = v.folders;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folders.path(name));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folders.path(name);
    };
    const QString xml = write(QStringLiteral("broken.xml"),
                              "<?xml version=\"1.0\"?>\n<CustSection><MenuGroup Name=\"BROKEN\"><Popup");
    const QString cuix = write(QStringLiteral("broken.cuix"), QByteArray("PK\x03\x04garbage", 11));
    const QString mns = write(QStringLiteral("empty.mns"), QByteArray());
    const QString missing = folders.path(QStringLiteral("none.xml"));

    const Result r = run(kPython, {kChecksScript, QStringLiteral("menuload"), v.dest(), xml, cuix, mns, missing});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    CHECK(r.status == 0);
    const QStringList loads = linesOf(r, QStringLiteral("LOAD"));
    REQUIRE(loads.size() == 4);
    // Each refusal is an exception (DISP_E_EXCEPTION) whose description
    // names the file and what its reader found.
    const struct {
        QString file;
        QString reason;
    } rows[] = {{xml, QStringLiteral("Premature end of document")},
                {cuix, QStringLiteral("Not a zip archive")},
                {mns, QStringLiteral("no customization")},
                {missing, QStringLiteral("no such file")}};
    for (int i = 0; i < 4; ++i) {
        INFO(loads.at(i).toStdString());
        CHECK(loads.at(i).startsWith(QString::number(int(0x80020009)) + QLatin1Char(' ')));
        CHECK(loads.at(i).contains(rows[i].file));
        CHECK(loads.at(i).contains(rows[i].reason));
        CHECK_FALSE(loads.at(i).contains(QStringLiteral("could not do it")));
    }
    // None of them became a group: the shipped one alone is loaded.
    CHECK(linesOf(r, QStringLiteral("GROUPS")).value(0) == QStringLiteral("1"));
    // A name no group has, and the main group, which stays loaded: each
    // refusal says so.
    const QString refused = QString::number(int(0x80020009)) + QLatin1Char(' ');
    CHECK(linesOf(r, QStringLiteral("ITEM")) == QStringList{refused + QStringLiteral("No menu group is named \"NoSuchGroup\".")});
    CHECK(linesOf(r, QStringLiteral("UNLOADMAIN")) ==
          QStringList{refused + QStringLiteral("The main customization group MAIN stays loaded: it cannot be unloaded.")});
    CHECK(linesOf(r, QStringLiteral("GROUPS")) == QStringList{QStringLiteral("1"), QStringLiteral("1")});
    CHECK(v.end() == 0);
}

TEST_CASE("bus: a first start registers the server for the user, as RegServerPerUser does; a registration it finds "
          "stays")
{
    const QString velmcPath = QFileInfo(QStringLiteral(VELMC_PATH)).canonicalFilePath();
    const QString appKey = QStringLiteral("Software\\Classes\\CLSID\\{5D82EB88-6813-49B1-B2E4-9FF4AB059188}");
    for (const bool existing : {false, true}) {
        CAPTURE(existing);
        Folders folders;
        // A fresh home: the user's registry and data folders in it.
        const QString home = folders.path(QStringLiteral("home"));
        const QString user = home + QStringLiteral("/.config/velmc/registry.ini");
        const QString machine = folders.path(QStringLiteral("machine.ini"));
        const QString service = home + QStringLiteral("/.local/share/dbus-1/services/") + kClassName +
                                QStringLiteral(".service");
        KrWin::SetRegistryFiles(machine, user);
        const KrWin::RegistryKey server(KrWin::RegistryRoot::CurrentUser, appKey + QStringLiteral("\\LocalServer32"));
        if (existing)
            REQUIRE(server.setValue(QString(), QStringLiteral("/opt/another/velmc")));
        const QMap<QString, QString> env{{QStringLiteral("HOME"), home},
                                         {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
                                         {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share")},
                                         {QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache")},
                                         {QStringLiteral("KR_REGISTRY_MACHINE"), machine},
                                         {QStringLiteral("KR_REGISTRY_USER"), user}};
        // Started as the README's run command starts it: no arguments.
        Velmc velmc(folders, QStringLiteral("a"), {}, env);
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
        const QString dest = instanceName(velmc.pid());
        const Result names = call(dest, kApplicationPath, kPrefix + QStringLiteral("Dispatch.GetIDsOfNames"),
                                  {QStringLiteral("['Visible']"), QStringLiteral("uint32 0")});
        const Result running = call(dest, kRotPath, kPrefix + QStringLiteral("RunningObjectTable.EnumRunning"));
        const QString item = QStringLiteral("'!ZOLT_AC_X.AcadApplication.24.7:%1'").arg(velmc.pid());
        if (!existing) {
            CHECK_MESSAGE(names.out == QStringLiteral("(0, [1])"), (names.out + names.err).toStdString());
            CHECK_MESSAGE(running.out.contains(item), running.out.toStdString());
            CHECK(server.stringValue(QString()) == velmcPath);
            CHECK(QFileInfo::exists(service));
        } else {
            // Whatever it names, the user's registration is left as it was.
            CHECK(server.stringValue(QString()) == QStringLiteral("/opt/another/velmc"));
            CHECK_FALSE(QFileInfo::exists(service));
            CHECK(names.out == QStringLiteral("(-2147319779, [-1])")); // TYPE_E_LIBNOTREGISTERED
        }
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
        KrWin::SetRegistryFiles(QString(), QString());
    }
}

TEST_CASE("bus: values read as the program has them: the drawing's full name, the window's title, switches; Export "
          "writes the SAVEFILTERINDEX version; Prompt writes a line of its own")
{
    Folders folders;
    Store store(folders);
    EnableCommandChannel(folders, QStringLiteral("a"));
    writeDrawing(folders);
    // The drawing is opened by a name relative to the program's folder.
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("site.dxf")}, store.env(), folders.path());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString exported = folders.path(QStringLiteral("exported.dxf"));
    const Result r = run(kPython, {kChecksScript, QStringLiteral("values"), instanceName(velmc.pid()), exported});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    CHECK(linesOf(r, QStringLiteral("FULLNAME")) ==
          QStringList{QFileInfo(folders.path(QStringLiteral("site.dxf"))).absoluteFilePath()});
    const QString caption = linesOf(r, QStringLiteral("CAPTION")).value(0);
    CHECK(caption.contains(QStringLiteral("site.dxf")));
    CHECK_FALSE(caption.contains(QStringLiteral("[*]")));
    // The drawing's own window is titled with the drawing's full name.
    CHECK(linesOf(r, QStringLiteral("WINDOWTITLE")) ==
          QStringList{QFileInfo(folders.path(QStringLiteral("site.dxf"))).absoluteFilePath()});
    // Switches are booleans (VT_BOOL): getvar's 1 is VARIANT_TRUE (-1).
    CHECK(linesOf(r, QStringLiteral("FILEDIA")) == QStringList{QStringLiteral("11 -1")});
    CHECK(linesOf(r, QStringLiteral("PICKFIRST")) == QStringList{QStringLiteral("11 -1")});
    // SAVEFILTERINDEX 6 is R12 DXF; the export holds the drawing's line.
    CHECK(linesOf(r, QStringLiteral("EXPORT")) == QStringList{QStringLiteral("0 0")});
    QString version;
    if (QString(QStringLiteral(KR_EZDXF_PYTHON)).isEmpty()) {
        MESSAGE("python3-ezdxf is missing: the export's version is not read");
    } else {
        REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("version"), exported}, &version) == 0);
        CHECK(version.trimmed() == QStringLiteral("AC1009"));
        QString alike;
        CHECK_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT),
                               {QStringLiteral("entities"), folders.path(QStringLiteral("site.dxf")), exported},
                               &alike) == 0,
                      alike.toStdString());
    }
    CHECK(linesOf(r, QStringLiteral("PROMPT")) == QStringList{QStringLiteral("0")});
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Hello from the client")), velmc.report());
    CHECK(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("\nHello from the client\n")));
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: arguments of other shapes are refused each with an error and the program goes on")
{
    RegisteredVelmc started;
    const Result r = run(kPython, {kChecksScript, QStringLiteral("shapes"), started.dest()});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    const QString mismatch = QString::number(int(0x80020005)); // DISP_E_TYPEMISMATCH
    const QString badType = QString::number(int(0x80020008));  // DISP_E_BADVARTYPE
    const QString invalid = QString::number(int(0x80070057));  // E_INVALIDARG
    const QString refusal = QString::number(int(0x80020009));  // DISP_E_EXCEPTION, with the reason
    const QString notFound = QString::number(int(0x80020003)); // DISP_E_MEMBERNOTFOUND
    const QMap<QString, QString> expected{
        {QStringLiteral("byref-variant-as-(ii)"), mismatch},
        {QStringLiteral("byref-variant-as-(a(ii)av)"), mismatch},
        {QStringLiteral("i4-array-as-(si)"), mismatch},
        {QStringLiteral("i4-as-text"), mismatch},
        {QStringLiteral("r8-as-int"), mismatch},
        {QStringLiteral("bstr-as-double"), mismatch},
        {QStringLiteral("bool-as-bytes"), mismatch},
        {QStringLiteral("dispatch-as-text"), mismatch},
        {QStringLiteral("unknown-code"), badType},
        {QStringLiteral("r8-array-of-texts"), mismatch},
        {QStringLiteral("variant-array-of-ints"), mismatch},
        {QStringLiteral("fewer-items"), invalid},
        {QStringLiteral("lower-bound-max"), invalid},
        {QStringLiteral("lower-bound-min-empty"), invalid},
        {QStringLiteral("array-code-over-text"), mismatch},
        {QStringLiteral("nested-20"), mismatch},
        // Deeper than the bus carries: the bus daemon refuses the message
        // and closes the client's connection; the program never sees it.
        {QStringLiteral("nested-100"), QStringLiteral("org.freedesktop.DBus.Error.Disconnected")},
        {QStringLiteral("array-10mb"), refusal},
        {QStringLiteral("typed-array-4m"), refusal},
        {QStringLiteral("method-as-property"), notFound},
    };
    QMap<QString, QString> answered;
    for (const QString& line : linesOf(r, QStringLiteral("SHAPE")))
        answered.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    CHECK(answered == expected);
    // After each one the program still answers.
    const QStringList names = linesOf(r, QStringLiteral("NAME"));
    CHECK(names.size() == expected.size());
    for (const QString& name : names)
        CHECK_MESSAGE(name.endsWith(QStringLiteral(" 0")), name.toStdString());
    CHECK(started.end() == 0);
}

TEST_CASE("bus: a close asked for again while the same close runs answers RetryLater; both are answered")
{
    RegisteredVelmc started;
    const Result r = run(kPython, {kChecksScript, QStringLiteral("reclose"), started.dest()});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    CHECK(r.status == 0);
    // The second close waits for the first: the caller asks again later.
    CHECK(linesOf(r, QStringLiteral("INNER")) == QStringList{QStringLiteral("org.velm.velmc.Error.RetryLater")});
    CHECK(linesOf(r, QStringLiteral("OUTER")) == QStringList{QStringLiteral("0 0")});
    const Result name = invoke(started.dest(), kApplicationPath, 2, 2);
    CHECK_MESSAGE(name.out.startsWith(QStringLiteral("(0, ")), (name.out + name.err).toStdString());
    CHECK(started.end() == 0);
}

TEST_CASE("bus: a close of the drawing that a close or an activation makes active, asked for by a sink of its "
          "Activate event, answers RetryLater; the switch ends and the program goes on")
{
    // The sink holds the event while a client that alone held an object
    // leaves the bus: the program lets go of what it held from its event
    // loop, after the switch, never in the middle of it (where the posted
    // work of the switch, layouts of the windows being switched included,
    // would run too).
    const struct Row
    {
        const char* how;
        const char* left;
    } rows[] = {{"close", "1"}, {"activate", "2"}};
    for (const Row& row : rows) {
        CAPTURE(row.how);
        RegisteredVelmc started;
        const Result r =
            run(kPython, {kChecksScript, QStringLiteral("switchclose"), started.dest(), QString::fromLatin1(row.how)});
        INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
        CHECK(r.status == 0);
        CHECK(linesOf(r, QStringLiteral("INNER")) == QStringList{QStringLiteral("org.velm.velmc.Error.RetryLater")});
        CHECK(linesOf(r, QStringLiteral("HELD")) == QStringList{QStringLiteral("0")});
        CHECK(linesOf(r, QStringLiteral("OUTER")) == QStringList{QStringLiteral("0")});
        CHECK(linesOf(r, QStringLiteral("LEFT")) == QStringList{QString::fromLatin1(row.left)});
        CHECK(linesOf(r, QStringLiteral("ACTIVE")) == QStringList{QStringLiteral("True")});
        CHECK(linesOf(r, QStringLiteral("GONE")) == QStringList{QStringLiteral("org.velm.velmc.Error.Disconnected")});
        CHECK_MESSAGE(started.end() == 0, started.velmc->report());
    }
}

TEST_CASE("bus: outside code that acts in the middle of a switch waits until the switch has ended: a sink of "
          "Activate, Deactivate, BeginClose or BeginDocClose, a LISP callback, an add-in and a script")
{
    // Drawings A, C and B (B active); B is closed, which makes C active.
    // In the middle of that close each door acts; what it asked for waits
    // (a client is told to ask again), and the close ends whole first.
    const QString retry = QStringLiteral("org.velm.velmc.Error.RetryLater");
    const struct Row
    {
        const char* door;
        const char* inner; // what the sink's call answers in the middle
        const char* log;   // what the add-in's call answered, in the middle
        const char* left;  // drawings once what waited has run ("" : the program quit)
        const char* active;
    } rows[] = {
        {"activate", "retry", nullptr, "1", "C"},      // closes A: after the close
        {"deactivate", "retry", nullptr, "2", "A"},    // activates A: after the close
        {"beginclose", "retry", nullptr, "3", "new"},  // adds a drawing: after the close
        {"begindocclose", "retry", nullptr, "", ""},   // quits: after the close
        {"lisp", nullptr, "lisp 5100", "3", "D"},      // opens D: its command waits for the end
        {"addin", nullptr, "activate -5001", "2", "A"}, // activates A: not now, once the close has ended
        {"script", nullptr, "script 5100", "1", "A"},  // closes the active drawing: C, once it is active
    };
    for (const Row& row : rows) {
        CAPTURE(row.door);
        // The script lies in a folder of installed programs: it may run.
        Folders scratch;
        const QString folder = scratch.path(QStringLiteral("door"));
        REQUIRE(QDir().mkpath(folder));
        RegisteredVelmc started({{QStringLiteral("PROGRAMFILES"), folder}});
        const Result r = run(kPython, {kChecksScript, QStringLiteral("doors"), started.dest(),
                                       QString::fromLatin1(row.door), folder, QStringLiteral(KR_DOOR_ADDIN)});
        INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
        CHECK(r.status == 0);
        CHECK(linesOf(r, QStringLiteral("OUTER")) == QStringList{QStringLiteral("0")});
        if (row.inner) {
            CHECK(linesOf(r, QStringLiteral("INNER")) == QStringList{retry});
            CHECK(linesOf(r, QStringLiteral("AFTER")) == QStringList{QStringLiteral("0")});
        }
        if (row.log)
            CHECK(linesOf(r, QStringLiteral("LOG")) == QStringList{QString::fromLatin1(row.log)});
        if (*row.left) {
            CHECK(linesOf(r, QStringLiteral("LEFT")) == QStringList{QString::fromLatin1(row.left)});
            CHECK(linesOf(r, QStringLiteral("ACTIVE")) == QStringList{QString::fromLatin1(row.active)});
            CHECK_MESSAGE(started.end() == 0, started.velmc->report());
        } else {
            // The quit that waited ends the program normally.
            CHECK(linesOf(r, QStringLiteral("ENDED")) == QStringList{QStringLiteral("yes")});
            CHECK_MESSAGE(started.velmc->finish() == 0, started.velmc->report());
        }
    }
}

TEST_CASE("bus: refusals say why, and the natural forms work: a point as a plain array of doubles, SaveAs of a "
          "\".dxf\" name without a type")
{
    RegisteredVelmc started;
    const QString saved = started.folders.path(QStringLiteral("saved.dxf"));
    const Result r = run(kPython, {kChecksScript, QStringLiteral("why"), started.dest(), saved});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    const QString exception = QString::number(int(0x80020009)); // DISP_E_EXCEPTION
    // The drawing's line and the one added.
    CHECK(linesOf(r, QStringLiteral("PLAIN")) == QStringList{QStringLiteral("0 2")});
    CHECK(linesOf(r, QStringLiteral("SHAPE")).value(0).startsWith(exception + QStringLiteral(" A point is an array")));
    CHECK(linesOf(r, QStringLiteral("MISMATCH"))
              .value(0)
              .startsWith(QString::number(int(0x80020005)) + QStringLiteral(" argument 1 "))); // DISP_E_TYPEMISMATCH
    CHECK(linesOf(r, QStringLiteral("SECURELOAD")) ==
          QStringList{exception + QStringLiteral(" SECURELOAD is read only.")});
    CHECK(linesOf(r, QStringLiteral("TRUSTEDPATHS")) ==
          QStringList{exception + QStringLiteral(" TRUSTEDPATHS is read only.")});
    // Both refusals are records of the system log, as every refused change
    // of a security setting is.
    const QString log = started.velmc->log();
    CHECK(log.contains(QStringLiteral("Security setting SECURELOAD set to \"0\" by no explicit change: refused")));
    CHECK(log.contains(QStringLiteral("Security setting TRUSTEDPATHS set to \"/tmp\" by no explicit change: refused")));
    // Without a type a ".dxf" name is written as the default save format
    // says: DXF of the current version.
    CHECK(linesOf(r, QStringLiteral("SAVED")).value(0).trimmed() == QStringLiteral("0"));
    // Members that give no reason of their own: the variable members say
    // which variable and why, the others what their result means.
    CHECK(linesOf(r, QStringLiteral("UNKNOWNVAR")) ==
          QStringList{exception + QStringLiteral(" NOSUCHVARIABLE is no system variable.")});
    CHECK(linesOf(r, QStringLiteral("TOOWIDE")) ==
          QStringList{exception + QStringLiteral(" USERI1 holds 16-bit whole numbers: 40000 does not fit.")});
    CHECK(linesOf(r, QStringLiteral("NOITEM")).value(0).startsWith(
        exception + QStringLiteral(" IAcadDocuments.Item: an argument is outside what the member takes")));
    CHECK(linesOf(r, QStringLiteral("NEGATIVE")).value(0).startsWith(
        exception + QStringLiteral(" IAcadDocuments.Item: a number is outside the range")));
    CHECK(linesOf(r, QStringLiteral("NOTOFFERED")).value(0).startsWith(
        exception + QStringLiteral(" IAcadApplication2.Eval: this program does not offer it")));
    // An omitted prompt is no prompt GetSubEntity takes: refused before it asks.
    CHECK(linesOf(r, QStringLiteral("NOPROMPT")).value(0).startsWith(
        exception + QStringLiteral(" IAcadUtility.GetSubEntity: an argument is outside what the member takes")));
    CHECK(linesOf(r, QStringLiteral("CLOSED")) ==
          QStringList{exception + QStringLiteral(" The drawing of this document object is closed.")});
    if (QString(QStringLiteral(KR_EZDXF_PYTHON)).isEmpty()) {
        MESSAGE("python3-ezdxf is missing: the saved file's version is not read");
    } else {
        QString version;
        REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("version"), saved}, &version) == 0);
        CHECK(version.trimmed() == QStringLiteral("AC1032"));
    }
    CHECK(started.end() == 0);
}

TEST_CASE("bus: a drawing read from DXF answers GetVariable as LISP's getvar reads it, variables of every kind")
{
    RegisteredVelmc started;
    // Switches and whole numbers the drawing file does not set (ORTHOMODE
    // among them), reals, angles, texts, 2D and 3D points, variables of the
    // drawing, of its header and of the program.
    const QStringList names{
        QStringLiteral("ORTHOMODE"), QStringLiteral("GRIDMODE"),  QStringLiteral("SNAPMODE"),
        QStringLiteral("OSMODE"),    QStringLiteral("PICKFIRST"), QStringLiteral("TILEMODE"),
        QStringLiteral("CVPORT"),    QStringLiteral("LUNITS"),    QStringLiteral("USERI1"),
        QStringLiteral("LTSCALE"),   QStringLiteral("TEXTSIZE"),  QStringLiteral("VIEWSIZE"),
        QStringLiteral("ANGBASE"),   QStringLiteral("SNAPANG"),   QStringLiteral("CLAYER"),
        QStringLiteral("CTAB"),      QStringLiteral("DWGNAME"),   QStringLiteral("DWGPREFIX"),
        QStringLiteral("MENUNAME"),  QStringLiteral("ACADVER"),   QStringLiteral("SNAPUNIT"),
        QStringLiteral("LIMMAX"),    QStringLiteral("INSBASE"),   QStringLiteral("EXTMAX"),
        QStringLiteral("VIEWCTR"),   QStringLiteral("VIEWDIR"),   QStringLiteral("UCSXDIR"),
        QStringLiteral("XEDIT"),     QStringLiteral("FILEDIA"),   QStringLiteral("NOSUCHVARIABLE")};
    const QString written = started.folders.path(QStringLiteral("getvar.txt"));
    const Result r = run(kPython, QStringList{kChecksScript, QStringLiteral("readers"), started.dest(), written} + names);
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    const QStringList read = linesOf(r, QStringLiteral("VAR"));
    REQUIRE(read.size() == names.size());
    for (const QString& line : read) {
        CAPTURE(line);
        CHECK(line.section(QLatin1Char(' '), 1, 1) == QStringLiteral("same"));
    }
    // The values themselves, for a few the drawing file decides.
    CHECK(read.contains(QStringLiteral("ORTHOMODE same 0 0")));
    CHECK(read.contains(QStringLiteral("DWGNAME same 'site.dxf' 'site.dxf'")));
    CHECK(read.contains(QStringLiteral("NOSUCHVARIABLE same None None")));
    // Switches, of the program and of the drawing, are booleans: getvar's 1
    // is VARIANT_TRUE (-1), its 0 VARIANT_FALSE.
    CHECK(read.contains(QStringLiteral("XEDIT same 1 1")));
    CHECK(read.contains(QStringLiteral("FILEDIA same 1 1")));
    const QStringList switches = linesOf(r, QStringLiteral("BOOL"));
    CHECK(switches.contains(QStringLiteral("XEDIT -1")));
    CHECK(switches.contains(QStringLiteral("FILEDIA -1")));
    CHECK(switches.contains(QStringLiteral("PICKFIRST -1")));
    CHECK(started.end() == 0);
}

TEST_CASE("bus: a program started for embedding ends when its client leaves, whatever the client did")
{
    const struct Row
    {
        const char* script;
        bool asks; // the user sees a changed drawing: the close asks first
    } rows[] = {{"add", false}, {"hide,draw", false}, {"draw", true}};
    for (const Row& row : rows) {
        CAPTURE(row.script);
        Folders folders;
        Store store(folders);
        REQUIRE(registerPerUser(folders, store) == 0);
        EnableCommandChannel(folders, QStringLiteral("a"));
        Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/Embedding")}, store.env());
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
        const Result r = run(kPython, {kChecksScript, QStringLiteral("embed"), instanceName(velmc.pid()),
                                       QString::fromLatin1(row.script)});
        INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
        REQUIRE(linesOf(r, QStringLiteral("READY")) == QStringList{QStringLiteral("0")});
        REQUIRE(r.out.contains(QStringLiteral("DONE")));
        if (!row.asks) {
            // The client's connection closed with its process: within 10 s
            // the program has gone through its shut-down.
            CHECK_MESSAGE(velmc.finish(10000) == 0, velmc.report());
            CHECK(InOrder(folders.phases(QStringLiteral("a")),
                          {QStringLiteral("Exit Application Initiation"), QStringLiteral("Exit Done")}));
        } else {
            // The main window's close runs and asks about the drawing.
            CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: _EXIT")), velmc.report());
            CHECK_FALSE(gone(velmc.pid()));
        }
    }
}
// What a client reaches from the application by member names: each
// preference tab's property changes the variable it keeps, the menu groups,
// the state object, the utility's URL test, the objects made by class name,
// and the plot object's file.
// The preferences' tabs as a client reaches them by name, each property
// judged by the variable the drawing answers; values from the properties'
// own rules (bits of DYNASNAP, TRACKPATH and SHORTCUTMENU, ranges of the
// variables), refusals with their reasons.
TEST_CASE("bus: the preferences' drafting, selection, system, user and profiles tabs change their variables and "
          "profiles as a client reads them back, and refuse with the reason")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    // Its command window's lines go to the transcript.
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {writeDrawing(folders)}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString notXml = folders.path(QStringLiteral("not.xml"));
    {
        QFile file(notXml);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("no settings file");
    }
    const Result r = run(kPython, {kChecksScript, QStringLiteral("tabs"), instanceName(velmc.pid()), notXml});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    // 0x23 with the magnet bit 0x04 on is 0x27, then the marker bit 0x01
    // off 0x26; bit 0x20 reads true; a put of 1 is no VARIANT_TRUE and
    // clears the tooltip bit 0x02 (0x24); polar tracking sets 0x02 of 1.
    CHECK(linesOf(r, QStringLiteral("BITS")) == QStringList{QStringLiteral("39 38 -1 36 3")});
    // Any value but 0 reads true; a put of true stores 1, of false 0.
    CHECK(linesOf(r, QStringLiteral("SWITCH")) ==
          QStringList{QStringLiteral("PICKADD 2 -1 1"), QStringLiteral("GRIPS 2 -1 0")});
    // Out of range: refused as E_FAIL (DISP_E_EXCEPTION with its code) and
    // the variable keeps its value.
    const QString refused = QStringLiteral("%1 %2").arg(int(0x80020009)).arg(int(0x80004005));
    CHECK(linesOf(r, QStringLiteral("RANGE")) ==
          QStringList{QStringLiteral("PickBoxSize 51 %1 3").arg(refused), QStringLiteral("PickBoxSize 0 0 0 0"),
                      QStringLiteral("GripColorSelected 0 %1 1").arg(refused),
                      QStringLiteral("GripColorSelected 256 %1 1").arg(refused),
                      QStringLiteral("GripColorSelected 255 0 0 255"),
                      QStringLiteral("DynaSnapApertureSize 51 %1 10").arg(refused),
                      QStringLiteral("KeyboardPriority 3 %1 2").arg(refused),
                      QStringLiteral("ADCInsertUnitsDefaultSource 25 %1 0").arg(refused),
                      QStringLiteral("ADCInsertUnitsDefaultSource 24 0 0 24")});
    // 16 becomes 11 (0x01, 0x02, 0x08) and the time bit is off; bit 0 of 2
    // clears the command bit of 4; the edit bit of 3 reads 1.
    CHECK(linesOf(r, QStringLiteral("SCM")) == QStringList{QStringLiteral("11 0 0 1")});
    // Two drawings open: refused, with the command line's text as the
    // reason; one: FILETABSTATE goes to 0 with SDI on and to 1 with it off.
    const QString sdi = QStringLiteral("The SDI variable cannot be reset unless there is only one drawing open.");
    CHECK(linesOf(r, QStringLiteral("SDI")) == QStringList{QStringLiteral("%1 %2 0").arg(refused, sdi)});
    CHECK(linesOf(r, QStringLiteral("SDI1")) == QStringList{QStringLiteral("0 -1 0")});
    CHECK(linesOf(r, QStringLiteral("SDI0")) == QStringList{QStringLiteral("0 0 1")});
    CHECK(WaitFor([&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(sdi); }));
    // Never written: true; a client cannot change the machine-wide setting.
    CHECK(linesOf(r, QStringLiteral("LSP")) ==
          QStringList{QStringLiteral("-1 %1 %2 -1").arg(int(0x80020009)).arg(int(0x80070005))});
    // The active profile is not deleted; copies come last; a name no
    // profile has changes nothing; a renamed active profile stays active;
    // a file that is no XML makes no profile.
    const QString first = QStringLiteral("<<unnamed profile>>");
    CHECK(linesOf(r, QStringLiteral("DELETE")) == QStringList{QString::number(int(0x80020009))});
    CHECK(linesOf(r, QStringLiteral("NOBODY")) ==
          QStringList{QStringLiteral("%1 %2 %3").arg(int(0x80020009)).arg(int(0x80070057)).arg(first)});
    CHECK(linesOf(r, QStringLiteral("RENAMED")) == QStringList{QStringLiteral("0 Renamed")});
    CHECK(linesOf(r, QStringLiteral("IMPORT")) == QStringList{QString::number(int(0x80020009))});
    CHECK(linesOf(r, QStringLiteral("NAMES")) ==
          QStringList{QStringLiteral("0 ") + first, QStringLiteral("0 ") + first,
                      QStringLiteral("0 %1|A|B").arg(first), QStringLiteral("0 A|B|Renamed")});
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("bus: a client reaches the preferences' tabs, the menu groups, the state object, IsURL, the layer state "
          "manager, the security parameters and PlotToFile, each with its effect")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    Velmc velmc(folders, QStringLiteral("a"), {}, store.env());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString plotted = folders.path(QStringLiteral("plotted.pdf"));
    const Result r = run(kPython, {kChecksScript, QStringLiteral("reach"), instanceName(velmc.pid()), plotted});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    // A tab's property written, then its variable read through the drawing.
    CHECK(linesOf(r, QStringLiteral("PREF")) == QStringList{QStringLiteral("Display.CursorSize 0 20"),
                                                            QStringLiteral("OpenSave.AutoSaveInterval 0 7"),
                                                            QStringLiteral("Drafting.DynaSnapApertureSize 0 12"),
                                                            QStringLiteral("Selection.PickBoxSize 0 9"),
                                                            QStringLiteral("User.KeyboardPriority 0 2")});
    const QString support = linesOf(r, QStringLiteral("FILES")).value(0);
    CHECK(support.startsWith(QStringLiteral("0 ")));
    CHECK(support.contains(QDir(folders.appData(QStringLiteral("a"))).filePath(QStringLiteral("Support"))));
    CHECK(linesOf(r, QStringLiteral("PROFILE")) == QStringList{QStringLiteral("0 <<unnamed profile>>")});
    // The shipped customization is one group, MAIN, with menus and toolbars.
    const QStringList menus = linesOf(r, QStringLiteral("MENUS")).value(0).split(QLatin1Char(' '));
    REQUIRE(menus.size() == 5);
    CHECK(menus.mid(0, 3) == QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("MAIN")});
    CHECK(menus.at(3).toInt() > 0);
    CHECK(menus.at(4).toInt() > 0);
    // A toolbar made there comes up docked at the top (status 0), not
    // floating over the others; Dock with no side floats it at its default
    // location.
    CHECK(linesOf(r, QStringLiteral("TOOLBAR")) == QStringList{QStringLiteral("0 0 0 0")});
    CHECK(linesOf(r, QStringLiteral("TOOLBARFLOAT")) == QStringList{QStringLiteral("0 0 4 200 200")});
    CHECK(linesOf(r, QStringLiteral("STATE")) == QStringList{QStringLiteral("0 True")});
    CHECK(linesOf(r, QStringLiteral("URL")) == QStringList{QStringLiteral("0 True 0 False")});
    // Each call makes a new object, also of a class made before.
    const QStringList made{QStringLiteral("ZOLT_AC_X.AcadLayerStateManager 0 True"),
                           QStringLiteral("ZOLT_AC_X.AcadSecurityParams 0 True")};
    CHECK(linesOf(r, QStringLiteral("MADE")) == made + made);
    CHECK(linesOf(r, QStringLiteral("DISTINCT")) == QStringList{QStringLiteral("4")});
    CHECK(linesOf(r, QStringLiteral("PLOT")) == QStringList{QStringLiteral("0 True")});
    QFile pdf(plotted);
    REQUIRE(pdf.open(QIODevice::ReadOnly));
    CHECK(pdf.read(5) == "%PDF-");
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

// A rename that changes only the letter case moves the profile to the folder
// of its new name: file names tell cases apart, so nothing of the profile
// may stay behind in the old folder, and its variables go with it.
TEST_CASE("bus: renaming a profile to its name in other letter case keeps its variables and leaves no old folder, "
          "active or not, also after a restart; a name whose folder another profile uses is refused")
{
    Folders folders;
    Store store(folders);
    REQUIRE(registerPerUser(folders, store) == 0);
    const QDir profiles(QDir(folders.appData(QStringLiteral("a"))).filePath(QStringLiteral("Profiles")));
    {
        Velmc velmc(folders, QStringLiteral("a"), {}, store.env());
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
        const Result r = run(kPython, {kChecksScript, QStringLiteral("profiles"), instanceName(velmc.pid())});
        INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
        REQUIRE(r.status == 0);
        CHECK(linesOf(r, QStringLiteral("RENAME")) == QStringList{QStringLiteral("0 0")});
        CHECK(linesOf(r, QStringLiteral("ACTIVE")) ==
              QStringList{QStringLiteral("A1"), QStringLiteral("a1"), QStringLiteral("q1")});
        CHECK(linesOf(r, QStringLiteral("PICKBOX")) == QStringList{QStringLiteral("9")});
        // A name whose folder another profile uses is refused as invalid
        // input (5), and that profile keeps its files.
        const QString refused = QString::number(int(0x80020009));
        CHECK(linesOf(r, QStringLiteral("FOLDER")) ==
              QStringList{QStringLiteral("0 %1 Copy of the profile \"%2\" failed (5) | %1 Renaming of the profile "
                                         "\"a/b\" failed (5)")
                              .arg(refused, QStringLiteral("<<unnamed profile>>"))});
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
    }
    const QStringList left = profiles.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    INFO(left.join(QLatin1Char(',')).toStdString());
    CHECK(left.contains(QStringLiteral("q1")));
    CHECK(left.contains(QStringLiteral("a1")));
    CHECK_FALSE(left.contains(QStringLiteral("Q1")));
    CHECK_FALSE(left.contains(QStringLiteral("A1")));
    CHECK(QFileInfo(profiles.filePath(QStringLiteral("a_b/profile.xml"))).isFile());
    CHECK_FALSE(left.contains(QStringLiteral("A_B")));
    for (const QString& name : {QStringLiteral("q1"), QStringLiteral("a1")}) {
        QFile file(profiles.filePath(name + QStringLiteral("/profile.xml")));
        REQUIRE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        CHECK(xml.contains("<group name=\"variables\">"));
        const QByteArray pickbox = name == QLatin1String("q1") ? "name=\"pickbox\" value=\"9\"" : "name=\"pickbox\" value=\"3\"";
        CHECK(xml.contains(pickbox));
    }

    // The next start finds q1 with what it held (its log starts afresh, so
    // that the readiness waited for is its own).
    const QString log = QDir(folders.appData(QStringLiteral("a"))).filePath(QStringLiteral("logs/vc_system_logfile.log"));
    QFile::remove(log + QStringLiteral(".first"));
    REQUIRE(QFile::rename(log, log + QStringLiteral(".first")));
    Velmc again(folders, QStringLiteral("a"), {}, store.env());
    REQUIRE(again.started());
    REQUIRE_MESSAGE(again.waitForLog(kReady), again.report());
    const Result r = run(kPython, {kChecksScript, QStringLiteral("profile"), instanceName(again.pid())});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    CHECK(linesOf(r, QStringLiteral("ACTIVE")) == QStringList{QStringLiteral("q1")});
    CHECK(linesOf(r, QStringLiteral("PICKBOX")) == QStringList{QStringLiteral("9")});
    again.signal(SIGTERM);
    CHECK(again.finish() == 0);
}

// The COM API debug log of the running program: with bit 0x40 of DEBUGMODE
// clear a client's calls leave no log; typed on, each call leaves its line
// in the user's private temporary folder, after the line of the log's date.
TEST_CASE("bus: with DEBUGMODE 64 typed, each call of a client is a line of VELM_COM_API.log in the private "
          "temporary folder; with DEBUGMODE 0 there is no log")
{
    Folders folders;
    Store store(folders);
    EnableCommandChannel(folders, QStringLiteral("a"));
    writeDrawing(folders);
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("site.dxf")}, store.env(), folders.path());
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(kReady), velmc.report());
    const QString exported = folders.path(QStringLiteral("exported.dxf"));
    auto logs = [&folders] {
        QStringList found;
        QDirIterator it(folders.path(QStringLiteral("a/tmp")), {QStringLiteral("VELM_COM_API*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };
    // DEBUGMODE 0: the calls leave no log.
    Result r = run(kPython, {kChecksScript, QStringLiteral("values"), instanceName(velmc.pid()), exported});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    CHECK(logs().isEmpty());

    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("DEBUGMODE;64;")));
    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRMARK1")));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("command KRMARK1")), velmc.report());
    r = run(kPython, {kChecksScript, QStringLiteral("values"), instanceName(velmc.pid()), exported});
    REQUIRE(r.status == 0);
    const QStringList found = logs();
    REQUIRE(found.size() == 1);
    // In the private temporary folder, not beside other users' files.
    const QFileInfo log(found.first());
    CHECK(log.fileName() == QStringLiteral("VELM_COM_API.log"));
    CHECK(log.dir().dirName().endsWith(QStringLiteral("-user-%1").arg(::geteuid())));
    QFile file(found.first());
    REQUIRE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    INFO(lines.join(QLatin1Char('\n')).toStdString());
    REQUIRE(lines.size() > 3);
    CHECK(QDateTime::fromString(lines.first(), Qt::TextDate).isValid());
    // Every call is a line of its method and the source file it is in.
    const QRegularExpression entry(QStringLiteral("^\tAPI Name: (\\w+)\t\t\tMore Info: .+\\.cpp$"));
    QStringList methods;
    for (const QString& line : lines.mid(1)) {
        const QRegularExpressionMatch m = entry.match(line);
        CHECK_MESSAGE(m.hasMatch(), line.toStdString());
        methods << m.captured(1);
    }
    for (const char* method : {"get_ActiveDocument", "get_FullName", "GetVariable", "SetVariable", "Export"})
        CHECK_MESSAGE(methods.contains(QLatin1String(method)), method);
    // The kit's error for a name that is no variable is GetVariable's
    // exception record, beside the reason the client gets.
    r = run(kPython, {kChecksScript, QStringLiteral("why"), instanceName(velmc.pid()), folders.path(QStringLiteral("why.dxf"))});
    REQUIRE(r.status == 0);
    QFile exceptions(log.dir().filePath(QStringLiteral("VELM_COM_API_EXCEPTION.log")));
    REQUIRE(exceptions.open(QIODevice::ReadOnly));
    CHECK(QString::fromLocal8Bit(exceptions.readAll())
              .contains(QStringLiteral("\tAPI Name: GetVariable\t\t\tMore Info: Error Desc: ")));
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}
TEST_CASE("bus: SysVarChanged carries a switch of the drawing as VT_BOOL and a number as VT_I2; SetVariable "
          "refuses a value outside the variable's range and keeps the value")
{
    RegisteredVelmc started;
    const Result r = run(kPython, {kChecksScript, QStringLiteral("switches"), started.dest()});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    // XEDIT is a switch of the drawing (group code 290 in its header):
    // VARIANT_FALSE (0) and VARIANT_TRUE (-1), type code 11.
    const QStringList heard = linesOf(r, QStringLiteral("SYSVAR"));
    const QStringList switched = heard.filter(QRegularExpression(QStringLiteral("^XEDIT ")));
    CHECK(switched == QStringList({QStringLiteral("XEDIT 11 0"), QStringLiteral("XEDIT 11 -1")}));
    // FILEDIA, a switch of the program, the same.
    CHECK(heard.filter(QRegularExpression(QStringLiteral("^FILEDIA "))) ==
          QStringList({QStringLiteral("FILEDIA 11 0"), QStringLiteral("FILEDIA 11 -1")}));
    CHECK(heard.contains(QStringLiteral("USERI1 2 7")));
    // 3DMSENSITIVITY takes 0 to 100: 101 and -1 are refused (E_FAIL in
    // the exception information) and the value stays; 100 is taken.
    const QStringList rows = linesOf(r, QStringLiteral("RANGE"));
    REQUIRE(rows.size() == 3);
    const QString refused = QStringLiteral(" %1 %2 ").arg(int(0x80020009)).arg(int(0x80004005));
    const QString before = rows[0].section(QLatin1Char(' '), -1);
    CHECK(rows[0] == QStringLiteral("3dmsensitivity 101") + refused + before);
    CHECK(rows[1] == QStringLiteral("3DMSENSITIVITY -1") + refused + before);
    CHECK(before != QStringLiteral("100"));
    CHECK(rows[2] == QStringLiteral("3DMSENSITIVITY 100 0 0 100"));
    CHECK(heard.contains(QStringLiteral("3DMSENSITIVITY 2 100")));
    CHECK(started.end() == 0);
}

TEST_CASE("bus: GetRemoteFile stores 2xx bodies in files of their own in a private folder, asks the server again "
          "when told to ignore the cache, and refuses other replies")
{
    RegisteredVelmc started;
    const QString log = started.folders.path(QStringLiteral("served.txt"));
    const Result r = run(kPython, {kChecksScript, QStringLiteral("remote"), started.dest(), log});
    INFO((r.out + QLatin1Char('\n') + r.err).toStdString());
    REQUIRE(r.status == 0);
    // The server's replies may be kept an hour: only a call that ignores the
    // cache gets the second body, from the server.
    CHECK(linesOf(r, QStringLiteral("FIRST")) == QStringList{QStringLiteral("0 same b.dwg 000 body_1_of_/d/b.dwg?x=1")});
    CHECK(linesOf(r, QStringLiteral("AGAIN")) == QStringList{QStringLiteral("0 same b.dwg 000 body_1_of_/d/b.dwg?x=1")});
    CHECK(linesOf(r, QStringLiteral("FRESH")) == QStringList{QStringLiteral("0 other b.dwg 000 body_2_of_/d/b.dwg?x=1")});
    CHECK(linesOf(r, QStringLiteral("OTHER")) == QStringList{QStringLiteral("0 other b.dwg 000 body_1_of_/e/b.dwg")});
    CHECK(linesOf(r, QStringLiteral("KEPT")) == QStringList{QStringLiteral("body_1_of_/d/b.dwg?x=1")});
    const QString refused = QString::number(int(0x80020009));
    CHECK(linesOf(r, QStringLiteral("REFUSED")) ==
          QStringList({QStringLiteral("/d/ %1 none").arg(refused), QStringLiteral("/missing/b.dwg %1 none").arg(refused),
                       QStringLiteral("/r/b.dwg %1 none").arg(refused)}));
    QFile served(log);
    REQUIRE(served.open(QIODevice::ReadOnly));
    // One request for the two calls that may use the copy, one for the call
    // that may not.
    CHECK(QString::fromUtf8(served.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) ==
          QStringList({QStringLiteral("/d/b.dwg?x=1"), QStringLiteral("/d/b.dwg?x=1"), QStringLiteral("/e/b.dwg"),
                       QStringLiteral("/d/"), QStringLiteral("/missing/b.dwg"), QStringLiteral("/r/b.dwg")}));
    CHECK(started.end() == 0);
}
} // namespace automation_bus_process_tests
