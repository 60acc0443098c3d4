#pragma once
// Comparing two pictures of the same thing drawn by different means (a
// screenshot and the picture it should match): how much of one picture's
// ink lies near ink in the other. For tests that check what a person sees.
#include <QImage>
#include <utility>

// The number of ink pixels in `from` (isInk(QRgb) decides) and the share of
// them that have ink of `to` within `radius` pixels.
template <class IsInk>
std::pair<int, double> KrInkShare(const QImage& from, const QImage& to, IsInk isInk, int radius = 2)
{
    int ink = 0, matched = 0;
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            if (!isInk(from.pixel(x, y)))
                continue;
            ++ink;
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy)
                for (int dx = -radius; dx <= radius && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < to.width() && v < to.height() && isInk(to.pixel(u, v));
                }
            matched += near;
        }
    return {ink, ink ? double(matched) / ink : 0.0};
}
