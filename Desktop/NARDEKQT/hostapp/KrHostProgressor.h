#pragma once
// The host's progress meter (CKrProgressor). Each calling thread has its
// own record (limit, count, start time). On the GUI thread the meter drives
// the status bar's progress display; on a worker thread the kernel's
// display of background work (KrThreadUtils::Task::UpdateStaticProgressor).
// A step within the first second after start is not counted, and the
// status bar hears only a change of the whole percentage. A step while the
// program is on its way out (a close signal not yet taken up, a quit)
// throws OdError(eFileOpenCancelled): the reader breaks off.
//
// Records are shared: a GUI-thread stop that finds more than 100 records
// forgets them all, while a worker still using its record keeps it alive
// until it is done (a later call makes it a new one).
#include "OdDbHostAppProgressMeter.h"
#include <QHash>
#include <functional>
#include <memory>
#include <mutex>

class CKrStatusBar;
class QThread;

class CKrProgressor : public OdDbHostAppProgressMeter
{
public:
    // Whole seconds since 1970 (the meter's clock).
    using Clock = std::function<qint64()>;
    // The status bar of the main window, or null.
    using StatusBarSource = std::function<CKrStatusBar*()>;

    CKrProgressor();
    CKrProgressor(Clock clock, StatusBarSource statusBar);
    ~CKrProgressor() override;

    void start(const OdString& label = OdString()) override;
    void stop() override;
    void meterProgress() override;
    // A limit below 1 is kept but meters no percentage.
    void setLimit(int max) override;

    // The number of threads that have a record.
    int RecordCount() const;

    struct Record
    {
        int limit = 100;
        int count = 0;
        qint64 startTime = 0;
    };

private:
    std::shared_ptr<Record> record();

    Clock m_clock;
    StatusBarSource m_statusBar;
    mutable std::recursive_mutex m_mutex;
    QHash<QThread*, std::shared_ptr<Record>> m_records;
};
