// The plug-in host library "libKrARX.so" beside the program: its factory
// GetKrARX answers the host, which loads KRX plug-in modules (ELF shared
// objects) with dlopen, hands each its entry's messages (initialise, the
// unload warning, unload) and lets it go again. Resolving every symbol at
// load (RTLD_NOW) makes a module that misses one fail there, with the
// loader's message naming it.
#include "KrARX.h"
#include "KrAddin.h"
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {
class KrPluginHost final : public CKrARX
{
public:
    void Start() override {}
    // The modules still loaded go, the last loaded first.
    void Stop() override
    {
        while (!m_modules.empty())
            UnloadModule(m_modules.back().path.c_str());
    }

    bool LoadModule(const char* path) override
    {
        m_error.clear();
        if (!path || !*path) {
            m_error = "No plug-in module named";
            return false;
        }
        if (find(path))
            return true;
        ::dlerror();
        void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            m_error = why ? why : "The plug-in module did not load";
            return false;
        }
        auto entry = reinterpret_cast<KrxEntryFunction>(::dlsym(handle, KRX_ENTRY_NAME));
        if (!entry) {
            m_error = std::string(path) + ": no entry " KRX_ENTRY_NAME;
            ::dlclose(handle);
            return false;
        }
        if (entry(kKrxInitialize, this) != 5100) {
            m_error = std::string(path) + ": the module refused to initialise";
            ::dlclose(handle);
            return false;
        }
        m_modules.push_back({path, handle, entry});
        return true;
    }

    bool UnloadModule(const char* path) override
    {
        Module* module = path ? find(path) : nullptr;
        if (!module)
            return false;
        const Module gone = *module;
        m_modules.erase(m_modules.begin() + (module - m_modules.data()));
        gone.entry(kKrxUnload, this);
        ::dlclose(gone.handle);
        return true;
    }

    void NotifyUnloading(const char* path) override
    {
        if (Module* module = path ? find(path) : nullptr)
            module->entry(kKrxUnloadNotify, this);
    }

    const char* GetLastError() const override { return m_error.c_str(); }

private:
    struct Module
    {
        std::string path;
        void* handle;
        KrxEntryFunction entry;
    };
    Module* find(const char* path)
    {
        for (Module& module : m_modules)
            if (module.path == path)
                return &module;
        return nullptr;
    }

    std::vector<Module> m_modules;
    std::string m_error;
};
} // namespace

extern "C" __attribute__((visibility("default"))) CKrARX* GetKrARX()
{
    static KrPluginHost host;
    return &host;
}
