#pragma once
// The kernel's progress display of background work: one process-wide
// display that worker threads drive through
// KrThreadUtils::Task::UpdateStaticProgressor. It keeps a label, whether it
// runs, and a stack of nested objects, each a number of steps and the
// steps metered; the innermost object's share is the percentage shown.
#include <QString>
#include <vector>

namespace KrProgressorUtils {
class Progressor
{
public:
    void SetLabel(const QString& label) { m_label = label; }
    // Starts the display (show: make it visible).
    void Start(bool show);
    // Ends the display and every nested object.
    void Stop(bool hide);
    // An object of `limit` steps inside the current one; a limit below 1
    // is no object.
    void BeginNestedObject(int limit, bool show);
    // A range of `steps` steps (0 included) inside the current object that
    // lasts until EndNestedRange, also when its steps are done.
    void BeginNestedRange(int steps);
    // Ends the innermost range (and the objects begun inside it); nothing
    // without one.
    void EndNestedRange();
    // One step of the innermost object; an object whose steps are all done
    // ends, unless it is a range.
    void Meter();

    QString Label() const { return m_label; }
    bool IsRunning() const { return m_running; }
    bool IsVisible() const { return m_visible; }
    int Depth() const { return int(m_objects.size()); }
    // The innermost object's share done, 0 to 100; 0 without an object.
    double Percent() const;
    // Every Meter call since the display was made.
    long long MeterCount() const { return m_meterCount; }

private:
    struct Object
    {
        int limit;
        int done;
        bool range = false;
    };
    QString m_label;
    bool m_running = false;
    bool m_visible = false;
    std::vector<Object> m_objects;
    long long m_meterCount = 0;
};
} // namespace KrProgressorUtils
