/*
 * Copies a view's camera into members and later writes it back to a view. m_taken says whether
 * those members mean anything, so applying and comparing both look at it before they read the
 * camera.
 */
#include "KrViewportSnapShot.h"
#include <algorithm>
#include <cmath>

bool CKrViewportSnapShot::InitializeFromView(const OdGsView* view)
{
    // A null view only clears the flag; an earlier camera stays in the members, unread until the
    // next successful take.
    m_taken = view != nullptr;
    if (!view)
        return false;
    m_position = view->position();
    m_target = view->target();
    m_up = view->upVector();
    m_fieldWidth = view->fieldWidth();
    m_fieldHeight = view->fieldHeight();
    m_lensLength = view->lensLength();
    m_projection = view->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel;
    return true;
}

bool CKrViewportSnapShot::ApplyToView(OdGsView* view) const
{
    if (!view || !m_taken)
        return false;
    view->setLensLength(m_lensLength);
    view->setView(m_position, m_target, m_up, m_fieldWidth, m_fieldHeight, m_projection);
    return true;
}

bool CKrViewportSnapShot::operator==(const CKrViewportSnapShot& other) const
{
    if (m_taken != other.m_taken)
        return false;
    if (!m_taken)
        return true;
    // The global tolerance, relative to the size of the field shown.
    const double tol = OdGeContext::gTol.equalPoint() * std::max({1.0, m_fieldWidth, m_fieldHeight});
    // With an equalPoint() of 1e-10, a field 500 wide gives 5e-8; fields below 1 keep 1e-10.
    const auto same = [tol](double a, double b) { return std::fabs(a - b) <= tol; };
    return m_projection == other.m_projection && m_position.isEqualTo(other.m_position, tol) &&
           m_target.isEqualTo(other.m_target, tol) && m_up.isEqualTo(other.m_up, 1e-9) &&
           same(m_fieldWidth, other.m_fieldWidth) && same(m_fieldHeight, other.m_fieldHeight) &&
           same(m_lensLength, other.m_lensLength);
}
