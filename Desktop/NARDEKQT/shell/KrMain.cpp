#include "KrMain.h"
#include "KrActionsModule.h"
#include "KrAddinsModule.h"
#include "KrCommandLineModule.h"
#include "KrCrashSetup.h"
#include "KrCustomEvent.h"
#include "KrDlgWelcome.h"
#include "KrEditorReactorImpl.h"
#include "KrGraphicsCheck.h"
#include "KrHostAppServices.h"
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
#include "KrPathMacros.h"
#include "KrPreferencesModule.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSessionImpl.h"
#include "KrSettingsImpl.h"
#include "KrSignalHandler.h"
#include "KrSplitArguments.h"
#include "KrStartupSwitchesImpl.h"
#include "KrTestUtils.h"
#include "KrTimer.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "KrWinLibrary.h"
#include "KrWinProcess.h"
#include "OdaKit.h"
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
void WaitForDebugger()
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

// Algorithm C: every argument in double quotes followed by one blank.
QString ComposeHandOver(const QStringList& args)
{
    QString text;
    for (const QString& a : args)
        text += QLatin1Char('"') + a + QStringLiteral("\" ");
    return text;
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
    CKrSettingsImpl::ReadXmlFile(file, map);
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

// Algorithm D.
void ShowMainWindow(QWidget* window, CKrStartupSwitches& switches, bool layoutEmpty)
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

} // namespace

int KrMain(int argc, char** argv)
{
    // A. Start-up before the application object.
    KrInitPreMainData();
    InitUserDataOverrides();
    KrWin::SetEnvironmentVariable(QStringLiteral("QT_IMAGEIO_MAXALLOC"), QStringLiteral("268435456"));
    // The program's version resource in its Linux form.
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMC_VERSION));
    if (CKrUtilsBase::getenv(Str("KR_HOLVANE_ATTACH_DEBUGGER")).toInt() == 1)
        WaitForDebugger();

    CKrSessionImpl session;
    qInstallMessageHandler(KrQtMessageHandler);
    alignas(16) static unsigned char arena[0x200000];
    CKrExecutionContext::CreateAllocator(arena, sizeof(arena));
    const std::unique_ptr<CKrLispHelperUtils> lispHelperUtils = CreateKrLispHelperUtils();
    KrInstallEarlyExceptionHandlers();
    krInit();

    doctest::Context context;
    context.applyCommandLine(argc, argv);
    context.setAsDefaultForAssertsOutOfTestCases();
    context.setAssertHandler(doctest_assert_handler);
    context.setOption("no-breaks", true);
    context.setOption("abort-after", 0);
    if (CKrTestUtils::IsATFMode())
        KrDoctest::SetAssertFunc(KrDoctest::PreDefFunc::FuncReleaseWithATF);

    CreateTestUtils();
    CKrExtendedApiModule extendedApi;
    const std::unique_ptr<CKrMFCUI> mfcuiHolder = CreateKrMFCUI();
    CKrMFCUI& mfcui = *mfcuiHolder;
    CKrLISPModule lispModule;
    auto startupTimer = std::make_unique<CKrIncrementalTimerHelper>(Str("main::startup"), true, true, false);

    int useArgc = argc;
    char** useArgv = argv;
    bool hasNardekArgs = false;
    const CKrString nardekArgs = CKrUtilsBase::getenv(Str("NardekArgs"), &hasNardekArgs);
    if (hasNardekArgs)
        SplitArguments(nardekArgs.toLocal8Bit().constData(), argc > 0 ? argv[0] : "", useArgc, useArgv);

    auto switches = std::make_unique<CKrStartupSwitchesImpl>(useArgc, useArgv, QStringList());
    if (switches->GetAssertLevel())
        KrDoctest::SetAssertLevel(*switches->GetAssertLevel());

    const QString appFolder =
        useArgc < 1 ? QStringLiteral(".") : QFileInfo(QString::fromLatin1(useArgv[0])).absolutePath();
    auto* resources = new CKrResourcesImpl(CKrString(appFolder), false);
    SetKrResources(resources);

    if (switches->IsMemoryLeakDetection())
        StartLeakDetection();
    KrWin::SetEnvironmentVariable(QStringLiteral("KR_HOLVANE_IS_NARDEK_CLI"), QStringLiteral("0"));
    KrRemoveEarlyExceptionHandlers();

    const QString version = GetKrVersionString();
    const KrCrashReporting crash =
        KrStartCrashReporting(session, KrCrashProductData::FromResources(*resources, version), KrProgramFilePath());
    const QString crashFolder = crash.crashFolder;
    const bool crashHandlerStarted = crash.started;

    KR_LOG("VELM", "velm.log", "main", 0x31, 0x3f, resources->appProgramNamePretty());
    KR_LOG("VELM", "velm.log", "main", 0x31, 0x3f, version);

    QCoreApplication::setOrganizationName(resources->appManufacturer());
    QCoreApplication::setOrganizationDomain(resources->appUrl());
    QCoreApplication::setApplicationName(resources->appProgramNamePretty());

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    std::unique_ptr<ProfileStarter> graphics = CreateProfileStarter(*switches, CKrString(appFolder));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // F. The application object and the early exits.
    auto app = std::make_unique<CKrGuiApplication>(useArgc, useArgv);
    QObject::connect(app.get(), &CKrSingleApplication::messageReceived, app.get(),
                     &CKrGuiApplication::delayHandleMessage);

    int physicalWidth = 0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        physicalWidth = int(screen->devicePixelRatio() * screen->geometry().width());

    CKrTestUtils::SetApplicationName(CKrString(QCoreApplication::applicationName()));
    CKrTestUtils::SetApplicationFilePath(CKrString(QCoreApplication::applicationFilePath()));

    KR_PHASE_ARG("Crash handler: %1", crashHandlerStarted ? QStringLiteral("started") : QStringLiteral("not started"));
    KR_PHASE_ARG("Collecting crash reports in %1", crashFolder);
    KR_PHASE("Start application");
    KR_PHASE("HDPI Scaling enabled");

    CKrUtils::SetApplicationDirPath(CKrString(QCoreApplication::applicationDirPath()));
    CKrUtils::SetApplicationFilePath(CKrString(QCoreApplication::applicationFilePath()));
    const QString programFolder = CKrUtils::applicationDirPath();

    // An early exit is a normal end: the session is closed as well.
    auto tearDown = [&] {
        app.reset();
        switches.reset();
        SetKrResources(nullptr);
        delete resources;
        DestroyTestUtils();
        krUninit();
        session.End();
    };

    CKrStartupSwitches& appSwitches = app->GetStartupSwitches();
    if (appSwitches.IsResetUi()) {
        app->sendMessage(QStringLiteral("ResetAppUi"), 180000, 1);
        tearDown();
        return 0;
    }

    if (!switches->GetDrawingFile().isEmpty() &&
        app->sendMessage(ComposeHandOver(KrWin::CommandLineToArgvW()), 30000, 0)) {
        tearDown();
        return 0;
    }
    if ((!appSwitches.GetUrl().isEmpty() || !appSwitches.GetBimUrl().isEmpty()) &&
        app->sendMessage(ComposeHandOver(ArgumentsInUse(useArgc, useArgv)), 30000, 0)) {
        tearDown();
        return 0;
    }

    if (appSwitches.IsPerformanceMonitor())
        CKrIncrementalTimerManager::enable(true);
    if (appSwitches.IsMigration()) {
        const QString marker = GetKrUserDataPath(0, false, false, false) + QStringLiteral("/.migration");
        if (!QFileInfo::exists(marker)) {
            QFile file(marker);
            file.open(QIODevice::WriteOnly);
        }
    }
    if (appSwitches.IsResetProfile())
        ResetProfileFolder(programFolder);

    // G. Initialisation phases.
    {
        KR_PHASE("Application Initialize");
        CKrIncrementalTimerHelper timer(Str("main::application.initialize"));
        app->Initialize(false);
    }
    CKrTTFDatabase::setRegenTtfCache(appSwitches.IsRegenTtfCache());
    {
        CKrIncrementalTimerHelper timer(Str("main::registerResource"));
        SetKrApplication(app.get());
        // A termination signal closes the program through its shut-down.
        KrInstallSignalHandlers();
        // The bundle is normally registered by main's first step already.
        if (!KrPreMainResourceBundle())
            QResource::registerResource(programFolder + QStringLiteral("/resource.rcc"));
    }
    ReloadTranslations(0);

    auto splash = std::make_unique<QSplashScreen>(QPixmap());
    if (!appSwitches.IsNoLogo() && !appSwitches.IsEmbedding()) {
        CKrIncrementalTimerHelper timer(Str("main::doSplash"));
        doSplash(splash.get(), physicalWidth);
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/program.ico")));
    if (!appSwitches.IsEmbedding()) {
        CKrIncrementalTimerHelper timer(Str("main::splash.showMessage"));
        splash->showMessage(QString(), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
    }
    if (!appSwitches.IsEmbedding())
        GetKrAppDataManager()->SetSplashScreen(splash.get());

    CKrSystemServices& services = app->GetSystemServices();
    {
        KR_PHASE("Initialize DWGDirect");
        CKrIncrementalTimerHelper timer(Str("main::InitializeDWGDirect"));
        app->InitializeDrawingSdk(&extendedApi);
    }
    UseCustomAssert(true);
    {
        CKrIncrementalTimerHelper timer(Str("main::krMFCUIImpl, krExtendedApiImpl"));
        CKrProfile* profile = services.GetProfileManager().GetCurrentProfile();
        if (profile && profile->GetSystemPreferences().GetLoadMFCUI()) {
            KR_PHASE("Load MFCUI");
            mfcui.Load();
        }
        KR_PHASE("Load LISP Module");
        lispModule.Load();
    }

    int exitCode = 0;
    std::unique_ptr<CKrMainFrame> mainFrame;
    QWidget* mainWindow = nullptr;
    if (!services.IsQuitting()) {
        CheckDriverBlacklist(app.get(), graphics.get(), session.GetSessionFolder(), false);
    }
    if (!services.IsQuitting()) {
        {
            KR_PHASE("Create Main Window");
            CKrIncrementalTimerHelper timer(Str("main::pMainWindow"));
            mainFrame = CreateKrMainWindow();
            mainWindow = mainFrame->GetWidget();
            app->MainWindowCreated(mainWindow);
            CKrMainFrame* frame = mainFrame.get();
            QObject::connect(app.get(), &CKrSingleApplication::messageReceived, mainWindow,
                             [frame](const QString& message, bool& result) { frame->HandleMessage(message, result); });
            QObject::disconnect(app.get(), &CKrSingleApplication::messageReceived, app.get(),
                                &CKrGuiApplication::delayHandleMessage);
            app->ReplayPendingMessages();
            KR_PHASE("Set Activation Window");
            app->SetActivationWindow(mainWindow);
            QObject::connect(mainWindow, SIGNAL(needToShow()), app.get(), SLOT(activateWindow()));
        }
        {
            KR_PHASE("Check Graphics Blacklist");
            CKrIncrementalTimerHelper timer(Str("main::CKrAcSignCoreBlacklist"));
        }
        {
            KR_PHASE("Initialize MFCUI");
            CKrIncrementalTimerHelper timer(Str("main::krMFCUIImpl.Initialize"));
            mfcui.Initialize();
            app->LoadStartupModules();
        }
        const bool layoutEmpty = !services.GetUI() || services.GetUI()->IsDocumentLayoutEmpty();
        if (services.IsQuitting()) {
            splash->finish(mainWindow);
        } else {
            CKrIncrementalTimerHelper timer(Str("main::pMainWindow->show"));
            if (!appSwitches.GetWorkspace().isEmpty()) {
                if (CKrHostAppServices* host = services.GetHostAppServices()) {
                    try {
                        host->setWSCURRENT(OdString(appSwitches.GetWorkspace()));
                    } catch (const OdError&) {
                        // An unknown workspace leaves the current one.
                    }
                }
            }
            ShowMainWindow(mainWindow, appSwitches, layoutEmpty);
            KR_PHASE("Main Frame Initialized");
            mainFrame->SetUIReady();
            if (!appSwitches.IsEmbedding())
                splash->finish(mainWindow);
        }
        CKrProfile* profile = services.GetProfileManager().GetCurrentProfile();
        if (!CKrIncrementalTimerManager::isEnabled() && profile &&
            profile->GetSystemPreferences().GetUsePerformanceMonitor())
            CKrIncrementalTimerManager::enable(true);
        QObject::connect(app.get(), &QGuiApplication::lastWindowClosed, app.get(), &QCoreApplication::quit);

        // H. Running.
        if (!services.IsQuitting()) {
            KR_PHASE("Execute Application Initiation");
            QCoreApplication::postEvent(app.get(), new QEvent(QEvent::Type(kEvtStartupFiles)));
            if (CKrHostAppServices* host = services.GetHostAppServices())
                if (host->getDEVOPTIONS() & 0x40000)
                    KrSetThreadedLibraryLoading(true);
            if (appSwitches.IsUnitTesting()) {
                exitCode = context.run();
                services.Quit(0);
            } else {
                KR_PHASE("Execute Application");
                app->SetStartupComplete();
                QTimer::singleShot(0, [] { ShowWelcomeDialog(false); });
                exitCode = QApplication::exec();
                KR_PHASE("Exit Application Initiation");
                mainWindow->hide();
            }
        }

        // I. Shut-down phases.
        KR_PHASE("Uninitialize KRX");
        app->UnloadAllModules();
        KR_PHASE("Uninitialize Extended API");
        extendedApi.Uninitialize();
        KR_PHASE("Uninitialize MFCUI");
        mfcui.Uninitialize();
        KR_PHASE("Destroy Main Window");
        app->MainWindowDestroyed(mainWindow);
        mainWindow->hide();
        mainFrame.reset();
    }
    UseCustomAssert(false);
    KR_PHASE("Deallocate Render Threads");
    KR_PHASE("Unload Extended API");
    extendedApi.Unload();
    KR_PHASE("Unload MFCUI");
    mfcui.Unload();
    KR_PHASE("Uninitialize DWGDirect");
    app->UninitializeDrawingSdk();
    KR_PHASE("Deallocate GL Contexts");
    splash.reset();
    app.reset();
    graphics.reset();
    switches.reset();
    startupTimer.reset();
    KR_PHASE("Unload LISP Module");
    lispModule.Unload();
    SetKrResources(nullptr);
    delete resources;
    DestroyTestUtils();
    krUninit();
    KR_PHASE("Shut down Crash Reporter");
    session.End();
    ExitProcess(exitCode);
}
