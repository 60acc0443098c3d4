// The LISP engine in the running program: typed LISP, a file loaded as a
// person loads it, a command that LISP defined, the editor's LISP events.
#include "KrAPI.h"
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrLISPObject.h"
#include "KrMachineSettings.h"
#include "KrRoutingTestSupport.h"
#include "KrTestSupport.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <string>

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

// What the probe add-in's TB changes: USERI1 of the active drawing, one up.
void bumpUserI1()
{
    CKrAPI2* api = KRAPI();
    OdDbDatabase* database = api ? api->GetDatabase() : nullptr;
    if (!database)
        return;
    const OdResBufPtr value = database->getSysVar(OdString("USERI1"));
    database->setSysVar(OdString("USERI1"), OdResBuf::newRb(70, OdInt16(value->getInt16() + 1)));
}

int userI1(CKrDocument* document)
{
    return document->GetDatabase()->getSysVar(OdString("USERI1"))->getInt16();
}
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
    // The services' editor reactor, as their start-up registers it: it
    // begins each LISP evaluation's undo record anew.
    OdSmartPtr<OdRxEventImpl> kitEditor(editor);
    REQUIRE(kitEditor);
    OdEditorReactor* servicesReactor = services().GetEditorReactor();
    REQUIRE(servicesReactor);
    const bool registerServicesReactor = !kitEditor->hasReactor(servicesReactor);
    if (registerServicesReactor)
        editor->addReactor(servicesReactor);

    // The file lies in a folder the user trusts, as a person's own files do.
    QTemporaryDir dir;
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    CKrSecuritySettingsChange change(CKrString(QStringLiteral("test")));
    const OdString trustedBefore = host->getTRUSTEDPATHS();
    host->setTRUSTEDPATHS(OdString(dir.path()));

    // The probe add-in gives the engine TB, which opens the interface's undo
    // record and changes USERI1, as changing functions do.
    void* probe = ::dlopen(KR_UNDO_PROBE_ADDIN, RTLD_NOW | RTLD_LOCAL);
    INFO(::dlerror());
    REQUIRE(probe);
    auto setChange = reinterpret_cast<void (*)(void (*)())>(::dlsym(probe, "KrUndoProbeSetChange"));
    REQUIRE(bool(setChange));
    setChange(&bumpUserI1);
    REQUIRE(KRAPI() == services().GetKrAPI(document));
    const std::wstring probePath = QString::fromUtf8(KR_UNDO_PROBE_ADDIN).toStdWString();
    REQUIRE(KRAPI()->LoadApiLibraryW(probePath.c_str()) == 5100);

    const QString file = dir.filePath(QStringLiteral("twice.lsp"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("(setq krtwice-n 0)\r\n(defun c:twice () (tb) (tb) (princ \"twice\"))\r\n");
    }
    Type(document, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();
    CHECK(events->started == 1);
    CHECK(events->ended == 1);
    REQUIRE_FALSE(output.text.contains(QLatin1String("LOAD refused")));

    struct Step
    {
        const char* typed; // lines typed one after the other, split at "|"
        int started;   // LISP evaluations announced by then
        int afterRun;  // USERI1 after the input, from 0
        int undos;     // U commands that bring it back to 0
    };
    const Step steps[] = {
        {"TWICE\n", 1, 2, 1},              // the command's one undo step
        {"(progn (tb) (tb))\n", 1, 2, 1},  // one typed evaluation, one step
        {"(tb)\n|(tb)\n", 2, 2, 2},       // two typed evaluations, two steps
    };
    for (const Step& step : steps) {
        INFO(std::string(step.typed));
        Type(document, QStringLiteral("USERI1\n0\n"));
        Drain();
        REQUIRE(userI1(document) == 0);
        events->started = events->ended = 0;
        for (const QString& line : QString::fromLatin1(step.typed).split(QLatin1Char('|'))) {
            Type(document, line);
            Drain();
        }
        CHECK(userI1(document) == step.afterRun);
        CHECK(events->started == step.started);
        CHECK(events->ended == step.started);
        for (int i = 1; i <= step.undos; ++i) {
            Type(document, QStringLiteral("U\n"));
            Drain();
            CHECK(userI1(document) == (i == step.undos ? 0 : step.afterRun - i));
        }
    }
    CHECK(output.text.contains(QLatin1String("twice")));

    output.text.clear();
    Type(document, QStringLiteral("(princ (* 6 7))\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("42")));
    Type(document, QStringLiteral("(no-such-function)\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("no function definition: NO-SUCH-FUNCTION")));

    CHECK(KRAPI()->UnloadApiLibraryW(probePath.c_str()) == 5100);
    ::dlclose(probe);
    host->setTRUSTEDPATHS(trustedBefore);
    if (registerServicesReactor)
        editor->removeReactor(servicesReactor);
    editor->removeReactor(events.get());
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "the sample add-in, loaded through the C interface, gives LISP a function until unloaded" *
                                      KrProgramOnly("the LISP module KRLISP.so and the sample add-in lie beside velmc"))
{
    using namespace krlisp_program_tests;
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    LispOutput output;
    services().AddOutputListener(&output);
    REQUIRE(KRAPI() == services().GetKrAPI(document));
    const std::wstring sample =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KrSampleAddin.so")).toStdWString();
    REQUIRE(KRAPI()->LoadApiLibraryW(sample.c_str()) == 5100);

    // Its function prints, and its value is what it handed back.
    Type(document, QStringLiteral("(setq krsample-value (samplehello))\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("Hello from the sample add-in")));
    hvt_resbufW* value = nullptr;
    REQUIRE(KRAPI()->GetLispNameValueW(L"KRSAMPLE-VALUE", &value) == 5100);
    REQUIRE(value);
    CHECK(value->restype == 5005);
    CHECK(QString::fromWCharArray(value->resval.rstring) == QStringLiteral("Hello from the sample add-in"));
    KRAPI()->ReleaseResBufChainW(value);

    CHECK(KRAPI()->UnloadApiLibraryW(sample.c_str()) == 5100);
    output.text.clear();
    Type(document, QStringLiteral("(samplehello)\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("SAMPLEHELLO")));
    CHECK_FALSE(output.text.contains(QLatin1String("Hello from the sample add-in")));
    services().RemoveOutputListener(&output);
}
