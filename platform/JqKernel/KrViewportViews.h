#pragma once
// The graphics views that show a drawing's viewports: the program database
// answers, through its document's device, the first view whose client
// information names the viewport.
#include "OdDbEntities.h"

class CKrViewportViews
{
public:
    virtual ~CKrViewportViews() = default;
    // The view that shows the viewport; null when none does.
    virtual OdSmartPtr<OdGsView> GetViewportView(const OdDbObjectId& viewportId) const = 0;
};
