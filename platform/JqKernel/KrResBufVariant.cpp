/*
 * Turns a result buffer into a typed variant and back, and carries the variant through a DWG
 * filer. The kind decides how a value goes out, because the storage beneath is shared: the integer
 * kinds, line weights, proxy modes and dates sit in one 64-bit integer, vectors in a 3D point. The
 * header's value<T>() gets its numbers from integer() and real(). Write and Read mirror each other
 * case by case, so a new kind needs a branch in both.
 */
#include "KrResBufVariant.h"
#include "OdDbDatabase.h"

CKrResBufVariant::CKrResBufVariant(const OdResBuf* rb, OdDbDatabase* database)
{
    if (!rb)
        return;
    // Each branch assigns through the constructor for the type held, which sets kind and value
    // together; a type without a branch leaves the variant empty. For 64-bit numbers, 3000000000
    // exceeds the signed 32-bit range and becomes kUInt32, while 5000000000 and -3000000000 become
    // doubles. An entity name is looked up by the handle in id[0], where GetResBuf puts it.
    std::visit(
        [&](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, OdInt8> || std::is_same_v<V, OdInt16>
                          || std::is_same_v<V, OdInt32> || std::is_same_v<V, double> || std::is_same_v<V, OdString>
                          || std::is_same_v<V, OdGePoint2d> || std::is_same_v<V, OdGePoint3d>)
                *this = CKrResBufVariant(x);
            else if constexpr (std::is_same_v<V, OdInt64>) {
                // A 64-bit number is kept whole: as a 32-bit one where it
                // fits, else as a double that no integer type takes.
                if (x >= OdInt64(-2147483647 - 1) && x <= 2147483647)
                    *this = CKrResBufVariant(OdInt32(x));
                else if (x > 0 && x <= OdInt64(0xFFFFFFFFu))
                    *this = CKrResBufVariant(OdUInt32(x));
                else
                    *this = CKrResBufVariant(double(x));
            }
            else if constexpr (std::is_same_v<V, OdAdsName>)
                *this = CKrResBufVariant(database ? database->getOdDbObjectId(OdDbHandle(OdUInt64(x.id[0])))
                                                  : OdDbObjectId());
        },
        rb->value());
}

// A double is cut toward zero, so -2.7 gives -2. A date gives its packed milliseconds, which
// value<T>() relies on to rebuild it.
OdInt64 CKrResBufVariant::integer() const
{
    if (const auto* b = std::get_if<bool>(&m_value))
        return *b ? 1 : 0;
    if (const auto* i = std::get_if<OdInt64>(&m_value))
        return *i;
    if (const auto* d = std::get_if<double>(&m_value))
        return OdInt64(*d);
    return 0;
}

double CKrResBufVariant::real() const
{
    if (const auto* d = std::get_if<double>(&m_value))
        return *d;
    if (const auto* p = std::get_if<OdGePoint2d>(&m_value))
        return p->x;
    if (const auto* p = std::get_if<OdGePoint3d>(&m_value))
        return p->x;
    // A date would come out here in milliseconds, not days, so value<T>() tests for kDate before
    // it calls real().
    return double(integer());
}

OdResBufPtr CKrResBufVariant::GetResBuf() const
{
    switch (m_kind) {
    case kBool:
        return OdResBuf::newRb(kDxfBool, value<bool>());
    case kInt8: {
        OdResBufPtr rb = OdResBuf::newRb(280);
        rb->setInt8(value<OdInt8>());
        return rb;
    }
    case kInt16:
        return OdResBuf::newRb(kRtShort, value<OdInt16>());
    case kUInt16:
        // 16 bits by type, the value kept whole so that 65535 stays 65535.
        return OdResBuf::newRb(kRtShort, OdInt32(value<OdUInt16>()));
    case kInt32:
    // The buffer does not record which of these kinds it came from: a line weight read back from
    // it is a plain integer.
    case kLineWeight:
    case kProxyImage:
        return OdResBuf::newRb(kRtLong, value<OdInt32>());
    case kUInt32:
        // Widened so that 3000000000 stays positive instead of turning into -1294967296.
        return OdResBuf::newRb(kRtLong, OdInt64(value<OdUInt32>()));
    case kDouble:
        return OdResBuf::newRb(kRtReal, value<double>());
    case kString:
        if (const auto* text = std::get_if<OdString>(&m_value))
            return OdResBuf::newRb(kRtString, *text);
        return OdResBuf::newRb(kRtString, value<OdString>());
    case kPoint2d:
        return OdResBuf::newRb(kRtPoint2d, value<OdGePoint2d>());
    case kPoint3d:
    // A vector leaves as a point, and a buffer holding a point is read back as kPoint3d.
    case kVector3d:
        return OdResBuf::newRb(kRt3dPoint, value<OdGePoint3d>());
    case kObjectId: {
        const OdDbObjectId id = value<OdDbObjectId>();
        OdAdsName name;
        // Only the handle is stored, so whoever reads the buffer back must supply the database it
        // belongs to.
        name.id[0] = OdInt64(OdUInt64(id.getHandle()));
        return OdResBuf::newRb(kRtEntName, name);
    }
    case kDate:
        return OdResBuf::newRb(kRtReal, value<OdTimeStamp>().julianFraction());
    case kNone:
    case kKindCount:
        break;
    }
    return OdResBuf::newRb(kRtNone);
}

bool CKrResBufVariant::Write(OdDbDwgFiler* filer) const
{
    if (!filer)
        return false;
    try {
        // The kind goes first because Read chooses the matching read call by it.
        filer->wrInt16(m_kind);
        switch (m_kind) {
        case kBool:
            filer->wrBool(value<bool>());
            break;
        case kInt8:
            filer->wrInt8(value<OdInt8>());
            break;
        case kInt16:
            filer->wrInt16(value<OdInt16>());
            break;
        case kUInt16:
            // 65535 goes out as the bits of -1, and the cast to OdUInt16 in Read restores it.
            filer->wrInt16(OdInt16(value<OdUInt16>()));
            break;
        case kInt32:
        case kLineWeight:
        case kProxyImage:
            filer->wrInt32(value<OdInt32>());
            break;
        case kUInt32:
            filer->wrInt32(OdInt32(value<OdUInt32>()));
            break;
        case kDouble:
            filer->wrDouble(value<double>());
            break;
        case kString:
            filer->wrString(value<OdString>());
            break;
        case kPoint2d:
            filer->wrPoint2d(value<OdGePoint2d>());
            break;
        case kPoint3d:
            filer->wrPoint3d(value<OdGePoint3d>());
            break;
        case kVector3d:
            filer->wrVector3d(value<OdGeVector3d>());
            break;
        case kObjectId:
            filer->wrSoftPointerId(value<OdDbObjectId>());
            break;
        case kDate:
            filer->wrInt64(value<OdTimeStamp>().packedMsec());
            break;
        case kNone:
        case kKindCount:
            break;
        }
        return true;
    } catch (const OdError&) {
        return false;
    }
}

// The value is built in a local variant and assigned last, so a filer that throws halfway leaves
// the empty one set at the start.
bool CKrResBufVariant::Read(OdDbDwgFiler* filer)
{
    *this = CKrResBufVariant();
    if (!filer)
        return false;
    try {
        const OdInt16 kind = filer->rdInt16();
        CKrResBufVariant v;
        switch (kind) {
        case kBool:
            v = CKrResBufVariant(filer->rdBool());
            break;
        case kInt8:
            v = CKrResBufVariant(filer->rdInt8());
            break;
        case kInt16:
            v = CKrResBufVariant(filer->rdInt16());
            break;
        case kUInt16:
            v = CKrResBufVariant(OdUInt16(filer->rdInt16()));
            break;
        case kInt32:
            v = CKrResBufVariant(filer->rdInt32());
            break;
        case kUInt32:
            v = CKrResBufVariant(OdUInt32(filer->rdInt32()));
            break;
        case kLineWeight:
            // The cast back to the enum selects the constructor that restores kLineWeight; the
            // bare integer would give kInt32.
            v = CKrResBufVariant(OdDb::LineWeight(filer->rdInt32()));
            break;
        case kProxyImage:
            v = CKrResBufVariant(OdDb::ProxyImage(filer->rdInt32()));
            break;
        case kDouble:
            v = CKrResBufVariant(filer->rdDouble());
            break;
        case kString:
            v = CKrResBufVariant(filer->rdString());
            break;
        case kPoint2d:
            v = CKrResBufVariant(filer->rdPoint2d());
            break;
        case kPoint3d:
            v = CKrResBufVariant(filer->rdPoint3d());
            break;
        case kVector3d:
            v = CKrResBufVariant(filer->rdVector3d());
            break;
        case kObjectId:
            v = CKrResBufVariant(filer->rdSoftPointerId());
            break;
        case kDate:
            v = CKrResBufVariant(OdTimeStamp::fromPackedMsec(filer->rdInt64()));
            break;
        default:
            return false;
        }
        *this = v;
        return true;
    } catch (const OdError&) {
        return false;
    }
}

bool CKrResBufVariant::operator==(const CKrResBufVariant& o) const
{
    // The kind counts too: a 16-bit 5 differs from a 32-bit 5, and a vector from a point with the
    // same coordinates, though both pairs are stored alike.
    return m_kind == o.m_kind && m_value == o.m_value;
}
