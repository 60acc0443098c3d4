#pragma once
// Drawing objects with the data that the graphics system draws: the blocks
// of a database and the entities in them (splines), and the OLE frame
// class.
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdGi.h"
#include "OdSmartPtr.h"

// What an entity brings to the graphics system: its colour and the box of
// its geometry. The entity's block and database are those of its object.
class OdDbDrawableEntity : public OdGiDrawable
{
public:
    ~OdDbDrawableEntity() override;
    OdCmEntityColor color() const { return m_color; }
    void setColor(const OdCmEntityColor& color) { m_color = color; }
    // False when the entity has no geometry.
    virtual bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const = 0;
    // Sets the entity's colour in the traits; an entity drawable.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

private:
    OdCmEntityColor m_color;
};

// A block: model space ("*Model_Space"), paper space ("*Paper_Space") or a
// block definition, owning its entities (by id).
class OdDbBlockTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbBlockTableRecord)

    static const OdString& modelSpaceName();
    static const OdString& paperSpaceName();

    OdDbBlockTableRecord() = default;
    // A block of that name, added to the database when one is given.
    static OdSmartPtr<OdDbBlockTableRecord> createObject(OdDbDatabase* database, const OdString& name);

    const OdString& getName() const { return m_name; }
    // The database's model or paper space block (names ignore case).
    bool isModelSpace() const;
    bool isPaperSpace() const;

    // Adds the entity to the block's database, owned by this block, and
    // answers its id; recorded for undo. Throws OdError(eNullPtr) for null,
    // eNotInDatabase while the block is in no database, eAlreadyInDb for an
    // entity in a database and eNotOpenForWrite unless the block is open
    // for write.
    OdDbObjectId appendEntity(OdDbEntity* entity);
    // The entities' ids in order of appending, erased ones when asked.
    OdArray<OdDbObjectId> entityIds(bool includeErased = false) const;
    // Entities not erased.
    unsigned entityCount() const { return entityIds().length(); }

    // The name and the entities' ids, after the owner.
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;

private:
    OdString m_name;
    OdArray<OdDbObjectId> m_entities;
};

using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

// A spline of the drawing with its data, of the kit's spline class. A spline
// is defined by control points (degree up to 3, clamped, or periodic when
// closed) or by fit points (its control points are then the fit points).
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

    SplineType type() const { return m_type; }
    // Whether the control frame is shown.
    bool cvFrame() const { return m_cvFrame; }
    void setCvFrame(bool show);
    bool isClosed() const { return m_closed; }
    int degree() const;
    const OdArray<OdGePoint3d>& controlPoints() const { return m_points; }
    void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, OdArray<OdGePoint3d>& controlPoints,
                      OdArray<double>& knots, OdArray<double>& weights) const;
    // The normal of the spline's plane.
    OdGeVector3d normal() const { return m_normal; }
    void setNormal(const OdGeVector3d& normal);
    // Points of the curve, `perSpan` for each knot span, first and last included.
    OdArray<OdGePoint3d> samplePoints(int perSpan = 16) const;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const override;

    // The definition, the frame switch, the normal and the colour, after
    // the owner.
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;

private:
    OdArray<double> knotVector() const;
    SplineType m_type = kControlPoints;
    OdArray<OdGePoint3d> m_points;
    int m_degree = 3;
    bool m_closed = false;
    bool m_cvFrame = false;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
};

using OdDbSplineImplPtr = OdSmartPtr<OdDbSplineImpl>;

// An OLE object embedded in a drawing.
class OdDbOle2Frame : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbOle2Frame)
};
