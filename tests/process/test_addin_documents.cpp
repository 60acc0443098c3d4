// The C interface's document, ini-file and colour operations as an add-in
// reaches them in a running velmc (the add-in KrDocOpsAddin gives LISP one
// function per operation): the drawings they make, open, save and close,
// the ini file they write, and the colours they answer.
#include "KrChannelSession.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

using namespace KrProcessTest;

namespace {

QString docOpsLoad() { return QStringLiteral("(arxload \"%1\")").arg(QStringLiteral(KR_DOC_OPS_ADDIN)); }

int countDocOpsText(const QString& text, const QString& part) { return text.count(part); }

bool writeDocOpsFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

TEST_CASE("An add-in's document operations make a drawing from a template the search finds (naming it, and "
          "FCTEMPLATE the template's full path), refuse one it does not find with a message, save with a backup "
          "copy, save as an existing file only, keep a read-only drawing unsaved and open, and close on request")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString support = s.folders.appData(QStringLiteral("a")) + QStringLiteral("/Support");
    const QString drawings = s.folders.path(QStringLiteral("drawings"));
    REQUIRE(QDir().mkpath(support));
    REQUIRE(QDir().mkpath(drawings));
    REQUIRE(QFile::copy(QStringLiteral(KR_PAPER_VIEWPORTS_DXF), support + QStringLiteral("/plain.dwt")));
    const QString plan = drawings + QStringLiteral("/plan.rev.dxf");
    const QString backup = drawings + QStringLiteral("/plan.rev.bak");
    REQUIRE(QFile::copy(QStringLiteral(KR_PAPER_VIEWPORTS_DXF), plan));
    const QString original = ReadText(plan);
    REQUIRE(writeDocOpsFile(backup, "an older copy"));

    s.run(docOpsLoad());
    s.run(QStringLiteral("(list (getvar \"FCTEMPLATE\") (docops-new \"\" \"nosuch.dwt\") (length (kr-document-list)))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\nTemplate \"nosuch.dwt\" cannot be loaded.\n")));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(\"standard.dwt\" (-5001) 1)\n")));

    // The new drawing is active; the add-in is loaded into its LISP too.
    s.run(QStringLiteral("(docops-new \"named\" \"plain.dwt\")"));
    s.run(docOpsLoad());
    s.run(QStringLiteral("(list (docops-info) (docops-info-a) (getvar \"FCTEMPLATE\"))"));
    CHECK(s.lastHistory().contains(
        QStringLiteral("\n((5100 1 \"named\") (5100 1 \"named\") \"%1/plain.dwt\")\n").arg(support)));

    // A save with ISAVEBAK set copies the file to its backup first.
    s.run(QStringLiteral("(docops-open \"%1\" 0)").arg(plan));
    s.run(docOpsLoad());
    s.run(QStringLiteral("(setvar \"ISAVEBAK\" 1)"));
    s.run(QStringLiteral("(command \"LINE\" \"0,0\" \"50,50\" \"\")"));
    s.run(QStringLiteral("(list (getvar \"DBMOD\") (docops-save) (getvar \"DBMOD\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(1 (5100) 0)\n")));
    CHECK(ReadText(backup) == original);
    CHECK(countDocOpsText(ReadText(plan), QStringLiteral("\nLINE\n")) == countDocOpsText(original, QStringLiteral("\nLINE\n")) + 1);

    // Save-as writes over an existing file only, and the file type follows
    // the extension whatever its letter case.
    const QString templateFile = drawings + QStringLiteral("/x.DWT");
    REQUIRE(writeDocOpsFile(templateFile, ""));
    s.run(QStringLiteral("(list (docops-saveas \"%1/none.dxf\") (docops-saveas \"%2\") (docops-info))")
              .arg(drawings, templateFile));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((-5001) (5100) (5100 2 \"%1\"))\n").arg(templateFile)));
    CHECK_FALSE(QFileInfo::exists(drawings + QStringLiteral("/none.dxf")));
    CHECK(ReadText(templateFile).startsWith(QStringLiteral("  0\nSECTION\n")));

    // An existing file of no drawing type is saved under its name with
    // ".dwg", which the DXF writer refuses: nothing is written, and the log
    // says why.
    const QString notes = drawings + QStringLiteral("/notes.txt");
    REQUIRE(writeDocOpsFile(notes, "notes"));
    s.run(QStringLiteral("(docops-saveas \"%1\")").arg(notes));
    CHECK(s.lastHistory().contains(QStringLiteral("\n(-5001)\n")));
    CHECK(s.velmc->log().contains(QStringLiteral("Drawing not saved to \"%1.dwg\"").arg(notes)));
    CHECK(ReadText(notes) == QStringLiteral("notes"));
    CHECK_FALSE(QFileInfo::exists(notes + QStringLiteral(".dwg")));

    // A read-only drawing is neither saved nor closed by a close that saves
    // first; a plain close closes it.
    s.run(QStringLiteral("(docops-open \"%1\" 1)").arg(plan));
    s.run(docOpsLoad());
    const QString before = ReadText(plan);
    s.run(QStringLiteral("(list (docops-save) (docops-saveas \"%1\") (docops-close 1) (length (kr-document-list)))")
              .arg(templateFile));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((-5001) (-5001) (-5001) 4)\n")));
    CHECK(ReadText(plan) == before);
    s.run(QStringLiteral("(docops-close 0)"));
    s.run(QStringLiteral("(kr-document-list)"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("\"%1\")").arg(plan)));
    CHECK(s.lastHistory().contains(QStringLiteral("(2 . \"%1\")").arg(templateFile)));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("An add-in's drawing operations replace the active document's drawing: a new one with an automatic name "
          "(or the name given), an opened one read-only when asked")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString plan = s.folders.path(QStringLiteral("plan.dxf"));
    REQUIRE(QFile::copy(QStringLiteral(KR_PAPER_VIEWPORTS_DXF), plan));
    s.run(docOpsLoad());
    s.run(QStringLiteral("(command \"CIRCLE\" \"5,5\" \"2\")"));
    s.run(QStringLiteral("(list (docops-new-in-active \"\" \"\") (docops-info) (entlast))"));
    CHECK(s.lastHistory().contains(QRegularExpression(QStringLiteral("\n\\(\\(5100\\) \\(5100 0 \"Drawing\\d+\\.dwg\"\\) nil\\)\n"))));
    s.run(QStringLiteral("(list (docops-new-in-active \"given\" \"nosuch.dwt\") (docops-info))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((5100) (5100 0 \"given\"))\n")));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("cannot be loaded")));
    s.run(QStringLiteral("(list (docops-open-in-active \"%1/none.dxf\" 0) (docops-open-in-active \"%2\" 1) (docops-info) "
                         "(docops-save) (length (kr-document-list)))")
              .arg(s.folders.path(), plan));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((-5001) (5100) (5100 0 \"%1\") (-5001) 1)\n").arg(plan)));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("An add-in's ini file is the application's file in the Support folder of the user data folder: integers "
          "as decimal text, defaults for absent keys, listings of keys and sections; its colours come in the two "
          "layouts, and the display colours of the profile by index")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    s.run(docOpsLoad());
    s.run(QStringLiteral("(list (docops-ini-write-int \"S\" \"n\" -12) (docops-ini-int \"S\" \"n\" 5) "
                         "(docops-ini-get \"S\" \"n\" \"\") (docops-ini-get \"S\" \"absent\" \"dflt\") "
                         "(docops-ini-get \"S\" \"absent\" \"\") (docops-ini-int \"S\" \"absent\" 5) "
                         "(docops-ini-write-a \"S\" \"u\" nil) (docops-ini-write \"S\" \"t\" \"text\") "
                         "(docops-ini-get \"S\" nil \"\") (docops-ini-get nil nil \"\") (docops-ini-get-a \"S\" \"t\" \"\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((5100) (-12) (5100 \"-12\") (5100 \"dflt\") (-5001 \"\") (5) (5100) "
                                                  "(5100) (5100 \"n|u|t\") (5100 \"S\") (5100 \"text\"))\n")));
    // The wide write without a value takes the key away.
    s.run(QStringLiteral("(list (docops-ini-write \"S\" \"t\" nil) (docops-ini-get \"S\" \"t\" \"\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((5100) (-5001 \"\"))\n")));
    const QDir support(s.folders.appData(QStringLiteral("a")) + QStringLiteral("/Support"));
    const QStringList inis = support.entryList({QStringLiteral("*.ini")}, QDir::Files);
    REQUIRE(inis.size() == 1);
    CHECK(ReadText(support.filePath(inis.first())).contains(QStringLiteral("[S]\nn=-12\nu=\n")));

    // Index 1 is red: red in the high byte of the conversion, in the low
    // byte of the display's colours; ByBlock is the model background.
    s.run(QStringLiteral("(list (docops-index-to-rgb 1) (docops-index-to-rgb 5) (docops-index-rgb 1) "
                         "(docops-index-rgb 0) (docops-index-rgb 257) (docops-index-rgb -1))"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n((16711680) (255) (5100 255) (5100 0) (-5001 -1) (-5001 -1))\n")));
    // The crosshair's X axis is red (index 1) until set to blue (5); types 1
    // and 5 are always 7; types above 5 and indexes above 256 are refused.
    s.run(QStringLiteral("(list (docops-display-get 2) (docops-display-set 2 5) (docops-display-get 2) "
                         "(docops-display-set 1 3) (docops-display-get 1) (docops-display-get 5) "
                         "(docops-display-get 6) (docops-display-set 6 1) (docops-display-set 2 257))"));
    CHECK(s.lastHistory().contains(
        QStringLiteral("\n((5100 1) (5100) (5100 5) (5100) (5100 7) (5100 7) (-5001 -1) (-5001) (-5001))\n")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
