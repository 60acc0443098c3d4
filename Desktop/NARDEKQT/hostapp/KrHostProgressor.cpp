/*
 * Meters the progress of long operations such as reading a drawing, on whichever thread they run.
 * Each calling thread has its own record of start time, limit and count, made at its first call.
 * On the main thread the status bar shows the percentage, while other threads pass their steps on
 * to the progressor of KrThreadUtils::Task. An operation calls start, setLimit, meterProgress for
 * each step and then stop.
 */
#include "KrHostProgressor.h"
#include "KrCloseRequest.h"
#include "KrMainFrame.h"
#include "KrProgressor.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

namespace {
bool programQuits()
{
    const CKrSystemServices* services = GetKrSystemServices();
    return services && services->IsQuitting();
}
} // namespace

CKrProgressor::CKrProgressor()
    : CKrProgressor([] { return QDateTime::currentSecsSinceEpoch(); }, [] { return GetMainFrameStatusBar(); })
{
}

CKrProgressor::CKrProgressor(Clock clock, StatusBarSource statusBar)
    : m_clock(std::move(clock)), m_statusBar(std::move(statusBar))
{
}

CKrProgressor::~CKrProgressor() = default;

// The lock covers the map, not the record's fields, which the owning thread alone changes. The
// shared pointer keeps a record alive for its user even when stop clears the map meanwhile.
std::shared_ptr<CKrProgressor::Record> CKrProgressor::record()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::shared_ptr<Record>& slot = m_records[QThread::currentThread()];
    if (!slot) {
        slot = std::make_shared<Record>();
        slot->startTime = m_clock();
    }
    return slot;
}

int CKrProgressor::RecordCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_records.size();
}

void CKrProgressor::start(const OdString& label)
{
    const bool main = KrThreadUtils::IsMainThread();
    if (!main)
        KrThreadUtils::Task::UpdateStaticProgressor([&label](KrProgressorUtils::Progressor& p) {
            p.SetLabel(label);
            p.Start(true);
        });
    record()->startTime = m_clock();
    if (main)
        if (CKrStatusBar* bar = m_statusBar())
            bar->BeginProgress(CKrString(label));
}

void CKrProgressor::setLimit(int max)
{
    if (max > 0 && !KrThreadUtils::IsMainThread())
        KrThreadUtils::Task::UpdateStaticProgressor(
            [max](KrProgressorUtils::Progressor& p) { p.BeginNestedObject(max, true); });
    const std::shared_ptr<Record> r = record();
    r->limit = max;
    r->count = 0;
}

void CKrProgressor::meterProgress()
{
    // The reader meters its progress as it goes: a program on its way out
    // (a close signal, a quit) breaks the read off there, whichever thread
    // reads, instead of waiting for the end of a long file.
    if (KrIsCloseRequested() || programQuits())
        throw OdError(eFileOpenCancelled, OdString(QCoreApplication::translate(
                                              "CKrProgressor", "The read was broken off: the program is ending.")));
    const bool main = KrThreadUtils::IsMainThread();
    if (!main)
        KrThreadUtils::Task::UpdateStaticProgressor([](KrProgressorUtils::Progressor& p) { p.Meter(); });
    const std::shared_ptr<Record> r = record();
    // The clock counts whole seconds. Steps before it has moved on are not counted, so a short
    // operation leaves the bar untouched.
    if (m_clock() - r->startTime < 1)
        return;
    ++r->count;
    if (r->limit <= 0)
        return;
    // The bar is set only when the whole percentage changes: with a limit of 1000, step 10 goes
    // from 0 to 1 and step 11 changes nothing. The 64-bit product keeps large counts from
    // overflowing.
    const qint64 now = qint64(r->count) * 100 / r->limit;
    const qint64 before = qint64(r->count - 1) * 100 / r->limit;
    if (now == before || !main)
        return;
    if (CKrStatusBar* bar = m_statusBar())
        bar->SetProgress(double(now));
}

void CKrProgressor::stop()
{
    if (!KrThreadUtils::IsMainThread()) {
        KrThreadUtils::Task::UpdateStaticProgressor([](KrProgressorUtils::Progressor& p) { p.Stop(true); });
        return;
    }
    if (CKrStatusBar* bar = m_statusBar())
        bar->EndProgress();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Records of ended threads stay in the map until this clears it. A thread still at work gets a
    // new record at its next call.
    if (m_records.size() > 100)
        m_records.clear();
}
