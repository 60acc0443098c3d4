#pragma once
// The forms in which automation values travel on the session bus.
//
// A VARIANT is the structure (qv): its type code and the value in the
// D-Bus type of that code: VT_I2 n, VT_I4 i, VT_R4 and VT_R8 d, VT_BSTR s,
// VT_BOOL n (-1, 0 and 1 kept apart), VT_DISPATCH and VT_UNKNOWN o (an
// object's path; "/" is a null object), VT_ERROR i, VT_UI1 y, VT_UI2 q,
// VT_I8 x, VT_UI4 and VT_UINT u, VT_INT i, VT_UI8 t, VT_EMPTY and VT_NULL
// y 0. A safe array (VT_ARRAY | t) is (a(ii) av): per dimension, in the
// order SafeArrayGetLBound numbers them, its lower bound and element count,
// then the items with the last dimension varying fastest (row-major: for a
// matrix, dimension 1 is the row); the items of a VT_VARIANT array are
// (qv) structures, those of a typed array plain values of the element
// type. An array of doubles (VT_ARRAY | VT_R8: a point, a list of
// coordinates) may also come as the plain D-Bus array of its numbers (ad),
// one dimension with the lower bound 0. A value passed by reference carries
// VT_BYREF in its code and the referenced value (a (qv) for VT_BYREF |
// VT_VARIANT).
#include "KrComTypes.h"
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

struct KrBusValue
{
    ushort vt = VT_EMPTY;
    QVariant value = QVariant::fromValue(uchar(0));
};

struct KrBusBound
{
    int lower = 0;
    int count = 0;
};

struct KrBusArray
{
    QList<KrBusBound> bounds;
    QList<QDBusVariant> items;
};

// One argument that a call passed by reference, as the callee left it.
struct KrBusByRef
{
    uint index = 0; // the argument's position, in natural order
    KrBusValue value;
};

struct KrBusExcepInfo
{
    int scode = 0;
    QString source;
    QString description;
};

Q_DECLARE_METATYPE(KrBusValue)
Q_DECLARE_METATYPE(KrBusBound)
Q_DECLARE_METATYPE(KrBusArray)
Q_DECLARE_METATYPE(KrBusByRef)
Q_DECLARE_METATYPE(KrBusExcepInfo)

QDBusArgument& operator<<(QDBusArgument& out, const KrBusValue& value);
const QDBusArgument& operator>>(const QDBusArgument& in, KrBusValue& value);
QDBusArgument& operator<<(QDBusArgument& out, const KrBusBound& bound);
const QDBusArgument& operator>>(const QDBusArgument& in, KrBusBound& bound);
QDBusArgument& operator<<(QDBusArgument& out, const KrBusArray& array);
const QDBusArgument& operator>>(const QDBusArgument& in, KrBusArray& array);
QDBusArgument& operator<<(QDBusArgument& out, const KrBusByRef& byRef);
const QDBusArgument& operator>>(const QDBusArgument& in, KrBusByRef& byRef);
QDBusArgument& operator<<(QDBusArgument& out, const KrBusExcepInfo& info);
const QDBusArgument& operator>>(const QDBusArgument& in, KrBusExcepInfo& info);

// Registers the types with QtDBus (once; any thread).
void KrRegisterBusTypes();

// Objects cross as paths: the path of an object for the peer at the other
// end (which then holds a reference on it), and the object of a path (a
// reference added; null when the path names none of ours).
using KrBusPathOfObject = std::function<QString(IUnknown* object)>;
using KrBusObjectOfPath = std::function<IUnknown*(const QString& path)>;

// The most items a safe array that comes over the bus may hold (all its
// dimensions together), and the most VARIANTs that may lie inside one
// another in a value (by reference or as array items).
constexpr qint64 kKrBusMaxArrayItems = 1 << 20;
constexpr int kKrBusMaxNesting = 16;

// The bus form of a VARIANT (a by-reference one gives its referenced value);
// DISP_E_BADVARTYPE for a type the bus does not carry.
HRESULT KrBusFromVariant(const VARIANT& variant, const KrBusPathOfObject& pathOf, KrBusValue* out);
// The VARIANT of a bus value (without VT_BYREF; the caller makes the
// reference). The value is read only in the shape its code gives:
// DISP_E_TYPEMISMATCH when the value's D-Bus type is not the one of its
// code (a structure of another signature included) or values lie deeper
// than kKrBusMaxNesting, DISP_E_BADVARTYPE for a code the bus does not
// carry, E_INVALIDARG for an array whose bounds and items disagree, whose
// last index is no 32-bit number, or a path that names no object, and
// E_BOUNDS for an array of more than kKrBusMaxArrayItems items (refused
// before its items are read).
HRESULT KrBusToVariant(const KrBusValue& value, const KrBusObjectOfPath& objectOf, VARIANT* out);
