#pragma once
// The profile manager: profiles, the current and the fixed profile, and the
// data version names.
#include "KrString.h"

class CKrProfileImpl;

class CKrProfileManagerImpl
{
public:
    // Registers the settings file format before any profile makes a store.
    CKrProfileManagerImpl();

    // The profile start-up: migration, the fixed profile and the choice of
    // the current profile. Without profiles on disk it makes none yet.
    void StartUp();
    // Closes the current profile and then every profile.
    void ShutDown();

    // Null while no profile start-up has run.
    CKrProfileImpl* GetCurrentProfile() const { return m_current; }
    CKrProfileImpl* GetFixedProfile() const { return m_fixed; }
    const CKrString& GetCurrentVersionName() const { return m_currentVersion; }
    const CKrString& GetStartupVersionName() const { return m_startupVersion; }

    // Splits "a.b.c" or "a.b.c.d": a (less 2000 when above 2000), b and the
    // last part; true when all three are integers.
    static bool ParseDataVersion(const CKrString& text, int& major, int& minor, int& build);

private:
    CKrProfileImpl* m_current = nullptr;
    CKrProfileImpl* m_fixed = nullptr;
    CKrString m_currentVersion;
    CKrString m_startupVersion;
};
