#pragma once
// Linux form of the crash-report library: the crash manager writes one crash
// report per call into its report folder and runs the crash-handler program
// on it when one is set. CrashReport is async-signal-safe: everything it
// needs is prepared by Configure, and it only uses system calls (mkdir,
// open, write, close, _Fork, execve, waitpid).
#include <QString>
#include <atomic>
#include <map>
#include <string>
#include <ucontext.h>

// What is known of the fault: the signal, its code and address, and the
// machine context (null when not known).
struct KrCrashContext
{
    int signal = 0;
    int code = 0;
    const void* address = nullptr;
    const ucontext_t* machine = nullptr;
};

class CKrCrashManager
{
public:
    CKrCrashManager() = default;
    // A manager that goes stops being the current one first.
    ~CKrCrashManager();
    CKrCrashManager(const CKrCrashManager&) = delete;
    CKrCrashManager& operator=(const CKrCrashManager&) = delete;

    // Writes "<report folder>/crash_<unix time>_<pid>_<n>/crash.xml" (owner
    // only) with the parameters, the signal, the thread and, when known, the
    // instruction pointer; then runs the handler program (if any) with the
    // report file as its argument and waits for it. Null contexts write a
    // report without fault data.
    void CrashReport(const KrCrashContext* context);
    // Reports written by this process.
    int ReportCount() const { return m_reports.load(); }

    // Prepares the reports: folder, parameters (UTF-8, written as XML
    // attributes) and the handler program (ignored unless it is an
    // executable file). False when the folder is empty or missing.
    bool Configure(const QString& reportFolder, const std::map<std::string, std::string>& parameters,
                   const QString& handlerProgram);
    bool HasHandlerProgram() const { return !m_program.empty(); }
    QString ReportFolder() const { return QString::fromStdString(m_folder); }

private:
    std::string m_folder;
    std::string m_head;
    std::string m_program;
    std::atomic<int> m_reports{0};
};

// The process-wide manager once crash reporting is configured, else null.
CKrCrashManager* GetCrashManager();
// Makes the manager current (null: none). Not signal-safe.
void SetCrashManager(CKrCrashManager* manager);
