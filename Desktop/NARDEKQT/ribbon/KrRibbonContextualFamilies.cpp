#include "KrRibbonContextualTab.h"
#include "KrRibbonImageControls.h"
#include "KrRibbonUnderlayControls.h"

// The control families of the contextual tabs register their factories
// here, one RegisterFamily call per family.
// TODO(ribbon): the leader, tolerance, dimension and multileader families
// register here.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& tab)
{
    tab.RegisterFamily(CKrRibbonContextualTab::kImage, KrRibbonImageFamily());
    tab.RegisterFamily(CKrRibbonContextualTab::kDgnUnderlay, KrRibbonDgnUnderlayFamily());
    tab.RegisterFamily(CKrRibbonContextualTab::kPdfUnderlay, KrRibbonPdfUnderlayFamily());
    // The "Reference" tab: the reference's edit and clip commands, and the
    // image tab's toggles.
    KrRibbonContextualFamily reference;
    reference.commandButton = [](CKrUIRibbonCommandButton* item) {
        return KrRibbonReferenceControls::MakeCommandButton(
            item, {"ID_EDITCOMPONENT_XREF", "ID_XCLIP_CONTEXTUAL_RIBBON", "ID_XCLIP_DELETE"});
    };
    reference.toggleButton = KrRibbonImageToggleButton;
    tab.RegisterFamily(CKrRibbonContextualTab::kReference, reference);
}
