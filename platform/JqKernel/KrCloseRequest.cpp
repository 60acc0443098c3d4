/*
 * Keeps the last noted signal in one atomic, where 0 means no request.
 */
#include "KrCloseRequest.h"
#include <atomic>

namespace {
std::atomic<int> g_closeSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes it");
} // namespace

void KrNoteCloseRequest(int signal) noexcept
{
    // Signal 0 becomes -1, or it would read as no request.
    g_closeSignal.store(signal != 0 ? signal : -1);
}

int KrCloseRequestSignal() noexcept
{
    return g_closeSignal.load();
}

void KrClearCloseRequest() noexcept
{
    g_closeSignal.store(0);
}
