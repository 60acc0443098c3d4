/*
 * Keeps the list of user profiles, the one fixed profile and a pointer to the active profile, and
 * carries out operations on them by name. Start-up makes the fixed profile first, because its
 * folder-name map and remembered profile name steer the listing and the choice of the active
 * profile. Contents travel in sequences: a store is filled or loaded, reactors are notified with
 * it, and a save writes its file between two notifications. Creating, copying and renaming check
 * the name and its folder before files change. Shut-down saves the fixed profile while a profile
 * is still active, then the others.
 */
#include "KrProfileManagerImpl.h"
#include "KrApplication.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrProfileImpl.h"
#include "KrProfileNeighbours.h"
#include "KrProfilePaths.h"
#include "KrServicesVersion.h"
#include "KrSettingsStore.h"
#include "KrStartupSwitches.h"
#include "KrTestUtils.h"
#include "OdError.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// CreateFixedProfile gives the fixed profile this name, and FindProfileImpl looks names up
// ignoring letter case, so a new user profile may be called neither "fixed" nor "FIXED".
const QLatin1String kManagerFixedName("fixed");

void managerSystemLog(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0, 0, message);
}

CKrProfileManagerImpl* g_managerManagerInUse = nullptr;

std::function<void(CKrProfileManagerImpl&)>& managerStartUpProcedure()
{
    static std::function<void(CKrProfileManagerImpl&)> procedure;
    return procedure;
}

// Writes the bytes to the file as a whole or not at all.
bool managerWriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A profile name that can be given to a new or renamed profile.
bool managerIsNewNameUsable(const CKrString& name)
{
    return IsUsableProfileName(name) && name.compare(kManagerFixedName, Qt::CaseInsensitive) != 0;
}
} // namespace

// Whether a listed profile other than `except` keeps its files in the folder
// that `name` would use. The folder-name map of the fixed profile does not
// tell letter cases apart, so neither does this test.
bool CKrProfileManagerImpl::IsFolderTaken(const CKrString& name, const CKrProfileImpl* except) const
{
    const QString folder = GetProfileFolderName(name);
    for (const auto& profile : m_profiles) {
        // `except` is the profile about to take the name, whose own folder does not stand in the
        // way; null leaves none out.
        if (profile.get() != except &&
            QString(GetProfileFolderName(profile->GetName())).compare(folder, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

CKrProfileManagerImpl* KrProfileManagerInUse() { return g_managerManagerInUse; }

CKrProfileManagerImpl::CKrProfileManagerImpl(KrProfileManagerContext context) : m_context(std::move(context))
{
    RegisterXmlSettingsFormat();
    g_managerManagerInUse = this;
}

CKrProfileManagerImpl::~CKrProfileManagerImpl()
{
    if (g_managerManagerInUse == this)
        g_managerManagerInUse = nullptr;
    m_active = nullptr;
}

std::function<void(CKrProfileManagerImpl&)>
CKrProfileManagerImpl::SetStartUpProcedure(std::function<void(CKrProfileManagerImpl&)> procedure)
{
    std::swap(managerStartUpProcedure(), procedure);
    return procedure;
}

CKrString KrDefaultProfileName() { return CKrString(QStringLiteral("Default")); }

// Takes three or four parts and reads the build from the last, so "2025.1.0.37" gives 25, 1 and 37
// and its third part is not read. Only a major number above 2000 loses 2000; 2000 itself stays. A
// wrong number of parts leaves the outputs untouched, while a part that is no number sets its
// output to 0 and makes the answer false.
bool KrParseDataVersion(const CKrString& text, int& major, int& minor, int& build)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    major = parts.at(0).toInt(&ok1);
    if (major > 2000)
        major -= 2000;
    minor = parts.at(1).toInt(&ok2);
    build = parts.last().toInt(&ok3);
    return ok1 && ok2 && ok3;
}

// ---------------------------------------------------------------------------
// Queries

CKrProfile* CKrProfileManagerImpl::GetActiveProfile() const { return m_active; }

CKrProfile* CKrProfileManagerImpl::GetFixedProfile() const { return m_fixed.get(); }

CKrSettings* CKrProfileManagerImpl::GetCurrentProfileSettings() const
{
    return m_active && m_active->IsBound() ? &m_active->GetSettings() : nullptr;
}

void CKrProfileManagerImpl::SetVersion(const CKrString& version)
{
    m_version = version;
    SetKrUserDataVersionNames(m_version, m_startupVersion.isEmpty() ? m_version : m_startupVersion);
}

void CKrProfileManagerImpl::SetStartupVersionName(const CKrString& version)
{
    m_startupVersion = version;
    SetKrUserDataVersionNames(m_version, m_startupVersion);
}

int CKrProfileManagerImpl::GetAllProfileNames(std::vector<CKrString>& names) const
{
    names.clear();
    for (const auto& profile : m_profiles)
        names.push_back(profile->GetName());
    return int(names.size());
}

CKrProfile* CKrProfileManagerImpl::FindProfileByName(const CKrString& name) const { return FindProfileImpl(name); }

// Listed profiles come before the fixed one, and letter case does not count, so "default" finds
// "Default". The fixed profile can come back too, so callers that must not touch it test IsFixed.
CKrProfileImpl* CKrProfileManagerImpl::FindProfileImpl(const CKrString& name) const
{
    for (const auto& profile : m_profiles) {
        if (profile->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return profile.get();
    }
    if (m_fixed && m_fixed->GetName().compare(name, Qt::CaseInsensitive) == 0)
        return m_fixed.get();
    return nullptr;
}

// Hands over ownership without looking at m_active, so the caller first makes sure the profile is
// not the active one. Answers null for a profile that is not listed, which is how DeleteProfile
// notices the fixed profile.
std::unique_ptr<CKrProfileImpl> CKrProfileManagerImpl::takeProfile(CKrProfileImpl* profile)
{
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it) {
        if (it->get() == profile) {
            std::unique_ptr<CKrProfileImpl> taken = std::move(*it);
            m_profiles.erase(it);
            return taken;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Reactors and sequences

void CKrProfileManagerImpl::AddReactor(CKrProfileManagerReactor* reactor)
{
    // A reactor added twice is kept once and so gets each notification once. The list holds plain
    // pointers, so a reactor must be removed before it is destroyed.
    if (reactor && !m_reactors.contains(reactor))
        m_reactors.append(reactor);
}

void CKrProfileManagerImpl::RemoveReactor(CKrProfileManagerReactor* reactor)
{
    const int index = m_reactors.indexOf(reactor);
    if (index >= 0)
        m_reactors.removeAt(index);
}

// Does more than call the reactors. Live variables move to or from the store first, so reactors
// see a store that already has them and a save that follows writes them; work on the active
// profile's files and aliases comes after the reactors.
void CKrProfileManagerImpl::NotifyReactors(KrProfileNotification notification, const CKrString& name,
                                           CKrSettings* store)
{
    using N = KrProfileNotification;
    if (store && notification == N::ActiveProfileSaving)
        ProfileNeighbours().SaveVariables(*store);
    if (store && notification == N::ActiveProfileLoading)
        ProfileNeighbours().LoadVariables(*store);

    // A copy of the list is walked, so a reactor may add or remove reactors during its call; one
    // removed meanwhile still gets this notification.
    const QList<CKrProfileManagerReactor*> reactors = m_reactors;
    for (CKrProfileManagerReactor* r : reactors) {
        switch (notification) {
        case N::ProfileDeactivated: r->ProfileDeactivated(name); break;
        case N::ProfileActivated: r->ProfileActivated(name); break;
        case N::ActiveProfileResetting: r->ActiveProfileResetting(name); break;
        case N::ActiveProfileReset: r->ActiveProfileReset(name); break;
        case N::ActiveProfileSaving: r->ActiveProfileSaving(name, store); break;
        case N::ActiveProfileLoading: r->ActiveProfileLoading(name, store); break;
        case N::ActiveProfileSaved: r->ActiveProfileSaved(name); break;
        case N::ActiveProfileLoaded: r->ActiveProfileLoaded(name); break;
        case N::ProfileResetting: r->ProfileResetting(name); break;
        case N::ProfileReset: r->ProfileReset(name); break;
        case N::ProfileSaving: r->ProfileSaving(name, store); break;
        case N::ProfileLoading: r->ProfileLoading(name, store); break;
        case N::ProfileSaved: r->ProfileSaved(name); break;
        case N::ProfileLoaded: r->ProfileLoaded(name); break;
        }
    }

    CKrSystemFiles* files = m_active ? m_active->GetSystemFiles() : nullptr;
    if (notification == N::ProfileActivated && m_active) {
        // The defaults come before the aliases, because LoadAliases asks the files for the alias
        // folder.
        if (files)
            files->InitDefaults();
        m_active->LoadAliases();
    } else if ((notification == N::ActiveProfileReset || notification == N::ProfileReset) && files) {
        files->InitDefaults();
    }
}

// The caller has filled the store already. The first notification adds the variables of the active
// profile and lets reactors add theirs, so it must come before the file is written. A failed write
// is logged and the sequence goes on.
void CKrProfileManagerImpl::SaveSequence(CKrProfileImpl& profile, CKrSettings* store)
{
    const bool active = &profile == m_active;
    NotifyReactors(active ? KrProfileNotification::ActiveProfileSaving : KrProfileNotification::ProfileSaving,
                   profile.GetName(), store);
    if (!profile.SaveSettingsFile())
        managerSystemLog("CKrProfileManagerImpl::SaveProfile",
                  QStringLiteral("Profile \"%1\" could not be written").arg(profile.GetName()));
    NotifyReactors(active ? KrProfileNotification::ActiveProfileSaved : KrProfileNotification::ProfileSaved,
                   profile.GetName(), nullptr);
}

// An unbound profile gives a null store, and the notifications go out without moving variables.
// Loading takes over the name in the file, so callers that know the right name set it again
// afterwards.
CKrSettings* CKrProfileManagerImpl::LoadSequence(CKrProfileImpl& profile, int mode)
{
    CKrSettings* store = profile.Load(mode);
    const bool active = &profile == m_active;
    NotifyReactors(active ? KrProfileNotification::ActiveProfileLoading : KrProfileNotification::ProfileLoading,
                   profile.GetName(), store);
    NotifyReactors(active ? KrProfileNotification::ActiveProfileLoaded : KrProfileNotification::ProfileLoaded,
                   profile.GetName(), nullptr);
    return store;
}

// ---------------------------------------------------------------------------
// Profiles

std::unique_ptr<CKrProfileImpl> CKrProfileManagerImpl::MakeProfile(const CKrString& text, bool fixed) const
{
    std::unique_ptr<CKrSystemFiles> files = m_context.makeFiles ? m_context.makeFiles() : nullptr;
    return std::make_unique<CKrProfileImpl>(text, std::move(files), fixed,
                                            const_cast<CKrProfileManagerImpl*>(this));
}

CKrProfileImpl* CKrProfileManagerImpl::CreateFixedProfile()
{
    // Made once. Loading it fills the folder-name map, the recent files and the previous user
    // version, which start-up needs next.
    if (!m_fixed) {
        m_fixed = MakeProfile(CKrString(), true);
        m_fixed->SetName(CKrString(kManagerFixedName));
        m_fixed->Load(0);
    }
    return m_fixed.get();
}

// The returned pointer stays valid while the list grows: the vector moves its unique_ptr elements,
// not the profiles they own.
CKrProfileImpl* CKrProfileManagerImpl::AddProfile(std::unique_ptr<CKrProfileImpl> profile)
{
    m_profiles.push_back(std::move(profile));
    return m_profiles.back().get();
}

void CKrProfileManagerImpl::LoadProfilesFromFolder(bool load)
{
    const QString folder = GetProfilesFolderPath(0, false);
    if (folder.isEmpty())
        return;
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : names) {
        if (!IsUsableProfileName(CKrString(sub)) ||
            !QFileInfo(folder + QLatin1Char('/') + sub + QLatin1String("/profile.xml")).isFile())
            continue;
        CKrString name = m_fixed ? m_fixed->DisplayNameOfFolder(CKrString(sub)) : CKrString();
        // The folder-name map does not tell letter cases apart; a name
        // whose folder differs from this one in case, and does not exist,
        // would bind the profile to an empty folder and leave this one
        // unread.
        if (!name.isEmpty() && GetProfileFolderName(name) != CKrString(sub) &&
            !QFileInfo(folder + QLatin1Char('/') + QString(GetProfileFolderName(name)) + QLatin1String("/profile.xml")).isFile())
            name = CKrString();
        if (name.isEmpty())
            name = CKrString(sub);
        // A name that is already listed is passed over, so calling this again adds only new names.
        if (FindProfileImpl(name))
            continue;
        // Made without a text, so that SetName binds the stores just once and enters the folder in
        // the fixed profile's map.
        std::unique_ptr<CKrProfileImpl> profile = MakeProfile(CKrString(), false);
        profile->SetName(name);
        CKrProfileImpl* listed = AddProfile(std::move(profile));
        if (load) {
            LoadSequence(*listed, 0);
            // LoadSequence took the name written in the file; the name found above wins.
            listed->SetNameOnly(name);
        }
    }
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void CKrProfileManagerImpl::StartUp()
{
    if (m_started)
        return;
    m_started = true;
    if (managerStartUpProcedure())
        managerStartUpProcedure()(*this);
    else
        builtInStartUp();
}

void CKrProfileManagerImpl::builtInStartUp()
{
    CKrString version = KrReadDefaultFilesVersion(KrInstalledDefaultFilesFolder());
    if (version.isEmpty()) {
        version = GetKrVersionString();
        managerSystemLog("CKrProfileManagerImpl::StartUp",
                  QStringLiteral("The default files have no version; the data version is %1").arg(version));
    }
    m_startupVersion = version;
    m_migration = CKrMigrationOptions();
    SetVersion(version);

    CreateFixedProfile();
    // CreateFixedProfile has just read the previous version from the fixed profile's file; without
    // one, as on a first run, the current version is taken.
    if (m_previousUserVersion.isEmpty())
        m_previousUserVersion = m_version;
    // The active profile loads first; a damaged file is read once, before
    // it is kept aside.
    LoadProfilesFromFolder(false);

    // "/p" names the profile, else the one active at the last shut-down.
    const CKrStartupSwitches* switches = nullptr;
    if (m_context.switches)
        switches = m_context.switches();
    else if (CKrApplication* application = GetKrApplication())
        switches = &application->GetStartupSwitches();
    // Three sources follow, each replacing the one before: the default name, the name remembered
    // by the fixed profile, and the name from the switches. An unusable one is passed over.
    CKrString name = KrDefaultProfileName();
    const CKrString remembered(m_fixed->IsBound() ? m_fixed->GetSettings().GetStringValue(
                                                        CKrString(QStringLiteral("variables")),
                                                        CKrString(QStringLiteral("CPROFILE")))
                                                  : QString());
    if (IsUsableProfileName(remembered) && remembered.compare(kManagerFixedName, Qt::CaseInsensitive) != 0)
        name = remembered;
    const CKrString asked = switches ? switches->GetProfileName() : CKrString();
    if (!asked.isEmpty()) {
        // The asked name must equal its own folder name: "a/b", kept in folder "a_b", is turned
        // down and the name found so far is used.
        if (managerIsNewNameUsable(asked) && GetProfileFolderName(asked) == asked)
            name = asked;
        else
            managerSystemLog("CKrProfileManagerImpl::StartUp",
                      QStringLiteral("\"%1\" is not a profile name; the profile \"%2\" is used").arg(asked, name));
    }

    CKrProfileImpl* profile = FindProfileImpl(name);
    if (!profile || profile->IsFixed()) {
        std::unique_ptr<CKrProfileImpl> made = MakeProfile(CKrString(), false);
        made->SetName(name);
        profile = AddProfile(std::move(made));
    }
    try {
        // An OdError is only logged. m_active is set before the profile loads, so the profile
        // stays active even when its loading was cut short.
        SetActiveProfile(profile);
        if (CKrSystemFiles* files = profile->GetSystemFiles())
            files->ResolveStartupFiles();
    } catch (const OdError& e) {
        managerSystemLog("CKrProfileManagerImpl::StartUp",
                  QStringLiteral("The profile \"%1\" is incomplete: %2").arg(name, e.description()));
    }
    for (const auto& other : m_profiles) {
        if (other.get() != m_active) {
            const CKrString otherName = other->GetName();
            LoadSequence(*other, 0);
            other->SetNameOnly(otherName);
        }
    }
    if (CKrRecentFilesImpl* recent = m_fixed->GetRecentFiles())
        ProfileNeighbours().AddRecentFilesReactors(recent, recent);
}

void CKrProfileManagerImpl::ShutDown()
{
    // The fixed profile is saved before the active one is let go, since its file records the
    // active profile's name for the next start; saved later, it would record an empty one. The
    // recent-file reactors come off before that, as their list goes away with the fixed profile.
    if (m_fixed) {
        if (CKrRecentFilesImpl* recent = m_fixed->GetRecentFiles())
            ProfileNeighbours().RemoveRecentFilesReactors(recent, recent);
        if (!m_fixed->Save())
            managerSystemLog("CKrProfileManagerImpl::ShutDown", QStringLiteral("The fixed profile could not be saved"));
        SetActiveProfile(nullptr);
        m_fixed.reset();
    } else if (m_active) {
        SetActiveProfile(nullptr);
    }
    // The list is emptied first, so reactors called by these saves no longer find the profiles by
    // name.
    std::vector<std::unique_ptr<CKrProfileImpl>> profiles = std::move(m_profiles);
    m_profiles.clear();
    for (auto& profile : profiles) {
        // No profile is active any more, so this save gathers no variables and no user interface;
        // those of the last active profile went into its store when it was deactivated.
        if (profile->IsBound() && !profile->Save())
            managerSystemLog("CKrProfileManagerImpl::ShutDown",
                      QStringLiteral("Profile \"%1\" could not be saved").arg(profile->GetName()));
        profile.reset();
    }
    m_started = false;
}

// ---------------------------------------------------------------------------
// Switching

int CKrProfileManagerImpl::SetActiveProfileByName(const CKrString& name)
{
    CKrProfileImpl* profile = FindProfileImpl(name);
    if (!profile || profile->IsFixed())
        return kProfileNotApplicable;
    return SetActiveProfile(profile);
}

// Saves and leaves the previous profile, then loads and announces the next. Null only deactivates.
// Giving the profile that is already active saves it and loads it again.
int CKrProfileManagerImpl::SetActiveProfile(CKrProfile* profile)
{
    CKrProfileImpl* next = nullptr;
    if (profile) {
        for (const auto& listed : m_profiles) {
            // The pointers are compared without being followed, so a profile that is no longer
            // listed is refused rather than used; the fixed profile is not in the list either.
            if (static_cast<CKrProfile*>(listed.get()) == profile)
                next = listed.get();
        }
        if (!next || !next->IsBound())
            return kProfileInvalidInput;
    }
    CKrProfileImpl* const previous = m_active;
    CKrString oldMenu, newMenu;
    if (previous) {
        // The previous profile is still the active one here, so its store receives the user
        // interface, and the notification after it adds the variables before the file is written.
        CKrSettings* store = previous->SaveContents();
        NotifyReactors(KrProfileNotification::ActiveProfileSaving, previous->GetName(), store);
        if (CKrSystemFiles* files = previous->GetSystemFiles())
            oldMenu = files->GetMenuFile();
        if (!previous->SaveSettingsFile())
            managerSystemLog("CKrProfileManagerImpl::SetActiveProfile",
                      QStringLiteral("Profile \"%1\" could not be written").arg(previous->GetName()));
        NotifyReactors(KrProfileNotification::ActiveProfileSaved, previous->GetName(), nullptr);
        NotifyReactors(KrProfileNotification::ProfileDeactivated, previous->GetName(), nullptr);
    }
    // Has to change between saving the old profile and loading the new one: LoadContentsFrom loads
    // the user interface only for the active profile.
    m_active = next;
    const bool isSwitch = previous && next;
    if (next) {
        if (CKrSystemFiles* files = next->GetSystemFiles())
            newMenu = files->GetMenuFile();
        // With a profile active before, the mode is 0; with none, as at start-up, it is 2 and the
        // machine-wide overrides are applied.
        CKrSettings* store = next->Load(isSwitch || previous ? 0 : 2);
        NotifyReactors(KrProfileNotification::ActiveProfileLoading, next->GetName(), store);
        try {
            next->GetPreferences().GetOpenSave()->ApplySaveAsFormat();
        } catch (const OdError& e) {
            managerSystemLog("CKrProfileManagerImpl::SetActiveProfile",
                      QStringLiteral("The save format of profile \"%1\" is not used: %2")
                          .arg(next->GetName(), e.description()));
        }
        NotifyReactors(KrProfileNotification::ActiveProfileLoaded, next->GetName(), nullptr);
        NotifyReactors(KrProfileNotification::ProfileActivated, next->GetName(), nullptr);
    }
    // At start-up there is no old menu, so nothing is posted; the same goes for two profiles
    // sharing one menu file.
    if (!oldMenu.isEmpty() && !newMenu.isEmpty() && oldMenu != newMenu)
        ProfileNeighbours().PostUpdate(1);
    if (isSwitch)
        ApplyDisplayPreferences(next->GetPreferences());
    return kProfileOk;
}

// ---------------------------------------------------------------------------
// Operations

int CKrProfileManagerImpl::SaveProfile(const CKrString& name)
{
    CKrProfileImpl* profile = FindProfileImpl(name);
    if (!profile || !profile->IsBound())
        return kProfileNotFound;
    SaveSequence(*profile, profile->SaveContents());
    return kProfileOk;
}

int CKrProfileManagerImpl::ExportProfile(const CKrString& name, const CKrString& file)
{
    CKrProfileImpl* profile = FindProfileImpl(name);
    if (!profile || !profile->IsBound())
        return kProfileInvalidInput;
    // Saving comes first so that the exported bytes are the current contents. It happens even when
    // no file name was given.
    SaveSequence(*profile, profile->SaveContents());
    if (file.isEmpty())
        return kProfileNoFileName;
    QFile source(profile->GetSettings().GetFileName());
    if (!source.open(QIODevice::ReadOnly))
        return kProfileCantOpenFile;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return kProfileCantOpenFile;
    return managerWriteWhole(file, bytes) ? kProfileOk : kProfileCantOpenFile;
}

int CKrProfileManagerImpl::CreateProfileFromXml(const CKrString& name, const CKrString& file,
                                                const CKrString& description, bool keepLocations)
{
    if (!managerIsNewNameUsable(name))
        return kProfileInvalidInput;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return kProfileCantOpenFile;
    const QByteArray bytes = input.readAll();
    input.close();
    QDomDocument document;
    // The content is checked before the list or any file changes: it must be XML with a "settings"
    // root element.
    if (!document.setContent(bytes) || document.documentElement().tagName() != QLatin1String("settings"))
        return kProfileInvalidInput;

    CKrProfileImpl* profile = FindProfileImpl(name);
    if (profile && profile == m_active)
        return kProfileIsActive;
    // Another profile's folder would be written over.
    if (IsFolderTaken(name, profile))
        return kProfileInvalidInput;
    // Owns a new profile until the import is done; a return before that drops it and leaves the
    // list as it was.
    std::unique_ptr<CKrProfileImpl> made;
    if (!profile) {
        made = MakeProfile(CKrString(), false);
        profile = made.get();
    } else {
        // A name in other letter case names another folder: the profile
        // moves there first, so the imported file is not overwritten by
        // the files that move.
        profile->SetName(name);
    }
    // The file must be in place before the profile loads, since LoadSequence reads the store from
    // it.
    const QString target = GetProfileFilePath(0, GetProfileFolderName(name), false);
    if (target.isEmpty() || !managerWriteWhole(target, bytes))
        return kProfileCantOpenFile;

    profile->SetName(name);
    // The load that follows uses up this setting, so it must be given each time before it.
    profile->SetKeepLocations(keepLocations);
    LoadSequence(*profile, 0);
    profile->SetNameOnly(name);
    profile->SetDescription(description);
    if (CKrSystemFiles* files = profile->GetSystemFiles())
        files->InitDefaults();
    // The baseline is made after name, description and default files are set, so that it includes
    // them.
    profile->UpdateCopy();
    SaveSequence(*profile, profile->SaveContents());
    if (made)
        AddProfile(std::move(made));
    return kProfileOk;
}

int CKrProfileManagerImpl::DeleteProfile(const CKrString& name)
{
    CKrProfileImpl* profile = FindProfileImpl(name);
    if (!profile)
        return kProfileNotFound;
    // The save makes sure a main file exists, because DeleteFiles counts a missing one as a
    // failure. It is done before the test below, so the active profile is written too, though not
    // deleted.
    if (profile->IsBound() && !profile->GetSettings().Save())
        managerSystemLog("CKrProfileManagerImpl::DeleteProfile",
                  QStringLiteral("Profile \"%1\" could not be written").arg(profile->GetName()));
    if (profile == m_active)
        return kProfileIsActive;
    std::unique_ptr<CKrProfileImpl> taken = takeProfile(profile);
    if (m_fixed)
        m_fixed->RemoveFolderName(GetProfileFolderName(name));
    if (!taken)
        return kProfileNotApplicable; // the fixed profile stays
    if (!taken->DeleteFiles()) {
        managerSystemLog("CKrProfileManagerImpl::DeleteProfile",
                  QStringLiteral("The files of profile \"%1\" could not all be removed").arg(taken->GetName()));
        return kProfileFilesFailed;
    }
    return kProfileOk;
}

int CKrProfileManagerImpl::ResetProfile(const CKrString& name)
{
    CKrProfileImpl* profile = FindProfileImpl(name);
    if (!profile)
        return kProfileNotFound;
    const bool active = profile == m_active;
    NotifyReactors(active ? KrProfileNotification::ActiveProfileResetting : KrProfileNotification::ProfileResetting,
                   name, nullptr);
    if (!profile->ResetFromCopy())
        return kProfileFilesFailed;
    if (active) {
        try {
            profile->GetPreferences().GetOpenSave()->ApplySaveAsFormat();
        } catch (const OdError& e) {
            managerSystemLog("CKrProfileManagerImpl::ResetProfile",
                      QStringLiteral("The save format of profile \"%1\" is not used: %2").arg(name, e.description()));
        }
        NotifyReactors(KrProfileNotification::ActiveProfileReset, name, nullptr);
        // The baseline may hold another name, which the reset took over; this puts back the name
        // asked for.
        profile->SetName(name);
        if (CKrSettings* store = GetCurrentProfileSettings())
            ProfileNeighbours().SaveMatrixToolBarState(*store);
    } else {
        NotifyReactors(KrProfileNotification::ProfileReset, name, nullptr);
    }
    return kProfileOk;
}

int CKrProfileManagerImpl::CopyProfile(const CKrString& newName, const CKrString& sourceName,
                                       const CKrString& description)
{
    CKrProfileImpl* source = FindProfileImpl(sourceName);
    if (!source)
        return kProfileNotFound;
    // The fixed profile is neither copied nor overwritten, and a name must
    // name a folder of its own.
    if (source->IsFixed() || !source->IsBound() || !managerIsNewNameUsable(newName))
        return kProfileInvalidInput;
    CKrProfileImpl* target = FindProfileImpl(newName);
    if (target && target->IsFixed())
        return kProfileInvalidInput;
    // A name whose folder another profile keeps its files in ("a/b" and
    // "a_b", or "A:B" and "a_b") would make two profiles share one folder.
    if (IsFolderTaken(newName, target))
        return kProfileInvalidInput;
    // Writing over the active profile is refused, except onto itself: then source and target are
    // one, and only the description and the letter case of the name change.
    if (target && target == m_active) {
        if (newName.compare(sourceName, Qt::CaseInsensitive) != 0)
            return kProfileIsActive;
        target->SetDescription(description);
        target->SetName(newName);
    } else if (target) {
        target->SetName(newName);
    } else {
        std::unique_ptr<CKrProfileImpl> made = MakeProfile(CKrString(), false);
        made->SetName(newName);
        target = AddProfile(std::move(made));
    }
    if (!target->IsBound())
        return kProfileFilesFailed;

    // CopyFrom reads the source's store and not its members, so the store is brought up to date
    // first, with the live variables if the source is active.
    SaveSequence(*source, source->SaveContents());
    if (target != source && !target->CopyFrom(source))
        return kProfileFilesFailed;
    target->SetDescription(description);
    CKrSettings* store = target->SaveContents();
    // SaveContents writes the user interface for the active profile only, so it is written here
    // for any other target.
    if (target != m_active && store)
        ProfileNeighbours().SaveUserInterface(
            *store, target->GetSystemFiles() ? target->GetSystemFiles()->GetMenuFile() : CKrString());
    SaveSequence(*target, store);
    return kProfileOk;
}

// Copies under the new name, activates the copy if the old profile was active, then deletes the
// old one. Renaming an active "Plan" to "Site" takes all three steps; from "Plan" to "PLAN" source
// and target are the same profile and nothing may be deleted.
int CKrProfileManagerImpl::RenameProfile(const CKrString& newName, const CKrString& oldName,
                                         const CKrString& description)
{
    const CKrProfileImpl* old = FindProfileImpl(oldName);
    const bool wasActive = old && old == m_active;
    const int result = CopyProfile(newName, oldName, description);
    if (result != kProfileOk)
        return result;
    // Needed before the deletion, because DeleteProfile refuses the active profile.
    if (wasActive)
        SetActiveProfileByName(newName);
    if (newName.compare(oldName, Qt::CaseInsensitive) == 0)
        return kProfileOk;
    return DeleteProfile(oldName);
}

// ---------------------------------------------------------------------------

std::unique_ptr<CKrProfileManager> CreateKrProfileManager(KrProfileManagerContext context)
{
    return std::make_unique<CKrProfileManagerImpl>(std::move(context));
}

void PrepareDefaultProfiles(const QString& profilesFolder, CKrProfileManagerImpl* manager)
{
    if (CKrTestUtils::IsATFMPWorker() || profilesFolder.isEmpty())
        return;
    const QDir dir(profilesFolder);
    const QString fixedCopy = dir.filePath(QStringLiteral("profile_fixed_copy.xml"));
    if (!QFileInfo::exists(fixedCopy))
        QFile::copy(dir.filePath(QStringLiteral("profile_fixed.xml")), fixedCopy);
    if (!manager)
        manager = KrProfileManagerInUse();

    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& folder : folders) {
        const QString file = dir.filePath(folder + QLatin1String("/profile.xml"));
        if (!QFileInfo(file).isFile() || !IsUsableProfileName(CKrString(folder)))
            continue;
        {
            // The full path makes both stores use this one file, so saving writes no separate
            // copy; the block ends the profile before the file is read again below.
            std::unique_ptr<CKrProfileImpl> profile =
                manager ? manager->MakeProfile(CKrString(QDir::toNativeSeparators(file)), false)
                        : std::make_unique<CKrProfileImpl>(CKrString(QDir::toNativeSeparators(file)), nullptr);
            // The store stays on the file: the folder may be another version's.
            profile->Load(0);
            profile->SetNameOnly(CKrString(folder));
            if (CKrSystemFiles* files = profile->GetSystemFiles())
                files->InitDefaults();
            profile->SaveContents();
            profile->SaveSettingsFile();
        }
        // The baseline is the saved file byte for byte, so a reset goes back to these same
        // contents.
        const QString copy = dir.filePath(folder + QLatin1String("/profile_copy.xml"));
        QFile source(file);
        if (source.open(QIODevice::ReadOnly))
            managerWriteWhole(copy, source.readAll());
    }
}
