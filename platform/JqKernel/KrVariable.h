#pragma once
// The objects that hold system variables. Each variable is one object of a
// class made from its id N and its value type T: CKrVariable<N,T> holds the
// value; CKrSysVariable<N,T> adds the set step of an application-wide
// (host) variable, CKrQuasiVariable<N,T> marks a drawing variable that the
// drawing kit keeps as well. Only OdStaticRxObject<...> of them can be made:
// the objects live inside their owner, and counting references does
// nothing. The three dictionary entries of OdSysVarInfo stay empty: a
// variable is reached by name through its own dictionary entry.
#include "KrResBufVariant.h"
#include "KrString.h"
#include "OdGeTol.h"
#include "OdSysVarDict.h"
#include <memory>
#include <utility>

class CKrDatabaseReactor;
class OdDbDatabase;
class OdEditor;

// Whether a new value equals the stored one: the same bits for integers,
// enumerations and bools; IEEE equality for doubles (a NaN equals nothing,
// -0.0 equals 0.0); the same UTF-16 code units for texts (letter case
// counts); the kit's point tolerance for points.
template <class T>
inline bool KrVariableValuesEqual(const T& stored, const T& value)
{
    return stored == value;
}
inline bool KrVariableValuesEqual(const OdGePoint2d& stored, const OdGePoint2d& value)
{
    return odgeIsEqualTo(stored, value);
}
inline bool KrVariableValuesEqual(const OdGePoint3d& stored, const OdGePoint3d& value)
{
    return odgeIsEqualTo(stored, value);
}

template <int N, class T>
class CKrVariable : public OdSysVarInfo
{
public:
    static constexpr int kId = N;
    using ValueType = T;

    // The value. A string starts empty, a point at the origin; other types
    // are zero until their owner gives them their default.
    T m_value{};

    // The set step of a drawing variable that a drawing database holds,
    // with the variable's own pair of database-reactor notifications. The
    // database library defines it (KrDatabaseVariableSet.h) and alone
    // calls it.
    bool Set(T value, OdDbDatabase* database, const CKrString& name, bool valid,
             void (CKrDatabaseReactor::*willChange)(const OdDbDatabase*),
             void (CKrDatabaseReactor::*changed)(const OdDbDatabase*));

    void addRef() override = 0;
    void release() override = 0;
};

// The work of a host variable's set step that does not depend on N and T:
// the active drawing's database and the editor are held from construction
// to destruction; the events run on the GUI thread and return when every
// reactor has heard them.
class CKrSysVariableChange
{
public:
    // Takes the active document's database (none when there is no active
    // document or it has no database) and the registered editor (none when
    // the kit has no editor).
    CKrSysVariableChange();
    ~CKrSysVariableChange();
    CKrSysVariableChange(const CKrSysVariableChange&) = delete;
    CKrSysVariableChange& operator=(const CKrSysVariableChange&) = delete;

    OdDbDatabase* database() const;
    // sysVarWillChange / sysVarChanged of every editor reactor, with the
    // database and the name; nothing without an editor.
    void WillChange(const CKrString& name);
    void Changed(const CKrString& name);
    // With a database: its write check, then, when it records undo, the
    // record [class OdDbDatabase, id, old value]. Without one nothing.
    void RecordUndo(OdInt16 id, const CKrResBufVariant& oldValue);

private:
    void fire(bool willChange, const CKrString& name);
    struct Held;
    std::unique_ptr<Held> m_held;
};

template <int N, class T>
class CKrSysVariable : public CKrVariable<N, T>
{
public:
    // Sets the variable. A value equal to the stored one answers true and
    // does nothing else, whatever `valid` says; a different value that the
    // caller found invalid answers false and changes nothing. Otherwise: the
    // will-change event, the undo record of the old value (id N) in the
    // active drawing, the value into *mirror (when given) and into the
    // variable, the changed event; true. An exception from the will-change
    // event or from recording leaves the value as it was.
    bool Set(T value, const CKrString& name, bool valid, T* mirror = nullptr)
    {
        if (KrVariableValuesEqual(this->m_value, value))
            return true;
        if (!valid)
            return false;
        CKrSysVariableChange change;
        change.WillChange(name);
        change.RecordUndo(OdInt16(N), CKrResBufVariant(this->m_value));
        if (mirror)
            *mirror = value;
        this->m_value = std::move(value);
        change.Changed(name);
        return true;
    }
};

template <int N, class T>
class CKrQuasiVariable : public CKrVariable<N, T>
{
};
