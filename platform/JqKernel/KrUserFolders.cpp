/*
 * Picks a per-user temporary folder by trying candidates in order, each passed through one check
 * that creates, verifies or tightens it; an empty string tells the caller that none passed.
 */
#include "KrUserFolders.h"
#include "KrResources.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

bool KrEnsurePrivateFolder(const CKrString& folder)
{
    if (folder.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return QDir().mkpath(folder);
#else
    const QByteArray path = QFile::encodeName(folder);
    struct stat st = {};
    // lstat looks at the name itself, so a symbolic link fails the directory test below instead of
    // being followed.
    if (::lstat(path.constData(), &st) != 0) {
        QDir().mkpath(QFileInfo(folder).path());
        // The second lstat fills st for the new folder, which then passes through the same checks
        // as an existing one.
        if (::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // A folder of ours that others may enter is closed.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
#endif
}

CKrString KrPrivateTempFolder()
{
#ifdef Q_OS_WIN
    return CKrString(QDir::tempPath());
#else
    const QString program = KrResourcesOrDefault().appProgramName();
    const QString systemTemp = QDir::tempPath();
    const QString tempFolder =
        systemTemp + QLatin1Char('/') + program + QLatin1String("-user-") + QString::number(::geteuid());
    // Tested first because KrEnsurePrivateFolder would otherwise create a missing system folder as
    // a parent.
    if (QFileInfo(systemTemp).isDir() && KrEnsurePrivateFolder(tempFolder))
        return CKrString(tempFolder);
    // Else "tmp" in the program's own cache folder, beside its other cached data.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString cacheFolder = cache + QLatin1String("/tmp");
    // With an empty cache location the path would be "/tmp" at the root, hence the test before the
    // call.
    return !cache.isEmpty() && KrEnsurePrivateFolder(cacheFolder) ? CKrString(cacheFolder) : CKrString();
#endif
}
