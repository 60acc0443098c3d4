// The main window's layout record: applying it to the live window and
// recording the window, and moving it to and from a settings store (the
// current form, the older QMainWindow-state form, the screen scale).
#include "KrMainWindowLayout.h"
#include "KrMainWindowTables.h"
#include "KrSettingsStore.h"
#include "KrUtils.h"
#include <QDataStream>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

namespace {
// A dock of the window under test: a real QDockWidget whose applied records
// are logged.
struct LayoutTestDock : CKrDockWidget
{
    // The dock widget belongs to the main window as its Qt parent, so this pointer is not deleted
    // here.
    QDockWidget* widget = nullptr;
    bool defaultVisible = false;
    bool persistent = false;
    // Points to the list in LayoutTestWindow and has no default target, so it must be set before a
    // record is applied; add() does that.
    QStringList* applied = nullptr;

    // The name is given in lower case while the widget keeps its own spelling. A dock titled
    // "SecondFront" therefore answers to the record "secondfront".
    CKrString GetName() const override { return CKrString(widget->objectName().toLower()); }
    QObject* GetDockWidget() const override { return widget; }
    QObject* GetContentWidget() const override { return widget->widget(); }
    bool IsDefaultVisible() const override { return defaultVisible; }
    bool IsPersistent() const override { return persistent; }
    DockWidgetData GetData() const override
    {
        // Position and floating are set here, over whatever the base class reads. A docked widget
        // reports 2 whatever its real area, a floating one 0, so a case knows in advance what
        // saving a live dock records.
        DockWidgetData data = CKrDockWidget::GetData();
        data.dockpos = widget->isFloating() ? 0 : 2;
        data.floating = widget->isFloating();
        return data;
    }
    void SetData(const DockWidgetData& data) override
    {
        // The log takes the widget's own spelling, in the order of the calls. The restore case
        // compares exactly this order.
        applied->append(widget->objectName());
        // A dock shown by default becomes visible even when its record says hidden.
        widget->setVisible(data.visible || defaultVisible);
    }
};

// A main window with docks, registered as the program's main window while
// it lives.
struct LayoutTestWindow : CKrMainWindowState
{
    // Declared before the docks, so it is destroyed after them. The LayoutTestDock objects go
    // first, then the window deletes the real dock widgets.
    QMainWindow window;
    std::vector<std::unique_ptr<LayoutTestDock>> docks;
    QStringList applied;
    // Read while the members are initialised, which is before the constructor body registers this
    // object. Read any later, it would hold this object itself.
    CKrMainWindowState* previous = GetKrMainWindowState();

    LayoutTestWindow() { SetKrMainWindowState(this); }
    // The earlier state is back in place before the members are destroyed, so nobody can reach a
    // half-destroyed window through the global pointer.
    ~LayoutTestWindow() override { SetKrMainWindowState(previous); }
    // Creates, names and docks a widget under one name, used both as title and as object name. The
    // returned reference stays good while more docks are added, because the vector holds pointers
    // and the dock objects themselves do not move.
    LayoutTestDock& add(const char* name, Qt::DockWidgetArea area = Qt::RightDockWidgetArea)
    {
        auto dock = std::make_unique<LayoutTestDock>();
        dock->widget = new QDockWidget(QString::fromLatin1(name), &window);
        dock->widget->setObjectName(QString::fromLatin1(name));
        dock->widget->setWidget(new QWidget);
        dock->applied = &applied;
        window.addDockWidget(area, dock->widget);
        docks.push_back(std::move(dock));
        return *docks.back();
    }
    // The docks in the window's stacking order, topmost last.
    QStringList stacking() const
    {
        // Qt keeps the children of a widget in stacking order and moves a raised child to the end
        // of the list. Reading the list thus shows which dock was raised last, without anything
        // being drawn.
        QStringList names;
        for (QObject* child : window.children())
            if (qobject_cast<QDockWidget*>(child))
                names << child->objectName();
        return names;
    }

    QList<CKrDockWidget*> GetDockWidgets() const override
    {
        // Lists the docks in the order they were added, which the cases choose to differ from the
        // order they expect. The pointers stay owned by the vector.
        QList<CKrDockWidget*> list;
        for (const auto& dock : docks)
            list << dock.get();
        return list;
    }
    QObject* GetPropertiesWindow() const override { return nullptr; }
    QObject* GetCommandWindow() const override { return nullptr; }
    bool HasRibbonMenuBarControls() const override { return false; }
    void SetSystemMenuBarVisible(bool) override {}
    void SetMenuBarActionText(const QString&) override {}
};

// A settings store bound to a file of its own folder.
struct LayoutTestStore
{
    // Must stay declared before the store: the store's initialiser asks path(), which needs the
    // folder, and the folder has to outlive the store.
    QTemporaryDir dir;
    std::unique_ptr<CKrSettings> store = CreateKrSettingsStore(0, CKrString(path()), 0);
    QString path() const { return dir.filePath(QStringLiteral("profile.xml")); }
    CKrSettings& operator*() { return *store; }
    CKrSettings* operator->() { return store.get(); }
    std::unique_ptr<CKrSettings> reread() const
    {
        // Saves, then opens a second store on the same path, so that what a case reads has gone
        // through the file and not just through the first store's memory. A failure of either step
        // ends the case.
        REQUIRE(store->Save());
        auto again = CreateKrSettingsStore(0, CKrString(path()), 0);
        REQUIRE(again->Load());
        return again;
    }
};

// A screen scale fixed for the case's life.
struct LayoutDpiScope
{
    // The destructor sets the factor to 0 and does not bring back an earlier one. Two of these
    // must therefore not be nested.
    explicit LayoutDpiScope(double factor) { CKrUtils::SetDpiFactor(factor); }
    ~LayoutDpiScope() { CKrUtils::SetDpiFactor(0); }
};

// Builds a record from the five fields that layoutFill writes. The other fields keep the defaults
// of DockWidgetData.
DockWidgetData layoutRecord(int dockpos, int tabIndex, bool visible, bool ontop, bool floating = false)
{
    DockWidgetData data;
    data.dockpos = dockpos;
    data.docktabindex = tabIndex;
    data.visible = visible;
    data.ontop = ontop;
    data.floating = floating;
    return data;
}

// The group is a path with slashes, such as window/dockwidgets/left, and value types are kept as
// the QVariant holds them when handed over.
void layoutPut(CKrSettings& store, const char* group, const char* key, const QVariant& value)
{
    store.SetVariant(CKrString(QString::fromLatin1(group)), CKrString(QString::fromLatin1(key)), value);
}

// A layout with the dock records given, set through the settings store.
void layoutFill(CKrMainWindowLayoutImpl& layout, const std::vector<std::pair<const char*, DockWidgetData>>& records)
{
    // This store and its folder are gone when the function returns, so the layout has to live on
    // its own copy of the records.
    LayoutTestStore store;
    // Version 2 is the current form. Without the number the store would be taken for an older one
    // and go through the conversion.
    layoutPut(*store, "window", "version", 2);
    // Marks the sizes as already scaled; without it the loader would multiply widths and heights
    // by the screen factor.
    layoutPut(*store, "window", "SAVEDPI", 1);
    for (const auto& record : records) {
        const QByteArray group = QByteArray("window/dockwidgets/") + record.first;
        layoutPut(*store, group, "visible", record.second.visible);
        layoutPut(*store, group, "ontop", record.second.ontop);
        layoutPut(*store, group, "docktabindex", record.second.docktabindex);
        layoutPut(*store, group, "floating", record.second.floating);
        layoutPut(*store, group, "dockpos", record.second.dockpos);
    }
    // Only the dock part is loaded, and it replaces the dock records the layout had. An empty list
    // of records therefore leaves a layout without dock records.
    layout.LoadSettings(*store, CKrMainWindowLayout::kDockWidgets, CKrString());
}
} // namespace

TEST_CASE("restoring docks: side areas first by tab index, unrecorded defaults shown, front tabs raised")
{
    // The docks are added in an order that differs from the expected one: Top comes first and
    // SecondFront before FirstFront. A restore that simply followed the window's list would fail.
    LayoutTestWindow w;
    w.add("Top", Qt::TopDockWidgetArea);
    w.add("Left", Qt::LeftDockWidgetArea);
    // This dock gets no record below, so only its default can bring it back.
    LayoutTestDock& shownByDefault = w.add("Defaults");
    shownByDefault.defaultVisible = true;
    w.add("SecondFront");
    w.add("FirstFront");
    // The window has to be shown, since a child of a hidden window never counts as visible. The
    // docks are then hidden one by one, so whatever is visible later was shown by the restore.
    w.window.show();
    for (const auto& dock : w.docks)
        dock->widget->hide();

    CKrMainWindowLayoutImpl layout(1);
    // The position numbers are 1 for left, 2 for right and 4 for top. Both docks on the right are
    // marked as front, with tab indexes 1 and 0, to make their order matter.
    layoutFill(layout, {{"top", layoutRecord(4, 0, true, false)},
                        {"left", layoutRecord(1, 0, true, false)},
                        {"secondfront", layoutRecord(2, 1, true, true)},
                        {"firstfront", layoutRecord(2, 0, true, true)}});

    SUBCASE("the whole dock part")
    {
        // "Defaults" is missing from the expected log although it becomes visible: it is shown
        // without a record being applied to it.
        CHECK(layout.Restore(&w.window, CKrMainWindowLayout::kDockWidgets));
        // Tab index 0 before 1; the top-area dock after all others.
        CHECK(w.applied == QStringList({"Left", "FirstFront", "SecondFront", "Top"}));
        CHECK(shownByDefault.widget->isVisible());
        // Of the two fronts of the right area the later one is raised.
        CHECK(w.stacking().last() == QLatin1String("SecondFront"));
    }
    SUBCASE("limited to one dock: only its record applies, the fronts are raised all the same")
    {
        // Top was added first, so it is the front of the list. It is also the dock that a full
        // restore applies last.
        LayoutTestDock* top = w.docks.front().get();
        CHECK(layout.Restore(&w.window, CKrMainWindowLayout::kDockWidgets, top));
        CHECK(w.applied == QStringList({"Top"}));
        CHECK(w.stacking().last() == QLatin1String("SecondFront"));
    }
    SUBCASE("the no-document layout shows no unrecorded dock")
    {
        // The argument 0 makes the layout for no open document, where the other cases pass 1. It
        // has no records, so nothing may be applied, and the default dock must stay hidden.
        CKrMainWindowLayoutImpl noDocument(0);
        noDocument.Restore(&w.window, CKrMainWindowLayout::kDockWidgets);
        CHECK_FALSE(shownByDefault.widget->isVisible());
        CHECK(w.applied.isEmpty());
    }
}

TEST_CASE("saving docks: all records every named dock, otherwise only the persistent ones")
{
    LayoutTestWindow w;
    LayoutTestDock& kept = w.add("Kept");
    // Only this dock is to be recorded when not everything is asked for.
    kept.persistent = true;
    w.add("Passing");
    w.window.show();

    CKrMainWindowLayoutImpl layout(1);
    // Tab index 3 and position 1 are values the live dock does not report; it gives -1 and 2. The
    // checks can so tell an untouched record from a new one.
    layoutFill(layout, {{"passing", layoutRecord(1, 3, false, false)}});
    layout.Save(&w.window, CKrMainWindowLayout::kDockWidgets, false);
    // The three spellings KEPT, kept and Passing all have to find their record, as the lookup
    // ignores case.
    REQUIRE(layout.FindDockWidgetData(CKrString("KEPT")));
    CHECK(layout.FindDockWidgetData(CKrString("kept"))->visible);
    // The non-persistent dock's record stays as it was.
    CHECK(layout.FindDockWidgetData(CKrString("Passing"))->docktabindex == 3);

    layout.Save(&w.window, CKrMainWindowLayout::kDockWidgets, true);
    // Now the live dock has replaced the record: the tab index went from 3 to -1 and the position
    // from 1 to 2.
    CHECK(layout.FindDockWidgetData(CKrString("passing"))->docktabindex == -1);
    CHECK(layout.FindDockWidgetData(CKrString("passing"))->dockpos == 2);
    // Saving overwrote the existing record of "passing" and did not add a second one beside it.
    CHECK(layout.GetDockWidgetCount() == 2);
}

TEST_CASE("restoring the geometry: without a usable geometry the window fills the primary screen, maximized")
{
    QMainWindow window;
    LayoutTestStore store;
    layoutPut(*store, "window", "version", 2);
    // A screen number without a geometry: the number is still read, but it does not make the
    // geometry usable.
    layoutPut(*store, "window", "geometryscreenindex", 3);
    CKrMainWindowLayoutImpl layout(1);
    layout.LoadSettings(*store, CKrMainWindowLayout::kGeometry, CKrString());
    CHECK(layout.IsGeometryEmpty());
    CHECK(layout.GetScreenIndex() == 3);
    // Restoring reports success even with no geometry, because the fallback counts as a restore.
    CHECK(layout.Restore(&window, CKrMainWindowLayout::kGeometry));
    CHECK(window.windowState().testFlag(Qt::WindowMaximized));
    QScreen* primary = QGuiApplication::primaryScreen();
    REQUIRE(primary);
    // The available geometry leaves out the space of panels and task bars, so the full screen size
    // would not be equal on a desktop that has them.
    CHECK(window.geometry() == primary->availableGeometry());

    // A recorded geometry comes back, with the number of its screen.
    QMainWindow other;
    // Position and size are set before showing, so the window has a normal geometry to record.
    other.setGeometry(20, 30, 400, 300);
    other.show();
    layout.Save(&other, CKrMainWindowLayout::kGeometry, true);
    CHECK_FALSE(layout.IsGeometryEmpty());
    CHECK(layout.GetScreenIndex() == QGuiApplication::screens().indexOf(other.screen()));
    // Geometry is recorded only when all is asked for.
    CKrMainWindowLayoutImpl untouched(1);
    // The last argument is the same "all" switch as for docks. With false, the geometry of a fresh
    // layout stays empty.
    untouched.Save(&other, CKrMainWindowLayout::kGeometry, false);
    CHECK(untouched.IsGeometryEmpty());
}

TEST_CASE("toolbar records: an invalid record counts as absent and is replaced when asked to create")
{
    CKrMainWindowLayoutImpl layout(1);
    // Looking up without creating leaves nothing behind and gives null for an unknown name.
    CHECK(layout.GetToolBarData(CKrString("Draw"), false) == nullptr);
    ToolBarData* created = layout.GetToolBarData(CKrString("Draw"), true);
    REQUIRE(created);
    // No live toolbar of the name: the default record, not yet valid.
    CHECK_FALSE(created->valid);
    // The record exists by now, but while it is not valid a plain lookup gives null, just as if it
    // were absent.
    CHECK(layout.GetToolBarData(CKrString("draw"), false) == nullptr);
    // The change goes through the pointer into the layout's own record. The next lookup returns
    // the same address, which shows that no copy was handed out.
    created->valid = true;
    CHECK(layout.GetToolBarData(CKrString("DRAW"), false) == created);
}

TEST_CASE("the current form: what is saved reads back from the file, key by key")
{
    CKrMainWindowLayoutImpl layout(1);
    LayoutTestStore source;
    layoutPut(*source, "window", "version", 2);
    layoutPut(*source, "window", "SAVEDPI", 1);
    // The length is given because the data is binary. The second hex escape ends at the g, which
    // is no hex digit, so two control bytes and the eight letters make 10 bytes.
    layoutPut(*source, "window", "geometry", QByteArray("\x01\x02geometry", 10));
    layoutPut(*source, "window", "geometryscreenindex", 1);
    // Each number of this record differs from the others, so that two fields swapped in reading or
    // writing show up in the checks below.
    layoutPut(*source, "window/dockwidgets/propertywindow", "x", 11);
    layoutPut(*source, "window/dockwidgets/propertywindow", "y", 12);
    layoutPut(*source, "window/dockwidgets/propertywindow", "w", 300);
    layoutPut(*source, "window/dockwidgets/propertywindow", "h", 400);
    layoutPut(*source, "window/dockwidgets/propertywindow", "widW", 280);
    layoutPut(*source, "window/dockwidgets/propertywindow", "widH", 390);
    layoutPut(*source, "window/dockwidgets/propertywindow", "visible", true);
    layoutPut(*source, "window/dockwidgets/propertywindow", "ontop", true);
    layoutPut(*source, "window/dockwidgets/propertywindow", "docktabindex", 1);
    layoutPut(*source, "window/dockwidgets/propertywindow", "floating", false);
    layoutPut(*source, "window/dockwidgets/propertywindow", "dockpos", 2);
    layoutPut(*source, "window/dockwidgets/propertywindow", "isautohideenabled", true);
    layoutPut(*source, "window/toolbars/draw", "visible", true);
    layoutPut(*source, "window/toolbars/draw", "area", 4);
    layoutPut(*source, "window/toolbars/draw", "row", 1);
    layoutPut(*source, "window/toolbars/draw", "column", 2);
    layoutPut(*source, "window/toolbars/draw", "floating", true);
    // A toolbar's position is one text, x and y parted by a semicolon: "-40;25" has to come back
    // as x = -40 and y = 25, sign included.
    layoutPut(*source, "window/toolbars/draw", "position", QStringLiteral("-40;25"));
    layout.LoadSettings(*source, CKrMainWindowLayout::kAll, CKrString());
    // An invalid toolbar record is not written.
    layout.GetToolBarData(CKrString("Unplaced"), true);

    LayoutTestStore target;
    // The target starts without a version, so the 2 found after rereading was written by this
    // call.
    layout.SaveSettings(*target, CKrMainWindowLayout::kAll);
    const auto written = target.reread();
    CHECK(written->GetValue<int>(CKrString("window"), CKrString("version")) == 2);
    CHECK(written->GetVariant(CKrString("window/toolbars/draw"), CKrString("position")).toString() == "-40;25");
    CHECK_FALSE(written->ContainsGroup(CKrString("window/toolbars/unplaced")));
    // The twelve keys are x, y, w, h, widW, widH, visible, ontop, docktabindex, floating, dockpos
    // and isautohideenabled. A field added to the saved record changes this count.
    CHECK(written->GetChildKeys(CKrString("window/dockwidgets/propertywindow")).size() == 12);

    // A fresh layout, so that the values checked below can come only from the file.
    CKrMainWindowLayoutImpl back(1);
    back.LoadSettings(*written, CKrMainWindowLayout::kAll, CKrString());
    const DockWidgetData* dock = back.FindDockWidgetData(CKrString("PropertyWindow"));
    REQUIRE(dock);
    CHECK(dock->x == 11);
    CHECK(dock->y == 12);
    CHECK(dock->w == 300);
    CHECK(dock->h == 400);
    CHECK(dock->widW == 280);
    CHECK(dock->widH == 390);
    CHECK(dock->visible);
    CHECK(dock->ontop);
    CHECK(dock->docktabindex == 1);
    CHECK_FALSE(dock->floating);
    CHECK(dock->dockpos == 2);
    CHECK(dock->isautohideenabled);
    const ToolBarData* draw = back.GetToolBarData(CKrString("Draw"), false);
    REQUIRE(draw);
    CHECK(draw->visible);
    CHECK(draw->dockArea == 4);
    CHECK(draw->dockRow == 1);
    CHECK(draw->dockColumn == 2);
    CHECK(draw->floating);
    CHECK(draw->x == -40);
    CHECK(draw->y == 25);
    // Only "draw" comes back; the invalid record was left out on writing.
    CHECK(back.GetToolBarRecords().size() == 1);
    CHECK(back.GetGeometry() == QByteArray("\x01\x02geometry", 10));
    CHECK(back.GetScreenIndex() == 1);
}

TEST_CASE("reading the store: other versions, positions, and group names in capitals")
{
    CKrMainWindowLayoutImpl layout(1);
    // This record tells the two subcases apart: version 3 must leave it alone, while version 2
    // must drop it. Each subcase runs the case from the top and so gets its own layout.
    layoutFill(layout, {{"kept", layoutRecord(1, 0, true, false)}});

    SUBCASE("version 3 reads the geometry only")
    {
        LayoutTestStore store;
        layoutPut(*store, "window", "version", 3);
        layoutPut(*store, "window", "geometry", QByteArray("g"));
        layoutPut(*store, "window", "geometryscreenindex", 2);
        layoutPut(*store, "window/dockwidgets/other", "visible", true);
        // All parts are asked for, yet the dock group in the store is passed over and the layout's
        // earlier dock records survive.
        layout.LoadSettings(*store, CKrMainWindowLayout::kAll, CKrString());
        CHECK(layout.FindDockWidgetData(CKrString("kept")));
        CHECK_FALSE(layout.FindDockWidgetData(CKrString("other")));
        CHECK(layout.GetGeometry() == QByteArray("g"));
        CHECK(layout.GetScreenIndex() == 2);
    }
    SUBCASE("positions and names")
    {
        struct Case
        {
            const char* group;
            const char* position;
            int x, y;
        };
        // A text without a semicolon gives 0 for both numbers, even if it is a number like "7". A
        // part that is no number reads as 0 on its own, so "x;7" gives 0 and 7. Of "5;6;9" the
        // third part is ignored.
        const Case cases[] = {{"one", "7", 0, 0}, {"two", "x;7", 0, 7}, {"Three", "5;6;9", 5, 6}, {"four", "", 0, 0}};
        LayoutTestStore store;
        layoutPut(*store, "window", "version", 2);
        // Position is the only key written for these toolbars. The records must still count as
        // valid, since the lookup below does not create any.
        for (const Case& c : cases)
            layoutPut(*store, QByteArray("window/toolbars/") + c.group, "position", QString::fromLatin1(c.position));
        layoutPut(*store, "window/dockwidgets/LayerManager", "visible", true);
        layout.LoadSettings(*store, CKrMainWindowLayout::kAll, CKrString());
        for (const Case& c : cases) {
            CAPTURE(c.position);
            const ToolBarData* record = layout.GetToolBarData(CKrString(QString::fromLatin1(c.group)), false);
            REQUIRE(record);
            CHECK(record->x == c.x);
            CHECK(record->y == c.y);
        }
        // Counting in the map itself needs the exact key. It finds the lower-case form although
        // the store's group was spelled "Three".
        CHECK(layout.GetToolBarRecords().count(QStringLiteral("three")) == 1);
        CHECK(layout.GetDockRecords().count(QStringLiteral("layermanager")) == 1);
        // The dock records are the store's only.
        CHECK_FALSE(layout.FindDockWidgetData(CKrString("kept")));
        // No geometry stored: none, and no screen.
        CHECK(layout.IsGeometryEmpty());
        // A missing screen number reads as -1, which cannot be mistaken for the first screen,
        // number 0.
        CHECK(layout.GetScreenIndex() == -1);
    }
}

TEST_CASE("dock sizes of a store without the scale mark are scaled once, and stay so")
{
    // The loop changes the factor for each case; this scope clears it at the end, also when a
    // REQUIRE leaves the case early.
    LayoutDpiScope restoreFactor(1.0);
    struct Case
    {
        double factor;
        bool marked;
        int w, h;
    };
    // At factor 1.5 without the mark, 300 by 200 becomes 450 by 300. With the mark, or at factor
    // 1.0, the size stays 300 by 200.
    const Case cases[] = {{1.5, false, 450, 300}, {1.5, true, 300, 200}, {1.0, false, 300, 200}};
    for (const Case& c : cases) {
        CAPTURE(c.factor);
        CAPTURE(c.marked);
        CKrUtils::SetDpiFactor(c.factor);
        LayoutTestStore store;
        layoutPut(*store, "window", "version", 2);
        if (c.marked)
            layoutPut(*store, "window", "SAVEDPI", 1);
        layoutPut(*store, "window/dockwidgets/propertywindow", "x", 10);
        layoutPut(*store, "window/dockwidgets/propertywindow", "w", 300);
        layoutPut(*store, "window/dockwidgets/propertywindow", "h", 200);
        // Given the same number as w on purpose: w is scaled to 450 while widW has to stay 300.
        // The position x is not scaled either.
        layoutPut(*store, "window/dockwidgets/propertywindow", "widW", 300);
        CKrMainWindowLayoutImpl layout(1);
        // Load and save run three times over the same store. If the scaled width were saved
        // without the mark, the second round would read 450 * 1.5 = 675.
        for (int round = 0; round < 3; ++round) {
            CAPTURE(round);
            layout.LoadSettings(*store, CKrMainWindowLayout::kDockWidgets, CKrString());
            const DockWidgetData* dock = layout.FindDockWidgetData(CKrString("propertywindow"));
            REQUIRE(dock);
            CHECK(dock->w == c.w);
            CHECK(dock->h == c.h);
            CHECK(dock->x == 10);
            CHECK(dock->widW == 300);
            layout.SaveSettings(*store, CKrMainWindowLayout::kDockWidgets);
        }
    }
}

namespace {
// An older store: the window's QMainWindow state with two docks tabbed on
// the left, one floating; two toolbar lines at the top and a floating
// toolbar; and one dock's own record in the older byte form.
struct LegacyLayoutWindow
{
    // Must stay the first member: the initialisers of the docks and toolbars below call dock() and
    // toolBar(), which already use the window.
    QMainWindow window;
    QDockWidget* layers = dock("Layers", Qt::LeftDockWidgetArea);
    QDockWidget* blocks = dock("Blocks", Qt::LeftDockWidgetArea);
    QDockWidget* floating = dock("Floater", Qt::RightDockWidgetArea);
    // These two are added before the line break that the constructor body inserts, so they form
    // the first toolbar line.
    QToolBar* standard = toolBar("Standard");
    QToolBar* styles = toolBar("Styles");
    // Stays null until the constructor body has inserted the break. Created by an initialiser like
    // the others, it would land in the first line.
    QToolBar* draw = nullptr;
    QToolBar* loose = nullptr;

    LegacyLayoutWindow()
    {
        window.setCentralWidget(new QWidget);
        // Puts the two docks of the left area into one tab group, so the saved state holds a
        // nested entry and not just two docks side by side.
        window.tabifyDockWidget(layers, blocks);
        window.addToolBarBreak(Qt::TopToolBarArea);
        draw = toolBar("Draw");
        loose = toolBar("Loose");
        window.resize(900, 700);
        window.show();
        // Floated after the window is shown, and given a geometry of its own for the saved state
        // to carry.
        floating->setFloating(true);
        floating->setGeometry(120, 140, 230, 180);
        // Floated as the window's own state restoring floats a toolbar.
        loose->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        loose->setGeometry(300, 210, 90, 30);
        // Changing the window flags hides a widget, so the toolbar has to be shown again to be
        // saved as visible.
        loose->show();
        // A hidden toolbar keeps its place in the line, which the converted record must show as
        // row 0, column 1.
        styles->hide();
    }
    QDockWidget* dock(const char* name, Qt::DockWidgetArea area)
    {
        auto* d = new QDockWidget(QString::fromLatin1(name), &window);
        // The object name is what saveState() writes to identify a dock; the toolbars need theirs
        // for the same reason.
        d->setObjectName(QString::fromLatin1(name));
        d->setWidget(new QWidget);
        window.addDockWidget(area, d);
        return d;
    }
    QToolBar* toolBar(const char* name)
    {
        QToolBar* bar = window.addToolBar(QString::fromLatin1(name));
        bar->setObjectName(QString::fromLatin1(name));
        bar->addAction(QString::fromLatin1(name));
        return bar;
    }
};

QByteArray legacyDockBytes(bool visible, bool floating, int x, int y, int w, int h, bool ontop)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The order and width of the fields are the format. A bool takes one byte in the stream and
    // each number four, so a record is 2 + 16 + 1 = 19 bytes.
    stream << visible << floating << qint32(x) << qint32(y) << qint32(w) << qint32(h) << ontop;
    return bytes;
}
} // namespace

TEST_CASE("an older store is converted: docks, toolbar lines in their order, and its keys removed")
{
    // The older store's sizes are scaled once when read; at scale 1 they
    // read as written.
    LayoutDpiScope unscaled(1.0);
    LegacyLayoutWindow legacy;
    // Taken from the live widgets and not from the numbers in the constructor, because a window
    // system may place a floating window differently than asked.
    const QRect floatingGeometry = legacy.floating->geometry();
    const QRect looseGeometry = legacy.loose->geometry();
    // If the toolbar had not become a window of its own, the checks on its floating record would
    // test nothing.
    REQUIRE(legacy.loose->isWindow());
    LayoutTestStore store;
    // No version is written here, which is what makes the store an older one.
    layoutPut(*store, "window", "layout", legacy.window.saveState());
    // The older form lists its docks in a single text, here two names, and keeps the bytes of each
    // under a key with the dock's name. "Gone" has an empty entry, whose key must be removed all
    // the same.
    layoutPut(*store, "window", "dockwidgets", QStringLiteral("Extra||Gone"));
    layoutPut(*store, "window", "Extra", legacyDockBytes(true, false, 5, 6, 250, 260, true));
    layoutPut(*store, "window", "Gone", QByteArray());

    CKrMainWindowLayoutImpl layout(1);
    // The parts are read in two calls. The dock records must still be there for the second one,
    // even though the older keys are removed along the way.
    layout.LoadSettings(*store, CKrMainWindowLayout::kToolBars, CKrString());
    layout.LoadSettings(*store, CKrMainWindowLayout::kDockWidgets, CKrString());

    for (const char* name : {"layers", "blocks"}) {
        CAPTURE(name);
        const DockWidgetData* tabbed = layout.FindDockWidgetData(CKrString(QString::fromLatin1(name)));
        REQUIRE(tabbed);
        CHECK(tabbed->dockpos == 1);
        CHECK_FALSE(tabbed->floating);
    }
    const DockWidgetData* floater = layout.FindDockWidgetData(CKrString("floater"));
    REQUIRE(floater);
    CHECK(floater->floating);
    CHECK(floater->x == floatingGeometry.x());
    CHECK(floater->y == floatingGeometry.y());
    CHECK(floater->w == floatingGeometry.width());
    CHECK(floater->h == floatingGeometry.height());
    // The window has no dock of this name, so this record can come only from the dock's own bytes.
    const DockWidgetData* extra = layout.FindDockWidgetData(CKrString("extra"));
    REQUIRE(extra);
    CHECK(extra->visible);
    CHECK(extra->ontop);
    CHECK(extra->w == 250);
    CHECK(extra->h == 260);

    struct Expected
    {
        const char* name;
        bool visible;
        int row, column;
    };
    // One line of two toolbars, then a line of two: each keeps its place in
    // its line.
    const Expected expected[] = {{"standard", true, 0, 0}, {"styles", false, 0, 1}, {"draw", true, 1, 0}};
    for (const Expected& e : expected) {
        CAPTURE(e.name);
        const ToolBarData* record = layout.GetToolBarData(CKrString(QString::fromLatin1(e.name)), false);
        REQUIRE(record);
        CHECK(record->dockArea == 4);
        CHECK(record->visible == e.visible);
        CHECK(record->dockRow == e.row);
        CHECK(record->dockColumn == e.column);
        CHECK_FALSE(record->floating);
    }
    const ToolBarData* loose = layout.GetToolBarData(CKrString("loose"), false);
    REQUIRE(loose);
    CHECK(loose->floating);
    CHECK(loose->x == looseGeometry.x());
    CHECK(loose->y == looseGeometry.y());
    // Although it floats, the toolbar keeps its place in the second line, right after "draw".
    CHECK(loose->dockRow == 1);
    CHECK(loose->dockColumn == 1);

    // The store now holds the current form only.
    const CKrString group("window");
    CHECK(store->GetValue<int>(group, CKrString("version")) == 2);
    for (const char* key : {"layout", "Extra", "Gone"})
        CHECK_FALSE(store->ContainsKey(group, CKrString(QString::fromLatin1(key))));
    // The current form uses "dockwidgets" as the name of a group, where the older one had a value.
    // So the check asks for the type of a value under that name and not whether the name exists.
    CHECK(store->GetValueType(group, CKrString("dockwidgets")) == 0);
    CHECK(store->ContainsKey(CKrString("window/toolbars/standard"), CKrString("column")));
    CHECK(store->ContainsKey(CKrString("window/dockwidgets/floater"), CKrString("floating")));
}

TEST_CASE("an older state blob that is not a main-window state changes no record")
{
    LegacyLayoutWindow legacy;
    QByteArray state = legacy.window.saveState();
    // The stream writes the highest byte first, so 255 is stored as 00 00 00 ff. Changing the
    // fourth byte to 7f makes the number 127.
    state[3] = char(0x7f); // the first int is no longer 255
    LayoutTestStore store;
    layoutPut(*store, "window", "layout", state);
    CKrMainWindowLayoutImpl layout(1);
    layoutFill(layout, {});
    layout.LoadSettings(*store, CKrMainWindowLayout::kToolBars | CKrMainWindowLayout::kDockWidgets, CKrString());
    CHECK(layout.GetDockRecords().empty());
    CHECK(layout.GetToolBarRecords().empty());
    // The store is marked as current even though nothing could be taken from the older state.
    CHECK(store->GetValue<int>(CKrString("window"), CKrString("version")) == 2);
}

TEST_CASE("a damaged older state nesting dock areas without end is refused, not followed")
{
    QByteArray state;
    QDataStream stream(&state, QIODevice::WriteOnly);
    stream << qint32(255) << qint32(0) << quint8(0xfd) << qint32(1) << qint32(0) << QSize(10, 10);
    // Every round opens one more area inside the last and none is closed. A reader that calls
    // itself for each level without a limit would go 200000 calls deep and run out of stack.
    for (int level = 0; level < 200000; ++level)
        stream << quint8(0xfc) << quint8(1) << qint32(1) << quint8(0xfc) << qint32(0) << qint32(0) << qint32(0)
               << qint32(0);
    LayoutTestStore store;
    layoutPut(*store, "window", "layout", state);
    CKrMainWindowLayoutImpl layout(1);
    layout.LoadSettings(*store, CKrMainWindowLayout::kDockWidgets, CKrString());
    // Nothing of the damaged state may remain as a record, not even from the levels read before it
    // was refused.
    CHECK(layout.GetDockRecords().empty());
    CHECK(store->GetValue<int>(CKrString("window"), CKrString("version")) == 2);
}
