/*
 * Answers product data by asking the registered resources on each call, or their default when
 * there are none, so nothing is cached here. Names built from the program name follow it when the
 * resources change.
 */
#include "KrProductData.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrServicesVersion.h"

namespace {
const char* const kMainUiFileName = "application.xml";
} // namespace

CKrString KrProgramName()
{
    return KrResourcesOrDefault().appProgramName();
}

CKrString KrManufacturer()
{
    return KrResourcesOrDefault().appManufacturer();
}

CKrString KrProgramNameAndVersion()
{
    int major = 0;
    KrReadProductVersion(&major, nullptr, nullptr, nullptr);
    // A compiled version that did not parse gives major 0. The version text then falls back to the
    // built-in "25.2.2.3403", so 25 is used.
    if (major == 0)
        major = KrParseProductVersion(GetKrVersionString()).major;
    return CKrString(KrProgramName() + QLatin1Char(' ') + QString::number(major));
}

CKrString KrDefaultHelpFile() { return CKrString(); }

CKrString KrMainUiFileName() { return CKrString(kMainUiFileName); }

CKrString KrVstaHostId()
{
    return CKrString(KrProgramName() + QStringLiteral("Host"));
}

bool KrLegacyFormatEnabled()
{
    return KrResourcesOrDefault().legacyFormatEnabled();
}

CKrString KrLegacyFormatExtension()
{
    return KrResourcesOrDefault().legacyFormatExtension();
}

bool KrFeatureMechanical()
{
    return KrResourcesOrDefault().featureMechanical();
}
