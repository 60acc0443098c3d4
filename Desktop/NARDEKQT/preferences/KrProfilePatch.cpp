/*
 * Carries a user's settings from one profile file to another by way of a patch file. Creating a
 * patch compares the profile with its baseline copy, filters keys by the migration choices and
 * hidden toolbars, and writes the differences under three prefixes. Applying it reads the target
 * profile, deletes and inserts keys in memory, and writes the result back. Both directions share
 * the map reader and writer, whose distinction between missing and damaged files decides whether
 * work goes on.
 */
#include "KrProfilePatch.h"
#include "KrLogger.h"
#include "KrMigration.h"
#include "KrPreferencesModule.h"
#include "KrResources.h"
#include "KrSettings.h"
#include "KrSettingsStore.h"
#include "KrSettingsXml.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>

namespace {
const QLatin1String kPatchMatrixToolbars("preferences_matrixtoolbar/toolbars/");
const QLatin1String kPatchWorkspaceKey("current workspace/workspace name");
const QLatin1String kPatchSupportPathsKey("files/support_paths");
const QLatin1String kPatchPlotStylesKey("files/plot_style_tables_path");
const QLatin1String kPatchHelpFileKey("files/help_file");
// The three prefixes end in a slash, and their sizes are used to cut the original key out of a
// patch key. "changed/files/log_file_path" becomes "files/log_file_path".
const QLatin1String kPatchAdded("added/");
const QLatin1String kPatchChanged("changed/");
const QLatin1String kPatchRemoved("removed/");
const QLatin1String kPatchVisibleSuffix("/visible");

// Atomic, so that one thread may set the kind while another reads it.
std::atomic<int> g_patchPlotSettingsStorageType{0};

void patchLog(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0, 0, message);
}

void patchAddKeys(KrKeySet& set, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        set.insert(QLatin1String(key));
}

// One trailing separator less, for comparing folder lists.
QString patchWithoutTrailingSeparator(QString part)
{
    // At most one separator goes, so "/" alone becomes empty and the merge below skips it.
    if (part.endsWith(QLatin1Char('/')) || part.endsWith(QLatin1Char('\\')))
        part.chop(1);
    return part;
}

// The profile's folders that the patch lacks go in front of the patch's
// list, each before the ones put there earlier.
QString patchMergeSupportPaths(const QString& patchValue, const QString& profileValue)
{
    QString merged = patchValue;
    QStringList known;
    for (const QString& part : patchValue.split(QLatin1Char(';')))
        known << patchWithoutTrailingSeparator(part);
    // Patch "A;B" and profile "B/;C;D" give "D;C;A;B": "B/" matches "B", C goes in front, then D
    // goes before C. Recording each folder as known keeps a duplicate in the profile from being
    // added twice.
    for (const QString& part : profileValue.split(QLatin1Char(';'))) {
        const QString folder = patchWithoutTrailingSeparator(part);
        if (folder.isEmpty() || known.contains(folder))
            continue;
        merged = folder + QLatin1Char(';') + merged;
        known << folder;
    }
    return merged;
}

// The value a taken key is recorded with.
QVariant patchAdjustedValue(const QString& key, QVariant value, const CKrMigrationOptions* options)
{
    // Whatever the user had, 0 is carried over, and it is this 0 that gets compared with the
    // baseline.
    if (key == QLatin1String("variables/displayoptions"))
        return QVariant::fromValue<qint64>(0);
    if (key == kPatchWorkspaceKey) {
        if (value.toString() == QLatin1String("Classic Default"))
            value = QStringLiteral("Classic");
        int major = 0, minor = 0, last = 0;
        // Needs choices with a source version that can be parsed. For product 2, major version 11
        // gets the new name whatever the old one was, while 12 keeps its workspace.
        if (options && KrResourcesOrDefault().isProduct(2) &&
            KrParseDataVersion(options->SourceVersion, major, minor, last) && major < 12)
            value = QStringLiteral("Drafting and Annotation");
    }
    return value;
}
} // namespace

int KrPlotSettingsStorageType()
{
    return g_patchPlotSettingsStorageType;
}

void KrSetPlotSettingsStorageType(int type)
{
    g_patchPlotSettingsStorageType = type;
}

// A file that exists but cannot be opened counts as Damaged, not Missing. The difference matters
// because callers go on with an empty map for a missing profile, and would otherwise replace an
// unreadable one with almost nothing.
KrSettingsFileRead KrReadSettingsMapFile(const QString& path, QSettings::SettingsMap& map)
{
    map.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return KrSettingsFileRead::Missing;
    QFile file(path);
    KrSettingsXmlDiagnosis diagnosis;
    // What a damaged file holds before the damage is not taken: it is no
    // base for a patch, and no profile is rewritten from it.
    if (!file.open(QIODevice::ReadOnly) || !KrParseSettingsXml(file, &map, &diagnosis) || diagnosis.damaged) {
        map.clear();
        return KrSettingsFileRead::Damaged;
    }
    return KrSettingsFileRead::Read;
}

bool KrWriteSettingsMapFile(const QString& path, const QSettings::SettingsMap& map)
{
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit(), so
    // leaving before that keeps the old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !KrWriteXmlSettingsFile(file, map)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void KrSplitPathKeysByMigrationOptions(KrKeySet& include, KrKeySet& exclude, const CKrMigrationOptions& options)
{
    // Puts a group of keys into exactly one of the two sets. Both are needed: patch creation
    // consults the excluded keys when preferences are taken and the included ones when they are
    // not.
    auto split = [&](bool on, std::initializer_list<const char*> keys) { patchAddKeys(on ? include : exclude, keys); };
    // With storage kind 4 the print settings path follows DrawingSupportFolders, even if
    // PrintSettings is chosen differently; with another kind it follows PrintSettings.
    const bool printSettingsAreSupport = KrPlotSettingsStorageType() == 4;
    split(options.DrawingSupportFolders,
          {"files/drawings_paths", "files/template_dwg_path", "files/xref_path", "files/font_file_map",
           "files/wblock_path", "files/linetypes_path", "files/multiline_style_path", "files/color_book_path"});
    split(printSettingsAreSupport ? options.DrawingSupportFolders : options.PrintSettings,
          {"files/print_settings_path"});
    split(options.SystemFolders,
          {"files/custom_dictionary", "files/fonts_paths", "files/help_file", "files/log_file_path",
           "files/alt_tablet_menu_file", "files/custom_icon_path", "files/default_internet_url", "files/drivers_path",
           "files/smartnew_template_file", "files/temp_path", "files/texture_map_path", "files/tool_palette_path"});
    split(options.PrintStyles,
          {"files/page_setup_overrides_template_path", "files/plot_log_file_path", "files/plot_style_tables_path",
           "files/post_script_prolog_file", "files/print_file", "files/print_spool_executable",
           "files/print_spooler_path", "files/printer_config_path", "files/printer_desc_path",
           "files/printer_style_sheet_path", "files/support_paths"});
    split(options.UserInterface, {"current workspace/workspace name"});
    split(options.Aliases, {"files/alias_path"});
    patchAddKeys(include, {"cip/cipbuilds", "cip/cipconfirm", "cip/cipguid"});
    patchAddKeys(exclude, {"files/menus_paths", "files/enterprise_menu_file", "files/menu_file", "files/workspace_path",
                      "files/vsta_templates", "files/plot_file"});
}

KrKeySet KrCollectHiddenToolbarKeys(CKrSettings* store)
{
    KrKeySet hidden;
    const CKrString toolbars(QStringLiteral("preferences_matrixtoolbar/toolbars"));
    if (!store || !store->ContainsGroup(toolbars))
        return hidden;
    // If no toolbar has the key, its absence says nothing about a single toolbar, and the result
    // is cleared at the end. With T1 at 1, T2 at 0 and T3 without the key, T2 and T3 are hidden;
    // with no key on any of them, none is.
    bool anyVisibleKey = false;
    const CKrString visible(QStringLiteral("visible"));
    for (const CKrString& name : store->GetChildGroups(toolbars)) {
        // The group has no trailing slash, which is the form that KrIsKeyListed cuts out of a key
        // for its lookup.
        const QString group = kPatchMatrixToolbars + name;
        if (store->ContainsKey(CKrString(group), visible)) {
            anyVisibleKey = true;
            if (store->GetValue<int>(CKrString(group), visible) == 0)
                hidden.insert(group);
        } else {
            hidden.insert(group);
        }
    }
    if (!anyVisibleKey)
        hidden.clear();
    return hidden;
}

bool KrIsKeyListed(const QString& key, const KrKeySet& set, CKrSettings* store)
{
    // Must come first: the toolbar rule below accepts every "/visible" key whatever the set holds,
    // so an empty set would otherwise list those keys.
    if (set.isEmpty())
        return false;
    // Without a store the mode counts as off, and the toolbar rule applies.
    const bool topLevelMode =
        store && store->GetValue<int>(CKrString(QStringLiteral("preferences_system")), CKrString(QStringLiteral("toplevelmode"))) != 0;
    if (key.startsWith(kPatchMatrixToolbars) && !topLevelMode) {
        if (key.endsWith(kPatchVisibleSuffix))
            return true;
        // The search starts behind the prefix, so it finds the slash after the toolbar's name:
        // ".../toolbars/T2/row" is looked up as ".../toolbars/T2".
        const int slash = key.indexOf(QLatin1Char('/'), kPatchMatrixToolbars.size());
        if (slash >= 0 && set.contains(key.left(slash)))
            return true;
    }
    return set.contains(key);
}

bool KrCreateProfilePatch(const QString& profileFile, const QString& baselineFile, const QString& patchFile,
                          const CKrMigrationOptions* options, CKrSettings* store)
{
    QSettings::SettingsMap profile, baseline, patch;
    // Only damage stops the work. With a missing baseline every key taken from the profile is
    // recorded as added.
    if (KrReadSettingsMapFile(profileFile, profile) == KrSettingsFileRead::Damaged ||
        KrReadSettingsMapFile(baselineFile, baseline) == KrSettingsFileRead::Damaged) {
        patchLog("KrCreateProfilePatch",
                  QStringLiteral("No patch of \"%1\": it or its copy \"%2\" does not parse").arg(profileFile, baselineFile));
        return false;
    }

    KrKeySet include, exclude;
    // Without choices this stays true and only hidden toolbars are left out.
    bool preferences = true;
    if (options) {
        preferences = options->PreferencesAndVariables;
        KrSplitPathKeysByMigrationOptions(include, exclude, *options);
    }
    // Hidden toolbars join only the excluded keys, so they have an effect only while preferences
    // are taken.
    exclude.unite(KrCollectHiddenToolbarKeys(store));

    for (auto it = profile.cbegin(); it != profile.cend(); ++it) {
        const QString& key = it.key();
        const bool windowKey = key.startsWith(QLatin1String("window/"));
        if (preferences && KrIsKeyListed(key, exclude, store))
            continue;
        // Window keys follow the UserInterface choice even when preferences are taken.
        if (options && !options->UserInterface && windowKey)
            continue;
        // With preferences off, a key gets through as a window key under UserInterface or by being
        // listed in the included keys.
        const bool taken = preferences || !options || (options->UserInterface && windowKey) ||
                           KrIsKeyListed(key, include, store);
        if (!taken)
            continue;
        // Adjusted before the comparison, so the baseline is held against the value that would
        // really be carried over.
        const QVariant value = patchAdjustedValue(key, it.value(), options);
        if (key.compare(kPatchWorkspaceKey, Qt::CaseInsensitive) == 0) {
            patch.insert(kPatchAdded + key, value);
        } else if (baseline.contains(key)) {
            // Unchanged since the profile was set up: the current version's
            // own value stays.
            if (baseline.value(key) != value)
                patch.insert(kPatchChanged + key, value);
        } else {
            patch.insert(kPatchAdded + key, value);
        }
    }
    // Looks for keys that the user's profile lost. The test is against the whole profile, not the
    // patch, so a key skipped by the choices is not mistaken for a deleted one. Lost keys outside
    // the two toolbar groups leave no trace in the patch.
    for (auto it = baseline.cbegin(); it != baseline.cend(); ++it) {
        const QString& key = it.key();
        if (profile.contains(key))
            continue;
        if (key.startsWith(kPatchMatrixToolbars))
            patch.insert(kPatchRemoved + key, 0);
        else if (key.startsWith(QLatin1String("window/toolbars/")) && key.endsWith(kPatchVisibleSuffix))
            patch.insert(kPatchChanged + key, false);
    }
    if (!KrWriteSettingsMapFile(patchFile, patch)) {
        patchLog("KrCreateProfilePatch", QStringLiteral("The patch \"%1\" could not be written").arg(patchFile));
        return false;
    }
    return true;
}

bool KrApplyProfilePatch(const QString& profileFile, const QString& patchFile)
{
    QSettings::SettingsMap profile, patch;
    if (KrReadSettingsMapFile(profileFile, profile) == KrSettingsFileRead::Damaged) {
        patchLog("KrApplyProfilePatch",
                  QStringLiteral("The profile \"%1\" does not parse; it is left as it is").arg(profileFile));
        return false;
    }
    // A missing patch is a failure here, unlike a missing profile.
    if (KrReadSettingsMapFile(patchFile, patch) != KrSettingsFileRead::Read) {
        patchLog("KrApplyProfilePatch", QStringLiteral("The patch \"%1\" cannot be read").arg(patchFile));
        return false;
    }

    bool windowChanged = false;
    for (auto it = patch.cbegin(); it != patch.cend() && !windowChanged; ++it)
        windowChanged = it.key().startsWith(QLatin1String("changed/window"));
    // When window keys changed but no changed version is recorded, the profile's own window keys
    // are dropped, and those in the patch stand alone instead of mixing with them. The prefix has
    // no slash, so every key that begins with "window" goes.
    if (windowChanged && !patch.contains(QStringLiteral("changed/window/version"))) {
        // erase() answers the next entry, which keeps the loop valid while entries disappear.
        for (auto it = profile.begin(); it != profile.end();)
            it = it.key().startsWith(QLatin1String("window")) ? profile.erase(it) : std::next(it);
    }
    // Deletions need their own pass before the insertions. The map is sorted, so in a single pass
    // "removed/" would come after "added/" and "changed/" and could delete a value just inserted.
    for (auto it = patch.cbegin(); it != patch.cend(); ++it)
        if (it.key().startsWith(QLatin1String("removed")))
            profile.remove(it.key().mid(kPatchRemoved.size()));
    for (auto it = patch.cbegin(); it != patch.cend(); ++it) {
        QString name;
        if (it.key().startsWith(QLatin1String("added")))
            name = it.key().mid(kPatchAdded.size());
        else if (it.key().startsWith(QLatin1String("changed")))
            name = it.key().mid(kPatchChanged.size());
        else
            continue;
        // Folders are merged only when the profile has a list of its own; otherwise the patch's
        // text is inserted as it is by the last branch.
        if (name == kPatchSupportPathsKey && profile.contains(name)) {
            profile.insert(name, patchMergeSupportPaths(it.value().toString(), profile.value(name).toString()));
        } else if (name == kPatchPlotStylesKey) {
            const QString text = it.value().toString();
            // An empty path is replaced by a default, written with its placeholder unexpanded.
            profile.insert(name, text.isEmpty() ? QStringLiteral("%KR_APPDATA_PATH%/Print Styles") : text);
        } else {
            profile.insert(name, it.value());
        }
    }
    // Set after the loop, so a help file recorded in the patch does not survive.
    profile.insert(kPatchHelpFileKey, QString());
    // The profile file is untouched up to this point; all earlier steps change only the map.
    if (!KrWriteSettingsMapFile(profileFile, profile)) {
        patchLog("KrApplyProfilePatch", QStringLiteral("The profile \"%1\" could not be written").arg(profileFile));
        return false;
    }
    return true;
}
