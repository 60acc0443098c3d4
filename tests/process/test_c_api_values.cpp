// The C interface as LISP reaches it in a running velmc: what its requests
// show and hand back, the error numbers that its refusals leave, what its
// curve fit makes of a polyline, and the configuration values it keeps.
#include "KrChannelSession.h"
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

using namespace KrProcessTest;

TEST_CASE("LISP's requests: a prompt ends or continues the line that the program printed, a negative angle comes "
          "back between 0 and 2 pi, markup in a prompt shows as written, and a keyword set-up holds for a point "
          "request but not for a text one")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(progn (princ \"abc\") (getpoint \"\\nNext: \"));1,1;"));
    CHECK(s.lastHistory().contains(QStringLiteral("abc\nNext: ")));
    s.run(QStringLiteral("(progn (princ \"abc\") (getpoint \"Joined: \"));1,1;"));
    CHECK(s.lastHistory().contains(QStringLiteral("abcJoined: ")));
    // A prompt of two lines keeps its own line break.
    s.run(QStringLiteral("(progn (princ \"abc\") (getpoint \"Two\\nLines: \"));1,1;"));
    CHECK(s.lastHistory().contains(QStringLiteral("abcTwo\nLines: ")));
    s.run(QStringLiteral("(getpoint \"<b>tag</b> & more: \");1,1;"));
    CHECK(s.lastHistory().contains(QStringLiteral("<b>tag</b> & more: ")));

    s.run(QStringLiteral("(setq a (getangle \"Angle: \"));-90;"));
    s.run(QStringLiteral("(setq d (getdist '(0 0) \"Distance: \"));3,4;"));
    s.run(QStringLiteral("(setq c (getcorner '(0 0) \"Corner: \"));5,6;"));
    s.run(QStringLiteral("(progn (initget \"Key\") (setq k (getpoint \"Point or [Key]: \")));K;"));
    // The text request does not take the set-up: Enter is an empty text
    // although flag 1 refuses Enter, and the keyword is plain text.
    s.run(QStringLiteral("(progn (initget 1 \"Aa\") (setq t1 (getstring \"Text: \")));;"));
    s.run(QStringLiteral("(progn (initget \"Aa\") (setq t2 (getstring \"Text: \")));a;"));
    s.run(QStringLiteral("(list a d c k t1 t2)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(4.71238898038469 5.0 (5.0 6.0 0.0) \"Key\" \"\" \"a\")\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP's refused calls leave their reason in ERRNO: an application name registered twice (in any case) 53, "
          "an object snap of the mode from alone 121, a file that the search does not find 106")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(progn (regapp \"krwalk\") (list (regapp \"KRWALK\") (getvar \"ERRNO\") "
                         "(cdr (assoc 2 (tblsearch \"APPID\" \"krwalk\")))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(nil 53 \"KRWALK\")\n")));
    s.run(QStringLiteral("(command \"LINE\" \"0,0\" \"10,0\" \"\")"));
    s.run(QStringLiteral("(list (osnap '(9.9 0.1) \"end\") (osnap '(9.9 0.1) \"from\") (getvar \"ERRNO\") "
                         "(progn (findfile \"no-such-file.xyz\") (getvar \"ERRNO\")) (getvar \"ERRNO\") "
                         "(progn (wcmatch \"a\" \"a\") (getvar \"ERRNO\")))"));
    // Reading ERRNO leaves it; the next call of the interface clears it.
    CHECK(s.lastHistory().contains(QStringLiteral("\n((10.0 0.0 0.0) nil 121 106 106 0)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP's curve fit makes a lightweight polyline a curve-fitted polyline of the same name, one undo takes "
          "it back, and a decurve leaves the frame's vertices plain")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(setq pl (entmakex '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") "
                         "(90 . 3) (70 . 0) (10 0.0 0.0) (10 10.0 0.0) (10 10.0 10.0))))"));
    // The vertex flags of the polyline in order.
    s.run(QStringLiteral("(defun vt (e / l v) (setq v (entnext e)) (while (and v (= (cdr (assoc 0 (entget v))) "
                         "\"VERTEX\")) (setq l (cons (cdr (assoc 70 (entget v))) l) v (entnext v))) (reverse l))"));
    s.run(QStringLiteral("(list (curvefitpolyline pl 4 0.5) (cdr (assoc 0 (entget pl))) (cdr (assoc 70 (entget pl))) "
                         "(vt pl))"));
    // Three frame vertices, then 25 fitted ones: two segments of eleven
    // samples (step 0.1), the last end point, and the two ends of an open
    // polyline.
    const QString fitted = QStringLiteral(" 8").repeated(25);
    CHECK(s.lastHistory().contains(QStringLiteral("\n(T \"POLYLINE\" 2 (16 16 16%1))\n").arg(fitted)));
    s.run(QStringLiteral("U"));
    s.run(QStringLiteral("(list (cdr (assoc 0 (entget pl))) (cdr (assoc 90 (entget pl))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"LWPOLYLINE\" 3)\n")));

    s.run(QStringLiteral("(list (curvefitpolyline pl 4 1.5) (curvefitpolyline pl 9 0.5) (length (vt pl)) "
                         "(decurvepolyline pl) (vt pl) (cdr (assoc 70 (entget pl))) (decurvepolyline pl))"));
    // Density 9 samples with the step 0.05: twenty per segment.
    CHECK(s.lastHistory().contains(QStringLiteral("\n(nil T 46 T (0 0 0) 0 nil)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP's configuration values live in APPDATA.INI under sections named as the caller spelled them; a name "
          "without a key or without the prefix is refused, and an empty value reads as none")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(list (setcfg \"apPdAtA/Tools/W\" \"7\") (getcfg \"APPDATA/tools/w\") (setcfg \"APPDATA/\" \"q\") "
                         "(getcfg \"APPDATA/\") (setcfg \"OTHER/x\" \"q\") (setcfg \"APPDATA/e\" \"\") (getcfg \"APPDATA/e\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"7\" \"7\" nil nil nil \"\" nil)\n")));
    QString written;
    QDirIterator files(s.folders.path(), {QStringLiteral("APPDATA.INI")}, QDir::Files, QDirIterator::Subdirectories);
    REQUIRE(files.hasNext());
    QFile file(files.next());
    REQUIRE(file.open(QIODevice::ReadOnly));
    written = QString::fromUtf8(file.readAll());
    CAPTURE(written.toStdString());
    CHECK(written.contains(QStringLiteral("[apPdAtA/Tools]")));
    CHECK(written.contains(QStringLiteral("W=7")));
    CHECK(!written.contains(QStringLiteral("OTHER")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP's table search of a block gives its description and an external reference's path as the drawing "
          "holds them")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString plan = folders.path(QStringLiteral("blocks.dxf"));
    QFile file(plan);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nBLOCKS\n"
               "0\nBLOCK\n8\n0\n2\nCMT\n70\n0\n10\n1.0\n20\n2.0\n30\n0.0\n3\nCMT\n4\nA described block\n1\n\n"
               "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDBLK\n8\n0\n"
               "0\nBLOCK\n8\n0\n2\nXR\n70\n4\n10\n0.0\n20\n0.0\n30\n0.0\n3\nXR\n1\n/nowhere/other.dxf\n0\nENDBLK\n8\n0\n"
               "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    file.close();
    ChannelSession s(folders, {plan}, {});
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(list (cdr (assoc 4 (tblsearch \"BLOCK\" \"CMT\"))) (assoc 1 (tblsearch \"BLOCK\" \"CMT\")) "
                         "(assoc 4 (tblsearch \"BLOCK\" \"XR\")) (cdr (assoc 1 (tblsearch \"BLOCK\" \"XR\"))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"A described block\" nil nil \"/nowhere/other.dxf\")\n")));
    // The walk gives the same records.
    s.run(QStringLiteral("(progn (setq r (tblnext \"BLOCK\" t)) (while (and r (/= (cdr (assoc 2 r)) \"CMT\")) "
                         "(setq r (tblnext \"BLOCK\"))) (cdr (assoc 4 r)))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"A described block\"\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("LISP's text-to-number conversions take the leading number in one pass: too large a real is the largest "
          "real of its sign, too small one zero, an integer beyond 32 bits the largest of its sign; an angle or a "
          "distance beyond the largest real is no value")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const struct
    {
        const char* expression;
        const char* shown;
    } cases[] = {
        {"(atof \"2.5e308\")", "1.7976931348623157e+308"},
        {"(atof \"-1e999\")", "-1.7976931348623157e+308"},
        {"(atof \"1e-999\")", "0.0"},
        {"(atof \" 12.5e1abc\")", "125.0"},
        {"(atof \".5e\")", "0.5"},
        {"(atof \"abc\")", "0.0"},
        {"(atoi \"99999999999\")", "2147483647"},
        {"(atoi \"-99999999999\")", "-2147483648"},
        {"(atoi \"42abc\")", "42"},
        {"(read \"1e999\")", "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        s.run(QString::fromLatin1(c.expression));
        CHECK_MESSAGE(s.lastHistory().contains(QStringLiteral("\n%1\n").arg(QLatin1String(c.shown))), c.expression);
    }
    // 64 K digits: read once, so the answer comes at once (the channel waits for it).
    s.run(QStringLiteral("(progn (setq n \"1\") (repeat 16 (setq n (strcat n n))) "
                         "(list (atof n) (atof (strcat \"0.\" n \"x\")) (atoi n) (angtof n) (distof n) (angtof \"90\")))"));
    // As an angle or a distance, text beyond the largest real is refused.
    CHECK(s.lastHistory().contains(
        QStringLiteral("\n(1.7976931348623157e+308 0.1111111111111111 2147483647 nil nil 1.5707963267948966)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("An add-in's LISP evaluation answers 5100 and the value, -5001 for a LISP error and for an evaluation "
          "started while its own runs; a list it hands back leaves a binary record out, and no list is nil")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_LISP_OPS_ADDIN)));
    s.run(QStringLiteral("(lispops-eval)"));
    CHECK(s.lastHistory().contains(QStringLiteral("LISPOPS nested -5001")));
    CHECK(s.lastHistory().contains(QStringLiteral("LISPOPS outer 5100 error -5001 empty value 5100 5010 42")));
    s.run(QStringLiteral("(list (lispops-list) (lispops-nil))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((4 \"x\") nil)\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("An add-in's dialogs through its drawing's dialog host: a file that does not read and a dialog the file "
          "lacks are refused, tiles keep what was set, a dialog ended before its start gives its status at once; "
          "another host's files and dialogs, and the application-wide object, are refused")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString dcl = s.folders.path() + QStringLiteral("/hostdlg.dcl");
    {
        QFile file(dcl);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("hostdlg : dialog {\n  label = \"Host\";\n  : edit_box { key = \"k\"; value = \"start\"; }\n"
                   "  : list_box { key = \"l\"; }\n  : image { key = \"i\"; width = 10; height = 5; }\n  ok_cancel;\n}\n");
    }
    const QString addin = QStringLiteral(KR_DIALOG_HOST_ADDIN);
    s.run(QStringLiteral("(arxload \"%1\")").arg(addin));
    s.run(QStringLiteral("(hostdlg-run \"%1\")").arg(dcl));
    const QString run = s.lastHistory();
    CHECK(run.contains(QStringLiteral("HOSTDLG load 5100 missing -5001 new 5100 unknown -5001\n")));
    // A narrow buffer of four bytes takes three characters; one of a byte
    // takes none.
    CHECK(run.contains(
        QStringLiteral("HOSTDLG set 5100 get 5100 \"abcdef\" cut 5100 \"abc\" one 5100 0 size 5100 80x80 mode 5100\n")));
    CHECK(run.contains(QStringLiteral("HOSTDLG list 5100 5100 5100 5100 item 5100 \"two\"\n")));
    CHECK(run.contains(QStringLiteral("HOSTDLG image 5100 5100 5100 5100 none -5001 -5001 -5001 \"\"\n")));
    CHECK(run.contains(QStringLiteral("HOSTDLG foreign -5001 -5001\n")));
    CHECK(run.contains(QStringLiteral("HOSTDLG done 5100 start 5100 status 7 again -5001 placed 5100 5100 5100 status 2\n")));
    CHECK(run.contains(QStringLiteral("HOSTDLG term 5100 5100 -5001\n")));
    CHECK(run.contains(QStringLiteral("HOSTDLG application -5001 -5001 \"\" -5001\n")));

    // A second drawing has a host of its own: the first one's file is not
    // its.
    s.run(QStringLiteral("NEW"));
    s.run(QStringLiteral("(arxload \"%1\")").arg(addin));
    s.run(QStringLiteral("(hostdlg-foreign)"));
    CHECK(s.lastHistory().contains(QStringLiteral("HOSTDLG other drawing -5001 -5001\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("An add-in's calls that LISP has no function for: the drawing's viewport and zoom, the erase of the current "
          "space that one undo takes back and the undo history cleared, bitmaps, modeless dialogs, the calls that are "
          "not offered, a view record, and another drawing made current through its viewport")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString picture = s.folders.path() + QStringLiteral("/red.png");
    {
        // A red picture of 4 by 3 pixels.
        static const char png[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x04\x00\x00\x00\x03\x08\x02\x00\x00"
                                  "\x00\x3b\x96\x39\x91\x00\x00\x00\x10IDATx\x9c\x63\xf8\xcf\xc0\x00\x47\x0c\x38\x39\x00"
                                  "\xf5\x31\x0b\xf5\x35\x7b\xfb\x82\x00\x00\x00\x00IEND\xae\x42\x60\x82";
        QFile file(picture);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(png, sizeof png - 1);
        QFile text(s.folders.path() + QStringLiteral("/text.png"));
        REQUIRE(text.open(QIODevice::WriteOnly));
        text.write("no picture");
    }
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_DIALOG_HOST_ADDIN)));
    s.run(QStringLiteral("(command \"_LINE\" \"0,0\" \"10,5\" \"\")"));
    s.run(QStringLiteral("(capiops-view)"));
    // The model space's first viewport is number 2; another id is no
    // document.
    CHECK(s.lastHistory().contains(
        QStringLiteral("CAPIOPS viewport 5100 2 set 5100 now 2 none -5001 zoom 5100 -5001 activate 5100\n")));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS erase 5100\n")));
    s.run(QStringLiteral("(entlast)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\nnil\n")));
    s.run(QStringLiteral("_U"));
    s.run(QStringLiteral("(cdr (assoc 0 (entget (entlast))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"LINE\"\n")));
    s.run(QStringLiteral("(capiops-clear-undo)"));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS clear 5100\n")));
    s.run(QStringLiteral("_U"));
    s.run(QStringLiteral("(cdr (assoc 0 (entget (entlast))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"LINE\"\n")));

    s.run(QStringLiteral("(capiops-other \"%1\")").arg(picture));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS bitmap 5100 -5001 -5001 modeless 5100 5100 5100 -5001\n")));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS unavailable -5001 \"\" -5001 null parameters 5100\n")));
    // A refusal's ERRNO (106: a file the search does not find) is cleared by
    // the next call, also by one that is not offered.
    CHECK(s.lastHistory().contains(
        QStringLiteral("CAPIOPS search -5001 errno 106 unsupported -5001 errno 2 pair -5001 -5001 documents -5001 -5001\n")));
    s.run(QStringLiteral("(capiops-other \"%1\")").arg(s.folders.path() + QStringLiteral("/text.png")));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS bitmap -5001 -5001 -5001 modeless 5100 5100 5100 -5001\n")));

    // A view record written back with the index -1 (no viewport made
    // current); refused with the index 4 and with the paper-space flag.
    s.run(QStringLiteral("(entmake '((0 . \"VIEW\") (2 . \"G48V\") (70 . 0) (40 . 10.0) (10 5.0 5.0) (41 . 10.0) "
                         "(11 0.0 0.0 1.0) (12 0.0 0.0 0.0) (42 . 50.0) (43 . 0.0) (44 . 0.0) (50 . 0.0) (71 . 0)))"));
    s.run(QStringLiteral("(capiops-set-view)"));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS view 5100 -5001 -5001 message 5100 tracker made 5100\n")));
    s.run(QStringLiteral("(cdr (assoc 40 (tblsearch \"VIEW\" \"G48V\")))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n20.0\n")));

    // From a second drawing, the first one's viewport made current makes
    // that drawing the active one.
    const QString first = s.openDrawing();
    REQUIRE_FALSE(first.isEmpty());
    s.run(QStringLiteral("NEW"));
    REQUIRE(s.openDrawing() != first);
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_DIALOG_HOST_ADDIN)));
    s.run(QStringLiteral("(capiops-back)"));
    CHECK(s.lastHistory().contains(QStringLiteral("CAPIOPS back 5100\n")));
    CHECK(s.openDrawing() == first);
}

TEST_CASE("An add-in reads the primary input point in the user's coordinates, drags a selection set to a typed "
          "point, takes tracked input, keeps image libraries and draws a drawing's preview")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_LISP_OPS_ADDIN)));
    const QRegularExpression point(QStringLiteral("\\n\\(5100 \\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\\)\\)\\n"));
    s.run(QStringLiteral("(lispops-primary)"));
    const QRegularExpressionMatch world = point.match(s.lastHistory());
    REQUIRE(world.hasMatch());
    // With the origin moved to (2,1) the same point is (2,1) less.
    s.run(QStringLiteral("UCS;O;2,1;LINE;0,0;10,5;;(setq ss (ssget \"X\"))"));
    s.run(QStringLiteral("(lispops-primary)"));
    const QRegularExpressionMatch user = point.match(s.lastHistory());
    REQUIRE(user.hasMatch());
    CHECK(world.captured(1).toDouble() - user.captured(1).toDouble() == doctest::Approx(2));
    CHECK(world.captured(2).toDouble() - user.captured(2).toDouble() == doctest::Approx(1));

    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        // The drag answers the typed point in the user's coordinates and previews the set through the callback.
        {"(lispops-drag ss \"Drag it\");5,5;", "\n(5100 (5.0 5.0 0.0) 1)\n"},
        {"(lispops-drag ss \"Narrow\" 1);7,8;", "\n(5100 (7.0 8.0 0.0) 1)\n"},
        // An entity's name names no selection set: nothing is dragged or written.
        {"(lispops-drag (entlast) \"x\")", "\n(-5001 (-1.0 -1.0 -1.0) 0)\n"},
        // A point: in world and user coordinates with the text typed.
        {"(lispops-tracked \"Track\");3,4;", "\n(4 (5.0 5.0 0.0) (3.0 4.0 0.0) \"3,4\" 3)\n"},
        {"(lispops-tracked \"Track\");hello;", "\n(8 \"hello\" 2)\n"},
        // A number is kept until a point ends the input.
        {"(lispops-tracked \"Track\");7.5;1,1;", "\n(2 7.5 \"1,1\" 2)\n"},
        // Names without regard to case; a second deletion and a library without a name fail.
        {"(lispops-images)", "\n(5100 3 5100 -5001 0 -5001)\n"},
        // Operations not offered refuse; the one that takes an entity's name
        // sets ERRNO 2 only for a name of nothing.
        {"(lispops-refused (entlast))", "\n(-5001 0 -5001 0 -5001 0)\n"},
        {"(lispops-refused)", "\n(-5001 2 -5001 0 -5001 0)\n"},
        {"(lispops-module)", "\n(5100)\n"},
        // A dialog's window registered twice is one; a second release finds nothing.
        {"(lispops-modeless)", "\n(5100 5100 5100 -5001)\n"},
        // A message to the applications reaches this add-in's entry with its value.
        {"(lispops-message 77 42)", "\n(5100 77 42)\n"},
        // An empty set drags nothing, yet the callback follows the cursor.
        {"(lispops-drag (ssadd) \"Empty\");4,6;", "\n(5100 (4.0 6.0 0.0) 1)\n"},
    };
    for (const auto& c : cases) {
        s.run(QString::fromLatin1(c.typed));
        CHECK_MESSAGE(s.lastHistory().contains(QString::fromLatin1(c.shown)), c.typed);
    }

    // A reference of a dynamic block: the anonymous block it refers to names
    // the dynamic block DOOR in its extended data. A selection filter finds
    // it by DOOR, no longer by the anonymous block's name.
    const char* const dynamicBlock[] = {
        R"((regapp "AcDbDynamicBlockGUID"))",
        R"((regapp "AcDbBlockRepBTag"))",
        R"((entmake '((0 . "BLOCK") (2 . "DOOR") (70 . 0) (10 0.0 0.0 0.0))))",
        R"((entmake '((0 . "LINE") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))))",
        R"((entmake '((0 . "ENDBLK"))))",
        R"((setq door (cdr (assoc 330 (entget (tblobjname "BLOCK" "DOOR"))))))",
        R"((entmod (append (entget door) '((-3 ("AcDbDynamicBlockGUID" (1000 . "{D00R}")))))))",
        R"((entmake '((0 . "BLOCK") (2 . "*U") (70 . 1) (10 0.0 0.0 0.0))))",
        R"((entmake '((0 . "LINE") (10 0.0 0.0 0.0) (11 2.0 0.0 0.0))))",
        R"((entmake '((0 . "ENDBLK"))))",
        R"((setq shown (cdr (assoc 330 (entget (tblobjname "BLOCK" "*U"))))))",
        R"((entmod (append (entget shown) (list (list -3 (list "AcDbBlockRepBTag" (cons 1070 1) (cons 1005 (cdr (assoc 5 (entget door))))))))))",
        R"((entmake '((0 . "INSERT") (2 . "*U") (10 5.0 5.0 0.0))))",
    };
    for (const char* typed : dynamicBlock)
        s.run(QString::fromUtf8(typed));
    s.run(QStringLiteral(R"((list (sslength (ssget "X" '((0 . "INSERT")))) (sslength (ssget "X" '((2 . "DOOR")))) (ssget "X" '((2 . "`*U")))))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(1 1 nil)\n")));

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("white.png"));
    {
        // A white picture of 8 by 4 pixels.
        QFile png(picture);
        REQUIRE(png.open(QIODevice::WriteOnly));
        png.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAgAAAAECAIAAAA8r+mnAAAAD0lEQVR4nGP4jwMwUE8CAK6yX6G1mTQiAAAAAElFTkSuQmCC"));
    }
    const QString drawing = dir.filePath(QStringLiteral("plan.dxf"));
    const QString notes = dir.filePath(QStringLiteral("notes.dxf"));
    QFile text(notes);
    REQUIRE(text.open(QIODevice::WriteOnly));
    text.write("no drawing\n");
    text.close();
    s.run(QStringLiteral("SAVEAS;%1;").arg(drawing));
    REQUIRE(QFile::exists(drawing));
    const struct
    {
        QString file;
        QString bitmap;
        const char* shown;
    } previews[] = {
        {drawing, picture, "\n(5100 5100)\n"},
        {notes, picture, "\n(5100 -5001)\n"},
        {dir.filePath(QStringLiteral("none.dxf")), picture, "\n(5100 -5001)\n"},
        {drawing, QString(), "\n(-5001 -5001)\n"},
    };
    for (const auto& p : previews) {
        const QString bitmap = p.bitmap.isEmpty() ? QStringLiteral("nil") : QStringLiteral("\"%1\"").arg(p.bitmap);
        s.run(QStringLiteral("(lispops-preview \"%1\" %2)").arg(p.file, bitmap));
        CHECK_MESSAGE(s.lastHistory().contains(QString::fromLatin1(p.shown)), p.file.toStdString());
    }
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
