#include "KrThreadUtils.h"
#include "KrProgressor.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>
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
    if (!StaticExecuteInMainThread(f, true, false))
        throw std::runtime_error("StaticExecuteInMainThread: the GUI thread did not run the task");
}

bool KrThreadUtils::Task::StaticExecuteInMainThread(const std::function<void()>& f, bool wait, bool defer)
{
    if (!f)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGuiThread = !app || QThread::currentThread() == app->thread();
    if (onGuiThread && (wait || !defer || !app)) {
        f();
        return true;
    }
    // Work handed to a GUI thread that runs no more events would never run
    // (and a waiting caller would wait for ever).
    if (QCoreApplication::closingDown() || app->thread()->isFinished())
        return false;
    if (!wait) {
        // Nobody waits for it: its failure is logged, it cannot end the
        // event loop.
        return QMetaObject::invokeMethod(
            app,
            [task = f]() {
                try {
                    task();
                } catch (const std::exception& e) {
                    qWarning("A task queued for the GUI thread failed: %s", e.what());
                } catch (...) {
                    qWarning("A task queued for the GUI thread failed");
                }
            },
            Qt::QueuedConnection);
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
        return false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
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
