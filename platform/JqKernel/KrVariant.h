#pragma once
// The kernel's general variant: a property's value as the property
// protocol hands it out and takes it back. It is empty, a flag, a 32-bit
// whole number, a real, a text, a 3D point, a drawing object, or a
// collection whose elements each carry a value and a tag.
//
// Save turns it into bytes and Load reads them back, for the drawing the
// value belongs to. The bytes are what a QDataStream (version Qt_5_15,
// big-endian, 64-bit reals) writes: first the kind as an int32, then the
// value:
//   0 empty        nothing
//   1 flag         one byte, 0 or 1
//   2 whole number int32
//   3 real         float64
//   4 text         uint32 byte count (0xFFFFFFFF for a null text), then
//                  the UTF-16 code units
//   5 point        x, y, z as three float64
//   6 object       the object's handle as uint64 (0 for none); Load finds
//                  the object of that handle in the drawing it is given
//   7 collection   uint32 element count, then each element's value and
//                  tag, both written as above
// Bytes that do not read as one of these (an unknown kind, a short or
// overlong stream, a count larger than the bytes left) load as empty.
#include "KrString.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include <QByteArray>
#include <memory>
#include <variant>
#include <vector>

class OdDbDatabase;
class CKrVariant;

// One element of a collection: its value and the tag that says which
// element it is (an index, for instance).
struct CKrVariantCollectionElement
{
    std::shared_ptr<const CKrVariant> value;
    std::shared_ptr<const CKrVariant> tag;
};
using CKrVariantCollection = std::vector<CKrVariantCollectionElement>;

class CKrVariant
{
public:
    enum Type : qint32
    {
        kEmpty = 0,
        kBool = 1,
        kInt32 = 2,
        kDouble = 3,
        kString = 4,
        kPoint = 5,
        kObjectId = 6,
        kCollection = 7,
    };

    CKrVariant() = default;
    explicit CKrVariant(bool value) : m_value(value) {}
    explicit CKrVariant(qint32 value) : m_value(value) {}
    explicit CKrVariant(double value) : m_value(value) {}
    explicit CKrVariant(const CKrString& value) : m_value(value) {}
    explicit CKrVariant(const OdGePoint3d& value) : m_value(value) {}
    explicit CKrVariant(const OdDbObjectId& value) : m_value(value) {}
    explicit CKrVariant(const CKrVariantCollection& value) : m_value(value) {}

    Type GetType() const { return Type(m_value.index()); }
    bool IsEmpty() const { return GetType() == kEmpty; }
    // The value of the kind; a default value for another kind.
    bool GetBool() const;
    qint32 GetInt32() const;
    double GetDouble() const;
    CKrString GetString() const;
    OdGePoint3d GetPoint() const;
    OdDbObjectId GetObjectId() const;
    CKrVariantCollection GetCollection() const;

    // Same kind and same value; objects by id, collections element by
    // element (value and tag).
    bool operator==(const CKrVariant& other) const;
    bool operator!=(const CKrVariant& other) const { return !(*this == other); }

    QByteArray Save() const;
    // The variant of the bytes, its objects found in the database (null:
    // every object loads as a null id).
    static CKrVariant Load(const QByteArray& bytes, OdDbDatabase* database);

private:
    std::variant<std::monostate, bool, qint32, double, CKrString, OdGePoint3d, OdDbObjectId, CKrVariantCollection>
        m_value;
};
