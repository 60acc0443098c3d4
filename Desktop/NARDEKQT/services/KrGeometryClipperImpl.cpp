/*
 * Cuts a polyline at the edges of an upright rectangle and returns the parts inside. ClipPolyline
 * walks the segments, clipSegment finds the parameter range of each that lies inside, and at()
 * turns the range ends into points. Only x and y are tested; z is interpolated with the same
 * parameter.
 */
#include "KrGeometryClipperImpl.h"
#include <algorithm>

KR_RX_DEFINE_MEMBERS(CKrGeometryClipperImpl, CKrGeometryClipper, OdString("NARDEKQT"))

OdSmartPtr<CKrGeometryClipperImpl> CKrGeometryClipperImpl::createObject()
{
    return OdRxObjectImpl<CKrGeometryClipperImpl>::createObject();
}

namespace {
// Clips the segment to the rectangle; false when nothing of it is inside.
bool clipSegment(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint2d& min, const OdGePoint2d& max,
                 double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // One entry per edge: left, right, bottom, top. From (0,0) to (10,0) with x from 2 to 8, the
    // left edge gives -2/-10 = 0.2 and the right 8/10 = 0.8, so (2,0) to (8,0) remains.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - min.x, max.x - a.x, a.y - min.y, max.y - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to divide for, and q alone tells the side. A
        // segment of zero length takes this way four times.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

OdGePoint3d at(const OdGePoint3d& a, const OdGePoint3d& b, double t)
{
    return OdGePoint3d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
} // namespace

OdArray<OdArray<OdGePoint3d>> CKrGeometryClipperImpl::ClipPolyline(const OdArray<OdGePoint3d>& points,
                                                                   const OdGePoint2d& min,
                                                                   const OdGePoint2d& max) const
{
    OdArray<OdArray<OdGePoint3d>> pieces;
    if (points.size() == 1) {
        const OdGePoint3d& p = points.front();
        if (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y)
            pieces.append(OdArray<OdGePoint3d>{p});
        return pieces;
    }
    bool open = false; // the last piece goes on with the next segment
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        double t0 = 0.0, t1 = 1.0;
        if (!clipSegment(points[i], points[i + 1], min, max, t0, t1)) {
            open = false;
            continue;
        }
        const OdGePoint3d from = at(points[i], points[i + 1], t0);
        const OdGePoint3d to = at(points[i], points[i + 1], t1);
        if (!open || t0 > 0.0)
            pieces.append(OdArray<OdGePoint3d>{from});
        pieces.back().append(to);
        // Ending inside keeps the piece open; leaving the rectangle closes it.
        open = t1 >= 1.0;
    }
    return pieces;
}
