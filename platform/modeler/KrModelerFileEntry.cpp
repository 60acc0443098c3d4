// The entry of the modeler's library file (KrModelerFile.h). The library is
// built with hidden symbols: only this function is seen from outside, so the
// modeler's own functions of the same names as the program's loader stay
// its own.
#include "KrModeler.h"
#include "KrModelerFile.h"

extern "C" __attribute__((visibility("default"))) OdModelerGeometryCreator* krModelerFileCreator()
{
    return krCreateModelerGeometryCreator().detach();
}
