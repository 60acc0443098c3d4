// The menu bar built from the menus of the workspace in force.
#include "KrApplicationPeers.h"
#include "KrDocumentManagerStub.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIImpl.h"
#include "KrUIMenuBuilder.h"
#include <QMenu>
#include <QMenuBar>
#include <doctest/doctest.h>

namespace {
// Builds a QMenuBar from the current workspace's menus and checks the titles, the enabled states
// and the reuse of the resulting menus. MenuBarWorld registers its own services first, then makes
// one group and one workspace and puts that workspace in force; addMenu places a menu in both.
// CreateMenu then fills the bar, and menuBarTitles turns the bar's actions into strings that can
// be compared in order.
class MenuBarServices : public CKrSystemServicesStub
{
public:
    CKrUI* GetUI() override { return ui; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrUI* ui = nullptr;
    CKrDocumentManagerStub documents;
};

// A manager whose current workspace holds the menus of one group.
struct MenuBarWorld
{
    CKrUIImpl ui;
    MenuBarServices services;
    // Read before the constructor body replaces the registered services, so the destructor can put
    // them back.
    CKrSystemServices* previous = GetKrSystemServices();
    CKrUIGroup* group = nullptr;
    CKrUIWorkspace* workspace = nullptr;
    MenuBarWorld()
    {
        services.ui = &ui;
        SetKrSystemServices(&services);
        group = ui.CreateGroup(CKrString("Custom"), CKrString());
        REQUIRE(ui.AddGroup(group));
        workspace = ui.CreateWorkspace(CKrString("Mine"), CKrString());
        REQUIRE(ui.AddWorkspace(workspace));
        ui.SetCurrentWorkspace(workspace);
    }
    ~MenuBarWorld()
    {
        // Runs while this world's services are still registered; after the next line
        // GetKrSystemServices no longer leads to them.
        ui.ClearInterface();
        SetKrSystemServices(previous);
    }
    CKrUIMenuItem* addMenu(const char* uid, const char* name)
    {
        CKrUIMenuItem* menu = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString(uid));
        menu->SetName(CKrString(name));
        REQUIRE(group->GetMenus()->Add(menu));
        REQUIRE(workspace->GetMenus()->Add(menu));
        return menu;
    }
};

// The menu bar's menus as "title" or "title (disabled)".
QStringList menuBarTitles(QMenuBar& bar)
{
    QStringList titles;
    for (QAction* action : bar.actions())
        titles << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    return titles;
}
} // namespace

TEST_CASE("the menu bar shows the workspace's menus by their labels, the tablet menu only with a device")
{
    MenuBarWorld world;
    world.addMenu("ID_MnFile", "&File");
    // The leading ~ is dropped from the title and disables the entry, whereas the & of "&File"
    // stays in the action's text.
    world.addMenu("ID_MnDraw", "~Draw");
    world.addMenu("ID_MnTablet", "Tablet");
    // This label is an expression: its condition is 1, so the title becomes "Yes" rather than
    // "No".
    world.addMenu("ID_MnCalc", "$(if,1,Yes,No)");

    SUBCASE("without a tablet device")
    {
        QMenuBar bar;
        world.ui.CreateMenu(&bar);
        CHECK(menuBarTitles(bar) == QStringList({"&File", "Draw (disabled)", "Yes"}));
    }
    SUBCASE("with a tablet device")
    {
        CKrTabletUtils::Create()->SetDeviceAvailable(true);
        QMenuBar bar;
        world.ui.CreateMenu(&bar);
        // Undoes Create before the check, so the available device does not carry over into other
        // tests.
        CKrTabletUtils::Destroy();
        CHECK(menuBarTitles(bar) == QStringList({"&File", "Draw (disabled)", "Tablet", "Yes"}));
    }
}

TEST_CASE("building the menu bar again reuses its menus; without a workspace nothing is built")
{
    MenuBarWorld world;
    CKrUIMenuItem* file = world.addMenu("ID_MnFile", "&File");
    QMenuBar bar;
    world.ui.CreateMenu(&bar);
    REQUIRE(bar.actions().size() == 1);
    auto* first = qobject_cast<CKrMenuImpl*>(bar.actions().at(0)->menu());
    REQUIRE(first != nullptr);
    CHECK(first->GetItem() == file);
    CHECK(first->parent() == &bar);

    // Clearing takes the action off the bar but leaves the menu a child of it, so the next build
    // can hand out the same object; the child count of 1 shows that no second menu was made.
    bar.clear();
    world.ui.CreateMenu(&bar);
    REQUIRE(bar.actions().size() == 1);
    CHECK(bar.actions().at(0)->menu() == first);
    CHECK(bar.findChildren<CKrMenuImpl*>().size() == 1);

    world.ui.SetCurrentWorkspace(nullptr);
    bar.clear();
    world.ui.CreateMenu(&bar);
    CHECK(bar.actions().isEmpty());
    world.ui.CreateMenu(nullptr); // no widget: nothing to build into
}
