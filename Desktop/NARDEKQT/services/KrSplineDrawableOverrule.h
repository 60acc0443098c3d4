#pragma once
// Draws the control frame of splines over their own display: a grey line
// through consecutive control points and a blue circle of constant screen
// size at each of them, for a spline in model or paper space whose frame is
// switched on, or one defined by control points while it is dragged.
#include "OdDbDrawables.h"
#include "OdGi.h"

class CKrSplineDrawableOverrule : public OdGiDrawableOverrule
{
public:
    // Splines only.
    bool isApplicable(const OdRxObject* overruledSubject) const override;
    // Asks for the viewport draw (0x100) when the frame display is on.
    OdUInt32 setAttributes(const OdGiDrawable* drawable, OdGiDrawableTraits* traits) override;
    // The spline's own result, or false when the frame is to be drawn.
    bool worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw) override;
    // Draws the frame.
    void viewportDraw(const OdGiDrawable* drawable, OdGiViewportDraw* viewportDraw) override;

    static bool ShowsControlFrame(const OdDbSplineImpl* spline, bool dragging);
};
