// Dockable items: palette sets with their tabs, listeners, records and
// opacity, palettes, and control bars in docks of the main window.
#include "KrControlBarImpl.h"
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrPaletteImpl.h"
#include "KrPaletteSetImpl.h"
#include "KrSystemServicesStub.h"
#include "KrDocumentManagerStub.h"
#include "KrProfileStubs.h"
#include "KrMainWindowLayout.h"
#include "KrUIStub.h"
#include "KrDockableItems.h"
#include "KrWebView.h"
#include <QApplication>
#include <QDockWidget>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <doctest/doctest.h>
#include <memory>
#include <stdexcept>

namespace {
// The main window as the program's main frame.
class PaletteTestServices : public CKrSystemServicesStub
{
public:
    // Null until PaletteTestWorld has built its window, so code that runs during the window's
    // construction finds no main frame.
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrUI* GetUI() override { return &ui; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrMainFrame* frame = nullptr;
    CKrDocumentManagerStub documents;
    CKrProfileManagerStub profiles;
    struct UI : CKrUIStub
    {
        CKrMainWindowLayoutImpl layout{1};
        CKrMainWindowLayout& GetMainWindowLayout(int) override { return layout; }
    } ui;
};

// Puts the test services in place of the current ones for its lifetime and builds a main window on
// them. Items created in a test find that window through the services, so the world has to be
// declared before them and outlive them.
struct PaletteTestWorld
{
    PaletteTestServices services;
    // Member initialisers run before the constructor's body, so this still reads the services that
    // were installed earlier.
    CKrSystemServices* previous = GetKrSystemServices();
    std::unique_ptr<CKrMainWindowImpl> window;
    PaletteTestWorld()
    {
        SetKrSystemServices(&services);
        // The services are installed first because the window may ask for them while it is being
        // built; the frame can be set when the window exists.
        window = std::make_unique<CKrMainWindowImpl>();
        services.frame = window.get();
    }
    ~PaletteTestWorld()
    {
        // The window is destroyed by hand while the test services are still installed. Left to the
        // member's own destruction, it would go after the earlier services were put back.
        window.reset();
        SetKrSystemServices(previous);
    }
    // Gives null when the item has no dock widget or it is not a QDockWidget.
    QDockWidget* dockOf(CKrDockableItem& item) const { return qobject_cast<QDockWidget*>(item.GetDockWidget()); }
    int docksNamed(const char* name) const
    {
        int n = 0;
        // The wanted name is lower-cased and the dock's is not, so a dock counts when GetName()
        // gives lower case: "Blocks" finds "blocks".
        for (CKrDockWidget* dock : window->GetDockWidgets())
            n += dock->GetName() == QString::fromLatin1(name).toLower() ? 1 : 0;
        return n;
    }
};

// A palette with a plain page.
struct PaletteTestPage : CKrPaletteImpl
{
    explicit PaletteTestPage(const char* name)
    {
        CreateHostedPalette(CKrString(name), 0, 0, 0, nullptr);
    }
};

// Writes each call down as one string, in order, so a test can compare the whole list and notice
// an extra or repeated call. A missing palette is written as "-", so a change from none to A reads
// "active ->A".
struct PaletteTestListener : CKrPaletteSetListener
{
    QStringList heard;
    void OnHidden(bool hidden) override { heard << QStringLiteral("hidden %1").arg(hidden); }
    void OnActivePaletteChanged(CKrPalette* before, CKrPalette* now) override
    {
        heard << QStringLiteral("active %1>%2")
                     .arg(before ? QString(before->GetName()) : QStringLiteral("-"),
                          now ? QString(now->GetName()) : QStringLiteral("-"));
    }
    void OnTabClicked(int index) override { heard << QStringLiteral("click %1").arg(index); }
};
} // namespace

TEST_CASE("palette set: tab positions follow the dock area; empty-set lookups")
{
    PaletteTestWorld world;
    CKrPaletteSetImpl set;
    // The area numbers are Qt's: 1 left, 2 right, 4 top, 8 bottom. The tabs go on the side that
    // faces the middle of the window: East for left, North for bottom, South for top.
    REQUIRE(set.Create(CKrString("Layers"), 1, 15, 200, 300));
    QTabWidget* tabs = set.GetTabWidget();
    REQUIRE(tabs);
    CHECK(tabs->tabPosition() == QTabWidget::East);
    // The signal is emitted by hand, so this tests the set's reaction without moving the dock.
    emit world.dockOf(set)->dockLocationChanged(Qt::BottomDockWidgetArea);
    CHECK(tabs->tabPosition() == QTabWidget::North);
    emit world.dockOf(set)->dockLocationChanged(Qt::TopDockWidgetArea);
    CHECK(tabs->tabPosition() == QTabWidget::South);
    // Floating has no area of its own, so the tabs keep the position of the last one, here South
    // from the top area.
    set.Dock(0);
    CHECK(tabs->tabPosition() == QTabWidget::South);
    CHECK(set.IsFloating());

    CHECK(set.IndexOfPalette(nullptr) == -1);
    // The message is compared as well as the type, so changing either breaks this check.
    CHECK_THROWS_WITH_AS(set.GetPalette(0), "invalid vector subscript", std::out_of_range);
    CHECK(set.GetActivePalette() == nullptr);
}

TEST_CASE("palette set: Dock records the area, the size only with both lengths; Dock(0) floats")
{
    PaletteTestWorld world;
    CKrPaletteSetImpl set;
    REQUIRE(set.Create(CKrString("Props"), 2, 15, 200, 300));
    CKrDockWidget* dock = world.window->FindDockWidgetByContent(set.GetContentWidget());
    REQUIRE(dock);
    // A copy, so it keeps the old values to compare with after the next call.
    DockWidgetData before = dock->GetData();
    // A length of -1 counts as not given, and then the other is dropped too: the 300 is not
    // recorded, and nothing becomes pending.
    set.Dock(1, -1, 300);
    DockWidgetData after = dock->GetData();
    CHECK(after.dockpos == 1);
    CHECK_FALSE(after.floating);
    CHECK(after.w == before.w);
    CHECK(after.h == before.h);
    CHECK_FALSE(after.pending);
    // Area 8 is the bottom. With both lengths given, 200 by 300 is recorded and waits to be
    // applied.
    set.Dock(8, 200, 300);
    after = dock->GetData();
    CHECK(after.dockpos == 8);
    CHECK(after.w == 200);
    CHECK(after.h == 300);
    CHECK(after.pending);
    // The size waits for the palette to show, then the record is no longer
    // pending.
    set.Dock(8);
    CHECK(dock->GetData().pending);
    // The window is made larger than the recorded size, so a dock 300 high has room in it. Showing
    // the dock and processing events is what applies the size and clears pending.
    world.window->resize(900, 800);
    world.window->show();
    QDockWidget* widget = world.dockOf(set);
    widget->show();
    QApplication::processEvents();
    CHECK(widget->isVisible());
    CHECK_FALSE(dock->GetData().pending);
    // A palette of the new generation joining an area where others of its
    // generation are docked takes their tab group's size, not its record's.
    bool joined = false;
    for (QDockWidget* other : world.window->findChildren<NewCKrPaletteWidget*>())
        if (other != widget && other->isVisible() && !other->isFloating() &&
            world.window->dockWidgetArea(other) == Qt::BottomDockWidgetArea)
            joined = true;
    // In a shared area the height is the tab group's, so just the area can be checked. Without
    // such a neighbour the dock must have the recorded 300.
    if (joined || !qobject_cast<NewCKrPaletteWidget*>(widget))
        CHECK(world.window->dockWidgetArea(widget) == Qt::BottomDockWidgetArea);
    else
        CHECK(widget->height() == 300);
    set.Dock(0);
    CHECK(dock->GetData().floating);
    CHECK(set.GetDockArea() == 0);
}

TEST_CASE("palette set: listeners hear tab changes once, clicks on other tabs only; removing reads no stale entry")
{
    PaletteTestWorld world;
    // The pages outlive the set that lists them.
    PaletteTestPage a("A"), b("B"), c("C");
    CKrPaletteSetImpl set;
    REQUIRE(set.Create(CKrString("Tools"), 2, 15, 200, 300));
    set.AddPalette(&a);
    set.AddPalette(&b);
    set.AddPalette(&c);
    PaletteTestListener listener;
    // Added after the three palettes, so the list starts empty and holds nothing about their
    // adding.
    set.AddListener(&listener);
    PaletteTestListener stranger;
    // Removing a listener that was not added must leave the others registered, as the next check
    // shows.
    set.RemoveListener(&stranger);

    // The first palette added is the active one, hence A as the one before. One switch gives one
    // entry, although the tab widget changes as well.
    set.SetActivePalette(&b);
    CHECK(listener.heard == QStringList{QStringLiteral("active A>B")});
    listener.heard.clear();
    // Tab 1 is B, which is already active, so nothing is reported. Tab 2 is C and gives the click
    // alone: this handler does not switch palettes itself.
    set.OnTabBarClicked(1);
    CHECK(listener.heard.isEmpty());
    set.OnTabBarClicked(2);
    CHECK(listener.heard == QStringList{QStringLiteral("click 2")});
    listener.heard.clear();

    // The current palette (and the one after it) go; switching reads only
    // palettes that are left.
    set.SetActivePalette(&c);
    // Removing the active last palette leaves an old index of 2 with two palettes. The index must
    // end up at -1 or within the new count.
    set.RemovePalette(&c);
    CHECK(set.GetCurrentIndex() >= -1);
    CHECK(set.GetCurrentIndex() < int(set.GetPaletteCount()));
    set.RemovePalette(&b);
    // Goes through the tab widget, so the set's own handler for a tab change runs with a single
    // palette left. A remembered index of 1 or 2 would read past the end.
    set.GetTabWidget()->setCurrentIndex(0);
    CHECK(set.GetPaletteCount() == 1);
    CHECK(set.GetActivePalette() == &a);
    CHECK(set.GetCurrentIndex() == 0);
    set.RemoveListener(&listener);
}

TEST_CASE("palette set: names, inserted palettes' tabs, opacity before and after Create, a second Create")
{
    PaletteTestWorld world;
    CKrPaletteSetImpl set;
    // Before Create: no crash, the value is kept.
    set.SetOpacity(50);
    // Opacity is set in percent and read as a fraction: 50 becomes 0.5.
    CHECK(set.GetOpacity() == doctest::Approx(0.5));
    REQUIRE(set.Create(CKrString("Blocks"), 2, 15, 200, 300));
    // The value kept from before Create must reach the effect on the new dock, not just the
    // getter.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(set.GetDockWidget()->graphicsEffect());
    REQUIRE(effect);
    CHECK(effect->opacity() == doctest::Approx(0.5));
    set.SetOpacity(80);
    CHECK(set.GetOpacity() == doctest::Approx(0.8));

    PaletteTestPage added("Added"), inserted("Inserted");
    set.AddPalette(&added);
    // Inserting at 0 moves the first palette to tab 1. The renames below must therefore find a tab
    // by its palette's present position, not by the order of adding.
    set.InsertPalette(0, &inserted);
    CHECK(set.IndexOfPalette(&inserted) == 0);
    added.SetName(CKrString("Renamed"));
    inserted.SetName(CKrString("Renamed too"));
    CHECK(set.GetTabWidget()->tabText(1) == "Renamed");
    CHECK(set.GetTabWidget()->tabText(0) == "Renamed too");

    // Renaming the set changes the tab widget's object name, while GetName() still gives the name
    // from Create.
    set.SetName(CKrString("Other"));
    CHECK(set.GetTabWidget()->objectName() == "Other");
    CHECK(set.GetName() == "Blocks");

    // Both pages were declared after the set and are destroyed before it, so they have to leave
    // its list here.
    set.RemovePalette(&added);
    set.RemovePalette(&inserted);
    CHECK(world.docksNamed("Blocks") == 1);
    REQUIRE(set.Create(CKrString("Blocks"), 1, 15, 200, 300));
    // Delivers deletions that were put off with deleteLater(), so a replaced dock is really gone
    // before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(world.docksNamed("Blocks") == 1);
    CHECK(set.GetOpacity() == doctest::Approx(0.8));
}

TEST_CASE("palette: a web palette needs a web view")
{
    CKrPaletteImpl web;
    CKrWebWidgetManager& manager = CKrWebWidgetManager::GetManager();
    // The manager is shared by the whole program, so its setting is saved here and put back at the
    // end.
    const bool was = manager.AreViewsEnabled();
    manager.SetViewsEnabled(false);
    CHECK_FALSE(web.CreateWebPalette(CKrString("Web"), CKrString("<p>x</p>")));
    CHECK(web.GetContentWidget() == nullptr);
    manager.SetViewsEnabled(true);
    // The same object can be created after the failed attempt, which left no content widget
    // behind.
    CHECK(web.CreateWebPalette(CKrString("Web"), CKrString("<p>x</p>")));
    REQUIRE(web.GetContentWidget());
    CHECK(web.GetContentWidget()->objectName() == "webView");
    manager.SetViewsEnabled(was);
}

TEST_CASE("control bar: a dock of the given name; deleting the bar removes its dock")
{
    PaletteTestWorld world;
    auto bar = std::make_unique<CKrControlBarImpl>();
    REQUIRE(bar->Create(CKrString("Viewer"), CKrString("ViewerDock"), 0, 2, 15, 50, 50, -1, -1, 200, 200));
    // The second string names the dock; the first is the bar's name and the dock's title.
    CHECK(world.docksNamed("ViewerDock") == 1);
    CHECK(bar->GetName() == "Viewer");
    QPointer<QWidget> dock = bar->GetDockWidget();
    REQUIRE(dock);
    CHECK(dock->windowTitle() == "Viewer");
    CHECK(bar->GetContentWidget()->inherits("QWinHost"));
    // The dock must leave the window's list at once. The widget itself may live until the deferred
    // deletions are delivered, which the QPointer then shows.
    bar.reset();
    CHECK(world.docksNamed("ViewerDock") == 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(dock.isNull());
}

TEST_CASE("dockable items: the program's creator makes them; RestoreLayout needs a floating or docked record")
{
    CKrDockableItemCreator* creator = CKrDockableItems::GetCreator();
    REQUIRE(creator);
    // The caller owns what the creator returns, so each result goes into a unique_ptr.
    std::unique_ptr<CKrPalette> palette(CKrDockableItems::CreatePalette());
    CHECK(dynamic_cast<CKrPaletteImpl*>(palette.get()));

    PaletteTestWorld world;
    std::unique_ptr<CKrPaletteSet> set(CKrDockableItems::CreatePaletteSet());
    REQUIRE(set);
    REQUIRE(set->Create(CKrString("Restored"), 2, 15, 200, 300));
    std::unique_ptr<CKrPaletteSet> other(CKrDockableItems::CreatePaletteSet());
    REQUIRE(other->Create(CKrString("Other"), 2, 15, 200, 300));
    // No layout has been saved yet, so there is no record to restore from.
    CHECK_FALSE(set->RestoreLayout());
    world.services.ui.layout.Save(world.window.get(), 2, true);
    // Points into the stored layout, so the edits below change what the next RestoreLayout()
    // reads.
    DockWidgetData* record = world.services.ui.layout.FindDockWidgetData(CKrString("Restored"));
    REQUIRE(record);
    record->floating = false;
    // Neither floating nor in an area: such a record gives no place, and it is refused.
    record->dockpos = 0;
    CHECK_FALSE(set->RestoreLayout());
    // Area 1 is the left, while the set was created in area 2, the right. Finding it on the left
    // shows that the record was applied.
    record->dockpos = 1;
    DockWidgetData* otherRecord = world.services.ui.layout.FindDockWidgetData(CKrString("Other"));
    REQUIRE(otherRecord);
    // The other set's record now differs from its real state, so restoring more than the one set
    // would make that dock float.
    otherRecord->floating = true;
    CHECK(set->RestoreLayout());
    CHECK(world.window->dockWidgetArea(qobject_cast<QDockWidget*>(set->GetDockWidget())) == Qt::LeftDockWidgetArea);
    // Only that dock is restored.
    CHECK_FALSE(qobject_cast<QDockWidget*>(other->GetDockWidget())->isFloating());
}
