/*
 * Keeps two process-wide pointers and sends toolbar calls to the bars when registered, otherwise
 * to the view. Neither is owned, so each must be unregistered before it is destroyed.
 */
#include "KrInPlaceEditing.h"
#include "KrRefEditHistory.h"
#include <atomic>

namespace {
std::atomic<CKrInPlaceEditView*> g_view{nullptr};
std::atomic<CKrBlockEditorBars*> g_bars{nullptr};
} // namespace

void KrSetBlockEditorBars(CKrBlockEditorBars* bars)
{
    g_bars = bars;
}

CKrBlockEditorBars* KrGetBlockEditorBars()
{
    return g_bars.load();
}

CKrRefEditBlockState* KrRefEditBlockStateOf(void* element)
{
    // The void pointer must have been made from a CKrRefEditSettings pointer; from there
    // dynamic_cast crosses to the sibling base class, giving null if the settings lack it.
    return element ? dynamic_cast<CKrRefEditBlockState*>(static_cast<CKrRefEditSettings*>(element)) : nullptr;
}

void KrSetInPlaceEditView(CKrInPlaceEditView* view)
{
    g_view = view;
}

CKrInPlaceEditView* KrGetInPlaceEditView()
{
    return g_view.load();
}

bool IsClassicToolbarMode()
{
    if (CKrBlockEditorBars* bars = g_bars.load())
        return bars->IsClassicToolbarMode();
    CKrInPlaceEditView* view = g_view.load();
    return view && view->IsClassicToolbarMode();
}

void ShowBlockEditorToolBars(bool show)
{
    if (CKrBlockEditorBars* bars = g_bars.load())
        bars->ShowBlockEditorToolBars(show);
    else if (CKrInPlaceEditView* view = g_view.load())
        view->ShowBlockEditorToolBars(show);
}
