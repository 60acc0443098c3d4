#pragma once
// The System category: group "preferences_system" of the profile's store.
#include "KrPreferences.h"

class CKrSettings;

class CKrPreferencesSystemImpl : public CKrPreferencesSystem
{
public:
    // Reads the keys (absent ones take their defaults) / writes the saved
    // ones; other keys of the group stay as they are in the store.
    void LoadSystem(CKrSettings& settings);
    void SaveSystem(CKrSettings& settings) const;

    // Whether the MFC-compatibility UI module is loaded (stored as an int).
    bool GetLoadMFCUI() const override { return m_loadMFCUI != 0; }
    void SetLoadMFCUI(bool load) override { m_loadMFCUI = load ? 1 : 0; }
    // Turns incremental timing on; read, never written.
    bool GetUsePerformanceMonitor() const override { return m_usePerformanceMonitor != 0; }
    void SetUsePerformanceMonitor(bool use) override { m_usePerformanceMonitor = use ? 1 : 0; }
    // A help file name in the installation's help folder; empty by default.
    CKrString GetHelpFileName() const override { return m_helpFileName; }
    void SetHelpFileName(const CKrString& name) override { m_helpFileName = name; }
    // Further support folders, ";"-separated; empty by default.
    CKrString GetAdditionalSupportPaths() const override { return m_additionalSupportPaths; }
    void SetAdditionalSupportPaths(const CKrString& paths) override { m_additionalSupportPaths = paths; }
    // The system locale's Qt language number at the last shut-down.
    int GetSavedSystemLanguage() const override { return m_savedSystemLanguage; }
    void SetSavedSystemLanguage(int language) override { m_savedSystemLanguage = language; }
    // Non-zero: the save dialog ignores the remembered save folder. Read only.
    int GetUseDefaultFileLocationSetting() const override { return m_useDefaultFileLocationSetting; }

private:
    OdInt32 m_loadMFCUI = 1;
    OdInt32 m_usePerformanceMonitor = 0;
    CKrString m_helpFileName;
    CKrString m_additionalSupportPaths;
    OdInt32 m_savedSystemLanguage = 0;
    OdInt32 m_useDefaultFileLocationSetting = 0;
};
