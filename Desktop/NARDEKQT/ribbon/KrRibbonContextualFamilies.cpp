#include "KrRibbonContextualTab.h"
#include "KrRibbonDimensionControls.h"
#include "KrRibbonLeaderControls.h"
#include "KrRibbonToleranceControls.h"
#include "KrUIRibbonItems.h"

// The control families of the contextual tabs register their factories
// here, one RegisterFamily call per family.
// TODO(ribbon): the image, DGN underlay, PDF underlay and reference
// families register here.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& tab)
{
    KrRibbonContextualFamily dimension;
    dimension.propertyControl = [](CKrUIRibbonRowItem* item, QWidget* parent) -> QWidget* {
        return item ? CreateDimensionControl(item->GetId(), item->GetText(), parent) : nullptr;
    };
    tab.RegisterFamily(CKrRibbonContextualTab::kDimension, dimension);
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
