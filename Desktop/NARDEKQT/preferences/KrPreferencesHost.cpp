/*
 * Answers what the preferences ask of the running program, fetching the system and host services
 * anew on each call, so no answer is cached and a missing service yields zero or an empty value.
 * Two replaceable hooks, the variables object and the theme colour source, are process-wide state
 * without locking.
 */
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

// Not owned: whoever sets it keeps the object alive until another is put in place.
KrPreferencesHost::Variables* g_variables = nullptr;

std::function<OdUInt32(int)>& themeColorSource()
{
    // Built at first use, so a source can be registered even during static initialisation.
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
    const CKrHostAppServices* host = hostServices();
    return host ? host->getDEBUGMODE() : 0;
}

OdInt32 Variables::RibbonState() const
{
    const CKrHostAppServices* host = hostServices();
    return host ? OdInt32(host->getRIBBONSTATE()) : 0;
}

CKrString Variables::BlockEditName() const
{
    const CKrHostAppServices* host = hostServices();
    return host ? CKrString(host->getBEDITNAME()) : CKrString();
}

void Variables::SetSaveFilterIndex(OdInt32 index)
{
    if (CKrHostAppServices* host = hostServices())
        host->setSAVEFILTERINDEX(index);
}

int ColorTheme()
{
    const CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetColorTheme() : 0;
}

OdUInt32 ThemeColor(int role)
{
    const auto& source = themeColorSource();
    // Drops the top byte: 0xFF102030 becomes 0x00102030.
    return source ? source(role) & 0xFFFFFFu : 0u;
}

std::function<OdUInt32(int role)> SetThemeColorSource(std::function<OdUInt32(int role)> source)
{
    // After the swap the parameter holds the former source, which is returned.
    std::swap(themeColorSource(), source);
    return source;
}

std::optional<bool> CurrentLayoutIsModel(const OdDbDatabase& database)
{
    const OdString name(QStringLiteral("TILEMODE"));
    if (!database.hasHeaderVar(name))
        return std::nullopt;
    // Any value other than 0 counts as the model layout.
    return database.headerVar(name)->getInt64() != 0;
}

} // namespace KrPreferencesHost
