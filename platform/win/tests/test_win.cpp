/*
 * Tests loading of libraries, the command line, named mutexes, message windows and file holds,
 * many of them across threads or processes. A message goes over a local socket to the window,
 * whose handler runs while the window's thread serves events. The senders therefore sit on a
 * worker thread or in a forked child, while the case's own thread serves events up to a deadline.
 * The cases also change process-wide state, namely the runtime folder, the event filters and the
 * accepted peer user, and undo it before they end.
 */
#include "KrWinIpc.h"
#include "KrWinLibrary.h"
#include "KrWinProcess.h"
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDataStream>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>
#include <doctest/doctest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Runs a blocking send on a worker thread while this thread serves events.
bool sendFromWorker(const QString& title, quint64 dwData, const QByteArray& data, long* result)
{
    // Atomic because this thread reads it while the worker runs. `delivered` can be a plain bool,
    // as it is read only after the join.
    std::atomic<bool> done{false};
    bool delivered = false;
    std::thread worker([&] {
        delivered = KrWin::SendCopyDataTimeout(KrWin::FindWindowW(title), dwData, data, 5000, result);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // Without this loop the window could not answer and the send would run into its timeout. Ten
    // seconds leave room for the five that the send may take.
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The worker uses locals by reference, so it has to end before they go.
    worker.join();
    return delivered;
}

// Points this process's runtime folder at a private temporary one while the
// case runs.
struct PrivateRuntime
{
    QTemporaryDir dir;
    // Both members are filled before the constructor body changes the variable. `had` tells a
    // variable that was unset from one that was empty, so that the destructor restores the right
    // state.
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    PrivateRuntime()
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~PrivateRuntime()
    {
        if (had)
            qputenv("XDG_RUNTIME_DIR", previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
};

// A window that records whether its procedure was reached.
struct RecordingWindow
{
    KrWin::MessageWindow window;
    int calls = 0;
    RecordingWindow()
    {
        // The procedure keeps this object's address, so the struct must stay where it was built.
        window.setWindowProc([this](const KrWin::MSG&, long* result) {
            ++calls;
            *result = 1;
            return true;
        });
    }
};

struct CopyDataFilter : QAbstractNativeEventFilter
{
    QByteArray seen;
    // False only records the message and lets it go on to the window's procedure; true ends its
    // handling here.
    bool take = false;
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override
    {
        // For other event types `message` points to other structures, so the casts below hold only
        // after this test.
        if (type != KrWin::kNativeEventType)
            return false;
        auto* msg = static_cast<KrWin::MSG*>(message);
        auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg->lParam);
        // The message kind is tested before `cds` is dereferenced, since lParam points to this
        // structure only for WM_COPYDATA. Messages with another tag than 7 pass unseen.
        if (msg->message == KrWin::WM_COPYDATA && cds->dwData == 7) {
            // Makes a copy that stays valid after the message has been handled.
            seen = QByteArray(static_cast<const char*>(cds->lpData), int(cds->cbData));
            *result = 42;
            return take;
        }
        return false;
    }
};
} // namespace

TEST_CASE("library loading over dlopen")
{
    CHECK(KrWin::LoadLibraryW(QStringLiteral("no_such_module_x.dll")) == nullptr);
    CHECK_FALSE(KrWin::LastLoadError().isEmpty());
    KrWin::HMODULE m = KrWin::LoadLibraryW(QStringLiteral("libm.so.6"));
    REQUIRE(m != nullptr);
    // The lookup returns an address without a signature, so the cast has to match the real
    // function exactly.
    auto cosFn = reinterpret_cast<double (*)(double)>(KrWin::GetProcAddress(m, "cos"));
    REQUIRE(bool(cosFn));
    CHECK(cosFn(0.0) == doctest::Approx(1.0));
    CHECK(KrWin::GetProcAddress(m, "no_such_entry_x") == nullptr);
    CHECK(KrWin::FreeLibrary(m));
}

TEST_CASE("the process command line starts with the program path")
{
    const QStringList args = KrWin::CommandLineToArgvW();
    REQUIRE_FALSE(args.isEmpty());
    // Only the last part of the path is compared, as one side may hold a full path and the other
    // what was typed, such as "./tests".
    CHECK(args.first().endsWith(QCoreApplication::arguments().first().section('/', -1)));
}

TEST_CASE("a named mutex exists while some holder keeps it open")
{
    // The process ID keeps test runs at the same time from meeting on one name.
    const QString name = QStringLiteral("krwin-test-mutex-%1").arg(QCoreApplication::applicationPid());
    {
        KrWin::NamedMutex first(name);
        REQUIRE(first.isValid());
        CHECK_FALSE(first.alreadyExisted());
        // A second object in the same process counts as a holder of its own, so it finds the name
        // taken.
        KrWin::NamedMutex second(name);
        CHECK(second.alreadyExisted());
        // The two objects take turns: each lock is given back before the other object asks for it.
        CHECK(first.lock());
        first.unlock();
        CHECK(second.lock());
        second.unlock();
    }
    // Both holders ended with the block above, so the name has to be new again.
    KrWin::NamedMutex again(name);
    CHECK_FALSE(again.alreadyExisted());
}

TEST_CASE("hidden windows receive WM_COPYDATA from the same user")
{
    REQUIRE_FALSE(KrWin::UserRuntimeFolder().isEmpty());
    const QString title = QStringLiteral("krwin-test-window-%1").arg(QCoreApplication::applicationPid());
    CHECK(KrWin::FindWindowW(title).isNull());

    // Kept by pointer so that the case can destroy the window and then check that its title is
    // gone.
    auto window = std::make_unique<KrWin::MessageWindow>();
    quint64 procData = 0;
    QByteArray procText;
    window->setWindowProc([&](const KrWin::MSG& msg, long* result) {
        auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg.lParam);
        procData = cds->dwData;
        procText = QByteArray(static_cast<const char*>(cds->lpData), int(cds->cbData));
        *result = 5;
        return true;
    });
    REQUIRE(window->setTitle(title));
    CHECK_FALSE(KrWin::FindWindowW(title).isNull());

    SUBCASE("the window procedure answers")
    {
        long result = 0;
        // Length 6 takes in the closing zero of "hello", which has to arrive as part of the data.
        CHECK(sendFromWorker(title, 0xBAD0BAD0u, QByteArray("hello", 6), &result));
        CHECK(procData == 0xBAD0BAD0u);
        CHECK(procText == QByteArray("hello", 6));
        CHECK(result == 5);
    }
    SUBCASE("native event filters see the message first")
    {
        CopyDataFilter filter;
        // The filter ends the handling, so the sender gets its 42 instead of the procedure's 5,
        // and procText stays empty.
        filter.take = true;
        QCoreApplication::instance()->installNativeEventFilter(&filter);
        long result = 0;
        CHECK(sendFromWorker(title, 7, QByteArray("cmd"), &result));
        QCoreApplication::instance()->removeNativeEventFilter(&filter);
        CHECK(filter.seen == "cmd");
        CHECK(result == 42);
        CHECK(procText.isEmpty());
    }
    SUBCASE("a second window cannot take a live title")
    {
        KrWin::MessageWindow other;
        CHECK_FALSE(other.setTitle(title));
    }
    window.reset();
    CHECK(KrWin::FindWindowW(title).isNull());
}

// doctest runs the whole case again for each subcase. Each run starts with a fresh sound folder,
// spoils it in one way and then goes through the same checks at the end.
TEST_CASE("the runtime folder is private to its user, and refused when it is not")
{
    PrivateRuntime runtime;
    const QString folder = KrWin::UserRuntimeFolder();
    REQUIRE(folder == runtime.dir.path() + QStringLiteral("/velmc"));
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    // lstat does not follow links, so a link in the folder's place would show up as one.
    REQUIRE(::lstat(path.constData(), &st) == 0);
    CHECK(S_ISDIR(st.st_mode));
    CHECK((st.st_mode & 07777) == 0700);
    CHECK(st.st_uid == ::getuid());
    // Preset so that the check below shows a successful call clearing the text, not merely leaving
    // it alone.
    QString none = QStringLiteral("unset");
    CHECK(KrWin::UserRuntimeFolder(&none) == folder);
    CHECK(none.isEmpty());

    const QString title = QStringLiteral("krwin-test-private-%1").arg(QCoreApplication::applicationPid());
    // Declared outside the subcases because the last check looks into it: nothing may have been
    // written through the link.
    QTemporaryDir elsewhere;
    SUBCASE("open to the group and others")
    {
        REQUIRE(::chmod(path.constData(), 0755) == 0);
    }
    SUBCASE("open to the group only")
    {
        REQUIRE(::chmod(path.constData(), 0770) == 0);
    }
    SUBCASE("a link to a private folder")
    {
        REQUIRE(::rmdir(path.constData()) == 0);
        // The target is as private as the real folder, so the link itself is the only ground for
        // refusing it.
        QFile::setPermissions(elsewhere.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        REQUIRE(::symlink(QFile::encodeName(elsewhere.path()).constData(), path.constData()) == 0);
    }
    SUBCASE("a file in its place")
    {
        REQUIRE(::rmdir(path.constData()) == 0);
        QFile file(folder);
        REQUIRE(file.open(QIODevice::WriteOnly));
    }
    // Nothing is offered there, the caller learns why, and the folder is
    // left as it is.
    QString problem;
    CHECK(KrWin::UserRuntimeFolder(&problem).isEmpty());
    CHECK(problem.contains(folder));
    // The mutex, the window and the lookup all depend on this folder, and each has to fail rather
    // than use another place.
    CHECK_FALSE(KrWin::NamedMutex(title).isValid());
    KrWin::MessageWindow window;
    CHECK_FALSE(window.setTitle(title));
    CHECK(KrWin::FindWindowW(title).isNull());
    CHECK(QDir(elsewhere.path()).isEmpty());
}

TEST_CASE("a window closes connections that stay silent or announce too much")
{
    PrivateRuntime runtime;
    const QString title = QStringLiteral("krwin-test-limits-%1").arg(QCoreApplication::applicationPid());
    RecordingWindow recorder;
    // Short enough for the silent connections below to be closed well within the ten seconds of
    // serveUntil.
    recorder.window.setIdleTimeout(300);
    REQUIRE(recorder.window.setTitle(title));
    // The raw socket name lets the subcases send broken frames that the regular send function
    // would not produce.
    const QString endpoint = KrWin::FindWindowW(title).endpoint;
    REQUIRE_FALSE(endpoint.isEmpty());

    // Serves events until the condition holds (false after ten seconds).
    const auto serveUntil = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // The returned condition refers to the socket, which has to outlive it.
    const auto closed = [](QLocalSocket& socket) {
        return [&socket] { return socket.state() == QLocalSocket::UnconnectedState; };
    };
    // The frame's header: magic "KRCD", tag, payload size.
    const auto header = [](quint32 size) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // QDataStream writes the high byte first, so the number appears as the letters of the
        // magic. The header is 4 + 8 + 4 = 16 bytes long.
        stream << quint32(0x4B524344) << quint64(7) << size;
        return bytes;
    };

    SUBCASE("silent, or silent after part of a message")
    {
        // Three ways to stall: nothing at all, 6 of the 16 header bytes, and a full header that
        // announces 64 bytes followed by only 10.
        for (const QByteArray& sent : {QByteArray(), header(64).left(6), header(64) + QByteArray(10, 'x')}) {
            QLocalSocket client;
            client.connectToServer(endpoint);
            REQUIRE(client.waitForConnected(5000));
            client.write(sent);
            client.flush();
            CHECK(serveUntil(closed(client)));
        }
        // The client seeing the close is not enough; the window has to drop its own record of the
        // connection too.
        CHECK(serveUntil([&] { return recorder.window.connectionCount() == 0; }));
    }
    SUBCASE("a size above the limit is refused from its header")
    {
        QLocalSocket client;
        client.connectToServer(endpoint);
        REQUIRE(client.waitForConnected(5000));
        // Raised so that a close within ten seconds can only come from the announced size, not
        // from silence.
        recorder.window.setIdleTimeout(60000);
        client.write(header(KrWin::kMaxCopyDataBytes + 1));
        client.flush();
        CHECK(serveUntil(closed(client)));
    }
    SUBCASE("a message of the largest size arrives; one byte more is not sent")
    {
        // A megabyte may pause longer than the short idle limit on a busy
        // machine; idling is the first subcase's matter.
        recorder.window.setIdleTimeout(60000);
        long result = 0;
        CHECK(sendFromWorker(title, 7, QByteArray(int(KrWin::kMaxCopyDataBytes), 'a'), &result));
        CHECK(recorder.calls == 1);
        // The limit itself is still allowed. Above it the send fails, and the check at the end
        // shows that the procedure was not called again.
        CHECK_FALSE(sendFromWorker(title, 7, QByteArray(int(KrWin::kMaxCopyDataBytes) + 1, 'a'), &result));
    }
    SUBCASE("connections beyond the limit are closed at once")
    {
        std::vector<std::unique_ptr<QLocalSocket>> clients;
        for (int i = 0; i < KrWin::kMaxConnections + 4; ++i) {
            clients.push_back(std::make_unique<QLocalSocket>());
            clients.back()->connectToServer(endpoint);
            // Connecting succeeds even for the four clients too many; the limit shows only
            // afterwards, as a close.
            REQUIRE(clients.back()->waitForConnected(5000));
        }
        // Keeps idle closes out of the count, which has to be exactly four.
        recorder.window.setIdleTimeout(60000);
        CHECK(serveUntil([&] {
            return std::count_if(clients.begin(), clients.end(), [](const auto& c) {
                       return c->state() == QLocalSocket::UnconnectedState;
                   }) == 4;
        }));
        CHECK(recorder.window.connectionCount() == KrWin::kMaxConnections);
    }
    // Holds for all subcases: only the message of the largest size may reach the procedure, never
    // a partial or refused one.
    CHECK(recorder.calls <= 1);
}

TEST_CASE("a window refuses the messages of a peer of another user")
{
    PrivateRuntime runtime;
    const QString title = QStringLiteral("krwin-test-peer-%1").arg(QCoreApplication::applicationPid());
    RecordingWindow recorder;
    REQUIRE(recorder.window.setTitle(title));
    CopyDataFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);

    // Expecting a user number one above our own makes this process look like a stranger, so no
    // second account is needed.
    KrWin::SetAcceptedPeerUserForTests(qint64(::getuid()) + 1);
    long result = 0;
    const bool delivered = sendFromWorker(title, 7, QByteArray("cmd"), &result);
    // Put back before the checks, since the setting is process-wide and the send below needs it
    // normal.
    KrWin::SetAcceptedPeerUserForTests(-1);
    CHECK_FALSE(delivered);
    // The refusal has to come before the event filters, not just before the window's procedure.
    CHECK(filter.seen.isEmpty());
    CHECK(recorder.calls == 0);

    // Our own user is heard again.
    CHECK(sendFromWorker(title, 8, QByteArray("cmd"), &result));
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    CHECK(recorder.calls == 1);
}

// Only the superuser can start a process of another user.
TEST_CASE("a process of another user cannot reach a window" * doctest::skip(::geteuid() != 0) *
          doctest::description("only root can act as another user"))
{
    PrivateRuntime runtime;
    const QString title = QStringLiteral("krwin-test-user-%1").arg(QCoreApplication::applicationPid());
    RecordingWindow recorder;
    REQUIRE(recorder.window.setTitle(title));
    // Looked up before the fork, so the child can try the send itself instead of already failing
    // at the lookup in a private folder.
    const KrWin::WindowRef window = KrWin::FindWindowW(title);
    REQUIRE_FALSE(window.isNull());

    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    // The child leaves through _exit in each branch, so it does not run the destructors it shares
    // with the parent, which would delete the temporary folder.
    if (child == 0) {
        // The user "nobody"; its sends end in status 0 when refused.
        const gid_t nobody = 65534;
        // Groups and group ID go first, because after setuid the process no longer has the right
        // to change them. Status 3 tells a failed switch from 1 for a delivered message and 0 for
        // a refused one.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        ::_exit(KrWin::SendCopyDataTimeout(window, 7, QByteArray("cmd"), 5000) ? 1 : 0);
    }
    int status = -1;
    QElapsedTimer clock;
    clock.start();
    pid_t ended = 0;
    // WNOHANG lets this thread serve events between the looks; a blocking wait would leave the
    // child's send without an answer.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        // Reached only after the child has been killed and collected, so no process is left
        // behind.
        FAIL("the other user's process did not end");
    }
    // The exit status has a meaning only if the child ended by itself.
    REQUIRE(WIFEXITED(status));
    CHECK(WEXITSTATUS(status) == 0);
    CHECK(recorder.calls == 0);
}

TEST_CASE("a file hold is seen by every process and ends with its holder, however it ends")
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held"));
    CHECK_FALSE(KrWin::IsFileHeld(path)); // no file
    CHECK_FALSE(KrWin::FileHold(path).isHeld());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("contents");
    file.close();
    CHECK_FALSE(KrWin::IsFileHeld(path));

    {
        KrWin::FileHold hold(path);
        REQUIRE(hold.isHeld());
        CHECK(KrWin::IsFileHeld(path));
        CHECK_FALSE(KrWin::FileHold(path).isHeld()); // one holder at a time
        // The hold changes owner without a gap: the old object is empty, the file is still held,
        // and the release comes when `moved` ends with the block.
        KrWin::FileHold moved = std::move(hold);
        CHECK_FALSE(hold.isHeld());
        CHECK(KrWin::IsFileHeld(path));
    }
    CHECK_FALSE(KrWin::IsFileHeld(path));

    // A holder that is killed lets go; its file stays as it was.
    int ready[2];
    // The pipe tells the parent when the child has tried to take the hold; without it the parent
    // could look too early.
    REQUIRE(::pipe(ready) == 0);
    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    // The child never leaves its loop, so no destructor releases the hold. Only its death by
    // SIGKILL can do that.
    if (child == 0) {
        KrWin::FileHold hold(path);
        const char byte = hold.isHeld() ? 'h' : 'n';
        (void)::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child reports. As the parent has closed its own write end, a child that
    // dies early gives end of file, and the REQUIRE fails instead of hanging.
    REQUIRE(::read(ready[0], &byte, 1) == 1);
    ::close(ready[0]);
    CHECK(byte == 'h');
    CHECK(KrWin::IsFileHeld(path));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Asked only after waitpid has returned, when the child is certain to have ended.
    CHECK_FALSE(KrWin::IsFileHeld(path));
    REQUIRE(file.open(QIODevice::ReadOnly));
    CHECK(file.readAll() == "contents");
}

TEST_CASE("a sender that gives up while its message is handled in a nested loop leaves the window taking and "
          "answering the messages that follow")
{
    PrivateRuntime runtime;
    const QString title = QStringLiteral("krwin-nested-%1").arg(QCoreApplication::applicationPid());
    KrWin::MessageWindow window;
    // Points to a loop on the stack of the handler and is non-null only while that loop runs, so
    // "go" cannot reach a loop that has ended.
    QEventLoop* waiting = nullptr;
    QList<QByteArray> taken;
    window.setWindowProc([&](const KrWin::MSG& msg, long* result) {
        auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg.lParam);
        // A copy, because the nested loop serves further messages before this call of the handler
        // returns.
        const QByteArray text(static_cast<const char*>(cds->lpData), int(cds->cbData));
        taken << text;
        *result = taken.size();
        if (text == "wait") {
            // Like a prompt that waits for the next input.
            QEventLoop loop;
            waiting = &loop;
            // A way out after ten seconds in case "go" never arrives; otherwise the case would
            // hang in the inner loop.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
            waiting = nullptr;
        } else if (text == "go" && waiting) {
            // Runs in a second call of the handler, served from inside the loop that it ends.
            waiting->quit();
        }
        return true;
    });
    REQUIRE(window.setTitle(title));

    std::atomic<int> step{0};
    // waitAnswered starts as true and the other two as false, so each expected value has to come
    // from a real send.
    bool waitAnswered = true, goAnswered = false, afterAnswered = false;
    long afterResult = 0;
    std::thread worker([&] {
        const KrWin::WindowRef target = KrWin::FindWindowW(title);
        // Gives up before the handler is back.
        waitAnswered = KrWin::SendCopyDataTimeout(target, 7, QByteArray("wait"), 300);
        // The first send has given up after 300 ms. The pause lets the window notice this while
        // its handler is still in the nested loop.
        QThread::msleep(300);
        goAnswered = KrWin::SendCopyDataTimeout(target, 7, QByteArray("go"), 5000);
        // Gives the outer handler time to return, so "after" meets a window that is no longer
        // nested.
        QThread::msleep(100);
        afterAnswered = KrWin::SendCopyDataTimeout(target, 7, QByteArray("after"), 5000, &afterResult);
        step = 1;
    });
    QElapsedTimer clock;
    clock.start();
    while (step == 0 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The results are plain variables written by the worker, so they may be read only after the
    // join.
    worker.join();
    CHECK_FALSE(waitAnswered);
    CHECK(goAnswered);
    CHECK(afterAnswered);
    // The result is the number of messages taken so far: "wait" is 1, "go" 2 and "after" 3. A late
    // answer to "wait" must not be handed to a later sender.
    CHECK(afterResult == 3);
    CHECK(taken == QList<QByteArray>{"wait", "go", "after"});
}
