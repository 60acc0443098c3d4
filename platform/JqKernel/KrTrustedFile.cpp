/*
 * Opens a file, then accepts it only if the file and its folders pass ownership and
 * write-permission checks. Each failure goes through one lambda that closes the file and reports
 * the reason, so the caller holds an open file only when true is returned.
 */
#include "KrTrustedFile.h"
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why the object with this status may not be trusted; empty when it may.
QString distrust(const struct stat& st, const QString& what)
{
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(what).arg(st.st_uid);
    // Mode 0644 passes, 0664 is refused for its group and 0666 for others, which is named first
    // when both bits are set.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 can be written by %2").arg(what, (st.st_mode & S_IWOTH) ? QStringLiteral("others")
                                                                                           : QStringLiteral("its group"));
    return QString();
}
} // namespace

bool KrTrustedFile::OpenMachineFile(QFile& file, QIODevice::OpenMode mode, QString* why)
{
    const auto refuse = [&](const QString& reason) {
        file.close();
        if (why)
            *why = reason;
        return false;
    };
    // QFile refuses to open a file that is already open.
    if (file.isOpen())
        file.close();
    // The message is built before refuse() runs, because close() clears the error string.
    if (!file.open(mode))
        return refuse(QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    struct stat st = {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("it is not a plain file"));
    QString reason = distrust(st, QStringLiteral("the file"));
    if (!reason.isEmpty())
        return refuse(reason);
    // The folder named and, behind a link, the one that holds the file:
    // whoever may write either may put another file in this one's place.
    const QFileInfo named(file.fileName());
    QStringList folders = {named.absolutePath()};
    // For a link /a/x to /b/y, the folders checked are /a and /b; without a link the single folder
    // is checked once.
    const QString real = QFileInfo(named.canonicalFilePath()).absolutePath();
    if (!folders.contains(real))
        folders << real;
    for (const QString& folder : folders) {
        struct stat folderStatus = {};
        // stat follows links, so a linked folder is judged by the owner and mode of its target.
        if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &folderStatus) != 0 ||
            !S_ISDIR(folderStatus.st_mode))
            return refuse(QStringLiteral("its folder cannot be examined"));
        reason = distrust(folderStatus, QStringLiteral("its folder \"%1\"").arg(folder));
        if (!reason.isEmpty())
            return refuse(reason);
    }
    return true;
}
