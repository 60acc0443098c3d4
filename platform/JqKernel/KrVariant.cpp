/*
 * Serializes a variant, reads it back and compares two of them. Save runs write and Load runs read
 * over streams that setUp configures alike, and both recurse into the value and tag of every
 * collection element. The getters go through get_if, so asking for another kind gives a default
 * value instead of throwing.
 */
#include "KrVariant.h"
#include "OdDbDatabase.h"
#include <QDataStream>

namespace {
// Collections inside collections are read this deep at most.
constexpr int kMaxDepth = 16;

// Both directions depend on identical settings. Without the fixed version the stream would follow
// the Qt library in use, and bytes stored earlier might no longer read back.
void setUp(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_5_15);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

void write(QDataStream& out, const CKrVariant& v)
{
    // The kind is the index of the alternative in m_value, so the order of the std::variant, the
    // Type numbers and the stored bytes are tied together; reordering any of them changes the
    // meaning of saved data.
    out << qint32(v.GetType());
    switch (v.GetType()) {
    case CKrVariant::kEmpty: break;
    case CKrVariant::kBool: out << v.GetBool(); break;
    case CKrVariant::kInt32: out << v.GetInt32(); break;
    case CKrVariant::kDouble: out << v.GetDouble(); break;
    // The cast selects QString's own stream operator.
    case CKrVariant::kString: out << static_cast<const QString&>(v.GetString()); break;
    case CKrVariant::kPoint: {
        const OdGePoint3d p = v.GetPoint();
        out << p.x << p.y << p.z;
        break;
    }
    case CKrVariant::kObjectId: out << quint64(OdUInt64(v.GetObjectId().getHandle())); break;
    case CKrVariant::kCollection: {
        const CKrVariantCollection elements = v.GetCollection();
        out << quint32(elements.size());
        for (const CKrVariantCollectionElement& e : elements) {
            // A missing pointer is written as an empty variant, so each element always has two
            // parts; it loads as a pointer to an empty variant, which operator== treats as the
            // same.
            write(out, e.value ? *e.value : CKrVariant());
            write(out, e.tag ? *e.tag : CKrVariant());
        }
        break;
    }
    }
}

// False for bytes that are not a variant.
bool read(QDataStream& in, OdDbDatabase* database, CKrVariant& v, int depth)
{
    qint32 type = -1;
    in >> type;
    // QDataStream reports a short read through its status and does not throw.
    if (in.status() != QDataStream::Ok)
        return false;
    switch (type) {
    case CKrVariant::kEmpty: v = CKrVariant(); break;
    case CKrVariant::kBool: {
        bool b = false;
        in >> b;
        v = CKrVariant(b);
        break;
    }
    case CKrVariant::kInt32: {
        qint32 i = 0;
        in >> i;
        v = CKrVariant(i);
        break;
    }
    case CKrVariant::kDouble: {
        double d = 0.0;
        in >> d;
        v = CKrVariant(d);
        break;
    }
    case CKrVariant::kString: {
        QString s;
        in >> s;
        v = CKrVariant(CKrString(s));
        break;
    }
    case CKrVariant::kPoint: {
        OdGePoint3d p;
        in >> p.x >> p.y >> p.z;
        v = CKrVariant(p);
        break;
    }
    case CKrVariant::kObjectId: {
        quint64 handle = 0;
        in >> handle;
        // A zero handle or a null database leaves the id null, and the read still succeeds.
        OdDbObjectId id;
        if (database && handle != 0)
            id = database->getOdDbObjectId(OdDbHandle(handle));
        v = CKrVariant(id);
        break;
    }
    case CKrVariant::kCollection: {
        // The count is checked before reserve, so a damaged one cannot ask for a huge allocation:
        // with 40 bytes left, 5 elements pass and 6 are refused. The outermost call has depth 0,
        // so a collection at depth 15 is read and one at depth 16 is refused.
        quint32 count = 0;
        in >> count;
        // Each element takes 8 bytes at least (two kinds).
        if (depth >= kMaxDepth || in.status() != QDataStream::Ok || count > in.device()->bytesAvailable() / 8)
            return false;
        CKrVariantCollection elements;
        elements.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            CKrVariant value, tag;
            // Value before tag, the order in which write puts them.
            if (!read(in, database, value, depth + 1) || !read(in, database, tag, depth + 1))
                return false;
            elements.push_back({std::make_shared<const CKrVariant>(value), std::make_shared<const CKrVariant>(tag)});
        }
        v = CKrVariant(elements);
        break;
    }
    default: return false;
    }
    // Catches short reads in the cases above, which do not test the status themselves; v may
    // already be overwritten when this answers false.
    return in.status() == QDataStream::Ok;
}
} // namespace

bool CKrVariant::GetBool() const
{
    const bool* v = std::get_if<bool>(&m_value);
    return v && *v;
}

qint32 CKrVariant::GetInt32() const
{
    const qint32* v = std::get_if<qint32>(&m_value);
    return v ? *v : 0;
}

double CKrVariant::GetDouble() const
{
    const double* v = std::get_if<double>(&m_value);
    return v ? *v : 0.0;
}

CKrString CKrVariant::GetString() const
{
    const CKrString* v = std::get_if<CKrString>(&m_value);
    return v ? *v : CKrString();
}

OdGePoint3d CKrVariant::GetPoint() const
{
    const OdGePoint3d* v = std::get_if<OdGePoint3d>(&m_value);
    return v ? *v : OdGePoint3d();
}

OdDbObjectId CKrVariant::GetObjectId() const
{
    const OdDbObjectId* v = std::get_if<OdDbObjectId>(&m_value);
    return v ? *v : OdDbObjectId();
}

// The vector is copied, but its elements share the same constant variants.
CKrVariantCollection CKrVariant::GetCollection() const
{
    const CKrVariantCollection* v = std::get_if<CKrVariantCollection>(&m_value);
    return v ? *v : CKrVariantCollection();
}

bool CKrVariant::operator==(const CKrVariant& other) const
{
    if (GetType() != other.GetType())
        return false;
    switch (GetType()) {
    case kEmpty: return true;
    case kBool: return GetBool() == other.GetBool();
    case kInt32: return GetInt32() == other.GetInt32();
    // IEEE comparison: a variant holding NaN differs even from itself, and -0.0 equals 0.0.
    case kDouble: return GetDouble() == other.GetDouble();
    case kString: {
        const CKrString a = GetString(), b = other.GetString();
        // The text comparison alone would take a null text and an empty one as equal, although
        // Save writes them differently.
        return a.isNull() == b.isNull() && a == b;
    }
    case kPoint: {
        const OdGePoint3d a = GetPoint(), b = other.GetPoint();
        // Exact coordinates, without the point tolerance that KrVariableValuesEqual applies.
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    case kObjectId: return GetObjectId() == other.GetObjectId();
    case kCollection: {
        const CKrVariantCollection a = GetCollection(), b = other.GetCollection();
        if (a.size() != b.size())
            return false;
        const auto same = [](const std::shared_ptr<const CKrVariant>& x, const std::shared_ptr<const CKrVariant>& y) {
            return (x ? *x : CKrVariant()) == (y ? *y : CKrVariant());
        };
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a[i].value, b[i].value) || !same(a[i].tag, b[i].tag))
                return false;
        return true;
    }
    }
    return false;
}

// The whole number 5 becomes eight bytes, 00 00 00 02 for the kind and 00 00 00 05 for the value;
// an empty variant takes four zero bytes.
QByteArray CKrVariant::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUp(out);
    write(out, *this);
    return bytes;
}

CKrVariant CKrVariant::Load(const QByteArray& bytes, OdDbDatabase* database)
{
    QDataStream in(bytes);
    setUp(in);
    CKrVariant v;
    // Bytes left over after a complete variant also make the result empty, so a caller cannot tell
    // rejected bytes from a saved empty value.
    if (!read(in, database, v, 0) || !in.atEnd())
        return CKrVariant();
    return v;
}
