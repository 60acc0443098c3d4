// The graphics view that shows a viewport of the drawing.
#include "KrDatabaseImpl.h"
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"

OdSmartPtr<OdGsView> CKrDatabaseImpl::GetViewForViewport(const OdDbObjectId& viewport) const
{
    // A null id would name every view that shows no viewport object.
    if (viewport.isNull())
        return OdSmartPtr<OdGsView>();
    CKrDocument* document = KrFindDocumentOfDatabase(this);
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    const auto* views = dynamic_cast<const CKrDeviceViews*>(device);
    if (!views)
        return OdSmartPtr<OdGsView>();
    for (int i = 0; i < views->numViews(); ++i) {
        OdGsClientViewInfo info;
        views->clientViewInfo(i, info);
        if (info.viewportObjectId == viewport)
            return OdSmartPtr<OdGsView>(views->viewAt(i));
    }
    return OdSmartPtr<OdGsView>();
}
