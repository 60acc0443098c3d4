#pragma once
// The sink of a walk that paints into a QPainter: device coordinates are
// cut to the painted area (grown by a margin) in double precision before
// Qt sees them, dash patterns are laid along each polyline, lines of one
// pen are drawn together, fills go by the even-odd rule.
#include "OdGsWalker.h"
#include <QRectF>
#include <memory>

class QPainter;

struct OdGsHighlightStyle
{
    // Whether selected objects are shown highlighted at all (HIGHLIGHT).
    bool enabled = true;
    // Selected objects: dashed (0) or wider with a glow (1) (SELECTIONEFFECT).
    int selectionEffect = 0;
    // Hovered objects: dashed (0) or wider (1) (PRESELECTIONEFFECT).
    int hoverEffect = 1;
    // The glow's colour (0 the object's own).
    ODCOLORREF glowColor = 0;
    bool glowOwnColor = true;
};

class OdGsPainterSink : public OdGsSink
{
public:
    OdGsPainterSink(QPainter& painter, const QRectF& area, const OdGsHighlightStyle& highlight = OdGsHighlightStyle());
    ~OdGsPainterSink() override;
    OdGsPainterSink(const OdGsPainterSink&) = delete;
    OdGsPainterSink& operator=(const OdGsPainterSink&) = delete;

    bool wants(const OdGePoint2d& min, const OdGePoint2d& max) override;
    void polyline(const OdGePoint2d* points, size_t count, const OdGsStyle& style) override;
    void polygons(const OdGePoint2d* points, const std::uint32_t* loops, size_t numLoops,
                  const OdGsStyle& style) override;
    void pushClip(const std::vector<OdGePoint2d>& polygon) override;
    void popClip() override;
    // Draws what is batched.
    void flush();

    // The polygon cut to the rectangle (Sutherland-Hodgman).
    static std::vector<OdGePoint2d> clipPolygon(const std::vector<OdGePoint2d>& polygon, const OdGePoint2d& min,
                                                const OdGePoint2d& max);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
