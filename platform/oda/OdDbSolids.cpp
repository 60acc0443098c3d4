/*
 * Gives the modeler entities and the 3D face their behaviour: building, transforming, drawing and
 * DXF input and output. Source curves become wires of edges, the modeler service turns those into
 * a region or wire body, and that body is extruded, revolved, swept, lofted, sliced or sectioned.
 * The result lands in the entity's shared m_body, mostly through setBody and only after the
 * modeler reports success. In DXF the body travels as mapped text lines, followed by the groups of
 * the surface kind. The face needs no modeler and works on four stored corners.
 */
#include "OdDbEntities.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdRxServiceDictionary.h"
#include <cmath>

ODKIT_DEFINE_MEMBERS(OdDbModelerEntity, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbRegion, OdDbModelerEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDb3dSolid, OdDbModelerEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSurface, OdDbModelerEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbExtrudedSurface, OdDbSurface, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSweptSurface, OdDbSurface, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLoftedSurface, OdDbSurface, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbRevolvedSurface, OdDbSurface, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbFace, OdDbEntity, nullptr)

// Named: the unity build joins this file with others.
namespace kr_kit_solids {

constexpr double kSolidTwoPi = 6.283185307179586;
// How far apart two ends may lie and still count as joined. The closed-wire test and the chaining
// in createFromCurves share it, so a chain that stops growing as closed is judged by the same
// measure as a wire that arrives closed. The 1e-12 used elsewhere is a different measure: it weeds
// out segments with no length.
constexpr double kSolidEndTol = 1e-6;

// Defines dxfClassMarkers for a class as a static array ended by nullptr, so a caller can walk it
// without a count and the pointer stays valid after the call. The list runs from base to derived,
// the order in which the dxfOutFields methods write the same markers.
#define KR_SOLID_MARKERS(Class, ...)                                    \
    const char* const* Class::dxfClassMarkers() const                   \
    {                                                                   \
        static const char* const markers[] = {__VA_ARGS__, nullptr};    \
        return markers;                                                 \
    }

// The end angle brought above the start (a full turn for equal angles).
double endAbove(double start, double end)
{
    // An arc from 350 to 10 degrees comes in as 6.109 and 0.175; one added turn makes the end
    // 6.458, so the sweep is the 20 degrees across zero. Equal angles take this step once too and
    // end up a full turn apart.
    while (end <= start)
        end += kSolidTwoPi;
    // An end more than one turn ahead is brought back: start 0 and end 7 give 0.717. A difference
    // of exactly one turn is left alone, otherwise a full circle would shrink to nothing.
    while (end - start > kSolidTwoPi)
        end -= kSolidTwoPi;
    return end;
}

// Adds a straight edge between neighbouring points, plus one from the last point to the first when
// closed. Points that coincide give no edge, so the wire may get fewer edges than there are
// points, or none at all.
void appendPolygon(OdModelerWire& wire, const OdArray<OdGePoint3d>& points, bool closed)
{
    const unsigned n = points.size();
    // The sum is written on the left so that nothing is subtracted from an unsigned zero. Four
    // points give i = 0 to 3 when closed, the last edge running from point 3 to point 0 through
    // the modulo, and i = 0 to 2 when open. No points give no pass in either case.
    for (unsigned i = 0; i + 1 < n + (closed ? 1u : 0u); ++i) {
        const OdGePoint3d& a = points[i];
        const OdGePoint3d& b = points[(i + 1) % n];
        if (a.distanceTo(b) > 1e-12)
            wire.push_back(OdModelerEdge::line(a, b));
    }
}

// A body from the creator, or the reason there is none.
OdModelerGeometryCreatorPtr modeler() { return odrxModelerGeometryCreator(); }

// The body an entity stands for: a region's or surface's own, else one
// made from the curve (a region when the curve is closed and `region`,
// else a wire).
OdResult profileBody(const OdDbEntity* entity, bool region, OdModelerGeometryPtr& body)
{
    // Emptied first so that a failed call cannot leave the caller holding a body from an earlier
    // use of the same pointer.
    body.release();
    if (!entity)
        return eNullPtr;
    // An entity that already has a body hands over that one, whatever its kind and whatever
    // `region` says. Callers therefore check kind() afterwards, and take a copy before they
    // transform the profile, since changing it in place could change the source entity.
    if (const auto* held = dynamic_cast<const OdDbModelerEntity*>(entity)) {
        if (held->isNull())
            return eInvalidInput;
        body = held->body();
        return eOk;
    }
    const OdModelerGeometryCreatorPtr creator = modeler();
    if (!creator)
        return eNotApplicable;
    OdModelerWire wire;
    if (!odDbModelerWireOf(entity, wire))
        return eNotThatKindOfClass;
    // With `region` set, an open curve still succeeds, but as a wire. The solid builders rely on
    // this and refuse anything whose kind is not kRegion.
    if (region && odDbModelerWireIsClosed(wire))
        return creator->makeRegion(OdArray<OdModelerWire>{wire}, body);
    return creator->makeWire(wire, body);
}

// Copies of the cross sections' bodies.
OdResult sectionBodies(const OdDbEntityPtrArray& sections, bool region, OdArray<OdModelerGeometryPtr>& bodies)
{
    // Stops at the first section that gives no body and returns its status; `bodies` then holds
    // the sections before it, so callers must drop the list on failure. Order is kept, since the
    // loft is given the sections as they come.
    for (const OdDbEntityPtr& section : sections) {
        OdModelerGeometryPtr body;
        const OdResult status = profileBody(section.get(), region, body);
        if (status != eOk)
            return status;
        bodies.push_back(body);
    }
    return eOk;
}

// Either option alone is enough. The answer goes to the modeler's sweep as its fourth argument,
// for solids and surfaces alike, so both treat the same options in the same way.
bool carriesPath(const OdDbSweepOptions& options)
{
    return options.align() == OdDbSweepOptions::kTranslatePathToSweepEntity || options.alignStart();
}

} // namespace kr_kit_solids

using namespace kr_kit_solids;

// --- curves as edges ----------------------------------------------------------

bool odDbModelerWireOf(const OdDbEntity* entity, OdModelerWire& wire)
{
    // The wire is emptied here, and each false return below comes before an edge has been added or
    // because none was. A caller that gets false therefore holds an empty wire.
    wire.clear();
    // The const_cast only serves cast(), which wants a non-const pointer; the branches read from
    // the entity and do not change it.
    if (const auto* line = OdDbLine::cast(const_cast<OdDbEntity*>(entity))) {
        if (line->startPoint().distanceTo(line->endPoint()) <= 1e-12)
            return false;
        wire.push_back(OdModelerEdge::line(line->startPoint(), line->endPoint()));
    } else if (const auto* arc = OdDbArc::cast(const_cast<OdDbEntity*>(entity))) {
        // Written as a negated comparison so that a NaN radius is refused along with zero and
        // negative ones; a plain `<= 0.0` would let NaN through.
        if (!(arc->radius() > 0.0))
            return false;
        // The stored angles count from the arbitrary X axis that belongs to the normal, so the
        // edge must get that same axis as its reference. With another axis the arc would keep its
        // shape but sit turned about its centre.
        const OdGeVector3d normal = arc->normal().normal();
        wire.push_back(OdModelerEdge::arc(arc->center(), normal, odgeArbitraryXAxis(normal), arc->radius(),
                                          arc->startAngle(), endAbove(arc->startAngle(), arc->endAngle())));
    } else if (const auto* circle = OdDbCircle::cast(const_cast<OdDbEntity*>(entity))) {
        if (!(circle->radius() > 0.0))
            return false;
        const OdGeVector3d normal = circle->normal().normal();
        wire.push_back(OdModelerEdge::arc(circle->center(), normal, odgeArbitraryXAxis(normal), circle->radius(), 0.0,
                                          kSolidTwoPi));
    } else if (const auto* ellipse = OdDbEllipse::cast(const_cast<OdDbEntity*>(entity))) {
        const double major = ellipse->majorAxis().length();
        if (!(major > 0.0) || !(ellipse->radiusRatio() > 0.0))
            return false;
        const double start = ellipse->startParam();
        double end = ellipse->endParam();
        // A full ellipse is taken as it is, within rounding. If its end lay a hair past one turn,
        // say by 1e-15, endAbove would take a whole turn off and leave a sliver 1e-15 long instead
        // of the closed curve.
        end = std::fabs(end - start - kSolidTwoPi) < 1e-12 ? end : endAbove(start, end);
        wire.push_back(OdModelerEdge::ellipse(ellipse->center(), ellipse->normal(), ellipse->majorAxis(), major,
                                              major * ellipse->radiusRatio(), start, end));
    } else if (const auto* pline = OdDbPolyline::cast(const_cast<OdDbEntity*>(entity))) {
        const unsigned n = pline->numVerts();
        // A closed polyline has a segment from its last vertex back to the first, so four vertices
        // give four segments, against three when open. The inner test keeps an empty open polyline
        // from wrapping 0 - 1 to a huge unsigned count.
        const unsigned segments = pline->isClosed() ? n : (n ? n - 1 : 0);
        for (unsigned i = 0; i < segments; ++i) {
            switch (pline->segType(i)) {
            case OdDbPolyline::kLine: {
                OdGeLineSeg3d segment;
                pline->getLineSegAt(i, segment);
                wire.push_back(OdModelerEdge::line(segment.startPoint(), segment.endPoint()));
                break;
            }
            case OdDbPolyline::kArc: {
                OdGeCircArc3d a;
                pline->getArcSegAt(i, a);
                wire.push_back(OdModelerEdge::arc(a.center(), a.normal(), a.refVec(), a.radius(), a.startAng(),
                                                  a.endAng()));
                break;
            }
            // Segments that are neither line nor arc add no edge; the wire goes on with the next
            // one.
            default: break;
            }
        }
    } else if (const auto* spline = dynamic_cast<const OdDbSplineImpl*>(entity)) {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        OdArray<OdGePoint3d> points;
        OdArray<double> knots, weights;
        spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights);
        // Weights are passed on for a rational spline only; otherwise the curve gets an empty
        // array. If the data make no valid curve, the spline is replaced by straight edges through
        // its sample points, left open because the samples carry their own end.
        const OdGeNurbCurve3d nurbs(degree, knots, points, rational ? weights : OdArray<double>());
        if (nurbs.isValid())
            wire.push_back(OdModelerEdge::curve(nurbs));
        else
            appendPolygon(wire, spline->samplePoints(), false);
    } else if (const auto* poly = OdDb2dPolyline::cast(const_cast<OdDbEntity*>(entity))) {
        // Meshes share the class with old-style polylines, but their vertices form a grid or faces
        // rather than one run of points, so they have no wire.
        if (poly->isPolygonMesh() || poly->isPolyFaceMesh())
            return false;
        OdArray<OdGePoint3d> points;
        OdArray<double> bulges;
        for (const OdDbObjectId& id : poly->vertexIds()) {
            const OdDbObjectPtr object = id.openObject();
            const auto* vertex = OdDbVertex::cast(object.get());
            if (!vertex)
                return false;
            // Frame points steer a fitted curve without lying on it; taken as vertices they would
            // pull the outline off its real course.
            if (vertex->vertexFlags() & 16)
                continue; // a frame point
            points.push_back(vertex->position());
            // Points and bulges are filled in step, so that index i means the same vertex in both
            // arrays. A 3D polyline gets 0, as its segments are straight.
            bulges.push_back(poly->is3d() ? 0.0 : vertex->bulge());
        }
        // A 2D polyline's vertices lie in its plane: as a lightweight
        // polyline they give arcs for their bulges.
        OdSmartPtr<OdDbPolyline> flat = OdRxObjectImpl<OdDbPolyline>::createObject();
        // Three ways lead on from here. An untilted 2D polyline goes back through this function as
        // a lightweight one, which turns its bulges into arcs. A tilted one has its points lifted
        // to the elevation and carried from its own plane to world coordinates. A 3D polyline
        // already has world points and goes straight to the polygon.
        if (!poly->is3d()) {
            for (unsigned i = 0; i < points.size(); ++i)
                flat->addVertexAt(i, OdGePoint2d(points[i].x, points[i].y), bulges[i]);
            flat->setClosed(poly->isClosed());
            flat->setElevation(poly->elevation());
            // The polyline is outside any database: its normal is set
            // through its groups' reader only, so a tilted one is made
            // straight (its plane's arcs need the normal).
            if (poly->normal().isEqualTo(OdGeVector3d(0, 0, 1), 1e-12))
                return odDbModelerWireOf(flat.get(), wire);
            for (unsigned i = 0; i < points.size(); ++i)
                points[i] = OdGePoint3d(points[i].x, points[i].y, poly->elevation()).transformBy(
                    OdGeMatrix3d::planeToWorld(poly->normal()));
        }
        appendPolygon(wire, points, poly->isClosed());
    } else if (const auto* face = OdDbFace::cast(const_cast<OdDbEntity*>(entity))) {
        OdArray<OdGePoint3d> corners;
        for (OdUInt16 i = 0; i < 4; ++i) {
            OdGePoint3d p;
            face->getVertexAt(i, p);
            // A corner equal to the one before it is left out. A triangular face stores its third
            // corner twice, so corners p0, p1, p2, p2 come out as three and give three edges.
            if (corners.isEmpty() || corners.back().distanceTo(p) > 1e-12)
                corners.push_back(p);
        }
        // The last corner may also repeat the first, which the test above does not see, since it
        // compares neighbours only. The closing edge from appendPolygon would then have no length
        // to span.
        if (corners.size() > 1 && corners.front().distanceTo(corners.back()) <= 1e-12)
            corners.pop_back();
        appendPolygon(wire, corners, true);
    } else
        return false;
    return !wire.isEmpty();
}

// Compares the start of the first edge with the end of the last; whether the edges in between meet
// is not checked. A single line counts as closed only if its ends come within the tolerance,
// whereas a single arc or ellipse also passes on its angles. That second way holds for a very
// large circle, where rounding of sine and cosine can part the computed ends by more than 1e-6
// although the sweep is a whole turn.
bool odDbModelerWireIsClosed(const OdModelerWire& wire)
{
    if (wire.isEmpty())
        return false;
    return wire.front().startPoint().distanceTo(wire.back().endPoint()) <= kSolidEndTol
           || (wire.size() == 1 && wire.front().kind != OdModelerEdge::kLine
               && wire.front().nurbs.numControlPoints() == 0
               && wire.front().endAngle - wire.front().startAngle >= kSolidTwoPi - 1e-12);
}

// --- bodies of entities ---------------------------------------------------------

void OdDbModelerEntity::setBody(const OdModelerGeometryPtr& body)
{
    // The order matters for subclasses and the display: graphicsChanged is announced while the old
    // body is still in place, and bodyChanged follows once the new one can be read. Code that
    // writes m_body directly skips both, which this file does when it fills newly created objects
    // or reads from DXF.
    graphicsChanged();
    m_body = body;
    bodyChanged();
}

OdResult OdDbModelerEntity::getArea(double& area) const
{
    if (!m_body)
        return eNotApplicable;
    return m_body->getArea(area);
}

OdResult OdDbModelerEntity::getGeomExtents(OdGeExtents3d& extents) const
{
    if (!m_body)
        return eNotApplicable;
    return m_body->getExtents(extents);
}

OdResult OdDbModelerEntity::transformBy(const OdGeMatrix3d& matrix)
{
    if (!m_body)
        return eNotApplicable;
    // Works on a copy, so a matrix the modeler refuses leaves the entity with its old body, and
    // other holders of that body see no change.
    OdModelerGeometryPtr moved = m_body->copy();
    const OdResult status = moved->transformBy(matrix);
    if (status == eOk)
        setBody(moved);
    return status;
}

namespace kr_kit_body_draw {

// The edges as polylines (curves by 64 steps).
void drawEdges(OdGiGeometry& geometry, const OdArray<OdModelerEdge>& edges)
{
    for (const OdModelerEdge& edge : edges) {
        // Room for 64 steps, which need 65 points because both ends are drawn. A straight edge
        // uses the first two.
        OdGePoint3d points[65];
        int n = 2;
        if (edge.kind == OdModelerEdge::kLine) {
            points[0] = edge.start;
            points[1] = edge.end;
        } else if (edge.kind == OdModelerEdge::kNurbs) {
            n = 65;
            const double t0 = edge.nurbs.startParam(), t1 = edge.nurbs.endParam();
            // The product is formed before the division and in doubles, so i / (n - 1) never
            // becomes an integer division, which would give 0 for all but the last point. At i =
            // 64 the factor is exactly 1 and the polyline reaches the end of the edge.
            for (int i = 0; i < n; ++i)
                points[i] = edge.nurbs.evalPoint(t0 + (t1 - t0) * i / (n - 1));
        } else {
            n = 65;
            for (int i = 0; i < n; ++i)
                points[i] = edge.pointAt(edge.startAngle + (edge.endAngle - edge.startAngle) * i / (n - 1));
        }
        geometry.polyline(OdUInt32(n), points);
    }
}

} // namespace kr_kit_body_draw

// Draws the edges, which look the same from every view. Returning true says the drawing is
// complete; false for solids and surfaces asks for the call to subViewportDraw in each viewport.
// With no body or no edges there is nothing more to ask for, so the answer is true.
bool OdDbModelerEntity::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    OdArray<OdModelerEdge> edges;
    if (!m_body || m_body->getEdges(edges) != eOk)
        return true;
    kr_kit_body_draw::drawEdges(worldDraw->geometry(), edges);
    // Curved faces show an outline that depends on the view.
    return m_body->kind() != OdModelerGeometry::kSolid && m_body->kind() != OdModelerGeometry::kSurface;
}

// Adds the silhouettes, the lines where curved faces turn away from the view direction. They are
// found anew for each viewport, since a cylinder's outline moves as the view turns. If there is no
// body or the modeler fails, nothing is added.
void OdDbModelerEntity::subViewportDraw(OdGiViewportDraw* viewportDraw) const
{
    OdArray<OdModelerEdge> outline;
    if (m_body && m_body->getSilhouettes(viewportDraw->viewport().viewDir(), outline) == eOk)
        kr_kit_body_draw::drawEdges(viewportDraw->geometry(), outline);
}

namespace kr_kit_body_text {

// Body text in the modeler groups goes through the format's character map
// (the one other DXF readers, python3-ezdxf among them, undo before they read
// a body's lines): a space stays, '@' and '_' trade places, 'A' to '^' run
// backwards ('A' becomes '^' and a space), every other character flips the
// bits 0x5F. It is its own way back for printable ASCII only.
bool mapsBack(const std::string& text)
{
    // Accepts newline, which is never mapped, and 0x20 to 0x7E. 0x7F must stay out: it would flip
    // to 0x20, a space, and spaces are read back as spaces. Bytes above 0x7F fail in either
    // signedness of char, as negative values or as values past 0x7E.
    for (const char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E))
            return false;
    return true;
}

std::string encodeLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size() + 8);
    for (const char c : line) {
        if (c == ' ')
            out += ' ';
        else if (c == '_')
            out += '@';
        else if (c == '@')
            out += '_';
        else if (c >= 'A' && c <= '^') {
            // The sum of a letter and its image is always 0x9F: 'A' (0x41) becomes '^' (0x5E) and
            // 'B' (0x42) becomes ']' (0x5D). The same formula therefore serves for decoding.
            // Characters outside the range and the special cases flip instead, as 'a' (0x61) to
            // '>' (0x3E) and back.
            out += char(0x9F - c);
            if (c == 'A')
                out += ' ';
        } else
            out += char(c ^ 0x5F);
    }
    return out;
}

std::string decodeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == ' ')
            out += c;
        else if (c == '@')
            out += '_';
        else if (c == '_')
            out += '@';
        else if (c >= 'A' && c <= '^') {
            // The space that encodeLine puts after '^' is swallowed here, one and no more, so real
            // spaces survive. "A b" is stored as '^', two spaces and '='; the first space goes
            // with the '^' and the second stays. A '^' at the very end, where a trailing space may
            // have been trimmed, still gives 'A'.
            out += char(0x9F - c);
            if (c == '^' && i + 1 < text.size() && text[i + 1] == ' ')
                ++i;
        } else
            out += char(c ^ 0x5F);
    }
    return out;
}

} // namespace kr_kit_body_text

// Tells the two forms apart by the marker at the start. Plain text leaves `decoded` empty, which
// selects `stored`; anything else is decoded and must then show the marker. Text without it in
// either form, empty text, a missing modeler and a failed read all give a null pointer, so callers
// must be ready for an entity without a body.
OdModelerGeometryPtr OdDbModelerEntity::bodyFromText(const std::string& stored)
{
    // This kit's bodies are written through the format's character map;
    // drawings written before that hold the text as it is.
    const std::string decoded =
        stored.rfind(odModelerTextMarker(), 0) == 0 ? std::string() : kr_kit_body_text::decodeText(stored);
    const std::string& text = decoded.empty() ? stored : decoded;
    if (text.rfind(odModelerTextMarker(), 0) != 0)
        return OdModelerGeometryPtr();
    const OdModelerGeometryCreatorPtr creator = modeler();
    OdModelerGeometryPtr body;
    if (!creator || creator->read(text, body) != eOk)
        return OdModelerGeometryPtr();
    return body;
}

void OdDbModelerEntity::dxfInFields(OdDbDxfInFiler* filer)
{
    // The kit's own classes read the text of this kit's modeler; data of
    // other modelers is kept by the kept solids, regions and surfaces
    // (OdDbKeptSolid, OdDbKeptModeler.h).
    OdDxfGroupList groups;
    // Stays set once the modeler subclass has been met, while `body` below is true only inside it.
    // Together they split the input into three stretches: the groups before, which are kept; the
    // body itself; and the groups after, which are offered to the kind.
    bool inModeler = false;
    while (filer->nextItem()) {
        if (filer->inSubclass("AcDbModelerGeometry"))
            inModeler = true;
        const bool body = filer->inSubclass("AcDbModelerGeometry");
        // The test for the subclass is essential, as the same codes come back with other meanings:
        // 70 is also an option of the swept and lofted surfaces and must reach dxfInKind.
        if (body && filer->code() == 70)
            filer->rdInt16(); // the format's version, written again
        else if (body && (filer->code() == 1 || filer->code() == 3))
            groups.append(filer->code(), filer->rdRawUtf8());
        else if (!inModeler || body || !dxfInKind(filer))
            filer->keep();
    }
    // Text is put together after the last group, since a line may run over several groups and an
    // encoded pair may be split between two. The member is set directly, without the notices of
    // setBody.
    m_body = bodyFromText(bodyText(groups, 0, groups.size()));
}

// Rebuilds the stored text from the groups in [from, to): a 1 starts a new line and a 3 continues
// the current one. Groups 1 "ab", 3 "cd", 1 "e" give "abcd", a newline and "e". Other codes, such
// as the 70, are passed over, and `to` may lie past the end of the list.
std::string OdDbModelerEntity::bodyText(const OdDxfGroupList& groups, int from, int to)
{
    std::string text;
    // A flag rather than a test for empty text: if the first line is itself empty, the newline
    // after it must still be written or the lines would move up by one.
    bool first = true;
    for (int i = from; i < to && i < groups.size(); ++i) {
        if (groups.code(i) == 1) {
            if (!first)
                text += '\n';
            first = false;
            text += groups.text(i);
        } else if (groups.code(i) == 3)
            text += groups.text(i);
    }
    return text;
}

// The counterpart of bodyText and bodyFromText. The 70 goes in before the body is looked at, so an
// entity without one, or whose body cannot be written, still gives that group and no text.
void OdDbModelerEntity::bodyGroups(const OdModelerGeometry* body, OdDxfGroupList& groups)
{
    groups.append(70, "1");
    std::string text;
    if (!body || body->write(text) != eOk)
        return;
    // A text the character map cannot carry (none the modeler writes) is
    // written as it is; the reader takes both.
    const bool mapped = kr_kit_body_text::mapsBack(text);
    // Lines are encoded one by one and the newlines are not stored, as the start of a new group 1
    // stands for them. A newline at the very end of the text adds no empty group.
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string stored = mapped ? kr_kit_body_text::encodeLine(std::string_view(text.data() + from, end - from))
                                          : text.substr(from, end - from);
        // Lines past 255 characters go on in groups 3.
        for (size_t part = 0; part == 0 || part < stored.size(); part += 255)
            groups.append(part == 0 ? 1 : 3, stored.substr(part, 255));
        from = end + 1;
    }
}

void OdDbModelerEntity::dxfOutBody(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbModelerGeometry");
    OdDxfGroupList groups;
    bodyGroups(m_body.get(), groups);
    for (int i = 0; i < groups.size(); ++i)
        filer->wrRawUtf8(groups.code(i), groups.text(i));
}

void OdDbModelerEntity::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    dxfOutBody(filer);
}

// --- regions -------------------------------------------------------------------

KR_SOLID_MARKERS(OdDbModelerEntity, "AcDbModelerGeometry")
KR_SOLID_MARKERS(OdDbRegion, "AcDbModelerGeometry")

OdResult OdDbRegion::createFromCurves(const OdArray<OdRxObjectPtr>& curves, OdArray<OdRxObjectPtr>& regions)
{
    // Sorts the curves into closed loops and open wires, joins the open ones into further loops,
    // then makes one region per loop. A loop inside another is not cut out as a hole; it becomes a
    // region of its own. Objects that give no wire are passed over without an error.
    regions.clear();
    const OdModelerGeometryCreatorPtr creator = modeler();
    if (!creator)
        return eNotApplicable;
    std::vector<OdModelerWire> open;
    std::vector<OdModelerWire> loops;
    for (const OdRxObjectPtr& object : curves) {
        const auto* entity = OdDbEntity::cast(object.get());
        OdModelerWire wire;
        if (!entity || !odDbModelerWireOf(entity, wire))
            continue;
        if (odDbModelerWireIsClosed(wire))
            loops.push_back(wire);
        else
            open.push_back(wire);
    }
    // Open curves joined end to end, in either sense, until they close.
    std::vector<bool> used(open.size(), false);
    for (size_t i = 0; i < open.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        OdModelerWire chain = open[i];
        // The start stays fixed and the chain grows at its end alone, until that end comes back to
        // the start. Lines A to B, C to B and C to A chain as A-B, then the second one backwards
        // to C, then the third to A.
        const OdGePoint3d start = chain.front().startPoint();
        OdGePoint3d end = chain.back().endPoint();
        bool grown = true;
        while (grown && start.distanceTo(end) > kSolidEndTol) {
            grown = false;
            // Takes the first unused wire that touches the end and then searches again from the
            // beginning. Where several wires meet at one point, the order of the input decides
            // which is followed.
            for (size_t j = 0; j < open.size() && !grown; ++j) {
                if (used[j])
                    continue;
                // The edges in their own sense: the modeler joins them by
                // their ends whichever way they run.
                if (open[j].front().startPoint().distanceTo(end) <= kSolidEndTol) {
                    chain.insert(chain.end(), open[j].begin(), open[j].end());
                    end = open[j].back().endPoint();
                    used[j] = grown = true;
                } else if (open[j].back().endPoint().distanceTo(end) <= kSolidEndTol) {
                    // A wire met at its far end is entered backwards: its edges are added last to
                    // first, and the new chain end is its start point. Counting down with `k-- >
                    // 0` is needed because k is unsigned and a test for k >= 0 would never fail.
                    for (unsigned k = open[j].size(); k-- > 0;)
                        chain.push_back(open[j][k]);
                    end = open[j].front().startPoint();
                    used[j] = grown = true;
                }
            }
        }
        // Asked again because the loop above also ends when no partner is left; a chain that is
        // still open then makes no region.
        if (start.distanceTo(end) <= kSolidEndTol)
            loops.push_back(chain);
    }
    // The answer when no loop was found. Otherwise the status of the last loop that failed
    // replaces it, but it is returned only if there is no region at all; with some loops good and
    // some bad the result is eOk and fewer regions.
    OdResult failure = eInvalidInput;
    for (const OdModelerWire& loop : loops) {
        OdModelerGeometryPtr body;
        const OdResult status = creator->makeRegion(OdArray<OdModelerWire>{loop}, body);
        if (status != eOk) {
            failure = status;
            continue;
        }
        OdDbRegionPtr region = OdRxObjectImpl<OdDbRegion>::createObject();
        region->m_body = body;
        regions.push_back(OdRxObjectPtr(region.get()));
    }
    return regions.isEmpty() ? failure : eOk;
}

OdResult OdDbRegion::getPlane(OdGePlane& plane) const
{
    if (!m_body)
        return eNotApplicable;
    return m_body->getPlane(plane);
}

OdResult OdDbRegion::getNormal(OdGeVector3d& normal) const
{
    OdGePlane plane;
    const OdResult status = getPlane(plane);
    if (status == eOk)
        normal = plane.normal();
    return status;
}

// --- solids --------------------------------------------------------------------

KR_SOLID_MARKERS(OdDb3dSolid, "AcDbModelerGeometry", "AcDb3dSolid")

void OdDb3dSolid::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbModelerEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDb3dSolid");
}

OdResult OdDb3dSolid::createBox(double xLen, double yLen, double zLen)
{
    // Negated comparisons, so NaN is refused as well as zero and negative lengths.
    if (!(xLen > 0.0) || !(yLen > 0.0) || !(zLen > 0.0))
        return eInvalidInput;
    const OdModelerGeometryCreatorPtr creator = modeler();
    if (!creator)
        return eNotApplicable;
    // The base lies half the height below the origin and is extruded by the full height, which
    // centres the box. Lengths 4, 2 and 6 give corners at x = ±2 and y = ±1 on z = -3, raised by 6
    // to z = 3. The corners run counter-clockwise seen from +Z.
    const double x = xLen / 2, y = yLen / 2, z = zLen / 2;
    OdModelerWire outline;
    const OdGePoint3d corners[] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}};
    for (int i = 0; i < 4; ++i)
        outline.push_back(OdModelerEdge::line(corners[i], corners[(i + 1) % 4]));
    OdModelerGeometryPtr base, solid;
    OdResult status = creator->makeRegion(OdArray<OdModelerWire>{outline}, base);
    if (status == eOk)
        status = base->extrude(OdGeVector3d(0, 0, zLen), 0.0, solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

// Extrudes along the region's own normal, so a negative height goes to the other side of its
// plane. The solid keeps its earlier body unless the modeler succeeds.
OdResult OdDb3dSolid::extrude(const OdDbRegion* region, double height, double taperAngle)
{
    if (!region || region->isNull())
        return eInvalidInput;
    OdGeVector3d normal;
    OdResult status = region->getNormal(normal);
    if (status != eOk)
        return status;
    OdModelerGeometryPtr solid;
    status = region->body()->extrude(normal * height, taperAngle, solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

OdResult OdDb3dSolid::revolve(const OdDbRegion* region, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                              double angleOfRevolution)
{
    if (!region || region->isNull())
        return eInvalidInput;
    OdModelerGeometryPtr solid;
    const OdResult status = region->body()->revolve(axisPoint, axisDir, angleOfRevolution, solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

OdResult OdDb3dSolid::createExtrudedSolid(OdDbEntity* sweepEntity, const OdGeVector3d& direction,
                                          const OdDbSweepOptions& options)
{
    OdModelerGeometryPtr profile, solid;
    OdResult status = profileBody(sweepEntity, true, profile);
    if (status != eOk)
        return status;
    if (profile->kind() != OdModelerGeometry::kRegion)
        return eInvalidInput; // an open curve makes no solid
    status = profile->extrude(direction, options.draftAngle(), solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

OdResult OdDb3dSolid::createRevolvedSolid(OdDbEntity* revolveEntity, const OdGePoint3d& axisPoint,
                                          const OdGeVector3d& axisDir, double revAngle, double startAngle,
                                          const OdDbRevolveOptions& /*options*/)
{
    OdModelerGeometryPtr profile, solid;
    OdResult status = profileBody(revolveEntity, true, profile);
    if (status != eOk)
        return status;
    if (profile->kind() != OdModelerGeometry::kRegion)
        return eInvalidInput;
    // The start angle is applied by turning the profile about the axis before it is revolved, so a
    // start of 90 and a sweep of 180 degrees fill 90 to 270. The turn is made on a copy, since the
    // profile may be the very body held by the source region.
    if (startAngle != 0.0) {
        profile = profile->copy();
        status = profile->transformBy(OdGeMatrix3d::rotation(startAngle, axisDir, axisPoint));
        if (status != eOk)
            return status;
    }
    status = profile->revolve(axisPoint, axisDir, revAngle, solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

OdResult OdDb3dSolid::createSweptSolid(OdDbEntity* sweepEntity, OdDbEntity* pathEntity,
                                       const OdDbSweepOptions& options)
{
    OdModelerGeometryPtr profile, path, solid;
    OdResult status = profileBody(sweepEntity, true, profile);
    if (status != eOk)
        return status;
    if (profile->kind() != OdModelerGeometry::kRegion)
        return eInvalidInput;
    // A path has to be a curve. Without this test profileBody would accept a region or solid here
    // and hand over its body as the path.
    if (!pathEntity || dynamic_cast<OdDbModelerEntity*>(pathEntity))
        return eNotThatKindOfClass;
    status = profileBody(pathEntity, false, path);
    if (status != eOk)
        return status;
    // The third argument is true for a solid and false in createSweptSurface; it is what separates
    // the two calls to the modeler. loft has a similar flag after its path.
    status = profile->sweep(path.get(), options.draftAngle(), true, carriesPath(options), solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

OdResult OdDb3dSolid::createLoftedSolid(const OdDbEntityPtrArray& crossSections, const OdDbEntityPtrArray& guides,
                                        OdDbEntity* pathEntity, const OdDbLoftOptions& options)
{
    // Guides are refused before any work is done, so a caller learns of it whatever the state of
    // the other arguments.
    if (!guides.isEmpty())
        return eNotImplemented;
    const OdModelerGeometryCreatorPtr creator = modeler();
    if (!creator)
        return eNotApplicable;
    OdArray<OdModelerGeometryPtr> sections;
    // The sections are asked for as wires, so a closed curve comes as its outline and not as a
    // filled region; region entities still come with their own bodies.
    OdResult status = sectionBodies(crossSections, false, sections);
    if (status != eOk)
        return status;
    OdModelerGeometryPtr path, solid;
    // The path is optional. Without one the pointer stays null and is passed to the modeler like
    // that.
    if (pathEntity && (status = profileBody(pathEntity, false, path)) != eOk)
        return status;
    status = creator->loft(sections, path.get(), true, options.ruled(), solid);
    if (status == eOk)
        setBody(solid);
    return status;
}

OdResult OdDb3dSolid::getMassProp(double& volume, OdGePoint3d& centroid) const
{
    if (!m_body)
        return eNotApplicable;
    // The centroid is computed only once the volume is known. If the centroid fails, `volume` has
    // already been written, so the status must be checked before either is used.
    const OdResult status = m_body->getVolume(volume);
    return status == eOk ? m_body->getCentroid(centroid) : status;
}

// Cuts this solid and keeps the positive half in it. The negative half goes to a new solid if the
// caller asked for it and there is one; otherwise negHalfSolid stays null, even though the result
// is eOk. On failure this solid is left as it was.
OdResult OdDb3dSolid::getSlice(const OdGePlane& plane, bool getNegHalfToo, OdDb3dSolidPtr& negHalfSolid)
{
    negHalfSolid.release();
    if (isNull())
        return eNotApplicable;
    OdModelerGeometryPtr positive, negative;
    const OdResult status = m_body->slice(plane, positive, negative);
    if (status != eOk)
        return status;
    if (getNegHalfToo && negative) {
        negHalfSolid = OdRxObjectImpl<OdDb3dSolid>::createObject();
        negHalfSolid->m_body = negative;
    }
    OdRxObjectPtr empty;
    // When nothing lies on the positive side, this solid gets an empty model from the modeler, if
    // it can make one, in place of a missing body.
    if (!positive && modeler() && modeler()->createModeler(empty, 0) == eOk)
        positive = OdModelerGeometryPtr(OdModelerGeometry::cast(empty.get()));
    setBody(positive);
    return eOk;
}

// Works like the slice by a plane, with the surface's body as the cutter; the halves are handed
// out in the same way, so a change to one should be matched in the other.
OdResult OdDb3dSolid::getSlice(const OdDbSurface* surface, bool getNegHalfToo, OdDb3dSolidPtr& negHalfSolid)
{
    negHalfSolid.release();
    if (isNull() || !surface || surface->isNull())
        return eNotApplicable;
    OdModelerGeometryPtr positive, negative;
    const OdResult status = m_body->slice(surface->body().get(), positive, negative);
    if (status != eOk)
        return status;
    if (getNegHalfToo && negative) {
        negHalfSolid = OdRxObjectImpl<OdDb3dSolid>::createObject();
        negHalfSolid->m_body = negative;
    }
    OdRxObjectPtr empty;
    if (!positive && modeler() && modeler()->createModeler(empty, 0) == eOk)
        positive = OdModelerGeometryPtr(OdModelerGeometry::cast(empty.get()));
    setBody(positive);
    return eOk;
}

OdResult OdDb3dSolid::getSection(const OdGePlane& plane, OdDbRegionPtr& sectionRegion) const
{
    // Cleared before any check, so the caller never keeps an older region after a failure. The
    // solid itself is not changed.
    sectionRegion.release();
    if (isNull())
        return eNotApplicable;
    OdModelerGeometryPtr region;
    const OdResult status = m_body->section(plane, region);
    if (status != eOk)
        return status;
    sectionRegion = OdRxObjectImpl<OdDbRegion>::createObject();
    sectionRegion->setBody(region);
    return eOk;
}

// --- surfaces ------------------------------------------------------------------

KR_SOLID_MARKERS(OdDbSurface, "AcDbModelerGeometry", "AcDbSurface")
KR_SOLID_MARKERS(OdDbExtrudedSurface, "AcDbModelerGeometry", "AcDbSurface", "AcDbExtrudedSurface")
KR_SOLID_MARKERS(OdDbSweptSurface, "AcDbModelerGeometry", "AcDbSurface", "AcDbSweptSurface")
KR_SOLID_MARKERS(OdDbLoftedSurface, "AcDbModelerGeometry", "AcDbSurface", "AcDbLoftedSurface")
KR_SOLID_MARKERS(OdDbRevolvedSurface, "AcDbModelerGeometry", "AcDbSurface", "AcDbRevolvedSurface")

namespace kr_kit_surface_groups {

// A transform matrix of a surface kind: 16 groups of the code, row by row
// (the identity: the kinds' bodies are made where they stand).
void writeIdentity(OdDbDxfOutFiler* filer, int code)
{
    // Positions 0, 5, 10 and 15 of the 16 lie on the diagonal of a 4 by 4 matrix and get 1.
    for (int i = 0; i < 16; ++i)
        filer->wrDouble(code, i % 5 == 0 ? 1.0 : 0.0);
}

} // namespace kr_kit_surface_groups

bool OdDbSurface::dxfInKind(OdDbDxfInFiler* filer)
{
    // Groups of the common AcDbSurface part are claimed without being read, as the writer gives
    // them fixed values. The rest go to the concrete kind. True is returned even for codes the
    // kind ignores, so they are not kept: dxfOutKind writes its full set anew, and kept copies
    // would come out a second time.
    if (!filer->inSubclass("AcDbSurface"))
        dxfInKindGroup(filer);
    return true;
}

// The order of the calls is the order of the subclasses in the file: entity, body, common surface
// part, concrete kind. The reader depends on the body coming before the kind's groups.
void OdDbSurface::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbModelerEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbSurface");
    filer->wrInt16(71, 0);
    filer->wrInt16(72, 0);
    dxfOutKind(filer);
}

OdResult OdDbExtrudedSurface::createExtrudedSurface(OdDbEntity* sweepEntity, const OdGeVector3d& direction,
                                                    const OdDbSweepOptions& options)
{
    OdModelerGeometryPtr profile, surface;
    OdResult status = profileBody(sweepEntity, false, profile);
    if (status != eOk)
        return status;
    // Curves arrive as wires, since no region was asked for; this concerns entities that brought
    // their own body. Its edges are made into a wire so that the extrusion gives open walls and
    // not a filled solid.
    if (profile->kind() != OdModelerGeometry::kWire) {
        // A region's outline.
        OdArray<OdModelerEdge> edges;
        if ((status = profile->getEdges(edges)) != eOk || (status = modeler()->makeWire(edges, profile)) != eOk)
            return status;
    }
    status = profile->extrude(direction, options.draftAngle(), surface);
    // Body and direction change together, after success, so the direction written to DXF belongs
    // to the body written with it.
    if (status == eOk) {
        setBody(surface);
        m_direction = direction;
    }
    return status;
}

// Apart from the direction in group 10, the values written here are constants, and dxfInKindGroup
// reads back group 10 alone.
void OdDbExtrudedSurface::dxfOutKind(OdDbDxfOutFiler* filer) const
{
    using kr_kit_surface_groups::writeIdentity;
    filer->wrSubclassMarker("AcDbExtrudedSurface");
    filer->wrInt32(90, 1);
    filer->wrVector3d(10, m_direction);
    writeIdentity(filer, 40);
    for (int code : {42, 43, 44, 45, 48, 49})
        filer->wrDouble(code, 0.0);
    writeIdentity(filer, 46);
    writeIdentity(filer, 47);
    filer->wrBool(290, false);
    filer->wrInt16(70, 0);
    filer->wrInt16(71, 0);
    for (int code : {292, 293, 294, 295, 296})
        filer->wrBool(code, false);
    filer->wrVector3d(11, OdGeVector3d());
}

void OdDbExtrudedSurface::dxfInKindGroup(OdDbDxfInFiler* filer)
{
    if (filer->code() == 10)
        m_direction = filer->rdVector3d();
}

OdResult OdDbSweptSurface::createSweptSurface(OdDbEntity* sweepEntity, OdDbEntity* pathEntity,
                                              const OdDbSweepOptions& options)
{
    OdModelerGeometryPtr profile, path, surface;
    OdResult status = profileBody(sweepEntity, false, profile);
    if (status != eOk)
        return status;
    if (!pathEntity || dynamic_cast<OdDbModelerEntity*>(pathEntity))
        return eNotThatKindOfClass;
    if ((status = profileBody(pathEntity, false, path)) != eOk)
        return status;
    // As for the extruded surface, a profile that came with its own body is reduced to a wire of
    // its edges, so that the sweep yields a sheet.
    if (profile->kind() != OdModelerGeometry::kWire) {
        OdArray<OdModelerEdge> edges;
        if ((status = profile->getEdges(edges)) != eOk || (status = modeler()->makeWire(edges, profile)) != eOk)
            return status;
    }
    status = profile->sweep(path.get(), options.draftAngle(), false, carriesPath(options), surface);
    if (status == eOk) {
        setBody(surface);
        m_options = options;
    }
    return status;
}

// Draft angle (42), alignment (70) and the start alignment flag (292) come from the stored options
// and are the three that dxfInKindGroup reads. An option added here has to be added there too, or
// it is lost when the drawing is read.
void OdDbSweptSurface::dxfOutKind(OdDbDxfOutFiler* filer) const
{
    using kr_kit_surface_groups::writeIdentity;
    filer->wrSubclassMarker("AcDbSweptSurface");
    filer->wrInt32(90, 0);
    filer->wrInt32(91, 0);
    writeIdentity(filer, 40);
    writeIdentity(filer, 41);
    filer->wrDouble(42, m_options.draftAngle());
    for (int code : {43, 44, 45})
        filer->wrDouble(code, 0.0);
    filer->wrDouble(48, 1.0);
    filer->wrDouble(49, 0.0);
    writeIdentity(filer, 46);
    writeIdentity(filer, 47);
    filer->wrBool(290, false);
    filer->wrInt16(70, OdInt16(m_options.align()));
    filer->wrInt16(71, 0);
    filer->wrBool(292, m_options.alignStart());
    for (int code : {293, 294, 295, 296})
        filer->wrBool(code, false);
    filer->wrVector3d(11, OdGeVector3d());
}

void OdDbSweptSurface::dxfInKindGroup(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 42: m_options.setDraftAngle(filer->rdDouble()); break;
    case 70: m_options.setAlign(int(filer->rdInt16())); break;
    case 292: m_options.setAlignStart(filer->rdBool()); break;
    default: break;
    }
}

OdResult OdDbLoftedSurface::createLoftedSurface(const OdDbEntityPtrArray& crossSections,
                                                const OdDbEntityPtrArray& guides, OdDbEntity* pathEntity,
                                                const OdDbLoftOptions& options, bool checkOnly)
{
    if (!guides.isEmpty())
        return eNotImplemented;
    const OdModelerGeometryCreatorPtr creator = modeler();
    if (!creator)
        return eNotApplicable;
    OdArray<OdModelerGeometryPtr> sections;
    OdResult status = sectionBodies(crossSections, false, sections);
    if (status != eOk)
        return status;
    OdModelerGeometryPtr path, surface;
    if (pathEntity && (status = profileBody(pathEntity, false, path)) != eOk)
        return status;
    status = creator->loft(sections, path.get(), false, options.ruled(), surface);
    // With checkOnly the loft is still computed, so the status is a true answer for this input,
    // but the body and options of the surface stay as they were.
    if (status == eOk && !checkOnly) {
        setBody(surface);
        m_options = options;
    }
    return status;
}

// Codes mean different things from one kind to the next: 42 is the end draft here, the draft angle
// of a swept surface and a matrix of a revolved one. This is why each kind has its own reader. The
// groups 292, 293, 295 and 297 are constants and are not read back.
void OdDbLoftedSurface::dxfOutKind(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbLoftedSurface");
    kr_kit_surface_groups::writeIdentity(filer, 40);
    filer->wrInt16(70, OdInt16(m_options.normal()));
    filer->wrDouble(41, m_options.draftStart());
    filer->wrDouble(42, m_options.draftEnd());
    filer->wrDouble(43, m_options.draftStartMag());
    filer->wrDouble(44, m_options.draftEndMag());
    filer->wrBool(290, m_options.arcLengthParam());
    filer->wrBool(291, m_options.noTwist());
    filer->wrBool(292, true);
    filer->wrBool(293, true);
    filer->wrBool(294, m_options.closed());
    filer->wrBool(295, false);
    filer->wrBool(296, m_options.ruled());
    filer->wrBool(297, false);
}

void OdDbLoftedSurface::dxfInKindGroup(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 70: m_options.setNormal(int(filer->rdInt16())); break;
    case 41: m_options.setDraftStart(filer->rdDouble()); break;
    case 42: m_options.setDraftEnd(filer->rdDouble()); break;
    case 43: m_options.setDraftStartMag(filer->rdDouble()); break;
    case 44: m_options.setDraftEndMag(filer->rdDouble()); break;
    case 290: m_options.setArcLengthParam(filer->rdBool()); break;
    case 291: m_options.setNoTwist(filer->rdBool()); break;
    case 294: m_options.setClosed(filer->rdBool()); break;
    case 296: m_options.setRuled(filer->rdBool()); break;
    default: break;
    }
}

OdResult OdDbRevolvedSurface::createRevolvedSurface(OdDbEntity* revolveEntity, const OdGePoint3d& axisPoint,
                                                    const OdGeVector3d& axisDir, double revAngle, double startAngle,
                                                    const OdDbRevolveOptions& /*options*/, bool checkOnly)
{
    OdModelerGeometryPtr profile, surface;
    OdResult status = profileBody(revolveEntity, false, profile);
    if (status != eOk)
        return status;
    if (profile->kind() != OdModelerGeometry::kWire) {
        OdArray<OdModelerEdge> edges;
        if ((status = profile->getEdges(edges)) != eOk || (status = modeler()->makeWire(edges, profile)) != eOk)
            return status;
    }
    // The turn to the start angle goes into the body itself, on a copy, as the profile may belong
    // to the source entity. The start angle is not stored; axis and sweep angle are.
    if (startAngle != 0.0) {
        profile = profile->copy();
        if ((status = profile->transformBy(OdGeMatrix3d::rotation(startAngle, axisDir, axisPoint))) != eOk)
            return status;
    }
    status = profile->revolve(axisPoint, axisDir, revAngle, surface);
    // A check computes the surface and then drops it. Otherwise the body and the three values that
    // describe it are set together.
    if (status == eOk && !checkOnly) {
        setBody(surface);
        m_axisPoint = axisPoint;
        m_axisDir = axisDir;
        m_angle = revAngle;
    }
    return status;
}

void OdDbRevolvedSurface::dxfOutKind(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbRevolvedSurface");
    filer->wrInt32(90, 1);
    filer->wrPoint3d(10, m_axisPoint);
    filer->wrVector3d(11, m_axisDir);
    filer->wrDouble(40, m_angle);
    filer->wrDouble(41, 0.0);
    kr_kit_surface_groups::writeIdentity(filer, 42);
    for (int code : {43, 44, 45, 46})
        filer->wrDouble(code, 0.0);
    filer->wrBool(290, false);
    filer->wrBool(291, false);
}

// Takes back the axis point, axis direction and angle, the values that vary in dxfOutKind. The
// other groups are constants there and are passed over.
void OdDbRevolvedSurface::dxfInKindGroup(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 10: m_axisPoint = filer->rdPoint3d(); break;
    case 11: m_axisDir = filer->rdVector3d(); break;
    case 40: m_angle = filer->rdDouble(); break;
    default: break;
    }
}

// --- 3D faces ------------------------------------------------------------------

KR_SOLID_MARKERS(OdDbFace, "AcDbFace")

OdResult OdDbFace::getVertexAt(OdUInt16 index, OdGePoint3d& point) const
{
    // The index is unsigned, so this one test covers the whole range outside 0 to 3. On failure
    // `point` is left untouched.
    if (index > 3)
        return eInvalidIndex;
    point = m_corners[index];
    return eOk;
}

OdResult OdDbFace::setVertexAt(OdUInt16 index, const OdGePoint3d& point)
{
    if (index > 3)
        return eInvalidIndex;
    // Announced after the index check, so a refused call causes no redraw, and before the corner
    // changes.
    graphicsChanged();
    m_corners[index] = point;
    return eOk;
}

void OdDbFace::setInvisibleEdges(OdInt16 flags)
{
    graphicsChanged();
    m_invisible = flags;
}

OdResult OdDbFace::transformBy(const OdGeMatrix3d& matrix)
{
    // Tested before the first corner is touched; an infinite or NaN matrix would otherwise spoil
    // all four corners with no way back.
    if (!matrix.isFinite())
        return eNotApplicable;
    graphicsChanged();
    for (OdGePoint3d& corner : m_corners)
        corner.transformBy(matrix);
    return eOk;
}

bool OdDbFace::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    // One corner that is not finite suppresses the whole face, so no broken coordinates reach the
    // display.
    for (const OdGePoint3d& corner : m_corners)
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
            return true;
    for (int i = 0; i < 4; ++i) {
        // Bit i hides the edge from corner i to the next one, bit 3 the edge from corner 3 back to
        // corner 0. A value of 5 (binary 0101) hides the first and third edges and leaves the
        // second and fourth.
        if (m_invisible & (1 << i))
            continue;
        const OdGePoint3d edge[2] = {m_corners[i], m_corners[(i + 1) % 4]};
        // In a triangular face corners 2 and 3 coincide, so the third edge has no length and is
        // left out; the fourth edge then closes the triangle.
        if (edge[0] != edge[1])
            worldDraw->geometry().polyline(2, edge);
    }
    return true;
}

void OdDbFace::dxfInFields(OdDbDxfInFiler* filer)
{
    // Reset first, because a group may be absent, as 70 is when no edge is hidden, and values from
    // before the read must not show through.
    for (OdGePoint3d& corner : m_corners)
        corner = OdGePoint3d();
    m_invisible = 0;
    bool fourth = false;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 10: m_corners[0] = filer->rdPoint3d(); break;
        case 11: m_corners[1] = filer->rdPoint3d(); break;
        case 12: m_corners[2] = filer->rdPoint3d(); break;
        case 13:
            m_corners[3] = filer->rdPoint3d();
            fourth = true;
            break;
        case 70: m_invisible = filer->rdInt16(); break;
        default: filer->keep(); break;
        }
    }
    // A face without group 13 is a triangle, stored with its third corner repeated. This waits
    // until the loop is over, so it uses the final value of corner 2 whatever the order of the
    // groups.
    if (!fourth)
        m_corners[3] = m_corners[2];
}

void OdDbFace::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbFace");
    filer->wrPoint3d(10, m_corners[0]);
    filer->wrPoint3d(11, m_corners[1]);
    filer->wrPoint3d(12, m_corners[2]);
    filer->wrPoint3d(13, m_corners[3]);
    // Left out when no edge is hidden; dxfInFields starts from 0, so the value survives the round
    // trip.
    if (m_invisible != 0)
        filer->wrInt16(70, m_invisible);
}
