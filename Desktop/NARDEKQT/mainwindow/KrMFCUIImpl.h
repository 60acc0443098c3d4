#pragma once
// Loader of the optional compatibility UI module "KRMFCUI". Every operation
// does nothing while the module is not loaded.
#include <QString>

class CKrMFCUIImpl
{
public:
    CKrMFCUIImpl() = default;
    ~CKrMFCUIImpl();
    bool Load();
    void Initialize();
    void Uninitialize();
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

private:
    void* m_module = nullptr;
    void* m_ui = nullptr;
};
