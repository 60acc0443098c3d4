// The UI manager's factory of the customization model's objects and its
// map of loaded groups.
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIImpl.h"
#include "OdSmartPtr.h"
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <memory>

namespace {
// Exercises the manager as a factory and registry of groups and item definitions, and as the
// context that turns a definition's macro into a posted command. ManagerWorld registers services
// that lead back to the manager, to a host with a settable MENUECHO and to a document manager
// without a document at first. Executing a definition ends in PostCommand, which records the flags
// and the buffer chain as one string in posted, where the tests read it. Objects that no group
// holds are deleted by hand in the tests, the others are left to the groups.
class UIHost : public CKrHostAppServicesImpl
{
public:
    OdInt16 getMENUECHO() const override { return menuEcho; }
    OdInt16 menuEcho = 0;
};

class UIServices : public CKrSystemServicesStub
{
public:
    CKrUI* GetUI() override { return ui; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    // Each post as "flags: type value|type value".
    void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        QStringList set;
        // Collects the indexes of the set flags; null data or no set flag leaves the part before
        // the colon empty, as in ": 1000 ^C^C_OPEN".
        for (size_t i = 0; data && i < data->flags.size(); ++i)
            if (data->flags[i])
                set << QString::number(i);
        QStringList buffers;
        // Follows the chain to its end, so an extra buffer would show up as another part after a
        // "|".
        for (OdResBufPtr rb = chain; rb; rb = rb->next())
            buffers << QStringLiteral("%1 %2").arg(rb->restype()).arg(QString(rb->getString()));
        posted << set.join(QLatin1Char(',')) + QStringLiteral(": ") + buffers.join(QLatin1Char('|'));
    }
    CKrUI* ui = nullptr;
    CKrHostAppServices* host = nullptr;
    CKrDocumentManagerStub documents;
    QStringList posted;
};

// Registers the manager with services of its own while it lives.
struct ManagerWorld
{
    CKrUIImpl ui;
    OdStaticRxObject<UIHost> host;
    UIServices services;
    // Taken in the member initializer, before the constructor body registers the services of this
    // world.
    CKrSystemServices* previous = GetKrSystemServices();
    ManagerWorld()
    {
        services.ui = &ui;
        services.host = &host;
        SetKrSystemServices(&services);
    }
    ~ManagerWorld()
    {
        // The interface is cleared before the old services return and before the members it may
        // use are destroyed.
        ui.ClearInterface();
        SetKrSystemServices(previous);
    }
};
} // namespace

TEST_CASE("the UI manager makes UIDs, definitions and groups")
{
    ManagerWorld world;
    CKrUIImpl& ui = world.ui;
    // Braces around 8-4-4-4-12 lower-case hex digits; the anchors refuse anything before or after
    // them.
    const QRegularExpression form(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    const CKrString one = ui.CreateUID(), two = ui.CreateUID();
    CHECK(form.match(one).hasMatch());
    CHECK(one != two);

    CKrUIItemDefinition* plain = ui.CreateItemDefinition(CKrString("ID_A"));
    CHECK(plain->GetId() == QStringLiteral("ID_A"));
    CHECK(plain->GetContext() != nullptr);
    CHECK_FALSE(plain->IsRuntime());
    // A context of the test's own, to tell a caller's context from the one CreateItemDefinition
    // supplies. It is declared before the runtime definition, which is deleted at the end of the
    // test while this object still exists.
    struct : CKrUIContext {
        void Execute(CKrUIItemDefinition*) override {}
    } own;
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
    // The first removal took it out of the group, so a second one finds nothing and reports false.
    CHECK_FALSE(ui.RemoveItemDefinition(plain));
    CHECK(group->GetItemDefinitions()->Find(CKrString("ID_A")) == nullptr);
    // No group holds the definition any more, so clearing the interface would not reach it and the
    // test deletes it itself.
    ui.DeleteItemDefinition(plain);
    ui.ClearInterface();
    CHECK(ui.GetGroup(CKrString("Custom")) == nullptr);
    // The runtime definition is its maker's.
    CHECK(runtime->GetId() == QStringLiteral("ID_R"));
    // Still needed after ClearInterface: the group held this definition too, but did not delete
    // it.
    ui.DeleteItemDefinition(runtime);
}

TEST_CASE("the UI manager finds its groups by name ignoring case, by id exactly, and in name order")
{
    ManagerWorld world;
    CKrUIImpl& ui = world.ui;
    CKrUIGroup* main = ui.CreateGroup(CKrString("Main"), CKrString("/ui/application.xml"));
    // Marked as main before it is added, so the manager already knows the main group when the
    // custom group arrives and its file is expected among the partial files.
    main->SetMainGroup(true);
    REQUIRE(ui.AddGroup(main));
    CKrUIGroup* custom = ui.CreateGroup(CKrString("Custom"), CKrString("/ui/custom.xml"));
    REQUIRE(ui.AddGroup(custom));
    CKrUIGroup* twin = ui.CreateGroup(CKrString("custom"), CKrString("/ui/other.xml"));
    // "custom" differs from "Custom" only in case, so the name is taken. A refused group stays
    // with the caller, hence the delete that follows.
    CHECK_FALSE(ui.AddGroup(twin));
    delete twin;
    CHECK(ui.GetMainGroup() == main);
    CHECK(main->GetPartialFiles() == OdArray<CKrString>{CKrString("/ui/custom.xml")});
    CHECK(ui.GetGroup(CKrString("CUSTOM")) == custom);
    CHECK(ui.GetGroupById(custom->GetId()) == custom);
    // Upper-casing changes the hex letters of the id, and an exact comparison then finds no group.
    CHECK(ui.GetGroupById(CKrString(custom->GetId().toUpper())) == nullptr);

    // The iterator belongs to the caller, so a unique_ptr holds it.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui.GetGroups());
    QStringList names;
    for (; !groups->IsDone(); groups->Next())
        names << groups->Current()->GetName();
    CHECK(names == (QStringList{QStringLiteral("Custom"), QStringLiteral("Main")}));

    REQUIRE(main->GetItemDefinitions()->Add(ui.CreateItemDefinition(CKrString("ID_SHARED"))));
    CKrUIItemDefinition* shared = ui.CreateItemDefinition(CKrString("ID_SHARED"));
    REQUIRE(custom->GetItemDefinitions()->Add(shared));
    // An empty group name searches the groups in name order. Both hold ID_SHARED, and "Custom"
    // sorts before "Main", so its definition wins although it was added second; the lower-case id
    // shows that case is ignored here as well.
    CHECK(ui.GetItemDefinition(CKrString(), CKrString("id_shared")) == shared); // "Custom" comes first
    CHECK(ui.GetItemDefinition(CKrString("main"), CKrString("ID_SHARED")) ==
          main->GetItemDefinitions()->Find(CKrString("ID_SHARED")));
    CHECK(ui.GetItemDefinition(CKrString(), CKrString()) == nullptr);
    CHECK(ui.GetItemDefinition(CKrString("none"), CKrString("ID_SHARED")) == nullptr);

    // Renaming moves the entry; a name another group has is refused.
    CHECK_FALSE(custom->Rename(CKrString("MAIN")));
    // "MAIN" collides with "Main" when case is ignored, and a refused rename must leave the old
    // name in place.
    CHECK(custom->GetName() == QStringLiteral("Custom"));
    CHECK(custom->Rename(CKrString("Mine")));
    CHECK(ui.GetGroup(CKrString("mine")) == custom);
    CHECK(ui.GetGroup(CKrString("Custom")) == nullptr);
}

TEST_CASE("the manager's context posts a definition's macro with the posting flags")
{
    ManagerWorld world;
    CKrUIGroup* group = world.ui.CreateGroup(CKrString("Main"), CKrString());
    REQUIRE(world.ui.AddGroup(group));
    // Gives the macro to a fresh definition, hands that to the group, and runs it through its own
    // context. Earlier posts are cleared first, so the result holds just what this one execution
    // posted.
    const auto run = [&](const char* id, const char* command) {
        CKrUIItemDefinition* definition = world.ui.CreateItemDefinition(CKrString(id));
        definition->SetCommand(CKrString(command));
        group->GetItemDefinitions()->Add(definition);
        world.services.posted.clear();
        definition->GetContext()->Execute(definition);
        return world.services.posted;
    };

    // Without a document only what runs without one posts.
    CHECK(run("ID_OPEN", "^C^C_OPEN") == QStringList({": 1000 ^C^C_OPEN"}));
    // The macro _LINE needs a document, so nothing is posted, not even an entry without flags.
    CHECK(run("ID_LINE", "^C^C_LINE").isEmpty());

    // From here on there is a document, so a missing post can no longer be due to its absence.
    world.services.documents.document = std::make_shared<CKrDocumentStub>();
    struct Case
    {
        const char* id;
        const char* command;
        int menuEcho;
        // The expected entry in the recorder's format, or null when nothing may be posted.
        const char* posted;
    };
    // MENUECHO 2 sets flags 0 and 1 for _ARC, while 1 sets none. The web help macros get their
    // flags with one leading apostrophe or without, in either case; a second apostrophe makes it
    // an ordinary macro. An empty macro posts nothing at all.
    const Case cases[] = {
        {"ID_CIRCLE", "^C^C_CIRCLE", 0, ": 1000 ^C^C_CIRCLE"},
        {"ID_ARC", "^C^C_ARC", 2, "0,1: 1000 ^C^C_ARC"},
        {"ID_ARC2", "^C^C_ARC", 1, ": 1000 ^C^C_ARC"},
        {"ID_DESELECTALL", "^C^C_AI_DESELECT", 0, "8: 1000 ^C^C_AI_DESELECT"},
        {"ID_WEBHELP_SWITCH", "'_webhelp_on", 0, "0,1,2,5,8: 1000 '_webhelp_on"},
        {"ID_WEBHELP_OFF", "_WEBHELP_OFF", 0, "0,1,2,5,8: 1000 _WEBHELP_OFF"},
        {"ID_WEBHELP_TWICE", "''_WEBHELP_OFF", 0, ": 1000 ''_WEBHELP_OFF"},
        {"ID_NOTHING", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        world.host.menuEcho = OdInt16(c.menuEcho);
        CHECK(run(c.id, c.command) == (c.posted ? QStringList(QLatin1String(c.posted)) : QStringList()));
    }

    // Never added to a group, so it must be deleted below. A document is present and the macro is
    // not empty, which leaves the obsolete mark as the reason for the missing post.
    CKrUIItemDefinition* old = world.ui.CreateItemDefinition(CKrString("ID_OLD"));
    old->SetCommand(CKrString("^C^C_OLD"));
    old->SetObsolete(true);
    world.services.posted.clear();
    old->GetContext()->Execute(old);
    CHECK(world.services.posted.isEmpty());
    world.ui.DeleteItemDefinition(old);
}
