// What programs link of the modeler: the module "ModelerGeometry" and a
// creator that loads the modeler's library file at its first use and hands
// every request on to the creator of that file. Loading the module (at the
// start) only checks that the file is there.
#include "KrModeler.h"
#include "KrModelerFile.h"
#include "OdRxDynamicLinker.h"
#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kModuleName = "ModelerGeometry";
const char* const kServiceName = "OdModelerGeometryCreator";

bool isFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The library file beside the running program, else in the build's program
// folder (where the test runners, which live elsewhere, find it); empty when
// neither is there.
std::string modelerFilePath()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0) {
        std::string beside(self, size_t(n));
        beside.erase(beside.find_last_of('/') + 1);
        beside += KR_MODELER_FILE_NAME;
        if (isFile(beside))
            return beside;
    }
    const std::string built = std::string(KR_MODELER_BUILD_FOLDER) + "/" + KR_MODELER_FILE_NAME;
    return isFile(built) ? built : std::string();
}

// The creator of the library file, loaded once for the process (the file
// stays loaded: the bodies it made may live to the end); null when the file
// is missing or does not load, with the reason in `error`.
struct LoadedModeler
{
    OdModelerGeometryCreatorPtr creator;
    std::string error;
};

const LoadedModeler& loadedModeler()
{
    static const LoadedModeler loaded = [] {
        LoadedModeler result;
        const std::string path = modelerFilePath();
        if (path.empty()) {
            result.error = std::string("the modeler library ") + KR_MODELER_FILE_NAME + " is missing";
            return result;
        }
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = ::dlerror();
            result.error = reason ? reason : path + " does not load";
            return result;
        }
        const auto entry = reinterpret_cast<KrModelerFileEntry>(::dlsym(library, KR_MODELER_FILE_ENTRY_NAME));
        OdModelerGeometryCreator* creator = entry ? entry() : nullptr;
        if (!creator) {
            result.error = path + " has no modeler";
            return result;
        }
        result.creator = OdModelerGeometryCreatorPtr(creator, kOdRxObjAttach);
        return result;
    }();
    return loaded;
}

// Without the library every request answers that no modeler applies, as
// when no modeler is registered.
class LoadingCreator : public OdModelerGeometryCreator
{
public:
    OdResult createModeler(OdRxObjectPtr& modeler, OdInt32 kind) override
    {
        const OdModelerGeometryCreatorPtr& c = loadedModeler().creator;
        return c ? c->createModeler(modeler, kind) : eNotApplicable;
    }
    OdResult read(const std::string& text, OdModelerGeometryPtr& body) override
    {
        const OdModelerGeometryCreatorPtr& c = loadedModeler().creator;
        return c ? c->read(text, body) : eNotApplicable;
    }
    OdResult makeWire(const OdModelerWire& edges, OdModelerGeometryPtr& body) override
    {
        const OdModelerGeometryCreatorPtr& c = loadedModeler().creator;
        return c ? c->makeWire(edges, body) : eNotApplicable;
    }
    OdResult makeRegion(const OdArray<OdModelerWire>& loops, OdModelerGeometryPtr& body) override
    {
        const OdModelerGeometryCreatorPtr& c = loadedModeler().creator;
        return c ? c->makeRegion(loops, body) : eNotApplicable;
    }
    OdResult loft(const OdArray<OdModelerGeometryPtr>& sections, const OdModelerGeometry* path, bool solid,
                  bool ruled, OdModelerGeometryPtr& body) override
    {
        const OdModelerGeometryCreatorPtr& c = loadedModeler().creator;
        return c ? c->loft(sections, path, solid, ruled, body) : eNotApplicable;
    }
};

class ModelerModule : public OdRxModule
{
public:
    void initApp() override
    {
        // The module is essential: without its library it does not load.
        if (modelerFilePath().empty())
            throw OdError(eFileNotFound, OdString("the modeler library %1 is missing").arg(KR_MODELER_FILE_NAME));
        odrxServiceDictionary()->putAt(OdString(kServiceName), OdRxObjectPtr(krCreateModelerGeometryCreator().get()));
    }
    void uninitApp() override
    {
        // Only this module's creator goes.
        const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString(kServiceName));
        if (service && dynamic_cast<LoadingCreator*>(service.get()))
            odrxServiceDictionary()->remove(OdString(kServiceName));
    }
};
} // namespace

OdModelerGeometryCreatorPtr krCreateModelerGeometryCreator()
{
    return OdModelerGeometryCreatorPtr(OdRxObjectImpl<LoadingCreator>::createObject().get());
}

void krRegisterModelerModule()
{
    if (!odrxHasModuleFactory(OdString(kModuleName)))
        odrxRegisterModuleFactory(OdString(kModuleName),
                                  [] { return OdRxModulePtr(OdRxObjectImpl<ModelerModule>::createObject().get()); });
}

void krUnregisterModelerModule() { odrxUnregisterModuleFactory(OdString(kModuleName)); }
