#pragma once
// A document for the kit-hook cases whose input point manager answers a
// working plane the case sets (world XY to begin with).
#include "KrDocumentStub.h"
#include "KrInputPointManagerStub.h"

class CKrTestPlaneManager : public CKrInputPointManagerStub
{
public:
    void GetWorkingPlaneSystem(OdGePoint3d& o, OdGeVector3d& x, OdGeVector3d& y) const override
    {
        o = origin;
        x = xAxis;
        y = yAxis;
    }
    OdGePoint3d origin;
    OdGeVector3d xAxis{1, 0, 0}, yAxis{0, 1, 0};
};

class CKrTestPlaneDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return db; }
    CKrInputPointManager* GetInputPointManager() const override
    {
        return const_cast<CKrTestPlaneManager*>(&plane);
    }
    OdDbDatabasePtr db;
    CKrTestPlaneManager plane;
};
