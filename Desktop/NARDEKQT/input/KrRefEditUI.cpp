/*
 * Shows and hides the ribbon's contextual tabs for editing a reference in place, and owns the
 * registration of the reactor that goes with them. The show and hide functions compare the host's
 * REFEDITNAME and RIBBONSTATE with one remembered state, so repeated calls change nothing unless
 * forced. Both work on the main thread of control through function-local statics, which are
 * created on first use and live until the process ends.
 */
#include "KrRefEditUI.h"
#include "KrCustBlockUtils.h"
#include "KrDocumentManager.h"
#include "KrEditorDocumentsReactor.h"
#include "KrHostAppServices.h"
#include "KrSystemServices.h"
#include "KrServices.h"
#include "KrTestUtils.h"
#include "KrUI.h"
#include "OdEditor.h"

namespace {
// 1 while the component tabs are shown, else 0.
int& refEditTabState()
{
    static int state = 0;
    return state;
}

CKrHostAppServices* refEditHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrRibbonBar* refEditRibbonBar()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrRibbonUI* ribbon = GetKrRibbonUI();
    return ui && ribbon && ui->GetRibbonBar() ? ribbon->AsRibbonBar(ui->GetRibbonBar()) : nullptr;
}

// Joins the editor and document-manager reactor interfaces in one object, which the registration
// template can then create and destroy as a unit.
class CKrRefEditUIReactor : public OdEditorReactor, public CKrDocumentManagerReactor
{
};

CKrEditorDocumentsReactor<CKrRefEditUIReactor>& refEditRegistration()
{
    static CKrEditorDocumentsReactor<CKrRefEditUIReactor> r;
    return r;
}
} // namespace

bool ShowEditComponentRibbonTab(bool force)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!CKrCustBlockUtils::Get() || !services || !services->GetMainFrame())
        return false;
    CKrHostAppServices* host = refEditHost();
    bool editing = false;
    // In ATF mode or without a host the edit counts as not running, so a call can reset the state
    // but shows no tab.
    if (!CKrTestUtils::IsATFMode() && host) {
        const OdString name = host->getREFEDITNAME();
        editing = host->getRIBBONSTATE() == 1 && !name.isEmpty() && name != QLatin1String("EDITPATTERN");
    }
    int& state = refEditTabState();
    if (int(editing) == state && !force)
        return false;
    // Resets the remembered state alone; taking the pages off the ribbon is the work of
    // HideEditComponentRibbonTab.
    if (!editing) {
        state = 0;
        return true;
    }
    CKrUI* ui = services->GetUI();
    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
    if (!main)
        return false;
    CKrRibbonBar* bar = refEditRibbonBar();
    // Tabs already shown are not added twice. The state becomes 1 below even when there is no bar
    // to show them on.
    if (bar && !bar->HasEditingContextualTabs()) {
        if (bar->HasSelectionContextualTabs())
            bar->HideContextualTabs(1);
        CKrUIRibbonTabCollection* tabs = main->GetRibbonTabs();
        if (CKrUIRibbonTab* tab = FindUIItemById(tabs, CKrString(QStringLiteral("ID_TabEditComponent"))))
            bar->ShowContextualTab(tab, 2, false, false);
        if (CKrUIRibbonTab* close = FindUIItemById(tabs, CKrString(QStringLiteral("ID_TabEditComponentClose")))) {
            // Set before the tab is shown, so that its panels join the existing pages instead of
            // opening a page of their own.
            close->SetJoinsExistingPages(true);
            bar->ShowContextualTab(close, 2, true, true);
        }
    }
    state = 1;
    return true;
}

bool HideEditComponentRibbonTab()
{
    CKrHostAppServices* host = refEditHost();
    const OdString name = host ? host->getREFEDITNAME() : OdString();
    const bool ribbonOn = host && host->getRIBBONSTATE() == 1;
    int& state = refEditTabState();
    const bool ended = state == 1 && (name.isEmpty() || QString(name).compare(QLatin1String("EDITPATTERN"),
                                                                             Qt::CaseInsensitive) == 0);
    // With the ribbon on, a running edit keeps its tabs, and so does a state of 0. ATF mode or a
    // ribbon that is off lets the removal go ahead.
    if (!CKrTestUtils::IsATFMode() && ribbonOn && !ended)
        return false;
    if (CKrRibbonBar* bar = refEditRibbonBar())
        bar->HideContextualTabs(2);
    state = 0;
    return true;
}

bool IsEditComponentRibbonTabShown()
{
    return refEditTabState() == 1;
}

void CreateRefEditUIReactor()
{
    refEditRegistration().Create();
}

void DestroyRefEditUIReactor()
{
    refEditRegistration().Destroy();
}

void* GetRefEditUIReactor()
{
    return refEditRegistration().Get();
}
