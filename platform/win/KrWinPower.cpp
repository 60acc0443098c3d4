#include "KrWinPower.h"

namespace KrWin {

CKrPowerEvents::CKrPowerEvents(QObject* parent) : QObject(parent) {}

bool CKrPowerEvents::Listen(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    // Naming the service makes the bus deliver the signal only when the
    // sender owns that name.
    QDBusConnection connection(bus);
    const bool connected = connection.connect(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                                     QString::fromLatin1(kLogindInterface), QStringLiteral("PrepareForSleep"),
                                     this, SLOT(OnPrepareForSleep(bool)));
    m_listening = m_listening || connected;
    return connected;
}

void CKrPowerEvents::OnPrepareForSleep(bool start)
{
    if (start)
        emit suspending();
    else
        emit resumed();
}

} // namespace KrWin
