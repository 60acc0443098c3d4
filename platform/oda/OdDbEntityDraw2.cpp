// The world draw of curves and simple shapes: rays and construction lines,
// points, ellipses, polylines with widths, polylines of vertex entities and
// meshes, splines, raster image frames and the kinds that the kit keeps as
// groups (rays, construction lines, solids, traces, 3D faces, leaders and
// dimensions of other kinds).
#include "OdDbDrawSupport.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdGeNurbCurve3d.h"
#include <algorithm>
#include <cmath>


namespace {
// Turns stored curves, points, image frames, dimensions and entities kept only as groups into
// primitives of the draw context. A draw method checks its numbers first, then, where the data lie
// in a plane, pushes a transform, emits local geometry and pops it, so a new exit between push and
// pop must pop as well. Returning true ends the entity's drawing even if nothing was emitted; of
// the world draws here only the point's can return false, which leaves its figure to the viewport
// draw. Named blocks and styles are found through their symbol table and opened just for the draw.
constexpr double kDraw2Pi = 3.14159265358979323846;
// The 2 in the names is no factor: kDraw2Pi holds pi itself, so a full turn is written 2.0 *
// kDraw2Pi further down.
constexpr double kDraw2Degrees = kDraw2Pi / 180.0;

// Opens the object of the id for read; null when it cannot be opened.
OdDbObjectPtr openForDraw(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    // The cheap tests on the id come before the open, and a failed open returns a fresh null
    // pointer instead of whatever it left in `object`. Callers therefore need only one test, on
    // the result of their cast.
    if (id.isNull() || id.isErased() || id.openObject(object) != eOk)
        return OdDbObjectPtr();
    return object;
}

// The record of that name in a symbol table; null when there is none.
OdDbObjectId recordOfTable(const OdDbDatabase* db, const OdDbObjectId& tableId, const OdString& name)
{
    if (!db || name.isEmpty())
        return OdDbObjectId();
    // `object` has to stay in scope while `table` is used, as `table` is only a raw pointer into
    // it. The result is an id, so the caller opens the record itself.
    const OdDbObjectPtr object = openForDraw(tableId);
    const auto* table = OdDbSymbolTable::cast(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

// Draws the block of that name of the entity's database (a dimension's
// anonymous block) as it is; false when there is none.
bool drawNamedBlock(OdGiWorldDraw* worldDraw, const OdDbDatabase* db, const OdString& name,
                    const OdGeVector3d& offset = OdGeVector3d())
{
    // A missing database gives a null id, which openForDraw turns down, so this ends as false with
    // nothing drawn. OdDbDimension relies on that to fall back to its computed picture.
    const OdDbObjectId id = db ? recordOfTable(db, db->getBlockTableId(), name) : OdDbObjectId();
    const OdDbObjectPtr object = openForDraw(id);
    const auto* block = OdDbBlockTableRecord::cast(object.get());
    if (!block)
        return false;
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    // One flag decides both the push and the pop, which keeps them paired. A zero or broken offset
    // draws the block where it stands.
    const bool moved = !offset.isZeroLength(0.0) && odgeIsFinite(offset);
    if (moved)
        geometry.pushModelTransform(OdGeMatrix3d::translation(offset));
    geometry.draw(block);
    if (moved)
        geometry.popModelTransform();
    return true;
}

// A dot is a polyline of zero length. Taking the base geometry type lets the same helper serve
// world and viewport drawing.
void drawDot(OdGiGeometry& geometry, const OdGePoint3d& p)
{
    const OdGePoint3d points[2] = {p, p};
    geometry.polyline(2, points);
}

// The figure of a point style of the given size at the origin of the
// primitives' plane, as the format's readers draw it: the cross and the x
// reach the size from the point, the tick half of it; the circle and the
// square are as wide as the size.
void drawPointFigure(OdGiGeometry& geometry, int mode, double size)
{
    // With a size of 10 the cross runs from -10 to 10, while the tick ends at 5 and the circle has
    // a radius of 5.
    const double s = size, h = size / 2.0;
    // The low three bits choose the basic figure, and bits 32 and 64 add a circle and a square
    // independently. Mode 34 (32 + 2) is a cross in a circle; mode 99 (64 + 32 + 3) is an x with
    // both.
    switch (mode & 7) {
    case 0: drawDot(geometry, OdGePoint3d::kOrigin); break;
    case 2: {
        const OdGePoint3d a[2] = {{-s, 0.0, 0.0}, {s, 0.0, 0.0}};
        const OdGePoint3d b[2] = {{0.0, -s, 0.0}, {0.0, s, 0.0}};
        geometry.polyline(2, a);
        geometry.polyline(2, b);
        break;
    }
    case 3: {
        const OdGePoint3d a[2] = {{-s, -s, 0.0}, {s, s, 0.0}};
        const OdGePoint3d b[2] = {{-s, s, 0.0}, {s, -s, 0.0}};
        geometry.polyline(2, a);
        geometry.polyline(2, b);
        break;
    }
    case 4: {
        const OdGePoint3d a[2] = {{0.0, 0.0, 0.0}, {0.0, h, 0.0}};
        geometry.polyline(2, a);
        break;
    }
    default: break; // 1: nothing
    }
    // Tested outside the switch, so that a mode whose basic figure is empty still gets its frame:
    // 33 draws the circle alone.
    if (mode & 32)
        geometry.circle(OdGePoint3d::kOrigin, h, OdGeVector3d::kZAxis);
    if (mode & 64) {
        const OdGePoint3d square[5] = {{-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}, {-h, h, 0.0}, {-h, -h, 0.0}};
        geometry.polyline(5, square);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Rays and construction lines

bool OdDbRay::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    // A zero direction cannot be normalized into one, so such a ray is left out. It still returns
    // true, as a viewport draw would have nothing to add.
    if (!OdDbDraw::finite(m_base) || !odgeIsFinite(m_dir) || m_dir.isZeroLength(0.0))
        return true;
    // The second point only gives the direction; it is one unit from the base whatever the length
    // of the stored vector.
    worldDraw->geometry().ray(m_base, m_base + m_dir.normal());
    return true;
}

// Takes the same checks as the ray, but the line runs from the base point in both directions.
bool OdDbXline::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!OdDbDraw::finite(m_base) || !odgeIsFinite(m_dir) || m_dir.isZeroLength(0.0))
        return true;
    worldDraw->geometry().xline(m_base, m_base + m_dir.normal());
    return true;
}

// ---------------------------------------------------------------------------
// Points

double OdDbPoint::ecsRotation() const
{
    // The angle is stored in degrees and wanted in radians by the rotation matrix: 90 becomes
    // about 1.5708.
    return m_xAxisAngle * kDraw2Degrees;
}

namespace {
// The plane of a point's figure: at the point, in the plane of its normal,
// turned by its angle.
OdGeMatrix3d pointFigurePlane(const OdGePoint3d& position, const OdGeVector3d& normal, double angle)
{
    // Post-multiplying means the last factor acts first on a figure's point: it is turned about
    // the local Z axis, laid into the normal's plane, then moved to the position. Another order
    // would swing the figure around the world origin.
    OdGeMatrix3d m = OdGeMatrix3d::translation(position.asVector());
    m.postMultBy(OdGeMatrix3d::planeToWorld(OdDbDraw::usableNormal(normal)));
    if (std::isfinite(angle) && angle != 0.0)
        m.postMultBy(OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis));
    return m;
}
} // namespace

// Draws what does not depend on the view: a bare dot, or a figure whose PDSIZE is absolute. For a
// size of zero or less it returns false with nothing emitted, and subViewportDraw then works the
// size out for each view.
bool OdDbPoint::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!OdDbDraw::finite(m_position))
        return true;
    const OdDbDatabase* db = OdDbDraw::databaseOf(worldDraw, database());
    const int mode = OdDbDraw::headerInt(db, "PDMODE", 0);
    const double size = OdDbDraw::headerDouble(db, "PDSIZE", 0.0);
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    // A dot or nothing has no size; an absolute size is the world's.
    if ((mode & (32 | 64)) == 0 && ((mode & 7) == 0 || (mode & 7) == 1 || (mode & 7) > 4)) {
        // Without a frame bit, mode 0 is a dot and modes 1, 5, 6 and 7 show nothing, so all of
        // them finish here without looking at the size. Mode 32 goes on, because its circle needs
        // one.
        if ((mode & 7) == 0)
            drawDot(geometry, m_position);
        return true;
    }
    // An absolute size is in drawing units, so one figure fits all views and can be drawn here.
    if (size > 0.0) {
        geometry.pushModelTransform(pointFigurePlane(m_position, m_normal, ecsRotation()));
        drawPointFigure(geometry, mode, size);
        geometry.popModelTransform();
        return true;
    }
    return false;
}

// Draws the figure at a size relative to the view, for settings where subWorldDraw returned false.
// The size is recomputed on each call, so the figure keeps its share of the view height as the
// zoom changes.
void OdDbPoint::subViewportDraw(OdGiViewportDraw* viewportDraw) const
{
    const OdDbDatabase* db = OdDbDraw::databaseOf(viewportDraw, database());
    const int mode = OdDbDraw::headerInt(db, "PDMODE", 0);
    const double setting = OdDbDraw::headerDouble(db, "PDSIZE", 0.0);
    // 0: 5 % of the view's height; negative: that percentage of it.
    const double percent = setting < 0.0 ? -setting : 5.0;
    double viewHeight = 0.0;
    OdGePoint2d lowerLeft, upperRight, pixels;
    const OdGiViewport& viewport = viewportDraw->viewport();
    // Gives the pixels that one drawing unit covers at this point, the factor that converts the
    // view's pixel height to drawing units.
    viewport.getNumPixelsInUnitSquare(m_position, pixels);
    // A view 1000 pixels high at 10 pixels per unit shows 100 units; the default 5 % gives a size
    // of 5, and a setting of -3 gives 3.
    if (viewport.getViewportDcCorners(lowerLeft, upperRight) && pixels.y > 0.0)
        viewHeight = std::fabs(upperRight.y - lowerLeft.y) / pixels.y;
    else if (pixels.y > 0.0)
        viewHeight = 800.0 / pixels.y; // a view of no known size: a common window's
    const double size = viewHeight * percent / 100.0;
    // The negated comparison also catches NaN. The height stays 0 when the pixel scale is not
    // positive, and then nothing is drawn.
    if (!(size > 0.0) || !std::isfinite(size))
        return;
    OdGiViewportGeometry& geometry = viewportDraw->geometry();
    geometry.pushModelTransform(pointFigurePlane(m_position, m_normal, ecsRotation()));
    drawPointFigure(geometry, mode, size);
    geometry.popModelTransform();
}

// ---------------------------------------------------------------------------
// Ellipses

bool OdDbEllipse::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    // The major axis vector carries both the direction and the half length `a`; the minor half
    // length is `a` times the ratio, whose sign is dropped. A major axis of zero length is skipped
    // together with the values that are not finite.
    const double a = m_majorAxis.length();
    const double ratio = std::fabs(m_ratio);
    if (!OdDbDraw::finite(m_center) || !odgeIsFinite(m_majorAxis) || !(a > 0.0) || !std::isfinite(a) ||
        !std::isfinite(ratio) || !std::isfinite(m_startParam) || !std::isfinite(m_endParam)) {
        OdDbDraw::logOnce("an ellipse with values that are not finite was skipped");
        return true;
    }
    const OdGeVector3d normal = OdDbDraw::usableNormal(m_normal);
    const OdGeVector3d major = m_majorAxis / a;
    // The minor axis is perpendicular to both normal and major axis. If those two are parallel the
    // product vanishes, and some axis perpendicular to the major one is taken so that normalize()
    // has a direction to work on.
    OdGeVector3d minor = normal.crossProduct(major);
    if (minor.isZeroLength(1e-12))
        minor = odgeArbitraryXAxis(major);
    minor.normalize();
    double start = m_startParam, end = m_endParam;
    // Equal parameters, or a whole turn, make the whole ellipse.
    if (std::fabs(end - start) < 1e-12 || std::fabs(std::fabs(end - start) - 2.0 * kDraw2Pi) < 1e-10) {
        start = 0.0;
        end = 2.0 * kDraw2Pi;
    } else {
        // Brings both parameters within one turn of zero and then puts the end after the start.
        // From 3 pi / 2 to pi / 2, the end becomes 5 pi / 2, so the arc runs through zero for half
        // a turn.
        start = std::fmod(start, 2.0 * kDraw2Pi);
        end = std::fmod(end, 2.0 * kDraw2Pi);
        if (end <= start)
            end += 2.0 * kDraw2Pi;
    }
    worldDraw->geometry().ellipArc(OdGeEllipArc3d(m_center, major, minor, a, a * ratio, start, end));
    return true;
}

// ---------------------------------------------------------------------------
// Lightweight polylines with widths

bool OdDbPolyline::drawWithWidths(OdGiWorldDraw* worldDraw) const
{
    // Returns false with nothing pushed or drawn when no width applies, so that
    // OdDbPolyline::subWorldDraw can go on with its thin lines. True means that the polyline is
    // finished.
    std::vector<OdDbDraw::PolyVertex> vertices;
    // A constant width of zero does not count as one; the widths of the single vertices then stay
    // in force.
    const bool constant = m_hasConstantWidth && m_constantWidth != 0.0 && std::isfinite(m_constantWidth);
    const unsigned n = std::min(numVerts(), OdDbDraw::kMaxVertices);
    vertices.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        const Vertex& v = m_vertices[i];
        OdDbDraw::PolyVertex p;
        p.point = v.point;
        // A broken bulge becomes 0, a straight segment, so one bad value does not cost the whole
        // polyline.
        p.bulge = std::isfinite(v.bulge) ? v.bulge : 0.0;
        p.startWidth = constant ? m_constantWidth : v.startWidth;
        p.endWidth = constant ? m_constantWidth : v.endWidth;
        vertices.push_back(p);
    }
    // This test has to come before the push below, since the false return must leave the transform
    // stack as it was.
    if (!OdDbDraw::hasWidth(vertices) || !std::isfinite(m_elevation))
        return false;
    if (numVerts() > OdDbDraw::kMaxVertices)
        OdDbDraw::logOnce("a polyline beyond a million vertices was cut");
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    // The elevation is the inner factor: a vertex (x, y) first rises to (x, y, elevation) in the
    // polyline's own plane and only then goes to world axes. The shift is thus along the normal,
    // not along world Z.
    OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(OdDbDraw::usableNormal(m_normal));
    toWorld.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, m_elevation)));
    geometry.pushModelTransform(toWorld);
    OdDbDraw::drawWidePolyline(worldDraw, geometry, vertices, isClosed(), OdDbDraw::fillMode(OdDbDraw::databaseOf(worldDraw, database())));
    geometry.popModelTransform();
    return true;
}

// ---------------------------------------------------------------------------
// Polylines of vertex entities and meshes

bool OdDb2dPolyline::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (m_vertices.size() > OdDbDraw::kMaxVertices)
        OdDbDraw::logOnce("a polyline beyond a million vertices was cut");
    // The vertices, each opened once.
    std::vector<OdDbVertexPtr> vertices;
    const size_t count = std::min<size_t>(m_vertices.size(), OdDbDraw::kMaxVertices);
    vertices.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (worldDraw->regenAbort())
            return true;
        // A vertex that cannot be opened, or an object of another kind, is left out of the list.
        // The mesh branches below count and index this shortened list.
        const OdDbObjectPtr object = openForDraw(m_vertices[i]);
        if (auto* vertex = OdDbVertex::cast(object.get()))
            vertices.emplace_back(vertex);
    }
    OdGiWorldGeometry& geometry = worldDraw->geometry();

    if (isPolyFaceMesh()) {
        // Vertices first, then face records of up to four 1-based indices;
        // a negative index hides the edge that starts there.
        std::vector<OdGePoint3d> points;
        // Flag 128 without 64 marks a face record; anything else is a position. Positions are
        // gathered in a pass of their own because the face indices refer to this list and not to
        // the mixed one.
        for (const OdDbVertexPtr& v : vertices)
            if ((v->vertexFlags() & 128) == 0 || (v->vertexFlags() & 64) != 0)
                points.push_back(v->position());
        for (const OdDbVertexPtr& v : vertices) {
            if (worldDraw->regenAbort())
                break;
            if ((v->vertexFlags() & 128) == 0 || (v->vertexFlags() & 64) != 0)
                continue;
            // Zero means an unused corner and is squeezed out, so 1, 2, 3, 0 is a triangle with
            // three corners and its last edge runs from 3 back to 1.
            int indices[4];
            int corners = 0;
            for (int k = 0; k < 4; ++k)
                if (v->faceIndex(k) != 0)
                    indices[corners++] = v->faceIndex(k);
            for (int k = 0; k < corners; ++k) {
                // The sign belongs to the edge leaving a corner, so only `from` is tested and `to`
                // is used without its sign. For 1, 2, -3, 4 the edges 1-2, 2-3 and 4-1 are drawn
                // and 3-4 is hidden.
                const int from = indices[k], to = indices[(k + 1) % corners];
                if (from < 0 || corners < 2)
                    continue;
                // Indices start at 1, the list at 0. One beyond the list drops just its edge, not
                // the face.
                const size_t a = size_t(from - 1), b = size_t(std::abs(to) - 1);
                if (a >= points.size() || b >= points.size() || !OdDbDraw::finite(points[a]) || !OdDbDraw::finite(points[b]))
                    continue;
                const OdGePoint3d edge[2] = {points[a], points[b]};
                geometry.polyline(2, edge);
            }
        }
        return true;
    }

    if (isPolygonMesh()) {
        // M rows of N vertices; flag 1 closes in M, 32 in N.
        int m = m_meshM, n = m_meshN;
        // Flag 4 marks a smoothed mesh. The smoothed dimensions are taken only if their product is
        // exactly the number of vertices; otherwise the control mesh's dimensions stay.
        if ((m_polyFlags & 4) && m_smoothM > 1 && m_smoothN > 1 && size_t(m_smoothM) * size_t(m_smoothN) == vertices.size()) {
            m = m_smoothM;
            n = m_smoothN;
        }
        // The signs are tested before the casts, since a negative int would become a huge size_t.
        // The product is taken in size_t, and passing this test is what keeps `at` inside the
        // list.
        if (m <= 0 || n <= 0 || size_t(m) * size_t(n) > vertices.size()) {
            OdDbDraw::logOnce("a polygon mesh whose size does not match its vertices was skipped");
            return true;
        }
        const bool closedM = (m_polyFlags & 1) != 0, closedN = (m_polyFlags & 32) != 0;
        // Vertices are stored row by row: with n = 3, row 2 and column 1 is vertex 7.
        const auto at = [&](int i, int j) { return vertices[size_t(i) * size_t(n) + size_t(j)]->position(); };
        std::vector<OdGePoint3d> line;
        // First one line along each row, then one along each column; together they make the wire
        // grid. Closing in N ends a row at its first vertex, closing in M does so for a column.
        for (int i = 0; i < m && !worldDraw->regenAbort(); ++i) {
            line.clear();
            for (int j = 0; j < n; ++j)
                line.push_back(at(i, j));
            if (closedN)
                line.push_back(at(i, 0));
            // A single coordinate that is not finite drops this whole line, while the lines
            // crossing it are judged on their own.
            if (std::all_of(line.begin(), line.end(), [](const OdGePoint3d& p) { return OdDbDraw::finite(p); }))
                geometry.polyline(OdInt32(line.size()), line.data());
        }
        for (int j = 0; j < n && !worldDraw->regenAbort(); ++j) {
            line.clear();
            for (int i = 0; i < m; ++i)
                line.push_back(at(i, j));
            if (closedM)
                line.push_back(at(0, j));
            if (std::all_of(line.begin(), line.end(), [](const OdGePoint3d& p) { return OdDbDraw::finite(p); }))
                geometry.polyline(OdInt32(line.size()), line.data());
        }
        return true;
    }

    // The control points of a spline fit (flag 16) are its frame, not
    // the curve.
    const auto onCurve = [](const OdDbVertexPtr& v) { return (v->vertexFlags() & 16) == 0; };
    if (is3d()) {
        std::vector<OdGePoint3d> run;
        // Emits the points gathered so far and starts over. A lone point makes no line and is
        // discarded.
        const auto flush = [&]() {
            if (run.size() >= 2)
                geometry.polyline(OdInt32(run.size()), run.data());
            run.clear();
        };
        OdGePoint3d first;
        bool haveFirst = false;
        for (const OdDbVertexPtr& v : vertices) {
            if (!onCurve(v))
                continue;
            // A broken vertex splits the polyline: what came before is drawn, and the next good
            // vertex starts a new run, so no line bridges the gap.
            const OdGePoint3d p = v->position();
            if (!OdDbDraw::finite(p)) {
                flush();
                continue;
            }
            if (!haveFirst) {
                first = p;
                haveFirst = true;
            }
            run.push_back(p);
        }
        // An empty run here means that the last curve vertex was broken, so there is nothing to
        // close from. `first` is kept apart because an earlier flush may have emptied the run it
        // was in.
        if (isClosed() && haveFirst && !run.empty())
            run.push_back(first);
        flush();
        return true;
    }

    // A 2D polyline: OCS points at its elevation, bulges and widths.
    std::vector<OdDbDraw::PolyVertex> points;
    // Gathers the curve's vertices before anything is pushed, so the early return below for an
    // empty list or a broken elevation needs no pop.
    for (const OdDbVertexPtr& v : vertices) {
        if (!onCurve(v))
            continue;
        OdDbDraw::PolyVertex p;
        p.point = OdGePoint2d(v->position().x, v->position().y);
        p.bulge = std::isfinite(v->bulge()) ? v->bulge() : 0.0;
        p.startWidth = v->startWidth();
        p.endWidth = v->endWidth();
        // A vertex without widths of its own takes the polyline's.
        if (p.startWidth == 0.0 && p.endWidth == 0.0) {
            // Both widths must be zero for this. A vertex tapering from 0 to 2 keeps its own
            // values.
            p.startWidth = m_startWidth;
            p.endWidth = m_endWidth;
        }
        points.push_back(p);
    }
    if (points.empty() || !std::isfinite(m_elevation.z))
        return true;
    OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(OdDbDraw::usableNormal(m_normal));
    toWorld.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, m_elevation.z)));
    geometry.pushModelTransform(toWorld);
    // A single vertex has no segment, so it is shown as a dot. This case also keeps the segment
    // loop to lists of two or more points.
    if (points.size() == 1) {
        drawDot(geometry, OdGePoint3d(points[0].point.x, points[0].point.y, 0.0));
    } else if (OdDbDraw::hasWidth(points)) {
        OdDbDraw::drawWidePolyline(worldDraw, geometry, points, isClosed(), OdDbDraw::fillMode(OdDbDraw::databaseOf(worldDraw, database())));
    } else {
        // Straight runs as polylines, bulged segments as arcs.
        const size_t segments = isClosed() ? points.size() : points.size() - 1;
        std::vector<OdGePoint3d> run;
        const auto flush = [&]() {
            if (run.size() >= 2)
                geometry.polyline(OdInt32(run.size()), run.data());
            run.clear();
        };
        // The index wraps for the closing segment: four points make three segments when open and
        // four when closed, the last from point 3 to point 0.
        for (size_t i = 0; i < segments && !worldDraw->regenAbort(); ++i) {
            const OdDbDraw::PolyVertex& a = points[i];
            const OdDbDraw::PolyVertex& b = points[(i + 1) % points.size()];
            if (!OdDbDraw::finite(a.point) || !OdDbDraw::finite(b.point)) {
                flush();
                continue;
            }
            OdGePoint2d center;
            double radius = 0.0, start = 0.0, sweep = 0.0;
            // A false result means a straight segment, which extends the run. The start point is
            // added only to an empty run, since otherwise it is already there as the end of the
            // previous segment.
            if (!OdDbDraw::bulgeArc(a.point, b.point, a.bulge, center, radius, start, sweep)) {
                if (run.empty())
                    run.emplace_back(a.point.x, a.point.y, 0.0);
                run.emplace_back(b.point.x, b.point.y, 0.0);
                continue;
            }
            // The straight part before the arc goes out first, which keeps the drawing order and
            // makes the next straight segment start a new run at the arc's end.
            flush();
            // The start angle becomes a unit vector from the centre in the local plane; the pushed
            // transform takes care of normal and elevation.
            geometry.circularArc(OdGePoint3d(center.x, center.y, 0.0), radius, OdGeVector3d::kZAxis,
                                 OdGeVector3d(std::cos(start), std::sin(start), 0.0), sweep);
        }
        flush();
    }
    geometry.popModelTransform();
    return true;
}

// ---------------------------------------------------------------------------
// Splines


bool OdDbSplineImpl::nurbsCurve(OdGeNurbCurve3d& curve) const
{
    // Control points come first. If they make no valid curve, control falls through to the fit
    // points, so a true result can come from either source and false means that neither worked.
    if (m_points.size() >= 2) {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        OdArray<OdGePoint3d> points;
        OdArray<double> knots, weights;
        getNurbsData(degree, rational, closed, periodic, points, knots, weights);
        // A spline made here, closed, wraps its first points around.
        if (m_knots.isEmpty() && m_closed)
            for (int i = 0; i < degree; ++i)
                points.append(m_points[size_t(i)]);
        // Weights are passed only for a rational spline; an empty array stands for none.
        curve = OdGeNurbCurve3d(degree, knots, points, rational ? weights : OdArray<double>(), periodic);
        if (curve.isValid())
            return true;
    }
    // Through the fit points when there are no control points that make a
    // curve.
    if (m_fitPoints.size() >= 2)
        return OdDbDraw::fitPointCurve(m_fitPoints, m_hasTangents[0] ? &m_tangents[0] : nullptr,
                                    m_hasTangents[1] ? &m_tangents[1] : nullptr, curve);
    return false;
}

// Gives points along the curve for callers that need a polyline. If no curve or no samples can be
// made, it returns the stored control points, or the fit points when there are fewer than two;
// control points need not lie on the curve.
OdArray<OdGePoint3d> OdDbSplineImpl::samplePoints(int perSpan) const
{
    OdGeNurbCurve3d curve;
    OdArray<OdGePoint3d> out;
    // At least one sample per span is asked for, even if the caller passes zero or less, and the
    // total is capped at the vertex limit.
    if (nurbsCurve(curve) && curve.getSamplePoints(std::max(perSpan, 1), int(OdDbDraw::kMaxVertices), out)) {
        // A spline made here that is closed ends where it began.
        if (m_knots.isEmpty() && m_closed && !out.isEmpty())
            out.back() = out.front();
        return out;
    }
    return m_points.size() >= 2 ? m_points : m_fitPoints;
}

bool OdDbSplineImpl::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    OdGeNurbCurve3d curve;
    if (nurbsCurve(curve)) {
        worldDraw->geometry().nurbs(curve);
        return true;
    }
    // Data that make no curve: the fit points, which lie on it, as a
    // polyline; control points alone draw nothing.
    OdDbDraw::logOnce("a spline whose data make no curve was drawn through its fit points or left out");
    // The count is checked before the cast to OdInt32, and a list beyond the limit is left out
    // whole, not cut.
    if (m_fitPoints.size() < 2 || m_fitPoints.size() > OdDbDraw::kMaxVertices)
        return true;
    if (std::all_of(m_fitPoints.begin(), m_fitPoints.end(), [](const OdGePoint3d& p) { return OdDbDraw::finite(p); }))
        worldDraw->geometry().polyline(OdInt32(m_fitPoints.size()), m_fitPoints.data());
    return true;
}

// ---------------------------------------------------------------------------
// Raster image frames

bool OdDbRasterImage::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    // Stored frame vertices are drawn as they are, without a closing point being added. Only an
    // empty list is rebuilt from the raw groups.
    std::vector<OdGePoint3d> frame(m_vertices.begin(), m_vertices.end());
    if (frame.empty()) {
        const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(this);
        if (!raw)
            return true;
        const OdDbDraw::GroupReader g(raw->dxfGroups());
        // The picture's corner, its pixel's u and v vectors and its size;
        // clip vertices are pixel coordinates (y down, pixel centres on
        // whole numbers).
        const OdGePoint3d origin = g.pointOf(10);
        const OdGeVector3d u = g.pointOf(11).asVector(), v = g.pointOf(12).asVector();
        const OdGePoint3d size = g.pointOf(13);
        const auto toWorld = [&](double x, double y) {
            // The half pixel moves from pixel centres to edges, and y is flipped because v points
            // up. In a 100 by 50 picture, (-0.5, -0.5) gives origin + 50 v, the upper left corner,
            // and (99.5, 49.5) gives origin + 100 u, the lower right.
            return origin + u * (x + 0.5) + v * (size.y - (y + 0.5));
        };
        const int clipFlags = g.integerOf(70, 0);
        std::vector<OdGePoint2d> clip;
        // Group 14 repeats once per clip vertex, so the search resumes after each hit until find
        // returns a negative index.
        for (int i = g.find(14); i >= 0 && clip.size() < OdDbDraw::kMaxVertices; i = g.find(14, i + 1))
            clip.emplace_back(g.point(i).x, g.point(i).y);
        // The clip is used only if flag 4 is set, it has at least two vertices and group 280 is
        // not zero; otherwise the whole picture's outline is drawn.
        if ((clipFlags & 4) && clip.size() >= 2 && g.integerOf(280, 1) != 0) {
            // A rectangular clip holds two opposite corners. (10, 20) and (60, 40) expand to (10,
            // 20), (60, 20), (60, 40), (10, 40), in order around the rectangle.
            if (g.integerOf(71, 1) == 1 && clip.size() == 2) {
                const OdGePoint2d a = clip[0], b = clip[1];
                clip = {a, OdGePoint2d(b.x, a.y), b, OdGePoint2d(a.x, b.y)};
            }
            for (const OdGePoint2d& p : clip)
                frame.push_back(toWorld(p.x, p.y));
        } else {
            frame = {toWorld(-0.5, -0.5), toWorld(size.x - 0.5, -0.5), toWorld(size.x - 0.5, size.y - 0.5),
                     toWorld(-0.5, size.y - 0.5)};
        }
        if (!frame.empty())
            frame.push_back(frame.front());
    }
    if (frame.size() < 2 || frame.size() > OdDbDraw::kMaxVertices ||
        !std::all_of(frame.begin(), frame.end(), [](const OdGePoint3d& p) { return OdDbDraw::finite(p); }))
        return true;
    worldDraw->geometry().polyline(OdInt32(frame.size()), frame.data());
    return true;
}

// ---------------------------------------------------------------------------
// Dimensions

bool OdDbDimension::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    OdDbDatabase* db = OdDbDraw::databaseOf(worldDraw, database());
    // The stored picture wins. Only if no block is named, or it cannot be opened, is the picture
    // computed from the dimension's data.
    if (!m_block.isEmpty() && drawNamedBlock(worldDraw, db, m_block))
        return true;
    for (const OdDbEntityPtr& entity : computedPicture(db)) {
        if (worldDraw->regenAbort())
            break;
        worldDraw->geometry().draw(entity.get());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Kinds kept as groups

namespace {
// Solids and traces: four OCS corners drawn 1, 2, 4, 3 (three corners make
// a triangle), filled by the fill mode.
void drawSolidGroups(OdGiWorldDraw* worldDraw, const OdDbDraw::GroupReader& g, bool fill)
{
    // A missing fourth corner takes the value of the third, which the comparison below uses to
    // recognize a triangle.
    OdGePoint3d c[4] = {g.pointOf(10), g.pointOf(11), g.pointOf(12), g.pointOf(13, g.pointOf(12))};
    for (const OdGePoint3d& p : c)
        if (!OdDbDraw::finite(p))
            return;
    const double elevation = c[0].z;
    OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(OdDbDraw::usableNormal(g.pointOf(210, OdGePoint3d(0, 0, 1)).asVector()));
    toWorld.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, elevation)));
    // The corners are stored in zigzag order: (0,0), (1,0), (0,1), (1,1). Swapping the last two
    // walks around the square; the stored order would cross itself.
    std::vector<OdGePoint3d> outline{c[0], c[1], c[3], c[2]};
    // The transform already contains the first corner's elevation, so the local Z must be zero or
    // the height would count twice.
    for (OdGePoint3d& p : outline)
        p.z = 0.0;
    if (outline[2].isEqualTo(outline[3], 0.0))
        outline.pop_back();
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    geometry.pushModelTransform(toWorld);
    if (fill) {
        OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
        // The fill type is shared state of the draw, so the old value is put back after the
        // polygon; otherwise whatever is drawn next with these traits would be filled too.
        const OdGiFillType before = traits.fillType();
        traits.setFillType(kOdGiFillAlways);
        geometry.polygon(OdInt32(outline.size()), outline.data());
        traits.setFillType(before);
    } else {
        outline.push_back(outline.front());
        geometry.polyline(OdInt32(outline.size()), outline.data());
    }
    geometry.popModelTransform();
}

// 3D faces: the edges between their four WCS corners that the flags do not
// hide (1, 2, 4, 8: the first to fourth edge).
void draw3dFaceGroups(OdGiWorldDraw* worldDraw, const OdDbDraw::GroupReader& g)
{
    const OdGePoint3d c[4] = {g.pointOf(10), g.pointOf(11), g.pointOf(12), g.pointOf(13, g.pointOf(12))};
    for (const OdGePoint3d& p : c)
        if (!OdDbDraw::finite(p))
            return;
    // Bit e hides the edge from corner e to the next: a value of 5 (1 + 4) hides the first and
    // third edges.
    const int hidden = g.integerOf(70, 0);
    for (int e = 0; e < 4; ++e) {
        if (hidden & (1 << e))
            continue;
        const OdGePoint3d edge[2] = {c[e], c[(e + 1) % 4]};
        // With three corners the third edge runs from a point to itself and is skipped, which
        // leaves the triangle's three sides.
        if (!edge[0].isEqualTo(edge[1], 0.0))
            worldDraw->geometry().polyline(2, edge);
    }
}

// The arrow size of a dimension style (DIMASZ times DIMSCALE); the
// drawing's default for a style that does not set it.
double arrowSize(const OdDbDatabase* db, const OdString& styleName)
{
    // The header values come first, with a default by measurement system, and the named style then
    // overrides size and scale separately. A size of 0.18 at a scale of 48 gives 8.64.
    const bool metric = OdDbDraw::headerInt(db, "MEASUREMENT", 0) != 0;
    double size = OdDbDraw::headerDouble(db, "DIMASZ", metric ? 2.5 : 0.18);
    double scale = OdDbDraw::headerDouble(db, "DIMSCALE", 1.0);
    if (db && !styleName.isEmpty()) {
        const OdDbObjectPtr object = openForDraw(recordOfTable(db, db->getDimStyleTableId(), styleName));
        if (const auto* style = OdDbDimStyleTableRecord::cast(object.get())) {
            bool ok = false;
            // Text that is not a number clears `ok`, and the header's value stays.
            const double s = QString(style->dimVarText(41)).toDouble(&ok);
            if (ok && std::isfinite(s))
                size = s;
            // A scale must also be positive to be taken, so a style that stores 0 leaves the
            // header's scale in force.
            const double k = QString(style->dimVarText(40)).toDouble(&ok);
            if (ok && std::isfinite(k) && k > 0.0)
                scale = k;
        }
    }
    return std::fabs(size * scale);
}

// Leaders: the path through the vertices (straight, or a spline through
// them), with a filled arrow at the first vertex when it has one.
void drawLeaderGroups(OdGiWorldDraw* worldDraw, const OdDbDraw::GroupReader& g, const OdDbDatabase* db)
{
    OdArray<OdGePoint3d> vertices;
    // One broken vertex leaves out the whole leader, arrow included, because the return comes
    // before anything is drawn.
    for (int i = g.find(10); i >= 0 && vertices.size() < OdDbDraw::kMaxVertices; i = g.find(10, i + 1)) {
        const OdGePoint3d p = g.point(i);
        if (!OdDbDraw::finite(p))
            return;
        vertices.append(p);
    }
    if (vertices.size() < 2)
        return;
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    OdGeNurbCurve3d curve;
    // Two vertices give a straight line either way, so the fit is tried only from three up. If it
    // fails, the path is drawn straight.
    if (g.integerOf(72, 0) == 1 && vertices.size() > 2 && OdDbDraw::fitPointCurve(vertices, nullptr, nullptr, curve))
        geometry.nurbs(curve);
    else
        geometry.polyline(OdInt32(vertices.size()), vertices.data());
    if (g.integerOf(71, 1) == 0)
        return;
    const double size = arrowSize(db, g.stringOf(3));
    // The arrow follows the first two vertices, also when the path itself is a spline.
    const OdGeVector3d along = vertices[1] - vertices[0];
    const double length = along.length();
    // No arrow on a first segment shorter than two arrows.
    if (!(size > 0.0) || !(length > 2.0 * size))
        return;
    const OdGeVector3d d = along / length;
    const OdGeVector3d normal = OdDbDraw::usableNormal(g.pointOf(210, OdGePoint3d(0, 0, 1)).asVector());
    // Half the arrow's base is a sixth of its length: at size 3 the base lies 3 from the tip and
    // is 1 wide. The tip is the first vertex.
    const OdGeVector3d side = normal.crossProduct(d).normal() * (size / 6.0);
    const OdGePoint3d arrow[3] = {vertices[0], vertices[0] + d * size + side, vertices[0] + d * size - side};
    OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    const OdGiFillType before = traits.fillType();
    traits.setFillType(kOdGiFillAlways);
    geometry.polygon(3, arrow);
    traits.setFillType(before);
}

// Rays and construction lines kept as groups: base point 10, direction 11.
void drawRayGroups(OdGiWorldDraw* worldDraw, const OdDbDraw::GroupReader& g, bool both)
{
    const OdGePoint3d base = g.pointOf(10);
    // A missing direction counts as the X axis; one that is present but zero draws nothing.
    const OdGeVector3d dir = g.pointOf(11, OdGePoint3d(1, 0, 0)).asVector();
    if (!OdDbDraw::finite(base) || !odgeIsFinite(dir) || dir.isZeroLength(0.0))
        return;
    if (both)
        worldDraw->geometry().xline(base, base + dir.normal());
    else
        worldDraw->geometry().ray(base, base + dir.normal());
}
} // namespace

// Chooses the drawing by the entity's name, compared in upper case, and reads its data from the
// raw groups. A name that matches no branch draws nothing and still returns true.
bool OdDbUnknownEntity::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const QString kind = QString(m_dxfName).toUpper();
    const OdDbDraw::GroupReader g(m_groups);
    const OdDbDatabase* db = OdDbDraw::databaseOf(worldDraw, database());
    if (kind == QLatin1String("RAY") || kind == QLatin1String("XLINE"))
        drawRayGroups(worldDraw, g, kind == QLatin1String("XLINE"));
    else if (kind == QLatin1String("SOLID") || kind == QLatin1String("TRACE"))
        drawSolidGroups(worldDraw, g, OdDbDraw::fillMode(db));
    else if (kind == QLatin1String("3DFACE"))
        draw3dFaceGroups(worldDraw, g);
    else if (kind == QLatin1String("LEADER"))
        drawLeaderGroups(worldDraw, g, db);
    else if (kind.endsWith(QLatin1String("DIMENSION")) && g.has(2))
        drawNamedBlock(worldDraw, db, g.stringOf(2));
    else if (kind == QLatin1String("ACAD_TABLE") && g.has(2)) {
        // A table is a reference to its anonymous block, at its point along
        // its direction.
        const OdGePoint3d at = g.pointOf(10);
        // Only the direction's X and Y count for the turn: (0, 1, 0) gives a quarter turn about Z.
        // The block is turned first and then moved to the insertion point.
        const OdGeVector3d dir = g.pointOf(11, OdGePoint3d(1, 0, 0)).asVector();
        if (OdDbDraw::finite(at) && odgeIsFinite(dir) && !dir.isZeroLength(0.0)) {
            OdGiWorldGeometry& geometry = worldDraw->geometry();
            geometry.pushModelTransform(OdGeMatrix3d::translation(at.asVector()) *
                                        OdGeMatrix3d::rotation(std::atan2(dir.y, dir.x), OdGeVector3d::kZAxis));
            drawNamedBlock(worldDraw, db, g.stringOf(2));
            geometry.popModelTransform();
        }
    }
    return true;
}

// Draws only the rectangle between the two opposite corners in groups 10 and 11. Without raw
// groups, or with a corner missing or broken, nothing is drawn.
bool OdDbOle2Frame::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(this);
    if (!raw)
        return true;
    const OdDbDraw::GroupReader g(raw->dxfGroups());
    if (!g.has(10) || !g.has(11))
        return true;
    const OdGePoint3d a = g.pointOf(10), b = g.pointOf(11);
    if (!OdDbDraw::finite(a) || !OdDbDraw::finite(b))
        return true;
    // The two corners in between mix X and Y of the given ones and take Z from the corner whose Y
    // they share; the first point is repeated to close the frame.
    const OdGePoint3d frame[5] = {a, OdGePoint3d(b.x, a.y, a.z), b, OdGePoint3d(a.x, b.y, b.z), a};
    worldDraw->geometry().polyline(5, frame);
    return true;
}
