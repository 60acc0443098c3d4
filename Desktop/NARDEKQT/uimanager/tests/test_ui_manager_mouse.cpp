// The UI manager's mouse actions: the buttons of the groups by modifier
// set, and the double-click actions chosen by the selected object's kind.
#include "KrSelectionSet.h"
#include "KrUIFilesTestWorld.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include <doctest/doctest.h>

namespace {
class UIMouseSelection : public CKrSelectionSet
{
public:
    int GetCount() const override { return int(ids.size()); }
    OdDbObjectId GetAt(int i) const override { return i >= 0 && i < GetCount() ? ids[size_t(i)] : OdDbObjectId(); }
    bool Contains(const OdDbObjectId& id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    bool Append(const OdDbObjectId& id) override
    {
        if (!Contains(id))
            ids.push_back(id);
        return true;
    }
    bool Remove(const OdDbObjectId&) override { return false; }
    void Clear() override { ids.clear(); }
    std::vector<OdDbObjectId> ids;
};

class UIMouseDocument : public UIModelDocument
{
public:
    CKrSelectionSet* GetSelectionSet() const override { return &selection; }
    mutable UIMouseSelection selection;
};

// A drawing with a line, an attribute on its own and a block reference
// carrying one, in a document; groups whose actions record what ran.
struct UIMouseWorld : UIFilesWorld
{
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    std::shared_ptr<UIMouseDocument> document = std::make_shared<UIMouseDocument>();
    UIModelRecordingContext context;
    OdDbObjectId line, attribute, reference;

    UIMouseWorld()
    {
        document->database = db;
        services.documents.documents.push_back(document);
        services.documents.active = document.get();
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* model = dynamic_cast<OdDbBlockTableRecord*>(space.get());
        REQUIRE(model);
        line = model->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
        attribute = model->appendEntity(OdRxObjectImpl<OdDbAttribute>::createObject().get());
        OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
        reference = model->appendEntity(insert.get());
        insert->appendAttribute(OdRxObjectImpl<OdDbAttribute>::createObject().get());
    }
    CKrUIGroup* group(const char* name)
    {
        CKrUIGroup* made = ui->CreateGroup(CKrString(name), CKrString());
        REQUIRE(ui->AddGroup(made));
        return made;
    }
    // An action of the object name running the definition of the id.
    void action(CKrUIGroup* group, const char* name, const char* id)
    {
        CKrUIDoubleClickAction* made = ui->CreateDoubleClickAction(CKrString(name), CKrString());
        made->SetDefinition(ui->CreateRuntimeItemDefinition(CKrString(id), &context));
        REQUIRE(group->GetDoubleClickActions()->Add(made));
    }
    void button(CKrUIGroup* group, CKrUIGroup::ButtonSet set, int number, const char* id)
    {
        CKrUIButton* made = ui->CreateButton(ui->CreateRuntimeItemDefinition(CKrString(id), &context), number, CKrString());
        REQUIRE(group->GetButtons(set)->Add(made));
    }
    void select(std::initializer_list<OdDbObjectId> ids)
    {
        document->selection.ids = ids;
    }
};
} // namespace

TEST_CASE("mouse buttons: the first group with the button in the modifier combination's set")
{
    UIMouseWorld world;
    CKrUIGroup* a = world.group("A");
    CKrUIGroup* b = world.group("B");
    world.button(b, CKrUIGroup::kButtonsMouse, 3, "B_MIDDLE");
    world.button(a, CKrUIGroup::kButtonsMouseShift, 2, "A_SHIFT_RIGHT");
    world.button(b, CKrUIGroup::kButtonsMouseShift, 2, "B_SHIFT_RIGHT");
    world.button(a, CKrUIGroup::kButtonsMouseCtrlShift, 3, "A_CTRLSHIFT_MIDDLE");
    world.host.setSHORTCUTMENU(11);
    struct Case
    {
        int button, modifiers;
        QStringList ran;
    } cases[] = {
        {3, 0, {"B_MIDDLE"}},           // only B has it
        {2, 0, {}},                     // only in the Shift set: nothing
        {2, 1, {"A_SHIFT_RIGHT"}},      // A sorts first
        {3, 3, {"A_CTRLSHIFT_MIDDLE"}}, // Ctrl and Shift
        {3, 2, {}},                     // no Ctrl set
        {2, 7, {}},                     // no such combination
    };
    for (const Case& c : cases) {
        CAPTURE(c.button);
        CAPTURE(c.modifiers);
        world.context.executed.clear();
        world.ui->DoMouseButton(c.button, c.modifiers);
        CHECK(world.context.executed == c.ran);
    }
}

TEST_CASE("double click: DBLCLKEDIT, the selection and the object's kind choose the action")
{
    UIMouseWorld world;
    CKrUIGroup* a = world.group("A");
    CKrUIGroup* b = world.group("B");
    world.action(a, "ATTBLOCKREF", "A_ATTBLOCKREF");
    world.action(b, "TEXT", "B_TEXT");
    world.action(b, "LINE", "B_LINE");

    world.select({world.reference});
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"A_ATTBLOCKREF"}));

    // With Ctrl the attribute editor is posted instead.
    world.context.executed.clear();
    world.services.posted.clear();
    CHECK(world.ui->RunDoubleClickAction(QPoint(), true));
    CHECK(world.context.executed.isEmpty());
    REQUIRE(world.services.posted.size() == 1);
    CHECK(world.services.posted[0].chain.contains(QStringLiteral("_EDITIPBLOCKATTRIBUTE")));

    // An attribute on its own: no group names "ATTRIB"; its parent class's
    // action runs after every group was asked.
    world.context.executed.clear();
    world.select({world.attribute});
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"B_TEXT"}));

    // Off, two objects, a command running: nothing runs.
    world.context.executed.clear();
    world.host.setDBLCLKEDIT(0);
    world.select({world.line});
    CHECK_FALSE(world.ui->RunDoubleClickAction(QPoint(), false));
    world.host.setDBLCLKEDIT(1);
    world.select({world.line, world.attribute});
    CHECK_FALSE(world.ui->RunDoubleClickAction(QPoint(), false));
    world.select({world.line});
    world.document->commandActive = true;
    CHECK_FALSE(world.ui->RunDoubleClickAction(QPoint(), false));
    world.document->commandActive = false;
    CHECK(world.context.executed.isEmpty());
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"B_LINE"}));
}
