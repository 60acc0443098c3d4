/*
 * Checks a memory resource that takes its blocks from a private heap, and the heap functions
 * beneath it. A resource starts without a heap; CreateDatabaseHeap() fills the handle that Heap()
 * gives out, and until then an allocation throws. Block counts, of one heap or overall, show
 * whether blocks went back to where they came from.
 */
#include "KrHeapMemoryResource.h"
#include <boost/container/pmr/polymorphic_allocator.hpp>
#include <boost/container/pmr/vector.hpp>
#include <cstdint>
#include <doctest/doctest.h>

namespace {
bool alignedTo(const void* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}
} // namespace

TEST_CASE("private heap: blocks, alignment and exhaustion")
{
    const std::size_t before = KrWin::HeapLiveBlocks();
    {
        HeapMemoryResource resource;
        CreateDatabaseHeap(resource.Heap());
        REQUIRE(resource.Heap() != nullptr);

        boost::container::pmr::vector<int> numbers(&resource);
        for (int i = 0; i < 1000; ++i)
            numbers.push_back(i);
        CHECK(numbers[999] == 999);
        // Growing to 1000 elements reallocates several times; a count of 1 shows that each
        // outgrown buffer was given back.
        CHECK(KrWin::HeapBlockCount(resource.Heap()) == 1);

        for (std::size_t alignment : {std::size_t(1), std::size_t(16), std::size_t(64), std::size_t(4096)}) {
            CAPTURE(alignment);
            void* p = resource.allocate(100, alignment);
            CHECK(alignedTo(p, alignment));
            resource.deallocate(p, 100, alignment);
        }
        CHECK(KrWin::HeapBlockCount(resource.Heap()) == 1);
        CHECK_THROWS_AS(resource.allocate(SIZE_MAX / 2, 16), std::bad_alloc);

        // Blocks left allocated go with the resource.
        for (int i = 0; i < 10; ++i)
            resource.allocate(32, 8);
        // The vector's buffer and the ten blocks of 32 bytes make 11.
        CHECK(KrWin::HeapLiveBlocks() == before + 11);
        numbers.clear();
        numbers.shrink_to_fit();
    }
    CHECK(KrWin::HeapLiveBlocks() == before);

    HeapMemoryResource noHeap;
    CHECK_THROWS_AS(noHeap.allocate(8, 8), std::bad_alloc);
}

TEST_CASE("private heap: two resources never compare equal")
{
    HeapMemoryResource a, b;
    CreateDatabaseHeap(a.Heap());
    CreateDatabaseHeap(b.Heap());
    CHECK(a == a);
    CHECK_FALSE(a == b);
    // operator== compares addresses before it asks is_equal(), so a == a holds although is_equal()
    // answers false even for itself.
    CHECK_FALSE(a.is_equal(a));
    // A container of one database does not take over the other's blocks.
    boost::container::pmr::polymorphic_allocator<int> first(&a), second(&b);
    CHECK(first != second);
    void* block = a.allocate(16, 8);
    // Freeing through the wrong heap is refused and leaves the block with its owner, whose count
    // stays 1.
    CHECK_FALSE(KrWin::HeapFree(b.Heap(), 0, block));
    CHECK(KrWin::HeapBlockCount(a.Heap()) == 1);
    a.deallocate(block, 16, 8);
    CHECK(KrWin::HeapBlockCount(a.Heap()) == 0);
    DestroyDatabaseHeap(b.Heap());
    CHECK(b.Heap() == nullptr);
}

TEST_CASE("private heap: a bounded heap and bad requests")
{
    KrWin::HANDLE heap = KrWin::HeapCreate(KrWin::kHeapNoSerialize, 0, 1000);
    REQUIRE(heap);
    void* p = KrWin::HeapAlloc(heap, 0, 600);
    CHECK(p);
    // 600 + 600 exceeds the maximum of 1000; once the first block is freed, the same request
    // succeeds.
    CHECK(KrWin::HeapAlloc(heap, 0, 600) == nullptr);
    CHECK(KrWin::HeapAlloc(heap, 0, 16, 48) == nullptr); // not a power of two
    CHECK_FALSE(KrWin::HeapFree(heap, 0, nullptr));
    CHECK(KrWin::HeapFree(heap, 0, p));
    CHECK(KrWin::HeapAlloc(heap, 0, 600) != nullptr);
    CHECK(KrWin::HeapDestroy(heap));
    CHECK_FALSE(KrWin::HeapDestroy(nullptr));
    CHECK(KrWin::HeapAlloc(nullptr, 0, 8) == nullptr);
}
