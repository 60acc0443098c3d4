/*
 * Forwards the kernel's memory requests to malloc and free through one shared instance.
 */
#include "KrAllocImpl.h"
#include <cstdlib>

void* CKrAllocImpl::Allocate(std::size_t size) { return std::malloc(size); }

void CKrAllocImpl::Free(void* pointer) { std::free(pointer); }

CKrAllocImpl& CKrAllocImpl::Instance()
{
    static CKrAllocImpl instance;
    return instance;
}
