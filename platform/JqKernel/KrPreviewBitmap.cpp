/*
 * Loads a drawing, keeps its thumbnail in one image member and paints that image into a picture of
 * the caller's. Draw reads only what the last Load stored, so it answers false until a Load has
 * succeeded.
 */
#include "KrPreviewBitmap.h"
#include "KrKitExtensions.h"
#include "KrRasterImageAccess.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdRxRasterServices.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include <QPainter>

CKrPreviewBitmap* CKrPreviewBitmap::Create() { return new CKrPreviewBitmap(); }

void CKrPreviewBitmap::Release() { delete this; }

bool CKrPreviewBitmap::Load(const CKrString& file)
{
    m_image = QImage();
    CKrDbCoreExtension* core = GetKrDbCoreExtension();
    if (!core || QString(file).isEmpty())
        return false;
    try {
        OdSmartPtr<OdDbDatabase> database = OdRxObjectImpl<OdDbDatabase>::createObject();
        database->readFile(OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting).get());
        const OdSmartPtr<OdGiRasterImage> thumbnail =
            core->CreateThumbnailBitmap(database.get(), kPreviewSize, kPreviewSize);
        // The cast gives null for a missing thumbnail as well as for a raster of another type;
        // either way the image stays null and Load answers false.
        const auto* access = dynamic_cast<const CKrRasterImageAccess*>(thumbnail.get());
        if (access)
            m_image = access->GetImage();
    } catch (const OdError&) {
        m_image = QImage();
    }
    return !m_image.isNull();
}

bool CKrPreviewBitmap::Draw(QImage& target) const
{
    if (m_image.isNull() || target.isNull())
        return false;
    const QImage scaled = m_image.scaled(target.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&target);
    // A 256 by 256 thumbnail in a 400 by 300 target becomes 300 by 300, drawn at (50, 0).
    painter.drawImage((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2, scaled);
    return true;
}
