#pragma once
// The input point manager of a document.
#include "KrInputPointManager.h"
#include <QHash>

class CKrDocument;

class CKrInputPointManagerImpl : public CKrInputPointManager
{
public:
    explicit CKrInputPointManagerImpl(CKrDocument* document);

    bool HandleEvent(QObject* receiver, QEvent* event) override;
    int GetEventCount(int type) const override { return m_eventCounts.value(type); }
    bool IsInteracting() const override { return m_interacting; }

    bool IsSkipCurrentInputPoint() const override { return m_skip; }
    void SetSkipCurrentInputPoint(bool skip) override { m_skip = skip; }
    void ResetSkipCurrentInputPoint() override { m_skip = false; }

    void Suspend(bool restore) override { m_tracking = restore; }
    bool IsTracking() const override { return m_tracking; }
    int GetTrackedMoveCount() const override { return m_trackedMoves; }

    OdGePoint3d GetCursorPoint() const override { return m_cursor; }

    void SetPressHook(PressHook hook) override { m_pressHook = std::move(hook); }

    // The current space's coordinate system (UCSORG, UCSXDIR, UCSYDIR, or
    // the paper-space ones on a layout sheet), world XY without a drawing
    // or for axes that make no plane.
    // TODO(documents): the active view's coordinate system once views keep one.
    void GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const override;

private:
    CKrDocument* m_document;
    QHash<int, int> m_eventCounts;
    OdGePoint3d m_cursor;
    PressHook m_pressHook;
    int m_trackedMoves = 0;
    bool m_interacting = false;
    bool m_skip = false;
    bool m_tracking = true;
};
