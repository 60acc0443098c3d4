#pragma once
// Linked, typed result buffer: a type code, one value and the next buffer.
#include "OdArray.h"
#include "OdDxfCode.h"
#include "OdGe.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <QByteArray>
#include <utility>
#include <variant>

class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// Entity or selection-set name: a pair of 64-bit words.
struct OdAdsName
{
    OdInt64 id[2] = {0, 0};
    bool operator==(const OdAdsName& o) const { return id[0] == o.id[0] && id[1] == o.id[1]; }
};

class OdResBuf : public OdRxObject
{
public:
    // New kinds go at the end: undo records file a value's kind by its index.
    using Value = std::variant<std::monostate, bool, OdInt8, OdInt16, OdInt32, OdInt64, double, OdString,
                               OdGePoint3d, QByteArray, OdAdsName, OdGePoint2d>;

    static OdRxClass* desc();
    OdRxClass* isA() const override { return desc(); }

    // Buffers are made and dropped at every read of a value by name: their
    // memory is kept for reuse, a few blocks per thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    static OdResBufPtr newRb(int restype = kRtNone);
    static OdResBufPtr newRb(int restype, bool v);
    static OdResBufPtr newRb(int restype, OdInt16 v);
    static OdResBufPtr newRb(int restype, OdInt32 v);
    static OdResBufPtr newRb(int restype, OdInt64 v);
    static OdResBufPtr newRb(int restype, double v);
    static OdResBufPtr newRb(int restype, const OdString& v);
    static OdResBufPtr newRb(int restype, const char16_t* v) { return newRb(restype, OdString(v)); }
    static OdResBufPtr newRb(int restype, const char* v) { return newRb(restype, OdString(v)); }
    static OdResBufPtr newRb(int restype, const OdGePoint3d& v);
    static OdResBufPtr newRb(int restype, const OdGePoint2d& v);
    static OdResBufPtr newRb(int restype, const QByteArray& v);
    static OdResBufPtr newRb(int restype, const OdAdsName& v);

    int restype() const { return m_type; }
    void setRestype(int t) { m_type = t; }
    const Value& value() const { return m_value; }
    void setValue(const Value& v) { m_value = v; }
    void setValue(Value&& v) { m_value = std::move(v); }
    bool hasValue() const { return !std::holds_alternative<std::monostate>(m_value); }

    const OdResBufPtr& next() const { return m_next; }
    // Links rb after this buffer and answers it.
    OdResBufPtr setNext(const OdResBufPtr& rb);
    OdResBufPtr last();
    // Number of buffers in the chain that starts here.
    int chainLength() const;

    // Getters convert between the numeric kinds; a missing value reads as zero.
    bool getBool() const;
    OdInt8 getInt8() const { return OdInt8(getInt64()); }
    OdInt16 getInt16() const { return OdInt16(getInt64()); }
    OdInt32 getInt32() const { return OdInt32(getInt64()); }
    OdInt64 getInt64() const;
    double getDouble() const;
    OdString getString() const;
    // A 2D point reads as a 3D point with z 0, a 3D point as its x and y.
    OdGePoint3d getPoint3d() const;
    OdGePoint2d getPoint2d() const;
    QByteArray getBinaryChunk() const;
    OdAdsName getName() const;

    void setBool(bool v) { m_value = v; }
    void setInt8(OdInt8 v) { m_value = v; }
    void setInt16(OdInt16 v) { m_value = v; }
    void setInt32(OdInt32 v) { m_value = v; }
    void setInt64(OdInt64 v) { m_value = v; }
    void setDouble(double v) { m_value = v; }
    void setString(const OdString& v) { m_value = v; }
    void setPoint3d(const OdGePoint3d& v) { m_value = v; }
    void setPoint2d(const OdGePoint2d& v) { m_value = v; }
    void setBinaryChunk(const QByteArray& v) { m_value = v; }
    void setName(const OdAdsName& v) { m_value = v; }

    // Deep copy of the buffer and all that follow it.
    OdResBufPtr copyChain() const;

private:
    int m_type = kRtNone;
    Value m_value;
    OdResBufPtr m_next;
};
