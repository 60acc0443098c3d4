// Whether the drawing grid comes too close on a view to be drawn.
#include "KrGridTracker.h"
#include <doctest/doctest.h>
#include <limits>

TEST_CASE("the grid is too dense when its lines come closer than four pixels, or cannot be placed")
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double spacingX, spacingY, unitsWide, unitsHigh;
        int pixelsWide, pixelsHigh;
        bool tooDense;
    } rows[] = {
        {10, 10, 1000, 500, 200, 100, true},   // 2 pixels apart
        {10, 10, 100, 50, 200, 100, false},    // 20 pixels apart
        {20, 20, 1000, 500, 200, 100, false},  // exactly 4 pixels
        {10, 1, 100, 50, 200, 100, true},      // dense along y only
        {0, 10, 100, 50, 200, 100, true},      // no spacing
        {-5, 10, 100, 50, 200, 100, true},
        {10, 10, 0, 50, 200, 100, true},       // a view without extent
        {10, 10, 100, 50, 0, 100, true},       // a view without pixels
        {nan, 10, 100, 50, 200, 100, true},
    };
    for (const auto& row : rows) {
        CAPTURE(row.spacingX);
        CAPTURE(row.unitsWide);
        CHECK(CKrGridTracker::IsGridTooDense(row.spacingX, row.spacingY, row.unitsWide, row.unitsHigh, row.pixelsWide,
                                             row.pixelsHigh) == row.tooDense);
    }
}
