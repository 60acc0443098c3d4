// A LISP command in the running program that runs a command list, reads a
// system variable, registers an application and lists the documents, all
// through the C interface of its drawing.
#include "KrAPI.h"
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrLISPObject.h"
#include "KrRoutingTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrTestSupport.h"
#include "OdDbSymbolTables.h"
#include "OdStreamBuf.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_capi_command_tests {

// Evaluates an expression in the document's LISP engine and returns the value as text, so that a
// check can compare strings, numbers and nil alike. The document must have a LISP kernel and
// engine, which the case requires first. A failed evaluation gives "(failed)", and a type not
// handled here gives its number, such as "(kind 5009)", so that a mismatch shows what came back.
QString evaluatedText(CKrDocument* document, const QString& text)
{
    auto* lisp = static_cast<CKrLISP*>(document->GetLISPKernel()->GetLISPEngine());
    hvt_resbufW* result = nullptr;
    if (lisp->EvaluateText(text.toStdWString().c_str(), &result) != 0)
        return QStringLiteral("(failed)");
    QString answer = QStringLiteral("nil");
    if (result && result->restype == 5005)
        answer = QString::fromWCharArray(result->resval.rstring);
    else if (result && result->restype == 5003)
        answer = QString::number(result->resval.rint);
    else if (result && result->restype == 5010)
        answer = QString::number(result->resval.rlong);
    else if (result && result->restype != 5019)
        answer = QStringLiteral("(kind %1)").arg(result->restype);
    // The text has been copied into the answer by now, so the chain can be released.
    KRAPI(document)->ReleaseResBufChainW(result);
    return answer;
}

} // namespace krlisp_capi_command_tests

TEST_CASE_FIXTURE(RoutingFixture, "a LISP command sets OSMODE through a command list, reads it back, registers an "
                                  "application and lists its drawing" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_capi_command_tests;
    REQUIRE(KrLISPModuleHandle());

    // A drawing file of the test, opened as a person opens one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capicase.dxf"));
    {
        // The stream is released at the end of this scope, before the drawing is opened from the
        // same path.
        OdStreamBufPtr file = OdFileBuf::open(OdString(path), Oda::kFileWrite, Oda::kCreateAlways);
        document->GetDatabase()->writeFile(file.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
    }
    CKrDocument* opened = documents().OpenDocument(CKrString(path));
    REQUIRE(opened);
    Drain();
    REQUIRE(opened->GetLISPKernel());
    REQUIRE(opened->GetLISPKernel()->GetLISPEngine());

    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    // The script is written to the temporary folder, so that folder is made a trusted path before
    // the load.
    host->setTRUSTEDPATHS(OdString(dir.path()));
    const QString file = dir.filePath(QStringLiteral("capicase.lsp"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // The function declares no local variables, so the krcapi- symbols stay set after it
        // returns and can be evaluated below.
        out.write("(defun c:krcapicase ()\n"
                  "  (command \"_SETVAR\" \"OSMODE\" 3)\n"
                  "  (setq krcapi-osmode (getvar \"OSMODE\"))\n"
                  "  (setq krcapi-app (regapp \"myapp\"))\n"
                  "  (setq krcapi-docs (kr-document-list))\n"
                  "  (princ))\n");
    }
    Type(opened, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();
    Type(opened, QStringLiteral("(c:krcapicase)\n"));
    Drain();

    // The value is checked on both sides: in the drawing's database, and as the 3 that getvar
    // handed to LISP.
    CHECK(opened->GetDatabase()->getSysVar(OdString("OSMODE"))->getInt64() == 3);
    CHECK(evaluatedText(opened, QStringLiteral("krcapi-osmode")) == QStringLiteral("3"));
    CHECK(evaluatedText(opened, QStringLiteral("krcapi-app")) == QStringLiteral("myapp"));
    {
        const OdDbObjectPtr table = opened->GetDatabase()->getRegAppTableId().openObject();
        const auto* apps = dynamic_cast<const OdDbSymbolTable*>(table.get());
        REQUIRE(apps);
        // Registered as "myapp" and looked up as "MYAPP": the table finds the name whatever its
        // case.
        CHECK(apps->has(OdString("MYAPP")));
    }
    // The list holds pairs of document id and path, so assoc finds this drawing's pair by its id
    // and cdr takes the path.
    const QString pair = QStringLiteral("(cdr (assoc %1 krcapi-docs))").arg(opened->GetDocumentId());
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    CHECK(QFileInfo(evaluatedText(opened, pair)).canonicalFilePath() == QFileInfo(path).canonicalFilePath());
}
