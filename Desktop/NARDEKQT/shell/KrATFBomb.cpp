/*
 * Runs a thread that waits for a disarm or a deadline, whichever comes first, and ends the process
 * at the deadline.
 */
#include "KrATFBomb.h"
#include "KrApplicationImpl.h"
#include "KrLogger.h"
#include "KrUtils.h"
#include <QDeadlineTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>

unsigned long CKrATFBomb::WaitMilliseconds()
{
    bool ok = false;
    // A missing or unreadable value counts as 1.0, one minute; "0.5" gives 30000 ms.
    float ratio = CKrUtils::getenv(CKrString(QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"))).toFloat(&ok);
    if (!ok)
        ratio = 1.0f;
    return static_cast<unsigned long>(ratio * 60000.0f);
}

void CKrATFBomb::Disarm()
{
    QMutexLocker lock(&m_mutex);
    m_armed = false;
    m_wait.wakeAll();
}

void CKrATFBomb::run()
{
    const QDeadlineTimer deadline(static_cast<qint64>(WaitMilliseconds()));
    {
        QMutexLocker lock(&m_mutex);
        // The deadline is a fixed point in time, so an early wake-up does not lengthen the wait.
        while (m_armed && !deadline.hasExpired())
            m_wait.wait(&m_mutex, deadline);
        if (!m_armed)
            return;
    }
    Expire();
}

void CKrATFBomb::Expire()
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrATFBomb::run", 0x21, 1,
           QStringLiteral("Automated-test watchdog expired"));
    // _Exit flushes no streams and runs no destructors, so pending output is written first.
    std::cout.flush();
    std::fflush(nullptr);
    Q_UNUSED(m_application);
    std::_Exit(KrProcessExitStatus(m_exitCode));
}
