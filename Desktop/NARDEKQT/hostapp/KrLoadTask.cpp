#include "KrLoadTask.h"
#include "KrThreadUtils.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <exception>
#include <thread>

void KrRunLoadTask(const std::function<void()>& work)
{
    if (!work)
        return;
    if (!QCoreApplication::instance() || !KrThreadUtils::IsMainThread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    QPointer<QEventLoop> guard(&loop);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard] {
            if (guard)
                guard->quit();
        }, Qt::QueuedConnection);
    });
    // A quit queued before the loop starts still ends it: the loop checks
    // the flag once it runs its first events.
    while (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
