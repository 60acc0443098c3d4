/*
 * Moves a profile between its members, two settings stores in memory and the files behind them.
 * bind() chooses the stores: the main store and the copy store, which is the baseline a reset goes
 * back to, or neither for an unbound profile. Loading reads the main file into its store, adds
 * overrides and has LoadContentsFrom fill the members; saving runs backwards, with SaveContentsTo
 * filling a store and SaveSettingsFile writing it. Both directions branch early for the fixed
 * profile, which holds the folder-name map and recent files. Here only the active profile loads or
 * saves the user interface.
 */
#include "KrProfileImpl.h"
#include "KrLogger.h"
#include "KrProfileManagerImpl.h"
#include "KrProfileNeighbours.h"
#include "KrProfileOverrides.h"
#include "KrProfilePaths.h"
#include "KrSettingsStore.h"
#include "KrTestUtils.h"
#include "OdError.h"
#include <QDir>
#include <QFileInfo>

namespace {
const CKrString kProfileProfileGroup(QStringLiteral("profile"));
const CKrString kProfileNameKey(QStringLiteral("name"));
const CKrString kProfileDescriptionKey(QStringLiteral("description"));
const CKrString kProfileWorkspaceGroup(QStringLiteral("Current Workspace"));
const CKrString kProfileWorkspaceKey(QStringLiteral("Workspace Name"));
const CKrString kProfileCipGroup(QStringLiteral("cip"));
const CKrString kProfileProfileNamesGroup(QStringLiteral("profile_names"));
const CKrString kProfileVariablesGroup(QStringLiteral("variables"));
// The manager's start-up reads this group and key with literals of its own to find the last active
// profile, so both spellings must stay the same.
const CKrString kProfileCProfileKey(QStringLiteral("CPROFILE"));
const CKrString kProfilePrevVersionGroup(QStringLiteral("prev_user_version"));
const CKrString kProfileVersionKey(QStringLiteral("version"));
const CKrString kProfileMacUiGroup(QStringLiteral("mac_ui"));
const CKrString kProfileTopModeNextKey(QStringLiteral("top_mode_next"));
const CKrString kProfileTopModeKey(QStringLiteral("top_mode"));

void profileSystemLog(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0, 0, message);
}

// A worker process of the automated tests never writes profile files.
bool profileIsWorker() { return CKrTestUtils::IsATFMPWorker(); }

// A store on the file; null without a file (a store is never handed a bare
// name, which it would look up in the current folder).
std::unique_ptr<CKrSettings> profileMakeStore(const QString& file, int kind)
{
    if (file.isEmpty())
        return nullptr;
    return CreateKrSettingsStore(0, CKrString(file), kind);
}

// Whether the text names an existing file rather than a folder name.
bool profileIsFilePath(const QString& text)
{
    // A bare word such as "Default" has no separator and counts as a folder name even if a file
    // called that lies in the current folder; a path whose file does not exist is no file path
    // either.
    return (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'))) && QFileInfo(text).isFile();
}

// Every value of one store into another, in memory.
void profileCopyTree(CKrSettings& from, CKrSettings& to)
{
    // The last slash splits a path: "a/b/c" becomes group "a/b" and key "c", and a path without a
    // slash gets an empty group. Values that only the target holds stay there.
    for (const CKrString& path : from.GetChildKeys(CKrString())) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const CKrString group(slash > 0 ? path.left(slash) : QString());
        const CKrString key(slash > 0 ? path.mid(slash + 1) : QString(path));
        to.SetVariant(group, key, from.GetVariant(group, key));
    }
}

// Moves the profile folder `from` to `to` inside the profiles folder. Where
// `to` exists already, the profile files replace what it holds and the
// other entries move unless one of that name is there.
bool profileMoveFolder(const QString& profiles, const QString& from, const QString& to)
{
    QDir dir(profiles);
    if (!QFileInfo(dir.filePath(from)).isDir())
        return true; // nothing on disk yet
    if (!QFileInfo::exists(dir.filePath(to)))
        return dir.rename(from, to);
    const QDir source(dir.filePath(from));
    bool ok = true;
    // Hidden and system entries are listed too, because the rmdir below removes only an empty
    // folder.
    for (const QString& entry : source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = dir.filePath(to + QLatin1Char('/') + entry);
        // QFile::rename does not write over an existing file, so the old profile files are removed
        // first.
        if (entry == QLatin1String("profile.xml") || entry == QLatin1String("profile_copy.xml"))
            QFile::remove(target);
        if (QFileInfo::exists(target) || !QFile::rename(source.filePath(entry), target))
            ok = false;
    }
    return dir.rmdir(from) && ok;
}
} // namespace

CKrProfileImpl::CKrProfileImpl(const CKrString& text, std::unique_ptr<CKrSystemFiles> files, bool fixed,
                               CKrProfileManagerImpl* manager)
    : m_files(std::move(files)), m_fixed(fixed), m_manager(manager)
{
    if (fixed || !text.isEmpty())
        bind(text);
}

CKrProfileImpl::~CKrProfileImpl() = default;

// Drops the present stores with whatever they hold unsaved, so SetName calls this only when the
// text changed or there are no stores. A text that yields no files leaves the profile unbound but
// is still remembered in m_storeText.
void CKrProfileImpl::bind(const CKrString& text)
{
    m_storeText = text;
    m_copyPending = false;
    if (!text.isEmpty() && profileIsFilePath(text)) {
        // Both stores name the same file here. The code that writes the copy compares the two file
        // names first, so that the baseline does not overwrite the profile itself.
        m_settings = profileMakeStore(text, 0);
        m_copy = profileMakeStore(text, 1);
        return;
    }
    // Folder names and the fixed profile's empty text: the files below the
    // profiles folder (nothing for a name that is not one plain folder).
    if (text.isEmpty() && !m_fixed) {
        m_settings.reset();
        m_copy.reset();
        return;
    }
    m_settings = profileMakeStore(GetProfileFilePath(0, text, false), 0);
    m_copy = profileMakeStore(GetProfileFilePath(0, text, true), 1);
    // The two stores exist together or not at all: SaveContents and DeleteFiles test only
    // m_settings and then use m_copy as well.
    if (!m_settings || !m_copy) {
        m_settings.reset();
        m_copy.reset();
        profileSystemLog("CKrProfileImpl::SetName",
                  QStringLiteral("Profile folder \"%1\" cannot be used; the profile has no files").arg(text));
    }
}

// The folder name changes only in letter case: file names tell cases apart,
// so that is another folder. The profile's files move there, and the stores
// keep what they hold, so that nothing of the profile is left behind.
void CKrProfileImpl::rebindMovingFolder(const CKrString& text)
{
    std::unique_ptr<CKrSettings> oldMain = std::move(m_settings);
    std::unique_ptr<CKrSettings> oldCopy = std::move(m_copy);
    const bool copyPending = m_copyPending;
    const QString oldText = m_storeText;
    const QString profiles = GetProfilesFolderPath(0, false);
    // The files move before the new stores are bound. A move that fails, or leaves entries behind,
    // is logged, and the profile still goes on to the new folder name.
    if (!profileIsWorker() && !profiles.isEmpty() && !profileMoveFolder(profiles, oldText, text))
        profileSystemLog("CKrProfileImpl::SetName",
                         QStringLiteral("Profile folder \"%1\" could not be moved whole to \"%2\"")
                             .arg(oldText, QString(text)));
    bind(text);
    if (!m_settings) {
        m_settings = std::move(oldMain);
        m_copy = std::move(oldCopy);
        m_storeText = CKrString(oldText);
        m_copyPending = copyPending;
        return;
    }
    if (oldMain->IsEmpty())
        m_settings->Load(); // never read: what the moved file holds
    else
        profileCopyTree(*oldMain, *m_settings);
    if (oldCopy)
        profileCopyTree(*oldCopy, *m_copy);
    // bind() cleared the flag; without it SaveSettingsFile would not write a baseline that is
    // still only in memory.
    m_copyPending = copyPending;
}

CKrProfileManagerImpl* CKrProfileImpl::GetManager() const
{
    return m_manager ? m_manager : KrProfileManagerInUse();
}

// The answer changes in the middle of a switch: the manager saves the old profile while it is
// still the active one and loads the new one after making it active, so both steps here include
// the user interface.
bool CKrProfileImpl::isActive() const
{
    const CKrProfileManagerImpl* manager = GetManager();
    return manager && manager->GetActiveProfile() == this;
}

CKrSettings& CKrProfileImpl::GetSettings()
{
    if (!m_settings)
        throw OdError(eNotApplicable);
    return *m_settings;
}

CKrSettings& CKrProfileImpl::GetSettingsCopy()
{
    if (!m_copy)
        throw OdError(eNotApplicable);
    return *m_copy;
}

// ---------------------------------------------------------------------------
// Names

void CKrProfileImpl::SetName(const CKrString& name)
{
    const CKrString folder = GetProfileFolderName(name);
    const CKrString text = m_fixed ? CKrString() : folder;
    // The same files keep their stores, with what they hold in memory.
    if (m_settings && !m_fixed && text != m_storeText && !profileIsFilePath(m_storeText) &&
        text.compare(m_storeText, Qt::CaseInsensitive) == 0)
        rebindMovingFolder(text);
    else if (!m_settings || text != m_storeText)
        bind(text);
    m_name = name;
    if (!m_fixed) {
        CKrProfileManagerImpl* manager = GetManager();
        // A folder name can differ from the profile name, as "a_b" does for "a/b"; the fixed
        // profile's map is what leads from the folder back to the name at the next start.
        if (CKrProfileImpl* fixed = manager ? manager->GetFixedProfileImpl() : nullptr)
            fixed->SetFolderName(folder, name);
    }
}

CKrString CKrProfileImpl::DisplayNameOfFolder(const CKrString& folder) const
{
    for (auto it = m_profileNames.cbegin(); it != m_profileNames.cend(); ++it) {
        if (it.key().compare(folder, Qt::CaseInsensitive) == 0)
            return CKrString(it.value());
    }
    return CKrString();
}

void CKrProfileImpl::RemoveFolderName(const CKrString& folder)
{
    for (auto it = m_profileNames.begin(); it != m_profileNames.end();) {
        if (it.key().compare(folder, Qt::CaseInsensitive) == 0)
            it = m_profileNames.erase(it);
        else
            ++it;
    }
}

void CKrProfileImpl::SetFolderName(const CKrString& folder, const CKrString& name)
{
    RemoveFolderName(folder);
    // Keys are kept in lower case, so "Plan" and "plan" share one entry and the later name wins.
    m_profileNames.insert(folder.toLower(), name);
}

// ---------------------------------------------------------------------------
// Loading

bool CKrProfileImpl::Load()
{
    Load(0);
    return m_settings && m_lastLoadOk;
}

CKrSettings* CKrProfileImpl::Load(int mode)
{
    if (!m_settings) {
        m_lastLoadOk = false;
        profileSystemLog("CKrProfileImpl::Load",
                  QStringLiteral("Profile \"%1\" has no settings file; defaults are used").arg(m_name));
        return nullptr;
    }
    m_lastLoadOk = m_settings->Load();
    // The manager asks for this bit when a profile becomes active with none active before it. The
    // overrides go in after the file was read and before the contents are taken, so the members
    // see them and the next save writes them to the profile's file.
    if (!m_fixed && (mode & 2)) {
        CKrProfileManagerImpl* manager = GetManager();
        const CKrString version = manager ? manager->GetVersion() : CKrString();
        KrProfileNeighbours& n = ProfileNeighbours();
        const QString list = GetProfileOverridesListPath(n.ProgramName(), n.Manufacturer());
        for (const QString& file : ReadProfileOverridesList(list, version))
            ApplyOverrides(file);
    }
    LoadContentsFrom(*m_settings, mode);
    return m_settings.get();
}

void CKrProfileImpl::ApplyOverrides(const QString& overridesFile)
{
    if (m_settings)
        ApplyProfileOverrides(*m_settings, overridesFile);
}

// The store is the profile's own main store, another profile's main store in CopyFrom, or the
// baseline during ResetFromCopy. A name, description or workspace that the store lacks leaves the
// member as it was.
void CKrProfileImpl::LoadContentsFrom(CKrSettings& store, int mode)
{
    if (store.ContainsKey(kProfileProfileGroup, kProfileNameKey)) {
        const CKrString name(store.GetStringValue(kProfileProfileGroup, kProfileNameKey));
        if (!name.isEmpty())
            m_name = name;
    }
    if (store.ContainsKey(kProfileProfileGroup, kProfileDescriptionKey))
        m_description = CKrString(store.GetStringValue(kProfileProfileGroup, kProfileDescriptionKey));
    // This request holds for one load. The groups go before the workspace and the file locations
    // are read below, and the flag returns to true so that later loads keep them.
    if (!m_keepLocations) {
        store.RemoveGroup(CKrString(QStringLiteral("files")));
        store.RemoveGroup(kProfileWorkspaceGroup);
        m_keepLocations = true;
    }

    if (m_fixed) {
        for (const CKrString& key : store.GetChildKeys(kProfileProfileNamesGroup))
            m_profileNames.insert(key.toLower(), store.GetStringValue(kProfileProfileNamesGroup, key));
        m_recentFiles.Load(store);
        if (CKrProfileManagerImpl* manager = GetManager())
            manager->SetPreviousUserVersion(CKrString(store.GetStringValue(kProfilePrevVersionGroup, kProfileVersionKey)));
        return;
    }

    if (store.ContainsKey(kProfileWorkspaceGroup, kProfileWorkspaceKey))
        m_workspace = CKrString(store.GetStringValue(kProfileWorkspaceGroup, kProfileWorkspaceKey));
    LoadPreferences(m_preferences, store);
    if (m_files)
        m_files->LoadFromSettings(store);

    if (isActive()) {
        KrProfileNeighbours& n = ProfileNeighbours();
        if (!m_workspace.isEmpty() && n.HasWorkspace(m_workspace) &&
            n.CurrentWorkspace().compare(m_workspace, Qt::CaseInsensitive) != 0)
            n.SetCurrentWorkspaceVariable(m_workspace); // a refusal propagates
        if (!n.CurrentWorkspace().isEmpty())
            n.LoadUserInterface(store, m_files ? m_files->GetMenuFile() : CKrString(), (mode & 1) != 0);
    }

    // No member holds these values, so a copy from another profile's store must carry them over
    // directly. In a plain load or a reset the store is m_settings itself and nothing is carried.
    if (m_settings && &store != m_settings.get()) {
        for (const char* key : {"CIPCONTROL", "CIPCONFIRM"}) {
            const CKrString k(QString::fromLatin1(key));
            if (store.ContainsKey(kProfileCipGroup, k))
                m_settings->SetIntValue(kProfileCipGroup, k, store.GetValue<int>(kProfileCipGroup, k));
        }
        for (const char* key : {"CIPBUILDS", "CIPGUID"}) {
            const CKrString k(QString::fromLatin1(key));
            if (store.ContainsKey(kProfileCipGroup, k))
                m_settings->SetOdStringValue(kProfileCipGroup, k, store.GetOdStringValue(kProfileCipGroup, k));
        }
    }
    // Comes after LoadPreferences, which supplies the paths.
    if (m_files)
        m_files->SetAdditionalSupportPaths(m_preferences.GetSystem()->GetAdditionalSupportPaths());
}

// ---------------------------------------------------------------------------
// Saving

void CKrProfileImpl::SaveContentsTo(CKrSettings& store)
{
    // ResetFromCopy relies on this test, having none of its own.
    if (profileIsWorker())
        return;
    store.SetStringValue(kProfileProfileGroup, kProfileDescriptionKey, m_description);
    store.SetStringValue(kProfileProfileGroup, kProfileNameKey, m_name);

    CKrProfileManagerImpl* manager = GetManager();
    if (m_fixed) {
        // Emptying the group first keeps names of deleted profiles from coming back with the next
        // load.
        store.RemoveGroup(kProfileProfileNamesGroup);
        for (auto it = m_profileNames.cbegin(); it != m_profileNames.cend(); ++it)
            store.SetStringValue(kProfileProfileNamesGroup, CKrString(it.key()), it.value());
        m_recentFiles.Save(store);
        const CKrProfile* active = manager ? manager->GetActiveProfile() : nullptr;
        // Start-up reads this name to choose the profile, so the fixed profile has to be saved
        // while a profile is still active; with none the value becomes empty.
        store.SetStringValue(kProfileVariablesGroup, kProfileCProfileKey, active ? QString(active->GetName()) : QString());
        store.SetStringValue(kProfilePrevVersionGroup, kProfileVersionKey,
                             manager ? QString(manager->GetPreviousUserVersion()) : QString());
        // The top-level mode asked for takes effect from this save on.
        if (store.ContainsKey(kProfileMacUiGroup, kProfileTopModeNextKey)) {
            // A request of 5 becomes mode 1 and 0 stays 0; removing the key makes sure it is
            // applied once.
            const int next = store.GetValue<int>(kProfileMacUiGroup, kProfileTopModeNextKey);
            store.Remove(kProfileMacUiGroup, kProfileTopModeNextKey);
            store.SetIntValue(kProfileMacUiGroup, kProfileTopModeKey, next != 0 ? 1 : 0);
        }
        return;
    }

    if (!m_workspace.isEmpty())
        store.SetStringValue(kProfileWorkspaceGroup, kProfileWorkspaceKey, m_workspace);
    SavePreferences(m_preferences, store);
    if (m_files)
        m_files->SaveToSettings(store);
    if (isActive())
        ProfileNeighbours().SaveUserInterface(store, m_files ? m_files->GetMenuFile() : CKrString());
}

CKrSettings* CKrProfileImpl::SaveContents()
{
    if (!m_settings || profileIsWorker())
        return m_settings.get();
    SaveContentsTo(*m_settings);
    // Until a reset baseline exists, the saved contents become it.
    if (!QFileInfo::exists(m_copy->GetFileName())) {
        SaveContentsTo(*m_copy);
        m_copyPending = true;
    }
    return m_settings.get();
}

bool CKrProfileImpl::SaveSettingsFile()
{
    if (!m_settings || profileIsWorker())
        return false;
    bool ok = m_settings->Save();
    // The file is looked for again, since UpdateCopy or CopyBaselineFrom may have written a
    // baseline since the flag was set.
    if (m_copyPending && m_copy->GetFileName() != m_settings->GetFileName() &&
        !QFileInfo::exists(m_copy->GetFileName())) {
        // Save() stands first so that the copy is written even when the main file failed.
        ok = m_copy->Save() && ok;
    }
    m_copyPending = false;
    return ok;
}

bool CKrProfileImpl::Save()
{
    if (!m_settings || profileIsWorker())
        return false;
    // The store is filled before the notifications, because for the active profile the manager
    // adds the live variables to it and reactors receive it; the file is written last and holds
    // what they add.
    CKrSettings* store = SaveContents();
    CKrProfileManagerImpl* manager = GetManager();
    const bool active = isActive();
    if (manager)
        manager->NotifyReactors(active ? KrProfileNotification::ActiveProfileSaving
                                       : KrProfileNotification::ProfileSaving,
                                m_name, store);
    if (manager)
        manager->NotifyReactors(active ? KrProfileNotification::ActiveProfileSaved
                                       : KrProfileNotification::ProfileSaved,
                                m_name, nullptr);
    return SaveSettingsFile();
}

// ---------------------------------------------------------------------------
// Copies and the reset baseline

bool CKrProfileImpl::CopyFrom(CKrProfileImpl* source)
{
    if (!source || source == this || !source->m_settings || !m_settings)
        return false;
    m_fixed = source->m_fixed;
    const CKrString name = m_name;
    // This also takes over the source's name, which is why the own name was kept aside and is put
    // back below.
    LoadContentsFrom(*source->m_settings, 0);
    if (!m_fixed) {
        // The source's host variables, store to store: the live variables
        // of the active profile are not touched.
        m_settings->RemoveGroup(kProfileVariablesGroup);
        for (const CKrString& key : source->m_settings->GetChildKeys(kProfileVariablesGroup))
            m_settings->SetVariant(kProfileVariablesGroup, key, source->m_settings->GetVariant(kProfileVariablesGroup, key));
    }
    m_name = name;
    if (!m_fixed) {
        CKrProfileManagerImpl* manager = GetManager();
        if (CKrProfileImpl* fixed = manager ? manager->GetFixedProfileImpl() : nullptr)
            fixed->SetFolderName(GetProfileFolderName(name), name);
    }
    // Runs after the name is restored, because the baseline is written with m_name.
    return CopyBaselineFrom(source);
}

bool CKrProfileImpl::CopyBaselineFrom(CKrProfileImpl* source)
{
    if (profileIsWorker() || !m_copy)
        return true;
    QSettings::SettingsMap map;
    bool read = false;
    if (source && source->m_copy) {
        // The file is read directly, since bind() leaves a copy store unread and only a reset
        // loads it.
        QFile file(source->m_copy->GetFileName());
        read = file.open(QIODevice::ReadOnly) && KrReadXmlSettingsFile(file, map) && !map.isEmpty();
    }
    if (!read) {
        SaveContentsTo(*m_copy);
    } else {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const int slash = it.key().lastIndexOf(QLatin1Char('/'));
            if (slash <= 0)
                continue; // profile files hold grouped keys only
            m_copy->SetVariant(CKrString(it.key().left(slash)), CKrString(it.key().mid(slash + 1)), it.value());
        }
        m_copy->SetStringValue(kProfileProfileGroup, kProfileDescriptionKey, m_description);
        m_copy->SetStringValue(kProfileProfileGroup, kProfileNameKey, m_name);
    }
    // The baseline is kept on disk, where a reset reads it.
    if (m_copy->GetFileName() != (m_settings ? m_settings->GetFileName() : QString()))
        m_copy->Save();
    return true;
}

bool CKrProfileImpl::UpdateCopy()
{
    if (profileIsWorker() || !m_copy)
        return true;
    SaveContentsTo(*m_copy);
    // A profile bound to a file path has one file for both stores; saving the copy store there
    // would replace the profile.
    if (m_copy->GetFileName() != (m_settings ? m_settings->GetFileName() : QString()))
        m_copy->Save();
    return true;
}

bool CKrProfileImpl::ResetFromCopy()
{
    if (!m_settings || !m_copy)
        return false;
    ProfileNeighbours().SetFullScreen(false);
    m_copy->Load();
    // While the stores are swapped the baseline counts as the profile's main store, so
    // LoadContentsFrom skips the step that carries values into m_settings, and GetSettings answers
    // the baseline.
    std::swap(m_settings, m_copy);
    try {
        LoadContentsFrom(*m_settings, 1);
    } catch (...) {
        // A refused workspace ends up here; without the swap back, the next save would write the
        // profile into the copy file.
        std::swap(m_settings, m_copy);
        throw;
    }
    std::swap(m_settings, m_copy);
    CKrPreferencesOpenSaveImpl* openSave = m_preferences.GetOpenSave();
    const OdInt32 type = openSave->GetDefaultSaveAsType();
    const OdInt32 fileType = openSave->GetDefaultSaveAsFileType();
    openSave->SetSaveAsType(type);
    openSave->SetSaveAsFileType(fileType);
    SaveContentsTo(*m_settings);
    return true;
}

bool CKrProfileImpl::DeleteFiles()
{
    if (!m_settings)
        return false;
    const QString main = m_settings->GetFileName();
    const QString copy = m_copy->GetFileName();
    // QFile::remove also fails for a file that is not there; DeleteProfile saves the store before
    // it calls this.
    if (!QFile::remove(main))
        return false;
    if (copy != main && QFileInfo::exists(copy) && !QFile::remove(copy))
        return false;
    if (m_fixed || profileIsFilePath(m_storeText) || m_storeText.isEmpty())
        return true;
    const QString profiles = GetProfilesFolderPath(0, false);
    if (profiles.isEmpty())
        return false;
    // rmdir removes only an empty folder: with other files left in it the answer is false,
    // although both profile files are gone.
    return QDir(profiles).rmdir(m_storeText);
}

// ---------------------------------------------------------------------------
// Aliases

void CKrProfileImpl::LoadAliases()
{
    KrAliasReadOptions options;
    options.readCategories = ProfileNeighbours().IsMechanicalProduct();
    options.writeBackups = !profileIsWorker();
    // The alias folder comes from the file locations, so their defaults must be set first; the
    // manager does this when a profile is activated.
    LoadAliasFolder(m_files ? QString(m_files->GetAliasPath()) : QString(), m_aliases, options);
}

CKrString CKrProfileImpl::ResolveAlias(const CKrString& text) const
{
    KrProfileNeighbours& n = ProfileNeighbours();
    return CKrString(ResolveAliasText(m_aliases, text, n.IsMechanicalProduct(), n.HasMechanicalFeature()));
}
