#pragma once
// The print stamp's overlay drawable: it lays the stamp text of the
// current plotter over the sheet its view shows, in the typeface, size,
// offsets, corner and direction of the plot-stamp preferences.
#include "OdGi.h"
#include "OdGsView.h"
#include "OdRxObject.h"

class CKrDbRootExtension;

class CKrPrintStampDrawable : public OdRxObject, public OdGiDrawable
{
public:
    // The view that shows the drawable (not owned: the view owns the
    // drawable) and the extension that says whether a stamp is wanted.
    CKrPrintStampDrawable(OdGsView* view, CKrDbRootExtension* extension) : m_view(view), m_extension(extension) {}

    // Geometry, drawn as an entity.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
    // True when it drew the stamp or found there is none to draw; false
    // when the current plot configuration has no plotter or the plotter no
    // export settings.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

private:
    OdGsView* m_view;
    CKrDbRootExtension* m_extension;
};
