/*
 * Defines the global tolerance at its default of 1e-10, for points and vectors.
 */
#include "OdGeTol.h"

OdGeTol OdGeContext::gTol;
