#pragma once
// Migration of an earlier version's settings into the current version's
// folder: the version rule, the earlier versions worth offering, the options
// record and the engine with its steps (profiles, customization merges and
// file copies).
//
// The earlier version's folder is only ever read: temporary files of the
// merges live in a private temporary folder, and a file of the current
// version is replaced only through a temporary copy renamed over it.
#include "KrProfileManager.h"
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class CKrResources;

// One earlier version offered for migration.
struct CKrMigrationSource
{
    CKrString Label;  // shown to the user
    CKrString Folder; // the version folder's name below the user data root
};

// What the migration dialog offers at first: all profiles, every category,
// the current settings kept.
CKrMigrationOptions KrDefaultMigrationOptions();
// The process-wide choice: all off until a migration is chosen (the file
// locations read it while they set up their defaults).
CKrMigrationOptions GetMigrationOptions();
void SetMigrationOptions(const CKrMigrationOptions& options);

// A text of the migration's messages, translated in its context.
QString KrMigrationTr(const char* text);

// major * 1000000 + minor * 10000 + last.
int GetVersionNumber(int major, int minor, int last);
// A version text's number (see KrParseDataVersion); false when it does not
// parse.
bool KrVersionNumberOf(const QString& text, int& number);

// One loaded customization file (a UI group or a workspace) of the model
// that knows their overlay form.
class CKrMigrationDocument
{
public:
    virtual ~CKrMigrationDocument() = default;
    // Writes this document's differences from `base` into the overrides file.
    virtual bool WriteOverrides(const CKrMigrationDocument& base, const QString& overridesFile) = 0;
    virtual bool ApplyOverrides(const QString& overridesFile) = 0;
    virtual bool Save(const QString& path) = 0;
};

// Loads UI groups and workspaces for the merges; null when the file does not
// load.
class CKrMigrationMerger
{
public:
    enum class Kind { UiGroup, Workspace };
    virtual ~CKrMigrationMerger() = default;
    virtual std::unique_ptr<CKrMigrationDocument> Load(Kind kind, const QString& path) = 0;
};

// What the migration takes from the layers above it.
struct KrMigrationHooks
{
    // Copies a folder's files and sub-folders into an existing folder;
    // existing files stay.
    std::function<void(const QString& source, const QString& target)> copyFolderRecursive;
    // Readies the profile folders copied from the default files.
    std::function<void(const QString& profilesFolder)> prepareDefaultProfiles;
    // Sets up the current version's default folders with the migration
    // options in force (a temporary file-locations object).
    std::function<void()> initDefaultFolders;
    // The customization model's loader; without one a UI or workspace file
    // that both versions have is not merged: the earlier file is copied over
    // the current one and the log says so.
    // The program installs the customization model's (KrUIMigrationMerger.h).
    std::shared_ptr<CKrMigrationMerger> merger;
    // A help file in the folder's sub-folder of the language (a negative
    // language: the folder itself); empty when none (the migration dialog's
    // help).
    std::function<QString(const QString& folder, int languageId)> findHelpFile;
};
// The hooks installed by the program (the system services).
void KrSetMigrationHooks(KrMigrationHooks hooks);
KrMigrationHooks KrGetMigrationHooks();

// The folders and services of one migration.
struct KrMigrationContext
{
    QString userDataRoot;  // holds one folder per version
    QString currentFolder; // the current version's folder
    QString defaultFiles;  // the installation's default files
    // The current version text; FindPreviousVersions fills it.
    CKrString version;
    KrMigrationHooks hooks;
    const CKrResources* resources = nullptr; // null: the registered ones
    // The current version's "Profiles" folder held profiles before this
    // start filled it from the default files: the user's own settings of
    // this version, which the migration keeps when the user chose to keep
    // the current settings.
    bool currentHasOwnProfiles = false;
};
// The program's folders (the current one for `version`, made when missing)
// and the installed hooks.
KrMigrationContext KrMakeMigrationContext(const CKrString& version = CKrString());

// A version folder counts when "Profiles/profile_fixed_copy.xml" is in it.
bool IsMigratableVersionFolder(const KrMigrationContext& context, const QString& folder);
// Reads the current version from "version.xml" of the default files into
// context.version and appends every earlier used version, in ascending name
// order. True when something was appended and the current version has no
// settings folder yet.
bool FindPreviousVersions(KrMigrationContext& context, std::vector<CKrMigrationSource>& candidates);

class CKrMigration
{
public:
    explicit CKrMigration(KrMigrationContext context);
    CKrMigration(const CKrMigration&) = delete;
    CKrMigration& operator=(const CKrMigration&) = delete;

    // Runs every step for the source version of the process-wide options.
    // False at the first step that fails (GetErrorText says why); what was
    // written before stays.
    bool Migrate(const CKrString& targetVersion);
    CKrString GetErrorText() const { return m_error; }

    // Copies the source folder's files that match the patterns over the
    // target's (optionally also those of each sub-folder whose counterpart
    // exists). Each file goes through a temporary file renamed over the
    // target; false (the target file unchanged) when one cannot be copied.
    bool CopyMatchingFiles(const QString& source, const QString& target, const QStringList& patterns,
                           bool oneLevelDown);
    // Takes the earlier "ProxyServerConfig.xml" over; without one the
    // current file stays. False when it cannot be copied.
    bool MigrateProxyConfiguration();

    // Profiles.
    bool MigrateFixedProfile(CKrString& sourceCurrent, CKrString& targetCurrent);
    bool MigrateProfiles(const CKrString& sourceCurrent, const CKrString& targetCurrent);
    void MigrateDockWidgetVisibility(const QString& earlierFile, const QString& targetFile);

    // Customization merges.
    bool MigrateAliasFolder(const QString& source, const QString& target);
    bool MergeAliasFile(const QString& target, const QString& user, const QString& base);
    bool MigrateUiFolder(const QString& source, const QString& target);
    bool MergeUiFile(const QString& base, const QString& user, const QString& target);
    bool MigrateWorkspaceFolder(const QString& source, const QString& target);
    bool MergeWorkspaceFile(const QString& base, const QString& user, const QString& target);
    // A source whose first version part is a number below 25.
    bool IsLegacySourceVersion() const;

    // root/version/sub-folder of the source and the current folder's
    // sub-folder, native separators.
    QString SourceFolder(const QString& sub = QString()) const;
    QString TargetFolder(const QString& sub = QString()) const;
    void SetSourceVersion(const CKrString& version) { m_source = version; }

private:
    bool fail(const QString& text);
    bool mergeCustomization(CKrMigrationMerger::Kind kind, const QString& what, const QString& base,
                            const QString& user, const QString& target);
    // A private temporary copy of a file of the earlier version; empty when
    // it cannot be made.
    QString temporaryCopy(const QString& file);
    QString temporaryFile(const QString& name);
    bool copyOver(const QString& source, const QString& target);

    KrMigrationContext m_context;
    CKrString m_source;
    CKrString m_target;
    CKrString m_error;
    std::unique_ptr<QTemporaryDir> m_temporary;
    int m_temporaryCount = 0;
};

// "variables/CPROFILE" of a fixed profile file, path macros expanded.
CKrString KrCurrentProfileOfFixedFile(const QString& fixedProfileFile);
