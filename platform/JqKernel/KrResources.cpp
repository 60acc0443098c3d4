/*
 * Answers questions about the product from constants compiled in here and from the edition flag
 * given at construction. In this part the flag changes only the display name; the other answers
 * are the same for both editions. KrResourcesOrDefault lets callers ask before any resources are
 * registered, since it falls back to a built-in object.
 */
#include "KrResources.h"
#include "KrServices.h"

// Product data of both editions; nothing else in the program spells these out.
namespace {
const char* const kProgramName = "velmc";
const char* const kPrettyName = "Velm CAD";
const char* const kPrettyNameMechanical = "Velm CAD Mechanical";
const char* const kManufacturer = "Velm";
const char* const kUrl = "velm.example";
const char* const kPelvorStorageEndpoint = "https://pelvor.velm.example/api/v1";
const char* const kWebService = "https://api.velm.example/v1/";
const char* const kLegacyFormatExtension = ".vlm";
} // namespace

CKrResourcesImpl::CKrResourcesImpl(const CKrString& appFolder, bool mechanical)
    : m_appFolder(appFolder), m_mechanical(mechanical)
{
}

CKrString CKrResourcesImpl::appProgramName() const { return CKrString(kProgramName); }

CKrString CKrResourcesImpl::appProgramNamePretty() const
{
    return CKrString(m_mechanical ? kPrettyNameMechanical : kPrettyName);
}

CKrString CKrResourcesImpl::appManufacturer() const { return CKrString(kManufacturer); }
CKrString CKrResourcesImpl::appUrl() const { return CKrString(kUrl); }
CKrString CKrResourcesImpl::webServiceAddress() const { return CKrString(kWebService); }
bool CKrResourcesImpl::appDarkStyleSupported() const { return true; }
bool CKrResourcesImpl::featureCloudStorage() const { return false; }
bool CKrResourcesImpl::apiWvAPI() const { return true; }
CKrString CKrResourcesImpl::pelvorStorageEndpoint() const { return CKrString(kPelvorStorageEndpoint); }
CKrString CKrResourcesImpl::legacyFormatExtension() const { return CKrString(kLegacyFormatExtension); }

const CKrResources& KrResourcesOrDefault()
{
    // Made on the first call and kept until the program ends, so the reference stays valid. It has
    // an empty folder and productId() 1.
    static const CKrResourcesImpl builtIn(CKrString(), false);
    // Asked again on each call, so resources registered later replace the built-in ones.
    const CKrResources* registered = GetKrResources();
    return registered ? *registered : builtIn;
}
