#pragma once
// The command base's fillet and chamfer engines, as the Wv API reaches
// them. Two lines are joined at the corner their pick points lie beside:
// a fillet by an arc of the drawing's FILLETRAD (0: the lines are trimmed
// or extended to meet), a chamfer by a line cutting CHAMFERA off the first
// and CHAMFERB off the second (both 0: they meet). A lightweight polyline
// gets the same at every vertex, also next to arc segments (a fillet there
// is the arc touching both segments that the way runs through smoothly; a
// chamfer is measured along each segment). The lines lie in the XY plane
// of the world (their start's elevation). A fillet (radius above 0) or a
// chamfer also joins a line and an arc, or two arcs. Other kinds of entity
// are not joined: the engine answers false and changes nothing.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdGe.h"

class CKrDocument;
class OdDbBlockTableRecord;

class CKrCornerEngine
{
public:
    CKrCornerEngine(CKrDocument* document, OdDbBlockTableRecord* owner, const OdArray<OdDbObjectId>& ids,
                    const OdArray<OdGePoint3d>& picks);
    CKrCornerEngine(CKrDocument* document, OdDbBlockTableRecord* owner, const OdDbObjectId& polyline);
    virtual ~CKrCornerEngine() = default;

protected:
    // The first and second distances along the two legs of a corner, and
    // whether the cut is an arc (fillet) or a straight line (chamfer).
    struct Cut
    {
        double first = 0.0;
        double second = 0.0;
        bool arc = false;
    };
    bool JoinLines(const Cut& cut);
    bool JoinPolylineVertices(const Cut& cut);
    // A fillet of a line and an arc, or of two arcs: the arc of the radius
    // touching both next to the picks; each is cut (or lengthened) at its
    // touch point, keeping the part its pick lies on.
    bool FilletCurves(double radius);
    // A chamfer of a line and an arc, or of two arcs: at the crossing of
    // the (extended) curves nearest the picks, a line from `first` along
    // the first curve's picked part (along the arc for an arc) to `second`
    // along the second's; each curve is cut (or lengthened) there.
    bool ChamferCurves(double first, double second);
    // A length header variable of the owner's drawing (0 when missing).
    double DrawingLength(const char* name) const;

    CKrDocument* m_document = nullptr;
    OdDbBlockTableRecord* m_owner = nullptr;
    OdArray<OdDbObjectId> m_ids;
    OdArray<OdGePoint3d> m_picks;
    OdDbObjectId m_polyline;
};

class CKrFilletEngine : public CKrCornerEngine
{
public:
    using CKrCornerEngine::CKrCornerEngine;
    bool FilletEntities();
    bool FilletPolyline();
};

class CKrChamferEngine : public CKrCornerEngine
{
public:
    using CKrCornerEngine::CKrCornerEngine;
    bool ChamferEntities();
    bool ChamferPolyline();
};
