#pragma once
// The rectangle that follows the cursor from a fixed corner while the
// opposite corner is asked for (the picked zoom window's): the input point
// manager lets it see each event, and it paints the rectangle over the
// drawn view.
#include "KrInputPointManager.h"
#include "OdGe.h"

class OdGsView;
class QRectF;

class CKrRectTracker : public CKrTracker
{
public:
    explicit CKrRectTracker(const OdGePoint3d& anchor) : m_anchor(anchor), m_corner(anchor) {}

    const char* GetName() const override { return "CKrRectTracker"; }
    // The cursor's point becomes the opposite corner; the view's widget is
    // painted again when it moved.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    // The rectangle of the two corners as the view shows them.
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

    const OdGePoint3d& Anchor() const { return m_anchor; }
    const OdGePoint3d& Corner() const { return m_corner; }
    void SetCorner(const OdGePoint3d& corner) { m_corner = corner; }
    // The rectangle in the view's device pixels, corners in order (empty
    // without a view).
    QRectF DeviceRect(const OdGsView* view) const;
    // The box of two points (world coordinates): the least and the
    // greatest of each coordinate.
    static void BoxOf(const OdGePoint3d& first, const OdGePoint3d& second, OdGePoint3d& minPoint,
                      OdGePoint3d& maxPoint);

private:
    OdGePoint3d m_anchor;
    OdGePoint3d m_corner;
};
