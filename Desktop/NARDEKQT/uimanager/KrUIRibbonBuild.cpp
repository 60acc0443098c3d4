// The ribbon built from the workspace in force: the full and the light
// rebuild, the pages of the tabs, emptying the ribbon before a reload, and
// the live widgets of the definitions enabled, disabled, shown and hidden.
#include "KrUIImpl.h"
#include "KrApplicationPeers.h"
#include "KrConstraints.h"
#include "KrDebugSettings.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include "KrMainFrame.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrTimer.h"
#include "KrCommandWindow.h"
#include <QAction>
#include <algorithm>
#include <QToolButton>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <set>

namespace {
// Null when the services or the main frame are missing or the frame's widget is no QMainWindow.
// UpdateRibbon, RebuildRibbon, ClearRibbon and FindRibbonPage take that as "no ribbon to work on"
// and return.
QMainWindow* ribbonMainWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

CKrHostAppServices* ribbonHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// Without host services the state reads 0, so the callers treat the ribbon as off.
int ribbonState()
{
    CKrHostAppServices* host = ribbonHost();
    return host ? host->getRIBBONSTATE() : 0;
}

// Has no effect without host services, so a caller that needs the state afterwards reads it again
// with ribbonState() rather than assuming the value was kept.
void setRibbonState(int state)
{
    if (CKrHostAppServices* host = ribbonHost())
        host->setRIBBONSTATE(OdInt16(state));
}

void updateRibbonFrame(bool enable)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->UpdateRibbonFrame(enable);
}

CKrPreferencesDisplay* ribbonDisplay()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    return profile ? profile->GetPreferences().GetDisplay() : nullptr;
}

// Without an active profile or display preferences the answer is false, which leaves the ribbon
// expanded.
bool ribbonMinimizedMode()
{
    CKrPreferencesDisplay* display = ribbonDisplay();
    return display && display->GetRibbonMinimizedMode();
}

// The bar lays itself out again: one pixel taller and back.
void nudgeRibbon(CKrRibbonBar* bar)
{
    QWidget* widget = bar->GetWidget();
    const QSize size = widget->size();
    // Qt sends no resize event for an unchanged size, so the height has to differ for a moment:
    // 1200x150 becomes 1200x151 and then 1200x150 again.
    widget->resize(size.width(), size.height() + 1);
    widget->resize(size);
}

// The parent a definition stands in: the row or split button of a row
// item, the panel or row panel of a row, the tab of a panel.
CKrUIRibbonItem* ribbonParent(CKrUIRibbonItem* item)
{
    // The casts are static, so GetType() must agree with the object's real class. A type not
    // listed, such as a tab, has no parent here and ends the climb in GetRibbonItemLocation.
    switch (item->GetType()) {
    case CKrUIRibbonItem::kPanel:
        return static_cast<CKrUIRibbonPanel*>(item)->GetTab();
    case CKrUIRibbonItem::kRow:
        return static_cast<CKrUIRibbonRow*>(item)->GetOwner();
    case CKrUIRibbonItem::kSplitButton:
    case CKrUIRibbonItem::kCommandButton:
    case CKrUIRibbonItem::kControl:
    case CKrUIRibbonItem::kGallery:
    case CKrUIRibbonItem::kRowPanel:
    case CKrUIRibbonItem::kButton:
    case CKrUIRibbonItem::kToggleButton:
    case CKrUIRibbonItem::kDataBoundDropDown:
        return static_cast<CKrUIRibbonRowItem*>(item)->GetOwner();
    default:
        return nullptr;
    }
}

QString ribbonPageName(CKrUIRibbonTab* tab)
{
    return KrUIRibbonPageName(tab);
}

// The controls of the pages held disabled while no drawing is open.
std::vector<QPointer<QWidget>>& heldDrawingControls()
{
    // One list for the whole process, kept between calls so that a later call can release what an
    // earlier one disabled. Pages may be deleted in between; QPointer then turns null instead of
    // dangling.
    static std::vector<QPointer<QWidget>> held;
    return held;
}

// A widget that is no command button, or a button without a definition, counts as needing a
// drawing.
bool runsWithoutDrawing(QWidget* widget)
{
    auto* button = dynamic_cast<CKrRibbonCommandButton*>(widget);
    CKrUIItemDefinition* definition = button ? button->GetDefinition() : nullptr;
    return definition && !definition->RequiresDocument();
}

// Disables what under the widget needs a drawing; a widget holding a
// control that runs without one stays enabled, its other children are
// disabled one by one.
void holdDrawingControlsUnder(QWidget* parent)
{
    // One level at a time: disabling a Qt widget disables all its descendants too, so a container
    // may be disabled whole only when nothing below it has to stay usable.
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Children that are windows of their own are left alone, and so is a button that runs
        // without a drawing, together with everything below it.
        if (child->isWindow() || runsWithoutDrawing(child))
            continue;
        const QList<QWidget*> below = child->findChildren<QWidget*>();
        if (std::any_of(below.begin(), below.end(), runsWithoutDrawing)) {
            // Some descendant must stay enabled, so this container does too and the same choice is
            // made for each of its children. With New and Line in one row, the row stays enabled
            // and Line alone is disabled.
            holdDrawingControlsUnder(child);
        } else if (child->isEnabled()) {
            // Only widgets that were enabled are disabled and remembered. One already disabled for
            // another reason is not in the list, so the release does not enable it by mistake.
            child->setEnabled(false);
            heldDrawingControls().emplace_back(child);
        }
    }
}

// Without a drawing the pages stay open for the commands that run without
// one (New, Open, Help...) and every other control of theirs is disabled;
// with a drawing those controls come back.
void holdDrawingControls(CKrRibbonBar* bar, bool hold)
{
    // The previous hold is undone first, even when a new one follows. Otherwise a second hold
    // would find the controls already disabled, not record them, and leave them disabled once a
    // drawing opens.
    for (const QPointer<QWidget>& widget : heldDrawingControls())
        if (widget)
            widget->setEnabled(true);
    heldDrawingControls().clear();
    if (!hold)
        return;
    for (int i = 0; i < bar->GetTabCount(); ++i)
        if (auto* page = dynamic_cast<QWidget*>(bar->GetTab(i)))
            holdDrawingControlsUnder(page);
}
} // namespace

// Joins the group's name and the tab's id with a dot: group G and id ID_TabHome give
// "G.ID_TabHome". A tab without a group gives the bare id and a null tab an empty string.
// FindRibbonPage matches both forms, so the two must change together.
QString KrUIRibbonPageName(CKrUIRibbonTab* tab)
{
    CKrUIGroup* group = tab ? tab->GetGroup() : nullptr;
    if (!tab)
        return QString();
    return group ? QString(group->GetName()) + QLatin1Char('.') + tab->GetUID() : QString(tab->GetUID());
}

// The panel goes to DeleteRibbonPanel even when no builder exists and the result is null, so a
// caller that passed a copy must not use it afterwards.
QWidget* CKrUIImpl::CreateRibbonPanelPreview(CKrUIRibbonPanel* panel, QWidget* parent, QObject* treeOwner,
                                             const CKrString& selectedId)
{
    CKrRibbonUI* builder = GetKrRibbonUI();
    QWidget* preview = builder ? builder->CreatePanelPreview(panel, parent, treeOwner, selectedId) : nullptr;
    // The preview holds what it needs of the definition; a copy made for
    // it (placed on a tab of its own) goes, a group's own panel stays.
    DeleteRibbonPanel(panel);
    return preview;
}

CKrRibbonBar* CKrUIImpl::GetRibbonBarFace() const
{
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    return ribbonUI && m_ribbonBar ? ribbonUI->AsRibbonBar(m_ribbonBar.data()) : nullptr;
}

CKrUIRibbonQuickAccessBar* CKrUIImpl::GetRibbonQuickAccessBar()
{
    CKrUIWorkspace* workspace = GetWorkspaceInForce();
    return workspace ? workspace->GetQuickAccessBar() : nullptr;
}

CKrUIRibbonSystemMenuItem* CKrUIImpl::GetRibbonSystemMenu()
{
    CKrUIWorkspace* workspace = GetWorkspaceInForce();
    CKrUIRibbonSystemMenuItem* menu = workspace ? workspace->GetSystemMenu() : nullptr;
    // The start-up menu names no application menu of its own: without a
    // drawing the ribbon keeps the current workspace's (its entries that
    // need a drawing are disabled).
    const bool empty = !menu || !menu->GetItems() || menu->GetItems()->GetCount() == 0;
    // Empty means no menu, no item collection or a collection of zero entries. When the workspace
    // in force is already the current one there is nothing to fall back to, and its menu is
    // returned as it is, possibly null.
    if (empty && workspace != m_currentWorkspace && m_currentWorkspace)
        return m_currentWorkspace->GetSystemMenu();
    return menu;
}

void CKrUIImpl::UpdateRibbon()
{
    CKrRibbonBar* bar = GetRibbonBarFace();
    if (!ribbonMainWindow() || !bar)
        return;
    // The flag selects the full path in RebuildRibbon and is also what ClearRibbon and
    // CreateRibbon require. Without it only the light path would run.
    bar->SetRebuildPending(true);
    RebuildRibbon();
    // Told after the rebuild, whichever way RebuildRibbon returned, including its early exits.
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrAPIUIHook* hook = helper->GetUIHook())
            hook->OnWorkSpaceLoaded();
}

// Two paths, chosen by the bar's rebuild-pending flag. The full one empties the bar, decides from
// the documents, the clean screen, RIBBONSTATE and the tabs whether pages are shown, and builds
// them through CreateRibbon. Leaving before CreateRibbon succeeds does not clear the flag here, so
// the next call tries the full path again.
void CKrUIImpl::RebuildRibbon()
{
    // Qt widgets may be touched on the application's thread only. A call from another thread is
    // dropped, not queued.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    QMainWindow* window = ribbonMainWindow();
    CKrRibbonBar* bar = GetRibbonBarFace();
    if (!window || !bar || CKrTestUtils::IsATFMode())
        return;

    // Light path: the quick access bar, the application button and the
    // pages' enabled states.
    if (!bar->IsRebuildPending()) {
        bar->CleanUp();
        // Document state 0 holds the controls that need a drawing; any other state releases them.
        // The full path does not do this.
        holdDrawingControls(bar, m_documentState == 0);
        bar->SetupSystemButton(GetRibbonSystemMenu());
        bar->CreateWorkspaceControls(GetRibbonQuickAccessBar());
        bar->BuildQuickAccessBar(true);
        return;
    }

    bool lastPageVisible = false;
    CKrUIRibbonTab* reopen = nullptr;
    const int pages = bar->GetTabCount();
    if (pages > 0) {
        CKrRibbonTab* last = bar->GetTab(pages - 1);
        // Read before ClearRibbon, which hides every tab; afterwards the answer would be false
        // each time.
        lastPageVisible = last && last->IsVisible();
        // An editing tab shown last comes back after the rebuild.
        if (last && bar->HasEditingContextualTabs() && m_mainGroup) {
            // The page is about to be cleared, so the tab's definition is looked up now by its
            // title. The first tab of the main group with the same text is taken.
            const QString title = last->GetTitle();
            CKrUIRibbonTabCollection* tabs = m_mainGroup->GetRibbonTabs();
            for (unsigned i = 0; tabs && i < tabs->GetCount() && !reopen; ++i)
                if (tabs->GetAt(i)->GetText() == title)
                    reopen = tabs->GetAt(i);
        }
        ClearRibbon();
    }
    const bool startPage = !CKrDebugSettings::Get(CKrString(QStringLiteral("startpage"))).isEmpty();

    CKrSystemServices* services = GetKrSystemServices();
    const int documents = services ? services->GetDocumentManager().GetDocumentCount() : 0;
    // Nothing is open and nothing asks for the ribbon: the last page was not visible, the document
    // state is 0, no documents exist and the start page setting is empty. The bar stays minimized
    // without pages, and the pending flag stays set.
    if (!lastPageVisible && m_documentState == 0 && documents == 0 && !startPage) {
        bar->SetMinimized(true);
        updateRibbonFrame(false);
        UpdateMenus();
        if (CKrTestUtils::IsGUIEnabled())
            window->setFocus();
        nudgeRibbon(bar);
        return;
    }
    // The pages were cleared above and are not rebuilt while the screen is clean. RIBBONSTATE is
    // left alone and the frame follows it, so the pending rebuild can bring the pages back later.
    if (m_cleanScreen) {
        bar->SetMinimized(true);
        updateRibbonFrame(ribbonState() != 0);
        if (ribbonState() == 0)
            UpdateMenus();
        return;
    }
    CKrUIRibbonTabCollection* tabs = GetRibbonTabs();
    const bool hasTabs = tabs && tabs->GetCount() != 0;
    // Brings RIBBONSTATE in line with what can be shown. State 1 without tabs or start page
    // becomes 0, and state 0 with tabs becomes 1. State 0 without tabs stays 0 with the bar
    // minimized.
    if (ribbonState() != 0) {
        if (hasTabs || startPage) {
            updateRibbonFrame(true);
            bar->SetMinimized(ribbonMinimizedMode());
            CreateRibbon(bar);
        } else {
            bar->SetMinimized(true);
            setRibbonState(0);
            updateRibbonFrame(false);
            UpdateMenus();
        }
    } else if (hasTabs) {
        setRibbonState(1);
        updateRibbonFrame(true);
        CreateRibbon(bar);
        bar->SetMinimized(ribbonMinimizedMode());
    } else {
        bar->SetMinimized(true);
        updateRibbonFrame(false);
        UpdateMenus();
    }
    // The quick access bar and the application button come with the pages
    // (a reload emptied them, and only a later light rebuild would fill
    // them again).
    if (ribbonState() != 0)
        bar->BuildQuickAccessBar(true);
    if (CKrTestUtils::IsGUIEnabled())
        if (CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr)
            if (CKrCommandWindow* command = frame->GetCommandWindow())
                command->setFocus();
    nudgeRibbon(bar);
    // Comes last because CreateRibbon leaves out the tabs listed by the selectors; the editing tab
    // has to be opened on top of the finished pages.
    if (reopen)
        bar->ShowContextualTab(reopen, 2, false, false);
}

// Adds a page for each tab in force that passes the checks below. False means nothing was built,
// because the bar is null, no rebuild is pending or there are no tabs. The pending check keeps a
// second call from adding the same pages twice.
bool CKrUIImpl::CreateRibbon(CKrRibbonBar* bar)
{
    if (!bar || !bar->IsRebuildPending())
        return false;
    QWidget* widget = bar->GetWidget();
    // Signals stay blocked while pages are added, so listeners do not react to a half-built bar.
    // The earlier state is kept and put back on both exits, in case a caller had blocked them
    // already.
    const bool blocked = widget->blockSignals(true);
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::CreateRibbon")));
    CKrUIRibbonTabCollection* tabs = GetCurrentWorkspace() ? GetRibbonTabs() : nullptr;
    if (!tabs) {
        widget->blockSignals(blocked);
        return false;
    }
    // The tabs of the first group's selectors open only as contextual tabs.
    std::set<CKrString> contextual;
    // The iterator is owned here and freed on return. Only its first group is read.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups());
    if (groups && !groups->IsDone()) {
        CKrUIRibbonTabSelectorCollection* selectors = groups->Current()->GetRibbonTabSelectors();
        for (unsigned i = 0; selectors && i < selectors->GetCount(); ++i)
            for (const CKrString& id : selectors->GetAt(i)->GetTabs())
                contextual.insert(id);
    }
    CKrTabletUtils* tablet = CKrTabletUtils::Get();
    const bool tabletDevice = tablet && tablet->DeviceAvailable();
    for (unsigned i = 0; i < tabs->GetCount(); ++i) {
        CKrUIRibbonTab* tab = tabs->GetAt(i);
        if (!tab)
            continue;
        const CKrString& id = tab->GetUID();
        // The parametric tab is of use only with the constraint tools, so it is left out when
        // GetConstraintUtils() gives none.
        if (id.compare(QLatin1String("ID_TabParametric"), Qt::CaseInsensitive) == 0 && !GetConstraintUtils())
            continue;
        // Left out when no tablet is available, but only if the display preferences can be read;
        // without them the tab is added.
        if (id.compare(QLatin1String("ID_InputDevices"), Qt::CaseInsensitive) == 0 && ribbonDisplay() &&
            !tabletDevice)
            continue;
        if (contextual.count(id))
            continue;
        CKrRibbonTab* page = bar->AddPage(tab, tab->GetText(), ribbonPageName(tab));
        if (!page)
            continue;
        // The page must start in the definition's state. EnableRibbonTab and ShowRibbonTab return
        // early when the definition already has the wanted state, so a page that differed could
        // not be corrected through them.
        page->SetEnabled(tab->IsEnabled());
        page->SetVisible(tab->IsVisible());
    }
    widget->blockSignals(blocked);
    // Cleared only once the pages are in place; from here on RebuildRibbon takes the light path
    // until the flag is set again.
    bar->SetRebuildPending(false);
    return true;
}

// Does nothing unless a rebuild is pending, so a caller sets the flag first. This keeps the pages
// from being emptied when nothing is going to fill them again.
void CKrUIImpl::ClearRibbon()
{
    CKrRibbonBar* bar = GetRibbonBarFace();
    if (!ribbonMainWindow() || !bar || !bar->IsRebuildPending())
        return;
    bar->SetMinimized(true);
    // The tabs are hidden and the contextual ones closed before ClearPages, while the pages still
    // exist.
    for (int i = 0; i < bar->GetTabCount(); ++i)
        if (CKrRibbonTab* tab = bar->GetTab(i))
            tab->SetVisible(false);
    if (ribbonState() != 0) {
        if (bar->HasSelectionContextualTabs())
            bar->HideContextualTabs(1);
        bar->HideContextualTabs(2);
    }
    bar->ClearPages();
}

QWidget* CKrUIImpl::FindRibbonPage(const CKrString& tabId) const
{
    CKrRibbonBar* bar = GetRibbonBarFace();
    if (tabId.isEmpty() || !ribbonMainWindow() || !bar)
        return nullptr;
    // The whole id after the group's name: tab Home is not G.MyHome.
    const QString suffix = QLatin1Char('.') + tabId;
    // Searched from the end, so of two pages that match the later one wins. The comparison is
    // case-sensitive, unlike the one in FindRibbonGroup.
    for (int i = bar->GetTabCount() - 1; i >= 0; --i) {
        QWidget* page = KrRibbonItemWidget(bar->GetTab(i));
        const QString name = page ? page->objectName() : QString();
        if (page && (name == tabId || name.endsWith(suffix)))
            return page;
    }
    return nullptr;
}

// Accepts a null page, so the result of FindRibbonPage can be passed straight in. Only direct
// children of the page are looked at, the last match wins and case is ignored.
QWidget* CKrUIImpl::FindRibbonGroup(const CKrString& panelId, QWidget* page) const
{
    if (!page || panelId.isEmpty())
        return nullptr;
    const QList<QWidget*> groups = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = groups.size() - 1; i >= 0; --i)
        if (groups[i]->objectName().compare(panelId, Qt::CaseInsensitive) == 0)
            return groups[i];
    return nullptr;
}

// Climbs from the item through its owners to the panel and its tab. The outputs are cleared first
// and filled only when both are found, so a broken chain gives empty ids and false. A button in a
// split button in a row of panel P on tab T gives T, P and true.
void CKrUIImpl::GetRibbonItemLocation(CKrUIRibbonItem* item, CKrString& tabId, CKrString& panelId,
                                      bool& inSplitButton) const
{
    tabId = CKrString();
    panelId = CKrString();
    inSplitButton = false;
    bool split = false;
    for (CKrUIRibbonItem* current = item; current;) {
        if (current->GetType() == CKrUIRibbonItem::kPanel) {
            CKrUIRibbonItem* tab = ribbonParent(current);
            if (!tab)
                return;
            panelId = current->GetUID();
            tabId = tab->GetUID();
            inSplitButton = split;
            return;
        }
        CKrUIRibbonItem* parent = ribbonParent(current);
        if (!parent)
            return;
        const int kind = parent->GetType();
        // Above a row item only rows, row panels, buttons and panels make sense. Any other kind
        // ends the climb with the outputs still empty.
        if (kind == CKrUIRibbonItem::kTab || kind == CKrUIRibbonItem::kSeparator || kind < 0 ||
            kind > CKrUIRibbonItem::kDataBoundDropDown)
            return;
        // Only parents are tested, so asking for the split button itself gives false, while asking
        // for one of its entries gives true.
        if (kind == CKrUIRibbonItem::kSplitButton)
            split = true;
        current = parent;
    }
}

namespace {
// The Enable and Show family: the row widget named by the item's id, or,
// for an item inside a split button, the split button's action of that
// name, takes the state, and the item keeps it.
void applyRibbonRowItemState(const CKrUIImpl& ui, CKrUIRibbonRowItem* item, bool state, bool visibility)
{
    if (!item || item->GetId().isEmpty())
        return;
    CKrString tabId, panelId;
    bool inSplit = false;
    // An item without an owner skips this block. Its ids stay empty, no page is found for them,
    // and the call ends below without changing anything.
    if (item->GetOwner()) {
        if (state == (visibility ? item->IsVisible() : item->IsEnabled()))
            return;
        ui.GetRibbonItemLocation(item, tabId, panelId, inSplit);
    }
    QWidget* group = ui.FindRibbonGroup(panelId, ui.FindRibbonPage(tabId));
    if (!group)
        return;
    const QString id = item->GetId();
    // Called only after a live widget or action took the state. If none is found the definition
    // keeps its old value, and a later call with the same state is not stopped by the equality
    // test above.
    auto store = [&]() {
        if (visibility)
            item->SetVisible(state);
        else
            item->SetEnabled(state);
    };
    // The search goes through all depths below the panel, so rows inside row panels are found as
    // well. The first match ends it.
    for (QWidget* row : group->findChildren<QWidget*>()) {
        QLayout* layout = row->inherits("CKrRibbonRowBaseImpl") ? row->layout() : nullptr;
        // A row of a single item is not searched.
        if (!layout || layout->count() <= 1)
            continue;
        for (int i = 0; i < layout->count(); ++i) {
            // Null for layout entries that are no widgets, such as spacers and nested layouts.
            QWidget* widget = layout->itemAt(i)->widget();
            if (!widget)
                continue;
            if (widget->objectName().compare(id, Qt::CaseInsensitive) == 0) {
                if (visibility)
                    widget->setVisible(state);
                else
                    widget->setEnabled(state);
                store();
                return;
            }
            // An entry of a split button has no widget in the row, so its state goes to the action
            // carrying the id. Entries are looked for only when GetRibbonItemLocation met a split
            // button on the way up.
            if (inSplit && widget->inherits("CKrRibbonSplitButtonBaseImpl")) {
                // The entries are the actions of the button's menu.
                QList<QAction*> entries = widget->actions();
                if (auto* button = qobject_cast<QToolButton*>(widget); button && button->menu())
                    entries += button->menu()->actions();
                for (QAction* action : entries) {
                    if (action->objectName().isEmpty() || action->objectName().compare(id, Qt::CaseInsensitive) != 0)
                        continue;
                    if (visibility)
                        action->setVisible(state);
                    else
                        action->setEnabled(state);
                    store();
                    return;
                }
            }
        }
    }
}
} // namespace

// The last argument picks the state: false here and in the other Enable methods for row items,
// true in ShowRibbonRowItem.
void CKrUIImpl::EnableRibbonButton(CKrUIRibbonButton* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonCommandButton(CKrUIRibbonCommandButton* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonSplitButton(CKrUIRibbonSplitButton* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonToggleButton(CKrUIRibbonToggleButton* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonControl(CKrUIRibbonControl* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonGalleryControl(CKrUIRibbonGalleryControl* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::EnableRibbonRowPanel(CKrUIRibbonRowPanel* item, bool enable)
{
    applyRibbonRowItemState(*this, item, enable, false);
}

void CKrUIImpl::ShowRibbonRowItem(CKrUIRibbonRowItem* item, bool show)
{
    applyRibbonRowItemState(*this, item, show, true);
}

// The definition follows the live page: when the tab has no page in the bar, for instance a
// contextual one that is not open, neither changes. CreateRibbon later gives a new page the state
// stored in the definition.
void CKrUIImpl::EnableRibbonTab(CKrUIRibbonTab* tab, bool enable)
{
    if (!tab || tab->IsEnabled() == enable)
        return;
    if (QWidget* page = FindRibbonPage(tab->GetUID())) {
        page->setEnabled(enable);
        tab->SetEnabled(enable);
    }
}

void CKrUIImpl::ShowRibbonTab(CKrUIRibbonTab* tab, bool show)
{
    if (!tab || tab->IsVisible() == show)
        return;
    if (QWidget* page = FindRibbonPage(tab->GetUID())) {
        page->setVisible(show);
        tab->SetVisible(show);
    }
}

namespace {
// The panel must not be null; EnableRibbonPanel and ShowRibbonPanel check it first. A panel that
// stands on no tab has no widget to find, and the result is null.
QWidget* ribbonPanelGroup(const CKrUIImpl& ui, CKrUIRibbonPanel* panel)
{
    CKrUIRibbonItem* tab = panel->GetTab();
    return tab ? ui.FindRibbonGroup(panel->GetUID(), ui.FindRibbonPage(tab->GetUID())) : nullptr;
}
} // namespace

// As with tabs, the panel keeps the new state only when its widget was found and changed.
void CKrUIImpl::EnableRibbonPanel(CKrUIRibbonPanel* panel, bool enable)
{
    if (!panel || panel->IsEnabled() == enable)
        return;
    if (QWidget* group = ribbonPanelGroup(*this, panel)) {
        group->setEnabled(enable);
        panel->SetEnabled(enable);
    }
}

void CKrUIImpl::ShowRibbonPanel(CKrUIRibbonPanel* panel, bool show)
{
    if (!panel || panel->IsVisible() == show)
        return;
    if (QWidget* group = ribbonPanelGroup(*this, panel)) {
        group->setVisible(show);
        panel->SetVisible(show);
    }
}
