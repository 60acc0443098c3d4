#include "OdDbDrawables.h"
#include <algorithm>

ODKIT_DEFINE_MEMBERS(OdDbBlockTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbOle2Frame, OdDbEntity, nullptr)

// --- entities and blocks --------------------------------------------------------

OdDbDrawableEntity::~OdDbDrawableEntity() = default;

OdDbDatabase* OdDbDrawableEntity::database() const
{
    return m_owner ? m_owner->database() : nullptr;
}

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

OdDbBlockTableRecord::~OdDbBlockTableRecord()
{
    for (OdDbDrawableEntity* entity : m_drawables)
        entity->m_owner = nullptr;
}

OdDbBlockTableRecordPtr OdDbBlockTableRecord::createObject(OdDbDatabase* database, const OdString& name)
{
    OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->m_database = database;
    block->m_name = name;
    return block;
}

bool OdDbBlockTableRecord::isModelSpace() const
{
    return m_database && m_name.compare(modelSpaceName(), Qt::CaseInsensitive) == 0;
}

bool OdDbBlockTableRecord::isPaperSpace() const
{
    return m_database && m_name.compare(paperSpaceName(), Qt::CaseInsensitive) == 0;
}

void OdDbBlockTableRecord::appendEntity(OdRxObject* object, OdDbDrawableEntity* entity)
{
    if (!object || !entity)
        throw OdError(eNullPtr, OdString("A block takes an entity"));
    if (entity->m_owner)
        throw OdError(eInvalidInput, OdString("The entity lies in a block already"));
    entity->m_owner = this;
    m_entities.append(OdRxObjectPtr(object));
    m_drawables.append(entity);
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
