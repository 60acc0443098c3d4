#pragma once
// The kernel's view of profiles: the profile manager, one profile with its
// settings stores, file locations and preferences, and the System
// preference category. The application implements them; the system
// services hand out the manager.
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

// The System preference category: group "preferences_system" of a
// profile's store.
class CKrPreferencesSystem
{
public:
    virtual ~CKrPreferencesSystem() = default;
    // Whether the MFC-compatibility UI module is loaded (stored as an int).
    virtual bool GetLoadMFCUI() const = 0;
    virtual void SetLoadMFCUI(bool load) = 0;
    // Turns incremental timing on; read, never written.
    virtual bool GetUsePerformanceMonitor() const = 0;
    virtual void SetUsePerformanceMonitor(bool use) = 0;
    // A help file name in the installation's help folder; empty by default.
    virtual CKrString GetHelpFileName() const = 0;
    virtual void SetHelpFileName(const CKrString& name) = 0;
    // Further support folders, ";"-separated; empty by default.
    virtual CKrString GetAdditionalSupportPaths() const = 0;
    virtual void SetAdditionalSupportPaths(const CKrString& paths) = 0;
    // The system locale's Qt language number at the last shut-down.
    virtual int GetSavedSystemLanguage() const = 0;
    virtual void SetSavedSystemLanguage(int language) = 0;
    // Non-zero: the save dialog ignores the remembered save folder. Read only.
    virtual int GetUseDefaultFileLocationSetting() const = 0;
};

// A profile's preferences, category by category.
class CKrPreferences
{
public:
    virtual ~CKrPreferences() = default;
    virtual CKrPreferencesSystem& GetSystemPreferences() = 0;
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
