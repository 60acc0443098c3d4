#pragma once
// The kernel's view of a settings store: one XML settings file with its
// tree of groups and typed values in memory. Groups are "/"-separated
// paths; names compare ignoring case. Setters change memory only; Load and
// Save move the whole tree from and to the file. The application
// implements it.
#include "KrString.h"
#include "OdGe.h"
#include "OdResBuf.h"
#include <QVariant>
#include <vector>

class CKrSettings
{
public:
    virtual ~CKrSettings() = default;

    // Child group of the current group.
    virtual bool ContainsGroup(const CKrString& path) = 0;
    virtual bool ContainsKey(const CKrString& group, const CKrString& key) = 0;
    // Direct child groups of the group, in name order.
    virtual std::vector<CKrString> GetChildGroups(const CKrString& group) = 0;
    // Every key below the group, sub-group keys as "child/key".
    virtual std::vector<CKrString> GetChildKeys(const CKrString& group) = 0;
    // 1 int, 2 64-bit integer, 3 double, 4 string, 5 byte array, 0 anything
    // else or missing.
    virtual int GetValueType(const CKrString& group, const CKrString& key) = 0;
    // The value typed by what is stored, or the default of the asked kind
    // (1 long, 2 64-bit, 3 real, 4 string, 5 binary chunk, else none).
    virtual OdResBufPtr GetValueAsResBuf(const CKrString& group, const CKrString& key, int kind) = 0;
    // Stores the buffer's value by its type class; a null buffer or an
    // unsupported class stores nothing.
    virtual void SetValueFromResBuf(const CKrString& group, const CKrString& key, OdResBufPtr buffer) = 0;
    virtual void Remove(const CKrString& group, const CKrString& key) = 0;
    virtual bool RemoveGroup(const CKrString& path) = 0;
    // True when the store holds no value at all.
    virtual bool IsEmpty() = 0;
    // ContainsGroup(name) inside the group.
    virtual bool ContainsGroupIn(const CKrString& group, const CKrString& name) = 0;

    // Replaces the tree with the file's content. A file that is not readable
    // XML is kept aside, logged, and false is answered.
    virtual bool Load() = 0;
    // Replaces the file's content with the tree, atomically: on failure
    // (logged, false answered) the previous file stays as it was.
    virtual bool Save() = 0;
    virtual int GetKind() const = 0;
    virtual int GetScope() const = 0;
    // The text given when the store was made, and the file it is bound to.
    virtual CKrString GetPath() const = 0;
    virtual QString GetFileName() const = 0;

    // The stored value, unchanged; invalid when missing.
    virtual QVariant GetVariant(const CKrString& group, const CKrString& key) = 0;
    virtual void SetVariant(const CKrString& group, const CKrString& key, const QVariant& value) = 0;
    // The value as T: as stored when it has T's type, else converted, else
    // T's zero. Used with int, bool, signed char, short, long and double.
    template <class T>
    T GetValue(const CKrString& group, const CKrString& key)
    {
        const QVariant v = GetVariant(group, key);
        if (v.userType() == qMetaTypeId<T>())
            return v.value<T>();
        QVariant converted = v;
        if (v.isValid() && converted.convert(qMetaTypeId<T>()))
            return converted.value<T>();
        return T();
    }
    // Stores a value of T's own type (bool, int, short, long, ushort, ulong,
    // double, ...).
    template <class T>
    void SetValue(const CKrString& group, const CKrString& key, const T& value)
    {
        SetVariant(group, key, QVariant::fromValue<T>(value));
    }
    virtual void SetIntValue(const CKrString& group, const CKrString& key, int value) = 0;
    virtual void SetBoolValue(const CKrString& group, const CKrString& key, bool value) = 0;
    // Stored as int, sign-extended.
    virtual void SetCharValue(const CKrString& group, const CKrString& key, char value) = 0;
    // A 32-bit long, stored as int.
    virtual void SetLongValue(const CKrString& group, const CKrString& key, OdInt32 value) = 0;

    // The value as text with path macros expanded; empty when it does not
    // convert.
    virtual QString GetStringValue(const CKrString& group, const CKrString& key) = 0;
    virtual OdString GetOdStringValue(const CKrString& group, const CKrString& key) = 0;
    // Stores the text as a string, folders replaced by path macros.
    virtual void SetStringValue(const CKrString& group, const CKrString& key, const QString& value) = 0;
    virtual void SetOdStringValue(const CKrString& group, const CKrString& key, const OdString& value) = 0;
    // "x,y[,z]" text; parts that do not parse stay 0.
    virtual OdGePoint2d GetPoint2dValue(const CKrString& group, const CKrString& key) = 0;
};
