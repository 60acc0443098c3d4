#pragma once
// Reference-counted run-time typed objects and their class registry.
#include "OdError.h"
#include "OdString.h"
#include <QHash>
#include <atomic>
#include <utility>

class OdRxObject;
template <class T> class OdSmartPtr;
using OdRxObjectPtr = OdSmartPtr<OdRxObject>;

enum OdRxObjMod { kOdRxObjAttach };

// Describes one run-time class: name, parent, an optional factory and the
// application that registered it.
class OdRxClass
{
public:
    using Constructor = OdRxObjectPtr (*)();
    OdRxClass(const OdString& name, OdRxClass* parent, Constructor ctor, const OdString& appName);

    const OdString& name() const { return m_name; }
    OdRxClass* myParent() const { return m_parent; }
    const OdString& appName() const { return m_appName; }
    bool isDerivedFrom(const OdRxClass* other) const;
    OdRxObjectPtr create() const;
    void setConstructor(Constructor ctor) { m_ctor = ctor; }
    Constructor constructor() const { return m_ctor; }

private:
    OdString m_name;
    OdRxClass* m_parent;
    Constructor m_ctor;
    OdString m_appName;
};

class OdRxObject
{
public:
    OdRxObject() = default;
    OdRxObject(const OdRxObject&) : m_refs(0) {}
    OdRxObject& operator=(const OdRxObject&) { return *this; }
    virtual ~OdRxObject() = default;

    virtual void addRef() { ++m_refs; }
    virtual void release()
    {
        if (--m_refs == 0)
            delete this;
    }
    long numRefs() const { return m_refs; }

    static OdRxClass* desc();
    virtual OdRxClass* isA() const { return desc(); }
    bool isKindOf(const OdRxClass* cls) const { return isA()->isDerivedFrom(cls); }

protected:
    // Counts one reference off and answers how many are left; for classes
    // whose release does more than deleting at zero.
    long dropReference() { return --m_refs; }

private:
    std::atomic<long> m_refs{0};
};

// Class registry. newOdRxClass throws OdError(eAlreadyRegistered) for a name
// that is registered; deleteOdRxClass throws OdError(eNotRegistered) for a
// class that is not.
OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent,
                        OdRxClass::Constructor ctor = nullptr,
                        const OdString& appName = OdString());
void deleteOdRxClass(OdRxClass* cls);
OdRxClass* odrxFindClass(const OdString& name);

// The members every run-time class declares: desc(), isA() and cast().
#define KR_RX_COMMON_MEMBERS(ClassName)                                         \
public:                                                                          \
    static OdRxClass* desc();                                                    \
    OdRxClass* isA() const override { return desc(); }                          \
    static ClassName* cast(OdRxObject* p)                                        \
    {                                                                            \
        return (p && p->isKindOf(desc())) ? static_cast<ClassName*>(p) : nullptr; \
    }

// Declares the members of a class that the program registers itself:
// the common ones, rxInit() and rxUninit().
#define KR_RX_DECLARE_MEMBERS(ClassName)                                        \
    KR_RX_COMMON_MEMBERS(ClassName)                                              \
    static void rxInit();                                                        \
    static void rxUninit();                                                      \
                                                                                 \
private:                                                                         \
    static OdRxClass*& descSlot();                                               \
                                                                                 \
public:

// Defines them; the class exists in the registry between rxInit and rxUninit.
// desc() before rxInit answers the parent's class so that casts stay safe.
#define KR_RX_DEFINE_MEMBERS(ClassName, ParentName, AppName) \
    KR_RX_DEFINE_MEMBERS_WITH_CONSTRUCTOR(ClassName, ParentName, AppName, nullptr)
// The same for a class that the registry can make (`Constructor` answers a
// new object).
#define KR_RX_DEFINE_MEMBERS_WITH_CONSTRUCTOR(ClassName, ParentName, AppName, Constructor) \
    OdRxClass*& ClassName::descSlot()                                            \
    {                                                                            \
        static OdRxClass* slot = nullptr;                                        \
        return slot;                                                             \
    }                                                                            \
    OdRxClass* ClassName::desc()                                                 \
    {                                                                            \
        OdRxClass* c = descSlot();                                               \
        return c ? c : ParentName::desc();                                       \
    }                                                                            \
    void ClassName::rxInit()                                                     \
    {                                                                            \
        descSlot() = newOdRxClass(OdString(#ClassName), ParentName::desc(), Constructor, AppName); \
    }                                                                            \
    void ClassName::rxUninit()                                                   \
    {                                                                            \
        OdRxClass* c = descSlot();                                               \
        if (!c)                                                                  \
            throw OdError(eNotRegistered);                                       \
        deleteOdRxClass(c);                                                      \
        descSlot() = nullptr;                                                    \
    }
