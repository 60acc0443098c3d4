#include "KrPreferencesSystemImpl.h"
#include "KrPreferencesIO.h"
#include "KrPreferencesTables.h"

using KrPreferencesTables::kSystemGroup;

void CKrPreferencesSystemImpl::LoadSystem(CKrSettings& settings)
{
    ReadIntSetting(KR_PREF_KEY(LoadMFCUI), 1, m_loadMFCUI, kSystemGroup, settings);
    ReadIntSetting(KR_PREF_KEY(UsePerformanceMonitor), 0, m_usePerformanceMonitor, kSystemGroup, settings);
    ReadStringSetting(KR_PREF_KEY(HelpFileName), CKrString(), m_helpFileName, kSystemGroup, settings);
    ReadStringSetting(KR_PREF_KEY(AdditionalSupportPaths), CKrString(), m_additionalSupportPaths, kSystemGroup,
                      settings);
    ReadIntSetting(KR_PREF_KEY(SavedSystemLanguage), 0, m_savedSystemLanguage, kSystemGroup, settings);
    ReadIntSetting(KR_PREF_KEY(UseDefaultFileLocationSetting), 0, m_useDefaultFileLocationSetting, kSystemGroup,
                   settings);
}

void CKrPreferencesSystemImpl::SaveSystem(CKrSettings& settings) const
{
    WriteIntSetting(KR_PREF_KEY(LoadMFCUI), m_loadMFCUI, kSystemGroup, settings);
    settings.SetStringValue(kSystemGroup, KR_PREF_KEY(HelpFileName), m_helpFileName);
    settings.SetStringValue(kSystemGroup, KR_PREF_KEY(AdditionalSupportPaths), m_additionalSupportPaths);
    WriteIntSetting(KR_PREF_KEY(SavedSystemLanguage), m_savedSystemLanguage, kSystemGroup, settings);
}
