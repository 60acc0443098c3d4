/*
 * Reads hatches and dimensions from DXF groups into typed members, writes them back, and holds the
 * plain setters and getters of hatches and multi-polygons. A hatch is parsed strictly: helpers
 * demand the groups of a loop or edge in a fixed order and throw when one is out of place.
 * readHatch turns that into false, and dxfInFields then rewinds and keeps the groups raw. The
 * writers emit the same order the helpers expect, so reader and writer have to change together. A
 * dimension is read leniently, with a presence bit set for each optional group, so that
 * dxfOutFields writes only what was read.
 */
#include "OdDbHatch.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"

ODKIT_DEFINE_MEMBERS(OdDbHatch, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbDimension, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbMPolygon, OdDbEntity, nullptr)

// A dimension answers the class of its kind (the low four bits of its type);
// a type outside 0 to 6 answers the dimension class itself.
OdRxClass* OdDbDimension::isA() const
{
    // Built once, on the first call. The position is the type number, so the order has to stay
    // rotated, aligned, angular, diameter, radius, three-point angular, ordinate.
    static OdRxClass* const kinds[] = {
        odrxKitClass("OdDbRotatedDimension", OdDbDimension::desc()),
        odrxKitClass("OdDbAlignedDimension", OdDbDimension::desc()),
        odrxKitClass("OdDb2LineAngularDimension", OdDbDimension::desc()),
        odrxKitClass("OdDbDiametricDimension", OdDbDimension::desc()),
        odrxKitClass("OdDbRadialDimension", OdDbDimension::desc()),
        odrxKitClass("OdDb3PointAngularDimension", OdDbDimension::desc()),
        odrxKitClass("OdDbOrdinateDimension", OdDbDimension::desc()),
    };
    // The higher bits of the type are flags and must not take part in the choice: type 33 gives 33
    // & 15 = 1, the aligned dimension.
    const int kind = m_type & 0x0F;
    return kind <= 6 ? kinds[kind] : desc();
}

namespace {
// Degrees in one radian, about 57.2958. Dividing degrees by it gives radians.
constexpr double kHatchDegrees = 180.0 / 3.14159265358979323846;
// The default normal. Both readers start from it, and the dimension writer leaves group 210 out
// when the normal equals it.
const OdGeVector3d kHatchZAxis(0.0, 0.0, 1.0);

// Thrown inside the hatch reader when its groups do not follow the hatch's
// layout; the reader then keeps them as they are.
struct HatchLayoutBroken
{
};

// The next group of the hatch, which must have that code.
void hatchExpect(OdDbDxfInFiler* filer, int code)
{
    // Running out of groups counts as broken layout just like a wrong code. The group is consumed
    // even when its code is wrong, which does no harm because dxfInFields rewinds to its mark.
    if (!filer->nextItem() || filer->code() != code)
        throw HatchLayoutBroken();
}

// Reads a count that then drives a loop. Zero is accepted and gives an empty list; the upper bound
// keeps a nonsense count from starting a huge loop.
OdInt32 hatchCount(OdDbDxfInFiler* filer, int code)
{
    hatchExpect(filer, code);
    const OdInt32 n = filer->rdInt32();
    // Every counted item takes at least one group.
    if (n < 0 || n > filer->groupCount())
        throw HatchLayoutBroken();
    return n;
}

OdGePoint2d hatchPoint(OdDbDxfInFiler* filer, int code)
{
    hatchExpect(filer, code);
    return filer->rdPoint2d();
}

double hatchReal(OdDbDxfInFiler* filer, int code)
{
    hatchExpect(filer, code);
    return filer->rdDouble();
}

// Reads one edge, from its type (72) to its last group. Required groups go through the expecting
// helpers; optional ones are peeked at first, so that a group belonging to the next edge or to the
// loop stays unread.
OdDbHatch::Edge hatchReadEdge(OdDbDxfInFiler* filer)
{
    OdDbHatch::Edge e;
    hatchExpect(filer, 72);
    const OdInt16 type = filer->rdInt16();
    switch (type) {
    case OdDbHatch::Edge::kLine:
        e.type = OdDbHatch::Edge::kLine;
        e.start = hatchPoint(filer, 10);
        e.end = hatchPoint(filer, 11);
        break;
    case OdDbHatch::Edge::kCircularArc:
    case OdDbHatch::Edge::kEllipticalArc:
        // The cast cannot give an unknown type, since the case labels admit only 2 and 3 here.
        e.type = OdDbHatch::Edge::Type(type);
        e.start = hatchPoint(filer, 10);
        // Only an ellipse has group 11, its major axis end relative to the center. For a circular
        // arc a group 11 here would break the layout.
        if (type == OdDbHatch::Edge::kEllipticalArc)
            e.end = hatchPoint(filer, 11);
        e.radius = hatchReal(filer, 40);
        e.startAngle = hatchReal(filer, 50);
        e.endAngle = hatchReal(filer, 51);
        // Writers that leave the direction out mean counter-clockwise.
        e.counterClockwise = true;
        if (filer->peekCode() == 73) {
            filer->nextItem();
            e.counterClockwise = filer->rdInt16() != 0;
        }
        break;
    case OdDbHatch::Edge::kSpline: {
        e.type = OdDbHatch::Edge::kSpline;
        hatchExpect(filer, 94);
        e.degree = filer->rdInt32();
        // Codes 73 and 74 mean rational and periodic inside a spline, while 73 is the direction of
        // an arc and the closed flag of a polyline loop. The meaning comes from the position
        // alone.
        hatchExpect(filer, 73);
        e.rational = filer->rdInt16() != 0;
        hatchExpect(filer, 74);
        e.periodic = filer->rdInt16() != 0;
        // Both counts come before either list, so they have to be read before the first knot.
        const OdInt32 knots = hatchCount(filer, 95);
        const OdInt32 controls = hatchCount(filer, 96);
        for (OdInt32 i = 0; i < knots; ++i)
            e.knots.append(hatchReal(filer, 40));
        for (OdInt32 i = 0; i < controls; ++i) {
            e.controlPoints.append(hatchPoint(filer, 10));
            // A rational spline may come without weights. They are then left out of the list, and
            // hatchWriteEdge fills in 1.0 for each one missing at the end.
            if (e.rational && filer->peekCode() == 42) {
                filer->nextItem();
                e.weights.append(filer->rdDouble());
            }
        }
        // The loop's count of source objects has the code 97 too. In files older than kDHL_1024 a
        // 97 at this place is therefore left for hatchReadLoop and not taken as a count of fit
        // points.
        if (filer->dwgVersion() >= OdDb::kDHL_1024 && filer->peekCode() == 97) {
            const OdInt32 fits = hatchCount(filer, 97);
            for (OdInt32 i = 0; i < fits; ++i)
                e.fitPoints.append(hatchPoint(filer, 11));
            // The tangents come as a pair: once a 12 is there, a 13 must follow or the layout is
            // broken.
            if (filer->peekCode() == 12) {
                e.startTangent = hatchPoint(filer, 12);
                e.endTangent = hatchPoint(filer, 13);
                e.hasTangents = true;
            }
        }
        break;
    }
    default: throw HatchLayoutBroken();
    }
    return e;
}

// Reads one boundary loop: type, then polyline or edges, then source objects. The polyline bit (2)
// of the type decides which form follows, so the type has to be read first.
OdDbHatch::Loop hatchReadLoop(OdDbDxfInFiler* filer)
{
    OdDbHatch::Loop loop;
    hatchExpect(filer, 92);
    loop.type = filer->rdInt32();
    if (loop.isPolyline() && filer->peekCode() != 72) {
        // A writer that leaves a polyline loop's data out: a loop of no
        // vertices (it encloses nothing).
    } else if (loop.isPolyline()) {
        hatchExpect(filer, 72);
        loop.hasBulges = filer->rdInt16() != 0;
        hatchExpect(filer, 73);
        loop.closed = filer->rdInt16() != 0;
        const OdInt32 n = hatchCount(filer, 93);
        for (OdInt32 i = 0; i < n; ++i) {
            loop.vertices.append(hatchPoint(filer, 10));
            // A vertex without a group 42 gets bulge 0, a straight segment. One bulge is stored
            // per vertex even when the loop has none, so the two arrays stay the same length.
            double bulge = 0.0;
            if (loop.hasBulges && filer->peekCode() == 42) {
                filer->nextItem();
                bulge = filer->rdDouble();
            }
            loop.bulges.append(bulge);
        }
    } else {
        // The count is of edges, not of groups; each edge starts with its own 72 and takes as many
        // groups as its type needs.
        const OdInt32 n = hatchCount(filer, 93);
        for (OdInt32 i = 0; i < n; ++i)
            loop.edges.append(hatchReadEdge(filer));
    }
    // Some writers end a loop without the count of its source objects.
    const OdInt32 sources = filer->peekCode() == 97 ? hatchCount(filer, 97) : 0;
    for (OdInt32 i = 0; i < sources; ++i) {
        // Once a count is given, that many 330 groups must follow directly; fewer of them breaks
        // the layout.
        hatchExpect(filer, 330);
        loop.sourceIds.append(filer->rdObjectId());
    }
    return loop;
}

// Writes an edge in exactly the order hatchReadEdge expects. A group moved or left out here would
// make the hatch unreadable as typed data, and it would be kept raw on the next read.
void hatchWriteEdge(OdDbDxfOutFiler* filer, const OdDbHatch::Edge& e)
{
    filer->wrInt16(72, e.type);
    switch (e.type) {
    case OdDbHatch::Edge::kLine:
        filer->wrPoint2d(10, e.start);
        filer->wrPoint2d(11, e.end);
        return;
    case OdDbHatch::Edge::kCircularArc:
    case OdDbHatch::Edge::kEllipticalArc:
        filer->wrPoint2d(10, e.start);
        if (e.type == OdDbHatch::Edge::kEllipticalArc)
            filer->wrPoint2d(11, e.end);
        filer->wrDouble(40, e.radius);
        filer->wrDouble(50, e.startAngle);
        filer->wrDouble(51, e.endAngle);
        // Written for both directions, although the reader accepts an arc without it.
        filer->wrInt16(73, e.counterClockwise ? 1 : 0);
        return;
    case OdDbHatch::Edge::kSpline:
        filer->wrInt32(94, e.degree);
        filer->wrInt16(73, e.rational ? 1 : 0);
        filer->wrInt16(74, e.periodic ? 1 : 0);
        filer->wrInt32(95, OdInt32(e.knots.size()));
        filer->wrInt32(96, OdInt32(e.controlPoints.size()));
        for (double k : e.knots)
            filer->wrDouble(40, k);
        // The weight follows its own control point, as the reader looks for it. A rational spline
        // with fewer weights than points gets 1.0 for the rest: with 4 points and 2 weights, the
        // last two points are written with 1.0.
        for (size_t i = 0; i < e.controlPoints.size(); ++i) {
            filer->wrPoint2d(10, e.controlPoints[i]);
            if (e.rational)
                filer->wrDouble(42, i < e.weights.size() ? e.weights[i] : 1.0);
        }
        // Uses the same version limit as the reader. Written to an older file, this 97 would be
        // taken for the loop's count of source objects. From that version on the count is written
        // even when it is 0.
        if (filer->dwgVersion() >= OdDb::kDHL_1024) {
            filer->wrInt32(97, OdInt32(e.fitPoints.size()));
            for (const OdGePoint2d& p : e.fitPoints)
                filer->wrPoint2d(11, p);
            if (e.hasTangents) {
                filer->wrPoint2d(12, e.startTangent);
                filer->wrPoint2d(13, e.endTangent);
            }
        }
        return;
    }
}
} // namespace

// --- hatches ----------------------------------------------------------------------

const char* const* OdDbHatch::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbHatch", nullptr};
    return markers;
}

// Takes the name and the solid flag as given, without a check, and makes the type 1 (kPreDefined).
void OdDbHatch::setPattern(const OdString& name, bool solid)
{
    graphicsChanged();
    m_pattern = name;
    m_solid = solid;
    m_patternType = 1;
}

void OdDbHatch::setPattern(OdInt16 patternType, const OdString& name)
{
    // Checked before anything changes, so a throw leaves the hatch as it was.
    if (name.isEmpty() || patternType < kUserDefined || patternType > kCustomDefined)
        throw OdError(eInvalidInput);
    graphicsChanged();
    m_pattern = name;
    m_patternType = patternType;
    // The case of the letters does not matter, but the type does: "solid" with type 1 is a solid
    // fill, while a custom pattern (type 2) of that name is not.
    m_solid = patternType == kPreDefined && name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
    // A solid fill has no pattern lines, so those of the previous pattern are dropped. For other
    // patterns the lines stay until they are set anew.
    if (m_solid)
        m_patternLines.clear();
}

void OdDbHatch::setRawPattern(const OdArray<PatternLine>& lines)
{
    graphicsChanged();
    m_patternLines = lines;
}

void OdDbHatch::setGradient(const OdCmEntityColor& first, const OdCmEntityColor& second)
{
    graphicsChanged();
    m_gradient = true;
    m_gradientColors[0] = first;
    m_gradientColors[1] = second;
}

OdInt32 OdDbHatch::loopTypeAt(int index) const
{
    if (index < 0 || index >= numLoops())
        throw OdError(eInvalidIndex);
    const Loop& loop = m_loops[unsigned(index)];
    // The closed flag decides bit 32, whatever the stored type says: an open polyline loop of type
    // 2 answers 34, and a closed loop of type 34 answers 2.
    return loop.closed ? (loop.type & ~OdInt32(kNotClosed)) : (loop.type | kNotClosed);
}

// Copies member by member into a new object. Of the properties common to entities, the layer and
// the colour are passed on. A new member of the class has to be added here too, or copies will
// have its default.
OdDbHatchPtr OdDbHatch::clone() const
{
    assertReadEnabled();
    OdDbHatchPtr copy = OdRxObjectImpl<OdDbHatch>::createObject();
    copy->setLayer(layer());
    copy->setColor(color());
    copy->m_elevation = m_elevation;
    copy->m_normal = m_normal;
    copy->m_pattern = m_pattern;
    copy->m_solid = m_solid;
    copy->m_associative = m_associative;
    copy->m_loops = m_loops;
    copy->m_style = m_style;
    copy->m_patternType = m_patternType;
    copy->m_patternAngle = m_patternAngle;
    copy->m_patternScale = m_patternScale;
    copy->m_patternDouble = m_patternDouble;
    copy->m_patternLines = m_patternLines;
    copy->m_hasPixelSize = m_hasPixelSize;
    copy->m_pixelSize = m_pixelSize;
    copy->m_seeds = m_seeds;
    copy->m_gradient = m_gradient;
    copy->m_gradientColors[0] = m_gradientColors[0];
    copy->m_gradientColors[1] = m_gradientColors[1];
    copy->m_definition = m_definition;
    copy->m_origin = m_origin;
    copy->m_patternSpace = m_patternSpace;
    return copy;
}

// Replaces both output arrays. The bulges come back empty when the loop was appended without them,
// so a caller has to check before indexing them by vertex.
void OdDbMPolygon::getMPolygonLoopAt(int index, OdArray<OdGePoint2d>& vertices, OdArray<double>& bulges) const
{
    if (index < 0 || index >= numMPolygonLoops())
        throw OdError(eInvalidIndex);
    vertices = m_loops[unsigned(index)].vertices;
    bulges = m_loops[unsigned(index)].bulges;
}

void OdDbMPolygon::appendMPolygonLoop(const OdArray<OdGePoint2d>& vertices, const OdArray<double>& bulges)
{
    // An empty bulge array passes for any number of vertices. Otherwise the lengths must match: 4
    // vertices take 0 or 4 bulges, and 3 throws before the polygon changes.
    if (!bulges.isEmpty() && bulges.length() != vertices.length())
        throw OdError(eInvalidInput);
    graphicsChanged();
    m_loops.append(PolygonLoop{vertices, bulges});
}

void OdDbMPolygon::setHatch(const OdDbHatchPtr& hatch)
{
    graphicsChanged();
    // The polygon shares the hatch through the smart pointer and makes no clone, so later changes
    // to that hatch show in the polygon as well.
    m_hatch = hatch;
}

void OdDbMPolygon::setPatternOffset(const OdGeVector2d& offset)
{
    graphicsChanged();
    m_offset = offset;
}

// The member holds degrees, as group 52 stores them: 45 gives 45 / 57.2958, about 0.7854.
double OdDbHatch::patternAngle() const { return m_patternAngle / kHatchDegrees; }

void OdDbHatch::appendLoop(const Loop& loop)
{
    graphicsChanged();
    m_loops.append(loop);
}

// Sets the values that stand for groups a file leaves out. dxfInFields relies on it twice: before
// parsing, because loops, lines and seeds are appended, and after a failed parse, to drop what was
// already read.
void OdDbHatch::reset()
{
    m_elevation = OdGePoint3d();
    m_normal = kHatchZAxis;
    m_pattern = OdString("SOLID");
    m_solid = true;
    m_associative = false;
    m_loops.clear();
    m_style = 0;
    m_patternType = 1;
    m_patternAngle = 0.0;
    m_patternScale = 1.0;
    m_patternDouble = false;
    m_patternLines.clear();
    m_hasPixelSize = false;
    m_pixelSize = 0.0;
    m_seeds.clear();
    m_keptWhole = false;
    m_definition.clear();
    m_origin = OdGePoint2d();
    m_patternSpace = 1.0;
}

// Fills the members from the groups and answers false when the layout is broken. The members are
// then partly filled, so the caller has to reset them. Top-level groups may come in any order, but
// the items of a counted list must follow their count directly.
bool OdDbHatch::readHatch(OdDbDxfInFiler* filer)
{
    try {
        while (filer->nextItem()) {
            switch (filer->code()) {
            // Only the elevation arrives here. Loop points and seed points have code 10 too, but
            // they are consumed inside the lists of groups 91 and 98.
            case 10: m_elevation = filer->rdPoint3d(); break;
            case 210: m_normal = filer->rdVector3d(); break;
            case 2: m_pattern = filer->rdString(); break;
            case 70: m_solid = filer->rdInt16() != 0; break;
            case 71: m_associative = filer->rdInt16() != 0; break;
            case 91: {
                // The group is already the current one, so its value is read directly; hatchCount
                // would move on to the next group. The same limits apply as there.
                const OdInt32 n = filer->rdInt32();
                if (n < 0 || n > filer->groupCount())
                    throw HatchLayoutBroken();
                for (OdInt32 i = 0; i < n; ++i)
                    m_loops.append(hatchReadLoop(filer));
                break;
            }
            case 75: m_style = filer->rdInt16(); break;
            case 76: m_patternType = filer->rdInt16(); break;
            case 52: m_patternAngle = filer->rdDouble(); break;
            case 41: m_patternScale = filer->rdDouble(); break;
            case 77: m_patternDouble = filer->rdInt16() != 0; break;
            case 78: {
                // The pattern's lines follow, each from its angle (53) on,
                // as other readers take them: a value a writer left out
                // is 0, and the dashes are the 49 groups that follow
                // whatever count 79 gives (or none at all).
                if (filer->rdInt16() < 0)
                    throw HatchLayoutBroken();
                // Peeking leaves the first foreign group for the outer loop. The groups 53, 43,
                // 44, 45, 46, 79, 49, 49, 53 make two lines, the first with two dashes and the
                // second with none yet.
                for (int code = filer->peekCode(); code == 53 || code == 43 || code == 44 || code == 45 ||
                                                   code == 46 || code == 79 || code == 49;
                     code = filer->peekCode()) {
                    filer->nextItem();
                    if (code == 53) {
                        m_patternLines.append(PatternLine());
                        m_patternLines.back().angle = filer->rdDouble();
                        continue;
                    }
                    if (m_patternLines.isEmpty())
                        throw HatchLayoutBroken(); // values of no line
                    // Fetched anew for each group, because appending a line may move the array's
                    // storage and leave an older reference dangling.
                    PatternLine& line = m_patternLines.back();
                    switch (code) {
                    case 43: line.base.x = filer->rdDouble(); break;
                    case 44: line.base.y = filer->rdDouble(); break;
                    case 45: line.offset.x = filer->rdDouble(); break;
                    case 46: line.offset.y = filer->rdDouble(); break;
                    case 49: line.dashes.append(filer->rdDouble()); break;
                    default: break; // the dash count
                    }
                }
                break;
            }
            case 47:
                m_pixelSize = filer->rdDouble();
                // The flag records that the group was there, so that a pixel size of 0 is written
                // back as well.
                m_hasPixelSize = true;
                break;
            case 98: {
                // Consuming the seed points here keeps their code 10 from overwriting the
                // elevation.
                const OdInt32 n = filer->rdInt32();
                if (n < 0 || n > filer->groupCount())
                    throw HatchLayoutBroken();
                for (OdInt32 i = 0; i < n; ++i)
                    m_seeds.append(hatchPoint(filer, 10));
                break;
            }
            default: filer->keep(); break;
            }
        }
        return true;
    } catch (const HatchLayoutBroken&) {
        return false;
    }
}

void OdDbHatch::dxfInFields(OdDbDxfInFiler* filer)
{
    reset();
    // Taken before the first group is read, so that the second pass sees the whole hatch again.
    const OdDbDxfInFiler::Mark start = filer->mark();
    if (readHatch(filer))
        return;
    // Groups that do not follow the hatch's layout are kept as they are.
    filer->rewind(start);
    reset();
    m_keptWhole = true;
    while (filer->nextItem())
        filer->keep();
}

void OdDbHatch::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbHatch");
    // After such a read the members hold only their defaults, and writing them would describe a
    // solid hatch without loops.
    if (m_keptWhole)
        return;
    filer->wrPoint3d(10, m_elevation);
    filer->wrVector3d(210, m_normal);
    filer->wrString(2, m_pattern);
    filer->wrInt16(70, m_solid ? 1 : 0);
    filer->wrInt16(71, m_associative ? 1 : 0);
    // Each count is taken from the list written after it, so the two agree when the hatch is read
    // back.
    filer->wrInt32(91, OdInt32(m_loops.size()));
    for (const Loop& loop : m_loops) {
        filer->wrInt32(92, loop.type);
        // Tests the same type bit as the reader. The other form's arrays are not written, so edges
        // held by a loop with the polyline bit would not reach the file.
        if (loop.isPolyline()) {
            filer->wrInt16(72, loop.hasBulges ? 1 : 0);
            filer->wrInt16(73, loop.closed ? 1 : 0);
            filer->wrInt32(93, OdInt32(loop.vertices.size()));
            for (size_t i = 0; i < loop.vertices.size(); ++i) {
                filer->wrPoint2d(10, loop.vertices[i]);
                if (loop.hasBulges)
                    filer->wrDouble(42, i < loop.bulges.size() ? loop.bulges[i] : 0.0);
            }
        } else {
            filer->wrInt32(93, OdInt32(loop.edges.size()));
            for (const Edge& e : loop.edges)
                hatchWriteEdge(filer, e);
        }
        // Written even when it is 0, though the reader accepts a loop without it.
        filer->wrInt32(97, OdInt32(loop.sourceIds.size()));
        for (const OdDbObjectId& id : loop.sourceIds)
            filer->wrObjectId(330, id);
    }
    filer->wrInt16(75, m_style);
    filer->wrInt16(76, m_patternType);
    // A solid fill has none of these groups; on reading, the angle, scale and double flag then
    // stay at the defaults 0, 1 and false.
    if (!m_solid) {
        filer->wrDouble(52, m_patternAngle);
        filer->wrDouble(41, m_patternScale);
        filer->wrInt16(77, m_patternDouble ? 1 : 0);
        filer->wrInt16(78, OdInt16(m_patternLines.size()));
        for (const PatternLine& line : m_patternLines) {
            filer->wrDouble(53, line.angle);
            filer->wrDouble(43, line.base.x);
            filer->wrDouble(44, line.base.y);
            filer->wrDouble(45, line.offset.x);
            filer->wrDouble(46, line.offset.y);
            // The reader does not rely on this count; it takes the dashes by their code 49.
            filer->wrInt16(79, OdInt16(line.dashes.size()));
            for (double d : line.dashes)
                filer->wrDouble(49, d);
        }
    }
    if (m_hasPixelSize)
        filer->wrDouble(47, m_pixelSize);
    // Must stay directly before the points, since a code 10 outside this list is read as the
    // elevation.
    filer->wrInt32(98, OdInt32(m_seeds.size()));
    for (const OdGePoint2d& p : m_seeds)
        filer->wrPoint2d(10, p);
}

// --- dimensions -------------------------------------------------------------------

namespace {
// One bit of m_present for each optional group, telling a value that was read from a default. The
// bits of the points 13 to 16 must stay consecutive, because the code computes them by shifting:
// group 15 is 128 << 2 = 512.
enum DimensionPresent : OdUInt16
{
    kDimClone = 1,
    kDimAttachment = 2,
    kDimSpacingStyle = 4,
    kDimSpacingFactor = 8,
    kDimMeasurement = 16,
    kDimTextRotation = 32,
    kDimHorizontal = 64,
    kDimP13 = 128,
    kDimP14 = 256,
    kDimP15 = 512,
    kDimP16 = 1024,
    kDimLeader = 2048,
    kDimAngle = 4096,
    kDimOblique = 8192,
};

// The subclass markers recognised as a dimension's kind. The order does not follow the type
// numbers. dxfClassMarkers names each entry by its index, so a name added here has to be added
// there too.
const char* const kDimensionKinds[] = {
    "AcDbAlignedDimension",     "AcDbRotatedDimension",       "AcDbRadialDimension",
    "AcDbDiametricDimension",   "AcDb3PointAngularDimension", "AcDb2LineAngularDimension",
    "AcDbOrdinateDimension",    "AcDbArcDimension",           "AcDbRadialDimensionLarge",
};
} // namespace

const char* const* OdDbDimension::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbDimension",
                                          kDimensionKinds[0],
                                          kDimensionKinds[1],
                                          kDimensionKinds[2],
                                          kDimensionKinds[3],
                                          kDimensionKinds[4],
                                          kDimensionKinds[5],
                                          kDimensionKinds[6],
                                          kDimensionKinds[7],
                                          kDimensionKinds[8],
                                          nullptr};
    return markers;
}

void OdDbDimension::setDimensionText(const OdString& text)
{
    assertWriteEnabled();
    m_text = text;
}

bool OdDbDimension::hasPoint(int code) const
{
    // The range is tested first, because a code below 13 would shift by a negative amount and one
    // above 16 would test the bit of another group. Code 14 tests 128 << 1 = 256.
    return code >= 13 && code <= 16 && (m_present & (kDimP13 << (code - 13))) != 0;
}

OdGePoint3d OdDbDimension::point(int code) const
{
    // A point that was not read answers a default point, so hasPoint has to be asked to tell it
    // from a real one there.
    return hasPoint(code) ? m_points[code - 13] : OdGePoint3d();
}

// Puts the members back to their defaults, then sorts each group by the subclass it stands in. The
// common part and the kind's part use separate codes here, so a file without markers can be read
// with both tests applied to each group.
void OdDbDimension::dxfInFields(OdDbDxfInFiler* filer)
{
    m_block.clear();
    m_style.clear();
    m_text.clear();
    m_defPoint = m_textPosition = m_clonePoint = OdGePoint3d();
    m_normal = kHatchZAxis;
    m_measurement = m_textRotation = m_horizontal = 0.0;
    m_spacingFactor = 1.0;
    m_type = 0;
    m_attachment = 5;
    m_spacingStyle = 1;
    m_present = 0;
    m_kindMarkers.clear();
    for (OdGePoint3d& p : m_points)
        p = OdGePoint3d();
    m_leaderLength = m_angle = m_oblique = 0.0;
    int subclasses = 0;
    while (filer->nextItem()) {
        // The markers are looked up only when the filer has entered another subclass, not for each
        // group. The list keeps the order of reading and takes each name once.
        if (filer->subclassCount() != subclasses) {
            subclasses = filer->subclassCount();
            for (const char* kind : kDimensionKinds)
                if (filer->inSubclass(kind) && !m_kindMarkers.contains(OdString(QLatin1String(kind))))
                    m_kindMarkers.append(OdString(QLatin1String(kind)));
        }
        const int code = filer->code();
        // With markers, a group belongs either to the common part or to the kind. Without markers
        // both flags are true: the common codes are tried first, and what they do not take goes on
        // to the kind's codes.
        const bool common = filer->inSubclass("AcDbDimension") || filer->readWithoutMarkers();
        const bool kind = !filer->inSubclass("AcDbDimension");
        if (common) {
            bool taken = true;
            switch (code) {
            case 2: m_block = filer->rdString(); break;
            case 3: m_style = filer->rdString(); break;
            case 10: m_defPoint = filer->rdPoint3d(); break;
            case 11: m_textPosition = filer->rdPoint3d(); break;
            case 12:
                m_clonePoint = filer->rdPoint3d();
                m_present |= kDimClone;
                break;
            // The type has no presence bit: it is always written, as 0 when the file gave none.
            case 70: m_type = filer->rdInt16(); break;
            case 71:
                m_attachment = filer->rdInt16();
                m_present |= kDimAttachment;
                break;
            case 72:
                m_spacingStyle = filer->rdInt16();
                m_present |= kDimSpacingStyle;
                break;
            case 41:
                m_spacingFactor = filer->rdDouble();
                m_present |= kDimSpacingFactor;
                break;
            case 42:
                m_measurement = filer->rdDouble();
                m_present |= kDimMeasurement;
                break;
            case 1: m_text = filer->rdString(); break;
            case 53:
                m_textRotation = filer->rdDouble();
                m_present |= kDimTextRotation;
                break;
            case 51:
                m_horizontal = filer->rdDouble();
                m_present |= kDimHorizontal;
                break;
            case 210: m_normal = filer->rdVector3d(); break;
            default: taken = false; break;
            }
            if (taken)
                continue;
        }
        if (kind) {
            // Only the first group of each code is taken. A repeated one falls through to keep()
            // and does not overwrite the point already read. The values 40, 50 and 52 below follow
            // the same rule.
            if (code >= 13 && code <= 16 && !(m_present & (kDimP13 << (code - 13)))) {
                m_points[code - 13] = filer->rdPoint3d();
                m_present |= OdUInt16(kDimP13 << (code - 13));
                continue;
            }
            if (code == 40 && !(m_present & kDimLeader)) {
                m_leaderLength = filer->rdDouble();
                m_present |= kDimLeader;
                continue;
            }
            if (code == 50 && !(m_present & kDimAngle)) {
                m_angle = filer->rdDouble();
                m_present |= kDimAngle;
                continue;
            }
            if (code == 52 && !(m_present & kDimOblique)) {
                m_oblique = filer->rdDouble();
                m_present |= kDimOblique;
                continue;
            }
        }
        // Reached by groups that neither part took: unknown codes and repeated ones of the kind.
        filer->keep();
    }
    // A last marker with nothing after it.
    for (const char* kind : kDimensionKinds)
        if (filer->inSubclass(kind) && !m_kindMarkers.contains(OdString(QLatin1String(kind))))
            m_kindMarkers.append(OdString(QLatin1String(kind)));
    // Read without markers (a file of release 12): the kind's markers follow
    // its type, so that its points are written under them again.
    if (filer->readWithoutMarkers() && m_kindMarkers.isEmpty()) {
        // Indexed by type. Type 0 gets two markers, the aligned one before the rotated one; the
        // other types get one.
        static const char* const byType[][2] = {
            {"AcDbAlignedDimension", "AcDbRotatedDimension"}, {"AcDbAlignedDimension", nullptr},
            {"AcDb2LineAngularDimension", nullptr},           {"AcDbDiametricDimension", nullptr},
            {"AcDbRadialDimension", nullptr},                 {"AcDb3PointAngularDimension", nullptr},
            {"AcDbOrdinateDimension", nullptr},
        };
        // The flag bits are masked off: 160 gives row 0 and 37 gives row 5. Values from 7 to 15
        // have no row and leave the list empty, and dxfOutFields then writes the kind's values
        // without a marker.
        const int type = m_type & 0x0F;
        if (type < 7)
            for (const char* marker : byType[type])
                if (marker)
                    m_kindMarkers.append(OdString(QLatin1String(marker)));
    }
}

// Writes the common part, then the kind's part. The block name, type and the first two points are
// always written; the other groups only when they were read, are not empty or, for the normal,
// differ from the default.
void OdDbDimension::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbDimension");
    filer->wrString(2, m_block);
    if (!m_style.isEmpty())
        filer->wrString(3, m_style);
    filer->wrPoint3d(10, m_defPoint);
    filer->wrPoint3d(11, m_textPosition);
    if (m_present & kDimClone)
        filer->wrPoint3d(12, m_clonePoint);
    filer->wrInt16(70, m_type);
    if (m_present & kDimAttachment)
        filer->wrInt16(71, m_attachment);
    if (m_present & kDimSpacingStyle)
        filer->wrInt16(72, m_spacingStyle);
    if (m_present & kDimSpacingFactor)
        filer->wrDouble(41, m_spacingFactor);
    if (m_present & kDimMeasurement)
        filer->wrDouble(42, m_measurement);
    if (!m_text.isEmpty())
        filer->wrString(1, m_text);
    if (m_present & kDimTextRotation)
        filer->wrDouble(53, m_textRotation);
    if (m_present & kDimHorizontal)
        filer->wrDouble(51, m_horizontal);
    if (m_normal != kHatchZAxis)
        filer->wrVector3d(210, m_normal);
    // The second condition gives one pass even without markers, so that the kind's points and
    // values are not lost.
    for (unsigned i = 0; i < m_kindMarkers.length() || (i == 0 && m_kindMarkers.isEmpty()); ++i) {
        if (!m_kindMarkers.isEmpty())
            filer->wrSubclassMarker(m_kindMarkers[i].toLatin1().constData());
        // The kind's values are written once, under the first marker; later markers follow with
        // nothing under them. A rotated dimension thus gives AcDbAlignedDimension, its points and
        // values, then a bare AcDbRotatedDimension.
        if (i != 0)
            continue;
        for (int code = 13; code <= 16; ++code)
            if (hasPoint(code))
                filer->wrPoint3d(code, m_points[code - 13]);
        if (m_present & kDimLeader)
            filer->wrDouble(40, m_leaderLength);
        if (m_present & kDimAngle)
            filer->wrDouble(50, m_angle);
        if (m_present & kDimOblique)
            filer->wrDouble(52, m_oblique);
    }
}
