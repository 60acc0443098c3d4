#include "OdGi.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdGiDrawableOverrule, OdRxOverrule, nullptr)

namespace {
ODCOLORREF hsv(double hueDegrees, double saturation, double value)
{
    const double c = value * saturation;
    const double h = std::fmod(hueDegrees, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; }
    else if (h < 2) { r = x; g = c; }
    else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; }
    else if (h < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const double m = value - c;
    auto byte = [m](double v) { return OdUInt8(std::lround((v + m) * 255.0)); };
    return ODRGB(byte(r), byte(g), byte(b));
}

std::array<ODCOLORREF, 256> makePalette(ODCOLORREF background)
{
    std::array<ODCOLORREF, 256> p{};
    p[0] = background;
    p[1] = ODRGB(255, 0, 0);
    p[2] = ODRGB(255, 255, 0);
    p[3] = ODRGB(0, 255, 0);
    p[4] = ODRGB(0, 255, 255);
    p[5] = ODRGB(0, 0, 255);
    p[6] = ODRGB(255, 0, 255);
    const int luminance = (299 * ODGETRED(background) + 587 * ODGETGREEN(background) + 114 * ODGETBLUE(background)) / 1000;
    p[7] = luminance > 128 ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255);
    p[8] = ODRGB(128, 128, 128);
    p[9] = ODRGB(192, 192, 192);
    // 24 hues in steps of 15 degrees, five brightness levels, each full
    // and half saturated.
    static const double kValues[] = {1.0, 0.74, 0.51, 0.41, 0.31};
    for (int i = 10; i < 250; ++i) {
        const int step = i % 10;
        p[size_t(i)] = hsv(((i - 10) / 10) * 15.0, step % 2 ? 0.5 : 1.0, kValues[step / 2]);
    }
    static const OdUInt8 kGrays[] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        p[size_t(250 + i)] = ODRGB(kGrays[i], kGrays[i], kGrays[i]);
    return p;
}
} // namespace

const ODCOLORREF* odcmAcadPalette(ODCOLORREF background)
{
    static std::mutex mutex;
    static std::map<ODCOLORREF, std::array<ODCOLORREF, 256>>* palettes =
        new std::map<ODCOLORREF, std::array<ODCOLORREF, 256>>;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = palettes->find(background);
    if (it == palettes->end())
        it = palettes->emplace(background, makePalette(background)).first;
    return it->second.data();
}

OdCmEntityColor OdCmEntityColor::byACI(OdInt16 index)
{
    OdCmEntityColor c;
    c.m_value = (OdUInt32(kByACI) << 24) | OdUInt16(index);
    return c;
}

OdCmEntityColor OdCmEntityColor::byMethod(ColorMethod method)
{
    OdCmEntityColor c;
    c.m_value = OdUInt32(method) << 24;
    return c;
}

OdInt16 OdCmEntityColor::colorIndex() const
{
    switch (colorMethod()) {
    case kByACI: return OdInt16(m_value & 0xFFFF);
    case kByLayer: return 256;
    case kByBlock: return 0;
    default: return 7;
    }
}

OdUInt32 OdGiDrawable::subSetAttributes(OdGiDrawableTraits*) const
{
    return kDrawableNone;
}

bool OdGiDrawable::subWorldDraw(OdGiWorldDraw*) const
{
    return true;
}

void OdGiDrawable::subViewportDraw(OdGiViewportDraw*) const {}

OdGiDrawableOverrule* odgiDrawableOverrule(const OdGiDrawable* drawable)
{
    if (!drawable || !OdRxOverrule::isOverruling())
        return nullptr;
    const auto* object = dynamic_cast<const OdRxObject*>(drawable);
    if (!object)
        return nullptr;
    for (const OdRxClass* cls = object->isA(); cls; cls = cls->myParent())
        for (OdRxOverrule* overrule : OdRxOverrule::overrules(cls))
            if (auto* drawableOverrule = dynamic_cast<OdGiDrawableOverrule*>(overrule))
                if (drawableOverrule->isApplicable(object))
                    return drawableOverrule;
    return nullptr;
}

OdUInt32 OdGiDrawable::setAttributes(OdGiDrawableTraits* traits) const
{
    if (OdGiDrawableOverrule* overrule = odgiDrawableOverrule(this))
        return overrule->setAttributes(this, traits);
    return subSetAttributes(traits);
}

bool OdGiDrawable::worldDraw(OdGiWorldDraw* worldDraw) const
{
    if (OdGiDrawableOverrule* overrule = odgiDrawableOverrule(this))
        return overrule->worldDraw(this, worldDraw);
    return subWorldDraw(worldDraw);
}

void OdGiDrawable::viewportDraw(OdGiViewportDraw* viewportDraw) const
{
    if (OdGiDrawableOverrule* overrule = odgiDrawableOverrule(this))
        overrule->viewportDraw(this, viewportDraw);
    else
        subViewportDraw(viewportDraw);
}

bool OdGiDrawableOverrule::isApplicable(const OdRxObject*) const
{
    return true;
}

OdUInt32 OdGiDrawableOverrule::setAttributes(const OdGiDrawable* drawable, OdGiDrawableTraits* traits)
{
    return drawable->subSetAttributes(traits);
}

bool OdGiDrawableOverrule::worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw)
{
    return drawable->subWorldDraw(worldDraw);
}

void OdGiDrawableOverrule::viewportDraw(const OdGiDrawable* drawable, OdGiViewportDraw* viewportDraw)
{
    drawable->subViewportDraw(viewportDraw);
}

OdUInt32 odgiDraw(const OdGiDrawable* drawable, OdGiDrawableTraits* traits, OdGiWorldDraw* worldDraw,
                  OdGiViewportDraw* viewportDraw)
{
    if (!drawable)
        return OdGiDrawable::kDrawableNone;
    const OdUInt32 flags = drawable->setAttributes(traits);
    if (!drawable->worldDraw(worldDraw) && viewportDraw)
        drawable->viewportDraw(viewportDraw);
    return flags;
}
