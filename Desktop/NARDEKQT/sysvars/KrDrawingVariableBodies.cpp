// The value bodies of the drawing variables.
#include "KrVariableBodies.h"
#include "KrVariableBody.h"

void KrRegisterDrawingVariableBodies()
{
}
