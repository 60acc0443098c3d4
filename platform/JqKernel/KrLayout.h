#pragma once
// A layout as the kernel's plot code sees it: the layout object of an id
// and its plot settings. The kit keeps a layout's plot settings as the
// drawing file gave them (groups 40 to 45 and 73 of its kept groups); this
// class makes a plot settings record of them.
#include "OdDbPlotSettingsValidator.h"
#include "OdDbObject.h"

class CKrLayout
{
public:
    // Opens the layout for read; an id of something else, or one that does
    // not open, gives an invalid layout.
    explicit CKrLayout(const OdDbObjectId& layoutId);

    // The layout opened and names its paper (a width and a height above
    // zero); only then are there plot settings.
    bool isValid() const { return m_settings != nullptr; }
    // The layout's plot settings: its paper size, its margins when they
    // leave a printable area on that paper (else none) and its plot
    // rotation (0 to 3, else none), all in millimetres; null for an invalid
    // layout.
    const OdDbPlotSettings* plotSettings() const { return m_settings.get(); }

private:
    OdDbPlotSettingsPtr m_settings;
};
