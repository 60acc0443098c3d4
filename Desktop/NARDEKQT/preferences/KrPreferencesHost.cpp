#include "KrPreferencesHost.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"

namespace {
CKrHostAppServices* hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// The variable's value, or null while it is not defined.
OdResBufPtr hostVariable(const char* name)
{
    CKrHostAppServices* host = hostServices();
    const OdString key = OdString(QLatin1String(name));
    if (!host || !host->HasVariable(key))
        return OdResBufPtr();
    return host->GetVariable(key);
}

KrPreferencesHost::Variables* g_variables = nullptr;

std::function<OdUInt32(int)>& themeColorSource()
{
    static std::function<OdUInt32(int)> source;
    return source;
}
} // namespace

namespace KrPreferencesHost {

Variables& HostVariables()
{
    static Variables hostServicesVariables;
    return g_variables ? *g_variables : hostServicesVariables;
}

Variables* SetHostVariables(Variables* variables)
{
    Variables* const previous = g_variables;
    g_variables = variables;
    return previous;
}

OdInt32 Variables::DebugMode() const
{
    const OdResBufPtr value = hostVariable("DEBUGMODE");
    return value ? value->getInt32() : 0;
}

OdInt32 Variables::RibbonState() const
{
    const OdResBufPtr value = hostVariable("RIBBONSTATE");
    return value ? value->getInt32() : 0;
}

CKrString Variables::BlockEditName() const
{
    const OdResBufPtr value = hostVariable("BEDITNAME");
    return value ? CKrString(value->getString()) : CKrString();
}

void Variables::SetSaveFilterIndex(OdInt32 index)
{
    CKrHostAppServices* host = hostServices();
    if (!host)
        return;
    const OdString name(QStringLiteral("SAVEFILTERINDEX"));
    host->SetVariable(name, OdResBuf::newRb(kRtLong, index));
}

int ColorTheme()
{
    const CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetColorTheme() : 0;
}

OdUInt32 ThemeColor(int role)
{
    const auto& source = themeColorSource();
    return source ? source(role) & 0xFFFFFFu : 0u;
}

std::function<OdUInt32(int role)> SetThemeColorSource(std::function<OdUInt32(int role)> source)
{
    std::swap(themeColorSource(), source);
    return source;
}

std::optional<bool> CurrentLayoutIsModel(const OdDbDatabase& database)
{
    const OdString name(QStringLiteral("TILEMODE"));
    if (!database.hasHeaderVar(name))
        return std::nullopt;
    return database.headerVar(name)->getInt64() != 0;
}

} // namespace KrPreferencesHost
