/*
 * Implements the program's ribbon on top of Qtitan's ribbon bar: its pages, the temporary
 * contextual tabs, stored page states, the style switch and the widget events. Contextual tabs
 * work as a small stack: showing one records the page to return to and sets a flag for its type,
 * and hiding strips pages and panels of that type from the end and goes back. Signals are blocked
 * during both, so these page changes are not counted as the user's. RIBBONSTATE 0 keeps the bar
 * and its pages alive but hides added tabs and leaves Alt and double clicks to the plain widgets.
 */
#include "KrRibbonBarImpl.h"
#include "KrCIPRecorders.h"
#include "KrHatchCommandSettings.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrNotSupportedCommands.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrRibbonPanelImpl.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonTabImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdError.h"
#include "QtnRibbonSystemPopup.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace {
CKrUI* barUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

CKrHostAppServices* barHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// No host services reads as 0, the same as a ribbon that is switched off, so tabs added before the
// services exist start hidden.
int barRibbonState()
{
    CKrHostAppServices* host = barHost();
    return host ? host->getRIBBONSTATE() : 0;
}

int barMenuBar()
{
    CKrHostAppServices* host = barHost();
    return host ? host->getMENUBAR() : 0;
}

// Null stands for no services, no current profile or a profile lookup that threw, so each caller
// has to test the result and have a fallback.
CKrPreferencesDisplay* barDisplay()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// Every page's enabled state while the pages are held disabled, for the
// whole process.
std::vector<bool>& storedPageStates()
{
    static std::vector<bool> states;
    return states;
}

// Ordinary tabs are created with type 0 and foreign pages also give 0, so neither can match the
// contextual types 1 and 2 and be removed with them.
int tabType(Qtitan::RibbonPage* page)
{
    auto* tab = qobject_cast<CKrRibbonTabImpl*>(page);
    return tab ? tab->GetContextualType() : 0;
}
} // namespace

CKrRibbonBarImpl::CKrRibbonBarImpl(QWidget* parent) : Qtitan::RibbonBar(parent)
{
    addSystemButton(QIcon(), tr("Application"));
    CKrResources* resources = GetKrResources();
    m_cloudSection = resources && resources->featureCloudStorage();
    // The quick access bar's icons at the small toolbar size; it shows once
    // its entries are built.
    const CKrPreferencesDisplay* display = barDisplay();
    const int size = display ? display->GetSmallToolbarsIconSize() : 20;
    quickAccessBar()->setIconSize(QSize(size, size));
    quickAccessBar()->hide();
    // Shows or hides the system menu bar; the main window gives it its text
    // and its command.
    m_showHideAction = new QAction(tr("Show Menu Bar"), this);
    m_showHideAction->setObjectName(QStringLiteral("ShowHideMenuBar"));
    quickAccessBar()->addAction(m_showHideAction);
    // Each tab the user activates counts once for the usage data.
    connect(this, &Qtitan::RibbonBar::currentPageIndexChanged, this, [this](int index) {
        // The index can name no page of the program's own, for example when there is no current
        // page; GetTab then gives null and nothing is counted.
        KrRibbonGuarded([this, index] {
            if (CKrRibbonTab* tab = GetTab(index))
                GetRibbonBarRecorder()->AddUse(tab->GetId());
        });
    });
    // The main window's docked toolbars follow the ribbon's bottom edge.
    connect(this, &Qtitan::RibbonBar::minimizationChanged, this, &CKrRibbonBarImpl::minimizationChanged);
    m_built = 1;
}

CKrRibbonBarImpl::~CKrRibbonBarImpl()
{
    // The entries own their actions, and at the program's end the entries
    // may be gone before the bar: the bar forgets them without asking them
    // anything (an action that went has left the toolbar by itself).
    m_quickAccessMap.clear();
    if (m_menuActionMenu) {
        m_menuActionMenu->clear();
        m_menuActionMenu->deleteLater();
    }
}

// --- tabs -------------------------------------------------------------------------------------

void CKrRibbonBarImpl::AddTab(CKrRibbonTab* tab)
{
    auto* page = qobject_cast<Qtitan::RibbonPage*>(KrRibbonItemWidget(tab));
    if (!page)
        return;
    // With the ribbon off the page is still added and only hidden, so the set of pages is complete
    // when the ribbon comes back. An item whose widget is not a ribbon page is ignored.
    addPage(page);
    if (barRibbonState() == 0)
        tab->SetVisible(false);
}

void CKrRibbonBarImpl::RemoveTabAt(int index)
{
    detachPage(getPage(index));
}

void CKrRibbonBarImpl::RemoveTabPage(CKrRibbonTab* tab)
{
    detachPage(qobject_cast<Qtitan::RibbonPage*>(KrRibbonItemWidget(tab)));
}

void CKrRibbonBarImpl::InsertTab(int index, CKrRibbonTab* tab)
{
    insertPage(index, qobject_cast<Qtitan::RibbonPage*>(KrRibbonItemWidget(tab)));
}

bool CKrRibbonBarImpl::ContainsTab(CKrRibbonTab* tab) const
{
    // A tab that is not on this bar has page index -1, which makes the comparison false.
    return tab && pageIndex(qobject_cast<Qtitan::RibbonPage*>(KrRibbonItemWidget(tab))) >= 0;
}

CKrRibbonTab* CKrRibbonBarImpl::GetTab(int index) const
{
    return qobject_cast<CKrRibbonTabImpl*>(getPage(index));
}

QString CKrRibbonBarImpl::GetCurrentPageTitle() const
{
    return GetPageTitle(currentPageIndex());
}

QString CKrRibbonBarImpl::GetPageTitle(int index) const
{
    Qtitan::RibbonPage* page = getPage(index);
    return page ? page->title() : QString();
}

CKrRibbonTab* CKrRibbonBarImpl::AddPage(CKrUIRibbonTab* tab, const QString& title, const QString& name)
{
    auto* page = new CKrRibbonTabImpl(this, title, 0);
    page->setObjectName(name);
    // The page joins the bar before its panels are made, so it already has its place and
    // visibility while they are built.
    AddTab(page);
    page->CreatePanels(tab);
    return page;
}

void CKrRibbonBarImpl::ClearPages()
{
    // Pages go from the last to the first, so the indexes of those still to be removed do not
    // shift.
    while (getPageCount() > 0)
        removePage(getPageCount() - 1);
    // The return indexes would point at pages that are gone, and a flag left set would block the
    // next unforced contextual tab, so both are reset with the pages.
    m_firstReturn = m_secondReturn = -1;
    m_selectionTabs = m_editingTabs = false;
    clear();
    updateGeometry();
}

void CKrRibbonBarImpl::SetMinimized(bool minimized)
{
    setMinimized(minimized);
    // Minimizing can also come from outside the menu entry, so its check mark is set here, if the
    // action exists by then.
    if (m_minimizeAction)
        m_minimizeAction->setChecked(minimized);
}

// --- contextual tabs --------------------------------------------------------------------------

void CKrRibbonBarImpl::ShowContextualTab(CKrUIRibbonTab* tab, int type, bool force, bool everyPage)
{
    if (!tab)
        return;
    // A second tab of a type already shown is dropped unless forced. This is how a caller puts two
    // editing tabs up together: the first unforced, the next with force.
    if (!force && ((type == 1 && m_selectionTabs) || (type == 2 && m_editingTabs)))
        return;
    if (!barUI() || currentPageIndex() < 0)
        return;
    // Where to come back to.
    if (!m_selectionTabs && !m_editingTabs)
        m_firstReturn = currentPageIndex();
    else if (m_editingTabs && !m_selectionTabs && type != 2)
        m_secondReturn = currentPageIndex();
    // Changing the current page below would otherwise reach the usage recorder as if the user had
    // activated the tab. The former blocking state is kept, so a caller that already blocked
    // signals stays blocked afterwards.
    const bool blocked = blockSignals(true);
    // A joining tab gets no page of its own: its visible panels are appended to the existing
    // pages, or just to the current one without everyPage, and the current page stays where it is.
    if (tab->JoinsExistingPages()) {
        CKrUIRibbonPanelCollection* panels = tab->GetPanels();
        for (int i = 0; i < getPageCount(); ++i) {
            if (!everyPage && i != currentPageIndex())
                continue;
            for (unsigned p = 0; panels && p < panels->GetCount(); ++p) {
                CKrUIRibbonPanel* definition = panels->GetAt(p);
                if (!definition || definition->IsHidden())
                    continue;
                // The panel carries the contextual type, because that is the only thing
                // HideContextualTabs has to tell it from the page's regular panels.
                auto* panel = new CKrRibbonPanelImpl(nullptr, definition->GetName(), type);
                panel->setObjectName(definition->GetUID());
                getPage(i)->addGroup(panel);
                panel->BuildFromDefinition(definition);
            }
        }
    } else {
        // A tab without text is titled with its UID, so the page never appears with an empty
        // caption when a UID is present.
        const QString title = tab->GetText().isEmpty() ? QString(tab->GetUID()) : QString(tab->GetText());
        auto* page = new CKrRibbonTabImpl(this, title, type);
        page->setObjectName(tab->GetUID());
        page->setContextColor(Qtitan::RibbonPage::ContextColorGold);
        // The page must go to the end, since hiding looks for contextual pages from the last page
        // backwards and stops at the first one of another type.
        addPage(page);
        setCurrentPageIndex(getPageCount() - 1);
        page->CreatePanels(tab);
    }
    blockSignals(blocked);
    if (type == 1)
        m_selectionTabs = true;
    else if (type == 2)
        m_editingTabs = true;
}

// Removes the pages and panels of one type and returns to the page recorded when they were shown.
// Without a recorded page nothing is removed; with both types up, the second slot has to be filled
// too.
void CKrRibbonBarImpl::HideContextualTabs(int type)
{
    if (m_firstReturn == -1 || (m_selectionTabs && m_editingTabs && m_secondReturn == -1))
        return;
    const bool blocked = blockSignals(true);
    bool removed = false;
    while (getPageCount() > 0 && tabType(getPage(getPageCount() - 1)) == type) {
        removePage(getPageCount() - 1);
        removed = true;
    }
    // Panels that joined regular pages sit at the end of each page. The loop peels them off from
    // there and stops at the first panel of another type, so regular panels in front are kept.
    for (int i = 0; i < getPageCount(); ++i) {
        Qtitan::RibbonPage* page = getPage(i);
        while (page->groupCount() > 0) {
            auto* panel = qobject_cast<CKrRibbonPanelImpl*>(page->getGroup(page->groupCount() - 1));
            if (!panel || panel->GetContextualType() != type)
                break;
            page->removeGroup(panel);
            removed = true;
        }
    }
    if (removed) {
        // The second slot belongs to the tabs shown last and is used up first. Writing -1 through
        // the reference frees just the slot that was used.
        int& back = m_secondReturn >= 0 ? m_secondReturn : m_firstReturn;
        setCurrentPageIndex(back);
        back = -1;
        if (type == 1)
            m_selectionTabs = false;
        else if (type == 2)
            m_editingTabs = false;
        // The hatch controls act on the settings of a new hatch again.
        HatchCommandSettings::getHCS()->SetEditMode(false);
    }
    blockSignals(blocked);
}

void CKrRibbonBarImpl::SetReturnTabIndex(int index)
{
    // Changes the slot that the next hide will use, so the bar returns to the given page instead
    // of the one recorded at showing.
    if (m_secondReturn >= 0)
        m_secondReturn = index;
    else
        m_firstReturn = index;
}

bool CKrRibbonBarImpl::IsCommandSupported(const CKrString& id) const
{
    return !KrIsCommandNotSupported(id);
}

// --- tab states ---------------------------------------------------------------------------------

void CKrRibbonBarImpl::StorePageStates(bool store)
{
    std::vector<bool>& states = storedPageStates();
    if (store) {
        for (int i = 0; i < getPageCount(); ++i) {
            states.push_back(getPage(i)->isEnabled());
            getPage(i)->setEnabled(false);
        }
        return;
    }
    // A page added in the meantime has no entry and is enabled: with two stored states and three
    // pages, the third is switched on.
    for (int i = 0; i < getPageCount(); ++i)
        getPage(i)->setEnabled(size_t(i) < states.size() ? bool(states[size_t(i)]) : true);
    states.clear();
}

// --- the style switch -----------------------------------------------------------------------------

void CKrRibbonBarImpl::switchStyle(QAction* action)
{
    KrRibbonGuarded([this, action] {
        if (!action)
            return;
        // The entry is recognised by its translated text, so the menu must use the same strings. A
        // text that matches none of the three counts as index 3; "Dark Style" gives 2 and sets
        // COLORTHEME to 1.
        const QString text = action->text();
        const int index = text == tr("Light Style")     ? 0
                          : text == tr("Light Style 2") ? 1
                          : text == tr("Dark Style")    ? 2
                                                        : 3;
        if (CKrPreferencesDisplay* display = barDisplay())
            display->SetStyleMode(index);
        if (CKrHostAppServices* host = barHost())
            host->setCOLORTHEME(OdInt16(index < 2 ? 0 : 1));
        CKrSystemServices* services = GetKrSystemServices();
        const int current = services ? services->GetColorTheme() : 0;
        QWidget* menu = action->parentWidget();
        if (!menu)
            return;
        // Check marks go by position, so the menu's entries must stand in the order in which
        // GetColorTheme numbers the styles.
        int position = 0;
        for (QAction* entry : menu->actions())
            entry->setChecked(position++ == current);
    });
}

// --- widget overrides -----------------------------------------------------------------------------

void CKrRibbonBarImpl::SetItemEventHandler(const CKrRibbonClickHandler& handler)
{
    m_itemEventHandler = handler;
    // The bar filters its own events. Qt does not call the same filter twice when it is installed
    // again, and an unset handler leaves the filter in place, which is why RelayKitEvent tests the
    // handler itself.
    if (handler.IsSet())
        installEventFilter(this);
}

bool CKrRibbonBarImpl::RelayKitEvent(QEvent* event)
{
    auto* kit = static_cast<Qtitan::RibbonKeyTipEvent*>(event);
    CKrRibbonItem* item = KrRibbonItemFace(kit->widget());
    if (!m_itemEventHandler.IsSet() || !item)
        return true;
    CKrRibbonItemEvent record;
    record.kind = event->type() == Qtitan::RibbonKeyTipEvent::KeyTipQueryEvent ? 12 : 13;
    record.text = CKrString(kit->text());
    // The text is copied back after the call, so a key tip that the handler replaces in the record
    // is the one the kit goes on with.
    m_itemEventHandler.Call(item, record);
    kit->setText(record.text);
    return true;
}

bool CKrRibbonBarImpl::eventFilter(QObject* watched, QEvent* event)
{
    // Qt does not support exceptions passing through its event dispatch, so everything is caught
    // here and the event is then left to its receiver.
    try {
        const QEvent::Type type = event->type();
        // While the ribbon is off Alt is the window's (the menu bar's own
        // navigation), never the kit's key tips.
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && barRibbonState() == 0)
            return false;
        if (type == Qtitan::RibbonKeyTipEvent::KeyTipQueryEvent ||
            type == Qtitan::RibbonKeyTipEvent::KeyTipActivateEvent)
            return RelayKitEvent(event);
        // A release on a frame the program draws itself reaches the window
        // as an ordinary release at the same place. (The bar, a menu bar,
        // also filters its window: an event seen twice is re-sent once.)
        if (type == QEvent::NonClientAreaMouseButtonRelease && watched->isWidgetType() &&
            static_cast<QWidget*>(watched) == window() && event != m_nonClientSeen) {
            // The pointer serves only for comparison and is forgotten once the event loop runs
            // again, because a later event may be created at the same address.
            m_nonClientSeen = event;
            QTimer::singleShot(0, this, [this] { m_nonClientSeen = nullptr; });
            auto* release = static_cast<QMouseEvent*>(event);
            QMouseEvent plain(QEvent::MouseButtonRelease, release->localPos(), release->windowPos(),
                              release->screenPos(), release->button(), release->buttons(), release->modifiers());
            // The copy is delivered at once, before the original goes on to the base class; it
            // lives on the stack, so it could not be queued.
            QCoreApplication::sendEvent(watched, &plain);
        }
        return Qtitan::RibbonBar::eventFilter(watched, event);
    } catch (...) {
        CKrUtils::Lippincott();
        return false;
    }
}

QSize CKrRibbonBarImpl::minimumSizeHint() const
{
    const QSize hint = Qtitan::RibbonBar::minimumSizeHint();
    // Only the height is reduced, by the style's vertical menu bar margin: a hint of 30 with a
    // margin of 2 becomes 28.
    return QSize(hint.width(), hint.height() - style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this));
}

void CKrRibbonBarImpl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // With the ribbon off the ribbon's own reaction to a double click is bypassed by calling
    // QWidget directly.
    if (barRibbonState() != 0)
        Qtitan::RibbonBar::mouseDoubleClickEvent(event);
    else
        QWidget::mouseDoubleClickEvent(event);
}

void CKrRibbonBarImpl::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are ignored while signals are blocked, as they are while contextual tabs are being
    // changed. Otherwise the call goes to QMenuBar and skips the ribbon's own handler.
    if (!signalsBlocked())
        QMenuBar::mouseMoveEvent(event);
}

void CKrRibbonBarImpl::resizeEvent(QResizeEvent* event)
{
    // The base class lays the bar out first, since the menu bar's place is computed from the
    // resulting size and the quick access bar's position.
    Qtitan::RibbonBar::resizeEvent(event);
    KrRibbonGuarded([this] { PlaceSystemMenuBar(); });
}

// Puts the main window's menu bar at the lower edge of the ribbon area, starting at the quick
// access bar's left edge. With the menu bar and the ribbon both on, the minimized height counts:
// 50 less a menu height of 20 gives y 30. Otherwise the full size hint is used, less the menu
// height only while the bar is visible.
void CKrRibbonBarImpl::PlaceSystemMenuBar()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* menuBar = frame ? frame->GetMenuBar() : nullptr;
    QToolBar* quickAccess = quickAccessBar();
    if (!frame || !menuBar || !quickAccess)
        return;
    const int menuHeight = menuBar->sizeHint().height();
    const bool shown = height() > 0 && isVisible();
    int y = 0;
    if (barMenuBar() != 0 && barRibbonState() != 0)
        y = minimizedRibbonHeight() - menuHeight;
    else
        y = sizeHint().height() - (menuHeight > 0 && shown ? menuHeight : 0);
    // While the ribbon bar is not visible the menu bar is squeezed to height 0 instead of being
    // hidden.
    const int h = shown ? menuHeight : 0;
    const int x = quickAccess->mapTo(this, QPoint(0, 0)).x();
    QPoint at(x, y);
    // The position was worked out in the bar's coordinates, but move expects those of the menu
    // bar's parent, so it is converted through global coordinates when the two differ.
    if (QWidget* parent = menuBar->parentWidget(); parent && parent != this)
        at = parent->mapFromGlobal(mapToGlobal(at));
    menuBar->move(at);
    // Keeps 60 pixels free at the right: a width of 800 with x at 100 leaves 640. On a very narrow
    // bar the result would be negative, so it stops at 0.
    menuBar->resize(qMax(0, width() - x - 60), h);
}

QMenu* CKrRibbonBarImpl::GetApplicationMenu() const
{
    return systemPopupBar();
}

QWidget* CKrRibbonBarImpl::GetQuickAccessBar() const
{
    return quickAccessBar();
}

QWidget* CKrRibbonBarImpl::GetSystemButton() const
{
    return getSystemButton();
}
