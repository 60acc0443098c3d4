// The C interface's operations on colours: index colours as RGB, the
// display's background and palette, and the display colours of the
// current profile.
#include "KrColorPickerAccess.h"
#include "KrDisplayDevice.h"
#include "KrMainFrame.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdGi.h"

namespace krApiColorOps {

// The Display preferences of the current profile, or null.
CKrPreferencesDisplay* displayPreferences()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetActiveProfile();
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        // Services without profiles: no preferences.
        return nullptr;
    }
}

// The preference colour (display layout) of a display colour type 0, 2-4.
bool displayColor(CKrPreferencesDisplay* display, int type, int& color)
{
    // Types 1 and 5 have no preference behind them and end in the default, which leaves color
    // untouched; GetDisplayColorIndex answers those two before it gets here.
    switch (type) {
    case 0: color = display->GetGraphicsWinModelBackgrndColor(); return true;
    case 2: color = display->GetCrosshairXAxisColor(); return true;
    case 3: color = display->GetCrosshairYAxisColor(); return true;
    case 4: color = display->GetCrosshairZAxisColor(); return true;
    default: return false;
    }
}

} // namespace krApiColorOps

using namespace krApiColorOps;

int CKrAPIImpl::PickColorIndex(void*, int initial, int flags, int* color)
{
    ResetErrno();
    CKrColorPickerAccess* access = CKrColorPickerAccess::Get();
    if (!color || !access)
        return -5001;
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    // 256 and 0 stand for ByLayer and ByBlock; other values keep their low byte, so 300 starts the
    // picker at index 44.
    const OdCmEntityColor start = initial == 256 ? OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)
                                  : initial == 0 ? OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock)
                                                 : OdCmEntityColor::byACI(OdInt16(initial & 0xFF));
    // The picker answers in text. Up to three characters are read as a decimal index, since 255
    // needs no more, and toInt gives 0 for text that is no number. Longer text other than the two
    // names leaves *color as the caller set it, still with 5100.
    QString text;
    if (!access->RunPicker(frame ? frame->GetWidget() : nullptr, true, flags != 0, start, text))
        return -5001;
    // An index, ByLayer or ByBlock; a true colour leaves the answer alone.
    if (text.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
        *color = 256;
    else if (text.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
        *color = 0;
    else if (text.size() <= 3)
        *color = text.toInt();
    return 5100;
}

int CKrAPIImpl::GetBackgroundColor(int* color)
{
    ResetErrno();
    CKrDocument* document = GetDocument();
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    if (!color || !device)
        return -5001;
    // The device keeps red in bits 16 to 23, while ODRGB puts red in the lowest byte: 0xFF102030
    // becomes 0x302010.
    const OdUInt32 argb = device->GetBackgroundColor();
    *color = int(ODRGB(OdUInt8(argb >> 16), OdUInt8(argb >> 8), OdUInt8(argb)));
    return 5100;
}

// Resolves 256 to the current layer's index first, then takes 0 from the display preferences and
// the rest from the device's palette. The order matters, as a layer index of 0 must still reach
// the branch for 0.
int CKrAPIImpl::GetColorIndexRGB(int index, int* color)
{
    ResetErrno();
    // Indexes above 256 lie beyond the palette.
    if (!color || index < 0 || index > 256)
        return -5001;
    CKrDocument* document = GetDocument();
    OdDbDatabase* database = GetDatabase();
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    if (!database || !device)
        return -5001;
    if (index == 256) {
        OdDbObjectPtr object;
        // 7 stands in when the current layer cannot be opened or is not a layer record.
        index = 7;
        if (database->getCLAYER().openObject(object, OdDb::kForRead) == eOk)
            if (const auto* layer = dynamic_cast<const OdDbLayerTableRecord*>(object.get()))
                index = layer->colorIndex();
        // Keeps the palette lookup below within 0 to 255, whatever index the layer reports.
        if (index < 0 || index > 255)
            index = 7;
    }
    // Index 0 needs an active profile, unlike the palette indexes, and fails without one.
    if (index == 0) {
        CKrPreferencesDisplay* display = displayPreferences();
        if (!display)
            return -5001;
        *color = display->GetGraphicsWinModelBackgrndColor();
        return 5100;
    }
    *color = int(device->GetPalette()[index]);
    return 5100;
}

int CKrAPIImpl::GetDisplayColorIndex(short type, short* index)
{
    ResetErrno();
    if (type < 0 || type > 5 || !index)
        return -5001;
    // These two types have a fixed answer, given before the preferences are read, so it does not
    // depend on a profile.
    if (type == 1 || type == 5) {
        *index = 7;
        return 5100;
    }
    CKrPreferencesDisplay* display = displayPreferences();
    int color = 0;
    if (!display || !displayColor(display, type, color))
        return -5001;
    // The preference holds a colour and not an index, so the index is looked up from its red,
    // green and blue and can differ from the one that was set.
    const auto rgb = ODCOLORREF(color);
    *index = OdCmEntityColor::lookUpACI(ODGETRED(rgb), ODGETGREEN(rgb), ODGETBLUE(rgb));
    return 5100;
}

int CKrAPIImpl::SetDisplayColorIndex(short type, short index)
{
    ResetErrno();
    if (type < 0 || type > 5 || index < 0 || index > 256)
        return -5001;
    // Accepted without storing anything, which fits the fixed 7 that GetDisplayColorIndex gives
    // for these types.
    if (type == 1 || type == 5)
        return 5100;
    CKrPreferencesDisplay* display = displayPreferences();
    if (!display)
        return -5001;
    // The mask turns 256, which the range check lets through, into 0.
    const int color = int(OdCmEntityColor::lookUpRGB(OdUInt8(index & 0xFF)));
    switch (type) {
    case 0: display->SetGraphicsWinModelBackgrndColor(color); break;
    case 2: display->SetCrosshairXAxisColor(color); break;
    case 3: display->SetCrosshairYAxisColor(color); break;
    case 4: display->SetCrosshairZAxisColor(color); break;
    default: break;
    }
    return 5100;
}

// Red goes to bits 16 to 23 here, the reverse of ODCOLORREF: index 1, pure red, gives 0xFF0000.
// The colour comes from the fixed index table and not from a device palette, so no document is
// needed. The index wraps to its low byte, 257 being read as 1.
int CKrAPIImpl::ColorIndexToRGB(int index)
{
    const ODCOLORREF rgb = OdCmEntityColor::lookUpRGB(OdUInt8(index & 0xFF));
    return (int(ODGETRED(rgb)) << 16) | (int(ODGETGREEN(rgb)) << 8) | int(ODGETBLUE(rgb));
}
