#include "KrCommandExpression.h"
#include <atomic>

namespace {
std::atomic<void*> g_arenaBuffer{nullptr};
std::atomic<std::size_t> g_arenaSize{0};
} // namespace

void CKrExecutionContext::CreateAllocator(void* buffer, std::size_t size)
{
    // An arena without memory has no size.
    g_arenaBuffer = buffer;
    g_arenaSize = buffer ? size : 0;
}

void* CKrExecutionContext::ArenaBuffer() { return g_arenaBuffer.load(); }
std::size_t CKrExecutionContext::ArenaSize() { return g_arenaSize.load(); }
