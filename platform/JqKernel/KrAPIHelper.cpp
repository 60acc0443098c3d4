#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

namespace {
// Event 1305 carrying a task: a task that never ran (the event was dropped,
// or the application went first) is deleted with the event.
class KrCallableEvent final : public CKrCustomEvent
{
public:
    explicit KrCallableEvent(CKrCallable* task) : CKrCustomEvent(kEvtRunCallable, nullptr, task) {}
    ~KrCallableEvent() override { delete static_cast<CKrCallable*>(GetPayload()); }
};

// Runs the tasks on the application's thread. The application's own event
// filter may take them first; then this object sees nothing.
class KrMainThreadRunner final : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (int(event->type()) != kEvtRunCallable)
            return QObject::event(event);
        auto* custom = static_cast<CKrCustomEvent*>(event);
        std::unique_ptr<CKrCallable> task(static_cast<CKrCallable*>(custom->GetPayload()));
        custom->SetPayload(nullptr);
        if (task)
            task->run();
        return true;
    }
};

// The runner of the current application object, made on first use.
QObject* krMainThreadRunner(QCoreApplication* app)
{
    static std::mutex mutex;
    static QPointer<QObject> runner;
    static QPointer<QCoreApplication> owner;
    std::lock_guard<std::mutex> lock(mutex);
    if (!runner || owner != app) {
        auto* made = new KrMainThreadRunner;
        made->moveToThread(app->thread());
        runner = made;
        owner = app;
        // Parented from the application's thread, so it goes with the
        // application.
        QMetaObject::invokeMethod(app, [made, app] { made->setParent(app); }, Qt::QueuedConnection);
    }
    return runner;
}

std::atomic<CKrAPIHelper::CommandLocator> g_commandLocator{nullptr};
} // namespace

void CKrAPIHelper::SetCommandLocator(CommandLocator locator) { g_commandLocator = locator; }

bool CKrAPIHelper::LocateCommand(const QString& command, QList<QList<QObject*>>& paths)
{
    paths.clear();
    // The search reads the live widgets: only on their thread.
    const CommandLocator locator = g_commandLocator.load();
    return locator && IsMainThread() && locator(command, paths);
}

CKrDocumentManager* CKrAPIHelper::AllowDocumentActivation(bool allowed)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    CKrDocumentManager& documents = services->GetDocumentManager();
    documents.SetActivationAllowed(allowed);
    return &documents;
}

bool CKrAPIHelper::IsMainThread() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

void CKrAPIHelper::RunInMainThread(CKrCallable* task)
{
    if (!task)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no other thread to wait for.
    if (!app || IsMainThread()) {
        std::unique_ptr<CKrCallable> owned(task);
        owned->run();
        return;
    }
    // A main frame is not needed: the task goes to the application's
    // thread. The document stays null: the active document is the GUI
    // thread's to read.
    QCoreApplication::postEvent(krMainThreadRunner(app), new KrCallableEvent(task));
}
