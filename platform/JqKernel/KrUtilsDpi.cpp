/*
 * Hands the DPI factor through to and from KrHighDPIUtils, storing nothing.
 */
#include "KrHighDPIUtils.h"
#include "KrUtils.h"

double CKrUtils::dpiFactor()
{
    return KrHighDPIUtils::GetDPIFactor();
}

void CKrUtils::SetDpiFactor(double factor)
{
    KrHighDPIUtils::SetDPIFactor(factor);
}
