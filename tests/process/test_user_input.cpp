// The prompts of a running velmc answered as a person answers them, through
// its command channel: angles and orientations under the drawing's base
// angle and direction, distances, text prompts, a cancel typed as "^C",
// and the keywords a request hands on to the next one.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// Ends the session's velmc through its normal shut-down.
void inputEnd(ChannelSession& s)
{
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

// The values that LISP printed for the list of variables, each as (rtos v 2
// 5) writes it, after the word KRVALUES.
QString inputValues(ChannelSession& s, const QString& variables)
{
    s.run(QStringLiteral("(princ (apply 'strcat (cons \"KRVALUES\" (mapcar '(lambda (v) (strcat \" \" (rtos v 2 "
                         "5))) (list %1)))))")
              .arg(variables));
    // The last mention is the value princ answers ("KRVALUES 0.00000 ...").
    const QString shown = s.lastHistory();
    const int at = shown.lastIndexOf(QStringLiteral("KRVALUES"));
    return at < 0 ? QString() : shown.mid(at + 9, shown.indexOf(QLatin1Char('"'), at) - at - 9).trimmed();
}
} // namespace

TEST_CASE("angles count counter-clockwise from ANGBASE and orientations from the X axis, whether typed, given as "
          "numbers or by two points, and read in the drawing's ANGDIR")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    // A command of LISP whose angle and orientation prompts the numbers of
    // (command) answer.
    s.run(QStringLiteral("(defun c:kra () (setq kra (getangle \"A: \")) (princ))"));
    s.run(QStringLiteral("(defun c:kro () (setq kro (getorient \"O: \")) (princ))"));
    struct Row
    {
        const char* base; // ANGBASE as LISP reads it
        int direction;    // ANGDIR
        const char* typed;
        const char* angle;       // getangle's answer
        const char* orientation; // getorient's answer
    };
    // With ANGBASE north and angles clockwise: 0 is north, 90 east, -90
    // west, 180 south. getangle answers from north counter-clockwise,
    // getorient from east counter-clockwise.
    const Row rows[] = {
        {"(/ pi 2)", 1, "0", "0.00000", "1.57080"},    {"(/ pi 2)", 1, "-90", "1.57080", "3.14159"},
        {"(/ pi 2)", 1, "180", "3.14159", "4.71239"},  {"(/ pi 2)", 1, "90", "4.71239", "0.00000"},
        {"(/ pi 2)", 0, "0", "0.00000", "1.57080"},    {"(/ pi 2)", 0, "30", "0.52360", "2.09440"},
        {"0", 1, "30", "5.75959", "5.75959"},          {"0", 0, "30", "0.52360", "0.52360"},
    };
    for (const Row& row : rows) {
        const QString label = QStringLiteral("ANGBASE %1, ANGDIR %2, %3").arg(row.base).arg(row.direction).arg(row.typed);
        CAPTURE(label.toStdString());
        s.run(QStringLiteral("(setvar \"ANGBASE\" %1)").arg(row.base));
        s.run(QStringLiteral("(setvar \"ANGDIR\" %1)").arg(row.direction));
        s.run(QStringLiteral("(setq a (getangle \"A: \"));%1;(setq o (getorient \"O: \"));%1;").arg(row.typed));
        // The same angle as a number of (command).
        s.run(QStringLiteral("(command \"KRA\" %1 \"KRO\" %1)").arg(row.typed));
        const QString expected = QStringLiteral("%1 %2 %1 %2").arg(row.angle, row.orientation);
        CHECK(inputValues(s, QStringLiteral("a o kra kro")).toStdString() == expected.toStdString());
    }

    // Two points name a direction whatever ANGDIR says; a bearing names one
    // too, whatever ANGBASE says.
    s.run(QStringLiteral("(setvar \"ANGBASE\" (/ pi 2))"));
    s.run(QStringLiteral("(setvar \"ANGDIR\" 1)"));
    s.run(QStringLiteral("(setq a (getangle \"A: \"));0,0;0,1;(setq o (getorient \"O: \"));0,0;0,1;"));
    s.run(QStringLiteral("(setq b (getangle \"A: \"));0,0;1,0;(setq p (getorient \"O: \"));0,0;1,0;"));
    s.run(QStringLiteral("(setq c (getangle \"A: \"));N45dE;(setq q (getorient \"O: \"));N45dE;"));
    CHECK(inputValues(s, QStringLiteral("a o b p c q")).toStdString() ==
          "0.00000 1.57080 4.71239 0.00000 5.49779 0.78540");
    // From a base point the typed number is an angle too; Enter with no
    // default gives nothing.
    s.run(QStringLiteral("(setq a (getangle '(5 5) \"A: \"));90;(setq o (getorient '(5 5) \"O: \"));90;"));
    CHECK(inputValues(s, QStringLiteral("a o")).toStdString() == "4.71239 0.00000");
    s.run(QStringLiteral("(list (getangle \"A: \"));;"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(nil)\n")));

    // Text that is no angle: under input flag 128 the first prompt answers
    // with it; the second prompt refuses it all the same.
    s.run(QStringLiteral("(progn (initget 128) (list (getorient \"O: \")));abc;"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"abc\")\n")));
    s.run(QStringLiteral("(progn (initget 128) (setq o (getorient \"O: \")));0,0;abc;-1,0;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Requires a valid numeric angle or a second point.")));
    CHECK(inputValues(s, QStringLiteral("o")).toStdString() == "3.14159");
    inputEnd(s);
}

TEST_CASE("keywords that initget gives serve the next request only, also within one LISP expression and with "
          "input flag 16384")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    for (const char* flags : {"", "16384 "}) {
        CAPTURE(flags);
        s.run(QStringLiteral("(setq k (progn (initget %1\"Abc\") (list (getint \"I1: \") (getint \"I2: \"))));a;a;5;")
                  .arg(flags));
        CHECK(s.lastHistory().contains(QStringLiteral("Requires an integer value.")));
        s.run(QStringLiteral("(list k)"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n((\"Abc\" 5))\n")));
    }
    inputEnd(s);
}

TEST_CASE("a text prompt takes a LISP expression typed at it as its text, with blanks only where it allows them; "
          "elsewhere LISP is evaluated")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(setq a (getstring T \"S: \"));(+ 1 2);(setq b (getstring \"S: \"));(abc);"));
    s.run(QStringLiteral("(setq c (getstring \"S: \"));!a;(list a b c)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"(+ 1 2)\" \"(abc)\" \"!a\")\n")));
    // A command's text prompt: the name read up to the blank.
    s.run(QStringLiteral("SETVAR;(getvar \"x\");"));
    CHECK(s.lastHistory().contains(QStringLiteral("Unknown variable name (getvar.")));
    s.run(QStringLiteral("(+ 1 2)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n3\n")));
    inputEnd(s);
}

TEST_CASE("a prompt that waits while the program is closed ends as cancelled, with no refusal of an answer that "
          "never came")
{
    ChannelSession s;
    // The sender is not waited for: the text's end is the prompt's wait.
    SendCommand(s.folders, QStringLiteral("a"), QStringLiteral("(setq p (getpoint \"KRQUIT: \"))"), 1, 2000);
    REQUIRE_MESSAGE(s.velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("Command: (setq p (getpoint")),
                    s.velmc->report());
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
    const QString shown = s.history();
    INFO("history:\n" << shown.toStdString());
    const QString after = shown.mid(shown.lastIndexOf(QStringLiteral("KRQUIT: ")));
    CHECK(after.contains(QStringLiteral("; error: Function cancelled")));
    CHECK_FALSE(after.contains(QStringLiteral("Invalid point.")));
}

TEST_CASE("a \"^C\" with nothing after it on its line cancels the prompt that waits, as Escape does: the selection "
          "erases nothing, LISP's getpoint and ssget end in an error, and at the command prompt nothing repeats")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("LINE;0,0;10,0;;"));
    s.run(QStringLiteral("ERASE;5,0;^C;"));
    CHECK(s.lastHistory().contains(QStringLiteral("*Cancel*")));
    s.run(QStringLiteral("(list (sslength (ssget \"_X\")))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(1)\n")));
    for (const char* request : {"(getpoint \"P: \")", "(ssget)", "(getangle \"A: \")", "(getstring \"S: \")"}) {
        CAPTURE(request);
        s.run(QStringLiteral("(setq r %1);^C;").arg(request));
        CHECK(s.lastHistory().contains(QStringLiteral("; error: Function cancelled")));
    }
    // At the command prompt the last command does not start again.
    s.run(QStringLiteral("LINE;0,5;10,5;;"));
    s.run(QStringLiteral("^C;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Specify first point")));
    // "^C^C" cancels once; a "^C" before a word leaves the word to be read.
    s.run(QStringLiteral("ERASE;5,5;^C^C"));
    s.run(QStringLiteral("^C_LINE;0,9;1,9;;"));
    s.run(QStringLiteral("(list (sslength (ssget \"_X\")))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(3)\n")));
    inputEnd(s);
}
