// ANNOTATIVEINTERNAL of the command module stand-in in a document of the
// program, run from the list the status bar's annotation menu posts: two
// cancel markers, the setting's name and its value, literal.
#include "KrCommandExpression.h"
#include "KrCommandList.h"
#include "KrExtCommands.h"
#include "KrHostAppServices.h"
#include "KrRoutingTestSupport.h"
#include "OdDbDatabase.h"
#include "OdDbScale.h"
#include "OdRxDynamicLinker.h"

using namespace KrRoutingTest;

namespace {
struct AnnotativeOutput : CKrOutputListener
{
    QStringList all;
    void OnMessage(const CKrString& text, CKrDocument*) override { all << text; }
    void OnPrompt(const CKrString& text, CKrDocument*) override { all << text; }
};

OdResBufPtr annotativeList(const QStringList& texts, const OdInt32* value)
{
    return KrCommandList(2, texts, value);
}
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "ANNOTATIVEINTERNAL sets CANNOSCALE by a scale's name and the annotation settings "
                                  "by their values, as the status bar posts them")
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool loaded = linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    AnnotativeOutput output;
    services().AddOutputListener(&output);
    OdDbDatabase* db = document->GetDatabase().get();
    REQUIRE(db);
    odDbAddScale(db, OdString("1:1"), 1, 1, true);
    odDbAddScale(db, OdString("1:100"), 1, 100);
    // A name that would read as an expression stays a name.
    odDbAddScale(db, OdString("(+ 1 2)"), 1, 3);

    CKrExpressionParserData data;
    data.setFlag(1, 1);
    data.setFlag(8, 1);
    data.SetLiteral(true);
    const auto post = [&](const QStringList& texts, const OdInt32* value = nullptr) {
        services().SendCommandArgs(&data, annotativeList(texts, value));
        Drain();
    };
    post({"_ANNOTATIVEINTERNAL", "CANNOSCALE", "1:100"});
    REQUIRE(db->getCANNOSCALE());
    CHECK(QString(db->getCANNOSCALE()->name()) == QLatin1String("1:100"));
    post({"_ANNOTATIVEINTERNAL", "CANNOSCALE", "(+ 1 2)"});
    REQUIRE(db->getCANNOSCALE());
    CHECK(QString(db->getCANNOSCALE()->name()) == QLatin1String("(+ 1 2)"));
    // A name the drawing lacks changes nothing and says so.
    post({"_ANNOTATIVEINTERNAL", "CANNOSCALE", "1:7"});
    CHECK(QString(db->getCANNOSCALE()->name()) == QLatin1String("(+ 1 2)"));
    CHECK(output.all.filter(QStringLiteral("no annotation scale 1:7")).size() == 1);

    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    host->setSELECTIONANNODISPLAY(1);
    const OdInt32 off = 0;
    post({"_ANNOTATIVEINTERNAL", "SELECTIONANNODISPLAY"}, &off);
    CHECK(host->getSELECTIONANNODISPLAY() == 0);
    host->setSELECTIONANNODISPLAY(1);

    services().RemoveOutputListener(&output);
    if (!loaded)
        linker->unloadModule(module);
}
