#pragma once
// The kit's graphics interface: colours, drawables and their traits, the
// world and viewport draw contexts, drawable overrules and the kit's
// colour palette.
#include "OdArray.h"
#include "OdGe.h"
#include "OdRxOverrule.h"
#include "OdaCommon.h"
#include "OdString.h"
#include <vector>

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
    // The colour of a palette index on a black background (red in the low
    // byte, as ODRGB), and the index 1-255 of the palette colour nearest
    // to red, green and blue (the first of equally near ones).
    static ODCOLORREF lookUpRGB(OdUInt8 index);
    static OdUInt8 lookUpACI(OdUInt8 red, OdUInt8 green, OdUInt8 blue);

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

class OdDbStub; // layers, line types, text styles and materials; null is none
class OdDbDatabase;
class OdGeNurbCurve3d;
class OdGeEllipArc3d;
class OdGiTextStyle;
class OdGiDrawable;

// How a circular or elliptical arc is closed: not at all, through its
// centre (a sector), or by the chord between its ends.
enum OdGiArcType
{
    kOdGiArcSimple = 0,
    kOdGiArcSector = 1,
    kOdGiArcChord = 2,
};

// Whether polygons, shells and closed arcs are filled.
enum OdGiFillType
{
    kOdGiFillAlways = 1,
    kOdGiFillNever = 2,
};

// What a regeneration is for.
enum OdGiRegenType
{
    kOdGiStandardDisplay = 2,
    kOdGiHideOrShadeCommand = 3,
    kOdGiRenderCommand = 4,
    kOdGiForExplode = 5,
    kOdGiSaveWorldDrawForProxy = 6,
    kOdGiForExtents = 7,
};

class OdGiDrawableTraits
{
public:
    virtual ~OdGiDrawableTraits() = default;
};

// The traits that the next primitives are drawn with. Colours, layers and
// line types are those of the drawable, unresolved: ByLayer and ByBlock
// are resolved by the graphics system against the layer and the block
// reference that draws the drawable.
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

    // The layer (null: layer "0"), the line type scale of the drawable
    // (multiplied by the drawing's), the fill type and the selection marker
    // of the next primitives. The defaults keep nothing; a graphics system
    // overrides them.
    virtual void setLayer(OdDbStub* /*layer*/) {}
    virtual OdDbStub* layer() const { return nullptr; }
    virtual void setLineTypeScale(double /*scale*/) {}
    virtual double lineTypeScale() const { return 1.0; }
    virtual void setFillType(OdGiFillType /*type*/) {}
    virtual OdGiFillType fillType() const { return kOdGiFillNever; }
    virtual void setSelectionMarker(OdGsMarker /*marker*/) {}
    virtual OdGsMarker selectionMarker() const { return -1; }

    // An index colour (1 to 255, 0 ByBlock, 256 ByLayer).
    void setColor(OdUInt16 index)
    {
        setTrueColor(index == 256 ? OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)
                     : index == 0 ? OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock)
                                  : OdCmEntityColor::byACI(OdInt16(index)));
    }
    OdUInt16 color() const { return OdUInt16(trueColor().colorIndex()); }
};

// A clip boundary for the primitives that follow pushClipBoundary: a
// polygon in the XY plane of clip space (two points make a rectangle of
// its corners), with front and back clipping along clip space's Z.
struct OdGiClipBoundary
{
    OdGeVector3d normal{0.0, 0.0, 1.0};
    OdGePoint3d point;
    OdArray<OdGePoint2d> points;
    // From the model space of the primitives to clip space.
    OdGeMatrix3d xToClipSpace;
    bool clippingFront = false;
    bool clippingBack = false;
    double frontClipZ = 0.0;
    double backClipZ = 0.0;
    // Whether the boundary itself is drawn too.
    bool drawBoundary = false;
};

// The primitives a drawable draws. Coordinates are in the drawable's model
// space: world coordinates transformed by the model transforms pushed so
// far (getModelToWorldTransform). The primitives beyond the first three
// have implementations here that draw them with those three (tessellated,
// and clipped to nothing for rays and lines without end); a graphics
// system overrides them to keep them exact.
class OdGiGeometry
{
public:
    virtual ~OdGiGeometry() = default;
    virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
    virtual void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr,
                          OdGsMarker baseSubEntMarker = -1) = 0;
    virtual void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) = 0;

    // The circle through three points; nothing when they are collinear.
    virtual void circle(const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& third);
    // An arc of the circle of the centre, normal and radius, from the start
    // vector (its direction; its length is ignored) by the sweep angle
    // (radians, counter-clockwise about the normal; negative clockwise).
    virtual void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                             const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple);
    // The arc through three points, from the first by the second to the third.
    virtual void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                             OdGiArcType arcType = kOdGiArcSimple);
    // An elliptical arc; the end points, when given, replace the arc's own
    // (two points).
    virtual void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides = nullptr,
                          OdGiArcType arcType = kOdGiArcSimple);
    virtual void nurbs(const OdGeNurbCurve3d& curve);
    // Text of the style (height, width factor, oblique angle and fonts from
    // the style) from the position along the direction in the plane of the
    // normal; length < 0: up to the first 0. Raw text keeps its "%%"
    // codes. The default draws nothing.
    virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                      const char16_t* msg, OdInt32 length, bool raw, const OdGiTextStyle* textStyle);
    // Text of the given height, width factor and oblique angle in the
    // default style.
    virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                      double height, double width, double oblique, const OdString& msg);
    // A filled (by the fill type) set of faces over the vertices. The face
    // list holds, for each face, its vertex count n then n indices; a
    // negative count makes the face a hole of the face before it.
    virtual void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList);
    // A line without end through both points, and one from the base
    // point through the other point without end.
    virtual void xline(const OdGePoint3d& first, const OdGePoint3d& second);
    virtual void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint);
    // A segment given in world coordinates, whatever the model transform.
    virtual void worldLine(const OdGePoint3d points[2]);

    // The model transform: primitives that follow are transformed by the
    // matrix (then by those pushed before) until it is popped. The normal
    // form pushes the plane of that normal (planeToWorld).
    virtual void pushModelTransform(const OdGeMatrix3d& transform);
    void pushModelTransform(const OdGeVector3d& normal) { pushModelTransform(OdGeMatrix3d::planeToWorld(normal)); }
    virtual void popModelTransform();
    OdGeMatrix3d getModelToWorldTransform() const;
    OdGeMatrix3d getWorldToModelTransform() const;
    // Clips the primitives that follow until it is popped.
    virtual void pushClipBoundary(OdGiClipBoundary* boundary);
    virtual void popClipBoundary();
    // Draws another drawable (the entities of a block for a block
    // reference) with the model transform and clip in force; its traits
    // are its own, ByBlock resolving to those of the drawable drawing it.
    // The default draws nothing.
    virtual void draw(const OdGiDrawable* drawable);

protected:
    std::vector<OdGeMatrix3d> m_modelTransforms;
    int m_clipDepth = 0;
};
using OdGiWorldGeometry = OdGiGeometry;
using OdGiViewportGeometry = OdGiGeometry;

// The context of a drawing's graphics: the database drawn.
class OdGiContext
{
public:
    // Text extents flags: the text is measured raw (its "%%" codes kept).
    static constexpr OdUInt32 kTextExtentsRaw = 0x10000000;

    virtual ~OdGiContext() = default;
    virtual OdDbDatabase* database() const { return nullptr; }
    virtual bool isPlotGeneration() const { return false; }
    // The box of the text drawn with the style (x along the text, y up from
    // its base line, in drawing units); length < 0: up to the first 0. The
    // end position, when asked, is the advance along x. The base measures
    // with the kit's text measure (OdGiTextMeasure.h).
    virtual void textExtentsBox(const OdGiTextStyle& style, const char16_t* text, int length, OdUInt32 flags,
                                OdGePoint3d& minPoint, OdGePoint3d& maxPoint, OdGePoint3d* endPosition = nullptr);
};

class OdGiCommonDraw
{
public:
    virtual ~OdGiCommonDraw() = default;
    virtual OdGiGeometry& rawGeometry() const = 0;
    virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
    // True while the drawable is drawn as a drag preview (grip editing).
    virtual bool isDragging() const = 0;
    // The context (null when none); what the regeneration is for; whether
    // the drawable should stop drawing (the graphics system gave up).
    virtual OdGiContext* context() const { return nullptr; }
    virtual OdGiRegenType regenType() const { return kOdGiStandardDisplay; }
    virtual bool regenAbort() const { return false; }
    // The number of isolines of surfaces.
    virtual OdUInt32 numberOfIsolines() const { return 4; }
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
    // The view: from world to eye coordinates (the target at the origin,
    // looking down -Z) and back; the camera.
    virtual OdGeMatrix3d getWorldToEyeTransform() const { return OdGeMatrix3d(); }
    virtual OdGeMatrix3d getEyeToWorldTransform() const { return getWorldToEyeTransform().inverse(); }
    virtual OdGePoint3d getCameraLocation() const { return OdGePoint3d(0.0, 0.0, 1.0); }
    virtual OdGePoint3d getCameraTarget() const { return OdGePoint3d::kOrigin; }
    virtual OdGeVector3d getCameraUpVector() const { return OdGeVector3d::kYAxis; }
    OdGeVector3d viewDir() const { return getCameraLocation() - getCameraTarget(); }
    virtual bool isPerspective() const { return false; }
    // The viewport's corners in device pixels; false when it has no known
    // size (the default).
    virtual bool getViewportDcCorners(OdGePoint2d& /*lowerLeft*/, OdGePoint2d& /*upperRight*/) const { return false; }
    // The viewport's id (its database object; null for a view of no viewport).
    virtual OdDbStub* viewportObjectId() const { return nullptr; }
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
        // An entity that is not shown (its visibility is off).
        kDrawableIsInvisible = 0x200000,
        kDrawableViewDependentViewportDraw = 0x100,
    };

    virtual ~OdGiDrawable() = default;
    // The id of the drawable's database object; null for a drawable that
    // is none (then the graphics system caches nothing for it).
    virtual OdDbStub* id() const { return nullptr; }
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

// The drawing context of a database's graphics: whether it draws for a
// plot.
class OdGiContextForDbDatabase : public OdGiContext
{
public:
    OdDbDatabase* database() const override { return m_database; }
    void setDatabase(OdDbDatabase* database) { m_database = database; }
    bool isPlotGeneration() const override { return m_plotGeneration; }
    void setPlotGeneration(bool plot) { m_plotGeneration = plot; }

private:
    OdDbDatabase* m_database = nullptr;
    bool m_plotGeneration = false;
};
