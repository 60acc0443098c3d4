#pragma once
// Drawing objects with the data that the graphics system draws: the blocks
// of a database and the entities in them (splines), and the OLE frame
// class.
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdGeNurbCurve3d.h"
#include "OdGi.h"
#include "OdSmartPtr.h"

// What an entity brings to the graphics system: its colour and the box of
// its geometry. The entity's block and database are those of its object.
// A class deriving from OdDbEntity too answers the entity's attributes
// (override subSetAttributes to say which).
class OdDbDrawableEntity : public virtual OdGiDrawable
{
public:
    ~OdDbDrawableEntity() override;
    // An entity of the database answers its own colour.
    virtual OdCmEntityColor color() const { return m_color; }
    virtual void setColor(const OdCmEntityColor& color) { m_color = color; }
    // False when the entity has no geometry.
    virtual bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const = 0;
    // Sets the entity's colour in the traits; an entity drawable.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

private:
    OdCmEntityColor m_color;
};

// A block: model space ("*Model_Space"), paper space ("*Paper_Space", and
// "*Paper_Space0"… for further layouts) or a block definition, owning its
// entities (by id) and its begin and end entities.
//
// A block is a drawable: its world draw draws each entity that is not
// erased as a nested drawable, in order (a block other than a layout leaves
// out its attribute definitions that are not constant: their references
// draw their attributes instead).
class OdDbBlockTableRecord : public OdDbSymbolTableRecord, public virtual OdGiDrawable
{
    ODKIT_DECLARE_MEMBERS(OdDbBlockTableRecord)

    OdDbStub* id() const override { return objectId(); }
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    static const OdString& modelSpaceName();
    static const OdString& paperSpaceName();

    OdDbBlockTableRecord() = default;
    // A block of that name, added to the database when one is given.
    static OdSmartPtr<OdDbBlockTableRecord> createObject(OdDbDatabase* database, const OdString& name);

    // The database's model or paper space block (names ignore case).
    bool isModelSpace() const;
    bool isPaperSpace() const;
    // The block of a layout: model space or any paper space.
    bool isLayout() const;
    OdDbObjectId getLayoutId() const { return m_layout; }
    void setLayoutId(const OdDbObjectId& id);
    // Units of the block's drawing (group 70; 0 none).
    OdInt16 insertUnits() const { return m_units; }

    // Adds the entity to the block's database, owned by this block, and
    // answers its id; recorded for undo. Throws OdError(eNullPtr) for null,
    // eNotInDatabase while the block is in no database, eAlreadyInDb for an
    // entity in a database and eNotOpenForWrite unless the block is open
    // for write.
    OdDbObjectId appendEntity(OdDbEntity* entity);
    // The entities' ids in order of appending, erased ones when asked.
    OdArray<OdDbObjectId> entityIds(bool includeErased = false) const;
    // The same, not erased, as the stubs the ids name (no references are
    // counted: for a walk while the block stays open).
    void entityStubs(std::vector<OdDbStub*>& stubs) const;
    // Entities not erased.
    unsigned entityCount() const { return entityIds().length(); }
    // The block's "BLOCK" and "ENDBLK" entities; null until it has them.
    OdDbObjectId blockBeginId() const { return m_begin; }
    OdDbObjectId blockEndId() const { return m_end; }
    // The base point of the block's definition.
    OdGePoint3d origin() const;
    // Whether what the block's entities draw lies in one plane parallel to
    // the block's XY plane (nested references count by their insertion
    // points), and that plane's z; a block that draws nothing is flat at its
    // base point.
    bool flatLevel(double& level) const;

    // For the drawing reader: an entity that it added already, and the
    // begin and end entities.
    void appendLoadedEntity(const OdDbObjectId& id) { m_entities.append(id); }
    void setBlockEnds(const OdDbObjectId& begin, const OdDbObjectId& end);

    OdString dxfName() const override { return OdString("BLOCK_RECORD"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

    // The name and the entities' ids, after the owner.
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;

private:
    OdArray<OdDbObjectId> m_entities;
    OdDbObjectId m_layout;
    OdDbObjectId m_begin;
    OdDbObjectId m_end;
    OdInt16 m_units = 0;
    OdInt16 m_explodable = 1;
    OdInt16 m_scalable = 0;
    bool m_hasLayout = false;
    // Which of the groups 70, 280 and 281 the record had (all for one made here).
    OdUInt8 m_present = 7;
};

using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

// A spline of the drawing with its data, of the kit's spline class. A spline
// made here is defined by control points (degree up to 3, clamped, or
// periodic when closed) or by fit points (its control points are then the
// fit points); a spline read from a drawing keeps its NURBS data as given:
// knots, weights, control and fit points, tangents and tolerances.
class OdDbSplineImpl : public OdDbSpline, public OdDbDrawableEntity
{
public:
    enum SplineType
    {
        kFitPoints = 0,
        kControlPoints = 1,
    };

    static OdSmartPtr<OdDbSplineImpl> createByControlPoints(const OdArray<OdGePoint3d>& controlPoints,
                                                            int degree = 3, bool closed = false);
    static OdSmartPtr<OdDbSplineImpl> createByFitPoints(const OdArray<OdGePoint3d>& fitPoints);
    // A copy of its curve data and properties, outside any database.
    OdSmartPtr<OdDbSplineImpl> copy() const;

    SplineType type() const { return m_type; }
    // Whether the control frame is shown.
    bool cvFrame() const { return m_cvFrame; }
    void setCvFrame(bool show);
    bool isClosed() const override { return m_closed; }
    // Through the curve's sample points.
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult getArea(double& area) const override;
    bool isRational() const { return !m_weights.isEmpty(); }
    int degree() const;
    const OdArray<OdGePoint3d>& controlPoints() const { return m_points; }
    const OdArray<OdGePoint3d>& fitPoints() const { return m_fitPoints; }
    // Moves one control point; the fit points (and their tangents), which
    // no longer describe the curve, go. False for an index out of range.
    bool setControlPointAt(int index, const OdGePoint3d& point);
    // Moves one fit point of a spline defined by fit points (and the
    // control point that stands for it in one made here). False for an
    // index out of range or a spline defined by control points.
    bool setFitPointAt(int index, const OdGePoint3d& point);
    void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, OdArray<OdGePoint3d>& controlPoints,
                      OdArray<double>& knots, OdArray<double>& weights) const;
    // The normal of the spline's plane.
    OdGeVector3d normal() const { return m_normal; }
    void setNormal(const OdGeVector3d& normal);
    // Points of the curve, `perSpan` for each knot span, first and last
    // included (at most a million); the curve through the fit points when it
    // has no control points; its points as they are when they make no curve.
    OdArray<OdGePoint3d> samplePoints(int perSpan = 16) const;
    // The curve as a NURBS curve: of its control points, knots and weights,
    // or interpolating its fit points (cubic, through the tangents when
    // given); false when its data make no curve (OdGeNurbCurve3d::isValid).
    bool nurbsCurve(OdGeNurbCurve3d& curve) const;

    // The colour is the entity's.
    OdCmEntityColor color() const override { return OdDbEntity::color(); }
    void setColor(const OdCmEntityColor& color) override { OdDbEntity::setColor(color); }

    // The entity's attributes (both bases have some).
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override
    {
        return OdDbEntity::subSetAttributes(traits);
    }
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation) of the whole entity; other matrices answer
    // eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
    bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const override;

    OdString dxfName() const override { return OdString("SPLINE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

    // The drawing data (with the base), the kind and the frame switch.
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;

protected:
    // A group of a subclass after the spline's own that a derived class
    // reads (true when it took it); the spline's reader asks it first.
    virtual bool dxfInSubclassGroup(OdDbDxfInFiler* /*filer*/) { return false; }
    // Replaces the curve by the non-rational NURBS data given (no fit
    // points, not closed, not planar).
    void setNurbsData(int degree, const OdArray<OdGePoint3d>& controlPoints, const OdArray<double>& knots);

private:
    OdArray<double> knotVector() const;
    SplineType m_type = kControlPoints;
    OdArray<OdGePoint3d> m_points;
    int m_degree = 3;
    bool m_closed = false;
    bool m_periodic = false;
    bool m_cvFrame = false;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    // As read from a drawing; empty for a spline made here.
    OdArray<double> m_knots;
    OdArray<double> m_weights;
    OdArray<OdGePoint3d> m_fitPoints;
    OdInt16 m_flags = -1; // group 70 as read; -1 for a spline made here
    bool m_hasNormal = false;
    bool m_hasTangents[2] = {false, false};
    OdGeVector3d m_tangents[2];
    double m_tolerances[3] = {0.0000000001, 0.0000000001, 0.0000000001};
    OdUInt8 m_tolerancesPresent = 3; // bits of 42, 43, 44
};

using OdDbSplineImplPtr = OdSmartPtr<OdDbSplineImpl>;

// An OLE object embedded in a drawing.
class OdDbOle2Frame : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbOle2Frame)

    // The frame of one read from a drawing (its corners, groups 10 and
    // 11); the object itself is not drawn.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
};

// An OLE frame read from a drawing: its data as groups.
class OdDbKeptOle2Frame : public OdDbOle2Frame, public OdDbDxfRawGroups
{
public:
    OdDbKeptOle2Frame() { m_dxfName = OdString("OLE2FRAME"); }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }
    // A move (translation) moves its corners; other matrices answer
    // eNotApplicable.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
};
