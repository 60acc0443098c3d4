#include "KrProgressor.h"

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

void Progressor::Meter()
{
    ++m_meterCount;
    if (m_objects.empty())
        return;
    if (++m_objects.back().done >= m_objects.back().limit)
        m_objects.pop_back();
}

double Progressor::Percent() const
{
    if (m_objects.empty())
        return 0.0;
    return 100.0 * m_objects.back().done / m_objects.back().limit;
}

} // namespace KrProgressorUtils
