#pragma once
// Memory for drawing objects and their id records: drawings hold hundreds
// of thousands of small objects, taken here from chunks of 2 MiB (which the
// system may back with huge pages) instead of one allocation each. Blocks
// that are given back are kept for objects of the same size; the chunks stay
// for the life of the process. Sizes above 512 bytes, and builds with
// KR_ODA_NO_POOL (the sanitizer builds), go to the global allocator.
#include <cstddef>

void* odDbPoolAllocate(std::size_t size);
void odDbPoolFree(void* block, std::size_t size);
