#pragma once
// Whether the current call on the GUI thread comes from an automation (COM)
// client (the automation server marks its calls with a Scope), whether an
// automation client's document is being created or opened (a
// SynchronousScope), or whether a paint event is being handled. Used on the
// GUI thread only.
class CKrEventHelperInfo
{
public:
    static CKrEventHelperInfo& Get();
    bool IsInsideCOM() const { return m_insideCOM > 0; }

    // Marks the calls made during its lifetime (nests).
    class Scope
    {
    public:
        Scope() { ++Get().m_insideCOM; }
        ~Scope() { --Get().m_insideCOM; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    bool IsSynchronousEvent() const { return m_synchronous > 0; }

    class SynchronousScope
    {
    public:
        SynchronousScope() { ++Get().m_synchronous; }
        ~SynchronousScope() { --Get().m_synchronous; }
        SynchronousScope(const SynchronousScope&) = delete;
        SynchronousScope& operator=(const SynchronousScope&) = delete;
    };

    // Whether a paint event is being processed on the GUI thread; the
    // application's event filter marks them with a PaintScope.
    bool IsPaintEvent() const { return m_insidePaint > 0; }

    class PaintScope
    {
    public:
        PaintScope() { ++Get().m_insidePaint; }
        ~PaintScope() { --Get().m_insidePaint; }
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;
    };

private:
    int m_insideCOM = 0;
    int m_synchronous = 0;
    int m_insidePaint = 0;
};
