// The C interface's operations on coordinates, point geometry and object snap.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrHostAppServices.h"
#include "KrOsnapPoints.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrHvtWrapper.h"
#include "KrUnitsFormatter.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbPolylines.h"
#include "OdDbSolids.h"
#include "OdGeLinearEnt3d.h"
#include "OdGsView.h"
#include "OdRxProtocolExtension.h"
#include "OdSmartPtr.h"
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace krApiGeometryOps {

constexpr double kGeomPi = 3.141592653589793;
constexpr double kGeomTwoPi = 6.283185307179586;

// The drawing's units formatter (UCS conversions).
struct Ucs
{
    // The cast gives null when the database is not a CKrDatabase, and the formatter is then set up
    // with that null.
    explicit Ucs(OdDbDatabase* database) { formatter.SetKrDatabase(dynamic_cast<CKrDatabase*>(database)); }
    OdStaticRxObject<CKrUnitsFormatter> formatter;
};

OdGePoint3d ucsOrigin(OdDbDatabase* database)
{
    const OdResBufPtr value = database->findHeaderVar(OdString("UCSORG"));
    // A missing variable counts as an origin at (0,0,0), which makes the displacement corrections
    // below subtract nothing.
    return value.isNull() ? OdGePoint3d() : value->getPoint3d();
}

// To UCS and from UCS, a displacement keeping its length and direction in
// space (the origin does not move it).
OdGePoint3d toUcs(OdDbDatabase* database, const OdGePoint3d& p, bool displacement)
{
    const Ucs ucs(database);
    if (!displacement)
        return ucs.formatter.PointToUCS(p);
    const OdGePoint3d origin = ucsOrigin(database);
    // Converting the point origin - p and negating the answer cancels the origin and leaves only
    // the rotation. With the origin at (10,0,0) and unrotated axes, p = (3,4,0) becomes (7,-4,0),
    // converts to (-3,-4,0) and is negated back to (3,4,0).
    const OdGePoint3d r = ucs.formatter.PointToUCS(OdGePoint3d(origin.x - p.x, origin.y - p.y, origin.z - p.z));
    return OdGePoint3d(-r.x, -r.y, -r.z);
}

OdGePoint3d fromUcs(OdDbDatabase* database, const OdGePoint3d& p, bool displacement)
{
    const Ucs ucs(database);
    OdGePoint3d r = ucs.formatter.PointFromUCS(p);
    if (displacement) {
        const OdGePoint3d origin = ucsOrigin(database);
        // The origin is a world point, so it can only be taken off after the conversion. With the
        // origin at (10,0,0) and unrotated axes, (3,4,0) converts to (13,4,0) and comes back as
        // (3,4,0).
        r = OdGePoint3d(r.x - origin.x, r.y - origin.y, r.z - origin.z);
    }
    return r;
}

// A linear map applied to a point, or to a displacement (no translation).
OdGePoint3d applyMatrix(const OdGeMatrix3d& m, const OdGePoint3d& p, bool displacement)
{
    if (!displacement)
        return m * p;
    const OdGeVector3d v = m * OdGeVector3d(p.x, p.y, p.z);
    return OdGePoint3d(v.x, v.y, v.z);
}

// Whether the descriptor is one the transformation takes.
bool isDescriptor(const hvt_resbufW* d)
{
    // The type decides which member of resval is read later: 5003 uses rint as a coordinate system
    // code, 5006 uses rlname as an entity, and 5009 uses rpoint as a normal vector.
    return d && (d->restype == 5003 || d->restype == 5006 || d->restype == 5009);
}

// Reads the point of the caller: 5100, or -5001 for a null or not finite one.
int readPoint(const double point[3], OdGePoint3d& p)
{
    if (!point)
        return -5001;
    // Infinities and NaN are stopped here, before they can spread through the matrices. On failure
    // p keeps its earlier value.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(point[i]))
            return -5001;
    p = CKrAPI::GetPoint3D(point);
    return 5100;
}

int writePoint(double out[3], const OdGePoint3d& p)
{
    // A null output array turns an otherwise successful conversion into -5001, because callers
    // return this status directly.
    if (!out)
        return -5001;
    CKrAPI::GetPointHvt(out, p);
    return 5100;
}

// The tokens of the local snap names and the global ones they stand for.
const char* const kLocalNames[] = {"cen", "ins", "mid", "nea", "gcen", "nod", "int", "per", "qua", "tan",
                                   "end", "appint", "from", "none", "nxt", "pnt", "imp"};
// Paired with kLocalNames by index: an entry added to one array needs its partner at the same
// position in the other.
const char* const kGlobalNames[] = {"_cen", "_ins", "_mid", "_nea", "_gcen", "_nod", "_int", "_per", "_qua",
                                    "_tan", "_end", "_appint", "_from", "_none", "_nxt", "_pnt", "_imp"};

struct SnapName
{
    const char* name;
    int bits;
};
// Names are stored as the prefixes that snapBitsOf compares, and several share a bit: "_pnt"
// counts as "_nod" (8), "_nxt" and "_nex" as "_nea" (512), and "_imp" as "_app" (2048).
const SnapName kSnapNames[] = {{"_end", 1},     {"_mid", 2},    {"_cen", 4},    {"_nod", 8},     {"_qua", 16},
                               {"_int", 32},    {"_ins", 64},   {"_per", 128},  {"_tan", 256},   {"_nea", 512},
                               {"_nxt", 512},   {"_gcen", 1024}, {"_app", 2048}, {"_fro", 4096}, {"_pnt", 8},
                               {"_nex", 512},   {"_imp", 2048}, {"_non", 8192}};

// The bits of one token; -1 when it names no mode.
int snapBitsOf(QString token)
{
    for (std::size_t i = 0; i < sizeof kLocalNames / sizeof *kLocalNames; ++i)
        if (token.startsWith(QLatin1String(kLocalNames[i]), Qt::CaseInsensitive)) {
            // Only the local prefix is replaced and the tail is kept, so "center" becomes
            // "_center". A token already starting with an underscore matches no local name and
            // passes through unchanged.
            token = QLatin1String(kGlobalNames[i]) + token.mid(int(std::strlen(kLocalNames[i])));
            break;
        }
    for (const SnapName& entry : kSnapNames) {
        // Four characters decide a match, so "_center" is found as "_cen" and gives 4. "_gcen" is
        // compared on five, so "_gce" alone names no mode.
        const int compared = std::strcmp(entry.name, "_gcen") == 0 ? 5 : 4;
        if (token.size() >= compared
            && token.left(compared).compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.bits;
    }
    return -1;
}

} // namespace krApiGeometryOps

using namespace krApiGeometryOps;

// Works in the XY plane only and returns radians from 0 up to 2 pi. The two near-axis tests come
// first and give exact quarter-turn values; coincident points fall into the first one and give 0.
double CKrAPIImpl::PointAngle(const double first[3], const double second[3])
{
    const double dx = second[0] - first[0];
    const double dy = second[1] - first[1];
    if (std::fabs(dy) < 1e-10)
        return dx >= 0.0 ? 0.0 : kGeomPi;
    if (std::fabs(dx) < 1e-10)
        return dy >= 0.0 ? 1.5707963267948966 : 4.71238898038469;
    double angle = std::fmod(std::atan2(dy, dx), kGeomTwoPi);
    // atan2 gives negative angles below the X axis, which are moved up by a full turn. From (0,0)
    // to (1,-1) it gives about -0.785, returned as about 5.498.
    if (angle < 0.0)
        angle += kGeomTwoPi;
    return angle;
}

double CKrAPIImpl::PointDistance(const double first[3], const double second[3])
{
    const double dx = second[0] - first[0], dy = second[1] - first[1], dz = second[2] - first[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle is in radians from the X axis, and z is copied unchanged: (1,2,5) with angle 0 and
// distance 3 gives (4,2,5). Each output coordinate reads only its own input coordinate, so result
// may be the same array as point.
void CKrAPIImpl::PolarPoint(const double point[3], double angle, double distance, double result[3])
{
    result[0] = point[0] + std::cos(angle) * distance;
    result[1] = point[1] + std::sin(angle) * distance;
    result[2] = point[2];
}

// Returns 5100 with the crossing in result, or -5001 with result untouched. Pairs whose ends
// coincide within the global tolerance are treated as points and handled first, because they have
// no direction to intersect with.
int CKrAPIImpl::IntersectLines(const double from1[3], const double to1[3], const double from2[3],
                               const double to2[3], int onSegments, double result[3])
{
    const OdGePoint3d p = GetPoint3D(from1), q = GetPoint3D(to1), r = GetPoint3D(from2), s = GetPoint3D(to2);
    const OdGeTol& tol = OdGeContext::gTol;
    const double t = tol.equalPoint();
    const bool pointFirst = odgeIsEqualTo(p, q, tol);
    const bool pointSecond = odgeIsEqualTo(r, s, tol);
    // A point on the other line (or segment, with the flag).
    const auto pointOn = [&](const OdGePoint3d& a, const OdGePoint3d& from, const OdGePoint3d& to) {
        const OdGeVector3d d = to - from;
        const double length2 = d.dotProduct(d);
        const double u = std::max(0.0, std::min(1.0, (a - from).dotProduct(d) / length2));
        if (a.distanceTo(from + u * d) > t)
            return -5001;
        if (onSegments && std::fabs(from.distanceTo(to) - (a.distanceTo(from) + a.distanceTo(to))) > t)
            return -5001;
        CKrAPI::GetPointHvt(result, a);
        return 5100;
    };
    if (pointFirst && pointSecond) {
        if (!odgeIsEqualTo(p, r, tol))
            return -5001;
        GetPointHvt(result, p);
        return 5100;
    }
    // The case of two points has already returned, so the other pair has distinct ends here and
    // pointOn divides by a non-zero squared length.
    if (pointFirst)
        return pointOn(p, r, s);
    if (pointSecond)
        return pointOn(r, p, q);
    OdGePoint3d crossing;
    bool found = false;
    if (onSegments) {
        const OdGeLineSeg3d a(p, q), b(r, s);
        // Parallel segments are turned away before the intersection is tried, so two collinear
        // segments that overlap report -5001 and not some shared point.
        found = !odgeIsParallelTo(a, b, tol) && odgeIntersectWith(a, b, crossing, tol);
    } else {
        found = odgeIntersectWith(OdGeLine3d(p, q), OdGeLine3d(r, s), crossing, tol);
    }
    if (!found)
        return -5001;
    GetPointHvt(result, crossing);
    return 5100;
}

// Writes normal only for the kinds of entity that supply one; for the others it returns 5100 and
// leaves the argument alone. The caller must therefore put a default in it first, as
// GetDescriptorNormal does with (0,0,1).
int CKrAPIImpl::GetEntityNormal(const hvt_name entity, OdGeVector3d& normal)
{
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdDbObjectId id;
    const int status = GetObjectId(id, entity, database);
    if (status != 5100)
        return status;
    OdDbObjectPtr object;
    // Block table records are accepted besides entities, although they supply no normal. Anything
    // else, or an object that cannot be opened, sets error number 2.
    if (id.openObject(object, OdDb::kForRead) != eOk
        || (!object->isKindOf(OdDbEntity::desc()) && !object->isKindOf(OdDbBlockTableRecord::desc()))) {
        SetErrno(2);
        return -5001;
    }
    const OdDbObject* o = object.get();
    // Lines, faces and points leave at once with success, so the caller's default normal stands
    // for them.
    if (dynamic_cast<const OdDbLine*>(o) || dynamic_cast<const OdDbFace*>(o) || dynamic_cast<const OdDbPoint*>(o))
        return 5100;
    if (const auto* e = dynamic_cast<const OdDbCircle*>(o))
        normal = e->normal();
    else if (const auto* e = dynamic_cast<const OdDbEllipse*>(o))
        normal = e->normal();
    else if (const auto* e = dynamic_cast<const OdDbText*>(o))
        normal = e->normal();
    else if (const auto* e = dynamic_cast<const OdDbBlockReference*>(o))
        normal = e->normal();
    else if (const auto* e = dynamic_cast<const OdDbPolyline*>(o))
        normal = e->normal();
    else if (const auto* e = dynamic_cast<const OdDb2dPolyline*>(o))
        normal = e->normal();
    else if (const auto* e = dynamic_cast<const OdDbHatch*>(o))
        normal = e->normal();
    else if (dynamic_cast<const OdDbVertex*>(o)) {
        OdDbObjectPtr owner;
        if (o->ownerId().openObject(owner, OdDb::kForRead) != eOk || !owner->isKindOf(OdDbEntity::desc())) {
            SetErrno(2);
            return -5001;
        }
    }
    return 5100;
}

// The normal that a descriptor of type 5006 or 5009 names.
int CKrAPIImpl::GetDescriptorNormal(const hvt_resbufW* descriptor, OdGeVector3d& normal)
{
    if (descriptor->restype == 5009) {
        const OdGeVector3d v(descriptor->resval.rpoint[0], descriptor->resval.rpoint[1],
                             descriptor->resval.rpoint[2]);
        // Written as a negated comparison so that a NaN length is refused along with vectors too
        // short to give a direction.
        if (!(v.length() > 1e-10))
            return -5001;
        normal = v.normal();
        return 5100;
    }
    // This default must be set before the call, since GetEntityNormal can succeed without
    // assigning a normal.
    normal = OdGeVector3d(0.0, 0.0, 1.0);
    return GetEntityNormal(descriptor->resval.rlname, normal);
}

// The world-to-display matrix of the active view: the world-to-plane
// matrix of its viewing direction (the identity without a view).
static OdGeMatrix3d krDisplayMatrix(OdGsView* view)
{
    OdGeMatrix3d m;
    if (view)
        m.setToWorldToPlane(view->viewDirection());
    return m;
}

namespace krApiGeometryOps {

// Whether the viewport shows a view that a matrix can be made of.
bool hasValidView(const OdDbViewport* viewport)
{
    // The size tests matter to displayToPaper, which divides by viewHeight and needs a scale above
    // zero so that its matrix can also be inverted.
    return viewport && viewport->isOn() && viewport->width() > 0.0 && viewport->height() > 0.0 &&
           viewport->viewHeight() > 0.0 && viewport->viewDirection().length() > 1e-10;
}

// The viewport of the sheet whose display system PSDCS pairs with: the one
// the drawing works in when it is not the sheet's own; while the sheet
// itself is current, the first other viewport with a valid view, the
// active ones first in the order of their activation, then the others in
// drawing order. Null without one.
OdDbObjectPtr paperViewport(OdDbDatabase* database)
{
    const auto open = [](const OdDbObjectId& id) {
        OdDbObjectPtr object;
        // A null id and a failed open both end as a null pointer, so the callers only have to test
        // the result of their cast.
        if (!id.isNull() && id.openObject(object, OdDb::kForRead) != eOk)
            object = OdDbObjectPtr();
        return object;
    };
    const OdDbObjectPtr layoutObject = open(database->currentLayoutId());
    const auto* layout = dynamic_cast<const OdDbLayout*>(layoutObject.get());
    if (!layout)
        return OdDbObjectPtr();
    const auto viewportOf = [](const OdDbObjectPtr& object) { return dynamic_cast<const OdDbViewport*>(object.get()); };
    const OdDbObjectPtr active = open(KrGetActiveViewportId(database));
    // Number 1 is the sheet's own viewport. If another one is active but has no valid view, the
    // answer is null and no substitute is searched for.
    if (viewportOf(active) && viewportOf(active)->number() != 1)
        return hasValidView(viewportOf(active)) ? active : OdDbObjectPtr();
    std::vector<OdDbObjectPtr> candidates;
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        const OdDbObjectPtr object = open(id);
        if (viewportOf(object) && viewportOf(object)->number() != 1 && hasValidView(viewportOf(object)))
            candidates.push_back(object);
    }
    const auto order = [&](const OdDbObjectPtr& object) {
        const int status = viewportOf(object)->status();
        // Viewports without a positive status get a key that sorts them behind the active ones.
        // Statuses 3, 0 and 2 become the keys 3, 32768 and 2, so the viewport with status 2 wins.
        return status > 0 ? status : 32768;
    };
    // The sort must be stable: viewports sharing the key 32768 keep the order in which the layout
    // listed them.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const OdDbObjectPtr& a, const OdDbObjectPtr& b) { return order(a) < order(b); });
    return candidates.empty() ? OdDbObjectPtr() : candidates.front();
}

// The viewport's display system (its view direction's plane, as the
// display code 2 uses it) to the sheet: into the eye system of its view,
// then the view centre onto the viewport's centre, scaled by the sheet's
// height over the view's.
OdGeMatrix3d displayToPaper(const OdDbViewport* viewport)
{
    OdGeMatrix3d displayToWorld;
    displayToWorld.setToPlaneToWorld(viewport->viewDirection());
    const OdGeMatrix3d worldToEye = OdAbstractViewPE::of(viewport).eyeToWorld(viewport).inverse();
    const double scale = viewport->height() / viewport->viewHeight();
    const OdGePoint2d centre = viewport->viewCenter();
    const OdGePoint3d onSheet = viewport->centerPoint();
    // Scaling acts first, then the shift. With heights 100 and 50 the scale is 2; for a view
    // centre of (10,5) and a viewport centre of (200,150) the shift is (180,140), so the view
    // centre goes to (20,10) and lands on (200,150).
    const OdGeMatrix3d eyeToPaper =
        OdGeMatrix3d::translation(OdGeVector3d(onSheet.x - scale * centre.x, onSheet.y - scale * centre.y, 0.0)) *
        OdGeMatrix3d::scaling(scale);
    // The product applies from right to left: display plane to world, world to eye, then eye to
    // sheet.
    return eyeToPaper * worldToEye * displayToWorld;
}

} // namespace krApiGeometryOps

int CKrAPIImpl::GetDisplayToPaperMatrix(OdGeMatrix3d& matrix)
{
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    const OdDbObjectPtr viewport = paperViewport(database);
    const auto* found = dynamic_cast<const OdDbViewport*>(viewport.get());
    if (!found)
        return -5001;
    // The matrix is assigned only on success, and a caller wanting the way from sheet to display
    // inverts it.
    matrix = displayToPaper(found);
    return 5100;
}

// Changes p in place and leaves it as it was whenever it returns -5001. The range test comes
// before the equality test, so equal codes outside 0 to 3 are refused too.
int CKrAPIImpl::TransformByCodes(int from, int to, bool displacement, OdGePoint3d& p)
{
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    if (from < 0 || from > 3 || to < 0 || to > 3)
        return -5001;
    if (from == to)
        return 5100;
    const OdGeMatrix3d m = krDisplayMatrix(GetActiveView());
    // The pair is packed into one number, four per source code: 2 to 3 gives 11 and 3 to 2 gives
    // 14.
    switch (from * 4 + to) {
    case 0 * 4 + 1: p = toUcs(database, p, displacement); return 5100;
    case 0 * 4 + 2: p = applyMatrix(m, p, displacement); return 5100;
    case 0 * 4 + 3: return 5100;
    case 1 * 4 + 0: p = fromUcs(database, p, displacement); return 5100;
    case 1 * 4 + 2: p = applyMatrix(m, fromUcs(database, p, displacement), displacement); return 5100;
    case 1 * 4 + 3: return 5100;
    case 2 * 4 + 0: p = applyMatrix(m.inverse(), p, displacement); return 5100;
    case 2 * 4 + 1: p = toUcs(database, applyMatrix(m.inverse(), p, displacement), displacement); return 5100;
    case 2 * 4 + 3:
    case 3 * 4 + 2: {
        // DCS and PSDCS: only between a sheet's viewport and the sheet.
        OdGeMatrix3d paper;
        // Model space has no sheet to pair with, and a sheet without a usable viewport gives no
        // matrix; both are refused before p is touched.
        if (KrIsModelLayoutActive(database) || GetDisplayToPaperMatrix(paper) != 5100)
            return -5001;
        p = applyMatrix(from == 2 ? paper : paper.inverse(), p, displacement);
        return 5100;
    }
    default:
        return -5001;
    }
}

// Goes through world coordinates whenever a descriptor is an entity or a normal vector: the source
// is brought to world first, then taken to the target. Two numeric codes are handed to
// TransformByCodes instead.
int CKrAPIImpl::TransformPointW(const double point[3], const hvt_resbufW* from, const hvt_resbufW* to,
                                int displacement, double result[3])
{
    ResetErrno();
    OdGePoint3d p;
    const int read = readPoint(point, p);
    if (read != 5100)
        return read;
    // The result is zeroed only after the input has been read into p, so both may be the same
    // array. Later failures leave zeros there, while a bad input point leaves result untouched.
    if (result)
        CKrAPI::GetPointHvt(result, OdGePoint3d());
    if (!isDescriptor(from) || !isDescriptor(to))
        return -5001;
    const bool move = displacement != 0;
    const bool fromCode = from->restype == 5003, toCode = to->restype == 5003;
    if (fromCode && toCode) {
        const int status = TransformByCodes(from->resval.rint, to->resval.rint, move, p);
        return status == -5001 ? -5001 : writePoint(result, p);
    }
    if (!GetDatabase())
        return -5001;
    OdGsView* view = GetActiveView();
    OdDbDatabase* database = GetDatabase();
    if (fromCode) {
        const int code = from->resval.rint;
        if (code < 0 || code > 3)
            return -5001;
        if (code == 1)
            p = fromUcs(database, p, move);
        else if (code == 2)
            p = applyMatrix(krDisplayMatrix(view).inverse(), p, move);
        OdGeVector3d normal;
        const int status = GetDescriptorNormal(to, normal);
        if (status != 5100)
            return status;
        // p is in world coordinates by now, and the target normal defines the plane system it is
        // expressed in.
        p = applyMatrix(OdGeMatrix3d::worldToPlane(normal), p, move);
        return writePoint(result, p);
    }
    OdGeVector3d normal;
    const int status = GetDescriptorNormal(from, normal);
    if (status != 5100)
        return status;
    // The source normal defines the plane system of p; from here on p is in world coordinates,
    // which both target branches below rely on.
    p = applyMatrix(OdGeMatrix3d::planeToWorld(normal), p, move);
    if (toCode) {
        const int code = to->resval.rint;
        if (code < 0 || code > 3)
            return -5001;
        if (code == 1)
            p = toUcs(database, p, move);
        else if (code == 2)
            p = applyMatrix(krDisplayMatrix(view), p, move);
        return writePoint(result, p);
    }
    OdGeVector3d target;
    if (GetDescriptorNormal(to, target) != 5100)
        return -5001;
    return writePoint(result, applyMatrix(OdGeMatrix3d::worldToPlane(target), p, move));
}

int CKrAPIImpl::TransformPointA(const double point[3], const hvt_resbufA* from, const hvt_resbufA* to,
                                int displacement, double result[3])
{
    // The converted lists belong to this function and are released after the call. A null
    // descriptor stays null, so the wide version refuses it by its usual check.
    hvt_resbufW* wideFrom = from ? ConvertToW(from, 0) : nullptr;
    hvt_resbufW* wideTo = to ? ConvertToW(to, 0) : nullptr;
    const int status = TransformPointW(point, wideFrom, wideTo, displacement, result);
    KrAPIReleaseW(wideFrom);
    KrAPIReleaseW(wideTo);
    return status;
}

// Reads a comma-separated list into a bit mask. Leading spaces are skipped, but a later space, an
// unknown name or an empty item, such as the one after a trailing comma, gives -5001 with the bits
// at 0.
int CKrAPIImpl::ParseOsnapModesW(const wchar_t* modes, short* bits)
{
    if (!modes || !bits)
        return -5001;
    *bits = 0;
    const QString text = KrAPIText(modes);
    int at = 0;
    while (at < text.size() && text.at(at) == QLatin1Char(' '))
        ++at;
    // An empty text is valid and means no modes, while a text of spaces alone is refused.
    if (at == text.size())
        return text.isEmpty() ? 5100 : -5001;
    int result = 0;
    QString token;
    // The loop runs one step past the last character, so the end of the text closes the final
    // token just as a comma does.
    for (; at <= text.size(); ++at) {
        const bool end = at == text.size();
        const QChar c = end ? QChar() : text.at(at);
        if (c == QLatin1Char(' ')) {
            *bits = 0;
            return -5001;
        }
        if (!end && c != QLatin1Char(',')) {
            token += c;
            // A token longer than any mode name can be is refused.
            if (token.size() > 255) {
                *bits = 0;
                return -5001;
            }
            continue;
        }
        const int found = snapBitsOf(token);
        if (found < 0) {
            *bits = 0;
            return -5001;
        }
        // This mode overrides the rest and ends the parse, so names after it are not even checked:
        // "end,none,xyz" gives 8192.
        if (found == 8192) {
            *bits = short(8192);
            return 5100;
        }
        result |= found;
        token.clear();
    }
    // Bit 4096 replaces whatever was collected beside it, so "end,from" gives 4096 and not 4097.
    if (result & 4096)
        result = 4096;
    *bits = short(result);
    return 5100;
}

int CKrAPIImpl::ParseOsnapModesA(const char* modes, short* bits)
{
    // Null is passed on as null, because converting it to text first could make it look like a
    // valid empty list.
    if (!modes)
        return ParseOsnapModesW(nullptr, bits);
    const std::wstring wide = KrAPIText(modes).toStdWString();
    return ParseOsnapModesW(wide.c_str(), bits);
}

int CKrAPIImpl::OsnapW(const double point[3], const wchar_t* modes, double result[3])
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    short bits = 0;
    // Needs a mode besides 4096, so an empty list and a lone "from" both end with error number
    // 121, as does a list that fails to parse.
    if (ParseOsnapModesW(modes, &bits) == 5100 && (bits & ~4096) != 0)
        return OsnapByModes(point, bits & 0xffff, result);
    SetErrno(121);
    return -5001;
}

int CKrAPIImpl::OsnapA(const double point[3], const char* modes, double result[3])
{
    const std::wstring wide = KrAPIText(modes).toStdWString();
    // The wide string is a local that lives until the call returns, and a null list is still
    // passed as null.
    return OsnapW(point, modes ? wide.c_str() : nullptr, result);
}

int CKrAPIImpl::OsnapByModes(const double point[3], int modes, double result[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdGePoint3d ucs;
    if (readPoint(point, ucs) != 5100)
        return -5001;
    OdGePoint3d snapped;
    // The caller's point is in UCS while the search runs in world coordinates, so it is converted
    // here and the found point is converted back below.
    const int status = FindSnapPoint(fromUcs(database, ucs, false), modes, snapped);
    if (status != 5100)
        return status;
    return writePoint(result, toUcs(database, snapped, false));
}

int CKrAPIImpl::FindSnapPoint(const OdGePoint3d& world, int modes, OdGePoint3d& snapped)
{
    CKrDocument* document = GetDocument();
    OdGsView* view = GetActiveView();
    OdDbDatabase* database = GetDatabase();
    if (!document || !view || !database)
        return -5001;
    // The aperture (pixels) as a radius in drawing units.
    double aperture = 10.0;
    CKrSystemServices* services = GetKrSystemServices();
    if (const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr) {
        const OdResBufPtr value = host->GetVariable(OdString("APERTURE"));
        if (!value.isNull())
            aperture = value->getInt16();
    }
    // The aperture is mapped as a vector, so the view's translation does not count. If one drawing
    // unit covers 20 pixels, an aperture of 10 gives a radius of 0.5.
    const double radius = (view->worldToDeviceMatrix().inverse() * OdGeVector3d(aperture, 0.0, 0.0)).length();
    // The unique_ptr owns the temporary set and deletes it on every return path. Nothing within
    // the radius gives -5001, which differs from the 5000 below.
    const std::unique_ptr<CKrSelectionSet> set(document->NewSelectionSet());
    if (!set || !set->SelectByPoint(world, radius, view) || set->GetCount() == 0)
        return -5001;
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < set->GetCount(); ++i)
        ids.push_back(set->GetAt(i));
    const OdResBufPtr lastValue = database->findHeaderVar(OdString("LASTPOINT"));
    const OdGePoint3d last = lastValue.isNull() ? OdGePoint3d() : lastValue->getPoint3d();
    int mode = 0;
    // Reaching this call means entities were found near the point; 5000 then says that none of
    // them offers a snap point for the requested modes.
    if (!KrCurvesHelper::FindOsnapPoint(ids, modes, world, &last, view->viewDirection(), snapped, mode, nullptr,
                                        radius))
        return 5000;
    return 5100;
}
