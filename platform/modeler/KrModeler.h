#pragma once
// The kit's modeler on OpenCASCADE: bodies of solids, regions and surfaces
// (OdModelerGeometry) and their creator (OdModelerGeometryCreator). This
// header carries none of OpenCASCADE's: only this library's sources see
// them.
#include "OdRxServiceDictionary.h"

// Registers the module "ModelerGeometry" with the dynamic linker: loading
// it registers the creator as the service "OdModelerGeometryCreator",
// unloading it removes the service again. Registering twice does nothing.
void krRegisterModelerModule();
void krUnregisterModelerModule();

// A creator of this modeler, whether or not the module is loaded.
OdModelerGeometryCreatorPtr krCreateModelerGeometryCreator();
