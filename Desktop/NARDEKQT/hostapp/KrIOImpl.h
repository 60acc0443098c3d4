#pragma once
// Holder of the optional import and export format libraries (up to three).
#include "KrInterfaces.h"

class CKrIOImpl : public CKrIO
{
public:
    static constexpr int kSlots = 3;

    CKrIOImpl() = default;
    ~CKrIOImpl() override;
    CKrIOImpl(const CKrIOImpl&) = delete;
    CKrIOImpl& operator=(const CKrIOImpl&) = delete;

    bool LoadFormatLibrary(int slot, const QString& path) override;
    void* GetFormatLibrary(int slot) const override;
    void FreeLibraries() override;

private:
    void* m_libraries[kSlots] = {nullptr, nullptr, nullptr};
};
