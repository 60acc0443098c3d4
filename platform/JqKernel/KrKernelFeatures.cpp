#include "KrKernelFeatures.h"
#include "KrDebugSettings.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrTestUtils.h"
#include "OdRxDynamicLinker.h"
#include <QApplication>

namespace {
const CKrResourcesFeatures* features()
{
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

bool IsGuiApplication()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return !(CKrTestUtils::IsATFMode() && !CKrTestUtils::IsGUIEnabled());
}

bool KrIsDynamicUcsEnabled()
{
    return CKrDebugSettings::Get(CKrString("DynamicUcs")) != QLatin1String("0");
}

bool KrLoadModeler()
{
    return bool(odrxDynamicLinker()->loadModule(OdString("ModelerGeometry"), true));
}
