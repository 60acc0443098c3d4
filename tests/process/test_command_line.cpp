// The command line of a running velmc driven through its command channel:
// LISP that runs on and on ended by a close signal, a script that mixes LISP
// and a command, and the command window's log file.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <QDirIterator>
#include <QFileInfo>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
const bool kLineNoEzdxf = QStringLiteral(KR_EZDXF_PYTHON).isEmpty();

QStringList lineAutoSaves(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.sv$")}, QDir::Files);
}

void lineWrite(const QString& path, const QByteArray& text)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

TEST_CASE("with LIMCHECK 1 a point typed outside LIMMIN..LIMMAX is refused and asked for again; on the limit it is "
          "taken; with LIMCHECK 0 anywhere")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("LIMMAX;50,40;LIMCHECK;1;"));
    s.run(QStringLiteral("(setq p (getpoint \"P: \"));60,10;50,40;"));
    CHECK(s.lastHistory().contains(QStringLiteral("60,10\nOutside drawing boundaries\n")));
    s.run(QStringLiteral("LINE;-1,5;0,0;10,40;;"));
    CHECK(s.lastHistory().contains(QStringLiteral("-1,5\nOutside drawing boundaries\n")));
    s.run(QStringLiteral("(setq e (cdr (assoc 10 (entget (entlast)))))"));
    // On a sheet the model's limits do not hold.
    s.run(QStringLiteral("TILEMODE;0;(setq r (getpoint \"R: \"));60,10;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Outside drawing boundaries")));
    s.run(QStringLiteral("TILEMODE;1;LIMCHECK;0;(setq q (getpoint \"Q: \"));60,10;"));
    s.run(QStringLiteral("(list p q r e)"));
    CHECK(s.lastHistory().contains(
        QStringLiteral("((50.0 40.0 0.0) (60.0 10.0 0.0) (60.0 10.0 0.0) (0.0 0.0 0.0))")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("a selection refuses an answer that is neither a point nor one of its options, naming the options as "
          "plain words, and asks again")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("LINE;0,0;10,0;;"));
    s.run(QStringLiteral("(setq a (ssget));su;;"));
    const QString shown = s.lastHistory();
    CHECK(shown.contains(QStringLiteral("*Invalid selection*")));
    CHECK(shown.contains(QStringLiteral("Specify a point or Window, Last, Crossing, BOX, ALL, Fence, CRossline, "
                                        "WPolygon, CPolygon, EGroup, Add, Remove, Multiple, Previous, Undo, AUto or "
                                        "SIngle\n")));
    CHECK_FALSE(shown.contains(QStringLiteral("<font")));
    s.run(QStringLiteral("(list a)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(nil)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("SIGTERM while LISP loops for ever breaks the loop and ends velmc with status 0 through its shut-down; "
          "the changed drawing's autosave holds its LINE and the next start names the file" *
          doctest::skip(kLineNoEzdxf) * doctest::description("python3-ezdxf is missing"))
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString autosave = folders.path(QStringLiteral("autosave"));
    REQUIRE(QDir().mkpath(autosave));
    const QString plan = folders.path(QStringLiteral("plan.dxf"));
    lineWrite(plan, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    QString file;
    {
        ChannelSession s(folders, {plan}, {});
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("SAVEFILEPATH;%1;").arg(autosave));
        s.run(QStringLiteral("LINE;0,0;10,0;;"));
        // The channel's sender waits while the loop runs: the text's end
        // is not waited for.
        SendCommand(folders, QStringLiteral("a"), QStringLiteral("(while t)"));
        REQUIRE_MESSAGE(s.velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (while t)\n")),
                        s.velmc->report());
        s.velmc->signal(SIGTERM);
        const int status = s.velmc->finish();
        INFO(s.velmc->report());
        REQUIRE_FALSE(s.velmc->crashed());
        CHECK(status == 0);
        CHECK(s.history().contains(QStringLiteral("; error: console break\n")));
        CHECK(InOrder(folders.phases(QStringLiteral("a")),
                      {QStringLiteral("Execute Application"), QStringLiteral("Exit Done")}));
        const QStringList files = lineAutoSaves(autosave);
        REQUIRE(files.size() == 1);
        file = QDir(autosave).filePath(files[0]);
    }
    QString output;
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("geometry"), file}, &output) == 0);
    CHECK(output.trimmed() == QStringLiteral("LINE 0,0 10,0"));

    // The next start names the file in the command window; it is left as it was.
    Velmc next(folders, QStringLiteral("a"), {});
    REQUIRE(next.started());
    CHECK_MESSAGE(next.waitForSessionFile(kTranscriptFile, QStringLiteral("\n") + file + QStringLiteral(" (")),
                  next.report());
    CHECK(next.log().contains(QStringLiteral("Autosave file left by an earlier run: \"%1\"").arg(file)));
    next.signal(SIGTERM);
    CHECK(next.finish() == 0);
    CHECK(QFileInfo::exists(file));
}

TEST_CASE("a script: after a LISP line, LINE takes its two points and ends at the empty line, so that QUIT ends "
          "the program; with LOGFILEMODE 1 the log file holds every line the command window showed")
{
    Folders folders;
    const QString trusted = folders.path(QStringLiteral("programs"));
    const QString logs = folders.path(QStringLiteral("logs"));
    REQUIRE(QDir().mkpath(trusted));
    REQUIRE(QDir().mkpath(logs));
    const QString script = trusted + QStringLiteral("/draw.scr");
    lineWrite(script, QStringLiteral("LOGFILEPATH\n%1\nLOGFILEMODE\n1\n(setq zz 7)\n!zz\nLINE\n0,0\n10,0\n\n"
                                     "(cdr (assoc 0 (entget (entlast))))\n_QUIT\nN\n")
                          .arg(logs)
                          .toUtf8());
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/b"), script},
                {{QStringLiteral("PROGRAMFILES"), trusted}});
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    REQUIRE_FALSE(velmc.crashed());
    CHECK(status == 0);
    const QString transcript = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    // LINE ends at the empty line: what follows runs at the command prompt.
    CHECK(transcript.contains(QStringLiteral("Command: !zz\n7\n")));
    CHECK(transcript.contains(QStringLiteral("Command: (cdr (assoc 0 (entget (entlast))))\n\"LINE\"\n")));
    CHECK(transcript.contains(QStringLiteral("Command: _QUIT\n")));

    QFile log(logs + QStringLiteral("/history.txt"));
    REQUIRE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    CAPTURE(logged.toStdString());
    // Every line from the one that turned the log on, in order, once.
    const int from = transcript.indexOf(QStringLiteral("Command: (setq zz 7)\n"));
    REQUIRE(from >= 0);
    const QString shown = transcript.mid(from);
    CHECK(logged.endsWith(shown));
    CHECK(logged.count(QStringLiteral("Command: LINE\n")) == 1);
}

TEST_CASE("a script runs its lines in order as typed lines, leaving out comment lines, with the script counted "
          "in CMDACTIVE while it runs and no longer once it has ended")
{
    Folders folders;
    const QString trusted = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(trusted));
    const QString script = trusted + QStringLiteral("/three.scr");
    // A comment line is left out (typed, it would be an unknown command and
    // end the script); an empty line is an answer of its own (it ends LINE).
    lineWrite(script, "(setq order \"1\")\n;(setq order \"comment\")\n"
                      "(setq order (strcat order \"2\") during (getvar \"CMDACTIVE\"))\nLINE\n0,0\n1,1\n\n"
                      "(setq order (strcat order \"3\"))\n");
    ChannelSession s(folders, {QStringLiteral("/b"), script}, {{QStringLiteral("PROGRAMFILES"), trusted}}, true);
    INFO("history:\n" << s.history().toStdString());
    REQUIRE(s.velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (setq order (strcat order \"3\"))")));
    s.run(QStringLiteral("(princ (strcat \"order=\" order \" during=\" (itoa during) \" after=\" "
                         "(itoa (getvar \"CMDACTIVE\"))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("order=123 during=4 after=0")));
    s.run(QStringLiteral("(princ (cdr (assoc 11 (entget (entlast)))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(1.0 1.0 0.0)")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("command line: a refused answer, an empty answer, a command that ends inside LISP and a transparent "
          "command each end their line, and the prompt that waits is asked on a line of its own")
{
    CommandSession s;
    s.run(QStringLiteral("NEW"));
    const auto shows = [&](const QString& text) {
        const QString history = s.lastHistory();
        CAPTURE(history.toStdString());
        CHECK_MESSAGE(history.contains(text), text.toStdString());
    };
    const auto neverShows = [&](const QString& text) {
        CHECK_MESSAGE(!s.lastHistory().contains(text), text.toStdString());
    };

    // A point prompt that refuses a word says so on a line of its own and
    // asks again below it.
    s.run(QStringLiteral("_LINE;abc;0,0;5,5;;"));
    shows(QStringLiteral("Specify first point: abc\nInvalid point.\nSpecify first point: 0,0\n"));
    neverShows(QStringLiteral("Invalid point.Specify"));
    s.run(QStringLiteral("_LINE;0,0;abc;1,1;;"));
    shows(QStringLiteral("Specify next point or [Undo]: abc\nPoint or option keyword required.\n"
                         "Specify next point or [Undo]: 1,1\n"));

    // Enter at the selection prompt ends that line before the next prompt.
    s.run(QStringLiteral("MOVE;L;;0,0;1,1"));
    shows(QStringLiteral("\nSelect objects:\nSpecify base point or [Displacement] <Displacement>: 0,0\n"));
    neverShows(QStringLiteral("Select objects: Specify"));

    // After a transparent command the prompt it interrupted is asked again.
    s.run(QStringLiteral("LINE;0,0;'ZOOM;E;3,3;;"));
    shows(QStringLiteral("Resuming LINE command.\nSpecify next point or [Undo]: 3,3\n"));
    // So after a command that cannot run transparently is refused.
    s.run(QStringLiteral("LINE;0,0;'LINE;1,1;;"));
    shows(QStringLiteral("*Command cannot be activated while another command is active*\nResuming LINE command.\n"
                         "Specify next point or [Undo]: 1,1\n"));

    // A command run by LISP ends its last line before LISP's value.
    s.run(QStringLiteral("(command \"LINE\" \"0,0\" \"2,2\" \"\")"));
    shows(QStringLiteral("Specify next point or [Undo]:\nnil\n"));
    neverShows(QStringLiteral("]: nil"));

    // So does an action macro played from LISP, whose last line is its
    // closing message.
    s.run(QStringLiteral("ACTRECORD;LINE;0,0;1,1;;ACTSTOP;\"Zeilen\";"));
    s.run(QStringLiteral("(command \"Zeilen\")"));
    shows(QStringLiteral("** Play of \"Zeilen\" macro completed. **\nnil\n"));
}

TEST_CASE("the pick-first set after a command typed in a script: MOVE, which takes it, lets it go at its end, "
          "typed or inside (command); REGEN, which does not take it, keeps it, and so does a command that LISP "
          "defined, which counts as no command in CMDACTIVE (the script alone, 4) and CMDNAMES")
{
    Folders folders;
    const QString trusted = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(trusted));
    struct Case
    {
        const char* name;
        const char* lines;
        bool kept;
    };
    const Case cases[] = {
        {"move", "MOVE\n0,0\n0,0\n", false},
        {"move-in-lisp", "(command \"MOVE\" \"0,0\" \"0,0\")\n", false},
        {"regen", "REGEN\n", true},
        {"lisp-command", "LISPKEEPS\n", true},
    };
    QString text = QStringLiteral("LINE\n0,0\n10,0\n\n(defun c:lispkeeps () (princ))\n"
                                  "(defun c:lispnames () (princ (strcat \"names=[\" (getvar \"CMDNAMES\") \"] active=\" "
                                  "(itoa (getvar \"CMDACTIVE\")))) (princ))\n");
    for (const Case& c : cases)
        text += QStringLiteral("(sssetfirst nil (ssget \"X\"))\n%1(princ (if (ssget \"I\") \"%2:kept\" \"%2:released\"))\n")
                    .arg(QLatin1String(c.lines), QLatin1String(c.name));
    text += QStringLiteral("LISPNAMES\n(princ \"script:done\")\n");
    const QString script = trusted + QStringLiteral("/pickfirst.scr");
    lineWrite(script, text.toUtf8());
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/b"), script},
                {{QStringLiteral("PROGRAMFILES"), trusted}});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("script:done")), velmc.report());
    const QString transcript = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    INFO(transcript.toStdString());
    for (const Case& c : cases) {
        INFO(c.name);
        CHECK(transcript.contains(QStringLiteral("\n%1:%2").arg(QLatin1String(c.name), c.kept ? QStringLiteral("kept")
                                                                                                : QStringLiteral("released"))));
    }
    CHECK(transcript.contains(QStringLiteral("names=[] active=4")));
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("LISP's pause in a command call waits for the user's answer; a cancel there ends the LISP function with "
          "its error, and the rest of the call runs nowhere (its empty answer would repeat the last command)")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(princ (strcat \"pause=[\" pause \"]\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("pause=[\\]")));
    s.run(QStringLiteral("(defun c:pausedline () (command \"LINE\" \"0,0\" pause \"\") "
                         "(princ (strcat \"pausedline\" \":done\")) (princ))"));
    const auto waitFor = [&](const QString& text, int count) {
        return WaitFor([&] { return s.history().count(text) >= count; });
    };
    // The prompt that waits shows its line once it is answered: the point
    // before it tells that the pause is reached.
    const QString asked = QStringLiteral("Specify first point: 0,0\n");
    // The channel's sender is answered once its text has run, which is
    // after the pause: it is not waited for.
    const auto start = [&] { SendCommand(s.folders, QStringLiteral("a"), QStringLiteral("PAUSEDLINE;"), 1, 500); };

    // Answered: the line ends at the point given.
    start();
    REQUIRE(waitFor(asked, 1));
    CHECK_FALSE(s.history().contains(QStringLiteral("pausedline:done")));
    s.send(QStringLiteral("2,2;"));
    REQUIRE(waitFor(QStringLiteral("pausedline:done"), 1));
    s.run(QStringLiteral("(princ (cdr (assoc 11 (entget (entlast)))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(2.0 2.0 0.0)")));

    // Cancelled at the pause: the function's error, and nothing of the call
    // after it; the command before it does not run again.
    s.run(QStringLiteral("REGEN;"));
    start();
    REQUIRE(waitFor(asked, 2));
    s.send(QStringLiteral("^C^C"));
    REQUIRE(waitFor(QStringLiteral("; error: Function cancelled"), 1));
    s.run(QStringLiteral("(princ \"after-cancel\")"));
    const QString history = s.history();
    CHECK(history.count(QStringLiteral("pausedline:done")) == 1);
    CHECK(history.count(QStringLiteral("Regenerating model.")) == 1);
    CHECK(history.count(QStringLiteral("Command: PAUSEDLINE")) == 2);
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("a value refused at a variable's prompt leaves no undo step: the U after it takes back the command before")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("NEW"));
    const QString ltscale = s.value(QStringLiteral("LTSCALE"));
    REQUIRE_FALSE(ltscale.isEmpty());
    // A program setting out of range, a drawing setting out of range, no
    // number at all, and the same through SETVAR.
    for (const char* refused : {"FILEDIA;7;", "LTSCALE;-1;", "LTSCALE;x;", "SETVAR;FILEDIA;7;", "SETVAR;LTSCALE;-1;"}) {
        CAPTURE(refused);
        s.run(QStringLiteral("LTSCALE;6;"));
        REQUIRE(s.value(QStringLiteral("LTSCALE")) == QLatin1String("6"));
        s.run(QString::fromLatin1(refused));
        CHECK(s.lastHistory().contains(QStringLiteral("Cannot set")));
        s.run(QStringLiteral("U;"));
        CHECK(s.value(QStringLiteral("LTSCALE")) == ltscale);
        CHECK(s.value(QStringLiteral("FILEDIA")) == QLatin1String("0"));
    }
}

TEST_CASE("LISP typed at a point prompt answers nothing: the prompt is asked again and takes the next answer, "
          "and what is sent after the command runs after it")
{
    CommandSession s;
    s.run(QStringLiteral("NEW"));
    s.send(QStringLiteral("LINE;0,0;(princ 1);1,1;;"));
    s.run(QStringLiteral("(setq after (getvar \"LASTPOINT\"))"));
    const QString history = s.lastHistory();
    CAPTURE(history.toStdString());
    CHECK(history.contains(QStringLiteral("Specify next point or [Undo]: (princ 1)\n1")));
    CHECK(history.contains(QStringLiteral("Specify next point or [Undo]: 1,1\n")));
    CHECK(history.indexOf(QStringLiteral("1,1\n")) < history.indexOf(QStringLiteral("(setq after")));
    CHECK(history.contains(QStringLiteral("(setq after (getvar \"LASTPOINT\"))\n(1.0 1.0 0.0)")));
}

TEST_CASE("command line: a selection's messages end their lines, and the selection asks again below them")
{
    CommandSession s;
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("ERASE;P;U;;"));
    const QString history = s.lastHistory();
    CAPTURE(history.toStdString());
    CHECK(history.contains(QStringLiteral("\nNo previous selection set.\nSelect objects: ")));
    CHECK(history.contains(QStringLiteral("\nAll selections have been undone.\nSelect objects:")));
    CHECK_FALSE(history.contains(QStringLiteral("set.Select")));
    CHECK_FALSE(history.contains(QStringLiteral("undone.Select")));
}

TEST_CASE("command line: a name that is no command ends the command list of LISP's command with its message, and "
          "ends repeat mode; after an alias the command resumed is named by its own name")
{
    CommandSession s;
    s.run(QStringLiteral("NEW"));
    const auto shows = [&](const QString& text) {
        const QString history = s.lastHistory();
        CAPTURE(history.toStdString());
        CHECK_MESSAGE(history.contains(text), text.toStdString());
    };
    const auto neverShows = [&](const QString& text) {
        const QString history = s.lastHistory();
        CAPTURE(history.toStdString());
        CHECK_MESSAGE(!history.contains(text), text.toStdString());
    };

    // The answers after the unknown name are not run as commands, and the
    // LISP around the call goes on.
    s.run(QStringLiteral("(progn (setq r (command \"_NOSUCHCMD\" \"LINE\" \"0,0\")) (princ (list \"after\" r)) "
                         "(princ))"));
    shows(QStringLiteral("Unrecognized command NOSUCHCMD. "));
    shows(QStringLiteral("(after nil)"));
    neverShows(QStringLiteral("Specify first point"));
    neverShows(QStringLiteral("Unrecognized command LINE"));
    neverShows(QStringLiteral("Unrecognized command 0,0"));
    s.run(QStringLiteral("(command \"_NOSUCHCMD\")"));
    shows(QStringLiteral("Unrecognized command NOSUCHCMD. "));

    // A menu macro repeated with "*^C" runs its command again after each
    // end, until a cancel ends the repeating (the answers are sent while
    // CIRCLE waits: a mark would answer it).
    // The macro's text is handled only once CIRCLE has ended: no waiting
    // for that here.
    SendCommand(s.folders, QStringLiteral("a"), QStringLiteral("*^C^C_CIRCLE "), 1, 2000);
    REQUIRE(s.velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("Command: _CIRCLE\n")));
    s.send(QStringLiteral("0,0;1;"));
    s.send(QStringLiteral("5,5;2;"));
    s.send(QStringLiteral("^C^C"));
    s.run(QStringLiteral("(sslength (ssget \"X\"))"));
    const QString repeated = s.history();
    CAPTURE(repeated.toStdString());
    CHECK(repeated.count(QStringLiteral("Command: _CIRCLE\n")) == 3);
    CHECK(repeated.contains(QStringLiteral("Specify center point for circle or [3P/2P]: 5,5\n")));
    CHECK(repeated.contains(QStringLiteral("Specify center point for circle or [3P/2P]: *Cancel*\n")));
    shows(QStringLiteral("\n2\n"));
    neverShows(QStringLiteral("Unrecognized command ^C"));
    neverShows(QStringLiteral("Unrecognized command 5,5"));
    // One repeated without a command of that name says so once and stops.
    s.send(QStringLiteral("*^C^C_NOSUCHCMD "));
    s.run(QStringLiteral("(+ 40 2)"));
    shows(QStringLiteral("\n42\n"));
    CHECK(s.lastHistory().count(QStringLiteral("Unrecognized command NOSUCHCMD. ")) <= 1);
    CHECK(s.history().count(QStringLiteral("Unrecognized command NOSUCHCMD. ")) == 3);

    // An alias that stands for a command: the command it interrupted is
    // resumed by its name.
    s.run(QStringLiteral("L;0,0;'ZOOM;E;1,1;;"));
    shows(QStringLiteral("Resuming LINE command.\nSpecify next point or [Undo]: 1,1\n"));
}

TEST_CASE("command line: DIESEL expressions that LISP's menucmd evaluates give the evaluator's results, its error "
          "texts and its limits; with MENUECHO 8 a macro's input and output are traced")
{
    CommandSession s;
    s.run(QStringLiteral("NEW"));
    // menucmd evaluates from the first "$" on: each expression starts with
    // a call that yields "0", so that the text written before a call shows.
    const QString x300(300, QLatin1Char('x'));
    const struct
    {
        const char* input;
        QString expected;
    } cases[] = {
        {"abc", "abc"},
        {"$x and $ (", "$x and $ ("},
        {"\"$(+,1,2)\"", "$(+,1,2)"},
        {"$(+,1,2)", "3"},
        {"$(/,1,3)", "0.333333333333"},
        {"$(*,2.5,2)", "5"},
        {"$(-,0,0)", "0"},
        {"$(*)", "1"},
        {"$(and)", "1"},
        {"$(=,1,1.00000000001)", "1"},
        {"$(<,1,2)", "1"},
        {"$(>=,2,2)", "1"},
        {"$(and,0x0F,6)", "6"},
        {"$(or,010,1)", "9"},
        {"$(foo)", " $(FOO)?\? "},
        {"$(+,a,1)", " $(+,?\?) "},
        {"x$(foo)y", "x $(FOO)?\? "},
        {"$(+,1,2", "$?"},
        {"$(upper,$(foo))", " $(UPPER,?\?) "},
        {"$(+,1,1,1,1,1,1,1,1,1,1)", "$?"},
        {"$(+,1,1,1,1,1,1,1,1,1)", "9"},
        {"$(if,1,yes,no)", "yes"},
        {"[$(if,0,yes)]", "[]"},
        {"$(if,0,yes,$(foo))", " $(IF,?\?) "},
        {"$(if,1,yes,$(foo))", "yes"},
        {"$(index,1,\"a,b,c\")", "b"},
        {"[$(index,5,\"a,b\")]", "[]"},
        {"$(nth,1,a,b,c)", "b"},
        {"$(nth,3,a,b,c)", " $(NTH,?\?) "},
        {"$(substr,abcdef,2,3)", "bcd"},
        {"[$(substr,abcdef,0)$(substr,abcdef,7)]", "[]"},
        {"$(strfill,ab,3)", "ababab"},
        {"$(strlen,$(strfill,x,235))", "235"},
        {"$(strfill,x,236)", " $(++)"},
        {"$(strlen,\"a,b\")", "3"},
        {"$(eq,abc,ABC)", "0"},
        {"$(eval,$(strfill,$,1)(+,1,1))", "2"},
        {"$(strfill,$,1)(+,1,1)", "$(+,1,1)"},
        {"$(fix,-2.7)", "-2"},
        {"$(getvar,\" dwgname \")", "Drawing2.dwg"},
        {"$(getvar,nosuchvar)", " $(GETVAR,?\?) "},
        {"$(edtime,2460000,YYYY MONTH D DDDD)", "2023 February 24 Friday"},
    };
    const auto lisp = [](const QString& text) {
        return QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'),
                                                                                       QStringLiteral("\\\""));
    };
    const auto evaluate = [&](const QString& input) {
        s.run(QStringLiteral("(progn (princ (strcat \"\\n<\" (menucmd \"M=$(+)%1\") \">\")) (princ))").arg(lisp(input)));
        return s.lastHistory();
    };
    for (const auto& c : cases) {
        CAPTURE(c.input);
        const QString history = evaluate(QString::fromLatin1(c.input));
        CAPTURE(history.toStdString());
        CHECK(history.contains(QStringLiteral("\n<0") + c.expected + QStringLiteral(">\n")));
    }
    // A literal text of 300 characters: its first 237 characters (the
    // leading call's "0" among them) and the overflow marker.
    CHECK(evaluate(x300).contains(QStringLiteral("\n<0") + x300.left(236) + QStringLiteral(" $(++)>\n")));
    // A variable whose value evaluates itself again: the 33rd EVAL fails,
    // and so does every one around it.
    s.run(QStringLiteral("(setvar \"MODEMACRO\" \"$(eval,$(getvar,modemacro))\")"));
    CHECK(evaluate(QStringLiteral("$(eval,$(getvar,modemacro))")).contains(QStringLiteral("\n<0 $(EVAL,?\?) >\n")));
    s.run(QStringLiteral("(setvar \"MODEMACRO\" \"\")"));
    // The trace of a macro's evaluation.
    s.run(QStringLiteral("(setvar \"MENUECHO\" 8)"));
    CHECK(evaluate(QStringLiteral("x$(+,1,2)")).contains(QStringLiteral("\n$M= input:\n$(+)x$(+,1,2)\n$M= output:0x3\n")));
    s.run(QStringLiteral("(setvar \"MENUECHO\" 0)"));
    CHECK_FALSE(evaluate(QStringLiteral("x$(+,1,2)")).contains(QStringLiteral("$M= input:")));
}
