/*
 * Reads and writes a few header variables of a drawing by name, each under a fixed group code: 3
 * for the code page name, 290 for the plot-style flag, 10 for points and axes. Getters test for
 * the variable first and fall back to a fixed value; setters wrap the value in a result buffer and
 * hand it to initHeaderVar. These names are readonly in the header variable table, so
 * odDbSetHeaderVariable refuses them and a change has to come another way, such as these
 * functions.
 */
#include "OdDbHeaderSetters.h"
#include "OdDbDatabase.h"
#include "OdError.h"

namespace {
void storePoint(OdDbDatabase* db, const char* name, double x, double y, double z)
{
    if (!db)
        throw OdError(eNullPtr);
    db->initHeaderVar(OdString(name), OdResBuf::newRb(10, OdGePoint3d(x, y, z)).get());
}

// Returns absent unchanged when the header has no such variable; headerVar is asked only after
// hasHeaderVar has confirmed the name.
OdGePoint3d readPoint(const OdDbDatabase* db, const char* name, const OdGePoint3d& absent)
{
    if (!db)
        throw OdError(eNullPtr);
    const OdString key(name);
    return db->hasHeaderVar(key) ? db->headerVar(key)->getPoint3d() : absent;
}

// Axes are kept in the header as points, so the getters turn them back into vectors here; the
// length is passed on as stored, not normalised.
OdGeVector3d asVector(const OdGePoint3d& p)
{
    return OdGeVector3d(p.x, p.y, p.z);
}
} // namespace

OdCodePageId odDbGetDWGCODEPAGE(const OdDbDatabase* db)
{
    if (!db)
        throw OdError(eNullPtr);
    const OdString key("DWGCODEPAGE");
    if (!db->hasHeaderVar(key))
        return CP_ANSI_1252;
    return odCodePageByName(db->headerVar(key)->getString());
}

void odDbSetDWGCODEPAGE(OdDbDatabase* db, OdCodePageId codePage)
{
    if (!db)
        throw OdError(eNullPtr);
    if (const char* name = odCodePageName(codePage)) {
        db->initHeaderVar(OdString("DWGCODEPAGE"), OdResBuf::newRb(3, name).get());
        return;
    }
    throw OdError(eInvalidInput, OdString("Code page %1 has no name").arg(int(codePage)));
}

bool odDbGetPSTYLEMODE(const OdDbDatabase* db)
{
    if (!db)
        throw OdError(eNullPtr);
    const OdString key("PSTYLEMODE");
    return db->hasHeaderVar(key) ? db->headerVar(key)->getBool() : true;
}

void odDbSetPSTYLEMODE(OdDbDatabase* db, bool colorDependent)
{
    if (!db)
        throw OdError(eNullPtr);
    db->initHeaderVar(OdString("PSTYLEMODE"), OdResBuf::newRb(290, colorDependent).get());
}

OdGePoint3d odDbGetUCSORG(const OdDbDatabase* db) { return readPoint(db, "UCSORG", OdGePoint3d(0, 0, 0)); }
OdGeVector3d odDbGetUCSXDIR(const OdDbDatabase* db) { return asVector(readPoint(db, "UCSXDIR", OdGePoint3d(1, 0, 0))); }
OdGeVector3d odDbGetUCSYDIR(const OdDbDatabase* db) { return asVector(readPoint(db, "UCSYDIR", OdGePoint3d(0, 1, 0))); }
void odDbSetUCSORG(OdDbDatabase* db, const OdGePoint3d& p) { storePoint(db, "UCSORG", p.x, p.y, p.z); }
void odDbSetUCSXDIR(OdDbDatabase* db, const OdGeVector3d& v) { storePoint(db, "UCSXDIR", v.x, v.y, v.z); }
void odDbSetUCSYDIR(OdDbDatabase* db, const OdGeVector3d& v) { storePoint(db, "UCSYDIR", v.x, v.y, v.z); }
void odDbSetPUCSORG(OdDbDatabase* db, const OdGePoint3d& p) { storePoint(db, "PUCSORG", p.x, p.y, p.z); }
void odDbSetPUCSXDIR(OdDbDatabase* db, const OdGeVector3d& v) { storePoint(db, "PUCSXDIR", v.x, v.y, v.z); }
void odDbSetPUCSYDIR(OdDbDatabase* db, const OdGeVector3d& v) { storePoint(db, "PUCSYDIR", v.x, v.y, v.z); }
