#pragma once
// Whether the current call on the GUI thread comes from an automation (COM)
// client (the automation server marks its calls with a Scope), whether an
// automation client's document is being created or opened (a
// SynchronousScope), or whether a paint event is being handled. Used on the
// GUI thread only.
#include <QString>
#include <QStringList>
#include <algorithm>

class CKrEventHelperInfo
{
public:
    static CKrEventHelperInfo& Get();
    bool IsInsideCOM() const { return m_insideCOM > 0; }

    // The alerts that calls nobody answers met (an automation client's
    // call, a script: KrUnattended.h writes them to the command line and
    // the system log and keeps them here instead of asking anybody); the
    // automation server tells the client of a refused call why, a command
    // the reason of its refusal. AlertCount counts every alert noted since
    // the outermost call's Scope began (the last hundred are kept).
    void NoteAlert(const QString& text)
    {
        m_alerts << text;
        ++m_alertCount;
        if (m_alerts.size() > kKeptAlerts)
            m_alerts.removeFirst();
        if (m_collector)
            m_collector->m_texts << text;
    }
    int AlertCount() const { return m_alertCount; }
    // The alerts noted after the first count ones (those still kept).
    QStringList AlertsSince(int count) const
    {
        const int first = m_alertCount - int(m_alerts.size());
        return m_alerts.mid(std::max(0, count - first));
    }

    // While one lives, the alerts that nobody is asked about are the
    // caller's to report (a command that gives the reason of its refusal):
    // they are noted and logged, not written to the command line. Nests:
    // the innermost one collects.
    class AlertCollector
    {
    public:
        AlertCollector() : m_outer(Get().m_collector) { Get().m_collector = this; }
        ~AlertCollector() { Get().m_collector = m_outer; }
        AlertCollector(const AlertCollector&) = delete;
        AlertCollector& operator=(const AlertCollector&) = delete;
        const QStringList& Texts() const { return m_texts; }

    private:
        friend class CKrEventHelperInfo;
        AlertCollector* m_outer;
        QStringList m_texts;
    };
    bool IsCollectingAlerts() const { return m_collector != nullptr; }

    // Marks the calls made during its lifetime (nests).
    class Scope
    {
    public:
        Scope()
        {
            if (Get().m_insideCOM++ == 0) {
                Get().m_alerts.clear();
                Get().m_alertCount = 0;
            }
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
    static constexpr int kKeptAlerts = 100;
    QStringList m_alerts;
    int m_alertCount = 0;
    AlertCollector* m_collector = nullptr;
    int m_insideCOM = 0;
    int m_synchronous = 0;
    int m_insidePaint = 0;
};
