#include "KrProfileManagerImpl.h"
#include "KrSettingsImpl.h"
#include <QStringList>

CKrProfileManagerImpl::CKrProfileManagerImpl()
{
    RegisterXmlSettingsFormat();
}

bool CKrProfileManagerImpl::ParseDataVersion(const CKrString& text, int& major, int& minor, int& build)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    major = parts.at(0).toInt(&ok1);
    if (major > 2000)
        major -= 2000;
    minor = parts.at(1).toInt(&ok2);
    build = parts.last().toInt(&ok3);
    return ok1 && ok2 && ok3;
}

void CKrProfileManagerImpl::StartUp() {}

void CKrProfileManagerImpl::ShutDown()
{
    m_current = nullptr;
    m_fixed = nullptr;
}
