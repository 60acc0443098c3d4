/*
 * Serves blocks of up to 512 bytes from a free list per rounded size and, when that list is empty,
 * from the unused end of the current chunk. Allocating and freeing round the size the same way, so
 * a block must be given back with the size it was asked for, or it lands in the wrong list. One
 * mutex guards the lists and the chunk cursor.
 */
#include "OdDbObjectPool.h"
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kPoolChunk = std::size_t(2) << 20;
constexpr std::size_t kPoolGrain = 16;
constexpr std::size_t kPoolLargest = 512;

struct PoolFreeBlock
{
    PoolFreeBlock* next;
};

struct ObjectPool
{
    std::mutex mutex;
    PoolFreeBlock* freeLists[kPoolLargest / kPoolGrain + 1] = {};
    char* cursor = nullptr;
    char* end = nullptr;
    std::vector<void*> chunks; // kept for the life of the process

    void* take(std::size_t size)
    {
        const std::size_t slot = size / kPoolGrain;
        std::lock_guard<std::mutex> lock(mutex);
        if (PoolFreeBlock* block = freeLists[slot]) {
            freeLists[slot] = block->next;
            return block;
        }
        // Both pointers start null, so the first request also gets its chunk here. A block never
        // spans two chunks.
        if (std::size_t(end - cursor) < size) {
            void* chunk = std::aligned_alloc(kPoolChunk, kPoolChunk);
            if (!chunk)
                throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            madvise(chunk, kPoolChunk, MADV_HUGEPAGE);
#endif
            chunks.push_back(chunk);
            cursor = static_cast<char*>(chunk);
            end = cursor + kPoolChunk;
        }
        void* block = cursor;
        cursor += size;
        return block;
    }

    void give(void* block, std::size_t size)
    {
        const std::size_t slot = size / kPoolGrain;
        std::lock_guard<std::mutex> lock(mutex);
        // The link overwrites the first bytes of the block, so its object must already be
        // destroyed.
        auto* free = static_cast<PoolFreeBlock*>(block);
        free->next = freeLists[slot];
        freeLists[slot] = free;
    }
};

ObjectPool& objectPool()
{
    // Made once, never destroyed: objects may go after static destruction.
    static ObjectPool* pool = new ObjectPool;
    return *pool;
}

std::size_t poolRounded(std::size_t size)
{
    // At least room for the link, then up to a multiple of 16: 0 gives 16, 40 gives 48, and 512
    // stays 512, which uses slot 32, the last list.
    return (std::max<std::size_t>(size, sizeof(PoolFreeBlock)) + kPoolGrain - 1) / kPoolGrain * kPoolGrain;
}
} // namespace

void* odDbPoolAllocate(std::size_t size)
{
#ifndef KR_ODA_NO_POOL
    if (size <= kPoolLargest)
        return objectPool().take(poolRounded(size));
#endif
    return ::operator new(size);
}

void odDbPoolFree(void* block, std::size_t size)
{
    if (!block)
        return;
#ifndef KR_ODA_NO_POOL
    if (size <= kPoolLargest) {
        objectPool().give(block, poolRounded(size));
        return;
    }
#endif
    ::operator delete(block);
}
