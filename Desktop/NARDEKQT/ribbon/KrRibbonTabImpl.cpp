/*
 * Builds and edits the panels of one ribbon page and switches the bar to it. CreatePanels turns
 * each accepted panel definition into a group, while the add, insert and remove methods receive
 * panels by their interface and reach the kit's group through KrRibbonItemWidget and a cast. The
 * page itself keeps the groups, so a panel index is a group index. Activation goes to the bar of
 * the shared ribbon builder.
 */
#include "KrRibbonTabImpl.h"
#include "KrApplicationPeers.h"
#include "KrKernelFeatures.h"
#include "KrRibbonPanelImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIControls.h"
#include "QtnRibbonBar.h"
#include <QEvent>

CKrRibbonTabImpl::CKrRibbonTabImpl(Qtitan::RibbonBar* bar, const QString& title, int contextualType)
    : CKrRibbonWidget(nullptr, title), m_contextualType(contextualType)
{
    Q_UNUSED(bar);
}

void CKrRibbonTabImpl::SetActive(bool active)
{
    // Set before the bar is looked up, so IsActive gives the requested state even when there is no
    // bar to switch.
    m_active = active;
    CKrRibbonUI* builder = GetKrRibbonUI();
    CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
    if (!bar)
        return;
    // Deactivating selects the first tab, not the one that was current before.
    if (!active) {
        bar->SetCurrentTabIndex(0);
        return;
    }
    const QString own = title();
    // The tab is searched by title: of two tabs with the same title the first is selected, and
    // without a match the current tab stays.
    for (int i = 0; i < bar->GetTabCount(); ++i)
        if (CKrRibbonTab* tab = bar->GetTab(i); tab && QString(tab->GetTitle()) == own) {
            bar->SetCurrentTabIndex(i);
            return;
        }
}

void CKrRibbonTabImpl::AddPanel(CKrRibbonPanel* panel)
{
    // A panel whose widget is not a group of the kit is ignored.
    if (auto* group = qobject_cast<Qtitan::RibbonGroup*>(KrRibbonItemWidget(panel)))
        addGroup(group);
}

void CKrRibbonTabImpl::InsertPanel(int index, CKrRibbonPanel* panel)
{
    auto* group = qobject_cast<Qtitan::RibbonGroup*>(KrRibbonItemWidget(panel));
    if (!group)
        return;
    // With three groups, 0 to 2 insert at that place; 3, larger and negative indexes append.
    if (index < 0 || index >= groupCount())
        addGroup(group);
    else
        insertGroup(index, group);
}

void CKrRibbonTabImpl::RemovePanelAt(int index)
{
    detachGroup(getGroup(index));
}

void CKrRibbonTabImpl::RemovePanel(CKrRibbonPanel* panel)
{
    detachGroup(qobject_cast<Qtitan::RibbonGroup*>(KrRibbonItemWidget(panel)));
}

CKrRibbonPanel* CKrRibbonTabImpl::GetPanel(int index) const
{
    // Null also for a group that is not a CKrRibbonPanelImpl, although GetPanelCount counts it.
    return qobject_cast<CKrRibbonPanelImpl*>(getGroup(index));
}

namespace {
bool tabIdIs(const CKrUIRibbonPanel* panel, const char* id)
{
    return QString(panel->GetUID()).compare(QLatin1String(id), Qt::CaseInsensitive) == 0;
}

bool tabletAvailable()
{
    CKrTabletUtils* tablet = CKrTabletUtils::Get();
    return tablet && tablet->DeviceAvailable();
}

bool macroHostAvailable()
{
    CKrSystemServices* services = GetKrSystemServices();
    // The callback is invoked only once the API and the services are known to be there.
    return KrResourcesApiVsta() && services && services->InvokeHostCallback();
}
} // namespace

bool CKrRibbonTabImpl::CreatePanels(CKrUIRibbonTab* tab)
{
    CKrUIRibbonPanelCollection* panels = tab ? tab->GetPanels() : nullptr;
    // A null tab or collection skips the loop. Skipped definitions leave no gap: on an empty page,
    // if definition 1 of 0 to 2 is skipped, definition 2 becomes group 1.
    for (unsigned i = 0; panels && i < panels->GetCount(); ++i) {
        CKrUIRibbonPanel* definition = panels->GetAt(i);
        if (!definition)
            continue;
        // The id is compared first, so the host is asked only for its own panel.
        if (tabIdIs(definition, "ID_PanelVSTA") && !macroHostAvailable())
            continue;
        if (tabIdIs(definition, "ID_PanelTablet") && !tabletAvailable())
            continue;
        if (definition->IsHidden())
            continue;
        if (!CKrTableUtils::IsExcelFormulationFeatureEnabled() &&
            (tabIdIs(definition, "ID_PanelTableData") || tabIdIs(definition, "ID_PanelTableFormula")))
            continue;
        auto* panel = new CKrRibbonPanelImpl(nullptr, definition->GetName(), 0);
        panel->setObjectName(definition->GetUID());
        addGroup(panel);
        panel->setEnabled(definition->IsEnabled());
        // A hidden definition makes no panel at all; one that is merely not visible makes a panel
        // that can be shown later.
        if (!definition->IsVisible())
            panel->hide();
        panel->BuildFromDefinition(definition);
    }
    return true;
}

bool CKrRibbonTabImpl::event(QEvent* event)
{
    if (event->type() == QEvent::Enter)
        setCursor(Qt::ArrowCursor);
    return Qtitan::RibbonPage::event(event);
}
