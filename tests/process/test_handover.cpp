// A second start of velmc hands its command line to the running instance.
#include "KrProcessTestKit.h"
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

TEST_CASE("a second start hands its drawing to the running instance, and a killed instance blocks no start")
{
    Folders folders;
    // Both processes name the drawing relative to the same folder, where it
    // exists (the running instance reports that it cannot read it).
    const QString work = folders.path(QStringLiteral("work"));
    QDir().mkpath(work);
    QFile(work + QStringLiteral("/b.dwg")).open(QIODevice::WriteOnly);

    auto first = std::make_unique<Velmc>(folders, QStringLiteral("first"), QStringList(), QMap<QString, QString>(), work);
    REQUIRE(first->started());
    REQUIRE_MESSAGE(first->waitForLog(QStringLiteral("| Execute Application\n")), first->report());

    {
        Velmc second(folders, QStringLiteral("second"), {QStringLiteral("b.dwg")}, {}, work);
        REQUIRE(second.started());
        const int status = second.finish();
        INFO(second.report());
        CHECK(status == 0);
        CHECK(second.log().contains(QStringLiteral("HDPI Scaling enabled")));
        CHECK_FALSE(second.log().contains(QStringLiteral("Application Initialize")));
    }
    // The running instance takes the drawing (which no reader can open yet).
    CHECK_MESSAGE(first->waitForLog(QStringLiteral("Cannot open drawing b.dwg.")), first->report());

    // Killed, the first instance leaves its lock files and socket behind.
    first->signal(SIGKILL);
    first->finish();
    first.reset();
    Velmc third(folders, QStringLiteral("third"), {QStringLiteral("c.dwg")}, {}, work);
    REQUIRE(third.started());
    // It runs as the instance.
    CHECK_MESSAGE(third.waitForLog(QStringLiteral("Cannot find drawing c.dwg.")), third.report());
    CHECK(third.log().contains(QStringLiteral("Application Initialize")));
    third.signal(SIGTERM);
    third.finish();
}
