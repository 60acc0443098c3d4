#pragma once
// Linux form of the Windows facilities that the single instance and the
// command channel use: named mutexes, hidden windows found by title, and
// WM_COPYDATA messages between processes of one user.
//
// Every endpoint lives in a per-user folder of mode 0700 (below
// XDG_RUNTIME_DIR, or /tmp/velmc-<uid>); a window accepts a message only
// from a peer process of the same user (SO_PEERCRED). A received WM_COPYDATA
// first goes through the application's native event filters (event type
// "windows_generic_MSG", message a KrWin::MSG), then to the window's own
// procedure.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace KrWin {

constexpr quint32 WM_COPYDATA = 74;
constexpr const char* kNativeEventType = "windows_generic_MSG";

struct COPYDATASTRUCT
{
    quint64 dwData = 0;
    quint32 cbData = 0;
    const void* lpData = nullptr;
};

struct MSG
{
    void* hwnd = nullptr;
    quint32 message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0; // for WM_COPYDATA: a COPYDATASTRUCT*
};

// The per-user folder for sockets and locks, created with mode 0700 when
// missing. Empty when it is not a private folder of this user (then no
// endpoint is offered); problem, when given, then says why.
QString UserRuntimeFolder(QString* problem = nullptr);

// The largest WM_COPYDATA payload that travels between processes, far above
// any real command line; a larger message is refused by both ends.
constexpr quint32 kMaxCopyDataBytes = 1024u * 1024u;
// A window closes a connection that has been silent this long without
// completing its message.
constexpr int kIdleConnectionMs = 5000;
// A window serves at most this many connections at a time; more are closed
// at once.
constexpr int kMaxConnections = 16;

// The user whose processes a window takes messages from: this process's real
// user. A test names another (-1 restores ours) to see a peer refused.
void SetAcceptedPeerUserForTests(qint64 uid);

// A named, cross-process mutex (CreateMutexW / WaitForSingleObject /
// ReleaseMutex). The name "exists" while any process holds it open.
class NamedMutex
{
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    bool isValid() const { return m_lockFd >= 0; }
    // Whether another process had the name open when this one opened it.
    bool alreadyExisted() const { return m_existed; }
    bool lock();
    void unlock();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    int m_presenceFd = -1;
    int m_lockFd = -1;
    bool m_existed = false;
    bool m_locked = false;
};

// A hidden window that other processes find by its title.
class MessageWindow : public QObject
{
    Q_OBJECT
public:
    using WindowProc = std::function<bool(const MSG& msg, long* result)>;

    explicit MessageWindow(QObject* parent = nullptr);
    ~MessageWindow() override;

    // Gives the window its title, which makes it findable. False when the
    // title is empty, another live window has it, or no private folder exists.
    bool setTitle(const QString& title);
    QString title() const { return m_title; }
    // Called for messages that no native event filter took.
    void setWindowProc(WindowProc proc) { m_proc = std::move(proc); }
    // How long a connection may stay silent (kIdleConnectionMs unless set).
    void setIdleTimeout(int ms) { m_idleMs = ms; }
    // The connections being served now.
    int connectionCount() const { return m_connections; }

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    QString m_title;
    WindowProc m_proc;
    int m_idleMs = kIdleConnectionMs;
    int m_connections = 0;
};

// Handle of a window found by title; null when none answers. pid is the
// process that serves it (0 when unknown).
struct WindowRef
{
    QString endpoint;
    qint64 pid = 0;
    bool isNull() const { return endpoint.isEmpty(); }
};

WindowRef FindWindowW(const QString& title);

// SendMessageTimeoutW with WM_COPYDATA: true when the receiver processed the
// message within the time-out (whether or not it took it); result gets the
// window procedure's answer.
bool SendCopyDataTimeout(const WindowRef& window, quint64 dwData, const QByteArray& data, int timeoutMs,
                         long* result = nullptr);

} // namespace KrWin
