#pragma once
// The modeler's library file: the modeler itself, with OpenCASCADE, built as
// a shared library of its own that the program loads at the first use of a
// solid, region or surface (KrModelerLoader.cpp), so that a start that makes
// no body loads neither. The file exports one C function, which answers a
// new creator of the modeler with one reference held for the caller.
#include "OdRxServiceDictionary.h"

#define KR_MODELER_FILE_ENTRY_NAME "krModelerFileCreator"

extern "C" {
typedef OdModelerGeometryCreator* (*KrModelerFileEntry)(void);
}
