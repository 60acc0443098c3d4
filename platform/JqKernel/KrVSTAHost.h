#pragma once
// The macro host that the ribbon's macro panel and controls work with: the
// recorded macros by name, the current one, and running, editing and
// deleting them. The program itself installs none (the macro IDE module is
// not part of it), so the macro controls stay disabled; an in-memory host
// serves whoever installs one.
#include "KrString.h"
#include <string>
#include <vector>

class CKrVSTAHost
{
public:
    virtual ~CKrVSTAHost() = default;
    // The macro names, UTF-8, in order.
    virtual std::vector<std::string> GetMacroNames() const = 0;
    // The current macro (1-based; 0 when none).
    virtual int GetCurrentIndex() const = 0;
    virtual void SetCurrentIndex(int index) = 0;
    // Runs the macro with the global callback's object (may be null).
    virtual bool RunMacro(const std::string& name, void* global) = 0;
    // Opens the macro editor on the macro (an empty name: on none).
    virtual bool OpenEditor(const std::string& name) = 0;
    virtual bool DeleteMacro(const std::string& name) = 0;
};

// A host that keeps its macros in memory and remembers what it was asked.
class CKrMemoryVSTAHost : public CKrVSTAHost
{
public:
    std::vector<std::string> GetMacroNames() const override { return names; }
    int GetCurrentIndex() const override { return current; }
    void SetCurrentIndex(int index) override { current = index; }
    bool RunMacro(const std::string& name, void* global) override;
    bool OpenEditor(const std::string& name) override;
    // Removes the macro of that name; false when there is none.
    bool DeleteMacro(const std::string& name) override;

    std::vector<std::string> names;
    int current = 0;
    std::vector<std::string> ran;
    std::vector<void*> ranWith;
    std::vector<std::string> edited;
};

// The installed host (not owned), or null; services that host macros
// answer it from their host callback.
CKrVSTAHost* KrGetVSTAHost();
void KrSetVSTAHost(CKrVSTAHost* host);

// The global callback handed to a macro that runs: the installed one's
// answer, null without one.
using KrGlobalCallback = void* (*)();
void KrSetGlobalCallback(KrGlobalCallback callback);
void* InvokeGlobalCallback();

// The macro host's command side.
class CKrCommandVSTAAbstract
{
public:
    // Starts the macro host: true while one is installed.
    static bool StartVSTA();
};
