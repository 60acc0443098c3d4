#include "KrThreadUtils.h"
#include "KrProgressor.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <mutex>
#include <stdexcept>

bool KrThreadUtils::IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void KrThreadUtils::Task::StaticExecuteInMainThread(const std::function<void()>& f)
{
    if (!f)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // The exception is caught on the GUI thread and thrown again here, where
    // the caller can handle it.
    std::exception_ptr failure;
    const bool posted = QMetaObject::invokeMethod(
        app,
        [&f, &failure]() {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!posted)
        throw std::runtime_error("StaticExecuteInMainThread: the GUI thread did not run the task");
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
struct StaticProgressor
{
    std::mutex mutex;
    KrProgressorUtils::Progressor display;
};

StaticProgressor& staticProgressor()
{
    static StaticProgressor progressor;
    return progressor;
}
} // namespace

void KrThreadUtils::Task::UpdateStaticProgressor(const std::function<void(KrProgressorUtils::Progressor&)>& f)
{
    if (!f)
        return;
    StaticProgressor& p = staticProgressor();
    std::lock_guard<std::mutex> lock(p.mutex);
    f(p.display);
}

void KrThreadUtils::Task::ReadStaticProgressor(const std::function<void(const KrProgressorUtils::Progressor&)>& f)
{
    if (!f)
        return;
    StaticProgressor& p = staticProgressor();
    std::lock_guard<std::mutex> lock(p.mutex);
    f(p.display);
}
