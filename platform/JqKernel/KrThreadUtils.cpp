#include "KrThreadUtils.h"
#include "KrMainFrame.h"
#include "KrProgressor.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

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

namespace {
// While a task runs beside the GUI thread, the static progress display is
// shown in the main window's status bar: its label and the share of its
// innermost object done.
class StatusBarProgress
{
public:
    void update()
    {
        bool shown = false;
        QString label;
        double percent = 0.0;
        KrThreadUtils::Task::ReadStaticProgressor([&](const KrProgressorUtils::Progressor& p) {
            shown = p.IsRunning() && p.IsVisible();
            label = p.Label();
            percent = p.Percent();
        });
        CKrStatusBar* bar = GetMainFrameStatusBar();
        if (!bar)
            return;
        if (!shown) {
            end(bar);
            return;
        }
        if (!m_begun || label != m_label) {
            bar->BeginProgress(CKrString(label));
            m_begun = true;
            m_label = label;
        }
        bar->SetProgress(percent);
    }
    ~StatusBarProgress()
    {
        if (CKrStatusBar* bar = GetMainFrameStatusBar())
            end(bar);
    }

private:
    void end(CKrStatusBar* bar)
    {
        if (m_begun)
            bar->EndProgress();
        m_begun = false;
    }
    bool m_begun = false;
    QString m_label;
};

// Runs the work on a worker thread and, meanwhile, a loop of the calling
// GUI thread that serves events (user input excluded).
void runBesideEventLoop(const std::function<void()>& work)
{
    StatusBarProgress progress;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&progress] { progress.update(); });
    poll.start();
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
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard] {
                if (guard)
                    guard->quit();
            },
            Qt::QueuedConnection);
    });
    // A quit queued before the loop starts still ends it: the loop checks
    // the flag once it runs its first events. Once the application quits
    // (QCoreApplication::exit), no loop of this thread runs any more: a
    // new one returns at once. The events are then served straight from
    // the dispatcher, which waits for the next one (the worker's end is
    // one), until the worker is done: the GUI thread neither spins nor
    // leaves work that the worker hands over undone.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (!finished) {
        // -1: the loop did not run (or was ended so).
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) == -1 && !finished && dispatcher)
            dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace

void KrThreadUtils::RunInlineTask(const std::function<void()>& task, const CKrString& title,
                                  const CKrString& /*text*/, int progressMode, const CKrString& /*detail*/,
                                  int /*detailMode*/, bool /*showProgress*/, bool /*allowCancel*/)
{
    if (!task)
        return;
    const bool shown = progressMode != 0;
    if (shown)
        Task::UpdateStaticProgressor([&title](KrProgressorUtils::Progressor& p) {
            p.SetLabel(title);
            p.Start(true);
        });
    struct StopDisplay
    {
        bool shown;
        ~StopDisplay()
        {
            if (shown)
                Task::UpdateStaticProgressor([](KrProgressorUtils::Progressor& p) { p.Stop(true); });
        }
    } stop{shown};
    if (!QCoreApplication::instance() || !IsMainThread())
        task();
    else
        runBesideEventLoop(task);
}
