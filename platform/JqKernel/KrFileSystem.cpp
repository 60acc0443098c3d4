/*
 * Holds two independent helpers: one replaces a file's content in a single step by way of a
 * temporary file, the other finds an existing path whose letter case differs from the given one.
 * The first reports failure by false and a reason, the second by an empty string.
 */
#include "KrFileSystem.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcFiles, "velmc.kernel.files")

bool failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The folder entry of a renamed file reaches the disk too.
void syncFolder(const QString& folder)
{
    // A rename changes the folder, not the file, so the folder needs its own sync. Failure is
    // ignored here, as the new content is already in place.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

bool KrWriteFileReplacing(const QByteArray& bytes, const QString& target, const QString& temporary, QString* error)
{
    const QString folder = QFileInfo(target).absolutePath();
    // mkpath also succeeds when the folder exists.
    if (!QDir().mkpath(folder))
        return failed(error, QStringLiteral("The folder %1 cannot be made").arg(folder));
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
        return failed(error, QStringLiteral("The old temporary file %1 cannot be removed").arg(temporary));
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(error, QStringLiteral("%1: %2").arg(temporary, file.errorString()));
    // The order matters: flush hands Qt's buffer to the system, and fsync brings it to the disk.
    // Renaming before that could leave the target's name on incomplete data after a crash.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    // Read before close, which may reset the error text.
    const QString writeError = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(temporary);
        return failed(error, QStringLiteral("%1: %2").arg(temporary, writeError));
    }
    // std::rename replaces an existing target here, which QFile::rename refuses to do. Both paths
    // must be on one file system.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return failed(error, QStringLiteral("%1 cannot be renamed to %2").arg(temporary, target));
    }
    syncFolder(folder);
    return true;
}

QString KrFindPathIgnoringCase(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (QFileInfo::exists(path))
        return path;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const bool absolute = clean.startsWith(QLatin1Char('/'));
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Two paths grow together: found is where to look on the disk, result is what the caller gets,
    // without a leading "./" for a relative path.
    QString found = absolute ? QStringLiteral("/") : QStringLiteral(".");
    QString result = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        const QString exact = QDir(found).filePath(part);
        QString next;
        // An exact match wins over one that differs in case, and only a part without one costs a
        // folder listing. With "data/A.shx" on the disk, "Data/a.SHX" becomes first "data", then
        // "data/A.shx".
        if (part == QLatin1String("..") || part == QLatin1String(".") || QFileInfo::exists(exact)) {
            next = part;
        } else {
            const QStringList entries =
                QDir(found).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString& entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = entry;
                    break;
                }
            // One part without a match ends the search; no partial path is returned.
            if (next.isEmpty())
                return QString();
        }
        found = QDir(found).filePath(next);
        // The root already ends in a slash, so none is added after it.
        result = result.isEmpty() || result.endsWith(QLatin1Char('/')) ? result + next : result + QLatin1Char('/') + next;
    }
    qCInfo(lcFiles).noquote() << "Found" << result << "in place of" << path << "(letter case differs)";
    return result;
}
