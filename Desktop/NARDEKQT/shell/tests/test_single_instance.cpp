/*
 * Tests how a second start of the program finds the running instance and hands it a message. A key
 * and a scope, made of the display and the user data folder, give the names of a mutex and of a
 * window title whose endpoint is a socket file. sendMessage() on one side leads to messageReceived
 * on the other, where the handler sets the result. The receiver needs its event loop, so sends to
 * another instance object run on a worker thread while the main thread serves events.
 */
#include "KrSingleApplication.h"
#include "KrWinIpc.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <doctest/doctest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// A private runtime folder for the scope: no other instance (nor another
// run of these tests) shares its locks and sockets.
struct PrivateRuntime
{
    // The member order matters: the old value is read before the constructor body replaces it, and
    // the destructor restores it while the folder still exists.
    QTemporaryDir dir;
    QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv() returns an empty array for an unset variable as well as for an empty one, so this
    // flag decides whether to set or to unset it at the end.
    bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    PrivateRuntime() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path())); }
    ~PrivateRuntime()
    {
        if (had)
            qputenv("XDG_RUNTIME_DIR", old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
};

// The process id keeps the names of parallel runs apart: process 4711 gets "velmc-test-crash
// 4711".
QString uniqueKey(const char* name)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

// Runs the call on a worker thread while this thread serves events.
template <class F>
bool onWorker(F call)
{
    // The call blocks until the receiver answers, and the receiver lives on this thread, so
    // calling directly would leave nobody to answer. The plain bool is read only after join().
    // After 20 seconds events are no longer served, and join() waits until the call ends by its
    // own timeout.
    std::atomic<bool> done{false};
    bool answer = false;
    std::thread worker([&] {
        answer = call();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    return answer;
}
} // namespace

TEST_CASE("a hand-over is read up to its terminator and never beyond the bytes received")
{
    const QString text = QStringLiteral("\"/opt/velmc\" \"b \u00fc\u56f3.dwg\" ");
    QByteArray bytes = CKrSingleInstance::EncodeMessage(text);
    // Two bytes for each UTF-16 unit and for the terminator: the 24 characters here give (24 + 1)
    // * 2 = 50 bytes.
    CHECK(bytes.size() == (text.size() + 1) * 2);
    CHECK(CKrSingleInstance::DecodeMessage(bytes.constData(), quint32(bytes.size())) == text);

    // No terminator: the byte count ends the text; an odd last byte is no unit.
    QByteArray unterminated = bytes.left(bytes.size() - 2);
    CHECK(CKrSingleInstance::DecodeMessage(unterminated.constData(), quint32(unterminated.size())) == text);
    // Five bytes hold two whole units and one byte left over, so the first two characters come
    // back.
    CHECK(CKrSingleInstance::DecodeMessage(unterminated.constData(), 5) == text.left(2));
    CHECK(CKrSingleInstance::DecodeMessage(bytes.constData(), 0).isEmpty());
    CHECK(CKrSingleInstance::DecodeMessage(nullptr, 64).isEmpty());
    // A zero inside ends the text.
    QByteArray inner = CKrSingleInstance::EncodeMessage(QStringLiteral("ab")) + CKrSingleInstance::EncodeMessage(QStringLiteral("cd"));
    // The first message takes six bytes of the twelve. Decoding stops at its terminator although
    // the count covers both.
    CHECK(CKrSingleInstance::DecodeMessage(inner.constData(), quint32(inner.size())) == QStringLiteral("ab"));
}

TEST_CASE("a second instance hands its message to the running one")
{
    PrivateRuntime runtime;
    const QString key = uniqueKey("velmc-test-handover");
    CKrSingleInstance first(key);
    CKrSingleInstance second(key);

    // Before the first is initialised nobody can be found.
    CHECK_FALSE(second.IsRunning());
    CHECK_FALSE(second.sendMessage(QStringLiteral("x"), 1000, 0));

    first.Initialize();
    QStringList received;
    bool take = true;
    // The handler reads the flag by reference, so the case can switch between taking and refusing
    // a message without connecting again.
    QObject::connect(&first, &CKrSingleInstance::messageReceived, [&](const QString& message, bool& result) {
        received << message;
        result = take;
    });
    CHECK(second.IsRunning());
    const QString text = QStringLiteral("\"/opt/velmc\" \"b \u00fc\u56f3.dwg\" ");
    CHECK(onWorker([&] { return second.sendMessage(text, 30000, 0); }));
    CHECK(received == QStringList({text}));

    // Delivered counts, taken or not.
    take = false;
    CHECK(onWorker([&] { return second.sendMessage(QStringLiteral("ResetAppUi"), 30000, -1); }));
    CHECK(received.size() == 2);

    // Another tag is not a hand-over.
    const KrWin::WindowRef window = KrWin::FindWindowW(CKrSingleInstance::ScopedWindowTitle(key, first.Scope()));
    REQUIRE_FALSE(window.isNull());
    CHECK(window.pid == QCoreApplication::applicationPid());
    // The transport delivers the data and reports success, but tag 7 does not lead to
    // messageReceived, so the count stays at 2.
    CHECK(onWorker([&] { return KrWin::SendCopyDataTimeout(window, 7, CKrSingleInstance::EncodeMessage("cmd"), 5000); }));
    CHECK(received.size() == 2);

    // The running instance itself is answered at once.
    CHECK(first.sendMessage(QStringLiteral("own"), 30000, 0));
    CHECK(received.last() == QStringLiteral("own"));

    // A key nobody runs under.
    CHECK_FALSE(second.sendMessage(QStringLiteral("x"), 1000, 0, uniqueKey("velmc-test-nobody")));
}

TEST_CASE("an instance that crashed leaves nothing that blocks the next start")
{
    PrivateRuntime runtime;
    const QString key = uniqueKey("velmc-test-crash");
    const QString scope = CKrSingleInstance::CurrentScope();
    QString endpoint;
    {
        // Exists only to learn the socket path that belongs to the key. It is gone before the
        // fork, so the names are free for the child.
        CKrSingleInstance earlier(key);
        earlier.Initialize();
        endpoint = KrWin::FindWindowW(CKrSingleInstance::ScopedWindowTitle(key, scope)).endpoint;
    }
    REQUIRE_FALSE(endpoint.isEmpty());
    const QByteArray socketPath = QFile::encodeName(endpoint);

    // A process holds the mutex and a listening socket under the key, then
    // is killed: its socket file stays behind.
    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        // The child uses plain socket calls on the same path. SIGKILL runs no destructors, so
        // nothing removes the socket file, while the kernel releases whatever the process held.
        KrWin::NamedMutex mutex(CKrSingleInstance::ScopedMutexName(key, scope));
        mutex.lock();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; as the structure starts zeroed, the
        // path stays terminated.
        std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        ::unlink(socketPath.constData());
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            ::listen(fd, 1);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // Waits until the child is really gone, as its lock could otherwise still be held when the
    // next instance looks.
    REQUIRE(::waitpid(child, &status, 0) == child);
    // Tells the intended kill from the ordinary _exit(1), after which the case would not show a
    // crash.
    REQUIRE(WIFSIGNALED(status));
    REQUIRE(QFile::exists(endpoint));

    KrWin::NamedMutex probe(CKrSingleInstance::ScopedMutexName(key, scope));
    CHECK_FALSE(probe.alreadyExisted());
    CKrSingleInstance next(key);
    CHECK_FALSE(next.IsRunning());
    next.Initialize(); // takes the mutex at once and the title again
    CKrSingleInstance third(key);
    CHECK(third.IsRunning());
}

TEST_CASE("the display of a start is named without its screen, and none when offscreen")
{
    struct Case
    {
        const char* platform;
        const char* x11;
        const char* wayland;
        const char* display;
    };
    // The screen after the dot is dropped, so ":0.1" and ":0" are one display, and "unix:0.0"
    // counts as the local one, while a remote host keeps its name. The platform decides which
    // variable counts: xcb ignores the Wayland name, and an empty Wayland name stands for
    // wayland-0.
    const Case cases[] = {
        {"offscreen", ":0", "wayland-0", "none"},
        {"minimal", ":1", "", "none"},
        {"xcb", ":0", "", "x11::0"},
        {"xcb", ":0.1", "", "x11::0"},
        {"xcb", "unix:0.0", "", "x11::0"},
        {"xcb", "remote.host:10.0", "", "x11:remote.host:10"},
        {"xcb", ":1", "wayland-0", "x11::1"},
        {"wayland", ":0", "wayland-1", "wayland:wayland-1"},
        {"wayland-egl", "", "", "wayland:wayland-0"},
        {"eglfs", ":0", "", "eglfs"},
    };
    for (const Case& c : cases) {
        INFO(c.platform << " DISPLAY=" << c.x11 << " WAYLAND_DISPLAY=" << c.wayland);
        CHECK(CKrSingleInstance::DisplayName(QLatin1String(c.platform), QLatin1String(c.x11), QLatin1String(c.wayland)) ==
              QLatin1String(c.display));
    }
}

TEST_CASE("an instance is found only from the same display and user data folder")
{
    PrivateRuntime runtime;
    const QString key = uniqueKey("velmc-test-scope");
    const QString home = QStringLiteral("none\n/home/a/.config/velmc x64");
    CKrSingleInstance running(key, home);
    running.Initialize();
    int received = 0;
    QObject::connect(&running, &CKrSingleInstance::messageReceived, [&](const QString&, bool& result) {
        ++received;
        result = true;
    });

    CKrSingleInstance sameScope(key, home);
    CHECK(sameScope.IsRunning());
    // Each scope differs from the first in one respect: the display, the home folder, or a longer
    // path that begins with the first one. The last shows that a common beginning is not enough.
    for (const QString& other : {QStringLiteral("x11::1\n/home/a/.config/velmc x64"),
                                 QStringLiteral("none\n/home/b/.config/velmc x64"),
                                 QStringLiteral("none\n/home/a/.config/velmc x64/other")}) {
        INFO(other.toStdString());
        CKrSingleInstance elsewhere(key, other);
        CHECK_FALSE(elsewhere.IsRunning());
        CHECK_FALSE(elsewhere.sendMessage(QStringLiteral("\"velmc\" \"a.dwg\" "), 2000, 0));
        // It becomes the instance of its own scope; the first one stays.
        elsewhere.Initialize();
        CHECK(CKrSingleInstance(key, other).IsRunning());
        CHECK(CKrSingleInstance(key, home).IsRunning());
    }
    // None of the attempts from other scopes may have arrived. The hand-over from the same scope
    // then shows that the connection does work.
    CHECK(received == 0);
    CHECK(onWorker([&] { return sameScope.sendMessage(QStringLiteral("\"velmc\" \"a.dwg\" "), 30000, 0); }));
    CHECK(received == 1);
}

TEST_CASE("the current scope names this process's user data folder")
{
    const QString scope = CKrSingleInstance::CurrentScope();
    // Everything after the first line break is the folder. It has to be absolute and cleaned,
    // because two spellings of one folder would give two scopes and the instances would not find
    // each other.
    const QString folder = scope.section(QLatin1Char('\n'), 1);
    CHECK_FALSE(scope.section(QLatin1Char('\n'), 0, 0).isEmpty());
    CHECK(QDir::isAbsolutePath(folder));
    CHECK(folder == QDir::cleanPath(folder));
}
