#include "OdRxStandInModules.h"

ODKIT_DEFINE_MEMBERS(OdRxStandInModule, OdRxModule, nullptr)

const OdArray<OdRxStandInModuleEntry>& odrxStandInModules()
{
    // The essential modules of the start-up: when one of them does not
    // load, the application reports "Failed to load modules" and quits.
    // The start-up only asks whether each one loads (the shut-down unloads
    // them again); nothing calls into them.
    static const OdArray<OdRxStandInModuleEntry> table = {
        {"KrGripPoints", "only needs to exist: loaded by the start-up unless headless, unloaded at the end"},
        {"KRProperties", "only needs to exist: loaded by the start-up, unloaded at the end"},
        {"KrCurves", "only needs to exist: loaded by the start-up, unloaded at the end"},
        {"TD_DynBlocks", "only needs to exist: loaded by the start-up, unloaded at the end"},
        {"KREvalWatcher", "only needs to exist: loaded by the start-up"},
        {"KRCommands", "only needs to exist: loaded by the start-up, unloaded at the end"},
        {"KRDimCommands", "only needs to exist: loaded by the start-up, unloaded at the end"},
        {"ModelerGeometry", "the modeler library's factory (krRegisterModelerModule, at the start) makes the real "
                            "module, which registers the modeler service; this stand-in loads only where that "
                            "library is not linked, and solids there answer that no modeler is registered"},
    };
    return table;
}

bool odrxIsStandInModuleName(const OdString& name)
{
    for (const OdRxStandInModuleEntry& entry : odrxStandInModules())
        if (name == QLatin1String(entry.name))
            return true;
    return false;
}

OdRxModulePtr odrxCreateStandInModule(const OdString& name)
{
    if (!odrxIsStandInModuleName(name))
        return OdRxModulePtr();
    return OdRxModulePtr(OdRxObjectImpl<OdRxStandInModule>::createObject());
}
