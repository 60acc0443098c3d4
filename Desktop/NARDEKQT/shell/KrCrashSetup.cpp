/*
 * Prepares crash reporting in two stages. Early signal hooks first pass fatal signals to the crash
 * manager, if there is one, and then let each signal take its earlier course. Later the crash
 * folder is chosen, the session is started in it, and the handler program is launched with
 * parameters drawn from the product data and that session. The hooks share a table of earlier
 * signal actions, an installed flag, a process-wide once-flag and a last key per thread.
 */
#include "KrCrashSetup.h"
#include "KrCrashClient.h"
#include "KrCrashRpt.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrResources.h"
#include "KrSessionImpl.h"
#include "KrUtils.h"
#include "KrWinRegistry.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

KrCrashProductData KrCrashProductData::FromResources(const CKrResources& resources, const QString& version)
{
    KrCrashProductData data;
    data.programName = resources.appProgramName();
    data.version = version;
    // The pretty name is joined with the version here, while programName stays bare because
    // KrCrashFolder builds a folder name from it.
    data.programNameAndVersion = resources.appProgramNamePretty() + QLatin1Char(' ') + version;
    data.manufacturer = resources.appManufacturer();
    data.product2 = resources.isProduct(2);
    return data;
}

QString KrProgramFilePath()
{
    // canonicalFilePath follows the link to the real file and gives an empty string if the target
    // cannot be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString KrCrashHandlerPath(const QString& programFile)
{
    return native(QStringLiteral("%1/KrCrashHandler").arg(QFileInfo(programFile).path()));
}

bool KrMakePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing name is not a failure yet; the checks below decide whether it can be used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test even if its target
    // belongs to this user.
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // The mask 077 picks the group and other bits: mode 0755 leaves 055, so chmod must succeed,
    // while mode 0700 leaves 0 and passes at once.
    return (st.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
}

QString KrCrashFolder(const KrCrashProductData& product)
{
    const KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine,
                                 QStringLiteral("SOFTWARE\\%1\\CrashHandling").arg(product.manufacturer));
    QString folder = key.stringValue(QStringLiteral("OutputOverride"));
    if (folder.isEmpty()) {
        folder = GetKrUserDataPath(0, false, true, false);
        // Also a replaced user data folder (KR_HOLVANE_APPDATA_DIR) is made.
        if (!folder.isEmpty())
            QDir().mkpath(folder);
    }
    // An override that is not an existing folder is not created and does not fall back to the user
    // data folder; the choice moves on to the temporary folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        folder += product.product2 ? QStringLiteral("/%1/%2").arg(QStringLiteral("Crash Logs"), QStringLiteral("crashes"))
                                   : QStringLiteral("/%1").arg(QStringLiteral("crashes"));
        return native(folder);
    }

    // The temporary folder is shared by every user: the crash folder there
    // must be this user's own and reachable by nobody else.
    const QString shared = QStringLiteral("%1/%2_crash_database").arg(QDir::tempPath(), product.programName);
    if (KrMakePrivateFolder(shared))
        return native(shared);
    const QString perUser = QStringLiteral("%1_%2").arg(shared).arg(::getuid());
    if (KrMakePrivateFolder(perUser))
        return native(perUser);
    // mkdtemp replaces the six X characters in this buffer with a unique ending, so the buffer
    // must be writable and is read again afterwards.
    QByteArray pattern = QFile::encodeName(shared + QStringLiteral("_XXXXXX"));
    if (::mkdtemp(pattern.data()))
        return native(QFile::decodeName(pattern));
    return native(perUser);
}

// For the list "a;b", id 1 gives "b" and id 5 gives "a". For "a;;c", id 1 finds an empty entry and
// also gives "a". An empty list gives an empty string.
QString KrCrashMailAddress(const QString& mailList, int systemLangId)
{
    const QStringList entries = mailList.split(QLatin1Char(';'));
    QString mail;
    if (systemLangId >= 0 && systemLangId < entries.size())
        mail = entries.at(systemLangId);
    if (mail.isEmpty() && !mailList.isEmpty())
        mail = entries.first();
    return mail;
}

std::map<std::string, std::string> KrCrashParameters(const KrCrashProductData& product, const CKrSessionImpl& session,
                                                     const QString& programFile)
{
    const int langId = CKrUtils::GetLanguageManager().GetSystemLangId();
    const QFileInfo image(programFile);
    // Product 2 reports its short name as appNameUTF8, the others the name with version. The
    // manufacturer is passed under two keys with the same value.
    return {
        {"appNameUTF8", utf8(product.product2 ? product.programName : product.programNameAndVersion)},
        {"mailToUTF8", utf8(KrCrashMailAddress(product.mailList, langId))},
        {"mailSubjectUTF8", utf8(product.reportTitle)},
        {"urlUTF8", utf8(product.reportUrl)},
        {"programNameUTF8", utf8(product.programNameAndVersion)},
        {"appVersionUTF8", utf8(product.version)},
        {"appManufacturerUTF8", utf8(product.manufacturer)},
        {"manufacturerUTF8", utf8(product.manufacturer)},
        {"imageNameUTF8", utf8(programFile)},
        {"imageDirUTF8", utf8(native(image.absolutePath()))},
        {"rootFolderUTF8", utf8(session.GetRootFolder())},
        {"userNameUTF8", utf8(session.GetUserName())},
        {"sessionFolderUTF8", utf8(session.GetSessionFolder())},
        {"historyFileNameUTF8", utf8(session.GetHistoryFileName())},
    };
}

KrCrashReporting KrStartCrashReporting(CKrSessionImpl& session, const KrCrashProductData& product,
                                       const QString& programFile)
{
    KrCrashReporting result;
    result.handlerPath = KrCrashHandlerPath(programFile);
    result.crashFolder = KrCrashFolder(product);
    // The session must start before the parameters are built, since KrCrashParameters reads its
    // folder and history file name.
    session.Start(result.crashFolder);
    result.started =
        StartCrashHandler(result.handlerPath, result.crashFolder, KrCrashParameters(product, session, programFile));
    return result;
}

void KrQtMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    if (type != QtFatalMsg)
        return;
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrQtMessageHandler", 0x21, 1,
           QStringLiteral("Fatal: %1").arg(message));
    // Raises SIGABRT, which is one of kEarlySignals, so the early hooks see it while they are
    // installed.
    std::abort();
}

// --- early hooks --------------------------------------------------------------

namespace {
const int kEarlySignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kEarlySignalCount = int(sizeof(kEarlySignals) / sizeof(kEarlySignals[0]));
struct sigaction g_earlyPrevious[kEarlySignalCount];
bool g_earlyInstalled = false;
std::atomic<bool> g_translatorDone{false};
// Kept per thread, so the same key on two threads is passed on once by each.
thread_local quint32 t_lastKey = 0;

// The filter runs before the translator. Its key is the low 32 bits of the fault address:
// 0x7f0012345678 gives 0x12345678, and a null address gives 0, which the filter ignores and leaves
// to the translator. The signal is blocked while its handler runs, so the raise at the end takes
// effect after the return, under the restored action.
void onEarlySignal(int sig, siginfo_t* info, void* machine)
{
    KrCrashContext context;
    context.signal = sig;
    context.code = info ? info->si_code : 0;
    context.address = info ? info->si_addr : nullptr;
    context.machine = static_cast<const ucontext_t*>(machine);
    KrEarlyVectoredFilter(quint32(reinterpret_cast<quintptr>(context.address)), context);
    KrEarlyTranslator(&context);
    // The signal takes the course it had before the hooks.
    for (int i = 0; i < kEarlySignalCount; ++i)
        if (kEarlySignals[i] == sig)
            ::sigaction(sig, &g_earlyPrevious[i], nullptr);
    ::raise(sig);
}
} // namespace

void KrEarlyVectoredFilter(quint32 key, const KrCrashContext& context)
{
    CKrCrashManager* manager = GetCrashManager();
    if (!manager || key == 0 || key == t_lastKey)
        return;
    // Stored before the machine context is tested, so a call without one also uses up the key.
    t_lastKey = key;
    if (context.machine)
        manager->CrashReport(&context);
}

void KrEarlyTranslator(const KrCrashContext* context)
{
    if (g_translatorDone.load())
        return;
    if (CKrCrashManager* manager = GetCrashManager()) {
        if (context && context->machine) {
            manager->CrashReport(context);
        } else {
            ucontext_t captured;
            std::memset(&captured, 0, sizeof(captured));
            ::getcontext(&captured);
            // Signal, code and address are kept from the given context and only the machine part
            // is replaced. It points into this stack frame and is valid only during the call.
            KrCrashContext own = context ? *context : KrCrashContext();
            own.machine = &captured;
            manager->CrashReport(&own);
        }
    }
    // Set even when there was no manager, so later calls do nothing until KrResetEarlyTranslator.
    g_translatorDone.store(true);
}

void KrResetEarlyTranslator()
{
    g_translatorDone.store(false);
    // Clears the key of the calling thread only.
    t_lastKey = 0;
}

void KrInstallEarlyExceptionHandlers()
{
    // A second install would save onEarlySignal as its own predecessor, and the handler would then
    // restore itself and raise the signal again without end.
    if (g_earlyInstalled)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = onEarlySignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kEarlySignalCount; ++i)
        ::sigaction(kEarlySignals[i], &action, &g_earlyPrevious[i]);
    g_earlyInstalled = true;
}

void KrRemoveEarlyExceptionHandlers()
{
    // The saved actions mean something only after an install; before that the table is all zero.
    if (!g_earlyInstalled)
        return;
    for (int i = 0; i < kEarlySignalCount; ++i)
        ::sigaction(kEarlySignals[i], &g_earlyPrevious[i], nullptr);
    g_earlyInstalled = false;
}

bool KrEarlyExceptionHandlersInstalled()
{
    return g_earlyInstalled;
}
