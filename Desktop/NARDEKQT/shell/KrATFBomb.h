#pragma once
// Watchdog of the automated-test mode: ends the process when it is not
// disarmed within KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO (default 1.0) minutes.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class CKrApplication;

class CKrATFBomb : public QThread
{
public:
    static constexpr int kExitCode = 0x0A7F0F01;

    explicit CKrATFBomb(CKrApplication* application) : m_application(application) {}
    void Disarm();
    bool IsArmed() const { return m_armed != 0; }
    // The wait of one run: ratio × 60000 ms.
    static unsigned long WaitMilliseconds();

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wait;
    std::atomic<int> m_armed{1};
    int m_exitCode = kExitCode;
    CKrApplication* m_application;
};
