#pragma once
// The kernel's raster image: a picture held as a QImage. The kit's raster
// services module ("RxRasterServices") makes images of this class.
#include "KrRasterImageAccess.h"
#include "OdRxRasterServices.h"
#include <QImage>

class CKrRasterImage : public OdGiRasterImage, public CKrRasterImageAccess
{
    ODKIT_DECLARE_MEMBERS(CKrRasterImage)

    // Takes the picture; format code 4 stores it as 32-bit ARGB, any other
    // code keeps its format.
    void Fill(const QImage& image, int formatCode) override;
    const QImage& GetImage() const override { return m_image; }
    OdUInt32 pixelWidth() const override { return OdUInt32(m_image.width()); }
    OdUInt32 pixelHeight() const override { return OdUInt32(m_image.height()); }

private:
    QImage m_image;
};

using CKrRasterImagePtr = OdSmartPtr<CKrRasterImage>;

// Makes the raster services module give kernel raster images (done once
// before main; calling it again changes nothing).
void krRegisterRasterServices();
