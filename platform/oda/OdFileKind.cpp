/*
 * Tells regular files from pipes, devices and sockets, and opens only the regular ones for
 * reading. One function classifies a file's mode bits; the path query feeds it from stat, and the
 * opener feeds it from the descriptor it has already opened. An empty kind means there is nothing
 * special to report, which also covers folders and failed lookups.
 */
#include "OdFileKind.h"
#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString kindTr(const char* text)
{
    return QCoreApplication::translate("OdFileKind", text);
}

QString kindOfMode(mode_t mode)
{
    // Folders count as ordinary here, so a caller that can't take one has to test for it
    // separately, as odOpenRegularFile does.
    if (S_ISREG(mode) || S_ISDIR(mode))
        return QString();
    if (S_ISFIFO(mode))
        return kindTr("a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return kindTr("a character device");
    if (S_ISBLK(mode))
        return kindTr("a block device");
    if (S_ISSOCK(mode))
        return kindTr("a socket");
    return kindTr("a special file");
}

QString notRegularText(const QString& path, const QString& kind)
{
    // Both values go into one arg call, so a "%2" inside the path is not mistaken for the second
    // placeholder.
    return kindTr("%1 is %2, not a regular file: nothing is read from it.").arg(path, kind);
}
} // namespace

QString odSpecialFileKind(const QString& path)
{
    if (path.isEmpty())
        return QString();
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    return kindOfMode(info.st_mode);
}

QString odNotRegularFileText(const QString& path)
{
    const QString kind = odSpecialFileKind(path);
    return kind.isEmpty() ? QString() : notRegularText(path, kind);
}

// Any write flag in mode is dropped and reading is added, so ReadWrite opens as ReadOnly.
bool odOpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* why)
{
    // why is written only on failure; after a success it keeps its old content, so the return
    // value decides.
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // QFile refuses to open a device that is already open. A reused one therefore ends up closed
    // even when this call fails.
    if (file.isOpen())
        file.close();
    if (path.isEmpty())
        return fail(kindTr("no file name"));
    // Non-blocking: an open of a pipe without a writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all: what it is tells more than the
        // error.
        const int error = errno;
        const QString special = odNotRegularFileText(path);
        return fail(special.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : special);
    }
    struct stat info;
    // Asking the descriptor rather than the path judges the very file that was opened, even if the
    // path has since come to name another.
    if (::fstat(fd, &info) != 0) {
        // errno is saved first because close may overwrite it.
        const int error = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(kindTr("%1 is a folder, not a file").arg(path));
    }
    const QString kind = kindOfMode(info.st_mode);
    if (!kind.isEmpty()) {
        ::close(fd);
        return fail(notRegularText(path, kind));
    }
    // A regular file's reads never wait: it is read as any file is.
    const int flags = ::fcntl(fd, F_GETFL);
    // Only the non-blocking bit is cleared; the other status flags stay as they were.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The device takes the descriptor and closes it.
    if (!file.open(fd, (mode & ~QIODevice::WriteOnly) | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}
