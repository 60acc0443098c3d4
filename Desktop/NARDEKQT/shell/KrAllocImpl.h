#pragma once
// The allocator handed to the kernel: memory from the C run-time heap.
#include "KrInterfaces.h"
#include <cstddef>

class CKrAllocImpl : public CKrAlloc
{
public:
    // Always true.
    bool IsAvailable() const override { return true; }
    // No effect.
    void Reserved1() override {}
    void Reserved2() override {}
    void* Allocate(std::size_t size) override;
    void Free(void* pointer) override;

    // The one instance of the process.
    static CKrAllocImpl& Instance();
};
