/*
 * Holds the program's application object and ties the system services to the Qt event loop.
 * Start-up runs from the constructor through InitializeDrawingSdk to MainWindowCreated, which
 * readies the services, fires the editor event and connects idle work; closing fires the event
 * first and then tells the services. Native messages go to a registered hook first, and after that
 * a WM_COPYDATA text may be run as an expression. Process-wide state is the application pointer
 * and the switch for loading libraries in a thread. With the performance switch, shared memory
 * carries a heartbeat time to a separate logger process.
 */
#include "KrApplication.h"
#include "KrATFBomb.h"
#include "KrDebugSettings.h"
#include "KrEditor.h"
#include "OdEditor.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include "KrMainWindowImpl.h"
#include "KrServices.h"
#include "KrTestUtils.h"
#include "KrWinIpc.h"
#include "KrWinLibrary.h"
#include "KrWindowsStyle.h"
#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QThread>
#include <QTranslator>
#include <clocale>
#include <cstring>

// One record of the system log, with the caller's file and line.
#define KR_SYSTEM_RECORD(function, message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1, message)

namespace {
std::atomic<CKrApplication*> g_application{nullptr};
std::atomic<bool> g_threadedLoading{false};

// Copy-data messages with this tag are not commands; the event filter lets them pass.
constexpr quint64 kSingleInstanceTag = 0xBAD0BAD0u;


// Loads one library in its own run. Handle may be read only after wait() has returned, since the
// member has no lock.
class CKrLoadLibThread : public QThread
{
public:
    explicit CKrLoadLibThread(const QString& path) : m_path(path) {}
    void* Handle() const { return m_handle; }

protected:
    void run() override { m_handle = KrWin::LoadLibraryW(m_path); }

private:
    QString m_path;
    // Starts with all bits set, which tells "not run yet" from the null of a failed load.
    void* m_handle = reinterpret_cast<void*>(~quintptr(0));
};
} // namespace

CKrApplication* GetKrApplication()
{
    return g_application.load();
}

void SetKrApplication(CKrApplication* application)
{
    g_application = application;
}

void KrSetThreadedLibraryLoading(bool on)
{
    g_threadedLoading = on;
}

bool KrIsThreadedLibraryLoading()
{
    return g_threadedLoading;
}

void* KrLoadLibrary(const QString& path)
{
    // Without an application object there are no events to handle, so the library is loaded
    // directly in the calling thread even when threaded loading is on.
    if (!g_threadedLoading || !QCoreApplication::instance())
        return KrWin::LoadLibraryW(path);
    // The caller blocks in wait() until the load ends, so events already pending are handled
    // before that.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    CKrLoadLibThread thread(path);
    thread.start(QThread::InheritPriority);
    thread.wait();
    return thread.Handle();
}

int KrProcessExitStatus(int exitCode)
{
    // Codes from 0 to 255 pass unchanged and are not logged. POSIX systems keep only the low eight
    // bits of a status, so 0x0A7F0F01 would look like 1; it becomes 124 instead, and another code
    // outside the range, such as 300 or -1, becomes 125. The log keeps the full code.
    if (exitCode >= 0 && exitCode <= 255)
        return exitCode;
    const int status = exitCode == CKrATFBomb::kExitCode ? 124 : 125;
    KR_SYSTEM_RECORD("KrProcessExitStatus", QStringLiteral("Exit code %1 (0x%2) ends the process with status %3")
                                         .arg(exitCode)
                                         .arg(quint32(exitCode), 8, 16, QLatin1Char('0'))
                                         .arg(status));
    return status;
}

CKrApplication::CKrApplication(int& argc, char** argv)
    : m_services(this), m_switches(argc, argv, QStringList())
{
    // Keeps the point as decimal separator in the C library's number functions, whatever locale
    // the user has set.
    std::setlocale(LC_NUMERIC, "POSIX");
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    if (QCoreApplication::instance() && !qobject_cast<CKrWindowsStyle*>(QApplication::style()))
        QApplication::setStyle(new CKrWindowsStyle);
    // The kernel knows one script engine: the first application made keeps
    // the registration.
    if (!GetKrScriptEngine())
        SetKrScriptEngine(&m_scriptEngine);
    if (m_switches.IsPerformanceLog()) {
        m_perfMemory.setKey(QStringLiteral("KrPerfLogger"));
        // The eight bytes hold one 64-bit time, zero until the first heartbeat. If the segment
        // exists already, create fails and leaves this object detached, and WriteHeartbeat then
        // does nothing.
        if (m_perfMemory.create(8, QSharedMemory::ReadWrite) && m_perfMemory.lock()) {
            std::memset(m_perfMemory.data(), 0, 8);
            m_perfMemory.unlock();
        }
    }
}

CKrApplication::~CKrApplication()
{
    // Clears the time before detaching, so that a process still attached does not go on reading an
    // old heartbeat.
    if (m_perfMemory.isAttached()) {
        if (m_perfMemory.lock()) {
            std::memset(m_perfMemory.data(), 0, size_t(m_perfMemory.size()));
            m_perfMemory.unlock();
        }
        m_perfMemory.detach();
    }
    // Another application object may own the registration, so it is withdrawn only when it points
    // to this engine, which is about to be destroyed.
    if (GetKrScriptEngine() == &m_scriptEngine)
        SetKrScriptEngine(nullptr);
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    // The translators belong to this object; each is uninstalled before it is deleted.
    for (QTranslator* t : m_translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

bool CKrApplication::IsEmbedding() const
{
    return const_cast<CKrApplication*>(this)->m_switches.IsEmbedding();
}

CKrMainFrame* CKrApplication::GetMainFrame() const
{
    return m_mainWindow ? m_mainWindow->GetMainFrame() : nullptr;
}

void CKrApplication::InitializeDrawingSdk(CKrExtendedApiModule* extendedApi, CKrMFCUIImpl* mfcui,
                                          CKrLISPModule* lisp)
{
    // The watchdog starts before the services, so a hang during their start counts against its
    // time. The thread object deletes itself once it has finished.
    if (m_switches.IsAtfBomb()) {
        m_atfBomb = new CKrATFBomb(this);
        QObject::connect(m_atfBomb, &QThread::finished, m_atfBomb, &QObject::deleteLater);
        m_atfBomb->start(QThread::InheritPriority);
    }
    m_services.StartDrawingSdk(extendedApi, mfcui, lisp);
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(&m_eventFilter);
}

void CKrApplication::UninitializeDrawingSdk()
{
    m_services.StopDrawingSdk();
}

void CKrApplication::MainWindowCreated(QWidget* window)
{
    KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("Initialize System Services"));
    // The services are made ready before the editor event, so that its receivers can use them.
    m_services.OnMainWindowReady();
    KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("Fire MainFrameCreated"));
    FireMainFrameEvent(window, true);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        // Emitted each time the event loop is about to wait, so the work connected here runs often
        // and should stay short.
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { OnAboutToBlock(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] {});
    }
    if (m_switches.IsPerformanceLog() && QCoreApplication::instance()) {
        // Keeps the event loop waking so that the heartbeat goes on.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->start(250);
        // Tells the logger the process, the thread and the folder for its files. If it cannot be
        // started, that is only logged and the program goes on.
        const QStringList args = {
            QStringLiteral("-p%1").arg(QCoreApplication::applicationPid()),
            QStringLiteral("-t%1").arg(krCurrentThreadId()),
            QStringLiteral("-f%1").arg(QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/')))};
        if (!QProcess::startDetached(QStringLiteral("KrPerfLogger"), args))
            KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("KrPerfLogger could not be started"));
    }
}

void CKrApplication::MainWindowDestroyed(QWidget* window)
{
    // Receivers hear of the closing while the services are still up, the reverse of the order in
    // MainWindowCreated.
    FireMainFrameEvent(window, false);
    m_services.OnMainWindowClosing();
}

void CKrApplication::LoadStartupModules()
{
    m_services.LoadStartupModules();
}

void CKrApplication::UnloadAllModules()
{
    m_services.UnloadAllModules();
}

void CKrApplication::OnAboutToBlock()
{
    m_services.UpdateAllDocuments();
    // Looked up on each call, because the helper and its hook can be set or removed at run time.
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrIdleHook* hook = helper->GetIdleHook())
            hook->onIdle();
}

// Takes ownership of the given translators. The former ones are deleted first, so the new array
// must not contain any of them.
void CKrApplication::SetTranslators(const OdArray<QTranslator*>& translators)
{
    for (QTranslator* t : m_translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    m_translators = translators;
    for (QTranslator* t : m_translators)
        QCoreApplication::installTranslator(t);
}

// Does not wait for the thread: it wakes, returns and deletes itself, so the pointer is dropped at
// once. A second call does nothing.
void CKrApplication::ReleaseATFBomb()
{
    if (m_atfBomb)
        m_atfBomb->Disarm();
    m_atfBomb = nullptr;
}

bool CKrApplication::IsCommandChannelEnabled()
{
    return CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("commandchannel")));
}

void CKrApplication::ExecuteChannelCommand(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Logged before it runs, so the record exists even if the command ends the program.
    KR_SYSTEM_RECORD("nativeEventFilter", QStringLiteral("Command channel: %1").arg(text));
    m_services.ExecuteExpression(CKrString(text), nullptr);
}

bool CKrApplication::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    // The registered hook sees each native event first; when it answers true, the event counts as
    // handled and nothing below runs.
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrNativeEventHook* hook = helper->GetNativeEventHook())
            if (hook->nativeEvent(eventType, message, result))
                return true;
    if (eventType != KrWin::kNativeEventType || !message)
        return false;
    const auto* msg = static_cast<const KrWin::MSG*>(message);
    if (msg->message != KrWin::WM_COPYDATA)
        return false;
    const auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg->lParam);
    // One byte would be only the terminating zero, so at least two are needed for a command.
    if (!cds || cds->dwData == kSingleInstanceTag || cds->cbData <= 1 || !cds->lpData)
        return false;
    if (!IsCommandChannelEnabled()) {
        KR_SYSTEM_RECORD("nativeEventFilter", QStringLiteral("Command channel is disabled; message ignored"));
        return false;
    }
    // The last byte is the sender's terminating zero; copying stops at a zero.
    const char* data = static_cast<const char*>(cds->lpData);
    // For the five bytes "ab", zero, "c", zero the limit is 4 and the length 2, so "ab" is run.
    // The search never goes past the limit when no zero is found.
    const int limit = int(cds->cbData) - 1;
    const int length = int(qstrnlen(data, uint(limit)));
    ExecuteChannelCommand(QByteArray(data, length));
    return true;
}

void CKrApplication::WriteHeartbeat()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Writes at most once in more than 50 ms. The tests run in this order so that the lock is
    // taken only when a write is due and the memory is attached; after a failed lock the time is
    // not noted, and the next call tries again.
    if (now - m_lastHeartbeat <= 50 || !m_perfMemory.isAttached() || !m_perfMemory.lock())
        return;
    m_lastHeartbeat = now;
    if (m_perfMemory.size() >= 8)
        std::memcpy(m_perfMemory.data(), &now, 8);
    m_perfMemory.unlock();
}

void CKrApplication::FireMainFrameEvent(QWidget* window, bool created)
{
    // The editor must be the program's own; another class raises
    // OdError_NotThatKindOfClass.
    OdSmartPtr<CKrEditor> editor = OdSmartPtr<CKrEditor>::checked(odedEditor().get());
    // Without an editor there is no one to notify, so the event is dropped.
    if (!editor)
        return;
    if (created)
        editor->fire_mainFrameCreated(window);
    else
        editor->fire_mainFrameDestroyed(window);
}
