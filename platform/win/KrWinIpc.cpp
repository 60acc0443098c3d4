/*
 * Builds named mutexes and title-addressed windows from files in one private per-user folder:
 * flock on lock files for the mutexes, a local socket for each window. A sender connects, writes
 * one frame of header and payload, and blocks until a fixed-size reply or its time-out. The window
 * collects the frame from its event loop, hands it to the native event filters and then to its own
 * procedure, answers and disconnects, so a connection carries one message. Both sides derive the
 * same file name from a title, which only works if they resolve the same runtime folder.
 */
#include "KrWinIpc.h"
#include <QAbstractEventDispatcher>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KrWin {
namespace {

constexpr quint32 kCopyDataMagic = 0x4B524344; // "KRCD"
// Magic, dwData and payload size, in the order they are streamed. The reply is the handled byte
// and a 64-bit result; both ends rely on these sizes.
constexpr int kHeaderSize = 4 + 8 + 4;
constexpr int kReplySize = 1 + 8;
constexpr quint32 kMaxPayload = kMaxCopyDataBytes;
// Set on a connection while its message is being handled.
constexpr const char* kHandlingProperty = "krHandling";

// Empty when the path is a folder of this user that nobody else may enter;
// otherwise what is wrong with it.
QString privateFolderProblem(const QByteArray& path)
{
    const QString name = QFile::decodeName(path);
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a folder is refused as not being one.
    if (::lstat(path.constData(), &st) != 0)
        return QStringLiteral("\"%1\" cannot be read: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("\"%1\" is not a folder").arg(name);
    if (st.st_uid != ::getuid())
        return QStringLiteral("\"%1\" belongs to another user (uid %2)").arg(name).arg(st.st_uid);
    // Any group or other permission bit disqualifies the folder: 0750 leaves 050 and is refused,
    // 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("\"%1\" is open to other users (mode %2)").arg(name).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

bool isPrivateFolder(const QByteArray& path)
{
    return privateFolderProblem(path).isEmpty();
}

// Hashing turns any title, slashes included, into 20 hex digits, which keeps the path well within
// the short limit for Unix socket names. The kind prefix keeps a mutex and a window of the same
// name apart. Names differing only in case give different endpoints.
QString endpointName(const QString& kind, const QString& name)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return kind + QLatin1Char('-') + QString::fromLatin1(hash);
}

std::atomic<qint64> g_acceptedPeerUser{-1};

// On the connecting side these are the credentials of the process that called listen().
qint64 peerProcess(QLocalSocket& socket)
{
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return 0;
    return qint64(cred.pid);
}

bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    const qint64 accepted = g_acceptedPeerUser.load();
    return qint64(cred.uid) == (accepted < 0 ? qint64(::getuid()) : accepted);
}

// Close-on-exec matters here: a flock lasts as long as any copy of its descriptor, so a program
// started from this process would otherwise keep the name and the lock alive.
int openLockFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

void SetAcceptedPeerUserForTests(qint64 uid)
{
    g_acceptedPeerUser = uid < 0 ? -1 : uid;
}

QString UserRuntimeFolder(QString* problem)
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && isPrivateFolder(QFile::encodeName(base)))
        folder = base + QStringLiteral("/velmc");
    else
        folder = QStringLiteral("/tmp/velmc-%1").arg(::getuid());
    // An existing folder is accepted at first, because mkdir then says nothing about its owner,
    // type or mode. The check after it decides, for new and old folders alike, and leaves problem
    // empty on success.
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem = QStringLiteral("\"%1\" cannot be made: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    const QString wrong = privateFolderProblem(path);
    if (problem)
        *problem = wrong;
    return wrong.isEmpty() ? folder : QString();
}

// Two files are needed because holding the name open and owning the mutex are separate states:
// presence is locked for the object's whole life, the other file only between lock() and unlock().
// flock works per opened file, so a second object for the same name in this process also sees it
// as existing. If either file fails to open, both are given up and the object stays invalid.
NamedMutex::NamedMutex(const QString& name)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return;
    const QString base = folder + QLatin1Char('/') + endpointName(QStringLiteral("m"), name);
    m_presenceFd = openLockFile(base + QStringLiteral(".presence"));
    m_lockFd = openLockFile(base + QStringLiteral(".lock"));
    if (m_presenceFd < 0 || m_lockFd < 0) {
        if (m_presenceFd >= 0)
            ::close(m_presenceFd);
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_presenceFd = m_lockFd = -1;
        return;
    }
    // Every holder keeps a shared lock on the presence file; an exclusive
    // try that fails means another process holds the name.
    m_existed = ::flock(m_presenceFd, LOCK_EX | LOCK_NB) != 0;
    ::flock(m_presenceFd, LOCK_SH);
}

NamedMutex::~NamedMutex()
{
    unlock();
    if (m_presenceFd >= 0)
        ::close(m_presenceFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// Waits without a time limit and resumes when a signal interrupts it. Locking again while held
// succeeds but is not counted, so a single unlock() releases it.
bool NamedMutex::lock()
{
    if (m_lockFd < 0)
        return false;
    while (::flock(m_lockFd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    m_locked = true;
    return true;
}

void NamedMutex::unlock()
{
    if (m_locked && m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_UN);
    m_locked = false;
}

MessageWindow::MessageWindow(QObject* parent) : QObject(parent) {}

MessageWindow::~MessageWindow()
{
    if (m_server)
        m_server->close();
}

bool MessageWindow::setTitle(const QString& title)
{
    // This must come before removeServer below, which would otherwise delete the socket file of a
    // live window.
    if (title.isEmpty() || !FindWindowW(title).isNull())
        return false;
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + endpointName(QStringLiteral("w"), title);
    // Sockets still open on the earlier server are its children and go with it; their destroyed
    // signals bring the connection count down.
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path); // nobody answered: a stale socket file
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &MessageWindow::onNewConnection);
    m_title = title;
    return true;
}

void MessageWindow::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket) || m_connections >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Nothing beyond one message is read ahead, and a connection that
        // falls silent before its message is complete is closed.
        socket->setReadBufferSize(kHeaderSize + qint64(kMaxPayload));
        ++m_connections;
        // Counting on destruction covers every way a connection can end with one decrement.
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        // As a child of the socket, the timer dies with it and onReadyRead can find it there. Each
        // arrival of data restarts it, so it limits silence, not total time.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(m_idleMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
            idle->start(m_idleMs);
            onReadyRead(socket);
        });
        // A socket whose message is being handled (a handler may run a nested
        // event loop while its sender gives up) goes once the handler is back.
        connect(socket, &QLocalSocket::disconnected, socket, [socket] {
            if (!socket->property(kHandlingProperty).toBool())
                socket->deleteLater();
        });
        // Data that came in before readyRead was connected may raise no further signal, so it is
        // looked at here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void MessageWindow::onReadyRead(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    // Peeking leaves the header in the buffer until the frame is whole, so each call can start
    // afresh. With a 100-byte payload, nothing is consumed until 116 bytes are there.
    QByteArray header = socket->peek(kHeaderSize);
    QDataStream hs(header);
    quint32 magic = 0, size = 0;
    quint64 dwData = 0;
    hs >> magic >> dwData >> size;
    // An oversized claim has to be refused now: the read buffer could never hold such a frame, and
    // the wait for it would not complete.
    if (magic != kCopyDataMagic || size > kMaxPayload) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + qint64(size))
        return;
    socket->read(kHeaderSize);
    const QByteArray payload = socket->read(size);
    // The message is complete: no idle end while it is handled. A handler
    // may run a nested event loop (a message box), in which the socket can
    // go away.
    if (auto* idle = socket->findChild<QTimer*>())
        idle->stop();
    const QPointer<QLocalSocket> alive(socket);

    COPYDATASTRUCT cds;
    cds.dwData = dwData;
    cds.cbData = size;
    // Points into payload, so handlers may use the data only during the call and must copy what
    // they keep.
    cds.lpData = payload.isEmpty() ? nullptr : payload.constData();
    MSG msg;
    msg.hwnd = this;
    msg.message = WM_COPYDATA;
    msg.lParam = reinterpret_cast<qintptr>(&cds);
    long result = 0;
    bool handled = false;
    socket->setProperty(kHandlingProperty, true);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        handled = dispatcher->filterNativeEvent(QByteArray(kNativeEventType), &msg, &result);
    if (!handled && m_proc)
        handled = m_proc(msg, &result);
    if (!alive)
        return;
    socket->setProperty(kHandlingProperty, false);
    if (socket->state() == QLocalSocket::UnconnectedState) {
        // The sender went while its message was handled: nobody to answer.
        socket->deleteLater();
        return;
    }

    QByteArray reply;
    QDataStream rs(&reply, QIODevice::WriteOnly);
    rs << quint8(handled ? 1 : 0) << qint64(result);
    socket->write(reply);
    socket->flush();
    // Pending reply bytes are still sent before the connection closes. The handling mark is
    // already cleared, so the disconnected signal then deletes the socket.
    socket->disconnectFromServer();
}

WindowRef FindWindowW(const QString& title)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty() || title.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + endpointName(QStringLiteral("w"), title);
    if (!QFile::exists(path))
        return {};
    // A socket file can outlive its process, so only a successful connection proves that a window
    // is there. The probe sends no message, and the window drops it on disconnection.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (!probe.waitForConnected(1000))
        return {};
    const qint64 pid = peerProcess(probe);
    probe.abort();
    return {path, pid};
}

// The waits run no event loop, so a window served by the calling thread cannot answer. A false
// return leaves result untouched.
bool SendCopyDataTimeout(const WindowRef& window, quint64 dwData, const QByteArray& data, int timeoutMs,
                         long* result)
{
    if (window.isNull() || quint32(data.size()) > kMaxPayload)
        return false;
    QElapsedTimer clock;
    clock.start();
    // One clock covers connecting, writing and reading. The floor of 1 matters because Qt takes -1
    // as no time limit: 500 ms allowed with 620 elapsed gives 1, not -120.
    auto remaining = [&] { return int(qMax<qint64>(1, timeoutMs - clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(window.endpoint);
    if (!socket.waitForConnected(remaining()))
        return false;
    QByteArray frame;
    QDataStream fs(&frame, QIODevice::WriteOnly);
    fs << kCopyDataMagic << dwData << quint32(data.size());
    frame.append(data);
    socket.write(frame);
    if (!socket.waitForBytesWritten(remaining()))
        return false;
    // The reply may arrive in pieces; a peer that disconnects before all 9 bytes are there ends
    // the wait with false.
    while (socket.bytesAvailable() < kReplySize) {
        if (clock.elapsed() >= timeoutMs || !socket.waitForReadyRead(remaining()))
            return false;
    }
    QDataStream rs(socket.read(kReplySize));
    quint8 handled = 0;
    qint64 answer = 0;
    rs >> handled >> answer;
    if (result)
        *result = long(answer);
    return true;
}

} // namespace KrWin
