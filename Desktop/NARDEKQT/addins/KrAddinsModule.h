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

class CKrLISP;

// The LISP engine library (KRLISP.so beside the program): loaded at
// start-up, it makes and deletes the documents' engine objects; at
// shut-down its exit entry runs once. Without the library the program runs
// without LISP: no document gets an engine.
class CKrLISPModule
{
public:
    CKrLISPModule() = default;
    virtual ~CKrLISPModule();
    CKrLISPModule(const CKrLISPModule&) = delete;
    CKrLISPModule& operator=(const CKrLISPModule&) = delete;
    // Loads the engine library and hands it the function that finds a
    // document's engine; false when it is not available.
    virtual bool Load();
    // Calls the engine's exit entry when present, then lets the library
    // go; nothing without a load.
    virtual void Unload();
    // A new engine object, or null (no library, or no entry).
    virtual CKrLISP* CreateLISP();
    virtual void DeleteLISP(CKrLISP* engine);
    bool IsLoaded() const { return m_module != nullptr; }

private:
    void* m_module = nullptr;
};

