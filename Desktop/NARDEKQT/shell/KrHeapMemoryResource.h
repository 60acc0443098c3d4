#pragma once
// The drawing database's private heap as a polymorphic memory resource:
// every block comes from one heap, and destroying the resource frees all of
// them at once.
#include "KrWinHeap.h"
#include <boost/container/pmr/memory_resource.hpp>

class HeapMemoryResource : public boost::container::pmr::memory_resource
{
public:
    HeapMemoryResource() = default;
    // Destroys the heap with every block still allocated from it.
    ~HeapMemoryResource() override;
    HeapMemoryResource(const HeapMemoryResource&) = delete;
    HeapMemoryResource& operator=(const HeapMemoryResource&) = delete;

    // The heap handle (null until CreateDatabaseHeap).
    KrWin::HANDLE& Heap() { return m_heap; }

protected:
    // Throws std::bad_alloc when there is no heap or it is exhausted; the
    // block has the asked alignment.
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    // Never: two resources are equal only when they are the same object.
    bool do_is_equal(const boost::container::pmr::memory_resource& other) const noexcept override;

private:
    KrWin::HANDLE m_heap = nullptr;
};

// A growable, serialised heap with an initial 1 MiB (null when it cannot be
// made).
void CreateDatabaseHeap(KrWin::HANDLE& heap);
// Destroys the heap and every block in it; the slot becomes null.
void DestroyDatabaseHeap(KrWin::HANDLE& heap);
