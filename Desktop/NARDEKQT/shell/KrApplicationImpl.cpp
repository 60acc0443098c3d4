/*
 * Builds the application object's services from their parts and drives them through start-up, the
 * main window's life and shut-down. The constructor creates the services before an extended API
 * module is known; InitializeDrawingSdk supplies that module and starts the drawing SDK, and
 * MainWindowCreated then tells the services and the editor about the window and hooks up idle
 * work. Command texts sent to the process pass through ChannelText in two phases: a temporary
 * filter queues them until OpenCommandChannel runs the queue and installs the application itself
 * as the filter. The free functions handle library loading, the performance logger and exit
 * statuses.
 */
#include "KrApplicationImpl.h"
#include "KrDocumentTransition.h"
#include "KrSwitchesParser.h"
#include "KrATFBomb.h"
#include "KrEditorReactorImpl.h"
#include "KrExecutionContextImpl.h"
#include "KrExtendedApiModule.h"
#include "KrGripUpdateReactorImpl.h"
#include "KrModalEventLoop.h"
#include "KrPerfSettings.h"
#include "KrMainWindowModule.h"
#include "KrRibbonModule.h"
#include "KrSecurityImpl.h"
#include "KrServicesModule.h"
#include "KrUIManagerModule.h"
#include "KrDebugSettings.h"
#include "KrEditor.h"
#include "OdEditor.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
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
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QThread>
#include <QTranslator>
#include <clocale>
#include <cstring>
#include <functional>

// One record of the system log, with the caller's file and line.
#define KR_SYSTEM_RECORD(function, message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1, message)

namespace {
// Atomic, so one thread may switch the mode while another reads it without a lock. Loading is
// direct until it is switched on.
std::atomic<bool> g_threadedLoading{false};

// WM_COPYDATA messages whose dwData carries this tag are never command text; ChannelText lets them
// pass on unconsumed.
constexpr quint64 kSingleInstanceTag = 0xBAD0BAD0u;

// A native event filter that hands each message to a function until it is
// destroyed.
class CKrChannelHold : public QAbstractNativeEventFilter
{
public:
    explicit CKrChannelHold(std::function<bool(const QByteArray&, void*)> take) : m_take(std::move(take)) {}
    // Uninstalls itself, so resetting the owning pointer is enough to end the hold. The
    // application object may already be gone at exit, hence the check.
    ~CKrChannelHold() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/) override
    {
        // True consumes the message, so Qt delivers it no further; false lets it go its normal
        // way.
        return m_take(eventType, message);
    }

private:
    std::function<bool(const QByteArray&, void*)> m_take;
};


// Runs one library load on its own thread. Handle is meaningful only after wait() has returned,
// which also makes the worker's write visible to the caller without a lock.
class CKrLoadLibThread : public QThread
{
public:
    explicit CKrLoadLibThread(const QString& path) : m_path(path) {}
    void* Handle() const { return m_handle; }

protected:
    void run() override { m_handle = KrWin::LoadLibraryW(m_path); }

private:
    QString m_path;
    // Starts as all bits set rather than null, so a thread that never ran can be told from a load
    // that returned null.
    void* m_handle = reinterpret_cast<void*>(~quintptr(0));
};
} // namespace

// Gives null both when no application is published and when the published one is of another class,
// so callers must check the result.
CKrApplicationImpl* KrApp()
{
    return dynamic_cast<CKrApplicationImpl*>(GetKrApplication());
}

void KrSetThreadedLibraryLoading(bool on)
{
    g_threadedLoading = on;
}

bool KrIsThreadedLibraryLoading()
{
    return g_threadedLoading;
}

// Blocks until the library is loaded in either mode: the worker changes the thread that loads, not
// when the caller continues. Without a Qt application object the load is direct, as there are no
// events to deliver.
void* CKrApplicationImpl::LoadLibrary(const QString& path)
{
    if (!g_threadedLoading || !QCoreApplication::instance())
        return KrWin::LoadLibraryW(path);
    // A load in the middle of a switch, close or open of a drawing (an
    // add-in's callback loads a library) delivers nothing first: what waits
    // would run in the middle of that change.
    if (!KrDocumentTransition::IsActive()) {
        // Pending events are delivered now because the wait below blocks this thread's event loop.
        // Handlers can therefore run inside this call, and callers must tolerate changes they
        // make.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    CKrLoadLibThread thread(path);
    thread.start(QThread::InheritPriority);
    thread.wait();
    return thread.Handle();
}

bool KrStartPerfLogger(const QString& programFolder, const QString& tempPath, qint64 processId, quint64 threadId)
{
    const QFileInfo logger(QDir(programFolder).absoluteFilePath(QStringLiteral("KrPerfLogger")));
    // The empty-folder test matters because QDir takes an empty path as the current directory, so
    // a program of that name in the working directory would otherwise qualify.
    if (programFolder.isEmpty() || !logger.isFile() || !logger.isExecutable()) {
        KR_SYSTEM_RECORD("MainWindowCreated",
                         QStringLiteral("KrPerfLogger is not in the program's folder \"%1\"").arg(programFolder));
        return false;
    }
    if (tempPath.isEmpty()) {
        KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("KrPerfLogger is not started: no temporary folder"));
        return false;
    }
    QString folder = QDir::toNativeSeparators(tempPath);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    // Process 1234, thread 1240 and folder "/tmp" give "-p1234", "-t1240" and "-f/tmp/". Each
    // value is a separate list entry, so a folder name with spaces stays one argument.
    const QStringList args = {QStringLiteral("-p%1").arg(processId), QStringLiteral("-t%1").arg(threadId),
                              QStringLiteral("-f%1").arg(folder)};
    // Detached, so the logger is not a child to wait for and can outlive this process. True means
    // only that it was launched.
    if (!QProcess::startDetached(logger.absoluteFilePath(), args, programFolder)) {
        KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("KrPerfLogger could not be started"));
        return false;
    }
    return true;
}

int KrProcessExitStatus(int exitCode)
{
    // Codes that fit pass unchanged and unrecorded. A code of 256 would otherwise be cut to its
    // low 8 bits and end as 0, which reads as success; here it becomes 125. Likewise -1 becomes
    // 125, with 0xffffffff in the record.
    if (exitCode >= 0 && exitCode <= 255)
        return exitCode;
    const int status = exitCode == CKrATFBomb::kExitCode ? 124 : 125;
    KR_SYSTEM_RECORD("KrProcessExitStatus", QStringLiteral("Exit code %1 (0x%2) ends the process with status %3")
                                         .arg(exitCode)
                                         .arg(quint32(exitCode), 8, 16, QLatin1Char('0'))
                                         .arg(status));
    return status;
}

CKrApplicationImpl::CKrApplicationImpl(int& argc, char** argv) : m_switches(KrParseStartupSwitches(argc, argv))
{
    // The services own the parts that this layer makes.
    CKrSystemServicesParts parts;
    // The UI manager makes its layout records through the main window's maker.
    KrRegisterMainWindowLayouts();
    parts.ui = CreateKrUI();
    parts.ribbonUI = CreateKrRibbonUI();
    auto editorReactor = std::make_unique<OdStaticRxObject<CKrEditorReactorImpl>>();
    auto gripReactor = std::make_unique<OdStaticRxObject<CKrGripUpdateReactorImpl>>();
    // The plain pointers are taken before ownership moves into the parts. Moving a unique_ptr does
    // not move the object, so they stay valid for as long as the services keep the reactors.
    m_editorReactor = editorReactor.get();
    m_gripReactor = gripReactor.get();
    parts.editorReactor = std::move(editorReactor);
    parts.gripReactor = std::move(gripReactor);
    parts.security = std::make_unique<CKrSecurityImpl>();
    parts.makeCommandContext = [](CKrSystemServices* services) -> std::unique_ptr<CKrExecutionContext> {
        return std::make_unique<CKrCommandExecutionContextImpl>(services);
    };
    // Reads m_extendedApi at the time of the call, not now: it is still null here and is set by
    // InitializeDrawingSdk.
    parts.loadExtendedApi = [this](const CKrString& namePart) {
        return CKrExtendedApiModule::LoadOnDemand(m_extendedApi, namePart);
    };
    parts.askPerformanceConsent = [] {
        CQdPerfSettings(QStringLiteral("Fenwald"), QStringLiteral("Moltrane"), QStringLiteral("PerfMon"),
                        QStringLiteral("UserChoice"), QStringLiteral("Version"), 14)
            .CheckUserChoice();
    };
    // m_services stays null until this call returns, so nothing that runs inside it may use
    // GetSystemServices.
    m_services = CreateKrSystemServices(this, std::move(parts));
    // The file search looks for external references beside the drawing
    // being attached to.
    CKrSystemServices* services = m_services.get();
    // Set only now because the listener needs the finished services object. It keeps a plain
    // pointer, so it must not be called after the services are destroyed.
    m_editorReactor->SetAttachTargetListener(
        [services](OdDbDatabase* target) { services->SetFindFileAttachTarget(target); });

    // On Unix, Qt's application object adopts the user's locale. Resetting the numeric part keeps
    // the C library reading and writing "1.5" with a point where the user's locale has a comma.
    std::setlocale(LC_NUMERIC, "POSIX");
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // Skipped when the style is already of this class, so a second application object does not
    // replace it. QApplication takes ownership of the new style.
    if (QCoreApplication::instance() && !qobject_cast<CKrWindowsStyle*>(QApplication::style()))
        QApplication::setStyle(new CKrWindowsStyle);
    // The kernel knows one script engine: the first application made keeps
    // the registration.
    if (!GetKrScriptEngine())
        SetKrScriptEngine(&m_scriptEngine);
    // Makes an 8-byte shared segment for the heartbeat time, zeroed under its lock. Creation fails
    // if the key already exists; the segment is then not attached, and both WriteHeartbeat and the
    // destructor leave it alone.
    if (m_switches->IsPerformanceLog()) {
        m_perfMemory.setKey(QStringLiteral("KrPerfLogger"));
        if (m_perfMemory.create(8, QSharedMemory::ReadWrite) && m_perfMemory.lock()) {
            std::memset(m_perfMemory.data(), 0, 8);
            m_perfMemory.unlock();
        }
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Installed already in the constructor so that texts arriving during start-up are queued.
        // ChannelText returns false for every other message, and those go on as usual.
        m_channelHold = std::make_unique<CKrChannelHold>([this](const QByteArray& eventType, void* message) {
            QByteArray text;
            if (!ChannelText(eventType, message, text))
                return false;
            KR_SYSTEM_RECORD("nativeEventFilter",
                             QStringLiteral("Command channel holds until the start-up drawings are open: %1")
                                 .arg(QString::fromUtf8(text)));
            m_heldChannelTexts.append(text);
            return true;
        });
        app->installNativeEventFilter(m_channelHold.get());
    }
}

CKrApplicationImpl::~CKrApplicationImpl()
{
    // Zeroes the heartbeat before letting go, so that a process still attached sees 0 instead of
    // the last time written.
    if (m_perfMemory.isAttached()) {
        if (m_perfMemory.lock()) {
            std::memset(m_perfMemory.data(), 0, size_t(m_perfMemory.size()));
            m_perfMemory.unlock();
        }
        m_perfMemory.detach();
    }
    // Withdraws the script engine only if it is this object's own; a registration made by another
    // application object stays.
    if (GetKrScriptEngine() == &m_scriptEngine)
        SetKrScriptEngine(nullptr);
    // Qt ignores the removal of a filter that was never installed, so this also holds when
    // OpenCommandChannel did not run.
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (QTranslator* t : m_translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

bool CKrApplicationImpl::IsEmbedding() const
{
    return m_switches->IsEmbedding();
}

QMainWindow* CKrApplicationImpl::GetMainWindow() const
{
    // Null before a main frame is set, and also when the frame's widget is not a QMainWindow.
    return m_mainFrame ? qobject_cast<QMainWindow*>(m_mainFrame->GetWidget()) : nullptr;
}

std::unique_ptr<CKrInputLoop> CKrApplicationImpl::CreateInputLoop()
{
    return std::unique_ptr<CKrInputLoop>(new CKrModalEventLoop);
}

void CKrApplicationImpl::InitializeDrawingSdk(CKrExtendedApiModule* extendedApi)
{
    // Must come before StartDrawingSdk: the on-demand loader given to the services passes this
    // pointer on, and a load during the start would otherwise get null.
    m_extendedApi = extendedApi;
    if (m_switches->IsAtfBomb()) {
        m_atfBomb = new CKrATFBomb(this);
        // The thread object deletes itself once it has finished, which is why ReleaseATFBomb only
        // disarms it and drops the pointer.
        QObject::connect(m_atfBomb, &QThread::finished, m_atfBomb, &QObject::deleteLater);
        m_atfBomb->start(QThread::InheritPriority);
    }
    m_services->StartDrawingSdk();
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(&m_eventFilter);
}

void CKrApplicationImpl::UninitializeDrawingSdk()
{
    m_services->StopDrawingSdk();
}

void CKrApplicationImpl::MainWindowCreated(QWidget* window)
{
    KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("Initialize System Services"));
    // The services are made ready before the creation event, so the editor's listeners can already
    // use them. The peers follow the event, and idle work is connected last, so it cannot run
    // before these steps are done.
    m_services->OnMainWindowReady();
    KR_SYSTEM_RECORD("MainWindowCreated", QStringLiteral("Fire MainFrameCreated"));
    FireMainFrameEvent(window, true);
    StartMainFramePeers(window);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { OnAboutToBlock(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] {});
    }
    if (m_switches->IsPerformanceLog() && QCoreApplication::instance()) {
        // Keeps the event loop waking so that the heartbeat goes on.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->start(250);
        // Without a current profile the temporary folder is passed as empty; KrStartPerfLogger
        // then records the reason and starts nothing. Its result is not used, because start-up
        // goes on without the logger.
        CKrProfile* profile = m_services->GetProfileManager().GetCurrentProfile();
        const CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        KrStartPerfLogger(QCoreApplication::applicationDirPath(), files ? QString(files->GetTempPath()) : QString(),
                          QCoreApplication::applicationPid(), quint64(krCurrentThreadId()));
    }
}

void CKrApplicationImpl::MainWindowDestroyed(QWidget* window)
{
    // Mirrors creation in reverse: listeners hear of the destruction before the services begin
    // closing.
    FireMainFrameEvent(window, false);
    m_services->OnMainWindowClosing();
}

void CKrApplicationImpl::LoadStartupModules()
{
    m_services->LoadStartupModules();
}

void CKrApplicationImpl::UnloadAllModules()
{
    m_services->UnloadAllModules();
}

// Runs each time the event loop is about to wait for input, so work added here is repeated often
// and should be short. Documents are brought up to date before the idle hook sees them.
void CKrApplicationImpl::OnAboutToBlock()
{
    m_services->UpdateAllDocuments();
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrIdleHook* hook = helper->GetIdleHook())
            hook->onIdle();
}

// Takes ownership of the translators and deletes the previous set. The new array must therefore
// hold none of the current pointers, as those are deleted before the installation. Qt searches the
// last installed translator first, so later entries win when two translate the same text.
void CKrApplicationImpl::SetTranslators(const OdArray<QTranslator*>& translators)
{
    for (QTranslator* t : m_translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    m_translators = translators;
    for (QTranslator* t : m_translators)
        QCoreApplication::installTranslator(t);
}

void CKrApplicationImpl::ReleaseATFBomb()
{
    if (m_atfBomb)
        m_atfBomb->Disarm();
    m_atfBomb = nullptr;
}

bool CKrApplicationImpl::IsCommandChannelEnabled()
{
    return CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("commandchannel")));
}

void CKrApplicationImpl::ExecuteChannelCommand(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Recorded before execution, so the log names the text even if running it never returns.
    KR_SYSTEM_RECORD("nativeEventFilter", QStringLiteral("Command channel: %1").arg(text));
    m_services->ExecuteExpression(CKrString(text), nullptr);
}

void CKrApplicationImpl::OpenCommandChannel()
{
    if (m_channelOpen)
        return;
    // Set before the texts run: one of them may lead back here, and the nested call must return at
    // once instead of draining the queue out of turn. With A and B held and C arriving while A
    // runs, the order is A, B, C.
    m_channelOpen = true;
    // The hold stays installed while the held texts run: a text that a
    // nested event loop receives meanwhile queues behind them.
    while (!m_heldChannelTexts.isEmpty())
        ExecuteChannelCommand(m_heldChannelTexts.takeFirst());
    // Destroying the hold uninstalls it, and the application takes over directly after. No event
    // is processed between the two, so no text falls through or is taken twice.
    m_channelHold.reset();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

bool CKrApplicationImpl::ChannelText(const QByteArray& eventType, void* message, QByteArray& text)
{
    if (eventType != KrWin::kNativeEventType || !message)
        return false;
    const auto* msg = static_cast<const KrWin::MSG*>(message);
    if (msg->message != KrWin::WM_COPYDATA)
        return false;
    const auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg->lParam);
    // A size of 0 or 1 leaves no room for text beside the terminating byte. Such messages are not
    // consumed.
    if (!cds || cds->dwData == kSingleInstanceTag || cds->cbData <= 1 || !cds->lpData)
        return false;
    // Tested after the cheaper checks, so the record is written only for messages that would
    // otherwise have been executed or held.
    if (!IsCommandChannelEnabled()) {
        KR_SYSTEM_RECORD("nativeEventFilter", QStringLiteral("Command channel is disabled; message ignored"));
        return false;
    }
    // The last byte is the sender's terminating zero; copying stops at a zero.
    const char* data = static_cast<const char*>(cds->lpData);
    // For "LINE" plus its zero, cbData is 5, the limit 4 and the length 4. With "AB", a zero, "CD"
    // and a zero, cbData is 6 and the limit 5, but the length is 2 and only "AB" is taken. The
    // bytes are copied, so the text outlives the message and can be queued.
    const int limit = int(cds->cbData) - 1;
    const int length = int(qstrnlen(data, uint(limit)));
    text = QByteArray(data, length);
    return true;
}

bool CKrApplicationImpl::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    // The API hook comes first and may consume any native message, command texts included. It
    // takes part only after OpenCommandChannel, since this filter is not installed before that.
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrNativeEventHook* hook = helper->GetNativeEventHook())
            if (hook->nativeEvent(eventType, message, result))
                return true;
    QByteArray text;
    if (!ChannelText(eventType, message, text))
        return false;
    ExecuteChannelCommand(text);
    return true;
}

void CKrApplicationImpl::WriteHeartbeat()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // At most one write in about 50 ms: after a write at 1000, a call at 1050 is skipped and one
    // at 1051 writes. The lock is tried last, so every early return leaves the segment unlocked.
    if (now - m_lastHeartbeat <= 50 || !m_perfMemory.isAttached() || !m_perfMemory.lock())
        return;
    m_lastHeartbeat = now;
    if (m_perfMemory.size() >= 8)
        std::memcpy(m_perfMemory.data(), &now, 8);
    m_perfMemory.unlock();
}

void CKrApplicationImpl::FireMainFrameEvent(QWidget* window, bool created)
{
    // The editor must be the program's own; another class raises
    // OdError_NotThatKindOfClass.
    OdSmartPtr<CKrEditor> editor = OdSmartPtr<CKrEditor>::checked(odedEditor().get());
    // Without an editor there is nobody to tell, and the event is dropped silently.
    if (!editor)
        return;
    if (created)
        editor->fire_mainFrameCreated(window);
    else
        editor->fire_mainFrameDestroyed(window);
}
