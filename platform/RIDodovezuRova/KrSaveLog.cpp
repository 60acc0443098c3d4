/*
 * Hands each log line to a replaceable taker, or to the system log when none is set.
 */
#include "KrSaveLog.h"
#include "KrLogger.h"
#include <QMutex>

namespace {
QMutex g_saveLogMutex;
std::function<void(const CKrString&)>& sink()
{
    static std::function<void(const CKrString&)> s;
    return s;
}
} // namespace

void KrSaveLog::Write(const CKrString& line)
{
    // Copied under the lock but called after its release, so a taker may itself call Write or
    // SetSink without deadlocking on the non-recursive mutex.
    std::function<void(const CKrString&)> taker;
    {
        QMutexLocker lock(&g_saveLogMutex);
        taker = sink();
    }
    if (taker)
        taker(line);
    else
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrSaveLog::Write", 0, 0, line);
}

std::function<void(const CKrString&)> KrSaveLog::SetSink(std::function<void(const CKrString&)> taker)
{
    QMutexLocker lock(&g_saveLogMutex);
    std::swap(sink(), taker);
    return taker;
}
