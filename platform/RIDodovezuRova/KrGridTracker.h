#pragma once
// The drawing grid as a view shows it: whether it would be drawn so dense
// that the view leaves it out.
#include "OdDbDatabase.h"
#include "OdGsView.h"
#include "OdSysVarDict.h"

class CKrGridTracker
{
public:
    // Grid lines closer than this many device pixels are not drawn.
    static constexpr double kMinGridPixels = 4.0;

    // Whether a grid of that spacing (drawing units along x and y) comes
    // closer than kMinGridPixels on a view that shows `unitsWide` x
    // `unitsHigh` drawing units on `pixelsWide` x `pixelsHigh` pixels. A
    // spacing that is not positive, or a view without size, is too dense.
    static bool IsGridTooDense(double spacingX, double spacingY, double unitsWide, double unitsHigh, int pixelsWide,
                               int pixelsHigh);

    // The drawing's grid (GRIDUNIT, SNAPUNIT for a component that is 0) on
    // the view; false without a view or a drawing.
    static bool IsGridTooDense(const OdGsView* view, OdDbDatabase* database)
    {
        if (!view || !database)
            return false;
        OdGePoint2d spacing = variablePoint(database, "GRIDUNIT");
        const OdGePoint2d snap = variablePoint(database, "SNAPUNIT");
        if (spacing.x <= 0.0)
            spacing.x = snap.x;
        if (spacing.y <= 0.0)
            spacing.y = snap.y;
        OdGsDCRect pixels;
        view->getViewport(pixels);
        return IsGridTooDense(spacing.x, spacing.y, view->visibleFieldWidth(), view->visibleFieldHeight(),
                              std::abs(pixels.width()), std::abs(pixels.height()));
    }

private:
    static OdGePoint2d variablePoint(OdDbDatabase* database, const char* name)
    {
        try {
            const OdResBufPtr value = odSysVarDictionary()->getValue(database, OdString(name));
            return value ? value->getPoint2d() : OdGePoint2d();
        } catch (const OdError&) {
            return OdGePoint2d();
        }
    }
};
