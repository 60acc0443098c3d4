/*
 * Stores the picture given to a raster image and registers the factory that creates such images
 * for the kit.
 */
#include "KrRasterImage.h"

ODKIT_DEFINE_MEMBERS(CKrRasterImage, OdGiRasterImage, nullptr)

void CKrRasterImage::Fill(const QImage& image, int formatCode)
{
    m_image = formatCode == 4 ? image.convertToFormat(QImage::Format_ARGB32) : image;
}

void krRegisterRasterServices()
{
    odrxSetRasterImageFactory([] { return OdRxObjectPtr(OdRxObjectImpl<CKrRasterImage>::createObject()); });
}
