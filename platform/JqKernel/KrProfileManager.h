#pragma once
// The kernel's view of profiles: the profile manager, one profile with its
// settings stores, file locations, preferences (KrPreferences.h), command
// aliases and the recent-file list, and the reactors told about profile
// loads, saves, resets and switches. The application implements them; the
// system services hand out the manager.
#include "KrPreferences.h"
#include "KrString.h"
#include <QList>
#include <QMap>
#include <QString>
#include <vector>

class CKrSettings;
class CKrSystemFiles;

// What a migration carries over; all off while no migration was chosen.
struct CKrMigrationOptions
{
    CKrString SourceLabel;
    CKrString SourceVersion;
    bool AllProfiles = false;
    bool UserInterface = false;
    bool Aliases = false;
    bool Fonts = false;
    bool LineStyles = false;
    bool DrawingSupportFolders = false;
    bool SystemFolders = false;
    bool PrintStyles = false;
    bool PrintSettings = false;
    bool PreferencesAndVariables = false;
    bool KeepCurrentSettings = false;
    bool ToolPalettes = false;
};

// Result codes of the profile operations (the drawing kit's result numbers).
enum KrProfileResult : int
{
    kProfileOk = 0,
    kProfileNotApplicable = 4,   // nothing to activate, or the fixed profile
    kProfileInvalidInput = 5,    // no such profile to export, not a settings file, unusable name
    kProfileCantOpenFile = 48,   // a file could not be read or written completely
    kProfileNoFileName = 51,     // an empty export target
    kProfileNotFound = 359,      // no profile of that name
    kProfileIsActive = 363,      // the operation would change or remove the active profile
    kProfileFilesFailed = 366,   // the profile's files could not be copied, restored or deleted
};

// The list of recently used drawings, most recent first (at most ten), with
// a pinned flag per path. Only the fixed profile hands it out.
class CKrRecentFiles
{
public:
    virtual ~CKrRecentFiles() = default;
    // Empties the list and the pinned map.
    virtual void Clear() = 0;
    // Puts the file at the front (moving it there when listed, keeping its
    // pin). A local file that does not exist is ignored.
    virtual void AddFile(const CKrString& path) = 0;
    virtual void RemoveFile(const CKrString& path) = 0;
    // The local entries, then the cloud entries, each in list order.
    virtual std::vector<CKrString> GetFiles() const = 0;
    // Every entry in list order.
    virtual std::vector<CKrString> GetAllFiles() const = 0;
};

// The application-wide pinned flags of recent files, by path spelled as in
// the list.
namespace KrPinnedFiles {
QMap<QString, bool> GetPinnedList();
void SetPinnedList(const QMap<QString, bool>& pins);
void ClearPinnedList();
} // namespace KrPinnedFiles

// One profile: its two settings stores ("profile.xml" and
// "profile_copy.xml", or the fixed profile's "profile_fixed…"), its file
// locations and its preferences.
class CKrProfile
{
public:
    virtual ~CKrProfile() = default;
    virtual const CKrString& GetName() const = 0;
    virtual CKrString GetDescription() const = 0;
    // The fixed profile (named "fixed"): what all profiles share.
    virtual bool IsFixed() const = 0;
    // The store of kind 0 (kind 1: the copy, the reset baseline).
    virtual CKrSettings& GetSettings() = 0;
    virtual CKrSettings& GetSettingsCopy() = 0;
    // Null only while no file-locations maker was given to the manager.
    virtual CKrSystemFiles* GetSystemFiles() = 0;
    virtual CKrPreferences& GetPreferences() = 0;
    virtual CKrPreferencesSystem& GetSystemPreferences() = 0;
    // The recent-file list; null for every profile but the fixed one.
    virtual CKrRecentFiles* GetRecentFiles() = 0;
    // The command an alias stands for; text that is no alias unchanged.
    virtual CKrString ResolveAlias(const CKrString& text) const = 0;
    // Reads the aliases of the alias folder of the file locations again.
    virtual void LoadAliases() = 0;
    // The workspace the profile names as current (empty when none).
    virtual CKrString GetWorkspaceName() const { return CKrString(); }
    virtual void SetWorkspaceName(const CKrString& /*name*/) {}
    // Reads the profile's file and fills the profile from it. False when the
    // store was damaged (it was kept aside; defaults apply) or the profile
    // has no file.
    virtual bool Load() = 0;
    // Puts the contents into the store, tells the manager's reactors and
    // writes the file. False when the file could not be written.
    virtual bool Save() = 0;
};

// Told about profile changes; every notification does nothing unless
// overridden. The store is the profile's main settings store.
class CKrProfileManagerReactor
{
public:
    virtual ~CKrProfileManagerReactor() = default;
    virtual void ProfileDeactivated(const CKrString& /*name*/) {}
    virtual void ProfileActivated(const CKrString& /*name*/) {}
    virtual void ActiveProfileResetting(const CKrString& /*name*/) {}
    virtual void ActiveProfileReset(const CKrString& /*name*/) {}
    virtual void ActiveProfileSaving(const CKrString& /*name*/, CKrSettings* /*store*/) {}
    virtual void ActiveProfileLoading(const CKrString& /*name*/, CKrSettings* /*store*/) {}
    virtual void ActiveProfileSaved(const CKrString& /*name*/) {}
    virtual void ActiveProfileLoaded(const CKrString& /*name*/) {}
    virtual void ProfileResetting(const CKrString& /*name*/) {}
    virtual void ProfileReset(const CKrString& /*name*/) {}
    virtual void ProfileSaving(const CKrString& /*name*/, CKrSettings* /*store*/) {}
    virtual void ProfileLoading(const CKrString& /*name*/, CKrSettings* /*store*/) {}
    virtual void ProfileSaved(const CKrString& /*name*/) {}
    virtual void ProfileLoaded(const CKrString& /*name*/) {}
};

class CKrProfileManager
{
public:
    virtual ~CKrProfileManager() = default;

    // The profile start-up (once): the data version of the default files,
    // the fixed profile, the user profiles, the active profile, their
    // file-location defaults and the start-up files.
    virtual void StartUp() = 0;
    // Saves the fixed profile, deactivates the active one and saves and
    // closes every profile.
    virtual void ShutDown() = 0;

    // The active profile; null before the start-up and after the shut-down.
    virtual CKrProfile* GetActiveProfile() const = 0;
    CKrProfile* GetCurrentProfile() const { return GetActiveProfile(); }
    virtual CKrProfile* GetFixedProfile() const = 0;
    // The active profile's settings store (kind 0); null without one.
    virtual CKrSettings* GetCurrentProfileSettings() const = 0;
    // The current data version ("Product/version" of the default files'
    // "version.xml", else the product version); empty before the start-up.
    virtual const CKrString& GetVersion() const = 0;
    const CKrString& GetCurrentVersionName() const { return GetVersion(); }
    // The version from which the current settings descend.
    virtual const CKrString& GetPreviousUserVersion() const = 0;
    // The version whose settings the start-up took over.
    virtual const CKrString& GetStartupVersionName() const = 0;
    virtual CKrMigrationOptions GetMigrationOptions() const = 0;

    // The user profiles' names in list order (the fixed profile aside);
    // answers their count.
    virtual int GetAllProfileNames(std::vector<CKrString>& names) const = 0;
    // A user profile of that name (ignoring case), else the fixed profile
    // when the name is its own, else null.
    virtual CKrProfile* FindProfileByName(const CKrString& name) const = 0;
    // The operations below answer a KrProfileResult.
    virtual int ExportProfile(const CKrString& name, const CKrString& file) = 0;
    virtual int CreateProfileFromXml(const CKrString& name, const CKrString& file, const CKrString& description,
                                     bool keepLocations) = 0;
    virtual int DeleteProfile(const CKrString& name) = 0;
    virtual int ResetProfile(const CKrString& name) = 0;
    virtual int SetActiveProfileByName(const CKrString& name) = 0;
    // Null deactivates the active profile; a profile of another manager is
    // refused (5).
    virtual int SetActiveProfile(CKrProfile* profile) = 0;
    virtual int CopyProfile(const CKrString& newName, const CKrString& sourceName, const CKrString& description) = 0;
    virtual int RenameProfile(const CKrString& newName, const CKrString& oldName, const CKrString& description) = 0;
    virtual int SaveProfile(const CKrString& name) = 0;

    // Appends the reactor unless it is registered / removes it.
    virtual void AddReactor(CKrProfileManagerReactor* reactor) = 0;
    virtual void RemoveReactor(CKrProfileManagerReactor* reactor) = 0;
    virtual const QList<CKrProfileManagerReactor*>& GetReactors() const = 0;
};
