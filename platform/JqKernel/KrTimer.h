#pragma once
// Named incremental timers. A helper measures the time between its
// construction and destruction (or stop()) only while timing is enabled and
// adds it to the named total.
#include "KrString.h"
#include <QElapsedTimer>
#include <QMap>

struct CKrTimerTotal
{
    qint64 nanoseconds = 0;
    int count = 0;
};

class CKrIncrementalTimerManager
{
public:
    static void enable(bool on);
    static bool isEnabled();
    static void add(const CKrString& name, qint64 nanoseconds);
    static QMap<CKrString, CKrTimerTotal> totals();
    static void reset();
};

class CKrIncrementalTimerHelper
{
public:
    CKrIncrementalTimerHelper(const CKrString& name, bool a = true, bool b = true, bool c = false);
    ~CKrIncrementalTimerHelper();
    void stop();
    CKrIncrementalTimerHelper(const CKrIncrementalTimerHelper&) = delete;
    CKrIncrementalTimerHelper& operator=(const CKrIncrementalTimerHelper&) = delete;

private:
    CKrString m_name;
    QElapsedTimer m_timer;
    bool m_running = false;
};
