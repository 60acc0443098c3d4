/*
 * Stores blocks, which own entities by id, and splines with their NURBS or fit data, and moves
 * both through the DXF and DWG filers. Their dxfInFields methods loop on the filer's nextItem,
 * hand the groups they do not read to keep(), and dxfOutFields writes the typed groups back. The
 * sign of a spline's m_flags steers much of its code: negative means made here, so knots, flags
 * and counts are worked out when needed; zero or more means the stored data go out as they stand.
 * The DWG methods carry fewer members, and each pair must read in the order it writes.
 */
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include <algorithm>

ODKIT_DEFINE_MEMBERS(OdDbBlockTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbOle2Frame, OdDbEntity, nullptr)

// --- entities and blocks --------------------------------------------------------

OdDbDrawableEntity::~OdDbDrawableEntity() = default;

// Traits that are not sub-entity traits get no colour; the answer is the same either way. color()
// is virtual, so a derived class's own colour is the one set.
OdUInt32 OdDbDrawableEntity::subSetAttributes(OdGiDrawableTraits* traits) const
{
    if (auto* sub = dynamic_cast<OdGiSubEntityTraits*>(traits))
        sub->setTrueColor(color());
    return kDrawableIsAnEntity;
}

const OdString& OdDbBlockTableRecord::modelSpaceName()
{
    // Built once, on the first call, so the reference handed out stays good afterwards.
    static const OdString name(QStringLiteral("*Model_Space"));
    return name;
}

const OdString& OdDbBlockTableRecord::paperSpaceName()
{
    static const OdString name(QStringLiteral("*Paper_Space"));
    return name;
}

// The name is set before the database gets the block, so addOdDbObject meets it already named.
// Without a database the block stands alone, and isModelSpace and isPaperSpace answer false for it
// whatever its name.
OdDbBlockTableRecordPtr OdDbBlockTableRecord::createObject(OdDbDatabase* database, const OdString& name)
{
    OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->m_name = name;
    block->m_hasLayout = false;
    if (database)
        database->addOdDbObject(block.get());
    return block;
}

bool OdDbBlockTableRecord::isModelSpace() const
{
    return database() && m_name.compare(modelSpaceName(), Qt::CaseInsensitive) == 0;
}

// Matches the whole name: "*Paper_Space0" is not it, although isLayout accepts that one.
bool OdDbBlockTableRecord::isPaperSpace() const
{
    return database() && m_name.compare(paperSpaceName(), Qt::CaseInsensitive) == 0;
}

// Needs no database, unlike the two tests above. Paper space is compared as a prefix, so
// "*Paper_Space" and "*paper_space12" both count, while model space must match in full.
bool OdDbBlockTableRecord::isLayout() const
{
    return m_name.compare(modelSpaceName(), Qt::CaseInsensitive) == 0
           || m_name.startsWith(paperSpaceName(), Qt::CaseInsensitive);
}

void OdDbBlockTableRecord::setLayoutId(const OdDbObjectId& id)
{
    assertWriteEnabled();
    m_layout = id;
    m_hasLayout = true;
}

// The point is held by the begin entity, not by the block. A begin id that does not open, or that
// names another kind of object, gives a default point instead of an error.
OdGePoint3d OdDbBlockTableRecord::origin() const
{
    OdDbObjectPtr object;
    if (m_begin.openObject(object) == eOk)
        if (const auto* begin = OdDbBlockBegin::cast(object.get()))
            return begin->origin();
    return OdGePoint3d();
}

void OdDbBlockTableRecord::setBlockEnds(const OdDbObjectId& begin, const OdDbObjectId& end)
{
    m_begin = begin;
    m_end = end;
}

// The filer's nextItem walks this list up to the null to tell the class's own "100" markers from
// unknown ones. The null must stay last, and a marker that dxfOutFields writes must be listed
// here.
const char* const* OdDbBlockTableRecord::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbSymbolTableRecord", "AcDbBlockTableRecord", nullptr};
    return markers;
}

// The members read here go back to defaults first, so a group that the record lacks leaves no
// older value behind. The entities and the begin and end ids are not touched; they arrive through
// appendLoadedEntity and setBlockEnds.
void OdDbBlockTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    // Needed at the end, where nameChanged gets the old name after the new one is in place.
    const OdString before = m_name;
    m_name.clear();
    m_flags = 0;
    m_layout = OdDbObjectId();
    m_units = 0;
    m_explodable = 1;
    m_scalable = 0;
    m_hasLayout = false;
    // Starts at 0, not 7, so that dxfOutFields writes back just the groups found. A record with 70
    // and 281 but no 280 ends at 1 | 4 = 5.
    m_present = 0;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 2: m_name = filer->rdString(); break;
        // rdObjectId raises an error for a group that holds a name, hence the isName test before
        // it. In that case the name is dropped and m_layout stays null.
        case 340:
            // A layout given by name: the layout's own block reference
            // links the two again.
            if (filer->isName())
                filer->rdString();
            else
                m_layout = filer->rdObjectId();
            m_hasLayout = true;
            break;
        case 70:
            m_units = filer->rdInt16();
            m_present |= 1;
            break;
        case 280:
            m_explodable = filer->rdInt16();
            m_present |= 2;
            break;
        case 281:
            m_scalable = filer->rdInt16();
            m_present |= 4;
            break;
        // The filer stores the group with its place among the fields, so data this class does not
        // know survive reading and writing.
        default: filer->keep(); break;
        }
    }
    nameChanged(before);
}

void OdDbBlockTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbSymbolTableRecord");
    filer->wrSubclassMarker("AcDbBlockTableRecord");
    filer->wrString(2, m_name);
    filer->wrObjectId(340, m_layout);
    // Earlier versions get none of these three groups. From here on m_present decides, so a record
    // read without units does not gain a group 70.
    if (filer->dwgVersion() >= OdDb::kDHL_1021) {
        if (m_present & 1)
            filer->wrInt16(70, m_units);
        if (m_present & 2)
            filer->wrInt16(280, m_explodable);
        if (m_present & 4)
            filer->wrInt16(281, m_scalable);
    }
}

// The checks and the write assertion come before addOdDbObject, so a refused call changes neither
// the database nor m_entities. The block gives its own id as the owner, then lists the new id.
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
    // What the graphics system built from the block's entities is out of date.
    OdGsCacheNode::changes().fetch_add(1, std::memory_order_relaxed);
    return id;
}

// Erased entities stay in m_entities and are filtered at each call, so an entity that is erased
// and brought back keeps its place in the order.
OdArray<OdDbObjectId> OdDbBlockTableRecord::entityIds(bool includeErased) const
{
    assertReadEnabled();
    OdArray<OdDbObjectId> ids;
    ids.reserve(m_entities.size());
    for (const OdDbObjectId& id : m_entities)
        if (includeErased || !id.isErased())
            ids.append(id);
    return ids;
}

// Replaces what the vector held. Passing the same vector again lets it reuse its storage.
void OdDbBlockTableRecord::entityStubs(std::vector<OdDbStub*>& stubs) const
{
    assertReadEnabled();
    stubs.clear();
    stubs.reserve(m_entities.size());
    for (const OdDbObjectId& id : m_entities)
        if (!id.isErased())
            stubs.push_back(id);
}

// dwgInFields reads in this same order, so a change here needs its counterpart there. The layout,
// the units and the block ends are not written by this method.
void OdDbBlockTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrString(m_name);
    filer->wrInt32(OdInt32(m_entities.size()));
    for (const OdDbObjectId& id : m_entities)
        filer->wrHardOwnershipId(id);
}

// Reads into locals and assigns once all is read: a negative count is refused with the block's
// name and entities as they were.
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
    const OdString before = m_name;
    m_name = name;
    nameChanged(before);
    m_entities = entities;
    return eOk;
}

// --- splines ----------------------------------------------------------------------


const char* const* OdDbSplineImpl::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbSpline", nullptr};
    return markers;
}

// A degree above 3 is cut to 3, so 5 becomes 3; a low number of points can reduce it further, but
// in degree(), not here. m_flags keeps its initial -1, which marks the spline as made here.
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

// The index is tested before the write assertion, so a bad one answers false even when the spline
// is not open for write.
bool OdDbSplineImpl::setControlPointAt(int index, const OdGePoint3d& point)
{
    if (index < 0 || index >= int(m_points.size()))
        return false;
    assertWriteEnabled();
    graphicsChanged();
    m_points[index] = point;
    m_fitPoints.clear();
    m_hasTangents[0] = m_hasTangents[1] = false;
    // Clears one bit: 7 becomes 3, and the tolerances of 42 and 43 are still written.
    m_tolerancesPresent &= OdUInt8(~4u); // the fit tolerance (group 44)
    return true;
}

// A spline read with both control and fit points has the type kControlPoints and is refused. One
// read with fit points alone has no control points, so the sizes below differ and just the fit
// point moves.
bool OdDbSplineImpl::setFitPointAt(int index, const OdGePoint3d& point)
{
    if (m_type != kFitPoints || index < 0 || index >= int(m_fitPoints.size()))
        return false;
    assertWriteEnabled();
    graphicsChanged();
    // A spline made here by fit points draws through its fit points as
    // control points of degree 1.
    if (m_points.size() == m_fitPoints.size() && m_knots.isEmpty())
        m_points[index] = point;
    m_fitPoints[index] = point;
    return true;
}

void OdDbSplineImpl::setNormal(const OdGeVector3d& normal)
{
    assertWriteEnabled();
    m_normal = normal;
}

// Copied member by member, so a new member has to be added here too. m_flags must come along: with
// -1, the copy of a spline read from a file would be written with flags worked out anew.
OdDbSplineImplPtr OdDbSplineImpl::copy() const
{
    OdDbSplineImplPtr made = OdRxObjectImpl<OdDbSplineImpl>::createObject();
    made->setPropertiesFrom(this);
    made->m_type = m_type;
    made->m_points = m_points;
    made->m_degree = m_degree;
    made->m_closed = m_closed;
    made->m_periodic = m_periodic;
    made->m_cvFrame = m_cvFrame;
    made->m_normal = m_normal;
    made->m_knots = m_knots;
    made->m_weights = m_weights;
    made->m_fitPoints = m_fitPoints;
    made->m_flags = m_flags;
    made->m_hasNormal = m_hasNormal;
    for (int i = 0; i < 2; ++i) {
        made->m_hasTangents[i] = m_hasTangents[i];
        made->m_tangents[i] = m_tangents[i];
    }
    for (int i = 0; i < 3; ++i)
        made->m_tolerances[i] = m_tolerances[i];
    made->m_tolerancesPresent = m_tolerancesPresent;
    return made;
}

// Relies on createByControlPoints for the check, so fewer than two fit points throw. The points
// are then held twice, and setFitPointAt keeps the two lists in step.
OdDbSplineImplPtr OdDbSplineImpl::createByFitPoints(const OdArray<OdGePoint3d>& fitPoints)
{
    OdDbSplineImplPtr spline = createByControlPoints(fitPoints, 1, false);
    spline->m_type = kFitPoints;
    spline->m_fitPoints = fitPoints;
    return spline;
}

// m_flags becomes 0 so that the spline counts as read and dxfOutFields writes the given degree and
// knots unchanged. The caller supplies matching knots: 5 points of degree 3 take 5 + 3 + 1 = 9.
void OdDbSplineImpl::setNurbsData(int degree, const OdArray<OdGePoint3d>& controlPoints, const OdArray<double>& knots)
{
    m_type = kControlPoints;
    m_points = controlPoints;
    m_degree = degree;
    m_knots = knots;
    m_weights.clear();
    m_fitPoints.clear();
    m_closed = m_periodic = false;
    m_flags = 0;
    m_hasTangents[0] = m_hasTangents[1] = false;
}

// The degree the points can carry: at most one less than their number, at least 1. Three points
// with m_degree 3 give 2. m_degree itself is not changed, so points added by a later read can use
// it in full.
int OdDbSplineImpl::degree() const
{
    if (m_points.isEmpty())
        return m_degree;
    return std::max(1, std::min(m_degree, int(m_points.size()) - 1));
}

OdArray<double> OdDbSplineImpl::knotVector() const
{
    const int n = int(m_points.size());
    const int p = degree();
    if (!m_knots.isEmpty())
        return m_knots;
    OdArray<double> knots;
    // Four points of degree 3 give the knots 0 to 10. That is 11, as needed for 7 points (4 and 3
    // wrapped) of degree 3: 7 + 3 + 1.
    if (m_closed) {
        // Periodic: uniform knots over the points and p wrapped ones.
        for (int i = 0; i <= n + 2 * p; ++i)
            knots.append(double(i));
        return knots;
    }
    // The end knots are repeated degree + 1 times, which makes the curve start and end on its
    // outer control points. Five points of degree 3 give 0 0 0 0 1 2 2 2 2.
    for (int i = 0; i <= p; ++i)
        knots.append(0.0);
    for (int i = 1; i < n - p; ++i)
        knots.append(double(i));
    for (int i = 0; i <= p; ++i)
        knots.append(double(n - p));
    return knots;
}

// The knots of a closed spline made here count the wrapped points, but controlPoints comes without
// them. A caller that needs them repeats the first `degree` points, as dxfOutFields does.
void OdDbSplineImpl::getNurbsData(int& degreeOut, bool& rational, bool& closed, bool& periodic,
                                  OdArray<OdGePoint3d>& controlPoints, OdArray<double>& knots,
                                  OdArray<double>& weights) const
{
    degreeOut = degree();
    rational = !m_weights.isEmpty();
    closed = m_closed;
    periodic = m_flags >= 0 ? m_periodic : m_closed;
    controlPoints = m_points;
    knots = knotVector();
    weights = m_weights;
}

// Without points, min and max are left untouched. The box can be larger than the curve, since
// control points may lie off it.
bool OdDbSplineImpl::getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const
{
    // A B-spline lies inside the hull of its control points.
    const OdArray<OdGePoint3d>& hull = m_points.isEmpty() ? m_fitPoints : m_points;
    if (hull.isEmpty())
        return false;
    min = max = hull.front();
    for (const OdGePoint3d& p : hull) {
        min = OdGePoint3d(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = OdGePoint3d(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    return true;
}

void OdDbSplineImpl::dxfInFields(OdDbDxfInFiler* filer)
{
    m_type = kControlPoints;
    m_points.clear();
    m_degree = 3;
    m_closed = m_periodic = false;
    m_normal = OdGeVector3d(0.0, 0.0, 1.0);
    m_knots.clear();
    m_weights.clear();
    m_fitPoints.clear();
    // Zero and not -1: a spline whose data lack group 70 must still count as read.
    m_flags = 0;
    m_hasNormal = false;
    m_hasTangents[0] = m_hasTangents[1] = false;
    m_tangents[0] = m_tangents[1] = OdGeVector3d();
    m_tolerancesPresent = 0;
    while (filer->nextItem()) {
        if (dxfInSubclassGroup(filer))
            continue;
        const int code = filer->code();
        switch (code) {
        case 210:
            m_normal = filer->rdVector3d();
            m_hasNormal = true;
            break;
        case 70: m_flags = filer->rdInt16(); break;
        case 71: m_degree = filer->rdInt16(); break;
        // Under default these would be kept, and would then be written beside the counts that
        // dxfOutFields puts out itself.
        case 72:
        case 73:
        case 74: filer->rdInt32(); break; // the counts follow from the lists
        case 42:
        case 43:
        case 44:
            // Index and bit both come from the code: 43 gives m_tolerances[1] and the bit 1 << 1 =
            // 2.
            m_tolerances[code - 42] = filer->rdDouble();
            m_tolerancesPresent |= OdUInt8(1 << (code - 42));
            break;
        case 12:
        case 13:
            m_tangents[code - 12] = filer->rdVector3d();
            m_hasTangents[code - 12] = true;
            break;
        case 40: m_knots.append(filer->rdDouble()); break;
        case 41: m_weights.append(filer->rdDouble()); break;
        // rdPoint3d takes the groups 20 and 30 along, so they need no case of their own.
        case 10: m_points.append(filer->rdPoint3d()); break;
        case 11: m_fitPoints.append(filer->rdPoint3d()); break;
        default: filer->keep(); break;
        }
    }
    // A group 70 of 11 is 8 + 2 + 1, so the spline is closed and periodic.
    m_closed = (m_flags & 1) != 0;
    m_periodic = (m_flags & 2) != 0;
    if (m_points.isEmpty() && !m_fitPoints.isEmpty())
        m_type = kFitPoints;
}

void OdDbSplineImpl::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbSpline");
    const bool made = m_flags < 0;
    if (m_hasNormal || made)
        filer->wrVector3d(210, m_normal);
    const OdArray<double> knots = made ? knotVector() : m_knots;
    OdInt16 flags = m_flags;
    // Bit 8 says planar, 1 closed and 2 periodic: an open spline gets 8, a closed one 11.
    if (made)
        flags = OdInt16(8 | (m_closed ? 3 : 0));
    filer->wrInt16(70, flags);
    filer->wrInt16(71, OdInt16(made ? degree() : m_degree));
    filer->wrInt32(72, OdInt32(knots.size()));
    // Must agree with the points written below: 4 closed points of degree 3 announce 7, the 4 and
    // then the first 3 again.
    filer->wrInt32(73, OdInt32(m_points.size()) + (made && m_closed ? degree() : 0));
    filer->wrInt32(74, OdInt32(m_fitPoints.size()));
    for (int i = 0; i < 3; ++i)
        if (m_tolerancesPresent & (1 << i))
            filer->wrDouble(42 + i, m_tolerances[i]);
    for (int i = 0; i < 2; ++i)
        if (m_hasTangents[i])
            filer->wrVector3d(12 + i, m_tangents[i]);
    for (double k : knots)
        filer->wrDouble(40, k);
    for (double w : m_weights)
        filer->wrDouble(41, w);
    for (const OdGePoint3d& p : m_points)
        filer->wrPoint3d(10, p);
    // A periodic curve made here: its first points again, as its knots count them.
    if (made && m_closed)
        for (int i = 0; i < degree(); ++i)
            filer->wrPoint3d(10, m_points[size_t(i)]);
    for (const OdGePoint3d& p : m_fitPoints)
        filer->wrPoint3d(11, p);
}

// Knots, weights, fit points and tangents are not written by this method, so the stream alone does
// not describe a spline read from a file in full.
void OdDbSplineImpl::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSpline::dwgOutFields(filer);
    filer->wrInt16(OdInt16(m_type));
    filer->wrBool(m_cvFrame);
    filer->wrInt16(m_flags);
    filer->wrInt16(OdInt16(m_degree));
    filer->wrBool(m_closed);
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
    const bool cvFrame = filer->rdBool();
    const OdInt16 flags = filer->rdInt16();
    const OdInt16 degree = filer->rdInt16();
    const bool closed = filer->rdBool();
    const OdInt32 count = filer->rdInt32();
    // Tested before the cast below, so m_type cannot take a value outside its enum, and before any
    // member is assigned.
    if ((type != kFitPoints && type != kControlPoints) || count < 0)
        return eInvalidInput;
    OdArray<OdGePoint3d> points;
    for (OdInt32 i = 0; i < count; ++i)
        points.append(filer->rdPoint3d());
    m_points = points;
    m_closed = closed;
    m_type = SplineType(type);
    m_cvFrame = cvFrame;
    m_flags = flags;
    m_degree = degree;
    // Stored knots win in knotVector; with them gone it builds new ones for the points and degree
    // just read.
    if (m_flags < 0) {
        // Made here: its own knots, not the file's.
        m_knots.clear();
    }
    return eOk;
}
