#pragma once
// The kit's keeper of hatch patterns: made from its run-time class, then
// told the host services through which it finds pattern files.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"

class OdDbHostAppServices;

class OdHatchPatternManager : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdHatchPatternManager)

    virtual void setApplicationService(OdDbHostAppServices* services) { m_services = services; }
    OdDbHostAppServices* applicationService() const { return m_services; }

private:
    OdDbHostAppServices* m_services = nullptr;
};

using OdHatchPatternManagerPtr = OdSmartPtr<OdHatchPatternManager>;
