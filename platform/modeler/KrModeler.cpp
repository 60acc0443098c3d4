// The kit's modeler on OpenCASCADE. Every entry point catches the
// library's exceptions (Standard_Failure) and answers a failure code; the
// process's signal handling is left alone (no OSD::SetSignal). Booleans
// run on this thread only, so that results repeat.
#include "KrModeler.h"
#include "OdRxDynamicLinker.h"

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Law_Linear.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_CLocaleSentry.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <locale>
#include <sstream>

namespace {

// Besides the full-turn test for arcs and revolutions, its quarter is the limit for taper and
// draft angles, where the tangent runs off, and its half serves as pi in the sweep's
// area-to-radius step.
constexpr double kTwoPi = 6.283185307179586;
// Lengths below this are no length.
constexpr double kLengthTol = 1e-9;

gp_Pnt toPnt(const OdGePoint3d& p) { return gp_Pnt(p.x, p.y, p.z); }
// A gp_Dir cannot be made from a zero vector, so callers that turn this result into a direction
// test the length first.
gp_Vec toVec(const OdGeVector3d& v) { return gp_Vec(v.x, v.y, v.z); }
OdGePoint3d toPoint(const gp_Pnt& p) { return OdGePoint3d(p.X(), p.Y(), p.Z()); }
OdGeVector3d toVector(const gp_XYZ& v) { return OdGeVector3d(v.X(), v.Y(), v.Z()); }

// These words go into the first line of a written body and are matched again by Creator::read, so
// changing one makes text written earlier unreadable. The default branch supplies the word for
// kEmpty, which read compares against as well.
const char* kindName(OdModelerGeometry::Kind kind)
{
    switch (kind) {
    case OdModelerGeometry::kWire: return "wire";
    case OdModelerGeometry::kRegion: return "region";
    case OdModelerGeometry::kSurface: return "surface";
    case OdModelerGeometry::kSolid: return "solid";
    default: return "empty";
    }
}

// Runs the work, turning the library's exceptions into a failure.
template <class Work> OdResult guarded(Work work)
{
    // The work runs at once, so lambdas may capture locals and output parameters by reference.
    // Outputs set before a throw stay set, which is why the callers assign their result as the
    // last step. The second catch covers the standard library's own exceptions, such as a failed
    // allocation.
    try {
        return work();
    } catch (const Standard_Failure&) {
        return eGeneralModelingFailure;
    } catch (const std::exception&) {
        return eGeneralModelingFailure;
    }
}

// The explorer visits a sub-shape once per use: an edge shared by two faces counts twice. A null
// shape has nothing to visit and gives 0.
int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int n = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next())
        ++n;
    return n;
}

// The solids of the shape as one shape (null when there is none).
TopoDS_Shape solidsOf(const TopoDS_Shape& shape)
{
    // Library operations may wrap their result in a compound or leave loose faces beside the
    // solids; gathering the solids drops those. Callers take a null answer as a sign that the
    // operation left no volume.
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    int n = 0;
    TopoDS_Shape last;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
        builder.Add(compound, it.Current());
        last = it.Current();
        ++n;
    }
    if (n == 0)
        return TopoDS_Shape();
    // A lone solid goes back bare, so later operations see a solid and not a compound with one
    // member.
    return n == 1 ? last : TopoDS_Shape(compound);
}

// Works like solidsOf for faces. Shells and solids around the faces are dropped, so a solid comes
// back as its bare boundary faces; neighbouring faces still share their edges, because the faces
// themselves are not copied.
TopoDS_Shape facesOf(const TopoDS_Shape& shape)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    int n = 0;
    TopoDS_Shape last;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        builder.Add(compound, it.Current());
        last = it.Current();
        ++n;
    }
    if (n == 0)
        return TopoDS_Shape();
    return n == 1 ? last : TopoDS_Shape(compound);
}

// Turns a curve with repeated knots into the library's form, which keeps distinct knots beside
// their multiplicities. An invalid curve gives a null handle, which makeEdge answers with false.
// edgeFrom goes the other way.
Handle(Geom_BSplineCurve) toBSpline(const OdGeNurbCurve3d& nurbs)
{
    if (!nurbs.isValid())
        return Handle(Geom_BSplineCurve)();
    // The library's arrays here run from 1 to n, the kit's from 0, hence the i + 1 in the loops.
    const int n = nurbs.numControlPoints();
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i)
        poles.SetValue(i + 1, toPnt(nurbs.controlPoints()[unsigned(i)]));
    // Knots with their multiplicities.
    std::vector<double> knots;
    std::vector<int> mults;
    // A degree 2 curve with three poles and knots 0 0 0 1 1 1 becomes knots 0, 1 with
    // multiplicities 3, 3. Their sum, 6, equals poles plus degree plus one, which the library
    // requires of a curve that is not periodic.
    for (double k : nurbs.knots()) {
        if (!knots.empty() && std::fabs(k - knots.back()) <= 1e-12 * std::max(1.0, std::fabs(k)))
            ++mults.back();
        else {
            // A new knot starts a group, and later ones are compared with this first value of the
            // group. The tolerance grows with the knot: 1e-12 up to a size of 1, and 1e-9 at 1000.
            knots.push_back(k);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal knotArray(1, int(knots.size()));
    TColStd_Array1OfInteger multArray(1, int(mults.size()));
    for (size_t i = 0; i < knots.size(); ++i) {
        knotArray.SetValue(int(i) + 1, knots[i]);
        multArray.SetValue(int(i) + 1, mults[i]);
    }
    if (nurbs.isRational()) {
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i)
            weights.SetValue(i + 1, nurbs.weights()[unsigned(i)]);
        return new Geom_BSplineCurve(poles, weights, knotArray, multArray, nurbs.degree());
    }
    return new Geom_BSplineCurve(poles, knotArray, multArray, nurbs.degree());
}

// Builds one library edge from the kit's description. The result is set just before true is
// returned, so it stays as it was on failure; a kind without a case ends in false.
bool makeEdge(const OdModelerEdge& edge, TopoDS_Edge& result)
{
    switch (edge.kind) {
    case OdModelerEdge::kLine: {
        // Two points this close give no direction for a line, so the edge is refused before the
        // library is asked.
        if (edge.start.distanceTo(edge.end) <= kLengthTol)
            return false;
        BRepBuilderAPI_MakeEdge make(toPnt(edge.start), toPnt(edge.end));
        if (!make.IsDone())
            return false;
        result = make.Edge();
        return true;
    }
    case OdModelerEdge::kArc:
    case OdModelerEdge::kEllipse: {
        // Arcs run from the start angle up to the end angle, counter-clockwise about the normal.
        // An arc from 270 to 90 degrees must therefore arrive as 270 to 450, since a span that is
        // not positive is refused.
        const double span = edge.endAngle - edge.startAngle;
        // Written as a negated greater-than so that NaN fails too. Both radii are tested even for
        // an arc, although its circle is built from the major one.
        if (!(edge.majorRadius > kLengthTol) || !(edge.minorRadius > kLengthTol) || !(span > 1e-12)
            || edge.normal.isZeroLength() || edge.majorAxis.isZeroLength())
            return false;
        const gp_Dir normal(toVec(edge.normal));
        gp_Dir xAxis(toVec(edge.majorAxis));
        double a0 = edge.startAngle, a1 = edge.endAngle;
        double major = edge.majorRadius, minor = edge.minorRadius;
        // The small margin lets a turn that fell short of 2 pi by rounding still close on itself.
        const bool full = span >= kTwoPi - 1e-12;
        // With radii 2 along the given axis and 5 across it, and angles 0 to 90 degrees, the radii
        // become 5 and 2, the X axis turns onto the old minor axis and the angles become -90 to 0.
        // Both descriptions start 2 units out along the old axis.
        if (edge.kind == OdModelerEdge::kEllipse && minor > major + 1e-12) {
            // The library wants the longer axis first: the minor axis
            // becomes the major one, and parameters turn by a quarter.
            xAxis = normal.Crossed(xAxis);
            std::swap(major, minor);
            a0 -= kTwoPi / 4.0;
            a1 -= kTwoPi / 4.0;
        }
        // The library keeps the normal exact and squares the X axis to it, so a major axis that
        // leans slightly out of the plane is projected into it.
        const gp_Ax2 axes(toPnt(edge.center), normal, xAxis);
        BRepBuilderAPI_MakeEdge make = [&] {
            // Ellipses with radii equal to 1e-12 are built as circles. This also takes in a minor
            // radius longer by less than that, which the swap above leaves alone and which
            // gp_Elips does not accept.
            if (edge.kind == OdModelerEdge::kArc || std::fabs(major - minor) <= 1e-12) {
                const gp_Circ circle(axes, major);
                // Without parameters the library makes a closed edge with a single vertex. Its
                // seam then lies on the X axis whatever the start angle was.
                return full ? BRepBuilderAPI_MakeEdge(circle) : BRepBuilderAPI_MakeEdge(circle, a0, a1);
            }
            const gp_Elips ellipse(axes, major, minor);
            return full ? BRepBuilderAPI_MakeEdge(ellipse) : BRepBuilderAPI_MakeEdge(ellipse, a0, a1);
        }();
        if (!make.IsDone())
            return false;
        result = make.Edge();
        return true;
    }
    case OdModelerEdge::kNurbs: {
        // The edge takes the curve's whole parameter range, since no trimming parameters are
        // passed.
        const Handle(Geom_BSplineCurve) curve = toBSpline(edge.nurbs);
        if (curve.IsNull())
            return false;
        BRepBuilderAPI_MakeEdge make(curve);
        if (!make.IsDone())
            return false;
        result = make.Edge();
        return true;
    }
    }
    return false;
}

// Joins the edges in the order given. The wire is set on success, so a failed call leaves the
// caller's value as it was.
bool makeWire(const OdModelerWire& edges, TopoDS_Wire& wire)
{
    if (edges.isEmpty())
        return false;
    BRepBuilderAPI_MakeWire make;
    for (const OdModelerEdge& edge : edges) {
        TopoDS_Edge e;
        if (!makeEdge(edge, e))
            return false;
        make.Add(e);
        // An edge that does not touch what was built so far puts the builder in error. Testing
        // after each Add stops at that edge; edges of a chain must therefore follow one another.
        if (!make.IsDone())
            return false;
    }
    wire = make.Wire();
    return true;
}

// The wire of a body's shape: its own wire, or its first face's outer
// boundary; false for a shape without either.
bool wireOf(const TopoDS_Shape& shape, TopoDS_Wire& wire)
{
    if (shape.IsNull())
        return false;
    // Faces are looked for first, because a region's shape holds wires too and its outline has to
    // win over them. With several faces the first one found speaks for the shape.
    TopExp_Explorer faces(shape, TopAbs_FACE);
    if (faces.More()) {
        wire = BRepTools::OuterWire(TopoDS::Face(faces.Current()));
        return !wire.IsNull();
    }
    // A body made by makeWire takes this way and gets its own wire back, not a rebuilt one.
    if (shape.ShapeType() == TopAbs_WIRE) {
        wire = TopoDS::Wire(shape);
        return true;
    }
    // What remains is a shape with neither faces nor a wire at its top, such as a compound of
    // edges. Its edges are chained again in the order the explorer meets them, and two separate
    // loops fail here because they do not join.
    BRepBuilderAPI_MakeWire make;
    bool any = false;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        make.Add(TopoDS::Edge(it.Current()));
        if (!make.IsDone())
            return false;
        any = true;
    }
    if (!any)
        return false;
    wire = make.Wire();
    return true;
}

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    // The mass at unit density is the volume. It comes out negative for a solid whose faces point
    // inward, hence the absolute value.
    return std::fabs(props.Mass());
}

double areaOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return std::fabs(props.Mass());
}

// The two false flags leave out any stored mesh and the shape's tolerances, so the box fits the
// geometry itself. The library adds to the box passed in, so callers hand over a fresh one. A
// shape without geometry leaves it void and gives false.
bool boxOf(const TopoDS_Shape& shape, Bnd_Box& box)
{
    BRepBndLib::AddOptimal(shape, box, false, false);
    return !box.IsVoid();
}

// A square face of the plane, centred where the box's centre falls on it
// and larger than the box.
TopoDS_Face planeFaceAround(const gp_Pln& plane, const Bnd_Box& box)
{
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Pnt centre((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    // The diagonal is more than enough reach from the centre, since no point of the box lies
    // further from it than half of that and projection onto the plane shortens distances. A box of
    // 3 by 4 by 12 has diagonal 13, so size is 14 and the face is 28 wide. The added 1 keeps the
    // face real for a box without extent.
    const double size = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1.0;
    double u, v;
    // Projects the centre onto the plane and gives its coordinates there, which may lie far from
    // the plane's own origin.
    ElSLib::Parameters(plane, centre, u, v);
    return BRepBuilderAPI_MakeFace(plane, u - size, u + size, v - size, v + size).Face();
}

// Describes a library edge in the kit's terms, reading the curve with the edge's location applied.
// The description runs from the first to the last parameter and does not take the edge's
// orientation into account.
OdModelerEdge edgeFrom(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    switch (curve.GetType()) {
    case GeomAbs_Line:
        return OdModelerEdge::line(toPoint(curve.Value(first)), toPoint(curve.Value(last)));
    case GeomAbs_Circle: {
        // The curve's parameters are angles from the X axis about the axis direction, the same
        // convention makeEdge reads, so they pass through unchanged. The ellipse below works
        // alike.
        const gp_Circ circle = curve.Circle();
        const gp_Ax2& axes = circle.Position();
        return OdModelerEdge::arc(toPoint(axes.Location()), toVector(axes.Direction().XYZ()),
                                  toVector(axes.XDirection().XYZ()), circle.Radius(), first, last);
    }
    case GeomAbs_Ellipse: {
        const gp_Elips ellipse = curve.Ellipse();
        const gp_Ax2& axes = ellipse.Position();
        return OdModelerEdge::ellipse(toPoint(axes.Location()), toVector(axes.Direction().XYZ()),
                                      toVector(axes.XDirection().XYZ()), ellipse.MajorRadius(),
                                      ellipse.MinorRadius(), first, last);
    }
    default: {
        double f, l;
        // An edge may have no 3D curve of its own, just curves on its faces. It is then described
        // by the straight line between its ends.
        const Handle(Geom_Curve) geom = BRep_Tool::Curve(edge, f, l);
        if (geom.IsNull())
            return OdModelerEdge::line(toPoint(curve.Value(first)), toPoint(curve.Value(last)));
        // Trimming first limits the spline to the part the edge uses; the basis curve may run on
        // beyond it.
        const Handle(Geom_BSplineCurve) spline =
            GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(geom, f, l));
        OdArray<double> knots;
        // Writes each knot as often as its multiplicity, undoing the grouping of toBSpline: knots
        // 0, 1 with multiplicities 3, 3 become 0 0 0 1 1 1.
        for (int i = 1; i <= spline->NbKnots(); ++i)
            for (int m = 0; m < spline->Multiplicity(i); ++m)
                knots.push_back(spline->Knot(i));
        OdArray<OdGePoint3d> poles;
        OdArray<double> weights;
        for (int i = 1; i <= spline->NbPoles(); ++i) {
            poles.push_back(toPoint(spline->Pole(i)));
            // The weights stay empty for a curve that is not rational.
            if (spline->IsRational())
                weights.push_back(spline->Weight(i));
        }
        return OdModelerEdge::curve(OdGeNurbCurve3d(spline->Degree(), knots, poles, weights));
    }
    }
}

// The trsf of a matrix that keeps angles; false for others.
bool toTrsf(const OdGeMatrix3d& m, gp_Trsf& trsf)
{
    // A gp_Trsf holds a rotation or mirror, one common scale and a shift. A matrix that stretches
    // one axis more than another cannot be expressed in it and is refused here, before SetValues
    // would have to deal with it.
    if (!m.isFinite() || !m.isAffine() || !m.isUniScaledOrtho() || m.isSingular(1e-300))
        return false;
    // The matrix's last row has no place in these twelve values, which is why it has to be affine.
    trsf.SetValues(m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3), m(2, 0), m(2, 1), m(2, 2),
                   m(2, 3));
    return true;
}

// Where a profile sits: its centre and, when it is planar, its normal.
bool profileFrame(const TopoDS_Shape& profile, gp_Pnt& centre, gp_Dir& normal, bool& planar)
{
    // Tries the profile's first face, then a plane face spanned by a closed wire, then the bare
    // wire. On true the centre is set; the normal has meaning just when planar is true.
    planar = false;
    TopExp_Explorer faces(profile, TopAbs_FACE);
    TopoDS_Face face;
    if (faces.More())
        face = TopoDS::Face(faces.Current());
    else {
        TopoDS_Wire wire;
        if (!wireOf(profile, wire))
            return false;
        if (BRep_Tool::IsClosed(wire)) {
            // The true flag accepts planes and no other surface. A closed wire that is not flat
            // leaves the face null and is treated like an open one below.
            BRepBuilderAPI_MakeFace make(wire, true);
            if (make.IsDone())
                face = make.Face();
        }
        if (face.IsNull()) {
            // An open profile sits at its start.
            TopoDS_Vertex first, last;
            TopExp::Vertices(wire, first, last);
            centre = BRep_Tool::Pnt(first);
            // The tolerance of -1 lets the library use the shape's own tolerances, and the last
            // flag limits the search to planes. The profile keeps its start as centre when no
            // plane is found.
            BRepLib_FindSurface find(wire, -1, true);
            if (find.Found()) {
                const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(find.Surface());
                if (!plane.IsNull()) {
                    normal = plane->Axis().Direction();
                    planar = true;
                }
            }
            return true;
        }
    }
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    // The centre of area, so holes in the face shift it.
    centre = props.CentreOfMass();
    const BRepAdaptor_Surface surface(face);
    if (surface.GetType() == GeomAbs_Plane) {
        normal = surface.Plane().Axis().Direction();
        // A reversed face points against its surface's normal; without the turn the profile's
        // normal would disagree with the face.
        if (face.Orientation() == TopAbs_REVERSED)
            normal.Reverse();
        planar = true;
    }
    return true;
}

// Whether the angle lies in [first, last], turns of 2 pi apart alike.
bool angleWithin(double angle, double first, double last)
{
    const double turn = 2.0 * M_PI;
    // A range of a full turn holds every angle, so there is nothing to reduce.
    if (last - first >= turn - 1e-9)
        return true;
    // fmod keeps the sign of its first argument, so a negative rest is lifted by one turn. For -90
    // degrees in the range 180 to 360, the difference -270 becomes 90, which is within the range's
    // length of 180, so the angle counts as inside.
    double a = std::fmod(angle - first, turn);
    if (a < 0.0)
        a += turn;
    return a <= last - first + 1e-9;
}

// The outline lines of a face of a cylinder or cone seen along `eye`, and
// the outline circle of a whole sphere.
void silhouettesOf(const TopoDS_Face& face, const gp_Dir& eye, OdArray<OdModelerEdge>& edges)
{
    // The face's surface where the face lies (its location applied).
    const GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
    double uMin, uMax, vMin, vMax;
    // These bounds limit the lines drawn below: u tells whether an outline line falls on the face
    // at all, and the v range gives its two ends.
    BRepTools::UVBounds(face, uMin, uMax, vMin, vMax);
    // Along the generators u: the points of the face at the first and
    // last v, from the surface itself.
    const auto generator = [&](double u) {
        // The solved angle may lie outside the face's own range by whole turns, which angleWithin
        // allows for; the surface itself is periodic in u and takes the angle as it is.
        if (angleWithin(u, uMin, uMax)) {
            gp_Pnt from, to;
            surface.D0(u, vMin, from);
            surface.D0(u, vMax, to);
            // Leaves out a line that shrinks to a point.
            if (from.Distance(to) > 1e-9)
                edges.push_back(OdModelerEdge::line(toPoint(from), toPoint(to)));
        }
    };
    // The u where the surface's normal is square to the eye: cos(u) a +
    // sin(u) b = c, for the eye's parts a, b along the axes' X and Y.
    const auto turning = [&](const gp_Ax3& axes, double c) {
        const double a = eye.XYZ().Dot(axes.XDirection().XYZ()), b = eye.XYZ().Dot(axes.YDirection().XYZ());
        // The left side of the equation equals rho cos(u - phi), so u is phi plus or minus acos(c
        // / rho). For a cylinder seen along its X axis, a is 1, b and c are 0, and the lines lie
        // at plus and minus 90 degrees.
        const double rho = std::hypot(a, b);
        // A tiny rho means looking straight down the axis, where a cylinder shows no outline
        // lines. A c beyond rho means the view direction falls within the cone's opening, and the
        // equation has no solution.
        if (rho < 1e-9 || std::abs(c) > rho)
            return;
        // The clamp keeps a quotient that rounding pushed just past 1 inside the domain of acos.
        const double phi = std::atan2(b, a), spread = std::acos(std::max(-1.0, std::min(1.0, c / rho)));
        generator(phi + spread);
        // At a spread of 0 both solutions are the same line, which should be added once.
        if (spread > 1e-9)
            generator(phi - spread);
    };
    switch (surface.GetType()) {
    case GeomAbs_Cylinder:
        turning(surface.Cylinder().Position(), 0.0);
        break;
    case GeomAbs_SurfaceOfExtrusion: {
        // A circle pulled square to its plane is a cylinder.
        const Handle(Adaptor3d_Curve) basis = surface.BasisCurve();
        if (basis->GetType() == GeomAbs_Circle) {
            // The extrusion's u is the circle's own parameter, so the circle's axes serve to
            // measure the angle. A slanted pull or another basis curve adds no lines.
            const gp_Ax2 axes = basis->Circle().Position();
            if (axes.Direction().IsParallel(surface.Direction(), 1e-9))
                turning(gp_Ax3(axes), 0.0);
        }
        break;
    }
    case GeomAbs_Cone: {
        const gp_Cone cone = surface.Cone();
        // The cone's normal tilts along the axis by its half angle, which brings the axial part of
        // the eye into the equation. With a half angle of 45 degrees and the eye 60 degrees off
        // the axis, c is 0.5 and rho 0.866, giving two lines; at 30 degrees off, c is 0.866 and
        // rho 0.5, giving none.
        const double c = std::tan(cone.SemiAngle()) * eye.XYZ().Dot(cone.Position().Direction().XYZ());
        turning(cone.Position(), c);
        break;
    }
    case GeomAbs_Sphere:
        // Both ranges must be complete, a full turn around and pole to pole. A part of a sphere
        // adds no circle.
        if (uMax - uMin >= 2.0 * M_PI - 1e-9 && vMax - vMin >= M_PI - 1e-9) {
            const gp_Sphere sphere = surface.Sphere();
            // Given the eye alone, the library picks some X axis square to it. Where the full
            // circle starts does not matter.
            const gp_Ax2 plane(sphere.Location(), eye);
            edges.push_back(OdModelerEdge::arc(toPoint(sphere.Location()), toVector(eye.XYZ()),
                                               toVector(plane.XDirection().XYZ()), sphere.Radius(), 0.0,
                                               2.0 * M_PI));
        }
        break;
    default:
        break;
    }
}

// A body pairs a library shape with the kind the kit knows it by, and the kind decides which
// operations apply. Modelling operations leave the body as it is: they release their outputs,
// refuse unsuitable kinds or input with a code, then work inside guarded and hand out new bodies.
// transformBy and set replace the shape in place.
class Body : public OdModelerGeometry
{
public:
    Body() = default;
    // Here, as in make and set, a null shape forces kEmpty whatever kind was asked for, so a body
    // of another kind holds a shape.
    Body(const TopoDS_Shape& shape, Kind kind) : m_shape(shape), m_kind(shape.IsNull() ? kEmpty : kind) {}

    // Bodies handed to callers are created through the kit's object wrapper, which takes no shape,
    // so both members are filled in afterwards.
    static OdModelerGeometryPtr make(const TopoDS_Shape& shape, Kind kind)
    {
        OdSmartPtr<Body> body = OdRxObjectImpl<Body>::createObject();
        body->m_shape = shape;
        body->m_kind = shape.IsNull() ? kEmpty : kind;
        return OdModelerGeometryPtr(body.get());
    }

    const TopoDS_Shape& shape() const { return m_shape; }
    void set(const TopoDS_Shape& shape, Kind kind)
    {
        m_shape = shape;
        m_kind = shape.IsNull() ? kEmpty : kind;
    }

    Kind kind() const override { return m_kind; }
    OdModelerGeometryPtr copy() const override
    {
        // Shapes are shared, never changed in place: a transform makes a
        // new one.
        return make(m_shape, m_kind);
    }

    OdResult getVolume(double& volume) const override
    {
        // Surfaces and regions enclose nothing, so they are refused instead of answering 0.
        if (m_kind != kSolid)
            return eNotApplicable;
        return guarded([&] {
            volume = volumeOf(m_shape);
            return eOk;
        });
    }
    OdResult getArea(double& area) const override
    {
        // For a solid the answer is the area of its boundary. Wires have no faces to measure.
        if (m_kind == kEmpty || m_kind == kWire)
            return eNotApplicable;
        return guarded([&] {
            area = areaOf(m_shape);
            return eOk;
        });
    }
    OdResult getCentroid(OdGePoint3d& centroid) const override
    {
        if (m_kind == kEmpty || m_kind == kWire)
            return eNotApplicable;
        return guarded([&] {
            GProp_GProps props;
            // A solid's centre is weighted by volume, the others' by area. The two differ in
            // general: a solid cone's centre lies a quarter of the height above its base, that of
            // its slanted side alone a third.
            if (m_kind == kSolid)
                BRepGProp::VolumeProperties(m_shape, props);
            else
                BRepGProp::SurfaceProperties(m_shape, props);
            centroid = toPoint(props.CentreOfMass());
            return eOk;
        });
    }
    OdResult getExtents(OdGeExtents3d& extents) const override
    {
        if (m_kind == kEmpty)
            return eNotApplicable;
        return guarded([&] {
            Bnd_Box box;
            // A shape without geometry has no extents, and reading a void box would make the
            // library throw.
            if (!boxOf(m_shape, box))
                return eNotApplicable;
            double x0, y0, z0, x1, y1, z1;
            box.Get(x0, y0, z0, x1, y1, z1);
            extents.set(OdGePoint3d(x0, y0, z0), OdGePoint3d(x1, y1, z1));
            return eOk;
        });
    }
    bool isValid() const override
    {
        if (m_kind == kEmpty)
            return false;
        try {
            // Checks geometry and topology of the whole shape. The method answers a bool and so
            // cannot go through guarded; an exception during the check counts as not valid.
            return BRepCheck_Analyzer(m_shape).IsValid();
        } catch (const Standard_Failure&) {
            return false;
        }
    }
    OdResult getPlane(OdGePlane& plane) const override
    {
        if (m_kind != kRegion)
            return eNotApplicable;
        return guarded([&] {
            gp_Pnt centre;
            gp_Dir normal;
            bool planar = false;
            // The plane passes through the centre of area of the region's first face, and its
            // normal follows that face's orientation.
            if (!profileFrame(m_shape, centre, normal, planar) || !planar)
                return eNonPlanarEntity;
            plane = OdGePlane(toPoint(centre), toVector(normal.XYZ()));
            return eOk;
        });
    }
    OdResult getEdges(OdArray<OdModelerEdge>& edges) const override
    {
        edges.clear();
        return guarded([&] {
            // The map keeps a shared edge once, where an explorer would meet it again in the next
            // face. A box therefore gives 12 edges, not 24.
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(m_shape, TopAbs_EDGE, map);
            for (int i = 1; i <= map.Extent(); ++i) {
                const TopoDS_Edge& edge = TopoDS::Edge(map(i));
                // Degenerated edges, such as those at the poles of a sphere or the tip of a cone,
                // are a point in space and have no curve to describe.
                if (!BRep_Tool::Degenerated(edge))
                    edges.push_back(edgeFrom(edge));
            }
            return eOk;
        });
    }
    OdResult getSilhouettes(const OdGeVector3d& viewDirection, OdArray<OdModelerEdge>& edges) const override
    {
        edges.clear();
        if (viewDirection.isZeroLength(1e-12))
            return eInvalidInput;
        return guarded([&] {
            const gp_Dir eye(viewDirection.x, viewDirection.y, viewDirection.z);
            // Adds outline lines face by face. Sharp edges are not among them; getEdges supplies
            // those.
            for (TopExp_Explorer it(m_shape, TopAbs_FACE); it.More(); it.Next())
                silhouettesOf(TopoDS::Face(it.Current()), eye, edges);
            return eOk;
        });
    }
    int numFaces() const override { return countOf(m_shape, TopAbs_FACE); }
    int numSolids() const override { return countOf(m_shape, TopAbs_SOLID); }

    OdResult transformBy(const OdGeMatrix3d& matrix) override
    {
        gp_Trsf trsf;
        // The matrix is tested before the kind, so an unsuitable one is refused for an empty body
        // too.
        if (!toTrsf(matrix, trsf))
            return eNotApplicable;
        if (m_kind == kEmpty)
            return eOk;
        return guarded([&] {
            // The last argument asks for copied geometry. Bodies that share the old shape through
            // copy() are not moved along.
            BRepBuilderAPI_Transform transform(m_shape, trsf, true);
            if (!transform.IsDone())
                return eGeneralModelingFailure;
            m_shape = transform.Shape();
            return eOk;
        });
    }

    // Pulls the profile by the vector, whose length is the height: a region becomes a solid, a
    // wire a surface. The taper, in radians, applies to regions; a wire takes the straight way
    // whatever the taper.
    OdResult extrude(const OdGeVector3d& direction, double taperAngle, OdModelerGeometryPtr& result) const override
    {
        result.release();
        if (m_kind != kRegion && m_kind != kWire)
            return eNotApplicable;
        if (direction.isZeroLength(kLengthTol) || !std::isfinite(direction.length()) || !std::isfinite(taperAngle))
            return eInvalidInput;
        return guarded([&] {
            if (m_kind == kWire || std::fabs(taperAngle) < 1e-12) {
                // The true flag copies the profile, so the new body does not share its geometry.
                BRepPrimAPI_MakePrism prism(m_shape, toVec(direction), true);
                if (!prism.IsDone())
                    return eGeneralModelingFailure;
                // solidsOf and facesOf unpack the result; a null answer means that the pull
                // produced nothing of the wanted kind.
                const TopoDS_Shape shape = m_kind == kRegion ? solidsOf(prism.Shape()) : facesOf(prism.Shape());
                if (shape.IsNull())
                    return eGeneralModelingFailure;
                result = make(shape, m_kind == kRegion ? kSolid : kSurface);
                return eOk;
            }
            // A taper: the outline and its copy, moved in by the height
            // times the taper's tangent at the far end, joined by ruled
            // faces.
            if (std::fabs(taperAngle) >= kTwoPi / 4.0 || countOf(m_shape, TopAbs_FACE) != 1)
                return eInvalidInput;
            const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(m_shape, TopAbs_FACE).Current());
            // The taper joins two outlines, one at each end, so a face with holes is turned down
            // here.
            if (countOf(face, TopAbs_WIRE) != 1)
                return eNotImplemented;
            // A height of 10 and a taper of 0.1 radians give an inset of about 1.003. A negative
            // taper gives a negative inset, and the far end grows.
            const double inset = direction.length() * std::tan(taperAngle);
            // The intersection join extends the moved sides until they meet, which keeps corners
            // sharp. Rounded corners would add edges that the near outline does not have.
            BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Intersection);
            // Negative offsets of a face's outline go inward, hence the sign.
            offset.Perform(-inset);
            if (!offset.IsDone())
                return eGeneralModelingFailure;
            TopoDS_Wire far;
            // An inset that splits the outline into separate loops ends here, because wireOf
            // cannot join them into one wire.
            if (!wireOf(offset.Shape(), far))
                return eGeneralModelingFailure;
            gp_Trsf move;
            move.SetTranslation(toVec(direction));
            // The offset was made in the profile's own plane; this carries it to the far end.
            far = TopoDS::Wire(BRepBuilderAPI_Transform(far, move, true).Shape());
            // The flags ask for a solid with end caps and for ruled faces between the two
            // outlines.
            BRepOffsetAPI_ThruSections loft(true, true);
            loft.AddWire(BRepTools::OuterWire(face));
            loft.AddWire(far);
            // Lets the library match the number of edges and the starting points of the two wires,
            // so that the faces do not twist.
            loft.CheckCompatibility(true);
            loft.Build();
            if (!loft.IsDone())
                return eGeneralModelingFailure;
            const TopoDS_Shape shape = solidsOf(loft.Shape());
            if (shape.IsNull())
                return eGeneralModelingFailure;
            result = make(shape, kSolid);
            return eOk;
        });
    }

    OdResult revolve(const OdGePoint3d& axisPoint, const OdGeVector3d& axisDirection, double angle,
                     OdModelerGeometryPtr& result) const override
    {
        result.release();
        if (m_kind != kRegion && m_kind != kWire)
            return eNotApplicable;
        // A zero or non-finite angle shares the error code of a bad axis.
        if (axisDirection.isZeroLength(kLengthTol) || !std::isfinite(angle) || std::fabs(angle) < 1e-12)
            return eInvalidAxis;
        return guarded([&] {
            const gp_Ax1 axis(toPnt(axisPoint), gp_Dir(toVec(axisDirection)));
            // Anything from a full turn upward, in either sense, is one closed turn: an angle of 7
            // radians gives the same as 2 pi. The constructor without an angle closes the shape on
            // itself, leaving no start and end faces.
            const bool full = std::fabs(angle) >= kTwoPi - 1e-12;
            BRepPrimAPI_MakeRevol revol = full ? BRepPrimAPI_MakeRevol(m_shape, axis, true)
                                               : BRepPrimAPI_MakeRevol(m_shape, axis, angle, true);
            if (!revol.IsDone())
                return eGeneralModelingFailure;
            const TopoDS_Shape shape = m_kind == kRegion ? solidsOf(revol.Shape()) : facesOf(revol.Shape());
            if (shape.IsNull())
                return eGeneralModelingFailure;
            if (!BRepCheck_Analyzer(shape).IsValid())
                return eInvalidAxis; // the profile crosses the axis
            result = make(shape, m_kind == kRegion ? kSolid : kSurface);
            return eOk;
        });
    }

    // Moves the profile along the path. With carryPath the path is first brought to the profile,
    // so the profile stays where it is; without it both are used where they lie. The draft angle
    // scales the profile along the way.
    OdResult sweep(const OdModelerGeometry* path, double draftAngle, bool solid, bool carryPath,
                   OdModelerGeometryPtr& result) const override
    {
        result.release();
        // A null path and a path of another implementation both give null here and are answered
        // with eNotApplicable below.
        const auto* pathBody = dynamic_cast<const Body*>(path);
        if ((m_kind != kRegion && m_kind != kWire) || !pathBody || pathBody->kind() != kWire)
            return eNotApplicable;
        if (!std::isfinite(draftAngle) || std::fabs(draftAngle) >= kTwoPi / 4.0)
            return eInvalidInput;
        return guarded([&] {
            TopoDS_Wire profile, spine;
            if (!wireOf(m_shape, profile) || !wireOf(pathBody->shape(), spine))
                return eInvalidInput;
            // An open profile sweeps out a surface, which could not be closed into a solid.
            if (solid && !BRep_Tool::IsClosed(profile))
                return eInvalidInput;
            // Treats the path's edges as one curve with a running parameter, from which the start,
            // the tangent and the length are read.
            BRepAdaptor_CompCurve spineCurve(spine);
            if (carryPath) {
                gp_Pnt centre;
                gp_Dir normal;
                bool planar = false;
                if (!profileFrame(m_shape, centre, normal, planar))
                    return eInvalidInput;
                gp_Pnt start;
                gp_Vec tangent;
                spineCurve.D1(spineCurve.FirstParameter(), start, tangent);
                // Without a tangent there is no direction to turn towards the profile's normal.
                if (tangent.Magnitude() <= kLengthTol)
                    return eDegenerateGeometry;
                gp_Trsf carry;
                if (planar) {
                    // Turned so that it leaves the profile along its
                    // normal (the nearer of its two senses).
                    gp_Dir along(tangent);
                    if (along.Dot(normal) < 0)
                        normal.Reverse();
                    // For parallel directions the cross product is zero and gives no axis; no turn
                    // is needed then.
                    if (!along.IsParallel(normal, 1e-12)) {
                        const gp_Dir axis = along.Crossed(normal);
                        // The axis passes through the path's start, so that point stays put. For a
                        // tangent along X and a normal along Z the axis is -Y, and a quarter turn
                        // about it brings X onto Z.
                        carry.SetRotation(gp_Ax1(start, axis), along.AngleWithRef(normal, axis));
                    }
                }
                gp_Trsf shift;
                shift.SetTranslation(start, centre);
                // The right factor acts first: the path is turned about its start, then the start
                // is moved to the profile's centre. The shift was measured from the unturned
                // start, which holds because the turn leaves it in place.
                spine = TopoDS::Wire(BRepBuilderAPI_Transform(spine, shift * carry, true).Shape());
                // The adaptor still followed the old wire. The draft step below reads its length
                // and parameter range, so it has to follow the carried one.
                spineCurve = BRepAdaptor_CompCurve(spine);
            }
            BRepOffsetAPI_MakePipeShell pipe(spine);
            // False selects the corrected Frenet frame, which avoids the sudden turns a plain
            // Frenet frame makes where the curvature changes sides.
            pipe.SetMode(false);
            if (std::fabs(draftAngle) > 1e-12) {
                // The profile narrows by the tangent of the angle per unit
                // of path, measured on its equivalent radius.
                double size = 0.0;
                // A flat closed profile counts as the circle of equal area: a circle of radius 2
                // has size 2, a square of side 2 has size 1.128.
                if (BRep_Tool::IsClosed(profile)) {
                    BRepBuilderAPI_MakeFace face(profile, true);
                    if (face.IsDone())
                        size = std::sqrt(areaOf(face.Face()) / (kTwoPi / 2.0));
                }
                if (size <= kLengthTol) {
                    // Open or non-flat profiles have no such area; half of the box's diagonal
                    // stands in for the radius.
                    Bnd_Box box;
                    boxOf(profile, box);
                    double x0, y0, z0, x1, y1, z1;
                    box.Get(x0, y0, z0, x1, y1, z1);
                    size = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) / 2.0;
                }
                const double length = GCPnts_AbscissaPoint::Length(spineCurve);
                // With a path of length 10, a tangent of 0.1 and a size of 2, the end scale is 1 -
                // 10 * 0.1 / 2 = 0.5. A negative draft gives a scale above 1.
                const double endScale = 1.0 - length * std::tan(draftAngle) / size;
                // Refuses a draft that would shrink the profile to a point or past it before the
                // path ends; NaN fails the test as well.
                if (!(endScale > 1e-6))
                    return eInvalidInput;
                Handle(Law_Linear) law = new Law_Linear();
                // The law runs over the path's own parameter range, from full size at its start to
                // the end scale at its end.
                law->Set(spineCurve.FirstParameter(), 1.0, spineCurve.LastParameter(), endScale);
                // The two false flags, here and in the plain Add, keep the library from moving the
                // profile into contact with the path or turning it square to it.
                pipe.SetLaw(profile, law, false, false);
            } else
                pipe.Add(profile, false, false);
            pipe.Build();
            if (!pipe.IsDone())
                return eGeneralModelingFailure;
            if (solid) {
                // Caps the ends; it has to follow a successful Build.
                if (!pipe.MakeSolid())
                    return eGeneralModelingFailure;
                const TopoDS_Shape shape = solidsOf(pipe.Shape());
                if (shape.IsNull())
                    return eGeneralModelingFailure;
                result = make(shape, kSolid);
            } else
                result = make(facesOf(pipe.Shape()), kSurface);
            return eOk;
        });
    }

    // Splits the solid at a plane. The half space is taken away for the piece on the normal's side
    // and intersected for the other. A side without a piece keeps its null pointer, so a plane
    // that misses the solid still answers eOk with one body.
    OdResult slice(const OdGePlane& plane, OdModelerGeometryPtr& positive,
                   OdModelerGeometryPtr& negative) const override
    {
        positive.release();
        negative.release();
        if (m_kind != kSolid)
            return eNotApplicable;
        if (plane.normal().isZeroLength())
            return eInvalidInput;
        return guarded([&] {
            const gp_Pln pln(toPnt(plane.pointOnPlane()), gp_Dir(toVec(plane.normal())));
            Bnd_Box box;
            if (!boxOf(m_shape, box))
                return eNotApplicable;
            const TopoDS_Face face = BRepBuilderAPI_MakeFace(pln).Face();
            // MakeHalfSpace fills the side of the face that holds this reference point. Stepping
            // back against the normal makes it the negative side.
            const gp_Pnt below = toPnt(plane.pointOnPlane() - plane.normal());
            const TopoDS_Solid halfSpace = BRepPrimAPI_MakeHalfSpace(face, below).Solid();
            BRepAlgoAPI_Cut cut(m_shape, halfSpace);
            BRepAlgoAPI_Common common(m_shape, halfSpace);
            if (!cut.IsDone() || !common.IsDone())
                return eGeneralModelingFailure;
            // For a cube from 0 to 1 cut at z = 0.5 with the normal upward, up is the half from
            // 0.5 to 1 and down the half below.
            const TopoDS_Shape up = solidsOf(cut.Shape()), down = solidsOf(common.Shape());
            if (!up.IsNull())
                positive = make(up, kSolid);
            if (!down.IsNull())
                negative = make(down, kSolid);
            return eOk;
        });
    }

    // Splits the solid by the faces of a surface or region. Unlike a plane, these need not bound a
    // half space, so the solid is first split and its pieces are then sorted by side.
    OdResult slice(const OdModelerGeometry* surface, OdModelerGeometryPtr& positive,
                   OdModelerGeometryPtr& negative) const override
    {
        positive.release();
        negative.release();
        const auto* tool = dynamic_cast<const Body*>(surface);
        if (m_kind != kSolid || !tool || (tool->kind() != kSurface && tool->kind() != kRegion))
            return eNotApplicable;
        return guarded([&] {
            BRepAlgoAPI_Splitter splitter;
            TopTools_ListOfShape arguments, tools;
            // The arguments are what gets split and returned; the tools do the cutting and add no
            // pieces of their own.
            arguments.Append(m_shape);
            tools.Append(tool->shape());
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetRunParallel(false);
            splitter.Build();
            if (!splitter.IsDone())
                return eGeneralModelingFailure;
            // Each piece goes to the side of the surface its centre lies on,
            // by the normal of the nearest face.
            BRep_Builder builder;
            TopoDS_Compound sides[2];
            int counts[2] = {0, 0};
            builder.MakeCompound(sides[0]);
            builder.MakeCompound(sides[1]);
            // Remembers a side's latest piece, so that a side with one piece can hand it out bare,
            // as solidsOf does.
            TopoDS_Shape lastOf[2];
            for (TopExp_Explorer it(splitter.Shape(), TopAbs_SOLID); it.More(); it.Next()) {
                GProp_GProps props;
                BRepGProp::VolumeProperties(it.Current(), props);
                const gp_Pnt centre = props.CentreOfMass();
                // A negative best means that no face has been measured yet, so the first usable
                // projection is taken whatever its distance.
                double best = -1.0, side = 0.0;
                for (TopExp_Explorer f(tool->shape(), TopAbs_FACE); f.More(); f.Next()) {
                    const TopoDS_Face face = TopoDS::Face(f.Current());
                    GeomAPI_ProjectPointOnSurf project(centre, BRep_Tool::Surface(face));
                    if (!project.IsDone() || project.NbPoints() == 0)
                        continue;
                    // On equal distances the earlier face keeps its place.
                    if (best >= 0.0 && project.LowerDistance() >= best)
                        continue;
                    double u, v;
                    project.LowerDistanceParameters(u, v);
                    gp_Pnt at;
                    gp_Vec normal;
                    // This normal follows the face's orientation, not just that of its surface, so
                    // that side has the right sign for reversed faces.
                    BRepGProp_Face(face).Normal(u, v, at, normal);
                    best = project.LowerDistance();
                    // Positive when the vector from the surface to the piece's centre points along
                    // the normal. A piece at 0, or one for which no projection was found, goes to
                    // the positive side.
                    side = gp_Vec(at, centre).Dot(normal);
                }
                const int index = side >= 0.0 ? 0 : 1;
                builder.Add(sides[index], it.Current());
                lastOf[index] = it.Current();
                ++counts[index];
            }
            if (counts[0])
                positive = make(counts[0] == 1 ? lastOf[0] : TopoDS_Shape(sides[0]), kSolid);
            if (counts[1])
                negative = make(counts[1] == 1 ? lastOf[1] : TopoDS_Shape(sides[1]), kSolid);
            return eOk;
        });
    }

    OdResult section(const OdGePlane& plane, OdModelerGeometryPtr& region) const override
    {
        region.release();
        if (m_kind != kSolid)
            return eNotApplicable;
        if (plane.normal().isZeroLength())
            return eInvalidInput;
        return guarded([&] {
            Bnd_Box box;
            // The box decides how large the cutting face has to be, so a solid without one cannot
            // be cut.
            if (!boxOf(m_shape, box))
                return eNotApplicable;
            const gp_Pln pln(toPnt(plane.pointOnPlane()), gp_Dir(toVec(plane.normal())));
            // The common part of a solid and a face is the part of the face inside the solid,
            // which is the section itself. It may consist of several separate faces, and the
            // region then holds them together.
            BRepAlgoAPI_Common common(m_shape, planeFaceAround(pln, box));
            if (!common.IsDone())
                return eGeneralModelingFailure;
            const TopoDS_Shape faces = facesOf(common.Shape());
            // No face means that the plane misses the solid; region stays null.
            if (faces.IsNull())
                return eNotApplicable;
            region = make(faces, kRegion);
            return eOk;
        });
    }

    OdResult write(std::string& text) const override
    {
        return guarded([&] {
            // C-locale numbers whatever LC_NUMERIC says.
            Standard_CLocaleSentry cLocale;
            // Written in memory first and assigned at the end, so a failure leaves the caller's
            // text alone.
            std::ostringstream out;
            // The sentry above covers the C functions; the stream has a locale of its own, taken
            // from the global one, which could bring in digit grouping or a decimal comma.
            out.imbue(std::locale::classic());
            // The first line is the marker, a space and the kind, followed by the shape's own
            // text. An empty body is that line alone. Creator::read depends on this layout.
            out << odModelerTextMarker() << ' ' << kindName(m_kind) << '\n';
            // The flags leave out triangles and normals, and the fixed format version keeps the
            // text from changing with the library's default.
            if (!m_shape.IsNull())
                BRepTools::Write(m_shape, out, false, false, TopTools_FormatVersion_VERSION_1);
            text = out.str();
            return eOk;
        });
    }

private:
    // Null exactly when the body is empty. The geometry may be shared with other bodies, so it is
    // replaced and not edited in place.
    TopoDS_Shape m_shape;
    Kind m_kind = kEmpty;
};

// Null for a null pointer and for a geometry of another implementation; callers have to test it.
const Body* bodyOf(const OdModelerGeometry* body) { return dynamic_cast<const Body*>(body); }

// Makes bodies from descriptions, from text and from other bodies. It keeps no state, and its
// methods release the output before working, so a failure leaves it null.
class Creator : public OdModelerGeometryCreator
{
public:
    // Starts with an empty body; the number passed along is not used.
    OdResult createModeler(OdRxObjectPtr& modeler, OdInt32) override
    {
        modeler = OdRxObjectPtr(Body::make(TopoDS_Shape(), OdModelerGeometry::kEmpty).get());
        return eOk;
    }

    OdResult read(const std::string& text, OdModelerGeometryPtr& body) override
    {
        body.release();
        return guarded([&] {
            Standard_CLocaleSentry cLocale;
            std::istringstream in(text);
            in.imbue(std::locale::classic());
            std::string first;
            // Takes the header line and leaves the stream at the start of the shape's text, where
            // BRepTools::Read goes on.
            std::getline(in, first);
            const std::string marker = odModelerTextMarker();
            // Compares the start of the line; a line shorter than the marker fails as well.
            if (first.compare(0, marker.size(), marker) != 0)
                return eInvalidInput;
            // The extra 1 steps over the space that write puts between marker and kind.
            const std::string kindText = first.size() > marker.size() ? first.substr(marker.size() + 1) : "";
            OdModelerGeometry::Kind kind = OdModelerGeometry::kEmpty;
            // kEmpty is left out of the list, so after the loop it stands for both the word for an
            // empty body and an unknown word. The else branch below tells the two apart.
            for (OdModelerGeometry::Kind k : {OdModelerGeometry::kWire, OdModelerGeometry::kRegion,
                                              OdModelerGeometry::kSurface, OdModelerGeometry::kSolid})
                if (kindText == kindName(k))
                    kind = k;
            TopoDS_Shape shape;
            if (kind != OdModelerGeometry::kEmpty) {
                BRep_Builder builder;
                BRepTools::Read(shape, in, builder);
                // Text that breaks off or is no shape can leave the shape null without an
                // exception, so this is tested by hand.
                if (shape.IsNull() || in.bad())
                    return eInvalidInput;
            } else if (kindText != kindName(OdModelerGeometry::kEmpty))
                return eInvalidInput;
            body = Body::make(shape, kind);
            return eOk;
        });
    }

    OdResult makeWire(const OdModelerWire& edges, OdModelerGeometryPtr& body) override
    {
        body.release();
        return guarded([&] {
            TopoDS_Wire wire;
            // The leading colons reach the free function; without them the method of the same name
            // would be found.
            if (!::makeWire(edges, wire))
                return eInvalidInput;
            body = Body::make(wire, OdModelerGeometry::kWire);
            return eOk;
        });
    }

    // The first loop is the outer boundary, the later ones are holes. Loops must be closed and lie
    // in one plane; the codes tell an unusable loop, a missing plane, a hole off the plane and a
    // vanishing area apart.
    OdResult makeRegion(const OdArray<OdModelerWire>& loops, OdModelerGeometryPtr& body) override
    {
        body.release();
        if (loops.isEmpty())
            return eInvalidInput;
        return guarded([&] {
            std::vector<TopoDS_Wire> wires;
            for (const OdModelerWire& loop : loops) {
                TopoDS_Wire wire;
                if (!::makeWire(loop, wire) || !BRep_Tool::IsClosed(wire))
                    return eInvalidInput;
                wires.push_back(wire);
            }
            // The true flag accepts a plane and nothing else, so a first loop that is not flat
            // fails here.
            BRepBuilderAPI_MakeFace make(wires.front(), true);
            if (!make.IsDone())
                return eDegenerateGeometry;
            for (size_t i = 1; i < wires.size(); ++i) {
                make.Add(wires[i]);
                if (!make.IsDone())
                    return eNonCoplanarGeometry;
            }
            TopoDS_Face face = make.Face();
            if (wires.size() > 1) {
                // Hole wires may arrive running either way round. They are turned to bound holes
                // before the checks below, which would otherwise judge a wrong face. A single loop
                // has nothing to be set against.
                ShapeFix_Face fix(face);
                fix.FixOrientation();
                face = fix.Face();
            }
            if (!BRepCheck_Analyzer(face).IsValid())
                return eInvalidInput; // a loop crosses itself or another
            Bnd_Box box;
            boxOf(face, box);
            // The box's diagonal, to judge the area against the size of the region: at a diagonal
            // of 1000 the area must exceed 1e-6, and at 1 or less 1e-12.
            const double size = std::sqrt(box.SquareExtent());
            // Catches loops that enclose next to nothing, such as a path out and back along the
            // same line, as well as an area that is NaN.
            if (!(areaOf(face) > 1e-12 * std::max(1.0, size * size)))
                return eDegenerateGeometry;
            body = Body::make(face, OdModelerGeometry::kRegion);
            return eOk;
        });
    }

    // Joins the sections in the order given, directly or along a path. A null path is allowed and
    // means a direct loft; ruled has a say in that case alone.
    OdResult loft(const OdArray<OdModelerGeometryPtr>& sections, const OdModelerGeometry* path, bool solid, bool ruled,
                  OdModelerGeometryPtr& body) override
    {
        body.release();
        if (sections.size() < 2)
            return eInvalidInput;
        const Body* pathBody = path ? bodyOf(path) : nullptr;
        if (path && (!pathBody || pathBody->kind() != OdModelerGeometry::kWire))
            return eNotApplicable;
        return guarded([&] {
            std::vector<TopoDS_Wire> wires;
            for (const OdModelerGeometryPtr& section : sections) {
                const Body* b = bodyOf(section.get());
                TopoDS_Wire wire;
                if (!b || !wireOf(b->shape(), wire))
                    return eInvalidInput;
                // A solid needs its first and last section as caps; the test covers the ones in
                // between as well, since the faces must close around.
                if (solid && !BRep_Tool::IsClosed(wire))
                    return eInvalidInput;
                wires.push_back(wire);
            }
            TopoDS_Shape shape;
            if (pathBody) {
                TopoDS_Wire spine;
                if (!wireOf(pathBody->shape(), spine))
                    return eInvalidInput;
                // The sections are added where they lie, neither moved to the path nor turned
                // square to it, as in sweep.
                BRepOffsetAPI_MakePipeShell pipe(spine);
                pipe.SetMode(false);
                for (const TopoDS_Wire& wire : wires)
                    pipe.Add(wire, false, false);
                pipe.Build();
                // The order matters: MakeSolid is reached when the build has succeeded and a solid
                // is wanted.
                if (!pipe.IsDone() || (solid && !pipe.MakeSolid()))
                    return eGeneralModelingFailure;
                shape = pipe.Shape();
            } else {
                BRepOffsetAPI_ThruSections make(solid, ruled);
                // Sections may differ in their number of edges; the library divides and aligns
                // them to match.
                make.CheckCompatibility(true);
                for (const TopoDS_Wire& wire : wires)
                    make.AddWire(wire);
                make.Build();
                if (!make.IsDone())
                    return eGeneralModelingFailure;
                shape = make.Shape();
            }
            // Reduces the result to what the body's kind promises, so a solid loft that yielded no
            // solid fails below.
            shape = solid ? solidsOf(shape) : facesOf(shape);
            if (shape.IsNull())
                return eGeneralModelingFailure;
            body = Body::make(shape, solid ? OdModelerGeometry::kSolid : OdModelerGeometry::kSurface);
            return eOk;
        });
    }
};

// The key under which the module's factory is registered; registering and unregistering must use
// the same one.
const char* const kModuleName = "ModelerGeometry";
// The key under which the creator sits in the service dictionary, where other code looks it up.
const char* const kServiceName = "OdModelerGeometryCreator";

// Ties the creator's presence in the service dictionary to the module's life: put in by initApp,
// taken out by uninitApp.
class ModelerModule : public OdRxModule
{
public:
    void initApp() override
    {
        odrxServiceDictionary()->putAt(OdString(kServiceName), OdRxObjectPtr(krCreateModelerGeometryCreator().get()));
    }
    void uninitApp() override
    {
        // Only this module's creator goes.
        const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString(kServiceName));
        // The cast tells whether the entry is of this implementation's class. A creator of another
        // class put under the same name since then stays.
        if (service && dynamic_cast<Creator*>(service.get()))
            odrxServiceDictionary()->remove(OdString(kServiceName));
    }
};

} // namespace

// Stands outside the unnamed namespace so that other code can get a creator without loading the
// module. Each call makes a new one.
OdModelerGeometryCreatorPtr krCreateModelerGeometryCreator()
{
    return OdModelerGeometryCreatorPtr(OdRxObjectImpl<Creator>::createObject().get());
}

void krRegisterModelerModule()
{
    // The test makes repeated calls harmless. Registering does not create the module; the factory
    // does that when it is called.
    if (!odrxHasModuleFactory(OdString(kModuleName)))
        odrxRegisterModuleFactory(OdString(kModuleName),
                                  [] { return OdRxModulePtr(OdRxObjectImpl<ModelerModule>::createObject().get()); });
}

// Removes the factory and nothing else: the creator leaves the service dictionary through
// uninitApp.
void krUnregisterModelerModule() { odrxUnregisterModuleFactory(OdString(kModuleName)); }
