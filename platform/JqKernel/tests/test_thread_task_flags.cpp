// The flags of the GUI-thread task runner: waiting or queued, at once or
// deferred behind the events waiting on the GUI thread.
#include "KrTestSupport.h"
#include "KrThreadUtils.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <doctest/doctest.h>
#include <stdexcept>
#include <thread>

TEST_CASE("a task for the GUI thread waits, queues or defers as its flags say" * kKrRunnerOnly)
{
    REQUIRE(QCoreApplication::instance() != nullptr);
    QThread* gui = QCoreApplication::instance()->thread();
    QCoreApplication::processEvents();

    // On the GUI thread: waiting, or not deferred, runs at once; deferred
    // runs with the next events.
    int ran = 0;
    CHECK(KrThreadUtils::Task::StaticExecuteInMainThread([&] { ++ran; }, true, false));
    CHECK(KrThreadUtils::Task::StaticExecuteInMainThread([&] { ++ran; }, false, false));
    CHECK(ran == 2);
    CHECK(KrThreadUtils::Task::StaticExecuteInMainThread([&] { ++ran; }, false, true));
    CHECK(ran == 2);
    QCoreApplication::processEvents();
    CHECK(ran == 3);

    // From a worker without waiting: the call returns before the task runs,
    // which it then does on the GUI thread, with a copy of the function.
    std::atomic<bool> returned{false};
    std::atomic<QThread*> ranOn{nullptr};
    bool answer = false;
    std::thread worker([&] {
        answer = KrThreadUtils::Task::StaticExecuteInMainThread([&] { ranOn = QThread::currentThread(); }, false, false);
        returned = true;
    });
    worker.join();
    CHECK(returned.load());
    CHECK(answer);
    CHECK(ranOn.load() == nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!ranOn && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    CHECK(ranOn.load() == gui);

    // A queued task that fails is logged; the event loop goes on.
    CHECK(KrThreadUtils::Task::StaticExecuteInMainThread([] { throw std::runtime_error("queued"); }, false, true));
    QCoreApplication::processEvents();
    CHECK(KrThreadUtils::Task::StaticExecuteInMainThread({}, true, false)); // nothing to run
}
