#include "KrSaveLog.h"
#include <QLoggingCategory>
#include <QMutex>

namespace {
Q_LOGGING_CATEGORY(lcSave, "velmc.save")

QMutex g_saveLogMutex;
std::function<void(const CKrString&)>& sink()
{
    static std::function<void(const CKrString&)> s;
    return s;
}
} // namespace

void KrSaveLog::Write(const CKrString& line)
{
    std::function<void(const CKrString&)> taker;
    {
        QMutexLocker lock(&g_saveLogMutex);
        taker = sink();
    }
    if (taker)
        taker(line);
    else
        qCInfo(lcSave).noquote() << line;
}

std::function<void(const CKrString&)> KrSaveLog::SetSink(std::function<void(const CKrString&)> taker)
{
    QMutexLocker lock(&g_saveLogMutex);
    std::swap(sink(), taker);
    return taker;
}
