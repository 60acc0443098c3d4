#pragma once
// The allocator handed to the kernel: memory from the C run-time heap.
#include <cstddef>

class CKrAllocImpl
{
public:
    virtual ~CKrAllocImpl() = default;
    // Always true.
    virtual bool IsAvailable() const { return true; }
    // No effect.
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void* Allocate(std::size_t size);
    virtual void Free(void* pointer);

    // The one instance of the process.
    static CKrAllocImpl& Instance();
};
