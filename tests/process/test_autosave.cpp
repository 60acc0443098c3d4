// The autosave of a running velmc: a changed drawing is written to the
// autosave folder SAVETIME minutes after its first change, the file goes
// when the drawing is saved, and a killed velmc leaves it behind.
#include "KrProcessTestKit.h"
#include <QDirIterator>
#include <algorithm>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// The autosave files of the folder.
QStringList autoSaveFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.sv$")}, QDir::Files);
}

// Polls until the folder holds `count` autosave files, or the limit passes.
bool waitForAutoSaves(const QString& folder, int count, int limitMs)
{
    return WaitFor([&] { return autoSaveFiles(folder).size() >= count; }, limitMs, 200);
}
} // namespace

// Two drawings changed one after the other share the one wait of a minute:
// the save of one takes its file away and leaves the other's, which the
// kill then leaves behind.
TEST_CASE("with SAVETIME 1 changed drawings are autosaved within 70 s, saving one removes its file, a kill -9 keeps "
          "the other's" *
          doctest::skip(QStringLiteral(KR_EZDXF_PYTHON).isEmpty()) *
          doctest::description("python3-ezdxf is missing"))
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString folder = folders.path(QStringLiteral("autosave"));
    REQUIRE(QDir().mkpath(folder));
    const auto write = [&](const QString& name) {
        const QString path = folders.path(name);
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n9\n$LTSCALE\n40\n3.0\n0\nENDSEC\n"
                   "0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
        return path;
    };
    const QString plan = write(QStringLiteral("plan.dxf"));
    const QString other = write(QStringLiteral("other.dxf"));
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
    send(QStringLiteral("OPEN;%1;").arg(other));
    send(QStringLiteral("LTSCALE;8;"));

    REQUIRE_MESSAGE(waitForAutoSaves(folder, 2, 70000), velmc.report());
    const QStringList files = autoSaveFiles(folder);
    REQUIRE(files.size() == 2);
    const auto fileOf = [&](const QString& base) {
        const auto it = std::find_if(files.cbegin(), files.cend(),
                                     [&](const QString& f) { return f.startsWith(base + QLatin1Char('_')); });
        return it == files.cend() ? QString() : QDir(folder).filePath(*it);
    };
    const QString autoSaved = fileOf(QStringLiteral("plan"));
    const QString otherAutoSaved = fileOf(QStringLiteral("other"));
    REQUIRE_FALSE(autoSaved.isEmpty());
    REQUIRE_FALSE(otherAutoSaved.isEmpty());
    QString output;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), autoSaved, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 6.0);
    // The drawing's own file is never the autosave's.
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), plan, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 3.0);

    // The active drawing (the one opened last) is saved: its autosave goes,
    // the other's stays.
    send(QStringLiteral("QSAVE;"));
    CHECK_MESSAGE(velmc.waitForLog(QStringLiteral("Autosave file \"") + otherAutoSaved + QStringLiteral("\" removed")),
                  velmc.report());
    CHECK_FALSE(QFileInfo::exists(otherAutoSaved));
    CHECK(QFileInfo::exists(autoSaved));

    velmc.signal(SIGKILL);
    velmc.finish();
    CHECK(autoSaveFiles(folder) == QStringList{QFileInfo(autoSaved).fileName()});
}

// A signal to end (SIGTERM, as the desktop or `kill` sends it) while the
// program is busy: it ends through its normal shut-down, and a drawing
// changed before is written to its autosave file. The busy states: a read
// of a drawing that takes long (it breaks off), a LISP loop that never ends
// (its break poll stops it), a command waiting at its prompt (LINE's first
// point).
TEST_CASE("SIGTERM during a long read, a LISP loop or a prompt ends velmc through its shut-down, and the autosave "
          "of the changed drawing is written")
{
    const struct Row
    {
        const char* what;
        const char* typed;   // sent after the drawing was changed
        const char* underway; // the system log (log:) or the command window says it runs
    } rows[] = {
        {"long read", "OPEN;%1;", "log:CKrDocumentManagerImpl::OpenDocument loading file..."},
        {"LISP loop", "(while T (setq krbusy 1))", "(while T (setq krbusy 1))"},
        {"prompt", "LINE;", "Command: LINE"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.what));
        Folders folders;
        EnableCommandChannel(folders, QStringLiteral("a"));
        const QString folder = folders.path(QStringLiteral("autosave"));
        REQUIRE(QDir().mkpath(folder));
        const QString plan = folders.path(QStringLiteral("plan.dxf"));
        {
            QFile file(plan);
            REQUIRE(file.open(QIODevice::WriteOnly));
            file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n9\n$LTSCALE\n40\n3.0\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
        }
        // A drawing whose read takes a while: several hundred thousand
        // lines (the read breaks off at its next step once the signal came).
        const QString big = folders.path(QStringLiteral("big.dxf"));
        if (QString::fromLatin1(row.what) == QLatin1String("long read")) {
            QFile file(big);
            REQUIRE(file.open(QIODevice::WriteOnly));
            file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n");
            for (int i = 0; i < 400000; ++i)
                file.write(QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n0\n30\n0\n11\n%1\n21\n1\n31\n0\n").arg(i).toLatin1());
            file.write("0\nENDSEC\n0\nEOF\n");
        }
        Velmc velmc(folders, QStringLiteral("a"), {plan});
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;SAVETIME;10;")));
        REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("SAVEFILEPATH;%1;").arg(folder)));
        REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("LTSCALE;6;")));
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LTSCALE <3")),
                        velmc.report());
        // The busy state does not answer the sender: its wait is short.
        const int readsBefore = velmc.log().count(QStringLiteral("OpenDocument loading file..."));
        QString typed = QString::fromLatin1(row.typed);
        typed.replace(QLatin1String("%1"), big);
        SendCommand(folders, QStringLiteral("a"), typed, 1, 500);
        const QString underway = QString::fromLatin1(row.underway);
        if (underway.startsWith(QLatin1String("log:")))
            REQUIRE_MESSAGE(WaitFor([&] { return velmc.log().count(underway.mid(4)) > readsBefore; }), velmc.report());
        else
            REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, underway), velmc.report());

        velmc.signal(SIGTERM);
        const int status = velmc.finish();
        INFO(velmc.report());
        REQUIRE_FALSE(velmc.crashed());
        CHECK(status == 0);
        CHECK(InOrder(folders.phases(QStringLiteral("a")),
                      {QStringLiteral("Exit Application Initiation"), QStringLiteral("Exit Done")}));
        if (QString::fromLatin1(row.what) == QLatin1String("long read"))
            CHECK(velmc.log().contains(QStringLiteral("Refused drawing \"%1\": The read was broken off: the program is "
                                                      "ending.")
                                           .arg(big)));
        // The changed drawing's autosave file, with the change.
        const QStringList files = autoSaveFiles(folder);
        REQUIRE(files.size() == 1);
        QFile saved(QDir(folder).filePath(files.first()));
        REQUIRE(saved.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = saved.readAll().split('\n');
        int at = -1;
        for (int i = 0; i < lines.size() && at < 0; ++i)
            if (lines.at(i).trimmed() == "$LTSCALE")
                at = i;
        REQUIRE(at >= 0);
        REQUIRE(at + 2 < lines.size());
        CHECK(lines.at(at + 2).trimmed().toDouble() == 6.0);
    }
}
