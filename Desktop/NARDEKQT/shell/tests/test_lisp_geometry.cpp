// The geometry, units and screen functions of LISP in the running program:
// a file loaded as a person loads it, with the units file where the
// support search finds it.
#include "KrAPI.h"
#include "KrAPIRecords.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrRoutingTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrTestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_geometry_tests {
// The value of a LISP variable of the document's engine.
hvt_resbufW* lispValue(const wchar_t* name)
{
    hvt_resbufW* value = nullptr;
    return KRAPI()->GetLispNameValueW(name, &value) == 5100 ? value : nullptr;
}
} // namespace krlisp_geometry_tests

TEST_CASE_FIXTURE(RoutingFixture, "LISP's angle, inters, snap bits, cvunit and grdraw in a loaded file" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_geometry_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());

    // The file lies in a folder the user trusts; the units file beside it
    // is found there while it is the current folder.
    QTemporaryDir dir;
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    host->setTRUSTEDPATHS(OdString(dir.path()));
    const QString currentBefore = QDir::currentPath();
    REQUIRE(QDir::setCurrent(dir.path()));
    {
        QFile units(dir.filePath(QStringLiteral("tovm.unt")));
        REQUIRE(units.open(QIODevice::WriteOnly));
        units.write("; lengths\n%inch,in,inches\n$foot,ft\n=12 inch\n");
        QFile lisp(dir.filePath(QStringLiteral("geom.lsp")));
        REQUIRE(lisp.open(QIODevice::WriteOnly));
        lisp.write("(setq kr99-angle (angle '(0 0 0) '(0 -2 0)))\r\n"
                   "(setq kr99-cross (inters '(0 0 0) '(10 10 0) '(0 10 0) '(10 0 0)))\r\n"
                   "(setq kr99-bits (kr-osnap-bits \"end,mid\"))\r\n"
                   "(setq kr99-inches (cvunit 2 \"ft\" \"in\"))\r\n"
                   "(grdraw '(0 0 0) '(10 10 0) 1)\r\n");
    }
    CKrInputPointManager* points = document->GetInputPointManager();
    REQUIRE(points);
    points->ClearGrVecsVector();
    Type(document, QStringLiteral("(load \"%1\")\n").arg(dir.filePath(QStringLiteral("geom.lsp"))));
    Drain();

    hvt_resbufW* angle = lispValue(L"KR99-ANGLE");
    REQUIRE(angle);
    CHECK(angle->restype == 5001);
    CHECK(angle->resval.rreal == doctest::Approx(4.71238898038469).epsilon(1e-14));
    hvt_resbufW* cross = lispValue(L"KR99-CROSS");
    REQUIRE(cross);
    QList<double> coordinates;
    for (const hvt_resbufW* r = cross; r; r = r->rbnext)
        if (r->restype == 5001)
            coordinates << r->resval.rreal;
    CHECK(coordinates == QList<double>({5.0, 5.0, 0.0}));
    hvt_resbufW* bits = lispValue(L"KR99-BITS");
    REQUIRE(bits);
    CHECK((bits->restype == 5003 ? int(bits->resval.rint) : int(bits->resval.rlong)) == 3);
    hvt_resbufW* inches = lispValue(L"KR99-INCHES");
    REQUIRE(inches);
    CHECK(inches->restype == 5001);
    CHECK(inches->resval.rreal == 24.0);
    for (hvt_resbufW* value : {angle, cross, bits, inches})
        KRAPI()->ReleaseResBufChainW(value);

    // The vector is on the active view until a redraw clears it.
    REQUIRE(points->GetGrVecsVectors().size() == 1);
    CHECK(points->GetGrVecsVectors().front().color == 1);
    CHECK(points->GetGrVecsVectors().front().view == document->GetActiveView());
    Type(document, QStringLiteral("(redraw)\n"));
    Drain();
    CHECK(points->GetGrVecsVectors().empty());

    QDir::setCurrent(currentBefore);
}
