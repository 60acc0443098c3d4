#pragma once
// One profile: its two settings stores ("profile.xml" and
// "profile_copy.xml", or the fixed profile's "profile_fixed…"), its file
// locations and its preferences.
#include "KrPreferencesImpl.h"
#include "KrProfileManager.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include <memory>

class CKrProfileImpl : public CKrProfile
{
public:
    // An empty name makes the fixed profile. The stores are bound to the
    // profile's files (GetProfileSettingsPath); nothing is read yet. The
    // file locations may be null (profiles made without them).
    CKrProfileImpl(const CKrString& name, std::unique_ptr<CKrSystemFiles> files);
    ~CKrProfileImpl() override;
    CKrProfileImpl(const CKrProfileImpl&) = delete;
    CKrProfileImpl& operator=(const CKrProfileImpl&) = delete;

    const CKrString& GetName() const override { return m_name; }
    bool IsFixed() const override { return m_name.isEmpty(); }
    CKrSettings& GetSettings() override { return *m_settings; }
    CKrSettings& GetSettingsCopy() override { return *m_copy; }
    CKrSystemFiles* GetSystemFiles() override { return m_files.get(); }
    CKrPreferences& GetPreferences() override { return m_preferences; }
    CKrPreferencesSystem& GetSystemPreferences() override { return *m_preferences.GetSystem(); }

    bool Load() override;
    // The copy is written only when it holds something or its file exists.
    bool Save() override;

private:
    CKrString m_name;
    std::unique_ptr<CKrSettings> m_settings;
    std::unique_ptr<CKrSettings> m_copy;
    std::unique_ptr<CKrSystemFiles> m_files;
    CKrPreferencesImpl m_preferences;
};
