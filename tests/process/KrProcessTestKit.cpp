/*
 * Runs velmc as a child process in folders belonging to one test, and observes it from outside
 * through its logs, session files and output. Folders supplies the environment and the paths,
 * Velmc starts the process and polls those files, and SendCommand passes text to the running
 * instance through a window message. CommandSession joins the three: it waits for start-up, sends
 * text followed by a numbered mark, and reads the transcript once the mark has appeared. The
 * command channel has to be enabled in the settings file before the process starts. The remaining
 * helpers run Python scripts and judge them by their exit code.
 */
#include "KrProcessTestKit.h"
#include <doctest/doctest.h>
#include "KrWinIpc.h"
#include <QRegularExpression>
#include <QFileInfo>
#include <QDirIterator>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <sys/types.h>

namespace KrProcessTest {
// A file that can't be opened gives a null string, so the polling callers can ask for files that
// velmc hasn't written yet.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Searches at any depth below Profiles and takes the first match; empty when no profile has been
// written.
QString ProfileFile(const Folders& folders, const QString& name)
{
    QDirIterator it(folders.appData(name) + QStringLiteral("/Profiles"), {QStringLiteral("profile.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

namespace {
// Polls check until it holds, the process ended or the limit passed.
bool waitUntil(const QProcess& process, int limitMs, const std::function<bool()>& check)
{
    WaitFor([&] { return check() || process.state() == QProcess::NotRunning; }, limitMs);
    // Asked once more because the wait may also stop at the process's end or the limit; only the
    // check itself decides the result.
    return check();
}
} // namespace

bool WaitFor(const std::function<bool()>& check, int limitMs, int intervalMs)
{
    // The check runs at least once, whatever the limit, and once more after the limit has passed,
    // so a condition that came true during the last sleep still counts.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (check())
            return true;
        if (clock.elapsed() > limitMs)
            return check();
        QThread::msleep(static_cast<unsigned long>(intervalMs));
    }
}

Folders::Folders()
{
    QDir().mkpath(runtime());
    // A runtime folder under the XDG rules has to be accessible to its owner only (mode 0700).
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment Folders::environment(const QString& name, const QMap<QString, QString>& extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KR_HOLVANE_APPDATA_DIR"), appData(name));
    env.insert(QStringLiteral("TMPDIR"), path(name + QStringLiteral("/tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // These would otherwise be inherited from the shell that runs the tests and change how velmc
    // behaves.
    env.remove(QStringLiteral("NardekArgs"));
    env.remove(QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"));
    // Inserted last, so a test's own value wins over the defaults above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        env.insert(it.key(), it.value());
    QDir().mkpath(path(name + QStringLiteral("/tmp")));
    QDir().mkpath(appData(name));
    return env;
}

QString Folders::log(const QString& name) const
{
    return ReadText(appData(name) + QStringLiteral("/logs/vc_system_logfile.log"));
}

QString Velmc::log() const
{
    return ReadText(m_appData + QStringLiteral("/logs/vc_system_logfile.log"));
}

QStringList Folders::phases(const QString& name) const
{
    // Takes log lines whose fifth field is "main" and joins the rest again, so a message
    // containing the separator survives: "a|b|c|d|main|x|y" yields "x|y".
    QStringList phases;
    for (const QString& line : log(name).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() >= 6 && fields.at(4).trimmed() == QLatin1String("main"))
            phases << fields.mid(5).join(QLatin1Char('|')).trimmed();
    }
    return phases;
}

QString Folders::sessionFolder(const QString& name) const
{
    QDirIterator it(appData(name) + QStringLiteral("/crashes"), {QStringLiteral("session_*")},
                    QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QString Folders::sessionFile(const QString& name, const QString& fileName) const
{
    const QString folder = sessionFolder(name);
    // Without a session folder the path would start at the root, hence the early empty result.
    return folder.isEmpty() ? QString() : ReadText(folder + QLatin1Char('/') + fileName);
}

Velmc::Velmc(const Folders& folders, const QString& name, const QStringList& args,
             const QMap<QString, QString>& extraEnv, const QString& workingFolder)
    : m_folders(folders), m_name(name)
{
    const QProcessEnvironment env = folders.environment(name, extraEnv);
    // Read back from the environment, since extraEnv may have replaced the default folder; log()
    // then follows the folder the process was really given.
    m_appData = env.value(QStringLiteral("KR_HOLVANE_APPDATA_DIR"));
    m_process.setProcessEnvironment(env);
    // Standard error joins standard output, so one read in finish() or report() gets both in
    // order.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        m_process.setWorkingDirectory(workingFolder);
    m_process.start(QStringLiteral(VELMC_PATH), args);
    m_started = m_process.waitForStarted(kLimitMs);
}

Velmc::~Velmc()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The process must not outlive the object; waiting after the kill also reaps it.
        m_process.kill();
        m_process.waitForFinished(kLimitMs);
    }
}

bool Velmc::waitForLog(const QString& text, int limitMs) const
{
    return waitUntil(m_process, limitMs, [&] { return log().contains(text); });
}

bool Velmc::waitForSessionFile(const QString& fileName, const QString& text, int limitMs) const
{
    return waitUntil(m_process, limitMs, [&] { return m_folders.sessionFile(m_name, fileName).contains(text); });
}

void Velmc::signal(int sig) const
{
    // processId() is 0 once the process has ended, and kill() with 0 would signal the test's whole
    // process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), sig);
}

int Velmc::finish(int limitMs)
{
    const bool ended = m_process.waitForFinished(limitMs);
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished(kLimitMs);
    }
    // Collected after the end and appended to m_output, so report() can still show it once the
    // process's buffer is empty.
    m_output += QString::fromLocal8Bit(m_process.readAll());
    m_crashed = !ended || m_process.exitStatus() != QProcess::NormalExit;
    return m_crashed ? -1 : m_process.exitCode();
}

std::string Velmc::report() const
{
    QString text = QStringLiteral("velmc \"%1\"").arg(m_name);
    if (m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit)
        text += QStringLiteral(" ended by a signal");
    // peek() leaves the output in the buffer for finish(); at most 1 MiB (1 << 20) of it is shown.
    text += QStringLiteral("\n--- output:\n") + m_output + QString::fromLocal8Bit(m_process.peek(1 << 20)) +
            QStringLiteral("\n--- system log:\n") + log();
    // What the command window showed, when the process keeps a transcript.
    const QString transcript = m_folders.sessionFile(m_name, kTranscriptFile);
    if (!transcript.isEmpty())
        text += QStringLiteral("\n--- command window:\n") + transcript;
    return text.toStdString();
}

bool InOrder(const QStringList& phases, const QStringList& expected)
{
    // Counts how many expected phases were met so far; others may lie between them. Expecting A, C
    // in A, B, C reaches 2 and holds, while C, A stops at 1 and fails. An empty expectation holds.
    int at = 0;
    for (const QString& p : phases)
        if (at < expected.size() && p == expected.at(at))
            ++at;
    return at == expected.size();
}

void EnableCommandChannel(const Folders& folders, const QString& name)
{
    // The folder may not exist yet, as this runs before environment() creates it. Opening for
    // writing replaces earlier settings.
    QDir().mkpath(folders.appData(name));
    QFile settings(folders.appData(name) + QStringLiteral("/debug_settings.ini"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("commandchannel=1\ncommandtranscript=1\n");
}

bool SendCopyData(const Folders& folders, const QString& name, const QByteArray& bytes, quint64 tag, int timeoutMs,
                  const QString& instanceDisplay)
{
    // The instance is found in the runtime folder the test's processes share.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    // Keeps an unset variable apart from an empty one, so that the test process's own environment
    // is restored exactly below.
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.runtime()));
    // Its window's title names the key, the display (none offscreen; the X
    // display of this process's own on the X server, where velmc runs beside
    // it) and the user data folder.
    QString display = QStringLiteral("none");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        display = QString::fromLocal8Bit(qgetenv("DISPLAY")).trimmed();
        // Drops the screen number, but only a dot after the colon counts, since a host name may
        // contain dots. "unix:1.0" becomes "unix:1", then ":1", and finally "x11::1".
        const int colon = display.lastIndexOf(QLatin1Char(':'));
        const int dot = display.lastIndexOf(QLatin1Char('.'));
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        if (display.startsWith(QLatin1String("unix:")))
            display.remove(0, 4);
        display.prepend(QStringLiteral("x11:"));
    }
    // Used as it stands, so the caller has to include the "x11:" prefix for an X display.
    if (!instanceDisplay.isEmpty())
        display = instanceDisplay;
    // The title must match in full. canonicalFilePath() resolves links and is empty for a missing
    // folder, so the data folder has to exist by now.
    const KrWin::WindowRef window =
        KrWin::FindWindowW(QStringLiteral("CAD Application_CKrSingleApplicationWindow\n%1\n").arg(display) +
                           QFileInfo(folders.appData(name)).canonicalFilePath());
    const bool sent = !window.isNull() && KrWin::SendCopyDataTimeout(window, tag, bytes, timeoutMs);
    if (had)
        qputenv("XDG_RUNTIME_DIR", previous);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    return sent;
}

bool SendCommand(const Folders& folders, const QString& name, const QString& text, quint64 tag, int timeoutMs,
                 const QString& instanceDisplay)
{
    QByteArray bytes = text.toUtf8();
    // The terminating zero is part of the data sent and counts in its length: "A;" goes out as 3
    // bytes.
    bytes.append('\0');
    return SendCopyData(folders, name, bytes, tag, timeoutMs, instanceDisplay);
}

// Returns the script's exit code, or -1 when there is no interpreter, it doesn't start, it runs
// past the limit or it ends by a signal. The output is left untouched on the first three.
int RunEzdxf(const QString& script, const QStringList& arguments, QString* output)
{
    const QString python = QStringLiteral(KR_EZDXF_PYTHON);
    if (python.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, QStringList{script} + arguments);
    if (!process.waitForStarted(kLimitMs) || !process.waitForFinished(kLimitMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool NoPdfRenderer()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

bool PictureMatches(const QString& picture, const QString& reference, const QStringList& options, QString* report)
{
    // Only exit code 0 is a match, so a script that couldn't run (-1) also gives false.
    return RunEzdxf(QStringLiteral(KR_COMPARE_PICTURES_SCRIPT),
                    QStringList{QStringLiteral("--match"), picture, reference} + options, report) == 0;
}

CommandSession::CommandSession() : CommandSession(ownFolders, {}, {}, true) {}

CommandSession::CommandSession(const Folders& in, const QStringList& args, const QMap<QString, QString>& env,
                               bool enable)
    : folders(in)
{
    if (enable)
        EnableCommandChannel(folders, QStringLiteral("a"));
    // Comes after the settings are written, and in the body, when the session's own folders have
    // been constructed.
    velmc = std::make_unique<Velmc>(folders, QStringLiteral("a"), args, env);
    REQUIRE(velmc->started());
    // The line break in the text makes sure the log line is complete before anything is sent.
    REQUIRE_MESSAGE(velmc->waitForLog(QStringLiteral("| Execute Application\n")), velmc->report());
    // Questions and file names on the command line.
    send(QStringLiteral("FILEDIA;0;"));
}

void CommandSession::send(const QString& text)
{
    CHECK_MESSAGE(SendCommand(folders, QStringLiteral("a"), text), text.toStdString());
}

void CommandSession::run(const QString& text)
{
    send(text);
    settle();
}

void CommandSession::settle()
{
    // A new number each time, so a mark left in the transcript by an earlier call can't end this
    // wait.
    const QString mark = QStringLiteral("KRMARK%1").arg(++marks);
    send(mark);
    REQUIRE_MESSAGE(velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("command ") + mark), velmc->report());
}

QString CommandSession::lastHistory() const
{
    const QString all = history();
    // The newest mark closes the last run, so its text starts at the one before. After two runs
    // marks is 2 and the result begins at "command KRMARK1"; after one run there is no earlier
    // mark and the whole transcript is returned.
    const int at = all.lastIndexOf(QStringLiteral("command KRMARK%1").arg(marks - 1));
    return marks > 1 && at >= 0 ? all.mid(at) : all;
}

QString CommandSession::value(const QString& name)
{
    run(name + QStringLiteral(";x;"));
    // The name goes into the pattern unescaped, so it must be a plain variable name. For "Enter
    // new value for FILEDIA <0>: " the capture is "0".
    const QRegularExpression shown(QStringLiteral("Enter new value for %1 <([^>]*)>: ").arg(name));
    QRegularExpressionMatchIterator it = shown.globalMatch(lastHistory());
    QString last;
    // When the prompt was shown more than once, the latest value wins; without a prompt the result
    // is null.
    while (it.hasNext())
        last = it.next().captured(1);
    return last;
}

QString CommandSession::openDrawing()
{
    run(QStringLiteral("DWGNAME"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("DWGNAME = \"([^\"]*)\"")).match(lastHistory());
    // Null when the transcript shows no such line, which differs from a name shown as empty
    // quotes.
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace KrProcessTest
