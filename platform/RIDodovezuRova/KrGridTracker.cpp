/*
 * Scales the grid spacing to pixels and tests each axis separately.
 */
#include "KrGridTracker.h"
#include <cmath>

bool CKrGridTracker::IsGridTooDense(double spacingX, double spacingY, double unitsWide, double unitsHigh,
                                    int pixelsWide, int pixelsHigh)
{
    // The negated comparisons also catch NaN, which fails every ordered comparison.
    if (!(spacingX > 0.0) || !(spacingY > 0.0) || !(unitsWide > 0.0) || !(unitsHigh > 0.0) || pixelsWide <= 0 ||
        pixelsHigh <= 0)
        return true;
    // Spacing 10 with 1000 units across 300 pixels gives 3, below 4: too dense.
    const double alongX = spacingX * pixelsWide / unitsWide;
    const double alongY = spacingY * pixelsHigh / unitsHigh;
    return !std::isfinite(alongX) || !std::isfinite(alongY) || alongX < kMinGridPixels || alongY < kMinGridPixels;
}
