/*
 * Turns the dynamic linker's load and unload notices into calls on the property module. The
 * module's name gives a bit, and a name without one ends the notice there. A load brings the
 * property module in if needed, while an unload looks it up and stays silent when it is gone.
 */
#include "KrAutoModuleLoader.h"
#include <QFileInfo>

namespace {
// A module that the linker answers must be a property module to be told.
CKrAecPropertiesModule* asPropertyModule(const OdRxModulePtr& module)
{
    if (!module)
        return nullptr;
    auto* properties = dynamic_cast<CKrAecPropertiesModule*>(module.get());
    if (!properties)
        throw OdError_NotThatKindOfClass(module->isA(), OdRxModule::desc());
    return properties;
}
} // namespace

int CKrAutoModuleLoader::AecModuleBit(const OdString& moduleName)
{
    // completeBaseName cuts at the last dot, so "AecArchBase_24.7_17.tx" becomes
    // "AecArchBase_24.7_17" and the version mark is still whole for the removal below.
    QString key = QFileInfo(moduleName).completeBaseName();
    key.remove(QStringLiteral("_24.7_17"));
    struct Entry { const char* prefix; int bit; };
    static const Entry table[] = {
        {"AecArchBase", 2}, {"AecBase", 1}, {"AecStructureBase", 4}, {"AecArchDACHBase", 8}};
    for (const Entry& e : table)
        if (key.startsWith(QLatin1String(e.prefix), Qt::CaseSensitive))
            return e.bit;
    return 0;
}

void CKrAutoModuleLoader::rxAppLoaded(OdRxModule* module)
{
    const int bit = module ? AecModuleBit(module->moduleName()) : 0;
    if (!bit)
        return;
    if (CKrAecPropertiesModule* properties =
            asPropertyModule(odrxDynamicLinker()->loadApp(OdString(kPropertyModule), true)))
        properties->OnAecModuleLoaded(bit);
}

void CKrAutoModuleLoader::rxAppWillBeUnloaded(OdRxModule* module)
{
    const int bit = module ? AecModuleBit(module->moduleName()) : 0;
    if (!bit)
        return;
    if (CKrAecPropertiesModule* properties = asPropertyModule(odrxDynamicLinker()->getModule(OdString(kPropertyModule))))
        properties->OnAecModuleUnloading(bit);
}
