/*
 * Keeps the editing user interface in step with the block editor, the block test and the pattern
 * editor. The mode is read afresh from host variables and CKrCustBlockUtils on each call, while
 * one process-wide state records which tabs were last applied, so repeated calls can stop early.
 * The reactor's callbacks refresh toolbars and layout tabs, and carry a pending document from its
 * creation to the next activation. RemoveEditingTabsWhenDone compares the recorded state with the
 * current mode, so it has to run before an update overwrites that record.
 */
#include "KrBEditUIReactor.h"
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrEditorDocumentsReactor.h"
#include "KrHostAppServices.h"
#include "KrHistoryStack.h"
#include "KrInPlaceEditing.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRefEditHistory.h"
#include "KrRibbonTables.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdError.h"
#include "OdResBuf.h"

namespace KrBEditUIReactorLocal {
// What the tab updates last applied, not what the editor is doing now; the difference between the
// two is what triggers a change.
struct beditState
{
    int block = 0;
    bool pattern = false;
};

beditState& beditStates()
{
    static beditState state;
    return state;
}

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialized.
CKrEditorDocumentsReactor<CKrBEditUIReactor>& beditRegistration()
{
    static CKrEditorDocumentsReactor<CKrBEditUIReactor> registration;
    return registration;
}

CKrHostAppServices* beditHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrUI* beditUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

CKrUIGroup* beditMainGroup()
{
    CKrUI* ui = beditUI();
    return ui ? ui->GetMainGroup() : nullptr;
}

bool beditHasMainWindow()
{
    CKrApplication* application = GetKrApplication();
    return application && application->GetMainWindow();
}

CKrRibbonBar* beditRibbonBar()
{
    CKrRibbonUI* ribbon = GetKrRibbonUI();
    return ribbon ? ribbon->GetRibbonBar() : nullptr;
}

// Without an application object the answer is false, so callers still need their own checks for a
// missing main group or service.
bool beditHeadless()
{
    CKrApplication* application = GetKrApplication();
    if (!application)
        return false;
    try {
        return application->GetStartupSwitches().IsHeadless();
    } catch (const OdError&) {
        // An application without switches starts with a user interface.
        return false;
    }
}

// An open block editor is recognised by a non-empty BEDITNAME; with no host services the editor
// counts as closed.
bool beditBlockEditorOpen()
{
    CKrHostAppServices* host = beditHost();
    return host && !OdString(host->getBEDITNAME()).isEmpty();
}

bool beditPatternEditing()
{
    CKrHostAppServices* host = beditHost();
    return host && QString(host->getREFEDITNAME()).compare(QLatin1String("EDITPATTERN"), Qt::CaseInsensitive) == 0;
}

bool beditRibbonOn()
{
    CKrHostAppServices* host = beditHost();
    return host && host->getRIBBONSTATE() == 1;
}

// The main group's ribbon tab of the id (exact), or null.
CKrUIRibbonTab* beditTab(CKrUIGroup* main, const char* id)
{
    return main ? FindUIItemById(main->GetRibbonTabs(), CKrString(QString::fromLatin1(id))) : nullptr;
}

// The tab joins every page, shown as editing tab with force.
void beditShowOnEveryPage(CKrRibbonBar* bar, CKrUIRibbonTab* tab, bool force)
{
    if (!tab)
        return;
    tab->SetJoinsExistingPages(true);
    bar->ShowContextualTab(tab, 2, force, true);
}

OdString beditCommandName(OdEdCommand* command)
{
    return command ? command->globalName() : OdString();
}

// The block editor's toolbars and the layout tabs as the editor stands.
class beditBars : public CKrBlockEditorBars
{
public:
    bool IsClassicToolbarMode() const override { return KrRibbonIsClassicToolbarMode(); }
    void ShowBlockEditorToolBars(bool show) override { KrRibbonShowBlockEditorToolBars(show); }
};

beditBars& beditBarsObject()
{
    static beditBars bars;
    return bars;
}
} // namespace KrBEditUIReactorLocal

using namespace KrBEditUIReactorLocal;

// --- the free functions ---------------------------------------------------------------------

bool KrRibbonIsClassicToolbarMode()
{
    CKrHostAppServices* host = beditHost();
    return !CKrTestUtils::IsATFMode() && host && host->getRIBBONSTATE() == 0;
}

void KrRibbonShowBlockEditorToolBars(bool show)
{
    CKrUIGroup* main = beditMainGroup();
    if (beditHeadless() || !main)
        return;
    CKrToolBars* registry = krToolBars();
    CKrUIToolbarItemCollection* toolbars = main->GetToolbars();
    QStringList ids = KrBlockEditorToolbars();
    // The check matters only when showing. On hiding, the full list is kept, so the CB toolbar is
    // hidden along with the rest whatever the state of the other one.
    if (show) {
        CKrUIToolbarItem* geometric = FindUIItemById(toolbars, CKrString(QStringLiteral("ID_TbGeomConstraints")));
        if (geometric && registry && registry->IsToolBarVisible(geometric))
            ids.removeAll(QStringLiteral("ID_TbGeomConstraintsCB"));
    }
    if (!registry)
        return;
    for (const QString& id : ids)
        if (CKrUIToolbarItem* toolbar = FindUIItemById(toolbars, CKrString(id)))
            registry->SetToolBarVisible(toolbar, show);
}

void RefreshLayoutTabs()
{
    if (beditHeadless() || !CKrTestUtils::IsGUIEnabled())
        return;
    CKrSystemServices* services = GetKrSystemServices();
    try {
        CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
        // The preference is written back with the value it already has; the call is made for the
        // setter's effect on the tabs, not to change the setting.
        CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
        if (display)
            display->SetDisplayLayoutTabs(display->GetDisplayLayoutTabs());
    } catch (const OdError&) {
        // Services without profiles show no layout tabs to refresh.
    }
}

// Walks from the active document to its database, the "BEDIT" history and the innermost edit in
// it. A missing link at any step ends the walk quietly, since this runs before every command and
// most of them have no such edit. The mark is set once and not written again.
void MarkBlockEditorStarted()
{
    if (!beditBlockEditorOpen())
        return;
    CKrDocument* document = ACTIVE_DOCUMENT();
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    auto* krDatabase = dynamic_cast<CKrDatabase*>(database.get());
    CKrDatabaseHistory* histories = krDatabase ? krDatabase->GetDatabaseHistory() : nullptr;
    auto* edits = histories ? dynamic_cast<CKrRefEditHistoryBase*>(histories->GetHistory(CKrString("BEDIT"))) : nullptr;
    CKrRefEditSettings* settings = edits ? edits->GetInnermostEdit() : nullptr;
    if (settings && !settings->IsBEditStarted())
        settings->SetBEditStarted(true);
}

bool UpdateBlockEditorRibbon(bool force)
{
    CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
    if (!utils || !beditHasMainWindow())
        return false;
    // Classic toolbar mode leaves the state at 0 even while a block is edited. The editor is asked
    // before the test, so a document that answers yes to both counts as state 1.
    int state = 0;
    if (!KrRibbonIsClassicToolbarMode()) {
        CKrDocument* document = ACTIVE_DOCUMENT();
        if (document && utils->IsInBlockEditor(document))
            state = 1;
        else if (document && utils->IsInTestBlock(document))
            state = 2;
    }
    beditState& stored = beditStates();
    // With 1 stored and the editor still open, an unforced call ends here and the tabs are not
    // added twice.
    if (state == stored.block && !force)
        return false;
    CKrUIGroup* main = beditMainGroup();
    CKrRibbonBar* bar = beditRibbonBar();
    // Tabs are added only when no editing tabs are up. If some are, the new state is still
    // recorded below and the call returns true. State 0 adds nothing and removes nothing; taking
    // tabs away is the job of RemoveEditingTabsWhenDone.
    if (state == 1 && main && bar && !bar->HasEditingContextualTabs()) {
        // Selection tabs have to go first. CKrRibbonBarImpl records no return page for editing
        // tabs opened on top of selection tabs, and its HideContextualTabs then refuses to remove
        // either.
        if (bar->HasSelectionContextualTabs())
            bar->HideContextualTabs(1);
        // The base tab is tried only outside custom block mode; the plain tab serves both for that
        // mode and when the main group lacks the base tab.
        CKrUIRibbonTab* tab = utils->IsCustomBlockMode() ? nullptr : beditTab(main, "ID_TabCustomBlockBase");
        if (!tab)
            tab = beditTab(main, "ID_TabCustomBlock");
        if (tab)
            bar->ShowContextualTab(tab, 2, false, false);
        beditShowOnEveryPage(bar, beditTab(main, "ID_TabCustomBlockClose"), true);
    } else if (state == 2 && main && bar && !bar->HasEditingContextualTabs()) {
        beditShowOnEveryPage(bar, beditTab(main, "ID_TabCustomBlockTestClose"), false);
    }
    stored.block = state;
    return true;
}

// Unlike the block editor's update, this one also takes its tabs away. A forced call while editing
// therefore removes all type 2 tabs and builds the close tab again.
bool UpdatePatternEditorRibbon(bool force)
{
    if (!beditHasMainWindow())
        return false;
    const bool editing = beditPatternEditing();
    beditState& stored = beditStates();
    if (!force && editing == stored.pattern)
        return false;
    CKrRibbonBar* bar = beditRibbonBar();
    if ((force || stored.pattern) && bar)
        bar->HideContextualTabs(2);
    if (!editing) {
        stored.pattern = false;
        return true;
    }
    CKrUI* ui = beditUI();
    CKrUIGroup* main = beditMainGroup();
    // Leaves the stored flag as it was, so if it was false the next unforced call tries again once
    // the user interface exists.
    if (!ui || !main)
        return false;
    if (bar && !bar->HasEditingContextualTabs()) {
        if (bar->HasSelectionContextualTabs())
            bar->HideContextualTabs(1);
        beditShowOnEveryPage(bar, beditTab(main, "ID_TabPatternClose"), true);
    }
    stored.pattern = true;
    return true;
}

bool RemoveEditingTabsWhenDone()
{
    beditState& stored = beditStates();
    CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
    CKrDocument* document = ACTIVE_DOCUMENT();
    const bool inEditor = utils && document && utils->IsInBlockEditor(document);
    const bool inTest = utils && document && utils->IsInTestBlock(document);
    // Each mode ends by its own test: with block 1 stored, switching to a drawing that is not in
    // the block editor is enough. With the ribbon off the answer is yes regardless of the stored
    // state, so every such call returns true.
    const bool done = !beditRibbonOn() || (stored.block == 1 && !inEditor) || (stored.block == 2 && !inTest) ||
                      (stored.pattern && !beditPatternEditing());
    if (!done)
        return false;
    if (CKrRibbonBar* bar = beditRibbonBar())
        bar->HideContextualTabs(2);
    // Both records are cleared together because hiding type 2 takes the block and the pattern tabs
    // alike.
    stored.block = 0;
    stored.pattern = false;
    return true;
}

int GetBlockRibbonState()
{
    return beditStates().block;
}

bool IsPatternRibbonShown()
{
    return beditStates().pattern;
}

// --- the reactor ---------------------------------------------------------------------------

void CKrBEditUIReactor::DocumentCreated(CKrDocument* document)
{
    // Only remembers the document; the command waits for DocumentActivated. FILEDIA 0 switches the
    // automatic opening off. A drawing whose model space is not yet a custom block still qualifies
    // if the converter accepts it.
    try {
        OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
        if (!database || !utils || KrReadVariableNumber("FILEDIA", 1) == 0)
            return;
        const OdDbObjectId modelSpace = database->getModelSpaceId();
        if (utils->IsCustomBlock(modelSpace))
            m_pending = document;
        else if (CKrCustBlockConverterUtils* converter = CKrCustBlockConverterUtils::Get())
            if (converter->AcceptsForConversion(document, modelSpace))
                m_pending = document;
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrBEditUIReactor::DocumentActivated(CKrDocument* document)
{
    try {
        // BEDITNAME is read afresh here, so toolbars hidden on leaving a drawing return only if
        // the editor is open now.
        if (KrRibbonIsClassicToolbarMode() && beditBlockEditorOpen())
            KrRibbonShowBlockEditorToolBars(true);
        RefreshLayoutTabs();
        // The pending document is cleared before the command is posted, so an activation that
        // arrives during the post cannot post it a second time.
        if (document && document == m_pending) {
            m_pending = nullptr;
            if (CKrSystemServices* services = GetKrSystemServices()) {
                OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString("_EDITBLOCKDRAWING"));
                chain->setNext(OdResBuf::newRb(kRtNone));
                services->PostCommand(nullptr, chain);
            }
        }
        // Activating a different document also drops the request: the drawing opens in the block
        // editor only if it is the next one activated.
        m_pending = nullptr;
    } catch (...) {
        m_pending = nullptr;
        CKrUtils::Lippincott();
    }
}

void CKrBEditUIReactor::DocumentToBeDeactivated(CKrDocument*)
{
    try {
        if (KrRibbonIsClassicToolbarMode() && beditBlockEditorOpen())
            KrRibbonShowBlockEditorToolBars(false);
        RefreshLayoutTabs();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrBEditUIReactor::commandWillStart(OdEdCommand*, OdEdCommandContext*)
{
    try {
        MarkBlockEditorStarted();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrBEditUIReactor::modelessOperationWillStart(const OdString&)
{
    try {
        MarkBlockEditorStarted();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

// The three ways a command can end share one handler, because a cancelled or failed command also
// needs the toolbars and layout tabs brought up to date.
void CKrBEditUIReactor::commandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    OnCommandEnded(command, context);
}

void CKrBEditUIReactor::commandCancelled(OdEdCommand* command, OdEdCommandContext* context)
{
    OnCommandEnded(command, context);
}

void CKrBEditUIReactor::commandFailed(OdEdCommand* command, OdEdCommandContext* context)
{
    OnCommandEnded(command, context);
}

void CKrBEditUIReactor::OnCommandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    try {
        static const char* const toolbarCommands[] = {"_EDITBLOCK", "_MAKEBLOCK",  "_-EDITBLOCK", "_EDITBLOCKDRAWING",
                                                      "_CBCLOSE",   "_CLOSE",      "_EXIT",       "_CLOSEALL"};
        const OdString name = beditCommandName(command);
        // A call without a command counts as a possible switch. For a command outside the list the
        // toolbars are left as they are, which spares the lookup after ordinary commands.
        bool switches = !command;
        for (const char* known : toolbarCommands)
            switches = switches || name == OdString(known);
        // Passing the combined condition hides as well as shows: after "_CBCLOSE" with BEDITNAME
        // empty, the argument is false and the toolbars go.
        if (switches)
            KrRibbonShowBlockEditorToolBars(KrRibbonIsClassicToolbarMode() && beditBlockEditorOpen());
        RefreshLayoutTabs();
        auto* krContext = dynamic_cast<CKrCommandContext*>(context);
        CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
        // The document comes from the command's context rather than from the active document, so
        // the state is updated for the drawing the command ran in.
        if (utils && command && krContext && name != OdString("_DOCINIT"))
            utils->UpdateDocumentState(krContext->GetDocument());
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrBEditUIReactor::sysVarChanged(OdDbDatabase*, const OdString& name)
{
    try {
        if (QString(name).compare(QLatin1String("WSCURRENT"), Qt::CaseInsensitive) != 0)
            return;
        // Only classic mode touches the toolbars after a workspace change; with the ribbon on, the
        // layout tabs alone are refreshed.
        if (KrRibbonIsClassicToolbarMode())
            KrRibbonShowBlockEditorToolBars(beditBlockEditorOpen());
        RefreshLayoutTabs();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CreateBEditUIReactor()
{
    beditRegistration().Create();
    // The bars object is a static that outlives the reactor, so the receiver gets a plain pointer
    // and owns nothing.
    KrSetBlockEditorBars(&beditBarsObject());
}

void DestroyBEditUIReactor()
{
    // Undoes the creation in reverse: the bars are withdrawn before the reactor goes.
    KrSetBlockEditorBars(nullptr);
    beditRegistration().Destroy();
}

CKrBEditUIReactor* GetBEditUIReactor()
{
    return beditRegistration().Get();
}
