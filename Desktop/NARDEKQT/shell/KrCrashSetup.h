#pragma once
// Crash handling set-up of the start-up: the crash folder, the crash
// parameters, the start of crash reporting with the session, the Qt message
// handler and the early fatal-signal hooks.
#include <QString>
#include <QtGlobal>
#include <map>
#include <string>

class CKrResources;
class CKrSessionImpl;
struct KrCrashContext;

// Product data that the crash parameters name.
struct KrCrashProductData
{
    QString programName;           // short name, used in folder names
    QString programNameAndVersion; // display name with version
    QString version;               // the program's version string
    QString manufacturer;
    QString mailList;              // report addresses by language, ";"-separated
    QString reportTitle;
    QString reportUrl;
    bool product2 = false;         // the mechanical edition

    // What the resources give; the version string comes from the caller.
    static KrCrashProductData FromResources(const CKrResources& resources, const QString& version);
};

// The running program's file, known before the application object exists
// (the Linux form of qAppFileName: the target of /proc/self/exe).
QString KrProgramFilePath();

// "<folder of the program file>/KrCrashHandler", native separators.
QString KrCrashHandlerPath(const QString& programFile);

// Makes the folder owner-only when missing and accepts it only when it is a
// real folder (no link) of this user; an existing folder of this user that
// others can reach is made owner-only. False otherwise.
bool KrMakePrivateFolder(const QString& path);

// The crash folder: the registry value "OutputOverride" of
// HKEY_LOCAL_MACHINE\SOFTWARE\<manufacturer>\CrashHandling, else the user
// data folder (made when missing). An existing folder gets "/crashes"
// ("/Crash Logs/crashes" for product 2). Otherwise the private temporary
// folder "<temp>/<program>_crash_database"; when that name is taken by a
// link or another user, "<temp>/<program>_crash_database_<uid>" and then a
// fresh unique folder. Native separators.
QString KrCrashFolder(const KrCrashProductData& product);

// The entry of the ";"-separated list at the language id when that is an
// index of the list and the entry is not empty, else the first entry.
QString KrCrashMailAddress(const QString& mailList, int systemLangId);

// The fourteen crash parameters (UTF-8) of a started session.
std::map<std::string, std::string> KrCrashParameters(const KrCrashProductData& product, const CKrSessionImpl& session,
                                                     const QString& programFile);

// What the start of crash reporting decided.
struct KrCrashReporting
{
    QString handlerPath;
    QString crashFolder;
    bool started = false; // the answer of StartCrashHandler
};

// Computes the handler path and the crash folder, starts the session there,
// builds the parameters and calls StartCrashHandler.
KrCrashReporting KrStartCrashReporting(CKrSessionImpl& session, const KrCrashProductData& product,
                                       const QString& programFile);

// The Qt message handler of the whole run: messages go to the standard error
// stream, one per line. A fatal message is also written to the system log
// and then aborts the process, so that the crash path reports it (it is
// never turned into an exception that unwinds through Qt).
void KrQtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The early hooks, from the error-mode step to the crash-reporting step: the
// fatal signals hand their machine context to the crash manager (when one
// exists) and then take their previous course.
void KrInstallEarlyExceptionHandlers();
void KrRemoveEarlyExceptionHandlers();
bool KrEarlyExceptionHandlersInstalled();
// The two hooks on their own. Per thread: a key of 0, or the key seen last
// on this thread, reaches the manager not at all; otherwise the context does
// when it has a machine context.
void KrEarlyVectoredFilter(quint32 key, const KrCrashContext& context);
// Once per process: the manager gets the context, or a context captured
// here when the given one has no machine context.
void KrEarlyTranslator(const KrCrashContext* context);
// Clears the once-flag of the translator (tests).
void KrResetEarlyTranslator();
