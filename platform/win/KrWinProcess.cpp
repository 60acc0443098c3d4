/*
 * Reads the process's own arguments, sets environment variables and marks files as held through
 * flock. FileHold and IsFileHeld open the file through the same helper; the lock lives on the open
 * descriptor, so closing it is what lets go.
 */
#include "KrWinProcess.h"
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace KrWin {

QStringList CommandLineToArgvW()
{
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QStringList args;
    int start = 0;
    for (int i = 0; i < all.size(); ++i) {
        // The length is i - start, so two NULs in a row give an empty argument and the later ones
        // keep their positions.
        if (all.at(i) == '\0') {
            args << QString::fromUtf8(all.constData() + start, i - start);
            start = i + 1;
        }
    }
    if (start < all.size())
        args << QString::fromUtf8(all.constData() + start, all.size() - start);
    return args;
}

void SetEnvironmentVariable(const QString& name, const QString& value)
{
    ::setenv(name.toLocal8Bit().constData(), value.toLocal8Bit().constData(), 1);
}

namespace {
int openForHold(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
}
} // namespace

FileHold::FileHold(const QString& path)
{
    const int fd = openForHold(path);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileHold& FileHold::operator=(FileHold&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void FileHold::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

bool IsFileHeld(const QString& path)
{
    const int fd = openForHold(path);
    if (fd < 0)
        return false;
    // flock conflicts between separate opens even within one process, so this process's own hold
    // is seen too; errors other than EWOULDBLOCK do not count as held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also lets go of the probe's own lock
    return held;
}

} // namespace KrWin
