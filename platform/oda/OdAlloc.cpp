/*
 * Pairs std::malloc with std::free, so this memory must not be mixed with new and delete.
 */
#include "OdAlloc.h"
#include <cstdlib>
#include <new>

void* odrxAlloc(std::size_t size)
{
    for (;;) {
        // malloc(0) may return null, which would look like exhaustion here.
        if (void* memory = std::malloc(size ? size : 1))
            return memory;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void odrxFree(void* memory)
{
    std::free(memory);
}
