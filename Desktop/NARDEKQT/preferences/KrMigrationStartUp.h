#pragma once
// The profile start-up around the profile manager: before it, the offer and
// run of a migration and the seeding of the profiles folder from the default
// files; after it, the choice of the active profile and the adjustments a
// migrated profile gets for this version.
//
// Nothing here deletes settings unless the user explicitly chose to start
// from the defaults: in the migration dialog, or with the switch
// "defaultfiles". An offer consumes the migration
// marker whatever its answer; a start that skips the offer leaves it.
#include "KrMigration.h"
#include <QString>
#include <functional>
#include <vector>

class CKrHostAppServices;
class CKrProfileManager;
class CKrProfileManagerImpl;
class CKrStartupSwitches;

struct KrMigrationStartUpInput
{
    KrMigrationContext context;
    // The marker a start with "migration" leaves in the user data root.
    QString markerFile;
    // The folder named by "defaultfiles" (empty without the switch).
    QString defaultFilesSwitch;
    bool atfMode = false;   // automated tests
    bool atfWorker = false; // a worker process of the automated tests
    bool resetProfile = false;
    // Starts that never offer: headless, embedded by COM, inside a COM
    // call, or an edition that never asks.
    bool noOffer = false;
    // The machine asks for a migration without the dialog.
    bool hidden = false;
    // Shows the migration dialog for the candidates (keepChoice: the user
    // asked for the migration and may choose to keep or reset the current
    // settings); answers whether it was accepted, with its options either
    // way.
    std::function<bool(const std::vector<CKrMigrationSource>& candidates, bool keepChoice, CKrMigrationOptions& options)>
        offer;
    // Shows an information (warning false) or warning box.
    std::function<void(bool warning, const QString& text)> message;
};

struct KrMigrationStartUpResult
{
    CKrString version;       // the current version text
    bool allOlder = false;   // every earlier version found is older
    bool migrated = false;   // a migration ran (successful or not)
    bool succeeded = false;
    bool resetToDefaults = false; // the current version's folder was emptied
    CKrString sourceVersion; // the version migrated from
};

// The program's input: folders, switches, modes and the system setting
// "account/hidden_migration" (organisation: the manufacturer, application
// "Account"). The dialog and the message boxes are left to the caller.
KrMigrationStartUpInput KrMakeMigrationStartUpInput(const CKrStartupSwitches* switches);

// Offers and runs the migration, empties the current version's folder only
// after an accepted choice to start from the defaults, and fills an empty
// profiles folder from the default files.
KrMigrationStartUpResult KrRunMigrationStartUp(KrMigrationStartUpInput& input);

// What the profile start-up takes from the layers above it.
struct KrProfileStartUpUi
{
    // The migration dialog and the message boxes (no dialog: the offer
    // counts as cancelled; no boxes: the texts are only logged).
    std::function<bool(const std::vector<CKrMigrationSource>& candidates, bool keepChoice, CKrMigrationOptions& options)>
        offer;
    std::function<void(bool warning, const QString& text)> message;
    // The start-up switches (the application's when not given).
    std::function<const CKrStartupSwitches*()> switches;
    // Last changes to the migration input (tests point it at their folders).
    std::function<void(KrMigrationStartUpInput&)> prepare;
};

// Makes the profile start-up below the program's profile manager start-up.
void KrInstallProfileStartUp(KrProfileStartUpUi ui);
// The profile start-up: the migration block, the fixed profile, the
// profiles found (or "<<unnamed profile>>"), the active profile by "p" or
// CPROFILE with their fallbacks, its start-up files, the recent-file list's
// reactors and, after a migration, the adjustments for this version.
void KrRunProfileStartUp(CKrProfileManagerImpl& manager, const KrProfileStartUpUi& ui);

// The version the settings descend from when the fixed profile does not
// say: the source version when all earlier versions are older and one was
// migrated from, else the current version.
CKrString KrStartupPreviousUserVersion(const KrMigrationStartUpResult& result);

// Activates the profile named by the switch "p" (a profile name or a
// settings file to import), else the remembered one, else the first
// profile with a warning. Answers the name activated (empty when none).
CKrString KrActivateStartupProfile(CKrProfileManager& manager, const CKrString& switchText,
                                   const CKrString& remembered, const std::function<void(const QString&)>& warn);

// What a migrated active profile gets for this version: code-page opening,
// render and grip variables, larger big ribbon buttons, the ribbon
// workspace, no debug modes, the cloud-commenting filter bits from version
// 19 on and the mechanical templates from 20.3 on. Does nothing without a
// migration.
void KrAdjustAfterMigration(CKrProfileManager& manager, CKrHostAppServices* host,
                            const KrMigrationStartUpResult& result, const CKrString& previousUserVersion);
// "standard.dwt" / "standardiso.dwt" become the mechanical templates for a
// migration from 20.2 or before to 20.3 or later (mechanical edition).
void KrPrepareMechanicalTemplates(CKrProfileManager& manager, const CKrString& previousUserVersion,
                                  const CKrString& version, bool mechanical);
