#pragma once
// The tracker of a drag that a client of the C interface steers: for each
// cursor point its callback gives the matrix through which the set's
// entities are drawn. A callback answer of -5001 cancels the waiting
// prompt.
#include "KrInputPointManager.h"
#include "KrSelectionUserIO.h"
#include <vector>

class CKrSelectionSet;

class CKrHvtDragGenTracker : public CKrEdInputTracker
{
public:
    // Copies of the set's members are taken now (outside the drawing):
    // members that change afterwards are drawn as they were. A member that
    // cannot be opened is left out.
    CKrHvtDragGenTracker(const CKrSelectionSet* set, KrDragGenCallback callback);
    const char* GetName() const override { return "CKrHvtDragGenTracker"; }

    // The callback runs with the point and the identity; its answer is the
    // last result, and what it left in both is kept. -5001 sends a cancel
    // to the active document.
    void setValue(const OdGePoint3d& point) override;
    // The answered point: the callback sees it as a last move.
    void setValueFinal(const OdGePoint3d& point) override;
    // The copies through the kept matrix, while the last result is 5100.
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

    // 5000 before the first call.
    int GetLastResult() const { return m_lastResult; }
    // The callback answered -5001 at some point of the drag.
    bool HasFailed() const { return m_failed; }
    const OdGePoint3d& GetPoint() const { return m_point; }
    const OdGeMatrix3d& GetMatrix() const { return m_matrix; }
    // The copies, in the order of the set.
    const std::vector<OdDbObjectPtr>& GetCopies() const { return m_copies; }

private:
    std::vector<OdDbObjectPtr> m_copies;
    OdDbDatabase* m_database = nullptr;
    KrDragGenCallback m_callback;
    OdGePoint3d m_point;
    OdGeMatrix3d m_matrix;
    int m_lastResult = 5000;
    bool m_failed = false;
};
