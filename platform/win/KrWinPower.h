#pragma once
// Linux form of the power broadcast (WM_POWERBROADCAST): logind's signal
// PrepareForSleep(bool) on the system bus, true before the system sleeps and
// false after it woke up. Only the bus name's owner (logind, which only root
// may run on the system bus) is heard.
#include <QDBusConnection>
#include <QObject>

namespace KrWin {

// What logind is called on the bus.
constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindInterface = "org.freedesktop.login1.Manager";

class CKrPowerEvents : public QObject
{
    Q_OBJECT
public:
    explicit CKrPowerEvents(QObject* parent = nullptr);
    // Listens on the bus (the system bus in the program; a further bus may
    // be added); false when the bus is not there, and nothing is heard
    // from it then.
    bool Listen(const QDBusConnection& bus);
    bool IsListening() const { return m_listening; }

signals:
    void suspending();
    void resumed();

private slots:
    void OnPrepareForSleep(bool start);

private:
    bool m_listening = false;
};

} // namespace KrWin
