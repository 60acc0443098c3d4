#pragma once
// What the drawing commands show while a point or distance request
// follows the cursor: the circle that the radius (or diameter) shown would
// make, and the entities being moved or copied, following the cursor from
// the base point. The request draws them as DRAGMODE says.
#include "KrInputPointManager.h"
#include "OdDbEntities.h"
#include <vector>

namespace KrExt {

class CirclePreview : public CKrEdInputTracker
{
public:
    // The circle about the centre, with the drawing's current properties;
    // the cursor's distance from the centre is its radius, or its diameter.
    CirclePreview(OdDbDatabase* database, const OdGePoint3d& center, bool diameter);
    const char* GetName() const override { return "KrExtCirclePreview"; }
    void setValue(const OdGePoint3d& point) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
    // The radius shown; 0 before the cursor was seen.
    double GetRadius() const { return m_circle->radius(); }

private:
    OdDbDatabase* m_database;
    OdSmartPtr<OdDbCircle> m_circle;
    bool m_diameter;
    bool m_shown = false;
};

class DisplacementPreview : public CKrEdInputTracker
{
public:
    // The entities of the drawing, moved by the cursor's point less the
    // base point.
    DisplacementPreview(std::vector<OdDbObjectId> ids, const OdGePoint3d& base) : m_ids(std::move(ids)), m_base(base)
    {
    }
    const char* GetName() const override { return "KrExtDisplacementPreview"; }
    void setValue(const OdGePoint3d& point) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
    // The displacement shown; none before the cursor was seen.
    const OdGeVector3d& GetOffset() const { return m_offset; }

private:
    std::vector<OdDbObjectId> m_ids;
    OdGePoint3d m_base;
    OdGeVector3d m_offset;
    bool m_shown = false;
};

} // namespace KrExt
