#pragma once
// One profile: its two settings stores ("profile.xml" and
// "profile_copy.xml", or the fixed profile's "profile_fixed…"), its file
// locations and its preferences.
#include "KrPreferencesImpl.h"
#include "KrSettingsImpl.h"
#include "KrSystemFilesImpl.h"
#include <memory>

class CKrProfileImpl
{
public:
    // An empty name makes the fixed profile. The stores are bound to the
    // profile's files (GetProfileSettingsPath); nothing is read yet.
    explicit CKrProfileImpl(const CKrString& name);
    ~CKrProfileImpl();
    CKrProfileImpl(const CKrProfileImpl&) = delete;
    CKrProfileImpl& operator=(const CKrProfileImpl&) = delete;

    const CKrString& GetName() const { return m_name; }
    bool IsFixed() const { return m_name.isEmpty(); }
    // The store of kind 0 (kind 1: the copy).
    CKrSettingsImpl& GetSettings() { return *m_settings; }
    CKrSettingsImpl& GetSettingsCopy() { return *m_copy; }
    CKrSystemFilesImpl& GetSystemFiles() { return m_files; }
    CKrPreferencesImpl& GetPreferences() { return m_preferences; }
    CKrPreferencesSystemImpl& GetSystemPreferences() { return m_preferences.GetSystem(); }

    // Reads both stores, the preferences and the file locations (with the
    // additional support folders). False when a store was damaged (it was
    // kept aside; defaults apply) or the profile has no file.
    bool Load();
    // Writes the file locations and preferences to the store and both
    // stores to their files (the copy only when it holds something or its
    // file exists). False when a file could not be written.
    bool Save();

private:
    CKrString m_name;
    std::unique_ptr<CKrSettingsImpl> m_settings;
    std::unique_ptr<CKrSettingsImpl> m_copy;
    CKrSystemFilesImpl m_files;
    CKrPreferencesImpl m_preferences;
};
