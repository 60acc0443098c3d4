#include "KrRibbonContextualTab.h"
#include "KrRibbonDimensionControls.h"
#include "KrUIRibbonItems.h"

// The control families of the contextual tabs register their factories
// here, one RegisterFamily call per family.
// TODO(ribbon): the image, leader, tolerance, DGN underlay, multileader,
// PDF underlay and reference families register here.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& tab)
{
    KrRibbonContextualFamily dimension;
    dimension.propertyControl = [](CKrUIRibbonRowItem* item, QWidget* parent) -> QWidget* {
        return item ? CreateDimensionControl(item->GetId(), item->GetText(), parent) : nullptr;
    };
    tab.RegisterFamily(CKrRibbonContextualTab::kDimension, dimension);
}
