// Proxies draw the graphics their program stored with them: a list of
// primitives and trait changes in the drawing file's binary form (the "310"
// groups after the size in group 92 or 160). Each command is read with
// bounds on its size and counts; a command the kit does not know is
// stepped over, and a broken list ends the drawing where it breaks.
#include "OdDbDrawSupport.h"
#include "OdDbEntities.h"
#include <QByteArray>
#include <cmath>
#include <cstring>

namespace {
// Little-endian reads inside one command.
class ProxyReader
{
public:
    ProxyReader(const char* data, qint64 size) : m_data(data), m_size(size) {}
    bool i32(OdInt32& v)
    {
        if (m_at + 4 > m_size)
            return false;
        OdUInt32 u = 0;
        for (int i = 3; i >= 0; --i)
            u = (u << 8) | OdUInt8(m_data[m_at + i]);
        v = OdInt32(u);
        m_at += 4;
        return true;
    }
    bool real(double& v)
    {
        if (m_at + 8 > m_size)
            return false;
        OdUInt64 u = 0;
        for (int i = 7; i >= 0; --i)
            u = (u << 8) | OdUInt8(m_data[m_at + i]);
        std::memcpy(&v, &u, sizeof v);
        m_at += 8;
        return std::isfinite(v);
    }
    bool point(OdGePoint3d& p) { return real(p.x) && real(p.y) && real(p.z); }
    bool vector(OdGeVector3d& v) { return real(v.x) && real(v.y) && real(v.z); }
    // A count of items of `itemSize` bytes that fit in what is left.
    bool count(OdInt32& n, qint64 itemSize)
    {
        return i32(n) && n >= 0 && qint64(n) * itemSize <= m_size - m_at;
    }

private:
    const char* m_data;
    qint64 m_size;
    qint64 m_at = 0;
};

// The proxy's graphics bytes: the 310 groups after its graphics size.
QByteArray proxyGraphics(const OdDxfGroupList& groups)
{
    QByteArray bytes;
    int at = groups.find(92);
    const int big = groups.find(160);
    if (at < 0 || (big >= 0 && big < at))
        at = big;
    if (at < 0)
        return bytes;
    for (int i = at + 1; i < groups.size() && groups.code(i) == 310; ++i) {
        const std::string_view hex = groups.text(i);
        bytes += QByteArray::fromHex(QByteArray(hex.data(), int(hex.size())));
    }
    return bytes;
}
} // namespace

bool OdDbProxyEntity::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const QByteArray bytes = proxyGraphics(m_groups);
    if (bytes.size() < 8)
        return true;
    ProxyReader head(bytes.constData(), bytes.size());
    OdInt32 total = 0, commands = 0;
    if (!head.i32(total) || !head.i32(commands) || commands < 0) {
        OdDbDraw::logOnce("proxy graphics that cannot be read were left out");
        return true;
    }
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    const OdGiFillType fillBefore = traits.fillType();
    const OdCmEntityColor colorBefore = traits.trueColor();
    int pushed = 0;
    qint64 at = 8;
    std::vector<OdGePoint3d> points;
    bool broken = false;
    for (OdInt32 c = 0; c < commands && !worldDraw->regenAbort(); ++c) {
        if (at + 8 > bytes.size()) {
            broken = true;
            break;
        }
        ProxyReader sizes(bytes.constData() + at, 8);
        OdInt32 size = 0, type = 0;
        sizes.i32(size);
        sizes.i32(type);
        if (size < 8 || qint64(size) > bytes.size() - at) {
            broken = true;
            break;
        }
        ProxyReader r(bytes.constData() + at + 8, size - 8);
        at += size;
        OdGePoint3d p0, p1, p2;
        OdGeVector3d n, v;
        double radius = 0.0, sweep = 0.0;
        OdInt32 count = 0, value = 0;
        switch (type) {
        case 2: // circle: centre, radius, normal
            if (r.point(p0) && r.real(radius) && r.vector(n))
                geometry.circle(p0, std::fabs(radius), OdDbDraw::usableNormal(n));
            break;
        case 3: // circle through three points
            if (r.point(p0) && r.point(p1) && r.point(p2))
                geometry.circle(p0, p1, p2);
            break;
        case 4: // arc: centre, radius, normal, start vector, sweep, type
            if (r.point(p0) && r.real(radius) && r.vector(n) && r.vector(v) && r.real(sweep)) {
                r.i32(value);
                geometry.circularArc(p0, std::fabs(radius), OdDbDraw::usableNormal(n), v, sweep,
                                     value >= 0 && value <= 2 ? OdGiArcType(value) : kOdGiArcSimple);
            }
            break;
        case 5: // arc through three points, type
            if (r.point(p0) && r.point(p1) && r.point(p2)) {
                r.i32(value);
                geometry.circularArc(p0, p1, p2, value >= 0 && value <= 2 ? OdGiArcType(value) : kOdGiArcSimple);
            }
            break;
        case 6:  // polyline
        case 7:  // polygon
        case 32: // polyline with a normal after its points
            if (r.count(count, 24) && count >= 1) {
                points.resize(size_t(count));
                bool good = true;
                for (OdInt32 i = 0; i < count && good; ++i)
                    good = r.point(points[size_t(i)]);
                if (!good)
                    break;
                if (type == 7)
                    geometry.polygon(count, points.data());
                else
                    geometry.polyline(count, points.data());
            }
            break;
        case 12: // construction line
        case 13: // ray
            if (r.point(p0) && r.point(p1)) {
                if (type == 12)
                    geometry.xline(p0, p1);
                else
                    geometry.ray(p0, p1);
            }
            break;
        case 14: // colour index
            if (r.i32(value) && value >= 0 && value <= 256)
                traits.setColor(OdUInt16(value));
            break;
        case 20: // fill on (1) or off
            if (r.i32(value))
                traits.setFillType(value == 1 ? kOdGiFillAlways : kOdGiFillNever);
            break;
        case 22: // true colour
            if (r.i32(value))
                traits.setTrueColor(OdCmEntityColor(OdUInt8((value >> 16) & 0xFF), OdUInt8((value >> 8) & 0xFF),
                                                    OdUInt8(value & 0xFF)));
            break;
        case 29: // push a model transform: 16 entries, row by row
        case 30: {
            OdGeMatrix3d m;
            bool good = true;
            for (int i = 0; i < 16 && good; ++i)
                good = r.real(m.entry[i / 4][i % 4]);
            if (good && pushed < 64) {
                geometry.pushModelTransform(m);
                ++pushed;
            }
            break;
        }
        case 31: // pop a model transform
            if (pushed > 0) {
                geometry.popModelTransform();
                --pushed;
            }
            break;
        default: break; // extents, traits and kinds not followed
        }
    }
    while (pushed-- > 0)
        geometry.popModelTransform();
    traits.setFillType(fillBefore);
    traits.setTrueColor(colorBefore);
    if (broken)
        OdDbDraw::logOnce("proxy graphics broken part way were drawn as far as they go");
    return true;
}
