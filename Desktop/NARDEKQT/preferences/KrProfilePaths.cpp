/*
 * Works out where a profile's settings file lies and makes the folders on the way to it, but not
 * the file itself. The name is checked first, then the base folder, then the sub-folders from the
 * top down; the first failure gives an empty path. Paths are joined with forward slashes and
 * turned native on return.
 */
#include "KrProfilePaths.h"
#include "KrPathMacros.h"
#include <QDir>
#include <QFileInfo>

namespace {
const QLatin1String kExtension(".xml");
const QLatin1String kFixedProfile("profile_fixed");
const QLatin1String kProfile("profile");
const QLatin1String kProfilesFolder("Profiles");
const QLatin1String kCopySuffix("_copy");

// A folder that exists or could be made.
bool ensureFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // A plain file of that name gives false here, since no folder can be made in its place.
    if (info.exists())
        return info.isDir();
    return QDir().mkpath(folder);
}

bool isPlainFolderName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}
} // namespace

QString GetProfileSettingsPath(int scope, const CKrString& name, int kind)
{
    // Refused before the folders are made, so a bad name leaves none behind. An empty name passes:
    // it selects the fixed profile.
    if (!name.isEmpty() && !isPlainFolderName(name))
        return QString();
    const QString base = QDir::fromNativeSeparators(GetKrUserDataPath(0, true, true, false));
    if (base.isEmpty() || !ensureFolder(base))
        return QString();

    QString folder = base;
    if (scope != 1) {
        folder = base + QLatin1Char('/') + kProfilesFolder;
        if (!ensureFolder(folder))
            return QString();
    }
    // Any kind but 0 means the copy: scope 0, name "Work" and kind 1 end in
    // Profiles/Work/profile_copy.xml.
    const QString suffix = QString(kind != 0 ? kCopySuffix : QLatin1String()) + kExtension;
    if (name.isEmpty())
        return QDir::toNativeSeparators(folder + QLatin1Char('/') + kFixedProfile + suffix);

    const QString profileFolder = folder + QLatin1Char('/') + name;
    if (!ensureFolder(profileFolder))
        return QString();
    return QDir::toNativeSeparators(profileFolder + QLatin1Char('/') + kProfile + suffix);
}
