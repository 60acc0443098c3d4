#pragma once
// Whether the current call on the GUI thread comes from an automation (COM)
// client (the automation server marks its calls with a Scope), whether an
// automation client's document is being created or opened (a
// SynchronousScope), or whether a paint event is being handled. Used on the
// GUI thread only.
#include <QString>
#include <QStringList>

class CKrEventHelperInfo
{
public:
    static CKrEventHelperInfo& Get();
    bool IsInsideCOM() const { return m_insideCOM > 0; }

    // The alerts that calls of automation clients met (the alert service
    // writes them to the command line and keeps them here instead of
    // asking anybody); the server tells the client of a refused call why.
    // Kept from the start of the outermost call's Scope.
    void NoteAlert(const QString& text) { m_alerts << text; }
    int AlertCount() const { return int(m_alerts.size()); }
    // The alerts noted after the first count ones.
    QStringList AlertsSince(int count) const { return m_alerts.mid(count); }

    // Marks the calls made during its lifetime (nests).
    class Scope
    {
    public:
        Scope()
        {
            if (Get().m_insideCOM++ == 0)
                Get().m_alerts.clear();
        }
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
    QStringList m_alerts;
    int m_insideCOM = 0;
    int m_synchronous = 0;
    int m_insidePaint = 0;
};
