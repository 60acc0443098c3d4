#include "KrRibbonContextualTab.h"

// The control families of the contextual tabs register their factories
// here, one RegisterFamily call per family.
// TODO(ribbon): the image, leader, tolerance, dimension, DGN underlay,
// multileader, PDF underlay and reference families register here.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& /*tab*/)
{
}
