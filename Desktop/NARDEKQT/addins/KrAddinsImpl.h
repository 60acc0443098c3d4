#pragma once
// The add-in manager and the loader of the LISP engine library.
#include "KrString.h"
#include <QList>

// Loads a library by name; a relative name found in the program folder is
// loaded from there. Null when it cannot be loaded.
void* LoadModuleLibrary(const CKrString& fileName);

class CKrLISPModule
{
public:
    CKrLISPModule() = default;
    ~CKrLISPModule();
    // Loads the engine library; false when it is not available.
    bool Load();
    // Calls the engine's exit entry when present, then frees the library.
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

private:
    void* m_module = nullptr;
};

class CKrApplicationsImpl
{
public:
    // Loads the add-ins listed for start-up; none are listed yet.
    void LoadStartupApps();
    void UnloadAll();
    int GetLoadedCount() const { return m_loaded.size(); }

private:
    QList<void*> m_loaded;
};
