#pragma once
// Entities that hold a modeler body (OdModelerGeometry.h): 3D solids,
// regions and surfaces, with the options of their sweeps, lofts and
// revolutions, and the 3D face. Their creations, slices and sections ask
// the registered modeler (odrxModelerGeometryCreator); without one, or
// on a body it cannot read, they answer a failure and change nothing.
// A body made here is written in the entity's "AcDbModelerGeometry"
// groups as the modeler's text, its first line odModelerTextMarker(),
// through the format's character map for body text (read either way).
// Included by OdDbEntities.h.
#include "OdDbEntities.h"
#include "OdDxfGroups.h"
#include "OdModelerGeometry.h"

class OdDbRegion;
class OdDbSurface;
class OdDb3dSolid;
using OdDbRegionPtr = OdSmartPtr<OdDbRegion>;
using OdDbSurfacePtr = OdSmartPtr<OdDbSurface>;
using OdDb3dSolidPtr = OdSmartPtr<OdDb3dSolid>;
using OdDbEntityPtrArray = OdArray<OdDbEntityPtr>;

// The options of a sweep (and of an extrusion, which sweeps along a
// straight path).
class OdDbSweepOptions
{
public:
    // How the profile meets the path: 0 no alignment, 1 the profile is
    // turned square to the path, 2 the path is carried to the profile,
    // 3 both (the profile stays, the path comes to it square).
    enum AlignOption
    {
        kNoAlignment = 0,
        kAlignSweepEntityToPath = 1,
        kTranslateSweepEntityToPath = 2,
        kTranslatePathToSweepEntity = 3,
    };
    double draftAngle() const { return m_draftAngle; }
    void setDraftAngle(double angle) { m_draftAngle = angle; }
    AlignOption align() const { return m_align; }
    void setAlign(AlignOption align) { m_align = align; }
    void setAlign(int align) { m_align = AlignOption(align); }
    // Whether the path starts where the profile lies.
    bool alignStart() const { return m_alignStart; }
    void setAlignStart(bool alignStart) { m_alignStart = alignStart; }

private:
    double m_draftAngle = 0.0;
    AlignOption m_align = kNoAlignment;
    bool m_alignStart = true;
};

// The options of a loft.
class OdDbLoftOptions
{
public:
    enum NormalOption
    {
        kNoNormal = 0,
        kFirstNormal = 1,
        kLastNormal = 2,
        kEndsNormal = 3,
        kAllNormal = 4,
        kUseDraftAngles = 5,
    };
    bool closed() const { return m_closed; }
    void setClosed(bool closed) { m_closed = closed; }
    int normal() const { return m_normal; }
    void setNormal(int normal) { m_normal = normal; }
    bool arcLengthParam() const { return m_arcLength; }
    void setArcLengthParam(bool on) { m_arcLength = on; }
    bool noTwist() const { return m_noTwist; }
    void setNoTwist(bool on) { m_noTwist = on; }
    // Straight between the sections (true) or smooth through them.
    bool ruled() const { return m_ruled; }
    void setRuled(bool ruled) { m_ruled = ruled; }
    double draftStart() const { return m_draftStart; }
    void setDraftStart(double angle) { m_draftStart = angle; }
    double draftEnd() const { return m_draftEnd; }
    void setDraftEnd(double angle) { m_draftEnd = angle; }
    double draftStartMag() const { return m_draftStartMag; }
    void setDraftStartMag(double magnitude) { m_draftStartMag = magnitude; }
    double draftEndMag() const { return m_draftEndMag; }
    void setDraftEndMag(double magnitude) { m_draftEndMag = magnitude; }

private:
    bool m_closed = false;
    int m_normal = kNoNormal;
    bool m_arcLength = false;
    bool m_noTwist = true;
    bool m_ruled = false;
    double m_draftStart = 0.0;
    double m_draftEnd = 0.0;
    double m_draftStartMag = 0.0;
    double m_draftEndMag = 0.0;
};

// The options of a revolution.
class OdDbRevolveOptions
{
public:
    double draftAngle() const { return m_draftAngle; }
    void setDraftAngle(double angle) { m_draftAngle = angle; }
    double twistAngle() const { return m_twistAngle; }
    void setTwistAngle(double angle) { m_twistAngle = angle; }
    bool closeToAxis() const { return m_closeToAxis; }
    void setCloseToAxis(bool on) { m_closeToAxis = on; }

private:
    double m_draftAngle = 0.0;
    double m_twistAngle = 0.0;
    bool m_closeToAxis = false;
};

// The edges of a curve entity, in world coordinates: lines, arcs,
// circles, ellipses, lightweight polylines, splines, polylines of vertices
// (2D with their bulges, 3D straight) and 3D faces (their outline). False
// for other entities, for a curve without length and for a polyline of
// vertices outside a database.
bool odDbModelerWireOf(const OdDbEntity* entity, OdModelerWire& wire);
// Whether the edges' ends meet (within 1e-6).
bool odDbModelerWireIsClosed(const OdModelerWire& wire);

// What the entities with a body share: the body, its measures, its box and
// transform, and its stored form.
class OdDbModelerEntity : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbModelerEntity)

    // The body; null when it has none.
    OdModelerGeometryPtr body() const { return m_body; }
    // Takes the body (marks the geometry changed).
    void setBody(const OdModelerGeometryPtr& body);
    bool isNull() const { return !m_body || m_body->kind() == OdModelerGeometry::kEmpty; }
    // Whether the modeler's checks find the body sound.
    bool isValid() const { return m_body && m_body->isValid(); }
    // The area of its faces.
    OdResult getArea(double& area) const;
    // The tight box of its body (eNotApplicable without one).
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Rotations, uniform scales, mirrorings and moves; eNotApplicable for
    // others and without a body.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    // Draws the body's edges; a solid or surface then asks for the
    // viewport draw, which adds the outline its curved faces show in the
    // viewport's direction.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;

    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

    // The groups of the "AcDbModelerGeometry" subclass after its marker:
    // the format's version (70) and the body's text, through the format's
    // character map, as lines of group 1 (parts past 255 characters in
    // group 3).
    static void bodyGroups(const OdModelerGeometry* body, OdDxfGroupList& groups);
    // The text of those groups as stored (lines of group 1, continued by
    // group 3); bodyFromText undoes the character map.
    static std::string bodyText(const OdDxfGroupList& groups, int from, int to);

protected:
    void dxfOutBody(OdDbDxfOutFiler* filer) const;
    // Takes a group of a subclass after "AcDbModelerGeometry" that the
    // class writes itself; false keeps it as it came.
    virtual bool dxfInKind(OdDbDxfInFiler* /*filer*/) { return false; }
    // Called after the body changed.
    virtual void bodyChanged() {}
    // A body from the "AcDbModelerGeometry" groups' text, when it is this
    // kit's and a modeler is registered; null otherwise.
    static OdModelerGeometryPtr bodyFromText(const std::string& text);

    OdModelerGeometryPtr m_body;
};

class OdDbRegion : public OdDbModelerEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbRegion)

    // One region for every closed loop the curves make: each closed curve
    // alone, open curves joined end to end. Curves that close no loop are
    // left out; eInvalidInput when no region is made, and a modeler
    // failure when one cannot be made.
    static OdResult createFromCurves(const OdArray<OdRxObjectPtr>& curves, OdArray<OdRxObjectPtr>& regions);
    // The region's plane and its normal.
    OdResult getPlane(OdGePlane& plane) const;
    OdResult getNormal(OdGeVector3d& normal) const;
    // The area it encloses, holes taken out.
    OdResult getArea(double& area) const { return OdDbModelerEntity::getArea(area); }

    OdString dxfName() const override { return OdString("REGION"); }
    const char* const* dxfClassMarkers() const override;
};

class OdDb3dSolid : public OdDbModelerEntity
{
    ODKIT_DECLARE_MEMBERS(OdDb3dSolid)

    // A box of those sizes centred on the origin.
    OdResult createBox(double xLen, double yLen, double zLen);
    // The region pulled along the height (its normal's sense) with the
    // taper (radians, inwards for a positive angle).
    OdResult extrude(const OdDbRegion* region, double height, double taperAngle = 0.0);
    // The region turned about the axis by the angle (radians).
    OdResult revolve(const OdDbRegion* region, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                     double angleOfRevolution);
    // A closed curve or a region pulled along the vector; the options'
    // draft angle tapers it.
    OdResult createExtrudedSolid(OdDbEntity* sweepEntity, const OdGeVector3d& direction,
                                 const OdDbSweepOptions& options);
    // A closed curve or a region turned about the axis from the start
    // angle by the revolution angle.
    OdResult createRevolvedSolid(OdDbEntity* revolveEntity, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                 double revAngle, double startAngle, const OdDbRevolveOptions& options);
    // A closed curve or a region moved along the path curve.
    OdResult createSweptSolid(OdDbEntity* sweepEntity, OdDbEntity* pathEntity, const OdDbSweepOptions& options);
    // Through the closed cross sections, in order; along the path when
    // there is one. Guides are refused (eNotImplemented).
    OdResult createLoftedSolid(const OdDbEntityPtrArray& crossSections, const OdDbEntityPtrArray& guides,
                               OdDbEntity* pathEntity, const OdDbLoftOptions& options);

    // The volume and its centre.
    OdResult getMassProp(double& volume, OdGePoint3d& centroid) const;

    // Keeps the part on the side the plane's normal points to; the other
    // part comes back as a new solid when asked for (null when that part
    // is empty). The solid stays as it was when the cut fails; when it
    // lies wholly on the other side it becomes empty.
    OdResult getSlice(const OdGePlane& plane, bool getNegHalfToo, OdDb3dSolidPtr& negHalfSolid);
    // The same by a surface: this solid keeps the pieces on its normal's
    // side.
    OdResult getSlice(const OdDbSurface* surface, bool getNegHalfToo, OdDb3dSolidPtr& negHalfSolid);
    // The region where the plane cuts the solid (eNotApplicable when it
    // misses it).
    OdResult getSection(const OdGePlane& plane, OdDbRegionPtr& sectionRegion) const;

    OdString dxfName() const override { return OdString("3DSOLID"); }
    const char* const* dxfClassMarkers() const override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;
};

// A surface; its kinds remember how they were made.
class OdDbSurface : public OdDbModelerEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbSurface)

    OdString dxfName() const override { return OdString("SURFACE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

protected:
    // The kind's subclass marker ("AcDbExtrudedSurface", ...) and its
    // groups, in the format's full layout (its transform matrices
    // included, which other readers require).
    virtual void dxfOutKind(OdDbDxfOutFiler* /*filer*/) const {}
    // The groups of "AcDbSurface" and of the kind's subclass: the class
    // writes them all again, so none is kept.
    bool dxfInKind(OdDbDxfInFiler* filer) override;
    virtual void dxfInKindGroup(OdDbDxfInFiler* /*filer*/) {}
};

class OdDbExtrudedSurface : public OdDbSurface
{
    ODKIT_DECLARE_MEMBERS(OdDbExtrudedSurface)

    // A curve pulled along the vector (a region: its outline).
    OdResult createExtrudedSurface(OdDbEntity* sweepEntity, const OdGeVector3d& direction,
                                   const OdDbSweepOptions& options);
    OdGeVector3d getSweepVec() const { return m_direction; }

    OdString dxfName() const override { return OdString("EXTRUDEDSURFACE"); }
    const char* const* dxfClassMarkers() const override;

protected:
    void dxfOutKind(OdDbDxfOutFiler* filer) const override;
    void dxfInKindGroup(OdDbDxfInFiler* filer) override;

private:
    OdGeVector3d m_direction;
};

class OdDbSweptSurface : public OdDbSurface
{
    ODKIT_DECLARE_MEMBERS(OdDbSweptSurface)

    // A curve (a region: its outline) moved along the path.
    OdResult createSweptSurface(OdDbEntity* sweepEntity, OdDbEntity* pathEntity, const OdDbSweepOptions& options);
    const OdDbSweepOptions& sweepOptions() const { return m_options; }

    OdString dxfName() const override { return OdString("SWEPTSURFACE"); }
    const char* const* dxfClassMarkers() const override;

protected:
    void dxfOutKind(OdDbDxfOutFiler* filer) const override;
    void dxfInKindGroup(OdDbDxfInFiler* filer) override;

private:
    OdDbSweepOptions m_options;
};

class OdDbLoftedSurface : public OdDbSurface
{
    ODKIT_DECLARE_MEMBERS(OdDbLoftedSurface)

    // Through the cross sections (open or closed), in order; guides are
    // refused (eNotImplemented).
    OdResult createLoftedSurface(const OdDbEntityPtrArray& crossSections, const OdDbEntityPtrArray& guides,
                                 OdDbEntity* pathEntity, const OdDbLoftOptions& options, bool checkOnly = false);
    const OdDbLoftOptions& loftOptions() const { return m_options; }

    OdString dxfName() const override { return OdString("LOFTEDSURFACE"); }
    const char* const* dxfClassMarkers() const override;

protected:
    void dxfOutKind(OdDbDxfOutFiler* filer) const override;
    void dxfInKindGroup(OdDbDxfInFiler* filer) override;

private:
    OdDbLoftOptions m_options;
};

class OdDbRevolvedSurface : public OdDbSurface
{
    ODKIT_DECLARE_MEMBERS(OdDbRevolvedSurface)

    // A curve (a region: its outline) turned about the axis from the start
    // angle by the revolution angle.
    OdResult createRevolvedSurface(OdDbEntity* revolveEntity, const OdGePoint3d& axisPoint,
                                   const OdGeVector3d& axisDir, double revAngle, double startAngle,
                                   const OdDbRevolveOptions& options, bool checkOnly = false);
    double getRevolveAngle() const { return m_angle; }

    OdString dxfName() const override { return OdString("REVOLVEDSURFACE"); }
    const char* const* dxfClassMarkers() const override;

protected:
    void dxfOutKind(OdDbDxfOutFiler* filer) const override;
    void dxfInKindGroup(OdDbDxfInFiler* filer) override;

private:
    OdGePoint3d m_axisPoint;
    OdGeVector3d m_axisDir{0.0, 0.0, 1.0};
    double m_angle = 0.0;
};

// A 3D face: three or four corners (the fourth the third again for a
// triangle) and the invisible-edge flags.
class OdDbFace : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbFace)

    OdDbFace() = default;
    // The corners 0 to 3; eInvalidIndex for another index.
    OdResult getVertexAt(OdUInt16 index, OdGePoint3d& point) const;
    OdResult setVertexAt(OdUInt16 index, const OdGePoint3d& point);
    // Bit 0 to 3: the edge from that corner is invisible.
    OdInt16 invisibleEdges() const { return m_invisible; }
    void setInvisibleEdges(OdInt16 flags);

    // Its corners moved by any matrix.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
    // The edges that the flags do not hide; nothing when a corner is not
    // finite.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("3DFACE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_corners[4];
    OdInt16 m_invisible = 0;
};

using OdDbFacePtr = OdSmartPtr<OdDbFace>;
using OdDbExtrudedSurfacePtr = OdSmartPtr<OdDbExtrudedSurface>;
using OdDbSweptSurfacePtr = OdSmartPtr<OdDbSweptSurface>;
using OdDbLoftedSurfacePtr = OdSmartPtr<OdDbLoftedSurface>;
using OdDbRevolvedSurfacePtr = OdSmartPtr<OdDbRevolvedSurface>;
