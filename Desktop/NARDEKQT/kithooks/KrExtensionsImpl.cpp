#include "KrExtensionsImpl.h"
#include "KrKitHooksModule.h"
#include "KrThreadUtils.h"
#include <memory>

namespace {
std::unique_ptr<CKrRootExtensionImpl> g_root;
std::unique_ptr<CKrDbRootExtensionImpl> g_dbRoot;
std::unique_ptr<CKrDbCoreExtensionImpl> g_dbCore;
std::unique_ptr<CKrDbExtensionImpl> g_db;
std::unique_ptr<CKrGeExtensionImpl> g_ge;

// Registers the new hook before the old one is deleted.
template <class Impl, class Base>
void install(std::unique_ptr<Impl>& slot, void (*setter)(Base*))
{
    auto hook = std::make_unique<Impl>();
    setter(hook.get());
    slot = std::move(hook);
}

template <class Impl, class Base>
void remove(std::unique_ptr<Impl>& slot, void (*setter)(Base*))
{
    setter(nullptr);
    slot.reset();
}
} // namespace

void CKrDbCoreExtensionImpl::ExecuteInMainThread(const std::function<void()>& f)
{
    KrThreadUtils::Task::StaticExecuteInMainThread(f);
}

void InstallKrExtensions()
{
    install(g_db, &SetKrDbExtension);
    install(g_ge, &SetKrGeExtension);
    install(g_dbRoot, &SetKrDbRootExtension);
    install(g_root, &SetKrRootExtension);
    install(g_dbCore, &SetKrDbCoreExtension);
}

void RemoveKrExtensions()
{
    remove(g_db, &SetKrDbExtension);
    remove(g_ge, &SetKrGeExtension);
    remove(g_dbRoot, &SetKrDbRootExtension);
    remove(g_dbCore, &SetKrDbCoreExtension);
}
