// The autosave of a running velmc: a changed drawing is written to the
// autosave folder SAVETIME minutes after its first change, the file goes
// when the drawing is saved, and a killed velmc leaves it behind.
#include "KrProcessTestKit.h"
#include <QDirIterator>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// The autosave files of the folder.
QStringList autoSaveFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.sv$")}, QDir::Files);
}

// Polls until the folder holds an autosave file, or the limit passes.
bool waitForAutoSave(const QString& folder, int limitMs)
{
    return WaitFor([&] { return !autoSaveFiles(folder).isEmpty(); }, limitMs, 200);
}
} // namespace

TEST_CASE("with SAVETIME 1 a changed drawing is autosaved within 70 s, saving removes the file, a kill -9 keeps it" *
          doctest::skip(QStringLiteral(KR_EZDXF_PYTHON).isEmpty()) *
          doctest::description("python3-ezdxf is missing"))
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString folder = folders.path(QStringLiteral("autosave"));
    REQUIRE(QDir().mkpath(folder));
    const QString plan = folders.path(QStringLiteral("plan.dxf"));
    {
        QFile file(plan);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n9\n$LTSCALE\n40\n3.0\n0\nENDSEC\n"
                   "0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    const auto send = [&](const QString& text) {
        CHECK_MESSAGE(SendCommand(folders, QStringLiteral("a"), text), text.toStdString());
    };
    send(QStringLiteral("FILEDIA;0;SAVETIME;1;"));
    send(QStringLiteral("SAVEFILEPATH;%1;").arg(folder));
    send(QStringLiteral("OPEN;%1;").arg(plan));
    send(QStringLiteral("LTSCALE;6;"));

    REQUIRE_MESSAGE(waitForAutoSave(folder, 70000), velmc.report());
    const QStringList files = autoSaveFiles(folder);
    REQUIRE(files.size() == 1);
    CHECK(files[0].startsWith(QStringLiteral("plan_")));
    const QString autoSaved = QDir(folder).filePath(files[0]);
    QString output;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), autoSaved, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 6.0);
    // The drawing's own file is never the autosave's.
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), plan, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 3.0);

    send(QStringLiteral("QSAVE;"));
    CHECK_MESSAGE(velmc.waitForLog(QStringLiteral("Autosave file \"") + autoSaved + QStringLiteral("\" removed")),
                  velmc.report());
    CHECK_FALSE(QFileInfo::exists(autoSaved));

    send(QStringLiteral("LTSCALE;8;"));
    REQUIRE_MESSAGE(waitForAutoSave(folder, 70000), velmc.report());
    velmc.signal(SIGKILL);
    velmc.finish();
    CHECK(autoSaveFiles(folder).size() == 1);
}
