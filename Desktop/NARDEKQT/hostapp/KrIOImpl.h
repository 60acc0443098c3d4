#pragma once
// Holder of the optional import and export format libraries (up to three).
#include <QString>

class CKrIOImpl
{
public:
    static constexpr int kSlots = 3;

    CKrIOImpl() = default;
    ~CKrIOImpl();
    CKrIOImpl(const CKrIOImpl&) = delete;
    CKrIOImpl& operator=(const CKrIOImpl&) = delete;

    // Loads a format library into a slot, freeing the one it held; false
    // for a bad slot or a library that does not load (the slot is then empty).
    bool LoadFormatLibrary(int slot, const QString& path);
    void* GetFormatLibrary(int slot) const;
    // Frees every loaded library and clears the handles.
    void FreeLibraries();

private:
    void* m_libraries[kSlots] = {nullptr, nullptr, nullptr};
};
