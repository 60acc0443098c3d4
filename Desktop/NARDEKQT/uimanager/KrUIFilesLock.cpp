/*
 * Serialises access to a lock file between processes with guards that nest inside one process. A
 * process-wide depth counter tells the constructor whether a guard is the outermost; that one
 * alone runs the wait-and-ask loop in Take and owns the QLockFile, and its answer goes into a
 * shared flag that inner guards copy. Guards have to go in reverse order of their making, as
 * scoped locals do, because the outermost one clears the flag and frees the file.
 */
#include "KrUIFilesLock.h"
#include "KrMessageBox.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QLoggingCategory>
#include <atomic>

namespace {
Q_LOGGING_CATEGORY(lcUIFilesLock, "velmc.uimanager.lock")

std::atomic<int> g_uiFilesLockDepth{0};
// Whether the outermost guard holds (nested guards take its answer).
bool g_uiFilesLockHeld = false;
CKrUIFilesLock::RetryQuestion g_uiFilesLockQuestion;
int g_uiFilesLockWait = 0;

bool askToWaitAgain(const QString& lockPath)
{
    if (g_uiFilesLockQuestion)
        return g_uiFilesLockQuestion(lockPath);
    CKrSystemServices* services = GetKrSystemServices();
    const QMessageBox::StandardButton answer = CKrMessageBox::question(
        services ? services->GetMainWidget() : nullptr,
        QCoreApplication::translate("CKrUIImpl", "Customization files"),
        QCoreApplication::translate("CKrUIImpl",
                                    "Another running instance of the program is reading or writing the "
                                    "customization files (%1). Wait for it again? Otherwise the customization "
                                    "files are not read or written now.")
            .arg(QDir::toNativeSeparators(lockPath)),
        QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel);
    // A box closed without a choice counts as Cancel, the default button.
    return answer == QMessageBox::Retry;
}
} // namespace

CKrUIFilesLock::CKrUIFilesLock() : CKrUIFilesLock(DefaultPath()) {}

CKrUIFilesLock::CKrUIFilesLock(const QString& lockPath)
{
    // fetch_add returns the depth before this guard: 0 makes it the outermost, 1 or more an inner
    // one, whose path is then ignored.
    m_outermost = g_uiFilesLockDepth.fetch_add(1) == 0;
    if (m_outermost)
        Take(lockPath);
    else
        m_held = g_uiFilesLockHeld;
}

CKrUIFilesLock::~CKrUIFilesLock()
{
    if (m_outermost)
        g_uiFilesLockHeld = false;
    m_lock.reset(); // unlocks the file when this guard took it
    // Last, so that a new guard counts as outermost only after the file is free again.
    g_uiFilesLockDepth.fetch_sub(1);
}

void CKrUIFilesLock::Take(const QString& lockPath)
{
    if (lockPath.isEmpty()) {
        m_held = g_uiFilesLockHeld = true;
        return;
    }
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock file whose process is gone is stale: a save of another
    // instance may take long.
    m_lock->setStaleLockTime(0);
    // A set wait of 50 gives rounds of 50 ms; 0 or a negative value gives the default of 10000 ms.
    const int wait = g_uiFilesLockWait > 0 ? g_uiFilesLockWait : kKrUIFilesLockWaitMs;
    for (;;) {
        if (m_lock->tryLock(wait)) {
            m_held = g_uiFilesLockHeld = true;
            return;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // No lock file can be made there (a read-only folder): nobody
            // else can hold one either.
            qCWarning(lcUIFilesLock).noquote() << "The customization lock" << lockPath << "cannot be made";
            m_lock.reset();
            m_held = g_uiFilesLockHeld = true;
            return;
        }
        // Preset because getLockInfo fails if the holder lets go in between; the log then shows
        // process 0.
        qint64 pid = 0;
        QString host, application;
        m_lock->getLockInfo(&pid, &host, &application);
        qCInfo(lcUIFilesLock).noquote() << "The customization lock" << lockPath << "is held by process" << pid
                                        << "on" << host;
        if (!askToWaitAgain(lockPath)) {
            m_lock.reset();
            m_held = g_uiFilesLockHeld = false;
            return;
        }
    }
}

QString CKrUIFilesLock::DefaultPath()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    const QString folder = files ? QString(files->GetUserDataPath()) : QString();
    if (folder.isEmpty())
        return QString();
    // cleanPath drops a trailing separator: "/data/user/" gives "/data/user/lock".
    return QDir::cleanPath(QDir::fromNativeSeparators(folder)) + QLatin1String("/lock");
}

int CKrUIFilesLock::Depth()
{
    return g_uiFilesLockDepth.load();
}

void CKrUIFilesLock::SetRetryQuestion(RetryQuestion question)
{
    // An empty function brings the message box back.
    g_uiFilesLockQuestion = std::move(question);
}

void CKrUIFilesLock::SetWaitForTests(int milliseconds)
{
    g_uiFilesLockWait = milliseconds;
}
