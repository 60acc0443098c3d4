// The profile steps of the migration: the fixed profile and the profiles
// themselves go over as patches, so that the current version's values stay
// wherever the user changed nothing.
#include "KrLogger.h"
#include "KrMigration.h"
#include "KrProfilePatch.h"
#include "KrProfilePaths.h"
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {
const QLatin1String kProfilesFixedProfile("profile_fixed.xml");
// The "_copy" files are the base of the patches: what differs between a profile and its copy
// counts as the user's change.
const QLatin1String kProfilesFixedProfileCopy("profile_fixed_copy.xml");
const QLatin1String kProfilesProfile("profile.xml");
const QLatin1String kProfilesProfileCopy("profile_copy.xml");

QString profilesJoin(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder + QLatin1Char('/') + name));
}

void profilesLog(const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrMigration", 0, 0, message);
}
} // namespace

// Hands back the names of both versions' current profiles and patches the current fixed profile
// with the user's changes. MigrateProfiles takes the same two names, so this step has to run
// first. Both are already set when a later step here fails.
bool CKrMigration::MigrateFixedProfile(CKrString& sourceCurrent, CKrString& targetCurrent)
{
    const QString sourceProfiles = SourceFolder(QStringLiteral("Profiles"));
    const QString targetProfiles = TargetFolder(QStringLiteral("Profiles"));
    const QString earlier = profilesJoin(sourceProfiles, kProfilesFixedProfile);
    if (!QFileInfo(earlier).isFile())
        return fail(KrMigrationTr("Profile: File not found\nLocation: %1").arg(earlier));
    QDir().mkpath(targetProfiles);
    const QString current = profilesJoin(targetProfiles, kProfilesFixedProfile);
    // Both names are read before the patch is applied, because it is applied to the very file that
    // targetCurrent comes from.
    sourceCurrent = KrCurrentProfileOfFixedFile(earlier);
    targetCurrent = KrCurrentProfileOfFixedFile(current);

    // Before 11.1 the unnamed profile stood for the profile that both
    // versions know under the current version's name.
    int number = 0;
    // 11010000 is 11.1.0: 11 * 1000000 + 1 * 10000 + 0. A source 10.3.5 gives 10030005 and passes
    // the test; a version text that does not parse leaves the name alone.
    if (KrVersionNumberOf(m_source, number) && number < 11010000) {
        QString escaped = targetCurrent;
        // Gives the folder form of the name: "<<unnamed profile>>" becomes "__unnamed profile__",
        // as "<" and ">" cannot stand in Windows file names.
        escaped.replace(QLatin1String("<<"), QLatin1String("__")).replace(QLatin1String(">>"), QLatin1String("__"));
        if (!escaped.isEmpty() && QFileInfo(profilesJoin(sourceProfiles, escaped)).isDir() &&
            QFileInfo(profilesJoin(targetProfiles, escaped)).isDir() && sourceCurrent == QLatin1String("<<unnamed profile>>") &&
            targetCurrent != sourceCurrent)
            sourceCurrent = targetCurrent;
    }

    const QString patch = temporaryFile(QStringLiteral("patch.xml"));
    // No options are passed here, unlike for the profiles in MigrateProfiles, where the user's
    // choice goes into the patch.
    if (patch.isEmpty() || !KrCreateProfilePatch(earlier, profilesJoin(sourceProfiles, kProfilesFixedProfileCopy), patch, nullptr))
        return fail(KrMigrationTr("Profile: Xml Error\nLocation: %1").arg(earlier));
    // The patch file is removed before the result is tested, so it does not outlive a failure.
    const bool applied = KrApplyProfilePatch(current, patch);
    QFile::remove(patch);
    if (!applied)
        return fail(KrMigrationTr("Profile: Xml Error\nLocation: %1").arg(current));
    return true;
}

bool CKrMigration::MigrateProfiles(const CKrString& sourceCurrent, const CKrString& targetCurrent)
{
    // A profile that fails does not stop the others: its path is collected in `failed`, the loop
    // goes on, and the method returns false at the end with all the paths in one message.
    const CKrMigrationOptions options = GetMigrationOptions();
    const QString sourceProfiles = SourceFolder(QStringLiteral("Profiles"));
    const QString targetProfiles = TargetFolder(QStringLiteral("Profiles"));
    const QString sourceFolder = GetProfileFolderName(sourceCurrent);
    const QString targetFolder = GetProfileFolderName(targetCurrent);
    bool seen = false;             // the current version's current profile was migrated
    QStringList failed;

    const QFileInfoList folders = QDir(sourceProfiles).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                     QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders) {
        const QString name = folder.fileName();
        // Without AllProfiles only the folder of the earlier version's current profile goes over.
        if (name != sourceFolder && !options.AllProfiles)
            continue;
        const QString converted = GetProfileFolderName(name);
        const QString targetProfileFolder = profilesJoin(targetProfiles, converted);
        if (!QDir().mkpath(targetProfileFolder)) {
            failed << targetProfileFolder;
            continue;
        }
        const QString targetFile = profilesJoin(targetProfileFolder, kProfilesProfile);
        // The default files have to be in place before the patch, which is applied to the
        // profile.xml in this folder. Files already there are kept, since copyFolderRecursive does
        // not replace existing ones.
        if (QString(targetCurrent) != name) {
            // The default files of the current version's current profile.
            if (m_context.hooks.copyFolderRecursive && !targetFolder.isEmpty())
                m_context.hooks.copyFolderRecursive(profilesJoin(m_context.defaultFiles, QStringLiteral("Profiles/") + targetFolder),
                                                    targetProfileFolder);
            if (m_context.hooks.prepareDefaultProfiles)
                m_context.hooks.prepareDefaultProfiles(targetProfiles);
        }
        const QString earlier = profilesJoin(folder.absoluteFilePath(), kProfilesProfile);
        const QString patch = temporaryFile(QStringLiteral("patch.xml"));
        // An empty path from temporaryFile ends the chain before a patch is created. The options
        // carry the user's choice into the patch.
        bool ok = !patch.isEmpty() &&
                  KrCreateProfilePatch(earlier, profilesJoin(folder.absoluteFilePath(), kProfilesProfileCopy), patch, &options);
        if (!ok) {
            failed << earlier;
        } else if (!KrApplyProfilePatch(targetFile, patch)) {
            failed << targetFile;
            ok = false;
        }
        // Has to follow the patch, because it reads the patched target file and changes it again.
        if (ok)
            MigrateDockWidgetVisibility(earlier, targetFile);
        QFile::remove(patch);
        // Also set when the patch failed, so that the folder is not removed below on account of an
        // error.
        if (converted == targetFolder)
            seen = true;
    }

    // The current version's own current profile gives way to the migrated
    // profiles. Profiles the user had already made in this version stay when
    // the user chose to keep the current settings.
    const QString ownCurrent = profilesJoin(targetProfiles, targetFolder);
    const bool keepOwn = options.KeepCurrentSettings && m_context.currentHasOwnProfiles;
    // The test for an empty targetFolder is vital: the joined path would then be the "Profiles"
    // folder itself, and removing it would take every profile along. Example: "A" and "B" were
    // migrated and the current profile is "Default"; "Default" is removed unless keepOwn holds.
    if (!seen && !keepOwn && !targetFolder.isEmpty() && QFileInfo(ownCurrent).isDir()) {
        profilesLog(QStringLiteral("The profile folder \"%1\" gives way to the migrated profiles").arg(ownCurrent));
        QDir(ownCurrent).removeRecursively();
    }
    if (!failed.isEmpty())
        return fail(KrMigrationTr("Profile: Xml Error\nLocation: %1").arg(failed.join(QLatin1Char('\n'))));
    return true;
}

// Hides the dock widgets that the earlier version did not know, so that they do not pop up in the
// user's familiar layout. The DOM document only supplies the widgets' names; the values are read
// and written through the settings maps.
void CKrMigration::MigrateDockWidgetVisibility(const QString& earlierFile, const QString& targetFile)
{
    if (!IsLegacySourceVersion())
        return;
    QFile file(targetFile);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return;
    file.close();
    QSettings::SettingsMap earlier, target;
    // The two files are judged differently: the earlier one is refused only when damaged, whereas
    // the target must really have been read, as its map is written back whole.
    if (KrReadSettingsMapFile(earlierFile, earlier) == KrSettingsFileRead::Damaged ||
        KrReadSettingsMapFile(targetFile, target) != KrSettingsFileRead::Read)
        return;

    bool changed = false;
    // Finds groups at any depth, so the "dockwidgets" group need not be a direct child of the
    // root; the widgets themselves are only its direct child groups.
    const QDomNodeList groups = document.documentElement().elementsByTagName(QStringLiteral("group"));
    for (int i = 0; i < groups.size(); ++i) {
        const QDomElement group = groups.at(i).toElement();
        if (group.attribute(QStringLiteral("name")).compare(QLatin1String("dockwidgets"), Qt::CaseInsensitive) != 0)
            continue;
        for (QDomElement dock = group.firstChildElement(QStringLiteral("group")); !dock.isNull();
             dock = dock.nextSiblingElement(QStringLiteral("group"))) {
            // A widget named "properties" gives "window/dockwidgets/properties/visible". The three
            // parts are filled in by one arg() call, so a "%1" within a widget's name is not
            // replaced.
            const QString key = QStringLiteral("%1%2%3").arg(QStringLiteral("window/dockwidgets/"),
                                                              dock.attribute(QStringLiteral("name")),
                                                              QStringLiteral("/visible"));
            // Two conditions protect the user's state: a key the earlier profile has, true or
            // false, is left as it is, and a key the target lacks is not added.
            if (!earlier.contains(key) && target.contains(key)) {
                target.insert(key, false);
                changed = true;
            }
        }
    }
    // Without a change the file is not rewritten. A failed write is only logged; the profile then
    // keeps its widgets visible and the migration goes on.
    if (changed && !KrWriteSettingsMapFile(targetFile, target))
        profilesLog(QStringLiteral("The dock widgets of \"%1\" could not be written").arg(targetFile));
}
