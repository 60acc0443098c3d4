#pragma once
// What a view shows, kept to be compared and put back: its camera (target,
// position, up direction, field, projection, lens).
#include "OdGe.h"
#include "OdGsView.h"

class CKrViewportSnapShot
{
public:
    // Takes the view's camera; false (and an empty snapshot) without a view.
    bool InitializeFromView(const OdGsView* view);
    // Gives the view the camera taken; false for an empty snapshot or no
    // view.
    bool ApplyToView(OdGsView* view) const;
    bool IsEmpty() const { return !m_taken; }
    // Both empty, or the same camera within the global tolerance (relative
    // to the field's size).
    bool operator==(const CKrViewportSnapShot& other) const;
    bool operator!=(const CKrViewportSnapShot& other) const { return !(*this == other); }

private:
    bool m_taken = false;
    OdGePoint3d m_position, m_target;
    OdGeVector3d m_up;
    double m_fieldWidth = 0.0, m_fieldHeight = 0.0, m_lensLength = 0.0;
    OdGsView::Projection m_projection = OdGsView::kParallel;
};
