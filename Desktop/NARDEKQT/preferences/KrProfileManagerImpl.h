#pragma once
// The profile manager: the fixed and the current profile, the data version
// names and the migration choices.
#include "KrString.h"
#include <QList>
#include <memory>

class CKrProfileImpl;
class CKrSettingsImpl;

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

// Told about profile changes.
class CKrProfileManagerReactor
{
public:
    virtual ~CKrProfileManagerReactor() = default;
};

class CKrProfileManagerImpl
{
public:
    // Registers the settings file format before any profile makes a store.
    CKrProfileManagerImpl();
    // Profiles still open are closed without saving.
    ~CKrProfileManagerImpl();
    CKrProfileManagerImpl(const CKrProfileManagerImpl&) = delete;
    CKrProfileManagerImpl& operator=(const CKrProfileManagerImpl&) = delete;

    // The profile start-up (once): reads the data version of the default
    // files, loads or creates the fixed profile and the current profile
    // (the "/p" profile, else "Default"), gives the current profile's file
    // locations their defaults and completes its start-up files.
    void StartUp();
    // Saves and closes the current profile, then the fixed one.
    void ShutDown();

    // Null before the start-up and after the shut-down.
    CKrProfileImpl* GetCurrentProfile() const { return m_current.get(); }
    CKrProfileImpl* GetFixedProfile() const { return m_fixed.get(); }
    // The current profile's settings store (kind 0); null without one.
    CKrSettingsImpl* GetCurrentProfileSettings() const;
    // "Product/version" of the default files' "version.xml" (the product
    // version when it is missing); empty before the start-up.
    const CKrString& GetCurrentVersionName() const { return m_currentVersion; }
    // The version whose settings the start-up took over: the current one.
    const CKrString& GetStartupVersionName() const { return m_startupVersion; }
    CKrMigrationOptions GetMigrationOptions() const { return m_migration; }

    // Appends the reactor unless it is registered / removes it.
    void AddReactor(CKrProfileManagerReactor* reactor);
    void RemoveReactor(CKrProfileManagerReactor* reactor);
    const QList<CKrProfileManagerReactor*>& GetReactors() const { return m_reactors; }

    // The profile used without "/p".
    static CKrString DefaultProfileName();
    // Splits "a.b.c" or "a.b.c.d": a (less 2000 when above 2000), b and the
    // last part; true when all three are integers.
    static bool ParseDataVersion(const CKrString& text, int& major, int& minor, int& build);

private:
    std::unique_ptr<CKrProfileImpl> m_current;
    std::unique_ptr<CKrProfileImpl> m_fixed;
    CKrString m_currentVersion;
    CKrString m_startupVersion;
    CKrMigrationOptions m_migration;
    QList<CKrProfileManagerReactor*> m_reactors;
};
