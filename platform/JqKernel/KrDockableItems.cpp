/*
 * Forwards requests for dockable items to one process-wide creator; until the host registers it,
 * the factory calls return null.
 */
#include "KrDockableItems.h"
#include <atomic>

namespace {
std::atomic<CKrDockableItemCreator*> g_dockableItemCreator{nullptr};
} // namespace

void CKrDockableItems::SetCreator(CKrDockableItemCreator* creator) { g_dockableItemCreator = creator; }

CKrDockableItemCreator* CKrDockableItems::GetCreator() { return g_dockableItemCreator; }

CKrControlBar* CKrDockableItems::CreateControlBar()
{
    // Reads the shared pointer once, so the null test and the call use the same creator even if
    // SetCreator runs in between.
    CKrDockableItemCreator* creator = g_dockableItemCreator;
    return creator ? creator->CreateControlBar() : nullptr;
}

CKrPaletteSet* CKrDockableItems::CreatePaletteSet()
{
    CKrDockableItemCreator* creator = g_dockableItemCreator;
    return creator ? creator->CreatePaletteSet() : nullptr;
}

CKrPalette* CKrDockableItems::CreatePalette()
{
    CKrDockableItemCreator* creator = g_dockableItemCreator;
    return creator ? creator->CreatePalette() : nullptr;
}
