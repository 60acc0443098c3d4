#pragma once
// The kit's dictionary of services by name ("OdModelerGeometryCreator",
// ...). In this kit the services live in the system registry itself.
#include "OdRxDictionary.h"

OdRxDictionaryPtr odrxServiceDictionary();

// The modeler service: makes the modeler that solids and surfaces need.
class OdModelerGeometryCreator : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdModelerGeometryCreator)

    // Makes a modeler of the given kind into `modeler`; answers eOk or why
    // it could not.
    virtual OdResult createModeler(OdRxObjectPtr& modeler, OdInt32 kind) = 0;
};

using OdModelerGeometryCreatorPtr = OdSmartPtr<OdModelerGeometryCreator>;
