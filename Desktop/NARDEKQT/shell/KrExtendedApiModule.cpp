#include "KrExtendedApiModule.h"
#include "KrWinLibrary.h"

CKrExtendedApiModule::~CKrExtendedApiModule()
{
    Unload();
}

void CKrExtendedApiModule::Uninitialize()
{
    if (!m_module)
        return;
    if (auto uninit = reinterpret_cast<void (*)()>(KrWin::GetProcAddress(m_module, "UninitializeExtendedApi")))
        uninit();
}

void CKrExtendedApiModule::Unload()
{
    if (!m_module)
        return;
    KrWin::FreeLibrary(m_module);
    m_module = nullptr;
}
