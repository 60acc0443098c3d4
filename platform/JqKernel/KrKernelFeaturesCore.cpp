// The kernel queries that need no GUI (IsGuiApplication is in KrKernelFeatures.cpp).
#include "KrKernelFeatures.h"
#include "KrDebugSettings.h"
#include "KrResources.h"
#include "KrServices.h"
#include "OdRxDynamicLinker.h"

namespace {
const CKrResourcesFeatures* features()
{
    // A run-time cross-cast: the queries below get an object only if its class also derives from
    // CKrResourcesFeatures; a null resources pointer gives null too.
    return dynamic_cast<const CKrResourcesFeatures*>(GetKrResources());
}
} // namespace

CKrString KrResourcesModuleFilename()
{
    const CKrResourcesFeatures* f = features();
    return f ? f->moduleFilename() : CKrString();
}

bool KrResourcesApiVsta()
{
    const CKrResourcesFeatures* f = features();
    return f && f->apiVsta();
}

bool KrResourcesFeatureElectrical()
{
    const CKrResourcesFeatures* f = features();
    return f && f->featureElectrical();
}

bool KrResourcesFeatureAcis()
{
    const CKrResourcesFeatures* f = features();
    return f && f->featureAcis();
}

bool KrResourcesDisableOpenGLPrinting()
{
    const CKrResourcesFeatures* f = features();
    return f && f->appDisableOpenGLPrinting();
}

bool KrIsDynamicUcsEnabled()
{
    // Only the exact text "0" switches it off; any other, such as "false" or an empty one, leaves
    // it on.
    return CKrDebugSettings::Get(CKrString("DynamicUcs")) != QLatin1String("0");
}

bool KrLoadModeler()
{
    // The true asks for a silent load, so a missing module gives null, here false, instead of
    // throwing.
    return bool(odrxDynamicLinker()->loadModule(OdString("ModelerGeometry"), true));
}
