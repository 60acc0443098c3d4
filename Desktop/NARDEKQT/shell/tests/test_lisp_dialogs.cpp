// DCL dialogs opened by LISP in the running program: the actions written in
// the dialog file run when the file lies in a trusted folder, and a file the
// DCL library refuses says why in the history.
#include "KrDCL.h"
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrRoutingTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrTestSupport.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_dialog_tests {
struct DialogOutput : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

// The text between "[<tag>=" and the next "]".
QString tagged(const QString& text, const char* tag)
{
    const QRegularExpression pattern(QStringLiteral("\\[%1=([^\\]]*)\\]").arg(QLatin1String(tag)));
    return pattern.match(text).captured(1);
}

const char* const kPick = R"dcl(
pick : dialog {
  label = "Pick";
  : edit_box { key = "name"; value = "a"; action = "(setq seen (list $key $value $reason))"; }
  : button { key = "go"; label = "Go"; }
  : button { key = "both"; action = "(setq written 1)"; }
  : button { key = "accept"; label = "OK"; action = "(done_dialog 7)"; }
}
)dcl";

// The case's runner for the scope: the user types into "name", presses
// "go", "both" and OK; the program's runner is back afterwards.
struct UserActs
{
    UserActs()
        : previous(KrDCLSetRunner([](hvt_dialog dialog) {
              KrDCLActivateTile(dialog, L"name", L"typed", 2);
              KrDCLActivateTile(dialog, L"go", nullptr, 1);
              KrDCLActivateTile(dialog, L"both", nullptr, 1);
              KrDCLActivateTile(dialog, L"accept", nullptr, 1);
          }))
    {
    }
    ~UserActs() { KrDCLSetRunner(std::move(previous)); }
    KrDCLRunner previous;
};
} // namespace krlisp_dialog_tests

TEST_CASE_FIXTURE(RoutingFixture, "a LISP dialog runs the actions written in its file only from a trusted folder" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_dialog_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    DialogOutput output;
    services().AddOutputListener(&output);
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    // Files elsewhere are refused without a question.
    host->setSECURELOAD(2);

    QTemporaryDir trusted, elsewhere;
    host->setTRUSTEDPATHS(OdString(trusted.path()));
    UserActs user;
    const struct
    {
        const QTemporaryDir& folder;
        const char* seen;    // the edit box's written action
        const char* written; // action_tile's action replaces the written one
        const char* status;  // OK's written action, else OK's own end
        bool refusal;
    } rows[] = {
        {trusted, "(\"name\" \"typed\" 2)", "nil", "7", false},
        {elsewhere, "nil", "nil", "1", true},
    };
    for (const auto& row : rows) {
        const QString path = row.folder.filePath(QStringLiteral("pick.dcl"));
        CAPTURE(path.toStdString());
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(kPick);
        file.close();
        output.text.clear();
        Type(document, QStringLiteral("(progn (setq seen nil written nil tile nil default nil)"
                                      " (setq id (load_dialog \"%1\"))"
                                      " (new_dialog \"pick\" id \"(setq default $key)\")"
                                      " (action_tile \"both\" \"(setq tile $key)\")"
                                      " (setq status (start_dialog)) (unload_dialog id)"
                                      " (princ \"[seen=\") (prin1 seen) (princ \"][written=\") (prin1 written)"
                                      " (princ (strcat \"][tile=\" tile \"][default=\" default"
                                      " \"][status=\" (itoa status) \"]\")) (princ))\n")
                                  .arg(path));
        Drain();
        CHECK(tagged(output.text, "seen").toStdString() == row.seen);
        CHECK(tagged(output.text, "written").toStdString() == row.written);
        CHECK(tagged(output.text, "tile").toStdString() == "both");
        // The default action is for tiles without an action of their own.
        CHECK(tagged(output.text, "default").toStdString() == "go");
        CHECK(tagged(output.text, "status").toStdString() == row.status);
        // Said once for the dialog, however many of its actions stay still.
        CHECK(output.text.count(QStringLiteral("are not run: the file is not in a trusted folder")) == (row.refusal ? 1 : 0));
        CHECK(output.text.contains(path) == row.refusal);
        CHECK(KrDCLOpenDialogs() == 0);
    }

    // A file the library refuses: -1, and the history says why on a line
    // of its own (the value LISP prints comes on the next).
    output.text.clear();
    Type(document, QStringLiteral("(princ (strcat \"[id=\" (itoa (load_dialog \"/dev/zero\")) \"]\"))\n"));
    Drain();
    CHECK(tagged(output.text, "id").toStdString() == "-1");
    CHECK(output.text.contains(QStringLiteral("\nThe dialog file \"/dev/zero\" cannot be loaded: not a regular file.\n")));

    services().RemoveOutputListener(&output);
}
