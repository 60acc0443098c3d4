#pragma once
// The private heap of a drawing database as a polymorphic memory resource:
// a growable, serialised heap with an initial 1 MiB from which the
// database's graphics model allocates. Destroying the resource frees every
// block still allocated at once. Two resources never compare equal, so no
// container hands its blocks from one database to another.
#include "KrWinHeap.h"
#include <boost/container/pmr/memory_resource.hpp>

class CKrPrivateHeapResource : public boost::container::pmr::memory_resource
{
public:
    static constexpr std::size_t kInitialSize = 0x100000;

    // Makes the heap; throws std::bad_alloc when it cannot be made.
    CKrPrivateHeapResource();
    ~CKrPrivateHeapResource() override;
    CKrPrivateHeapResource(const CKrPrivateHeapResource&) = delete;
    CKrPrivateHeapResource& operator=(const CKrPrivateHeapResource&) = delete;

    // Blocks allocated and not yet freed.
    std::size_t BlockCount() const { return KrWin::HeapBlockCount(m_heap); }

    // What makes the heap (KrWin::HeapCreate); a test puts one that fails
    // in its place and the previous one back. Answers the previous one.
    using HeapMaker = KrWin::HANDLE (*)(unsigned options, std::size_t initialSize, std::size_t maximumSize);
    static HeapMaker SetHeapMaker(HeapMaker maker);

protected:
    // Throws std::bad_alloc when the heap is exhausted; the block has the
    // asked alignment.
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const boost::container::pmr::memory_resource& other) const noexcept override;

private:
    KrWin::HANDLE m_heap;
};
