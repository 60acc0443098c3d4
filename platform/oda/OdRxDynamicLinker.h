#pragma once
// Modules and the dynamic linker. Modules are made by factories registered
// by name, so the program's own modules can be linked in statically; a name
// without a factory loads as a plain module unless it is declared missing.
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
// The module of the named factory, or a plain module when there is none.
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

// One request to the linker, as recorded in its journal.
struct OdRxModuleRequest
{
    enum Action { kLoadApp, kLoadModule, kUnload };
    enum Result { kLoaded, kMissing, kFailed, kUnloaded, kStillLoaded, kNotLoaded };

    OdString name;         // as requested
    OdString resolvedName; // after the services' resolution
    Action action = kLoadModule;
    Result result = kMissing;

    // "app", "module" or "unload".
    OdString loader() const;
    // "loaded", "missing", "failed", "unloaded", "still loaded" or "not loaded".
    OdString resultText() const;
};

// Test declaration of a module name, taking precedence over factories, the
// services and KR_STANDIN_MISSING_MODULES. A name declared present loads
// (through its factory, else as a plain module) even when the services'
// resolution refuses it; it is then kept under the name as asked.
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
    // is missing or whose initApp throws answers null when silent, else the
    // error is thrown (OdError(eFileNotFound) for a missing one).
    OdRxModulePtr loadModule(const OdString& name, bool silent = true);
    // The same through the application loader; the journal tells them apart.
    OdRxModulePtr loadApp(const OdString& name, bool silent = true);
    // Counts one load off; the module is unloaded when none is left.
    // True when it was unloaded.
    bool unloadModule(const OdString& name);
    OdRxModulePtr getModule(const OdString& name) const;
    bool isModuleLoaded(const OdString& name) const;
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
    std::vector<OdRxModuleRequest> requestJournal() const;
    void clearRequestJournal();

private:
    OdRxModulePtr load(const OdString& name, bool silent, OdRxModuleRequest::Action action);
    struct Impl;
    std::unique_ptr<Impl> d;
};

OdRxDynamicLinker* odrxDynamicLinker();
