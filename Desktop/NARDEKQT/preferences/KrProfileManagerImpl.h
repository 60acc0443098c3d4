#pragma once
// The profile manager: the fixed and the current profile, the data version
// names and the migration choices.
#include "KrProfileManager.h"
#include "KrPreferencesModule.h"
#include <memory>

class CKrProfileImpl;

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

    // Reads the data version of the default files, loads or creates the
    // fixed profile and the current profile (the "/p" profile, else
    // "Default"), gives the current profile's file locations their defaults
    // and completes its start-up files. Once.
    void StartUp() override;
    void ShutDown() override;

    CKrProfile* GetCurrentProfile() const override;
    CKrProfile* GetFixedProfile() const override;
    CKrSettings* GetCurrentProfileSettings() const override;
    const CKrString& GetCurrentVersionName() const override { return m_currentVersion; }
    // The current one until a migration takes over an earlier version.
    const CKrString& GetStartupVersionName() const override { return m_startupVersion; }
    CKrMigrationOptions GetMigrationOptions() const override { return m_migration; }

    void AddReactor(CKrProfileManagerReactor* reactor) override;
    void RemoveReactor(CKrProfileManagerReactor* reactor) override;
    const QList<CKrProfileManagerReactor*>& GetReactors() const override { return m_reactors; }

private:
    KrProfileManagerContext m_context;
    std::unique_ptr<CKrProfileImpl> m_current;
    std::unique_ptr<CKrProfileImpl> m_fixed;
    CKrString m_currentVersion;
    CKrString m_startupVersion;
    CKrMigrationOptions m_migration;
    QList<CKrProfileManagerReactor*> m_reactors;
};
