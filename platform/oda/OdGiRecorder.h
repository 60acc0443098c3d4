#pragma once
// A graphics context that records what drawables draw: each primitive with
// the traits in effect when it was drawn, and whether it came from the world
// or the viewport draw. The viewport answers a fixed pixel density.
#include "OdGi.h"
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
    bool operator==(const OdGiRecordedTraits& o) const;
};

struct OdGiRecordedPrimitive
{
    enum Kind { kPolyline, kPolygon, kCircle };
    Kind kind = kPolyline;
    std::vector<OdGePoint3d> points; // the circle's centre for a circle
    double radius = 0.0;
    OdGeVector3d normal;
    bool hasNormal = false;
    OdGsMarker marker = -1;
    bool inViewportDraw = false;
    OdGiRecordedTraits traits;
};

class OdGiRecorder
{
public:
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
    // What getNumPixelsInUnitSquare answers (the same at every point).
    void setPixelArea(const OdGePoint2d& pixelArea);

    // Draws through odgiDraw and records; answers the attributes' flags.
    OdUInt32 draw(const OdGiDrawable* drawable);
    // Whether the last draw reached the viewport draw.
    bool viewportDrawCalled() const;

    const std::vector<OdGiRecordedPrimitive>& primitives() const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
