// The UI manager's factory of the customization model's objects and its
// map of loaded groups.
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIImpl.h"
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <memory>

namespace {
class UIServices : public CKrSystemServicesStub
{
public:
    CKrUI* GetUI() override { return ui; }
    CKrUI* ui = nullptr;
};

// Registers the manager with services of its own while it lives.
struct ManagerWorld
{
    CKrUIImpl ui;
    UIServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    ManagerWorld()
    {
        services.ui = &ui;
        SetKrSystemServices(&services);
    }
    ~ManagerWorld()
    {
        ui.ClearInterface();
        SetKrSystemServices(previous);
    }
};
} // namespace

TEST_CASE("the UI manager makes UIDs, definitions and groups")
{
    ManagerWorld world;
    CKrUIImpl& ui = world.ui;
    const QRegularExpression form(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    const CKrString one = ui.CreateUID(), two = ui.CreateUID();
    CHECK(form.match(one).hasMatch());
    CHECK(one != two);

    CKrUIItemDefinition* plain = ui.CreateItemDefinition(CKrString("ID_A"));
    CHECK(plain->GetId() == QStringLiteral("ID_A"));
    CHECK(plain->GetContext() != nullptr);
    CHECK_FALSE(plain->IsRuntime());
    CKrUIContext own;
    CKrUIItemDefinition* runtime = ui.CreateRuntimeItemDefinition(CKrString("ID_R"), &own);
    CHECK(runtime->IsRuntime());
    CHECK(runtime->GetContext() == &own);

    CKrUIGroup* group = ui.CreateGroup(CKrString("Custom"), CKrString("/c/custom.xml"));
    CHECK(form.match(group->GetId()).hasMatch());
    CHECK(group->GetFileName() == QStringLiteral("/c/custom.xml"));
    CKrUIGroup* programs = ui.CreateRuntimeGroup(CKrString("Programs"));
    CHECK(programs->IsRuntime());
    CHECK(programs->GetFileName().isEmpty());
    REQUIRE(group->GetItemDefinitions()->Add(plain));
    REQUIRE(group->GetItemDefinitions()->Add(runtime));
    REQUIRE(ui.AddGroup(group));
    REQUIRE(ui.AddGroup(programs));
    CHECK(ui.GetRuntimeGroup() == programs);

    // Taking a definition out of every group does not delete it.
    CHECK(ui.RemoveItemDefinition(plain));
    CHECK_FALSE(ui.RemoveItemDefinition(plain));
    CHECK(group->GetItemDefinitions()->Find(CKrString("ID_A")) == nullptr);
    ui.DeleteItemDefinition(plain);
    ui.ClearInterface();
    CHECK(ui.GetGroup(CKrString("Custom")) == nullptr);
    // The runtime definition is its maker's.
    CHECK(runtime->GetId() == QStringLiteral("ID_R"));
    ui.DeleteItemDefinition(runtime);
}

TEST_CASE("the UI manager finds its groups by name ignoring case, by id exactly, and in name order")
{
    ManagerWorld world;
    CKrUIImpl& ui = world.ui;
    CKrUIGroup* main = ui.CreateGroup(CKrString("Main"), CKrString("/ui/application.xml"));
    main->SetMainGroup(true);
    REQUIRE(ui.AddGroup(main));
    CKrUIGroup* custom = ui.CreateGroup(CKrString("Custom"), CKrString("/ui/custom.xml"));
    REQUIRE(ui.AddGroup(custom));
    CKrUIGroup* twin = ui.CreateGroup(CKrString("custom"), CKrString("/ui/other.xml"));
    CHECK_FALSE(ui.AddGroup(twin));
    delete twin;
    CHECK(ui.GetMainGroup() == main);
    CHECK(main->GetPartialFiles() == OdArray<CKrString>{CKrString("/ui/custom.xml")});
    CHECK(ui.GetGroup(CKrString("CUSTOM")) == custom);
    CHECK(ui.GetGroupById(custom->GetId()) == custom);
    CHECK(ui.GetGroupById(CKrString(custom->GetId().toUpper())) == nullptr);

    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui.GetGroups());
    QStringList names;
    for (; !groups->IsDone(); groups->Next())
        names << groups->Current()->GetName();
    CHECK(names == (QStringList{QStringLiteral("Custom"), QStringLiteral("Main")}));

    REQUIRE(main->GetItemDefinitions()->Add(ui.CreateItemDefinition(CKrString("ID_SHARED"))));
    CKrUIItemDefinition* shared = ui.CreateItemDefinition(CKrString("ID_SHARED"));
    REQUIRE(custom->GetItemDefinitions()->Add(shared));
    CHECK(ui.GetItemDefinition(CKrString(), CKrString("id_shared")) == shared); // "Custom" comes first
    CHECK(ui.GetItemDefinition(CKrString("main"), CKrString("ID_SHARED")) ==
          main->GetItemDefinitions()->Find(CKrString("ID_SHARED")));
    CHECK(ui.GetItemDefinition(CKrString(), CKrString()) == nullptr);
    CHECK(ui.GetItemDefinition(CKrString("none"), CKrString("ID_SHARED")) == nullptr);

    // Renaming moves the entry; a name another group has is refused.
    CHECK_FALSE(custom->Rename(CKrString("MAIN")));
    CHECK(custom->GetName() == QStringLiteral("Custom"));
    CHECK(custom->Rename(CKrString("Mine")));
    CHECK(ui.GetGroup(CKrString("mine")) == custom);
    CHECK(ui.GetGroup(CKrString("Custom")) == nullptr);
}
