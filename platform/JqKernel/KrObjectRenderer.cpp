/*
 * Holds the process-wide flag behind the scene update lock: LockSceneUpdate sets it
 * unconditionally, while a locker takes it only when it was free.
 */
#include "KrObjectRenderer.h"
#include <atomic>

namespace {
std::atomic<bool> g_sceneUpdateLocked{false};
}

bool CKrObjectRendererImpl::IsSceneUpdatingLocked() { return g_sceneUpdateLocked.load(); }

void CKrObjectRendererImpl::LockSceneUpdate(bool lock) { g_sceneUpdateLocked = lock; }

CKrSceneUpdateLocker::CKrSceneUpdateLocker()
{
    bool expected = false;
    // Test and set are one atomic step, so of two racing lockers only one becomes the owner.
    m_owns = g_sceneUpdateLocked.compare_exchange_strong(expected, true);
}

CKrSceneUpdateLocker::~CKrSceneUpdateLocker()
{
    if (m_owns)
        g_sceneUpdateLocked = false;
}
