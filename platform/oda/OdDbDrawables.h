#pragma once
// Drawing objects with the data that the graphics system draws: the blocks
// of a database and the entities in them (splines), the OLE frame class and
// object ids.
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdGi.h"
#include "OdSmartPtr.h"

class OdDbBlockTableRecord;

// The reference to a drawing object; null when it names none.
class OdDbObjectId
{
public:
    OdDbObjectId() = default;
    explicit OdDbObjectId(OdDbObject* object) : m_object(object) {}
    bool isNull() const { return m_object == nullptr; }
    // The object, or null.
    OdSmartPtr<OdDbObject> openObject() const { return OdSmartPtr<OdDbObject>(m_object); }
    bool operator==(const OdDbObjectId& o) const { return m_object == o.m_object; }
    bool operator!=(const OdDbObjectId& o) const { return m_object != o.m_object; }

private:
    OdDbObject* m_object = nullptr;
};

// What an entity brings to the graphics system: its block and database, its
// colour and the box of its geometry.
class OdDbDrawableEntity : public OdGiDrawable
{
public:
    ~OdDbDrawableEntity() override;
    // Null until the entity is appended to a block.
    OdDbBlockTableRecord* ownerBlock() const { return m_owner; }
    OdDbDatabase* database() const;
    OdCmEntityColor color() const { return m_color; }
    void setColor(const OdCmEntityColor& color) { m_color = color; }
    // False when the entity has no geometry.
    virtual bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const = 0;
    // Sets the entity's colour in the traits; an entity drawable.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

private:
    friend class OdDbBlockTableRecord;
    OdDbBlockTableRecord* m_owner = nullptr;
    OdCmEntityColor m_color;
};

// A block: model space ("*Model_Space"), paper space ("*Paper_Space") or a
// block definition, holding its entities.
class OdDbBlockTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbBlockTableRecord)

    static const OdString& modelSpaceName();
    static const OdString& paperSpaceName();

    OdDbBlockTableRecord() = default;
    ~OdDbBlockTableRecord() override;
    static OdSmartPtr<OdDbBlockTableRecord> createObject(OdDbDatabase* database, const OdString& name);

    OdDbDatabase* database() const { return m_database; }
    const OdString& getName() const { return m_name; }
    // The database's model or paper space block (names ignore case).
    bool isModelSpace() const;
    bool isPaperSpace() const;

    // Keeps a reference to the entity, which then lies in this block.
    // Throws OdError(eInvalidInput) for an entity that lies in a block.
    template <class Entity>
    void appendEntity(Entity* entity)
    {
        appendEntity(static_cast<OdRxObject*>(entity), static_cast<OdDbDrawableEntity*>(entity));
    }
    unsigned entityCount() const { return m_entities.length(); }

private:
    void appendEntity(OdRxObject* object, OdDbDrawableEntity* entity);
    OdDbDatabase* m_database = nullptr;
    OdString m_name;
    OdArray<OdRxObjectPtr> m_entities;
    OdArray<OdDbDrawableEntity*> m_drawables;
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
    void setCvFrame(bool show) { m_cvFrame = show; }
    bool isClosed() const { return m_closed; }
    int degree() const;
    const OdArray<OdGePoint3d>& controlPoints() const { return m_points; }
    void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, OdArray<OdGePoint3d>& controlPoints,
                      OdArray<double>& knots, OdArray<double>& weights) const;
    // The normal of the spline's plane.
    OdGeVector3d normal() const { return m_normal; }
    void setNormal(const OdGeVector3d& normal) { m_normal = normal; }
    // Points of the curve, `perSpan` for each knot span, first and last included.
    OdArray<OdGePoint3d> samplePoints(int perSpan = 16) const;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const override;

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
