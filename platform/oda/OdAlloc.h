#pragma once
// The kit's allocator: memory of the objects that the kit and its hosts
// make and free with it.
#include <cstddef>

// At least `size` bytes (one for 0). When the memory runs out the installed
// new-handler is called until it frees some; without a handler the call
// throws std::bad_alloc. Never null.
void* odrxAlloc(std::size_t size);
// Frees memory of odrxAlloc; null is ignored.
void odrxFree(void* memory);
