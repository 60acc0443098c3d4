/*
 * Holds the process-wide automation entry points and fetches the application's IDispatch through
 * them, null while that pointer is unset.
 */
#include "KrServicesCom.h"
#include "KrSystemServicesImpl.h"

KrComEntryPoints& GetKrComEntryPoints()
{
    static KrComEntryPoints entryPoints;
    return entryPoints;
}

IDispatch* CKrSystemServicesImpl::GetApplicationDispatch() const
{
    const auto getApplicationDispatch = GetKrComEntryPoints().getApplicationDispatch;
    return getApplicationDispatch ? getApplicationDispatch() : nullptr;
}
