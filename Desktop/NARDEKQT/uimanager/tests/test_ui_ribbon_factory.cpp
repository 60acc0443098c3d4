// The UI manager's factory of the ribbon's rows and row items, and the
// split button's icons by colour theme.
#include "KrSystemServicesStub.h"
#include "KrUIImpl.h"
#include "KrUIImportTestWorld.h"
#include "KrUIRibbonTestSupport.h"
#include "KrUIRibbonRowItemsImpl.h"
#include "KrUIRibbonTabsImpl.h"
#include <QGuiApplication>

TEST_CASE("UI manager: the factory makes rows and the nine row-item kinds, and nothing else")
{
    CKrUIImpl ui;
    for (const int kind : {0, 1, 2, 12, 16, -1, 99})
        CHECK_MESSAGE(ui.CreateRibbonRowItem(kind, CKrString()) == nullptr, kind);
    for (int kind = CKrUIRibbonItem::kSplitButton; kind <= CKrUIRibbonItem::kDataBoundDropDown; ++kind) {
        CKrUIRibbonRowItem* item = ui.CreateRibbonRowItem(kind, CKrString(QStringLiteral("u")));
        REQUIRE(item);
        CHECK(item->GetType() == kind);
        CHECK(item->GetUID() == QLatin1String("u"));
        // Made without UID, an item draws a fresh one.
        CKrUIRibbonRowItem* fresh = ui.CreateRibbonRowItem(kind, CKrString());
        CHECK(fresh->GetUID().size() == 38);
        ui.DeleteRibbonRowItem(item);
        ui.DeleteRibbonRowItem(fresh);
    }
    ui.DeleteRibbonRowItem(nullptr);
    CKrUIRibbonRow* row = ui.CreateRibbonRow(CKrString());
    REQUIRE(row);
    CHECK(row->GetType() == CKrUIRibbonItem::kRow);
    CHECK(row->GetUID().isEmpty());
    ui.DeleteItem(row);
}

TEST_CASE("UI manager: the factory makes panels, tabs and tab selectors, each with a UID")
{
    CKrUIImpl ui;
    CKrUIRibbonPanel* panel = ui.CreateRibbonPanel(CKrString());
    CKrUIRibbonTab* tab = ui.CreateRibbonTab(CKrString(QStringLiteral("t")));
    CKrUIRibbonTabSelector* selector = ui.CreateRibbonTabSelector(CKrString());
    CHECK(panel->GetType() == CKrUIRibbonItem::kPanel);
    CHECK(panel->GetUID().size() == 38);
    CHECK(tab->GetType() == CKrUIRibbonItem::kTab);
    CHECK(tab->GetUID() == QLatin1String("t"));
    CHECK(selector->GetType() == CKrUIRibbonItem::kTabSelector);
    CHECK(selector->GetUID().size() == 38);
    // A panel placed on a tab (and defined by no group) is deleted, and the
    // tab no longer shows it.
    tab->GetPanels()->Add(panel);
    ui.DeleteRibbonPanel(panel);
    CHECK(tab->GetPanels()->GetCount() == 0);
    ui.DeleteRibbonPanel(nullptr);
    ui.DeleteItem(tab);
    ui.DeleteItem(selector);
}

namespace {
// A row item of any kind, and a panel, that say when they are destroyed.
struct UIFactoryOddItem : CKrUIRibbonSeparatorImpl
{
    UIFactoryOddItem(int kind, bool& gone) : CKrUIRibbonSeparatorImpl(CKrString("o")), kind(kind), gone(gone) {}
    ~UIFactoryOddItem() override { gone = true; }
    int GetType() const override { return kind; }
    int kind;
    bool& gone;
};
struct UIFactoryPanel : CKrUIRibbonPanelImpl
{
    explicit UIFactoryPanel(bool& gone) : CKrUIRibbonPanelImpl(CKrString()), gone(gone) {}
    ~UIFactoryPanel() override { gone = true; }
    bool& gone;
};
} // namespace

TEST_CASE("UI manager: deleting leaves what belongs elsewhere: a tab, panel or row handed as a row item, a panel "
          "on no tab, and a panel a group defines")
{
    // The program's groups are made by the UI manager that its services hand
    // out, and so hold its ribbon definitions: a manager the services do not
    // know makes groups with the interim lists, which take no panel of the
    // definitions.
    UIImportWorld world;
    CKrUIImpl& ui = *world.ui;
    for (const int kind : {0, 1, 2}) {
        CAPTURE(kind);
        bool gone = false;
        auto* odd = new UIFactoryOddItem(kind, gone);
        ui.DeleteRibbonRowItem(odd);
        CHECK_FALSE(gone);
        delete odd;
    }
    bool gone = false;
    auto* loose = new UIFactoryPanel(gone);
    ui.DeleteRibbonPanel(loose);
    CHECK_FALSE(gone);
    delete loose;

    // A group's own panel, also while a tab shows it, stays the group's.
    CKrUIGroup* group = ui.CreateGroup(CKrString("G"), CKrString());
    REQUIRE(group->GetRibbonPanels());
    CKrUIRibbonTab* tab = ui.CreateRibbonTab(CKrString("t"));
    gone = false;
    auto* own = new UIFactoryPanel(gone);
    REQUIRE(group->GetRibbonPanels()->Add(own));
    tab->GetPanels()->Add(own);
    REQUIRE(own->GetTab() == tab);
    ui.DeleteRibbonPanel(own);
    CHECK_FALSE(gone);
    CHECK(group->GetRibbonPanels()->GetCount() == 1);
    CHECK(tab->GetPanels()->GetCount() == 1);
    // The tab goes first (the panel is then on no tab), the group frees it.
    ui.DeleteItem(tab);
    CHECK(own->GetTab() == nullptr);
    delete group;
    CHECK(gone);
}

TEST_CASE("Ribbon split buttons: the icon of the colour theme")
{
    // The cases of this runner (and of the program) have a GUI application.
    REQUIRE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    RibbonWorld world;
    CKrUIRibbonSplitButtonImpl split(CKrString(QStringLiteral("s")));
    split.SetDarkIcon(CKrString(QStringLiteral("dark")), CKrString(QStringLiteral("Icons.dll")));
    split.SetLightIcon(CKrString(QStringLiteral("light")), CKrString(QStringLiteral("Icons.dll")));
    const std::pair<int, const char*> cases[] = {{0, "light"}, {1, "light"}, {2, "dark"}, {3, "dark"}};
    for (const auto& c : cases) {
        world.model.services.theme = c.first;
        world.model.icons.requests.clear();
        split.GetIcon(16);
        CHECK(world.model.icons.requests == QStringList{QStringLiteral("%1 16 Icons.dll").arg(QLatin1String(c.second))});
    }
    CKrString resource;
    CHECK(split.GetDarkIconName(resource) == QLatin1String("dark"));
    CHECK(resource == QLatin1String("Icons.dll"));
}
