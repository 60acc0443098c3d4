/*
 * Serves allocations from one heap per resource, made in the constructor and destroyed with it.
 * The heap maker is a process-wide atomic pointer read once per construction, so exchanging it
 * leaves existing heaps as they are.
 */
#include "KrPrivateHeap.h"
#include <atomic>
#include <new>

namespace {
std::atomic<CKrPrivateHeapResource::HeapMaker> g_heapMaker{&KrWin::HeapCreate};
}

CKrPrivateHeapResource::HeapMaker CKrPrivateHeapResource::SetHeapMaker(HeapMaker maker)
{
    // A null maker restores KrWin::HeapCreate, so the stored pointer is never null.
    return g_heapMaker.exchange(maker ? maker : &KrWin::HeapCreate);
}

CKrPrivateHeapResource::CKrPrivateHeapResource() : m_heap(g_heapMaker.load()(0, kInitialSize, 0))
{
    // Throwing here means the destructor does not run, so HeapDestroy is not given a null handle.
    if (!m_heap)
        throw std::bad_alloc();
}

CKrPrivateHeapResource::~CKrPrivateHeapResource()
{
    KrWin::HeapDestroy(m_heap);
}

void* CKrPrivateHeapResource::do_allocate(std::size_t bytes, std::size_t alignment)
{
    void* p = KrWin::HeapAlloc(m_heap, 0, bytes, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void CKrPrivateHeapResource::do_deallocate(void* p, std::size_t, std::size_t)
{
    KrWin::HeapFree(m_heap, 0, p);
}

bool CKrPrivateHeapResource::do_is_equal(const boost::container::pmr::memory_resource&) const noexcept
{
    return false;
}
