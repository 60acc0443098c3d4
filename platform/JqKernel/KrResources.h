#pragma once
// Product identity and feature flags. All product data lives in
// CKrResourcesImpl, in one place.
#include "KrString.h"
#include <QStringList>

class CKrResources
{
public:
    virtual ~CKrResources() = default;
    virtual CKrString appProgramName() const = 0;       // short name, used in file names
    virtual CKrString appProgramNamePretty() const = 0; // display name
    virtual CKrString appManufacturer() const = 0;
    virtual CKrString appUrl() const = 0;
    virtual CKrString appFolder() const = 0;
    virtual bool appDarkStyleSupported() const = 0;
    virtual bool featureMechanical() const = 0;
    virtual bool featureCloudStorage() const = 0;
    // Whether a user is logged in to the cloud storage service. No service
    // can be logged in to here, so the answer is no.
    virtual bool IsLoggedUser() const { return false; }
    virtual bool apiWvAPI() const = 0;
    // Product number: 1 the drawing application, 2 the mechanical edition.
    virtual int productId() const = 0;
    virtual bool isProduct(int product) const = 0;
    // Whether the program may send requests to the web.
    virtual bool InternetAccessAllowed() const { return true; }
    // The addresses of the news page and of the online help page; empty
    // when the product has none.
    virtual CKrString NewsPageAddress() const { return CKrString(); }
    virtual CKrString OnlineHelpPageAddress() const { return CKrString(); }
    // Address of the cloud storage service; empty for the built-in default.
    virtual CKrString pelvorStorageEndpoint() const { return CKrString(); }
    // The maker's web service (ending in "/"); empty when there is none.
    virtual CKrString webServiceAddress() const { return CKrString(); }
    // Whether the product shows the ribbon (documents then track the
    // contextual ribbon tabs).
    virtual bool featureRibbonUI() const { return true; }
    // The legacy drawing format and its extension with a leading dot.
    virtual bool legacyFormatEnabled() const { return false; }
    virtual CKrString legacyFormatExtension() const { return CKrString(); }
    // Whether new drawings start from the alternative templates
    // ("amstandard.dwt", "amstandardiso.dwt"): those of the mechanical
    // edition.
    virtual bool alternativeTemplates() const { return featureMechanical(); }
    // Release names of earlier versions, each "name;version" with the last
    // version the name stands for (shown when offering a migration).
    virtual QStringList migrationVersions() const { return QStringList(); }
    // A rebranded edition (its own product name for every version).
    virtual bool appOemVersion() const { return false; }
    // Whether the start-up never offers to take over earlier settings.
    virtual bool appDisableDefaultFilesUpdateQuestion() const { return false; }
};

class CKrResourcesImpl : public CKrResources
{
public:
    CKrResourcesImpl(const CKrString& appFolder, bool mechanical);
    CKrString appProgramName() const override;
    CKrString appProgramNamePretty() const override;
    CKrString appManufacturer() const override;
    CKrString appUrl() const override;
    CKrString webServiceAddress() const override;
    CKrString appFolder() const override { return m_appFolder; }
    bool appDarkStyleSupported() const override;
    bool featureMechanical() const override { return m_mechanical; }
    bool featureCloudStorage() const override;
    bool apiWvAPI() const override;
    int productId() const override { return m_mechanical ? 2 : 1; }
    bool isProduct(int product) const override { return product == productId(); }
    bool InternetAccessAllowed() const override { return m_internetAccessAllowed; }
    void SetInternetAccessAllowed(bool allowed) { m_internetAccessAllowed = allowed; }
    CKrString pelvorStorageEndpoint() const override;
    CKrString legacyFormatExtension() const override;

private:
    CKrString m_appFolder;
    bool m_mechanical;
    bool m_internetAccessAllowed = true;
};

// The registered resources, or the built-in product data while none are
// registered.
const CKrResources& KrResourcesOrDefault();
