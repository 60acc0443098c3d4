#pragma once
// One profile: its two settings stores ("profile.xml" and
// "profile_copy.xml", or the fixed profile's "profile_fixed…"), its file
// locations, preferences, workspace name, command aliases and, for the
// fixed profile, the profile-name map and the recent-file list.
#include "KrPreferencesImpl.h"
#include "KrProfileAliases.h"
#include "KrProfileManager.h"
#include "KrRecentFilesImpl.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include "OdSmartPtr.h"
#include <QMap>
#include <memory>

class CKrProfileManagerImpl;

class CKrProfileImpl : public CKrProfile
{
public:
    // `text` is a profile folder name, the path of an existing profile file
    // (both stores then use that file), or empty: a fixed profile then uses
    // "profile_fixed.xml", a user profile stays unbound (no stores) until
    // SetName. Nothing is read yet. The file locations may be null. The
    // manager is the one whose reactors, versions and fixed profile the
    // profile uses (the program's when null).
    CKrProfileImpl(const CKrString& text, std::unique_ptr<CKrSystemFiles> files, bool fixed,
                   CKrProfileManagerImpl* manager = nullptr);
    // A reader of a profile's files: an empty text makes the fixed profile.
    CKrProfileImpl(const CKrString& text, std::unique_ptr<CKrSystemFiles> files)
        : CKrProfileImpl(text, std::move(files), text.isEmpty())
    {
    }
    ~CKrProfileImpl() override;
    CKrProfileImpl(const CKrProfileImpl&) = delete;
    CKrProfileImpl& operator=(const CKrProfileImpl&) = delete;

    const CKrString& GetName() const override { return m_name; }
    CKrString GetDescription() const override { return m_description; }
    bool IsFixed() const override { return m_fixed; }
    // Throw OdError(eNotApplicable) on an unbound profile.
    CKrSettings& GetSettings() override;
    CKrSettings& GetSettingsCopy() override;
    bool IsBound() const { return m_settings != nullptr; }
    CKrSystemFiles* GetSystemFiles() override { return m_files.get(); }
    CKrPreferencesImpl& GetPreferences() override { return m_preferences; }
    CKrPreferencesSystem& GetSystemPreferences() override { return *m_preferences.GetSystem(); }
    CKrRecentFilesImpl* GetRecentFiles() override { return m_fixed ? &m_recentFiles : nullptr; }
    CKrString ResolveAlias(const CKrString& text) const override;
    void LoadAliases() override;
    const KrAliasMaps& GetAliases() const { return m_aliases; }

    // Load(0); false when the store was damaged or the profile is unbound.
    bool Load() override;
    // Re-reads the main file; with bit 2 (user profiles) the machine-wide
    // overrides are applied to the store first; then the contents are taken
    // from it (bit 1: the active profile rebuilds the document layout).
    // Answers the main store (null when unbound).
    CKrSettings* Load(int mode);
    bool LastLoadSucceeded() const { return m_lastLoadOk; }
    void LoadContentsFrom(CKrSettings& store, int mode);
    // Puts the contents into the main store (and, while no copy file
    // exists, the copy store) in memory; answers the main store.
    CKrSettings* SaveContents();
    void SaveContentsTo(CKrSettings& store);
    // Writes the main store, and a copy store filled while its file was
    // missing, to their files. False when a file could not be written.
    bool SaveSettingsFile();
    // SaveContents, the manager's save notifications, then the file.
    bool Save() override;
    void CloseSettings() {}

    // Renames the profile and binds it to the files of the new name.
    void SetName(const CKrString& name);
    void SetNameOnly(const CKrString& name) { m_name = name; }
    void SetDescription(const CKrString& description) { m_description = description; }
    void SetWorkspaceName(const CKrString& name) override { m_workspace = name; }
    void GetWorkspaceName(CKrString& out) const { out = m_workspace; }
    CKrString GetWorkspaceName() const override { return m_workspace; }
    // False: the next load drops the "files" and "current workspace" groups
    // of the store it reads.
    void SetKeepLocations(bool keep) { m_keepLocations = keep; }

    // Takes the source's contents, host variables (store to store: the live
    // variables stay as they are) and reset baseline, keeping its own name.
    bool CopyFrom(CKrProfileImpl* source);
    // Takes the source's reset baseline (its copy file) as its own and
    // writes it; without one, its own contents become the baseline.
    bool CopyBaselineFrom(CKrProfileImpl* source);
    // The current contents become the reset baseline (written to its file).
    bool UpdateCopy();
    // Reloads the contents from the copy file; the main file is written by
    // the next save.
    bool ResetFromCopy();
    // Removes both files and the empty profile folder.
    bool DeleteFiles();

    // The fixed profile's map from folder name to profile name (folder
    // names compare ignoring case).
    CKrString DisplayNameOfFolder(const CKrString& folder) const;
    void RemoveFolderName(const CKrString& folder);
    void SetFolderName(const CKrString& folder, const CKrString& name);
    const QMap<QString, QString>& GetProfileNames() const { return m_profileNames; }

    // Writes one overrides file into the main store (in memory).
    void ApplyOverrides(const QString& overridesFile);

    // The text the stores were made with: the folder name, or a file path.
    const CKrString& GetStoreText() const { return m_storeText; }
    CKrProfileManagerImpl* GetManager() const;

private:
    void bind(const CKrString& text);
    void rebindMovingFolder(const CKrString& text);
    bool isActive() const;

    CKrString m_name;
    CKrString m_description;
    bool m_keepLocations = true;
    CKrString m_workspace;
    std::unique_ptr<CKrSettings> m_settings;
    std::unique_ptr<CKrSettings> m_copy;
    std::unique_ptr<CKrSystemFiles> m_files;
    CKrPreferencesImpl m_preferences;
    bool m_fixed = false;
    OdStaticRxObject<CKrRecentFilesImpl> m_recentFiles;
    KrAliasMaps m_aliases;
    QMap<QString, QString> m_profileNames;

    CKrString m_storeText;
    CKrProfileManagerImpl* m_manager = nullptr;
    bool m_copyPending = false;
    bool m_lastLoadOk = true;
};
