#pragma once
// The common base of the kit's 3D geometry values: each knows its kind,
// so a caller handed "some curve" can tell a line segment from an arc.
// The kind is fixed when the value is made; copies keep it.

namespace OdGe {
enum EntityId : int
{
    kLine3d = 22,
    kLineSeg3d = 23,
    kCircArc3d = 31,
    kEllipArc3d = 32,
};
} // namespace OdGe

class OdGeEntity3d
{
public:
    OdGe::EntityId type() const { return m_type; }
    bool isKindOf(OdGe::EntityId type) const { return m_type == type; }

protected:
    explicit OdGeEntity3d(OdGe::EntityId type) : m_type(type) {}

private:
    OdGe::EntityId m_type;
};
