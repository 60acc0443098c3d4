/*
 * Defines the run-time class members of CKrVectorizeDevice under its OdGsDevice base.
 */
#include "KrVectorizeDeviceBase.h"

KR_RX_DEFINE_MEMBERS(CKrVectorizeDevice, OdGsDevice, OdString("JqKernel"))
