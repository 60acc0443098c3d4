#include "KrRibbonContextualTab.h"
#include "KrRibbonLeaderControls.h"
#include "KrRibbonToleranceControls.h"

// The control families of the contextual tabs register their factories
// here, one RegisterFamily call per family.
// TODO(ribbon): the image, leader, tolerance, dimension, DGN underlay,
// multileader, PDF underlay and reference families register here.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& tab)
{
    KrRibbonContextualFamily leader;
    leader.propertyControl = &CreateLeaderControl;
    tab.RegisterFamily(CKrRibbonContextualTab::kLeader, leader);
    KrRibbonContextualFamily multileader;
    multileader.propertyControl = &CreateMultileaderControl;
    tab.RegisterFamily(CKrRibbonContextualTab::kMultileader, multileader);
    KrRibbonContextualFamily tolerance;
    tolerance.propertyControl = &CreateToleranceControl;
    tab.RegisterFamily(CKrRibbonContextualTab::kTolerance, tolerance);
}
