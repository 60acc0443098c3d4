#pragma once
// Helpers the kit's test files share (they are built in unity batches, so
// a helper lives here once rather than in each file).
#include "OdGe.h"
#include "OdSysVarDict.h"

constexpr double kPi = 3.14159265358979323846;

inline bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tolerance = 1e-9)
{
    return a.distanceTo(b) <= tolerance;
}
inline bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tolerance = 1e-9)
{
    return (a - b).length() <= tolerance;
}

// The kit's own entries in a dictionary of their own: the running program
// puts its entries in the kit's dictionary under some of the kit's names
// (MENUNAME, read-only there, and TRACEOSNAP among them).
inline OdSysVarDictionaryPtr kitEntries()
{
    OdSysVarDictionaryPtr dictionary = OdRxObjectImpl<OdSysVarDictionary>::createObject();
    odSysVarDictInitKitEntries(dictionary.get());
    return dictionary;
}
