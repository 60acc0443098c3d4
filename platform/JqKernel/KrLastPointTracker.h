#pragma once
// The tracker of a document's command history that marks a remembered
// point while the user browses the point list with Up and Down: the point
// marked, or none.
#include "KrInputPointManager.h"
#include "OdGe.h"

class CKrLastPointTracker : public CKrTracker
{
public:
    const char* GetName() const override { return "CKrLastPointTracker"; }
    void Mark(const OdGePoint3d& point)
    {
        m_point = point;
        m_marked = true;
    }
    void Clear() { m_marked = false; }
    bool IsMarked() const { return m_marked; }
    // The marked point; meaningful while IsMarked.
    const OdGePoint3d& GetPoint() const { return m_point; }
    // The input point manager's draw pass: the marked point is drawn by the
    // drawer that the user-input library installs (a cross in the view).
    using Drawer = void (*)(const CKrLastPointTracker& tracker, const CKrTrackerContext& context, QPainter& painter);
    static void SetDrawer(Drawer drawer);
    static Drawer GetDrawer();
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override
    {
        if (m_marked)
            if (const Drawer drawer = GetDrawer())
                drawer(*this, context, painter);
    }

private:
    OdGePoint3d m_point;
    bool m_marked = false;
};
