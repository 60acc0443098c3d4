#pragma once
// A document for the kit-hook cases whose input point manager answers a
// working plane the case sets (world XY to begin with).
#include "KrDocumentStub.h"
#include "KrInputPointManager.h"

class CKrTestPlaneManager : public CKrInputPointManager
{
public:
    bool HandleEvent(QObject*, QEvent*) override { return false; }
    int GetEventCount(int) const override { return 0; }
    bool IsInteracting() const override { return false; }
    bool IsSkipCurrentInputPoint() const override { return false; }
    void SetSkipCurrentInputPoint(bool) override {}
    void ResetSkipCurrentInputPoint() override {}
    void Suspend(bool) override {}
    bool IsTracking() const override { return false; }
    int GetTrackedMoveCount() const override { return 0; }
    OdGePoint3d GetCursorPoint() const override { return {}; }
    void SetPressHook(PressHook) override {}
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
