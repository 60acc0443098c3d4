#pragma once
// The graphics views of a display device in index order, as the render base
// offers them beside the device's other duties (KrDisplayDevice.h): each
// view fills its client view information, of which the viewport object id
// names the viewport object that the view shows.
#include "KrKitExtensions.h"
#include "OdDbEntities.h"

class CKrDeviceViews
{
public:
    virtual ~CKrDeviceViews() = default;
    virtual int numViews() const = 0;
    // Null for an index outside 0 to numViews() - 1.
    virtual OdGsView* viewAt(int index) const = 0;
    // Fills the client view information of the view at the index; leaves
    // `info` as it came (a null viewport object) when the view has none.
    virtual void clientViewInfo(int index, OdGsClientViewInfo& info) const = 0;
};
