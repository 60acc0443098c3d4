// How entities draw: their attributes and the world draw of each kind.
#include "OdDbDrawSupport.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586476925;

bool finite(const OdGePoint3d& p) { return odgeIsFinite(p); }

// The unit normal, or the Z axis for a zero or broken one.
OdGeVector3d usableNormal(const OdGeVector3d& normal)
{
    const OdGeVector3d n = normal.normal();
    return odgeIsFinite(n) && !n.isZeroLength(0.0) ? n : OdGeVector3d::kZAxis;
}
} // namespace

OdDbStub* OdDbEntity::id() const
{
    return objectId();
}

OdUInt32 OdDbEntity::subSetAttributes(OdGiDrawableTraits* traits) const
{
    if (auto* t = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
        t->setTrueColor(color());
        t->setLayer(layerId());
        t->setLineType(linetypeId());
        t->setLineTypeScale(linetypeScale());
        t->setLineWeight(lineWeight());
        t->setTransparency(transparency());
    }
    return isVisible() ? kDrawableIsAnEntity : (kDrawableIsAnEntity | kDrawableIsInvisible);
}

bool OdDbLine::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!finite(m_start) || !finite(m_end))
        return true;
    const OdGePoint3d points[2] = {m_start, m_end};
    worldDraw->geometry().polyline(2, points);
    return true;
}

bool OdDbCircle::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!finite(m_center) || !std::isfinite(m_radius))
        return true;
    worldDraw->geometry().circle(m_center, std::fabs(m_radius), usableNormal(m_normal));
    return true;
}

bool OdDbArc::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const double start = startAngle(), end = endAngle();
    if (!finite(m_center) || !std::isfinite(m_radius) || !std::isfinite(start) || !std::isfinite(end))
        return true;
    const OdGeVector3d normal = usableNormal(m_normal);
    // From the start angle counter-clockwise to the end angle; equal
    // angles make the whole circle.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 0.0)
        sweep += kTwoPi;
    const OdGeVector3d startVector = OdGeMatrix3d::rotation(start, normal) * odgeArbitraryXAxis(normal);
    worldDraw->geometry().circularArc(m_center, std::fabs(m_radius), normal, startVector, sweep);
    return true;
}

bool OdDbPolyline::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (drawWithWidths(worldDraw))
        return true;
    const unsigned n = numVerts();
    if (n == 0)
        return true;
    if (!std::isfinite(m_elevation))
        return true;
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    // The vertices are points of the polyline's plane at its elevation.
    OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(usableNormal(m_normal));
    toWorld.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, m_elevation)));
    geometry.pushModelTransform(toWorld);
    const auto at = [this](unsigned i) {
        const OdGePoint2d& p = m_vertices[i].point;
        return OdGePoint3d(p.x, p.y, 0.0);
    };
    const unsigned segments = isClosed() ? n : n - 1;
    std::vector<OdGePoint3d> run;
    const auto flush = [&run, &geometry]() {
        if (run.size() >= 2)
            geometry.polyline(OdInt32(run.size()), run.data());
        run.clear();
    };
    if (n == 1) {
        const OdGePoint3d p = at(0);
        if (finite(p)) {
            const OdGePoint3d points[2] = {p, p};
            geometry.polyline(2, points);
        }
    }
    for (unsigned i = 0; i < segments && !worldDraw->regenAbort(); ++i) {
        const OdGePoint3d a = at(i), b = at((i + 1) % n);
        const double bulge = m_vertices[i].bulge;
        if (!finite(a) || !finite(b) || !std::isfinite(bulge)) {
            flush();
            continue;
        }
        const double chord = a.distanceTo(b);
        if (bulge == 0.0 || !(chord > 0.0)) {
            if (run.empty())
                run.push_back(a);
            run.push_back(b);
            continue;
        }
        flush();
        // The included angle is 4 atan(bulge), counter-clockwise for a
        // positive bulge; the centre lies off the chord's middle.
        const double theta = 4.0 * std::atan(bulge);
        const double radius = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
        const OdGePoint3d middle((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
        const OdGeVector3d left(-(b.y - a.y) / chord, (b.x - a.x) / chord, 0.0);
        // Signed distance from the middle to the centre along `left`.
        const double offset = radius * std::cos(theta / 2.0) * (bulge > 0.0 ? 1.0 : -1.0);
        const OdGePoint3d center = middle + left * offset;
        geometry.circularArc(center, radius, OdGeVector3d::kZAxis, a - center, theta);
    }
    flush();
    geometry.popModelTransform();
    return true;
}

// ---------------------------------------------------------------------------
// Blocks and block references


bool OdDbBlockTableRecord::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const bool layout = isLayout();
    for (const OdDbObjectId& id : entityIds()) {
        if (worldDraw->regenAbort())
            break;
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        const auto* entity = OdDbEntity::cast(object.get());
        if (!entity)
            continue;
        if (!layout)
            if (const auto* definition = OdDbAttributeDefinition::cast(object.get()))
                if (!definition->isConstant())
                    continue;
        worldDraw->geometry().draw(entity);
    }
    return true;
}

OdGeMatrix3d OdDbBlockReference::blockTransform() const
{
    OdGePoint3d origin;
    const OdDbObjectId blockId = blockTableRecord();
    OdDbObjectPtr object;
    if (!blockId.isNull() && blockId.openObject(object) == eOk)
        if (const auto* block = OdDbBlockTableRecord::cast(object.get()))
            origin = block->origin();
    const OdGeVector3d normal = usableNormal(m_normal);
    // The position is a world point; the block's axes lie in the plane of
    // the normal.
    OdGeMatrix3d m = OdGeMatrix3d::translation(m_position.asVector());
    m.postMultBy(OdGeMatrix3d::planeToWorld(normal));
    m.postMultBy(OdGeMatrix3d::rotation(rotation(), OdGeVector3d::kZAxis));
    m.postMultBy(OdGeMatrix3d::scaling(OdGeScale3d(m_scale.x, m_scale.y, m_scale.z)));
    m.postMultBy(OdGeMatrix3d::translation(-origin.asVector()));
    return m;
}

namespace {
// The transform a reference draws its block with. A zero Z scale, as
// writers of flat drawings store it, lays a flat block into the
// reference's plane: it is drawn with the X and Y scales and Z kept, the
// block's plane moved onto the base point's, so that the transform stays
// invertible. False for one that draws nothing: a zero X or Y scale, a
// zero Z scale of a block that is not flat, values that are not finite.
bool referenceDrawTransform(const OdDbBlockReference& reference, const OdDbBlockTableRecord* block,
                            OdGeMatrix3d& transform)
{
    transform = reference.blockTransform();
    if (!transform.isFinite())
        return false;
    const OdGeVector3d scale = reference.scaleFactors();
    if (scale.x == 0.0 || scale.y == 0.0) {
        OdDbDraw::logOnce("a block reference with a zero X or Y scale draws nothing");
        return false;
    }
    if (scale.z != 0.0)
        return !transform.isSingular(0.0);
    double level = 0.0;
    if (!block || !block->flatLevel(level)) {
        OdDbDraw::logOnce("a block reference with a zero Z scale of a block that is not flat draws nothing");
        return false;
    }
    const OdGePoint3d origin = block->origin();
    transform = OdGeMatrix3d::translation(reference.position().asVector());
    transform.postMultBy(OdGeMatrix3d::planeToWorld(usableNormal(reference.normal())));
    transform.postMultBy(OdGeMatrix3d::rotation(reference.rotation(), OdGeVector3d::kZAxis));
    transform.postMultBy(OdGeMatrix3d::scaling(OdGeScale3d(scale.x, scale.y, 1.0)));
    transform.postMultBy(OdGeMatrix3d::translation(-OdGeVector3d(origin.x, origin.y, level)));
    return transform.isFinite() && !transform.isSingular(0.0);
}
} // namespace

bool OdDbBlockReference::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    const OdDbObjectId blockId = blockTableRecord();
    OdDbObjectPtr object;
    const OdDbBlockTableRecord* block = nullptr;
    if (!blockId.isNull() && blockId.openObject(object) == eOk)
        block = OdDbBlockTableRecord::cast(object.get());
    OdGeMatrix3d transform;
    if (block && referenceDrawTransform(*this, block, transform)) {
        // The copies of a multiple insert, column by column along the
        // block's rotated axes (its scale aside). An insert written with
        // column and row counts is one too, as the format's readers take it.
        const int columns = std::max<int>(1, m_columns);
        const int rows = std::max<int>(1, m_rows);
        const long long copies = std::min<long long>((long long)columns * rows, kMaxInsertCopies);
        const OdGeVector3d normal = usableNormal(m_normal);
        const OdGeMatrix3d rotate =
            OdGeMatrix3d::planeToWorld(normal) * OdGeMatrix3d::rotation(rotation(), OdGeVector3d::kZAxis);
        for (long long i = 0; i < copies && !worldDraw->regenAbort(); ++i) {
            const int column = int(i % columns), row = int(i / columns);
            OdGeMatrix3d copy = transform;
            if (column || row)
                copy.preMultBy(OdGeMatrix3d::translation(
                    rotate * OdGeVector3d(column * m_columnSpacing, row * m_rowSpacing, 0.0)));
            geometry.pushModelTransform(copy);
            geometry.draw(block);
            geometry.popModelTransform();
        }
    }
    // Attributes are placed in the world already.
    for (const OdDbObjectId& id : m_attributes) {
        if (worldDraw->regenAbort())
            break;
        OdDbObjectPtr attribute;
        if (id.isErased() || id.openObject(attribute) != eOk)
            continue;
        if (const auto* entity = OdDbAttribute::cast(attribute.get()))
            if (!entity->isInvisible())
                geometry.draw(entity);
    }
    return true;
}

bool OdDbViewport::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (m_number == 1 || !finite(m_center) || !std::isfinite(m_width) || !std::isfinite(m_height))
        return true;
    const double w = m_width / 2.0, h = m_height / 2.0;
    const OdGePoint3d frame[5] = {
        m_center + OdGeVector3d(-w, -h, 0.0), m_center + OdGeVector3d(w, -h, 0.0), m_center + OdGeVector3d(w, h, 0.0),
        m_center + OdGeVector3d(-w, h, 0.0), m_center + OdGeVector3d(-w, -h, 0.0),
    };
    worldDraw->geometry().polyline(5, frame);
    return true;
}
