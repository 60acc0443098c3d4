/*
 * Checks plot settings before they are stored: the validators write the private fields of the
 * settings object, which keeps the result. Each setter answers eNullPtr without settings and
 * eInvalidInput for a value it refuses, and a refused value leaves the settings as they were.
 * Paper size and margins are checked against each other, so the order in which they are set
 * matters. The media on offer follow from the device name held in the settings.
 */
#include "OdDbPlotSettingsValidator.h"
#include <cmath>
#include <initializer_list>
#include <utility>

ODKIT_DEFINE_MEMBERS(OdDbPlotSettings, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbPlotSettingsValidator, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbPlotSettingsValidator2, OdDbPlotSettingsValidator, nullptr)

namespace {
bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace

void OdDbPlotSettings::getMargins(double& left, double& bottom, double& right, double& top) const
{
    left = m_margins[0];
    bottom = m_margins[1];
    right = m_margins[2];
    top = m_margins[3];
}

void OdDbPlotSettings::getPlotWindowArea(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const
{
    lowerLeft = m_windowMin;
    upperRight = m_windowMax;
}

OdResult OdDbPlotSettingsValidator::setPlotRotation(OdDbPlotSettings* settings,
                                                    OdDbPlotSettings::PlotRotation rotation)
{
    if (!settings)
        return eNullPtr;
    if (rotation < OdDbPlotSettings::k0degrees || rotation > OdDbPlotSettings::k270degrees)
        return eInvalidInput;
    settings->m_rotation = rotation;
    return eOk;
}

OdResult OdDbPlotSettingsValidator::setPlotWindowArea(OdDbPlotSettings* settings, double xmin, double ymin,
                                                      double xmax, double ymax)
{
    if (!settings)
        return eNullPtr;
    // NaN and infinity are refused first, since the comparisons below could not order a NaN. Equal
    // coordinates would give a window without area.
    if (!allFinite({xmin, ymin, xmax, ymax}) || xmin == xmax || ymin == ymax)
        return eInvalidInput;
    // The corners may come in either order: (10, 5) and (2, 8) are stored as lower left (2, 5) and
    // upper right (10, 8).
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    settings->m_windowMin = OdGePoint2d(xmin, ymin);
    settings->m_windowMax = OdGePoint2d(xmax, ymax);
    return eOk;
}

OdResult OdDbPlotSettingsValidator2::setLayoutFlags(OdDbPlotSettings* settings, OdUInt64 flags)
{
    if (!settings)
        return eNullPtr;
    // Tested in 64 bits, before the narrowing below, so that a flag above bit 31 is refused
    // instead of silently dropped.
    if (flags & ~OdUInt64(OdDbPlotSettings::kLayoutFlagsMask))
        return eInvalidInput;
    settings->m_layoutFlags = OdUInt32(flags);
    return eOk;
}

OdResult OdDbPlotSettingsValidator2::setPaperSize(OdDbPlotSettings* settings, double width, double height)
{
    if (!settings)
        return eNullPtr;
    // Margins are held as left, bottom, right, top, so 0 and 2 take from the width, 1 and 3 from
    // the height. Some printable area must remain: with left and right margins of 10 each, a width
    // of 20 is refused and 20.5 passes. To shrink the paper below its present margins, reduce the
    // margins first.
    const double* m = settings->m_margins;
    if (!allFinite({width, height}) || !(width > m[0] + m[2]) || !(height > m[1] + m[3]))
        return eInvalidInput;
    settings->m_paperWidth = width;
    settings->m_paperHeight = height;
    return eOk;
}

OdResult OdDbPlotSettingsValidator2::setPaperMargins(OdDbPlotSettings* settings, double left, double bottom,
                                                     double right, double top)
{
    if (!settings)
        return eNullPtr;
    // The same rule seen from the margins: on paper 210 wide, 100 and 110 are refused because
    // nothing is left between them. A sum that overflows to infinity fails the comparison too.
    if (!allFinite({left, bottom, right, top}) || left < 0.0 || bottom < 0.0 || right < 0.0 || top < 0.0 ||
        !(left + right < settings->m_paperWidth) || !(bottom + top < settings->m_paperHeight))
        return eInvalidInput;
    double* m = settings->m_margins;
    m[0] = left;
    m[1] = bottom;
    m[2] = right;
    m[3] = top;
    return eOk;
}

OdResult OdDbPlotSettingsValidator2::setShadePlotCustomDpi(OdDbPlotSettings* settings, OdUInt64 dpi)
{
    if (!settings)
        return eNullPtr;
    // The upper bound is the largest value the 16-bit field holds. Checking before the cast keeps
    // 65636 from wrapping round to 100.
    if (dpi < 100 || dpi > 32767)
        return eInvalidInput;
    settings->m_shadeDpi = OdInt16(dpi);
    return eOk;
}

OdResult OdDbPlotSettingsValidator2::setPlotPaperUnits(OdDbPlotSettings* settings,
                                                        OdDbPlotSettings::PlotPaperUnits units)
{
    if (!settings)
        return eNullPtr;
    if (int(units) < 0 || int(units) > 2)
        return eInvalidInput;
    settings->m_paperUnits = units;
    return eOk;
}

// --- devices and media ---------------------------------------------------------

namespace {
const char16_t* const kNoDevice = u"None";
const char16_t* const kNoDeviceMedia = u"none_user_media";
} // namespace

OdArray<OdString> OdDbPlotSettingsValidator2::plotDeviceList()
{
    OdArray<OdString> devices;
    devices.push_back(OdString(kNoDevice));
    return devices;
}

OdResult OdDbPlotSettingsValidator2::setPlotCfgName(OdDbPlotSettings* settings, const OdString& device,
                                                    const OdString& media)
{
    if (!settings)
        return eNullPtr;
    bool known = false;
    for (const OdString& name : plotDeviceList())
        known = known || name == device;
    if (!known)
        return eInvalidInput;
    const OdString before = settings->m_plotCfgName;
    // canonicalMediaNameList reads the device from the settings, so the new name goes in before
    // the media are known; each failure below puts the old one back.
    settings->m_plotCfgName = device;
    OdArray<OdString> media2;
    if (canonicalMediaNameList(settings, media2) != eOk || (media2.empty() && !media.isEmpty())) {
        settings->m_plotCfgName = before;
        return eInvalidInput;
    }
    // An empty media name picks the first one the device offers, here "none_user_media" for
    // "None".
    if (media.isEmpty()) {
        settings->m_mediaName = media2.empty() ? OdString() : media2[0];
        return eOk;
    }
    for (const OdString& name : media2) {
        if (name == media) {
            settings->m_mediaName = media;
            return eOk;
        }
    }
    settings->m_plotCfgName = before;
    return eInvalidInput;
}

OdResult OdDbPlotSettingsValidator2::canonicalMediaNameList(OdDbPlotSettings* settings, OdArray<OdString>& names)
{
    if (!settings)
        return eNullPtr;
    // Cleared before the device is checked, so a caller gets an empty list, not its old entries,
    // when the device is refused. With null settings the list is left untouched.
    names.clear();
    if (settings->m_plotCfgName != OdString(kNoDevice))
        return eInvalidInput;
    names.push_back(OdString(kNoDeviceMedia));
    return eOk;
}

// Gives the display name of a media name that the current device offers: "none_user_media" becomes
// "None". The result is empty for null settings, a device without a media list or a name not in
// the list.
OdString OdDbPlotSettingsValidator2::getLocaleMediaName(OdDbPlotSettings* settings, const OdString& canonical)
{
    OdArray<OdString> names;
    if (canonicalMediaNameList(settings, names) != eOk)
        return OdString();
    for (const OdString& name : names) {
        if (name == canonical)
            return canonical == OdString(kNoDeviceMedia) ? OdString(u"None") : canonical;
    }
    return OdString();
}
