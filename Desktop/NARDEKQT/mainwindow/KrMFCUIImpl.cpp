/*
 * Forwards the compatibility UI calls to the module's application object; before a successful Load
 * and after Unload they do nothing and return null.
 */
#include "KrMFCUIImpl.h"
#include "KrMainWindowModule.h"
#include "KrModuleLibrary.h"
#include "KrWinLibrary.h"

namespace {
using GetMFCUIAppFn = CKrMFCUIApp* (*)();
} // namespace

bool CKrMFCUIImpl::Load()
{
    // A module already held is kept; after a failed load the pointer is still null, so the next
    // call tries again.
    if (!m_module)
        m_module = KrLoadModuleLibrary(CKrString(QStringLiteral("KRMFCUI.DLL")));
    return m_module != nullptr;
}

void CKrMFCUIImpl::Unload()
{
    if (!m_module)
        return;
    KrWin::FreeLibrary(m_module);
    // Cleared so that a second Unload frees nothing and GetApp stops looking in the freed module.
    m_module = nullptr;
}

CKrMFCUIApp* CKrMFCUIImpl::GetApp() const
{
    if (!m_module)
        return nullptr;
    auto entry = reinterpret_cast<GetMFCUIAppFn>(KrWin::GetProcAddress(m_module, "GetKrMFCUI"));
    // A module lacking the entry gives null, just as an unloaded one does.
    return entry ? entry() : nullptr;
}

void* CKrMFCUIImpl::Initialize()
{
    CKrMFCUIApp* app = GetApp();
    return app ? app->Initialize() : nullptr;
}

void* CKrMFCUIImpl::Uninitialize()
{
    CKrMFCUIApp* app = GetApp();
    return app ? app->Uninitialize() : nullptr;
}

void* CKrMFCUIImpl::SetResourceModule(void* module)
{
    CKrMFCUIApp* app = GetApp();
    return app ? app->SetResourceModule(module) : nullptr;
}

std::unique_ptr<CKrMFCUI> CreateKrMFCUI()
{
    return std::make_unique<CKrMFCUIImpl>();
}
