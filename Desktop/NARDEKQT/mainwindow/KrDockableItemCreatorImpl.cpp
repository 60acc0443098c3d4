/*
 * Creates the concrete control bars, palette sets and palettes on request, through one static
 * creator object that registers itself during static initialization.
 */
#include "KrDockableItemCreatorImpl.h"
#include "KrControlBarImpl.h"
#include "KrPaletteImpl.h"
#include "KrPaletteSetImpl.h"

CKrControlBar* CKrDockableItemCreatorImpl::CreateControlBar() { return new CKrControlBarImpl; }

CKrPaletteSet* CKrDockableItemCreatorImpl::CreatePaletteSet() { return new CKrPaletteSetImpl; }

CKrPalette* CKrDockableItemCreatorImpl::CreatePalette() { return new CKrPaletteImpl; }

namespace {
// The program's creator, registered before main runs.
CKrDockableItemCreatorImpl g_dockableItemCreatorImpl;
// The comma expression calls SetCreator for its effect and yields true, only to give the call a
// place to run. The creator is defined above it, so it is constructed before its address is handed
// out.
[[maybe_unused]] const bool g_dockableItemCreatorRegistered = (CKrDockableItems::SetCreator(&g_dockableItemCreatorImpl), true);
} // namespace
