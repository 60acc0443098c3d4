#include "KrMFCUIImpl.h"
#include "KrMainWindowModule.h"
#include "KrApplication.h"
#include "KrWinLibrary.h"

namespace {
// Entry points of the module.
using GetUiFn = void* (*)();
using UiFn = void (*)(void*);
} // namespace

CKrMFCUIImpl::~CKrMFCUIImpl()
{
    Unload();
}

bool CKrMFCUIImpl::Load()
{
    if (m_module)
        return true;
    m_module = KrLoadLibrary(QStringLiteral("KRMFCUI.DLL"));
    if (!m_module)
        return false;
    auto getUi = reinterpret_cast<GetUiFn>(KrWin::GetProcAddress(m_module, "GetKrMFCUI"));
    m_ui = getUi ? getUi() : nullptr;
    return true;
}

void CKrMFCUIImpl::Initialize()
{
    if (!m_module || !m_ui)
        return;
    if (auto init = reinterpret_cast<UiFn>(KrWin::GetProcAddress(m_module, "KrMFCUIInitialize")))
        init(m_ui);
}

void CKrMFCUIImpl::Uninitialize()
{
    if (!m_module || !m_ui)
        return;
    if (auto uninit = reinterpret_cast<UiFn>(KrWin::GetProcAddress(m_module, "KrMFCUIUninitialize")))
        uninit(m_ui);
}

void CKrMFCUIImpl::Unload()
{
    if (!m_module)
        return;
    KrWin::FreeLibrary(m_module);
    m_module = nullptr;
    m_ui = nullptr;
}

std::unique_ptr<CKrMFCUI> CreateKrMFCUI()
{
    return std::make_unique<CKrMFCUIImpl>();
}
