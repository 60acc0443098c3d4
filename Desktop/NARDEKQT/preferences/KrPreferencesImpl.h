#pragma once
// A profile's preferences. Only the System category is built so far.
#include "KrString.h"

class CKrSettingsImpl;

// The System category: group "preferences_system" of the profile's store.
class CKrPreferencesSystemImpl
{
public:
    // Reads the keys (absent ones take their defaults) / writes the saved
    // ones; other keys of the group stay as they are in the store.
    void LoadSystem(CKrSettingsImpl& settings);
    void SaveSystem(CKrSettingsImpl& settings) const;

    // Whether the MFC-compatibility UI module is loaded (stored as an int).
    bool GetLoadMFCUI() const { return m_loadMFCUI != 0; }
    void SetLoadMFCUI(bool load) { m_loadMFCUI = load ? 1 : 0; }
    // Turns incremental timing on; read, never written.
    bool GetUsePerformanceMonitor() const { return m_usePerformanceMonitor != 0; }
    void SetUsePerformanceMonitor(bool use) { m_usePerformanceMonitor = use ? 1 : 0; }
    // A help file name in the installation's help folder; empty by default.
    CKrString GetHelpFileName() const { return m_helpFileName; }
    void SetHelpFileName(const CKrString& name) { m_helpFileName = name; }
    // Further support folders, ";"-separated; empty by default.
    CKrString GetAdditionalSupportPaths() const { return m_additionalSupportPaths; }
    void SetAdditionalSupportPaths(const CKrString& paths) { m_additionalSupportPaths = paths; }
    // The system locale's Qt language number at the last shut-down.
    int GetSavedSystemLanguage() const { return m_savedSystemLanguage; }
    void SetSavedSystemLanguage(int language) { m_savedSystemLanguage = language; }
    // Non-zero: the save dialog ignores the remembered save folder. Read only.
    int GetUseDefaultFileLocationSetting() const { return m_useDefaultFileLocationSetting; }

private:
    int m_loadMFCUI = 1;
    int m_usePerformanceMonitor = 0;
    CKrString m_helpFileName;
    CKrString m_additionalSupportPaths;
    int m_savedSystemLanguage = 0;
    int m_useDefaultFileLocationSetting = 0;
};

class CKrPreferencesImpl
{
public:
    void Load(CKrSettingsImpl& settings) { m_system.LoadSystem(settings); }
    void Save(CKrSettingsImpl& settings) const { m_system.SaveSystem(settings); }
    CKrPreferencesSystemImpl& GetSystem() { return m_system; }
    CKrPreferencesSystemImpl& GetSystemPreferences() { return m_system; }

private:
    CKrPreferencesSystemImpl m_system;
};
