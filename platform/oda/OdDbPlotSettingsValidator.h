#pragma once
// Plot settings and their validators. A plot settings record keeps what
// the plot of a layout needs of the paper: its size and margins in
// millimetres, the rotation, the window area, the layout flags and the
// resolution of shaded plots. Records change only through a validator,
// which refuses what a plot could not use and leaves the record as it
// was then. The extended validator of this build adds four operations.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include "OdArray.h"
#include "OdString.h"
#include "OdGe.h"

class OdDbPlotSettings : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbPlotSettings)

    enum PlotRotation : int
    {
        k0degrees = 0,
        k90degrees = 1,
        k180degrees = 2,
        k270degrees = 3,
    };
    // The units the paper is shown in.
    enum PlotPaperUnits : int
    {
        kInches = 0,
        kMillimeters = 1,
        kPixels = 2,
    };
    // The 15 bits of layout flags that a drawing file keeps.
    static constexpr OdUInt32 kLayoutFlagsMask = 0x7FFF;

    // A new record: ISO A4 (210 x 297 mm) shown in millimetres, without
    // margins, no rotation,
    // an empty window, no flags, 300 dpi for shaded plots.
    double paperWidth() const { return m_paperWidth; }
    double paperHeight() const { return m_paperHeight; }
    // Left, bottom, right and top margins.
    void getMargins(double& left, double& bottom, double& right, double& top) const;
    PlotRotation plotRotation() const { return m_rotation; }
    // The paper's width and height in millimetres.
    void getPlotPaperSize(double& width, double& height) const
    {
        width = m_paperWidth;
        height = m_paperHeight;
    }
    PlotPaperUnits plotPaperUnits() const { return m_paperUnits; }
    void getPlotWindowArea(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
    OdUInt32 layoutFlags() const { return m_layoutFlags; }
    OdInt16 shadePlotCustomDpi() const { return m_shadeDpi; }
    // The plot device and its paper by canonical name; empty until a
    // validator assigns them.
    const OdString& getPlotCfgName() const { return m_plotCfgName; }
    const OdString& getCanonicalMediaName() const { return m_mediaName; }

private:
    friend class OdDbPlotSettingsValidator;
    friend class OdDbPlotSettingsValidator2;
    double m_paperWidth = 210.0;
    double m_paperHeight = 297.0;
    double m_margins[4] = {0.0, 0.0, 0.0, 0.0};
    PlotRotation m_rotation = k0degrees;
    PlotPaperUnits m_paperUnits = kMillimeters;
    OdGePoint2d m_windowMin;
    OdGePoint2d m_windowMax;
    OdUInt32 m_layoutFlags = 0;
    OdInt16 m_shadeDpi = 300;
    OdString m_plotCfgName;
    OdString m_mediaName;
};

using OdDbPlotSettingsPtr = OdSmartPtr<OdDbPlotSettings>;

// Every operation answers eOk when it stored the value, eNullPtr for a
// null record and eInvalidInput for a value it refuses (nothing stored).
class OdDbPlotSettingsValidator : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbPlotSettingsValidator)

    // Rotations 0 to 3 (quarter turns counter-clockwise).
    virtual OdResult setPlotRotation(OdDbPlotSettings* settings, OdDbPlotSettings::PlotRotation rotation);
    // A window of finite corners; the corners are ordered (lower left,
    // upper right) when stored. A window without area is refused.
    virtual OdResult setPlotWindowArea(OdDbPlotSettings* settings, double xmin, double ymin, double xmax,
                                       double ymax);
};

using OdDbPlotSettingsValidatorPtr = OdSmartPtr<OdDbPlotSettingsValidator>;

class OdDbPlotSettingsValidator2 : public OdDbPlotSettingsValidator
{
    ODKIT_DECLARE_MEMBERS(OdDbPlotSettingsValidator2)

    // Layout flags: only the bits of kLayoutFlagsMask.
    virtual OdResult setLayoutFlags(OdDbPlotSettings* settings, OdUInt64 flags);
    // Paper size in millimetres: finite and above 0, and large enough for
    // the margins.
    virtual OdResult setPaperSize(OdDbPlotSettings* settings, double width, double height);
    // Margins in millimetres: finite, not negative, leaving a printable
    // area on the paper.
    virtual OdResult setPaperMargins(OdDbPlotSettings* settings, double left, double bottom, double right,
                                     double top);
    // The units the paper is shown in: 0 to 2.
    virtual OdResult setPlotPaperUnits(OdDbPlotSettings* settings, OdDbPlotSettings::PlotPaperUnits units);
    // Resolution of shaded plots: 100 to 32767 dpi.
    virtual OdResult setShadePlotCustomDpi(OdDbPlotSettings* settings, OdUInt64 dpi);

    // The plot devices that plot settings may name, in the order users see
    // them. The kit knows one, "None" (no plotting), with the one medium
    // "none_user_media"; a build with plot devices lists its own.
    virtual OdArray<OdString> plotDeviceList();
    // Assigns a device of plotDeviceList (exact name) and a medium of it
    // (empty: the device's first); eInvalidInput for another device or a
    // medium the device does not have.
    virtual OdResult setPlotCfgName(OdDbPlotSettings* settings, const OdString& device, const OdString& media);
    // The canonical media names of the settings' device; eInvalidInput
    // while no device is assigned.
    virtual OdResult canonicalMediaNameList(OdDbPlotSettings* settings, OdArray<OdString>& names);
    // The name users see for a canonical medium of the settings' device;
    // empty for a name the device does not have.
    virtual OdString getLocaleMediaName(OdDbPlotSettings* settings, const OdString& canonical);
};

using OdDbPlotSettingsValidator2Ptr = OdSmartPtr<OdDbPlotSettingsValidator2>;
