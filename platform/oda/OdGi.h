#pragma once
// The kit's graphics interface: colours, drawables and their traits, the
// world and viewport draw contexts, drawable overrules and the kit's
// colour palette.
#include "OdArray.h"
#include "OdGe.h"
#include "OdRxOverrule.h"
#include "OdaCommon.h"

using OdGsMarker = OdInt64;
using ODCOLORREF = OdUInt32; // 0x00BBGGRR

inline ODCOLORREF ODRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
    return ODCOLORREF(r) | (ODCOLORREF(g) << 8) | (ODCOLORREF(b) << 16);
}
inline OdUInt8 ODGETRED(ODCOLORREF c) { return OdUInt8(c & 0xFF); }
inline OdUInt8 ODGETGREEN(ODCOLORREF c) { return OdUInt8((c >> 8) & 0xFF); }
inline OdUInt8 ODGETBLUE(ODCOLORREF c) { return OdUInt8((c >> 16) & 0xFF); }

// The 256 colours of the index palette for a background: entry 0 is the
// background, entry 7 black or white, whichever stands out on it. The
// array lives as long as the process.
const ODCOLORREF* odcmAcadPalette(ODCOLORREF background);

// An entity's colour: by layer, by block, an index of the palette or a
// true colour.
class OdCmEntityColor
{
public:
    enum ColorMethod : OdUInt8
    {
        kByLayer = 0xC0,
        kByBlock = 0xC1,
        kByColor = 0xC2,
        kByACI = 0xC3,
        kNone = 0xC8,
    };
    OdCmEntityColor() = default;
    OdCmEntityColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
        : m_value((OdUInt32(kByColor) << 24) | (OdUInt32(red) << 16) | (OdUInt32(green) << 8) | blue) {}
    static OdCmEntityColor byACI(OdInt16 index);
    static OdCmEntityColor byMethod(ColorMethod method);

    ColorMethod colorMethod() const { return ColorMethod(m_value >> 24); }
    bool isByColor() const { return colorMethod() == kByColor; }
    bool isByACI() const { return colorMethod() == kByACI; }
    OdUInt8 red() const { return OdUInt8(m_value >> 16); }
    OdUInt8 green() const { return OdUInt8(m_value >> 8); }
    OdUInt8 blue() const { return OdUInt8(m_value); }
    // The palette index (by index); 256 by layer, 0 by block.
    OdInt16 colorIndex() const;
    bool operator==(const OdCmEntityColor& o) const { return m_value == o.m_value; }
    bool operator!=(const OdCmEntityColor& o) const { return m_value != o.m_value; }
    // The stored form: method in the top byte, then red, green and blue.
    OdUInt32 serializeOut() const { return m_value; }
    void serializeIn(OdUInt32 value) { m_value = value; }

private:
    OdUInt32 m_value = OdUInt32(kByLayer) << 24;
};

// Transparency: by layer, by block or an alpha value (255 opaque).
class OdCmTransparency
{
public:
    enum transparencyMethod
    {
        kByLayer = 0,
        kByBlock = 1,
        kByAlpha = 2,
    };
    OdCmTransparency() = default;
    explicit OdCmTransparency(OdUInt8 alpha) : m_value((OdUInt32(kByAlpha) << 24) | alpha) {}
    transparencyMethod method() const { return transparencyMethod(m_value >> 24); }
    OdUInt8 alpha() const { return OdUInt8(m_value); }
    // The stored form: method in the top byte, alpha in the lowest.
    OdUInt32 serializeOut() const { return m_value; }
    void serializeIn(OdUInt32 value) { m_value = value; }
    bool operator==(const OdCmTransparency& o) const { return m_value == o.m_value; }
    bool operator!=(const OdCmTransparency& o) const { return m_value != o.m_value; }

private:
    OdUInt32 m_value = OdUInt32(kByLayer) << 24;
};

namespace OdDb {
enum LineWeight : OdInt32
{
    kLnWt000 = 0,
    kLnWt025 = 25,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3,
};
} // namespace OdDb

class OdDbStub; // line types and materials; null is none

class OdGiDrawableTraits
{
public:
    virtual ~OdGiDrawableTraits() = default;
};

// The traits that the next primitives are drawn with.
class OdGiSubEntityTraits : public OdGiDrawableTraits
{
public:
    virtual void setTrueColor(const OdCmEntityColor& color) = 0;
    virtual OdCmEntityColor trueColor() const = 0;
    virtual void setDrawFlags(OdUInt32 flags) = 0;
    virtual OdUInt32 drawFlags() const = 0;
    virtual void setTransparency(const OdCmTransparency& transparency) = 0;
    virtual OdCmTransparency transparency() const = 0;
    virtual void setLineWeight(OdDb::LineWeight weight) = 0;
    virtual OdDb::LineWeight lineWeight() const = 0;
    virtual void setLineType(OdDbStub* lineType) = 0;
    virtual OdDbStub* lineType() const = 0;
    virtual void setMaterial(OdDbStub* material) = 0;
    virtual OdDbStub* material() const = 0;
};

class OdGiGeometry
{
public:
    virtual ~OdGiGeometry() = default;
    virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
    virtual void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr,
                          OdGsMarker baseSubEntMarker = -1) = 0;
    virtual void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) = 0;
};
using OdGiWorldGeometry = OdGiGeometry;
using OdGiViewportGeometry = OdGiGeometry;

class OdGiCommonDraw
{
public:
    virtual ~OdGiCommonDraw() = default;
    virtual OdGiGeometry& rawGeometry() const = 0;
    virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
    // True while the drawable is drawn as a drag preview (grip editing).
    virtual bool isDragging() const = 0;
};

class OdGiWorldDraw : public OdGiCommonDraw
{
public:
    virtual OdGiWorldGeometry& geometry() const = 0;
};

class OdGiViewport
{
public:
    virtual ~OdGiViewport() = default;
    // Pixels covered by a unit square at the world point, x and y.
    virtual void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelArea,
                                          bool includePerspective = true) const = 0;
};

class OdGiViewportDraw : public OdGiCommonDraw
{
public:
    virtual OdGiViewportGeometry& geometry() const = 0;
    virtual OdGiViewport& viewport() const = 0;
};

// What the graphics system draws. The drawable's own operations are the
// sub* ones; setAttributes, worldDraw and viewportDraw go through the first
// applicable drawable overrule of the object's class (or of a parent class)
// while overruling is on. The run-time object of a drawable is found with
// dynamic_cast, so a drawable that is no OdRxObject is never overruled.
class OdGiDrawable
{
public:
    enum SetAttributesFlags : OdUInt32
    {
        kDrawableNone = 0,
        kDrawableIsAnEntity = 1,
        kDrawableViewDependentViewportDraw = 0x100,
    };

    virtual ~OdGiDrawable() = default;
    virtual OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const;
    // True when the world draw is the whole drawing; false asks for the
    // viewport draw as well.
    virtual bool subWorldDraw(OdGiWorldDraw* worldDraw) const;
    virtual void subViewportDraw(OdGiViewportDraw* viewportDraw) const;

    OdUInt32 setAttributes(OdGiDrawableTraits* traits) const;
    bool worldDraw(OdGiWorldDraw* worldDraw) const;
    void viewportDraw(OdGiViewportDraw* viewportDraw) const;
};

class OdGiDrawableOverrule : public OdRxOverrule
{
    ODKIT_DECLARE_MEMBERS(OdGiDrawableOverrule)

    // Whether the overrule takes the object; the base takes every object.
    virtual bool isApplicable(const OdRxObject* overruledSubject) const;
    // The base's operations are the drawable's own.
    virtual OdUInt32 setAttributes(const OdGiDrawable* drawable, OdGiDrawableTraits* traits);
    virtual bool worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw);
    virtual void viewportDraw(const OdGiDrawable* drawable, OdGiViewportDraw* viewportDraw);
};

// The drawable overrule that applies to the drawable now, or null.
OdGiDrawableOverrule* odgiDrawableOverrule(const OdGiDrawable* drawable);

// Draws as the graphics system does: attributes into the traits, the world
// draw and, when it answers false, the viewport draw. Answers the
// attributes' flags.
OdUInt32 odgiDraw(const OdGiDrawable* drawable, OdGiDrawableTraits* traits, OdGiWorldDraw* worldDraw,
                  OdGiViewportDraw* viewportDraw);

class OdDbDatabase;

// The drawing context of a database's graphics: whether it draws for a
// plot.
class OdGiContextForDbDatabase
{
public:
    virtual ~OdGiContextForDbDatabase() = default;
    OdDbDatabase* database() const { return m_database; }
    void setDatabase(OdDbDatabase* database) { m_database = database; }
    virtual bool isPlotGeneration() const { return m_plotGeneration; }
    void setPlotGeneration(bool plot) { m_plotGeneration = plot; }

private:
    OdDbDatabase* m_database = nullptr;
    bool m_plotGeneration = false;
};
