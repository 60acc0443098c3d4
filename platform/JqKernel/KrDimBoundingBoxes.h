#pragma once
// The kernel's dimension-bounding-box service, when a module provides it:
// it keeps the boxes that dimension rails align to. The menus ask it which
// of their bounding-box and dimension-feature entries apply; every query's
// default answer is no.
#include "OdDbObject.h"
#include <vector>

class OdDbDatabase;
class QObject;

class CKrDimBoundingBoxes
{
public:
    virtual ~CKrDimBoundingBoxes() = default;
    // Whether the service offers automatic arrangement and automatic
    // dimensioning.
    virtual bool OffersAutoArrange() const { return false; }
    virtual bool OffersAutoDimension() const { return false; }
    // Whether the drawing holds bounding boxes.
    virtual bool HasBoundingBoxes(OdDbDatabase* /*database*/) const { return false; }
    // Whether the object is a bounding box.
    virtual bool IsBoundingBox(const OdDbObjectId& /*id*/) const { return false; }
    // One flag per box (whose meaning is the service's); false when the
    // boxes cannot be classified.
    virtual bool ClassifyBoxes(OdDbDatabase* /*database*/, const std::vector<OdDbObjectId>& /*boxes*/,
                               std::vector<bool>& /*flags*/) const
    {
        return false;
    }
    // The dimensions of a box; false when they cannot be had.
    virtual bool GetBoxDimensions(OdDbDatabase* /*database*/, const OdDbObjectId& /*box*/,
                                  std::vector<OdDbObjectId>& /*dimensions*/) const
    {
        return false;
    }
    // Whether the selected objects can be appended to the boxes.
    virtual bool CanAppend(OdDbDatabase* /*database*/, const std::vector<OdDbObjectId>& /*boxes*/) const
    {
        return false;
    }
    // The service may adjust an enabled menu action of one of its entries.
    virtual void AdjustMenuAction(const QString& /*id*/, QObject* /*action*/) const {}
    // Whether the feature is available for the drawing, whether its boxes
    // are shown, and showing or hiding them.
    virtual bool IsAvailable(OdDbDatabase* /*database*/) const { return false; }
    virtual bool IsShown(OdDbDatabase* /*database*/) const { return false; }
    virtual void Show(OdDbDatabase* /*database*/) {}
    virtual void Hide(OdDbDatabase* /*database*/) {}
};

// The registered service (not owned), or null while no module provides it.
CKrDimBoundingBoxes* GetKrDimBoundingBoxes();
void SetKrDimBoundingBoxes(CKrDimBoundingBoxes* service);
