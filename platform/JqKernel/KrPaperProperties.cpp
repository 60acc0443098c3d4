/*
 * Rotates the paper's size and margins as plain numbers first, then builds both rectangles from
 * them, so the lower left corner stays at the origin whatever the rotation.
 */
#include "KrPaperProperties.h"
#include "OdDbPlotSettingsValidator.h"
#include <utility>

namespace {
void setPaperRectangle(OdArray<OdGePoint3d>& corners, double x0, double y0, double x1, double y1)
{
    corners.clear();
    corners.append(OdGePoint3d(x0, y0, 0.0));
    corners.append(OdGePoint3d(x1, y0, 0.0));
    corners.append(OdGePoint3d(x1, y1, 0.0));
    corners.append(OdGePoint3d(x0, y1, 0.0));
}
} // namespace

void GetPaperProperties(const OdDbPlotSettings* settings, OdArray<OdGePoint3d>& paper,
                        OdArray<OdGePoint3d>& printable)
{
    paper.clear();
    printable.clear();
    if (!settings)
        return;
    double width = settings->paperWidth(), height = settings->paperHeight();
    // Margins in the order left, bottom, right, top; each quarter turn
    // counter-clockwise moves the paper's left edge to the bottom.
    double m[4];
    settings->getMargins(m[0], m[1], m[2], m[3]);
    const int turns = int(settings->plotRotation()) & 3;
    // One turn of a 210 x 297 paper with margins 5, 10, 15, 20 gives 297 x 210 with margins 20, 5,
    // 10, 15, so the printable area runs from (20, 5) to (287, 195).
    for (int i = 0; i < turns; ++i) {
        const double left = m[0];
        m[0] = m[3];
        m[3] = m[2];
        m[2] = m[1];
        m[1] = left;
        std::swap(width, height);
    }
    setPaperRectangle(paper, 0.0, 0.0, width, height);
    setPaperRectangle(printable, m[0], m[1], width - m[2], height - m[3]);
}
