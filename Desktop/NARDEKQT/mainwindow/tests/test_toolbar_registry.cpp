// The main window's toolbar registry: one live toolbar per toolbar item,
// shown and hidden by the item, applied from and recorded into a layout
// record.
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrToolBarsImpl.h"
#include "KrMatrixToolbarImpl.h"
#include "KrPreferencesImpl.h"
#include "KrPreferencesSystemImpl.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIStub.h"
#include "KrTestSupport.h"
#include "OdSysVarDict.h"
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QMainWindow>
#include <QDockWidget>
#include <QApplication>
#include <doctest/doctest.h>
#include <memory>

namespace {
// A toolbar item as the registry sees it: its object name, name and the
// tool-matrix flags; everything else is inert.
struct RegistryTestItem : CKrUIToolbarItem
{
    // Starts out equal to objectName, so one string such as "G_Draw" serves both as the UID the
    // matrix looks rows up by and as the name the registry is asked for.
    CKrString uid;
    CKrString name;
    CKrString objectName;
    OdArray<CKrString> aliases;
    CKrString target;
    bool inMatrix = false;
    bool visibleInMatrix = false;
    int orientation = kTop;
    // Starts at a value other than -1, so a later check for -1 passes only if the code under test
    // wrote the index.
    int matrixIndex = 3;
    bool onByDefault = false;
    // SetMovable drops its argument, so a test that needs a fixed toolbar has to write this field
    // directly.
    bool movable = true;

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
    bool IsOnByDefault() const override { return onByDefault; }
    void SetOnByDefault(bool on) override { onByDefault = on; }
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override { orientation = value; }
    bool IsMovable() const override { return movable; }
    void SetMovable(bool) override {}
    int GetDefaultXLocation() const override { return 0; }
    void SetDefaultXLocation(int) override {}
    int GetDefaultYLocation() const override { return 0; }
    void SetDefaultYLocation(int) override {}
    bool IsInToolMatrix() const override { return inMatrix; }
    // Leaving the matrix also clears visibleInMatrix, so an item outside it cannot still count as
    // a visible row. Entering leaves that flag as it was: an item put in while the flag is false
    // is in the matrix but hidden there.
    void SetInToolMatrix(bool in) override
    {
        inMatrix = in;
        if (!in)
            visibleInMatrix = false;
    }
    int GetMatrixIndex() const override { return matrixIndex; }
    void SetMatrixIndex(int index) override { matrixIndex = index; }
    bool IsExpanded() const override { return true; }
    void SetExpanded(bool) override {}
    bool IsVisibleInToolMatrix() const override { return visibleInMatrix; }
    void SetVisibleInToolMatrix(bool visible) override { visibleInMatrix = visible; }
    int GetRows() const override { return 1; }
    void SetRows(int) override {}
    const CKrString& GetFlyoutTarget() const override { return target; }
    void SetFlyoutTarget(const CKrString& value) override { target = value; }
    // Row and column read -1 whatever the setters are given, so a saved position in these tests
    // can come from the layout record and not from the item.
    int GetDockRow() const override { return -1; }
    void SetDockRow(int) override {}
    int GetDockColumn() const override { return -1; }
    void SetDockColumn(int) override {}
    const CKrString& GetObjectName() const override { return objectName; }
    void SetObjectName(const CKrString& name) override { objectName = name; }
};

// A main window, its registry and the document layout record the registry
// works on.
struct RegistryTestWorld
{
    QMainWindow window;
    CKrMainWindowLayoutImpl layout{1};
    // Declared after the window and the layout because members are destroyed in reverse order: the
    // registry holds a pointer to the window and a callback that returns the layout, so it has to
    // go first.
    std::unique_ptr<CKrToolBarsImpl> registry = std::make_unique<CKrToolBarsImpl>(&window);

    RegistryTestWorld()
    {
        // The requested layout number is ignored, so each request gets this one record. The
        // callback captures this, which holds because the QMainWindow member keeps the world from
        // being copied or moved.
        registry->SetLayoutSource([this](int) { return &layout; });
        window.resize(800, 600);
    }
    // Creates the entry or resets an existing one to docked at the top (4 is Qt::TopToolBarArea),
    // row 0, column 0. Callers change single fields through the returned reference, and must do so
    // before the toolbar is shown if the change is to affect its placement. The key is
    // lower-cased, so "G_Kept" is stored as "g_kept". The x and y fields are not touched.
    ToolBarData& record(const char* name, bool visible)
    {
        ToolBarData& data = layout.ToolBarRecords()[QString::fromLatin1(name).toLower()];
        data.valid = true;
        data.visible = visible;
        data.floating = false;
        data.dockArea = 4;
        data.dockRow = 0;
        data.dockColumn = 0;
        return data;
    }
    // Asks the registry by item rather than by widget, so it also gives an answer for items that
    // have no widget, such as those in the tool matrix.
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
    // Showing an item that is already shown must not register a second toolbar, hence the required
    // size of exactly 1 after two calls.
    world.registry->SetToolBarVisible(&draw, true);
    REQUIRE(world.registry->GetRegistered().size() == 1);
    // Look-ups ignore case: the item is "G_Draw", yet "g_draw" and "G_DRAW" both reach the same
    // object. The widget's own object name keeps the item's spelling.
    CKrToolBarImpl* live = world.registry->Find(CKrString("g_draw"));
    REQUIRE(live);
    CHECK(world.registry->FindToolBar(CKrString("G_DRAW")) == live);
    CHECK(world.shown(draw));
    REQUIRE(live->GetWidget());
    CHECK(live->GetWidget()->objectName() == QStringLiteral("G_Draw"));
    CHECK(world.window.toolBarArea(live->GetWidget()) == Qt::TopToolBarArea);
    CHECK(live->GetToggleAction()->isChecked());

    // This list holds widgets, not registered toolbars. After the hide below it is empty while
    // GetRegistered still has one entry.
    CHECK(world.registry->GetToolBarWidgets() == QList<QToolBar*>({live->GetWidget()}));

    world.registry->SetToolBarVisible(&draw, false);
    CHECK_FALSE(world.shown(draw));
    // Hiding drops the widget but keeps the live toolbar registered, which is why the pointer in
    // live can still be used here. A widget pointer taken before a hide must not be used after it.
    CHECK_FALSE(live->HasWidget());
    CHECK_FALSE(live->GetToggleAction()->isChecked());
    CHECK(world.registry->GetRegistered().size() == 1);
    CHECK(world.registry->GetToolBarWidgets().isEmpty());

    // In the tool matrix the item's own flag answers, and no classic widget
    // is built.
    other.inMatrix = true;
    // The item still gets a live toolbar, as the Find below relies on, but showing it sets
    // visibleInMatrix instead of building a widget.
    world.registry->SetToolBarVisible(&other, true);
    CHECK(world.shown(other));
    CHECK(other.visibleInMatrix);
    CHECK_FALSE(world.registry->Find(CKrString("G_Other"))->HasWidget());
    // A run-time toolbar without group is named "_" and its UID.
    CHECK(CKrMainWindowImpl::GetToolBarObjectName(nullptr, &draw) == CKrString("_G_Draw"));
}

TEST_CASE("toolbar registry: the UI manager hears of made widgets and of shown and hidden toolbars")
{
    struct RecordingUI : CKrUIStub
    {
        void NotifyToolBarWidgetCreated(CKrUIToolbarItem* toolbar, QToolBar* widget) override
        {
            // Both names are recorded, the item's and the widget's, so the check also proves that
            // the widget was already named when the notice was sent.
            told << QStringLiteral("made %1 %2").arg(toolbar->GetObjectName(), widget->objectName());
        }
        void NotifyToolBarVisibilityChanged(CKrUIToolbarItem* toolbar, bool visible) override
        {
            told << QStringLiteral("%1 %2").arg(visible ? "shown" : "hidden", QString(toolbar->GetObjectName()));
        }
        QStringList told;
    } ui;
    struct Services : CKrSystemServicesStub
    {
        CKrUI* GetUI() override { return ui; }
        CKrUI* ui = nullptr;
    } services;
    services.ui = &ui;
    CKrSystemServices* previous = GetKrSystemServices();
    // The stub services live on this test's stack, so the earlier ones must be put back before it
    // ends. The inner block destroys the world first, so the registry is torn down while the stub
    // is still installed.
    SetKrSystemServices(&services);
    {
        RegistryTestWorld world;
        RegistryTestItem draw("G_Draw");
        world.registry->SetToolBarVisible(&draw, true);
        world.registry->SetToolBarVisible(&draw, false);
        // The order counts: the widget is announced before the toolbar is reported shown. The hide
        // yields one notice, with no separate one for the widget going away.
        CHECK(ui.told == QStringList({"made G_Draw G_Draw", "shown G_Draw", "hidden G_Draw"}));
    }
    SetKrSystemServices(previous);
}

TEST_CASE("toolbar registry: removing a toolbar leaves nothing registered for its item")
{
    RegistryTestWorld world;
    RegistryTestItem shown("G_Shown");
    RegistryTestItem never("G_Never");
    world.registry->SetToolBarVisible(&shown, true);
    // A QPointer turns null when its widget is deleted, so the test can look at it after the
    // removal without knowing whether deletion is immediate or deferred.
    QPointer<CKrToolBarWidget> widget = world.registry->Find(CKrString("G_Shown"))->GetWidget();

    world.registry->RemoveToolBar(&shown);
    // The hide makes a live toolbar for an item that had none; it goes too.
    world.registry->RemoveToolBar(&never);
    // A null item is accepted and leaves the registry as it was.
    world.registry->RemoveToolBar(static_cast<CKrUIToolbarItem*>(nullptr));
    CHECK(world.registry->GetRegistered().empty());
    // Any of three outcomes counts as gone: deleted, taken out of the window's toolbar areas, or
    // hidden. The null test has to stand first, since the other two use the widget.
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
    // Hiding an item that was not shown still registers a live toolbar for it, without a widget.
    // That gives ApplyLayoutToolBars something to show later.
    world.registry->SetToolBarVisible(&waiting, false);
    world.record("G_Kept", true);
    world.record("G_Waiting", true).dockArea = 8;
    world.record("G_Dropped", false);
    // Kept for comparing addresses only. The widget may be gone after the second kind of apply
    // below, so this pointer must not be dereferenced.
    const CKrToolBarWidget* keptWidget = world.registry->Find(CKrString("G_Kept"))->GetWidget();

    // Without a layout record nothing is hidden.
    world.registry->SetLayoutSource([](int) -> CKrMainWindowLayout* { return nullptr; });
    world.registry->ApplyLayoutToolBars(1, 16);
    CHECK(world.shown(dropped));
    world.registry->SetLayoutSource([&world](int) { return &world.layout; });

    // With mode 16, a toolbar that is shown and recorded visible keeps its very widget, and one
    // recorded as not visible is hidden. G_Waiting is recorded visible but stays hidden.
    world.registry->ApplyLayoutToolBars(1, 16);
    CHECK(world.shown(kept));
    CHECK_FALSE(world.shown(dropped));
    CHECK_FALSE(world.shown(waiting)); // mode 16 only hides
    CHECK(world.registry->Find(CKrString("G_Kept"))->GetWidget() == keptWidget);

    // Mode 0 does the showing as well: G_Waiting now appears, in area 8, the bottom, as its record
    // says.
    world.registry->ApplyLayoutToolBars(1, 0);
    CHECK(world.shown(kept));
    CHECK(world.shown(waiting));
    CHECK_FALSE(world.shown(dropped));
    // A toolbar shown and recorded shown is taken out and shown again.
    CHECK(world.registry->Find(CKrString("G_Kept"))->GetWidget() != keptWidget);
    CHECK(world.window.toolBarArea(world.registry->Find(CKrString("G_Waiting"))->GetWidget()) ==
          Qt::BottomToolBarArea);
}

TEST_CASE("toolbar registry: recording the live toolbars into the layout" * kKrRunnerOnly)
{
    RegistryTestWorld world;
    RegistryTestItem first("G_First");
    RegistryTestItem second("G_Second");
    // This toolbar is shown like the two before it, yet recording must leave it out: the check
    // below looks for its lower-cased name and expects no entry.
    RegistryTestItem startUp("Id_StartUp_ID_TbStartUp");
    RegistryTestItem hidden("G_Hidden");
    world.registry->SetToolBarVisible(&first, true);
    world.registry->SetToolBarVisible(&second, true);
    world.registry->SetToolBarVisible(&startUp, true);
    world.registry->SetToolBarVisible(&hidden, false);
    // Recorded as visible but without a live toolbar. Recording keeps the entry and turns its
    // visible flag off, rather than erasing it.
    world.record("G_Gone", true); // a toolbar the window does not show now
    // Showing the window and running the event loop lets Qt lay the toolbars out, so that
    // recording works on settled positions.
    world.window.show();
    QCoreApplication::processEvents();

    world.registry->RecordToolBarLayout(1, 0, false);
    // A reference, not a copy: the later checks see what the following calls change in the same
    // map, including its being emptied.
    const auto& records = world.layout.GetToolBarRecords();
    CHECK(records.count(QStringLiteral("id_startup_id_tbstartup")) == 0);
    REQUIRE(records.count(QStringLiteral("g_first")) == 1);
    REQUIRE(records.count(QStringLiteral("g_second")) == 1);
    const ToolBarData& a = records.at(QStringLiteral("g_first"));
    const ToolBarData& b = records.at(QStringLiteral("g_second"));
    // Two toolbars shown one after the other at the top share row 0: the first is recorded at
    // column 0, the second at column 1.
    CHECK((a.valid && a.visible && !a.floating && a.dockArea == 4 && a.dockRow == 0 && a.dockColumn == 0));
    CHECK((b.valid && b.visible && b.dockRow == 0 && b.dockColumn == 1));
    CHECK_FALSE(records.at(QStringLiteral("g_gone")).visible);
    // A hidden toolbar that had no record does not gain one from recording.
    CHECK(records.count(QStringLiteral("g_hidden")) == 0);

    // One hidden toolbar's position: only its own record follows it.
    world.record("G_Hidden", true);
    // The record was just set to visible while the toolbar is hidden, so this call has to turn the
    // flag off. The other two records must stay visible.
    world.registry->RecordToolBarPosition(&hidden);
    CHECK_FALSE(records.at(QStringLiteral("g_hidden")).visible);
    CHECK(records.at(QStringLiteral("g_first")).visible);
    CHECK(records.at(QStringLiteral("g_second")).visible);

    // Reset empties the map; the layout's own lookup sees the live state.
    world.registry->RecordToolBarLayout(1, 0, true);
    CHECK(records.empty());
    ToolBarData state;
    // The map is empty at this point, so row 0 and column 1 can come only from the live toolbar.
    // The result arrives through the second argument, and an unknown name returns false.
    REQUIRE(world.registry->GetToolBarState(CKrString("g_second"), state));
    CHECK((state.valid && state.visible && !state.floating && state.dockArea == 4));
    CHECK(state.dockRow == 0);
    CHECK(state.dockColumn == 1);
    CHECK_FALSE(world.registry->GetToolBarState(CKrString("G_Unknown"), state));
}

TEST_CASE("toolbar registry: its end deletes every live toolbar and widget")
{
    RegistryTestWorld world;
    RegistryTestItem item("G_Item");
    world.registry->SetToolBarVisible(&item, true);
    QPointer<CKrToolBarWidget> widget = world.registry->Find(CKrString("G_Item"))->GetWidget();
    REQUIRE(widget);
    // The window is still alive here, so the widget's deletion is the registry's doing and not
    // that of Qt's parent and child clean-up.
    world.registry.reset();
    CHECK(widget.isNull());
}

TEST_CASE("toolbar registry: the main window hands out its own, whose toolbars it holds")
{
    // Held by pointer so that the window can be destroyed in mid-test, while the layout and the
    // items its registry refers to still exist.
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
    // Nothing shows before the window has its user interface ready; then
    // what waited shows, and what was hidden since stays hidden.
    RegistryTestItem hidden("G_Hidden");
    registry->SetToolBarVisible(&hidden, true);
    QPointer<CKrToolBarWidget> hiddenWidget = registry->Find(CKrString("G_Hidden"))->GetWidget();
    REQUIRE(hiddenWidget);
    // Hidden by hand while the window is not ready. SetUIReady must respect this and not show each
    // toolbar that was once asked for.
    hiddenWidget->hide();
    CHECK(widget->isHidden());
    window->SetUIReady();
    // The window itself is not shown in this test, so isVisible would be false in any case.
    // isVisibleTo asks whether the toolbar would appear along with the window.
    CHECK(widget->isVisibleTo(window.get()));
    CHECK(hiddenWidget->isHidden());
    window.reset();
    CHECK(widget.isNull());
}

namespace {
// LOCKUI as the toolbars read it, for the life of the object.
struct RegistryTestLockUI
{
    OdString variable{"LOCKUI"};
    // Read before the constructor body replaces the entry, and after variable because members are
    // initialised in order of declaration. Swapping the two would look up an unset name.
    OdSysVarInfoPtr previous = odSysVarDictionary()->getInfo(variable);
    qint32 value = 0;

    RegistryTestLockUI()
    {
        // The getter and setter both work on value through this, so the object must outlive
        // whatever reads LOCKUI. The test therefore declares it ahead of its world, which makes it
        // the last to be destroyed.
        odSysVarDictionary()->putInfo(
            variable, OdSysVarInfo::createObject(
                          variable, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, value); },
                          [this](OdDbDatabase*, const OdResBuf* v) { value = v->getInt32(); }));
    }
    // Puts back the entry found at the start, or removes the name if there was none, so that later
    // tests see the dictionary as it was.
    ~RegistryTestLockUI()
    {
        if (previous)
            odSysVarDictionary()->putInfo(variable, previous);
        else
            odSysVarDictionary()->remove(variable);
    }
};

// A tool matrix that holds rows by UID.
struct RegistryTestMatrix : CKrMatrixToolbar
{
    // Filled by the tests themselves. Removal drops each equal entry, and the index is -1 for a
    // UID that is not listed, as QStringList reports it.
    QStringList rows;
    void RemoveToolBar(const CKrString& uid) override { rows.removeAll(uid); }
    int IndexOfToolBar(const CKrString& uid) const override { return rows.indexOf(uid); }
    bool IsShown() const override { return true; }
    QWidget* GetWidget() const override { return nullptr; }
};

// Null has two causes, no live toolbar under that name or a toolbar without a widget. Tests that
// must tell them apart call Find themselves.
CKrToolBarWidget* registryWidget(const RegistryTestWorld& world, const char* name)
{
    CKrToolBarImpl* toolBar = world.registry->Find(CKrString(name));
    return toolBar ? toolBar->GetWidget() : nullptr;
}
} // namespace

TEST_CASE("classic toolbar: a docked toolbar takes its saved row and column")
{
    RegistryTestWorld world;
    RegistryTestItem first("G_First");
    RegistryTestItem third("G_Third");
    RegistryTestItem middle("G_Middle");
    RegistryTestItem leading("G_Leading");
    world.record("G_First", true);
    world.record("G_Third", true).dockRow = 2;
    world.record("G_Middle", true).dockRow = 1;
    world.record("G_Leading", true).dockColumn = -5;
    world.window.show();
    world.registry->SetToolBarVisible(&first, true);
    // The order of showing matters: rows 0 and 2 are taken before the toolbar saved for row 1
    // arrives, so it has to be inserted between them and cannot simply be added at the end.
    world.registry->SetToolBarVisible(&third, true);
    // Its saved row lies between two occupied ones: a row of its own there.
    world.registry->SetToolBarVisible(&middle, true);
    // The smallest saved column of row 0: the row's first toolbar.
    world.registry->SetToolBarVisible(&leading, true);
    // Positions are compared next, and Qt's toolbar layout is settled only once pending events
    // have run.
    QCoreApplication::processEvents();

    CKrToolBarWidget* a = registryWidget(world, "G_First");
    CKrToolBarWidget* b = registryWidget(world, "G_Middle");
    CKrToolBarWidget* c = registryWidget(world, "G_Third");
    CKrToolBarWidget* d = registryWidget(world, "G_Leading");
    REQUIRE((a && b && c && d));
    for (CKrToolBarWidget* w : {a, b, c, d})
        CHECK(world.window.toolBarArea(w) == Qt::TopToolBarArea);
    // G_First is saved at row 0, column 0 and G_Leading at row 0, column -5. Since -5 is less than
    // 0, G_Leading stands to the left in the same row, although it was shown last.
    CHECK(a->y() == d->y());
    CHECK(d->x() < a->x());
    CHECK(a->y() < b->y());
    CHECK(b->y() < c->y());
}

TEST_CASE("classic toolbar: a saved floating point on a screen floats the toolbar there, else it docks")
{
    RegistryTestWorld world;
    RegistryTestItem floating("G_Floating");
    RegistryTestItem lost("G_Lost");
    ToolBarData& onScreen = world.record("G_Floating", true);
    onScreen.floating = true;
    onScreen.x = 50;
    onScreen.y = 60;
    ToolBarData& offScreen = world.record("G_Lost", true);
    offScreen.floating = true;
    // A point far outside any usual screen. The saved floating state is then passed over and
    // dockArea applies, here 8 for the bottom.
    offScreen.x = -30000;
    offScreen.y = -30000;
    offScreen.dockArea = 8;
    world.window.show();
    world.registry->SetToolBarVisible(&floating, true);
    world.registry->SetToolBarVisible(&lost, true);

    CKrToolBarWidget* shown = registryWidget(world, "G_Floating");
    REQUIRE(shown);
    CHECK(shown->isFloating());
    // The mask lets Qt add further flags: only the bits of 0x80B have to be set.
    CHECK((shown->windowFlags() & 0x80B) == 0x80B); // Qt::Tool | Qt::FramelessWindowHint
    CHECK(shown->pos() == QPoint(50, 60));
    REQUIRE(shown->CloseButtonAction());
    CHECK(shown->CloseButtonAction()->isVisible());

    CKrToolBarWidget* docked = registryWidget(world, "G_Lost");
    REQUIRE(docked);
    CHECK_FALSE(docked->isFloating());
    CHECK(world.window.toolBarArea(docked) == Qt::BottomToolBarArea);
}

TEST_CASE("classic toolbar: LOCKUI locks floating and docked toolbars")
{
    RegistryTestLockUI lock;
    RegistryTestWorld world;
    RegistryTestItem floating("G_Floating");
    RegistryTestItem docked("G_Docked");
    ToolBarData& record = world.record("G_Floating", true);
    record.floating = true;
    record.x = 40;
    record.y = 40;
    world.record("G_Docked", true);
    world.window.show();
    world.registry->SetToolBarVisible(&floating, true);
    world.registry->SetToolBarVisible(&docked, true);
    CKrToolBarWidget* f = registryWidget(world, "G_Floating");
    CKrToolBarWidget* d = registryWidget(world, "G_Docked");
    REQUIRE((f && d && f->isFloating()));

    struct Case
    {
        qint32 lockUI;
        bool floatingMovable;
        Qt::ToolBarAreas floatingAreas;
        bool dockedMovable;
    };
    // The value works as two bits. Bit 1 locks docked toolbars and also takes all dock areas from
    // floating ones; bit 4 stops floating toolbars from moving. So 5 = 4 + 1 locks everything,
    // while 4 leaves the docked toolbar movable and the floating one with its areas.
    for (const Case& c : {Case{5, false, Qt::NoToolBarArea, false}, Case{4, false, Qt::AllToolBarAreas, true},
                          Case{1, true, Qt::NoToolBarArea, false}, Case{0, true, Qt::AllToolBarAreas, true}}) {
        CAPTURE(c.lockUI);
        // Writing the field directly notifies nobody, so ApplyLock has to follow before the
        // toolbars can take the new value.
        lock.value = c.lockUI;
        world.registry->ApplyLock();
        CHECK(f->isMovable() == c.floatingMovable);
        CHECK(f->allowedAreas() == c.floatingAreas);
        CHECK(d->isMovable() == c.dockedMovable);
    }
}

TEST_CASE("classic toolbar: moving by code, into and out of the tool matrix")
{
    RegistryTestWorld world;
    RegistryTestMatrix matrix;
    world.registry->SetMatrix(&matrix);
    RegistryTestItem item("G_Moved");
    ToolBarData& record = world.record("G_Moved", true);
    record.floating = true;
    record.x = 20;
    record.y = 20;
    world.window.show();
    world.registry->SetToolBarVisible(&item, true);
    CKrToolBarImpl* toolBar = world.registry->Find(CKrString("G_Moved"));
    REQUIRE((toolBar && toolBar->GetWidget() && toolBar->GetWidget()->isFloating()));

    toolBar->DockAt(1);
    // The widget is fetched again after each move, because a move may leave the toolbar with
    // another widget or with none.
    REQUIRE(toolBar->GetWidget());
    CHECK_FALSE(toolBar->GetWidget()->isFloating());
    CHECK(toolBar->GetToolBarArea() == Qt::LeftToolBarArea);
    CHECK(toolBar->GetWidget()->isVisibleTo(&world.window));

    // 5 sends the toolbar into the tool matrix: its widget goes, the item is flagged, and its
    // index changes from the initial 3 to -1. The toggle entry ends up unchecked.
    toolBar->DockAt(5);
    CHECK_FALSE(toolBar->HasWidget());
    CHECK(item.inMatrix);
    CHECK(item.matrixIndex == -1);
    CHECK_FALSE(toolBar->GetToggleAction()->isChecked());

    // Its matrix row is hidden: nothing changes.
    matrix.rows << QStringLiteral("G_Moved");
    // The matrix double does not add rows by itself, so the test entered this one by hand, and the
    // flag now marks it as hidden.
    item.visibleInMatrix = false;
    toolBar->DockAt(0, 30, 40);
    CHECK_FALSE(toolBar->HasWidget());
    CHECK(item.inMatrix);
    CHECK(matrix.rows.size() == 1);

    // A shown row comes out of the matrix and floats at the point.
    item.visibleInMatrix = true;
    // The record now says docked and still holds the point 20, 20. Floating at 30, 40 can
    // therefore result only from the arguments of DockAt.
    record.floating = false;
    toolBar->DockAt(0, 30, 40);
    CHECK(matrix.rows.isEmpty());
    CHECK_FALSE(item.inMatrix);
    REQUIRE(toolBar->GetWidget());
    CHECK(toolBar->GetWidget()->isFloating());
    CHECK(toolBar->GetWidget()->pos() == QPoint(30, 40));
}

TEST_CASE("classic toolbar: the close button is half as wide as high, and only its top square clicks")
{
    CKrCloseButton button(24, nullptr);
    // A height of 24 gives a width of 24 / 2 = 12, so the part that reacts to clicks is the top 12
    // by 12 square.
    CHECK(button.sizeHint() == QSize(12, 24));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // QAbstractButton emits clicked on a release that follows a press inside its hit area, so both
    // events are needed. They are delivered directly, and the button need not be on screen.
    const auto click = [&button](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QCoreApplication::sendEvent(&button, &release);
    };
    click(QPoint(6, 18)); // below row 12
    CHECK(clicks == 0);
    click(QPoint(6, 6));
    CHECK(clicks == 1);

    // On a floating toolbar it hides that toolbar.
    RegistryTestWorld world;
    RegistryTestItem item("G_Closed");
    ToolBarData& record = world.record("G_Closed", true);
    record.floating = true;
    record.x = 10;
    record.y = 10;
    world.window.show();
    world.registry->SetToolBarVisible(&item, true);
    REQUIRE(registryWidget(world, "G_Closed"));
    // click() acts without a mouse position, so the top-square rule does not come into play here.
    // What is tested is the button's link to hiding the toolbar.
    registryWidget(world, "G_Closed")->GetCloseButton()->click();
    CHECK_FALSE(world.shown(item));
}

TEST_CASE("classic toolbar: the toggle entry, combo boxes by orientation and a button menu's choice")
{
    RegistryTestWorld world;
    RegistryTestItem item("G_Toggled");
    world.record("G_Toggled", true);
    world.window.show();
    // Hiding first registers the live toolbar and its toggle entry without a widget, so the
    // trigger below starts from the off state.
    world.registry->SetToolBarVisible(&item, false);
    CKrToolBarImpl* toolBar = world.registry->Find(CKrString("G_Toggled"));
    REQUIRE(toolBar);
    // Triggering the entry changes two things together: the item's on-by-default flag and whether
    // the toolbar is shown. The second trigger at the end reverses both.
    toolBar->GetToggleAction()->trigger();
    CHECK(item.onByDefault);
    CHECK(world.shown(item));
    CKrToolBarWidget* widget = toolBar->GetWidget();
    REQUIRE(widget);

    // A vertical toolbar hides its combo boxes; horizontal shows them again.
    QAction* combo = widget->addWidget(new QComboBox);
    widget->setOrientation(Qt::Vertical);
    CHECK_FALSE(combo->isVisible());
    widget->setOrientation(Qt::Horizontal);
    CHECK(combo->isVisible());

    // A choice from a button's menu becomes the button's action; an integer
    // in an action's data is no command definition and does no harm.
    QToolButton button;
    // The menu has the button as its parent, which is the only tie here between the chosen action
    // and the button that should take it over.
    auto* menu = new QMenu(&button);
    QAction* choice = menu->addAction(QStringLiteral("Choice"));
    choice->setData(QVariant::fromValue<quint64>(0x1234));
    widget->ChangeDefaultAction(choice);
    CHECK(button.defaultAction() == choice);

    toolBar->GetToggleAction()->trigger();
    CHECK_FALSE(item.onByDefault);
    CHECK_FALSE(world.shown(item));
}

namespace {
// The registry's window with the tool matrix docked on the left.
struct MatrixRegistryWorld : RegistryTestWorld
{
    // Passes to the dock widget through setWidget, and from there to the window, which deletes it.
    // The base struct destroys the registry before the window, so the matrix is still there while
    // the registry goes.
    CKrMatrixToolbarImpl* matrix = new CKrMatrixToolbarImpl(nullptr);
    MatrixRegistryWorld()
    {
        window.setCentralWidget(new QWidget);
        auto* dock = new QDockWidget(&window);
        dock->setWidget(matrix);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        registry->SetMatrix(matrix);
        window.show();
        matrix->DocumentCreated();
        // Lets the dock layout settle, so that onMatrix returns a point that really lies over the
        // matrix.
        QApplication::processEvents();
    }
    QPoint onMatrix() const { return matrix->mapToGlobal(matrix->rect().center()); }
};

// Both the local and the global position come from the same global point, so they agree for a
// widget anywhere on screen. A release reports no button still held, while a press or move reports
// the left one. The event goes to the given widget, whatever lies under the pointer.
void registrySendMouse(QWidget* widget, QEvent::Type type, const QPoint& global)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

TEST_CASE("tear-off: a row dragged out of the matrix floats at the pointer in a window of its own, and Qt's "
          "drag takes it on")
{
    MatrixRegistryWorld world;
    RegistryTestItem torn("G_Torn");
    REQUIRE(world.matrix->AddToolBar(&torn, -1));
    CKrToolBarImpl* toolBar = new CKrToolBarImpl(*world.registry, &torn);
    const QPoint at = world.window.mapToGlobal(QPoint(400, 300));
    REQUIRE(toolBar->TearOffFromToolMatrix(at));
    CHECK_FALSE(torn.IsInToolMatrix());
    CHECK(world.matrix->IndexOfToolBar(CKrString("G_Torn")) == -1);
    CKrToolBarWidget* widget = toolBar->GetWidget();
    REQUIRE(widget);
    // Compared exactly, not masked: 0x80B as for other floating toolbars, plus 0x400,
    // Qt::X11BypassWindowManagerHint, which keeps a window manager from placing the window itself.
    CHECK(int(widget->windowFlags()) == 0xC0B);
    CHECK(widget->isFloating());
    CHECK(widget->orientation() == Qt::Horizontal);
    CHECK(widget->isVisible());
    // The press went to the middle of the handle at half the buttons'
    // height: the drag keeps that point under the pointer.
    const QRect children = widget->childrenRect();
    // The handle fills the space left of the first child, so half of that is its middle. With
    // children starting at x = 10 and ending at y = 23, the point is (11 / 2, 24 / 2) = (5, 12),
    // and the window lies that far up and left of the pointer.
    const QPoint handle((children.left() + 1) / 2, (children.bottom() + 1) / 2);
    CHECK(widget->pos() == at - handle);
    registrySendMouse(widget, QEvent::MouseButtonRelease, at);
    CHECK(widget->isFloating());

    // A toolbar that may not move stays where it is; without a matrix
    // nothing tears off.
    RegistryTestItem fixed("G_Fixed");
    fixed.movable = false;
    REQUIRE(world.matrix->AddToolBar(&fixed, -1));
    CKrToolBarImpl* fixedBar = new CKrToolBarImpl(*world.registry, &fixed);
    // True even though nothing moved. False is the answer for having no matrix, so the return
    // value alone does not tell whether the toolbar was torn off.
    CHECK(fixedBar->TearOffFromToolMatrix(at));
    CHECK(fixed.IsInToolMatrix());
    CHECK_FALSE(fixedBar->HasWidget());
    RegistryTestWorld bare;
    bare.registry->SetMatrix(nullptr);
    RegistryTestItem loose("G_Loose");
    loose.inMatrix = true;
    CKrToolBarImpl* looseBar = new CKrToolBarImpl(*bare.registry, &loose);
    // Checked only when krMatrixToolbar() gives no matrix either, so that the result stands for
    // having none at all.
    if (!krMatrixToolbar())
        CHECK_FALSE(looseBar->TearOffFromToolMatrix(at));
}

TEST_CASE("a toolbar dragged over the tool matrix docks nowhere else and marks its place; dropped, it joins the "
          "matrix")
{
    MatrixRegistryWorld world;
    RegistryTestItem row("G_Row");
    REQUIRE(world.matrix->AddToolBar(&row, -1));
    RegistryTestItem moving("G_Moving");
    world.registry->SetToolBarVisible(&moving, true);
    CKrToolBarWidget* widget = world.registry->Find(CKrString("G_Moving"))->GetWidget();
    REQUIRE(widget);
    // A set other than all areas, so that restoring the saved value can be told apart from falling
    // back to a default.
    widget->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);

    registrySendMouse(widget, QEvent::MouseMove, world.onMatrix());
    CHECK(widget->allowedAreas() == Qt::NoToolBarArea);
    // The areas are saved as an int, here 4 | 1 = 5, and -1 means that nothing is saved.
    // NoToolBarArea is 0, so 0 could not serve as that mark.
    CHECK(widget->SavedAllowedAreas() == int(Qt::TopToolBarArea | Qt::LeftToolBarArea));
    CHECK(world.matrix->DropIndicator()->isVisibleTo(world.matrix));
    // Off the matrix the areas come back and the mark goes.
    registrySendMouse(widget, QEvent::MouseMove, world.window.mapToGlobal(QPoint(700, 500)));
    // The pointer is now at 700, 500 in an 800 by 600 window, away from the matrix on the left.
    // Restoring must also reset the saved value to -1, or a later pass over the matrix would start
    // from stale areas.
    CHECK(widget->allowedAreas() == (Qt::TopToolBarArea | Qt::LeftToolBarArea));
    CHECK(widget->SavedAllowedAreas() == -1);
    CHECK_FALSE(world.matrix->DropIndicator()->isVisibleTo(world.matrix));

    registrySendMouse(widget, QEvent::MouseMove, world.onMatrix());
    registrySendMouse(widget, QEvent::MouseButtonRelease, world.onMatrix());
    CHECK(world.matrix->IndexOfToolBar(CKrString("G_Moving")) >= 0);
    CHECK(moving.IsInToolMatrix());
    // The drop has to restore the areas just as leaving the matrix does. Otherwise the toolbar
    // would keep NoToolBarArea and could not dock again.
    CHECK(widget->allowedAreas() == (Qt::TopToolBarArea | Qt::LeftToolBarArea));
    CHECK(widget->SavedAllowedAreas() == -1);
}

namespace {
// Services whose current profile has the top-level windows mode on.
struct TopLevelSystem : CKrPreferencesSystemImpl
{
    // The one setting that matters here. It is reached through the services, the profile manager,
    // the active profile and its preferences, and each struct below supplies one link of that
    // chain.
    bool GetTopLevelMode() const override { return true; }
};
struct TopLevelPreferences : CKrPreferencesImpl
{
    TopLevelSystem system;
    CKrPreferencesSystemImpl* GetSystem() override { return &system; }
};
struct TopLevelProfile : CKrProfileStub
{
    TopLevelPreferences preferences;
    CKrPreferences& GetPreferences() override { return preferences; }
};
struct TopLevelProfiles : CKrProfileManagerStub
{
    TopLevelProfile profile;
    // The getter is const but has to return a mutable profile. The cast is well defined as long as
    // the services object is not itself const, as in the test below.
    CKrProfile* GetActiveProfile() const override { return const_cast<TopLevelProfile*>(&profile); }
};
struct TopLevelServices : CKrSystemServicesStub
{
    TopLevelProfiles profiles;
    CKrProfileManager& GetProfileManager() override { return profiles; }
};
} // namespace

TEST_CASE("toolbar registry: in the top-level windows mode the palette-like toolbars float the first time, the "
          "others go into the tool matrix; a recorded one floats")
{
    TopLevelServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    // Installed before the world is built, so that the registry finds the top-level mode from its
    // first call on.
    SetKrSystemServices(&services);
    RegistryTestWorld world;
    world.window.show();
    struct Case
    {
        const char* object;
        const char* display;
        bool recorded;
        bool inMatrix;
        int orientation;
    } const cases[] = {
        {"G_Props", "properties", false, false, CKrUIToolbarItem::kFloating},
        {"G_Layers", "Layers", false, false, CKrUIToolbarItem::kFloating},
        {"G_Blocks", "Customized Blocks - Visibility States", false, false, CKrUIToolbarItem::kFloating},
        {"G_Draw", "Draw", false, true, CKrUIToolbarItem::kTop},
        {"G_Recorded", "Draw", true, false, CKrUIToolbarItem::kTop},
    };
    // Each item has its own allocation, so its address stays the same when the vector grows. The
    // registry is handed these addresses and goes on using them across the loop.
    std::vector<std::unique_ptr<RegistryTestItem>> items;
    for (const Case& c : cases) {
        CAPTURE(c.object);
        items.push_back(std::make_unique<RegistryTestItem>(c.object, c.display));
        RegistryTestItem& item = *items.back();
        // The record must exist before the item is shown, because its presence decides the
        // outcome. Two cases share the display name "Draw": without a record the item goes into
        // the matrix, with one it floats.
        if (c.recorded)
            world.record(c.object, true);
        world.registry->SetToolBarVisible(&item, true);
        CHECK(item.inMatrix == c.inMatrix);
        CHECK(item.orientation == c.orientation);
        // record() wrote floating as false, so a true value here was set while showing the
        // toolbar. The item's orientation stays kTop in this case, unlike for the toolbars that
        // float the first time.
        if (c.recorded)
            CHECK(world.layout.ToolBarRecords()[QString::fromLatin1(c.object).toLower()].floating);
    }
    // The items are declared after the world and would be destroyed before it. Ending the registry
    // here lets it finish while the items and the stub services are still alive.
    world.registry.reset();
    SetKrSystemServices(previous);
}
