/*
 * Counts work steps on a stack of nested objects whose last entry is the innermost; metering and
 * the percentage look at that entry alone. An object that finishes is popped without a step for
 * its parent, so the outer object's own share shows again.
 */
#include "KrProgressor.h"
#include <algorithm>
#include <iterator>

namespace KrProgressorUtils {

void Progressor::Start(bool show)
{
    m_running = true;
    m_visible = m_visible || show;
}

void Progressor::Stop(bool hide)
{
    m_running = false;
    m_objects.clear();
    if (hide)
        m_visible = false;
}

void Progressor::BeginNestedObject(int limit, bool show)
{
    if (limit < 1)
        return;
    m_objects.push_back(Object{limit, 0});
    m_visible = m_visible || show;
}

void Progressor::BeginNestedRange(int steps)
{
    m_objects.push_back(Object{steps < 0 ? 0 : steps, 0, true});
}

void Progressor::EndNestedRange()
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if (it->range) {
            // For the stack A, range R, B, the base of the next iterator points at R itself, so R
            // and B go and A stays.
            m_objects.erase(std::next(it).base(), m_objects.end());
            return;
        }
}

void Progressor::Meter()
{
    ++m_meterCount;
    if (m_objects.empty())
        return;
    Object& innermost = m_objects.back();
    if (innermost.range) {
        innermost.done = std::min(innermost.done + 1, innermost.limit);
        return;
    }
    if (++innermost.done >= innermost.limit)
        m_objects.pop_back();
}

double Progressor::Percent() const
{
    if (m_objects.empty())
        return 0.0;
    if (m_objects.back().limit <= 0)
        return 100.0;
    return 100.0 * m_objects.back().done / m_objects.back().limit;
}

} // namespace KrProgressorUtils
