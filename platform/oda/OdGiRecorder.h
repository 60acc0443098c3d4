#pragma once
// A graphics context that records what drawables draw: each primitive, as
// it was called, with the traits in effect when it was drawn and whether
// it came from the world or the viewport draw; model transforms, clip
// boundaries and nested drawables as entries of their own. The viewport
// answers a fixed pixel density unless another viewport is given.
//
// A nested drawable (geometry().draw) is recorded between a kNestedBegin
// and a kNestedEnd entry. By default its primitives are recorded between
// them (its traits reset to the defaults before its own setAttributes, and
// the drawing's traits restored after); with expandNested off a drawable
// with an id (a database object) is recorded as an empty pair, a reference
// for the caller to draw from its own record, while one without an id is
// expanded all the same. A drawable that is
// already being drawn further up (a block that inserts itself) and a
// nesting deeper than kMaxNesting are not drawn again: the pair stays
// empty and the entry's `cycle` is set. Once kMaxPrimitives are recorded in
// one draw, further primitives are dropped and regenAbort() answers true.
#include "OdGeNurbCurve3d.h"
#include "OdGi.h"
#include "OdGiExtents.h"
#include "OdGiTextStyle.h"
#include <memory>
#include <vector>

struct OdGiRecordedTraits
{
    OdCmEntityColor color;
    OdUInt32 drawFlags = 0;
    OdCmTransparency transparency;
    OdDb::LineWeight lineWeight = OdDb::kLnWtByLayer;
    OdDbStub* lineType = nullptr;
    OdDbStub* material = nullptr;
    OdDbStub* layer = nullptr;
    double lineTypeScale = 1.0;
    OdGiFillType fillType = kOdGiFillNever;
    OdGsMarker selectionMarker = -1;
    bool operator==(const OdGiRecordedTraits& o) const;
    bool operator!=(const OdGiRecordedTraits& o) const { return !(*this == o); }
};

// A text primitive's data.
struct OdGiRecordedText
{
    OdString text;
    bool raw = false;
    OdGeVector3d direction{1.0, 0.0, 0.0};
    // The style as it was when drawn (its fonts are not owned).
    OdGiTextStyle style;
};

struct OdGiRecordedPrimitive
{
    enum Kind
    {
        kPolyline,      // points
        kPolygon,       // points
        kCircle,        // points[0] centre, radius, normal
        kCircularArc,   // points[0] centre, radius, normal, startVector, sweep, arcType
        kEllipArc,      // ellipArc, points (the two end point overrides) when given, arcType
        kNurbs,         // nurbs
        kText,          // points[0] position, normal, text
        kShell,         // points (vertices), faces
        kXline,         // points[0], points[1]
        kRay,           // points[0] base, points[1] through
        kPushTransform, // transform
        kPopTransform,
        kPushClip,      // clip
        kPopClip,
        kNestedBegin,   // drawable, drawableId, cycle
        kNestedEnd,
    };
    Kind kind = kPolyline;
    std::vector<OdGePoint3d> points;
    double radius = 0.0;
    OdGeVector3d normal;
    bool hasNormal = false;
    OdGeVector3d startVector;
    double sweep = 0.0;
    OdGiArcType arcType = kOdGiArcSimple;
    std::vector<OdInt32> faces;
    std::shared_ptr<const OdGeEllipArc3d> ellipArc;
    std::shared_ptr<const OdGeNurbCurve3d> nurbs;
    std::shared_ptr<const OdGiRecordedText> text;
    std::shared_ptr<const OdGeMatrix3d> transform;
    std::shared_ptr<const OdGiClipBoundary> clip;
    const OdGiDrawable* drawable = nullptr;
    OdDbStub* drawableId = nullptr;
    bool cycle = false;
    OdGsMarker marker = -1;
    bool inViewportDraw = false;
    // The traits in effect (for a nested begin: those of the drawing that
    // draws the nested drawable, which its ByBlock properties take).
    OdGiRecordedTraits traits;
    // The nesting depth: 0 for the drawable's own primitives.
    int depth = 0;
};

class OdGiRecorder
{
public:
    static constexpr int kMaxNesting = 64;
    static constexpr size_t kMaxPrimitives = 4000000;

    OdGiRecorder();
    ~OdGiRecorder();
    OdGiRecorder(const OdGiRecorder&) = delete;
    OdGiRecorder& operator=(const OdGiRecorder&) = delete;

    OdGiWorldDraw* worldDraw() const;
    OdGiViewportDraw* viewportDraw() const;
    OdGiSubEntityTraits& traits() const;
    // The traits as they are now.
    OdGiRecordedTraits currentTraits() const;

    void setDragging(bool dragging);
    // What getNumPixelsInUnitSquare answers (the same at every point) while
    // no viewport is set.
    void setPixelArea(const OdGePoint2d& pixelArea);
    // The viewport the viewport draw sees (not owned; null: the recorder's
    // own); the context the draws see (not owned; may be null).
    void setViewport(const OdGiViewport* viewport);
    void setContext(OdGiContext* context);
    void setRegenType(OdGiRegenType type);
    // Whether nested drawables with an id are recorded with their
    // primitives (the default) or as empty begin and end entries.
    void setExpandNested(bool expand);
    // The most primitives one draw records (at most kMaxPrimitives).
    void setPrimitiveLimit(size_t limit);

    // Draws through odgiDraw and records; answers the attributes' flags.
    // The traits start as they are (set them through traits() before).
    OdUInt32 draw(const OdGiDrawable* drawable);
    // Whether the last draw reached the viewport draw.
    bool viewportDrawCalled() const;
    // Whether the last draw reached the primitive limit (later primitives
    // were dropped), or skipped a nested drawable for a cycle or the
    // nesting depth.
    bool limitReached() const;
    bool cycleFound() const;

    const std::vector<OdGiRecordedPrimitive>& primitives() const;
    // Takes the recorded primitives out, leaving none.
    std::vector<OdGiRecordedPrimitive> takePrimitives();
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
