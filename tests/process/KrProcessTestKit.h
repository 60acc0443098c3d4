#pragma once
// velmc started as a separate process by a test: private folders, waits on
// what the program writes (never on time alone), and an end by a signal it
// handles.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace KrProcessTest {

// The longest a test waits for velmc to reach a state or to end. A slow
// machine gets there long before; the test then fails with what velmc wrote.
constexpr int kLimitMs = 60000;

// Polls check (every intervalMs) until it holds or the limit passes;
// whether it held. For a state outside velmc's log and session files (a
// window that shows or takes the keyboard, a file written, a picture on
// the screen): the caller fails with what never happened.
bool WaitFor(const std::function<bool()>& check, int limitMs = kLimitMs, int intervalMs = 20);

// The folders of one test below the runner's temporary folder: per process
// name its user data ("<name>/appdata") and temporary files ("<name>/tmp"),
// and one runtime folder (mode 0700) that the test's processes share, so
// that they find each other and nobody else.
class Folders
{
public:
    Folders();
    QString path(const QString& relative = QString()) const { return m_dir.filePath(relative); }
    QString runtime() const { return path(QStringLiteral("run")); }
    QString appData(const QString& name) const { return path(name + QStringLiteral("/appdata")); }
    // The environment of the process called name (made and cleaned of what
    // would reach beyond the test's folders).
    QProcessEnvironment environment(const QString& name, const QMap<QString, QString>& extra = {}) const;
    // The system log of the process called name, as it is now.
    QString log(const QString& name) const;
    // The records of the system log written by main: the phases.
    QStringList phases(const QString& name) const;
    // The text of the named file of the process's session folder (found
    // wherever the session is, running or ended; empty when none).
    QString sessionFile(const QString& name, const QString& fileName) const;
    // The session folder of the process, once there is one.
    QString sessionFolder(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// A velmc process. The destructor kills one that still runs.
class Velmc
{
public:
    Velmc(const Folders& folders, const QString& name, const QStringList& args,
          const QMap<QString, QString>& extraEnv = {}, const QString& workingFolder = QString());
    ~Velmc();
    Velmc(const Velmc&) = delete;
    Velmc& operator=(const Velmc&) = delete;

    bool started() const { return m_started; }
    qint64 pid() const { return m_process.processId(); }
    // Waits until the system log holds text (false after the limit, or
    // when the process ended without writing it).
    bool waitForLog(const QString& text, int limitMs = kLimitMs) const;
    // Waits until the named session file holds text.
    bool waitForSessionFile(const QString& fileName, const QString& text, int limitMs = kLimitMs) const;
    // Sends a signal to the process.
    void signal(int sig) const;
    // Waits for the end: the exit status, or -1 after a crash or the limit
    // (the process is killed then).
    int finish(int limitMs = kLimitMs);
    bool crashed() const { return m_crashed; }
    QString output() const { return m_output; }
    // The system log of its user data folder (its own, or the one its
    // environment names).
    QString log() const;
    // What went wrong, for a failure message: the output and the log.
    std::string report() const;

private:
    const Folders& m_folders;
    QString m_name;
    QString m_appData;
    mutable QProcess m_process;
    bool m_started = false;
    bool m_crashed = false;
    QString m_output;
};

// The file's text (UTF-8; empty when it cannot be read).
QString ReadText(const QString& path);
// The profile file of the one profile that the starts of the process called
// name made (empty when there is none).
QString ProfileFile(const Folders& folders, const QString& name = QStringLiteral("a"));

// Whether expected appears in phases in this order (other records between).
bool InOrder(const QStringList& phases, const QStringList& expected);

// The command channel of the process called name: enabled by its debug
// settings before it starts, together with the transcript of its command
// window (kTranscriptFile in its session folder: every line the window
// shows, as plain text); a text sent to the running instance (false when
// its window was not found or the text not taken). The sender waits until
// the text has been handled (at most timeoutMs, generous for a busy
// machine). The tag tells a hand-over text (a drawing's
// name) from a command.
void EnableCommandChannel(const Folders& folders, const QString& name);
inline const QString kTranscriptFile = QStringLiteral("transcript.txt");
// `display` names the display of the instance as its system log does
// ("x11::99"); empty: this process's own (none offscreen).
bool SendCommand(const Folders& folders, const QString& name, const QString& text, quint64 tag = 1,
                 int timeoutMs = 30000, const QString& display = QString());
// The bytes as they are (cbData is their count: a text and its zero, or
// anything else), as any program of the user may send them.
bool SendCopyData(const Folders& folders, const QString& name, const QByteArray& bytes, quint64 tag = 1,
                  int timeoutMs = 30000, const QString& display = QString());

// A velmc with its command channel, at its command prompt, with FILEDIA 0
// (questions and file names on the command line): texts sent run like
// typed input (each ";" ends an answer), and the history tells what came
// of them.
struct CommandSession
{
    Folders ownFolders;
    const Folders& folders;
    std::unique_ptr<Velmc> velmc;
    int marks = 0;

    CommandSession();
    // A velmc in the given folders (whose command channel is enabled
    // unless `enable`) with start-up arguments and environment.
    CommandSession(const Folders& in, const QStringList& args, const QMap<QString, QString>& env, bool enable = false);
    void send(const QString& text);
    // Sends the text, then waits until everything sent has run.
    void run(const QString& text);
    void settle();
    QString history() const { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); }
    // The history after the last mark.
    QString lastHistory() const;
    // The value shown for a variable: its prompt, answered with a value it
    // refuses (so that nothing changes).
    QString value(const QString& name);
    QString openDrawing();
};

// Runs python3 with ezdxf (the one the build found; empty when it has
// none) on the script with the arguments; its exit status, or -1 when it did
// not run. What it wrote is in output.
int RunEzdxf(const QString& script, const QStringList& arguments, QString* output = nullptr);

// Whether pdftoppm (poppler-utils), which renders plotted and exported PDF
// files for their comparison, is missing.
bool NoPdfRenderer();
// An output of the program (a plot, an exported picture: PDF, PNG, BMP,
// JPEG or SVG) beside a picture of the same drawing (the drawing view's
// own, a PNG; or ezdxf's of a DXF drawing's model space), by the drawing
// tests' comparison (tests/gs/compare_pictures.py --match, whose options
// are passed on: "--coloured", "--colour R,G,B", "--page N"): both cut to
// their ink and scaled alike, at least 90 % of each one's ink within 3
// pixels of the other's, and the colours drawn. Its report in `report`.
bool PictureMatches(const QString& picture, const QString& reference, const QStringList& options,
                    QString* report);

} // namespace KrProcessTest
