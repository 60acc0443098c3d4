#pragma once
// What the add-ins subsystem offers the rest of the program besides the
// kernel's add-in interfaces: the add-in manager, the loader of add-in
// libraries and of the LISP engine, and the result-buffer bag filer.
#include "KrApplications.h"
#include "KrDatabase.h"
#include <memory>

// The program's add-in manager (held by the system services).
std::unique_ptr<CKrApplications> CreateKrApplications();

// Loads a library from an absolute path only: an absolute name as it is, a
// relative name from the program's module folder when it is there. A name
// that is not there is not handed to the platform's library search. Null
// when it cannot be loaded; nothing is shown.
void* LoadModuleLibrary(const CKrString& fileName);

class CKrLISPModule
{
public:
    CKrLISPModule() = default;
    ~CKrLISPModule();
    CKrLISPModule(const CKrLISPModule&) = delete;
    CKrLISPModule& operator=(const CKrLISPModule&) = delete;
    // Loads the engine library; false when it is not available.
    bool Load();
    // Calls the engine's exit entry when present, then frees the library.
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

private:
    void* m_module = nullptr;
};

