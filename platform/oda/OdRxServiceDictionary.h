#pragma once
// The kit's dictionary of services by name ("OdModelerGeometryCreator",
// ...). In this kit the services live in the system registry itself.
#include "OdModelerGeometry.h"
#include "OdRxDictionary.h"

OdRxDictionaryPtr odrxServiceDictionary();

// The modeler service: makes the bodies that solids, regions and surfaces
// hold (OdModelerGeometry.h). The modeler module ("ModelerGeometry")
// registers it under "OdModelerGeometryCreator" while it is loaded. Every
// operation answers eOk or why it could not and never throws.
class OdModelerGeometryCreator : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdModelerGeometryCreator)

    // Makes an empty body into `modeler` (an OdModelerGeometry); the kind
    // is not read.
    virtual OdResult createModeler(OdRxObjectPtr& modeler, OdInt32 kind) = 0;

    // A body from its stored text (OdModelerGeometry::write); text of
    // another modeler or damaged text answers a failure.
    virtual OdResult read(const std::string& text, OdModelerGeometryPtr& body) = 0;
    // A wire of the edges (joined end to end).
    virtual OdResult makeWire(const OdModelerWire& edges, OdModelerGeometryPtr& body) = 0;
    // A planar region bounded by the closed loops: the first the outer
    // boundary, the others holes in it. A loop that is open, crosses
    // itself, encloses no area or leaves the plane answers a failure.
    virtual OdResult makeRegion(const OdArray<OdModelerWire>& loops, OdModelerGeometryPtr& body) = 0;
    // A body through the sections (wires or regions, their outer loops),
    // in order: a solid or a surface, ruled (straight between sections) or
    // smooth. With a path (a wire) the sections are carried along it.
    virtual OdResult loft(const OdArray<OdModelerGeometryPtr>& sections, const OdModelerGeometry* path, bool solid,
                          bool ruled, OdModelerGeometryPtr& body) = 0;
};

using OdModelerGeometryCreatorPtr = OdSmartPtr<OdModelerGeometryCreator>;

// The registered modeler, null when the modeler module is not loaded.
OdModelerGeometryCreatorPtr odrxModelerGeometryCreator();
