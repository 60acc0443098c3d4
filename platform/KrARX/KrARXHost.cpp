// The plug-in host library "libKrARX.so" beside the program: its factory
// GetKrARX answers the host, which loads KRX plug-in modules (ELF shared
// objects) with dlopen, hands each its entry's messages (initialise, the
// unload warning, unload) and lets it go again. Resolving every symbol at
// load (RTLD_NOW) makes a module that misses one fail there, with the
// loader's message naming it.
//
// Each module is handed a host of its own (CKrxHost) through which it
// registers commands with the program's registrar, owned by the module's
// handle; before the module is closed the registrar removes whatever the
// module left, so nothing calls into a module that is gone.
#include "KrARX.h"
#include "KrAddin.h"
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

namespace {
class KrPluginHost;

// The host one module sees: its registrations carry the module's handle.
class KrModuleSite final : public CKrxHost
{
public:
    KrModuleSite(KrPluginHost& host, void* handle) : m_host(host), m_handle(handle) {}
    int AddCommand(const char* group, const char* name, KrxCommandFunction function) override;
    int RemoveCommand(const char* group, const char* name) override;

private:
    KrPluginHost& m_host;
    void* m_handle;
};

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
        auto site = std::make_unique<KrModuleSite>(*this, handle);
        if (entry(kKrxInitialize, static_cast<CKrxHost*>(site.get())) != 5100) {
            m_error = std::string(path) + ": the module refused to initialise";
            close(handle);
            return false;
        }
        m_modules.push_back({path, handle, entry, std::move(site)});
        return true;
    }

    bool UnloadModule(const char* path) override
    {
        Module* module = path ? find(path) : nullptr;
        if (!module)
            return false;
        Module gone = std::move(*module);
        m_modules.erase(m_modules.begin() + (module - m_modules.data()));
        gone.entry(kKrxUnload, static_cast<CKrxHost*>(gone.site.get()));
        close(gone.handle);
        return true;
    }

    void NotifyUnloading(const char* path) override
    {
        if (Module* module = path ? find(path) : nullptr)
            module->entry(kKrxUnloadNotify, static_cast<CKrxHost*>(module->site.get()));
    }

    const char* GetLastError() const override { return m_error.c_str(); }
    void SetRegistrar(CKrARXRegistrar* registrar) override { m_registrar = registrar; }
    CKrARXRegistrar* Registrar() const { return m_registrar; }

private:
    struct Module
    {
        std::string path;
        void* handle;
        KrxEntryFunction entry;
        std::unique_ptr<KrModuleSite> site;
    };
    Module* find(const char* path)
    {
        for (Module& module : m_modules)
            if (module.path == path)
                return &module;
        return nullptr;
    }
    // What the module registered goes before its code does.
    void close(void* handle)
    {
        if (m_registrar)
            m_registrar->RemoveOwned(handle);
        ::dlclose(handle);
    }

    std::vector<Module> m_modules;
    std::string m_error;
    CKrARXRegistrar* m_registrar = nullptr;
};

int KrModuleSite::AddCommand(const char* group, const char* name, KrxCommandFunction function)
{
    CKrARXRegistrar* registrar = m_host.Registrar();
    if (!registrar || !name || !*name || !function)
        return -5001;
    return registrar->AddCommand(m_handle, group ? group : "", name, function) ? 5100 : -5001;
}

int KrModuleSite::RemoveCommand(const char* group, const char* name)
{
    CKrARXRegistrar* registrar = m_host.Registrar();
    if (!registrar || !name)
        return -5001;
    return registrar->RemoveCommand(m_handle, group ? group : "", name) ? 5100 : -5001;
}
} // namespace

extern "C" __attribute__((visibility("default"))) CKrARX* GetKrARX()
{
    static KrPluginHost host;
    return &host;
}
