#pragma once
// Protocol extensions: an object attached to a run-time class under the
// class of the extension (the kit's OdRxClass::addX / delX / getX). The
// table holds a reference to each attached object.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdGiExtents.h"

// Attaches the extension and answers what was attached there before.
// Throws OdError(eNullPtr) for a null argument.
OdRxObjectPtr odrxAddX(OdRxClass* cls, OdRxClass* extensionClass, OdRxObject* extension);
// Detaches and answers the extension of exactly that class, or null.
OdRxObjectPtr odrxDelX(OdRxClass* cls, OdRxClass* extensionClass);
// The extension of the class or, failing that, of its nearest parent.
OdRxObjectPtr odrxGetX(const OdRxClass* cls, const OdRxClass* extensionClass);

// Extension classes of the views and layouts.
// The view protocol answers what a view shows without making a view of its
// own: the views it knows are the graphics system's (OdGsView) and, for
// their eye system and view offset, the viewports of a drawing (records of
// the viewport table and viewport entities); any other object answers
// false, the identity and 0.
class OdAbstractViewPE : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdAbstractViewPE)
    // The box of what the view shows, in eye coordinates; false when it
    // shows nothing.
    virtual bool viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const;
    // Eye coordinates to world coordinates: the eye system has its origin
    // at the view's target, its z axis along the view direction and its x
    // axis turned by the view's twist.
    virtual OdGeMatrix3d eyeToWorld(const OdRxObject* view) const;
    // Where the view's centre lies in eye coordinates: a viewport's view
    // centre; (0, 0) for other views.
    virtual OdGePoint2d viewOffset(const OdRxObject* view) const;
    // The size of the field the view shows, in drawing units.
    virtual double fieldWidth(const OdRxObject* view) const;
    virtual double fieldHeight(const OdRxObject* view) const;
    // Sets how a graphics view draws (its render mode, -1 bounding boxes …
    // 6 Gouraud shaded with wireframe); false for another object or mode.
    virtual bool setRenderMode(OdRxObject* view, int mode) const;
    // The protocol of the object's class, else the kit's default one.
    static const OdAbstractViewPE& of(const OdRxObject* view);
    // The protocol of the object's class, else the kit's one for the views
    // it knows (graphics-system views, viewport records and viewport
    // entities); null for any other object.
    static const OdAbstractViewPE* find(const OdRxObject* view);
};

class OdDbAbstractViewportData : public OdAbstractViewPE
{
    ODKIT_DECLARE_MEMBERS(OdDbAbstractViewportData)
};

class OdDbLayoutPaperPE : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbLayoutPaperPE)
};
