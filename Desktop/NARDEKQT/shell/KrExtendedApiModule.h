#pragma once
// Holder of the optional extended-API library. Every operation does nothing
// while no library is loaded.
#include "KrString.h"

class CKrExtendedApiModule
{
public:
    CKrExtendedApiModule() = default;
    ~CKrExtendedApiModule();
    bool IsLoaded() const { return m_module != nullptr; }
    void Uninitialize();
    void Unload();

private:
    void* m_module = nullptr;
};
