/*
 * Carries the settings of an earlier version over at program start and then activates the profile
 * to work with. KrRunProfileStartUp leads the way: it gathers the input from switches, resources
 * and default files, lets KrRunMigrationStartUp decide on and run the migration, loads the
 * profiles, activates one and adjusts it. The order is essential: the version folder is emptied
 * before default profiles are copied in, these are in place before the migration patches them, and
 * profiles are loaded only after that. The user's choice travels in the process-wide migration
 * options, the outcome in KrMigrationStartUpResult, which later steers the previous version's name
 * and the adjustments.
 */
#include "KrMigrationStartUp.h"
#include "KrEventHelperInfo.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrProfileImpl.h"
#include "KrProfileManagerImpl.h"
#include "KrProfileNeighbours.h"
#include "KrRecentFilesImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrSystemFiles.h"
#include "KrApplication.h"
#include "KrResources.h"
#include "KrServicesVersion.h"
#include "KrSettings.h"
#include "KrStartupSwitches.h"
#include "KrTestUtils.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

void startUpLog(const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrMigrationStartUp", 0, 0, message);
}

// The translations are looked up under the context "CKrProfileManagerImpl", not under this code's
// own name. Changing the context or the wording of a text loses its translation and shows the
// English one.
QString startUpTr(const char* text)
{
    return QCoreApplication::translate("CKrProfileManagerImpl", text);
}

// Each profile is a folder, so loose files do not count. A missing folder gives false.
bool startUpHasSubFolders(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

// Empties the current version's folder of its settings. The running
// session's system log and crash folders ("logs", "crashes") are no settings
// and stay. A moved user data folder is the version folder and the root at
// once: the earlier versions' folders in it stay.
bool startUpResetVersionFolder(const KrMigrationContext& context)
{
    const QString folder = context.currentFolder;
    // No folder means nothing to empty, which counts as success.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    // Both paths are cleaned first, so that "D:/data" and "D:/data/" count as the same folder.
    const bool moved = QDir::cleanPath(folder) == QDir::cleanPath(context.userDataRoot);
    static const QRegularExpression versionName(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+(\\.[0-9]+)?$"));
    bool ok = true;
    // Hidden entries are listed too; without the flag, dot files would survive the reset on Unix.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A link to a folder is treated like a file and not walked into, so that the contents of
        // the linked folder stay.
        if (entry.isDir() && !entry.isSymLink()) {
            const QString name = entry.fileName();
            if (name == QLatin1String("logs") || name == QLatin1String("crashes"))
                continue;
            // The removal stands to the left of "&& ok" so that it also runs after an earlier
            // failure: one locked entry does not keep the rest from being removed.
            if (!moved || !versionName.match(name).hasMatch())
                ok = QDir(entry.absoluteFilePath()).removeRecursively() && ok;
        } else if (entry.fileName() != QLatin1String(".migration")) {
            // The migration request is no setting. In a moved data folder it lies right here, and
            // a reset by the "defaultfiles" switch must not swallow a request that was never
            // offered.
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
        }
    }
    return ok;
}

// The first "."-separated parts of a version text as numbers (0 when not).
int startUpVersionPart(const CKrString& version, int index)
{
    // "25.1.3" gives 25, 1 and 3 for the indexes 0 to 2. An empty text gives 0 for each part and
    // so compares as older than any real version.
    const QStringList parts = QString(version).split(QLatin1Char('.'));
    return index < parts.size() ? parts.at(index).toInt() : 0;
}
} // namespace

// Collects all that the decision needs without deciding anything, so that the caller can still
// change the input before KrRunMigrationStartUp. The switches may be null; their fields then keep
// their initial values.
KrMigrationStartUpInput KrMakeMigrationStartUpInput(const CKrStartupSwitches* switches)
{
    KrMigrationStartUpInput input;
    const CKrString version = KrReadDefaultFilesVersion(KrInstalledDefaultFilesFolder());
    input.context = KrMakeMigrationContext(version);
    // The marker lies in the user data root, not in a version's folder. Without a root the path
    // must stay empty, as it would otherwise point to "/.migration" at the top of the file system.
    input.markerFile = input.context.userDataRoot.isEmpty()
                           ? QString()
                           : QDir::toNativeSeparators(input.context.userDataRoot + QStringLiteral("/.migration"));
    const CKrResources& resources = KrResourcesOrDefault();
    input.atfMode = CKrTestUtils::IsATFMode();
    input.atfWorker = CKrTestUtils::IsATFMPWorker();
    // Reasons against a dialog are only added up: the switches below can set noOffer but never
    // clear it.
    input.noOffer = resources.appDisableDefaultFilesUpdateQuestion() || CKrEventHelperInfo::Get().IsInsideCOM();
    if (switches) {
        input.defaultFilesSwitch = switches->GetDefaultFilesPath();
        input.resetProfile = switches->IsResetProfile();
        input.noOffer = input.noOffer || switches->IsHeadless() || switches->IsImportPrintConfig() ||
                        switches->IsEmbedding();
    }
    const QSettings system(QSettings::SystemScope, resources.appManufacturer(), QStringLiteral("Account"));
    // Only the presence of the key in the machine-wide settings counts, not its value: an entry
    // set to false hides the dialog as well.
    input.hidden = system.contains(QStringLiteral("account/hidden_migration"));
    return input;
}

// Decides whether a migration is due, obtains the choice, resets and fills the version folder and
// runs the migration. It also completes input.context, namely the version, the folder and
// currentHasOwnProfiles, so the caller's input is changed.
KrMigrationStartUpResult KrRunMigrationStartUp(KrMigrationStartUpInput& input)
{
    KrMigrationStartUpResult result;
    KrMigrationContext& context = input.context;
    std::vector<CKrMigrationSource> candidates;
    // FindPreviousVersions writes context.version, so the caller's value is saved first for the
    // case that the default files name none.
    const CKrString given = context.version;
    const bool found = FindPreviousVersions(context, candidates);
    // Default files without a version: the version the caller named.
    if (context.version.isEmpty())
        context.version = given;
    result.version = context.version;
    if (context.currentFolder.isEmpty() && !context.userDataRoot.isEmpty() && !context.version.isEmpty())
        context.currentFolder = QDir::toNativeSeparators(context.userDataRoot + QLatin1Char('/') + context.version);

    // A switch that names a missing folder counts as not given: nothing is reset, and the
    // installed default files are used.
    const bool defaultsInUse = !input.defaultFilesSwitch.isEmpty() && QFileInfo(input.defaultFilesSwitch).isDir();
    int current = 0;
    KrVersionNumberOf(context.version, current);
    if (!input.atfWorker && !input.resetProfile && !defaultsInUse) {
        // One folder that is not older, or whose name does not parse, is enough to clear this. For
        // the current version 25.1.2 (25010002), a candidate 24.2.0 (24020000) leaves it true,
        // while 25.1.2 itself clears it. It also stays true without any candidates, which is why
        // `found` is tested along with it.
        result.allOlder = true;
        for (const CKrMigrationSource& candidate : candidates) {
            int number = 0;
            if (!KrVersionNumberOf(candidate.Folder, number) || number >= current)
                result.allOlder = false;
        }
    }
    // markerPresent says that the file exists, marker that it counts as a request in this start:
    // test runs, a profile reset and a start with other default files ignore it.
    const bool markerPresent = !input.markerFile.isEmpty() && QFileInfo::exists(input.markerFile);
    const bool marker = markerPresent && !input.atfMode && !input.resetProfile && !defaultsInUse;

    startUpLog(QStringLiteral("Version %1: %2 earlier version(s), offer %3, marker %4")
                   .arg(QString(context.version))
                   .arg(candidates.size())
                   .arg(found && result.allOlder ? QStringLiteral("due") : QStringLiteral("not due"))
                   .arg(marker ? QStringLiteral("present") : QStringLiteral("absent")));
    CKrMigrationOptions options;
    bool accepted = false;
    // There are two ways to an offer: a first start of this version with only older ones around,
    // or the marker. The marker also works when this version already has settings or a newer
    // version's folder exists. A test run and noOffer override both.
    if (!input.atfMode && !input.noOffer && ((found && result.allOlder) || marker)) {
        if (candidates.empty()) {
            // Nothing to offer: the request stays for a start that can.
        } else if (input.hidden) {
            // Asked for by the machine: the dialog's first choice, keeping
            // the current settings.
            options = KrDefaultMigrationOptions();
            // The candidates are in ascending name order, so the last one is taken.
            options.SourceVersion = candidates.back().Folder;
            options.SourceLabel = QString(candidates.back().Label) + QStringLiteral(" (") + candidates.back().Folder +
                                  QLatin1Char(')');
            accepted = true;
        } else if (input.offer) {
            // The callback returns whether the user agreed and fills in the options; after a
            // refusal they are not used, as everything below asks for `accepted` first.
            accepted = input.offer(candidates, marker, options);
        }
        // The offer consumes the request, whatever the answer: a cancelled
        // dialog does not come back at every start.
        if (markerPresent)
            QFile::remove(input.markerFile);
    }

    // An accepted choice to start from the defaults empties the folder, and
    // so does a start with the default files of "defaultfiles": the settings
    // start again from those files.
    if ((accepted && !options.KeepCurrentSettings) || defaultsInUse) {
        startUpLog(QStringLiteral("The settings of \"%1\" are reset to the defaults%2")
                      .arg(context.currentFolder, defaultsInUse ? QStringLiteral(" of \"%1\"").arg(input.defaultFilesSwitch)
                                                                : QStringLiteral(" before the migration")));
        // Set before the emptying and independent of its success; entries that cannot be removed
        // are only logged, and the start goes on with what is left.
        result.resetToDefaults = true;
        if (!startUpResetVersionFolder(context))
            startUpLog(QStringLiteral("\"%1\" could not be emptied completely").arg(context.currentFolder));
    }

    if (!context.currentFolder.isEmpty()) {
        const QString profiles = QDir::toNativeSeparators(context.currentFolder + QStringLiteral("/Profiles"));
        QDir().mkpath(profiles);
        // Looked at after the reset and before the default profiles are copied: a folder just
        // emptied counts as having no profiles, and the copied ones are not mistaken for the
        // user's. MigrateProfiles relies on this flag when it decides whether the current profile
        // may be removed.
        context.currentHasOwnProfiles = startUpHasSubFolders(profiles);
        // Test workers do not fill the folder. When it has profiles already, no default files are
        // copied in either, so a normal start leaves them alone.
        if (!input.atfWorker && !context.currentHasOwnProfiles) {
            const QString from = QDir::toNativeSeparators(
                QDir::cleanPath((defaultsInUse ? input.defaultFilesSwitch : context.defaultFiles) + QStringLiteral("/Profiles")));
            if (context.hooks.copyFolderRecursive)
                context.hooks.copyFolderRecursive(from, profiles);
            else
                startUpLog(QStringLiteral("No folder copy: the profiles of \"%1\" are not copied").arg(from));
            if (context.hooks.prepareDefaultProfiles)
                context.hooks.prepareDefaultProfiles(profiles);
        }
    }

    if (accepted) {
        // Migrate takes the source version from the process-wide options, so they must be set
        // before it runs. The context is passed by value and has to be complete by now; later
        // changes to it would not reach the migration.
        SetMigrationOptions(options);
        CKrMigration migration(context);
        // Says that a migration was tried, not that it went well; `succeeded` tells that.
        // KrAdjustAfterMigration goes by this flag.
        result.migrated = true;
        result.sourceVersion = options.SourceVersion;
        result.succeeded = migration.Migrate(context.version);
        if (result.succeeded) {
            // A migration ordered by the machine ends without a success message, but a failure is
            // reported in either case.
            if (!input.hidden && input.message)
                input.message(false, startUpTr("Migration process completed."));
        } else if (input.message) {
            input.message(true, startUpTr("Migration process failed.") + QStringLiteral("\n\n") + migration.GetErrorText());
        }
    }
    return result;
}

// After a migration from 24.2.0 to 25.1.2 this is "24.2.0". Without one, or when a candidate was
// not older, it is the current version, so that later version comparisons see no upgrade.
CKrString KrStartupPreviousUserVersion(const KrMigrationStartUpResult& result)
{
    if (result.allOlder && !result.sourceVersion.isEmpty())
        return result.sourceVersion;
    return result.version;
}

// ---------------------------------------------------------------------------
// Choosing the active profile

CKrString KrActivateStartupProfile(CKrProfileManager& manager, const CKrString& switchText,
                                   const CKrString& remembered, const std::function<void(const QString&)>& warn)
{
    // The last resort of each failing path below. The number of names is tested first, because
    // front() on an empty list is undefined; without any profile the result is an empty name and
    // nothing is activated.
    auto activateFirst = [&manager]() -> CKrString {
        std::vector<CKrString> names;
        if (manager.GetAllProfileNames(names) == 0)
            return CKrString();
        manager.SetActiveProfileByName(names.front());
        return names.front();
    };
    const QString text = switchText;
    CKrString wanted = remembered;
    if (!text.isEmpty()) {
        // The switch may name a profile or a file. If it is neither, the remembered profile is not
        // tried: the user is warned and gets the first one.
        if (QFileInfo::exists(text) || manager.FindProfileByName(switchText)) {
            wanted = switchText;
        } else {
            if (warn)
                warn(startUpTr("%1 profile could not be found. The default profile will be used instead.").arg(text));
            return activateFirst();
        }
    }
    // A known profile goes before a file, so a switch text that fits both activates the profile.
    // If activating it fails, the file is not tried and the warning below follows.
    if (!wanted.isEmpty() && manager.FindProfileByName(wanted)) {
        if (manager.SetActiveProfileByName(wanted) == kProfileOk)
            return manager.GetActiveProfile()->GetName();
    } else if (!text.isEmpty()) {
        const QFileInfo file(text);
        // section(0, -2) cuts off the last extension: "my.work.xml" becomes "my.work". For "work"
        // or ".xml" nothing would be left, so the full file name is used as the profile's name.
        const QString baseName = file.fileName().section(QLatin1Char('.'), 0, -2).isEmpty()
                                     ? file.fileName()
                                     : file.fileName().section(QLatin1Char('.'), 0, -2);
        // The import must succeed before the new profile can be activated by name; a failure of
        // either leads to the warning and the first profile.
        if (manager.CreateProfileFromXml(CKrString(baseName), CKrString(file.absoluteFilePath()), CKrString(), false) ==
                kProfileOk &&
            manager.SetActiveProfileByName(CKrString(baseName)) == kProfileOk)
            return CKrString(baseName);
    }
    if (warn)
        warn(startUpTr("%1 profile could not be loaded. The default profile will be used instead.").arg(QString(wanted)));
    return activateFirst();
}

// ---------------------------------------------------------------------------
// After a migration

void KrPrepareMechanicalTemplates(CKrProfileManager& manager, const CKrString& previousUserVersion,
                                  const CKrString& version, bool mechanical)
{
    CKrProfile* profile = manager.GetActiveProfile();
    if (!mechanical || !profile)
        return;
    if (!(startUpVersionPart(previousUserVersion, 0) <= 20 && startUpVersionPart(previousUserVersion, 1) <= 2 &&
          startUpVersionPart(version, 0) >= 20 && startUpVersionPart(version, 1) >= 3))
        return;
    CKrSettings& store = profile->GetSettings();
    const CKrString group(QStringLiteral("preferences_opensave"));
    // Replaces a template only when the setting still has exactly the old standard name, so a
    // template the user chose stays.
    auto replace = [&](const char* key, const char* from, const char* to) {
        if (store.GetStringValue(group, CKrString(QLatin1String(key))) == QLatin1String(from))
            store.SetStringValue(group, CKrString(QLatin1String(key)), QLatin1String(to));
    };
    replace("ImperialTemplate", "standard.dwt", "amstandard.dwt");
    replace("MetricTemplate", "standardiso.dwt", "amstandardiso.dwt");
}

void KrAdjustAfterMigration(CKrProfileManager& manager, CKrHostAppServices* host,
                            const KrMigrationStartUpResult& result, const CKrString& previousUserVersion)
{
    CKrProfile* profile = manager.GetActiveProfile();
    // Without a migration the profile already has the values the user gave it in this version, and
    // they must not be overwritten.
    if (!result.migrated || !profile)
        return;
    CKrPreferences& preferences = profile->GetPreferences();
    const CKrResources& resources = KrResourcesOrDefault();
    if (CKrPreferencesOpenSave* openSave = preferences.GetOpenSave())
        openSave->SetForceOpenWithCodepage(1);
    if (host) {
        // The host may be null, in which case the system variables are left out while the
        // profile's own preferences are still adjusted.
        if (resources.isProduct(2))
            host->setCOLORTHEME(1);
        host->setRENDERENGINE(2);
        host->setTABLEINDICATOR(1);
        host->setGRIPMULTIFUNCTIONAL(3);
        host->setGRIPS(2);
    }
    if (CKrPreferencesDisplay* display = preferences.GetDisplay()) {
        // Only the size 24 is replaced; any other size the user has stays.
        if (display->GetSmallRibbonBigButtonIconSize() == 24)
            display->SetSmallRibbonBigButtonIconSize(32);
        display->SetRibbonWorkspaceVisible(true);
    }
    if (host) {
        host->setDISPLAYOPTIONS(0);
        host->setDEBUGMODE(0);
        host->setDEBUGMODE2(0);
    }
    // Applies when the step crosses from 19 or lower to 20 or higher; from 20.1 to 25.1 nothing
    // happens. The bits are added with "|", so the user's own stay: 0x0003 becomes 0x1783.
    if (startUpVersionPart(previousUserVersion, 0) <= 19 && startUpVersionPart(manager.GetVersion(), 0) >= 20)
        if (CKrPreferencesCloudCommenting* cloud = preferences.GetCloudCommenting())
            cloud->SetFilter(cloud->GetFilter() | 0x1780);
    KrPrepareMechanicalTemplates(manager, previousUserVersion, manager.GetVersion(), resources.featureMechanical());
}

// ---------------------------------------------------------------------------
// The profile start-up

void KrInstallProfileStartUp(KrProfileStartUpUi ui)
{
    // The callbacks are captured by value, because the procedure runs after this function has
    // returned and a reference to the parameter would dangle.
    CKrProfileManagerImpl::SetStartUpProcedure(
        [ui](CKrProfileManagerImpl& manager) { KrRunProfileStartUp(manager, ui); });
}

void KrRunProfileStartUp(CKrProfileManagerImpl& manager, const KrProfileStartUpUi& ui)
{
    // The caller's own source of switches goes before the application's. With neither the pointer
    // stays null, and its uses below allow for that.
    const CKrStartupSwitches* switches = nullptr;
    if (ui.switches)
        switches = ui.switches();
    else if (CKrApplication* application = GetKrApplication())
        switches = &application->GetStartupSwitches();
    // Every message reaches the log, even without a user interface. The lambda holds a reference
    // to `ui`, which is fine because `input`, the object it is stored in, ends with this function.
    auto message = [&ui](bool warning, const QString& text) {
        startUpLog(text);
        if (ui.message)
            ui.message(warning, text);
    };

    // The migration block, with the version folder named first.
    KrMigrationStartUpInput input = KrMakeMigrationStartUpInput(switches);
    input.offer = ui.offer;
    input.message = message;
    // Only fills a gap: a hook installed by the program is not replaced.
    if (!input.context.hooks.prepareDefaultProfiles)
        input.context.hooks.prepareDefaultProfiles = [&manager](const QString& folder) {
            PrepareDefaultProfiles(folder, &manager);
        };
    // Comes after the defaults, so that the caller can override any of them, and before the
    // version is read, as it may name other default files.
    if (ui.prepare)
        ui.prepare(input);
    CKrString version = KrReadDefaultFilesVersion(input.context.defaultFiles);
    if (version.isEmpty())
        version = GetKrVersionString();
    manager.SetStartupVersionName(version);
    manager.SetVersion(version);
    if (input.context.currentFolder.isEmpty()) {
        // The default files name no version: the program's own names the folder.
        KrMigrationHooks hooks = input.context.hooks;
        // The new context brings the installed hooks along, so the ones completed or changed above
        // are put back; otherwise the fallback for prepareDefaultProfiles would be lost.
        input.context = KrMakeMigrationContext(version);
        input.context.hooks = hooks;
    }
    // The file locations read the choice through the manager while the
    // migration sets up the default folders.
    if (const auto initDefaults = input.context.hooks.initDefaultFolders)
        input.context.hooks.initDefaultFolders = [&manager, initDefaults] {
            // The earlier hook is called through its copy; calling the member itself would run
            // this lambda again without end.
            manager.SetMigrationOptions(GetMigrationOptions());
            initDefaults();
        };
    const KrMigrationStartUpResult result = KrRunMigrationStartUp(input);
    // The migration may have found another version in the default files than the one set above;
    // the manager follows the result.
    if (!result.version.isEmpty() && result.version != version)
        manager.SetVersion(result.version);
    // Needed in addition to the hook above, which passes the options on only if it exists and is
    // called.
    if (result.migrated)
        manager.SetMigrationOptions(GetMigrationOptions());

    // The fixed profile and the profile it remembers.
    CKrProfileImpl* fixed = manager.CreateFixedProfile();
    // Null when the fixed profile is missing or has no store; the start then works as usual, but
    // the name of the current profile is not written back.
    CKrSettings* fixedStore = fixed && fixed->IsBound() ? &fixed->GetSettings() : nullptr;
    const CKrString variables(QStringLiteral("variables"));
    const CKrString cprofile(QStringLiteral("CPROFILE"));
    CKrString remembered(fixedStore ? fixedStore->GetStringValue(variables, cprofile) : QString());
    // A previous version already known to the manager is kept.
    if (manager.GetPreviousUserVersion().isEmpty())
        manager.SetPreviousUserVersion(KrStartupPreviousUserVersion(result));

    // Must come after the migration, which creates, patches and removes profile folders.
    manager.LoadProfilesFromFolder();
    if (manager.GetProfiles().empty()) {
        if (!input.atfWorker) {
            std::unique_ptr<CKrProfileImpl> profile = manager.MakeProfile(CKrString(), false);
            profile->SetName(CKrString(startUpTr("<<unnamed profile>>")));
            // The name is read from the profile that AddProfile returns, since the local pointer
            // was moved from and is null afterwards.
            remembered = manager.AddProfile(std::move(profile))->GetName();
            if (fixedStore)
                fixedStore->SetStringValue(variables, cprofile, remembered);
        }
    } else if (remembered.isEmpty() && !input.atfWorker) {
        // Profiles exist but none is remembered, so the first becomes the current one and is
        // written to the fixed profile. Test workers leave that store unchanged.
        remembered = manager.GetProfiles().front()->GetName();
        if (fixedStore)
            fixedStore->SetStringValue(variables, cprofile, remembered);
    }

    // A profile asked for by switch goes before the remembered one and is not stored as CPROFILE
    // here.
    const CKrString asked = switches ? switches->GetProfileName() : CKrString();
    KrActivateStartupProfile(manager, asked, remembered, [&message](const QString& text) { message(true, text); });
    if (CKrProfile* active = manager.GetActiveProfile()) {
        // An incomplete profile must not end the program start, so the error is logged and the
        // profile stays active.
        try {
            if (CKrSystemFiles* files = active->GetSystemFiles())
                files->ResolveStartupFiles();
        } catch (const OdError& e) {
            startUpLog(QStringLiteral("The profile \"%1\" is incomplete: %2").arg(active->GetName(), e.description()));
        }
    }
    if (fixed)
        if (CKrRecentFilesImpl* recent = fixed->GetRecentFiles())
            ProfileNeighbours().AddRecentFilesReactors(recent, recent);

    // Comes last because it changes the active profile, which is known only now. Without services
    // the host is null, and just the system variables are skipped.
    CKrSystemServices* services = GetKrSystemServices();
    KrAdjustAfterMigration(manager, services ? services->GetHostAppServices() : nullptr, result,
                           manager.GetPreviousUserVersion());
}
