#pragma once
// Loader of the optional compatibility UI module "KRMFCUI". Every operation
// does nothing while the module is not loaded.
#include "KrInterfaces.h"

class CKrMFCUIImpl : public CKrMFCUI
{
public:
    CKrMFCUIImpl() = default;
    ~CKrMFCUIImpl() override;
    bool Load() override;
    void Initialize() override;
    void Uninitialize() override;
    void Unload() override;
    bool IsLoaded() const override { return m_module != nullptr; }

private:
    void* m_module = nullptr;
    void* m_ui = nullptr;
};
