// The commands of the command module stand-in in a running velmc, driven
// through its command channel like typed input (each ";" ends an answer):
// opening, saving, closing, undoing and leaving, with the drawings read
// back by ezdxf.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QSysInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <doctest/doctest.h>
#include <vector>

using namespace KrProcessTest;

namespace {
const bool kExtNoEzdxf = QStringLiteral(KR_EZDXF_PYTHON).isEmpty();
const bool kExtNoPictures = kExtNoEzdxf || NoPdfRenderer();

// A velmc with its command channel, at its command prompt.
using ExtSession = ChannelSession;

QByteArray extFileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

// The corpus of drawings that a tool of its own writes.
QString extCorpus(const Folders& folders)
{
    const QString folder = folders.path(QStringLiteral("corpus"));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_DXF_CORPUS_SCRIPT), {folder, QStringLiteral("10")}, &output) == 0,
                    output.toStdString());
    return folder;
}

// A copy of a corpus drawing under a name of its own.
QString extCopy(const QString& corpus, const char* drawing, const QString& target)
{
    QFile::remove(target);
    REQUIRE(QFile::copy(corpus + QLatin1Char('/') + QLatin1String(drawing), target));
    return target;
}

int extLogCount(const QString& log, const QString& text)
{
    return log.split(QLatin1Char('\n')).filter(text).size();
}
} // namespace

TEST_CASE("OPEN, ZOOM E, SAVEAS DXF 2000 under a new name and CLOSE: the copy reads back with the same entities, "
          "one log line for the open and one for the save" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const QString source = corpus + QStringLiteral("/r2018_rich.dxf");
    const QString copy = s.folders.path(QStringLiteral("copy 2000.dxf"));
    s.run(QStringLiteral("OPEN;%1;").arg(source));
    CHECK(s.openDrawing() == QLatin1String("r2018_rich.dxf"));
    s.run(QStringLiteral("ZOOM;E;"));
    // Center takes a point and a height or a factor; a paper scale (nXP)
    // needs a layout viewport, which model space is not.
    s.run(QStringLiteral("ZOOM;C;10,10;50;"));
    s.run(QStringLiteral("'ZOOM;C;10,10;2x;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Requires")));
    s.run(QStringLiteral("ZOOM;2XP;"));
    CHECK(s.lastHistory().contains(QStringLiteral("applies in a layout viewport only")));
    // A name with a blank in quotes: the closing quote ends the answer.
    s.run(QStringLiteral("SAVEAS;F;2000;\"%1\"").arg(copy));
    CHECK(s.openDrawing() == QLatin1String("copy 2000.dxf"));
    s.run(QStringLiteral("CLOSE"));
    CHECK_FALSE(s.history().contains(QStringLiteral("Save changes")));
    CHECK(s.openDrawing() != QLatin1String("copy 2000.dxf"));

    QString output;
    CHECK_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("entities"), source, copy}, &output) == 0,
                  output.toStdString());
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("version"), copy}, &output) == 0);
    CHECK(output.trimmed() == QLatin1String("AC1015"));
    const QString log = s.velmc->log();
    CHECK(extLogCount(log, QStringLiteral("Opened drawing \"") + source) == 1);
    CHECK(extLogCount(log, QStringLiteral("Saved drawing \"") + copy) == 1);
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("QSAVE writes the version the drawing was read in, else the oldest newer one this program writes, and "
          "says so once; ezdxf reads each back with its entities" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const auto corpusFile = [&](const char* name) { return corpus + QLatin1Char('/') + QLatin1String(name); };
    // An R14 drawing: the 2000 drawing under R14's version (R14 holds it alike).
    const QString r14 = s.folders.path(QStringLiteral("r14.dxf"));
    {
        QFile in(corpusFile("r2000_rich.dxf"));
        REQUIRE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        REQUIRE(bytes.contains("\nAC1015\n"));
        bytes.replace("\nAC1015\n", "\nAC1014\n");
        QFile out(r14);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // A 2007 drawing, made by SAVEAS.
    const QString r2007 = s.folders.path(QStringLiteral("r2007.dxf"));
    s.run(QStringLiteral("OPEN;%1;").arg(corpusFile("r2018_rich.dxf")));
    s.run(QStringLiteral("SAVEAS;F;2007;%1").arg(r2007));
    s.run(QStringLiteral("CLOSE"));
    const struct
    {
        const char* read;   // the drawing QSAVE saves (a copy of it)
        QString path;
        const char* source; // the corpus drawing that holds its entities
        const char* saved;  // $ACADVER of the result
        const char* told;   // the line QSAVE says once, or null
    } rows[] = {
        {"R12", extCopy(corpus, "r12_basic.dxf", s.folders.path(QStringLiteral("r12.dxf"))), "r12_basic.dxf", "AC1009", nullptr},
        {"2000", extCopy(corpus, "r2000_rich.dxf", s.folders.path(QStringLiteral("r2000.dxf"))), "r2000_rich.dxf", "AC1015",
         nullptr},
        {"2007", r2007, "r2018_rich.dxf", "AC1021", nullptr},
        {"2010", extCopy(corpus, "r2010_rich.dxf", s.folders.path(QStringLiteral("r2010.dxf"))), "r2010_rich.dxf", "AC1024",
         nullptr},
        {"R14", r14, "r2000_rich.dxf", "AC1015",
         "r14.dxf was read as version R14, which this program does not write; it was saved as version 2000."},
    };
    for (const auto& row : rows) {
        CAPTURE(row.read);
        s.run(QStringLiteral("OPEN;%1;").arg(row.path));
        s.run(QStringLiteral("QSAVE"));
        const QString first = s.lastHistory();
        s.run(QStringLiteral("QSAVE"));
        const QString second = s.lastHistory();
        s.run(QStringLiteral("CLOSE"));
        CHECK_FALSE(first.contains(QStringLiteral("was not saved")));
        if (row.told) {
            CHECK(first.contains(QLatin1String(row.told)));
            CHECK_FALSE(second.contains(QLatin1String(row.told)));
        } else {
            CHECK_FALSE(first.contains(QStringLiteral("which this program does not write")));
        }
        QString output;
        REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("version"), row.path}, &output) == 0);
        CHECK(output.trimmed() == QLatin1String(row.saved));
        CHECK_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT),
                               {QStringLiteral("entities"), corpusFile(row.source), row.path}, &output) == 0,
                      output.toStdString());
    }
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("CLOSE asks about a changed drawing: Cancel keeps it, No closes without writing, Yes saves and closes; "
          "QSAVE of a new drawing asks for a name; failed saves keep the files and the changes" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const QString plan = extCopy(corpus, "r2018_rich.dxf", s.folders.path(QStringLiteral("plan.dxf")));
    const QByteArray before = extFileHash(plan);

    // Unchanged: no question. (A command that opens or closes a drawing ends
    // its text: what follows it would go to the drawing it left.)
    s.run(QStringLiteral("OPEN;%1;").arg(plan));
    s.run(QStringLiteral("CLOSE"));
    CHECK_FALSE(s.history().contains(QStringLiteral("Save changes to")));

    s.run(QStringLiteral("OPEN;%1;").arg(plan));
    s.run(QStringLiteral("LTSCALE;7;"));
    s.run(QStringLiteral("CLOSE;Cancel"));
    CHECK(s.history().contains(QStringLiteral("Save changes to plan.dxf? [Yes/No/Cancel] <Yes>: ")));
    CHECK(s.openDrawing() == QLatin1String("plan.dxf"));
    s.run(QStringLiteral("CLOSE;No"));
    CHECK(s.openDrawing() != QLatin1String("plan.dxf"));
    CHECK(extFileHash(plan) == before);

    s.run(QStringLiteral("OPEN;%1;").arg(plan));
    s.run(QStringLiteral("LTSCALE;7;"));
    s.run(QStringLiteral("CLOSE;Yes"));
    CHECK(s.openDrawing() != QLatin1String("plan.dxf"));
    QString output;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), plan, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 7.0);
    CHECK(QFileInfo::exists(s.folders.path(QStringLiteral("plan.bak"))));

    SUBCASE("QSAVE of a new drawing saves it as SAVEAS does")
    {
        const QString named = s.folders.path(QStringLiteral("new plan.dxf"));
        s.run(QStringLiteral("NEW"));
        s.run(QStringLiteral("LTSCALE;3;"));
        s.run(QStringLiteral("QSAVE;\"%1\"").arg(named));
        CHECK(s.history().contains(QStringLiteral("Options: Format\nSave drawing as\u00bb")));
        CHECK(s.openDrawing() == QLatin1String("new plan.dxf"));
        REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT),
                         {QStringLiteral("header"), named, QStringLiteral("$LTSCALE")}, &output) == 0);
        CHECK(output.trimmed().toDouble() == 3.0);
        s.run(QStringLiteral("DBMOD"));
        CHECK(s.lastHistory().contains(QStringLiteral("DBMOD = 0 (read only)")));
    }
    SUBCASE("a save into a folder nobody may write, as DWG, or to a link")
    {
        s.run(QStringLiteral("OPEN;%1;").arg(plan));
        s.run(QStringLiteral("LTSCALE;9;"));
        const QByteArray saved = extFileHash(plan);
        // /proc takes no files, not even from root.
        s.run(QStringLiteral("SAVEAS;/proc/plan.dxf;"));
        CHECK(s.lastHistory().contains(QStringLiteral("The drawing was not saved to /proc/plan.dxf: ")));
        s.run(QStringLiteral("SAVEAS;%1;").arg(s.folders.path(QStringLiteral("plan.dwg"))));
        CHECK(s.lastHistory().contains(QStringLiteral("Binary DWG files are not written by this build")));
        CHECK(s.lastHistory().contains(QStringLiteral("ASCII DXF")));
        CHECK_FALSE(QFileInfo::exists(s.folders.path(QStringLiteral("plan.dwg"))));
        CHECK(extFileHash(plan) == saved);
        CHECK(s.openDrawing() == QLatin1String("plan.dxf"));
        s.run(QStringLiteral("DBMOD"));
        CHECK(s.lastHistory().contains(QRegularExpression(QStringLiteral("DBMOD = [1-9][0-9]* \\(read only\\)"))));

        // A link is written through: its target gets the drawing, the link stays.
        const QString target = s.folders.path(QStringLiteral("target.dxf"));
        const QString link = s.folders.path(QStringLiteral("link.dxf"));
        extCopy(corpus, "r12_basic.dxf", target);
        REQUIRE(QFile::link(target, link));
        s.run(QStringLiteral("SAVEAS;%1;Y;").arg(link));
        CHECK(QFileInfo(link).isSymLink());
        REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT),
                         {QStringLiteral("header"), target, QStringLiteral("$LTSCALE")}, &output) == 0);
        CHECK(output.trimmed().toDouble() == 9.0);
        CHECK(s.openDrawing() == QLatin1String("target.dxf"));

        // A name with a control character is refused before anything is written.
        s.run(QStringLiteral("SAVEAS;%1\x07.dxf;").arg(s.folders.path(QStringLiteral("bell"))));
        CHECK(s.lastHistory().contains(QStringLiteral("A file name holds no control characters.")));
    }
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("file names: a typed name of another drawing asks before it is replaced; with FILEDIA 1 the answer that "
          "follows the command stands in for the file dialog" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const QString plan = extCopy(corpus, "r2018_rich.dxf", s.folders.path(QStringLiteral("plan.dxf")));
    const QString other = extCopy(corpus, "r12_basic.dxf", s.folders.path(QStringLiteral("other.dxf")));
    const QByteArray otherBefore = extFileHash(other);
    s.run(QStringLiteral("OPEN;%1;").arg(plan));
    s.run(QStringLiteral("LTSCALE;4;"));

    // No keeps the other file; Yes replaces it; the drawing's own file asks nothing.
    s.run(QStringLiteral("SAVEAS;%1;N;").arg(other));
    CHECK(s.lastHistory().contains(QStringLiteral("%1 already exists. Replace it? [Yes/No] <No>: ").arg(other)));
    CHECK(extFileHash(other) == otherBefore);
    CHECK(s.openDrawing() == QLatin1String("plan.dxf"));
    s.run(QStringLiteral("SAVEAS;%1;Y;").arg(other));
    CHECK(s.openDrawing() == QLatin1String("other.dxf"));
    QString output;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), other, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 4.0);
    s.run(QStringLiteral("LTSCALE;5;"));
    s.run(QStringLiteral("SAVEAS;%1;").arg(other));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Replace it?")));

    // The dialog's stand-in: the next answer, quotes and trailing blanks
    // taken off; the prompt is not asked on the command line.
    s.run(QStringLiteral("FILEDIA;1;"));
    const QString third = s.folders.path(QStringLiteral("third plan.dxf"));
    s.run(QStringLiteral("SAVEAS;\"%1\"").arg(third));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Save drawing as")));
    CHECK(s.openDrawing() == QLatin1String("third plan.dxf"));
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), third, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 5.0);
    s.run(QStringLiteral("CLOSE"));
    s.run(QStringLiteral("OPEN;%1;").arg(plan));
    CHECK(s.openDrawing() == QLatin1String("plan.dxf"));
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("UNDO 2 takes two variable settings back (2.5 is asked again), REDO sets the last again, U after OPEN "
          "changes nothing and says so; Back stops at a Mark, a Begin/End group is one step, Control One keeps "
          "the last command only" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const QString plan = extCopy(corpus, "r2018_rich.dxf", s.folders.path(QStringLiteral("plan.dxf")));
    s.run(QStringLiteral("OPEN;%1;").arg(plan));
    s.run(QStringLiteral("U;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Everything has been undone")));
    const QString ltscale = s.value(QStringLiteral("LTSCALE"));
    const QString textsize = s.value(QStringLiteral("TEXTSIZE"));
    REQUIRE(ltscale == QLatin1String("2.5")); // as the corpus wrote it
    REQUIRE(textsize == QLatin1String("3.5"));
    // Every command is a step of its own: the two settings come right before
    // the undo, and the redo right after it.
    s.run(QStringLiteral("LTSCALE;6;"));
    s.run(QStringLiteral("SETVAR;TEXTSIZE;8;"));
    s.run(QStringLiteral("UNDO;2;"));
    // Steps that are no group are undone without the group's echo.
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("GROUP")));
    CHECK(s.value(QStringLiteral("LTSCALE")) == ltscale);
    CHECK(s.value(QStringLiteral("TEXTSIZE")) == textsize);
    // A count that is no whole number is refused and asked for again.
    s.run(QStringLiteral("LTSCALE;6;"));
    s.run(QStringLiteral("UNDO;2.5;1;"));
    CHECK(s.lastHistory().contains(QStringLiteral("2.5\nRequires a positive whole number or an option keyword.\n"
                                                  "Enter the number of operations to undo")));
    CHECK(s.value(QStringLiteral("LTSCALE")) == ltscale);

    s.run(QStringLiteral("LTSCALE;6;"));
    s.run(QStringLiteral("SETVAR;TEXTSIZE;8;"));
    s.run(QStringLiteral("UNDO;2;"));
    s.run(QStringLiteral("REDO;"));
    CHECK(s.value(QStringLiteral("LTSCALE")) == QLatin1String("6"));
    CHECK(s.value(QStringLiteral("TEXTSIZE")) == textsize);
    // A command since the undo ends what could be redone.
    s.run(QStringLiteral("REDO;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Nothing to redo")));

    // Mark and Back: what came after the mark goes, what came before stays.
    s.run(QStringLiteral("LTSCALE;7;"));
    s.run(QStringLiteral("UNDO;M;"));
    s.run(QStringLiteral("LTSCALE;8;"));
    s.run(QStringLiteral("SETVAR;TEXTSIZE;9;"));
    s.run(QStringLiteral("UNDO;B;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Mark encountered")));
    CHECK(s.value(QStringLiteral("LTSCALE")) == QLatin1String("7"));
    CHECK(s.value(QStringLiteral("TEXTSIZE")) == textsize);
    // Begin and End: the commands between them are one step.
    s.run(QStringLiteral("UNDO;BE;"));
    s.run(QStringLiteral("LTSCALE;9;"));
    s.run(QStringLiteral("SETVAR;TEXTSIZE;10;"));
    s.run(QStringLiteral("UNDO;E;"));
    s.run(QStringLiteral("U;"));
    // Undoing the group echoes it, once.
    CHECK(s.lastHistory().count(QRegularExpression(QStringLiteral("^GROUP$"), QRegularExpression::MultilineOption)) == 1);
    CHECK(s.value(QStringLiteral("LTSCALE")) == QLatin1String("7"));
    CHECK(s.value(QStringLiteral("TEXTSIZE")) == textsize);
    // Control One: only the last command can be undone.
    s.run(QStringLiteral("UNDO;C;O;"));
    s.run(QStringLiteral("LTSCALE;11;"));
    s.run(QStringLiteral("LTSCALE;12;"));
    s.run(QStringLiteral("UNDO;3;"));
    s.run(QStringLiteral("U;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Everything has been undone")));
    CHECK(s.value(QStringLiteral("LTSCALE")) == QLatin1String("11"));
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("a command that changed nothing leaves no undo step: U after an empty COPY takes back the command before it")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString ltscale = s.value(QStringLiteral("LTSCALE"));
    s.run(QStringLiteral("LTSCALE;6;"));
    s.run(QStringLiteral("COPY;;")); // no objects: nothing copied
    s.run(QStringLiteral("U;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Undo COPY")));
    CHECK(s.lastHistory().contains(QStringLiteral("Undo LTSCALE")));
    CHECK(s.value(QStringLiteral("LTSCALE")) == ltscale);
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("a drawing's lock file left by a session that was killed is taken over when the drawing is opened, and "
          "the history says whose it was")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString drawing = s.folders.path(QStringLiteral("title.dxf"));
    s.run(QStringLiteral("SAVEAS;%1;").arg(drawing));
    s.run(QStringLiteral("SAVEAS;%1;").arg(s.folders.path(QStringLiteral("other.dxf"))));
    REQUIRE(QFileInfo::exists(drawing));
    // A session that held the drawing's lock and was killed (kill -9).
    const QString lockFile = s.folders.path(QStringLiteral(".~lock.title.dxf#"));
    QProcess holder;
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, os, socket, sys\n"
                                 "f = open(sys.argv[1], 'w')\n"
                                 "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                 "f.write('%d %s\\n' % (os.getpid(), socket.gethostname()))\n"
                                 "f.flush()\n"
                                 "os.kill(os.getpid(), 9)\n"),
                  lockFile});
    REQUIRE(holder.waitForFinished(30000));
    REQUIRE(holder.exitStatus() == QProcess::CrashExit);
    REQUIRE(QFileInfo::exists(lockFile));
    QFile owner(lockFile);
    REQUIRE(owner.open(QIODevice::ReadOnly));
    const QString killed = QString::fromUtf8(owner.readAll()).section(QLatin1Char(' '), 0, 0);
    owner.close();

    s.run(QStringLiteral("OPEN;%1;").arg(drawing));
    CHECK(s.openDrawing() == QLatin1String("title.dxf"));
    CHECK(s.history().contains(QStringLiteral("title.dxf that process %1 on %2 left when it ended was taken over.")
                                   .arg(killed, QSysInfo::machineHostName())));
    // Whatever lock the drawing has now is no longer the killed process's.
    QFile after(lockFile);
    if (after.open(QIODevice::ReadOnly))
        CHECK_FALSE(QString::fromUtf8(after.readAll()).startsWith(killed + QLatin1Char(' ')));
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("EXIT asks about each changed drawing: Cancel keeps the program and both drawings; Yes to both saves "
          "both and ends through the normal shut-down" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const QString first = extCopy(corpus, "r2018_rich.dxf", s.folders.path(QStringLiteral("first.dxf")));
    const QString second = extCopy(corpus, "r2000_rich.dxf", s.folders.path(QStringLiteral("second.dxf")));
    s.run(QStringLiteral("OPEN;%1;").arg(first));
    s.run(QStringLiteral("LTSCALE;4;"));
    s.run(QStringLiteral("OPEN;%1;").arg(second));
    s.run(QStringLiteral("LTSCALE;5;"));
    const QByteArray firstBefore = extFileHash(first);
    s.run(QStringLiteral("EXIT;No;Cancel"));
    CHECK(s.history().contains(QStringLiteral("Save changes to first.dxf?")));
    CHECK(s.history().contains(QStringLiteral("Save changes to second.dxf?")));
    CHECK(extFileHash(first) == firstBefore);
    CHECK(s.openDrawing() == QLatin1String("second.dxf"));
    s.run(QStringLiteral("SETACTIVEDOCUMENT;_NU;1;"));
    CHECK(s.openDrawing() == QLatin1String("first.dxf"));

    s.send(QStringLiteral("QUIT;Yes;Yes"));
    CHECK(s.velmc->finish() == 0);
    QString output;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), first, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 4.0);
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("header"), second, QStringLiteral("$LTSCALE")},
                     &output) == 0);
    CHECK(output.trimmed().toDouble() == 5.0);
    const QString log = s.velmc->log();
    CHECK(log.contains(QStringLiteral("Exit Done")));
    CHECK(s.folders.sessionFolder(QStringLiteral("a")).contains(QStringLiteral("/good/")));
}

namespace {
void extWriteScript(const QString& path, const QByteArray& lines)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines);
}
} // namespace

TEST_CASE("A start-up script (/b) runs in the first drawing only; LOADSCRIPT runs a trusted script")
{
    Folders folders;
    // The scripts lie below a folder the security settings trust.
    const QString trusted = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(trusted + QStringLiteral("/scripts")));
    const QString startup = trusted + QStringLiteral("/scripts/set up.scr");
    extWriteScript(startup, "USERI1\n7\n");
    extWriteScript(trusted + QStringLiteral("/scripts/later.scr"), "USERI2\n5\n");
    extWriteScript(folders.path(QStringLiteral("untrusted.scr")), "USERI3\n9\n");

    EnableCommandChannel(folders, QStringLiteral("a"));
    ExtSession s(folders, {QStringLiteral("/b"), trusted + QStringLiteral("/scripts/set up")},
                 {{QStringLiteral("PROGRAMFILES"), trusted}});
    INFO("history:\n" << s.history().toStdString());
    // The switch names the script without its suffix and with a blank.
    CHECK(s.value(QStringLiteral("USERI1")) == QLatin1String("7"));

    s.run(QStringLiteral("NEW"));
    CHECK(s.value(QStringLiteral("USERI1")) == QLatin1String("0"));

    s.run(QStringLiteral("LOADSCRIPT;\"%1\";").arg(trusted + QStringLiteral("/scripts/later")));
    CHECK(s.value(QStringLiteral("USERI2")) == QLatin1String("5"));

    const QString untrusted = folders.path(QStringLiteral("untrusted.scr"));
    s.run(QStringLiteral("LOADSCRIPT;%1;").arg(untrusted));
    // The refusal says why: the folder and the setting.
    CHECK(s.lastHistory().contains(
        QStringLiteral("Cannot run script %1: its folder %2 is not a trusted folder, and SECURELOAD 1")
            .arg(untrusted, QFileInfo(untrusted).absolutePath())));
    CHECK(s.velmc->log().contains(QStringLiteral("Cannot run script %1: its folder").arg(untrusted)));
    CHECK(s.value(QStringLiteral("USERI3")) == QLatin1String("0"));

    s.run(QStringLiteral("LOADSCRIPT;%1;").arg(folders.path(QStringLiteral("nosuch"))));
    CHECK(s.lastHistory().contains(QStringLiteral("Cannot find script")));
}

TEST_CASE("A start-up script (/b) outside the trusted folders is refused where a batch run sees it: on standard error "
          "and in the system log, naming the script and how to trust its folder")
{
    Folders folders;
    const QString script = folders.path(QStringLiteral("batch.scr"));
    extWriteScript(script, "USERI1\n7\n");
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/nologo"), QStringLiteral("/b"), script});
    REQUIRE(velmc.started());
    // The setting that refuses it is named too.
    const QString refusal = QStringLiteral("Cannot run the start-up script %1: its folder %2 is not a trusted folder, "
                                           "and SECURELOAD 1 loads such a file only when asked to")
                                .arg(script, QFileInfo(script).absolutePath());
    CHECK_MESSAGE(velmc.waitForLog(refusal), velmc.report());
    CHECK(velmc.log().contains(
        QStringLiteral("To trust it, add %1 to TRUSTEDPATHS").arg(QFileInfo(script).absolutePath())));
    // The alert of a session with a screen is a record of its own here
    // (no dialog can show offscreen).
    CHECK_MESSAGE(velmc.waitForLog(QStringLiteral("MessageBox")), velmc.report());
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
    CHECK_MESSAGE(velmc.output().contains(QStringLiteral("velmc: ") + refusal), velmc.report());
}

TEST_CASE("a drawing script in the program: LINE, CIRCLE, a window selection and ERASE, MOVE and COPY each make "
          "one undo step; the drawing saved after each step and after its undo reads back with ezdxf" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    struct Step
    {
        const char* script;
        const char* after; // the model space as ezdxf reads it
    };
    // Each step starts from what the one before left; U takes it back, and
    // the step runs once more for the next one.
    const Step steps[] = {
        {"LINE;0,0;10,0;10,10;;", "LINE 0,0 10,0; LINE 10,0 10,10"},
        {"CIRCLE;5,5;2;", "LINE 0,0 10,0; LINE 10,0 10,10; CIRCLE 5,5 r2"},
        // The window holds the first line only.
        {"ERASE;W;-1,-1;11,1;;", "LINE 10,0 10,10; CIRCLE 5,5 r2"},
        {"MOVE;L;;0,0;5,0;", "LINE 10,0 10,10; CIRCLE 10,5 r2"},
        {"COPY;L;;0,0;0,3;", "LINE 10,0 10,10; CIRCLE 10,5 r2; CIRCLE 10,8 r2"},
    };
    QStringList files, expected;
    QString before;
    int index = 0;
    const auto save = [&](const QString& shown) {
        const QString file = s.folders.path(QStringLiteral("step%1.dxf").arg(++index));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
        files << file;
        expected << shown;
    };
    for (const Step& step : steps) {
        s.run(QString::fromLatin1(step.script));
        save(QString::fromLatin1(step.after));
        s.run(QStringLiteral("U"));
        save(before);
        s.run(QString::fromLatin1(step.script));
        before = QString::fromLatin1(step.after);
    }
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), QStringList{QStringLiteral("geometry")} + files,
                             &output) == 0,
                    output.toStdString());
    const QStringList read = output.split(QLatin1Char('\n')).mid(0, files.size());
    for (int i = 0; i < files.size(); ++i) {
        CAPTURE(files[i].toStdString());
        CHECK(read.value(i) == expected[i]);
    }
}

namespace {
// ACTPATH as the program shows it; the empty answer keeps it.
QString extActionFolder(ExtSession& s)
{
    s.run(QStringLiteral("ACTPATH;;"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Enter new value for ACTPATH <([^>]*)>:")).match(s.lastHistory());
    return m.hasMatch() ? m.captured(1) : QString();
}

// Each file's model space as ezdxf reads it, one a line.
QStringList extGeometry(const QStringList& files)
{
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), QStringList{QStringLiteral("geometry")} + files,
                             &output) == 0,
                    output.toStdString());
    return output.split(QLatin1Char('\n')).mid(0, files.size());
}
} // namespace

TEST_CASE("the action recorder: LINE and CIRCLE recorded with ACTRECORD, saved by ACTSTOP as \"Türen\" in "
          "ACTPATH (a name with a blank is refused: typing it would end at the blank), and played in a new "
          "drawing by typing the name; UNDO after a SAVEAS takes the playback back, and the command line takes the "
          "next command" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString folder = QDir(extActionFolder(s)).absolutePath();
    REQUIRE_FALSE(folder.isEmpty());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("ACTRECORD"));
    CHECK(s.lastHistory().contains(QStringLiteral("Recording actions")));
    s.run(QStringLiteral("ACTRECORDERSTATE"));
    CHECK(s.lastHistory().contains(QStringLiteral("ACTRECORDERSTATE = 1")));
    s.run(QStringLiteral("LINE;0,0;10,0;;CIRCLE;5,5;2;"));
    // A name with a blank (quoted, as any answer with a blank) is refused
    // and the name asked again; then one with a letter beyond ASCII.
    s.run(QStringLiteral("ACTSTOP;\"Zwei Türen\";Türen;"));
    CHECK(s.lastHistory().contains(QStringLiteral("An action macro's name cannot hold a blank")));
    CHECK_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Zwei Türen.am"))));
    const QString file = QDir(folder).filePath(QStringLiteral("Türen.am"));
    CHECK(s.lastHistory().contains(QStringLiteral("Action macro \"Türen\" is saved as")));
    REQUIRE(QFileInfo::exists(file));
    s.run(QStringLiteral("ACTRECORDERSTATE"));
    CHECK(s.lastHistory().contains(QStringLiteral("ACTRECORDERSTATE = 0")));
    QFile written(file);
    REQUIRE(written.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(written.readAll());
    CHECK(xml.contains(QStringLiteral("<macro name=\"Türen\">")));
    CHECK(xml.contains(QStringLiteral("name=\"LINE\"")));
    CHECK(xml.contains(QStringLiteral("name=\"CIRCLE\"")));

    // A command's name, a macro's (any letter case) and one no file can
    // have are refused, and the name is asked again.
    s.run(QStringLiteral("ACTRECORD;LINE;1,1;2,2;;ACTSTOP;LINE;a/b;türen;Noch-eine;"));
    CHECK(s.lastHistory().contains(QStringLiteral("\"LINE\" is the name of a command.")));
    CHECK(s.lastHistory().contains(QStringLiteral("cannot hold \"/\"")));
    CHECK(s.lastHistory().contains(QStringLiteral("An action macro \"Türen\" exists already.")));
    CHECK(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Noch-eine.am"))));

    // Played in a new drawing by typing its name (in any letter case); a
    // SAVEAS after it keeps it one step back: UNDO takes the playback back.
    // Then the command line takes the next command.
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("türen"));
    CHECK(s.lastHistory().contains(QStringLiteral("** Play of \"Türen\" macro completed. **")));
    const QString played = s.folders.path(QStringLiteral("played.dxf"));
    const QString undone = s.folders.path(QStringLiteral("undone.dxf"));
    const QString after = s.folders.path(QStringLiteral("after.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(played));
    s.run(QStringLiteral("UNDO;1;"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(undone));
    s.run(QStringLiteral("Türen"));
    s.run(QStringLiteral("CIRCLE;20,20;1;"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(after));
    const QStringList read = extGeometry({played, undone, after});
    CHECK(read.value(0).toStdString() == "LINE 0,0 10,0; CIRCLE 5,5 r2");
    CHECK(read.value(1).toStdString() == "");
    CHECK(read.value(2).toStdString() == "LINE 0,0 10,0; CIRCLE 5,5 r2; CIRCLE 20,20 r1");
}

TEST_CASE("input sent while an action macro plays waits for the macro: each of the macro's LINE segments gets its "
          "recorded points, and the CIRCLE sent meanwhile runs after the macro" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    QString recorded = QStringLiteral("ACTRECORD;LINE;0,0");
    QStringList segments;
    for (int i = 1; i <= 40; ++i) {
        recorded += QStringLiteral(";%1,0").arg(i);
        segments << QStringLiteral("LINE %1,0 %2,0").arg(i - 1).arg(i);
    }
    s.run(recorded + QStringLiteral(";;ACTSTOP;Kette;"));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Action macro \"Kette\" is saved")));
    s.run(QStringLiteral("NEW"));
    // The macro's name, and at once (not waiting for the macro) a command.
    SendCommand(s.folders, QStringLiteral("a"), QStringLiteral("Kette"), 1, 1);
    s.send(QStringLiteral("CIRCLE;100,100;5;"));
    s.settle();
    REQUIRE(s.history().contains(QStringLiteral("** Play of \"Kette\" macro completed. **")));
    const QString saved = s.folders.path(QStringLiteral("chain.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(saved));
    CHECK(extGeometry({saved}).value(0).toStdString() ==
          (segments.join(QStringLiteral("; ")) + QStringLiteral("; CIRCLE 100,100 r5")).toStdString());
}

TEST_CASE("the action recorder records in its own drawing only: what is drawn in a drawing made meanwhile is left "
          "out, and the recording goes on once its drawing is active again")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString folder = QDir(extActionFolder(s)).absolutePath();
    REQUIRE_FALSE(folder.isEmpty());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("ACTRECORD"));
    s.run(QStringLiteral("CIRCLE;5,5;2;"));
    // A new drawing: nothing records there.
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("ACTRECORDERSTATE"));
    CHECK(s.lastHistory().contains(QStringLiteral("ACTRECORDERSTATE = 0")));
    s.run(QStringLiteral("LINE;0,0;10,0;;"));
    s.run(QStringLiteral("CLOSE;No"));
    // Back in the recording drawing.
    s.run(QStringLiteral("ACTRECORDERSTATE"));
    CHECK(s.lastHistory().contains(QStringLiteral("ACTRECORDERSTATE = 1")));
    s.run(QStringLiteral("CIRCLE;20,20;1;"));
    s.run(QStringLiteral("ACTSTOP;Eigene;"));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Action macro \"Eigene\" is saved")));
    QFile file(QDir(folder).filePath(QStringLiteral("Eigene.am")));
    REQUIRE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    CHECK(xml.count(QStringLiteral("name=\"CIRCLE\"")) == 2);
    CHECK_FALSE(xml.contains(QStringLiteral("name=\"LINE\"")));
}

TEST_CASE("an action macro with a message and a base point: playing it shows the message, and the recorded "
          "relative LINE starts at the base point" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("ACTRECORD;ACTUSERMESSAGE;\"Pick the corner\";ACTBASEPOINT;5,5;LINE;@1,0;@0,1;;"
                         "ACTSTOP;Corner;"));
    CHECK(s.history().contains(QStringLiteral("The message is shown when the action macro plays.")));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Action macro \"Corner\" is saved")));

    // Played in a new drawing after a point elsewhere: the line still
    // starts from the base point.
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("LINE;40,40;50,40;;"));
    s.run(QStringLiteral("Corner"));
    CHECK(s.lastHistory().contains(QStringLiteral("** Play of \"Corner\" macro completed. **")));
    // The message went to the command line and to its box (which a run
    // without a screen answers, noting its text in the system log).
    CHECK(s.lastHistory().contains(QStringLiteral("Pick the corner")));
    CHECK(s.velmc->log().contains(QStringLiteral("Pick the corner")));
    const QString saved = s.folders.path(QStringLiteral("corner.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(saved));
    CHECK(extGeometry({saved}).value(0).toStdString() == "LINE 40,40 50,40; LINE 6,5 6,6");
}

TEST_CASE("an action macro whose LINE end point is asked of the user (ACTUSERINPUT at its prompt): playing it "
          "stops at that prompt until a point is typed, and the line goes to the typed point" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("ACTRECORD;LINE;0,0;'ACTUSERINPUT;10,0;;ACTSTOP;Asked;"));
    CHECK(s.history().contains(
        QStringLiteral("The answer to this prompt is asked of the user when the action macro plays.")));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Action macro \"Asked\" is saved")));

    s.run(QStringLiteral("NEW"));
    // Sent alone: what follows would answer the prompt. The channel replies
    // once the text has run, so while the macro waits for the user no reply
    // comes (a wait that returned at once would end the macro in time).
    CHECK_FALSE(SendCommand(s.folders, QStringLiteral("a"), QStringLiteral("Asked"), 1, 5000));
    const QString note = QStringLiteral("The action macro asks for your input; Enter takes the recorded answer <10,0,0>.");
    REQUIRE_MESSAGE(WaitFor([&] { return s.history().contains(note); }), s.velmc->report());
    // It waits there until the answer comes (had it taken the recorded
    // point, the typed one would come after the end of the macro).
    CHECK_FALSE(s.history().mid(s.history().lastIndexOf(note)).contains(QStringLiteral("macro completed")));
    s.send(QStringLiteral("30,30"));
    REQUIRE_MESSAGE(
        WaitFor([&] { return s.history().contains(QStringLiteral("** Play of \"Asked\" macro completed. **")); }),
        s.velmc->report());
    // The prompt again under the note, answered with the typed point.
    CHECK(s.history().mid(s.history().lastIndexOf(note)).contains(QStringLiteral("Specify next point or [Undo]: 30,30")));
    const QString saved = s.folders.path(QStringLiteral("asked.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(saved));
    CHECK(extGeometry({saved}).value(0).toStdString() == "LINE 0,0 30,30");
}

TEST_CASE("an action macro file whose LINE ends with a recorded Enter (return_status 5000), named beyond ASCII, is "
          "listed at the start and played by a script: LINE ends, the script's next commands and QUIT run, and the "
          "unchanged file is not written at the exit" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    Folders folders;
    const QString trusted = folders.path(QStringLiteral("programs"));
    const QString actions = folders.appData(QStringLiteral("a")) + QStringLiteral("/Actions");
    REQUIRE(QDir().mkpath(trusted));
    REQUIRE(QDir().mkpath(actions));
    // Points as value streams (type 5009, three big-endian doubles).
    const auto point = [](double x, double y) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint32(5009) << x << y << 0.0;
        return QString::fromLatin1(bytes.toBase64());
    };
    const QByteArray macro =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<macro name=\"Türen\">\n"
                       "  <action type=\"command\" name=\"LINE\">\n"
                       "    <action type=\"input\" mode=\"0\" return_status=\"5100\" result=\"%1\"/>\n"
                       "    <action type=\"input\" mode=\"0\" return_status=\"5100\" result=\"%2\"/>\n"
                       "    <action type=\"input\" mode=\"0\" return_status=\"5000\"/>\n"
                       "  </action>\n"
                       "</macro>\n")
            .arg(point(0, 0), point(10, 0))
            .toUtf8();
    const QString macroFile = actions + QStringLiteral("/Türen.am");
    extWriteScript(macroFile, macro);
    const QString saved = folders.path(QStringLiteral("played.dxf"));
    // The script plays the macro; its next line is no answer to LINE.
    extWriteScript(trusted + QStringLiteral("/play.scr"),
                   QStringLiteral("Türen\nCIRCLE\n5,5\n2\nSAVEAS\nF\n2018\n\"%1\"\nQUIT\n").arg(saved).toUtf8());

    EnableCommandChannel(folders, QStringLiteral("a"));
    ExtSession s(folders, {}, {{QStringLiteral("PROGRAMFILES"), trusted}});
    INFO("history:\n" << s.history().toStdString());
    CHECK(QDir(extActionFolder(s)).absolutePath().toStdString() == QDir(actions).absolutePath().toStdString());
    s.run(QStringLiteral("NEW"));
    s.send(QStringLiteral("LOADSCRIPT;\"%1\";").arg(trusted + QStringLiteral("/play.scr")));
    CHECK(s.velmc->finish() == 0);
    CHECK(extGeometry({saved}).value(0).toStdString() == "LINE 0,0 10,0; CIRCLE 5,5 r2");
    CHECK(s.history().contains(QStringLiteral("** Play of \"Türen\" macro completed. **")));
    QFile file(macroFile);
    REQUIRE(file.open(QIODevice::ReadOnly));
    CHECK(file.readAll() == macro);
}

TEST_CASE("a sheet made current in the program and drawn on is the drawing's active layout when saved, its entities "
          "and the other layouts' as they were, as ezdxf reads them" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString corpus = extCorpus(s.folders);
    const QString copy = s.folders.path(QStringLiteral("sheets.dxf"));
    s.run(QStringLiteral("OPEN;%1;").arg(corpus + QStringLiteral("/r2018_rich.dxf")));
    // A name with a blank is quoted, as at any prompt that ends at a blank.
    s.run(QStringLiteral("_.SHEET_CONTROL;_ACTIVATE;\"Sheet A\";"));
    s.run(QStringLiteral("CIRCLE;1,1;0.5;"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(copy));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("layouts"), copy}, &output) == 0,
                    output.toStdString());
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    CHECK(lines.value(0).toStdString() == "active: Sheet A");
    // Made current, the sheet gains its own paper viewport beside what is drawn on it.
    CHECK(lines.filter(QStringLiteral("Sheet A: ")).value(0).toStdString() == "Sheet A: CIRCLE 1, LINE 1, VIEWPORT 1");
    CHECK(lines.filter(QStringLiteral("Sheet B: ")).value(0).toStdString() == "Sheet B: ");
    CHECK(lines.filter(QStringLiteral("Model: ")).value(0).contains(QStringLiteral("DIMENSION 1")));
}

TEST_CASE("LANGUAGE typed while the program runs saves the customization files as they stand before the menu "
          "file follows the new language")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString main = s.folders.appData(QStringLiteral("a")) + QStringLiteral("/UI/en/application.xml");
    REQUIRE(QFileInfo::exists(main));
    const QDateTime before = QFileInfo(main).lastModified();
    s.run(QStringLiteral("LANGUAGE;2;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Enter new value for LANGUAGE <0>: 2")));
    // Written again now, while the program runs on (not only when it ends).
    CHECK(WaitFor([&] { return QFileInfo(main).lastModified() > before; }, 20000, 50));
    QFile written(main);
    REQUIRE(written.open(QIODevice::ReadOnly));
    CHECK(written.readAll().contains("<group name=\"MAIN\""));
}

TEST_CASE("a value refused at a variable's prompt leaves no undo step: U right after it takes back the LINE before "
          "it, for a drawing variable, a host variable, an angle and a transparent prompt inside LINE")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    for (const char* refused : {"LTSCALE;-3;", "LTSCALE;abc;", "CURSORSIZE;500;", "HPANG;400;", "LANGUAGE;99;"}) {
        CAPTURE(refused);
        s.run(QStringLiteral("LINE;0,0;5,5;;"));
        s.run(QString::fromLatin1(refused));
        CHECK(s.lastHistory().contains(QStringLiteral("to that value.")));
        s.run(QStringLiteral("U;"));
        CHECK(s.lastHistory().contains(QStringLiteral("Undo LINE")));
    }
    // Refused inside a running LINE: U after the LINE takes back the LINE.
    s.run(QStringLiteral("LINE;0,0;'LTSCALE;-3;5,5;;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Cannot set LTSCALE to that value.")));
    s.run(QStringLiteral("U;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Undo LINE")));
}

TEST_CASE("host variables typed by name: PICKBOX and its alias SELECTBOX set each other, a value out of range is "
          "refused, U takes the last setting back, and the value left at the end comes back at the next start")
{
    Folders folders;
    {
        ExtSession s(folders, {}, {}, true);
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("PICKBOX;7;"));
        CHECK(s.value(QStringLiteral("PICKBOX")) == QLatin1String("7"));
        CHECK(s.value(QStringLiteral("SELECTBOX")) == QLatin1String("7"));
        s.run(QStringLiteral("PICKBOX;60;"));
        CHECK(s.lastHistory().contains(QStringLiteral("Cannot set PICKBOX to that value.")));
        s.run(QStringLiteral("SELECTBOX;9;"));
        s.run(QStringLiteral("U;"));
        CHECK(s.value(QStringLiteral("PICKBOX")) == QLatin1String("7"));
        s.velmc->signal(SIGTERM);
        CHECK(s.velmc->finish() == 0);
    }
    // The next start, in the same folders: its log follows the first one's.
    Velmc again(folders, QStringLiteral("a"), {});
    REQUIRE(again.started());
    REQUIRE_MESSAGE(WaitFor([&again] { return again.log().count(QStringLiteral("| Execute Application\n")) >= 2; }),
                    again.report());
    CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("PICKBOX;x;")));
    CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRMARKAGAIN")));
    REQUIRE_MESSAGE(again.waitForSessionFile(kTranscriptFile, QStringLiteral("command KRMARKAGAIN")), again.report());
    const QString history = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    INFO("history:\n" << history.toStdString());
    CHECK(history.mid(history.lastIndexOf(QStringLiteral("Enter new value for PICKBOX <")))
              .startsWith(QStringLiteral("Enter new value for PICKBOX <7>")));
    again.signal(SIGTERM);
    CHECK(again.finish() == 0);
}

TEST_CASE("UNDELETE brings back what the last erasing command removed: ERASE, the Delete key's \"_ERASE\", the "
          "block-making command and the drawing-export command, as the saved drawings show" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("LINE;0,0;10,0;;"));
    const QString line = QStringLiteral("LINE 0,0 10,0");
    QStringList files, expected;
    const auto save = [&](const QString& shown) {
        const QString file = s.folders.path(QStringLiteral("undelete%1.dxf").arg(files.size() + 1));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
        files << file;
        expected << shown;
    };
    const QString exported = s.folders.path(QStringLiteral("part of it.dxf"));
    // Each erasing command empties the model; UNDELETE brings the line back.
    const QString erasing[] = {
        QStringLiteral("ERASE;L;;"),
        QStringLiteral("_ERASE;L;;"),
        QStringLiteral("-BLOCK;Bolt;5,0;L;;"),
        QStringLiteral("_-EXPORTDRAWING;\"%1\";0,0;L;;").arg(exported),
    };
    for (const QString& command : erasing) {
        s.run(command);
        save(QString());
        s.run(QStringLiteral("UNDELETE"));
        CHECK(s.lastHistory().contains(QStringLiteral("1 found")));
        save(line);
    }
    // What came back once is not brought back again.
    s.run(QStringLiteral("UNDELETE"));
    CHECK(s.lastHistory().contains(QStringLiteral("Nothing to undelete")));
    // The erasing command by its global name; a command in between that
    // erases nothing keeps the list.
    s.run(QStringLiteral("_DELETE;L;;"));
    s.run(QStringLiteral("CIRCLE;0,0;1;"));
    s.run(QStringLiteral("UNDELETE"));
    save(line + QStringLiteral("; CIRCLE 0,0 r1"));

    const QStringList read = extGeometry(files);
    for (int i = 0; i < files.size(); ++i) {
        CAPTURE(files[i].toStdString());
        CHECK(read.value(i) == expected[i]);
    }
    // The block holds the line, based at the point given; the exported
    // drawing holds it where it was, its base point the one given.
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("blocks"), files.last()}, &output) ==
                        0,
                    output.toStdString());
    CHECK(output.split(QLatin1Char('\n')).contains(QStringLiteral("Bolt at 5,0: ") + line));
    CHECK(extGeometry({exported}).value(0) == line);
}

namespace {
// The volumes (solids) and areas (regions) that MASSPROP tells of every
// entity of the drawing, in the drawing's order.
std::vector<double> extMeasures(ExtSession& s)
{
    s.run(QStringLiteral("MASSPROP;ALL;;"));
    std::vector<double> measures;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("(?:Volume|Area): ([-0-9.eE+]+)")).globalMatch(s.lastHistory());
    while (it.hasNext())
        measures.push_back(it.next().captured(1).toDouble());
    return measures;
}

const double kExtPi = 3.14159265358979323846;
} // namespace

TEST_CASE("a closed polyline extruded and sliced by a plane: both parts, or the part on the picked side, are 3D "
          "solids in the saved file as ezdxf reads it, and read back in the program their volumes are the prisms'" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    // A trapezoid 12 wide, 9 high on the left and 5 on the right, pulled up
    // by 3.5 and cut by the plane x = 5: each part is a prism on a trapezoid.
    const double h = 3.5, a = 5.0;
    const double mid = 9.0 - 4.0 * a / 12.0; // the height of the outline at x = a
    const double left = a * (9.0 + mid) / 2.0 * h, right = (12.0 - a) * (mid + 5.0) / 2.0 * h;
    struct Row
    {
        const char* keep; // the answer to the side prompt
        const char* solids;
        std::vector<double> volumes; // in the drawing's order: the part kept in place first
    };
    const Row rows[] = {
        {"", "3DSOLID 0 2", {right, left}},     // both sides: the source keeps the side the normal points to
        {"1,1", "3DSOLID 0 1", {left}},         // the picked side only
        {"11,1", "3DSOLID 0 1", {right}},
    };
    int index = 0;
    for (const Row& row : rows) {
        CAPTURE(row.keep);
        s.run(QStringLiteral("NEW"));
        s.run(QStringLiteral("(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") "
                             "(90 . 4) (70 . 1) (10 0.0 0.0) (10 12.0 0.0) (10 12.0 5.0) (10 0.0 9.0)))"));
        s.run(QStringLiteral("EXTRUDE;L;;%1;").arg(h));
        s.run(QStringLiteral("SLICE;L;;YZ;%1,0,0;%2;").arg(a).arg(QString::fromLatin1(row.keep)));
        const QString file = s.folders.path(QStringLiteral("sliced%1.dxf").arg(++index));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
        QString output;
        REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("layers"), file}, &output) == 0,
                        output.toStdString());
        // The polyline went into the solid (DELOBJ 1).
        CHECK(output.trimmed().toStdString() == row.solids);
        s.run(QStringLiteral("CLOSE;"));
        s.run(QStringLiteral("OPEN;\"%1\";").arg(file));
        const std::vector<double> volumes = extMeasures(s);
        REQUIRE(volumes.size() == row.volumes.size());
        for (size_t i = 0; i < volumes.size(); ++i)
            CHECK(std::abs(volumes[i] - row.volumes[i]) < 1e-6);
        s.run(QStringLiteral("CLOSE;"));
    }
}

TEST_CASE("the solid commands make what their sizes say: BOX, CYLINDER, a rectangle revolved, a circle swept along "
          "a line, two circles lofted, and the region SECTION cuts from a box, measured by MASSPROP; and each survives "
          "a save and an open")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    struct Row
    {
        QString script;
        double measure; // the volume of the solid made, or the area of the region
        size_t measured; // how many entities MASSPROP measures afterwards
    };
    const QString rectangle =
        QStringLiteral("(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") "
                       "(90 . 4) (70 . 1) (10 2.0 0.0) (10 4.0 0.0) (10 4.0 3.0) (10 2.0 3.0)));");
    const Row rows[] = {
        {QStringLiteral("BOX;0,0;2,3;4;"), 24.0, 1},
        {QStringLiteral("CYLINDER;1,1;2;5;"), 20.0 * kExtPi, 1},
        // The ring between radius 2 and 4, 3 high, about the Y axis.
        {rectangle + QStringLiteral("REVOLVE;L;;Y;;"), kExtPi * (16.0 - 4.0) * 3.0, 1},
        // The path is carried to the circle.
        {QStringLiteral("CIRCLE;0,0;1;LINE;5,5,0;5,5,10;;SWEEP;W;-2,-2;2,2;;L;;"), 10.0 * kExtPi, 1},
        {QStringLiteral("CIRCLE;0,0,0;2;CIRCLE;0,0,6;2;LOFT;ALL;;"), 24.0 * kExtPi, 1},
        // The box 2 by 3 by 4 cut half way up: a rectangle 2 by 3 beside it.
        {QStringLiteral("BOX;0,0;2,3;4;SECTION;L;;XY;0,0,2;"), 6.0, 2},
    };
    int index = 0;
    for (const Row& row : rows) {
        CAPTURE(row.script.toStdString());
        s.run(QStringLiteral("NEW"));
        s.run(row.script);
        const std::vector<double> made = extMeasures(s);
        REQUIRE(made.size() == row.measured);
        CHECK(std::abs(made.back() - row.measure) < 1e-6 * std::max(1.0, row.measure));
        const QString file = s.folders.path(QStringLiteral("solid%1.dxf").arg(++index));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
        s.run(QStringLiteral("CLOSE;"));
        s.run(QStringLiteral("OPEN;\"%1\";").arg(file));
        const std::vector<double> read = extMeasures(s);
        REQUIRE(read.size() == made.size());
        for (size_t i = 0; i < read.size(); ++i)
            CHECK(std::abs(read[i] - made[i]) < 1e-9 * std::max(1.0, made[i]));
        s.run(QStringLiteral("CLOSE;"));
    }
}

TEST_CASE("SECTION through a box 2 by 3 by 4 at z = 2 adds a region beside the box: ezdxf reads the saved region flat "
          "at z = 2 with the area 6, and nothing when the plane misses the box" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("BOX;0,0;2,3;4;SECTION;L;;XY;0,0,9;"));
    CHECK(s.lastHistory().contains(QStringLiteral("The plane does not cut the selected solids.")));
    s.run(QStringLiteral("SECTION;L;;XY;0,0,2;"));
    // The version that keeps a body's text in the entity, as ezdxf reads it.
    const QString file = s.folders.path(QStringLiteral("section.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2010;\"%1\"").arg(file));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("layers"), file}, &output) == 0,
                    output.toStdString());
    CHECK(output.trimmed().toStdString() == "3DSOLID 0 1; REGION 0 1");
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("regions"), file}, &output) == 0,
                    output.toStdString());
    CHECK(output.trimmed().toStdString() == "REGION z 2 area 6");
}

TEST_CASE("HATCH fills the closed rectangle around a picked point with the pattern HPNAME names, at HPSCALE and "
          "HPANG: ezdxf reads the saved hatch's pattern, its one boundary path and the rectangle's area" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    // A rectangle 6 by 4 of four lines, and a point outside it: nothing.
    s.run(QStringLiteral("LINE;0,0;6,0;6,4;0,4;C;"));
    s.run(QStringLiteral("HPNAME;ANSI37;HPSCALE;2;"));
    // HPANG holds radians: 30 degrees.
    s.run(QStringLiteral("(setvar \"HPANG\" (/ pi 6))"));
    s.run(QStringLiteral("HATCH;20,20;;"));
    CHECK(s.lastHistory().contains(QStringLiteral("No hatch was made")));
    s.run(QStringLiteral("HATCH;2,1;;"));
    const QString file = s.folders.path(QStringLiteral("hatched.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("hatches"), file}, &output) == 0,
                    output.toStdString());
    CHECK(output.trimmed().toStdString() == "HATCH ANSI37 scale 2 angle 30 paths 1 area 24");
}

TEST_CASE("HPANG typed at its prompt is an angle in the drawing's angle units: 30 stores pi/6, the prompt shows "
          "it as 30 again, LISP keeps radians, and an angle past a full turn or below 0 is refused")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    const auto stored = [&] {
        s.run(QStringLiteral("(getvar \"HPANG\")"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\n([-0-9.eE+]+)\n")).match(s.lastHistory());
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    s.run(QStringLiteral("HPANG;30;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Cannot set HPANG")));
    CHECK(stored() == doctest::Approx(M_PI / 6).epsilon(1e-4));
    s.run(QStringLiteral("HPANG;;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Enter new value for HPANG <30>")));

    // Degrees by default; a marked angle in other units is read as well.
    const struct
    {
        const char* typed;
        double radians; // < 0: refused, the value before stays
    } cases[] = {{"0", 0.0},          {"360", 2 * M_PI},  {"50g", M_PI / 4}, {"1.5r", 1.5},
                 {"400", -1},         {"-10", -1},        {"x", -1}};
    for (const auto& c : cases) {
        CAPTURE(c.typed);
        s.run(QStringLiteral("(setvar \"HPANG\" 0.25)"));
        s.run(QStringLiteral("HPANG;%1;").arg(QLatin1String(c.typed)));
        CHECK(s.lastHistory().contains(QStringLiteral("Cannot set HPANG to that value.")) == (c.radians < 0));
        CHECK(stored() == doctest::Approx(c.radians < 0 ? 0.25 : c.radians).epsilon(1e-4));
    }
}

TEST_CASE("INSERT places a block of a drawing that ezdxf wrote, asks each attribute's prompt with its default, and "
          "is one undo step: the saved INSERT and its ATTRIBs as ezdxf reads them" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString drawing = s.folders.path(QStringLiteral("tagged.dxf"));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("attblock"), drawing}, &output) == 0,
                    output.toStdString());
    s.run(QStringLiteral("OPEN;\"%1\";").arg(drawing));
    // An unknown name is asked again; the name in any letter case; the
    // second attribute keeps its default (Enter); the constant one gives
    // no attribute.
    s.run(QStringLiteral("INSERT;NOSUCH;tagged;10,10;2;90;A-1;;"));
    const QString asked = s.lastHistory();
    CHECK(asked.contains(QStringLiteral("Block \"NOSUCH\" not found.")));
    CHECK(asked.contains(QStringLiteral("Door number <D-?>: ")));
    CHECK(asked.contains(QStringLiteral("Side <left>:")));
    CHECK_FALSE(asked.contains(QStringLiteral("MAKER")));
    const auto inserts = [&](const QString& name) {
        const QString file = s.folders.path(name);
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
        QString read;
        REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("inserts"), file}, &read) == 0,
                        read.toStdString());
        return read.trimmed();
    };
    // The block's (0,-1) and (0,-2), twice the size and turned a quarter,
    // from the insertion point.
    CHECK(inserts(QStringLiteral("inserted.dxf")).toStdString()
          == "INSERT TAGGED at 10,10 scale 2,2 rotation 90; NUMBER=A-1 at 12,10 height 1 rotation 90; "
             "SIDE=left at 14,10 height 1 rotation 90");
    // A second insertion with the defaults at scale 1; U takes back only it.
    s.run(QStringLiteral("INSERT;TAGGED;0,0;;;;;"));
    CHECK(inserts(QStringLiteral("twice.dxf")).count(QStringLiteral("INSERT TAGGED")) == 2);
    s.run(QStringLiteral("U"));
    const std::string once = "INSERT TAGGED at 10,10 scale 2,2 rotation 90; NUMBER=A-1 at 12,10 height 1 rotation 90; "
                             "SIDE=left at 14,10 height 1 rotation 90";
    CHECK(inserts(QStringLiteral("undone.dxf")).toStdString() == once);
    // ATTSYNC of the unchanged block keeps the values given.
    s.run(QStringLiteral("ATTSYNC;N;TAGGED;"));
    CHECK(s.lastHistory().contains(QStringLiteral("1 reference(s) of block \"TAGGED\" synchronized.")));
    CHECK(inserts(QStringLiteral("synchronized.dxf")).toStdString() == once);
}

TEST_CASE("IMAGEMENU says what it cannot show: a customization group that is not loaded, an image menu that the "
          "group lacks")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("IMAGEMENU;NoGroup;DrawCommands;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Customization group \"NoGroup\" not found.")));
    s.run(QStringLiteral("IMAGEMENU;MAIN;NoMenu;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Image menu \"NoMenu\" not found in customization group \"MAIN\".")));
}

namespace {
// A number as ezdxf_check.py writes it: six decimals at most, no trailing
// zeros.
QString extNumber(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text == QLatin1String("-0") || text.isEmpty() ? QStringLiteral("0") : text;
}

QString extXY(double x, double y)
{
    return extNumber(x) + QLatin1Char(',') + extNumber(y);
}

// A point variable as LISP's getvar shows it, "x y z".
QString extPointVariable(ExtSession& s, const char* name)
{
    s.run(QStringLiteral("(getvar \"%1\")").arg(QLatin1String(name)));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\n\\(([-0-9.eE+]+ [-0-9.eE+]+ [-0-9.eE+]+)\\)\n")).match(s.lastHistory());
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

TEST_CASE("UCS: a new origin is where typed points start from (a LINE lands moved by it in the saved drawing); "
          "Previous steps back through the systems left, one at a time, and says so when none is left; U takes a "
          "change back" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("UCS;O;10,20;"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("10.0 20.0 0.0"));
    s.run(QStringLiteral("LINE;0,0;5,0;;"));
    // A point answered at once is the new origin, typed in the current
    // system: 5,5 there is 15,25 in the world.
    s.run(QStringLiteral("UCS;5,5;"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("15.0 25.0 0.0"));
    s.run(QStringLiteral("UCS;P;"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("10.0 20.0 0.0"));
    s.run(QStringLiteral("UCS;P;"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("0.0 0.0 0.0"));
    s.run(QStringLiteral("UCS;P;"));
    CHECK(s.lastHistory().contains(QStringLiteral("There is no previous UCS.")));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("0.0 0.0 0.0"));
    // One undo step for a change; World (Enter) after it is another.
    s.run(QStringLiteral("UCS;O;3,4;UCS;;"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("0.0 0.0 0.0"));
    s.run(QStringLiteral("U"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("3.0 4.0 0.0"));
    s.run(QStringLiteral("U"));
    CHECK(extPointVariable(s, "UCSORG") == QStringLiteral("0.0 0.0 0.0"));
    const QString file = s.folders.path(QStringLiteral("ucs.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
    CHECK(extGeometry({file}).value(0) == QStringLiteral("LINE 10,20 15,20"));
}

TEST_CASE("VIEWCTR and VIEWSIZE tell the view that shows the drawing: after ZOOM W its centre is the window's and "
          "its height takes the window in (the window's own height when the window is the taller shape), read by "
          "getvar and typed at the command line")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const auto point = [&](const char* name) {
        const QStringList xyz = extPointVariable(s, name).split(QLatin1Char(' '));
        return xyz.size() == 3 ? QPointF(xyz[0].toDouble(), xyz[1].toDouble()) : QPointF(1e300, 1e300);
    };
    const auto size = [&] {
        s.run(QStringLiteral("(getvar \"VIEWSIZE\")"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\n([-0-9.eE+]+)\n")).match(s.lastHistory());
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    // A window wider than the view: all of its width shows, so the view is
    // at least as high as the window.
    s.run(QStringLiteral("ZOOM;W;0,0;100,50;"));
    const QPointF wide = point("VIEWCTR");
    CHECK(std::abs(wide.x() - 50.0) < 1e-6);
    CHECK(std::abs(wide.y() - 25.0) < 1e-6);
    const double wideSize = size();
    CHECK(wideSize >= 50.0 - 1e-6);
    CHECK(wideSize < 100.0);
    // A window 10 wide and 400 high is the taller shape in any window of
    // this program: its height is the view's.
    s.run(QStringLiteral("ZOOM;W;-10,-100;0,300;"));
    const QPointF tall = point("VIEWCTR");
    CHECK(std::abs(tall.x() + 5.0) < 1e-6);
    CHECK(std::abs(tall.y() - 100.0) < 1e-6);
    CHECK(std::abs(size() - 400.0) < 1e-6);
    // Typed by name, the read-only variable shows the same height.
    s.run(QStringLiteral("VIEWSIZE"));
    const QRegularExpressionMatch typed =
        QRegularExpression(QStringLiteral("VIEWSIZE = ([-0-9.eE+]+)")).match(s.lastHistory());
    REQUIRE(typed.hasMatch());
    CHECK(std::abs(typed.captured(1).toDouble() - 400.0) < 1e-3);
}

TEST_CASE("FILLET joins two lines by an arc of FILLETRAD that touches both, and CHAMFER by a line that cuts CHAMFERA "
          "off the first line picked and CHAMFERB off the second; the picks say which parts stay; a polyline's "
          "corner is filleted in place; each command is one undo step" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    // Two lines from the origin, the second along (3,4): tan of half the
    // angle between them is 1/2, so an arc of radius R touches each at
    // 2R from the corner, about the centre (2R, R).
    const double r = 2.0, touch = 2.0 * r;
    const QString slanted =
        QStringLiteral("LINE %1 10,0; LINE %2 6,8; ARC %3 r%4 %2 %1")
            .arg(extXY(touch, 0.0), extXY(touch * 0.6, touch * 0.8), extXY(touch, r), extNumber(r));
    const double bulge = -std::tan(kExtPi / 8.0); // a quarter turn clockwise
    struct Row
    {
        QString drawing;  // what is drawn first (its geometry: `before`)
        QString before;
        QString command;
        QString after;
    };
    const QString polyline =
        QStringLiteral("(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 3) "
                       "(70 . 0) (10 10.0 0.0) (10 0.0 0.0) (10 0.0 10.0)))");
    const Row rows[] = {
        {QStringLiteral("LINE;0,0;10,0;;LINE;0,0;6,8;;"), QStringLiteral("LINE 0,0 10,0; LINE 0,0 6,8"),
         QStringLiteral("FILLET;R;%1;5,0;3,4;").arg(r), slanted},
        // Crossing lines: the picks keep x > 0 and y < 0.
        {QStringLiteral("LINE;-10,0;10,0;;LINE;0,-10;0,10;;"), QStringLiteral("LINE -10,0 10,0; LINE 0,-10 0,10"),
         QStringLiteral("FILLET;R;1;5,0;0,-5;"), QStringLiteral("LINE 1,0 10,0; LINE 0,-10 0,-1; ARC 1,-1 r1 1,0 0,-1")},
        // The cut of a right angle by 1 and 1 is sqrt(2) long.
        {QStringLiteral("LINE;0,0;10,0;;LINE;0,0;0,10;;"), QStringLiteral("LINE 0,0 10,0; LINE 0,0 0,10"),
         QStringLiteral("CHAMFER;D;1;1;5,0;0,5;"), QStringLiteral("LINE 1,0 10,0; LINE 0,1 0,10; LINE 1,0 0,1")},
        // The first distance goes to the first line picked.
        {QStringLiteral("LINE;0,0;10,0;;LINE;0,0;0,10;;"), QStringLiteral("LINE 0,0 10,0; LINE 0,0 0,10"),
         QStringLiteral("CHAMFER;D;1;2;0,5;5,0;"), QStringLiteral("LINE 2,0 10,0; LINE 0,1 0,10; LINE 0,1 2,0")},
        {polyline + QLatin1Char(';'), QStringLiteral("LWPOLYLINE 10,0,0 0,0,0 0,10,0"),
         QStringLiteral("FILLET;R;2;P;5,0;"),
         QStringLiteral("LWPOLYLINE 10,0,0 2,0,%1 0,2,0 0,10,0").arg(extNumber(bulge))},
    };
    int index = 0;
    for (const Row& row : rows) {
        CAPTURE(row.command.toStdString());
        s.run(QStringLiteral("NEW"));
        s.run(row.drawing);
        s.run(row.command);
        const QString made = s.folders.path(QStringLiteral("corner%1.dxf").arg(++index));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(made));
        s.run(QStringLiteral("U"));
        const QString undone = s.folders.path(QStringLiteral("corner%1u.dxf").arg(index));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(undone));
        const QStringList read = extGeometry({made, undone});
        CHECK(read.value(0) == row.after);
        CHECK(read.value(1) == row.before);
        s.run(QStringLiteral("CLOSE;"));
    }
    // The options set the drawing's variables, which the next run offers.
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("FILLET;R;2.5;;CHAMFER;D;1.5;;;"));
    s.run(QStringLiteral("FILLET;;CHAMFER;;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Current settings: Radius = 2.5")));
    CHECK(s.lastHistory().contains(QStringLiteral("Current settings: Dist1 = 1.5, Dist2 = 1.5")));
    // The settings and the first pick's prompt are lines of their own.
    const QStringList lines = s.lastHistory().split(QLatin1Char('\n'));
    const auto lineStartingWith = [&](const QString& start) {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(start); });
    };
    CHECK(lineStartingWith(QStringLiteral("Current settings: Radius = 2.5")));
    CHECK(lineStartingWith(QStringLiteral("Select first object or [Polyline/Radius]")));
    CHECK(lineStartingWith(QStringLiteral("Current settings: Dist1 = 1.5, Dist2 = 1.5")));
    CHECK(lineStartingWith(QStringLiteral("Select first line or [Polyline/Distance]")));
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("Current settings")))
            CHECK_MESSAGE(!line.contains(QStringLiteral("Select")), line.toStdString());
}

TEST_CASE("TEXTEDIT's new text keeps its blanks: the whole answer up to its Enter is the text, which ezdxf reads "
          "back from the saved drawing, and nothing of it runs as a command; a LINE point followed by a blank still "
          "ends there" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("(entmake '((0 . \"TEXT\") (10 0.0 0.0 0.0) (40 . 2.5) (1 . \"Hello\")));"));
    // The answer ends at its Enter (";"); the LINE after it in the same
    // text takes its points at blanks again.
    s.run(QStringLiteral("TEXTEDIT;L;;Hello big World;LINE;0,0 10,0 ;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Enter new text <Hello>: Hello big World\nCommand: LINE\n")));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Unrecognized command big")));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Unrecognized command World")));
    // A file name's blanks belong to it as well, unquoted.
    const QString saved = s.folders.path(QStringLiteral("edited texts.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;%1;").arg(saved));
    CHECK(s.openDrawing() == QLatin1String("edited texts.dxf"));
    QString texts;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("texts"), saved}, &texts) == 0);
    CHECK(texts.trimmed() == QStringLiteral("TEXT Hello big World"));
    CHECK(extGeometry({saved}).value(0) == QStringLiteral("TEXT; LINE 0,0 10,0"));
}

namespace {
// The drawing's blocks as ezdxf reads them, one a line.
QStringList extBlocks(const QString& file)
{
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("blocks"), file}, &output) == 0,
                    output.toStdString());
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every block's name, the layouts' and anonymous ones too, sorted.
QStringList extBlockNames(const QString& file)
{
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("blocknames"), file}, &output) == 0,
                    output.toStdString());
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What a LISP expression's evaluation printed: the line after the
// expression's own.
QString extLispText(ExtSession& s, const QString& expression)
{
    s.run(expression);
    const QStringList lines = s.lastHistory().split(QLatin1Char('\n'));
    const int at = lines.indexOf(QStringLiteral("Command: ") + expression);
    return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QString();
}

// What LISP's getvar reads of a text variable.
QString extTextVariable(ExtSession& s, const char* name)
{
    s.run(QStringLiteral("(getvar \"%1\")").arg(QLatin1String(name)));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\n\"([^\"]*)\"\n")).match(s.lastHistory());
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(none)");
}
} // namespace

TEST_CASE("HATCH that makes no hatch gives one reason: the density check's own when the pattern is too dense or "
          "falls beside the boundary, the missing boundary for a point outside every one, the unknown name for a "
          "pattern that does not exist; the drawing keeps no hatch")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    // A rectangle 6 by 4 beside the origin: ANSI31's line through the
    // origin passes by it.
    s.run(QStringLiteral("LINE;10,0;16,0;16,4;10,4;C;"));
    const QString tooDense = QStringLiteral("Hatch spacing too dense, or dash size too small.");
    const QString noLine = QStringLiteral("No hatch line falls inside the boundary.");
    const QString noBoundary = QStringLiteral("No hatch was made: no closed boundary was found.");
    const QString noPattern = QStringLiteral("No hatch was made: no hatch pattern is named \"NOSUCH\".");
    struct Row
    {
        QString variables, pick, reason;
    };
    const Row rows[] = {
        // About 220,000 lines, MAXHATCHDENSITY 100,000.
        {QStringLiteral("HPNAME;ANSI31;HPSCALE;0.00001;"), QStringLiteral("12,1"), tooDense},
        // Lines 4,490 apart.
        {QStringLiteral("HPNAME;ANSI31;HPSCALE;1000;"), QStringLiteral("12,1"), noLine},
        {QStringLiteral("HPNAME;ANSI31;HPSCALE;1;"), QStringLiteral("30,30"), noBoundary},
        {QStringLiteral("HPNAME;NOSUCH;HPSCALE;1;"), QStringLiteral("12,1"), noPattern},
    };
    for (const Row& row : rows) {
        CAPTURE(row.reason.toStdString());
        s.run(row.variables);
        s.run(QStringLiteral("HATCH;%1;;").arg(row.pick));
        const QString said = s.lastHistory();
        CHECK(said.count(row.reason) == 1);
        for (const QString& other : {tooDense, noLine, noBoundary, noPattern})
            if (other != row.reason)
                CHECK_FALSE(said.contains(other));
        CHECK(extLispText(s, QStringLiteral("(ssget \"X\" '((0 . \"HATCH\")))")) == QLatin1String("nil"));
    }
    // The same rectangle hatched at a scale that fits: the hatch is made.
    s.run(QStringLiteral("HPNAME;ANSI31;HPSCALE;0.1;HATCH;12,1;;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("No hatch was made")));
    CHECK(extLispText(s, QStringLiteral("(sslength (ssget \"X\" '((0 . \"HATCH\"))))")) == QLatin1String("1"));
}

TEST_CASE("a block edited in the block editor and in place: BEDIT, LINE and BCLOSE Yes put the line in the block; "
          "REFEDIT on the reference at 20,0, LINE and REFCLOSE Save put it there in the block's own place; a save "
          "while either edit is open writes the drawing without the edit, which stays open; U after REFEDIT leaves "
          "the edit and REDO opens it again; as ezdxf reads the saved drawings" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    // Block "B" (LINE 0,0 10,0) referenced at 0,0 and at 20,0, written by ezdxf.
    const QString drawing = s.folders.path(QStringLiteral("blocks.dxf"));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("blockfixture"), drawing}, &output) == 0,
                    output.toStdString());
    s.run(QStringLiteral("OPEN;\"%1\";").arg(drawing));
    REQUIRE(s.openDrawing() == QLatin1String("blocks.dxf"));
    int saved = 0;
    const auto save = [&] {
        const QString file = s.folders.path(QStringLiteral("blocks%1.dxf").arg(++saved));
        s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(file));
        return file;
    };
    const QString two = QStringLiteral("INSERT; INSERT");

    // The block editor draws into the block; the model keeps its two
    // references only. Saved while it is open, the drawing holds the block
    // as it was and no block besides those it had; the editor stays open.
    const QStringList blockNames = extBlockNames(save());
    s.run(QStringLiteral("BEDIT;B;"));
    CHECK(extTextVariable(s, "BEDITNAME") == QLatin1String("B"));
    s.run(QStringLiteral("LINE;0,0;0,5;;"));
    const QString whileOpen = save();
    CHECK(extGeometry({whileOpen}).value(0) == two);
    CHECK(extBlocks(whileOpen) == QStringList{QStringLiteral("B at 0,0: LINE 0,0 10,0")});
    CHECK(extBlockNames(whileOpen) == blockNames);
    CHECK(extTextVariable(s, "BEDITNAME") == QLatin1String("B"));
    s.run(QStringLiteral("BCLOSE;Yes;"));
    CHECK(extTextVariable(s, "BEDITNAME").isEmpty());
    const QString edited = save();
    CHECK(extGeometry({edited}).value(0) == two);
    CHECK(extBlocks(edited) == QStringList{QStringLiteral("B at 0,0: LINE 0,0 10,0; LINE 0,0 0,5")});
    // Closed without a change, the block editor asks nothing.
    s.run(QStringLiteral("BEDIT;B;"));
    s.run(QStringLiteral("BCLOSE;"));
    CHECK(s.lastHistory().contains(QStringLiteral("closed unchanged")));

    // In place: the reference at 20,0 (the last entity) shows the block's
    // origin there, so a line from 20,0 to 25,5 is one from 0,0 to 5,5 in
    // the block.
    s.run(QStringLiteral("REFEDIT;L;;"));
    CHECK(extTextVariable(s, "REFEDITNAME") == QLatin1String("B"));
    s.run(QStringLiteral("LINE;20,0;25,5;;"));
    // Saved meanwhile: neither the block's copies in the model nor the new
    // line, and the block as it was; the edit stays open.
    const QString inPlaceOpen = save();
    CHECK(extGeometry({inPlaceOpen}).value(0) == two);
    CHECK(extBlocks(inPlaceOpen) == extBlocks(edited));
    CHECK(extTextVariable(s, "REFEDITNAME") == QLatin1String("B"));
    s.run(QStringLiteral("REFCLOSE;S;"));
    CHECK(extTextVariable(s, "REFEDITNAME").isEmpty());
    const QString inPlace = save();
    CHECK(extGeometry({inPlace}).value(0) == two);
    CHECK(extBlocks(inPlace) == QStringList{QStringLiteral("B at 0,0: LINE 0,0 10,0; LINE 0,0 0,5; LINE 0,0 5,5")});

    // U takes the opening back (the name is empty again); REDO opens it
    // again with the block's objects copied into the model where the
    // reference shows them, and a discarding close leaves the block as it
    // was.
    s.run(QStringLiteral("REFEDIT;L;;"));
    s.run(QStringLiteral("U"));
    CHECK(extTextVariable(s, "REFEDITNAME").isEmpty());
    s.run(QStringLiteral("REDO"));
    CHECK(extTextVariable(s, "REFEDITNAME") == QLatin1String("B"));
    // The block's three objects stand in the model again beside the two
    // references (and stay out of a save).
    CHECK(extLispText(s, QStringLiteral("(sslength (ssget \"X\"))")) == QLatin1String("5"));
    CHECK(extGeometry({save()}).value(0) == two);
    s.run(QStringLiteral("LINE;0,0;-5,-5;;"));
    s.run(QStringLiteral("REFCLOSE;D;"));
    const QString discarded = save();
    CHECK(extGeometry({discarded}).value(0) == two);
    CHECK(extBlocks(discarded) == extBlocks(inPlace));
}

namespace {
// The lines of text a PDF file shows (one per text object, "BT" to "ET"):
// its strings ("<…> Tj" and "[…] TJ") read through the ToUnicode maps of
// its fonts (two bytes a glyph, as Qt's PDF writer keeps them). Enough for
// files of one font, as the plots are.
QStringList extPdfText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    const QByteArray pdf = file.readAll();
    QList<QByteArray> streams;
    for (int at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 6)) {
        if (at >= 3 && pdf.mid(at - 3, 3) == "end")
            continue;
        int start = at + 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf.mid(start, 1) == "\n")
            ++start;
        const int end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        const QByteArray raw = pdf.mid(start, end - start);
        // qUncompress takes the expected size first; it grows past a guess.
        QByteArray sized(4, '\0');
        const quint32 guess = quint32(raw.size()) * 8 + 1024;
        for (int i = 0; i < 4; ++i)
            sized[i] = char((guess >> (24 - 8 * i)) & 0xFF);
        const QByteArray inflated = qUncompress(sized + raw);
        streams << (inflated.isEmpty() ? raw : inflated);
    }
    const auto hexCodes = [](const QByteArray& hex) {
        QVector<uint> codes;
        for (int i = 0; i + 4 <= hex.size(); i += 4)
            codes << hex.mid(i, 4).toUInt(nullptr, 16);
        return codes;
    };
    const auto utf16 = [&](const QByteArray& hex) {
        QString text;
        for (uint code : hexCodes(hex))
            text += QChar(ushort(code));
        return text;
    };
    QMap<uint, QString> unicode;
    const QRegularExpression bfchar(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    const QRegularExpression bfrange(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    const QRegularExpression hexString(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (const QByteArray& stream : streams) {
        const QString text = QString::fromLatin1(stream);
        for (const char* section : {"bfchar", "bfrange"}) {
            const QString begin = QStringLiteral("begin") + QLatin1String(section);
            const QString endMark = QStringLiteral("end") + QLatin1String(section);
            for (int at = text.indexOf(begin); at >= 0; at = text.indexOf(begin, at + 1)) {
                const int end = text.indexOf(endMark, at);
                const QString body = text.mid(at + begin.size(), end - at - begin.size());
                if (QLatin1String(section) == QLatin1String("bfchar")) {
                    auto it = bfchar.globalMatch(body);
                    while (it.hasNext()) {
                        const auto m = it.next();
                        unicode[m.captured(1).toUInt(nullptr, 16)] = utf16(m.captured(2).toLatin1());
                    }
                    continue;
                }
                auto it = bfrange.globalMatch(body);
                while (it.hasNext()) {
                    const auto m = it.next();
                    const uint first = m.captured(1).toUInt(nullptr, 16), last = m.captured(2).toUInt(nullptr, 16);
                    const QString target = m.captured(3);
                    if (target.startsWith(QLatin1Char('['))) {
                        auto items = hexString.globalMatch(target);
                        for (uint code = first; code <= last && items.hasNext(); ++code)
                            unicode[code] = utf16(items.next().captured(1).toLatin1());
                    } else {
                        const QVector<uint> base = hexCodes(target.mid(1, target.size() - 2).toLatin1());
                        for (uint code = first; code <= last && !base.isEmpty(); ++code)
                            unicode[code] = QChar(ushort(base.last() + (code - first)));
                    }
                }
            }
        }
    }
    QStringList lines;
    const QRegularExpression textObject(QStringLiteral("\\bBT\\b(.*?)\\bET\\b"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression shows(QStringLiteral("(<[0-9A-Fa-f]*>)\\s*Tj|\\[([^\\]]*)\\]\\s*TJ"));
    for (const QByteArray& stream : streams) {
        if (stream.contains("begincmap"))
            continue;
        auto objects = textObject.globalMatch(QString::fromLatin1(stream));
        while (objects.hasNext()) {
            QString shown;
            auto it = shows.globalMatch(objects.next().captured(1));
            while (it.hasNext()) {
                const auto m = it.next();
                auto strings = hexString.globalMatch(m.captured(1) + m.captured(2));
                while (strings.hasNext())
                    for (uint code : hexCodes(strings.next().captured(1).toLatin1()))
                        shown += unicode.value(code);
            }
            lines << shown;
        }
    }
    return lines;
}
} // namespace

TEST_CASE("PLOT into a PDF file: the page holds the drawing as ezdxf draws it; with the plot stamp switched on the "
          "file's text holds the stamp with the drawing's name and today's date; switched off, the file holds no stamp" *
          doctest::skip(kExtNoPictures) *
          doctest::description("python3-ezdxf, python3-matplotlib or pdftoppm (poppler-utils) is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    // Away from the origin, with a circle beside it.
    s.run(QStringLiteral("LINE;200,100;300,150;;"));
    s.run(QStringLiteral("CIRCLE;260,110;15;"));
    // Letters that a font may join ("fi", "fl") are found as they were typed.
    const QString drawing = s.folders.path(QStringLiteral("stamped first flat sheet.dxf"));
    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(drawing));
    const QString stamped = s.folders.path(QStringLiteral("with stamp.pdf"));
    const QString plain = s.folders.path(QStringLiteral("without stamp.pdf"));
    s.run(QStringLiteral("PLOT;F;\"%1\";Y").arg(stamped));
    CHECK(s.lastHistory().contains(QStringLiteral("plotted to")));
    // The switch stays as it was last answered: Enter keeps it on.
    s.run(QStringLiteral("-PLOT;F;\"%1\";;").arg(s.folders.path(QStringLiteral("again.pdf"))));
    s.run(QStringLiteral("-PLOT;F;\"%1\";N").arg(plain));

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The writer's fonts may map a blank to another white space.
    const auto squeezed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    for (const QString& file : {stamped, s.folders.path(QStringLiteral("again.pdf")), plain}) {
        CAPTURE(file.toStdString());
        QFile pdf(file);
        REQUIRE(pdf.open(QIODevice::ReadOnly));
        CHECK(pdf.read(5) == QByteArray("%PDF-"));
        // The stamp wraps into lines along the sheet's edge, drawn in the
        // order its corner asks for: read in either order.
        QStringList lines = extPdfText(file);
        const QString forward = squeezed(lines.join(QString()));
        std::reverse(lines.begin(), lines.end());
        const QString backward = squeezed(lines.join(QString()));
        CAPTURE(forward.toStdString());
        const auto holds = [&](const QString& field) { return forward.contains(field) || backward.contains(field); };
        const bool withStamp = file != plain;
        CHECK(holds(squeezed(QFileInfo(drawing).canonicalFilePath())) == withStamp);
        CHECK(holds(today) == withStamp);
        CHECK(holds(QStringLiteral("Model")) == withStamp);
    }
    // The page without the stamp: the line and the circle where ezdxf draws
    // them in the saved drawing.
    QString report;
    CHECK_MESSAGE(PictureMatches(plain, drawing, {}, &report), report.toStdString());
}

TEST_CASE("PLOT refused: on a machine without a printer, and into a folder where no file can be made: the reason in "
          "the command window and the system log, and nothing plotted")
{
    Folders folders;
    // No printer: CUPS is asked at a server that is not there.
    ExtSession s(folders, {}, {{QStringLiteral("CUPS_SERVER"), folders.path(QStringLiteral("no-cups.sock"))}}, true);
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("LINE;0,0;100,50;;"));
    s.run(QStringLiteral("PLOT;D;"));
    CHECK(s.lastHistory().contains(QStringLiteral("The machine has no printer: nothing was plotted.")));
    // No file can be made in /proc, whoever runs the case.
    const QString refused = QStringLiteral("/proc/velmc-plot-case.pdf");
    s.run(QStringLiteral("PLOT;F;%1;N").arg(refused));
    CHECK(s.lastHistory().contains(QStringLiteral("Nothing was plotted to %1: %1 cannot be written: ").arg(refused)));
    CHECK_FALSE(s.history().contains(QStringLiteral("\" plotted to ")));
    CHECK_FALSE(s.history().contains(QStringLiteral("sent to the printer")));
    CHECK_FALSE(QFileInfo::exists(refused));
    const QString log = s.velmc->log();
    CHECK(log.contains(QStringLiteral("Plot to the printer not made: the machine has no printer.")));
    CHECK(log.contains(QStringLiteral("Plot to %1 not made: %1 cannot be written: ").arg(refused)));
}

TEST_CASE("PLOT of a sheet into a PDF file: the page has the paper and the turn of the layout's plot settings, the "
          "sheet fills it, lines and letters are vectors (no picture) and the sheet's texts can be searched" *
          doctest::skip(kExtNoPictures) *
          doctest::description("python3-ezdxf, python3-matplotlib or pdftoppm (poppler-utils) is missing"))
{
    Folders folders;
    const QString drawing = folders.path(QStringLiteral("sheets.dxf"));
    // Two sheets as another program writes them: an A3 title sheet laid
    // landscape and an A4 sheet upright, each with its border 5 mm inside
    // the paper's edges and its title.
    const QString script = QStringLiteral(
        "import sys, ezdxf\n"
        "doc = ezdxf.new('R2018')\n"
        "for name, size, turn, w, h in (('Title A3', (420, 297), 0, 420, 297), ('Upright A4', (210, 297), 0, 210, 297)):\n"
        "    sheet = doc.layouts.new(name)\n"
        "    sheet.page_setup(size=size, margins=(0, 0, 0, 0), units='mm', rotation=turn)\n"
        "    sheet.add_lwpolyline([(5, 5), (w - 5, 5), (w - 5, h - 5), (5, h - 5)], close=True)\n"
        "    sheet.add_text('TITLE OF ' + name.split()[0].upper(), dxfattribs={'height': 8}).set_placement((w - 120, 20))\n"
        "doc.saveas(sys.argv[1])\n");
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral("-c"), {script, drawing}, &output) == 0, output.toStdString());

    ExtSession s(folders, {}, {}, true);
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("OPEN;%1;").arg(drawing));
    struct Row
    {
        const char* layout;
        const char* title;
        double widthPt, heightPt; // the paper in points, as the page is seen
    } const rows[] = {
        {"Title A3", "TITLEOFTITLE", 420 / 25.4 * 72, 297 / 25.4 * 72},
        {"Upright A4", "TITLEOFUPRIGHT", 210 / 25.4 * 72, 297 / 25.4 * 72},
    };
    for (const Row& row : rows) {
        CAPTURE(row.layout);
        const QString pdf = folders.path(QStringLiteral("%1.pdf").arg(QLatin1String(row.layout)));
        s.run(QStringLiteral("(setvar \"CTAB\" \"%1\")").arg(QLatin1String(row.layout)));
        s.run(QStringLiteral("-PLOT;F;\"%1\";N").arg(pdf));
        REQUIRE(s.lastHistory().contains(QStringLiteral("\"%1\" plotted to").arg(QLatin1String(row.layout))));
        QFile file(pdf);
        REQUIRE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // One page of the paper's size: "/MediaBox [0 0 width height]".
        const int at = bytes.indexOf("/MediaBox [");
        REQUIRE(at >= 0);
        const QList<QByteArray> box = bytes.mid(at + 11, bytes.indexOf(']', at) - at - 11).simplified().split(' ');
        REQUIRE(box.size() == 4);
        CHECK(box[2].toDouble() == doctest::Approx(row.widthPt).epsilon(0.01));
        CHECK(box[3].toDouble() == doctest::Approx(row.heightPt).epsilon(0.01));
        // Vectors: no picture of the page.
        CHECK_FALSE(bytes.contains("/Subtype /Image"));
        // The sheet's text is text of the file.
        QString text = extPdfText(pdf).join(QString());
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        CHECK(text.contains(QLatin1String(row.title)));
        // The sheet's border, 5 mm inside its edges, runs round the page.
        const QString png = folders.path(QStringLiteral("page"));
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("25.4"), QStringLiteral("-gray"),
                                                  QStringLiteral("-singlefile"), pdf, png});
        REQUIRE(render.waitForFinished(60000));
        // A binary grey map: "P5", width, height, 255, then a byte a pixel.
        QFile map(png + QStringLiteral(".pgm"));
        REQUIRE(map.open(QIODevice::ReadOnly));
        const QByteArray pgm = map.readAll();
        const QRegularExpressionMatch head =
            QRegularExpression(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s")).match(QString::fromLatin1(pgm.left(40)));
        REQUIRE(head.hasMatch());
        const int width = head.captured(1).toInt(), height = head.captured(2).toInt();
        const QByteArray pixels = pgm.right(width * height);
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (quint8(pixels[y * width + x]) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // At 25.4 dpi a pixel is a millimetre.
        CAPTURE(left);
        CAPTURE(top);
        CAPTURE(right);
        CAPTURE(bottom);
        CHECK(std::abs(left - 5) <= 2);
        CHECK(std::abs(top - 5) <= 2);
        CHECK(std::abs(width - 1 - right - 5) <= 2);
        CHECK(std::abs(height - 1 - bottom - 5) <= 2);
    }
}

TEST_CASE("the recent-file list names each drawing by its absolute name, once: a drawing opened by a name relative to "
          "the program's folder, a second one whose name differs only in case; a save under the temporary-file "
          "extension is not listed, and a relative name stored by an earlier version is dropped")
{
    Folders folders;
    const QString upper = folders.path(QStringLiteral("Plan.dxf")), lower = folders.path(QStringLiteral("plan.dxf"));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral("-c"),
                             {QStringLiteral("import sys, ezdxf\nfor f in sys.argv[1:]: ezdxf.new('R2018').saveas(f)\n"),
                              upper, lower},
                             &output) == 0,
                    output.toStdString());
    const QString fixed = folders.appData(QStringLiteral("a")) + QStringLiteral("/Profiles/profile_fixed.xml");
    // The entries of the stored list, in order.
    const auto listed = [&fixed] {
        const QString text = ReadText(fixed);
        const int group = text.indexOf(QStringLiteral("<group name=\"recent files\">"));
        const QString body = group < 0 ? QString() : text.mid(group, text.indexOf(QStringLiteral("<group name=\"pinned\">"), group) - group);
        QStringList files;
        auto it = QRegularExpression(QStringLiteral("name=\"file \\d+\" value=\"([^\"]*)\"")).globalMatch(body);
        while (it.hasNext())
            files << it.next().captured(1);
        return files;
    };
    {
        // Plan.dxf by a name relative to the folder the program runs in.
        ExtSession s(folders, {QDir::current().relativeFilePath(upper)}, {}, true);
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("OPEN;%1;").arg(lower));
        s.run(QStringLiteral("SAVEAS;F;2018;%1").arg(folders.path(QStringLiteral("plan.wv$"))));
        REQUIRE(QFileInfo::exists(folders.path(QStringLiteral("plan.wv$"))));
        s.velmc->signal(SIGTERM);
        REQUIRE(s.velmc->finish() == 0);
    }
    CHECK(listed() == QStringList({lower, upper}));
    // An earlier version kept a relative name first.
    QString text = ReadText(fixed);
    text.replace(QStringLiteral("name=\"file 1\" value=\"%1\"").arg(lower), QStringLiteral("name=\"file 1\" value=\"plan.dxf\""));
    QFile file(fixed);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    REQUIRE(listed().contains(QStringLiteral("plan.dxf")));
    {
        // A second start: it reads the list and writes it back at its end.
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(WaitFor([&velmc] { return velmc.log().count(QStringLiteral("| Execute Application\n")) >= 2; }),
                        velmc.report());
        velmc.signal(SIGTERM);
        REQUIRE(velmc.finish() == 0);
    }
    CHECK(listed() == QStringList({upper}));
}

TEST_CASE("OPEN names its option in its prompt, opens an autosave file (a DXF drawing) and, with one drawing at a "
          "time (SDI 1), asks about the changes of the drawing a new or opened one replaces")
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    // An autosave file as the program writes them: a DXF drawing under the
    // ".sv$" suffix.
    const QString autosave = s.folders.path(QStringLiteral("plan_1_4f2a.sv$"));
    {
        QFile file(autosave);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n4\n31\n0\n0\nENDSEC\n0\nEOF\n");
    }
    s.run(QStringLiteral("OPEN;%1;").arg(autosave));
    CHECK(s.lastHistory().contains(QStringLiteral("Enter name of drawing to open or [Read-only]")));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Options: Read-only or")));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Cannot open")));
    CHECK(s.openDrawing() == QLatin1String("plan_1_4f2a.sv$"));
    // What it kept is there: the line from the origin to (4,4).
    s.run(QStringLiteral("(princ (cdr (assoc 11 (entget (entlast)))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(4.0 4.0 0.0)")));
    // The option, typed by its shortcut, opens read-only.
    const QString other = s.folders.path(QStringLiteral("other.dxf"));
    REQUIRE(QFile::copy(autosave, other));
    s.run(QStringLiteral("OPEN;R;%1;").arg(other));
    CHECK(s.lastHistory().contains(QStringLiteral("Enter name of drawing to open read-only")));
    CHECK(s.openDrawing() == QLatin1String("other.dxf"));
    CHECK_FALSE(QFileInfo::exists(s.folders.path(QStringLiteral(".~lock.other.dxf#"))));

    // One drawing at a time: NEW asks about the changed drawing it replaces;
    // Cancel keeps it with its change, No lets it go.
    s.run(QStringLiteral("CLOSE"));
    s.run(QStringLiteral("CLOSE"));
    s.run(QStringLiteral("SDI;1;"));
    s.run(QStringLiteral("NEW;LINE;0,0;7,7;;"));
    const QString changed = s.openDrawing();
    s.run(QStringLiteral("NEW;C;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Save changes to %1?").arg(changed)));
    CHECK(s.openDrawing() == changed);
    s.run(QStringLiteral("(princ (cdr (assoc 11 (entget (entlast)))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(7.0 7.0 0.0)")));
    s.run(QStringLiteral("OPEN;%1;N;").arg(other));
    CHECK(s.lastHistory().contains(QStringLiteral("Save changes to %1?").arg(changed)));
    CHECK(s.openDrawing() == QLatin1String("other.dxf"));
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("an opened drawing loses the layer states the program left in it, those whose names begin with "
          "NARDEK_LAYERP_ (letter case counting), and keeps every other: a copy saved shows which" *
          doctest::skip(kExtNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    ExtSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString source = s.folders.path(QStringLiteral("states.dxf"));
    const QString copy = s.folders.path(QStringLiteral("states copy.dxf"));
    QString output;
    REQUIRE_MESSAGE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT),
                             {QStringLiteral("statesfixture"), source, QStringLiteral("NARDEK_LAYERP_1"),
                              QStringLiteral("XNARDEK_LAYERP_2"), QStringLiteral("nardek_layerp_3"),
                              QStringLiteral("NARDEK_LAYERP_"), QStringLiteral("Plan")},
                             &output) == 0,
                    output.toStdString());
    s.run(QStringLiteral("OPEN;%1;").arg(source));
    REQUIRE(s.openDrawing() == QLatin1String("states.dxf"));
    s.run(QStringLiteral("SAVEAS;\"%1\"").arg(copy));
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("layerstates"), copy}, &output) == 0);
    CHECK(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts) ==
          QStringList{QStringLiteral("XNARDEK_LAYERP_2"), QStringLiteral("nardek_layerp_3"), QStringLiteral("Plan")});
    // The file it was opened from is left as it was.
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("layerstates"), source}, &output) == 0);
    CHECK(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() == 5);
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}
