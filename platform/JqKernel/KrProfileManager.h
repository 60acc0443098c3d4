#pragma once
// The kernel's view of profiles: the profile manager and one profile with
// its settings stores, file locations and preferences (KrPreferences.h).
// The application implements them; the system services hand out the
// manager.
#include "KrPreferences.h"
#include "KrString.h"
#include <QList>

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

// One profile: its two settings stores ("profile.xml" and
// "profile_copy.xml", or the fixed profile's "profile_fixed…"), its file
// locations and its preferences.
class CKrProfile
{
public:
    virtual ~CKrProfile() = default;
    virtual const CKrString& GetName() const = 0;
    // The fixed profile (empty name).
    virtual bool IsFixed() const = 0;
    // The store of kind 0 (kind 1: the copy).
    virtual CKrSettings& GetSettings() = 0;
    virtual CKrSettings& GetSettingsCopy() = 0;
    // Null only while no file-locations maker was given to the manager.
    virtual CKrSystemFiles* GetSystemFiles() = 0;
    virtual CKrPreferences& GetPreferences() = 0;
    virtual CKrPreferencesSystem& GetSystemPreferences() = 0;
    // Reads both stores, the preferences and the file locations. False when
    // a store was damaged (it was kept aside; defaults apply) or the profile
    // has no file.
    virtual bool Load() = 0;
    // Writes the file locations and preferences to the store and both
    // stores to their files. False when a file could not be written.
    virtual bool Save() = 0;
};

// Told about profile changes.
class CKrProfileManagerReactor
{
public:
    virtual ~CKrProfileManagerReactor() = default;
};

class CKrProfileManager
{
public:
    virtual ~CKrProfileManager() = default;

    // The profile start-up (once): the data version of the default files,
    // the fixed and the current profile, their file-location defaults and
    // the start-up files.
    virtual void StartUp() = 0;
    // Saves and closes the current profile, then the fixed one.
    virtual void ShutDown() = 0;

    // Null before the start-up and after the shut-down.
    virtual CKrProfile* GetCurrentProfile() const = 0;
    virtual CKrProfile* GetFixedProfile() const = 0;
    // The current profile's settings store (kind 0); null without one.
    virtual CKrSettings* GetCurrentProfileSettings() const = 0;
    // "Product/version" of the default files' "version.xml" (the product
    // version when it is missing); empty before the start-up.
    virtual const CKrString& GetCurrentVersionName() const = 0;
    // The version whose settings the start-up took over.
    virtual const CKrString& GetStartupVersionName() const = 0;
    virtual CKrMigrationOptions GetMigrationOptions() const = 0;

    // Appends the reactor unless it is registered / removes it.
    virtual void AddReactor(CKrProfileManagerReactor* reactor) = 0;
    virtual void RemoveReactor(CKrProfileManagerReactor* reactor) = 0;
    virtual const QList<CKrProfileManagerReactor*>& GetReactors() const = 0;
};
