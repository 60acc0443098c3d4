#pragma once
// Linux form of the Win32 private heaps: a heap hands out blocks and frees
// every block still allocated from it when it is destroyed. Heaps lock each
// call unless made with kHeapNoSerialize.
#include <cstddef>

namespace KrWin {

using HANDLE = void*;

constexpr unsigned kHeapNoSerialize = 0x1;

// A growable heap when maximumSize is 0, else one that holds at most that
// many bytes of blocks. The initial size is a hint only (blocks are taken
// from the system as they are asked for). Null when it cannot be made.
HANDLE HeapCreate(unsigned options, std::size_t initialSize, std::size_t maximumSize);
// A block of at least `bytes` aligned to `alignment` (a power of two; 0 or
// less than the fundamental alignment gives the fundamental one). Null
// when the heap is null or exhausted or the alignment is not a power of two.
void* HeapAlloc(HANDLE heap, unsigned flags, std::size_t bytes,
                std::size_t alignment = alignof(std::max_align_t));
// False when the block is null or not of this heap.
bool HeapFree(HANDLE heap, unsigned flags, void* block);
// Frees every block and the heap; false for a null heap.
bool HeapDestroy(HANDLE heap);
// Blocks allocated and not freed: of one heap, of every heap.
std::size_t HeapBlockCount(HANDLE heap);
std::size_t HeapLiveBlocks();

} // namespace KrWin
