#pragma once
// Linux form of the crash client. StartCrashHandler makes the process-wide
// crash manager write its reports into the crash folder and catches the
// fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) on an alternate
// stack: the first one is reported (crash.xml with the parameters), the
// crash-handler program is run on the report when it exists, and the signal
// is then delivered with its default action, so the process ends as it
// would have (exit status, core dump) and its session stays under "bad".
#include <QString>
#include <map>
#include <string>

// True when crash reporting started through the crash-handler program:
// the program exists and the signals are caught. Without the program the
// reports are still written (the answer is then false); with a crash folder
// that does not exist nothing is installed.
bool StartCrashHandler(const QString& handlerPath, const QString& crashFolder,
                       const std::map<std::string, std::string>& parameters);
// Whether the signals are caught now.
bool IsCrashHandlerInstalled();

// What the last StartCrashHandler was given, and whether it is in place.
struct KrCrashHandlerSettings
{
    QString handlerPath;
    QString crashFolder;
    std::map<std::string, std::string> parameters;
    bool installed = false;
};
KrCrashHandlerSettings GetCrashHandlerSettings();
// Puts the previous signal handlers back and clears the crash manager.
void StopCrashHandler();
