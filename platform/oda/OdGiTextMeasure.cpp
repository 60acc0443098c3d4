/*
 * Measures text through one callback held in an atomic pointer, and falls back to equal cells per
 * character when none is set or the callback returns false.
 */
#include "OdGiTextMeasure.h"
#include <atomic>
#include <cmath>

namespace {
std::atomic<OdGiTextExtentsFunction> g_textExtents{nullptr};
}

void odgiSetTextExtentsFunction(OdGiTextExtentsFunction function)
{
    g_textExtents = function;
}

OdGiTextExtentsFunction odgiTextExtentsFunction()
{
    return g_textExtents.load();
}

void odgiTextExtents(const OdGiTextStyle& style, const char16_t* text, int length, bool raw, OdGeExtents3d& box,
                     double& advance)
{
    box = OdGeExtents3d();
    advance = 0.0;
    if (!text)
        return;
    // Loaded once, so the pointer tested is the pointer called even if another thread clears it in
    // between.
    if (const OdGiTextExtentsFunction function = g_textExtents.load())
        if (function(&style, text, length, raw, box, advance))
            return;
    // A negative length means the text ends at a zero character.
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    const double height = style.textSize();
    const double width = std::isfinite(style.xScale()) && style.xScale() > 0.0 ? style.xScale() : 1.0;
    if (!std::isfinite(height))
        return;
    // Four characters of height 2.5 with scale 0.8 advance 8.0.
    advance = length * height * width;
    if (length > 0)
        box.set(OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(advance, height, 0.0));
}
