/*
 * Turns an object snap number into its bit, and keeps a process-wide dynamic UCS flag, off at
 * first.
 */
#include "KrUtils.h"
#include <atomic>

int CKrUtils::ConvertToOSMODE(int osnapMode)
{
    // 1 gives 1, 15 gives 16384, others 0.
    return osnapMode >= 1 && osnapMode <= 15 ? 1 << (osnapMode - 1) : 0;
}

namespace {
std::atomic<bool>& dynamicUcsEnabled()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}
} // namespace

bool CKrUtils::isDynamicUcsEnabled() { return dynamicUcsEnabled().load(); }

void CKrUtils::SetDynamicUcsEnabled(bool enabled) { dynamicUcsEnabled().store(enabled); }
