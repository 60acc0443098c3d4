// The power broadcast's Linux form: logind's PrepareForSleep on a bus of
// the case's own, heard only from the owner of logind's bus name.
#include "KrWinPower.h"
#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <functional>
#include <doctest/doctest.h>

namespace {
// A private message bus for the case's scope.
struct PowerTestBus
{
    QProcess daemon;
    QString address;
    PowerTestBus()
    {
        // The --nofork flag keeps the daemon a direct child of this process, so terminate in the
        // destructor reaches it; its address arrives on standard output, which is read next.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // Each wait is bounded at 5 seconds. If either fails, the address stays empty, and the
        // case checks for that before connecting.
        if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PowerTestBus()
    {
        daemon.terminate();
        daemon.waitForFinished(3000);
    }
};

void powerTestEmit(QDBusConnection& connection, bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(KrWin::kLogindPath),
                                                     QString::fromLatin1(KrWin::kLogindInterface),
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    // Sending only hands the message over; the listener's slots run later, when powerTestSettle
    // turns the event loop.
    REQUIRE(connection.send(signal));
}

// Lets the bus deliver what was sent.
void powerTestSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // A predicate that is never true runs the full 3 seconds, which is how the case waits for
    // something that must not arrive.
    while (!done() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A few more rounds after the predicate holds, so that a surplus signal still shows up in the
    // result.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

TEST_CASE("logind's PrepareForSleep becomes suspending and resumed; other senders are not heard")
{
    PowerTestBus bus;
    REQUIRE_MESSAGE(!bus.address.isEmpty(), "dbus-daemon did not start");
    QStringList heard;
    {
        KrWin::CKrPowerEvents events;
        QObject::connect(&events, &KrWin::CKrPowerEvents::suspending, [&heard] { heard << QStringLiteral("suspend"); });
        QObject::connect(&events, &KrWin::CKrPowerEvents::resumed, [&heard] { heard << QStringLiteral("resume"); });

        // No bus: nothing is heard.
        CHECK_FALSE(events.Listen(QDBusConnection(QStringLiteral("kr-power-none"))));
        CHECK_FALSE(events.IsListening());

        QDBusConnection listener = QDBusConnection::connectToBus(bus.address, QStringLiteral("kr-power-listener"));
        REQUIRE(listener.isConnected());
        CHECK(events.Listen(listener));
        CHECK(events.IsListening());

        // A peer that does not own logind's name is not heard.
        QDBusConnection impostor = QDBusConnection::connectToBus(bus.address, QStringLiteral("kr-power-impostor"));
        REQUIRE(impostor.isConnected());
        // Path, interface and member equal those sent later by the name's owner, so only the
        // sender differs.
        powerTestEmit(impostor, true);
        powerTestSettle([] { return false; });
        CHECK(heard.isEmpty());

        QDBusConnection logind = QDBusConnection::connectToBus(bus.address, QStringLiteral("kr-power-logind"));
        REQUIRE(logind.registerService(QString::fromLatin1(KrWin::kLogindService)));
        powerTestSettle([] { return false; }); // the listener learns the new owner
        powerTestEmit(logind, true);
        powerTestSettle([&heard] { return heard.size() >= 1; });
        powerTestEmit(logind, false);
        powerTestSettle([&heard] { return heard.size() >= 2; });
        // Comparing the whole list also catches repeats and wrong order: "suspend,suspend,resume"
        // would fail.
        CHECK(heard.join(QLatin1Char(',')) == QStringLiteral("suspend,resume"));
    }
    // Qt keeps named connections open until they are closed by name. The block above has already
    // destroyed the listening object, and the daemon stops only afterwards, when bus goes out of
    // scope.
    QDBusConnection::disconnectFromBus(QStringLiteral("kr-power-logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kr-power-impostor"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kr-power-listener"));
}
