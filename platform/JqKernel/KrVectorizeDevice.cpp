/*
 * Paints a list of drawables, in their order, into a new in-memory image through a context that
 * draws with QPainter.
 */
#include "KrVectorizeDevice.h"
#include <QPainter>

KR_RX_DEFINE_MEMBERS(CKrGeometryClipper, OdRxObject, OdString("JqKernel"))

OdSmartPtr<CKrGDIBitmapDevice> CKrGDIBitmapDevice::createObject()
{
    return OdRxObjectImpl<CKrGDIBitmapDevice>::createObject();
}

void CKrGDIBitmapDevice::Render(const OdArray<const OdGiDrawable*>& drawables, const CKrViewDrawInfo& info)
{
    const QSize size = info.GetOutputSize();
    m_image = QImage(size, QImage::Format_ARGB32);
    // An empty output size or a failed allocation leaves a null image, which cannot be painted on.
    if (m_image.isNull())
        return;
    m_image.fill(info.GetBackgroundColor());
    QPainter painter(&m_image);
    // Declared after the painter whose address it takes, so it is destroyed first.
    CKrGDIContext context(&painter);
    context.BeginUpdate(info);
    for (const OdGiDrawable* drawable : drawables)
        CKrGsMetafileContext::DrawObject(context, drawable);
    context.EndUpdate();
}
