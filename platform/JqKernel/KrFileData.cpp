/*
 * Keeps the record of a drawing's file and guards its editing with a system lock on a file beside
 * it. Lock keeps the descriptor in m_lockFd until Unlock or the destructor closes it, while
 * IsInUse and TakeOverStaleLock probe the same lock file through short-lived descriptors. The lock
 * on the descriptor decides who holds the drawing, not the presence of the file; the text inside
 * only names the owner.
 */
#include "KrFileData.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CKrFileData::CKrFileData(const CKrString& fileName) : m_fileName(fileName) {}

CKrFileData::~CKrFileData()
{
    Unlock();
}

void CKrFileData::CopyFrom(const CKrFileData& other)
{
    if (&other == this)
        return;
    m_fileName = other.m_fileName;
    m_fileType = other.m_fileType;
    m_fileVersion = other.m_fileVersion;
    m_qmzVersion = other.m_qmzVersion;
    m_readOnly = other.m_readOnly;
    m_writeAccess = other.m_writeAccess;
    m_dimensionRails = other.m_dimensionRails;
    m_fileKind = other.m_fileKind;
    m_templateFileName = other.m_templateFileName;
    m_cloudData = other.m_cloudData;
}

bool CKrFileData::IsCloudDrawing() const
{
    return !m_cloudData.isEmpty() || m_fileName.startsWith(CloudIdPrefix());
}

CKrString CKrFileData::GetAutoName()
{
    static std::atomic<int> counter{0};
    return CKrString(QStringLiteral("Drawing%1.dwg").arg(++counter));
}

CKrString CKrFileData::CloudIdPrefix() { return CKrString(QStringLiteral("cloud://")); }

CKrString CKrFileData::ComparablePath(const CKrString& path)
{
    if (path.isEmpty())
        return CKrString();
    const QFileInfo info(path);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    // A path that does not exist has no canonical form, so it is made absolute and its "." and
    // ".." parts are resolved by text alone.
    return CKrString(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

CKrString CKrFileData::SaveTemporaryPath(const CKrString& fileName)
{
    return CKrString(QString(fileName) + QStringLiteral(".tmp"));
}

CKrString CKrFileData::LockFilePath(const CKrString& fileName)
{
    const QFileInfo info(fileName);
    // For "/p/a.dwg" this gives "/p/.~lock.a.dwg#"; a relative name is taken from the current
    // folder.
    return CKrString(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#'));
}

namespace {
// The lock file opened (made when missing), or -1.
int openLockFile(const CKrString& fileName)
{
    const QByteArray path = QFile::encodeName(CKrFileData::LockFilePath(fileName));
    // Opened without truncating, because the owner's text must survive until the lock is won.
    // O_CLOEXEC keeps the descriptor from started programs, which would otherwise hold the lock
    // on.
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}
} // namespace

bool CKrFileData::Lock()
{
    if (m_lockFd >= 0)
        return true;
    if (m_fileName.isEmpty())
        return false;
    const int fd = openLockFile(m_fileName);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    // Unlock needs this path, since SetFileName may change the name meanwhile.
    m_lockedPath = m_fileName;
    // Whoever finds the file left behind can tell whose it was.
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + ' ' + QSysInfo::machineHostName().toUtf8() + '\n';
    // Emptied first, so that a shorter owner text leaves no tail of an older one. The lock counts
    // even when this writing fails.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
    return true;
}

void CKrFileData::Unlock()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held, so that no one else's lock goes with it.
    QFile::remove(LockFilePath(m_lockedPath));
    ::close(m_lockFd);
    m_lockFd = -1;
    m_lockedPath.clear();
}

CKrString CKrFileData::TakeOverStaleLock(const CKrString& fileName)
{
    if (fileName.isEmpty())
        return CKrString();
    const CKrString lockPath = LockFilePath(fileName);
    // Without O_CREAT a missing lock file stays missing, and O_NOFOLLOW refuses a symbolic link in
    // its place.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return CKrString();
    QString owner;
    // Winning the lock proves that no one holds it any more.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        char text[256];
        const ssize_t size = ::pread(fd, text, sizeof(text) - 1, 0);
        const QStringList fields =
            size > 0 ? QString::fromUtf8(text, int(size)).trimmed().split(QLatin1Char(' ')) : QStringList();
        bool number = false;
        const qint64 pid = fields.value(0).toLongLong(&number);
        const QString host = fields.value(1);
        // A file that does not begin with a process number and a host, or that names this process,
        // stays where it is. "4321 host7" is removed and answered as "4321 on host7".
        if (number && pid > 0 && !host.isEmpty() &&
            !(pid == qint64(::getpid()) && host == QSysInfo::machineHostName())) {
            owner = QStringLiteral("%1 on %2").arg(pid).arg(host);
            // Removed while held, so that no one else's lock goes with it.
            QFile::remove(lockPath);
        }
    }
    ::close(fd);
    return CKrString(owner);
}

bool CKrFileData::IsInUse() const
{
    // Separate openings of a file conflict under flock even within one process, so probing would
    // report this record's own lock as someone else's.
    if (m_lockFd >= 0 || m_fileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(LockFilePath(m_fileName));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no lock file: no one holds it
    // Only EWOULDBLOCK means that another holds it; any other failure of the call counts as not in
    // use.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also lets go of the probe's own lock
    return held;
}
