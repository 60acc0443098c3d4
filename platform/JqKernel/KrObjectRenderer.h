#pragma once
#include <atomic>
#include <cstdint>

// The render base's switch for scene updates: while it is locked, changes to
// drawings do not update the graphics scenes. Process-wide; any thread.
// An object of the class is the draw context of one view: its state says
// what the view is busy with (bits of DrawState, any thread).
class CKrObjectRendererImpl
{
public:
    static bool IsSceneUpdatingLocked();
    static void LockSceneUpdate(bool lock);

    enum DrawState : std::uint8_t
    {
        kDrawing = 0x01,      // the view draws
        kRegenerating = 0x02, // the view's graphics are being made again
        kSelecting = 0x04,    // the view draws for a selection or a pick
        kDragging = 0x08,     // the view draws what is dragged
    };
    std::uint8_t GetState() const { return m_state.load(); }
    void SetState(std::uint8_t state) { m_state.store(state); }

private:
    std::atomic<std::uint8_t> m_state{0};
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
