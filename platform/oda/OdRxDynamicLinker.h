#pragma once
// Modules and the dynamic linker. Modules are made by factories registered
// by name, so the program's own modules can be linked in statically, or by
// the system services (module files, OdRxModuleFile.h); failing both, a
// module of the kit's stand-in table (OdRxStandInModules.h) loads as a
// stand-in, unless the services resolved its name to a file, and any other
// name is not found.
#include "OdArray.h"
#include "OdReactorList.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include <functional>
#include <memory>
#include <vector>

class OdRxModule : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxModule)

    // The resolved name under which the linker keeps the module.
    const OdString& moduleName() const { return m_name; }
    // Called once after loading and before unloading.
    virtual void initApp() {}
    virtual void uninitApp() {}

private:
    friend class OdRxDynamicLinker;
    OdString m_name;
};

using OdRxModulePtr = OdSmartPtr<OdRxModule>;
using OdRxModuleFactory = std::function<OdRxModulePtr()>;

// Process-wide factory table. Registering a name twice throws
// OdError(eAlreadyRegistered); the factory must not answer null.
void odrxRegisterModuleFactory(const OdString& name, OdRxModuleFactory factory);
bool odrxUnregisterModuleFactory(const OdString& name);
bool odrxHasModuleFactory(const OdString& name);
// The module of the named factory, or null when there is none.
OdRxModulePtr odrxCreateModule(const OdString& name);

// Linker events; only real loads and unloads are reported, not repeated
// loads of a loaded module.
class OdRxDLinkerReactor : public virtual OdRxObject
{
public:
    virtual void rxAppWillBeLoaded(const OdString& /*moduleName*/) {}
    virtual void rxAppLoaded(OdRxModule* /*module*/) {}
    virtual void rxAppLoadAborted(const OdString& /*moduleName*/) {}
    virtual void rxAppWillBeUnloaded(OdRxModule* /*module*/) {}
    virtual void rxAppUnloaded(const OdString& /*moduleName*/) {}
};

// One request to the linker, as recorded in its journal. A load is
// kLoaded when a factory or the system services made the module (or it was
// loaded so already), kStandIn when the module is a stand-in (of the
// kit's table, a plain one for a name declared present, or a factory's
// module of the class OdRxStandInModule), kNotFound when
// there is no such module (missing, declared missing or refused), and
// kFailed when making it or its initApp threw.
struct OdRxModuleRequest
{
    enum Action { kLoadApp, kLoadModule, kUnload };
    enum Result { kLoaded, kStandIn, kNotFound, kFailed, kUnloaded, kStillLoaded, kNotLoaded };

    OdString name;         // as requested
    OdString resolvedName; // after the services' resolution
    Action action = kLoadModule;
    Result result = kNotFound;

    // "app", "module" or "unload".
    OdString loader() const;
    // "loaded", "stand-in", "not found", "failed", "unloaded", "still
    // loaded" or "not loaded".
    OdString resultText() const;
};

// Test declaration of a module name, taking precedence over factories, the
// services, the stand-in table and KR_STANDIN_MISSING_MODULES. A name
// declared present loads (through its factory, else as a stand-in) even
// when the services' resolution refuses it; it is then kept under the name
// as asked.
enum class OdRxModuleAvailability
{
    kDefault,
    kPresent,
    kMissing,
};

class OdRxDynamicLinker : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxDynamicLinker)

    OdRxDynamicLinker();
    ~OdRxDynamicLinker() override;

    // Loads a module, or counts one more load of a loaded one. A module that
    // is not found or whose initApp throws answers null when silent, else
    // the error is thrown (OdError(eFileNotFound) for one not found).
    OdRxModulePtr loadModule(const OdString& name, bool silent = true);
    // The same through the application loader; the journal tells them apart.
    OdRxModulePtr loadApp(const OdString& name, bool silent = true);
    // Counts one load off; the module is unloaded when none is left.
    // True when it was unloaded.
    bool unloadModule(const OdString& name);
    OdRxModulePtr getModule(const OdString& name) const;
    bool isModuleLoaded(const OdString& name) const;
    // Whether the loaded module of that name is a stand-in.
    bool isStandInModule(const OdString& name) const;
    // Resolved names in load order.
    OdArray<OdString> loadedModuleNames() const;
    // Unloads every module that nothing outside the linker holds, whatever
    // its load count; answers how many.
    int unloadUnreferenced();
    // Unloads every module, last loaded first.
    void unloadAll();

    void addReactor(OdRxDLinkerReactor* reactor);
    void removeReactor(OdRxDLinkerReactor* reactor);

    // Test hooks. Names are matched exactly, before and after resolution.
    void setModuleAvailability(const OdString& name, OdRxModuleAvailability availability);
    OdRxModuleAvailability moduleAvailability(const OdString& name) const;
    // Reads KR_STANDIN_MISSING_MODULES (";"-separated names) again; the
    // linker reads it once when it is made.
    void reloadMissingModulesFromEnvironment();
    // Every request since the journal was last cleared, oldest first, and
    // the last one (a default request when there is none).
    std::vector<OdRxModuleRequest> requestJournal() const;
    OdRxModuleRequest lastRequest() const;
    void clearRequestJournal();

private:
    OdRxModulePtr load(const OdString& name, bool silent, OdRxModuleRequest::Action action);
    struct Impl;
    std::unique_ptr<Impl> d;
};

OdRxDynamicLinker* odrxDynamicLinker();
