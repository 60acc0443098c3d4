// Moving entities whose kinds take no other transform here: points,
// ellipses, texts, multiline texts, block references (with their
// attributes), hatches, splines, polylines of vertices, dimensions (with
// their blocks), viewports, and of the kinds kept as groups solids, traces,
// rays, construction lines, leaders, images and OLE frames (multileaders
// move in their own file). A matrix that is not a pure translation
// leaves them as they are (eNotApplicable).
#include "OdResBuf.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbHelix.h"
#include "OdDbPolylines.h"
#include "OdDbProxy.h"
#include "OdDxfCodec.h"
#include <QByteArray>
#include <algorithm>
#include <initializer_list>
#include <vector>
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

// The frame of a move: eNotApplicable for a matrix that is not a pure
// translation, else the entity's own shift by the offset. Each shift begins
// with the entity's graphicsChanged() (its own, not callable from here).
template <typename Shift>
OdResult movedBy(const OdGeMatrix3d& matrix, Shift shift)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    shift(offset);
    return eOk;
}
} // namespace

OdResult OdDbPoint::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) { graphicsChanged(); m_position += offset; });
}

OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) { graphicsChanged(); m_center += offset; });
}

OdResult OdDbText::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) {
        graphicsChanged();
        m_position += offset;
        m_alignment += offset;
    });
}

OdResult OdDbMText::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) { graphicsChanged(); m_location += offset; });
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
    return movedBy(matrix, [this](const OdGeVector3d& offset) {
        graphicsChanged();
        for (OdGePoint3d& p : m_points)
            p += offset;
        for (OdGePoint3d& p : m_fitPoints)
            p += offset;
    });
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

namespace {
// The offset in the axes of the plane of the normal (an object's OCS).
OdGeVector3d inPlaneOf(const OdGeVector3d& normal, const OdGeVector3d& offset)
{
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal.isZeroLength() ? OdGeVector3d(0, 0, 1) : normal);
    return OdGeVector3d(offset.dotProduct(plane * OdGeVector3d(1, 0, 0)), offset.dotProduct(plane * OdGeVector3d(0, 1, 0)),
                        offset.dotProduct(plane * OdGeVector3d(0, 0, 1)));
}


} // namespace

OdResult OdDb2dPolyline::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    // Every vertex opens before anything moves.
    std::vector<OdDbObjectPtr> vertices;
    for (const OdDbObjectId& id : m_vertices) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) != eOk || !OdDbVertex::cast(object.get()))
            return eNotApplicable;
        vertices.push_back(object);
    }
    graphicsChanged();
    const bool inSpace = is3d() || isPolygonMesh() || isPolyFaceMesh();
    // A 2D polyline's vertices lie in its plane, at its elevation.
    const OdGeVector3d shift = inSpace ? offset : inPlaneOf(m_normal, offset);
    if (!inSpace)
        m_elevation.z += shift.z;
    for (const OdDbObjectPtr& object : vertices) {
        auto* vertex = OdDbVertex::cast(object.get());
        // A face record holds indices, not a point.
        if ((vertex->vertexFlags() & 128) && !(vertex->vertexFlags() & 64))
            continue;
        const OdGePoint3d p = vertex->position();
        vertex->setPosition(inSpace ? p + offset : OdGePoint3d(p.x + shift.x, p.y + shift.y, p.z));
    }
    return eOk;
}

bool OdDbDimension::isConstraintDynamic() const
{
    const OdResBufPtr data = xData(OdString("ACDB_DYNAMIC_CONSTRAINT"));
    const OdResBufPtr flag = data.isNull() ? data : data->next();
    return !flag.isNull() && flag->restype() == 1070 && flag->getInt16() == 1;
}

void OdDbDimension::setConstraintDynamic(bool dynamic)
{
    OdResBufPtr data = OdResBuf::newRb(1001, OdString("ACDB_DYNAMIC_CONSTRAINT"));
    if (dynamic)
        data->setNext(OdResBuf::newRb(1070, OdInt16(1)));
    setXData(data.get());
}

void OdDbDimension::setBlockName(const OdString& name)
{
    assertWriteEnabled();
    m_block = name;
}

OdResult OdDbDimension::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    // The block's entities stand where the dimension is drawn: they move
    // first, and back again when one of them cannot.
    OdDbDatabase* db = database();
    if (db && !m_block.isEmpty()) {
        OdDbObjectPtr tableObject, blockObject;
        OdDbSymbolTable* table = db->getBlockTableId().openObject(tableObject, OdDb::kForRead) == eOk
                                     ? dynamic_cast<OdDbSymbolTable*>(tableObject.get())
                                     : nullptr;
        const OdDbObjectId blockId = table ? table->getAt(m_block) : OdDbObjectId();
        if (!blockId.isNull() && blockId.openObject(blockObject, OdDb::kForRead) == eOk)
            if (auto* block = dynamic_cast<OdDbBlockTableRecord*>(blockObject.get())) {
                std::vector<OdDbEntityPtr> moved;
                bool failed = false;
                for (const OdDbObjectId& id : block->entityIds()) {
                    OdDbObjectPtr object;
                    auto* entity = id.openObject(object, OdDb::kForWrite) == eOk ? dynamic_cast<OdDbEntity*>(object.get())
                                                                                  : nullptr;
                    if (!entity || entity->transformBy(matrix) != eOk) {
                        failed = true;
                        break;
                    }
                    moved.emplace_back(entity);
                }
                if (failed) {
                    const OdGeMatrix3d back = OdGeMatrix3d::translation(-offset);
                    for (const OdDbEntityPtr& entity : moved)
                        entity->transformBy(back);
                    return eNotApplicable;
                }
            }
    }
    graphicsChanged();
    // Definition points in world coordinates, the text's and the clones'
    // points in the dimension's plane.
    m_defPoint += offset;
    for (OdGePoint3d& p : m_points)
        p += offset;
    const OdGeVector3d inPlane = inPlaneOf(m_normal, offset);
    m_textPosition += inPlane;
    m_clonePoint += inPlane;
    return eOk;
}

namespace {
// Adds the offset to every point of the codes in the groups before the
// extended data.
void shiftPointGroups(OdDxfGroupList& groups, std::initializer_list<int> codes, const OdGeVector3d& offset)
{
    for (int i = 0; i < groups.size() && groups.code(i) < 1000; ++i)
        if (std::find(codes.begin(), codes.end(), groups.code(i)) != codes.end())
            odDxfShiftGroupPoint(groups, i, offset);
}
} // namespace

OdResult OdDbViewport::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) { graphicsChanged(); m_center += offset; });
}

OdResult OdDbKeptRasterImage::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) {
        graphicsChanged();
        // The insertion point (world coordinates) after the image's marker.
        shiftPointGroups(m_groups, {10}, offset);
        OdArray<OdGePoint3d> frame;
        getVertices(frame);
        if (!frame.isEmpty()) {
            for (OdGePoint3d& p : frame)
                p += offset;
            setVertices(frame);
        }
    });
}

OdResult OdDbKeptOle2Frame::transformBy(const OdGeMatrix3d& matrix)
{
    return movedBy(matrix, [this](const OdGeVector3d& offset) {
        graphicsChanged();
        // Its upper left and lower right corners, in world coordinates.
        shiftPointGroups(m_groups, {10, 11}, offset);
    });
}

OdResult OdDbUnknownEntity::transformBy(const OdGeMatrix3d& matrix)
{
    OdGeVector3d offset;
    const QString kind = QString(m_dxfName).toUpper();
    if (!translationOf(matrix, offset))
        return eNotApplicable;
    // A ray's and a construction line's base point, a leader's vertices:
    // world coordinates; their directions and offsets stay.
    if (kind == QLatin1String("RAY") || kind == QLatin1String("XLINE") || kind == QLatin1String("LEADER")) {
        graphicsChanged();
        shiftPointGroups(m_groups, {10}, offset);
        return eOk;
    }
    if (kind != QLatin1String("SOLID") && kind != QLatin1String("TRACE"))
        return eNotApplicable;
    // Four corners in the plane of the normal (210), before the extended data.
    OdGeVector3d normal(0, 0, 1);
    const int at = m_groups.find(210);
    if (at >= 0 && at + 2 < m_groups.size())
        normal = OdGeVector3d(odDxfGroupReal(m_groups.text(at)), odDxfGroupReal(m_groups.text(at + 1)), odDxfGroupReal(m_groups.text(at + 2)));
    const OdGeVector3d shift = inPlaneOf(normal, offset);
    graphicsChanged();
    for (int i = 0; i < m_groups.size() && m_groups.code(i) < 1000; ++i)
        if (m_groups.code(i) >= 10 && m_groups.code(i) <= 13)
            odDxfShiftGroupPoint(m_groups, i, shift);
    return eOk;
}
