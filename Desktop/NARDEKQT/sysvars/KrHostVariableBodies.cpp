// The value bodies of the application-wide variables.
#include "KrVariableBodies.h"
#include "KrVariableBody.h"

void KrRegisterHostVariableBodies()
{
}
