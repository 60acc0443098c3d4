#pragma once
// What the world draws of the entities share: bounds on the counts that a
// drawing file controls, a log that names each kind of trouble once, the
// header variables a draw reads, the arcs of bulged segments, the outline
// of polylines with widths and typed reads of the groups that the kit keeps
// for kinds without a class of their own.
#include "OdArray.h"
#include "OdDxfGroups.h"
#include "OdGe.h"
#include "OdGi.h"
#include "OdGiExtents.h"
#include <string_view>
#include <vector>

class OdDbDatabase;
class OdGeNurbCurve3d;

namespace OdDbDraw {

// The most vertices, segments or points one entity draws; what lies beyond
// is left out (and logged once).
constexpr unsigned kMaxVertices = 1000000;
// The most characters of one text that are drawn.
constexpr int kMaxTextLength = 20000;
// The most segments of a circle or ellipse that a flattened outline gets.
constexpr int kCircleSegments = 128;

// Logs the message the first time it is given in this process (a drawing
// with a million broken entities writes one line, not a million).
void logOnce(const char* message);

// The unit normal, or the Z axis for a zero or broken one.
OdGeVector3d usableNormal(const OdGeVector3d& normal);
inline bool finite(const OdGePoint3d& p) { return odgeIsFinite(p); }
inline bool finite(const OdGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool finite(double v) { return std::isfinite(v); }

// A header variable of the drawing as a number; the default when the
// database is null, lacks it or holds no number there.
double headerDouble(const OdDbDatabase* database, const char* name, double defaultValue);
int headerInt(const OdDbDatabase* database, const char* name, int defaultValue);
// The database of the drawable drawn, through the draw's context or the
// entity's own.
OdDbDatabase* databaseOf(const OdGiCommonDraw* draw, const OdDbDatabase* own);
// The box of what the drawable draws, drawn with the database as its
// context's (null: none); invalid when it draws nothing.
OdGeExtents3d drawnExtents(const OdGiDrawable* drawable, OdDbDatabase* database);
// Whether filled areas are filled (FILLMODE, on when unknown).
bool fillMode(const OdDbDatabase* database);

// The arc of a bulged segment from a to b (bulge: tangent of a quarter of
// the included angle, positive counter-clockwise): its centre, radius,
// start angle and signed sweep. False for a straight or degenerate one.
bool bulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& center, double& radius,
              double& startAngle, double& sweep);
// Appends the points of the arc from a to b, a excluded and b included, at
// most kCircleSegments per turn.
void appendBulgePoints(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, std::vector<OdGePoint2d>& out);

// A vertex of a polyline in its plane: point, bulge to the next and the
// widths at its start and at the next vertex.
struct PolyVertex
{
    OdGePoint2d point;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

// Draws the segments of a polyline with widths as filled outlines (fill
// mode on) or their outlines (off), in the plane of the primitives that
// follow (z 0). Segments of no width draw as lines and arcs. Answers false
// when regenAbort stopped it.
bool drawWidePolyline(OdGiCommonDraw* draw, OdGiGeometry& geometry, const std::vector<PolyVertex>& vertices,
                      bool closed, bool fill);
// Whether a width of the vertices is not zero.
bool hasWidth(const std::vector<PolyVertex>& vertices);

// The NURBS curve through the fit points: a cubic with knots at their
// chord-length parameters, its end tangents given or those of the parabola
// through the first (last) three points, each as long as the chords
// together (two points make a line). False
// when the points make none (too few, not finite, beyond kMaxVertices).
bool fitPointCurve(const OdArray<OdGePoint3d>& fit, const OdGeVector3d* startTangent, const OdGeVector3d* endTangent,
                   OdGeNurbCurve3d& curve);

// Typed reads of the groups of an object that the kit keeps as groups.
class GroupReader
{
public:
    explicit GroupReader(const OdDxfGroupList& groups) : m_groups(groups) {}
    const OdDxfGroupList& groups() const { return m_groups; }
    // The index of the first group of the code at or after `from`; -1.
    int find(int code, int from = 0) const { return m_groups.find(code, from); }
    double real(int index, double defaultValue = 0.0) const;
    int integer(int index, int defaultValue = 0) const;
    // The point of the groups code, code + 10 and code + 20 from the
    // index (z 0 when the next group is not code + 20).
    OdGePoint3d point(int index) const;
    // The first group of the code: its value, or the default.
    double realOf(int code, double defaultValue = 0.0) const;
    int integerOf(int code, int defaultValue = 0) const;
    OdGePoint3d pointOf(int code, const OdGePoint3d& defaultValue = OdGePoint3d()) const;
    bool has(int code) const { return find(code) >= 0; }
    OdString stringOf(int code) const;

private:
    const OdDxfGroupList& m_groups;
};

} // namespace OdDbDraw
