// The UI manager's part in the application and help menus and the quick
// access bars: the built-in application menu, the workspaces' application
// menu, the help menu after a load, and the entries' actions.
#include "KrUIFilesTestWorld.h"
#include "KrUIImpl.h"
#include "KrUIRibbonMenusImpl.h"
#include <QAction>
#include <QResource>
#include <doctest/doctest.h>
#include <memory>

namespace {
QStringList ribbonMenusHelpIds(CKrUIGroup* group)
{
    QStringList ids;
    CKrUIRibbonHelpMenuItemCollection* help = group->GetRibbonHelpMenuItems();
    for (unsigned i = 0; i < help->GetCount(); ++i) {
        CKrUIRibbonHelpMenuItem* item = help->GetAt(i);
        CHECK(item->GetType() == CKrUIRibbonItem::kHelpMenuItem);
        CHECK(item->GetOwner() == nullptr);
        CKrUIItemDefinition* definition = item->GetDefinition();
        // Each item has a drawn UID, separators included.
        CHECK_FALSE(item->GetUID().isEmpty());
        ids << (definition ? QString(definition->GetId()) : item->IsSeparator() ? QStringLiteral("-") : QStringLiteral("?"));
    }
    return ids;
}

// The main group's items with UID "RSM".
int ribbonMenusRoots(CKrUIGroup* group)
{
    int count = 0;
    CKrUIRibbonSystemMenuItemCollection* items = group->GetRibbonSystemMenuItems();
    for (unsigned i = 0; i < items->GetCount(); ++i)
        count += items->GetAt(i)->GetUID() == QLatin1String("RSM");
    return count;
}
} // namespace

TEST_CASE("The main group gets the built-in application menu once; workspaces without one show it")
{
    UIFilesWorld world;
    // The built-in ribbon is a resource of the program.
    REQUIRE(QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES)));
    world.profile.locations.menuFile = CKrString(world.path(QStringLiteral("ui/main.xml")));
    // The main file defines the help menu's commands.
    QByteArray mainXml =
        UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-00000000000a}"));
    QByteArray helpDefinitions;
    for (const char* id : {"ID_HELP", "ID_ONLINEHELP", "ID_LISP_REFERENCE", "ID_REPORTBUG", "ID_HOLVANESTORE",
                           "ID_RIBANTO_ONLINE_STORE", "ID_ABOUT"})
        helpDefinitions += QByteArray("<definition id='") + id + "' name='Help' command='^C^C_HELP'/>";
    mainXml.replace("</definitions>", helpDefinitions + "</definitions>");
    world.write(QStringLiteral("ui/main.xml"), mainXml);
    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    CKrUIGroup* main = ui.GetMainGroup();
    REQUIRE(main);
    REQUIRE(ribbonMenusRoots(main) == 1);
    CKrUIRibbonSystemMenuItem* root = FindUIItemById(main->GetRibbonSystemMenuItems(), CKrString("RSM"));
    REQUIRE(root->GetItems()->GetCount() > 0);
    CKrUIRibbonSystemMenuItem* first = root->GetItems()->GetAt(0);
    REQUIRE(first->GetDefinition());
    CHECK(first->GetDefinition()->GetId() == QLatin1String("ID_NEW"));
    // Each built-in entry has its text (the menu shows an entry by it).
    QStringList names;
    for (unsigned i = 0; i < root->GetItems()->GetCount(); ++i)
        if (CKrUIRibbonSystemMenuItem* entry = root->GetItems()->GetAt(i); entry->GetDefinition())
            names << QString(entry->GetName());
    CHECK(names == QStringList({"New", "Open", "Save", "Save As", "Print", "Close", "Exit"}));
    // A group that has its menu keeps it.
    ui.LoadDefaultRibbon(main);
    CHECK(ribbonMenusRoots(main) == 1);
    CHECK(FindUIItemById(main->GetRibbonSystemMenuItems(), CKrString("RSM")) == root);

    // A workspace without application menu shows the main group's.
    CKrUIWorkspace* bare = ui.CreateWorkspace(CKrString("Bare"), CKrString(world.path(QStringLiteral("Bare.xml"))));
    REQUIRE(ui.AddWorkspace(bare));
    CHECK(bare->GetSystemMenu() == root);
    // One with its own keeps it.
    std::unique_ptr<CKrUIRibbonSystemMenuItem> own(NewKrUIRibbonSystemMenuItem(CKrString("OWN")));
    REQUIRE(main->GetRibbonSystemMenuItems()->Add(own.get()));
    CKrUIWorkspace* kept = ui.CreateWorkspace(CKrString("Kept"), CKrString(world.path(QStringLiteral("Kept.xml"))));
    kept->SetSystemMenu(own.get(), main->GetId());
    REQUIRE(ui.AddWorkspace(kept));
    CHECK(kept->GetSystemMenu() == own.get());
    REQUIRE(main->GetRibbonSystemMenuItems()->Remove(own.get()));

    // The help menu after a load is the fixed list, and the same after the
    // next load.
    const QStringList help = {QStringLiteral("ID_HELP"),     QStringLiteral("ID_ONLINEHELP"),
                              QStringLiteral("ID_LISP_REFERENCE"), QStringLiteral("ID_REPORTBUG"),
                              QStringLiteral("-"),           QStringLiteral("ID_HOLVANESTORE"),
                              QStringLiteral("ID_RIBANTO_ONLINE_STORE"), QStringLiteral("-"),
                              QStringLiteral("ID_ABOUT")};
    CHECK(ribbonMenusHelpIds(main) == help);
    CKrUIImpl& again = world.renew();
    again.LoadInterface();
    REQUIRE(again.GetMainGroup());
    CHECK(ribbonMenusHelpIds(again.GetMainGroup()) == help);
    // No saved file carries help items.
    REQUIRE(again.SaveXMLFile());
    QFile saved(world.path(QStringLiteral("ui/main.xml")));
    REQUIRE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // (the command's definition names it once; no help item does)
    CHECK(bytes.count("ID_HOLVANESTORE") == 1);
    CHECK(bytes.contains("<systemmenuitem UID=\"RSM\""));

    // Without the ribbon (DEBUGMODE bit 0x40000000) the help menu is empty.
    world.host.debugMode = 0x40000000;
    CKrUIImpl& plain = world.renew();
    plain.LoadInterface();
    REQUIRE(plain.GetMainGroup());
    CHECK(plain.GetMainGroup()->GetRibbonHelpMenuItems()->GetCount() == 0);
    plain.ClearInterface();
    QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
}

TEST_CASE("A quick access entry's action is the definition's QAction, named as the definition")
{
    UIFilesWorld world;
    CKrUIImpl& ui = world.renew();
    std::unique_ptr<CKrUIItemDefinition> definition(ui.CreateItemDefinition(CKrString("ID_QSAVE"), nullptr));
    definition->SetName(CKrString("Quick save"));
    std::unique_ptr<CKrUIRibbonQuickAccessBarItem> entry(ui.CreateRibbonQuickAccessBarItem(CKrString()));
    REQUIRE(entry);
    CHECK(entry->GetType() == CKrUIRibbonItem::kQuickAccessBarEntry);
    entry->SetDefinition(definition.get());
    entry->SetEnabled(false);
    auto* action = qobject_cast<QAction*>(entry->GetAction());
    REQUIRE(action);
    CHECK(action->text() == QLatin1String("Quick save"));
    CHECK_FALSE(action->isEnabled());
    entry->SetDefinition(nullptr);
}
