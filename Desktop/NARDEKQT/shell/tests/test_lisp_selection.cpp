// A LISP command in the running program that asks for a keyword and selects
// by a filter list, answered and cancelled as a person types.
#include "KrAPI.h"
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrRoutingTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrTestSupport.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <QFile>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_selection_tests {
// Only messages are kept, so the checks below see what the command printed with princ and not the
// text of its prompts.
struct SelectionOutput : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

// Appends a line from the default start point to (10, 5, 0) to model space. The database defaults
// come first because they also set the layer and would overwrite the one given here. The block is
// closed when its smart pointer goes out of scope.
void lineOnLayer(OdDbDatabase* database, const OdDbObjectId& layer)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setDatabaseDefaults(database);
    line->setLayer(layer);
    line->setEndPoint(OdGePoint3d(10, 5, 0));
    OdDbObjectPtr block = database->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord::cast(block.get())->appendEntity(line.get());
}
} // namespace krlisp_selection_tests

TEST_CASE_FIXTURE(RoutingFixture, "a LISP command asks a keyword and selects by layer; a cancel at the keyword ends it" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_selection_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    OdDbDatabase* database = document->GetDatabase().get();
    REQUIRE(database);
    {
        // The table and the new record are open only inside this block, so both are closed before
        // the command runs its selection.
        OdDbObjectPtr table = database->getLayerTableId().openObject(OdDb::kForWrite);
        auto* layers = static_cast<OdDbSymbolTable*>(table.get());
        OdSmartPtr<OdDbLayerTableRecord> abx = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        abx->setName(OdString("ABX"));
        const OdDbObjectId layerAbx = layers->add(abx.get());
        const OdDbObjectId layerZero = layers->getAt(OdString("0"));
        // Two lines match AB* and one does not, so a filter that was ignored would count at least
        // 3 instead of 2.
        lineOnLayer(database, layerAbx);
        lineOnLayer(database, layerAbx);
        lineOnLayer(database, layerZero);
    }
    SelectionOutput output;
    services().AddOutputListener(&output);

    // The file lies in a folder the user trusts, as a person's own files do.
    QTemporaryDir dir;
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    host->setTRUSTEDPATHS(OdString(dir.path()));
    const QString file = dir.filePath(QStringLiteral("pick.lsp"));
    {
        // The inner block closes the file, so its whole text is on disk before load reads it.
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // The c: prefix makes the function a command that can be typed by name. Each marker is
        // printed only after the step before it has returned, [kw= after getkword and [n= after
        // ssget, so the output shows how far the command came. Group code 8 in the filter is the
        // layer name.
        out.write("(defun c:krpick (/ kw ss)\r\n"
                  "  (initget \"Yes No\")\r\n"
                  "  (setq kw (getkword \"Go on? \"))\r\n"
                  "  (princ (strcat \"[kw=\" kw \"]\"))\r\n"
                  "  (setq ss (ssget \"X\" '((8 . \"AB*\"))))\r\n"
                  "  (princ (strcat \"[n=\" (itoa (sslength ss)) \"]\"))\r\n"
                  "  (princ))\r\n");
    }
    // Qt gives the path with forward slashes, so it needs no escaping inside the LISP string.
    Type(document, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();

    // Drops what load printed, so the checks see the command's own output.
    output.text.clear();
    // Both lines are typed in one go: the first starts the command and the second is waiting when
    // getkword asks.
    Type(document, QStringLiteral("KRPICK\nNo\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("[kw=No]")));
    CHECK(output.text.contains(QLatin1String("[n=2]")));

    // A cancel at the keyword prompt ends the command: nothing after it runs.
    output.text.clear();
    // The cancel is typed as the two characters caret and C, on the line where the keyword would
    // stand.
    Type(document, QStringLiteral("KRPICK\n^C\n"));
    Drain();
    CHECK_FALSE(output.text.contains(QLatin1String("[kw=")));
    CHECK_FALSE(output.text.contains(QLatin1String("[n=")));
    // The two missing markers alone would also fit a command that never started; this message
    // shows that it was cancelled.
    CHECK(output.text.contains(QLatin1String("Function cancelled")));

    // The listener is local to this test and must not stay registered after it.
    services().RemoveOutputListener(&output);
}
