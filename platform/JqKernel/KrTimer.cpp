/*
 * Accumulates elapsed nanoseconds and a sample count per name in one process-wide map. A helper
 * starts its clock at construction if timing is on, and stop() or the destructor hands one sample
 * to add(). The mutex guards the map, while the on/off flag is a separate atomic.
 */
#include "KrTimer.h"
#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> g_timingEnabled{false};

std::mutex& totalsMutex()
{
    static std::mutex m;
    return m;
}

QMap<CKrString, CKrTimerTotal>& totalsMap()
{
    static QMap<CKrString, CKrTimerTotal> map;
    return map;
}
} // namespace

void CKrIncrementalTimerManager::enable(bool on) { g_timingEnabled = on; }
bool CKrIncrementalTimerManager::isEnabled() { return g_timingEnabled.load(); }

void CKrIncrementalTimerManager::add(const CKrString& name, qint64 nanoseconds)
{
    std::lock_guard<std::mutex> lock(totalsMutex());
    CKrTimerTotal& total = totalsMap()[name];
    total.nanoseconds += nanoseconds;
    ++total.count;
}

QMap<CKrString, CKrTimerTotal> CKrIncrementalTimerManager::totals()
{
    std::lock_guard<std::mutex> lock(totalsMutex());
    return totalsMap();
}

void CKrIncrementalTimerManager::reset()
{
    std::lock_guard<std::mutex> lock(totalsMutex());
    totalsMap().clear();
}

CKrIncrementalTimerHelper::CKrIncrementalTimerHelper(const CKrString& name, bool, bool, bool) : m_name(name)
{
    // The flag is read only at construction, so a helper already running still reports after
    // enable(false).
    if (CKrIncrementalTimerManager::isEnabled()) {
        m_timer.start();
        m_running = true;
    }
}

CKrIncrementalTimerHelper::~CKrIncrementalTimerHelper() { stop(); }

void CKrIncrementalTimerHelper::stop()
{
    if (!m_running)
        return;
    // Cleared first, so the destructor adds no second sample after an explicit stop().
    m_running = false;
    CKrIncrementalTimerManager::add(m_name, m_timer.nsecsElapsed());
}
