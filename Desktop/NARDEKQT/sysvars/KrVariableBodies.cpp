/*
 * Drawing slots are filled first, then those of the host services.
 */
#include "KrVariableBodies.h"

void KrRegisterVariableBodies()
{
    KrRegisterDrawingVariableBodies();
    KrRegisterHostVariableBodies();
}
