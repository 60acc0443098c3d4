#pragma once
// The System category: group "preferences_system" of the profile's store,
// the show-again flags of five dialogs, and the top-level window mode kept
// in the fixed profile's group "mac_ui".
#include "KrPreferences.h"
#include <QMap>

class CKrSettings;

class CKrPreferencesSystemImpl : public CKrPreferencesSystem
{
public:
    CKrPreferencesSystemImpl();

    // Reads every key (absent ones take their defaults, the top-level mode
    // aside) and the five dialog flags / writes the saved keys and every
    // dialog flag; other keys of the group stay as they are in the store.
    void LoadSystem(CKrSettings& settings);
    void SaveSystem(CKrSettings& settings) const;

    bool GetLoadMFCUI() const override { return m_LoadMFCUI != 0; }
    void SetLoadMFCUI(bool load) override { m_LoadMFCUI = load ? 1 : 0; }
    bool GetUsePerformanceMonitor() const override { return m_UsePerformanceMonitor != 0; }
    void SetUsePerformanceMonitor(bool use) override { m_UsePerformanceMonitor = use ? 1 : 0; }
    CKrString GetHelpFileName() const override { return m_HelpFileName; }
    void SetHelpFileName(const CKrString& name) override { m_HelpFileName = name; }
    CKrString GetAdditionalSupportPaths() const override { return m_AdditionalSupportPaths; }
    void SetAdditionalSupportPaths(const CKrString& paths) override { m_AdditionalSupportPaths = paths; }
    int GetSavedSystemLanguage() const override { return m_SavedSystemLanguage; }
    void SetSavedSystemLanguage(int language) override { m_SavedSystemLanguage = language; }
    int GetUseDefaultFileLocationSetting() const override { return m_UseDefaultFileLocationSetting; }

#define KR_SYSTEM_FLAG(NAME)                                               \
    bool Get##NAME() const override { return m_##NAME != 0; }              \
    void Set##NAME(bool on) override { m_##NAME = on ? 1 : 0; }
    KR_SYSTEM_FLAG(DisplayOLEScale)
    KR_SYSTEM_FLAG(StoreSQLIndex)
    KR_SYSTEM_FLAG(TablesReadOnly)
    KR_SYSTEM_FLAG(BeepOnError)
    KR_SYSTEM_FLAG(ShowWarningMessages)
    KR_SYSTEM_FLAG(WebHelpEnable)
    KR_SYSTEM_FLAG(CheckForVantraUpdates)
    KR_SYSTEM_FLAG(3DMousePlugged)
    KR_SYSTEM_FLAG(LispDebuggerEnabled)
    KR_SYSTEM_FLAG(ScaleListIsMetric)
    KR_SYSTEM_FLAG(ScaleListRstDlgUseSystem)
    KR_SYSTEM_FLAG(AppCastEnabled)
    KR_SYSTEM_FLAG(ReportMissingXRefsEnabled)
#undef KR_SYSTEM_FLAG
    CKrString GetScaleListFileName() const override { return m_ScaleListFileName; }
    void SetScaleListFileName(const CKrString& name) override { m_ScaleListFileName = name; }
    OdInt32 GetLispDebugPort() const override { return m_LispDebugPort; }
    void SetLispDebugPort(OdInt32 port) override { m_LispDebugPort = port; }
    OdInt32 GetOutputMaxLineCount() const override { return m_OutputMaxLineCount; }
    void SetOutputMaxLineCount(OdInt32 count) override;
    OdInt32 GetMaxArray() const override { return m_MaxArray; }
    void SetMaxArray(OdInt32 count) override { m_MaxArray = count; }
    OdInt32 GetXNotifyTime() const override { return m_XNotifyTime; }
    void SetXNotifyTime(OdInt32 minutes) override { m_XNotifyTime = minutes; }

    // The fixed profile's "mac_ui"/"top_mode" (taken over once from the
    // active profile's old "preferences_system"/"TopLevelMode"); false
    // without a fixed profile.
    bool GetTopLevelMode() const override;
    // Writes "mac_ui"/"top_mode_next" into the fixed profile's store.
    void SetTopLevelMode(bool on) override;

    bool GetDialogFlag(const CKrString& dialog) const override;
    void SetDialogFlag(const CKrString& dialog, const bool& on) override;

private:
    OdInt32 m_DisplayOLEScale = 1;
    OdInt32 m_StoreSQLIndex = 1;
    OdInt32 m_TablesReadOnly = 0;
    OdInt32 m_BeepOnError = 0;
    OdInt32 m_ShowWarningMessages = 0;
    CKrString m_HelpFileName;
    OdInt32 m_WebHelpEnable = 0;
    OdInt32 m_UsePerformanceMonitor = 0;
    OdInt32 m_CheckForVantraUpdates = 1;
    CKrString m_AdditionalSupportPaths;
    OdInt32 m_UseDefaultFileLocationSetting = 0;
    OdInt32 m_LoadMFCUI = 1;
    OdInt32 m_3DMousePlugged = 0;
    CKrString m_ScaleListFileName;
    OdInt32 m_LispDebugPort = 9995;
    OdInt32 m_LispDebuggerEnabled = 0;
    OdInt32 m_ScaleListIsMetric = 1;
    OdInt32 m_ScaleListRstDlgUseSystem = 0;
    OdInt32 m_OutputMaxLineCount = 100;
    OdInt32 m_MaxArray = 100000;
    OdInt32 m_XNotifyTime = 5;
    OdInt32 m_AppCastEnabled = 1;
    OdInt32 m_ReportMissingXRefsEnabled = 1;
    OdInt32 m_SavedSystemLanguage = 0;
    QMap<QString, bool> m_dialogFlags;
};
