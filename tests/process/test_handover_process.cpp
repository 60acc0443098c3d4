// A second start of velmc hands its command line to the running instance.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <doctest/doctest.h>

namespace {
// Private folders per process (user data, temporary files) under one test
// folder, and one runtime folder shared by the processes of the test only.
struct Folders
{
    QTemporaryDir dir;
    QString runtime = dir.filePath(QStringLiteral("runtime"));
    Folders()
    {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment(const QString& name, const QString& ratio = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("KR_HOLVANE_APPDATA_DIR"), dir.filePath(name + QStringLiteral("/appdata")));
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(name + QStringLiteral("/tmp")));
        env.remove(QStringLiteral("NardekArgs"));
        if (!ratio.isEmpty())
            env.insert(QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"), ratio);
        QDir().mkpath(dir.filePath(name + QStringLiteral("/tmp")));
        return env;
    }
    QString log(const QString& name) const
    {
        QFile file(dir.filePath(name + QStringLiteral("/appdata/logs/vc_system_logfile.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits until the process's system log holds the text.
    bool waitForLog(const QString& name, const QString& text, int timeoutMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (log(name).contains(text))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
};

void start(QProcess& process, const QProcessEnvironment& env, const QStringList& args, const QString& folder)
{
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VELMC_PATH), args);
    REQUIRE(process.waitForStarted(30000));
}

int finish(QProcess& process, int timeoutMs)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace

TEST_CASE("a second start hands its drawing to the running instance, and a killed instance blocks no start")
{
    Folders folders;
    // Both processes name the drawing relative to the same folder, where it
    // exists (the running instance reports that it cannot read it).
    const QString work = folders.dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QFile(work + QStringLiteral("/b.dwg")).open(QIODevice::WriteOnly);
    QProcess first;
    // The watchdog ends the first instance should the test lose it.
    start(first, folders.environment(QStringLiteral("first"), QStringLiteral("2")), {QStringLiteral("/atfbomb")}, work);
    REQUIRE_MESSAGE(folders.waitForLog(QStringLiteral("first"), QStringLiteral("Execute Application"), 60000),
                    folders.log(QStringLiteral("first")).toStdString());

    QProcess second;
    start(second, folders.environment(QStringLiteral("second")), {QStringLiteral("b.dwg")}, work);
    const int secondExit = finish(second, 60000);
    const QString secondLog = folders.log(QStringLiteral("second"));
    INFO(secondLog.toStdString());
    CHECK(secondExit == 0);
    CHECK(secondLog.contains(QStringLiteral("HDPI Scaling enabled")));
    CHECK_FALSE(secondLog.contains(QStringLiteral("Application Initialize")));
    // The running instance takes the drawing (which no reader can open yet).
    CHECK(folders.waitForLog(QStringLiteral("first"), QStringLiteral("Cannot open drawing b.dwg."), 30000));

    // Killed, the first instance leaves its lock files and socket behind.
    first.kill();
    first.waitForFinished();
    QProcess third;
    start(third, folders.environment(QStringLiteral("third"), QStringLiteral("0.02")), {QStringLiteral("/atfbomb"), QStringLiteral("c.dwg")}, work);
    const int thirdExit = finish(third, 120000);
    const QString thirdLog = folders.log(QStringLiteral("third"));
    INFO(thirdLog.toStdString());
    CHECK(thirdExit == 124); // ended by its watchdog: it ran as the instance
    CHECK(thirdLog.contains(QStringLiteral("Application Initialize")));
    CHECK(thirdLog.contains(QStringLiteral("Cannot find drawing c.dwg.")));
}
