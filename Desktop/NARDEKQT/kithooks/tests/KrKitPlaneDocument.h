#pragma once
// A document for the kit-hook cases whose input point manager answers a
// working plane the case sets (world XY to begin with).
#include "KrDocumentStub.h"
#include "KrInputPointManagerStub.h"
#include <functional>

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
    // A case's view and the selection sets it hands out (none unless set).
    OdGsView* GetActiveView() const override { return view; }
    CKrSelectionSet* NewSelectionSet() override { return makeSet ? makeSet() : nullptr; }
    OdDbDatabasePtr db;
    CKrTestPlaneManager plane;
    OdGsView* view = nullptr;
    std::function<CKrSelectionSet*()> makeSet;
};
