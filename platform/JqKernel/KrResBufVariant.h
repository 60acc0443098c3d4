#pragma once
// A typed value over a result buffer: one constructor per value type of the
// system variables, the value's kind kept beside it, and the value written
// to and read back from a DWG filer (an undo record carries it that way).
// A conversion to another type than the one stored converts between the
// numbers; holds<T>() tells whether the kind is exactly T's.
#include "OdDbFiler.h"
#include "OdDbProxyImage.h"
#include "OdGi.h"
#include "OdResBuf.h"
#include "OdCodePage.h"
#include "OdTimeStamp.h"
#include <limits>
#include <optional>
#include <variant>

class CKrResBufVariant
{
public:
    // The kinds in the order in which a filer records them; new kinds go at
    // the end.
    enum Kind : OdInt16
    {
        kNone = 0,
        kBool,
        kInt8,
        kInt16,
        kUInt16,
        kInt32,
        kUInt32,
        kDouble,
        kString,
        kPoint2d,
        kPoint3d,
        kVector3d,
        kLineWeight,
        kProxyImage,
        kObjectId,
        kDate,
        kKindCount
    };

    CKrResBufVariant() = default;
    CKrResBufVariant(bool v) : m_kind(kBool), m_value(v) {}
    CKrResBufVariant(OdInt8 v) : m_kind(kInt8), m_value(OdInt64(v)) {}
    CKrResBufVariant(OdInt16 v) : m_kind(kInt16), m_value(OdInt64(v)) {}
    CKrResBufVariant(OdUInt16 v) : m_kind(kUInt16), m_value(OdInt64(v)) {}
    CKrResBufVariant(OdInt32 v) : m_kind(kInt32), m_value(OdInt64(v)) {}
    CKrResBufVariant(OdUInt32 v) : m_kind(kUInt32), m_value(OdInt64(v)) {}
    CKrResBufVariant(double v) : m_kind(kDouble), m_value(v) {}
    CKrResBufVariant(const OdString& v) : m_kind(kString), m_value(v) {}
    CKrResBufVariant(OdString&& v) : m_kind(kString), m_value(std::move(v)) {}
    CKrResBufVariant(const OdGePoint2d& v) : m_kind(kPoint2d), m_value(v) {}
    CKrResBufVariant(const OdGePoint3d& v) : m_kind(kPoint3d), m_value(v) {}
    CKrResBufVariant(const OdGeVector3d& v) : m_kind(kVector3d), m_value(OdGePoint3d(v.x, v.y, v.z)) {}
    CKrResBufVariant(OdDb::LineWeight v) : m_kind(kLineWeight), m_value(OdInt64(v)) {}
    CKrResBufVariant(OdDb::ProxyImage v) : m_kind(kProxyImage), m_value(OdInt64(v)) {}
    CKrResBufVariant(const OdDbObjectId& v) : m_kind(kObjectId), m_value(v) {}
    // A date or a duration (OdDbDate as well), kept to the millisecond.
    CKrResBufVariant(const OdTimeStamp& v) : m_kind(kDate), m_value(v.packedMsec()) {}
    // The value of a result buffer by the kind of value it holds (an entity
    // name becomes the id of its handle in the database, null without
    // one); an empty or null buffer gives an empty variant.
    CKrResBufVariant(const OdResBuf* rb, OdDbDatabase* database);
    // A pointer would silently make a bool.
    CKrResBufVariant(const char*) = delete;

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == kNone; }
    // Whether the stored kind is exactly the kind of T.
    template <class T>
    bool holds() const
    {
        return m_kind == kindOf<T>();
    }
    template <class T>
    static constexpr Kind kindOf();

    // The value as T: numbers convert into one another (an integer that T
    // cannot hold is cut to T's width), a point gives its x as a number and
    // a number gives no point; an empty variant gives T's zero.
    template <class T>
    T value() const;
    explicit operator bool() const { return value<bool>(); }
    explicit operator OdInt8() const { return value<OdInt8>(); }
    explicit operator OdInt16() const { return value<OdInt16>(); }
    explicit operator OdUInt16() const { return value<OdUInt16>(); }
    explicit operator OdInt32() const { return value<OdInt32>(); }
    explicit operator OdUInt32() const { return value<OdUInt32>(); }
    explicit operator double() const { return value<double>(); }
    explicit operator OdString() const { return value<OdString>(); }
    explicit operator OdGePoint2d() const { return value<OdGePoint2d>(); }
    explicit operator OdGePoint3d() const { return value<OdGePoint3d>(); }
    explicit operator OdGeVector3d() const { return value<OdGeVector3d>(); }
    explicit operator OdDb::LineWeight() const { return value<OdDb::LineWeight>(); }
    explicit operator OdDb::ProxyImage() const { return value<OdDb::ProxyImage>(); }
    explicit operator OdDbObjectId() const { return value<OdDbObjectId>(); }
    explicit operator OdTimeStamp() const { return value<OdTimeStamp>(); }
    explicit operator OdDbDate() const { return value<OdDbDate>(); }
    explicit operator OdCodePageId() const { return value<OdCodePageId>(); }

    // The value as T when the stored kind can stand for a T without losing
    // anything; nothing otherwise. Numbers: a bool or an integer within T's
    // range (for an unsigned type a negative value of the signed kind of the
    // same width counts as its bits), a double only when T is a double or
    // when it is whole and within T's range; a bool takes integers only (any
    // value other than 0 is true). A text only as a text, a 2D or 3D point
    // as either point (a 2D point gets z 0, a 3D point for a 2D one must
    // have z 0), a vector from a 3D point, an object id only from an id, a
    // date from a date or a double (days). An empty variant gives nothing.
    template <class T>
    std::optional<T> tryValue() const;

    // A new result buffer of the value: a bool as 290, an 8-bit integer as
    // 280, 16-bit integers as 5003, 32-bit integers, line weights and proxy
    // modes as 5010, a double as 5001, a text as 5005, a 2D point as 5002, a
    // 3D point or vector as 5009, an object id as 5006 with its handle, a
    // date as 5001 in days; an empty variant gives 5000.
    OdResBufPtr GetResBuf() const;

    // Writes the kind (16 bits) and the value; false when the filer fails.
    bool Write(OdDbDwgFiler* filer) const;
    // Reads what Write wrote. False, with the variant left empty, when the
    // filer fails or the kind is none that Write writes.
    bool Read(OdDbDwgFiler* filer);

    bool operator==(const CKrResBufVariant& o) const;

private:
    OdInt64 integer() const;
    double real() const;

    Kind m_kind = kNone;
    std::variant<std::monostate, bool, OdInt64, double, OdString, OdGePoint2d, OdGePoint3d, OdDbObjectId> m_value;
};

template <class T>
constexpr CKrResBufVariant::Kind CKrResBufVariant::kindOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return kBool;
    else if constexpr (std::is_same_v<T, OdInt8>)
        return kInt8;
    else if constexpr (std::is_same_v<T, OdInt16>)
        return kInt16;
    else if constexpr (std::is_same_v<T, OdUInt16>)
        return kUInt16;
    else if constexpr (std::is_same_v<T, OdInt32>)
        return kInt32;
    else if constexpr (std::is_same_v<T, OdUInt32>)
        return kUInt32;
    else if constexpr (std::is_same_v<T, double>)
        return kDouble;
    else if constexpr (std::is_same_v<T, OdString>)
        return kString;
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        return kPoint2d;
    else if constexpr (std::is_same_v<T, OdGePoint3d>)
        return kPoint3d;
    else if constexpr (std::is_same_v<T, OdGeVector3d>)
        return kVector3d;
    else if constexpr (std::is_same_v<T, OdDb::LineWeight>)
        return kLineWeight;
    else if constexpr (std::is_same_v<T, OdDb::ProxyImage>)
        return kProxyImage;
    else if constexpr (std::is_same_v<T, OdDbObjectId>)
        return kObjectId;
    else if constexpr (std::is_base_of_v<OdTimeStamp, T>)
        return kDate;
    else
        static_assert(sizeof(T) == 0, "no variant kind for this type");
}

template <class T>
T CKrResBufVariant::value() const
{
    if constexpr (std::is_same_v<T, bool>)
        return integer() != 0;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return T(integer());
    else if constexpr (std::is_same_v<T, double>)
        return real();
    else if constexpr (std::is_same_v<T, OdString>) {
        const OdString* s = std::get_if<OdString>(&m_value);
        return s ? *s : OdString();
    } else if constexpr (std::is_same_v<T, OdGePoint2d>) {
        if (const auto* p = std::get_if<OdGePoint2d>(&m_value))
            return *p;
        if (const auto* p = std::get_if<OdGePoint3d>(&m_value))
            return OdGePoint2d(p->x, p->y);
        return OdGePoint2d();
    } else if constexpr (std::is_same_v<T, OdGePoint3d>) {
        if (const auto* p = std::get_if<OdGePoint3d>(&m_value))
            return *p;
        if (const auto* p = std::get_if<OdGePoint2d>(&m_value))
            return OdGePoint3d(p->x, p->y, 0.0);
        return OdGePoint3d();
    } else if constexpr (std::is_same_v<T, OdGeVector3d>) {
        const OdGePoint3d p = value<OdGePoint3d>();
        return OdGeVector3d(p.x, p.y, p.z);
    } else if constexpr (std::is_same_v<T, OdDbObjectId>) {
        const OdDbObjectId* id = std::get_if<OdDbObjectId>(&m_value);
        return id ? *id : OdDbObjectId();
    } else if constexpr (std::is_base_of_v<OdTimeStamp, T>) {
        if (m_kind == kDate)
            return T(OdTimeStamp::fromPackedMsec(integer()));
        OdTimeStamp days;
        days.setJulianFraction(real());
        return T(days);
    } else {
        static_assert(sizeof(T) == 0, "no conversion of the variant to this type");
    }
}

template <class T>
std::optional<T> CKrResBufVariant::tryValue() const
{
    const bool integral = m_kind == kBool || m_kind == kInt8 || m_kind == kInt16 || m_kind == kUInt16
                          || m_kind == kInt32 || m_kind == kUInt32 || m_kind == kLineWeight || m_kind == kProxyImage;
    if constexpr (std::is_same_v<T, bool>) {
        if (!integral)
            return std::nullopt;
        return integer() != 0;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using U = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::common_type<T>>;
        using I = typename U::type;
        OdInt64 v = 0;
        if (integral) {
            v = integer();
        } else if (m_kind == kDouble) {
            const double d = real();
            if (!(d == d) || d != double(OdInt64(d)) || d < -9.2e18 || d > 9.2e18)
                return std::nullopt;
            v = OdInt64(d);
        } else {
            return std::nullopt;
        }
        if constexpr (std::is_unsigned_v<I>) {
            // The bits of a negative value of the signed kind of that width.
            if (v < 0 && ((sizeof(I) == 2 && m_kind == kInt16 && v >= -32768)
                          || (sizeof(I) == 4 && m_kind == kInt32 && v >= OdInt64(-2147483647 - 1))))
                return T(I(v));
        }
        if (v < OdInt64(std::numeric_limits<I>::min())
            || (v > 0 && OdUInt64(v) > OdUInt64(std::numeric_limits<I>::max())))
            return std::nullopt;
        return T(I(v));
    } else if constexpr (std::is_same_v<T, double>) {
        if (m_kind == kDouble || (integral && m_kind != kBool))
            return real();
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, OdString>) {
        if (m_kind != kString)
            return std::nullopt;
        return value<OdString>();
    } else if constexpr (std::is_same_v<T, OdGePoint2d>) {
        if (m_kind == kPoint2d)
            return value<OdGePoint2d>();
        if (m_kind == kPoint3d && value<OdGePoint3d>().z == 0.0)
            return value<OdGePoint2d>();
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, OdGePoint3d> || std::is_same_v<T, OdGeVector3d>) {
        if (m_kind == kPoint3d || m_kind == kVector3d || m_kind == kPoint2d)
            return value<T>();
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, OdDbObjectId>) {
        if (m_kind != kObjectId)
            return std::nullopt;
        return value<OdDbObjectId>();
    } else if constexpr (std::is_base_of_v<OdTimeStamp, T>) {
        if (m_kind != kDate && m_kind != kDouble)
            return std::nullopt;
        return value<T>();
    } else {
        static_assert(sizeof(T) == 0, "no conversion of the variant to this type");
    }
}
