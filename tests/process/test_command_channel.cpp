// A running velmc takes a command through its command channel and runs it
// through the input pump and the command parser like typed input.
#include "KrWinIpc.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <doctest/doctest.h>

namespace {
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Restores the runtime folder of this process when the test ends.
struct RuntimeFolder
{
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    explicit RuntimeFolder(const QString& path) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path)); }
    ~RuntimeFolder()
    {
        if (had)
            qputenv("XDG_RUNTIME_DIR", previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
};

bool sendCommand(const QString& text, quint64 tag = 1)
{
    const KrWin::WindowRef window = KrWin::FindWindowW(QStringLiteral("CAD Application_CKrSingleApplicationWindow"));
    if (window.isNull())
        return false;
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return KrWin::SendCopyDataTimeout(window, tag, bytes, 5000);
}
} // namespace

TEST_CASE("an enabled command channel runs a command sent by the same user")
{
    QTemporaryDir dir;
    const QString appData = dir.filePath(QStringLiteral("appdata"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(appData);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile settings(appData + QStringLiteral("/debug_settings.ini"));
        REQUIRE(settings.open(QIODevice::WriteOnly));
        settings.write("commandchannel=1\n");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KR_HOLVANE_APPDATA_DIR"), appData);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    // The watchdog ends the run after a few seconds.
    env.insert(QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"), QStringLiteral("0.15"));
    env.remove(QStringLiteral("NardekArgs"));
    QProcess velmc;
    velmc.setProcessEnvironment(env);
    velmc.setProcessChannelMode(QProcess::MergedChannels);
    velmc.start(QStringLiteral(VELMC_PATH), {QStringLiteral("/atfbomb")});
    REQUIRE(velmc.waitForStarted(30000));

    const QString systemLog = appData + QStringLiteral("/logs/vc_system_logfile.log");
    QElapsedTimer clock;
    clock.start();
    while (!readAll(systemLog).contains(QStringLiteral("| Execute Application")) && clock.elapsed() < 30000)
        QThread::msleep(50);

    RuntimeFolder folder(runtime);
    CHECK(sendCommand(QStringLiteral("FOO")));
    CHECK(sendCommand(QStringLiteral("BAR"), 0xBAD0BAD0u)); // a hand-over text, never a command

    REQUIRE(velmc.waitForFinished(60000));
    INFO(QString::fromUtf8(velmc.readAll()).toStdString());
    CHECK(velmc.exitCode() == 124);

    const QString log = readAll(systemLog);
    CHECK(log.contains(QStringLiteral("Command channel: FOO")));
    CHECK_FALSE(log.contains(QStringLiteral("Command channel: BAR")));
    QDirIterator it(appData + QStringLiteral("/crashes"), {QStringLiteral("history.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    REQUIRE(it.hasNext());
    const QString history = readAll(it.next());
    CHECK(history.contains(QStringLiteral("Unrecognized command FOO")));
    CHECK_FALSE(history.contains(QStringLiteral("BAR")));
}
