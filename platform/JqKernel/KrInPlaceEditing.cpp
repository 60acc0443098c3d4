#include "KrInPlaceEditing.h"
#include "KrRefEditHistory.h"
#include <atomic>

namespace {
std::atomic<CKrInPlaceEditView*> g_view{nullptr};
} // namespace

CKrRefEditBlockState* KrRefEditBlockStateOf(void* element)
{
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
    CKrInPlaceEditView* view = g_view.load();
    return view && view->IsClassicToolbarMode();
}

void ShowBlockEditorToolBars(bool show)
{
    if (CKrInPlaceEditView* view = g_view.load())
        view->ShowBlockEditorToolBars(show);
}
