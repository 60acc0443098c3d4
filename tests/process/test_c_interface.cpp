// The C interface in a running velmc as an add-in reaches it: the sample
// add-in, loaded with /ld from a trusted folder, selects through both forms
// of the interface; and as LISP reaches it at the command line.
#include "KrProcessTestKit.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

TEST_CASE("LISP's initget holds for the next prompt only: the keywords and the empty-answer refusal it set are gone "
          "at the prompt after")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    // The keyword answers the prompt that initget set up.
    s.run(QStringLiteral("(progn (initget \"Qq\") (setq k (getkword \"Key: \")));q;"));
    // The next integer prompt knows no keyword: q is refused, 5 taken.
    s.run(QStringLiteral("(setq i (getint \"Int: \"));q;5;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Requires an integer value.")));
    // Nor does the next keyword prompt: q is refused, Enter gives nil.
    s.run(QStringLiteral("(setq k2 (getkword \"Again: \"));q;;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Invalid option keyword.")));
    s.run(QStringLiteral("(list k i k2)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"Qq\" 5 nil)\n")));

    // Flag 1 refuses Enter at its prompt only, keywords or none.
    s.run(QStringLiteral("(progn (initget 1 \"Yes No\") (setq a (getint \"First: \")));;7;"));
    CHECK(s.lastHistory().contains(QStringLiteral("Requires an integer value or option keyword.")));
    s.run(QStringLiteral("(setq b (getint \"Second: \"));;"));
    s.run(QStringLiteral("(list a b)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(7 nil)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("an entity name handed to a selection by LISP's command selects that entity: ERASE erases it and "
          "leaves the other line")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(command \"LINE\" \"0,0\" \"5,5\" \"\")(setq a (entlast))"));
    s.run(QStringLiteral("(command \"LINE\" \"0,9\" \"5,9\" \"\")(setq b (entlast))"));
    s.run(QStringLiteral("(command \"ERASE\" a \"\")"));
    s.run(QStringLiteral("(list (entget a) (cdr (assoc 0 (entget b))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(nil \"LINE\")\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("the sample add-in loaded with /ld selects by mode texts through the narrow and the wide form alike: a "
          "point is one point, a list of points a list, and the program goes on")
{
    Folders folders;
    // The add-in, under the plug-in extension, in a folder the program
    // trusts (its program-files folder).
    const QString programs = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(programs));
    const QString sample = QFileInfo(QStringLiteral(VELMC_PATH)).dir().filePath(QStringLiteral("KrSampleAddin.so"));
    const QString addin = programs + QStringLiteral("/KrSampleAddin.krx");
    REQUIRE(QFile::copy(sample, addin));
    // A line through (1,2) and the origin.
    const QString drawing = folders.path(QStringLiteral("line.dxf"));
    {
        QFile file(drawing);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n4\n31\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {drawing, QStringLiteral("/ld"), addin},
                {{QStringLiteral("PROGRAMFILES"), programs}});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    REQUIRE_MESSAGE(WaitFor([&] { return velmc.log().contains(QStringLiteral("Opened drawing \"")); }),
                    velmc.report());

    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRSAMPLESSGET")));
    const auto transcript = [&] { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); };
    const QRegularExpression done(QStringLiteral("KRSAMPLESSGET (agree|differ)"));
    REQUIRE_MESSAGE(WaitFor([&] { return transcript().contains(done); }),
                    (velmc.report() + "\ntranscript:\n" + transcript().toStdString()));
    const QString lines = transcript();
    INFO("transcript:\n" << lines.toStdString());
    CHECK(lines.contains(QStringLiteral("KRSAMPLESSGET agree")));
    CHECK_FALSE(lines.contains(QStringLiteral("DIFFER")));
    // "-F" leaves the fence out of the options: {1,2,0} is the point of the
    // line, picked through either form.
    CHECK(lines.contains(QStringLiteral("KRSAMPLESSGET \"-F\" point: narrow 5100 (1), wide 5100 (1)")));
    // The fence through the list's two points crosses the line.
    CHECK(lines.contains(QStringLiteral("KRSAMPLESSGET \"F\" list: narrow 5100 (1), wide 5100 (1)")));

    // The program is still there and ends through its normal shut-down.
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
    CHECK_FALSE(velmc.crashed());
}

TEST_CASE("LISP in a drawing: two names of one entity are eq, a command that LISP defines runs without showing its "
          "call, and a dialog file's refusal ends its line before LISP's value")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("_LINE;0,0;10,10;;"));
    s.run(QStringLiteral("(list (eq (entlast) (entlast)) (eq (entlast) (entnext)) (equal (entlast) (entlast)))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(T T T)")));
    s.run(QStringLiteral("(eq (ssget \"X\") (ssget \"X\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\nnil\n")));

    // A block definition's entities are walked from its record's first one
    // to its last.
    s.run(QStringLiteral("(entmake '((0 . \"BLOCK\") (2 . \"KRB\") (10 0.0 0.0 0.0) (70 . 0)))"));
    s.run(QStringLiteral("(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0)))"));
    s.run(QStringLiteral("(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 2.0)))"));
    s.run(QStringLiteral("(entmake '((0 . \"ENDBLK\")))"));
    // The ENDBLK answers the name of the block it completed.
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"KRB\"\n")));
    s.run(QStringLiteral("(setq e1 (cdr (assoc -2 (tblsearch \"BLOCK\" \"KRB\"))))"));
    s.run(QStringLiteral("(list (cdr (assoc 0 (entget e1))) (cdr (assoc 0 (entget (entnext e1)))) (entnext (entnext e1)))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"LINE\" \"CIRCLE\" nil)\n")));

    s.run(QStringLiteral("(defun c:krhello () (princ \"Hello from krhello\") (princ))"));
    s.run(QStringLiteral("KRHELLO"));
    const QString ran = s.lastHistory();
    CHECK(ran.contains(QStringLiteral("Hello from krhello")));
    CHECK_FALSE(ran.contains(QStringLiteral("(C:KRHELLO)"), Qt::CaseInsensitive));

    s.run(QStringLiteral("(load_dialog \"/dev/zero\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("cannot be loaded: not a regular file.\n-1")));
    // A dialog file beyond the size the library reads.
    const QString big = s.folders.path(QStringLiteral("big.dcl"));
    {
        QFile file(big);
        REQUIRE(file.open(QIODevice::WriteOnly));
        REQUIRE(file.write(QByteArray((1 << 20) + 1, ' ')) == (1 << 20) + 1);
    }
    s.run(QStringLiteral("(load_dialog \"%1\")").arg(big));
    CHECK(s.lastHistory().contains(QStringLiteral("cannot be loaded: larger than 1048576 bytes.\n-1")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP in a drawing: the last entity is the one made last, entnext steps through a polyline's vertices, "
          "entmod of some groups keeps the others, polygon and fence selections take points of whole numbers, an xrecord is made and filed, units convert, "
          "and an undefined command is hidden until it is redefined")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    // A text in paper space, then a polyline of two vertices in model space.
    s.run(QStringLiteral("(entmake '((0 . \"TEXT\") (10 0.0 0.0 0.0) (40 . 1.0) (1 . \"paper\") (410 . \"Layout1\")))"));
    s.run(QStringLiteral("(entmake '((0 . \"POLYLINE\") (66 . 1)))"));
    s.run(QStringLiteral("(entmake '((0 . \"VERTEX\") (10 0.0 0.0 0.0)))"));
    s.run(QStringLiteral("(entmake '((0 . \"VERTEX\") (10 10.0 0.0 0.0)))"));
    s.run(QStringLiteral("(entmake '((0 . \"SEQEND\")))"));
    s.run(QStringLiteral("(setq p (entlast) v (entnext p))"));
    s.run(QStringLiteral("(list (cdr (assoc 0 (entget p))) (cdr (assoc 0 (entget v))) (cdr (assoc 10 (entget v))) "
                         "(cdr (assoc 10 (entget (entnext v)))) (cdr (assoc 0 (entget (entnext (entnext v))))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(\"POLYLINE\" \"VERTEX\" (0.0 0.0 0.0) (10.0 0.0 0.0) \"SEQEND\")")));
    // A list of the colour alone changes the colour; the vertex keeps its
    // point.
    s.run(QStringLiteral("(entmod (list (cons -1 (entnext v)) '(62 . 3)))"));
    s.run(QStringLiteral("(list (cdr (assoc 62 (entget (entnext v)))) (cdr (assoc 10 (entget (entnext v)))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(3 (10.0 0.0 0.0))\n")));

    // The polyline crosses the polygon and the fence; the filter after the
    // points still applies.
    s.run(QStringLiteral("(list (sslength (ssget \"_CP\" '((-1 -1) (11 -1) (11 11) (-1 11)))) "
                         "(sslength (ssget \"_F\" '((5 -5) (5 5)))) "
                         "(ssget \"_WP\" '((-1 -1) (11 -1) (11 11) (-1 11)) '((0 . \"CIRCLE\"))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(1 1 nil)\n")));

    // An xrecord without an owner, filed under a key of the drawing's
    // dictionary and read back from there.
    s.run(QStringLiteral("(dictadd (namedobjdict) \"KRKEY\" (entmakex '((0 . \"XRECORD\") (100 . \"AcDbXrecord\") "
                         "(1 . \"kept\"))))"));
    s.run(QStringLiteral("(cdr (assoc 1 (dictsearch (namedobjdict) \"KRKEY\")))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"kept\"\n")));

    // The units file that ships with the program.
    s.run(QStringLiteral("(list (cvunit 1 \"inch\" \"cm\") (cvunit 2 \"ft\" \"in\") (cvunit 1 \"inch\" \"kg\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(2.54 24.0 nil)")));

    // LINE undefined: the name is unknown, ".LINE" still draws; redefined,
    // LINE draws again.
    s.run(QStringLiteral("(kr-undefine \"LINE\")"));
    s.run(QStringLiteral("LINE"));
    CHECK(s.lastHistory().contains(QStringLiteral("Unrecognized command LINE.")));
    s.run(QStringLiteral(".LINE;20,0;20,5;;"));
    s.run(QStringLiteral("(kr-redefine \"LINE\")"));
    s.run(QStringLiteral("LINE;30,0;30,5;;"));
    s.run(QStringLiteral("(mapcar '(lambda (e) (cdr (assoc 10 (entget e)))) (list (entnext (entnext (entnext v))) (entlast)))"));
    CHECK(s.lastHistory().contains(QStringLiteral("((20.0 0.0 0.0) (30.0 0.0 0.0))")));

    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP reads and writes a value of the current profile as the profile keeps it: numbers as numbers, texts "
          "as texts; a value of another kind or a key the profile lacks is refused")
{
    Folders folders;
    // A profile that keeps the key (as one written by an earlier run).
    const QString profile = folders.appData(QStringLiteral("a")) + QStringLiteral("/Profiles/__unnamed profile__");
    REQUIRE(QDir().mkpath(profile));
    {
        QFile file(profile + QStringLiteral("/profile.xml"));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
                   "    <group name=\"preferences_autocomplete\">\n"
                   "        <setting type=\"int\" name=\"midstringcharcount\" value=\"3\"/>\n"
                   "    </group>\n</settings>\n");
    }
    CommandSession s(folders, {}, {}, true);
    INFO("history:\n" << s.history().toStdString());
    const QString key = QStringLiteral("\"preferences_autocomplete\" \"midstringcharcount\"");
    s.run(QStringLiteral("(list (kr-profile-value %1 7) (kr-profile-value %1) (kr-profile-value %1 \"text\") "
                         "(kr-profile-value %1) (kr-profile-value \"files\" \"nokey\" \"x\"))")
              .arg(key));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(7 7 nil 7 nil)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP renames a layer through its record: the entities on it go with it, and one undo takes both back")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(entmake '((0 . \"LAYER\") (2 . \"Walls\") (70 . 0) (62 . 5) (6 . \"Continuous\")))"));
    s.run(QStringLiteral("(entmake '((0 . \"LINE\") (8 . \"Walls\") (10 0.0 0.0 0.0) (11 5.0 0.0 0.0)))"));
    s.run(QStringLiteral("(setq e (entlast) l (entget (tblobjname \"LAYER\" \"Walls\")))"));
    s.run(QStringLiteral("(entmod (subst (cons 2 \"Outer\") (assoc 2 l) l))"));
    s.run(QStringLiteral("(list (cdr (assoc 8 (entget e))) (tblsearch \"LAYER\" \"Walls\") (cdr (assoc 62 (tblsearch \"LAYER\" \"Outer\"))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"Outer\" nil 5)\n")));
    s.run(QStringLiteral("_U"));
    s.run(QStringLiteral("(list (cdr (assoc 8 (entget e))) (cdr (assoc 2 (tblsearch \"LAYER\" \"Walls\"))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"Walls\" \"Walls\")\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("an add-in's hooks in a running drawing: _MOUSEHOOK typed with its code and two points reaches the mouse "
          "hook when the mode wants the code, with SHORTCUTMENU 32 meanwhile; database hooks hear appends, "
          "modifications and erasures, an application's hook only for entities carrying its data")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    // Named without its folder, the add-in is found in the support folders.
    const QFileInfo addin(QStringLiteral(KR_HOOK_ADDIN));
    s.run(QStringLiteral("(kr-add-support-path \"%1\")").arg(addin.absolutePath()));
    s.run(QStringLiteral("(arxload \"%1\")").arg(addin.fileName()));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"%1\"\n").arg(addin.fileName())));
    s.run(QStringLiteral("(setvar \"SHORTCUTMENU\" 11)"));

    // The mode is clamped to the three event bits.
    struct Mode
    {
        int given, kept;
    };
    for (const Mode& m : {Mode{9, 7}, Mode{-1, 0}, Mode{0x10003, 3}, Mode{5, 5}}) {
        CAPTURE(m.given);
        s.run(QStringLiteral("(hook-mouse %1)").arg(m.given));
        s.run(QStringLiteral("(hook-mouse-mode)"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n%1\n").arg(m.kept)));
    }
    // Mode 5: a right release (2) does not reach the hook; a middle press
    // (4) does. Each answer is the command's own: the next input is a
    // command again.
    struct Event
    {
        const char* typed;
        const char* seen; // nullptr: the hook is not called
    };
    const Event events[] = {
        {"_MOUSEHOOK;2;5,6;7,8;", nullptr},
        {"_MOUSEHOOK;4;5,6;7,8,9;", "MOUSEHOOK 4 5,6,0 7,8,9 SHORTCUTMENU=32"},
        {"._MOUSEHOOK;1;-1.5,2;0,0;", "MOUSEHOOK 1 -1.5,2,0 0,0,0 SHORTCUTMENU=32"},
    };
    for (const Event& e : events) {
        CAPTURE(e.typed);
        s.run(QString::fromLatin1(e.typed));
        const QString shown = s.lastHistory();
        CHECK_FALSE(shown.contains(QRegularExpression(QStringLiteral("Unrecognized command [-0-9]"))));
        if (e.seen)
            CHECK(shown.contains(QString::fromLatin1(e.seen)));
        else
            CHECK_FALSE(shown.contains(QStringLiteral("MOUSEHOOK ")));
    }
    // SHORTCUTMENU is back after each call; a cleared hook hears nothing.
    s.run(QStringLiteral("(getvar \"SHORTCUTMENU\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n11\n")));
    s.run(QStringLiteral("(hook-mouse-clear)"));
    s.run(QStringLiteral("_MOUSEHOOK;4;5,6;7,8;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("MOUSEHOOK 4")));

    // Database hooks: 2 (answering -5001) for entities of the application
    // MINE, 1 twice without one (one entry).
    s.run(QStringLiteral("(regapp \"MINE\")"));
    s.run(QStringLiteral("(hook-db 2 \"MINE\")(hook-db 1)(hook-db 1)"));
    s.run(QStringLiteral("(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 5.0 5.0 0.0)))(setq plain (entlast))"));
    CHECK(s.lastHistory().count(QStringLiteral("DBHOOK1 kind=1 LINE")) == 1);
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("DBHOOK2")));
    s.run(QStringLiteral("(entmake '((0 . \"LINE\") (10 0.0 1.0 0.0) (11 5.0 6.0 0.0) "
                         "(-3 (\"MINE\" (1000 . \"tag\")))))(setq tagged (entlast))"));
    // Modified: both, in registration order; the refusal of the first does
    // not stop the second.
    s.run(QStringLiteral("(entmod (subst '(8 . \"0\") (assoc 8 (entget tagged)) (entget tagged)))"));
    const QString modified = s.lastHistory();
    CHECK(modified.indexOf(QStringLiteral("DBHOOK2 kind=4 LINE")) >= 0);
    CHECK(modified.indexOf(QStringLiteral("DBHOOK2 kind=4 LINE")) < modified.indexOf(QStringLiteral("DBHOOK1 kind=4 LINE")));
    // A hook registered only with an application is not removed by its
    // callback; the unnamed one goes once.
    s.run(QStringLiteral("(list (hook-db-remove 2) (hook-db-remove 1) (hook-db-remove 1))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(5000 5100 5000)\n")));
    s.run(QStringLiteral("(entdel plain)(entdel tagged)"));
    CHECK(s.lastHistory().count(QStringLiteral("DBHOOK2 kind=2 LINE")) == 1);
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("DBHOOK1")));

    // Loaded again into the same drawing, it is loaded: the answer is its
    // name. One unload lets it go.
    const QString path = addin.absoluteFilePath();
    s.run(QStringLiteral("(arxload \"%1\")").arg(path));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"%1\"\n").arg(path)));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("ARXLOAD failed")));
    s.run(QStringLiteral("(arxunload \"%1\")").arg(path));
    s.run(QStringLiteral("(hook-mouse-mode)"));
    CHECK(s.lastHistory().contains(QStringLiteral("no function definition: HOOK-MOUSE-MODE")));

    // Unloaded in a second drawing, which does not have it, it counts as
    // unloaded there; back in the first drawing a load finds it there
    // already, and one unload lets it go.
    s.run(QStringLiteral("(arxload \"%1\")").arg(path));
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("(arxunload \"%1\")").arg(path));
    s.run(QStringLiteral("CLOSE"));
    s.run(QStringLiteral("(hook-mouse-mode)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n0\n")));
    s.run(QStringLiteral("(arxload \"%1\")").arg(path));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"%1\"\n").arg(path)));
    s.run(QStringLiteral("(arxunload \"%1\")").arg(path));
    s.run(QStringLiteral("(hook-mouse-mode)"));
    CHECK(s.lastHistory().contains(QStringLiteral("no function definition: HOOK-MOUSE-MODE")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("an add-in's selection set released while the command it runs uses the set stops resolving at once, and "
          "the command still erases every member; a client's drag ends cancelled when its callback answers -5001, "
          "and goes on after any other answer, leaving the drawing as it was")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_HOOK_ADDIN)));
    const QString count = QStringLiteral("(if (setq all (ssget \"X\")) (sslength all) 0)");
    const QString line = QStringLiteral("(entmake '((0 . \"LINE\") (10 %1 0.0 0.0) (11 %1 9.0 0.0)))");
    for (int i = 0; i < 3; ++i)
        s.run(line.arg(i) + QStringLiteral(".0"));

    // The hook releases the set at the first erasure: its name no longer
    // resolves, yet ERASE goes on with every member.
    s.run(QStringLiteral("(hook-ss-erase)"));
    CHECK(s.lastHistory().contains(QStringLiteral("SSRELEASE 5100 -5001")));
    CHECK(s.lastHistory().contains(QStringLiteral("SSERASE 5100 hooks=3")));
    s.run(count);
    CHECK(s.lastHistory().contains(QStringLiteral("\n0\n")));

    // The drag: -5001 at the answer ends it cancelled; 5000 and 5100 leave
    // the answer to the prompt. The next input is a command again, and
    // the line dragged stays where it was.
    s.run(line.arg(QStringLiteral("1.0")));
    struct Drag
    {
        int mode;
        const char* shown;
    };
    for (const Drag& d : {Drag{3, "DRAG -5002 calls=1 0,0,0"}, Drag{2, "DRAG 5100 calls=1 5,6,0"},
                          Drag{1, "DRAG 5100 calls=1 5,6,0"}}) {
        CAPTURE(d.mode);
        s.run(QStringLiteral("(hook-drag %1);5,6;").arg(d.mode));
        CHECK(s.lastHistory().contains(QString::fromLatin1(d.shown)));
        s.run(QStringLiteral("(cdr (assoc 10 (entget (entlast))))"));
        CHECK(s.lastHistory().contains(QStringLiteral("(1.0 0.0 0.0)")));
        CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Cancel")));
    }
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("a C-interface library hears a save of the active drawing: its beginning with the name asked for, its end "
          "with the name written, for SAVEAS and QSAVE alike")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_HOOK_ADDIN)));
    const QString saved = s.folders.path(QStringLiteral("heard.dxf"));
    s.run(QStringLiteral("LINE;0,0;10,5;;SAVEAS;\"%1\"").arg(saved));
    REQUIRE(QFileInfo::exists(saved));
    CHECK(s.lastHistory().contains(QStringLiteral("APPMSG 4 %1\n").arg(saved)));
    CHECK(s.lastHistory().contains(QStringLiteral("APPMSG 5 %1\n").arg(saved)));
    CHECK(s.lastHistory().indexOf(QStringLiteral("APPMSG 4")) < s.lastHistory().indexOf(QStringLiteral("APPMSG 5")));
    s.run(QStringLiteral("LINE;0,0;3,3;;QSAVE"));
    CHECK(s.lastHistory().count(QStringLiteral("APPMSG 4 %1\n").arg(saved)) == 1);
    CHECK(s.lastHistory().count(QStringLiteral("APPMSG 5 %1\n").arg(saved)) == 1);
    // Commands that write nothing are heard of no save.
    s.run(QStringLiteral("REGEN"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("APPMSG")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("ORTHOMODE and polar tracking exclude each other: ORTHOMODE 1 clears DYNASNAP's polar bit, and the polar bit "
          "set turns ORTHOMODE off in every open drawing")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString first = s.openDrawing();
    REQUIRE_FALSE(first.isEmpty());
    // The value shown on the line after the typed expression.
    const auto shown = [&](const QString& lisp) {
        s.run(lisp);
        const QStringList lines = s.lastHistory().split(QLatin1Char('\n'));
        const int at = lines.indexOf(QStringLiteral("Command: ") + lisp);
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QString();
    };
    CHECK(shown(QStringLiteral("(setvar \"DYNASNAP\" 63)")) == QLatin1String("63"));
    CHECK(shown(QStringLiteral("(setvar \"ORTHOMODE\" 1)")) == QLatin1String("1"));
    CHECK(shown(QStringLiteral("(getvar \"DYNASNAP\")")) == QLatin1String("55"));

    s.run(QStringLiteral("NEW"));
    REQUIRE(s.openDrawing() != first);
    CHECK(shown(QStringLiteral("(setvar \"ORTHOMODE\" 1)")) == QLatin1String("1"));
    CHECK(shown(QStringLiteral("(setvar \"DYNASNAP\" 63)")) == QLatin1String("63"));
    CHECK(shown(QStringLiteral("(getvar \"ORTHOMODE\")")) == QLatin1String("0"));
    // The drawing in the background lost it too.
    s.run(QStringLiteral("_SETACTIVEDOCUMENT;_NU;0;"));
    REQUIRE(s.openDrawing() == first);
    CHECK(shown(QStringLiteral("(getvar \"ORTHOMODE\")")) == QLatin1String("0"));
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("a support file that a command looks for and does not find is named once on the command line, a pattern "
          "file the program looks for by itself never; LISP's findfile finds what the support folders hold and asks "
          "no folder for a wildcard or an absolute name")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    // A custom hatch pattern is looked for in a file of its name.
    s.run(QStringLiteral("(setvar \"HPNAME\" \"NOPATTERN\")"));
    for (int i = 0; i < 2; ++i)
        s.run(QStringLiteral("HATCH;5,5;;"));
    CHECK(s.history().count(QStringLiteral("\nFile not found - NOPATTERN.pat\n")) == 1);
    CHECK(s.history().count(QStringLiteral("no hatch pattern is named \"NOPATTERN\"")) == 2);
    s.run(QStringLiteral("(setvar \"HPNAME\" \"ACAD\")"));
    s.run(QStringLiteral("HATCH;5,5;;"));
    CHECK_FALSE(s.history().contains(QStringLiteral("File not found - ACAD.pat")));

    // A file in the user's support folder is found by its name alone.
    s.run(QStringLiteral("(findfile \"acad.pat\")"));
    const QRegularExpression found(QStringLiteral("\n\"(/[^\"]*/Support/acad\\.pat)\"\n"));
    const QRegularExpressionMatch m = found.match(s.lastHistory());
    REQUIRE(m.hasMatch());
    CHECK(QFileInfo(m.captured(1)).isFile());
    for (const QString& name : {QStringLiteral("acad.p?t"), QStringLiteral("acad.*"), QStringLiteral("/nowhere/acad.pat")}) {
        CAPTURE(name);
        s.run(QStringLiteral("(findfile \"%1\")").arg(name));
        CHECK(s.lastHistory().contains(QStringLiteral("\nnil\n")));
    }
    CHECK_FALSE(s.history().contains(QStringLiteral("File not found - acad")));
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}

TEST_CASE("an add-in's nested pick names the innermost entity with its containers; a miss gives -5001 with ERRNO 7 "
          "and an Enter -5001 with ERRNO 52, while the extended form hands back the pick's own answer and leaves "
          "ERRNO alone; a keyword set-up forgets the last keyword text until a keyword answers")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_HOOK_ADDIN)));
    // A line in a block inserted in a block, inserted at (100, 0).
    for (const char* list :
         {"((0 . \"BLOCK\") (2 . \"IN1\") (10 0.0 0.0 0.0) (70 . 0))", "((0 . \"LINE\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0))",
          "((0 . \"ENDBLK\"))", "((0 . \"BLOCK\") (2 . \"OUT1\") (10 0.0 0.0 0.0) (70 . 0))",
          "((0 . \"INSERT\") (2 . \"IN1\") (10 0.0 5.0 0.0))", "((0 . \"ENDBLK\"))",
          "((0 . \"INSERT\") (2 . \"OUT1\") (10 100.0 0.0 0.0))"})
        s.run(QStringLiteral("(entmake '%1)").arg(QString::fromLatin1(list)));
    s.run(QStringLiteral("ZOOM;E;"));

    struct Pick
    {
        int ex;
        const char* answer;
        const char* shown;
    };
    for (const Pick& p : {Pick{0, "105,5", "NENTSEL0 5100 errno=0 LINE containers=2 100,5"},
                          Pick{1, "105,5", "NENTSEL1 5100 errno=0 LINE containers=2 100,5"},
                          Pick{0, "300,300", "NENTSEL0 -5001 errno=7 - containers=0"},
                          Pick{1, "300,300", "NENTSEL1 -5001 errno=0 - containers=0"},
                          Pick{0, "", "NENTSEL0 -5001 errno=52 - containers=0"},
                          Pick{1, "", "NENTSEL1 -5005 errno=0 - containers=0"}}) {
        CAPTURE(p.ex);
        CAPTURE(p.answer);
        s.run(QStringLiteral("(hook-nentsel %1);%2;").arg(p.ex).arg(QString::fromLatin1(p.answer)));
        CHECK(s.lastHistory().contains(QString::fromLatin1(p.shown)));
    }

    // The last answer was a point; the set-up forgets it: the wide read
    // refuses and leaves the buffer, the narrow one gives an empty text.
    s.run(QStringLiteral("(hook-last-input 0)"));
    CHECK(s.lastHistory().contains(QStringLiteral("LASTINPUT -5001 'keep' 5100 ''")));
    s.run(QStringLiteral("(hook-last-input 1);Bb;"));
    CHECK(s.lastHistory().contains(QStringLiteral("KW 5100 Bb")));
    CHECK(s.lastHistory().contains(QStringLiteral("LASTINPUT 5100 'Bb' 5100 'Bb'")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("a prompt of LISP goes on on a command-window line that does not end in a space, ends that line first "
          "when it begins with a line feed, and starts a line of its own after a space")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    struct Row
    {
        const char* printed;
        const char* prompt;
        const char* shown;
    };
    for (const Row& row : {Row{nullptr, "Name: ", "(getreal \"Name: \")\nName: "},
                           Row{"Value", "Name: ", "\nValueName: "}, Row{"Value", "\\nName: ", "\nValue\nName: "},
                           Row{"Value ", "Name: ", "\nValue\nName: "},
                           Row{"Value", "Head\\nName: ", "\nValueHead\nName: "}}) {
        CAPTURE(row.printed);
        CAPTURE(row.prompt);
        const QString ask = QStringLiteral("(getreal \"%1\")").arg(QString::fromLatin1(row.prompt));
        s.run((row.printed ? QStringLiteral("(progn (princ \"%1\") %2)").arg(QString::fromLatin1(row.printed), ask)
                           : ask) +
              QStringLiteral(";5;"));
        CHECK(s.lastHistory().contains(QString::fromLatin1(row.shown)));
        CHECK(s.lastHistory().contains(QStringLiteral("\n5.0\n")));
    }
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("an add-in's prompts: a negative angle is handed out made positive, a keyword prompt's Enter is none, "
          "keyword answers are cut to the buffer, and an unreadable base point is left out of a point prompt but "
          "refuses an angle prompt")
{
    CommandSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_HOOK_ADDIN)));
    struct Row
    {
        int kind;
        const char* answer;
        const char* shown;
    };
    for (const Row& row : {Row{1, "-90", "ASK1 5100 4.71238898038469"}, Row{2, "-90", "ASK2 5100 4.71238898038469"},
                           Row{3, "", "ASK3 5000 0"}, Row{4, "Yes", "ASK4 5100 ''"}, Row{5, "Yes", "ASK5 5100 'Yes'"},
                           Row{6, "Yes", "ASK6 5100 'Ye'"}, Row{7, "3,4", "ASK7 5100 3,4 -5001"}}) {
        CAPTURE(row.kind);
        s.run(QStringLiteral("(hook-ask %1);%2;").arg(row.kind).arg(QString::fromLatin1(row.answer)));
        CHECK(s.lastHistory().contains(QString::fromLatin1(row.shown)));
    }
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
