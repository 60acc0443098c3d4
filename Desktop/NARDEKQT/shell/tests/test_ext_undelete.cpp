// UNDELETE of the command module stand-in in a document of the program:
// the entities the last erasing command removed come back, once.
#include "KrDatabase.h"
#include "KrExtCommands.h"
#include "KrInputHistoryFactory.h"
#include "KrRoutingTestSupport.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdRxDynamicLinker.h"

using namespace KrRoutingTest;

namespace {
struct UndeleteOutput : CKrOutputListener
{
    QStringList all;
    void OnMessage(const CKrString& text, CKrDocument*) override { all << text; }
    void OnPrompt(const CKrString& text, CKrDocument*) override { all << text; }
};
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "UNDELETE brings back what the last erasing command removed, and only once")
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool loaded = linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    UndeleteOutput output;
    services().AddOutputListener(&output);

    auto* db = dynamic_cast<CKrDatabase*>(document->GetDatabase().get());
    REQUIRE(db);
    REQUIRE(db->GetRecentlyErased());
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    REQUIRE(model);
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(model->appendEntity(OdRxObjectImpl<OdDbCircle>::createObject().get()));
    // What an erasing command leaves: two erased and listed; the third
    // erased by another command is not brought back.
    for (const OdDbObjectId& id : ids)
        REQUIRE(id.openObject(OdDb::kForWrite)->erase(true) == eOk);
    db->GetRecentlyErased()->Add(ids[0]);
    db->GetRecentlyErased()->Add(ids[1]);

    services().ExecuteExpression(CKrString("UNDELETE"));
    CHECK_FALSE(ids[0].isErased());
    CHECK_FALSE(ids[1].isErased());
    CHECK(ids[2].isErased());
    CHECK(output.all.filter(QStringLiteral("2 found")).size() == 1);
    CHECK(db->GetRecentlyErased()->GetIds().empty());

    output.all.clear();
    services().ExecuteExpression(CKrString("UNDELETE"));
    CHECK(output.all.filter(QStringLiteral("Nothing to undelete")).size() == 1);
    CHECK(ids[2].isErased());

    services().RemoveOutputListener(&output);
    if (!loaded)
        linker->unloadModule(module);
}
