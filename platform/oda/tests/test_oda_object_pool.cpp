// The memory that drawing objects and their id records come from.
#include "OdDbObjectPool.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <doctest/doctest.h>
#include <vector>

namespace {
struct PoolBlock
{
    unsigned char* at;
    std::size_t size;
    unsigned char mark;
};

bool poolBlockIntact(const PoolBlock& b)
{
    for (std::size_t i = 0; i < b.size; ++i)
        if (b.at[i] != b.mark)
            return false;
    return true;
}
} // namespace

TEST_CASE("the object pool gives aligned blocks that never overlap, across chunks and size classes")
{
    // Small, odd, largest pooled and larger-than-pooled sizes; 6000 blocks of
    // 512 bytes span more than one chunk.
    const std::size_t sizes[] = {1, 8, 17, 24, 100, 511, 512, 513, 4096};
    std::vector<PoolBlock> blocks;
    unsigned mark = 0;
    std::size_t misaligned = 0;
    for (const std::size_t size : sizes)
        for (int i = 0; i < (size == 512 ? 6000 : 500); ++i) {
            auto* at = static_cast<unsigned char*>(odDbPoolAllocate(size));
            REQUIRE(at != nullptr);
            misaligned += reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t) == 0 ? 0 : 1;
            const auto m = static_cast<unsigned char>(++mark % 251 + 1);
            std::memset(at, m, size);
            blocks.push_back({at, size, m});
        }
    CHECK(misaligned == 0);
    std::size_t damaged = 0;
    for (const PoolBlock& b : blocks)
        damaged += poolBlockIntact(b) ? 0 : 1;
    CHECK(damaged == 0);

    // Every other block goes back and is taken again: the blocks still held
    // keep their contents.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        odDbPoolFree(blocks[i].at, blocks[i].size);
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i].at = static_cast<unsigned char*>(odDbPoolAllocate(blocks[i].size));
        std::memset(blocks[i].at, blocks[i].mark, blocks[i].size);
    }
    damaged = 0;
    for (const PoolBlock& b : blocks)
        damaged += poolBlockIntact(b) ? 0 : 1;
    CHECK(damaged == 0);
    for (const PoolBlock& b : blocks)
        odDbPoolFree(b.at, b.size);
    odDbPoolFree(nullptr, 64);
}

#ifdef KR_ODA_NO_POOL
constexpr bool kPoolGlobalOnly = true; // objects take the global allocator's memory
#else
constexpr bool kPoolGlobalOnly = false;
#endif

TEST_CASE("a block given back to the object pool is taken again for an object of its size" *
          doctest::skip(kPoolGlobalOnly) *
          doctest::description("objects take the global allocator's memory in this build"))
{
    void* first = odDbPoolAllocate(40);
    odDbPoolFree(first, 40);
    void* again = odDbPoolAllocate(40);
    CHECK(again == first);
    odDbPoolFree(again, 40);
}
