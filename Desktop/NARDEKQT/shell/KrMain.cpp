#include "KrMain.h"
#include "KrLISPModuleShim.h"
#include "KrActionsModule.h"
#include "KrDCLWindow.h"
#include "KrAddinsModule.h"
#include "KrColorTheme.h"
#include "KrFontFileDialog.h"
#include "KrHelpOpener.h"
#include "KrCommandLineModule.h"
#include "KrCrashSetup.h"
#include "KrCustomEvent.h"
#include "KrDlgWelcome.h"
#include "KrEditorReactorImpl.h"
#include "KrGraphicsCheck.h"
#include "KrHostAppServices.h"
#include "KrIconHandler.h"
#include "KrPreMainData.h"
#include "KrProfileManager.h"
#include "KrServicesVersion.h"
#include "KrSplash.h"
#include "KrAppDataManager.h"
#include "KrTTFDatabase.h"
#include "KrExtendedApiModule.h"
#include "KrGuiApplication.h"
#include "KrLogger.h"
#include "KrMainWindowModule.h"
#include "KrMainFrame.h"
#include "KrMessageBox.h"
#include "KrMigrationDialog.h"
#include "KrMigrationStartUp.h"
#include "KrPathMacros.h"
#include "KrPreferencesModule.h"
#include "KrQtColorPicker.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrServicesCom.h"
#include "KrSessionImpl.h"
#include "KrSettingsStore.h"
#include "KrSignalHandler.h"
#include "KrSplitArguments.h"
#include "KrSwitchesParser.h"
#include "KrSteps.h"
#include "KrTestUtils.h"
#include "KrTimer.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "KrWinLibrary.h"
#include "KrWinProcess.h"
#include "OdaKit.h"
#include <cstring>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QResource>
#include <QScreen>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <doctest/doctest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A phase record of the system log.
#define KR_PHASE(text) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "main", 0x21, 1, QStringLiteral(text))
#define KR_PHASE_ARG(text, value) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "main", 0x21, 1, QStringLiteral(text).arg(value))

CKrString Str(const char* latin1)
{
    return CKrString(QString::fromLatin1(latin1));
}

// Leak detection module kept for the whole process.
struct LeakDetectionHolder
{
    KrWin::HMODULE module = nullptr;
    void (*uninit)() = nullptr;
    bool engaged = false;

    void Release()
    {
        if (!engaged)
            return;
        if (uninit)
            uninit();
        KrWin::FreeLibrary(module);
        engaged = false;
    }
    ~LeakDetectionHolder() { Release(); }
};
LeakDetectionHolder g_leakDetection;

void StartLeakDetection()
{
    const QString folder = GetKrUserDataPath(0, false, false, false) + QStringLiteral("/MemoryLeakDetection/");
    KrWin::HMODULE module = KrWin::LoadLibraryW(QStringLiteral("MemoryLeakDetection_24.7_17.tx"));
    if (!module)
        return;
    auto init = reinterpret_cast<void (*)(const char16_t*)>(KrWin::GetProcAddress(module, "InitializeMLD"));
    auto uninit = reinterpret_cast<void (*)()>(KrWin::GetProcAddress(module, "UninitializeMLD"));
    if (init)
        init(reinterpret_cast<const char16_t*>(folder.utf16()));
    g_leakDetection.Release();
    g_leakDetection.module = module;
    g_leakDetection.uninit = uninit;
    g_leakDetection.engaged = true;
}

// Waits in 100 ms steps until a debugger has attached to this process.
void WaitForDebuggerToAttach()
{
    for (;;) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("TracerPid:") && line.mid(10).trimmed() != "0")
                    return;
        }
        QThread::msleep(100);
    }
}

// Every argument in double quotes followed by one blank.
QString ComposeHandOver(const QStringList& args)
{
    QString text;
    for (const QString& a : args)
        text += QLatin1Char('"') + a + QStringLiteral("\" ");
    return text;
}

// The running instance has a working folder of its own: a drawing named
// relative to this process's folder travels as an absolute name.
QStringList WithAbsoluteDrawings(QStringList args, const QStringList& drawings)
{
    for (int i = 1; i < args.size(); ++i) {
        QString name = args.at(i);
        while (!name.isEmpty() && name.back().isSpace())
            name.chop(1);
        if (!name.isEmpty() && drawings.contains(name) && QFileInfo(name).isRelative())
            args[i] = QDir::toNativeSeparators(QDir::current().absoluteFilePath(name));
    }
    return args;
}

QStringList ArgumentsInUse(int argc, char** argv)
{
    const QStringList qtArgs = QCoreApplication::arguments();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << (i < qtArgs.size() ? qtArgs.at(i) : QString::fromLocal8Bit(argv[i]));
    return args;
}

void ResetProfileFolder(const QString& programFolder)
{
    QFile file(QDir::cleanPath(programFolder + QStringLiteral("/../Default Files/")) + QStringLiteral("/version.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QSettings::SettingsMap map;
    KrReadXmlSettingsFile(file, map);
    QString version;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key().compare(QStringLiteral("Product/version"), Qt::CaseInsensitive) == 0)
            version = it.value().toString();
    int a = 0, b = 0, c = 0;
    const QString userData = GetKrUserDataPath(0, false, false, false);
    if (!KrParseDataVersion(CKrString(version), a, b, c) || !QDir(userData).exists())
        return;
    QDir versionFolder(userData + QLatin1Char('/') + version);
    if (versionFolder.exists())
        versionFolder.removeRecursively();
}

// Shows the main window as the saved layout and the switches ask.
void ShowMainWindowByLayout(QWidget* window, CKrStartupSwitches& switches, bool layoutEmpty)
{
    if (CKrTestUtils::IsGUIEnabled()) {
        const bool headless = switches.IsHeadless();
        if (layoutEmpty) {
            if (switches.IsMinimized())
                window->showMinimized();
            else
                window->showMaximized();
        } else if (headless) {
            window->hide();
        } else if (switches.IsMinimized()) {
            window->showMinimized();
        } else {
            window->show();
        }
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        window->showMinimized();
        return;
    }
    const QPoint corner = screens.last()->geometry().topLeft();
    window->move(corner);
    window->showMinimized();
    window->move(corner);
}

[[noreturn]] void ExitProcess(int exitCode)
{
    const int status = KrProcessExitStatus(exitCode);
    KR_PHASE("Exit Done");
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

// The execution contexts' allocator works in a fixed arena for the whole
// run.
void CreateKernelAllocator()
{
    alignas(16) static unsigned char arena[0x200000];
    CKrExecutionContext::CreateAllocator(arena, sizeof(arena));
}

// The developer's wait, asked for by KR_HOLVANE_ATTACH_DEBUGGER=1.
void WaitForDebuggerWhenAsked()
{
    if (CKrUtilsBase::getenv(Str("KR_HOLVANE_ATTACH_DEBUGGER")).toInt() == 1)
        WaitForDebuggerToAttach();
}

// What main makes and keeps, made by the steps of its tables in this order
// and living in main's frame until the process ends. An early exit tears
// down what exists and returns; the normal end leaves the process at once.
class CKrMainRun
{
public:
    CKrMainRun(int argc, char** argv) : m_argc(argc), m_argv(argv), m_useArgc(argc), m_useArgv(argv) {}
    CKrMainRun(const CKrMainRun&) = delete;
    CKrMainRun& operator=(const CKrMainRun&) = delete;

    // Up to the application object and the hand-over to a running instance
    // (after which HandedOver tells main to tear down and return).
    std::vector<CKrStep> StartSteps();
    bool HandedOver() const { return m_handedOver; }
    void TearDown();
    // The initialisation phases, up to the optional modules.
    std::vector<CKrStep> InitialisationSteps();
    bool IsQuitting() { return Services().IsQuitting(); }
    // The main window and the event loop, then the main window's end.
    std::vector<CKrStep> MainWindowSteps();
    std::vector<CKrStep> MainWindowEndSteps();
    // The shut-down phases after the main window.
    std::vector<CKrStep> ShutDownSteps();
    int ExitCode() const { return m_exitCode; }

private:
    CKrStartupSwitches& AppSwitches() { return m_app->GetStartupSwitches(); }
    CKrSystemServices& Services() { return m_app->GetSystemServices(); }

    // Start-up before the application object.
    void SetUpTestFramework();
    void CreateModuleLoaders();
    void ReadArgumentsFromEnvironment();
    void ParseSwitches();
    void CreateResources();
    void StartCrashReporting();
    void WriteProductRecords();
    void SetQtIdentity();
    void CheckGraphics();
    // The application object and the early exits.
    void CreateApplication();
    void MeasureScreen();
    void WriteStartRecords();
    void PublishProgramLocation();
    void HandOver();
    // Initialisation phases.
    void CreateMigrationMarker();
    void InitializeApplication();
    void PublishApplication();
    void CreateSplash();
    void ShowSplashMessage();
    void InitializeDrawingSdk();
    void LoadOptionalModules();
    void CheckDriverBlacklistUnlessQuitting();
    void CreateMainWindow();
    void InitializeMFCUI();
    void ShowMainWindowUnlessQuitting();
    void EnablePerformanceMonitorByPreference();
    // Running.
    void Run();
    int RunTests();
    // Shut-down phases.
    void DestroyMainWindow();
    void DeallocateGlContexts();
    void UnloadLispModule();

    const int m_argc;
    char** const m_argv;
    std::optional<CKrSessionImpl> m_session;
    std::unique_ptr<CKrLispHelperUtils> m_lispHelperUtils;
    std::unique_ptr<CKrAPIHelper> m_apiHelper;
    std::optional<doctest::Context> m_testContext;
    std::optional<CKrExtendedApiModule> m_extendedApi;
    std::unique_ptr<CKrMFCUI> m_mfcui;
    std::optional<CKrLISPModule> m_lispModule;
    std::unique_ptr<CKrIncrementalTimerHelper> m_startupTimer;
    // The arguments in use: the process's own or those of NardekArgs (a
    // rebuilt array is never freed).
    int m_useArgc;
    char** m_useArgv;
    std::unique_ptr<CKrStartupSwitches> m_switches;
    QString m_appFolder;
    std::unique_ptr<CKrResourcesImpl> m_resources;
    QString m_version;
    QString m_crashFolder;
    bool m_crashHandlerStarted = false;
    std::unique_ptr<ProfileStarter> m_graphics;
    std::unique_ptr<CKrGuiApplication> m_app;
    int m_physicalWidth = 0;
    QString m_programFolder;
    bool m_handedOver = false;
    std::unique_ptr<QSplashScreen> m_splash;
    std::unique_ptr<CKrMainFrame> m_mainFrame;
    // The process-wide icon handler, from before the main window to after it.
    std::unique_ptr<CKrIconHandler> m_iconHandler;
    QWidget* m_mainWindow = nullptr;
    int m_exitCode = 0;
};

// ---------------------------------------------------------------------------
// The tables

std::vector<CKrStep> CKrMainRun::StartSteps()
{
    return {
        // Start-up before the application object.
        {"pre-main data", [] { KrInitPreMainData(); InitUserDataOverrides(); }},
        {"image reader limit", [] {
             KrWin::SetEnvironmentVariable(QStringLiteral("QT_IMAGEIO_MAXALLOC"), QStringLiteral("268435456"));
         }},
        // The program's version resource in its Linux form.
        {"program version", [] { QCoreApplication::setApplicationVersion(QStringLiteral(VELMC_VERSION)); }},
        {"debugger wait", [] { WaitForDebuggerWhenAsked(); }},
        {"session", [this] { m_session.emplace(); }},
        {"Qt message handler", [] { qInstallMessageHandler(KrQtMessageHandler); }},
        {"allocator", [] { CreateKernelAllocator(); }},
        {"LISP utilities", [this] { m_lispHelperUtils = CreateKrLispHelperUtils(); }},
        {"API helper", [this] { m_apiHelper = CreateKrAPIHelper(); }},
        {"early exception handlers", [] { KrInstallEarlyExceptionHandlers(); }},
        {"kernel", [] { krInit(); }},
        {"test framework", [this] { SetUpTestFramework(); }},
        {"test utilities", [] { CreateTestUtils(); }},
        {"module loaders", [this] { CreateModuleLoaders(); }},
        {"start-up timer", [this] {
             m_startupTimer = std::make_unique<CKrIncrementalTimerHelper>(Str("main::startup"), true, true, false);
         }},
        {"arguments", [this] { ReadArgumentsFromEnvironment(); }},
        {"switches", [this] { ParseSwitches(); }},
        {"resources", [this] { CreateResources(); }},
        {"leak detection", [this] {
             if (m_switches->IsMemoryLeakDetection())
                 StartLeakDetection();
         }},
        {"command-line flag", [] {
             KrWin::SetEnvironmentVariable(QStringLiteral("KR_HOLVANE_IS_NARDEK_CLI"), QStringLiteral("0"));
         }},
        {"early exception handlers removed", [] { KrRemoveEarlyExceptionHandlers(); }},
        {"crash reporting", [this] { StartCrashReporting(); }},
        {"product log", [this] { WriteProductRecords(); }},
        {"Qt identity", [this] { SetQtIdentity(); }},
        {"graphics check", [this] { CheckGraphics(); }},
        // The application object and the early exits.
        {"application object", [this] { CreateApplication(); }},
        {"screen width", [this] { MeasureScreen(); }},
        {"application name for tests", [] {
             CKrTestUtils::SetApplicationName(CKrString(QCoreApplication::applicationName()));
             CKrTestUtils::SetApplicationFilePath(CKrString(QCoreApplication::applicationFilePath()));
         }},
        {"start records", [this] { WriteStartRecords(); }},
        {"program location", [this] { PublishProgramLocation(); }},
        {"hand-over", [this] { HandOver(); }},
    };
}

std::vector<CKrStep> CKrMainRun::InitialisationSteps()
{
    return {
        {"performance monitor", [this] {
             if (AppSwitches().IsPerformanceMonitor())
                 CKrIncrementalTimerManager::enable(true);
         }},
        {"migration marker", [this] { CreateMigrationMarker(); }},
        {"profile reset", [this] {
             if (AppSwitches().IsResetProfile())
                 ResetProfileFolder(m_programFolder);
         }},
        {"Application Initialize", [this] { InitializeApplication(); }},
        // Before any preferences are read: their theme colours.
        {"product palette", [] { KrRegisterProductPalette(); }},
        {"TrueType cache", [this] { CKrTTFDatabase::setRegenTtfCache(AppSwitches().IsRegenTtfCache()); }},
        {"application and resources", [this] { PublishApplication(); }},
        {"translations", [] { ReloadTranslations(0); }},
        {"splash", [this] { CreateSplash(); }},
        {"window icon", [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/program.ico"))); }},
        {"splash message", [this] { ShowSplashMessage(); }},
        {"application-data progress", [this] {
             if (!AppSwitches().IsEmbedding())
                 GetKrAppDataManager()->SetSplashScreen(m_splash.get());
         }},
        // The profile manager's start-up (while the drawing kit starts):
        // migration offer and run, profiles, the active profile.
        {"profile start-up", [this] {
             KrProfileStartUpUi ui;
             ui.offer = KrOfferMigration;
             ui.message = [](bool warning, const QString& text) {
                 const QString title = KrResourcesOrDefault().appProgramNamePretty();
                 warning ? CKrMessageBox::warning(nullptr, title, text) : CKrMessageBox::information(nullptr, title, text);
             };
             ui.switches = [this] { return &AppSwitches(); };
             KrInstallProfileStartUp(ui);
         }},
        {"Initialize DWGDirect", [this] { InitializeDrawingSdk(); }},
        // A termination signal that came before the system services existed.
        {"early close request", [this] {
             if (KrTakeEarlyCloseRequest())
                 Services().Quit(0);
         }},
        {"custom assertions", [] { UseCustomAssert(true); }},
        {"MFCUI and LISP module", [this] { LoadOptionalModules(); }},
        {"driver blacklist", [this] { CheckDriverBlacklistUnlessQuitting(); }},
    };
}

std::vector<CKrStep> CKrMainRun::MainWindowSteps()
{
    return {
        {"Create Main Window", [this] { CreateMainWindow(); }},
        {"Check Graphics Blacklist", [] {
             KR_PHASE("Check Graphics Blacklist");
             CKrIncrementalTimerHelper timer(Str("main::CKrAcSignCoreBlacklist"));
         }},
        {"Initialize MFCUI", [this] { InitializeMFCUI(); }},
        {"main window shown", [this] { ShowMainWindowUnlessQuitting(); }},
        {"performance monitor preference", [this] { EnablePerformanceMonitorByPreference(); }},
        {"last window closed", [this] {
             QObject::connect(m_app.get(), &QGuiApplication::lastWindowClosed, m_app.get(), &QCoreApplication::quit);
         }},
        // Running.
        {"run", [this] { Run(); }},
    };
}

std::vector<CKrStep> CKrMainRun::MainWindowEndSteps()
{
    return {
        {"Uninitialize KRX", [this] {
             KR_PHASE("Uninitialize KRX");
             m_app->UnloadAllModules();
         }},
        {"Uninitialize Extended API", [this] {
             KR_PHASE("Uninitialize Extended API");
             m_extendedApi->Uninitialize();
         }},
        {"Uninitialize MFCUI", [this] {
             KR_PHASE("Uninitialize MFCUI");
             m_mfcui->Uninitialize();
         }},
        {"Destroy Main Window", [this] { DestroyMainWindow(); }},
    };
}

std::vector<CKrStep> CKrMainRun::ShutDownSteps()
{
    return {
        {"custom assertions off", [] { UseCustomAssert(false); }},
        {"Deallocate Render Threads", [] { KR_PHASE("Deallocate Render Threads"); }},
        {"Unload Extended API", [this] {
             KR_PHASE("Unload Extended API");
             m_extendedApi->Unload();
         }},
        {"Unload MFCUI", [this] {
             KR_PHASE("Unload MFCUI");
             m_mfcui->Unload();
         }},
        {"Uninitialize DWGDirect", [this] {
             KR_PHASE("Uninitialize DWGDirect");
             m_app->UninitializeDrawingSdk();
         }},
        {"Deallocate GL Contexts", [this] { DeallocateGlContexts(); }},
        {"Unload LISP Module", [this] { UnloadLispModule(); }},
        {"Shut down Crash Reporter", [this] {
             KR_PHASE("Shut down Crash Reporter");
             m_session->End();
         }},
    };
}

// An early exit is a normal end: the session is closed as well.
void CKrMainRun::TearDown()
{
    m_app.reset();
    m_switches.reset();
    SetKrResources(nullptr);
    m_resources.reset();
    DestroyTestUtils();
    krUninit();
    m_session->End();
}

// ---------------------------------------------------------------------------
// Start-up before the application object

// The test framework sees the process's own arguments.
namespace {
// Whether the command line chooses the cases or files to run.
bool HasTestFilter(int argc, char** argv)
{
    static const char* const kFilters[] = {"-tc=", "--test-case=", "-tce=", "--test-case-exclude=", "-sf=",
                                           "--source-file=", "-sfe=", "--source-file-exclude=", "-ts=",
                                           "--test-suite=", "-tse=", "--test-suite-exclude="};
    for (int i = 1; i < argc; ++i)
        for (const char* filter : kFilters)
            if (std::strncmp(argv[i], filter, std::strlen(filter)) == 0)
                return true;
    return false;
}

void ConfigureTestContext(doctest::Context& context, int argc, char** argv)
{
    context.applyCommandLine(argc, argv);
    context.setAsDefaultForAssertsOutOfTestCases();
    context.setAssertHandler(doctest_assert_handler);
    context.setOption("no-breaks", true);
    context.setOption("abort-after", 0);
}
} // namespace

// The cases named "fresh program: ..." need the program as its start left it
// (its main window, its first drawing): an unfiltered run takes them first,
// then the others.
int CKrMainRun::RunTests()
{
    if (HasTestFilter(m_argc, m_argv))
        return m_testContext->run();
    int freshResult = 0;
    {
        doctest::Context fresh;
        ConfigureTestContext(fresh, m_argc, m_argv);
        fresh.setOption("test-case", "fresh program:*");
        freshResult = fresh.run();
    }
    m_testContext->setAsDefaultForAssertsOutOfTestCases();
    m_testContext->setOption("test-case-exclude", "fresh program:*");
    const int result = m_testContext->run();
    return result != 0 ? result : freshResult;
}

void CKrMainRun::SetUpTestFramework()
{
    // The results go out line by line, so that a run that dies midway
    // still shows the cases it ran.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ConfigureTestContext(m_testContext.emplace(), m_argc, m_argv);
    if (CKrTestUtils::IsATFMode())
        KrDoctest::SetAssertFunc(KrDoctest::PreDefFunc::FuncReleaseWithATF);
}

void CKrMainRun::CreateModuleLoaders()
{
    m_extendedApi.emplace();
    m_mfcui = CreateKrMFCUI();
    m_lispModule.emplace();
}

void CKrMainRun::ReadArgumentsFromEnvironment()
{
    bool hasNardekArgs = false;
    const CKrString nardekArgs = CKrUtilsBase::getenv(Str("NardekArgs"), &hasNardekArgs);
    if (hasNardekArgs)
        SplitArguments(nardekArgs.toLocal8Bit().constData(), m_argc > 0 ? m_argv[0] : "", m_useArgc, m_useArgv);
}

void CKrMainRun::ParseSwitches()
{
    m_switches = KrParseStartupSwitches(m_useArgc, m_useArgv);
    if (m_switches->GetAssertLevel())
        KrDoctest::SetAssertLevel(*m_switches->GetAssertLevel());
}

void CKrMainRun::CreateResources()
{
    m_appFolder = m_useArgc < 1 ? QStringLiteral(".") : QFileInfo(QString::fromLatin1(m_useArgv[0])).absolutePath();
    m_resources = std::make_unique<CKrResourcesImpl>(CKrString(m_appFolder), false);
    SetKrResources(m_resources.get());
}

void CKrMainRun::StartCrashReporting()
{
    m_version = GetKrVersionString();
    const KrCrashReporting crash = KrStartCrashReporting(
        *m_session, KrCrashProductData::FromResources(*m_resources, m_version), KrProgramFilePath());
    m_crashFolder = crash.crashFolder;
    m_crashHandlerStarted = crash.started;
}

void CKrMainRun::WriteProductRecords()
{
    KR_LOG("VELM", "velm.log", "main", 0x31, 0x3f, m_resources->appProgramNamePretty());
    KR_LOG("VELM", "velm.log", "main", 0x31, 0x3f, m_version);
}

void CKrMainRun::SetQtIdentity()
{
    QCoreApplication::setOrganizationName(m_resources->appManufacturer());
    QCoreApplication::setOrganizationDomain(m_resources->appUrl());
    QCoreApplication::setApplicationName(m_resources->appProgramNamePretty());
}

void CKrMainRun::CheckGraphics()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    m_graphics = CreateProfileStarter(*m_switches, CKrString(m_appFolder));
    // Qt's shared GL context, only when a drawing view will use it (else
    // plain raster windows).
    PrepareSharedGLContexts(m_graphics.get());
}

// ---------------------------------------------------------------------------
// The application object and the early exits

// Until the main window exists, messages of second instances are held.
void CKrMainRun::CreateApplication()
{
    m_app = std::make_unique<CKrGuiApplication>(m_useArgc, m_useArgv);
    QObject::connect(m_app.get(), &CKrSingleApplication::messageReceived, m_app.get(),
                     &CKrGuiApplication::delayHandleMessage);
}

void CKrMainRun::MeasureScreen()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_physicalWidth = int(screen->devicePixelRatio() * screen->geometry().width());
}

void CKrMainRun::WriteStartRecords()
{
    KR_PHASE_ARG("Crash handler: %1", m_crashHandlerStarted ? QStringLiteral("started") : QStringLiteral("not started"));
    KR_PHASE_ARG("Collecting crash reports in %1", m_crashFolder);
    KR_PHASE("Start application");
    KR_PHASE("HDPI Scaling enabled");
}

void CKrMainRun::PublishProgramLocation()
{
    CKrUtils::SetApplicationDirPath(CKrString(QCoreApplication::applicationDirPath()));
    CKrUtils::SetApplicationFilePath(CKrString(QCoreApplication::applicationFilePath()));
    m_programFolder = CKrUtils::applicationDirPath();
}

// /resetui always ends here; drawings, a URL or a BIM URL end here when a
// running instance takes them.
void CKrMainRun::HandOver()
{
    CKrStartupSwitches& switches = AppSwitches();
    if (switches.IsResetUi()) {
        m_app->sendMessage(QStringLiteral("ResetAppUi"), 180000, 1);
        m_handedOver = true;
        return;
    }
    if (!m_switches->GetDrawingFile().isEmpty() &&
        m_app->sendMessage(ComposeHandOver(WithAbsoluteDrawings(KrWin::CommandLineToArgvW(), m_switches->GetDrawingFiles())), 30000, 0)) {
        m_handedOver = true;
        return;
    }
    if ((!switches.GetUrl().isEmpty() || !switches.GetBimUrl().isEmpty()) &&
        m_app->sendMessage(ComposeHandOver(ArgumentsInUse(m_useArgc, m_useArgv)), 30000, 0))
        m_handedOver = true;
}

// ---------------------------------------------------------------------------
// Initialisation phases

// The profile manager's migration looks for the marker.
void CKrMainRun::CreateMigrationMarker()
{
    if (!AppSwitches().IsMigration())
        return;
    const QString marker = GetKrUserDataPath(0, false, false, false) + QStringLiteral("/.migration");
    if (!QFileInfo::exists(marker)) {
        QFile file(marker);
        file.open(QIODevice::WriteOnly);
    }
}

void CKrMainRun::InitializeApplication()
{
    KR_PHASE("Application Initialize");
    CKrIncrementalTimerHelper timer(Str("main::application.initialize"));
    m_app->Initialize(false);
}

void CKrMainRun::PublishApplication()
{
    CKrIncrementalTimerHelper timer(Str("main::registerResource"));
    SetKrApplication(m_app.get());
    // A termination signal closes the program through its shut-down.
    KrInstallSignalHandlers();
    // The bundle is normally registered by main's first step already.
    if (!KrPreMainResourceBundle())
        QResource::registerResource(m_programFolder + QStringLiteral("/resource.rcc"));
}

void CKrMainRun::CreateSplash()
{
    m_splash = std::make_unique<QSplashScreen>(QPixmap());
    if (AppSwitches().IsNoLogo() || AppSwitches().IsEmbedding())
        return;
    CKrIncrementalTimerHelper timer(Str("main::doSplash"));
    doSplash(m_splash.get(), m_physicalWidth);
}

void CKrMainRun::ShowSplashMessage()
{
    if (AppSwitches().IsEmbedding())
        return;
    CKrIncrementalTimerHelper timer(Str("main::splash.showMessage"));
    m_splash->showMessage(QString(), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
}

void CKrMainRun::InitializeDrawingSdk()
{
    KR_PHASE("Initialize DWGDirect");
    CKrIncrementalTimerHelper timer(Str("main::InitializeDWGDirect"));
    m_app->InitializeDrawingSdk(&*m_extendedApi);
    // The document manager's resource modules reach the compatibility UI
    // module through the services.
    Services().SetMFCUI(m_mfcui.get());
}

void CKrMainRun::LoadOptionalModules()
{
    CKrIncrementalTimerHelper timer(Str("main::krMFCUIImpl, krExtendedApiImpl"));
    CKrProfile* profile = Services().GetProfileManager().GetCurrentProfile();
    if (profile && profile->GetSystemPreferences().GetLoadMFCUI()) {
        KR_PHASE("Load MFCUI");
        m_mfcui->Load();
    }
    // The engine's editor reactor and command recorder come first (their
    // calls load the module; without it they do nothing).
    KrLISPInitVLR();
    KrLISPGetUnknownCommandRecorder();
    KR_PHASE("Load LISP Module");
    m_lispModule->Load();
}

void CKrMainRun::CheckDriverBlacklistUnlessQuitting()
{
    if (!Services().IsQuitting())
        CheckDriverBlacklist(m_app.get(), m_graphics.get(), m_session->GetSessionFolder(), false);
}

// Messages held until now reach the main window; it becomes the single
// instance's activation window.
void CKrMainRun::CreateMainWindow()
{
    KR_PHASE("Create Main Window");
    CKrIncrementalTimerHelper timer(Str("main::pMainWindow"));
    m_iconHandler = CreateKrIconHandler(); // registers itself
    m_mainFrame = CreateKrMainWindow();
    m_mainWindow = m_mainFrame->GetWidget();
    // The maker's modules make and read colour pickers through the Wv API
    // helper, which has no widgets of its own.
    CKrQtColorPicker::RegisterAccess();
    // Help files open in the desktop's viewer; a missing font is asked for
    // with a file dialog.
    KrRegisterHelpOpener();
    KrRegisterFontFileDialog();
    // Dialogs that LISP and add-ins start (DCL) open as windows.
    KrDCLInstallWindows();
    m_app->MainWindowCreated(m_mainWindow);
    CKrMainFrame* frame = m_mainFrame.get();
    QObject::connect(m_app.get(), &CKrSingleApplication::messageReceived, m_mainWindow,
                     [frame](const QString& message, bool& result) { frame->HandleMessage(message, result); });
    QObject::disconnect(m_app.get(), &CKrSingleApplication::messageReceived, m_app.get(),
                        &CKrGuiApplication::delayHandleMessage);
    m_app->ReplayPendingMessages();
    KR_PHASE("Set Activation Window");
    m_app->SetActivationWindow(m_mainWindow);
    QObject::connect(m_mainWindow, SIGNAL(needToShow()), m_app.get(), SLOT(activateWindow()));
}

void CKrMainRun::InitializeMFCUI()
{
    KR_PHASE("Initialize MFCUI");
    CKrIncrementalTimerHelper timer(Str("main::krMFCUIImpl.Initialize"));
    m_mfcui->Initialize();
    m_app->LoadStartupModules();
}

void CKrMainRun::ShowMainWindowUnlessQuitting()
{
    CKrSystemServices& services = Services();
    const bool layoutEmpty = !services.GetUI() || services.GetUI()->IsDocumentLayoutEmpty();
    if (services.IsQuitting()) {
        m_splash->finish(m_mainWindow);
        return;
    }
    CKrIncrementalTimerHelper timer(Str("main::pMainWindow->show"));
    CKrStartupSwitches& switches = AppSwitches();
    if (!switches.GetWorkspace().isEmpty()) {
        if (CKrHostAppServices* host = services.GetHostAppServices()) {
            try {
                host->setWSCURRENT(OdString(switches.GetWorkspace()));
            } catch (const OdError&) {
                // An unknown workspace leaves the current one.
            }
        }
    }
    ShowMainWindowByLayout(m_mainWindow, switches, layoutEmpty);
    KR_PHASE("Main Frame Initialized");
    m_mainFrame->SetUIReady();
    if (!switches.IsEmbedding())
        m_splash->finish(m_mainWindow);
}

void CKrMainRun::EnablePerformanceMonitorByPreference()
{
    CKrProfile* profile = Services().GetProfileManager().GetCurrentProfile();
    if (!CKrIncrementalTimerManager::isEnabled() && profile &&
        profile->GetSystemPreferences().GetUsePerformanceMonitor())
        CKrIncrementalTimerManager::enable(true);
}

// ---------------------------------------------------------------------------
// Running

// The event loop, or with /unittesting the test run in its place.
void CKrMainRun::Run()
{
    CKrSystemServices& services = Services();
    if (services.IsQuitting())
        return;
    KR_PHASE("Execute Application Initiation");
    QCoreApplication::postEvent(m_app.get(), new QEvent(QEvent::Type(kEvtStartupFiles)));
    if (CKrHostAppServices* host = services.GetHostAppServices())
        if (host->getDEVOPTIONS() & 0x40000)
            KrSetThreadedLibraryLoading(true);
    if (AppSwitches().IsUnitTesting()) {
        // The start-up's own queued work (the drawings to open) is done
        // before the first case, so that no case meets it midway.
        QCoreApplication::sendPostedEvents(m_app.get(), kEvtStartupFiles);
        m_exitCode = RunTests();
        services.Quit(0);
        return;
    }
    KR_PHASE("Execute Application");
    m_app->SetStartupComplete();
    // Clients in other processes (a client that had the bus start this
    // program waits for it) reach the automation objects from now on.
    if (auto startAutomationBridge = GetKrComEntryPoints().startAutomationBridge)
        startAutomationBridge();
    QTimer::singleShot(0, [] { ShowWelcomeDialog(false); });
    m_exitCode = QApplication::exec();
    KR_PHASE("Exit Application Initiation");
    m_mainWindow->hide();
}

// ---------------------------------------------------------------------------
// Shut-down phases

void CKrMainRun::DestroyMainWindow()
{
    KR_PHASE("Destroy Main Window");
    m_app->MainWindowDestroyed(m_mainWindow);
    m_mainWindow->hide();
    m_mainFrame.reset();
    SetKrIconHandler(nullptr);
    m_iconHandler.reset();
}

void CKrMainRun::DeallocateGlContexts()
{
    KR_PHASE("Deallocate GL Contexts");
    m_splash.reset();
    m_app.reset();
    m_graphics.reset();
    m_switches.reset();
    m_startupTimer.reset();
}

void CKrMainRun::UnloadLispModule()
{
    KR_PHASE("Unload LISP Module");
    KrLISPUninitVLR();
    m_lispModule->Unload();
    SetKrResources(nullptr);
    m_resources.reset();
    DestroyTestUtils();
    krUninit();
}

} // namespace

int KrMain(int argc, char** argv)
{
    CKrMainRun run(argc, argv);
    KrRunSteps(run.StartSteps());
    if (run.HandedOver()) {
        run.TearDown();
        return 0;
    }
    KrRunSteps(run.InitialisationSteps());
    // A quit asked for during the initialisation skips the main window and
    // the event loop; the shut-down runs all the same.
    if (!run.IsQuitting()) {
        KrRunSteps(run.MainWindowSteps());
        KrRunSteps(run.MainWindowEndSteps());
    }
    KrRunSteps(run.ShutDownSteps());
    ExitProcess(run.ExitCode());
}
