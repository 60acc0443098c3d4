#include "OdDbDrawables.h"
#include <algorithm>

ODKIT_DEFINE_MEMBERS(OdDbBlockTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbOle2Frame, OdDbEntity, nullptr)

// --- entities and blocks --------------------------------------------------------

OdDbDrawableEntity::~OdDbDrawableEntity() = default;

OdUInt32 OdDbDrawableEntity::subSetAttributes(OdGiDrawableTraits* traits) const
{
    if (auto* sub = dynamic_cast<OdGiSubEntityTraits*>(traits))
        sub->setTrueColor(m_color);
    return kDrawableIsAnEntity;
}

const OdString& OdDbBlockTableRecord::modelSpaceName()
{
    static const OdString name(QStringLiteral("*Model_Space"));
    return name;
}

const OdString& OdDbBlockTableRecord::paperSpaceName()
{
    static const OdString name(QStringLiteral("*Paper_Space"));
    return name;
}

OdDbBlockTableRecordPtr OdDbBlockTableRecord::createObject(OdDbDatabase* database, const OdString& name)
{
    OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->m_name = name;
    if (database)
        database->addOdDbObject(block.get());
    return block;
}

bool OdDbBlockTableRecord::isModelSpace() const
{
    return database() && m_name.compare(modelSpaceName(), Qt::CaseInsensitive) == 0;
}

bool OdDbBlockTableRecord::isPaperSpace() const
{
    return database() && m_name.compare(paperSpaceName(), Qt::CaseInsensitive) == 0;
}

OdDbObjectId OdDbBlockTableRecord::appendEntity(OdDbEntity* entity)
{
    if (!entity)
        throw OdError(eNullPtr, OdString("A block takes an entity"));
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("Block %1 is in no database").arg(m_name));
    if (entity->objectId() != OdDbObjectId())
        throw OdError(eAlreadyInDb, OdString("The entity lies in a database already"));
    assertWriteEnabled();
    const OdDbObjectId id = db->addOdDbObject(entity, objectId());
    m_entities.append(id);
    return id;
}

OdArray<OdDbObjectId> OdDbBlockTableRecord::entityIds(bool includeErased) const
{
    assertReadEnabled();
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : m_entities)
        if (includeErased || !id.isErased())
            ids.append(id);
    return ids;
}

void OdDbBlockTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrString(m_name);
    filer->wrInt32(OdInt32(m_entities.size()));
    for (const OdDbObjectId& id : m_entities)
        filer->wrHardOwnershipId(id);
}

OdResult OdDbBlockTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbSymbolTableRecord::dwgInFields(filer);
    if (result != eOk)
        return result;
    OdString name = filer->rdString();
    const OdInt32 count = filer->rdInt32();
    if (count < 0)
        return eInvalidInput;
    OdArray<OdDbObjectId> entities;
    for (OdInt32 i = 0; i < count; ++i)
        entities.append(filer->rdHardOwnershipId());
    m_name = name;
    m_entities = entities;
    return eOk;
}

// --- splines ----------------------------------------------------------------------

namespace {
OdGePoint3d lerp(const OdGePoint3d& a, const OdGePoint3d& b, double t)
{
    return OdGePoint3d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// De Boor's algorithm at t in the span [knots[k], knots[k + 1]).
OdGePoint3d deBoor(const OdArray<OdGePoint3d>& points, const OdArray<double>& knots, int p, int k, double t)
{
    std::vector<OdGePoint3d> d;
    for (int j = 0; j <= p; ++j)
        d.push_back(points[size_t(j + k - p)]);
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = knots[size_t(j + k - p)];
            const double right = knots[size_t(j + 1 + k - r)];
            const double alpha = right > left ? (t - left) / (right - left) : 0.0;
            d[size_t(j)] = lerp(d[size_t(j - 1)], d[size_t(j)], alpha);
        }
    }
    return d[size_t(p)];
}
} // namespace

OdDbSplineImplPtr OdDbSplineImpl::createByControlPoints(const OdArray<OdGePoint3d>& controlPoints, int degree,
                                                        bool closed)
{
    if (controlPoints.size() < 2 || degree < 1)
        throw OdError(eInvalidInput, OdString("A spline needs two control points and a degree of 1 or more"));
    OdDbSplineImplPtr spline = OdRxObjectImpl<OdDbSplineImpl>::createObject();
    spline->m_type = kControlPoints;
    spline->m_points = controlPoints;
    spline->m_degree = std::min(degree, 3);
    spline->m_closed = closed;
    return spline;
}

void OdDbSplineImpl::setCvFrame(bool show)
{
    assertWriteEnabled();
    m_cvFrame = show;
}

void OdDbSplineImpl::setNormal(const OdGeVector3d& normal)
{
    assertWriteEnabled();
    m_normal = normal;
}

OdDbSplineImplPtr OdDbSplineImpl::createByFitPoints(const OdArray<OdGePoint3d>& fitPoints)
{
    OdDbSplineImplPtr spline = createByControlPoints(fitPoints, 1, false);
    spline->m_type = kFitPoints;
    return spline;
}

int OdDbSplineImpl::degree() const
{
    return std::min(m_degree, int(m_points.size()) - 1);
}

OdArray<double> OdDbSplineImpl::knotVector() const
{
    const int n = int(m_points.size());
    const int p = degree();
    OdArray<double> knots;
    if (m_closed) {
        // Periodic: uniform knots over the points and p wrapped ones.
        for (int i = 0; i <= n + 2 * p; ++i)
            knots.append(double(i));
        return knots;
    }
    for (int i = 0; i <= p; ++i)
        knots.append(0.0);
    for (int i = 1; i < n - p; ++i)
        knots.append(double(i));
    for (int i = 0; i <= p; ++i)
        knots.append(double(n - p));
    return knots;
}

void OdDbSplineImpl::getNurbsData(int& degreeOut, bool& rational, bool& closed, bool& periodic,
                                  OdArray<OdGePoint3d>& controlPoints, OdArray<double>& knots,
                                  OdArray<double>& weights) const
{
    degreeOut = degree();
    rational = false;
    closed = m_closed;
    periodic = m_closed;
    controlPoints = m_points;
    knots = knotVector();
    weights.clear();
}

OdArray<OdGePoint3d> OdDbSplineImpl::samplePoints(int perSpan) const
{
    const int p = degree();
    OdArray<OdGePoint3d> points = m_points;
    if (m_closed)
        for (int i = 0; i < p; ++i)
            points.append(m_points[size_t(i)]);
    const OdArray<double> knots = knotVector();
    const int n = int(points.size());
    OdArray<OdGePoint3d> out;
    perSpan = std::max(perSpan, 1);
    for (int k = p; k < n; ++k) {
        const double a = knots[size_t(k)];
        const double b = knots[size_t(k + 1)];
        if (b <= a)
            continue;
        for (int s = 0; s < perSpan; ++s)
            out.append(deBoor(points, knots, p, k, a + (b - a) * s / perSpan));
    }
    // A clamped curve ends at its last control point, a periodic one where
    // it began.
    out.append(m_closed ? out.front() : points.back());
    return out;
}

bool OdDbSplineImpl::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const OdArray<OdGePoint3d> points = samplePoints();
    worldDraw->geometry().polyline(OdInt32(points.size()), points.data());
    return true;
}

bool OdDbSplineImpl::getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const
{
    // A B-spline lies inside the hull of its control points.
    if (m_points.isEmpty())
        return false;
    min = max = m_points.front();
    for (const OdGePoint3d& p : m_points) {
        min = OdGePoint3d(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = OdGePoint3d(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    return true;
}

void OdDbSplineImpl::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSpline::dwgOutFields(filer);
    filer->wrInt16(OdInt16(m_type));
    filer->wrInt16(OdInt16(m_degree));
    filer->wrBool(m_closed);
    filer->wrBool(m_cvFrame);
    filer->wrVector3d(m_normal);
    filer->wrInt32(OdInt32(color().serializeOut()));
    filer->wrInt32(OdInt32(m_points.size()));
    for (const OdGePoint3d& p : m_points)
        filer->wrPoint3d(p);
}

OdResult OdDbSplineImpl::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbSpline::dwgInFields(filer);
    if (result != eOk)
        return result;
    const OdInt16 type = filer->rdInt16();
    const OdInt16 degree = filer->rdInt16();
    const bool closed = filer->rdBool();
    const bool cvFrame = filer->rdBool();
    const OdGeVector3d normal = filer->rdVector3d();
    OdCmEntityColor color;
    color.serializeIn(OdUInt32(filer->rdInt32()));
    const OdInt32 count = filer->rdInt32();
    if ((type != kFitPoints && type != kControlPoints) || degree < 1 || count < 2)
        return eInvalidInput;
    OdArray<OdGePoint3d> points;
    for (OdInt32 i = 0; i < count; ++i)
        points.append(filer->rdPoint3d());
    m_type = SplineType(type);
    m_degree = degree;
    m_closed = closed;
    m_cvFrame = cvFrame;
    m_normal = normal;
    setColor(color);
    m_points = points;
    return eOk;
}
