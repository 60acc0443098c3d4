#pragma once
// Overrules: objects that change how instances of a run-time class behave,
// registered per class. The registry is process-wide and keeps the overrule
// pointers without owning them; overruling as a whole is off until
// setIsOverruling(true).
#include "OdArray.h"
#include "OdRxKitClass.h"

class OdRxOverrule : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxOverrule)

    // Adds the overrule for the class, in front of the class's others or,
    // with addAtLast, after them. Throws OdError(eNullPtr) for a null class
    // or overrule and OdError(eDuplicateKey) when it is already added there.
    static void addOverrule(OdRxClass* cls, OdRxOverrule* overrule, bool addAtLast = false);
    // False when the overrule was not added for the class.
    static bool removeOverrule(OdRxClass* cls, OdRxOverrule* overrule);
    // The overrules of exactly that class, in their order.
    static OdArray<OdRxOverrule*> overrules(const OdRxClass* cls);
    static bool hasOverrule(const OdRxClass* cls, const OdRxOverrule* overrule);
    static void setIsOverruling(bool on);
    static bool isOverruling();
};
