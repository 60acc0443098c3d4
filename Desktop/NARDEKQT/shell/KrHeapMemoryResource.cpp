/*
 * Serves blocks from one private heap, which CreateDatabaseHeap must make before the first
 * allocation and the destructor releases.
 */
#include "KrHeapMemoryResource.h"
#include <new>

HeapMemoryResource::~HeapMemoryResource()
{
    DestroyDatabaseHeap(m_heap);
}

void* HeapMemoryResource::do_allocate(std::size_t bytes, std::size_t alignment)
{
    void* p = KrWin::HeapAlloc(m_heap, 0, bytes, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void HeapMemoryResource::do_deallocate(void* p, std::size_t, std::size_t)
{
    KrWin::HeapFree(m_heap, 0, p);
}

bool HeapMemoryResource::do_is_equal(const boost::container::pmr::memory_resource&) const noexcept
{
    return false;
}

void CreateDatabaseHeap(KrWin::HANDLE& heap)
{
    heap = nullptr;
    heap = KrWin::HeapCreate(0, 0x100000, 0);
}

void DestroyDatabaseHeap(KrWin::HANDLE& heap)
{
    if (heap)
        KrWin::HeapDestroy(heap);
    // The null lets the destructor run after an explicit call without destroying the same heap
    // twice.
    heap = nullptr;
}
