/*
 * Fills the contextual tab dispatcher with the factories of each control family, through one call
 * that gets the dispatcher as its argument. Image and the two underlays hand over ready-made
 * records, while the other families are put together here from lambdas or function pointers. A
 * factory that is not set stays empty, and the dispatcher answers null for it.
 */
#include "KrRibbonContextualTab.h"
#include "KrRibbonDimensionControls.h"
#include "KrRibbonImageControls.h"
#include "KrRibbonLeaderControls.h"
#include "KrRibbonTextControls.h"
#include "KrRibbonToleranceControls.h"
#include "KrRibbonUnderlayControls.h"
#include "KrUIRibbonItems.h"

// The control families of the contextual tabs register their factories
// here, one RegisterFamily call per family.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& tab)
{
    // This runs inside the dispatcher's constructor, so it must work on the tab passed in: calling
    // Get() here would re-enter the initialization of its static object.
    tab.RegisterFamily(CKrRibbonContextualTab::kImage, KrRibbonImageFamily());
    tab.RegisterFamily(CKrRibbonContextualTab::kDgnUnderlay, KrRibbonDgnUnderlayFamily());
    tab.RegisterFamily(CKrRibbonContextualTab::kPdfUnderlay, KrRibbonPdfUnderlayFamily());
    // The "Reference" tab: the reference's edit and clip commands, and the
    // image tab's toggles.
    KrRibbonContextualFamily reference;
    // The list holds the command ids handed to MakeCommandButton along with the item.
    reference.commandButton = [](CKrUIRibbonCommandButton* item) {
        return KrRibbonReferenceControls::MakeCommandButton(
            item, {"ID_EDITCOMPONENT_XREF", "ID_XCLIP_CONTEXTUAL_RIBBON", "ID_XCLIP_DELETE"});
    };
    reference.toggleButton = KrRibbonImageToggleButton;
    // The record is passed by value, so a factory set on the local after this call would not reach
    // the tab.
    tab.RegisterFamily(CKrRibbonContextualTab::kReference, reference);

    KrRibbonContextualFamily dimension;
    dimension.propertyControl = [](CKrUIRibbonRowItem* item, QWidget* parent) -> QWidget* {
        // The item is dereferenced here for its id and text, hence the null check.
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
    KrRibbonContextualFamily text;
    text.propertyControl = &CreateTextControl;
    tab.RegisterFamily(CKrRibbonContextualTab::kText, text);
}
