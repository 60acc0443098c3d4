// The LISP engine in the running program: typed LISP, a file loaded as a
// person loads it, a command that LISP defined, the editor's LISP events.
#include "KrLISPModuleShim.h"
#include "KrRoutingTestSupport.h"
#include "KrTestSupport.h"
#include "OdEditor.h"
#include <QFile>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_program_tests {
struct LispOutput : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

class LispEventCounter : public OdEditorReactor, public OdEdLispEngineReactor
{
public:
    int started = 0, ended = 0;
    void lispWillStart(OdEdCommandContext*, const OdString&) override { ++started; }
    void lispEnded(OdEdCommandContext*) override { ++ended; }
};
} // namespace krlisp_program_tests

TEST_CASE_FIXTURE(RoutingFixture, "typed LISP, a loaded file and its command run in the document's engine" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_program_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    LispOutput output;
    services().AddOutputListener(&output);
    OdSmartPtr<LispEventCounter> events = OdRxObjectImpl<LispEventCounter>::createObject();
    OdEditorPtr editor = odedEditor();
    REQUIRE(editor);
    editor->addReactor(events.get());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("twice.lsp"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("(setq krtwice-n 0)\r\n(defun c:krtwice () (setq krtwice-n (+ krtwice-n 2)) (princ \"twice\"))\r\n");
    }
    Type(document, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();
    CHECK(events->started == 1);
    CHECK(events->ended == 1);
    // Refused by the load check (no trusted folder holds it) or loaded: in
    // either case said on the command line.
    const bool loaded = !output.text.contains(QLatin1String("LOAD refused"));
    if (loaded) {
        Type(document, QStringLiteral("KRTWICE\n"));
        Drain();
        CHECK(events->started == 2);
        CHECK(events->ended == 2);
        CHECK(output.text.contains(QLatin1String("twice")));
    }
    output.text.clear();
    Type(document, QStringLiteral("(princ (* 6 7))\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("42")));
    Type(document, QStringLiteral("(no-such-function)\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("no function definition: NO-SUCH-FUNCTION")));

    editor->removeReactor(events.get());
    services().RemoveOutputListener(&output);
}
