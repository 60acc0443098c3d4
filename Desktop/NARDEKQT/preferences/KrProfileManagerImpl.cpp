#include "KrProfileManagerImpl.h"
#include "KrApplication.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrProfileImpl.h"
#include "KrServicesVersion.h"
#include "KrSettingsStore.h"
#include "KrStartupSwitches.h"
#include "OdError.h"

namespace {
void systemLog(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0, 0, message);
}

// A profile name is one plain folder name.
bool isUsableProfileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}
} // namespace

CKrProfileManagerImpl::CKrProfileManagerImpl(KrProfileManagerContext context) : m_context(std::move(context))
{
    RegisterXmlSettingsFormat();
}

CKrProfileManagerImpl::~CKrProfileManagerImpl() = default;

CKrString KrDefaultProfileName() { return CKrString(QStringLiteral("Default")); }

bool KrParseDataVersion(const CKrString& text, int& major, int& minor, int& build)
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

CKrProfile* CKrProfileManagerImpl::GetCurrentProfile() const
{
    return m_current.get();
}

CKrProfile* CKrProfileManagerImpl::GetFixedProfile() const
{
    return m_fixed.get();
}

CKrSettings* CKrProfileManagerImpl::GetCurrentProfileSettings() const
{
    return m_current ? &m_current->GetSettings() : nullptr;
}

void CKrProfileManagerImpl::StartUp()
{
    if (m_current || m_fixed)
        return;
    m_currentVersion = KrReadDefaultFilesVersion(KrInstalledDefaultFilesFolder());
    if (m_currentVersion.isEmpty()) {
        m_currentVersion = GetKrVersionString();
        systemLog("CKrProfileManagerImpl::StartUp",
                  QStringLiteral("The default files have no version; the data version is %1").arg(m_currentVersion));
    }
    m_startupVersion = m_currentVersion;
    m_migration = CKrMigrationOptions();
    SetKrUserDataVersionNames(m_currentVersion, m_startupVersion);

    auto makeFiles = [this] { return m_context.makeFiles ? m_context.makeFiles() : std::unique_ptr<CKrSystemFiles>(); };
    m_fixed = std::make_unique<CKrProfileImpl>(CKrString(), makeFiles());
    m_fixed->Load();

    CKrString name = KrDefaultProfileName();
    const CKrStartupSwitches* switches = nullptr;
    if (m_context.switches)
        switches = m_context.switches();
    else if (CKrApplication* application = GetKrApplication())
        switches = &application->GetStartupSwitches();
    const CKrString asked = switches ? switches->GetProfileName() : CKrString();
    if (!asked.isEmpty()) {
        if (isUsableProfileName(asked))
            name = asked;
        else
            systemLog("CKrProfileManagerImpl::StartUp",
                      QStringLiteral("\"%1\" is not a profile name; the profile \"%2\" is used").arg(asked, name));
    }
    m_current = std::make_unique<CKrProfileImpl>(name, makeFiles());
    m_current->Load();

    CKrSystemFiles* files = m_current->GetSystemFiles();
    try {
        if (files) {
            files->InitDefaults();
            files->ResolveStartupFiles();
        }
    } catch (const OdError& e) {
        systemLog("CKrProfileManagerImpl::StartUp",
                  QStringLiteral("The file locations of profile \"%1\" are incomplete: %2")
                      .arg(name, e.description()));
    }
}

void CKrProfileManagerImpl::ShutDown()
{
    if (m_current) {
        if (!m_current->Save())
            systemLog("CKrProfileManagerImpl::ShutDown",
                      QStringLiteral("Profile \"%1\" could not be saved").arg(m_current->GetName()));
        m_current.reset();
    }
    if (m_fixed) {
        if (!m_fixed->Save())
            systemLog("CKrProfileManagerImpl::ShutDown", QStringLiteral("The fixed profile could not be saved"));
        m_fixed.reset();
    }
}

void CKrProfileManagerImpl::AddReactor(CKrProfileManagerReactor* reactor)
{
    if (reactor && !m_reactors.contains(reactor))
        m_reactors.append(reactor);
}

void CKrProfileManagerImpl::RemoveReactor(CKrProfileManagerReactor* reactor)
{
    m_reactors.removeAll(reactor);
}

std::unique_ptr<CKrProfileManager> CreateKrProfileManager(KrProfileManagerContext context)
{
    return std::make_unique<CKrProfileManagerImpl>(std::move(context));
}
