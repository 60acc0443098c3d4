#include "KrCrashClient.h"
#include "KrCrashRpt.h"
#include <atomic>
#include <csignal>
#include <cstring>

namespace {
const int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

CKrCrashManager g_clientManager;
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
KrCrashHandlerSettings g_settings;
std::atomic<int> g_entered{0};
// A stack overflow still gets its report.
alignas(16) char g_altStack[64 * 1024];

// Static objects of this file go in the reverse order of their making: this
// one first, so that the signals are let go (and the manager forgotten)
// before the manager and the settings they use are destroyed. A process
// that returns from main (a start that handed its drawing over) then never
// runs the handler on freed data.
struct UninstallAtExit
{
    ~UninstallAtExit() { StopCrashHandler(); }
} g_uninstallAtExit;

void onFatalSignal(int sig, siginfo_t* info, void* machine)
{
    // Only the first fatal signal is reported; a fault while reporting, or
    // a second thread, goes straight to the default action.
    if (g_entered.fetch_add(1) == 0) {
        KrCrashContext context;
        context.signal = sig;
        context.code = info ? info->si_code : 0;
        context.address = info ? info->si_addr : nullptr;
        context.machine = static_cast<const ucontext_t*>(machine);
        if (CKrCrashManager* manager = GetCrashManager())
            manager->CrashReport(&context);
    }
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // Delivered when the handler returns (a fault re-occurs anyway).
    ::raise(sig);
}
} // namespace

bool StartCrashHandler(const QString& handlerPath, const QString& crashFolder,
                       const std::map<std::string, std::string>& parameters)
{
    StopCrashHandler();
    if (!g_clientManager.Configure(crashFolder, parameters, handlerPath))
        return false;
    g_settings = KrCrashHandlerSettings{handlerPath, crashFolder, parameters, false};

    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    g_entered = 0;
    SetCrashManager(&g_clientManager);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = true;
    return g_clientManager.HasHandlerProgram();
}

bool IsCrashHandlerInstalled()
{
    return g_installed;
}

KrCrashHandlerSettings GetCrashHandlerSettings()
{
    KrCrashHandlerSettings settings = g_settings;
    settings.installed = g_installed;
    return settings;
}

void StopCrashHandler()
{
    if (!g_installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    SetCrashManager(nullptr);
}
