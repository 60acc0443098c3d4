#include "KrIOImpl.h"
#include "KrApplication.h"
#include "KrWinLibrary.h"

CKrIOImpl::~CKrIOImpl()
{
    FreeLibraries();
}

bool CKrIOImpl::LoadFormatLibrary(int slot, const QString& path)
{
    if (slot < 0 || slot >= kSlots)
        return false;
    if (m_libraries[slot])
        KrWin::FreeLibrary(m_libraries[slot]);
    m_libraries[slot] = KrLoadLibrary(path);
    return m_libraries[slot] != nullptr;
}

void* CKrIOImpl::GetFormatLibrary(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_libraries[slot] : nullptr;
}

void CKrIOImpl::FreeLibraries()
{
    for (void*& library : m_libraries) {
        if (library)
            KrWin::FreeLibrary(library);
        library = nullptr;
    }
}
