#include "KrSignalHandler.h"
#include "KrCloseRequest.h"
#include "KrLogger.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler writes the signal's number, the event loop reads it.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signalsSeen{0};

extern "C" void onCloseSignal(int sig)
{
    if (g_signalsSeen.fetch_add(1) > 0)
        ::_exit(128 + sig);
    // Work that runs long sees it at once (a read breaks off, LISP and
    // commands that poll for a break stop), so that the event loop gets to
    // take it up.
    KrNoteCloseRequest(sig);
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// A close asked for before the system services existed, for the start-up
// to hand over to them (KrTakeEarlyCloseRequest).
std::atomic<bool> g_earlyClose{false};

// The program's own quit: the editor's reactors hear of it (and may refuse
// it), the running event loops end and main goes through its shut-down.
// Early in the start-up there is no event loop to end yet: the request waits
// for the services instead of being lost.
void quitProgram(int)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->Quit(0);
    else
        g_earlyClose = true;
}

// After the request was handled: a close that was refused (a reactor's
// veto) lets the work that was broken off run again; a second signal still
// ends the program at once.
void settleCloseRequest()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (services && !services->IsQuitting())
        KrClearCloseRequest();
}
} // namespace

void KrInstallSignalHandlers(std::function<void(int signal)> closeRequest)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrInstallSignalHandlers", 0x21, 1,
               QStringLiteral("No signal handlers: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    if (!closeRequest)
        closeRequest = quitProgram;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [closeRequest](int fd) {
        unsigned char byte = 0;
        while (::read(fd, &byte, 1) == 1) {
            KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrSignalHandler", 0x21, 1,
                   QStringLiteral("Signal %1 (%2): close and exit")
                       .arg(int(byte))
                       .arg(QString::fromLocal8Bit(::strsignal(byte))));
            closeRequest(byte);
            settleCloseRequest();
        }
    });

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kCloseSignals)
        ::sigaction(sig, &action, nullptr);
}

bool KrTakeEarlyCloseRequest()
{
    return g_earlyClose.exchange(false);
}
