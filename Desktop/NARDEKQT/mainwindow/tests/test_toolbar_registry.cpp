// The main window's toolbar registry: one live toolbar per toolbar item,
// shown and hidden by the item, applied from and recorded into a layout
// record.
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrToolBarsImpl.h"
#include <QAction>
#include <QMainWindow>
#include <doctest/doctest.h>
#include <memory>

namespace {
// A toolbar item as the registry sees it: its object name, name and the
// tool-matrix flags; everything else is inert.
struct RegistryTestItem : CKrUIToolbarItem
{
    CKrString uid;
    CKrString name;
    CKrString objectName;
    OdArray<CKrString> aliases;
    CKrString target;
    bool inMatrix = false;
    bool visibleInMatrix = false;
    int orientation = kTop;

    explicit RegistryTestItem(const char* object, const char* display = "Tools")
        : uid(object), name(display), objectName(object)
    {
    }
    const CKrString& GetUID() const override { return uid; }
    void SetUID(const CKrString& value) override { uid = value; }
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return false; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }
    const CKrString& GetName() const override { return name; }
    void SetName(const CKrString& value) override { name = value; }
    const OdArray<CKrString>& GetAliases() const override { return aliases; }
    void AddAlias(const CKrString&) override {}
    void SetDefinition(CKrUIItemDefinition*) override {}
    CKrUIItemDefinition* GetDefinition() const override { return nullptr; }
    CKrUIToolbarItem* GetParent() const override { return nullptr; }
    CKrUIToolbarItemCollection* GetItems() override { return nullptr; }
    int GetType() const override { return kButton; }
    bool IsEmpty() const override { return true; }
    bool IsSeparator() const override { return false; }
    void MakeSeparator() override {}
    bool IsOnByDefault() const override { return false; }
    void SetOnByDefault(bool) override {}
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override { orientation = value; }
    bool IsMovable() const override { return true; }
    void SetMovable(bool) override {}
    int GetDefaultXLocation() const override { return 0; }
    void SetDefaultXLocation(int) override {}
    int GetDefaultYLocation() const override { return 0; }
    void SetDefaultYLocation(int) override {}
    bool IsInToolMatrix() const override { return inMatrix; }
    void SetInToolMatrix(bool in) override
    {
        inMatrix = in;
        if (!in)
            visibleInMatrix = false;
    }
    int GetMatrixIndex() const override { return -1; }
    void SetMatrixIndex(int) override {}
    bool IsExpanded() const override { return true; }
    void SetExpanded(bool) override {}
    bool IsVisibleInToolMatrix() const override { return visibleInMatrix; }
    void SetVisibleInToolMatrix(bool visible) override { visibleInMatrix = visible; }
    int GetRows() const override { return 1; }
    void SetRows(int) override {}
    const CKrString& GetFlyoutTarget() const override { return target; }
    void SetFlyoutTarget(const CKrString& value) override { target = value; }
    int GetDockRow() const override { return -1; }
    void SetDockRow(int) override {}
    int GetDockColumn() const override { return -1; }
    void SetDockColumn(int) override {}
    const CKrString& GetObjectName() const override { return objectName; }
};

// A main window, its registry and the document layout record the registry
// works on.
struct RegistryTestWorld
{
    QMainWindow window;
    CKrMainWindowLayoutImpl layout{1};
    std::unique_ptr<CKrToolBarsImpl> registry = std::make_unique<CKrToolBarsImpl>(&window);

    RegistryTestWorld()
    {
        registry->SetLayoutSource([this](int) { return &layout; });
        window.resize(800, 600);
    }
    ToolBarData& record(const char* name, bool visible)
    {
        ToolBarData& data = layout.ToolBarRecords()[QString::fromLatin1(name).toLower()];
        data.valid = true;
        data.visible = visible;
        data.floating = false;
        data.dockArea = 4;
        return data;
    }
    bool shown(const RegistryTestItem& item) const { return registry->IsToolBarVisible(&item); }
};
} // namespace

TEST_CASE("toolbar registry: one live toolbar per item, shown and hidden by the item")
{
    RegistryTestWorld world;
    RegistryTestItem draw("G_Draw");
    RegistryTestItem other("G_Other");

    CHECK_FALSE(world.shown(draw)); // no live toolbar: false, and none is made
    CHECK(world.registry->GetRegistered().empty());

    world.registry->SetToolBarVisible(&draw, true);
    world.registry->SetToolBarVisible(&draw, true);
    REQUIRE(world.registry->GetRegistered().size() == 1);
    CKrToolBarImpl* live = world.registry->Find(CKrString("g_draw"));
    REQUIRE(live);
    CHECK(world.registry->FindToolBar(CKrString("G_DRAW")) == live);
    CHECK(world.shown(draw));
    REQUIRE(live->GetWidget());
    CHECK(live->GetWidget()->objectName() == QStringLiteral("G_Draw"));
    CHECK(world.window.toolBarArea(live->GetWidget()) == Qt::TopToolBarArea);
    CHECK(live->GetToggleAction()->isChecked());

    CHECK(world.registry->GetToolBarWidgets() == QList<QToolBar*>({live->GetWidget()}));

    world.registry->SetToolBarVisible(&draw, false);
    CHECK_FALSE(world.shown(draw));
    CHECK_FALSE(live->HasWidget());
    CHECK_FALSE(live->GetToggleAction()->isChecked());
    CHECK(world.registry->GetRegistered().size() == 1);
    CHECK(world.registry->GetToolBarWidgets().isEmpty());

    // In the tool matrix the item's own flag answers, and no classic widget
    // is built.
    other.inMatrix = true;
    world.registry->SetToolBarVisible(&other, true);
    CHECK(world.shown(other));
    CHECK(other.visibleInMatrix);
    CHECK_FALSE(world.registry->Find(CKrString("G_Other"))->HasWidget());
}

TEST_CASE("toolbar registry: removing a toolbar leaves nothing registered for its item")
{
    RegistryTestWorld world;
    RegistryTestItem shown("G_Shown");
    RegistryTestItem never("G_Never");
    world.registry->SetToolBarVisible(&shown, true);
    QPointer<CKrToolBarWidget> widget = world.registry->Find(CKrString("G_Shown"))->GetWidget();

    world.registry->RemoveToolBar(&shown);
    // The hide makes a live toolbar for an item that had none; it goes too.
    world.registry->RemoveToolBar(&never);
    world.registry->RemoveToolBar(static_cast<CKrUIToolbarItem*>(nullptr));
    CHECK(world.registry->GetRegistered().empty());
    CHECK((widget.isNull() || world.window.toolBarArea(widget) == Qt::NoToolBarArea || widget->isHidden()));
    CHECK_FALSE(world.shown(shown));
}

TEST_CASE("toolbar registry: applying the layout hides, then shows and places again")
{
    RegistryTestWorld world;
    RegistryTestItem kept("G_Kept");
    RegistryTestItem dropped("G_Dropped");
    RegistryTestItem waiting("G_Waiting");
    world.registry->SetToolBarVisible(&kept, true);
    world.registry->SetToolBarVisible(&dropped, true);
    world.registry->SetToolBarVisible(&waiting, false);
    world.record("G_Kept", true);
    world.record("G_Waiting", true).dockArea = 8;
    world.record("G_Dropped", false);
    const CKrToolBarWidget* keptWidget = world.registry->Find(CKrString("G_Kept"))->GetWidget();

    // Without a layout record nothing is hidden.
    world.registry->SetLayoutSource([](int) -> CKrMainWindowLayout* { return nullptr; });
    world.registry->ApplyLayoutToolBars(1, 16);
    CHECK(world.shown(dropped));
    world.registry->SetLayoutSource([&world](int) { return &world.layout; });

    world.registry->ApplyLayoutToolBars(1, 16);
    CHECK(world.shown(kept));
    CHECK_FALSE(world.shown(dropped));
    CHECK_FALSE(world.shown(waiting)); // mode 16 only hides
    CHECK(world.registry->Find(CKrString("G_Kept"))->GetWidget() == keptWidget);

    world.registry->ApplyLayoutToolBars(1, 0);
    CHECK(world.shown(kept));
    CHECK(world.shown(waiting));
    CHECK_FALSE(world.shown(dropped));
    // A toolbar shown and recorded shown is taken out and shown again.
    CHECK(world.registry->Find(CKrString("G_Kept"))->GetWidget() != keptWidget);
    CHECK(world.window.toolBarArea(world.registry->Find(CKrString("G_Waiting"))->GetWidget()) ==
          Qt::BottomToolBarArea);
}

TEST_CASE("toolbar registry: recording the live toolbars into the layout")
{
    RegistryTestWorld world;
    RegistryTestItem first("G_First");
    RegistryTestItem second("G_Second");
    RegistryTestItem startUp("Id_StartUp_ID_TbStartUp");
    RegistryTestItem hidden("G_Hidden");
    world.registry->SetToolBarVisible(&first, true);
    world.registry->SetToolBarVisible(&second, true);
    world.registry->SetToolBarVisible(&startUp, true);
    world.registry->SetToolBarVisible(&hidden, false);
    world.record("G_Gone", true); // a toolbar the window does not show now
    world.window.show();
    QCoreApplication::processEvents();

    world.registry->RecordToolBarLayout(1, 0, false);
    const auto& records = world.layout.GetToolBarRecords();
    CHECK(records.count(QStringLiteral("id_startup_id_tbstartup")) == 0);
    REQUIRE(records.count(QStringLiteral("g_first")) == 1);
    REQUIRE(records.count(QStringLiteral("g_second")) == 1);
    const ToolBarData& a = records.at(QStringLiteral("g_first"));
    const ToolBarData& b = records.at(QStringLiteral("g_second"));
    CHECK((a.valid && a.visible && !a.floating && a.dockArea == 4 && a.dockRow == 0 && a.dockColumn == 0));
    CHECK((b.valid && b.visible && b.dockRow == 0 && b.dockColumn == 1));
    CHECK_FALSE(records.at(QStringLiteral("g_gone")).visible);
    CHECK(records.count(QStringLiteral("g_hidden")) == 0);

    // One hidden toolbar's position: only its own record follows it.
    world.record("G_Hidden", true);
    world.registry->RecordToolBarPosition(&hidden);
    CHECK_FALSE(records.at(QStringLiteral("g_hidden")).visible);
    CHECK(records.at(QStringLiteral("g_first")).visible);
    CHECK(records.at(QStringLiteral("g_second")).visible);

    // Reset empties the map; the layout's own lookup sees the live state.
    world.registry->RecordToolBarLayout(1, 0, true);
    CHECK(records.empty());
    ToolBarData state;
    REQUIRE(world.registry->GetToolBarState(CKrString("g_second"), state));
    CHECK((state.valid && state.visible && !state.floating && state.dockArea == 4));
    CHECK_FALSE(world.registry->GetToolBarState(CKrString("G_Unknown"), state));
}

TEST_CASE("toolbar registry: its end deletes every live toolbar and widget")
{
    RegistryTestWorld world;
    RegistryTestItem item("G_Item");
    world.registry->SetToolBarVisible(&item, true);
    QPointer<CKrToolBarWidget> widget = world.registry->Find(CKrString("G_Item"))->GetWidget();
    REQUIRE(widget);
    world.registry.reset();
    CHECK(widget.isNull());
}

TEST_CASE("toolbar registry: the main window hands out its own, whose toolbars it holds")
{
    auto window = std::make_unique<CKrMainWindowImpl>();
    auto* registry = dynamic_cast<CKrToolBarsImpl*>(window->GetToolBars());
    REQUIRE(registry);
    CKrMainWindowLayoutImpl layout(1);
    registry->SetLayoutSource([&layout](int) { return &layout; });
    RegistryTestItem item("G_Window");
    registry->SetToolBarVisible(&item, true);
    REQUIRE(registry->Find(CKrString("G_Window")));
    QPointer<CKrToolBarWidget> widget = registry->Find(CKrString("G_Window"))->GetWidget();
    REQUIRE(widget);
    CHECK(widget->parentWidget() == window.get());
    CHECK(window->toolBarArea(widget) == Qt::TopToolBarArea);
    window.reset();
    CHECK(widget.isNull());
}
