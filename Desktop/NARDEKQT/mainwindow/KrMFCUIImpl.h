#pragma once
// Loader of the optional compatibility UI module "KRMFCUI.DLL" (on Linux
// the shared object of that base name in the program folder, never one
// found along the loader's search path). Its application object comes from
// the module's C entry "GetKrMFCUI", asked anew at every call.
#include "KrInterfaces.h"

class CKrMFCUIImpl : public CKrMFCUI
{
public:
    CKrMFCUIImpl() = default;
    // The module stays loaded: its objects may outlive the loader.
    ~CKrMFCUIImpl() override = default;
    bool Load() override;
    void Unload() override;
    bool IsLoaded() const override { return m_module != nullptr; }
    CKrMFCUIApp* GetApp() const override;
    void* Initialize() override;
    void* Uninitialize() override;
    void* SetResourceModule(void* module) override;

private:
    void* m_module = nullptr;
};
