#pragma once
// Point and polygon tests of the kit's clipping utilities.
#include "OdGe.h"
#include "OdGeTol.h"
#include <algorithm>
#include <cmath>

namespace OdGeClipUtils {
// Where the point lies against the closed polygon of count vertices: 1
// inside, 2 on an edge or vertex (within the tolerance's point distance),
// 0 outside; 0 for fewer than three vertices.
inline int isPointBelongPoly(const OdGePoint2d& point, const OdGePoint2d* vertices, int count, const OdGeTol& tol)
{
    if (!vertices || count < 3)
        return 0;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const OdGePoint2d& a = vertices[j];
        const OdGePoint2d& b = vertices[i];
        // On the edge: the nearest point of the segment is within tolerance.
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0.0 ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(point.x - (a.x + t * dx), point.y - (a.y + t * dy)) <= tol.equalPoint())
            return 2;
        // Crossings of the ray to +x (even-odd rule).
        if ((a.y > point.y) != (b.y > point.y) && point.x < a.x + (point.y - a.y) * dx / dy)
            inside = !inside;
    }
    return inside ? 1 : 0;
}
} // namespace OdGeClipUtils
