/*
 * Switches the ribbon's contextual tabs as the selection, the running command, the workspace and
 * the active document change. The selection is turned into a key from the class or DXF name of its
 * objects, TabsForKey finds the tab definitions whose selector rule equals that key, and the
 * ribbon bar shows them. Old tabs are left before new ones appear, mostly through
 * LeaveContextualTabs, which either returns to a remembered page or hides the tabs. The hatch
 * settings are shared state: their edit mode tells the tab of selected hatches from that of the
 * hatch command.
 */
#include "KrRibbonTracker.h"
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrAssocPatternUtils.h"
#include "KrBEditUIReactor.h"
#include "KrCommandToken.h"
#include "KrConstraints.h"
#include "KrApplicationPeers.h"
#include "KrExpressionParser.h"
#include "KrHatchCommandSettings.h"
#include "KrHatchControls.h"
#include "KrHostAppServices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRefEditUI.h"
#include "KrRibbonPropertyControls.h"
#include "KrRibbonTabImpl.h"
#include "KrRibbonTables.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbTable.h"
#include "OdDbXrefGraph.h"
#include "OdError.h"
#include "QtnRibbonBar.h"
#include "QtnRibbonPage.h"
#include <QMainWindow>
#include <QTimer>
#include <memory>

namespace KrRibbonTrackerLocal {
// These bits are tested against a command's flags(). The transparent bit lets shown tabs stay when
// a command starts, and the keeps-tabs bit also stops LeaveContextualTabs unless it is forced. The
// pickfirst bit overrides both when the selection changes during a command.
constexpr OdInt32 kTransparentFlag = 0x1;
constexpr OdInt32 kUsesPickfirstFlag = 0x2;
constexpr OdInt32 kKeepsTabsFlag = 0x4000000;

// Null when there are no system services; the helpers below pass that on as a neutral value, so
// their callers need no check of their own.
CKrHostAppServices* trackerHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrUI* trackerUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

int trackerRibbonState()
{
    CKrHostAppServices* host = trackerHost();
    // Missing host services read as 0, the same value on which commandWillStart does nothing and
    // sysVarChanged only takes the editing tabs away.
    return host ? host->getRIBBONSTATE() : 0;
}

// The selection limit: more selected objects than this turn the tracker
// off (0 or less: no limit).
bool trackerOverLimit(int count)
{
    CKrHostAppServices* host = trackerHost();
    const int limit = host ? host->getRIBBONCONTEXTSELLIM() : 0;
    // The limit itself is still allowed: with a limit of 100, 100 objects pass and 101 are over.
    // Without host services the limit is 0, so no count is over it.
    return limit > 0 && count > limit;
}

bool trackerContextualMode()
{
    return CKrUtils::IsEnabledDebugMode2_Contextual_Tabs();
}

CKrRibbonBar* trackerBar()
{
    CKrApplication* application = GetKrApplication();
    // Without a main window there is no bar for the callers, even if the ribbon object exists;
    // they all test for null.
    if (!application || !application->GetMainWindow())
        return nullptr;
    CKrRibbonUI* ribbon = GetKrRibbonUI();
    return ribbon ? ribbon->GetRibbonBar() : nullptr;
}

Qtitan::RibbonBar* trackerKitBar(CKrRibbonBar* bar)
{
    return bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr;
}

// The page of the editing tab of the definition's id, or -1: the block
// editor's reactor may have shown it before the tab selector names it.
int trackerEditingPageOf(CKrRibbonBar* bar, CKrUIRibbonTab* tab)
{
    Qtitan::RibbonBar* kit = trackerKitBar(bar);
    // A null bar or tab ends the loop at once and gives -1. Type 2 is the number OnCommandEnded
    // passes to ShowContextualTab for these tabs, so a page of another type with the same object
    // name isn't taken for one.
    for (int i = 0; kit && tab && i < kit->getPageCount(); ++i) {
        auto* page = qobject_cast<CKrRibbonTabImpl*>(kit->getPage(i));
        if (page && page->GetContextualType() == 2 && page->objectName() == QString(tab->GetUID()))
            return i;
    }
    return -1;
}

// The ribbon shows the page with its signals blocked: no page-change
// handler runs.
void trackerSetPageQuietly(CKrRibbonBar* bar, int index)
{
    Qtitan::RibbonBar* kit = trackerKitBar(bar);
    if (!kit)
        return;
    const bool blocked = kit->blockSignals(true);
    kit->setCurrentPageIndex(index);
    // Puts back the earlier state instead of plain false, so signals that a caller had already
    // blocked stay blocked.
    kit->blockSignals(blocked);
}

CKrSelectionSetImplPrivate* trackerSelection(CKrDocument* document)
{
    // Null for a missing document and for a selection set of another implementation; trackerCount
    // and trackerFirst treat both as an empty selection.
    return document ? dynamic_cast<CKrSelectionSetImplPrivate*>(document->GetSelectionSet()) : nullptr;
}

int trackerCount(CKrSelectionSetImplPrivate* selection)
{
    return selection ? selection->GetCount() : 0;
}

OdDbObjectId trackerFirst(CKrSelectionSetImplPrivate* selection)
{
    return selection && selection->GetCount() > 0 ? selection->GetAt(0) : OdDbObjectId();
}

// The running command of the document: its innermost token's command.
OdEdCommandPtr trackerRunningCommand(CKrDocument* document)
{
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    const CKrCommandToken* token = context ? context->GetTopToken() : nullptr;
    // An empty pointer when no command runs; callers test it before reading flags or names.
    return token ? token->GetCommand() : OdEdCommandPtr();
}

bool trackerNamed(const OdString& name, const char* text)
{
    return QString(name).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// The command the reference-manager toggle posted: the static parser's
// seventh flag byte.
bool trackerIgnoredByParser()
{
    CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
    // The flag index counts from zero, hence 6 for the seventh.
    return parser && parser->GetParserData().flag(6) == 1;
}

// The DXF name of a class: that of a member of exactly the class, else the
// class name without its kit prefix.
QString trackerClassDxfName(const OdRxClass* cls, const OdDbObject* sample)
{
    if (!cls)
        return QString();
    // Only an exact match may lend its DXF name. If the common class is a base of the sample's
    // class, the sample's name would describe one member and not the whole selection.
    if (sample && sample->isA() == cls)
        return sample->dxfName();
    QString name = cls->name();
    // A class named AcDbLine, for example, becomes Line here and LINE on return. A name with
    // neither prefix is only put in upper case.
    for (const char* prefix : {"OdDb", "AcDb"})
        if (name.startsWith(QLatin1String(prefix)))
            name = name.mid(4);
    return name.toUpper();
}

// The class name of a dimension: the kind's subclass marker.
QString trackerDimensionClassName(const OdDbDimension* dimension)
{
    const OdArray<OdString>& kinds = dimension->kindMarkers();
    // The last marker in the list names the kind; the type number is used only when there are no
    // markers.
    if (!kinds.isEmpty())
        return kinds[kinds.size() - 1];
    static const char* const byType[] = {"AcDbRotatedDimension",   "AcDbAlignedDimension", "AcDb2LineAngularDimension",
                                         "AcDbDiametricDimension", "AcDbRadialDimension",  "AcDb3PointAngularDimension",
                                         "AcDbOrdinateDimension"};
    // The low three bits select the name and higher bits are masked off: a type of 36 gives 36 & 7
    // = 4, the radial dimension. The value 7 has no entry and falls back to the rotated dimension,
    // which keeps the index inside the table.
    const int type = dimension->dimensionType() & 0x07;
    return QString::fromLatin1(type < 7 ? byType[type] : byType[0]);
}

QString trackerKey(const QString& name)
{
    // Upper case gives one spelling for the remembered key; comparisons with literals such as
    // AcHatchSelected therefore have to ignore case.
    return (name + kKrContextualTabSuffix).toUpper();
}

void trackerClearHatchTable(bool force)
{
    // Without force the controls are kept while a selection tab is still up, and also when there
    // is no bar to ask. With force they are cleared in either case.
    if (!force) {
        CKrRibbonBar* bar = trackerBar();
        if (!bar || bar->HasSelectionContextualTabs())
            return;
    }
    HatchCommandSettings::getHCS()->ClearControls();
}

// The editing-tab updates of the block editor, the reference editor and
// the pattern editor: those that take tabs away, then those that show them.
void trackerEndEditingTabs()
{
    // Callers that refresh the editing tabs run this before trackerShowEditingTabs, so tabs of a
    // finished edit are gone before those still needed are shown.
    RemoveEditingTabsWhenDone();
    HideEditComponentRibbonTab();
}

void trackerShowEditingTabs()
{
    UpdateBlockEditorRibbon(false);
    ShowEditComponentRibbonTab(false);
    UpdatePatternEditorRibbon(false);
}

// Tells whether a workspace tab takes up a page of the ribbon. TablePageIndex relies on it to turn
// a position in the workspace into a page index, so a wrong answer for a tab ahead of the table
// tab shifts the result by one.
bool trackerShownAsPage(const CKrString& id)
{
    const QString text = id;
    if (text == QLatin1String("ID_TabParametric"))
        return GetConstraintUtils() != nullptr;
    if (text == QLatin1String("ID_Tab3DMouse"))
        return false;
    // With an active profile the page depends on a tablet being available; without one, or when
    // the lookup throws OdError, it counts as shown.
    if (text == QLatin1String("ID_InputDevices")) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrProfile* profile = nullptr;
        try {
            profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
        } catch (const OdError&) {
            // Services without profiles: no preferences, the page shows.
        }
        if (!profile)
            return true;
        CKrTabletUtils* tablet = CKrTabletUtils::Get();
        return tablet && tablet->DeviceAvailable();
    }
    return true;
}
} // namespace KrRibbonTrackerLocal

using namespace KrRibbonTrackerLocal;

CKrRibbonTracker::CKrRibbonTracker(CKrDocument* document) : m_document(document)
{
    // Registers with the editor and the document manager. The destructor has to undo both, or they
    // would go on calling a tracker that no longer exists.
    m_editor = odedEditor();
    if (m_editor)
        m_editor->addReactor(this);
    if (CKrSystemServices* services = GetKrSystemServices()) {
        m_documents = &services->GetDocumentManager();
        m_documents->AddReactor(this);
    }
}

CKrRibbonTracker::~CKrRibbonTracker()
{
    if (m_editor)
        m_editor->removeReactor(this);
    // The pointer is checked for being live first, so nothing is called through it once the
    // manager is gone.
    if (CKrDocumentManager::IsLive(m_documents))
        m_documents->RemoveReactor(this);
}

// --- keys and tabs --------------------------------------------------------------------------

std::vector<CKrUIRibbonTab*> CKrRibbonTracker::TabsForKey(const QString& key)
{
    std::vector<CKrUIRibbonTab*> tabs;
    CKrUI* ui = trackerUI();
    // The unique_ptr owns the iterator from GetGroups and deletes it on leaving the function; a
    // null one skips the loop.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui ? ui->GetGroups() : nullptr);
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIGroup* group = groups->Current();
        CKrUIRibbonTabSelectorCollection* selectors = group ? group->GetRibbonTabSelectors() : nullptr;
        for (unsigned i = 0; selectors && i < selectors->GetCount(); ++i) {
            CKrUIRibbonTabSelector* selector = selectors->GetAt(i);
            // The rule must equal the whole key apart from case; part of a name doesn't match.
            if (!selector || QString(selector->GetRule()).toUpper().compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // Tab ids are looked up in the group that holds the selector, so equal ids in two
            // groups don't mix. Several selectors with the same rule all add their tabs, in group
            // order, and callers that show one tab take the first.
            for (const CKrString& id : selector->GetTabs())
                tabs.push_back(FindUIItemById(group->GetRibbonTabs(), id));
        }
    }
    return tabs;
}

QString CKrRibbonTracker::KeyOfSingleSelection()
{
    const OdDbObjectId first = trackerFirst(trackerSelection(ACTIVE_DOCUMENT()));
    if (first.isNull())
        return QString();
    const OdDbObjectPtr object = KrOpenForReadOrNull(first);
    if (!object)
        return QString();
    QString name = kKrContextualTabPrefix + QString(object->dxfName());
    // Dimensions are keyed by their kind instead of their DXF name, so a radial and an aligned
    // dimension can have different tabs.
    if (const auto* dimension = dynamic_cast<const OdDbDimension*>(object.get()))
        name = trackerDimensionClassName(dimension);
    const QString key = trackerKey(name);
    // Kept for KeyOfMultipleSelection, which uses it again when the selection grows to several
    // dimensions. An empty selection clears it in OnMainSelectionSetChanged.
    m_rememberedKey = key;
    return key;
}

bool CKrRibbonTracker::KeyOfMultipleSelection(QString& key)
{
    key.clear();
    CKrSelectionSetImplPrivate* selection = trackerSelection(ACTIVE_DOCUMENT());
    const OdDbObjectId first = trackerFirst(selection);
    if (first.isNull())
        return false;
    OdRxClass* common = selection->GetCommonBaseClass();
    // Several dimensions keep the tab of the one keyed before. This path returns true without
    // checking that tabs exist for the key; the caller's TabsForKey finds that out.
    if (common && common->isDerivedFrom(OdDbDimension::desc()) && !m_rememberedKey.isEmpty()) {
        key = m_rememberedKey;
        return true;
    }
    return KeyByClass(common, first, key);
}

// Builds the key from the common class of the selection, with the first object as its sample. True
// only if some tab is defined for the key. The key is filled in even when the result is false for
// lack of tabs, so callers must go by the result and not by an empty key.
bool CKrRibbonTracker::KeyByClass(OdRxClass* common, const OdDbObjectId& first, QString& key) const
{
    key.clear();
    const OdDbObjectPtr object = KrOpenForReadOrNull(first);
    if (!common || !object)
        return false;
    if (common->isDerivedFrom(OdDbDimension::desc())) {
        const auto* dimension = dynamic_cast<const OdDbDimension*>(object.get());
        // A first object that is a dimension gives its own kind; otherwise the common class name
        // is used as it is.
        key = trackerKey(dimension ? trackerDimensionClassName(dimension) : QString(common->name()));
    } else if (common->isDerivedFrom(OdDbBlockReference::desc())) {
        // Block references take the DXF name of the first object, whatever the common class is
        // called.
        key = trackerKey(kKrContextualTabPrefix + QString(object->dxfName()));
    } else {
        key = trackerKey(kKrContextualTabPrefix + trackerClassDxfName(common, object.get()));
    }
    return !TabsForKey(key).empty();
}

bool CKrRibbonTracker::PageForKey(const QString& key, int& index) const
{
    // Stays -1 for each false result, so the index is a page only when true is returned.
    index = -1;
    const std::vector<CKrUIRibbonTab*> tabs = TabsForKey(key);
    if (tabs.empty() || !tabs.front())
        return false;
    Qtitan::RibbonBar* kit = trackerKitBar(trackerBar());
    // Pages are matched by title, ignoring case, against the first tab of the key. The search runs
    // from the last page back, so of two pages with the same title the later one is found.
    for (int i = kit ? kit->getPageCount() - 1 : -1; i >= 0; --i) {
        Qtitan::RibbonPage* page = kit->getPage(i);
        if (page && page->title().compare(QString(tabs.front()->GetText()), Qt::CaseInsensitive) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

int CKrRibbonTracker::TablePageIndex()
{
    CKrUI* ui = trackerUI();
    CKrUIWorkspace* workspace = ui ? ui->GetCurrentWorkspace() : nullptr;
    CKrUIRibbonTabCollection* references = workspace ? workspace->GetRibbonTabs() : nullptr;
    // Goes down by one for each tab ahead of the table tab that has no page. With the table tab at
    // position 5 and ID_Tab3DMouse before it, the result is 5 - 1 = 4.
    int correction = 0;
    for (unsigned i = 0; references && i < references->GetCount(); ++i) {
        CKrUIRibbonTab* reference = references->GetAt(i);
        if (!reference)
            continue;
        if (reference->GetUID() == CKrString("ID_TableTab"))
            return int(i) + correction;
        if (!trackerShownAsPage(reference->GetUID()))
            --correction;
    }
    // The workspace doesn't list the table tab; ShowTableTab then shows it as a contextual tab
    // instead.
    return -1;
}

// --- leaving and the table tab ---------------------------------------------------------------

void CKrRibbonTracker::LeaveContextualTabs(bool force)
{
    // A running command with the keeps-tabs bit holds the tabs, except _MAINSELECT, which lets
    // them go despite the bit. With force the running command isn't looked at.
    if (!force) {
        const OdEdCommandPtr command = trackerRunningCommand(ACTIVE_DOCUMENT());
        if (command && !trackerNamed(command->globalName(), "_MAINSELECT") && (command->flags() & kKeepsTabsFlag))
            return;
    }
    CKrRibbonBar* bar = trackerBar();
    if (!bar)
        return;
    // A remembered page means ShowTableTab moved the ribbon to the table page, so leaving is a
    // quiet return to the page before it. The memory is used up by this, and the next call hides
    // the contextual tabs.
    if (m_rememberedPage >= 0) {
        trackerSetPageQuietly(bar, m_rememberedPage);
        m_rememberedPage = -1;
    } else {
        bar->HideContextualTabs(1);
    }
}

void CKrRibbonTracker::ShowTableTab()
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr;
    CKrRibbonContextualState* state = points ? points->GetRibbonContextualState() : nullptr;
    CKrUI* ui = trackerUI();
    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
    CKrUIRibbonTab* table = main ? FindUIItemById(main->GetRibbonTabs(), CKrString("ID_TableTab")) : nullptr;
    // Needs a contextual state of kind 2 and a table tab defined in the main group; otherwise the
    // ribbon stays as it is.
    if (!state || state->GetKind() != 2 || !table)
        return;
    const int index = TablePageIndex();
    CKrRibbonBar* bar = trackerBar();
    if (!bar)
        return;
    if (index >= 0) {
        // Update can come here again and again while a table is active. Only the first time
        // records the page; a later one would store the table page itself and there would be no
        // way back.
        if (m_rememberedPage == -1)
            m_rememberedPage = bar->GetCurrentTabIndex();
        trackerSetPageQuietly(bar, index);
    } else {
        bar->ShowContextualTab(table, 1, false, false);
    }
}

// --- the input point manager ------------------------------------------------------------------

void CKrRibbonTracker::Update(const CKrTrackerContext&, CKrHitTestInfo& info)
{
    try {
        CKrDocument* document = ACTIVE_DOCUMENT();
        // Keyboard events, a missing document and modeless operations leave both the published
        // state and the tabs alone.
        if (info.keyboardEvent || !document || document->IsModelessOperation())
            return;
        CKrSelectionSetImplPrivate* selection = trackerSelection(document);
        const int count = trackerCount(selection);
        if (trackerOverLimit(count))
            return;
        OdDbObjectId publish;
        if (count == 1) {
            publish = trackerFirst(selection);
            const OdDbObjectPtr object = publish.isNull() ? OdDbObjectPtr() : KrOpenForReadOrNull(publish);
            // A single table isn't published as the selected object, so a state of kind 2 stays in
            // place for ShowTableTab.
            if (object && object->isKindOf(OdDbTable::desc()))
                publish = OdDbObjectId();
        } else if (count >= 2) {
            QString key;
            // Several objects whose common class has tabs of its own end the update here, with the
            // published state untouched. Otherwise the first object stands for the selection.
            if (KeyByClass(selection->GetCommonBaseClass(), trackerFirst(selection), key))
                return;
            publish = trackerFirst(selection);
        }
        CKrInputPointManager* points = document->GetInputPointManager();
        if (points) {
            if (!publish.isNull()) {
                auto* state = new CKrRibbonContextualStateImpl;
                state->ObjectId() = publish;
                points->SetRibbonContextualState(state);
            } else if (points->GetRibbonContextualState() && points->GetRibbonContextualState()->GetKind() == 1) {
                points->SetRibbonContextualState(nullptr);
            }
            // Any state that is present ends the update here, so the tabs aren't left, even if
            // ShowTableTab finds it isn't of kind 2 and does nothing.
            if (trackerRibbonState() == 1 && points->GetRibbonContextualState()) {
                ShowTableTab();
                return;
            }
        }
        if (!info.commandInput)
            LeaveContextualTabs(false);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonTracker::OnMainSelectionSetChanged(CKrHitTestInfo& info)
{
    try {
        // A ribbon control writing to the selected objects: they are shown
        // anew, the selection stays, and the tab keeps the writing control.
        if (KrRibbonProperty::ModelessBracket::IsOpen())
            return;
        if (info.commandInput) {
            // The document of the event is preferred; the tracker's own is used when the event
            // names none.
            if (const OdEdCommandPtr command = trackerRunningCommand(info.document ? info.document : m_document)) {
                const OdInt32 flags = command->flags();
                // Commands that don't use the pickfirst set don't change the tab when they are
                // transparent, keep tabs or are _-EDITHATCH. Flags of 0x4000000 return here, while
                // 0x4000002 has the pickfirst bit and goes on.
                if (!(flags & kUsesPickfirstFlag) && ((flags & kTransparentFlag) ||
                                                      trackerNamed(command->globalName(), "_-EDITHATCH") ||
                                                      (flags & kKeepsTabsFlag)))
                    return;
                if (trackerIgnoredByParser())
                    return;
            }
        }
        CKrDocument* document = ACTIVE_DOCUMENT();
        if (!document || document->IsModelessOperation())
            return;
        CKrSelectionSetImplPrivate* selection = trackerSelection(document);
        const int count = trackerCount(selection);
        QString key;
        // The key is worked out even when contextual mode is off, so the remembered key follows
        // the selection in both modes. Several objects without a usable key leave the tabs by
        // force, whatever command is running.
        if (count == 1) {
            key = KeyOfSingleSelection();
        } else if (count == 0) {
            m_rememberedKey.clear();
        } else if (!KeyOfMultipleSelection(key)) {
            LeaveContextualTabs(true);
            return;
        }
        const bool mode = trackerContextualMode();
        if (key.compare(QLatin1String("AcHatchSelected"), Qt::CaseInsensitive) == 0) {
            if (!mode)
                return;
            LeaveContextualTabs(false);
            const OdDbObjectId first = trackerFirst(selection);
            // A single gradient hatch stops here: the old tabs are already left, but edit mode
            // isn't switched on and no tab is shown.
            if (count == 1 && !first.isNull()) {
                const OdDbObjectPtr object = KrOpenForReadOrNull(first);
                const auto* hatch = dynamic_cast<const OdDbHatch*>(object.get());
                if (hatch && hatch->isGradient())
                    return;
            }
            HatchCommandSettings* settings = HatchCommandSettings::getHCS();
            // Marks the settings as belonging to selected hatches. OnCommandEnded reads this to
            // avoid closing their tab when _HATCH ends.
            settings->SetEditMode(true);
            if (trackerOverLimit(count))
                return;
            // Emptied before filling, so hatches of an earlier selection aren't kept in the list.
            settings->m_editedHatches.clear();
            for (const OdDbObjectId& id : selection->GetIdArray())
                settings->m_editedHatches.append(id);
        } else if (key.compare(QLatin1String("AcInsertSelected"), Qt::CaseInsensitive) == 0 && count >= 1) {
            CKrAssocPatternUtils* patterns = CKrAssocPatternUtils::Get();
            // The insert tab needs every block reference in the selection to qualify: odDbIsXref
            // accepts its record, the name doesn't start with an asterisk and it isn't a pattern.
            // One that fails clears the key for all, so two xrefs and one ordinary block get no
            // tab. Objects that aren't block references are skipped.
            for (const OdDbObjectId& id : selection->GetIdArray()) {
                const OdDbObjectPtr object = KrOpenForReadOrNull(id);
                const auto* reference = dynamic_cast<const OdDbBlockReference*>(object.get());
                if (!reference)
                    continue;
                // A record that is no block record keeps no tab (the key goes).
                const OdDbObjectPtr record = KrOpenForReadOrNull(reference->blockTableRecord());
                const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(record.get());
                if (!block || !odDbIsXref(block->objectId()) || QString(block->getName()).startsWith(QLatin1Char('*')) ||
                    (patterns && patterns->IsPattern(id))) {
                    key.clear();
                    break;
                }
            }
        }
        if (!mode)
            return;
        // Left before the limit and the tab lookup are checked, so a selection that is too large
        // or has no tab doesn't keep the tab of the one before.
        LeaveContextualTabs(false);
        if (trackerOverLimit(count))
            return;
        const std::vector<CKrUIRibbonTab*> tabs = key.isEmpty() ? std::vector<CKrUIRibbonTab*>() : TabsForKey(key);
        if (tabs.empty())
            return;
        // A call that returned to a remembered page hid nothing, so for several objects this
        // second one gets to hide the contextual tabs.
        if (trackerContextualMode() && count > 1)
            LeaveContextualTabs(false);
        trackerClearHatchTable(false);
        // Only the first tab of the key is shown, as type 1, the same number LeaveContextualTabs
        // passes when hiding.
        if (CKrRibbonBar* bar = trackerBar())
            bar->ShowContextualTab(tabs.front(), 1, false, false);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

// --- the command stack ------------------------------------------------------------------------

void CKrRibbonTracker::commandWillStart(OdEdCommand* command, OdEdCommandContext* context)
{
    try {
        if (!command || trackerRibbonState() == 0)
            return;
        const OdString name = command->globalName();
        const OdInt32 flags = command->flags();
        const bool mainSelect = trackerNamed(name, "_MAINSELECT");
        // _MAINSELECT goes on in spite of the bit, because it may change which objects the tab is
        // for.
        if (!mainSelect && (flags & kKeepsTabsFlag))
            return;
        if (trackerIgnoredByParser())
            return;
        auto* krContext = dynamic_cast<CKrCommandContext*>(context);
        if (CKrDocument* document = krContext ? krContext->GetDocument() : nullptr) {
            // A command starting in a document that isn't active must not change the ribbon, which
            // shows the active one.
            if (document != ACTIVE_DOCUMENT())
                return;
            const qint32 active = KrReadVariableNumber("CMDACTIVE");
            // Bit 4 of CMDACTIVE returns by itself, while 0x20 and 0x40 do so only when the
            // context's state value is 0. A value of 5 returns at once; 0x21 with a state value of
            // 1 goes on.
            if ((active & 4) || ((active & (0x20 | 0x40)) && krContext->GetStateValue() == 0))
                return;
        }
        CKrRibbonBar* bar = trackerBar();
        const bool shown = bar && bar->HasSelectionContextualTabs();
        const bool mode = trackerContextualMode();
        // When _MAINSELECT starts and the current selection still has tabs, the shown ones stay,
        // which spares hiding a tab only to show it again.
        if (mode && shown && mainSelect) {
            CKrSelectionSetImplPrivate* selection = trackerSelection(ACTIVE_DOCUMENT());
            const int count = trackerCount(selection);
            QString key = kKrContextualTabPrefix;
            if (count == 1)
                key = KeyOfSingleSelection();
            else if (count > 1)
                KeyOfMultipleSelection(key);
            if (!TabsForKey(key).empty())
                return;
        }
        const bool hatch = mode && trackerNamed(name, "_HATCH");
        HatchCommandSettings* settings = HatchCommandSettings::getHCS();
        if (hatch) {
            settings->Fill(ACTIVE_DOCUMENT());
            settings->SetEditMode(false);
            int index = -1;
            // The creation tab is already in the ribbon, so the command takes it over with freshly
            // filled settings and no second one is added.
            if (PageForKey(QStringLiteral("AcHatchCreation"), index))
                return;
        }
        static const char* const keepPage[] = {"_EDITTABLECELL", "_PROPERTIES", "_PAN",
                                               "_PAN_INTERNAL",  "_ZOOM",       "_-EDITHATCH"};
        // Transparent commands and the names listed above run without closing the tab in use;
        // panning, for instance, leaves the tab of a selected object up.
        bool kept = (flags & kTransparentFlag) != 0;
        for (const char* keep : keepPage)
            kept = kept || trackerNamed(name, keep);
        if (shown && !kept && bar) {
            const int index = bar->GetCurrentTabIndex();
            auto* page = dynamic_cast<CKrRibbonTabImpl*>(bar->GetTab(index));
            // Records the page to return to before the tabs go. A type 1 page isn't recorded,
            // because it is one of the tabs about to be hidden.
            if (page && page->GetContextualType() != 1)
                bar->SetReturnTabIndex(index);
            LeaveContextualTabs(false);
        }
        if (hatch) {
            settings->Fill(ACTIVE_DOCUMENT());
            const std::vector<CKrUIRibbonTab*> tabs = TabsForKey(QStringLiteral("AcHatchCreation"));
            if (!tabs.empty()) {
                // The settings have to be reset before the tabs are shown: creation mode, no
                // controls left from an earlier tab and no edited hatches. Otherwise the creation
                // tab would open with the state of the last selection.
                settings->SetEditMode(false);
                settings->ClearControls();
                settings->m_editedHatches.clear();
                if (CKrRibbonBar* current = trackerBar())
                    for (CKrUIRibbonTab* tab : tabs)
                        current->ShowContextualTab(tab, 1, false, false);
            }
        }
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonTracker::commandEnded(OdEdCommand* command, OdEdCommandContext*)
{
    // Ended, cancelled and failed commands share one path, so an aborted hatch or block edit
    // updates the ribbon just as a finished one does.
    OnCommandEnded(command);
}

void CKrRibbonTracker::commandCancelled(OdEdCommand* command, OdEdCommandContext*)
{
    OnCommandEnded(command);
}

void CKrRibbonTracker::commandFailed(OdEdCommand* command, OdEdCommandContext*)
{
    OnCommandEnded(command);
}

void CKrRibbonTracker::OnCommandEnded(OdEdCommand* command)
{
    try {
        // Runs after every command, since any of them may have opened or closed an editor; ending
        // comes before showing so that stale tabs don't remain.
        trackerEndEditingTabs();
        trackerShowEditingTabs();
        // A missing command gives an empty name, which matches none of the commands below; the
        // editing tabs are still updated.
        const OdString name = command ? command->globalName() : OdString();
        if (trackerNamed(name, "_EDITBLOCK") || trackerNamed(name, "_-EDITBLOCK")) {
            if (CKrRibbonBar* bar = trackerBar())
                for (CKrUIRibbonTab* tab : TabsForKey(QStringLiteral("AcBlockEditorInProgress"))) {
                    // A tab shown already is made current, not added twice.
                    const int shown = trackerEditingPageOf(bar, tab);
                    if (shown >= 0)
                        trackerSetPageQuietly(bar, shown);
                    else
                        bar->ShowContextualTab(tab, 2, true, false);
                }
        }
        // The hatch command's tabs go with it, whatever the spelling of its
        // name: the creation tab it opened (not the tab of selected hatches)
        // and the controls on it.
        const bool hatch = trackerNamed(name, "_HATCH");
        int index = -1;
        // Edit mode means the tab belongs to selected hatches and must stay. Otherwise the tabs
        // are left only if the creation page is really in the ribbon.
        if (hatch && !HatchCommandSettings::getHCS()->IsEditMode() &&
            PageForKey(QStringLiteral("AcHatchCreation"), index))
            LeaveContextualTabs(false);
        // The end of _HATCH clears the controls even while a selection tab is shown; after other
        // commands they are cleared only when no such tab is left.
        trackerClearHatchTable(hatch);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

// --- the editor ------------------------------------------------------------------------------

void CKrRibbonTracker::sysVarChanged(OdDbDatabase*, const OdString& name)
{
    try {
        // Only a workspace change matters here, and the name has to match exactly, case included.
        if (name != OdString("WSCURRENT"))
            return;
        if (CKrRibbonBar* bar = trackerBar())
            bar->HideContextualTabs(1);
        if (trackerRibbonState() == 0) {
            trackerEndEditingTabs();
            return;
        }
        // After the workspace has been built again.
        CKrApplication* application = GetKrApplication();
        QObject* window = application ? application->GetMainWindow() : nullptr;
        if (!window)
            return;
        // A zero delay puts the update off until control is back in the event loop. With the
        // window as context object, Qt drops the call if the window is destroyed first.
        QTimer::singleShot(0, window, [] {
            // The lambda needs a handler of its own: by the time it runs, the function around it
            // has returned and its catch no longer applies.
            try {
                trackerShowEditingTabs();
            } catch (...) {
                CKrUtils::Lippincott();
            }
        });
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonTracker::pickfirstModified()
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    // A tracker answers only for its own document, and only while that one is active, so several
    // trackers don't handle the same change.
    if (!document || document != m_document)
        return;
    CKrHitTestInfo info;
    info.document = document;
    CKrUserIO* io = document->GetUserIO();
    // Pending user input makes the change count as made during a command, which turns on the
    // command checks in OnMainSelectionSetChanged.
    info.commandInput = io && io->IsPending();
    OnMainSelectionSetChanged(info);
}

void CKrRibbonTracker::mainFrameDestroyed(QWidget*)
{
    // The hatch buttons' handler lets go of the ribbon's controls.
    CKrHatchRibbonBtnClickHandler::Get()->disconnect();
}

// --- the documents --------------------------------------------------------------------------

void CKrRibbonTracker::DocumentToBeDestroyed(CKrDocument* document)
{
    try {
        // Drops the hatch settings kept for this document, so no entry stays behind for one that
        // is gone. It acts on whichever document is closing, not just the tracker's own.
        HatchCommandSettings::getHCS()->removeSettings(document);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonTracker::DocumentToBeDeactivated(CKrDocument*)
{
    try {
        // The ribbon is shared between documents, so the editing tabs and the selection tabs of
        // the one being left must go before another becomes active.
        trackerEndEditingTabs();
        if (CKrRibbonBar* bar = trackerBar())
            bar->HideContextualTabs(1);
    } catch (...) {
        CKrUtils::Lippincott();
    }
}

void CKrRibbonTracker::DocumentActivated(CKrDocument*)
{
    try {
        // Ends before showing, as after a command, so that the editing tabs match the document
        // just activated; selection tabs aren't brought back here.
        trackerEndEditingTabs();
        trackerShowEditingTabs();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}
