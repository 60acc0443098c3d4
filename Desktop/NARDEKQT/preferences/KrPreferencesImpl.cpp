#include "KrPreferencesImpl.h"
#include "KrSettings.h"

namespace {
const CKrString kGroup(QStringLiteral("preferences_system"));

int readInt(CKrSettings& settings, const char* key, int fallback)
{
    const CKrString k{QLatin1String(key)};
    return settings.ContainsKey(kGroup, k) ? settings.GetValue<int>(kGroup, k) : fallback;
}
} // namespace

void CKrPreferencesSystemImpl::LoadSystem(CKrSettings& settings)
{
    m_loadMFCUI = readInt(settings, "LoadMFCUI", 1);
    m_usePerformanceMonitor = readInt(settings, "UsePerformanceMonitor", 0);
    m_helpFileName = settings.GetStringValue(kGroup, CKrString("HelpFileName"));
    m_additionalSupportPaths = settings.GetStringValue(kGroup, CKrString("AdditionalSupportPaths"));
    m_savedSystemLanguage = readInt(settings, "SavedSystemLanguage", 0);
    m_useDefaultFileLocationSetting = readInt(settings, "UseDefaultFileLocationSetting", 0);
}

void CKrPreferencesSystemImpl::SaveSystem(CKrSettings& settings) const
{
    settings.SetIntValue(kGroup, CKrString("LoadMFCUI"), m_loadMFCUI);
    settings.SetStringValue(kGroup, CKrString("HelpFileName"), m_helpFileName);
    settings.SetStringValue(kGroup, CKrString("AdditionalSupportPaths"), m_additionalSupportPaths);
    settings.SetIntValue(kGroup, CKrString("SavedSystemLanguage"), m_savedSystemLanguage);
}
