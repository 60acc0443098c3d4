#include "KrSystemVariableTable.h"
#include "KrString.h"
#include "KrSysVarCallbacks.h"
#include "KrSysVarInstall.h"
#include "KrSysVarRows.h"
#include "KrVariableBodies.h"
#include "OdSysVarDict.h"
#include <mutex>

void RegisterSystemVariables()
{
    static std::once_flag bodies;
    std::call_once(bodies, [] { KrRegisterVariableBodies(); });

    OdRxDictionaryPtr dictionary;
    {
        const OdRxObjectPtr found = odrxSysRegistry()->getAt(OdString("ODDB_SYSVARDICT"));
        if (!found)
            throw OdError(eNotApplicable, OdString("The drawing kit has no variable dictionary"));
        dictionary = OdRxDictionaryPtr(OdRxDictionary::cast(found.get()));
        if (!dictionary)
            throw OdError_NotThatKindOfClass(found->isA(), OdRxDictionary::desc());
    }
    OdSysVarInfoPtr entry;
    InstallSysVar(true, dictionary, entry, CKrString(QStringLiteral("MENUNAME")), &SysVarGet_MENUNAME, nullptr);
    KrInstallSystemVariableRows(dictionary, entry);

    // RE_INIT is found only as "RE-INIT".
    entry = OdSysVarInfoPtr(OdSysVarInfo::cast(dictionary->remove(OdString("RE_INIT")).get()));
    if (entry) {
        entry->m_name = OdString("RE-INIT");
        dictionary->putAt(OdString("RE-INIT"), entry);
    }
    entry = OdSysVarInfoPtr(OdSysVarInfo::cast(dictionary->getAt(OdString("CTAB")).get()));
    if (entry)
        entry->m_mapper = &ConvertCTAB;
}

QStringList GetSystemVariableTableNames()
{
    QStringList names{QStringLiteral("MENUNAME")};
#define KR_SV_NAME(NAME, HOLDER, ACCESS) names << QStringLiteral(#NAME);
    KR_SYSTEM_VARIABLES(KR_SV_NAME)
#undef KR_SV_NAME
    names.replaceInStrings(QStringLiteral("RE_INIT"), QStringLiteral("RE-INIT"));
    return names;
}

bool IsSystemVariableReadOnly(const QString& key)
{
    if (key == QLatin1String("RE_INIT"))
        return false; // no key after the build
    return KrSystemVariableRowReadOnly(OdString(key == QLatin1String("RE-INIT") ? QStringLiteral("RE_INIT") : key));
}

namespace {
OdSysVarInfoPtr knownEntry(const OdString& name)
{
    OdSysVarInfoPtr info = odSysVarDictionary()->findInfo(name);
    if (!info)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return info;
}
} // namespace

OdResBufPtr KrGetSystemVariable(const OdString& name, OdDbDatabase* database, bool convert)
{
    const OdSysVarInfoPtr info = knownEntry(name);
    OdResBufPtr value = info->getValue(database);
    if (convert && info->m_mapper && value)
        info->m_mapper(database, value.get(), 0);
    return value;
}

void KrSetSystemVariable(const OdString& name, OdDbDatabase* database, const OdResBuf* value, bool convert)
{
    const OdSysVarInfoPtr info = knownEntry(name);
    if (convert && info->m_mapper && value && !info->isReadOnly()) {
        const OdResBufPtr copy = value->copyChain();
        info->m_mapper(database, copy.get(), 1);
        info->setValue(database, copy.get());
        return;
    }
    info->setValue(database, value);
}
