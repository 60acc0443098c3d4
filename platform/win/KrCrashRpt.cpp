/*
 * Splits crash reporting into a part that may allocate and a part that may not. Configure uses Qt
 * and std::string to check the folder and to build the opening XML and the program path;
 * CrashReport later reads those finished strings and puts the rest together in fixed stack buffers
 * with plain system calls, so a signal handler can run it. The current manager sits in one atomic
 * pointer, which the handler fetches through GetCrashManager. Configure has to succeed before the
 * manager is made current, since CrashReport does not check that a folder was set.
 */
#include "KrCrashRpt.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// Not an owner: it points at a manager that lives elsewhere. It is atomic because a signal handler
// may load it at any moment, where taking a lock could deadlock.
std::atomic<CKrCrashManager*> g_currentManager{nullptr};

// Line breaks and tabs become character references because an XML parser turns literal ones inside
// an attribute value into spaces. It allocates, so it belongs to Configure and not to the signal
// path.
std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

// Fixed-size text buffer filled without allocating (signal context).
struct Buffer
{
    char data[1024];
    size_t size = 0;

    void add(const char* text)
    {
        // One byte is kept back for the terminator, so at most 1023 characters fit; longer text is
        // cut off silently and data stays a valid C string.
        while (*text && size + 1 < sizeof(data))
            data[size++] = *text++;
        data[size] = '\0';
    }
    void addNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        int n = 0;
        // The digits come out lowest first and are reversed below. Running the body once before
        // the test makes 0 print as "0"; 255 in base 16 gives "0xff".
        do {
            const unsigned d = unsigned(value % base);
            digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            value /= base;
        } while (value && n < int(sizeof(digits)));
        char text[34];
        int i = 0;
        if (base == 16) {
            text[i++] = '0';
            text[i++] = 'x';
        }
        while (n > 0)
            text[i++] = digits[--n];
        text[i] = '\0';
        add(text);
    }
    void addSigned(long long value)
    {
        if (value < 0) {
            add("-");
            // Adding 1 before negating keeps the smallest long long from overflowing. For -6:
            // -(-5) is 5, plus 1 is 6, printed as "-6".
            addNumber(static_cast<unsigned long long>(-(value + 1)) + 1);
        } else {
            addNumber(static_cast<unsigned long long>(value));
        }
    }
};

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // An interrupted write is tried again and a short one continues from where it stopped. Any
        // other failure, or a write of zero bytes, gives up without a word, which also rules out
        // an endless loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "";
    }
}

const void* instructionPointer(const ucontext_t* uc)
{
    if (!uc)
        return nullptr;
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    return nullptr;
#endif
}
} // namespace

CKrCrashManager::~CKrCrashManager()
{
    // A failed exchange overwrites its expected value, so a local copy of this is passed. If
    // another manager has become current meanwhile, it stays in place.
    CKrCrashManager* self = this;
    g_currentManager.compare_exchange_strong(self, nullptr);
}

bool CKrCrashManager::Configure(const QString& reportFolder, const std::map<std::string, std::string>& parameters,
                                const QString& handlerProgram)
{
    // Refused before any member changes, so an earlier configuration survives a failed call.
    if (reportFolder.isEmpty() || !QFileInfo(reportFolder).isDir())
        return false;
    // These strings are replaced without a lock, so no report may be running; StartCrashHandler
    // lets the signals go before it calls this.
    m_folder = QDir::cleanPath(reportFolder).toStdString();
    m_head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<crash>\n  <parameters>\n";
    for (const auto& p : parameters)
        m_head += "    <parameter name=\"" + xmlEscaped(p.first) + "\" value=\"" + xmlEscaped(p.second) + "\"/>\n";
    m_head += "  </parameters>\n";
    const QFileInfo program(handlerProgram);
    m_program = !handlerProgram.isEmpty() && program.isFile() && program.isExecutable()
                    ? program.absoluteFilePath().toStdString()
                    : std::string();
    return true;
}

void CKrCrashManager::CrashReport(const KrCrashContext* context)
{
    // Taken before anything is written, so the first report is number 1 and an attempt that fails
    // still uses up its number. Two reports within the same second therefore get different folder
    // names.
    const int n = m_reports.fetch_add(1) + 1;
    Buffer folder;
    folder.add(m_folder.c_str());
    folder.add("/crash_");
    folder.addNumber(static_cast<unsigned long long>(::time(nullptr)));
    folder.add("_");
    folder.addNumber(static_cast<unsigned long long>(::getpid()));
    folder.add("_");
    folder.addNumber(static_cast<unsigned long long>(n));
    // A folder that already exists is accepted; the exclusive open below then refuses to overwrite
    // a report in it.
    if (::mkdir(folder.data, 0700) != 0 && errno != EEXIST)
        return;
    Buffer file = folder;
    file.add("/crash.xml");
    const int fd = ::open(file.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // m_head leaves the crash element open; the fault buffer closes it, with or without a context.
    writeAll(fd, m_head.data(), m_head.size());
    Buffer fault;
    fault.add("  <process id=\"");
    fault.addNumber(static_cast<unsigned long long>(::getpid()));
    fault.add("\" thread=\"");
    fault.addNumber(static_cast<unsigned long long>(::syscall(SYS_gettid)));
    fault.add("\"/>\n");
    if (context) {
        fault.add("  <signal number=\"");
        fault.addSigned(context->signal);
        fault.add("\" name=\"");
        fault.add(signalName(context->signal));
        fault.add("\" code=\"");
        fault.addSigned(context->code);
        fault.add("\" address=\"");
        fault.addNumber(reinterpret_cast<unsigned long long>(context->address), 16);
        fault.add("\"");
        if (const void* ip = instructionPointer(context->machine)) {
            fault.add(" instruction=\"");
            fault.addNumber(reinterpret_cast<unsigned long long>(ip), 16);
            fault.add("\"");
        }
        fault.add("/>\n");
    }
    fault.add("</crash>\n");
    writeAll(fd, fault.data, fault.size);
    ::close(fd);

    // The file is closed by now, so the program finds a complete report.
    if (m_program.empty())
        return;
    // Unlike fork, _Fork runs no pthread_atfork handlers, which might take locks the crashed
    // thread already holds. In the child, execve returns only on failure, and _exit then leaves
    // without running exit handlers or static destructors.
    const pid_t child = ::_Fork();
    if (child == 0) {
        char* const argv[] = {const_cast<char*>(m_program.c_str()), file.data, nullptr};
        ::execve(m_program.c_str(), argv, environ);
        ::_exit(127);
    }
    if (child > 0) {
        int status = 0;
        // Waiting again after an interruption keeps the crashing process alive until the program
        // is done with it; a failed fork skips the wait.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

CKrCrashManager* GetCrashManager()
{
    return g_currentManager.load();
}

void SetCrashManager(CKrCrashManager* manager)
{
    g_currentManager.store(manager);
}
