#include "KrActionMacroManagerImpl.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrSystemServices.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
class CKrActionMacroCommand : public OdEdCommand
{
public:
    explicit CKrActionMacroCommand(const QString& name) : m_name(name) {}
    const OdString groupName() const override { return OdString(CKrActionMacroManagerImpl::kCommandGroup); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override
    {
        throw OdError(eNotImplemented, OdString("Action macro %1 cannot be played back").arg(m_name));
    }

private:
    OdString m_name;
};

CKrHostAppServices* hostOrServices(CKrHostAppServices* host)
{
    if (host)
        return host;
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}
} // namespace

CKrActionMacroManagerImpl::~CKrActionMacroManagerImpl()
{
    Release();
}

CKrString CKrActionMacroManagerImpl::DefaultFolder()
{
    return CKrString(GetKrUserDataPath(0) + QStringLiteral("/Actions/"));
}

CKrString CKrActionMacroManagerImpl::ActionFolder(CKrHostAppServices* host) const
{
    if (host->getACTPATH().isEmpty())
        host->setACTPATH(OdString(DefaultFolder()));
    // A list of folders: the first one holds the macros.
    return CKrString(host->getACTPATH().split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0));
}

void CKrActionMacroManagerImpl::LoadMacros(CKrHostAppServices* hostIn)
{
    CKrHostAppServices* host = hostOrServices(hostIn);
    if (!host)
        return;
    const QDir folder(ActionFolder(host));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.am")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName();
        if (std::any_of(m_macros.begin(), m_macros.end(), [&](const Macro& m) { return m.path == file.absoluteFilePath(); }))
            continue;
        QFile in(file.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        Macro macro{name, file.absoluteFilePath(), in.readAll(), OdEdCommandPtr()};
        try {
            macro.command = OdRxObjectImpl<CKrActionMacroCommand>::createObject(name);
            odedRegCmds()->addCommand(macro.command.get());
        } catch (const OdError& e) {
            KR_LOG("vc-system-logfile", "vc_system_logfile.log", "LoadMacros", 0x21, 1,
                   QStringLiteral("Action macro %1 not registered: %2").arg(name, e.description()));
            continue;
        }
        m_macros.push_back(std::move(macro));
    }
}

void CKrActionMacroManagerImpl::UnloadMacros(CKrHostAppServices* hostIn)
{
    if (CKrHostAppServices* host = hostOrServices(hostIn))
        ActionFolder(host);
    for (const Macro& macro : m_macros) {
        QSaveFile out(macro.path);
        if (!out.open(QIODevice::WriteOnly) || out.write(macro.data) != macro.data.size() || !out.commit())
            KR_LOG("vc-system-logfile", "vc_system_logfile.log", "UnloadMacros", 0x21, 1,
                   QStringLiteral("Action macro %1 could not be written").arg(macro.path));
    }
    Release();
}

void CKrActionMacroManagerImpl::Release()
{
    for (const Macro& macro : m_macros)
        if (macro.command)
            odedRegCmds()->removeCmd(macro.command.get());
    m_macros.clear();
}

QStringList CKrActionMacroManagerImpl::GetMacroNames() const
{
    QStringList names;
    for (const Macro& macro : m_macros)
        names << macro.name;
    return names;
}

std::unique_ptr<CKrActionMacroManager> CreateKrActionMacroManager()
{
    return std::make_unique<CKrActionMacroManagerImpl>();
}
