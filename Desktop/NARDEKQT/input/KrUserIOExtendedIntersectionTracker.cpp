#include "KrUserIOExtendedIntersectionTracker.h"
#include "KrDocumentManager.h"
#include "KrHitTestInfo.h"
#include "KrOsnapPoint.h"
#include "KrToolTip.h"
#include "KrUserIOTracker.h"
#include "OdGsView.h"
#include <QWidget>
#include "KrCurves.h"
#include "KrCurvesHelper.h"
#include "KrGeomUtils.h"
#include "KrIntersect.h"
#include "KrOsnapPoints.h"
#include "OdDbPolylines.h"
#include "OdDbEntities.h"
#include "OdGeTol.h"
#include <cmath>
#include <limits>

namespace {
// The entity a picked path names, in world coordinates: the last object of
// the path; inside block references a copy placed where the references
// show it (null for a kind that cannot be copied). Null when the path is
// empty or its last object is no entity.
OdDbEntityPtr extendedPathEntity(const std::vector<OdDbObjectId>& path)
{
    if (path.empty())
        return OdDbEntityPtr();
    const OdDbObjectPtr object = path.back().openObject();
    OdDbEntityPtr entity = OdDbEntity::cast(object.get());
    if (entity.isNull() || path.size() == 1)
        return entity;
    OdDbEntityPtr placed = KrCurvesHelper::CopyEntity(entity.get());
    if (placed.isNull() || placed->transformBy(CKrGeomUtils::GetTransform(path)) != eOk)
        return OdDbEntityPtr();
    return placed;
}

// The single curve under the cursor, as its path; none when there is none
// or more than one.
std::vector<OdDbObjectId> extendedCurveUnderCursor(CKrInputPointManager* points)
{
    std::vector<std::vector<OdDbObjectId>> paths;
    points->GetPathsUnderCursor(paths);
    std::vector<OdDbObjectId> found;
    for (const std::vector<OdDbObjectId>& path : paths) {
        const OdDbEntityPtr entity = extendedPathEntity(path);
        if (entity.isNull() || !entity->isKindOf(OdDbCurve::desc()))
            continue;
        if (!found.empty())
            return {};
        found = path;
    }
    return found;
}

// The segment of a polyline nearest the pick (as seen along the view
// direction) as a line or arc of its own; any other entity as it is.
OdDbEntityPtr extendedSegmentAt(OdDbEntity* entity, const OdGePoint3d& pick, const OdGeVector3d& viewDirection)
{
    OdArray<KrCurvesHelper::GePolylineSegment3d> segments;
    if (!entity || KrCurvesHelper::ExplodePolylineToGeCurves(entity, segments) != eOk || segments.isEmpty())
        return entity;
    const OdGeVector3d n = viewDirection.length() > 0.0 ? viewDirection.normal() : OdGeVector3d(0.0, 0.0, 1.0);
    OdDbEntityPtr best;
    double bestDistance = std::numeric_limits<double>::max();
    for (const KrCurvesHelper::GePolylineSegment3d& segment : segments) {
        OdDbEntityPtr piece;
        if (segment.type == 1)
            piece = OdRxObjectImpl<OdDbLine>::createObject();
        else
            piece = OdRxObjectImpl<OdDbArc>::createObject();
        const OdGeEntity3d& curve = segment.type == 1 ? static_cast<const OdGeEntity3d&>(segment.line)
                                                      : static_cast<const OdGeEntity3d&>(segment.arc);
        if (KrCurvesHelper::ConvertToDbObject(curve, piece.get()) != eOk)
            continue;
        OdArray<OdGePoint3d> nearest;
        KrCurvesHelper::GetOsnapPoints(piece.get(), KrCurvesHelper::kOsModeNear, pick, pick, n, nearest);
        for (const OdGePoint3d& p : nearest) {
            const OdGeVector3d d = p - pick;
            const double distance = (d - n * d.dotProduct(n)).length();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = piece;
            }
        }
    }
    return best.isNull() ? OdDbEntityPtr(entity) : best;
}
} // namespace

namespace {
// The snap tooltip's type.
constexpr int kSnapToolTip = 4;
} // namespace

CKrUserIOExtendedIntersectionTracker::~CKrUserIOExtendedIntersectionTracker()
{
    CKrToolTip::HideToolTip(kSnapToolTip);
}

void CKrUserIOExtendedIntersectionTracker::SetSecondStage(bool on)
{
    m_secondStage = on;
    CKrToolTip::HideToolTip(kSnapToolTip);
}

bool CKrUserIOExtendedIntersectionTracker::FirstCurveNearest(CKrInputPointManager* points, OdGePoint3d& nearest) const
{
    if (!points || m_firstCurve.empty())
        return false;
    const OdDbEntityPtr entity = extendedPathEntity(m_firstCurve);
    OdArray<OdGePoint3d> found;
    if (entity.isNull() || KrCurvesHelper::GetOsnapPoints(entity.get(), KrCurvesHelper::kOsModeNear, points->GetPrimaryPoint(),
                                                  OdGePoint3d(), points->GetViewDirection(), found) != eOk ||
        found.isEmpty())
        return false;
    nearest = found[0];
    return true;
}

void CKrUserIOExtendedIntersectionTracker::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    OdGsView* view = context.view;
    if (!view && info.document)
        view = info.document->GetActiveView();
    if (!view)
        return;
    if (m_inner)
        m_inner->Update(context, info);
    CKrInputPointManager* points = context.points;
    if (!points && info.document)
        points = info.document->GetInputPointManager();
    if (!points || !info.moveEvent)
        return;
    // The snaps look at the cursor's drawing point; in the first stage the
    // running snap there is found anew (a crossing under the cursor is the
    // answer without a second pick).
    points->SetPrimaryPoint(points->GetCursorWorldPoint(), false);
    if (!m_secondStage) {
        OdGePoint3d snap;
        int snapMode = 0;
        points->GetOsnapPoint(true, snap, snapMode);
    }
    Compute(points, points->GetViewDirection());
    if (m_secondStage)
        return;
    OdGePoint3d nearest;
    if (!FirstCurveNearest(points, nearest)) {
        CKrToolTip::HideToolTip(kSnapToolTip);
        return;
    }
    const OdGePoint2d at = view->worldToDevice(nearest);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > 1e6 || std::fabs(at.y) > 1e6) {
        CKrToolTip::HideToolTip(kSnapToolTip);
        return;
    }
    const QPoint pixel(int(std::lround(at.x)), int(std::lround(at.y)));
    CKrToolTip::ShowToolTip(kSnapToolTip, CKrToolTip::GetTextToolTip(IconKind()),
                            CKrToolTip::GetSnapToolTipPosition(pixel), context.widget);
    if (context.widget)
        context.widget->update();
}

void CKrUserIOExtendedIntersectionTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (m_inner)
        m_inner->DrawTracker(context, painter);
    if (!context.view || m_secondStage || m_firstCurve.empty())
        return;
    OdGePoint3d nearest;
    if (FirstCurveNearest(context.points, nearest))
        CKrUserIOTracker::DrawTrackIcon(context, painter, nearest, IconKind(), CKrOsnapPoint::GetOsnapSize());
}

void CKrUserIOExtendedIntersectionTracker::Compute(CKrInputPointManager* points, const OdGeVector3d& viewDirection)
{
    if (!points || (m_mode != 6 && m_mode != 12))
        return;
    if (!m_secondStage) {
        m_firstCurve.clear();
        m_found = false;
        OdGePoint3d snap;
        int mode = 0;
        if (points->GetOsnapPoint(false, snap, mode)) {
            m_found = true;
            m_result = snap;
            return;
        }
        m_firstCurve = extendedCurveUnderCursor(points);
        m_firstPick = points->GetPrimaryPoint();
        return;
    }
    const OdGePoint3d primary = points->GetPrimaryPoint();
    if (m_found && odgeIsEqualTo(primary, m_secondPick))
        return;
    m_secondCurve = extendedCurveUnderCursor(points);
    m_secondPick = primary;
    if (m_secondCurve.empty() || m_firstCurve.empty())
        return;
    const OdDbEntityPtr firstEntity = extendedPathEntity(m_firstCurve);
    const OdDbEntityPtr secondEntity = extendedPathEntity(m_secondCurve);
    // A polyline counts with its segment at the pick.
    OdDbEntityPtr first = extendedSegmentAt(firstEntity.get(), m_firstPick, viewDirection);
    OdDbEntityPtr second = extendedSegmentAt(secondEntity.get(), m_secondPick, viewDirection);
    if (!first || !second)
        return;
    if (m_mode == 12) {
        // Both laid flat onto the plane through the origin across the
        // view direction.
        const OdGePlane plane(OdGePoint3d(), viewDirection);
        first = KrIntersect::ProjectCurveOntoPlane(first.get(), plane);
        second = KrIntersect::ProjectCurveOntoPlane(second.get(), plane);
        if (!first || !second)
            return;
    }
    OdArray<OdGePoint3d> found;
    int count = 0;
    if (KrIntersect::intersectCurveCurve(first.get(), second.get(), KrIntersect::kExtendBoth, KrIntersect::kExtendBoth,
                                         &count, &found, nullptr, OdGeContext::gTol, true, true, false)
            <= 0
        || found.isEmpty())
        return;
    // The point nearest the cursor, measured as on the screen (across the
    // view direction, the two screen axes added).
    const OdGeVector3d n = viewDirection.normal();
    const OdGeVector3d u = odgeArbitraryXAxis(n).normal();
    const OdGeVector3d v = n.crossProduct(u).normal();
    double best = std::numeric_limits<double>::max();
    for (const OdGePoint3d& p : found) {
        const OdGeVector3d d = p - primary;
        const double distance = std::fabs(d.dotProduct(u)) + std::fabs(d.dotProduct(v));
        if (distance < best) {
            best = distance;
            m_result = p;
        }
    }
    m_found = true;
    points->SetOsnapPoint(&m_result, m_mode);
}
