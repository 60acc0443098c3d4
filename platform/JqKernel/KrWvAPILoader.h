#pragma once
// The loader of the maker's Wv API module and the helper handed to it.
// The loader is initialised enabled or disabled. The module itself does
// not exist here, so even an enabled loader loads nothing.

// Hatch, boundary and profile services that the application hands to the
// maker's libraries.
class CKrWvAPIHelper
{
public:
    virtual ~CKrWvAPIHelper() = default;
};

void SetWvAPIHelper(CKrWvAPIHelper* helper);
CKrWvAPIHelper* GetWvAPIHelper();

class CKrWvAPILoader
{
public:
    static CKrWvAPILoader& Get();

    void Init(bool enabled);
    // Loads the module; false when the loader is not initialised enabled
    // and, the module being absent here, always false.
    bool LoadModule(bool delayed, bool silent);
    void UnloadModule();
    // Unloads the module when loaded and ends the initialisation.
    void Uninit();

    bool IsInitialized() const { return m_initialized; }
    bool IsEnabled() const { return m_enabled; }
    bool IsModuleLoaded() const { return m_moduleLoaded; }

private:
    bool m_initialized = false;
    bool m_enabled = false;
    bool m_moduleLoaded = false;
};
