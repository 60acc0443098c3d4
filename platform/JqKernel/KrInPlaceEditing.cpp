#include "KrInPlaceEditing.h"
#include <atomic>

namespace {
std::atomic<CKrRefEditBlockState* (*)(void*)> g_resolver{nullptr};
std::atomic<CKrInPlaceEditView*> g_view{nullptr};
} // namespace

CKrRefEditBlockState* KrRefEditBlockStateOf(void* element)
{
    CKrRefEditBlockState* (*resolver)(void*) = g_resolver.load();
    return element && resolver ? resolver(element) : nullptr;
}

void KrSetRefEditBlockStateResolver(CKrRefEditBlockState* (*resolver)(void* element))
{
    g_resolver = resolver;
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
