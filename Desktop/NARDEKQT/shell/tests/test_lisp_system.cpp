// A LISP file in the running program that keeps an environment name and a
// configuration value, asks a temporary name, copies a file onto it and
// lists its folder.
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrPathMacros.h"
#include "KrRoutingTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrTestSupport.h"
#include "KrUserFolders.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_system_tests {
// Gathers all messages in one string, from which the tagged values are picked out after the file
// has run.
struct SystemOutput : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};
// The text between "[<tag>=" and the next "]".
QString tagged(const QString& text, const QString& tag)
{
    // The tag goes into the pattern unescaped, so it has to be a plain word. Only the first match
    // counts, and a tag that is not there gives an empty string. From "[copied=12]" the tag
    // "copied" gives "12".
    const QRegularExpression pattern(QStringLiteral("\\[%1=([^\\]]*)\\]").arg(tag));
    return pattern.match(text).captured(1);
}
} // namespace krlisp_system_tests

TEST_CASE_FIXTURE(RoutingFixture, "LISP keeps environment names and configuration values and works with temporary files" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_system_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    SystemOutput output;
    services().AddOutputListener(&output);

    // The file lies in a folder the user trusts, as a person's own files do.
    QTemporaryDir dir;
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    host->setTRUSTEDPATHS(OdString(dir.path()));
    const QString source = dir.filePath(QStringLiteral("source.txt"));
    {
        // Closed at the end of the block, so the text is on disk before LISP copies the file.
        QFile out(source);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // The text is exactly 12 characters long, which is the number vl-file-copy is expected to
        // return below.
        out.write("twelve bytes");
    }
    const QString file = dir.filePath(QStringLiteral("system.lsp"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // vl-filename-mktemp only makes up a name; the copy creates the file. The folder is listed
        // after the copy, so the new file has to appear in it. The last argument 1 asks for files
        // without folders, and arg puts the source path in place of %1.
        out.write(QStringLiteral("(setenv \"KRTEST\" \"kr value\")\r\n"
                                 "(princ (strcat \"[env=\" (getenv \"KRTEST\") \"]\"))\r\n"
                                 "(setcfg \"APPDATA/Tools/Width\" \"15\")\r\n"
                                 "(princ (strcat \"[cfg=\" (getcfg \"APPDATA/Tools/Width\") \"]\"))\r\n"
                                 "(setq tmp (vl-filename-mktemp))\r\n"
                                 "(princ (strcat \"[tmp=\" tmp \"]\"))\r\n"
                                 "(princ (strcat \"[copied=\" (itoa (vl-file-copy \"%1\" tmp)) \"]\"))\r\n"
                                 "(princ (strcat \"[base=\" (vl-filename-base tmp) \"]\"))\r\n"
                                 "(foreach f (vl-directory-files (vl-filename-directory tmp) nil 1)\r\n"
                                 "  (princ (strcat \"[file=\" f \"]\")))\r\n"
                                 "(princ)\r\n")
                      .arg(source)
                      .toUtf8());
    }
    Type(document, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();

    CHECK(tagged(output.text, QStringLiteral("env")) == QLatin1String("kr value"));
    CHECK(tagged(output.text, QStringLiteral("cfg")) == QLatin1String("15"));
    const QString temporary = tagged(output.text, QStringLiteral("tmp"));
    // The left side is the folder that holds the temporary file, the right side the private
    // temporary folder itself.
    CHECK(QFileInfo(temporary).absolutePath() == QFileInfo(QString(KrPrivateTempFolder())).absoluteFilePath());
    CHECK(tagged(output.text, QStringLiteral("copied")) == QLatin1String("12"));
    // The folder may hold other files too, and tagged would return only the first of them, so the
    // whole output is searched for this name.
    CHECK(output.text.contains(QStringLiteral("[file=%1]").arg(QFileInfo(temporary).fileName())));
    QFile copied(temporary);
    // If the copy was not made there is nothing to read, and the test stops here.
    REQUIRE(copied.open(QIODevice::ReadOnly));
    CHECK(copied.readAll() == "twelve bytes");
    copied.close();
    // The file lies outside dir, so the temporary folder's own clean-up does not reach it. It is
    // closed first because some platforms refuse to delete an open file.
    QFile::remove(temporary);

    // The configuration file lies in the user's data folder.
    const QString userData = QString(GetKrUserDataPath(0, true, false));
    // The file itself is read because getcfg alone would not show that the value had reached the
    // disk.
    QFile config(QDir(userData).filePath(QStringLiteral("APPDATA.INI")));
    REQUIRE(config.open(QIODevice::ReadOnly));
    // The last slash of the configuration path parts section from key: APPDATA/Tools/Width becomes
    // the section [APPDATA/Tools] with the key Width.
    CHECK(config.readAll().contains("[APPDATA/Tools]\nWidth=15"));
    // Nothing may be written beside the program, even though the file name is the same.
    CHECK_FALSE(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("APPDATA.INI"))));

    // The environment belongs to the process, so the name is cleared for the tests that follow.
    qunsetenv("KRTEST");
    services().RemoveOutputListener(&output);
}
