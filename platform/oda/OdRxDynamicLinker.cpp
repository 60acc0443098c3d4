#include "OdRxDynamicLinker.h"
#include "OdRxStandInModules.h"
#include "OdRxSystemServices.h"
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <exception>
#include <map>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdRxModule, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdRxDynamicLinker, OdRxObject, nullptr)

namespace {
// Factories by the exact name they were registered under; no name resolving happens here.
struct FactoryTable
{
    std::mutex mutex;
    QHash<QString, OdRxModuleFactory> factories;
};

// Made on first use and never freed, so factories can be registered from static initialisers in
// whatever order these run, and looked up until the program ends.
FactoryTable& factoryTable()
{
    static auto* const table = new FactoryTable;
    return *table;
}

// Answers a copy, or an empty function for an unknown name. The lock is released before the caller
// runs the factory, so a factory may itself use the table.
OdRxModuleFactory findFactory(const OdString& name)
{
    FactoryTable& t = factoryTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.factories.value(name);
}

// Turns a null module into an exception, so that a factory that failed is not taken for a name
// without a factory.
OdRxModulePtr runFactory(const OdString& name, const OdRxModuleFactory& factory)
{
    OdRxModulePtr module = factory();
    if (!module)
        throw OdError(eNullPtr, OdString("The factory of module %1 made no module").arg(name));
    return module;
}

// Services used while the kit is not initialised: the kit's own behaviour.
OdRxSystemServices* kitServices()
{
    static OdRxSystemServices* const own = new OdStaticRxObject<OdRxSystemServices>();
    // Asked at each call, so services set up or taken away later count from the next call on.
    OdRxSystemServices* services = odrxSystemServices();
    return services ? services : own;
}
} // namespace

void odrxRegisterModuleFactory(const OdString& name, OdRxModuleFactory factory)
{
    if (name.isEmpty() || !factory)
        throw OdError(eInvalidInput, OdString("A module factory needs a name and a function"));
    FactoryTable& t = factoryTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Test and insertion share one lock, so of two threads registering the same name one gets the
    // exception.
    if (t.factories.contains(name))
        throw OdError(eAlreadyRegistered, OdString("Module factory %1 is already registered").arg(name));
    t.factories.insert(name, std::move(factory));
}

// Modules the factory has already made are not affected; false means the name had no factory.
bool odrxUnregisterModuleFactory(const OdString& name)
{
    FactoryTable& t = factoryTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.factories.remove(name) > 0;
}

bool odrxHasModuleFactory(const OdString& name)
{
    return bool(findFactory(name));
}

// Null means that no factory has this name. The linker does not learn of the module: it gets no
// entry, no initApp call and no journal record from here.
OdRxModulePtr odrxCreateModule(const OdString& name)
{
    if (OdRxModuleFactory factory = findFactory(name))
        return runFactory(name, factory);
    return OdRxModulePtr();
}

OdString OdRxModuleRequest::loader() const
{
    switch (action) {
    case kLoadApp: return OdString("app");
    case kLoadModule: return OdString("module");
    case kUnload: return OdString("unload");
    }
    return OdString();
}

OdString OdRxModuleRequest::resultText() const
{
    switch (result) {
    case kLoaded: return OdString("loaded");
    case kStandIn: return OdString("stand-in");
    case kNotFound: return OdString("not found");
    case kFailed: return OdString("failed");
    case kUnloaded: return OdString("unloaded");
    case kStillLoaded: return OdString("still loaded");
    case kNotLoaded: return OdString("not loaded");
    }
    return OdString();
}

// The linker's state and the helpers that work on it. The helpers take no lock themselves: the
// public methods hold the mutex when they call them.
struct OdRxDynamicLinker::Impl
{
    // One loaded module. loads counts the load calls not yet matched by unloadModule, and
    // madeByServices tells whether the services must be asked to unload it.
    struct Entry
    {
        OdRxModulePtr module;
        int loads = 0;
        bool madeByServices = false;
        bool standIn = false;
    };

    // One recursive lock for the whole of a load or unload, so that a
    // module may load others from its initApp.
    mutable std::recursive_mutex mutex;
    // entries and order hold the same keys, the resolved names; order keeps them in the sequence
    // in which they were entered.
    std::map<QString, Entry> entries;
    std::vector<OdString> order;
    // Keyed by the name as it was declared, which may be an asked or a resolved one.
    QHash<QString, OdRxModuleAvailability> declared;
    QSet<QString> missingFromEnvironment;
    std::vector<OdRxModuleRequest> journal;
    OdReactorList<OdRxDLinkerReactor> reactors;

    // Answers the record's index rather than a reference, since nested loads append to the vector
    // and may move its contents.
    size_t record(const OdString& name, const OdString& resolved, OdRxModuleRequest::Action action,
                  OdRxModuleRequest::Result result)
    {
        OdRxModuleRequest r;
        r.name = name;
        r.resolvedName = resolved;
        r.action = action;
        r.result = result;
        journal.push_back(r);
        return journal.size() - 1;
    }

    // The resolved name; a name declared present stands for itself when the
    // services refuse it.
    OdString keyOf(const OdString& name) const
    {
        OdString key = kitServices()->resolveModuleName(name);
        // Any other declaration leaves the key empty, which the callers take as not found.
        if (key.isEmpty() && availability(name) == OdRxModuleAvailability::kPresent)
            key = name;
        return key;
    }

    OdRxModuleAvailability availability(const OdString& name) const
    {
        return declared.value(name, OdRxModuleAvailability::kDefault);
    }

    // Declarations first (name as asked, then resolved), then the
    // environment's list.
    OdRxModuleAvailability effective(const OdString& name, const OdString& key) const
    {
        // The first answer other than kDefault wins: a name declared present loads even if the
        // environment lists it, and a name declared missing stays missing even if its key is
        // declared present.
        OdRxModuleAvailability a = availability(name);
        if (a == OdRxModuleAvailability::kDefault)
            a = availability(key);
        if (a == OdRxModuleAvailability::kDefault
            && (missingFromEnvironment.contains(name) || missingFromEnvironment.contains(key)))
            a = OdRxModuleAvailability::kMissing;
        return a;
    }

    void unloadEntry(const QString& key)
    {
        auto it = entries.find(key);
        if (it == entries.end())
            return;
        // The copy keeps the module alive after its entry is erased, until the services have been
        // called.
        Entry entry = it->second;
        OdRxModule* module = entry.module.get();
        reactors.forEach([&](OdRxDLinkerReactor* r) { r->rxAppWillBeUnloaded(module); });
        // An exception from uninitApp is held back, so that the entry still goes, the services
        // still unload the module and the reactors still hear of it.
        std::exception_ptr failure;
        try {
            module->uninitApp();
        } catch (...) {
            failure = std::current_exception();
        }
        entries.erase(key);
        order.erase(std::remove(order.begin(), order.end(), OdString(key)), order.end());
        if (entry.madeByServices)
            kitServices()->unloadModule(module);
        const OdString name(key);
        reactors.forEach([&](OdRxDLinkerReactor* r) { r->rxAppUnloaded(name); });
        // By now the entry is gone, so unloadAll can catch this and go on to the next module.
        if (failure)
            std::rethrow_exception(failure);
    }
};

OdRxDynamicLinker::OdRxDynamicLinker() : d(new Impl)
{
    reloadMissingModulesFromEnvironment();
}

OdRxDynamicLinker::~OdRxDynamicLinker() = default;

// Differs from loadApp only in the action written to the journal.
OdRxModulePtr OdRxDynamicLinker::loadModule(const OdString& name, bool silent)
{
    return load(name, silent, OdRxModuleRequest::kLoadModule);
}

OdRxModulePtr OdRxDynamicLinker::loadApp(const OdString& name, bool silent)
{
    return load(name, silent, OdRxModuleRequest::kLoadApp);
}

// Each successful call counts one load. When silent, a module that is not found or fails to load
// gives null instead of an exception.
OdRxModulePtr OdRxDynamicLinker::load(const OdString& name, bool silent, OdRxModuleRequest::Action action)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    OdRxSystemServices* services = kitServices();
    const OdString key = d->keyOf(name);
    // Recorded as not found from the start, so the early exits through missing need not touch the
    // journal. Recording first also puts this request ahead of those its initApp makes.
    const size_t slot = d->record(name, key, action, OdRxModuleRequest::kNotFound);

    auto missing = [&]() -> OdRxModulePtr {
        if (!silent)
            throw OdError(eFileNotFound, OdString("Module %1 not found").arg(name));
        return OdRxModulePtr();
    };
    if (key.isEmpty())
        return missing();

    // A repeated load only raises the count: no reactor is told, initApp does not run again and
    // availability is not looked at. A module still inside its initApp is found here too, which
    // ends a circle of modules loading each other.
    auto loaded = d->entries.find(key);
    if (loaded != d->entries.end()) {
        ++loaded->second.loads;
        d->journal[slot].result = loaded->second.standIn ? OdRxModuleRequest::kStandIn : OdRxModuleRequest::kLoaded;
        return loaded->second.module;
    }

    const OdRxModuleAvailability availability = d->effective(name, key);
    // Leaves before the reactors are told, so a module declared missing causes no notifications.
    if (availability == OdRxModuleAvailability::kMissing)
        return missing();

    d->reactors.forEach([&](OdRxDLinkerReactor* r) { r->rxAppWillBeLoaded(key); });
    // Once the reactors have heard that a load begins, a failure to make or start the module must
    // pass through here, so that they also hear that it ended.
    auto aborted = [&](OdRxModuleRequest::Result result) {
        d->journal[slot].result = result;
        d->reactors.forEach([&](OdRxDLinkerReactor* r) { r->rxAppLoadAborted(key); });
    };

    OdRxModulePtr module;
    bool madeByServices = false;
    bool standIn = false;
    try {
        const bool present = availability == OdRxModuleAvailability::kPresent;
        // The name as asked goes before the key, so a factory registered under an alias is found
        // first.
        OdRxModuleFactory factory = findFactory(name);
        if (!factory)
            factory = findFactory(key);
        // Take a name A that resolves to B. If only A has a factory, it runs here. If B has one
        // too, the services load B, unless the module is declared present, in which case A's
        // factory runs here after all.
        if (factory && (present || !findFactory(key))) {
            // Declared present, or registered under a name that resolves to
            // another one (the services would not find it there).
            module = runFactory(key, factory);
            standIn = dynamic_cast<OdRxStandInModule*>(module.get()) != nullptr;
        } else if (!factory && present) {
            module = OdRxObjectImpl<OdRxStandInModule>::createObject();
            standIn = true;
        } else {
            // The services make every other module, the ones built into the
            // program (a factory's) as well as module files, and may refuse
            // any of them.
            module = services->loadModule(key, silent);
            madeByServices = bool(module);
            // A module that a factory makes as the stand-in of a module of
            // the platform (it does that module's callers' work, not all of
            // it) is journalled as one.
            standIn = dynamic_cast<OdRxStandInModule*>(module.get()) != nullptr;
            // A name that the services resolved to a file of its own is
            // that file's module or none: a stand-in never takes the place
            // of a file that was refused or did not load.
            const QFileInfo file(key);
            if (!module && !(file.isAbsolute() && file.isFile())) {
                module = odrxCreateStandInModule(name);
                if (!module)
                    module = odrxCreateStandInModule(key);
                standIn = bool(module);
            }
        }
    } catch (...) {
        aborted(OdRxModuleRequest::kFailed);
        if (silent)
            return OdRxModulePtr();
        throw;
    }
    if (!module) {
        aborted(OdRxModuleRequest::kNotFound);
        return missing();
    }

    // Set before initApp runs, so the module can already ask for its own name there.
    module->m_name = key;
    // Entered before initApp, so that getModule finds the module and a nested load of it adds to
    // this count instead of making a second one.
    d->entries[key] = Impl::Entry{module, 1, madeByServices, standIn};
    d->order.push_back(key);
    try {
        module->initApp();
    } catch (...) {
        d->entries.erase(key);
        // Removed by name, not from the end, because initApp may have loaded other modules after
        // this one. Those stay loaded.
        d->order.erase(std::remove(d->order.begin(), d->order.end(), key), d->order.end());
        if (madeByServices)
            services->unloadModule(module.get());
        aborted(OdRxModuleRequest::kFailed);
        if (silent)
            return OdRxModulePtr();
        throw;
    }
    // The result is written only now, when initApp has succeeded.
    d->journal[slot].result = standIn ? OdRxModuleRequest::kStandIn : OdRxModuleRequest::kLoaded;
    d->reactors.forEach([&](OdRxDLinkerReactor* r) { r->rxAppLoaded(module.get()); });
    return module;
}

// True only when this call really unloads the module. After two loads the first call lowers the
// count to 1, records "still loaded" and answers false; the second reaches 0 and unloads.
bool OdRxDynamicLinker::unloadModule(const OdString& name)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    const OdString key = d->keyOf(name);
    const size_t slot = d->record(name, key, OdRxModuleRequest::kUnload, OdRxModuleRequest::kNotLoaded);
    auto it = key.isEmpty() ? d->entries.end() : d->entries.find(key);
    if (it == d->entries.end())
        return false;
    if (--it->second.loads > 0) {
        d->journal[slot].result = OdRxModuleRequest::kStillLoaded;
        return false;
    }
    // Written before the unload, so it stands even if uninitApp throws and the exception reaches
    // the caller.
    d->journal[slot].result = OdRxModuleRequest::kUnloaded;
    d->unloadEntry(key);
    return true;
}

// Neither counts as a load nor enters the journal. A refused name gives an empty key, which no
// entry has, and so null.
OdRxModulePtr OdRxDynamicLinker::getModule(const OdString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto it = d->entries.find(d->keyOf(name));
    return it == d->entries.end() ? OdRxModulePtr() : it->second.module;
}

bool OdRxDynamicLinker::isModuleLoaded(const OdString& name) const
{
    return bool(getModule(name));
}

bool OdRxDynamicLinker::isStandInModule(const OdString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto it = d->entries.find(d->keyOf(name));
    return it != d->entries.end() && it->second.standIn;
}

OdArray<OdString> OdRxDynamicLinker::loadedModuleNames() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return OdArray<OdString>(d->order.begin(), d->order.end());
}

// Goes by references, not by the load count: a module loaded twice is still unloaded when nobody
// outside holds it. If A holds B and nothing else holds either, B has two references at first;
// unloading A frees B for the next round, and the answer is 2.
int OdRxDynamicLinker::unloadUnreferenced()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    int unloaded = 0;
    // Unloading a module may free others (the references it held), so look
    // again after each one, last loaded first.
    for (bool again = true; again;) {
        again = false;
        for (auto it = d->order.rbegin(); it != d->order.rend(); ++it) {
            // The linker's own entry is the one reference of an unheld module.
            if (d->entries.at(*it).module->numRefs() <= 1) {
                d->unloadEntry(*it);
                ++unloaded;
                again = true;
                // unloadEntry took an element out of order, so the iterator can no longer be used
                // and the walk starts anew.
                break;
            }
        }
    }
    return unloaded;
}

// Disregards load counts and outside references. Going from the back unloads modules that another
// one loaded in its initApp before that other one.
void OdRxDynamicLinker::unloadAll()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    // Tested anew each time, so modules loaded by an uninitApp on the way are unloaded as well.
    while (!d->order.empty()) {
        // A copy, because unloadEntry removes this element from the order and uses the name after
        // that.
        const OdString key = d->order.back();
        try {
            d->unloadEntry(key);
        } catch (const std::exception& e) {
            qWarning("Unloading module %s failed: %s", qPrintable(key), e.what());
        } catch (...) {
            qWarning("Unloading module %s failed", qPrintable(key));
        }
    }
}

// The list does not own its reactors: one must be removed before it is destroyed.
void OdRxDynamicLinker::addReactor(OdRxDLinkerReactor* reactor) { d->reactors.add(reactor); }

void OdRxDynamicLinker::removeReactor(OdRxDLinkerReactor* reactor) { d->reactors.remove(reactor); }

// kDefault withdraws a declaration. Modules already loaded are not touched; the next load that has
// to make the module takes notice.
void OdRxDynamicLinker::setModuleAvailability(const OdString& name, OdRxModuleAvailability availability)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (availability == OdRxModuleAvailability::kDefault)
        d->declared.remove(name);
    else
        d->declared.insert(name, availability);
}

// Answers the declaration for exactly this name. A name that only the environment lists gives
// kDefault here, although load treats it as missing.
OdRxModuleAvailability OdRxDynamicLinker::moduleAvailability(const OdString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->availability(name);
}

// Replaces the whole set, so an unset variable empties it. A value of " A ; ;B" gives A and B:
// parts are trimmed and blank ones dropped. The constructor calls this once; later changes to the
// variable need another call.
void OdRxDynamicLinker::reloadMissingModulesFromEnvironment()
{
    const QString list = qEnvironmentVariable("KR_STANDIN_MISSING_MODULES");
    QSet<QString> names;
    for (const QString& part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        if (!n.isEmpty())
            names.insert(n);
    }
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->missingFromEnvironment = names;
}

std::vector<OdRxModuleRequest> OdRxDynamicLinker::requestJournal() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->journal;
}

// The request begun last, not the one finished last: after a load whose initApp loaded another
// module, this is the inner request. An empty journal gives a default record.
OdRxModuleRequest OdRxDynamicLinker::lastRequest() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->journal.empty() ? OdRxModuleRequest() : d->journal.back();
}

void OdRxDynamicLinker::clearRequestJournal()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->journal.clear();
}

// Never deleted here, so modules still loaded when the program ends get no uninitApp call unless
// unloadAll has run.
OdRxDynamicLinker* odrxDynamicLinker()
{
    static OdRxDynamicLinker* const linker = new OdStaticRxObject<OdRxDynamicLinker>();
    return linker;
}
