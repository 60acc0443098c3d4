// Moving entities whose kinds take no other transform here: points,
// ellipses, texts, multiline texts, block references (with their
// attributes), hatches and splines. A matrix that is not a pure translation
// leaves them as they are (eNotApplicable).
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbHelix.h"
#include <cmath>

namespace {
// The translation of the matrix; false when the matrix does more than move
// (or holds values that are not finite).
bool translationOf(const OdGeMatrix3d& matrix, OdGeVector3d& offset)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const double value = matrix(row, column);
            if (!std::isfinite(value))
                return false;
            if (column == 3 && row < 3)
                continue;
            if (std::fabs(value - (row == column ? 1.0 : 0.0)) > 1e-12)
                return false;
        }
    offset = OdGeVector3d(matrix(0, 3), matrix(1, 3), matrix(2, 3));
    return true;
}
} // namespace

OdResult OdDbPoint::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    graphicsChanged();
    m_position += offset;
    return eOk;
}

OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    graphicsChanged();
    m_center += offset;
    return eOk;
}

OdResult OdDbText::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    graphicsChanged();
    m_position += offset;
    m_alignment += offset;
    return eOk;
}

OdResult OdDbMText::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    graphicsChanged();
    m_location += offset;
    return eOk;
}

OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    // The attributes of a reference in a drawing go along; one that does
    // not open stops the move before anything changed.
    std::vector<OdDbObjectPtr> attributes;
    for (const OdDbObjectId& id : m_attributes) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) != eOk || !OdDbAttribute::cast(object.get()))
            return eNotApplicable;
        attributes.push_back(object);
    }
    graphicsChanged();
    m_position += offset;
    for (const OdDbObjectPtr& attribute : attributes)
        OdDbAttribute::cast(attribute.get())->transformBy(matrix);
    return eOk;
}

OdResult OdDbHatch::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    // Groups kept whole are written back as they were read.
    if (m_keptWhole || !translationOf(matrix, offset))
        return eNotApplicable;
    // The loops lie in the hatch's plane: the move in its axes.
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(m_normal.isZeroLength() ? OdGeVector3d(0, 0, 1) : m_normal);
    const OdGeVector3d xAxis = plane * OdGeVector3d(1, 0, 0);
    const OdGeVector3d yAxis = plane * OdGeVector3d(0, 1, 0);
    const OdGeVector3d zAxis = plane * OdGeVector3d(0, 0, 1);
    const double dx = offset.dotProduct(xAxis);
    const double dy = offset.dotProduct(yAxis);
    const auto shift = [dx, dy](OdGePoint2d& p) { p = OdGePoint2d(p.x + dx, p.y + dy); };
    graphicsChanged();
    m_elevation.z += offset.dotProduct(zAxis);
    for (Loop& loop : m_loops) {
        for (OdGePoint2d& p : loop.vertices)
            shift(p);
        for (Edge& edge : loop.edges) {
            switch (edge.type) {
            case Edge::kLine:
                shift(edge.start);
                shift(edge.end);
                break;
            case Edge::kCircularArc:
            case Edge::kEllipticalArc: // its end is the major axis, not a point
                shift(edge.start);
                break;
            case Edge::kSpline:
                for (OdGePoint2d& p : edge.controlPoints)
                    shift(p);
                for (OdGePoint2d& p : edge.fitPoints)
                    shift(p);
                break;
            }
        }
    }
    for (OdGePoint2d& p : m_seeds)
        shift(p);
    // The pattern moves with the hatch.
    shift(m_origin);
    for (PatternLine& line : m_patternLines)
        shift(line.base);
    return eOk;
}

OdResult OdDbSplineImpl::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    graphicsChanged();
    for (OdGePoint3d& p : m_points)
        p += offset;
    for (OdGePoint3d& p : m_fitPoints)
        p += offset;
    return eOk;
}

OdResult OdDbHelix::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    const OdResult moved = OdDbSplineImpl::transformBy(matrix);
    if (moved != eOk)
        return moved;
    m_axisPoint += offset;
    m_startPoint += offset;
    return eOk;
}
