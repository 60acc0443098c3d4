#pragma once
// The display device of a document as the render base offers it: it draws
// the document's current layout into the drawing window. The application
// asks it the questions and gives it the orders below; how it draws is the
// render base's business.
#include "OdDbObject.h"
#include "OdGi.h"

class QImage;

class CKrDisplayDeviceBase
{
public:
    virtual ~CKrDisplayDeviceBase() = default;
    // Whether the current paper layout has a viewport of that number.
    virtual bool isViewportNumberAdded(OdInt16 number) const = 0;
    // Draws again what changed.
    virtual void Update() = 0;
    // Rebuilds the graphics of the layout from the drawing.
    virtual void Rebuild() = 0;
    // Regenerates the object, or everything with the null id.
    virtual void Regenerate(const OdDbObjectId& object) = 0;
    // Forgets the views of a layout that was removed.
    virtual void DropLayout(const OdDbObjectId& layout) = 0;
    // Shows that layout.
    virtual void SetCurrentLayout(const OdDbObjectId& layout) = 0;
    virtual OdDbObjectId GetCurrentLayout() const = 0;
    // Renders the current layout into the image (its size stays).
    virtual void RenderToImage(QImage& image) = 0;
    // The background colour as 0xAARRGGBB.
    virtual OdUInt32 GetBackgroundColor() const = 0;
    // Draws on a background of the colour (0x00BBGGRR), with the index
    // palette that goes with it; a device that cannot change it ignores it.
    virtual void SetBackgroundColor(OdUInt32 /*colour*/) {}
    // The 256 colours of the index palette that the device draws with (red
    // in the low byte): the kit's palette for its background.
    virtual const ODCOLORREF* GetPalette() const
    {
        const OdUInt32 argb = GetBackgroundColor();
        return odcmAcadPalette(ODRGB(OdUInt8(argb >> 16), OdUInt8(argb >> 8), OdUInt8(argb)));
    }
};
