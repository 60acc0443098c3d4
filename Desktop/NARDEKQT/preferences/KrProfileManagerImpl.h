#pragma once
// The profile manager: the fixed profile, the user profiles and the active
// one, the data versions and the migration choices; it creates, copies,
// renames, imports, exports, resets, saves, deletes and switches profiles
// and tells its reactors about each step.
#include "KrPreferencesModule.h"
#include "KrProfileManager.h"
#include <functional>
#include <memory>
#include <vector>

class CKrProfileImpl;

enum class KrProfileNotification
{
    ProfileDeactivated,
    ProfileActivated,
    ActiveProfileResetting,
    ActiveProfileReset,
    ActiveProfileSaving,
    ActiveProfileLoading,
    ActiveProfileSaved,
    ActiveProfileLoaded,
    ProfileResetting,
    ProfileReset,
    ProfileSaving,
    ProfileLoading,
    ProfileSaved,
    ProfileLoaded,
};

class CKrProfileManagerImpl : public CKrProfileManager
{
public:
    // Registers the settings file format before any profile makes a store.
    // Each profile gets its file locations from the context's maker (none
    // without one).
    explicit CKrProfileManagerImpl(KrProfileManagerContext context = KrProfileManagerContext());
    // Profiles still open are closed without saving.
    ~CKrProfileManagerImpl() override;
    CKrProfileManagerImpl(const CKrProfileManagerImpl&) = delete;
    CKrProfileManagerImpl& operator=(const CKrProfileManagerImpl&) = delete;

    // Runs the start-up procedure in place (SetStartUpProcedure), else the
    // built-in one: the data version of the default files, the fixed
    // profile, the profiles found in the profiles folder, the active one
    // ("/p", else CPROFILE, else "Default", made when missing), its
    // start-up files and the recent-file list's reactors. Once.
    void StartUp() override;
    void ShutDown() override;
    // Replaces the built-in start-up (null: the built-in one again);
    // answers the procedure it replaces.
    static std::function<void(CKrProfileManagerImpl&)>
    SetStartUpProcedure(std::function<void(CKrProfileManagerImpl&)> procedure);

    CKrProfile* GetActiveProfile() const override;
    CKrProfileImpl* GetActiveProfileImpl() const { return m_active; }
    CKrProfile* GetFixedProfile() const override;
    CKrProfileImpl* GetFixedProfileImpl() const { return m_fixed.get(); }
    CKrSettings* GetCurrentProfileSettings() const override;
    const CKrString& GetVersion() const override { return m_version; }
    const CKrString& GetPreviousUserVersion() const override { return m_previousUserVersion; }
    void SetPreviousUserVersion(const CKrString& version) { m_previousUserVersion = version; }
    // The current data version; also names the versioned user data folder.
    void SetVersion(const CKrString& version);
    // The current one until a migration takes over an earlier version.
    const CKrString& GetStartupVersionName() const override { return m_startupVersion; }
    void SetStartupVersionName(const CKrString& version);
    CKrMigrationOptions GetMigrationOptions() const override { return m_migration; }
    void SetMigrationOptions(const CKrMigrationOptions& options) { m_migration = options; }

    int GetAllProfileNames(std::vector<CKrString>& names) const override;
    CKrProfile* FindProfileByName(const CKrString& name) const override;
    CKrProfileImpl* FindProfileImpl(const CKrString& name) const;
    int ExportProfile(const CKrString& name, const CKrString& file) override;
    int CreateProfileFromXml(const CKrString& name, const CKrString& file, const CKrString& description,
                             bool keepLocations) override;
    int DeleteProfile(const CKrString& name) override;
    int ResetProfile(const CKrString& name) override;
    int SetActiveProfileByName(const CKrString& name) override;
    int SetActiveProfile(CKrProfile* profile) override;
    int CopyProfile(const CKrString& newName, const CKrString& sourceName, const CKrString& description) override;
    int RenameProfile(const CKrString& newName, const CKrString& oldName, const CKrString& description) override;
    bool IsFolderTaken(const CKrString& name, const CKrProfileImpl* except) const;
    int SaveProfile(const CKrString& name) override;

    void AddReactor(CKrProfileManagerReactor* reactor) override;
    void RemoveReactor(CKrProfileManagerReactor* reactor) override;
    const QList<CKrProfileManagerReactor*>& GetReactors() const override { return m_reactors; }
    // Sends one notification to every reactor registered when it starts;
    // the host variables are written into the store first for
    // ActiveProfileSaving and read from it first for ActiveProfileLoading;
    // after ProfileActivated the active profile's file locations get their
    // defaults and its aliases are read, after a reset the file locations.
    void NotifyReactors(KrProfileNotification notification, const CKrString& name, CKrSettings* store);

    // The building blocks of the start-up and the migration.
    // A profile of this manager with the context's file locations (not
    // listed): `text` as for CKrProfileImpl.
    std::unique_ptr<CKrProfileImpl> MakeProfile(const CKrString& text, bool fixed) const;
    // Makes the fixed profile (named "fixed") and loads it, once.
    CKrProfileImpl* CreateFixedProfile();
    // Appends a profile to the list (it takes it over); answers it.
    CKrProfileImpl* AddProfile(std::unique_ptr<CKrProfileImpl> profile);
    // Lists every profile folder of the profiles folder that holds a
    // "profile.xml" and is not listed yet, by name order ignoring case, and
    // with `load` loads each (with its notifications).
    void LoadProfilesFromFolder(bool load = true);
    const std::vector<std::unique_ptr<CKrProfileImpl>>& GetProfiles() const { return m_profiles; }
    // The save and load sequences of a profile, with their notifications.
    void SaveSequence(CKrProfileImpl& profile, CKrSettings* store);
    CKrSettings* LoadSequence(CKrProfileImpl& profile, int mode);

private:
    void builtInStartUp();
    std::unique_ptr<CKrProfileImpl> takeProfile(CKrProfileImpl* profile);

    KrProfileManagerContext m_context;
    std::unique_ptr<CKrProfileImpl> m_fixed;
    std::vector<std::unique_ptr<CKrProfileImpl>> m_profiles;
    CKrProfileImpl* m_active = nullptr;
    QList<CKrProfileManagerReactor*> m_reactors;
    CKrString m_version;
    CKrString m_previousUserVersion;
    CKrString m_startupVersion;
    CKrMigrationOptions m_migration;
    bool m_started = false;
};

// The manager of the running program: the one made last (the program makes
// one, held by the system services); null while none exists.
CKrProfileManagerImpl* KrProfileManagerInUse();

// Readies default profiles just copied into a profiles folder: the fixed
// profile's reset copy is made when missing, and every profile folder is
// loaded, completed with its file-location defaults, saved and given a
// reset copy of what it now holds. Nothing in an automated-test worker.
void PrepareDefaultProfiles(const QString& profilesFolder, CKrProfileManagerImpl* manager = nullptr);
