#pragma once
// The render base's switch for scene updates: while it is locked, changes to
// drawings do not update the graphics scenes. Process-wide; any thread.
class CKrObjectRendererImpl
{
public:
    static bool IsSceneUpdatingLocked();
    static void LockSceneUpdate(bool lock);
};

// Locks scene updates for its lifetime unless they are locked already; only
// the locker that locked them unlocks them.
class CKrSceneUpdateLocker
{
public:
    CKrSceneUpdateLocker();
    ~CKrSceneUpdateLocker();
    CKrSceneUpdateLocker(const CKrSceneUpdateLocker&) = delete;
    CKrSceneUpdateLocker& operator=(const CKrSceneUpdateLocker&) = delete;
    // Whether this locker holds the lock.
    bool OwnsLock() const { return m_owns; }

private:
    bool m_owns = false;
};
