#pragma once
// The trackers a point or value request installs for its waits around the
// command's own tracker: a plain wrapper, and one that also draws the
// rubber band from a base point.
#include "KrInputPointManager.h"

class CKrUserIOTracker : public CKrTracker
{
public:
    explicit CKrUserIOTracker(CKrEdInputTracker* user) : m_user(user) {}
    const char* GetName() const override { return "CKrUserIOTracker"; }
    CKrEdInputTracker* GetUserTracker() const { return m_user; }
    // The command's tracker follows the cursor: each move over the view
    // hands it the drawing's point under the cursor, and it draws in the
    // manager's draw pass.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
    // Draws the icon of a snap kind (the kernel's CKrOsnapPoint icons) at a
    // drawing point of the context's view, `size` its half width in
    // pixels. Nothing without a view or off any sensible pixel.
    static void DrawTrackIcon(const CKrTrackerContext& context, QPainter& painter, const OdGePoint3d& point, int kind,
                              int size);

private:
    // While the request waits: a small cross at each curve that the
    // extension and parallel snaps follow (the input point manager's
    // markers), in the context's view.
    void DrawOtrackMarkers(const CKrTrackerContext& context, QPainter& painter);

    CKrEdInputTracker* m_user;
};

class CKrUserIOLineTracker : public CKrUserIOTracker
{
public:
    // The two flags are the rubber band's drawing switches (the request's
    // input flag 0x20 and the caller's line flag).
    CKrUserIOLineTracker(CKrEdInputTracker* user, const OdGePoint3d& basePoint, bool firstFlag, bool secondFlag)
        : CKrUserIOTracker(user), m_basePoint(basePoint), m_firstFlag(firstFlag), m_secondFlag(secondFlag)
    {
    }
    const char* GetName() const override { return "CKrUserIOLineTracker"; }
    const OdGePoint3d& GetBasePoint() const { return m_basePoint; }
    bool GetFirstFlag() const { return m_firstFlag; }
    bool GetSecondFlag() const { return m_secondFlag; }

private:
    OdGePoint3d m_basePoint;
    bool m_firstFlag;
    bool m_secondFlag;
};

// The rubber-band rectangle of a corner request, from its first corner.
class CKrFrameTracker : public CKrTracker
{
public:
    // colourMode: -1 with input flag 0x20, -2 without (the two frame
    // colours of window and crossing selection).
    CKrFrameTracker(const OdGePoint3d& corner, int colourMode) : m_corner(corner), m_colourMode(colourMode) {}
    const char* GetName() const override { return "CKrFrameTracker"; }
    const OdGePoint3d& GetCorner() const { return m_corner; }
    int GetColourMode() const { return m_colourMode; }
    // A corner request only draws the frame: it selects nothing.
    void DisableSelection(bool off) { m_selectionDisabled = off; }
    bool IsSelectionDisabled() const { return m_selectionDisabled; }

private:
    OdGePoint3d m_corner;
    int m_colourMode;
    bool m_selectionDisabled = false;
};
