/*
 * Turns colours into palette entries and back, routes drawing calls to overrules, and breaks arcs,
 * curves and shells down into polyline and polygon calls. A draw starts in odgiDraw, which calls
 * the drawable's public operations; each looks up an overrule and otherwise falls through to the
 * matching sub operation. The geometry defaults compute points in model space and pass them to the
 * virtual primitives, so a graphics system that implements just the pure ones still receives them.
 * The shared state is the palette cache, guarded by a mutex, and each geometry's stack of model
 * transforms.
 */
#include "OdGi.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiExtents.h"
#include "OdGiTextMeasure.h"
#include "OdGiTextStyle.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdGiDrawableOverrule, OdRxOverrule, nullptr)

namespace {
// The sector of 60 degrees that the hue falls in decides which channel gets the full chroma c,
// which the partial x and which nothing; m then lifts all three to the wanted brightness. Hue 30
// at full saturation and value gives h = 0.5 and x = 0.5, so the result is 255, 128, 0.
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
    // Integer weights that sum to 1000 keep the result within 0 to 255. A pure red background
    // gives 76, so entry 7 becomes white.
    const int luminance = (299 * ODGETRED(background) + 587 * ODGETGREEN(background) + 114 * ODGETBLUE(background)) / 1000;
    p[7] = luminance > 128 ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255);
    p[8] = ODRGB(128, 128, 128);
    p[9] = ODRGB(192, 192, 192);
    // 24 hues in steps of 15 degrees, five brightness levels, each full
    // and half saturated.
    static const double kValues[] = {1.0, 0.74, 0.51, 0.41, 0.31};
    for (int i = 10; i < 250; ++i) {
        // The last digit of the index picks the shade: even is fully saturated, odd half, and each
        // pair shares a brightness. The integer division by 10 has to come before the
        // multiplication to keep ten entries on one hue. Index 23 is hue 15, half saturated, at
        // 0.74.
        const int step = i % 10;
        p[size_t(i)] = hsv(((i - 10) / 10) * 15.0, step % 2 ? 0.5 : 1.0, kValues[step / 2]);
    }
    static const OdUInt8 kGrays[] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        p[size_t(250 + i)] = ODRGB(kGrays[i], kGrays[i], kGrays[i]);
    return p;
}
} // namespace

// Builds a palette on the first request for a background and keeps it. Callers hold the returned
// pointer without the lock, which works because map nodes do not move on insertion, entries are
// not changed or erased once built, and the map is never deleted.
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
    // Going through 16 unsigned bits keeps the sign extension of a negative index out of the
    // method byte. Index 7 is stored as 0xC3000007.
    c.m_value = (OdUInt32(kByACI) << 24) | OdUInt16(index);
    return c;
}

ODCOLORREF OdCmEntityColor::lookUpRGB(OdUInt8 index) { return odcmAcadPalette(ODRGB(0, 0, 0))[index]; }

OdUInt8 OdCmEntityColor::lookUpACI(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
    const ODCOLORREF* palette = odcmAcadPalette(ODRGB(0, 0, 0));
    int best = 1;
    long bestDistance = -1;
    // Entry 0 is left out because it stands for the background. White therefore finds entry 7 at
    // distance 0, and the strict comparison keeps it over the equal entry 255.
    for (int i = 1; i < 256; ++i) {
        const long dr = long(ODGETRED(palette[i])) - red, dg = long(ODGETGREEN(palette[i])) - green,
                   db = long(ODGETBLUE(palette[i])) - blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return OdUInt8(best);
}

OdCmEntityColor OdCmEntityColor::byMethod(ColorMethod method)
{
    OdCmEntityColor c;
    // The low 24 bits stay zero, so two colours made with the same method compare equal.
    c.m_value = OdUInt32(method) << 24;
    return c;
}

OdInt16 OdCmEntityColor::colorIndex() const
{
    switch (colorMethod()) {
    case kByACI: return OdInt16(m_value & 0xFFFF);
    case kByLayer: return 256;
    case kByBlock: return 0;
    // True colours and kNone carry no index and answer 7; no nearest palette colour is searched.
    default: return 7;
    }
}

OdUInt32 OdGiDrawable::subSetAttributes(OdGiDrawableTraits*) const
{
    return kDrawableNone;
}

bool OdGiDrawable::subWorldDraw(OdGiWorldDraw*) const
{
    // True tells odgiDraw that the world draw was enough, so a drawable that needs the viewport
    // draw must override this and answer false.
    return true;
}

void OdGiDrawable::subViewportDraw(OdGiViewportDraw*) const {}

// Searches from the object's own class up through its parents, so an overrule registered on a
// derived class wins over one on a base. Within one class the order of its overrule list decides.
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
    // The lookup is made afresh in each of the three operations, so switching overruling on or off
    // takes effect at the next call, even between the attributes and the draw of one drawable.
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
    // Calls the sub operation directly. Going through the public setAttributes would find this
    // same overrule again and recurse without end; the two draws below follow the same rule.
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
    // Attributes come first so that the traits are set before any primitive is drawn. The flags
    // are handed back to the caller and do not steer the drawing here.
    const OdUInt32 flags = drawable->setAttributes(traits);
    if (!drawable->worldDraw(worldDraw) && viewportDraw)
        drawable->viewportDraw(viewportDraw);
    return flags;
}

// ---------------------------------------------------------------------------
// The primitives drawn with polylines, polygons and circles

namespace {
constexpr double kPi = 3.14159265358979323846;

// Uses 64 segments for a full turn, at least 4 and at most 128, whatever the direction of the
// sweep. A quarter turn gets 16.
int arcSegments(double sweep)
{
    const double turns = std::fabs(sweep) / (2.0 * kPi);
    return std::max(4, std::min(128, int(std::ceil(turns * 64.0))));
}

// The centre of the circle through three points; false when collinear.
bool circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePoint3d& center,
                   OdGeVector3d& normal)
{
    const OdGeVector3d ab = b - a, ac = c - a;
    const OdGeVector3d n = ab.crossProduct(ac);
    const double n2 = n.lengthSqrd();
    // The squared cross product is compared relative to the side lengths, so the test amounts to a
    // sine above 1e-12 at any drawing scale. Coincident points fail because 0 is not greater than
    // 0, and the negated form also rejects NaN.
    if (!(n2 > 1e-24 * ab.lengthSqrd() * ac.lengthSqrd()) || !std::isfinite(n2))
        return false;
    // Circumcentre relative to a. For a = (0,0), b = (2,0), c = (0,2) the normal is (0,0,4), the
    // sum is (32,32,0) and the divisor 32, which puts the centre at (1,1).
    const OdGeVector3d toCenter =
        (n.crossProduct(ab) * ac.lengthSqrd() + ac.crossProduct(n) * ab.lengthSqrd()) / (2.0 * n2);
    center = a + toCenter;
    normal = n.normal();
    return true;
}

// Appends the centre to the caller's points for a sector; this is the extra slot, beyond the count
// + 1 arc points, that callers reserve. A chord needs no extra point, since the polygon's closing
// edge is the chord.
void closeArc(OdGiGeometry& g, std::vector<OdGePoint3d>& points, const OdGePoint3d& center, OdGiArcType type)
{
    if (type == kOdGiArcSector)
        points.push_back(center);
    if (type == kOdGiArcSimple)
        g.polyline(OdInt32(points.size()), points.data());
    else
        g.polygon(OdInt32(points.size()), points.data());
}
} // namespace

void OdGiGeometry::circle(const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& third)
{
    OdGePoint3d center;
    OdGeVector3d normal;
    if (circleThrough(first, second, third, center, normal))
        circle(center, first.distanceTo(center), normal);
}

void OdGiGeometry::circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType)
{
    const OdGeVector3d n = normal.normal();
    const OdGeVector3d x = startVector.normal();
    if (n.isZeroLength(0.0) || x.isZeroLength(0.0) || !std::isfinite(sweepAngle) || !std::isfinite(radius))
        return;
    // A quarter turn from x about the normal, which makes positive sweeps counter-clockwise. The
    // start vector must be perpendicular to the normal: it is not projected, and otherwise y is
    // shorter than x and the curve is no circle.
    const OdGeVector3d y = n.crossProduct(x);
    const int count = arcSegments(sweepAngle);
    std::vector<OdGePoint3d> points;
    points.reserve(size_t(count) + 2);
    for (int i = 0; i <= count; ++i) {
        const double a = sweepAngle * i / count;
        points.push_back(center + x * (radius * std::cos(a)) + y * (radius * std::sin(a)));
    }
    closeArc(*this, points, center, arcType);
}

void OdGiGeometry::circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                               OdGiArcType arcType)
{
    OdGePoint3d center;
    OdGeVector3d normal;
    if (!circleThrough(start, point, end, center, normal)) {
        // Without a circle the result is the straight segment between the ends, whatever the arc
        // type; the middle point is not used.
        const OdGePoint3d segment[2] = {start, end};
        polyline(2, segment);
        return;
    }
    // The normal of the three points makes them counter-clockwise: the
    // sweep runs from the start to the end.
    const OdGeVector3d x = (start - center).normal();
    const OdGeVector3d y = normal.crossProduct(x);
    const OdGeVector3d e = end - center;
    // The angle of the end as seen from the start, between -pi and pi, is moved into the positive
    // range. An end three quarters of a turn on comes out as -pi/2 and becomes 3pi/2.
    double sweep = std::atan2(e.dotProduct(y), e.dotProduct(x));
    if (sweep <= 0.0)
        sweep += 2.0 * kPi;
    circularArc(center, start.distanceTo(center), normal, x, sweep, arcType);
}

void OdGiGeometry::ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides, OdGiArcType arcType)
{
    double start = arc.startAng(), end = arc.endAng();
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    // Raises the end by as many whole turns as it takes to reach the start or pass it. From 3pi/2
    // to pi/2 the end becomes 5pi/2, a sweep of pi.
    if (end < start)
        end += 2.0 * kPi * std::ceil((start - end) / (2.0 * kPi));
    const int count = arcSegments(end - start);
    std::vector<OdGePoint3d> points;
    points.reserve(size_t(count) + 2);
    for (int i = 0; i <= count; ++i)
        points.push_back(arc.evalPoint(start + (end - start) * i / count));
    // Has to run before closeArc, which may append the centre and so change which point is last.
    // Points between the ends stay on the ellipse.
    if (endPointOverrides) {
        points.front() = endPointOverrides[0];
        points.back() = endPointOverrides[1];
    }
    closeArc(*this, points, arc.center(), arcType);
}

void OdGiGeometry::nurbs(const OdGeNurbCurve3d& curve)
{
    OdArray<OdGePoint3d> points;
    if (curve.getSamplePoints(16, 10000, points))
        polyline(OdInt32(points.size()), points.data());
}

void OdGiGeometry::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const char16_t*, OdInt32, bool,
                        const OdGiTextStyle*)
{
}

void OdGiGeometry::text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                        double height, double width, double oblique, const OdString& msg)
{
    OdGiTextStyle style;
    style.setTextSize(height);
    style.setXScale(width);
    style.setObliquingAngle(oblique);
    // The style lives only for this call, so an override of the style form must not keep the
    // pointer.
    text(position, normal, direction, msg.c_str(), msg.getLength(), false, &style);
}

void OdGiGeometry::shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                         const OdInt32* faceList)
{
    if (!vertexList || !faceList || numVertices <= 0)
        return;
    std::vector<OdGePoint3d> face;
    for (OdInt32 i = 0; i < faceListSize;) {
        // The sign is dropped, so a hole is drawn here as a polygon of its own: the list
        // 4,0,1,2,3,-3,4,5,6 gives one polygon of four vertices and one of three.
        const OdInt32 count = faceList[i] < 0 ? -faceList[i] : faceList[i];
        ++i;
        // A bad count leaves the start of the next face unknown, so the walk ends; faces before it
        // are already drawn. Subtracting on the right avoids overflow of i + count.
        if (count <= 0 || count > faceListSize - i)
            return;
        face.clear();
        for (OdInt32 k = 0; k < count; ++k) {
            const OdInt32 index = faceList[i + k];
            // An index out of range drops that vertex alone, and the face is drawn if two or more
            // remain.
            if (index >= 0 && index < numVertices)
                face.push_back(vertexList[index]);
        }
        i += count;
        if (face.size() >= 2)
            polygon(OdInt32(face.size()), face.data());
    }
}

void OdGiGeometry::xline(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiGeometry::ray(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiGeometry::worldLine(const OdGePoint3d points[2])
{
    // The inverse cancels the model transform that polyline coordinates are subject to.
    const OdGeMatrix3d toModel = getWorldToModelTransform();
    const OdGePoint3d model[2] = {toModel * points[0], toModel * points[1]};
    polyline(2, model);
}

void OdGiGeometry::pushModelTransform(const OdGeMatrix3d& transform)
{
    // Each entry holds the full product, so the top alone is the current transform. Multiplying on
    // the right applies the newest matrix first: after a move by 10 along x and then a scale by 2,
    // the point (1,0,0) lands at (12,0,0).
    m_modelTransforms.push_back(getModelToWorldTransform() * transform);
}

void OdGiGeometry::popModelTransform()
{
    if (!m_modelTransforms.empty())
        m_modelTransforms.pop_back();
}

OdGeMatrix3d OdGiGeometry::getModelToWorldTransform() const
{
    return m_modelTransforms.empty() ? OdGeMatrix3d() : m_modelTransforms.back();
}

OdGeMatrix3d OdGiGeometry::getWorldToModelTransform() const { return getModelToWorldTransform().inverse(); }

// Keeps only the nesting depth; the boundary is not read, so actual clipping is up to the
// override.
void OdGiGeometry::pushClipBoundary(OdGiClipBoundary*) { ++m_clipDepth; }

void OdGiGeometry::popClipBoundary()
{
    if (m_clipDepth > 0)
        --m_clipDepth;
}

void OdGiGeometry::draw(const OdGiDrawable*) {}

void OdGiContext::textExtentsBox(const OdGiTextStyle& style, const char16_t* text, int length, OdUInt32 flags,
                                 OdGePoint3d& minPoint, OdGePoint3d& maxPoint, OdGePoint3d* endPosition)
{
    OdGeExtents3d box;
    double advance = 0.0;
    if (text)
        odgiTextExtents(style, text, length, (flags & kTextExtentsRaw) != 0, box, advance);
    // Null text, or text that yields no box, reports both corners at the origin. The end position
    // comes from the advance instead and is set either way.
    if (box.isValidExtents())
    {
        minPoint = box.minPoint();
        maxPoint = box.maxPoint();
    }
    else
        minPoint = maxPoint = OdGePoint3d::kOrigin;
    if (endPosition)
        *endPosition = OdGePoint3d(advance, 0.0, 0.0);
}
