#include "KrATFBomb.h"
#include "KrApplication.h"
#include "KrLogger.h"
#include "KrUtils.h"
#include <cstdio>
#include <cstdlib>
#include <iostream>

unsigned long CKrATFBomb::WaitMilliseconds()
{
    bool ok = false;
    float ratio = CKrUtils::getenv(CKrString(QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"))).toFloat(&ok);
    if (!ok)
        ratio = 1.0f;
    return static_cast<unsigned long>(ratio * 60000.0f);
}

void CKrATFBomb::Disarm()
{
    m_armed = 0;
    m_wait.wakeAll();
}

void CKrATFBomb::run()
{
    QMutexLocker lock(&m_mutex);
    if (m_armed)
        m_wait.wait(&m_mutex, WaitMilliseconds());
    if (m_armed) {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrATFBomb::run", 0x21, 1,
               QStringLiteral("Automated-test watchdog expired"));
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(KrProcessExitStatus(m_exitCode));
    }
    Q_UNUSED(m_application);
}
