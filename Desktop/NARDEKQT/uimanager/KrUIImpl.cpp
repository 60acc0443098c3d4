/*
 * Manages the customization of the user interface: it reads files into groups and workspaces,
 * keeps both in maps keyed by name, and writes them back. LoadInterface builds the start-up menu,
 * then the main group, its partial groups, the workspaces and last the current workspace.
 * Workspaces borrow the items of groups, so they are deleted before the groups. Items that
 * reactors follow are made and deleted through the manager, which tells the reactors and takes the
 * item out of lists, live menus and toolbars before it is freed. Saving walks the same maps under
 * the customization lock.
 */
#include "KrUIImpl.h"
#include "KrUICommandLocator.h"
#include "KrUIRibbonFactory.h"
#include "KrUIActions.h"
#include <QAction>
#include "KrApplication.h"
#include "KrApplicationPeers.h"
#include "KrUIMenuBuilder.h"
#include "KrActiveDocument.h"
#include "KrDebugSettings.h"
#include "KrEventHelperInfo.h"
#include "KrFileSystem.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrMessageBox.h"
#include "KrOleEmbedding.h"
#include "KrProfileManager.h"
#include "KrProfileOverrides.h"
#include "KrResBufList.h"
#include "KrInterfaces.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrTimer.h"
#include "KrUIFilesLock.h"
#include "KrUILegacyMenuImport.h"
#include "KrUIManagerModule.h"
#include "KrUIMenuBuilder.h"
#include "KrUIModelServices.h"
#include "KrMainFrame.h"
#include "KrUIModel.h"
#include "KrUIInterimSections.h"
#include "KrUIModelServices.h"
#include "KrUILiveSide.h"
#include "KrUIShortcuts.h"
#include "KrToolBars.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QResource>
#include <QToolBar>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcUIManager, "velmc.uimanager")

CKrHostAppServices* uiHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrSystemFiles* uiProfileFiles()
{
    // Null when there are no system services or no current profile, as may be the case early in a
    // run; the callers below test the result before they use it.
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    return profile ? profile->GetSystemFiles() : nullptr;
}

QString uiTranslate(const char* text)
{
    return QCoreApplication::translate("CKrUIImpl", text);
}

// A path as a customization file or the profile writes it, in this
// system's form: "\" separators become "/".
QString uiLocalPath(const QString& path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
}

// The file itself when it exists, else one whose name differs only in
// letter case; empty when neither exists.
QString uiExistingFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).isFile())
        return path;
    // The exact spelling was tried first, so of two files that differ only in letter case the one
    // asked for wins. A folder of the name counts in neither step.
    const QString other = KrFindPathIgnoringCase(path);
    return !other.isEmpty() && QFileInfo(other).isFile() ? other : QString();
}

const char* const kUIStartupWorkspaceName = "StartUP";
const char* const kUIClassicDefault = "Classic Default";
} // namespace

// ---------------------------------------------------------------------------
// Running definitions

void CKrUIContextImpl::Execute(CKrUIItemDefinition* definition)
{
    // Turns a definition into a command: the macro text, an optional answer and a set of parser
    // flags go to PostCommand as one buffer chain. Nothing is posted for a null or obsolete
    // definition, nor for one that needs a document while none is active.
    CKrSystemServices* services = GetKrSystemServices();
    if (!definition || !services || definition->IsObsolete())
        return;
    if (!ACTIVE_DOCUMENT() && definition->RequiresDocument())
        return;
    const CKrString macro = definition->GetCommand();

    // The file name of the embedding object that serves the active drawing
    // goes as an answer of its own: a name may hold line feeds, ";" or
    // blanks, which inside the macro would be further input.
    CKrString embeddedName;
    const bool saveAs = definition->GetId() == QLatin1String("ID_SAVEAS");
    if (saveAs || definition->GetId() == QLatin1String("ID_SAVE"))
        if (CKrOleEmbeddingFinder* finder = GetKrOleEmbeddingFinder())
            if (CKrDocument* document = ACTIVE_DOCUMENT())
                if (CKrOleEmbeddingObject* object = finder->FindObjectForAction(document)) {
                    // "ID_SAVE" answers only while the drawing has no file of
                    // its own (it lives in its container).
                    const OdDbDatabasePtr database = document->GetDatabase();
                    // For a drawing whose database already names a file, ID_SAVE leaves
                    // embeddedName empty and posts the bare macro, while ID_SAVEAS still hands
                    // over the name of the embedding object.
                    if (saveAs || !database || database->getFilename().isEmpty())
                        embeddedName = object->GetFileName();
                }
    if (macro.isEmpty())
        return;

    CKrExpressionParserData data;
    CKrHostAppServices* host = services->GetHostAppServices();
    // Tests the bit of value 2 in MENUECHO: 2, 3, 6 and 7 give 1, while 0, 1, 4 and 5 give 0.
    // Without a host the result is 0 as well.
    const std::uint8_t echo = host && (host->getMENUECHO() & 2) ? 1 : 0;
    data.setFlag(0, echo);
    data.setFlag(1, echo);
    data.setFlag(8, definition->GetId() == QLatin1String("ID_DESELECTALL") ? 1 : 0);
    // A copy for the comparisons only. With one leading apostrophe removed, "'_WEBHELP_ON" and
    // "_webhelp_on" both match below; the macro that is posted keeps its apostrophe.
    QString bare = macro;
    if (bare.startsWith(QLatin1Char('\'')))
        bare.remove(0, 1);
    // Comes after the flags were set from the echo bit and the definition's id, because these two
    // commands override flags 0, 1 and 8 whatever was put there.
    if (bare.compare(QLatin1String("_WEBHELP_ON"), Qt::CaseInsensitive) == 0 ||
        bare.compare(QLatin1String("_WEBHELP_OFF"), Qt::CaseInsensitive) == 0)
        for (std::size_t flag : {0, 1, 2, 5, 8})
            data.setFlag(flag, 1);
    data.setFlag(4, 0);
    OdResBufPtr chain = BuildResBufList(1000, macro, 5000);
    if (!embeddedName.isEmpty()) {
        // Flag 2: answers follow the macro.
        data.setFlag(2, 1);
        // The chain is built anew with the name as an entry of its own after the macro; the smart
        // pointer releases the first chain when it is assigned.
        chain = BuildResBufList(1000, macro, 5005, embeddedName, 5000);
    }
    services->PostCommand(&data, chain);
}

// ---------------------------------------------------------------------------
// The workspaces as the system variables see them

CKrUIWorkspace* CKrUIWorkspacesImpl::GetCurrentWorkspace() const
{
    return m_ui.GetCurrentWorkspace();
}

QList<CKrUIWorkspace*> CKrUIWorkspacesImpl::GetWorkspaces() const
{
    QList<CKrUIWorkspace*> workspaces;
    // GetAllWorkspaces returns a new iterator that the caller has to free, hence the unique_ptr.
    // With false the start-up workspace is left out, so system variables do not see it.
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> it(m_ui.GetAllWorkspaces(false));
    for (; !it->IsDone(); it->Next())
        workspaces << it->Current();
    return workspaces;
}

void CKrUIWorkspacesImpl::ActivateWorkspace(CKrUIWorkspace* workspace)
{
    // The name has to lead back to this very object: a workspace that was made but not added, or
    // one that shares the name of a loaded one, is ignored. The pointer is read for its name, so
    // it must still be alive.
    if (!workspace || m_ui.GetWorkspace(workspace->GetName()) != workspace)
        return;
    m_ui.SetCurrentWorkspace(workspace);
    m_ui.PostUpdate(0);
}

bool CKrUIWorkspacesImpl::IsFullScreen() const
{
    return m_ui.IsCleanScreen();
}

void CKrUIWorkspacesImpl::PostUpdate(bool fullReload)
{
    m_ui.PostUpdate(fullReload ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The manager

CKrUIImpl::CKrUIImpl()
    : m_previousLiveSide(KrUISetLiveSide(KrUIStandardLiveSide())),
      m_workspaceCollection(NewKrUIWorkspaceCollection(&m_workspaces))
{
    // The face set before is remembered, just as the initialiser list keeps the former live side,
    // so that the destructor can put both back.
    m_previousWorkspacesFace = GetKrUIWorkspaces();
    SetKrUIWorkspaces(&m_workspacesFace);
    // Libraries ask the API helper where a command can be started.
    CKrAPIHelper::SetCommandLocator(&KrUILocateCommand);
    // UI call logging stays off unless the debug settings say "enabled".
    if (!CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("logui"))))
        CKrDebugSettings::Set(CKrString(QStringLiteral("logui")), CKrString(QStringLiteral("disabled")));
}

// The order matters. Outside registrations are taken back first, then go the menus and workspaces
// that point at items of the groups, then the groups, then the toolbars that belong to no group.
// The former live side returns only after the last of these items is deleted.
CKrUIImpl::~CKrUIImpl()
{
    if (CKrCIP* usageData = GetKrCIP())
        usageData->UnregisterRecorder(&m_usageRecorder);
    // Only this manager's own face is replaced; if another one was installed since, it stays.
    if (GetKrUIWorkspaces() == &m_workspacesFace)
        SetKrUIWorkspaces(m_previousWorkspacesFace);
    // The menus own copies of the groups' items: they go before the groups.
    for (const QPointer<QMenu>& menu : m_contextMenus)
        delete menu.data();
    m_contextMenus.clear();
    delete m_cursorPopup.data();
    // The workspaces show the groups' items: they go first.
    DeleteWorkspaces();
    DeleteGroups();
    // Moved into a local list because DeleteToolbarItem erases the item from m_orphanToolbars,
    // which would upset a walk over that same vector. The clear that follows gives the moved-from
    // member a defined, empty state.
    const std::vector<CKrUIToolbarItem*> orphans = std::move(m_orphanToolbars);
    m_orphanToolbars.clear();
    for (CKrUIToolbarItem* toolbar : orphans)
        DeleteToolbarItem(toolbar);
    KrUISetLiveSide(m_previousLiveSide);
    // A menu bar that has a parent widget is deleted by that parent; deleting it here as well is
    // only right for one without.
    if (m_classicMenuBar && !m_classicMenuBar->parent())
        delete m_classicMenuBar.data();
}

// ---------------------------------------------------------------------------
// Loading the customization

void CKrUIImpl::LoadInterface()
{
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::LoadInterface")));
    // Stays until the method returns. LoadResourceFile makes a guard of its own, which nests in
    // this one and takes over its answer, so the partial files do not each wait for the other
    // instance or ask the user again.
    CKrUIFilesLock lock;
    // Without the lock the files are still read: every writer replaces a
    // file whole (by renaming its temporary file), so a read sees either
    // the old or the new file.
    if (!lock.IsHeld())
        qCWarning(lcUIManager) << "The customization files are read without the lock of the other instance";
    if (CKrCIP* usageData = GetKrCIP())
        usageData->RegisterRecorder(&m_usageRecorder);
    // Set ahead of the early returns below, so an interface without a main file, which shows no
    // more than the start-up menu, counts as loaded too.
    m_loaded = true;
    // Needs no profile and no main file, so it comes before the checks that may end the load.
    LoadStartupMenu();

    CKrSystemFiles* files = uiProfileFiles();
    const QString mainFile = files ? uiLocalPath(files->GetMenuFile()) : QString();
    if (mainFile.isEmpty())
        return;

    // The overlay folder is the machine's, never the current folder; without
    // one no overlay is read.
    const CKrResources& resources = KrResourcesOrDefault();
    const QString overlayFolder =
        GetMachineProfileFolder(resources.appProgramName(), resources.appManufacturer());
    // For "application_overrides" this gives the path of application_overrides.xml in the overlay
    // folder, with native separators, or an empty string when no such file is there.
    const auto overlay = [&overlayFolder](const char* name) {
        if (overlayFolder.isEmpty())
            return CKrString();
        const QString path = QDir(overlayFolder).filePath(QLatin1String(name) + QLatin1String(".xml"));
        return QFileInfo(path).isFile() ? CKrString(QDir::toNativeSeparators(path)) : CKrString();
    };

    CKrUIGroup* main = CreateGroup(CKrString(), CKrString(mainFile));
    // Asked before LoadFile, since a load may put a file that it cannot read aside; asked
    // afterwards, the answer could be no for a file that was there.
    const bool mainExists = !KrFindPathIgnoringCase(mainFile).isEmpty();
    if (!main->LoadFile(CKrString(mainFile), overlay("application_overrides")) && mainExists &&
        !KrUIGroupReadItsFile(main)) {
        // Its bytes are the user's (kept aside or in place): no save writes
        // an empty group in their place. A main file that is not there at
        // all is written by the next save. A machine's overlay file that did
        // not load (reported) leaves the user's file read, and saved.
        m_unsavedGroups.insert(main);
        qCWarning(lcUIManager).noquote() << "The main customization file" << mainFile
                                         << "did not load; it is not written back";
    }
    // Has to precede AddGroup, which fills m_mainGroup by this flag. The partial files loaded
    // later are recorded in that group, and AddWorkspace borrows its application menu.
    main->SetMainGroup(true);
    if (!AddGroup(main)) {
        delete main;
        return;
    }
    if (IsRibbonInUse())
        main->FillDefaultHelpMenu();
    LoadDefaultRibbon(main);
    // A list of its own, because each partial group that loads makes AddGroup call AddPartialFile
    // on the main group while this loop runs. The result of LoadResourceFile is not looked at: one
    // partial file that fails does not keep the next ones from loading.
    const OdArray<CKrString> partials = main->GetPartialFiles();
    for (const CKrString& partial : partials)
        LoadResourceFile(partial);

    // After the groups, because AddWorkspace gives a workspace without an application menu the one
    // of the main group. The choice of the current workspace then needs the filled map, and the
    // classic state of the ribbon bar needs that choice.
    LoadWorkspaces();
    ChooseCurrentWorkspace();
    UpdateClassicWorkspace();
}

// Tells the live ribbon bar, if there is one, whether the classic workspace is on. That is so when
// WSCURRENT equals the translated "Classic" in any letter case, or when the current workspace has
// no ribbon tabs. "CLASSIC" thus counts by its name, whereas "Classic Default" counts only if it
// has no tabs.
void CKrUIImpl::UpdateClassicWorkspace()
{
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    CKrRibbonBar* bar = ribbonUI && m_ribbonBar ? ribbonUI->AsRibbonBar(m_ribbonBar) : nullptr;
    if (!bar)
        return;
    CKrHostAppServices* host = uiHost();
    const QString current = host ? QString(host->getWSCURRENT()) : QString();
    const bool classic = current.compare(uiTranslate("Classic"), Qt::CaseInsensitive) == 0 ||
                         !KrUIWorkspaceHasRibbonTabs(m_currentWorkspace);
    bar->setClassicWSpace(classic);
}

// Loads the menu shown while no document is open: that of the interface language, else the English
// one. Its group and workspace live in members of their own, outside m_groups and m_workspaces, so
// SaveXMLFile does not write them and a lookup by name does not find them.
void CKrUIImpl::LoadStartupMenu()
{
    const QString programFolder = CKrUtils::applicationDirPath();
    const auto menuOf = [&programFolder](const QString& folder) {
        // From a program folder "/opt/app/bin" and the folder "german", cleanPath resolves the
        // ".." and gives "/opt/app/Default Files/StartupMenu/german/menu.xml".
        return QDir::cleanPath(programFolder + QLatin1String("/../Default Files/StartupMenu/") + folder +
                               QLatin1String("/menu.xml"));
    };
    CKrHostAppServices* host = uiHost();
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    int language = host ? host->GetUILanguageId() : 0;
    if (language == 0)
        language = languages.GetSystemLangId();
    const CKrLanguageInfo* info = languages.GetInfoByLangId(language);
    // A language that is not known, has no folder name or has no menu file leaves the path empty,
    // which leads to the English menu next.
    QString path = info && !info->GetFolderName().isEmpty() ? uiExistingFile(menuOf(info->GetFolderName()))
                                                            : QString();
    if (path.isEmpty())
        path = uiExistingFile(menuOf(QStringLiteral("english")));
    if (path.isEmpty()) {
        qCWarning(lcUIManager) << "No start-up menu was found";
        return;
    }
    // A load without ClearInterface replaces the start-up menu.
    delete std::exchange(m_startupWorkspace, nullptr);
    // Second, because the start-up workspace deleted just above points at items of this group.
    // exchange clears the member before the delete runs, so the dying group cannot be reached
    // through it.
    delete std::exchange(m_startupGroup, nullptr);
    CKrUIGroup* group = CreateGroup(CKrString(), CKrString());
    // The former start-up menu is gone by now, so a load that fails here leaves both members null
    // and the program without a start-up menu.
    if (!group->LoadXMLFile(CKrString(path), false)) {
        delete group;
        return;
    }
    // The start-up menu is the program's: its name and file are nobody's.
    group->SetName(CKrString());
    m_startupGroup = group;
    m_startupWorkspace = CreateWorkspace(CKrString(QLatin1String(kUIStartupWorkspaceName)), CKrString());
    // Fills the workspace with pointers to the items of the group; the group keeps them, which is
    // why it has to outlive the workspace.
    AddGroupItemsToWorkspace(m_startupGroup, m_startupWorkspace);
}

// Reads the XML files of the profile's workspace folders into the map. AddWorkspace refuses a name
// that is taken, so of two files with the same workspace name the first one read stays: an earlier
// folder wins over a later one, and within a folder the sort order decides.
void CKrUIImpl::LoadWorkspaces()
{
    CKrSystemFiles* files = uiProfileFiles();
    if (!files)
        return;
    const CKrResources& resources = KrResourcesOrDefault();
    const QString overlayFolder =
        GetMachineProfileFolder(resources.appProgramName(), resources.appManufacturer());
    CKrString overlay;
    if (!overlayFolder.isEmpty()) {
        const QString path = QDir(overlayFolder).filePath(QStringLiteral("workspace_overrides.xml"));
        if (QFileInfo(path).isFile())
            overlay = CKrString(QDir::toNativeSeparators(path));
    }
    for (const CKrString& folderPath : files->GetWorkspacePaths()) {
        const QDir folder(uiLocalPath(folderPath));
        // The empty path needs a test of its own: QDir takes it for the current folder, which
        // exists, and workspaces would be read from wherever the program was started.
        if (folderPath.isEmpty() || !folder.exists())
            continue;
        // "*.xml" matches in any letter case (name filters ignore case
        // unless told otherwise), listed in name order ignoring case.
        const QStringList listed =
            folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : listed) {
            if (name.compare(QLatin1String("Mechanical.xml"), Qt::CaseInsensitive) == 0 &&
                !resources.featureMechanical())
                continue;
            const CKrString path(QDir::toNativeSeparators(folder.filePath(name)));
            // Made without a name, which the load is to supply; the path is what a later save
            // writes to.
            CKrUIWorkspace* workspace = CreateWorkspace(CKrString(), path);
            if (!KrUILoadWorkspace(workspace, overlay)) {
                // A file that did not load is left as it is: it is neither
                // shown nor written back.
                qCWarning(lcUIManager).noquote() << "The workspace file" << path << "did not load; it is skipped";
                delete workspace;
                continue;
            }
            // Has to happen before AddWorkspace, which uses the name as the map key. If two files
            // bring no name, both become the translated "Classic Default" and the second is
            // refused.
            if (workspace->GetName().isEmpty())
                workspace->SetName(CKrString(uiTranslate(kUIClassicDefault)));
            // A workspace that is refused never came under the manager's ownership, so it is freed
            // here; its file stays on the disk.
            if (!AddWorkspace(workspace))
                delete workspace;
        }
    }
}

// Picks the current workspace in three steps: the one the profile names (the translated "Classic
// Default" if it names none), else the first one loaded, else a new empty one. An outdated name in
// the profile therefore does not leave the program without a workspace as long as one is loaded.
void CKrUIImpl::ChooseCurrentWorkspace()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    CKrString name = profile ? profile->GetWorkspaceName() : CKrString();
    if (name.isEmpty())
        name = CKrString(uiTranslate(kUIClassicDefault));
    if (CKrUIWorkspace* named = GetWorkspace(name)) {
        SetCurrentWorkspace(named);
        return;
    }
    if (!m_workspaces.empty()) {
        // begin() is the first in the key order of the map, not the first file that was read.
        SetCurrentWorkspace(m_workspaces.begin()->second);
        return;
    }
    // Made without a file name, so the interface has a current workspace even when not one file
    // was found.
    CKrUIWorkspace* classic = CreateWorkspace(CKrString(QLatin1String(kUIClassicDefault)), CKrString());
    if (AddWorkspace(classic))
        SetCurrentWorkspace(classic);
    else
        delete classic;
}

// Finds the file behind a partial file entry, trying the path as written, then the search of the
// system services, then the folder of the main file. An empty result means that none of them has
// it.
QString CKrUIImpl::ResolvePartialPath(const CKrString& pathIn) const
{
    const QString path = uiLocalPath(pathIn);
    if (path.isEmpty())
        return QString();
    // A relative path is tested against the current folder of the process here, before the other
    // places get their turn.
    if (QString found = uiExistingFile(path); !found.isEmpty())
        return found;
    // A drive-letter path is no absolute path here: its file name is
    // searched for.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    // "C:\menus\extra.cuix" arrives as "C:/menus/extra.cuix" and matches, so FindFile is asked for
    // "extra.cuix" alone. With a main file "/home/u/main.xml" the last step then tries
    // "/home/u/extra.cuix".
    const bool foreign = drive.match(path).hasMatch();
    if (CKrSystemServices* services = GetKrSystemServices()) {
        const QString searched = uiLocalPath(
            services->FindFile(CKrString(foreign ? QFileInfo(path).fileName() : path)));
        if (QString found = uiExistingFile(searched); !found.isEmpty())
            return found;
    }
    CKrSystemFiles* files = uiProfileFiles();
    const QString mainFile = files ? uiLocalPath(files->GetMenuFile()) : QString();
    // An absolute path was already tried as it stands and means nothing relative to the main file.
    // A drive-letter path gets past this test where the system does not take it for absolute, and
    // goes on by its file name.
    if (mainFile.isEmpty() || QDir::isAbsolutePath(path))
        return QString();
    return uiExistingFile(
        QDir::cleanPath(QFileInfo(mainFile).absolutePath() + QLatin1Char('/') +
                        (foreign ? QFileInfo(path).fileName() : path)));
}

// Loads one partial file into a new group and adds it to the loaded ones. On success the manager
// owns the group and "out" only borrows it. On failure the result is false, "out" is null,
// m_loadProblem holds the reason, and a group that was already made has been deleted.
bool CKrUIImpl::LoadResourceFile(const CKrString& path, CKrUIGroup** out)
{
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::LoadResourceFile")));
    CKrUIFilesLock lock;
    if (out)
        *out = nullptr;
    // Cleared at the start, so that after a success no reason of an earlier failure is left to be
    // reported.
    m_loadProblem = CKrString();
    const QString resolved = ResolvePartialPath(path);
    if (resolved.isEmpty()) {
        LogUICalls(QStringLiteral("CKrUIImpl::LoadResourceFile no file %1").arg(path));
        m_loadProblem = CKrString(uiTranslate("no such file"));
        return false;
    }
    // The group is made with the path as the caller wrote it; only the load below goes by the
    // resolved one.
    CKrUIGroup* group = CreateGroup(CKrString(), path);
    bool loaded = false;
    // What the readers say of a file they refuse, when nobody is asked (a
    // script, FILEDIA 0), is the reason of the refusal: the caller reports
    // it (KrUnattended.h).
    const CKrEventHelperInfo::AlertCollector said;
    {
        // The group's keys wait until it is accepted: a group that is
        // refused (the main file again, a name taken) takes no key from
        // the groups that stay.
        const CKrUILiveKeysHold held;
        loaded = group->LoadFile(CKrString(QDir::toNativeSeparators(resolved)));
    }
    // Tested before the result of the load, so the main file offered a second time gets this
    // message even if reading it failed. An equal name or an equal id is enough to refuse the
    // group.
    if (m_mainGroup && (group->GetName().compare(m_mainGroup->GetName()) == 0 ||
                        group->GetId().compare(m_mainGroup->GetId()) == 0)) {
        CKrSystemServices* services = GetKrSystemServices();
        const QString text = uiTranslate("Partial customization file cannot be the same as the main customization file");
        m_loadProblem = CKrString(text);
        CKrMessageBox::information(services ? services->GetMainWidget() : nullptr,
                                   uiTranslate("Loading customization file"), text);
        delete group;
        return false;
    }
    if (!loaded) {
        // The group's own reason first (a file it refuses for what it
        // holds), else what the readers said, else the general reason.
        const CKrString refused = KrUIGroupLoadProblem(group);
        if (!refused.isEmpty())
            m_loadProblem = refused;
        else
            m_loadProblem = CKrString(said.Texts().isEmpty() ? uiTranslate("it holds no customization that can be read")
                                                             : said.Texts().join(QLatin1Char('\n')));
        delete group;
        return false;
    }
    if (!AddGroup(group)) {
        // AddGroup compares names without regard to letter case, and so does this lookup. Loading
        // a group "TOOLS" while "Tools" is there reports "Tools", the name under which the user
        // knows the loaded group.
        const CKrUIGroup* holder = GetGroup(group->GetName());
        m_loadProblem = CKrString(uiTranslate("a customization group named \"%1\" is loaded already")
                                      .arg(QString(holder ? holder->GetName() : group->GetName())));
        delete group;
        return false;
    }
    // The counterpart of the hold above: only a group that has passed all refusals gets its keys
    // bound, and since the hold has ended with its block they take effect now.
    KrUIBindGroupKeys(group);
    if (out)
        *out = group;
    // A packed customization file brings its workspace root along.
    if (QFileInfo(resolved).suffix().compare(QLatin1String("cuix"), Qt::CaseInsensitive) == 0 &&
        !(KrUIDebugMode() & kKrDebugModePlainUI))
        ExtractCuix(CKrString(resolved));
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrAPIUIHook* hook = helper->GetUIHook())
            hook->OnCustomizationFileLoaded(CKrString(resolved));
    return true;
}

// Adds the ribbon definitions compiled into the program (":/" is a Qt resource path) to the group;
// if the resource cannot be read, the group stays as it was. LoadInterface calls it after the
// group's own file was read, because the built-in application menu is meant only for a group that
// brought none.
void CKrUIImpl::LoadDefaultRibbon(CKrUIGroup* group)
{
    if (!group)
        return;
    CKrXmlDocument document;
    if (!KrReadXmlFile(CKrString(QStringLiteral(":/ribbon/defaultribbon/default.xml")), document) ||
        !document.root)
        return;
    const CKrXmlElement* definitions = document.root->firstDescendant(QStringLiteral("definitions"));
    if (definitions)
        KrUIReadGroupDefinitions(group, *definitions);
    // The built-in application menu ("RSM"), unless the group has one.
    if (const CKrXmlElement* menu = document.root->firstDescendant(QStringLiteral("systemmenu")))
        KrUIReadDefaultSystemMenu(group, *menu);
}

// ---------------------------------------------------------------------------
// Saving the customization

CKrString CKrUIImpl::GroupTargetFile(const CKrUIGroup* group)
{
    if (!group)
        return CKrString();
    // The path the group was read from comes first; the file name stands in for a group that has
    // no source path.
    const QString source = group->GetSourcePath().isEmpty() ? group->GetFileName() : group->GetSourcePath();
    // A group of a CUI or legacy file is written as the XML file beside it,
    // never over its source.
    const QFileInfo info(source);
    if (source.isEmpty() || info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return CKrString(source);
    // "/u/menus/extra.cuix" becomes "/u/menus/extra.xml", whereas "extra.XML" was returned
    // unchanged above because the suffix test ignores letter case.
    return CKrString(QDir::toNativeSeparators(QDir(info.path()).filePath(info.baseName() + QLatin1String(".xml"))));
}

bool CKrUIImpl::SaveInterface()
{
    // The guard in SaveXMLFile nests in this one. If the lock is not held, that inner guard has
    // the same answer, so the refusal is logged and reported there.
    CKrUIFilesLock lock;
    return SaveXMLFile();
}

// Writes the loaded groups and then the workspaces, each to its own file. One that fails is logged
// and turns the result to false, but the rest are still written, so false can mean a partly saved
// customization. Without the lock nothing is written at all.
bool CKrUIImpl::SaveXMLFile()
{
    LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile started "));
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::SaveXMLFile")));
    CKrUIFilesLock lock;
    if (!lock.IsHeld()) {
        qCWarning(lcUIManager) << "The customization was not saved: another instance holds its lock";
        LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile skipped: the customization lock is held elsewhere "));
        return false;
    }
    bool saved = true;
    if (m_groups.empty())
        LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile m_Groups map is empty "));
    LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Group logging started"));
    for (const auto& entry : m_groups) {
        CKrUIGroup* group = entry.second;
        if (group->IsRuntime()) {
            LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile pGroup is runtime group "));
            continue;
        }
        // Passed over without touching the result, like the runtime groups above: not writing such
        // a group is intended and no failed save. Its file keeps the content the program could not
        // read.
        if (IsUnsaved(group)) {
            LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Group %1 did not load and is not written")
                           .arg(entry.first));
            continue;
        }
        if (IsUILoggingOn()) {
            LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Group %1 started").arg(entry.first));
            LogUIGroupData(group);
        }
        const CKrString target = GroupTargetFile(group);
        // A group with neither source path nor file name has an empty target and counts as a
        // failure, unlike a workspace without a file, which is simply skipped further down.
        if (target.isEmpty() || !group->SaveXMLFile(target)) {
            qCWarning(lcUIManager).noquote() << "The customization group" << entry.first << "was not saved to"
                                             << target;
            saved = false;
        }
    }
    LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Group logging ended"));
    if (m_workspaces.empty())
        LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile m_Workspaces map is empty "));
    LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Workspace logging started"));
    for (const auto& entry : m_workspaces) {
        // The messages alone would be dropped by LogUICalls anyway; the test here spares the walk
        // through the data of the workspace when nothing is logged.
        if (IsUILoggingOn()) {
            LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Workspace %1 started").arg(entry.first));
            LogWorkspaceData(entry.second);
        }
        // A workspace made without file (the fallback "Classic Default") has
        // nothing to write.
        if (entry.second->GetFileName().isEmpty())
            continue;
        if (!KrUISaveWorkspace(entry.second)) {
            qCWarning(lcUIManager).noquote() << "The workspace" << entry.first << "was not saved to"
                                             << entry.second->GetFileName();
            saved = false;
        }
    }
    LogUICalls(QStringLiteral("CKrUIImpl::SaveXMLFile Workspace logging ended"));
    LogUICalls(saved ? QStringLiteral("CKrUIImpl::SaveXMLFile saved succesfully ")
                     : QStringLiteral("CKrUIImpl::SaveXMLFile failed to save some files "));
    return saved;
}

// ---------------------------------------------------------------------------
// Tracing

bool CKrUIImpl::IsUILoggingOn()
{
    return CKrDebugSettings::Get(CKrString(QStringLiteral("logui"))) == QLatin1String("enabled");
}

// The text is put together by the caller before the setting is tested here, which is why the
// longer walks over groups and workspaces are put behind IsUILoggingOn.
void CKrUIImpl::LogUICalls(const QString& message)
{
    if (!IsUILoggingOn())
        return;
    // File, line and function in the record are those of this method, whoever called it. The
    // caller is known only from the text, so messages should go on starting with the name of the
    // method that sends them.
    GetNewLogger().record(CKrLogRecord{CKrString(message), CKrString(QStringLiteral("KrUIImpl.cpp")), __LINE__,
                                       CKrString(QStringLiteral("uilogs")), CKrString(QStringLiteral("LogUICalls")),
                                       krCurrentThreadId(), 0, 0, CKrString(QStringLiteral("uilogs.log"))});
}

namespace {
// A tab's name in the traces (its text when it has no name).
QString uiTraceTabName(CKrUIRibbonTab* tab)
{
    return !tab->GetName().isEmpty() ? QString(tab->GetName()) : QString(tab->GetText());
}

// The items of a row that hold items of their own, row panels' rows too.
void uiCheckRowData(CKrUIRibbonRow* row)
{
    // Goes down into row panels by calling itself for each of their rows, while the entries of a
    // split button are only counted. A null row or a row without items gives just the opening and
    // closing message.
    CKrUIImpl::LogUICalls(QStringLiteral("CKrUIImpl::CheckRowData started "));
    CKrUIRibbonRowItemCollection* items = row ? row->GetItems() : nullptr;
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        CKrUIRibbonRowItem* item = items->GetAt(i);
        // The type value is what makes the static_cast in each branch valid, so an item has to
        // report the type that matches its class.
        if (item->GetType() == CKrUIRibbonItem::kSplitButton) {
            CKrUIRibbonRowItemCollection* entries = static_cast<CKrUIRibbonSplitButton*>(item)->GetItems();
            CKrUIImpl::LogUICalls(QStringLiteral("CKrUIImpl::CheckRowData splitButton child count is %1")
                                      .arg(entries ? entries->GetCount() : 0));
        } else if (item->GetType() == CKrUIRibbonItem::kRowPanel) {
            CKrUIRibbonRowCollection* rows = static_cast<CKrUIRibbonRowPanel*>(item)->GetRows();
            CKrUIImpl::LogUICalls(QStringLiteral("CKrUIImpl::CheckRowData row panel child count is %1")
                                      .arg(rows ? rows->GetCount() : 0));
            for (unsigned r = 0; rows && r < rows->GetCount(); ++r)
                uiCheckRowData(rows->GetAt(r));
        }
    }
    CKrUIImpl::LogUICalls(QStringLiteral("CKrUIImpl::CheckRowData logged succesfully "));
}
} // namespace

// Traces the size of each part of a group. The group must not be null, and its menu and toolbar
// lists are used directly; the ribbon lists may be null and then count as 0.
void CKrUIImpl::LogUIGroupData(CKrUIGroup* group)
{
    LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData started "));
    CKrUIMenuItemCollection* menus = group->GetMenus();
    LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData group menu count is %1").arg(menus->GetCount()));
    for (unsigned i = 0; i < menus->GetCount(); ++i) {
        CKrUIMenuItem* menu = menus->GetAt(i);
        LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData %1 count is %2")
                       .arg(menu->GetName())
                       .arg(menu->GetItems()->GetCount()));
        CheckMenuChildren(menu);
    }
    CKrUIToolbarItemCollection* toolbars = group->GetToolbars();
    LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData group toolbar count is %1").arg(toolbars->GetCount()));
    for (unsigned i = 0; i < toolbars->GetCount(); ++i)
        LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData %1 child count is %2")
                       .arg(toolbars->GetAt(i)->GetName())
                       .arg(toolbars->GetAt(i)->GetItems()->GetCount()));
    CKrUIRibbonTabCollection* tabs = group->GetRibbonTabs();
    const unsigned tabCount = tabs ? tabs->GetCount() : 0;
    LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData group tab count is %1").arg(tabCount));
    for (unsigned i = 0; i < tabCount; ++i)
        LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData %1 child count is %2")
                       .arg(uiTraceTabName(tabs->GetAt(i)))
                       .arg(tabs->GetAt(i)->GetPanels() ? tabs->GetAt(i)->GetPanels()->GetCount() : 0));
    CKrUIRibbonPanelCollection* panels = group->GetRibbonPanels();
    const unsigned panelCount = panels ? panels->GetCount() : 0;
    LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData group panel count is %1").arg(panelCount));
    for (unsigned i = 0; i < panelCount; ++i) {
        CKrUIRibbonRowCollection* rows = panels->GetAt(i)->GetRows();
        for (unsigned r = 0; rows && r < rows->GetCount(); ++r) {
            CKrUIRibbonRow* row = rows->GetAt(r);
            LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData row child count is %1")
                           .arg(row->GetItems() ? row->GetItems()->GetCount() : 0));
            uiCheckRowData(row);
        }
    }
    LogUICalls(QStringLiteral("CKrUIImpl::LogUIGroupData logged succesfully "));
}

// Walks the menu tree depth first and ends at entries whose list is empty. GetItems is used
// without a test, so a leaf needs an empty list rather than none.
void CKrUIImpl::CheckMenuChildren(CKrUIMenuItem* menu)
{
    LogUICalls(QStringLiteral("CKrUIImpl::CheckMenuChildren started "));
    CKrUIMenuItemCollection* children = menu->GetItems();
    LogUICalls(QStringLiteral("CKrUIImpl::CheckMenuChildren %1 child count is %2")
                   .arg(menu->GetName())
                   .arg(children->GetCount()));
    for (unsigned i = 0; i < children->GetCount(); ++i)
        CheckMenuChildren(children->GetAt(i));
    LogUICalls(QStringLiteral("CKrUIImpl::CheckMenuChildren checked succesfully "));
}

void CKrUIImpl::LogWorkspaceData(CKrUIWorkspace* workspace)
{
    LogUICalls(QStringLiteral("CKrUIImpl::LogWorkspaceData started "));
    LogUICalls(QStringLiteral("CKrUIImpl::LogWorkspaceData workspace menu count is %1")
                   .arg(workspace->GetMenus()->GetCount()));
    LogUICalls(QStringLiteral("CKrUIImpl::LogWorkspaceData workspace toolbar count is %1")
                   .arg(workspace->GetToolbars()->GetCount()));
    // A workspace may have no tab list; it is then traced with a count of 0 and the loop is not
    // entered.
    CKrUIRibbonTabCollection* tabs = workspace->GetRibbonTabs();
    const unsigned tabCount = tabs ? tabs->GetCount() : 0;
    LogUICalls(QStringLiteral("CKrUIImpl::LogWorkspaceData workspace tab count is %1").arg(tabCount));
    for (unsigned i = 0; i < tabCount; ++i)
        LogUICalls(QStringLiteral("CKrUIImpl::LogWorkspaceData %1 child count is %2")
                       .arg(uiTraceTabName(tabs->GetAt(i)))
                       .arg(tabs->GetAt(i)->GetPanels() ? tabs->GetAt(i)->GetPanels()->GetCount() : 0));
    LogUICalls(QStringLiteral("CKrUIImpl::LogWorkspaceData logged succesfully "));
}

// The ribbon needs the feature in the program's resources and bit 30 (0x40000000) of DEBUGMODE
// clear. Without a host there is no debug mode to read, and the feature alone decides.
bool CKrUIImpl::IsRibbonInUse()
{
    CKrHostAppServices* host = uiHost();
    const bool plain = host && (host->getDEBUGMODE() & 0x40000000);
    return KrResourcesOrDefault().featureRibbonUI() && !plain;
}

// Fills a menu bar, the ribbon's application menu or another widget with the menus of the present
// state. It can be called again at every change of state: menus built earlier are found by their
// definition and put back, so a repeated call does not pile up copies.
void CKrUIImpl::CreateMenu(QWidget* menuWidget)
{
    if (!menuWidget)
        return;
    // In ribbon mode without a visible menu bar the menus of the partial
    // groups go to the ribbon's application menu (while documents are or
    // may be open).
    QMenu* applicationMenu = nullptr;
    if (CKrHostAppServices* host = uiHost(); host && IsRibbonInUse() && host->getRIBBONSTATE() != 0 &&
                                             host->getMENUBAR() == 0) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
        CKrRibbonBar* ribbon = GetRibbonBarFace();
        // The services pointer needs no test of its own here, because the frame can only be
        // non-null if the services were there to give it.
        if (frame && frame->GetWidget() && ribbon &&
            (m_documentState != 0 || services->GetDocumentManager().GetDocumentCount() > 0))
            applicationMenu = ribbon->GetApplicationMenu();
    }
    // The start-up menu's in the no-document state, else the current
    // workspace's.
    CKrUIMenuItemCollection* menus = GetMenus();
    if (!menus)
        return;
    CKrTabletUtils* tablet = CKrTabletUtils::Get();
    const bool tabletDevice = tablet && tablet->DeviceAvailable();
    CKrApplication* application = GetKrApplication();
    const bool simplified = application && application->IsEmbedding() && KrIsSimplifiedUI();
    QMenuBar* menuBar = qobject_cast<QMenuBar*>(menuWidget);
    // The bar shows this state's menus only (the menus built stay its
    // children, for the next switch).
    if (menuBar)
        menuBar->clear();
    // findChildren looks through the whole tree below the widget, so submenus turn up as well. The
    // match further down therefore asks for the same item and for kind 0, the kind this method
    // creates.
    QList<CKrMenuImpl*> built = menuWidget->findChildren<CKrMenuImpl*>();
    // The application menu may hold menus built under another widget (the
    // menu bar, then the ribbon bar): those are used again too, so that no
    // menu shows twice there.
    if (applicationMenu)
        for (QAction* action : applicationMenu->actions())
            if (auto* shown = qobject_cast<CKrMenuImpl*>(action->menu()); shown && !built.contains(shown))
                built.append(shown);
    for (unsigned i = 0; i < menus->GetCount(); ++i) {
        CKrUIMenuItem* item = menus->GetAt(i);
        if (!item || item->IsObsolete())
            continue;
        // From here on, menus are left out by circumstance: those of the main group in the
        // application menu, the file menu in the simplified embedded interface, and the tablet
        // menu without a tablet device. Ids are compared without regard to letter case.
        const CKrString& id = item->GetUID();
        if (applicationMenu && item->GetGroup() &&
            item->GetGroup()->GetId().compare(QLatin1String("Id_MainGroup"), Qt::CaseInsensitive) == 0)
            continue;
        if (simplified && id.compare(QLatin1String("ID_MnFile"), Qt::CaseInsensitive) == 0)
            continue;
        if (!tabletDevice && id.compare(QLatin1String("ID_MnTablet"), Qt::CaseInsensitive) == 0)
            continue;
        // A menu built before for this definition is used again.
        CKrMenuImpl* menu = nullptr;
        // The loop does not stop at a hit, so with several matches the last one is used.
        for (CKrMenuImpl* candidate : built)
            if (candidate->GetItem() == item && candidate->GetKind() == 0)
                menu = candidate;
        if (!menu)
            menu = new CKrMenuImpl(item, menuWidget, 0);
        // Evaluated for a reused menu too, so that its title and enabled state follow the label as
        // it reads now rather than when the menu was built.
        const CKrMenuLabel label = KrEvaluateMenuLabel(item->GetName());
        menu->setTitle(label.text);
        menu->setEnabled(!label.disabled);
        // The application menu takes precedence over the widget passed in, though new menus are
        // still children of that widget. A widget that is no menu bar just gets the action that
        // opens the menu.
        if (applicationMenu)
            applicationMenu->addMenu(menu);
        else if (menuBar)
            menuBar->addMenu(menu);
        else
            menuWidget->addAction(menu->menuAction());
    }
}

// Brings the manager back to the unloaded state so that LoadInterface can run again. Workspaces go
// before the groups whose items they show. Hooks, reactors, registered toolbars and window layouts
// are left in place.
void CKrUIImpl::ClearInterface()
{
    LogUICalls(QStringLiteral("CKrUIImpl::ClearInterface started "));
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::ClearInterface")));
    DeleteWorkspaces();
    DeleteGroups();
    // The same detour through a local list as in the destructor, as DeleteToolbarItem changes the
    // member.
    const std::vector<CKrUIToolbarItem*> orphans = std::move(m_orphanToolbars);
    m_orphanToolbars.clear();
    for (CKrUIToolbarItem* toolbar : orphans)
        DeleteToolbarItem(toolbar);
    // The loop runs over the values of the map, the paths that were really registered. Qt wants
    // that same path to unregister a resource, and it can differ from the name used as key.
    for (const QString& path : m_resourceFiles)
        QResource::unregisterResource(path);
    m_resourceFiles.clear();
    LogUICalls(QStringLiteral("CKrUIImpl::ClearInterface FreeDynamicResources() "));
    m_loaded = false;
    LogUICalls(QStringLiteral("CKrUIImpl::ClearInterface cleared successfully "));
}

// ---------------------------------------------------------------------------
// Input poll and icon resources

CKrUIImplEventHandlerLinux::CKrUIImplEventHandlerLinux() { Watch(); }

// The filter is taken out only if it was installed, and only while the application object still
// exists; at the end of the program that object may be gone first.
CKrUIImplEventHandlerLinux::~CKrUIImplEventHandlerLinux()
{
    if (m_watching)
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
}

// Can be called at will: it installs the filter once. PeekInput and Reset call it again because
// the handler may be made before the application object, when there is nothing to install it on
// yet; a later call then makes up for it.
void CKrUIImplEventHandlerLinux::Watch()
{
    if (m_watching)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_watching = true;
    }
}

// Installed on the application object, the filter sees events on their way to the objects of the
// main thread. It only raises flags and passes the event on, as the base class returns false. One
// click may come by several times, which does no harm since a flag stays up until Reset.
bool CKrUIImplEventHandlerLinux::eventFilter(QObject* watched, QEvent* event)
{
    // Only what the user did: a key or click the program posts itself is
    // no input waiting.
    if (event->spontaneous()) {
        switch (event->type()) {
        case QEvent::KeyPress: m_keys = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: m_buttons = true; break;
        case QEvent::Wheel: m_wheel = true; break;
        case QEvent::MouseMove: m_move = true; break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Looks without clearing, so the same input is reported again until Reset. A kind counts only if
// it was asked for: a turned wheel does not answer a question about keys alone.
bool CKrUIImplEventHandlerLinux::PeekInput(bool mouseMove, bool wheel, bool buttons, bool keys)
{
    Watch();
    return (mouseMove && m_move) || (wheel && m_wheel) || (buttons && m_buttons) || (keys && m_keys);
}

void CKrUIImplEventHandlerLinux::Reset()
{
    Watch();
    m_move = m_wheel = m_buttons = m_keys = false;
}

// Starts a new round of polling: IsInputPending then reports only what came after this call,
// judged by the stored cursor position and the flags lowered here.
void CKrUIImpl::ResetInputCheck()
{
    m_lastCursorPos = QCursor::pos();
    if (m_eventHandler)
        m_eventHandler->Reset();
}

// Movement is judged by comparing the cursor with the position stored in ResetInputCheck, which is
// why PeekInput is asked with false for it. A cursor that went from (100, 100) to (140, 100) and
// back again therefore counts as not moved.
bool CKrUIImpl::IsInputPending(bool mouseMove, bool wheel, bool buttons, bool keys)
{
    if (mouseMove && QCursor::pos() != m_lastCursorPos)
        return true;
    return m_eventHandler && m_eventHandler->PeekInput(false, wheel, buttons, keys);
}

// Registers a Qt resource file once per name. The result is false for an empty name, a name
// registered before, a file that cannot be found and a file that Qt refuses.
bool CKrUIImpl::RegisterResourceFile(const CKrString& name)
{
    if (name.isEmpty() || m_resourceFiles.contains(name))
        return false;
    QString path = uiLocalPath(name);
    if (!QFile::exists(path)) {
        CKrSystemFiles* files = uiProfileFiles();
        // A name that does not exist as given is looked up in the profile's folder for custom
        // icons; without a profile or folder the search ends here.
        const QString folder = files ? uiLocalPath(files->GetCustomIconPath()) : QString();
        if (folder.isEmpty() || !QFileInfo(QDir(folder).filePath(path)).isFile())
            return false;
        path = QDir::toNativeSeparators(QDir(folder).absoluteFilePath(path));
    }
    if (!QResource::registerResource(path))
        return false;
    // Recorded only after Qt accepted the file, so ClearInterface unregisters just what was
    // registered. The key is the name as the caller gave it, against which the next call is
    // checked.
    m_resourceFiles.insert(name, path);
    return true;
}

CKrMainWindowLayout& CKrUIImpl::GetMainWindowLayout(int kind)
{
    // A kind other than 0 and 1 stands for the present state. With -1 and a document state of 2
    // the layout is number 1; with a document state of 0 it is number 0.
    if (kind != 0 && kind != 1)
        kind = m_documentState == 0 ? 0 : 1;
    std::unique_ptr<CKrMainWindowLayout>& layout = m_layouts[kind];
    // Made on first use and kept by the manager, so the reference returned belongs to the manager
    // and later calls give the same object.
    if (!layout)
        layout = CreateKrMainWindowLayout(kind);
    return *layout;
}

// Needs the const_cast because asking for a layout creates it if it is not there yet; this
// question can thus build layout 1 as a side effect.
bool CKrUIImpl::IsDocumentLayoutEmpty() const
{
    // No window geometry recorded yet: the window still needs its first
    // placement.
    return const_cast<CKrUIImpl*>(this)->GetMainWindowLayout(1).IsGeometryEmpty();
}

void CKrUIImpl::RegisterToolBar(QToolBar* toolBar)
{
    // GetToolBars also lists the classic toolbars of the main window, so a bar known from there is
    // not recorded a second time.
    if (toolBar && !GetToolBars().contains(toolBar))
        m_toolBars << toolBar;
}

QList<QToolBar*> CKrUIImpl::GetToolBars() const
{
    // A QPointer turns null when its toolbar is deleted, so toolbars may be destroyed without
    // being signed off. Their dead entries are passed over here but stay in m_toolBars.
    QList<QToolBar*> live;
    for (const QPointer<QToolBar>& bar : m_toolBars)
        if (bar)
            live << bar.data();
    // The main window's classic toolbars too.
    if (const CKrToolBars* toolBars = krToolBars())
        for (QToolBar* bar : toolBars->GetToolBarWidgets())
            if (!live.contains(bar))
                live << bar;
    return live;
}

void CKrUIImpl::SetClassicMenuBar(QWidget* menuBar)
{
    // A bar that is replaced is deleted unless a parent widget owns it. Setting the same bar again
    // must not delete it, hence the comparison.
    if (m_classicMenuBar && m_classicMenuBar != menuBar && !m_classicMenuBar->parent())
        delete m_classicMenuBar.data();
    m_classicMenuBar = menuBar;
}

// ---------------------------------------------------------------------------
// The customization model's objects

CKrString CKrUIImpl::CreateUID()
{
    // A random UUID in its form with braces, 38 characters long.
    return CKrString(QUuid::createUuid().toString());
}

// Without a context the definition runs through the manager's own m_context. Reactors hear of the
// new definition before the caller has it; nothing here puts it into a group, which is left to the
// caller.
CKrUIItemDefinition* CKrUIImpl::CreateItemDefinition(const CKrString& id, CKrUIContext* context)
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(id, context ? context : &m_context);
    NotifyReactors([&](CKrUIReactor* r) { r->OnItemDefinitionCreated(definition); });
    return definition;
}

CKrUIItemDefinition* CKrUIImpl::CreateRuntimeItemDefinition(const CKrString& id, CKrUIContext* context)
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(id, context ? context : &m_context, true);
    NotifyReactors([&](CKrUIReactor* r) { r->OnItemDefinitionCreated(definition); });
    return definition;
}

void CKrUIImpl::DeleteItemDefinition(CKrUIItemDefinition* definition)
{
    if (!definition)
        return;
    // Told before the delete, so that reactors can still read the definition and drop their
    // pointers to it.
    NotifyReactors([&](CKrUIReactor* r) { r->OnItemDefinitionAboutToBeDeleted(definition); });
    delete definition;
}

bool CKrUIImpl::RemoveItemDefinition(CKrUIItemDefinition* definition)
{
    // Every group is asked, the start-up group too, also after a hit.
    bool removed = false;
    // Remove stands on the left of "||" on purpose: the other way round, short-circuit evaluation
    // would skip the remaining groups after the first hit.
    for (const auto& entry : m_groups)
        removed = entry.second->GetItemDefinitions()->Remove(definition) || removed;
    if (m_startupGroup)
        removed = m_startupGroup->GetItemDefinitions()->Remove(definition) || removed;
    return removed;
}

CKrUIRibbonHelpMenuItem* CKrUIImpl::CreateRibbonHelpMenuItem(const CKrString& uid)
{
    return NewKrUIRibbonHelpMenuItem(uid);
}

void CKrUIImpl::DeleteItem(CKrUIItem* item)
{
    delete item;
}

CKrUIRibbonRow* CKrUIImpl::CreateRibbonRow(const CKrString& uid)
{
    return NewKrUIRibbonRow(uid);
}

CKrUIRibbonRowItem* CKrUIImpl::CreateRibbonRowItem(int kind, const CKrString& uid)
{
    return NewKrUIRibbonRowItem(kind, uid);
}

void CKrUIImpl::DeleteRibbonRowItem(CKrUIRibbonRowItem* item)
{
    // Only what a row holds goes (kinds 3 to 11); a tab, panel or row
    // handed here belongs to a list of its own and stays.
    if (!item)
        return;
    // The test relies on the order of the enumeration: a new kind of row item has to lie between
    // these two values, or its items are silently not deleted here.
    const int kind = item->GetType();
    if (kind >= CKrUIRibbonItem::kSplitButton && kind <= CKrUIRibbonItem::kDataBoundDropDown)
        delete item;
}

// Panels, tabs and tab selectors get a fresh unique id when the caller passes none. Rows, row
// items and the parts of the quick access bar are made with the id as it comes, even an empty one.
CKrUIRibbonPanel* CKrUIImpl::CreateRibbonPanel(const CKrString& uid)
{
    return NewKrUIRibbonPanel(uid.isEmpty() ? CreateUID() : uid);
}

CKrUIRibbonTab* CKrUIImpl::CreateRibbonTab(const CKrString& uid)
{
    return NewKrUIRibbonTab(uid.isEmpty() ? CreateUID() : uid);
}

CKrUIRibbonTabSelector* CKrUIImpl::CreateRibbonTabSelector(const CKrString& uid)
{
    return NewKrUIRibbonTabSelector(uid.isEmpty() ? CreateUID() : uid);
}

CKrUIRibbonLists* CKrUIImpl::CreateRibbonLists(CKrUIGroup* group)
{
    return KrUIMakeRibbonGroupLists(group);
}

CKrUIRibbonQuickAccessBar* CKrUIImpl::CreateRibbonQuickAccessBar(const CKrString& uid)
{
    return NewKrUIRibbonQuickAccessBar(uid);
}

CKrUIRibbonQuickAccessBarItem* CKrUIImpl::CreateRibbonQuickAccessBarItem(const CKrString& uid)
{
    return NewKrUIRibbonQuickAccessBarItem(uid);
}

CKrUIRibbonSystemMenuItem* CKrUIImpl::CreateRibbonSystemMenuItem(const CKrString& uid)
{
    return NewKrUIRibbonSystemMenuItem(uid);
}

void CKrUIImpl::DeleteRibbonQuickAccessBarItem(CKrUIRibbonQuickAccessBarItem* item)
{
    if (!item)
        return;
    // The live ribbon bar has to let go of the item before it is freed, otherwise it would keep a
    // pointer to a deleted object. Without a ribbon there is nothing to undo.
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    if (CKrRibbonBar* bar = ribbonUI && m_ribbonBar ? ribbonUI->AsRibbonBar(m_ribbonBar) : nullptr)
        bar->RemoveQuickAccessItem(item);
    delete item;
}

// The action is also the context object of the connection below. If the action is deleted first,
// Qt drops the connection and the lambda does not run on a dead action. A definition that is no
// QObject gets a plain action without that link.
QObject* CKrUIImpl::CreateDefinitionAction(CKrUIItemDefinition* definition)
{
    QAction* action = KrUICreateAction(definition);
    // The action names its definition by address: when the definition goes
    // before the action (a reload or a removed group while the ribbon still
    // shows the button) the action forgets it and runs nothing.
    if (auto* live = dynamic_cast<QObject*>(definition); action && live)
        QObject::connect(live, &QObject::destroyed, action, [action] {
            action->setData(QVariant());
            action->setEnabled(false);
        });
    return action;
}

void CKrUIImpl::DeleteRibbonPanel(CKrUIRibbonPanel* panel)
{
    // Only a panel placed on a tab goes; one on no tab is left alone. A
    // panel that a group still defines stays too: its group's list owns it,
    // and deleting it from here would take it out of the customization
    // while that list and the group's tabs still name it. (The group's
    // lists free their own panels.)
    if (!panel || !panel->GetTab())
        return;
    // The panel is looked for by address, so another panel in the group's list that merely looks
    // the same does not protect it. A panel without a group, or one its group no longer lists,
    // goes on to be deleted.
    if (CKrUIGroup* group = panel->GetGroup())
        if (CKrUIRibbonPanelCollection* defined = group->GetRibbonPanels())
            for (unsigned i = 0; i < defined->GetCount(); ++i)
                if (defined->GetAt(i) == panel)
                    return;
    // Out of the tab list that holds it first, so that no list names it.
    if (auto* tab = dynamic_cast<CKrUIRibbonTab*>(panel->GetTab()))
        if (CKrUIRibbonPanelCollection* shown = tab->GetPanels())
            while (shown->Remove(panel)) {
            }
    delete panel;
}

CKrUIMenuItem* CKrUIImpl::CreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                         const CKrString& uid)
{
    CKrUIMenuItem* item = NewKrUIMenuItem(type, objectClass, secondKey, uid);
    NotifyReactors([&](CKrUIReactor* r) { r->OnMenuItemCreated(item); });
    return item;
}

CKrUIMenuItem* CKrUIImpl::CreateRuntimeMenuItem(int type)
{
    CKrUIMenuItem* item = NewKrUIRuntimeMenuItem(type);
    NotifyReactors([&](CKrUIReactor* r) { r->OnMenuItemCreated(item); });
    return item;
}

// Frees a menu item after taking it out of all places that name it. Reactors are told first, while
// the item still has its parent and its place in the lists, and the live menus let go last before
// the delete.
void CKrUIImpl::DeleteMenuItem(CKrUIMenuItem* item)
{
    if (!item)
        return;
    // GetPopupMenu would otherwise hand a deleted menu to its next caller.
    if (m_popupMenu == item)
        m_popupMenu = nullptr;
    NotifyReactors([&](CKrUIReactor* r) { r->OnMenuItemAboutToBeDeleted(item); });
    // No list keeps pointing at it: the menu that holds it, the loaded
    // groups' menus and context menus, every workspace's menus.
    if (CKrUIMenuItem* parent = item->GetParent())
        parent->GetItems()->Remove(item);
    {
        // With true the start-up group and the start-up workspace are visited too, which are not
        // in the maps and would be missed by a walk over those alone.
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups(true));
        for (; !groups->IsDone(); groups->Next())
            if (CKrUIGroup* group = groups->Current()) {
                group->GetMenus()->Remove(item);
                group->GetContextMenus()->Remove(item);
            }
        std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(GetAllWorkspaces(true));
        for (; !workspaces->IsDone(); workspaces->Next())
            if (CKrUIWorkspace* workspace = workspaces->Current())
                workspace->GetMenus()->Remove(item);
    }
    // The menus built for it (or for its entries) let it go.
    CKrMenuImpl::ForgetItem(item);
    delete item;
}

CKrUIToolbarItem* CKrUIImpl::CreateToolbarItem(int kind, const CKrString& uid)
{
    CKrUIToolbarItem* item = NewKrUIToolbarItem(kind, uid);
    NotifyReactors([&](CKrUIReactor* r) { r->OnToolbarCreated(item); });
    return item;
}

CKrUIToolbarItem* CKrUIImpl::CreateRuntimeToolbarItem(int kind)
{
    CKrUIToolbarItem* item = NewKrUIToolbarItem(kind, CKrString(), true);
    NotifyReactors([&](CKrUIReactor* r) { r->OnToolbarCreated(item); });
    return item;
}

// Follows the same pattern as DeleteMenuItem. The live toolbar is looked up by object name and
// then checked by address, so a toolbar on the screen that shows another item of the same name is
// not removed.
void CKrUIImpl::DeleteToolbarItem(CKrUIToolbarItem* item)
{
    if (!item)
        return;
    NotifyReactors([&](CKrUIReactor* r) { r->OnToolbarAboutToBeDeleted(item); });
    // Nothing keeps pointing at it: the list of the toolbar that holds it,
    // the loaded groups' lists (their own, not the group the item names,
    // which may be gone), every workspace's lists, the runtime toolbars kept
    // without group and the viewport toolbar's remembered list.
    if (CKrUIToolbarItem* parent = item->GetParent())
        parent->GetItems()->Remove(item);
    {
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups(true));
        for (; !groups->IsDone(); groups->Next())
            if (CKrUIGroup* group = groups->Current()) {
                group->GetToolbars()->Remove(item);
                group->GetSecondaryToolbars()->Remove(item);
            }
        std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(GetAllWorkspaces(true));
        for (; !workspaces->IsDone(); workspaces->Next())
            if (CKrUIWorkspace* workspace = workspaces->Current()) {
                workspace->GetToolbars()->Remove(item);
                workspace->GetSecondaryToolbars()->Remove(item);
            }
    }
    m_orphanToolbars.erase(std::remove(m_orphanToolbars.begin(), m_orphanToolbars.end(), item),
                           m_orphanToolbars.end());
    // Compared before the item is deleted, because the list belongs to the item and goes with it.
    if (m_viewportToolBarItems == item->GetItems())
        m_viewportToolBarItems = nullptr;
    // The live toolbar built for this very item leaves the main window.
    if (CKrToolBars* toolBars = krToolBars())
        if (CKrToolBar* live = toolBars->FindToolBar(item->GetObjectName()); live && live->GetItem() == item)
            toolBars->RemoveToolBar(live);
    delete item;
}

CKrUIAccelerator* CKrUIImpl::CreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid)
{
    // The definition is only attached; the accelerator is not entered in a group here, so it does
    // not show up in the lists that UnbindShortcut searches until the caller adds it.
    CKrUIAccelerator* accelerator = NewKrUIAccelerator(uid);
    accelerator->SetDefinition(definition);
    return accelerator;
}

CKrUIButton* CKrUIImpl::CreateButton(CKrUIItemDefinition* definition, int number, const CKrString& /*text*/)
{
    return NewKrUIButton(definition, number);
}

CKrUITabletMenu* CKrUIImpl::CreateTabletMenu()
{
    return NewKrUITabletMenu();
}

CKrUIImageItem* CKrUIImpl::CreateImageItem(const CKrString& name, const CKrString& uid)
{
    return NewKrUIImageItem(name, uid);
}

CKrUIRibbonHelpMenuItemCollection* CKrUIImpl::GetRibbonHelpMenuItems()
{
    return m_mainGroup ? m_mainGroup->GetRibbonHelpMenuItems() : nullptr;
}

CKrUIDoubleClickAction* CKrUIImpl::CreateDoubleClickAction(const CKrString& className, const CKrString& /*unused*/)
{
    return NewKrUIDoubleClickAction(className);
}

CKrUITempOverrideKey* CKrUIImpl::CreateTempOverrideKey(const CKrString& uid)
{
    return NewKrUITempOverrideKey(uid);
}

void CKrUIImpl::CreateShortcuts(QWidget* window)
{
    KrUICreateShortcuts(window);
}

// Takes a key sequence away from one holder and returns that holder, or null if nobody has it.
// Groups are searched in map order, in each the accelerators before the temporary override keys.
// One call frees one holder at most; others with the same key need further calls.
CKrUIItem* CKrUIImpl::UnbindShortcut(const QKeySequence& key, CKrUIItem* keep)
{
    if (key.isEmpty())
        return nullptr;
    // The cast gives null if the item to keep is of another kind, so "keep" exempts an item only
    // from the search among its own kind.
    const auto* kept = dynamic_cast<const CKrUIAccelerator*>(keep);
    for (const auto& entry : m_groups)
    {
        if (CKrUIAccelerator* lost = entry.second->GetAccelerators()->DetachByKeySequence(key, kept))
            return lost;
        if (CKrUITempOverrideKey* lost =
                entry.second->GetTempOverrideKeys()->DetachByKeySequence(key, dynamic_cast<const CKrUITempOverrideKey*>(keep)))
            return lost;
    }
    return nullptr;
}

CKrUIGroup* CKrUIImpl::CreateGroup(const CKrString& name, const CKrString& fileName)
{
    return NewKrUIGroup(name, fileName);
}

CKrUIGroup* CKrUIImpl::CreateRuntimeGroup(const CKrString& name)
{
    // Made without a file name and marked as runtime: AddGroup then remembers it in m_runtimeGroup
    // instead of the partial file list, and SaveXMLFile passes it over.
    CKrUIGroup* group = NewKrUIGroup(name, CKrString());
    group->SetRuntime(true);
    return group;
}

bool CKrUIImpl::ImportLegacyMenuFile(CKrUIGroup* group, const CKrString& path)
{
    // Called ahead of the importers, so that the setting is in place before any of them reads its
    // file.
    KrUIApplyUserLegacyCodePage();
    // Lower case makes the choice independent of spelling: "TOOLS.MNS" goes to the menu importer
    // like "tools.mns". A suffix that none of the tests knows gives false and leaves the group
    // alone.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mnu") || suffix == QLatin1String("mns"))
        return CKrMenuFileImporter(group).Import(path);
    if (suffix == QLatin1String("mnp"))
        return CKrPaletteFileImporter().Import(path, group);
    if (suffix == QLatin1String("mni"))
        return CKrImageMenuFileImporter().Import(path, group);
    return false;
}

// ---------------------------------------------------------------------------
// The loaded groups

bool CKrUIImpl::AddGroup(CKrUIGroup* group)
{
    // On true the manager owns the group; on false the caller still does and has to delete it. The
    // name is checked through GetGroup, so a name that differs from a loaded one only in letter
    // case is refused as well.
    if (!group || GetGroup(group->GetName()))
        return false;
    m_groups.emplace(group->GetName(), group);
    // The flags have to be set before the group is added, as they decide where it is noted. A
    // group that is neither main nor runtime goes into the partial file list of the main group,
    // from which LoadInterface loads it at the next start.
    if (group->IsMainGroup())
        m_mainGroup = group;
    else if (group->IsRuntime())
        m_runtimeGroup = group;
    else if (m_mainGroup)
        m_mainGroup->AddPartialFile(group->GetFileName());
    return true;
}

// Moves a group to a new key. It has to be called while the group still bears its old name, as the
// old entry is found by it. A change of letter case alone, from "Tools" to "TOOLS", passes,
// because GetGroup then finds the group itself and not another one.
bool CKrUIImpl::RenameGroupKey(CKrUIGroup* group, const CKrString& name)
{
    const auto entry = group ? m_groups.find(group->GetName()) : m_groups.end();
    if (entry == m_groups.end() || entry->second != group)
        return false;
    CKrUIGroup* other = GetGroup(name);
    if (other && other != group)
        return false;
    m_groups.erase(entry);
    m_groups.emplace(name, group);
    return true;
}

CKrUIGroup* CKrUIImpl::GetGroup(const CKrString& name) const
{
    // Walks the map instead of using find, so that a name matches in any letter case.
    for (const auto& entry : m_groups)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

CKrUIGroup* CKrUIImpl::GetGroupById(const CKrString& id) const
{
    for (const auto& entry : m_groups)
        if (entry.second->GetId() == id)
            return entry.second;
    return nullptr;
}

CKrUIIterator<CKrUIGroup>* CKrUIImpl::GetGroups()
{
    return new CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>>(&m_groups);
}

// With a group name only that group is asked, and a miss there is final. Without one the groups
// are searched in map order and the first hit wins, so the same id in two groups needs the group
// name to tell them apart. An empty id finds nothing.
CKrUIItemDefinition* CKrUIImpl::GetItemDefinition(const CKrString& groupName, const CKrString& id) const
{
    if (id.isEmpty())
        return nullptr;
    if (!groupName.isEmpty()) {
        CKrUIGroup* group = GetGroup(groupName);
        return group ? group->GetItemDefinitions()->Find(id) : nullptr;
    }
    for (const auto& entry : m_groups)
        if (CKrUIItemDefinition* definition = entry.second->GetItemDefinitions()->Find(id))
            return definition;
    return nullptr;
}

void CKrUIImpl::DeleteGroups()
{
    std::map<CKrString, CKrUIGroup*> groups;
    // Emptying the member first means that the walks over the loaded groups in DeleteMenuItem and
    // DeleteToolbarItem cannot meet a group that was just deleted.
    groups.swap(m_groups);
    m_mainGroup = m_runtimeGroup = nullptr;
    m_popupMenu = nullptr;
    m_unsavedGroups.clear();
    for (const auto& entry : groups) {
        // Reactors are told group by group while the group is still whole, though GetGroup no
        // longer finds it at this point.
        NotifyReactors([&](CKrUIReactor* r) { r->OnGroupAboutToBeRemoved(entry.second); });
        delete entry.second;
    }
    // Out of reach before it goes: its items leave the loaded lists as they
    // are deleted.
    delete std::exchange(m_startupGroup, nullptr);
}

// Frees the loaded workspaces and the start-up one but leaves their files alone, in contrast to
// RemoveWorkspace. The member map is emptied first here too, so no lookup meets a deleted
// workspace.
void CKrUIImpl::DeleteWorkspaces()
{
    std::map<CKrString, CKrUIWorkspace*> workspaces;
    workspaces.swap(m_workspaces);
    m_currentWorkspace = nullptr;
    for (const auto& entry : workspaces)
        delete entry.second;
    delete std::exchange(m_startupWorkspace, nullptr);
}

// Unloads a partial or runtime group; the main group is refused. Whatever shows or names its items
// is cut loose step by step before the group is deleted, since the group's items go with it. The
// file of the group itself is not touched.
bool CKrUIImpl::RemoveGroup(const CKrString& name)
{
    const auto found = m_groups.find(name);
    if (found == m_groups.end() || found->second == m_mainGroup)
        return false;
    CKrUIGroup* group = found->second;
    // A list of its own, because RemoveWorkspace erases from m_workspaces in the loop over empty
    // workspaces further down.
    std::vector<CKrUIWorkspace*> workspaces;
    for (const auto& entry : m_workspaces)
        workspaces.push_back(entry.second);
    for (CKrUIWorkspace* workspace : workspaces) {
        for (unsigned i = 0; i < group->GetMenus()->GetCount(); ++i)
            workspace->GetMenus()->Remove(group->GetMenus()->GetAt(i));
        for (unsigned i = 0; i < group->GetToolbars()->GetCount(); ++i)
            workspace->GetToolbars()->Remove(group->GetToolbars()->GetAt(i));
        for (unsigned i = 0; i < group->GetRibbonTabs()->GetCount(); ++i)
            workspace->GetRibbonTabs()->Remove(group->GetRibbonTabs()->GetAt(i));
    }
    // Only now, after the workspaces dropped the group's menus, so that the refreshed menus no
    // longer show them.
    UpdateMenus();
    if (CKrToolBars* toolBars = krToolBars())
        for (unsigned i = 0; i < group->GetToolbars()->GetCount(); ++i) {
            CKrUIToolbarItem* item = group->GetToolbars()->GetAt(i);
            // The address is compared as well as the name: a live toolbar of the same object name
            // that shows an item of another group stays.
            if (CKrToolBar* live = toolBars->FindToolBar(item->GetObjectName()); live && live->GetItem() == item)
                toolBars->RemoveToolBar(live);
        }
    // The workspaces that use one of the group's quick access bars or
    // application menus let it go (and point at nothing of the group).
    const CKrString groupId = group->GetId();
    CKrUIRibbonQuickAccessBarCollection* bars = group->GetRibbonQuickAccessBars();
    CKrUIRibbonSystemMenuItemCollection* menus = group->GetRibbonSystemMenuItems();
    std::vector<CKrUIWorkspace*> users = workspaces;
    // The start-up workspace takes part in this step only. It is not in the list checked for
    // emptiness below, so it is not thrown away when it ends up with nothing.
    if (m_startupWorkspace)
        users.push_back(m_startupWorkspace);
    for (CKrUIWorkspace* workspace : users) {
        for (unsigned i = 0; bars && i < bars->GetCount(); ++i)
            KrUIWorkspaceRemoveQuickAccessBar(workspace, bars->GetAt(i)->GetUID(), groupId);
        for (unsigned i = 0; menus && i < menus->GetCount(); ++i)
            KrUIWorkspaceRemoveSystemMenu(workspace, menus->GetAt(i)->GetUID(), groupId);
    }
    for (unsigned i = 0; bars && i < bars->GetCount(); ++i)
        KrUIForgetRibbonItem(group, static_cast<CKrUIItem*>(bars->GetAt(i)));
    for (unsigned i = 0; menus && i < menus->GetCount(); ++i)
        KrUIForgetRibbonItem(group, static_cast<CKrUIItem*>(menus->GetAt(i)));
    // Workspaces left showing nothing go, with their files, so that a later
    // start does not offer an empty workspace; one that still names items of
    // groups not loaded now keeps them for when those groups come back.
    for (CKrUIWorkspace* workspace : workspaces) {
        if (!KrUIWorkspaceIsEmpty(workspace))
            continue;
        // The lookup may find nothing or this very workspace. The second test therefore clears the
        // pointer if it still leads here, before the workspace is deleted.
        if (workspace == m_currentWorkspace)
            SetCurrentWorkspace(GetWorkspace(CKrString(QStringLiteral("Drafting and Annotation"))));
        if (workspace == m_currentWorkspace)
            m_currentWorkspace = nullptr;
        // Takes the workspace out of the map and removes its file, but does not free the object;
        // the delete that follows does.
        RemoveWorkspace(workspace);
        delete workspace;
    }
    // Without this the next start would read the file again and bring the group back.
    if (m_mainGroup)
        m_mainGroup->RemovePartialFile(group->GetFileName());
    NotifyReactors([&](CKrUIReactor* r) { r->OnGroupAboutToBeRemoved(group); });
    m_groups.erase(found);
    // A later group could be allocated at the same address and would then be taken for one that
    // must not be written.
    m_unsavedGroups.erase(group);
    if (m_runtimeGroup == group)
        m_runtimeGroup = nullptr;
    delete group;
    // The ribbon is built again once the group is gone, so that no button
    // or application-menu entry keeps one of its definitions.
    if (IsRibbonInUse())
        UpdateRibbon();
    return true;
}

CKrUIIterator<CKrUIGroup>* CKrUIImpl::GetGroups(bool withStartup)
{
    // The caller owns the iterator. The start-up group is passed as an extra element beside the
    // map, and null in its place leaves it out.
    return new CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>>(
        &m_groups, withStartup ? m_startupGroup : nullptr);
}

// Gives a workspace everything a group defines. The lists receive pointers to the group's own
// items, not copies, so the workspace must not outlive the group.
void CKrUIImpl::AddGroupItemsToWorkspace(CKrUIGroup* group, CKrUIWorkspace* workspace)
{
    if (!group || !workspace)
        return;
    for (unsigned i = 0; i < group->GetMenus()->GetCount(); ++i)
        workspace->GetMenus()->Add(group->GetMenus()->GetAt(i));
    for (unsigned i = 0; i < group->GetToolbars()->GetCount(); ++i)
        workspace->GetToolbars()->Add(group->GetToolbars()->GetAt(i));
    for (unsigned i = 0; i < group->GetRibbonTabs()->GetCount(); ++i)
        workspace->GetRibbonTabs()->Add(group->GetRibbonTabs()->GetAt(i));
    // The workspace has a single place each for the quick access bar and the application menu, so
    // of several in the group the first is taken. With none, the workspace keeps what it has.
    if (group->GetRibbonQuickAccessBars()->GetCount() != 0)
        workspace->SetQuickAccessBar(group->GetRibbonQuickAccessBars()->GetAt(0), group->GetName());
    if (group->GetRibbonSystemMenuItems()->GetCount() != 0)
        workspace->SetSystemMenu(group->GetRibbonSystemMenuItems()->GetAt(0), group->GetId());
}

// ---------------------------------------------------------------------------
// Hooks and UI reactors

void CKrUIImpl::AddHook(CKrUIHook* hook)
{
    m_hooks.push_back(hook);
}

// Takes out one entry per call. AddHook does not look for duplicates, so a hook added twice has to
// be removed twice; reactors are entered only once.
void CKrUIImpl::RemoveHook(CKrUIHook* hook)
{
    const auto found = std::find(m_hooks.begin(), m_hooks.end(), hook);
    if (found != m_hooks.end())
        m_hooks.erase(found);
}

void CKrUIImpl::AddUIReactor(CKrUIReactor* reactor)
{
    if (std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CKrUIImpl::RemoveUIReactor(CKrUIReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

// Defined in this file and not in the header, so only code in this file can use it. A reactor that
// is removed during the walk is still told, as the copy names it, and therefore has to outlive the
// notification.
template <class F>
void CKrUIImpl::NotifyReactors(F notify)
{
    // A copy: a reactor must not change the list while it is told, but a
    // change must not break the walk either.
    const std::vector<CKrUIReactor*> reactors = m_reactors;
    for (CKrUIReactor* reactor : reactors)
        if (reactor)
            notify(reactor);
}

void CKrUIImpl::NotifyToolBarVisibilityChanged(CKrUIToolbarItem* toolbar, bool visible)
{
    NotifyReactors([&](CKrUIReactor* r) { r->OnToolBarVisibilityChanged(toolbar, visible); });
}

void CKrUIImpl::NotifyToolBarWidgetCreated(CKrUIToolbarItem* toolbar, QToolBar* widget)
{
    NotifyReactors([&](CKrUIReactor* r) { r->OnToolBarWidgetCreated(toolbar, widget); });
}

void CKrUIImpl::NotifyMenuAboutToBeFilled(CKrUIMenuItem* menu)
{
    NotifyReactors([&](CKrUIReactor* r) { r->OnMenuAboutToBeFilled(menu); });
}

void CKrUIImpl::NotifyRibbonControlCreated(const CKrString& controlId, QWidget*& widget)
{
    // The widget pointer goes through by reference: a reactor may put another widget in its place,
    // which the next reactor and finally the caller then see.
    NotifyReactors([&](CKrUIReactor* r) { r->OnRibbonControlCreated(controlId, widget); });
}

// ---------------------------------------------------------------------------
// The menu-macro parser's pull-down menu

void CKrUIImpl::SetPopupMenu(int area, CKrUIMenuItem* menu)
{
    // Only area 0 has a menu to remember; a call for another area is ignored, and GetPopupMenu
    // answers it with null. The menu is not owned here, so DeleteMenuItem and DeleteGroups clear
    // the pointer.
    if (area == 0)
        m_popupMenu = menu;
}

CKrUIMenuItem* CKrUIImpl::GetPopupMenu(int area) const
{
    return area == 0 ? m_popupMenu : nullptr;
}

// Shows a menu at a screen position. popup returns at once, so true means that the menu is up, not
// that something was chosen. Without a menu or a main window to act as parent the result is false.
bool CKrUIImpl::PopupMenuAt(CKrUIMenuItem* menu, const QPoint& globalPos)
{
    CKrMainFrame* frame = KrUIMainFrame();
    QWidget* parent = frame ? frame->GetWidget() : nullptr;
    if (!menu || !parent)
        return false;
    auto* widget = new CKrMenuImpl(menu, parent, 0);
    // Each call builds a new widget, which frees itself once hidden. deleteLater puts that off
    // until control is back in the event loop, so the click that closed the menu can still be
    // carried out.
    QObject::connect(widget, &QMenu::aboutToHide, widget, &QObject::deleteLater);
    widget->popup(globalPos);
    return true;
}

std::unique_ptr<CKrUI> CreateKrUI()
{
    return std::make_unique<CKrUIImpl>();
}

// --- workspaces -------------------------------------------------------------------

CKrUIWorkspace* CKrUIImpl::CreateWorkspace(const CKrString& name, const CKrString& fileName)
{
    return NewKrUIWorkspace(name, fileName);
}

bool CKrUIImpl::AddWorkspace(CKrUIWorkspace* workspace)
{
    // emplace changes nothing if the name is taken, and the workspace then stays with the caller,
    // who has to free it. A refused workspace is not given an application menu either.
    if (!workspace || !m_workspaces.emplace(workspace->GetName(), workspace).second)
        return false;
    // While the ribbon is in use, a workspace without application menu
    // shows the main group's.
    if (IsRibbonInUse() && !workspace->GetSystemMenu() && m_mainGroup)
        if (CKrUIRibbonSystemMenuItem* root =
                FindUIItemById(m_mainGroup->GetRibbonSystemMenuItems(), CKrString(QStringLiteral("RSM"))))
            workspace->SetSystemMenu(root, m_mainGroup->GetId());
    return true;
}

CKrUIWorkspace* CKrUIImpl::GetWorkspace(const CKrString& name) const
{
    const auto found = m_workspaces.find(name);
    return found == m_workspaces.end() ? nullptr : found->second;
}

bool CKrUIImpl::HasWorkspace(const CKrString& name) const
{
    // Compares in any letter case by walking the map, whereas GetWorkspace above looks the name up
    // as a key.
    for (const auto& entry : m_workspaces)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

CKrString CKrUIImpl::GetCurrentWorkspaceName() const
{
    return m_currentWorkspace ? m_currentWorkspace->GetName() : CKrString();
}

// Takes a workspace out of the map and removes its file. The object itself is handed back to the
// caller, who deletes it, as RemoveGroup does. If it was the current one there is no current
// workspace afterwards, until the caller sets another.
bool CKrUIImpl::RemoveWorkspace(CKrUIWorkspace* workspace)
{
    // Only the workspace loaded under its name goes: another object of the
    // same name is not loaded, and the loaded one stays owned here.
    const auto found = workspace ? m_workspaces.find(workspace->GetName()) : m_workspaces.end();
    if (found == m_workspaces.end() || found->second != workspace)
        return false;
    m_workspaces.erase(found);
    if (m_currentWorkspace == workspace)
        m_currentWorkspace = nullptr;
    workspace->RemoveFile();
    return true;
}

CKrUIIterator<CKrUIWorkspace>* CKrUIImpl::GetAllWorkspaces(bool withStartup)
{
    // As with the groups, the iterator belongs to the caller and the start-up workspace is an
    // extra element beside the map, left out when null is passed.
    return new CKrUIIteratorImpl<CKrUIWorkspace, std::map<CKrString, CKrUIWorkspace*>>(
        &m_workspaces, withStartup ? m_startupWorkspace : nullptr);
}
