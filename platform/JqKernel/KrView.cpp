/*
 * Keeps a stack of earlier cameras for each document, shared by the free functions and CKrView.
 * BeginChange pushes the present camera, so it has to run before the view is altered; EndChange
 * then invalidates the view and redraws the document. RestorePreviousView pops the newest camera
 * and applies it.
 */
#include "KrView.h"
#include "KrDocumentManager.h"
#include "OdGsView.h"
#include <map>
#include <vector>

namespace kr_view {
// A camera of a view.
struct KrViewState
{
    OdGePoint3d position;
    OdGePoint3d target;
    OdGeVector3d up;
    double width = 0;
    double height = 0;
};

constexpr std::size_t kKrPreviousViews = 10;

std::map<CKrDocument*, std::vector<KrViewState>>& rememberedViews()
{
    static std::map<CKrDocument*, std::vector<KrViewState>> views;
    return views;
}
} // namespace kr_view

void KrRememberView(CKrDocument* document, const OdGsView* view)
{
    if (!view)
        return;
    std::vector<kr_view::KrViewState>& kept = kr_view::rememberedViews()[document];
    kept.push_back({view->position(), view->target(), view->upVector(), view->fieldWidth(), view->fieldHeight()});
    // The oldest camera stands first, so an eleventh entry pushes it out and ten remain.
    if (kept.size() > kr_view::kKrPreviousViews)
        kept.erase(kept.begin());
}

void KrDropRememberedView(CKrDocument* document)
{
    auto& views = kr_view::rememberedViews();
    const auto it = views.find(document);
    if (it != views.end() && !it->second.empty())
        it->second.pop_back();
}

bool KrRestoreRememberedView(CKrDocument* document, OdGsView* view)
{
    auto& views = kr_view::rememberedViews();
    const auto it = views.find(document);
    if (!view || it == views.end() || it->second.empty())
        return false;
    // Copied, because pop_back destroys the entry that a reference would point to.
    const kr_view::KrViewState state = it->second.back();
    it->second.pop_back();
    view->setView(state.position, state.target, state.up, state.width, state.height);
    return true;
}

void KrForgetRememberedViews(CKrDocument* document)
{
    // The key is the bare pointer, so a later document at the same address would otherwise find
    // this list.
    kr_view::rememberedViews().erase(document);
}

void CKrView::BeginChange()
{
    KrRememberView(m_document, m_view);
}

void CKrView::EndChange(bool /*regen*/)
{
    if (m_view)
        m_view->invalidate();
    if (m_document)
        m_document->Redraw();
}

bool CKrView::ZoomToBox(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint, double margin)
{
    // zoomExtents gets only the part above one: 1.02 passes 0.02, and 1.0 or less passes 0.
    return m_view && m_view->zoomExtents(minPoint, maxPoint, margin > 1.0 ? margin - 1.0 : 0.0);
}

void CKrView::ZoomByFactor(double factor)
{
    if (m_view && factor > 0)
        m_view->zoom(factor);
}

bool CKrView::RestorePreviousView()
{
    const bool restored = KrRestoreRememberedView(m_document, m_view);
    // BeginChange is not called here, or the view being left would join the list and the next
    // restore would return to it.
    if (restored)
        EndChange(false);
    return restored;
}

OdGeMatrix3d CKrView::ZoomBoxMatrix() const
{
    return m_view ? m_view->viewingMatrix() : OdGeMatrix3d();
}
