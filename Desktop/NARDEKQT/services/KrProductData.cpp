/*
 * Supplies the product's identity: names, file names, the help file, the version label and feature
 * switches. The names and one switch come from the resources while those exist, with built-in
 * constants as the fallback; the remaining answers are fixed here.
 */
#include "KrProductData.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrServicesVersion.h"

namespace {
const char* const kProgramName = "velmc";
const char* const kManufacturer = "Velm";
const char* const kMainUiFileName = "application.xml";
const char* const kVstaHostId = "velmcHost";
const char* const kLegacyFormatExtension = ".vlm";
} // namespace

CKrString KrProgramName()
{
    const CKrResources* resources = GetKrResources();
    return resources ? resources->appProgramName() : CKrString(kProgramName);
}

CKrString KrManufacturer()
{
    const CKrResources* resources = GetKrResources();
    return resources ? resources->appManufacturer() : CKrString(kManufacturer);
}

CKrString KrProgramNameAndVersion()
{
    int major = 0;
    KrReadProductVersion(&major, nullptr, nullptr, nullptr);
    // A major of 0 counts as no version read, so the version string is parsed instead; a major of
    // 7 then gives the program name followed by " 7".
    if (major == 0)
        major = KrParseProductVersion(GetKrVersionString()).major;
    return CKrString(KrProgramName() + QLatin1Char(' ') + QString::number(major));
}

CKrString KrDefaultHelpFile() { return CKrString(); }

CKrString KrMainUiFileName() { return CKrString(kMainUiFileName); }

CKrString KrVstaHostId() { return CKrString(kVstaHostId); }

bool KrLegacyFormatEnabled() { return false; }

CKrString KrLegacyFormatExtension() { return CKrString(kLegacyFormatExtension); }

bool KrFeatureMechanical()
{
    const CKrResources* resources = GetKrResources();
    // Without resources the feature counts as off.
    return resources && resources->featureMechanical();
}
