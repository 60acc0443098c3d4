#pragma once
// The maker of control bars, palette sets and palettes, registered with
// the kernel's dockable-item facade when the program starts.
#include "KrDockableItems.h"

class CKrDockableItemCreatorImpl : public CKrDockableItemCreator
{
public:
    CKrControlBar* CreateControlBar() override;
    CKrPaletteSet* CreatePaletteSet() override;
    CKrPalette* CreatePalette() override;
};
