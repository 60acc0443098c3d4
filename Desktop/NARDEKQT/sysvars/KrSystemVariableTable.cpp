#include "KrSystemVariableTable.h"
#include "KrDatabaseModule.h"
#include "KrHostAppModule.h"
#include "KrSystemServices.h"
#include "OdSysVarDict.h"

namespace {
QStringList& tableNames()
{
    static QStringList names;
    return names;
}

CKrHostAppServices& hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        throw OdError(eNotApplicable, OdString("No host application services"));
    return *host;
}

void install(const OdString& name, OdSysVarInfo::Getter getter, OdSysVarInfo::Setter setter)
{
    odSysVarDictionary()->putInfo(name, OdSysVarInfo::createObject(name, std::move(getter), std::move(setter)));
    tableNames() << name;
}
} // namespace

void BuildSystemVariableTable()
{
    tableNames().clear();
    // The names come from a host services object with the built-in defaults.
    const CKrHostAppServicesPtr defaults = CreateKrHostAppServices();
    for (const QString& variable : defaults->VariableNames()) {
        const OdString name(variable);
        install(
            name, [name](OdDbDatabase*) { return hostServices().GetVariable(name); },
            [name](OdDbDatabase*, const OdResBuf* value) {
                if (!value)
                    throw OdError_InvalidSysvarValue(name);
                hostServices().SetVariable(name, value->copyChain());
            });
    }
    install(
        OdString("ORTHOMODE"),
        [](OdDbDatabase* db) { return OdResBuf::newRb(kRtShort, OdInt16(getORTHOMODE(db) ? 1 : 0)); },
        [](OdDbDatabase* db, const OdResBuf* value) {
            if (!value)
                throw OdError_InvalidSysvarValue(OdString("ORTHOMODE"));
            setORTHOMODE(db, value->getInt64() != 0);
        });
}

QStringList GetSystemVariableTableNames()
{
    return tableNames();
}
