#pragma once
// What an add-in module of the program is built with: an ELF shared object
// (built with -fvisibility=hidden) whose only exported symbols are its
// entries, marked KR_ADDIN_EXPORT. The module reaches the program through
// KRAPI() (KrAPI.h), which the program exports; it links nothing of the
// program. No Qt and no drawing-kit headers are needed.
#include "KrAPI.h"

// An entry the program finds by name (dlsym).
#define KR_ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

// The KRX API version a plug-in module is built for, written once in one
// source of the module: KRX_API_VERSION("2025_20"); The text is kept in the
// module's ELF section ".krx_api_version", which the program reads from
// the file without loading it; a module without one counts as "2025_20".
#define KRX_API_VERSION(text)                                                                                  \
    __attribute__((section(".krx_api_version"), used)) static const char kr_krx_api_version[] = text

// --- a C-interface add-in (loaded into a document's LISP engine) ---------------
// int KrAddinEntry(int message, void* data): the program calls it with
enum KrAddinMessage
{
    // the module was loaded into the document's engine (data null): 5100
    // keeps it, anything else unloads it again;
    kKrAddinLoad = 1,
    // one of its functions is called (data points to the function's int
    // code): the function's result code;
    kKrAddinInvoke = 2,
    // the module is about to be unloaded (data null).
    kKrAddinUnload = 3,
};
typedef int (*KrAddinEntryFunction)(int message, void* data);
#define KR_ADDIN_ENTRY_NAME "KrAddinEntry"

// --- a KRX plug-in module (loaded by the plug-in host) ----------------------------
// int KrxEntryPoint(int message, void* host): the program calls it with
enum KrxMessage
{
    // the module was loaded: 5100 keeps it;
    kKrxInitialize = 1,
    // the module will be unloaded soon;
    kKrxUnloadNotify = 2,
    // the module is unloaded now.
    kKrxUnload = 3,
};
typedef int (*KrxEntryFunction)(int message, void* host);
#define KRX_ENTRY_NAME "KrxEntryPoint"

// The host a KRX module's entry is handed (its second argument, a CKrxHost*):
// the module registers its commands with it. Whatever the module leaves
// registered, the host takes away before the module is unloaded.
// A command's function answers a result code (5100 done, -5001 error).
typedef int (*KrxCommandFunction)();
class CKrxHost
{
public:
    // The command NAME in the group GROUP (both ASCII or UTF-8; letter case
    // ignored): 5100; -5001 for an empty name, a name the group holds, or a
    // host that registers nothing.
    virtual int AddCommand(const char* group, const char* name, KrxCommandFunction function) = 0;
    // 5100 when the module's command was there and is gone now; -5001
    // otherwise.
    virtual int RemoveCommand(const char* group, const char* name) = 0;

protected:
    ~CKrxHost() = default;
};
