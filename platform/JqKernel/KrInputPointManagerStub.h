#pragma once
// An input point manager for tests: it takes no event, tracks nothing and
// keeps its cursor at the origin. Tests override what they use.
#include "KrInputPointManager.h"

class CKrInputPointManagerStub : public CKrInputPointManager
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
};
