/*
 * Each allocation is its own malloc, with a bookkeeping header right below the address handed out,
 * so a block leads back to its heap without a lookup. The headers form one doubly linked list per
 * heap: HeapAlloc pushes at the front, HeapFree takes one out and HeapDestroy empties it. A heap's
 * mutex guards its list and counters unless serialization is off; the process-wide count is atomic
 * because heaps share no lock.
 */
#include "KrWinHeap.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace KrWin {
namespace {
constexpr std::uint64_t kBlockMagic = 0x4b7248656170ULL; // marks the blocks of a heap

struct Block
{
    Block* prev;
    Block* next;
    void* raw;
    std::size_t bytes;
    struct Heap* heap;
    std::uint64_t magic;
};

struct Heap
{
    std::mutex mutex;
    bool serialize = true;
    std::size_t maximum = 0;
    std::size_t used = 0;
    std::size_t count = 0;
    Block* first = nullptr;
};

std::atomic<std::size_t> g_liveBlocks{0};

Block* blockOf(void* p)
{
    return reinterpret_cast<Block*>(static_cast<char*>(p) - sizeof(Block));
}

// The caller holds the lock where one is used. The block's bytes must be as recorded at
// allocation, since that amount is taken back from used.
void unlink(Heap* h, Block* b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        h->first = b->next;
    if (b->next)
        b->next->prev = b->prev;
    h->used -= b->bytes;
    --h->count;
    --g_liveBlocks;
}

// The flag on the heap or on this one call is enough to skip the mutex; the caller must then keep
// other threads out.
template <class F>
auto locked(Heap* h, unsigned flags, F f)
{
    if (h->serialize && !(flags & kHeapNoSerialize)) {
        std::lock_guard<std::mutex> lock(h->mutex);
        return f();
    }
    return f();
}
} // namespace

HANDLE HeapCreate(unsigned options, std::size_t /*initialSize*/, std::size_t maximumSize)
{
    auto* h = new (std::nothrow) Heap;
    if (!h)
        return nullptr;
    h->serialize = !(options & kHeapNoSerialize);
    h->maximum = maximumSize;
    return h;
}

void* HeapAlloc(HANDLE heap, unsigned flags, std::size_t bytes, std::size_t alignment)
{
    if (!heap)
        return nullptr;
    if (alignment < alignof(std::max_align_t))
        alignment = alignof(std::max_align_t);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;
    auto* h = static_cast<Heap*>(heap);
    const std::size_t extra = sizeof(Block) + alignment;
    if (bytes > SIZE_MAX - extra)
        return nullptr;
    return locked(h, flags, [&]() -> void* {
        // Subtracting keeps the sum from wrapping: with maximum 100 and used 60, 50 bytes fail
        // because 60 > 50. Header and padding are not counted.
        if (h->maximum && (bytes > h->maximum || h->used > h->maximum - bytes))
            return nullptr;
        void* raw = std::malloc(bytes + extra);
        if (!raw)
            return nullptr;
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Block);
        // Rounds up past the header. With a 48-byte header, raw 0x1000 and alignment 64, start is
        // 0x1030, the block 0x1040 and its header 0x1010; extra covers the shift.
        const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
        void* user = reinterpret_cast<void*>(aligned);
        Block* b = blockOf(user);
        b->prev = nullptr;
        b->next = h->first;
        if (h->first)
            h->first->prev = b;
        h->first = b;
        b->raw = raw;
        b->bytes = bytes;
        b->heap = h;
        b->magic = kBlockMagic;
        h->used += bytes;
        ++h->count;
        ++g_liveBlocks;
        return user;
    });
}

bool HeapFree(HANDLE heap, unsigned flags, void* block)
{
    if (!heap || !block)
        return false;
    auto* h = static_cast<Heap*>(heap);
    return locked(h, flags, [&] {
        Block* b = blockOf(block);
        if (b->magic != kBlockMagic || b->heap != h)
            return false;
        unlink(h, b);
        b->magic = 0;
        std::free(b->raw);
        return true;
    });
}

bool HeapDestroy(HANDLE heap)
{
    if (!heap)
        return false;
    auto* h = static_cast<Heap*>(heap);
    {
        // The inner scope releases the mutex before the heap that contains it is deleted.
        std::lock_guard<std::mutex> lock(h->mutex);
        while (Block* b = h->first) {
            unlink(h, b);
            b->magic = 0;
            std::free(b->raw);
        }
    }
    delete h;
    return true;
}

std::size_t HeapBlockCount(HANDLE heap)
{
    if (!heap)
        return 0;
    auto* h = static_cast<Heap*>(heap);
    return locked(h, 0, [&] { return h->count; });
}

std::size_t HeapLiveBlocks()
{
    return g_liveBlocks.load();
}

} // namespace KrWin
