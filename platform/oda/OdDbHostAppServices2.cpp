#include "OdDbHostAppServices2.h"
#include <QCoreApplication>

ODKIT_DEFINE_MEMBERS(OdDbHostAppServices2, OdDbHostAppServices, nullptr)

namespace {
class OdSilentProgressMeter : public OdDbHostAppProgressMeter
{
public:
    void start(const OdString&) override {}
    void stop() override {}
    void meterProgress() override {}
    void setLimit(int) override {}
};
} // namespace

OdDbHostAppServices2::OdDbHostAppServices2()
#define OD_HOST_SDK_DEFAULT(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) , m_sdk##NAME(DEFAULT)
    : OdDbHostAppServices() KR_HOST_VARIABLES_SDK(OD_HOST_SDK_DEFAULT)
#undef OD_HOST_SDK_DEFAULT
{
}

OdString OdDbHostAppServices2::companyName()
{
    return QCoreApplication::organizationName();
}

OdString OdDbHostAppServices2::releaseMajorMinorString()
{
    return OdString("24.7");
}

int OdDbHostAppServices2::releaseMajorVersion()
{
    return 24;
}

int OdDbHostAppServices2::releaseMinorVersion()
{
    return 7;
}

OdString OdDbHostAppServices2::versionString()
{
    return OdString("24.7.0");
}

OdDbHostAppProgressMeter* OdDbHostAppServices2::newProgressMeter()
{
    static OdSilentProgressMeter meter;
    return &meter;
}

void OdDbHostAppServices2::releaseProgressMeter(OdDbHostAppProgressMeter* /*meter*/) {}

void OdDbHostAppServices2::warning(const char* /*group*/, const OdString& text)
{
    if (m_warnings.size() >= kKeptWarnings)
        m_warnings.erase(m_warnings.begin());
    m_warnings.push_back(text);
}

void OdDbHostAppServices2::warning(const char* group, OdResult code, const OdDbObjectId& id)
{
    warning(group, OdString("%1 (handle %2)").arg(getErrorDescription(code), id.getHandle().ascii()));
}

OdGsDevicePtr OdDbHostAppServices2::gsBitmapDevice(OdRxObject* /*view*/, OdDbDatabase* /*database*/, OdUInt32 /*flags*/)
{
    return OdGsDevicePtr();
}

OdResult OdDbHostAppServices2::newModeler(OdRxObjectPtr& modeler, OdInt32 /*kind*/)
{
    modeler.release();
    return eNotImplemented;
}

bool OdDbHostAppServices2::getPassword(const OdString& /*drawingName*/, bool /*isXref*/, OdString& /*password*/)
{
    return false;
}
