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

    s.run(QStringLiteral("(defun c:krhello () (princ \"Hello from krhello\") (princ))"));
    s.run(QStringLiteral("KRHELLO"));
    const QString ran = s.lastHistory();
    CHECK(ran.contains(QStringLiteral("Hello from krhello")));
    CHECK_FALSE(ran.contains(QStringLiteral("(C:KRHELLO)"), Qt::CaseInsensitive));

    s.run(QStringLiteral("(load_dialog \"/dev/zero\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("cannot be loaded: not a regular file.\n-1")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
