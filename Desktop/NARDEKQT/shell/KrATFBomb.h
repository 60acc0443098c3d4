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
    // From any thread, before or during the wait: the watchdog then ends
    // without ending the process.
    void Disarm();
    bool IsArmed() const { return m_armed.load(); }
    // The wait of one run: ratio × 60000 ms.
    static unsigned long WaitMilliseconds();

protected:
    void run() override;
    // The wait ran out while armed: logs and ends the process with the
    // status of kExitCode.
    virtual void Expire();

private:
    QMutex m_mutex;
    QWaitCondition m_wait;
    // Changed only with m_mutex held, so that a disarm cannot fall between
    // the thread's check and its wait.
    std::atomic<bool> m_armed{true};
    int m_exitCode = kExitCode;
    CKrApplication* m_application;
};
