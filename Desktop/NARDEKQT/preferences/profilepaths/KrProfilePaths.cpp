/*
 * Turns profile names into folder names, and finds or makes the folders that hold the profiles'
 * settings files. GetProfileSettingsPath checks the folder name, gets the parent folder from
 * GetProfilesFolderPath, makes the profile's own folder and returns the file's path without making
 * the file. It does not replace characters itself, so a free-form name goes through
 * GetProfileFolderName first. A failed step gives an empty path.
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
    // Whatever already has this name decides: a folder will do, a file in its place will not.
    if (info.exists())
        return info.isDir();
    return QDir().mkpath(folder);
}

bool isPlainFolderName(const QString& name)
{
    return IsUsableProfileName(CKrString(name)) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}
} // namespace

CKrString GetProfileFolderName(const CKrString& name)
{
    QString folder = name;
    for (QChar& c : folder) {
        switch (c.unicode()) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            // One character for one, so the length stays the same. Different names can meet in one
            // folder: "A/B" and "A:B" both give "A_B".
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return CKrString(folder);
}

bool IsUsableProfileName(const CKrString& name)
{
    // One character other than a dot or space is enough: ".a" is usable, ". ." is not. An empty
    // name never enters the loop and is refused.
    for (const QChar c : QString(name)) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return true;
    }
    return false;
}

QString GetProfilesFolderPath(int kind, bool create)
{
    const QString base = QDir::fromNativeSeparators(GetKrUserDataPath(0, true, create, false));
    if (base.isEmpty())
        return QString();
    if (create && !ensureFolder(base))
        return QString();
    if (kind == 1)
        return QDir::toNativeSeparators(base);
    const QString folder = base + QLatin1Char('/') + kProfilesFolder;
    // With `create` unset this only looks, and a missing folder gives the empty path below.
    if (QFileInfo(folder).isDir() || (create && ensureFolder(folder)))
        return QDir::toNativeSeparators(folder);
    return QString();
}

QString GetProfileSettingsPath(int scope, const CKrString& folderName, int kind)
{
    if (!folderName.isEmpty() && !isPlainFolderName(folderName))
        return QString();
    // `create` is set, so asking for a settings path makes the parent folders even on a first run.
    const QString folder = QDir::fromNativeSeparators(GetProfilesFolderPath(scope == 1 ? 1 : 0, true));
    if (folder.isEmpty())
        return QString();

    const QString suffix = QString(kind != 0 ? kCopySuffix : QLatin1String()) + kExtension;
    if (folderName.isEmpty())
        return QDir::toNativeSeparators(folder + QLatin1Char('/') + kFixedProfile + suffix);

    const QString profileFolder = folder + QLatin1Char('/') + QString(folderName);
    // The file must lie directly in a folder of the profiles folder.
    if (QDir::cleanPath(profileFolder + QLatin1String("/..")) != QDir::cleanPath(folder))
        return QString();
    if (!ensureFolder(profileFolder))
        return QString();
    return QDir::toNativeSeparators(profileFolder + QLatin1Char('/') + kProfile + suffix);
}

QString GetVersionFolderPath(const CKrString& version, const CKrString& subFolder)
{
    // Only puts the text together and makes no folder. An empty sub-folder leaves doubled slashes,
    // which cleanPath reduces to root/version.
    const QString root = GetKrUserDataPath(0, false, false, false);
    return QDir::cleanPath(QDir::fromNativeSeparators(root + QLatin1Char('/') + QString(version) + QLatin1Char('/') +
                                                      QString(subFolder) + QLatin1Char('/')));
}
