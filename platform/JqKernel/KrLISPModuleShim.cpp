#include "KrLISPModuleShim.h"
#include "KrModuleLibrary.h"
#include "KrWinLibrary.h"

namespace krlispshim_detail {
void*& handle()
{
    static void* module = nullptr;
    return module;
}
bool& tried()
{
    static bool done = false;
    return done;
}
} // namespace krlispshim_detail

void* KrLISPModuleHandle()
{
    // One try per load: a missing file is not looked for on every call.
    if (!krlispshim_detail::tried()) {
        krlispshim_detail::tried() = true;
        krlispshim_detail::handle() = KrLoadModuleLibrary(CKrString(QStringLiteral("KRLISP.DLL")));
    }
    return krlispshim_detail::handle();
}

void* KrLISPModuleEntry(const char* name)
{
    void* module = KrLISPModuleHandle();
    return module ? KrWin::GetProcAddress(module, name) : nullptr;
}

void KrLISPInitVLR()
{
    if (auto init = reinterpret_cast<void (*)()>(KrLISPModuleEntry("InitVLR")))
        init();
}

void KrLISPUninitVLR()
{
    // Nothing to remove from a module that was never loaded.
    if (!krlispshim_detail::handle())
        return;
    if (auto uninit = reinterpret_cast<void (*)()>(KrLISPModuleEntry("UninitVLR")))
        uninit();
}

void* KrLISPGetUnknownCommandRecorder()
{
    auto get = reinterpret_cast<void* (*)()>(KrLISPModuleEntry("GetUnknownCommandRecorder"));
    return get ? get() : nullptr;
}

void KrLISPModuleRelease()
{
    void* module = krlispshim_detail::handle();
    if (!module)
        return;
    if (auto exitFn = reinterpret_cast<void (*)()>(KrWin::GetProcAddress(module, "ExitKrLISP")))
        exitFn();
    // The module stays mapped until the process ends: an engine that a
    // document still holds must never call into unmapped code.
    krlispshim_detail::handle() = nullptr;
}
