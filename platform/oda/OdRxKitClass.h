#pragma once
// Run-time classes of the kit's own types. Each class is made on the first
// call of desc() and stays registered for the life of the process, so the
// kit's types can be cast and derived from before and after odInitialize.
#include "OdRxObject.h"

// Answers the registered class of that name, registering it when absent.
OdRxClass* odrxKitClass(const char* name, OdRxClass* parent, OdRxClass::Constructor ctor = nullptr);

#define ODKIT_DECLARE_MEMBERS(ClassName) \
    KR_RX_COMMON_MEMBERS(ClassName)      \
                                         \
public:

#define ODKIT_DEFINE_MEMBERS(ClassName, ParentName, Ctor)                           \
    OdRxClass* ClassName::desc()                                                    \
    {                                                                               \
        static OdRxClass* const cls = odrxKitClass(#ClassName, ParentName::desc(), Ctor); \
        return cls;                                                                 \
    }

// The members of a kit class one of whose objects stands for one of several
// kinds (a dimension, a polyline, a vertex, a block reference): isA() is
// defined with the class and answers the class of the object's kind, which
// derives from the class itself, so casts and isKindOf work as for any
// other class.
#define ODKIT_DECLARE_MEMBERS_BY_KIND(ClassName)                                  \
public:                                                                          \
    static OdRxClass* desc();                                                    \
    OdRxClass* isA() const override;                                             \
    static ClassName* cast(OdRxObject* p)                                        \
    {                                                                            \
        return (p && p->isKindOf(desc())) ? static_cast<ClassName*>(p) : nullptr; \
    }                                                                            \
                                                                                 \
public:
