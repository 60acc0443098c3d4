#pragma once
// Header values of a drawing that the kit keeps and stores without events
// or undo records (the program records its own undo around them): the
// drawing's code page, the plot-style mode and the coordinate systems of
// model and paper space, each value of them on its own.
#include "OdCodePage.h"
#include "OdGe.h"

class OdDbDatabase;

// DWGCODEPAGE. The header keeps the code page's name ("ANSI_1252",
// "ASCII"); a drawing without one is ANSI_1252, and a name without an id
// of its own answers CP_UNDEFINED. Storing an id without a name throws
// OdError(eInvalidInput) and keeps the stored name.
OdCodePageId odDbGetDWGCODEPAGE(const OdDbDatabase* db);
void odDbSetDWGCODEPAGE(OdDbDatabase* db, OdCodePageId codePage);

// PSTYLEMODE: true (colour-dependent plot styles) when the header lacks it.
bool odDbGetPSTYLEMODE(const OdDbDatabase* db);
void odDbSetPSTYLEMODE(OdDbDatabase* db, bool colorDependent);

// One value of the coordinate system of model space (UCS...) or paper
// space (PUCS...); the origin (0, 0, 0) and the axes (1, 0, 0) and
// (0, 1, 0) when the header lacks them.
OdGePoint3d odDbGetUCSORG(const OdDbDatabase* db);
OdGeVector3d odDbGetUCSXDIR(const OdDbDatabase* db);
OdGeVector3d odDbGetUCSYDIR(const OdDbDatabase* db);
void odDbSetUCSORG(OdDbDatabase* db, const OdGePoint3d& origin);
void odDbSetUCSXDIR(OdDbDatabase* db, const OdGeVector3d& xAxis);
void odDbSetUCSYDIR(OdDbDatabase* db, const OdGeVector3d& yAxis);
void odDbSetPUCSORG(OdDbDatabase* db, const OdGePoint3d& origin);
void odDbSetPUCSXDIR(OdDbDatabase* db, const OdGeVector3d& xAxis);
void odDbSetPUCSYDIR(OdDbDatabase* db, const OdGeVector3d& yAxis);
