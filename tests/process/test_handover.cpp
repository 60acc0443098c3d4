// A second start of velmc hands its command line to the running instance of
// its display and user data folder, and to no other. A drawing named at the
// start relative to the start's folder is known by its full name.
#include "KrProcessTestKit.h"
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

TEST_CASE("a second start hands its drawing, named relative to its own folder, to the running instance, and a killed instance blocks no start")
{
    Folders folders;
    // The second start names the drawing relative to its own folder, where
    // it exists; the running instance works in another folder (and reports
    // that it cannot read the empty drawing once it has found it).
    const QString work = folders.path(QStringLiteral("work"));
    const QString elsewhere = folders.path(QStringLiteral("elsewhere"));
    QDir().mkpath(work);
    QDir().mkpath(elsewhere);
    // A name beyond ANSI travels unchanged.
    const QString drawing = QStringLiteral("b \u00fc\u56f3.dwg");
    QFile(work + QLatin1Char('/') + drawing).open(QIODevice::WriteOnly);
    // The later starts share the first one's user data folder (and so its log).
    const QMap<QString, QString> firstData = {{QStringLiteral("KR_HOLVANE_APPDATA_DIR"), folders.appData(QStringLiteral("first"))}};

    auto first = std::make_unique<Velmc>(folders, QStringLiteral("first"), QStringList(), QMap<QString, QString>(), elsewhere);
    REQUIRE(first->started());
    REQUIRE_MESSAGE(first->waitForLog(QStringLiteral("| Execute Application\n")), first->report());
    const qint64 firstPid = first->pid();

    {
        Velmc second(folders, QStringLiteral("second"), {drawing}, firstData, work);
        REQUIRE(second.started());
        const qint64 secondPid = second.pid();
        const int status = second.finish();
        INFO(second.report());
        INFO(first->report());
        CHECK(status == 0);
        // The running instance records what it took: every argument quoted,
        // the drawing made absolute.
        const QStringList records = first->log().split(QLatin1Char('\n'));
        const QString taken = QStringLiteral("Hand-over received: \"\"%1\" \"%2\" \"")
                                  .arg(QStringLiteral(VELMC_PATH))
                                  .arg(QDir(work).absoluteFilePath(drawing));
        CHECK(records.filter(taken).filter(QStringLiteral("| %1 |").arg(firstPid)).size() == 1);
        // The second start writes nothing after its start records.
        const QStringList own = records.filter(QStringLiteral("| %1 |").arg(secondPid));
        REQUIRE_FALSE(own.isEmpty());
        CHECK(own.last().endsWith(QStringLiteral("| main | HDPI Scaling enabled")));
        CHECK(first->log().count(QStringLiteral("| Application Initialize\n")) == 1);
        // The running instance's session has not ended: no start reports it.
        CHECK_FALSE(first->log().contains(QStringLiteral("did not end normally")));
    }
    // The running instance takes the drawing (empty: its reader offers a
    // recovery, which fails).
    CHECK_MESSAGE(first->waitForLog(QStringLiteral("Drawing file requires recovery.")), first->report());
    CHECK_FALSE(first->log().contains(QStringLiteral("Cannot find drawing")));

    // Killed, the first instance leaves its lock files and socket behind.
    first->signal(SIGKILL);
    first->finish();
    first.reset();
    Velmc third(folders, QStringLiteral("third"), {QStringLiteral("c.dwg")}, firstData, work);
    REQUIRE(third.started());
    // It runs as the instance.
    CHECK_MESSAGE(third.waitForLog(QStringLiteral("Cannot find drawing c.dwg.")), third.report());
    third.signal(SIGTERM);
    third.finish();
}

TEST_CASE("starts with different user data folders are instances of their own")
{
    Folders folders;
    const QString work = folders.path(QStringLiteral("work"));
    QDir().mkpath(work);
    QFile(work + QStringLiteral("/b.dwg")).open(QIODevice::WriteOnly);

    Velmc first(folders, QStringLiteral("first"), {QStringLiteral("b.dwg")}, {}, work);
    REQUIRE(first.started());
    REQUIRE_MESSAGE(first.waitForLog(QStringLiteral("| Execute Application\n")), first.report());
    // Same display (none: both offscreen), same runtime folder, another data
    // folder: the second start runs and opens its drawing itself.
    Velmc second(folders, QStringLiteral("second"), {QStringLiteral("b.dwg")}, {}, work);
    REQUIRE(second.started());
    CHECK_MESSAGE(second.waitForLog(QStringLiteral("| Execute Application\n")), second.report());
    CHECK_MESSAGE(second.waitForLog(QStringLiteral("Drawing file requires recovery.")), second.report());
    CHECK_FALSE(second.log().contains(QStringLiteral("Hand-over received")));
    CHECK_FALSE(first.log().contains(QStringLiteral("Hand-over received")));
    CHECK(first.log().count(QStringLiteral("Drawing file requires recovery.")) == 1);

    for (Velmc* velmc : {&first, &second}) {
        velmc->signal(SIGTERM);
        INFO(velmc->report());
        CHECK(velmc->finish() == 0);
    }
}

TEST_CASE("without a private folder for its sockets a start says why, and every start runs on its own")
{
    Folders folders;
    const QString work = folders.path(QStringLiteral("work"));
    QDir().mkpath(work);
    QFile(work + QStringLiteral("/b.dwg")).open(QIODevice::WriteOnly);
    // The program's folder in the runtime folder, open to other users.
    const QString sockets = folders.runtime() + QStringLiteral("/velmc");
    REQUIRE(QDir().mkpath(sockets));
    REQUIRE(QFile::setPermissions(sockets, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QMap<QString, QString> firstData = {{QStringLiteral("KR_HOLVANE_APPDATA_DIR"), folders.appData(QStringLiteral("first"))}};

    Velmc first(folders, QStringLiteral("first"), {});
    REQUIRE(first.started());
    REQUIRE_MESSAGE(first.waitForLog(QStringLiteral("| Execute Application\n")), first.report());
    const QStringList said = first.log().split(QLatin1Char('\n')).filter(QStringLiteral("No single instance: "));
    REQUIRE(said.size() == 1);
    CHECK(said[0].contains(sockets));
    CHECK(said[0].contains(QStringLiteral("open to other users")));

    // A second start with a drawing finds nobody and runs as well.
    Velmc second(folders, QStringLiteral("second"), {QStringLiteral("b.dwg")}, firstData, work);
    REQUIRE(second.started());
    CHECK_MESSAGE(WaitFor([&] { return first.log().count(QStringLiteral("| Execute Application\n")) >= 2; }),
                  second.report());
    CHECK_FALSE(first.log().contains(QStringLiteral("Hand-over received")));
    for (Velmc* velmc : {&first, &second}) {
        velmc->signal(SIGTERM);
        INFO(velmc->report());
        CHECK(velmc->finish() == 0);
    }
}

namespace {
// A small DXF drawing: one line from the origin to (x, x).
void writeLineDrawing(const QString& path, int x)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n%1\n21\n%1\n31\n0\n"
                              "0\nENDSEC\n0\nEOF\n")
                   .arg(x)
                   .toLatin1());
}
} // namespace

TEST_CASE("a drawing named relative to the folder velmc starts in is opened and kept in the recent list by its full "
          "name: two folders' drawings of one name are two entries, and no entry is the bare name")
{
    Folders folders;
    const QStringList places{folders.path(QStringLiteral("work")), folders.path(QStringLiteral("elsewhere"))};
    QStringList full;
    for (int i = 0; i < places.size(); ++i) {
        QDir().mkpath(places[i]);
        writeLineDrawing(places[i] + QStringLiteral("/mech.dxf"), i + 1);
        full << QDir::cleanPath(QDir(places[i]).absoluteFilePath(QStringLiteral("mech.dxf")));
    }
    // Each start in its own folder, with the same user data folder.
    for (int i = 0; i < places.size(); ++i) {
        Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("mech.dxf")}, {}, places[i]);
        REQUIRE(velmc.started());
        INFO(velmc.report());
        REQUIRE(velmc.waitForLog(QStringLiteral("| Execute Application\n")));
        // The reader and the document know the drawing by its full name.
        CHECK(velmc.waitForLog(QStringLiteral("Opened drawing \"%1\"").arg(full[i])));
        CHECK(velmc.log().contains(QStringLiteral("Argument fileName is %1\n").arg(full[i])));
        CHECK_FALSE(velmc.log().contains(QStringLiteral("Argument fileName is mech.dxf")));
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
    }
    // The recent list (kept at the quit) names both drawings by their full
    // names, the later one first.
    const QString recent = ReadText(folders.appData(QStringLiteral("a")) + QStringLiteral("/Profiles/profile_fixed.xml"));
    INFO(recent.toStdString());
    const int later = recent.indexOf(QStringLiteral("value=\"%1\"").arg(full[1]));
    const int earlier = recent.indexOf(QStringLiteral("value=\"%1\"").arg(full[0]));
    CHECK(later >= 0);
    CHECK(earlier > later);
    CHECK_FALSE(recent.contains(QStringLiteral("value=\"mech.dxf\"")));
}
