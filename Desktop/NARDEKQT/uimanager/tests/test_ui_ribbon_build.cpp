// The ribbon built from the workspace in force on the program's ribbon bar:
// the pages of the tabs, RIBBONSTATE and the menu bar, emptying the ribbon,
// the live widgets enabled and shown, the menus in ribbon mode, and the
// quick access bar and application menu.
#include "KrApplicationPeers.h"
#include "KrApplicationStub.h"
#include "KrVariableSources.h"
#include "KrConstraints.h"
#include "KrDebugSettings.h"
#include "KrLogger.h"
#include "KrTestSupport.h"
#include "KrMainFrameStub.h"
#include "KrInputPointManagerStub.h"
#include "KrNotifications.h"
#include "KrToolBars.h"
#include "KrNewWorkspaceName.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonModule.h"
#include "KrUIImportTestWorld.h"
#include "KrUIRibbonMenusImpl.h"
#include "KrUIRibbonTabsImpl.h"
#include "KrXmlTree.h"
#include "QtnRibbonBar.h"
#include "QtnRibbonSystemPopup.h"
#include "KrUIMenuActions.h"
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <gsl/gsl>
#include <map>
#include <functional>
#include <tuple>

namespace {
// The main window's toolbar registry: which toolbars show, and the calls.
class RibbonBuildToolBars : public CKrToolBars
{
public:
    // No toolbar object can be looked up here, so the tests see toolbars solely as UIDs passing
    // through the two visibility methods below.
    CKrToolBar* FindToolBar(const CKrString&) const override { return nullptr; }
    // Visibility is answered from the UID list that a test can fill directly, so a toolbar can
    // count as shown without any earlier call to SetToolBarVisible.
    bool IsToolBarVisible(const CKrUIToolbarItem* item) const override { return shown.contains(item->GetUID()); }
    void SetToolBarVisible(CKrUIToolbarItem* item, bool visible) override
    {
        // The call is noted before the state changes and even when it changes nothing, so a
        // comparison of the whole list catches repeated calls and a wrong order. Showing X twice
        // and hiding it once leaves X+, X+, X- in calls, and nothing in shown because removeAll
        // drops both copies.
        calls << QString(item->GetUID()) + (visible ? QLatin1Char('+') : QLatin1Char('-'));
        if (visible)
            shown << item->GetUID();
        else
            shown.removeAll(item->GetUID());
    }
    void RemoveToolBar(CKrToolBar*) override {}
    QStringList shown;
    QStringList calls;
};

// The status line's left text.
class RibbonBuildStatusBar : public CKrStatusBar
{
public:
    void BeginProgress(const CKrString&) override {}
    void EndProgress() override {}
    void SetProgress(double) override {}
    void SetText(const CKrString& shown, bool left) override
    {
        // Text for the right part is dropped, so a check of text cannot be satisfied by a message
        // that went to the other side.
        if (left)
            text = shown;
    }
    QString text;
};

// Holds the recording status bar and toolbar registry by value, so they live exactly as long as
// the window. Code under test reaches them through the frame pointer of the services.
class RibbonBuildWindow : public QMainWindow, public CKrMainFrameStub
{
public:
    QWidget* GetWidget() override { return this; }
    CKrStatusBar* GetStatusBar() override { return &statusBar; }
    RibbonBuildStatusBar statusBar;
    // The interface's getter is const but hands out a changeable registry. Casting the const away
    // is valid because the window that holds it is not itself a const object.
    CKrToolBars* GetToolBars() const override { return const_cast<RibbonBuildToolBars*>(&toolBars); }
    RibbonBuildToolBars toolBars;
};

// Stands in for the base world's services during a ribbon test and keeps two records: the ribbon
// frame's switches, and the argument chains sent to the drawing.
class RibbonBuildServices : public UIImportServices
{
public:
    void UpdateRibbonFrame(bool enable) override { frames << enable; }
    // Command arguments for the active drawing, as "type:value" items.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        // A chain is flattened to one string, and a value is written just for type 5005. A 5005
        // item holding _webhelp_on followed by a 5000 item becomes "5005:_webhelp_on 5000:", while
        // -5002 followed by 5000 becomes "-5002: 5000:".
        QStringList items;
        for (const OdResBuf* rb = chain.get(); rb; rb = rb->next().get())
            items << QString::number(rb->restype()) + QLatin1Char(':') +
                         (rb->restype() == 5005 ? QString(rb->getString()) : QString());
        arguments << items.join(QLatin1Char(' '));
        // The caller gets a null result chain, as nothing runs the arguments.
        return OdResBufPtr();
    }
    QList<bool> frames;
    QStringList arguments;
};

// A window with the program's ribbon bar over a manager whose current
// workspace shows the tabs of group "G".
struct RibbonBuildWorld : UIImportWorld
{
    // Members are destroyed in reverse order and before the base world: first the ribbon UI, then
    // the window with its widgets, then these services. The manager belongs to the base and
    // outlives them all, which is why the destructor has to detach it from the bar first.
    RibbonBuildServices ribbonServices;
    RibbonBuildWindow window;
    std::unique_ptr<CKrRibbonUI> ribbonUI = CreateKrRibbonUI();
    // Read by the member initialiser, so it holds the global ribbon UI from before the
    // constructor's body installs this world's own. The destructor puts it back.
    CKrRibbonUI* previousRibbonUI = GetKrRibbonUI();
    CKrRibbonBar* bar = nullptr;
    // Created without a parent. Ownership passes to the manager in SetClassicMenuBar, so no other
    // code may delete it.
    QMenuBar* classic = new QMenuBar;
    CKrUIGroup* group = nullptr;
    CKrUIWorkspace* workspace = nullptr;

    // Installs the global services and ribbon UI first, then creates the bar in the window and
    // hands it to the manager, and adds the group and workspace last. A test can therefore add
    // tabs at once and call UpdateRibbon.
    RibbonBuildWorld()
    {
        // The world's own services, recording the ribbon frame's switches.
        ribbonServices.host = &host;
        ribbonServices.profiles.profile = &profile;
        ribbonServices.ui = ui.get();
        ribbonServices.frame = &window;
        // Replaces the base world's services as the global ones. They are filled with the same
        // host, profile and manager, so what a test sets on the base members is seen through these
        // too.
        SetKrSystemServices(&ribbonServices);
        SetKrRibbonUI(ribbonUI.get());
        bar = ribbonUI->CreateRibbonBar(&window);
        window.setMenuWidget(bar->GetWidget());
        ui->SetRibbonBar(bar->GetWidget());
        ui->SetClassicMenuBar(classic);
        // "G" is the first group this constructor adds, which matters to the rule about tab
        // selectors. Its name also becomes the prefix of the page ids, as in "G.T1".
        group = addGroup("G", "Id_MainGroup");
        workspace = ui->CreateWorkspace(CKrString("WS"), CKrString());
        REQUIRE(ui->AddWorkspace(workspace));
        // The workspace is made current after it was added to the manager. It has no tabs yet;
        // addTab puts them in.
        ui->SetCurrentWorkspace(workspace);
    }
    ~RibbonBuildWorld()
    {
        // The manager outlives the window, so it must let go of the bar's widget before the
        // members are destroyed. Otherwise it would keep a pointer to a deleted widget.
        ui->SetRibbonBar(nullptr);
        // The manager deletes the classic bar it holds.
        ui->SetClassicMenuBar(nullptr);
        SetKrRibbonUI(previousRibbonUI);
        // The base world's services become the global ones again before ribbonServices is
        // destroyed, so that the base's teardown does not run with a pointer to a dead object.
        SetKrSystemServices(&services);
        // One case of the rebuild test sets this process-wide setting. Clearing it here keeps it
        // from reaching the world that is built next.
        CKrDebugSettings::Unset(CKrString("startpage"));
    }
    CKrUIGroup* addGroup(const char* name, const char* id)
    {
        // The name goes into the page ids and is the key for RemoveGroup, while the id is a
        // separate string. Both are set before the group joins the manager.
        CKrUIGroup* added = ui->CreateGroup(CKrString(name), CKrString());
        added->SetId(CKrString(id));
        REQUIRE(ui->AddGroup(added));
        return added;
    }
    // The manager's main group.
    CKrUIGroup* addMainGroup()
    {
        CKrUIGroup* main = ui->CreateGroup(CKrString("MAIN"), CKrString());
        main->SetId(CKrString("ID_MAIN"));
        // The flag is set before the group is added, and the check after AddGroup confirms that
        // the manager now answers with this group as its main one.
        main->SetMainGroup(true);
        REQUIRE(ui->AddGroup(main));
        REQUIRE(ui->GetMainGroup() == main);
        return main;
    }
    // Defines a tab in a group and, unless shown is false, lists it in the workspace as well. The
    // ribbon's pages follow the workspace's list, so a tab that is in the group alone gets no page
    // from here.
    CKrUIRibbonTab* addTab(const char* uid, const char* text, CKrUIGroup* owner = nullptr, bool shown = true)
    {
        // A null owner means group "G". With another owner the page id takes that group's name:
        // addTab("T3", "Later", later) gives "Z.T3" when later is the group "Z".
        owner = owner ? owner : group;
        CKrUIRibbonTab* tab = ui->CreateRibbonTab(CKrString(uid));
        KrUIRibbonTabImpl(tab)->SetText(CKrString(text));
        REQUIRE(owner->GetRibbonTabs()->Add(tab));
        if (shown)
            REQUIRE(workspace->GetRibbonTabs()->Add(tab));
        return tab;
    }
    CKrUIRibbonPanel* addPanel(CKrUIRibbonTab* tab, const char* uid)
    {
        // The panel goes into the collection of the tab's group first and then into the tab's own
        // list. The group is read from the tab, so the tab must already belong to one, as it does
        // after addTab.
        CKrUIRibbonPanel* panel = ui->CreateRibbonPanel(CKrString(uid));
        REQUIRE(tab->GetGroup()->GetRibbonPanels()->Add(panel));
        REQUIRE(tab->GetPanels()->Add(panel));
        return panel;
    }
    CKrUIRibbonRow* addRow(CKrUIRibbonPanel* panel)
    {
        // Rows get an empty uid, so tests reach them by the returned pointer or by their index in
        // the panel.
        CKrUIRibbonRow* row = ui->CreateRibbonRow(CKrString());
        REQUIRE(panel->GetRows()->Add(row));
        return row;
    }
    CKrUIRibbonRowItem* addItem(CKrUIRibbonRowItemCollection* items, int kind, const char* id)
    {
        // The kind decides the class of the object that comes back. Callers cast the result
        // statically to that class, so the kind and the cast must be changed together.
        CKrUIRibbonRowItem* item = ui->CreateRibbonRowItem(kind, CKrString());
        item->SetId(CKrString(id));
        REQUIRE(items->Add(item));
        return item;
    }
    // Lists the bar's pages in their order, with the state added to the id, so that one comparison
    // covers presence, order, visibility and enabling. A tab that is both hidden and disabled
    // would read "G.T (hidden) (disabled)".
    QStringList pageNames() const
    {
        QStringList names;
        for (int i = 0; i < bar->GetTabCount(); ++i)
            names << QString(bar->GetTab(i)->GetId()) +
                         (bar->GetTab(i)->IsVisible() ? QString() : QStringLiteral(" (hidden)")) +
                         (bar->GetTab(i)->IsEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return names;
    }
    // Adds a document to the list without making it the active one. A test that needs an active
    // drawing also calls ActivateDocument.
    void openDocument() { ribbonServices.documents.documents.push_back(std::make_shared<UIModelDocument>()); }
};

// The widget of the id below the page's group.
QWidget* ribbonBuildWidget(QWidget* page, const char* id)
{
    // The ribbon's widgets carry the item's id as their object name, and the search goes through
    // all levels below the page. A null page gives null, so a page that was not found fails in the
    // caller's check. The comparison of names is exact in case.
    return page ? page->findChild<QWidget*>(QString::fromLatin1(id)) : nullptr;
}

// What counts for the ribbon is that constraint utilities are registered at all, so the calls
// return zero or null.
class RibbonBuildConstraints : public CKrConstraintUtils
{
public:
    OdUInt64 Call1(OdUInt64, OdUInt64, OdUInt64, bool) override { return 0; }
    OdUInt64 Call2(OdUInt64) override { return 0; }
    OdUInt64 Call3(OdUInt64, OdUInt64) override { return 0; }
    OdUInt64 Call4(OdUInt64, OdUInt64) override { return 0; }
    OdUInt64 Call5(OdUInt64) override { return 0; }
    CKrConstraintEvaluator* GetEvaluator() override { return nullptr; }
};
} // namespace

// A case changes a new world through its setup and then runs one full rebuild. The four checks
// read the results that belong together: the system variable, the pages, the minimised state, and
// the flag that asks for another rebuild.
TEST_CASE("a full rebuild follows the workspace: pages of the tabs and RIBBONSTATE, or the menu bar")
{
    struct Case
    {
        const char* name;
        // Runs after the world's constructor and before UpdateRibbon, so it can add tabs to the
        // current workspace and also overwrite values that the constructor set.
        std::function<void(RibbonBuildWorld&)> setup;
        int ribbonState;
        QStringList pages;
        bool minimized;
    };
    const std::vector<Case> cases = {
        {"a workspace without tabs turns the ribbon off",
         [](RibbonBuildWorld& w) { w.host.setRIBBONSTATE(1); }, 0, {}, true},
        {"a workspace with tabs turns it on, one page per tab by group and id",
         [](RibbonBuildWorld& w) {
             // The states are set on the tab definitions before the build. Disabled and hidden
             // tabs still get a page, so the bar counts three pages and marks two of them.
             w.addTab("T1", "Home");
             w.addTab("T2", "Insert")->SetEnabled(false);
             w.addTab("T3", "View")->SetVisible(false);
         },
         1, {"G.T1", "G.T2 (disabled)", "G.T3 (hidden)"}, false},
        {"the first group's selectors keep their tabs off the pages, a later group's do not",
         [](RibbonBuildWorld& w) {
             // The group "Z" comes after "G", so its selector S2 has no effect although it names
             // T3 and T1. Selector S1 of "G" takes T2 away, which leaves "G.T1" and "Z.T3".
             CKrUIGroup* later = w.addGroup("Z", "Id_Z");
             w.addTab("T1", "Home");
             w.addTab("T2", "Edit");
             w.addTab("T3", "Later", later);
             CKrUIRibbonTabSelector* first = w.ui->CreateRibbonTabSelector(CKrString("S1"));
             first->AddTabs(CKrString("T2"));
             REQUIRE(w.group->GetRibbonTabSelectors()->Add(first));
             CKrUIRibbonTabSelector* second = w.ui->CreateRibbonTabSelector(CKrString("S2"));
             second->AddTabs(CKrString("T3,T1"));
             REQUIRE(later->GetRibbonTabSelectors()->Add(second));
         },
         1, {"G.T1", "Z.T3"}, false},
        {"input devices only with a tablet device, parametric only with constraint utilities",
         [](RibbonBuildWorld& w) {
             // T1 is there to show that the ribbon was built and that just the other two were left
             // out. The ids are written here in a different case than in the test below, where the
             // same tab appears once its device exists, so they are matched without regard to
             // case.
             w.addTab("T1", "Home");
             w.addTab("id_inputdevices", "Devices");
             w.addTab("ID_TabParametric", "Parametric");
         },
         1, {"G.T1"}, false},
        {"no document, the no-document state and a hidden last page: minimized, the menu bar, no page",
         [](RibbonBuildWorld& w) {
             w.addTab("T1", "Home");
             // The bar is detached while the no-document state changes, so that the change itself
             // has no ribbon to act on. What is checked afterwards comes from UpdateRibbon alone.
             w.ui->SetRibbonBar(nullptr);
             w.ui->SetNoDocumentState(true, false);
             w.ui->SetRibbonBar(w.bar->GetWidget());
         },
         0, {}, true},
        {"the same with \"startpage\" set builds the pages",
         [](RibbonBuildWorld& w) {
             w.addTab("T1", "Home");
             w.ui->SetRibbonBar(nullptr);
             w.ui->SetNoDocumentState(true, false);
             w.ui->SetRibbonBar(w.bar->GetWidget());
             // Everything else is as in the case above, so the setting alone makes the difference
             // between an empty minimised ribbon and a built one.
             CKrDebugSettings::Set(CKrString("startpage"), CKrString("1"));
         },
         1, {"G.T1"}, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Each case needs its own world, because the setups add tabs and groups, and change the
        // document state, without undoing it.
        RibbonBuildWorld world;
        c.setup(world);
        world.ui->UpdateRibbon();
        CHECK(world.host.getRIBBONSTATE() == c.ribbonState);
        CHECK(world.pageNames() == c.pages);
        CHECK(world.bar->IsMinimized() == c.minimized);
        // A rebuild that made pages clears the flag, while one that ended without pages leaves it
        // set, so that a later rebuild still does the full work.
        CHECK(world.bar->IsRebuildPending() == c.pages.isEmpty());
    }
}

TEST_CASE("the tablet and constraint tabs come with their device and utilities")
{
    RibbonBuildWorld world;
    world.addTab("ID_InputDevices", "Devices");
    world.addTab("ID_TabParametric", "Parametric");
    // Neither yet.
    world.ui->UpdateRibbon();
    // The workspace lists two tabs, yet both are held back, so the result is empty. This shows
    // that the pages found further down are due to the device and the utilities.
    CHECK(world.pageNames() == QStringList());
    // The tablet object and the constraint utilities are global. Both are put in place before the
    // second rebuild and taken away before the pages are read, which works because built pages do
    // not ask for them again.
    CKrTabletUtils::Create()->SetDeviceAvailable(true);
    RibbonBuildConstraints constraints;
    CKrConstraintUtils* previous = GetConstraintUtils();
    SetConstraintUtils(&constraints);
    world.ui->UpdateRibbon();
    // The earlier utilities go back before the local object leaves its scope, since the global
    // pointer would otherwise point at a dead object.
    SetConstraintUtils(previous);
    CKrTabletUtils::Destroy();
    CHECK(world.pageNames() == QStringList({"G.ID_InputDevices", "G.ID_TabParametric"}));
}

// The steps build on each other: the pages and the rebuild flag left by one step are the starting
// point of the next, so their order must be kept.
TEST_CASE("emptying the ribbon, the light rebuild and the automated-test mode")
{
    RibbonBuildWorld world;
    world.addTab("T1", "Home");
    world.ui->UpdateRibbon();
    REQUIRE(world.pageNames() == QStringList({"G.T1"}));

    // The rebuild flag is clear: the pages stay.
    world.ui->ClearRibbon();
    CHECK(world.pageNames() == QStringList({"G.T1"}));

    // The light path in the no-document state keeps the pages enabled (their
    // controls that need a drawing are held disabled) and gives them their
    // states back after.
    world.ui->SetRibbonBar(nullptr);
    // The bar is taken off around both state changes in this part, so the pages are touched by the
    // following RebuildRibbon call and not by the change of state.
    world.ui->SetNoDocumentState(true, false);
    world.ui->SetRibbonBar(world.bar->GetWidget());
    world.ui->RebuildRibbon();
    // pageNames would add "(disabled)" to a page that is not enabled, so the plain name also
    // proves that the page kept its state without a document.
    CHECK(world.pageNames() == QStringList({"G.T1"}));
    world.ui->SetRibbonBar(nullptr);
    world.ui->SetNoDocumentState(false, false);
    world.ui->SetRibbonBar(world.bar->GetWidget());
    world.ui->RebuildRibbon();
    CHECK(world.pageNames() == QStringList({"G.T1"}));

    // In the automated-test mode nothing is rebuilt.
    world.addTab("T2", "More");
    // A new tab is waiting and the flag is raised, so a rebuild would have both a reason and
    // something to show. The absence of T2 below is thus owed to the environment variable alone.
    world.bar->SetRebuildPending(true);
    qputenv("ATFINSTANCEID", "7");
    world.ui->RebuildRibbon();
    // The variable belongs to the whole process and is removed right after the one call, so the
    // later rebuilds here and in other tests are not skipped.
    qunsetenv("ATFINSTANCEID");
    CHECK(world.pageNames() == QStringList({"G.T1"}));

    // With the flag set the ribbon empties, and the next rebuild has both.
    world.ui->ClearRibbon();
    // The flag raised before the skipped rebuild is still set, and so ClearRibbon empties the bar
    // this time. The earlier call, with the flag clear, left the page in place.
    CHECK(world.bar->GetTabCount() == 0);
    world.ui->UpdateRibbon();
    CHECK(world.pageNames() == QStringList({"G.T1", "G.T2"}));

    // The deferred update empties the ribbon and builds it again.
    world.workspace->GetRibbonTabs()->Remove(world.group->GetRibbonTabs()->GetAt(0));
    // T1 was taken out of the workspace's list but is still defined in the group, so the result
    // shows that the pages follow the workspace. DoUpdate carries out the posted update at once,
    // without an event loop.
    world.ui->PostUpdate(0);
    world.ui->DoUpdate();
    CHECK(world.pageNames() == QStringList({"G.T2"}));
}

TEST_CASE("pages and groups are found by whole ids, and the live widgets follow the definitions")
{
    RibbonBuildWorld world;
    // "MyHome" comes first and ends in "Home", so a search by the end of the id would find the
    // wrong page. That is what the lookups of "Home" further down tell apart.
    CKrUIRibbonTab* myHome = world.addTab("MyHome", "Mine");
    CKrUIRibbonTab* home = world.addTab("Home", "Home");
    CKrUIRibbonPanel* draw = world.addPanel(home, "P_Draw");
    CKrUIRibbonRow* row = world.addRow(draw);
    auto* line = world.addItem(row->GetItems(), CKrUIRibbonItem::kCommandButton, "ID_Line");
    // The static cast relies on kSplitButton producing this class. The split button has an item
    // list of its own, to which the circle and the arc are added.
    auto* split = static_cast<CKrUIRibbonSplitButton*>(
        world.addItem(row->GetItems(), CKrUIRibbonItem::kSplitButton, "ID_CircleSplit"));
    auto* circle = world.addItem(split->GetItems(), CKrUIRibbonItem::kCommandButton, "ID_Circle");
    auto* arc = world.addItem(split->GetItems(), CKrUIRibbonItem::kCommandButton, "ID_Arc");
    // Command buttons and split-button entries show command definitions.
    for (auto [entry, command] : {std::make_pair(line, "^C^C_LINE"), std::make_pair(circle, "^C^C_CIRCLE"),
                                  std::make_pair(arc, "^C^C_ARC")}) {
        // Gives an entry a definition named after it, such as "ID_Line_Def" for "ID_Line". The
        // definition joins the group before the entry refers to it, so the entry points at
        // something that the group already holds.
        CKrUIItemDefinition* definition = world.ui->CreateItemDefinition(CKrString(QString(entry->GetId()) + "_Def"));
        REQUIRE(definition);
        definition->SetCommand(CKrString(command));
        REQUIRE(world.group->GetItemDefinitions()->Add(definition));
        static_cast<CKrUIRibbonCommandButton*>(entry)->SetDefinition(definition);
    }
    // Rows of one item: the built row ends with a stretch, so its item is
    // found; a row whose layout holds the item alone is not searched.
    auto* solo = world.addItem(world.addRow(draw)->GetItems(), CKrUIRibbonItem::kButton, "ID_Solo");
    // Built just like the row of "ID_Solo". The difference is made after the build, when the test
    // takes the stretch out of this row's layout.
    auto* lonely = world.addItem(world.addRow(draw)->GetItems(), CKrUIRibbonItem::kButton, "ID_Lonely");
    CKrUIRibbonPanel* unshown = world.addPanel(myHome, "P_Off");
    // The panel is hidden before the build, so no widget is made for "ID_OffPage" while its model
    // item has a parent panel and tab. This gives the case of an item that has a place but no
    // widget.
    unshown->SetHidden(true);
    auto* offPage = world.addItem(world.addRow(unshown)->GetItems(), CKrUIRibbonItem::kButton, "ID_OffPage");
    // Made without being added to a row, so no collection owns it and the test has to delete it
    // itself. It shares its id with the real "ID_Solo", which would make a lookup by id alone hit
    // that button.
    auto* parentless = static_cast<CKrUIRibbonButton*>(world.ui->CreateRibbonRowItem(CKrUIRibbonItem::kButton, CKrString()));
    parentless->SetId(CKrString("ID_Solo"));
    // The UI reactors hear of every control the ribbon makes.
    world.addItem(world.addRow(draw)->GetItems(), CKrUIRibbonItem::kControl, "ID_LayerCombo");
    struct ControlReactor : CKrUIReactor
    {
        // The widget arrives as a reference to a pointer, which a reactor could replace. This one
        // records it unchanged, so the pointer can be compared later with the widget on the page.
        void OnRibbonControlCreated(const CKrString& id, QWidget*& widget) override { made << qMakePair(QString(id), widget); }
        QList<QPair<QString, QWidget*>> made;
    } reactor;
    // The buttons show the definitions their control ids stand for.
    std::map<QString, CKrUIItemDefinition*> buttonDefinitions;
    for (const char* id : {"ID_Solo", "ID_Lonely", "ID_OffPage"}) {
        CKrUIItemDefinition* definition = world.ui->CreateItemDefinition(CKrString(QString::fromLatin1(id) + "_Def"));
        REQUIRE(world.group->GetItemDefinitions()->Add(definition));
        buttonDefinitions[QString::fromLatin1(id)] = definition;
    }
    // The contextual tab's image family answers the definitions.
    KrRibbonContextualFamily image = CKrRibbonContextualTab::Get().GetFamily(CKrRibbonContextualTab::kImage);
    // The lookup holds the map by reference. The map is declared before the guard below, so the
    // guard takes the lookup out of the registry before the map is destroyed.
    image.definitionLookup = [&buttonDefinitions](CKrUIGroup*, const CKrString& id) -> CKrUIItemDefinition* {
        const auto found = buttonDefinitions.find(QString(id));
        return found == buttonDefinitions.end() ? nullptr : found->second;
    };
    // Saves the image family when the guard is created, which is before the changed one is
    // registered, and puts it back on every way out of the test, including a failed REQUIRE.
    struct LookupGone
    {
        KrRibbonContextualFamily previous = CKrRibbonContextualTab::Get().GetFamily(CKrRibbonContextualTab::kImage);
        ~LookupGone() { CKrRibbonContextualTab::Get().RegisterFamily(CKrRibbonContextualTab::kImage, previous); }
    } lookupGone;
    CKrRibbonContextualTab::Get().RegisterFamily(CKrRibbonContextualTab::kImage, image);
    // The reactor listens during this single rebuild. It is a local object, so it must be removed
    // before the test ends, and its list holds the controls of one build.
    world.ui->AddUIReactor(&reactor);
    world.ui->UpdateRibbon();
    world.ui->RemoveUIReactor(&reactor);
    REQUIRE(world.pageNames() == QStringList({"G.MyHome", "G.Home"}));
    // The control is among them (the split and command buttons are told too).
    const auto control = std::find_if(reactor.made.begin(), reactor.made.end(), [](const QPair<QString, QWidget*>& m) {
        return m.first == QStringLiteral("ID_LayerCombo");
    });
    REQUIRE(control != reactor.made.end());
    // The pointer that the reactor received has to be the widget that ended up on the page. Index
    // 1 is "G.Home", as MyHome was added first.
    CHECK(control->second == ribbonBuildWidget(KrRibbonItemWidget(world.bar->GetTab(1)), "ID_LayerCombo"));

    // Home is not G.MyHome; the group by its id in any case.
    QWidget* page = world.ui->FindRibbonPage(CKrString("Home"));
    REQUIRE(page);
    CHECK(page->objectName() == QStringLiteral("G.Home"));
    CHECK(world.ui->FindRibbonPage(CKrString("G.Home")) == page);
    // Part of an id and an empty id must both give null. A search with "contains" would accept
    // either of them.
    CHECK(world.ui->FindRibbonPage(CKrString("ome")) == nullptr);
    CHECK(world.ui->FindRibbonPage(CKrString()) == nullptr);
    CHECK(world.ui->FindRibbonGroup(CKrString("p_draw"), page) == ribbonBuildWidget(page, "P_Draw"));
    // Without a page there is nothing to search in, so the result is null even though the group
    // exists on another page.
    CHECK(world.ui->FindRibbonGroup(CKrString("p_draw"), nullptr) == nullptr);

    CKrString tabId, panelId;
    bool inSplit = false;
    world.ui->GetRibbonItemLocation(arc, tabId, panelId, inSplit);
    CHECK(tabId == QStringLiteral("Home"));
    CHECK(panelId == QStringLiteral("P_Draw"));
    CHECK(inSplit);
    // inSplit is still true from the arc, so this call also proves that the flag is written for an
    // item outside a split button.
    world.ui->GetRibbonItemLocation(line, tabId, panelId, inSplit);
    CHECK(panelId == QStringLiteral("P_Draw"));
    CHECK_FALSE(inSplit);
    world.ui->GetRibbonItemLocation(parentless, tabId, panelId, inSplit);
    // tabId held "Home" from the calls before, so an empty result means that the function clears
    // its output for an item without a parent.
    CHECK(tabId.isEmpty());

    // An entry of the split button is an action in its menu and not a widget, so ribbonBuildWidget
    // cannot find it and the menu's actions are searched by object name.
    QAction* arcAction = nullptr;
    auto* splitWidget = qobject_cast<QToolButton*>(ribbonBuildWidget(page, "ID_CircleSplit"));
    REQUIRE(splitWidget);
    REQUIRE(splitWidget->menu());
    for (QAction* action : splitWidget->menu()->actions())
        if (action->objectName() == QStringLiteral("ID_Arc"))
            arcAction = action;
    REQUIRE(arcAction);
    // The layout holds the button and the stretch behind it. takeAt hands the stretch over to the
    // caller, hence the delete, and leaves a layout with one item, which the search for a widget
    // passes over.
    QLayout* lonelyRow = ribbonBuildWidget(page, "ID_Lonely")->parentWidget()->layout();
    REQUIRE(lonelyRow->count() == 2);
    delete lonelyRow->takeAt(1);

    // The state of the widget and the state stored in the definition are read separately and must
    // both equal the expected value, so a change that reaches just one of them fails.
    struct Case
    {
        const char* name;
        std::function<void()> act;
        // Visibility is asked through isHidden, the widget's own flag. The window is not shown in
        // this test, so isVisible would be false for its widgets whatever the call did.
        std::function<bool()> widgetState;
        std::function<bool()> storedState;
        bool expected;
    };
    // The cases share one world and run in this order. The item without a parent depends on
    // "ID_Solo" having been disabled by an earlier case: the call that enables the parentless twin
    // must not bring the real button back. The tilde case comes last because it changes the line
    // button's text.
    const std::vector<Case> cases = {
        {"an item in a split button disables the split button's action",
         [&] { world.ui->EnableRibbonCommandButton(static_cast<CKrUIRibbonCommandButton*>(arc), false); },
         [&] { return arcAction->isEnabled(); }, [&] { return arc->IsEnabled(); }, false},
        {"a row widget by its id is hidden",
         [&] { world.ui->ShowRibbonCommandButton(static_cast<CKrUIRibbonCommandButton*>(line), false); },
         [&] { return !ribbonBuildWidget(page, "ID_Line")->isHidden(); }, [&] { return line->IsVisible(); }, false},
        {"a button alone in its row (with the row's stretch) is found",
         [&] { world.ui->EnableRibbonButton(static_cast<CKrUIRibbonButton*>(solo), false); },
         [&] { return ribbonBuildWidget(page, "ID_Solo")->isEnabled(); }, [&] { return solo->IsEnabled(); }, false},
        {"a row of a single layout item is not searched",
         [&] { world.ui->EnableRibbonButton(static_cast<CKrUIRibbonButton*>(lonely), false); },
         [&] { return ribbonBuildWidget(page, "ID_Lonely")->isEnabled(); }, [&] { return lonely->IsEnabled(); }, true},
        {"an item whose widget is not on the ribbon keeps its state",
         [&] { world.ui->EnableRibbonButton(static_cast<CKrUIRibbonButton*>(offPage), false); },
         [&] { return ribbonBuildWidget(world.ui->FindRibbonPage(CKrString("MyHome")), "ID_OffPage") == nullptr; },
         [&] { return offPage->IsEnabled(); }, true},
        {"an item without parent finds nothing",
         [&] { world.ui->EnableRibbonButton(parentless, true); world.ui->EnableRibbonButton(parentless, false); },
         [&] { return !ribbonBuildWidget(page, "ID_Solo")->isEnabled(); }, [&] { return parentless->IsEnabled(); }, true},
        {"~Run on a command button shown on the ribbon disables its widget",
         [&] { line->SetText(CKrString("~Run")); },
         [&] { return ribbonBuildWidget(page, "ID_Line")->isEnabled(); }, [&] { return line->IsEnabled(); }, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        c.act();
        CHECK(c.widgetState() == c.expected);
        CHECK(c.storedState() == c.expected);
    }
    // The tilde disables the button and is not kept, so "~Run" is stored as "Run".
    CHECK(line->GetText() == QStringLiteral("Run"));
    // The circle shares the split button with the arc, which was disabled above, and must not have
    // been changed with it.
    CHECK(circle->IsEnabled());
    // No collection took this item, so it is deleted by hand through the manager that made it.
    world.ui->DeleteRibbonRowItem(parentless);

    // Tabs and panels: the page and the group follow, the definition keeps it.
    world.ui->EnableRibbonPanel(draw, false);
    CHECK_FALSE(ribbonBuildWidget(page, "P_Draw")->isEnabled());
    CHECK_FALSE(draw->IsEnabled());
    world.ui->ShowRibbonTab(home, false);
    // A hidden tab keeps its page and its place on the bar. That is why the second call below can
    // still be read from the same list, with both states next to each other.
    CHECK(world.pageNames() == QStringList({"G.MyHome", "G.Home (hidden)"}));
    CHECK_FALSE(home->IsVisible());
    world.ui->EnableRibbonTab(myHome, false);
    CHECK(world.pageNames() == QStringList({"G.MyHome (disabled)", "G.Home (hidden)"}));
}

TEST_CASE("in ribbon mode the partial groups' menus go to the application menu while documents may be open")
{
    RibbonBuildWorld world;
    CKrUIGroup* partial = world.addGroup("P", "Id_Partial");
    // The menu is defined in its group and listed in the workspace, so the two menus differ just
    // in the group that owns them. This decides which of them goes to the application menu.
    auto addMenu = [&](CKrUIGroup* owner, const char* uid, const char* name) {
        CKrUIMenuItem* menu = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString(uid));
        menu->SetName(CKrString(name));
        REQUIRE(owner->GetMenus()->Add(menu));
        REQUIRE(world.workspace->GetMenus()->Add(menu));
    };
    addMenu(world.group, "ID_MnFile", "&File");
    // The tilde marks the menu as disabled and is taken off the title, hence "Draw (disabled)" in
    // the expected lists.
    addMenu(partial, "ID_MnDraw", "~Draw");
    // One menu object serves all the cases. It is cleared between them and not fetched again, so
    // the pointer has to stay valid across the calls of CreateMenu.
    QMenu* application = world.bar->GetApplicationMenu();
    REQUIRE(application);
    // Counts just the actions that open a submenu, so separators and plain commands in either
    // place do not disturb the comparison.
    auto titles = [](const QList<QAction*>& actions) {
        QStringList list;
        for (QAction* action : actions)
            if (action->menu())
                list << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return list;
    };

    struct Case
    {
        const char* name;
        int menuBar;
        bool noDocumentState;
        bool document;
        QStringList inApplicationMenu;
        QStringList inMenuBar;
    };
    const std::vector<Case> cases = {
        {"MENUBAR 0 with a document: the partial group's menus", 0, false, true, {"Draw (disabled)"}, {}},
        {"MENUBAR 1: all into the menu bar", 1, false, true, {}, {"&File", "Draw (disabled)"}},
        {"the no-document state without documents: the menu bar", 0, true, false, {}, {"&File", "Draw (disabled)"}},
        {"the no-document state with a document open: the application menu", 0, true, true, {"Draw (disabled)"}, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The bar is taken off while the state changes and is given back before CreateMenu, so the
        // menus are distributed by that call alone.
        world.ui->SetRibbonBar(nullptr);
        world.ui->SetNoDocumentState(c.noDocumentState, false);
        world.ui->SetRibbonBar(world.bar->GetWidget());
        // The list is emptied first because an earlier case may have opened a document. A case
        // therefore runs with exactly one document or with none.
        world.ribbonServices.documents.documents.clear();
        if (c.document)
            world.openDocument();
        // No ribbon is built in this test, so the variable that stands for ribbon mode is set by
        // hand.
        world.host.setRIBBONSTATE(1);
        world.host.setMENUBAR(OdInt16(c.menuBar));
        // Both targets are emptied, so a title left by the previous case cannot pass for one that
        // this CreateMenu added.
        application->clear();
        world.classic->clear();
        world.ui->CreateMenu(world.classic);
        CHECK(titles(application->actions()) == c.inApplicationMenu);
        CHECK(titles(world.classic->actions()) == c.inMenuBar);
    }
    // Building twice reuses the menu objects.
    const QList<CKrMenuImpl*> before = world.classic->findChildren<CKrMenuImpl*>();
    world.ui->CreateMenu(world.classic);
    // The lists hold pointers, so equality means the same menu objects in the same order, and not
    // just menus with equal titles.
    CHECK(world.classic->findChildren<CKrMenuImpl*>() == before);
    world.ribbonServices.documents.documents.clear();
}

TEST_CASE("the quick access bar and the application menu of the workspace in force")
{
    RibbonBuildWorld world;
    // The definitions are kept in "G", the group that also owns the quick access bar and the
    // system menu referring to them.
    auto definition = [&](const char* id, const char* name) {
        CKrUIItemDefinition* made = world.ui->CreateItemDefinition(CKrString(id));
        made->SetName(CKrString(name));
        REQUIRE(world.group->GetItemDefinitions()->Add(made));
        return made;
    };
    CKrUIItemDefinition* save = definition("ID_Save", "Save");
    CKrUIItemDefinition* open = definition("ID_Open", "Open");
    CKrUIItemDefinition* exit = definition("ID_Exit", "Exit");

    CKrUIRibbonQuickAccessBar* bar = world.ui->CreateRibbonQuickAccessBar(CKrString("QAB"));
    REQUIRE(bar);
    REQUIRE(world.group->GetRibbonQuickAccessBars()->Add(bar));
    CKrUIRibbonQuickAccessBarItem* saveEntry = world.ui->CreateRibbonQuickAccessBarItem(CKrString("Q1"));
    REQUIRE(bar->GetItems()->Add(saveEntry));
    saveEntry->SetDefinition(save);
    CKrUIRibbonQuickAccessBarItem* openEntry = world.ui->CreateRibbonQuickAccessBarItem(CKrString("Q2"));
    REQUIRE(bar->GetItems()->Add(openEntry));
    openEntry->SetDefinition(open);
    // A hidden entry still gets its action on the toolbar, just an invisible one. The clean-up
    // step near the end relies on this when it turns the action visible.
    openEntry->SetVisible(false);
    // The quick access bar is registered with the group's name, whereas SetSystemMenu below takes
    // the group's id. Both parameters take strings, so a mix-up would compile.
    world.workspace->SetQuickAccessBar(bar, world.group->GetName());

    // RSM: Open, a separator, a sub-page "Recent" with Save, Exit at the bottom.
    CKrUIRibbonSystemMenuItem* root = world.ui->CreateRibbonSystemMenuItem(CKrString("RSM"));
    REQUIRE(world.group->GetRibbonSystemMenuItems()->Add(root));
    auto addSystemItem = [&](CKrUIRibbonSystemMenuItem* owner, const char* uid, const char* name,
                             CKrUIItemDefinition* bound) {
        // What an item becomes depends on what it is given: with a definition it is a command,
        // without name and definition a separator, and with children a submenu. The item is added
        // to its owner before the definition is bound.
        CKrUIRibbonSystemMenuItem* item = world.ui->CreateRibbonSystemMenuItem(CKrString(uid));
        item->SetName(CKrString(name));
        REQUIRE(owner->GetItems()->Add(item));
        item->SetDefinition(bound);
        return item;
    };
    addSystemItem(root, "S1", "Open...", open);
    addSystemItem(root, "S2", "", nullptr);
    CKrUIRibbonSystemMenuItem* recent = addSystemItem(root, "S3", "Recent", nullptr);
    addSystemItem(recent, "S4", "Save", save);
    // Exit at the bottom, as a file places it.
    CKrXmlDocument exitFile;
    REQUIRE(KrReadXml("<systemmenuitem UID='S5' name='Exit' definition_ref='ID_Exit' position='bottom'/>", exitFile));
    // The item exists already and then reads the element, which is how it gets its position at the
    // bottom. The element repeats the uid, name and definition, so those stay as they were.
    REQUIRE(static_cast<CKrUIRibbonSystemMenuItemImpl*>(addSystemItem(root, "S5", "Exit", exit))
                ->ReadXML(*exitFile.root, world.group, false));
    world.workspace->SetSystemMenu(root, world.group->GetId());

    world.addTab("T1", "Home");
    // The ribbon is built twice in a row on purpose: the exact lists below hold after both calls,
    // so the second one must replace the entries and not add to them.
    world.ui->UpdateRibbon();
    world.ui->RebuildRibbon();

    auto* toolbar = qobject_cast<Qtitan::RibbonQuickAccessBar*>(world.bar->GetQuickAccessBar());
    REQUIRE(toolbar);
    QStringList shown;
    // The entries come in a fixed order: the workspace switcher, the bar's own items as they were
    // added, then the action for the menu bar. The text alone would not show that Open is
    // invisible, so its state is added.
    for (QAction* action : toolbar->entries())
        shown << action->text() + (action->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    CAPTURE(shown.join(QLatin1Char(',')));
    // (The workspace has no menus: no "Menu" drop-down.)
    CHECK(shown == QStringList({"Workspace", "Save", "Open (hidden)", "Show Menu Bar"}));
    // The show/hide action on the toolbar is the one the window is given;
    // the system menu bar follows the visibility set.
    CHECK(toolbar->actions().contains(world.bar->GetQuickAccessShowHideAction()));
    QWidget systemMenuBar;
    world.bar->SetSystemDefaultMenuBar(&systemMenuBar);
    world.bar->SetSystemDefaultMenuBarVisible(false);
    // The bar keeps the pointer it was given and a visibility of its own. The setter has to pass a
    // change on to the widget, so both are checked in both directions.
    CHECK(world.bar->GetSystemDefaultMenuBar() == &systemMenuBar);
    CHECK_FALSE(world.bar->IsSystemDefaultMenuBarVisible());
    CHECK(systemMenuBar.isHidden());
    world.bar->SetSystemDefaultMenuBarVisible(true);
    CHECK(world.bar->IsSystemDefaultMenuBarVisible());
    CHECK_FALSE(systemMenuBar.isHidden());

    // Gives separators as "--" and submenus with the number of their entries, so "Recent >1" says
    // that the submenu holds the one Save item.
    QStringList menu;
    for (QAction* action : world.bar->GetApplicationMenu()->actions()) {
        if (action->isSeparator())
            menu << QStringLiteral("--");
        else if (action->menu())
            menu << action->text() + QStringLiteral(" >") + QString::number(action->menu()->actions().size());
        else
            menu << action->text();
    }
    // The bottom entry is a button of the menu's bottom row.
    CHECK(menu == QStringList({"Open...", "--", "Recent >1"}));
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(world.bar->GetApplicationMenu());
    REQUIRE(popup);
    // The item placed at the bottom is not among the menu's ordinary actions but in this separate
    // list, where it must appear once even after two builds.
    REQUIRE(popup->popupBarActions().size() == 1);
    QAction* exitButton = popup->popupBarActions().first();
    CHECK(exitButton->text() == QStringLiteral("Exit"));
    auto* row = popup->findChild<QWidget*>(QStringLiteral("PopupBar"));
    REQUIRE(row);
    REQUIRE(row->findChildren<QToolButton*>().size() == 1);
    // The visible button and the action in the list have to be the same object, so that the button
    // runs the action and follows its state.
    CHECK(row->findChildren<QToolButton*>().first()->defaultAction() == exitButton);
    // The application button: an icon of 32 pixels without text, key tip
    // "F", its menu at least 360 pixels high.
    auto* system = qobject_cast<QToolButton*>(world.bar->GetSystemButton());
    REQUIRE(system);
    CHECK_FALSE(system->isHidden());
    CHECK(system->isEnabled());
    CHECK(system->text().isEmpty());
    CHECK(system->iconSize() == QSize(32, 32));
    QAction* systemAction = world.bar->GetWidget()->findChild<QAction*>(QStringLiteral("SystemButtonAction"));
    REQUIRE(systemAction);
    CHECK(systemAction->property("qtn-keytip").toString() == QStringLiteral("F"));
    CHECK(popup->minimumHeight() == 360);
    // Building again keeps one bottom button; without a definition the
    // button hides.
    world.ui->RebuildRibbon();
    // Counts both the action and the button after a third build, since a rebuild could clear one
    // of them and leave the other behind.
    CHECK(popup->popupBarActions().size() == 1);
    CHECK(popup->findChild<QWidget*>(QStringLiteral("PopupBar"))->findChildren<QToolButton*>().size() == 1);
    world.bar->SetupSystemButton(nullptr);
    CHECK(system->isHidden());

    // The entry shown again on the bar keeps that state through the clean-up.
    qobject_cast<QAction*>(openEntry->GetAction())->setVisible(true);
    // CleanUp takes the actions off the toolbar and writes their visibility back to the entries.
    // Open was created hidden and its action was shown afterwards, so the entry now reports
    // visible.
    world.bar->CleanUp();
    CHECK(openEntry->IsVisible());
    CHECK(toolbar->actions().isEmpty());

    // An entry about to go leaves the toolbar first.
    world.ui->RebuildRibbon();
    // Confirms that the rebuild put the Save action back on the toolbar. Without this, the
    // clean-up after the deletion would have nothing to prove.
    REQUIRE(toolbar->actions().contains(qobject_cast<QAction*>(saveEntry->GetAction())));
    REQUIRE(bar->GetItems()->Remove(saveEntry));
    // The entry is taken out of the bar's list first and then deleted, as removing it does not
    // destroy it. The following CleanUp has to work without touching the deleted entry.
    world.ui->DeleteRibbonQuickAccessBarItem(saveEntry);
    world.bar->CleanUp();
    CHECK(toolbar->actions().isEmpty());
}

// For each language the real file is loaded, its ribbon is built from the workspace, and the group
// is then saved. The saved bytes must equal the loaded ones, which also shows that building the
// ribbon leaves the definitions unchanged.
TEST_CASE("the shipped main file builds its ribbon page, quick access bar and application menu")
{
    const QDir shipped(QStringLiteral(KR_SHIPPED_DEFAULT_FILES "/UI"));
    const struct
    {
        const char* language;
        QStringList groups;
        QStringList quickAccess;
        const char* firstEntry;
    } cases[] = {
        {"en", {"File", "Edit", "View", "Block"}, {"New", "Open", "Save", "Undo", "Redo", "Show Menu Bar"}, "New"},
        {"de", {"Datei", "Bearbeiten", "Ansicht", "Block"}, {"Neu", "Öffnen", "Speichern", "Rückgängig", "Wiederherstellen", "Show Menu Bar"}, "Neu"},
        {"fr", {"Fichier", "Edition", "Affichage", "Bloc"}, {"Nouveau", "Ouvrir", "Enregistrer", "Annuler", "Rétablir", "Show Menu Bar"}, "Nouveau"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.language);
        RibbonBuildWorld world;
        // The file is copied into the world's own folder, since the test saves over it later and
        // must leave the shipped one alone.
        const QByteArray bytes = readBytes(shipped.filePath(QLatin1String(c.language) + "/application.xml"));
        const QString file = world.write(QStringLiteral("application.xml"), bytes);
        CKrUIGroup* main = nullptr;
        REQUIRE(world.ui->LoadResourceFile(CKrString(file), &main));
        // Loading must pass without a message to the user, and a warning would be recorded in this
        // list.
        CHECK(world.boxes.isEmpty());
        // Puts everything of the group into the workspace, including the contextual tabs, which
        // the loop below then takes out again.
        world.ui->AddGroupItemsToWorkspace(main, world.workspace);
        // The tabs that the selectors name are contextual: the shipped
        // workspace lists the others.
        CKrUIRibbonTabSelectorCollection* selectors = main->GetRibbonTabSelectors();
        // Without at least one selector the loop would check nothing and still pass.
        REQUIRE(selectors->GetCount() > 0);
        for (unsigned i = 0; i < selectors->GetCount(); ++i)
            for (const CKrString& id : selectors->GetAt(i)->GetTabs()) {
                CAPTURE(QString(id).toStdString());
                // A selector must name tabs that the file defines. The tab is then looked up in
                // the workspace separately, because it may not be listed there, or may have been
                // removed already for another selector.
                REQUIRE(FindUIItemById(main->GetRibbonTabs(), id));
                if (CKrUIRibbonTab* tab = FindUIItemById(world.workspace->GetRibbonTabs(), id))
                    world.workspace->GetRibbonTabs()->Remove(tab);
            }
        world.ui->UpdateRibbon();
        CHECK(world.host.getRIBBONSTATE() == 1);
        // Home, and the action recorder's Manage tab.
        REQUIRE(world.pageNames() == QStringList({"MAIN.RBN_T_HOME", "MAIN.RBN_T_MANAGE"}));
        QStringList groups;
        // Looks at the page's direct children alone, so a group widget nested deeper would not be
        // mixed into the titles.
        for (auto* group : KrRibbonItemWidget(world.bar->GetTab(0))->findChildren<Qtitan::RibbonGroup*>(QString(), Qt::FindDirectChildrenOnly))
            groups << group->title();
        CHECK(groups == c.groups);
        QStringList quickAccess;
        for (QAction* action : qobject_cast<Qtitan::RibbonQuickAccessBar*>(world.bar->GetQuickAccessBar())->entries())
            quickAccess << action->text();
        CAPTURE(quickAccess.join(QLatin1Char(',')));
        // The switcher comes first and is not translated, so it is put in front of the list for
        // the language.
        CHECK(quickAccess == QStringList({"Workspace"}) + c.quickAccess);
        const QList<QAction*> application = world.bar->GetApplicationMenu()->actions();
        // The count is checked before first and last are used, as both need a list that is not
        // empty. Exit is not among these entries because it sits in the bottom row.
        REQUIRE(application.size() == 7);
        CHECK(application.first()->text() == QString::fromUtf8(c.firstEntry));
        CHECK(application.last()->objectName() == QStringLiteral("RSM_CLOSE"));
        // Exit is the bottom row's button.
        auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(world.bar->GetApplicationMenu());
        REQUIRE(popup);
        REQUIRE(popup->popupBarActions().size() == 1);
        CHECK(popup->popupBarActions().first()->objectName() == QStringLiteral("RSM_EXIT"));
        REQUIRE(main->SaveXMLFile(CKrString(file)));
        // The comparison is byte for byte, so a change in attribute order, indentation or encoding
        // counts as a difference.
        CHECK(readBytes(file) == bytes);
        if (readBytes(file) != bytes)
            writeBytes(QStringLiteral("/tmp/rib61-saved-%1.xml").arg(QLatin1String(c.language)), readBytes(file));
    }
}

namespace {
// A file that cannot be opened gives the text "<missing>" and not an empty array, so it differs
// from a file that exists but is empty.
QByteArray ribbonBuildRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One object plays both the helper and its UI hook, so the test reads the count from the same
// object that it installs.
class RibbonBuildAPIHelper : public CKrAPIHelper, public CKrAPIUIHook
{
public:
    CKrNativeEventHook* GetNativeEventHook() const override { return nullptr; }
    CKrIdleHook* GetIdleHook() const override { return nullptr; }
    CKrAPIUIHook* GetUIHook() const override { return const_cast<RibbonBuildAPIHelper*>(this); }
    void OnCustomizationFileLoaded(const CKrString&) override {}
    // Counts the calls, which lets the test tell one report per rebuild from none or several.
    void OnWorkSpaceLoaded() override { ++workspaceLoaded; }
    int workspaceLoaded = 0;
};
} // namespace

TEST_CASE("a removed group leaves the ribbon and the menu bar; the API's UI hook hears each rebuild; a definition "
          "gone leaves its ribbon actions dead")
{
    RibbonBuildWorld world;
    RibbonBuildAPIHelper helper;
    // The earlier helper is kept because the pointer is global and helper is a local object. It
    // goes back at the end of the test, after the subcases.
    CKrAPIHelper* previousHelper = GetKrAPIHelper();
    SetKrAPIHelper(&helper);
    world.addTab("Home", "Home");
    world.openDocument();
    // The group has one of each kind of item that a removal must find: a menu, a panel used by a
    // tab through refId, and a quick access bar. Both buttons refer to definitions of the same
    // group.
    const QString file = world.write(
        QStringLiteral("p.xml"),
        QByteArrayLiteral(
            "<?xml version='1.0' encoding='UTF-8'?><ui><group name='P' id='GP'>"
            "<definitions><definition id='ID_P' name='Plot' command='^C^C_PLOT'/>"
            "<definition id='ID_Q' name='Publish' command='^C^C_PUBLISH'/></definitions>"
            "<menus><menu UID='PM' name='Plot'><menu UID='PM1' name='Plot' definition_ref='ID_P'/></menu></menus>"
            "<ribbon><ribbonpanel UID='PP' name='Plot'><ribbonrow UID='PR'>"
            "<ribboncommandbutton UID='PB' text='Plot' definition_ref='ID_P'/>"
            "<ribboncommandbutton UID='QB' text='Publish' definition_ref='ID_Q'/></ribbonrow></ribbonpanel>"
            "<ribbontab UID='PT' name='Output' text='Output'><ribbonpanelref refId='PP'/></ribbontab>"
            "<ribbonquickaccessbar UID='PQ' name='Quick'><ribbonquickaccessbaritem id='ID_P' visible='true'/>"
            "</ribbonquickaccessbar></ribbon></group></ui>"));
    CKrUIGroup* partial = nullptr;
    // Loading just adds the group to the manager. The workspace gets its menu, tab and quick
    // access bar from AddGroupItemsToWorkspace on the next line.
    REQUIRE(world.ui->LoadResourceFile(CKrString(file), &partial));
    world.ui->AddGroupItemsToWorkspace(partial, world.workspace);
    REQUIRE(world.workspace->GetQuickAccessBar());
    world.ui->UpdateMenus();
    world.ui->UpdateRibbon();
    // The two updates above give a single report in all, so the later comparison with 2 stands for
    // exactly one further rebuild.
    CHECK(helper.workspaceLoaded == 1);
    REQUIRE(world.pageNames() == QStringList({"G.Home", "P.PT"}));
    CHECK(world.workspace->GetMenus()->GetCount() == 1);

    SUBCASE("the group goes: its page, menu and quick access bar go with it")
    {
        // No update is called after this, so the page, the menu and the second report must come
        // from RemoveGroup itself.
        REQUIRE(world.ui->RemoveGroup(CKrString("P")));
        CHECK(world.pageNames() == QStringList({"G.Home"}));
        CHECK(world.workspace->GetMenus()->GetCount() == 0);
        CHECK(world.classic->actions().isEmpty());
        CHECK(world.workspace->GetQuickAccessBar() == nullptr);
        CHECK(helper.workspaceLoaded == 2);
    }
    SUBCASE("the definition goes while the page shows its button")
    {
        // Index 1 is the page "P.PT", which follows "G.Home". "QB" is the second button of its
        // row, the one that shows the definition about to be deleted.
        QWidget* button = ribbonBuildWidget(KrRibbonItemWidget(world.bar->GetTab(1)), "QB");
        auto* face = dynamic_cast<CKrRibbonCommandButton*>(button);
        REQUIRE(face);
        CKrUIItemDefinition* definition = partial->GetItemDefinitions()->Find(CKrString("ID_Q"));
        REQUIRE(definition);
        CHECK(face->GetDefinition() == definition);
        // The button of the model lets it go (the page still shows it), the
        // group drops it and it is deleted.
        auto* item = static_cast<CKrUIRibbonCommandButton*>(
            partial->GetRibbonPanels()->GetAt(0)->GetRows()->GetAt(0)->GetItems()->GetAt(1));
        REQUIRE(item->GetDefinition() == definition);
        // The order matters: the model's button lets go of the definition, the group drops it, and
        // then it is deleted. Done the other way round, the button would refer to a deleted object
        // for a while.
        item->SetDefinition(nullptr);
        REQUIRE(world.ui->RemoveItemDefinition(definition));
        world.ui->DeleteItemDefinition(definition);
        // The button holds no definition that is gone.
        CHECK(face->GetDefinition() == nullptr);
    }
    SetKrAPIHelper(previousHelper);
}

// The first half reads how the switcher is filled, and the second picks entries from it, so that
// the change runs through the combo box as it does for a user.
TEST_CASE("the quick access bar's workspace switcher: the workspaces, the one in force, a choice through WSCURRENT" *
          KrRunnerOnly{"WSCURRENT of the running program switches the program's own workspaces"})
{
    RibbonBuildWorld world;
    world.addTab("Home", "Home");
    CKrUIWorkspace* plain = world.ui->CreateWorkspace(CKrString("Plain"), CKrString());
    REQUIRE(world.ui->AddWorkspace(plain));
    // Plain has no tabs but has its menu bar state set. It is therefore the one choice in the loop
    // that must end with MENUBAR 1.
    plain->SetMenuBarState(true);
    // "Classic" shows tabs, yet takes the classic look by its name.
    CKrUIWorkspace* classic = world.ui->CreateWorkspace(CKrString("Classic"), CKrString());
    REQUIRE(world.ui->AddWorkspace(classic));
    // The tab is shared with "WS" and not copied, so the two workspaces list the same tab and
    // differ just in name.
    REQUIRE(classic->GetRibbonTabs()->Add(world.workspace->GetRibbonTabs()->GetAt(0)));
    world.openDocument();
    world.ui->UpdateRibbon();
    auto* combo = world.bar->GetWidget()->findChild<QComboBox*>(QStringLiteral("WorkspaceCombo"));
    REQUIRE(combo);
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    // The workspaces, a separator, then the entry that saves the current one.
    CHECK(names == QStringList({"Classic", "Plain", "WS", "", "Save current workspace..."}));
    CHECK(combo->currentText() == QStringLiteral("WS"));
    auto* toolbar = qobject_cast<Qtitan::RibbonQuickAccessBar*>(world.bar->GetQuickAccessBar());
    REQUIRE(toolbar);
    // value(0) gives null on an empty toolbar, so the REQUIRE reports the failure where at(0)
    // would break the run.
    QAction* action = toolbar->actions().value(0);
    REQUIRE(action);
    CHECK(action->objectName() == QStringLiteral("Workspace"));
    CHECK(action->isVisible());
    CHECK(action->isEnabled());
    REQUIRE(toolbar->actionCustomizeButton());
    CHECK(toolbar->actionCustomizeButton()->isVisible());

    // Each choice: WSCURRENT names it; "Classic" and a workspace without
    // tabs take the classic look, minimise the ribbon and update the frame
    // without it; MENUBAR follows the workspace's menu-bar state.
    struct Choice
    {
        const char* name;
        bool classicLook;
        int menuBar;
    };
    // "WS" is in force at the start and each choice differs from the one before it. This is needed
    // because setCurrentIndex sends no signal when the index stays the same.
    for (const Choice& c : {Choice{"Classic", true, 0}, Choice{"WS", false, 0}, Choice{"Plain", true, 1}}) {
        CAPTURE(c.name);
        world.bar->SetMinimized(false);
        world.ribbonServices.frames.clear();
        // MENUBAR starts at the opposite of the expected value, 1 - 0 = 1 or 1 - 1 = 0, so the
        // check after the switch passes just when the switch has written it.
        world.host.setMENUBAR(OdInt16(1 - c.menuBar));
        combo->setCurrentIndex(names.indexOf(QString::fromLatin1(c.name)));
        CHECK(QString(world.host.getWSCURRENT()) == QString::fromLatin1(c.name));
        CHECK(world.bar->isClassicWSpace() == c.classicLook);
        CHECK(world.bar->IsMinimized() == c.classicLook);
        // The record was cleared before the choice. A classic look must give exactly one call with
        // false, and "WS" no call at all.
        CHECK(world.ribbonServices.frames == (c.classicLook ? QList<bool>{false} : QList<bool>{}));
        CHECK(world.host.getMENUBAR() == c.menuBar);
    }

    // In the no-document state the switcher is hidden and disabled, and so
    // is the toolbar's customise button.
    world.ui->SetNoDocumentState(true, false);
    world.bar->BuildQuickAccessBar(false);
    // The pointer was taken before the bar was built again, so the switcher's action has to be the
    // same object, changed in place.
    CHECK_FALSE(action->isVisible());
    CHECK_FALSE(action->isEnabled());
    CHECK_FALSE(toolbar->actionCustomizeButton()->isVisible());
}

namespace {
// The drawing's input: the keys it is handed go to the same record as the
// command arguments, so that their order shows.
class RibbonBuildPoints : public CKrInputPointManagerStub
{
public:
    // Keeps a reference to the record and no copy. The record belongs to the services, which must
    // outlive the document that holds this object.
    explicit RibbonBuildPoints(QStringList& record) : m_record(record) {}
    void UpdateTrackers(QEvent* event) override
    {
        // Key presses alone are recorded, so a release that follows does not add a second line.
        // The Escape key is written as "key Esc".
        if (event && event->type() == QEvent::KeyPress)
            m_record << QStringLiteral("key ") + QKeySequence(static_cast<QKeyEvent*>(event)->key()).toString();
    }

private:
    QStringList& m_record;
};

class RibbonBuildDocument : public UIModelDocument
{
public:
    explicit RibbonBuildDocument(QStringList& record) : points(record) {}
    // The getter is const while the manager it returns takes events. The cast is valid because the
    // document is created as a changeable object.
    CKrInputPointManager* GetInputPointManager() const override { return const_cast<RibbonBuildPoints*>(&points); }
    RibbonBuildPoints points;
};
} // namespace

TEST_CASE("the quick access bar's own parts: the notification centre's button beside it, its minimum height, and "
          "an Escape to the drawing before each cancel of a workspace switch" *
          KrRunnerOnly{"WSCURRENT of the running program switches the program's own workspaces"})
{
    RibbonBuildWorld world;
    world.addTab("Home", "Home");
    CKrUIWorkspace* plain = world.ui->CreateWorkspace(CKrString("Plain"), CKrString());
    REQUIRE(world.ui->AddWorkspace(plain));
    // The document writes its keys into the list that SendStringToActiveDocument fills too. One
    // list for both makes their order visible, which two lists would lose.
    auto document = std::make_shared<RibbonBuildDocument>(world.ribbonServices.arguments);
    world.ribbonServices.documents.documents.push_back(document);
    // The Escape goes to the drawing's input, so the document has to be active as well as open.
    world.ribbonServices.documents.ActivateDocument(document.get());
    // A notification centre that shows its button.
    KrNotifications::CKrNotificationManager centre;
    // The notification manager is global. The earlier one is restored by the guard, which is
    // declared after centre and so runs before centre is destroyed, also when a REQUIRE fails.
    KrNotifications::CKrNotificationManager* previousCentre = KrNotifications::GetKrNotificationManager();
    KrNotifications::SetKrNotificationManager(&centre);
    const auto restore = gsl::finally([&] { KrNotifications::SetKrNotificationManager(previousCentre); });
    // The button has no parent at first and the ribbon takes it over. The guarded pointer turns
    // null if the button is deleted on the way, which the REQUIRE below would report.
    QPointer<QToolButton> bell = new QToolButton;
    // Hidden beforehand, so that finding it not hidden later proves that the ribbon showed it.
    bell->hide();
    // The view is set before UpdateRibbon, since that build is what picks up the button and places
    // it beside the quick access bar.
    centre.GetPopupNotifier().SetView(bell);
    world.ui->UpdateRibbon();

    auto* kit = qobject_cast<Qtitan::RibbonBar*>(world.bar->GetWidget());
    REQUIRE(kit);
    auto* toolbar = kit->quickAccessBar();
    CHECK(kit->updateNotificationButton() == bell);
    REQUIRE(bell);
    CHECK(bell->parentWidget() == toolbar->parentWidget());
    CHECK_FALSE(bell->isHidden());
    CHECK(bell->autoRaise());
    // The quick access bar is 28 pixels high at least; the ribbon keeps its
    // own height.
    CHECK(toolbar->minimumHeight() == 28);
    CHECK(kit->minimumHeight() == 0);

    // A switch hands the drawing an Escape before each of its two cancels.
    auto* combo = kit->findChild<QComboBox*>(QStringLiteral("WorkspaceCombo"));
    REQUIRE(combo);
    // Building the ribbon may have sent arguments of its own, so the record starts afresh for the
    // switch.
    world.ribbonServices.arguments.clear();
    combo->setCurrentIndex(combo->findText(QStringLiteral("Plain")));
    CHECK(QString(world.host.getWSCURRENT()) == QStringLiteral("Plain"));
    // The cancels and the keys must alternate. Two keys followed by two cancels would hold the
    // same four entries and still fail.
    CHECK(world.ribbonServices.arguments ==
          QStringList({"key Esc", "-5002: 5000:", "key Esc", "-5002: 5000:"}));
}

namespace {
// The workspace file's "name" element's attribute and the names of the
// elements that follow it.
std::pair<QString, QStringList> ribbonBuildNameElement(const QString& path)
{
    // Returns the first child's tag with its workspace_name, such as "name=Mine", and the tags of
    // the elements after it. A file that cannot be opened or parsed gives "<unreadable>" and an
    // empty list, which matches none of the expected values.
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("<unreadable>"), {}};
    // elementsByTagName searches below the root and does not include the root itself. For a file
    // whose root is the workspace the result is null, and the root is used instead.
    QDomElement workspace = document.documentElement().elementsByTagName(QStringLiteral("workspace")).item(0).toElement();
    if (workspace.isNull())
        workspace = document.documentElement();
    // The first child is taken whatever it is called. As its own tag name goes into the result,
    // another element in first place shows up as a mismatch.
    const QDomElement name = workspace.firstChildElement();
    QStringList after;
    for (QDomElement next = name.nextSiblingElement(); !next.isNull(); next = next.nextSiblingElement())
        after << next.tagName();
    return {name.tagName() + QLatin1Char('=') + name.attribute(QStringLiteral("workspace_name")), after};
}
} // namespace

// The parts run in sequence on one folder: refused names, a new name, the name of another
// workspace, a failing copy, and the workspace's own name. Each part starts from the workspace and
// the files that the previous one left.
TEST_CASE("the switcher's \"Save current workspace...\": the current workspace saved under a new name becomes the "
          "one in force; one of that name is replaced; the current file keeps its content" *
          KrRunnerOnly{"WSCURRENT of the running program switches the program's own workspaces"})
{
    RibbonBuildWorld world;
    world.addTab("Home", "Home");
    // An empty file is written first just to get a path in the world's folder. SaveToFile then
    // fills it.
    const QString wsFile = world.write(QStringLiteral("WS.xml"), QByteArray());
    world.workspace->SetFileName(CKrString(wsFile));
    REQUIRE(world.workspace->SaveToFile());
    // These bytes are compared again after the refusals and after saving as "Mine", to prove that
    // saving under another name leaves the source file alone.
    const QByteArray wsBytes = ribbonBuildRead(wsFile);
    // The saved form carries the name's translations after the name.
    REQUIRE(ribbonBuildNameElement(wsFile).second.value(0) == QStringLiteral("translation"));
    const QString plainFile = world.write(QStringLiteral("Plain.xml"), QByteArray());
    CKrUIWorkspace* plain = world.ui->CreateWorkspace(CKrString("Plain"), CKrString(plainFile));
    REQUIRE(world.ui->AddWorkspace(plain));
    REQUIRE(plain->SaveToFile());
    const QString folder = QFileInfo(wsFile).absolutePath();
    const auto at = [&folder](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
    // The content "old" is a marker that no saved workspace would have, so what remains of the
    // earlier copies can be recognised later.
    world.write(QStringLiteral("Plain.bak"), "old");
    world.write(QStringLiteral("Plain.original"), "old");
    // The fixture made the workspace current in the manager alone. WSCURRENT is set here so that
    // both agree before the ribbon is built.
    world.host.setWSCURRENT(OdString("WS"));
    world.openDocument();
    world.ui->UpdateRibbon();
    auto* combo = world.bar->GetWidget()->findChild<QComboBox*>(QStringLiteral("WorkspaceCombo"));
    REQUIRE(combo);
    QString answer;
    bool accept = false;
    int asked = 0;
    // Takes the place of the name dialog. It holds the local variables by reference, so it must be
    // replaced by an empty function before they go out of scope, which the last line does.
    KrSetNewWorkspaceNameAsker([&](QWidget*, CKrString& name) {
        ++asked;
        name = CKrString(answer);
        return accept;
    });
    // Sets the answer first, because choosing the last entry asks for the name at once. The
    // switcher must then return to a workspace, or the next choice of the last entry would not
    // change the index and nothing would be asked.
    const auto saveAs = [&](bool accepted, const QString& name) {
        accept = accepted;
        answer = name;
        combo->setCurrentIndex(combo->count() - 1);
    };

    // Cancelled, an empty name or one with a folder part: nothing changes;
    // the switcher shows WS.
    for (const auto& c : {std::make_pair(false, QStringLiteral("New")), std::make_pair(true, QStringLiteral("  ")),
                          std::make_pair(true, QStringLiteral("../New")), std::make_pair(true, QStringLiteral(".."))}) {
        CAPTURE(c.second);
        saveAs(c.first, c.second);
        CHECK(combo->currentText() == QStringLiteral("WS"));
        CHECK(QString(world.host.getWSCURRENT()) == QStringLiteral("WS"));
    }
    // Four choices led to four questions, so the bad names were refused after the dialog and not
    // by skipping it.
    CHECK(asked == 4);
    CHECK_FALSE(QFileInfo::exists(at("New.xml")));
    // "../New" would land one folder above, so that place is looked at too.
    CHECK_FALSE(QFileInfo::exists(at("../New.xml")));
    CHECK(ribbonBuildRead(wsFile) == wsBytes);

    // A new name: its file beside the current one, named by its "name"
    // element with no translations of the old name after it, written with
    // an indent of one; it is the workspace in force.
    saveAs(true, QStringLiteral("Mine"));
    const QString mineFile = at("Mine.xml");
    CKrUIWorkspace* mine = world.ui->GetWorkspace(CKrString("Mine"));
    REQUIRE(mine);
    CHECK(QString(mine->GetFileName()) == mineFile);
    // The file is parsed for the element and its followers and then also searched as raw text,
    // since the parser would not show the indentation.
    const auto [mineName, afterName] = ribbonBuildNameElement(mineFile);
    CHECK(mineName == QStringLiteral("name=Mine"));
    CHECK_FALSE(afterName.contains(QStringLiteral("translation")));
    CHECK(ribbonBuildRead(mineFile).contains("\n <workspace>\n  <name workspace_name=\"Mine\"/>"));
    CHECK(QString(world.host.getWSCURRENT()) == QStringLiteral("Mine"));
    CHECK(combo->currentText() == QStringLiteral("Mine"));
    CHECK(ribbonBuildRead(wsFile) == wsBytes);

    // Over the other workspace's name: that one goes with its copies, and a
    // new Plain, read from the saved copy of the layout in force (WS's tab,
    // which the old Plain did not show), is in force.
    world.host.setMENUBAR(1);
    // The old Plain has no tabs and the layout in force has one, so a count of 1 afterwards can
    // just come from the copied layout.
    REQUIRE(plain->GetRibbonTabs()->GetCount() == 0);
    // The manager's current workspace is still the fixture's, though WSCURRENT already reads
    // "Mine". It is this one whose layout is about to be copied.
    REQUIRE(world.ui->GetCurrentWorkspace() == world.workspace);
    saveAs(true, QStringLiteral("Plain"));
    // Four refused names, then "Mine" and "Plain", make six. Replacing an existing workspace
    // therefore asks for the name once and no more.
    CHECK(asked == 6);
    CKrUIWorkspace* made = world.ui->GetWorkspace(CKrString("Plain"));
    REQUIRE(made);
    // The replaced workspace was deleted (its address may come back for the
    // new one).
    plain = nullptr;
    // The new workspace takes over the same path, so there is no second file beside the old one.
    CHECK(QString(made->GetFileName()) == plainFile);
    CHECK(made->GetRibbonTabs()->GetCount() == 1);
    // MENUBAR was set to 1 just before saving, and the new workspace was read from the saved file,
    // so the state must have been written to it.
    CHECK(made->GetMenuBarState());
    CHECK(QString(world.host.getWSCURRENT()) == QStringLiteral("Plain"));
    CHECK(combo->currentText() == QStringLiteral("Plain"));
    CHECK(ribbonBuildNameElement(plainFile).first == QStringLiteral("name=Plain"));
    // The old reference copies went (the new workspace made its own).
    CHECK(ribbonBuildRead(at("Plain.bak")) != "old");
    CHECK(ribbonBuildRead(at("Plain.original")) != "old");

    // The copy fails (a folder holds the new file's name): the workspace in
    // force and its file stay as they were, and no workspace is added.
    REQUIRE(QDir(folder).mkdir(QStringLiteral("Blocked.xml")));
    CKrUIWorkspace* inForce = world.ui->GetCurrentWorkspace();
    REQUIRE(inForce);
    // The path and bytes are noted before the attempt. If the failure came after the workspace in
    // force had been renamed or rewritten, the comparison below would show it.
    const QString inForceFile = inForce->GetFileName();
    const QByteArray inForceBytes = ribbonBuildRead(inForceFile);
    saveAs(true, QStringLiteral("Blocked"));
    CHECK(world.ui->GetWorkspace(CKrString("Blocked")) == nullptr);
    CHECK(QString(world.host.getWSCURRENT()) == QStringLiteral("Plain"));
    CHECK(combo->currentText() == QStringLiteral("Plain"));
    CHECK(ribbonBuildRead(inForceFile) == inForceBytes);
    CHECK(QFileInfo(at("Blocked.xml")).isDir());

    // Under its own name the workspace in force is saved where it is, with
    // the menu bar as it is now.
    const QString ownName = inForce->GetName();
    // Both values are tried, so at least one of the two saves has to change the stored state.
    for (const int menuBar : {1, 0}) {
        CAPTURE(menuBar);
        world.host.setMENUBAR(menuBar);
        saveAs(true, ownName);
        // Saving under its own name must keep the same object. The replacement shown above, where
        // the old workspace is deleted and a new one read, must not happen here.
        CHECK(world.ui->GetCurrentWorkspace() == inForce);
        CHECK(inForce->GetMenuBarState() == (menuBar != 0));
        CHECK(ribbonBuildRead(inForceFile).contains(
            QStringLiteral("<menubarstate state=\"%1\"/>").arg(menuBar).toUtf8()));
    }
    KrSetNewWorkspaceNameAsker({});
}

// Builds one group with each nesting that the traces follow, switches the logging on for two
// calls, and compares the lines they add with an exact list.
TEST_CASE("the traces of a group's and a workspace's ribbon: tabs, panels, rows, split buttons and row panels")
{
    RibbonBuildWorld world;
    const QString log = GetNewLogger().logFilePath(CKrString("uilogs.log"));
    const CKrString logui("logui");
    // The setting is global, so its earlier value is kept and written back right after the two
    // calls.
    const CKrString before = CKrDebugSettings::Get(logui);
    CKrUIRibbonTab* home = world.addTab("Home", "Home");
    CKrUIRibbonPanel* panel = world.addPanel(home, "P1");
    CKrUIRibbonRow* row = world.addRow(panel);
    auto* split = static_cast<CKrUIRibbonSplitButton*>(world.addItem(row->GetItems(), CKrUIRibbonItem::kSplitButton, "S"));
    world.addItem(split->GetItems(), CKrUIRibbonItem::kCommandButton, "S1");
    world.addItem(split->GetItems(), CKrUIRibbonItem::kCommandButton, "S2");
    // A row panel holds rows of its own, which makes the check of a row call itself. The inner row
    // has a plain button, so that level has nothing further to count.
    auto* stack = static_cast<CKrUIRibbonRowPanel*>(world.addItem(row->GetItems(), CKrUIRibbonItem::kRowPanel, "RP"));
    CKrUIRibbonRow* inner = world.ui->CreateRibbonRow(CKrString());
    REQUIRE(stack->GetRows()->Add(inner));
    world.addItem(inner->GetItems(), CKrUIRibbonItem::kButton, "B");
    const auto linesNow = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    };
    CKrDebugSettings::Set(logui, CKrString("enabled"));
    // The text is split at line ends, and a file that ends with one gives an extra empty piece:
    // three lines give a count of 4. Starting from skip - 1 = 3 is therefore the first line added
    // afterwards.
    const int skip = linesNow().size();
    CKrUIImpl::LogUIGroupData(world.group);
    CKrUIImpl::LogWorkspaceData(world.workspace);
    CKrDebugSettings::Set(logui, before);
    QStringList added;
    for (const QString& line : linesNow().mid(skip - 1)) {
        // Whatever the logger writes in front of the message is cut off, so the comparison does
        // not depend on it. Lines without the class name are passed over.
        const int at = line.indexOf(QStringLiteral("CKrUIImpl::"));
        if (at >= 0)
            added << line.mid(at);
    }
    // The order shows the recursion: the row has two items, the split button reports its two
    // entries, the row panel reports its one row, and that row is started and finished before the
    // outer one finishes. The texts are compared exactly, with their trailing spaces.
    const QStringList expected = {
        "CKrUIImpl::LogUIGroupData group tab count is 1",
        "CKrUIImpl::LogUIGroupData Home child count is 1",
        "CKrUIImpl::LogUIGroupData group panel count is 1",
        "CKrUIImpl::LogUIGroupData row child count is 2",
        "CKrUIImpl::CheckRowData started ",
        "CKrUIImpl::CheckRowData splitButton child count is 2",
        "CKrUIImpl::CheckRowData row panel child count is 1",
        "CKrUIImpl::CheckRowData started ",
        "CKrUIImpl::CheckRowData logged succesfully ",
        "CKrUIImpl::CheckRowData logged succesfully ",
        "CKrUIImpl::LogUIGroupData logged succesfully ",
        "CKrUIImpl::LogWorkspaceData started ",
        "CKrUIImpl::LogWorkspaceData workspace menu count is 0",
        "CKrUIImpl::LogWorkspaceData workspace toolbar count is 0",
        "CKrUIImpl::LogWorkspaceData workspace tab count is 1",
        "CKrUIImpl::LogWorkspaceData Home child count is 1",
        "CKrUIImpl::LogWorkspaceData logged succesfully ",
    };
    const int from = added.indexOf(expected.first());
    REQUIRE(from >= 0);
    // Compares everything up to the end of the log, so an extra line after the last expected one
    // fails too.
    CHECK(added.mid(from) == expected);
}

TEST_CASE("ribbon chrome: the simplified quick access bar, Ctrl+F1, DIESEL entries and the menus with MENUBAR")
{
    RibbonBuildWorld world;
    auto definition = [&](const char* id, const char* name) {
        CKrUIItemDefinition* made = world.ui->CreateItemDefinition(CKrString(id));
        made->SetName(CKrString(name));
        REQUIRE(world.group->GetItemDefinitions()->Add(made));
        return made;
    };
    CKrUIRibbonQuickAccessBar* bar = world.ui->CreateRibbonQuickAccessBar(CKrString("QAB"));
    REQUIRE(world.group->GetRibbonQuickAccessBars()->Add(bar));
    int entries = 0;
    // The ids are written in different cases, which matters in the simplified mode: "id_redo" in
    // lower case still has to be recognised as the redo entry.
    for (auto [id, name] : {std::pair{"ID_NEW", "New"}, std::pair{"ID_LINE", "Line"}, std::pair{"id_redo", "Redo"}}) {
        CKrUIRibbonQuickAccessBarItem* entry =
            world.ui->CreateRibbonQuickAccessBarItem(CKrString(QStringLiteral("Q%1").arg(++entries)));
        REQUIRE(bar->GetItems()->Add(entry));
        entry->SetDefinition(definition(id, name));
    }
    world.workspace->SetQuickAccessBar(bar, world.group->GetName());
    // The menu's root holds an item "rsm" (lower case) whose entries go to
    // the top: one with DIESEL in its text, one that turns web help on.
    CKrUIRibbonSystemMenuItem* root = world.ui->CreateRibbonSystemMenuItem(CKrString("RSM"));
    REQUIRE(world.group->GetRibbonSystemMenuItems()->Add(root));
    CKrUIRibbonSystemMenuItem* inner = world.ui->CreateRibbonSystemMenuItem(CKrString("rsm"));
    REQUIRE(root->GetItems()->Add(inner));
    // Adds an item below "rsm" together with its own definition. The text goes to both the item
    // and the definition, while the command is held by the definition alone.
    const auto addEntry = [&](const char* uid, const char* text, const char* id, const char* command) {
        CKrUIRibbonSystemMenuItem* item = world.ui->CreateRibbonSystemMenuItem(CKrString(uid));
        item->SetName(CKrString(text));
        REQUIRE(inner->GetItems()->Add(item));
        CKrUIItemDefinition* bound = definition(id, text);
        bound->SetCommand(CKrString(command));
        item->SetDefinition(bound);
    };
    // The text calls DIESEL's getenv with a variable that the test sets later, so the title can be
    // made to change between two openings.
    addEntry("S1", "Drawing $(getenv,KR_T97_MENU_TEXT)", "ID_Open", "^C^C_OPEN");
    addEntry("S2", "Web help", "ID_WebHelpOn", "'_webhelp_on");
    world.workspace->SetSystemMenu(root, world.group->GetId());
    // The main group's help menu: an item written "!." is a checked entry.
    CKrUIGroup* main = world.addMainGroup();
    // The item's own text carries the "!." mark, while its definition is named after the uid. The
    // menu shows the definition's name with the item's mark, hence "H1 (checked)" in the check
    // below.
    for (auto [uid, text, id] : {std::tuple{"H1", "!.Use online help", "ID_H1"}, std::tuple{"H2", "About", "ID_H2"}}) {
        CKrUIRibbonHelpMenuItem* help = world.ui->CreateRibbonHelpMenuItem(CKrString(uid));
        help->SetName(CKrString(text));
        REQUIRE(main->GetRibbonHelpMenuItems()->Add(help));
        help->SetDefinition(definition(id, uid));
    }
    world.addTab("T1", "Home");
    world.ui->UpdateRibbon();

    auto* toolbar = qobject_cast<Qtitan::RibbonQuickAccessBar*>(world.bar->GetQuickAccessBar());
    REQUIRE(toolbar);
    // Leaves out the fixed entries that the bar adds by itself, so what remains are the three
    // items from the definitions.
    const auto commands = [&] {
        QStringList texts;
        for (QAction* action : toolbar->entries())
            if (action->text() != QLatin1String("Workspace") && action->text() != QLatin1String("Show Menu Bar") &&
                action->text() != QLatin1String("Menu"))
                texts << action->text();
        return texts;
    };
    // The simplified user interface: of the three only "ID_NEW" and the
    // redo entry; as automation server only the redo entry.
    CHECK(commands() == QStringList({"New", "Line", "Redo"}));
    // The simplified mode and the application object are both global. They are set back before the
    // local application object ends, and a rebuild then restores the full bar for the rest of the
    // test.
    KrSetSimplifiedUI(true);
    CKrApplicationStub application;
    CKrApplication* previousApplication = GetKrApplication();
    SetKrApplication(&application);
    world.ui->RebuildRibbon();
    CHECK(commands() == QStringList({"New", "Redo"}));
    // The mode stays simplified and just the embedding changes, so the loss of "New" is due to
    // running as an automation server.
    application.embedding = true;
    world.ui->RebuildRibbon();
    CHECK(commands() == QStringList({"Redo"}));
    KrSetSimplifiedUI(false);
    SetKrApplication(previousApplication);
    world.ui->RebuildRibbon();

    // The application menu: "rsm" gives its entries at the top; an entry's
    // DIESEL is evaluated afresh at every opening.
    QMenu* menu = world.bar->GetApplicationMenu();
    // Two actions mean that "rsm" itself does not appear as a submenu, and that its two entries
    // have moved up to the top level.
    REQUIRE(menu->actions().size() == 2);
    qputenv("KR_T97_MENU_TEXT", "one");
    // The menu is not opened in the test, so its signal is sent by hand. Two different values in a
    // row show that the text is worked out anew and not kept from the first time.
    emit menu->aboutToShow();
    CHECK(menu->actions().first()->text() == QLatin1String("Drawing one"));
    qputenv("KR_T97_MENU_TEXT", "two");
    emit menu->aboutToShow();
    CHECK(menu->actions().first()->text() == QLatin1String("Drawing two"));
    qunsetenv("KR_T97_MENU_TEXT");

    // The hovered entry's status tip shows in the status line.
    menu->actions().at(1)->setStatusTip(QStringLiteral("Turns web help on"));
    // Sent by hand as well, since no mouse moves here. The tip must arrive as the left text,
    // because the status bar of this world drops the other side.
    emit menu->hovered(menu->actions().at(1));
    CHECK(world.window.statusBar.text == QStringLiteral("Turns web help on"));

    // A chosen entry runs its command through the system services; web
    // help goes as a command with its name (the apostrophe dropped).
    world.ribbonServices.expressions.clear();
    menu->actions().at(0)->trigger();
    CHECK(world.ribbonServices.expressions == QStringList({"^C^C_OPEN"}));
    menu->actions().at(1)->trigger();
    CHECK(world.ribbonServices.arguments == QStringList({"5005:_webhelp_on 5000:"}));
    // The count is still 1 from the entry before, so the web help command went out as arguments
    // and not as an expression in addition.
    CHECK(world.ribbonServices.expressions.size() == 1);

    // The help menu: the "!." item checked, the other not.
    world.bar->CreateSystemMenu();
    auto* ribbonBar = qobject_cast<Qtitan::RibbonBar*>(world.bar->GetWidget());
    // The action is fetched after CreateSystemMenu, which fills its menu. It is kept for the
    // trigger below, which tests the button itself and not one of its entries.
    QAction* helpAction = ribbonBar->findChild<QAction*>(QStringLiteral("Help"));
    REQUIRE(helpAction);
    REQUIRE(helpAction->menu());
    QStringList helpEntries;
    for (QAction* entry : helpAction->menu()->actions())
        helpEntries << entry->text() + (entry->isChecked() ? QStringLiteral(" (checked)") : QString());
    CHECK(helpEntries == QStringList({"H1 (checked)", "H2"}));
    // The help button itself asks for the help window.
    world.ribbonServices.expressions.clear();
    helpAction->trigger();
    CHECK(world.ribbonServices.expressions == QStringList({"_HELP"}));

    // The menus that reach the ribbon (here with the ribbon state off, so
    // that the application menu takes none): none gives no drop-down, a
    // single menu shows under its own title, more under "Menu".
    world.host.setRIBBONSTATE(0);
    // The system menu is built again after each change of the workspace's menus, as adding a menu
    // does not update the bar by itself here.
    world.bar->CreateSystemMenu();
    CHECK_FALSE(toolbar->entries().contains(world.bar->GetMenuAction()));
    const auto addMenu = [&](const char* uid, const char* name) {
        CKrUIMenuItem* added = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString(uid));
        added->SetName(CKrString(name));
        REQUIRE(world.group->GetMenus()->Add(added));
        REQUIRE(world.workspace->GetMenus()->Add(added));
    };
    addMenu("ID_MnFile", "&File");
    world.bar->CreateSystemMenu();
    REQUIRE(toolbar->entries().contains(world.bar->GetMenuAction()));
    CHECK(world.bar->GetMenuAction()->text() == QStringLiteral("&File"));
    addMenu("ID_MnEdit", "&Edit");
    world.bar->CreateSystemMenu();
    REQUIRE(toolbar->entries().contains(world.bar->GetMenuAction()));
    CHECK(world.bar->GetMenuAction()->text() == QStringLiteral("Menu"));
    REQUIRE(world.bar->GetMenuAction()->menu());
    // The drop-down holds both menus after three builds, so an earlier build has left nothing
    // behind in it.
    CHECK(world.bar->GetMenuAction()->menu()->actions().size() == 2);
    world.host.setRIBBONSTATE(1);

    // MENUBAR on: the menus go to the menu bar, no "Menu" drop-down.
    world.host.setMENUBAR(1);
    world.bar->CreateSystemMenu();
    CHECK_FALSE(toolbar->entries().contains(world.bar->GetMenuAction()));
    world.host.setMENUBAR(0);

    // Ctrl+F1 toggles the ribbon, names the next step and keeps the state.
    auto* ribbon = qobject_cast<Qtitan::RibbonBar*>(world.bar->GetWidget());
    QAction* toggle = ribbon->findChild<QAction*>(QStringLiteral("MinimizeRibbon"));
    REQUIRE(toggle);
    // Both sides are turned into the platform's own notation, so the comparison also holds where
    // that notation differs from "Ctrl+F1".
    CHECK(toggle->shortcut().toString(QKeySequence::NativeText) == QKeySequence(QStringLiteral("Ctrl+F1")).toString(QKeySequence::NativeText));
    CHECK(toggle->shortcutContext() == Qt::WindowShortcut);
    REQUIRE_FALSE(ribbon->isMinimized());
    CHECK(toggle->text() == QLatin1String("Minimize the Ribbon"));
    toggle->trigger();
    CHECK(ribbon->isMinimized());
    CHECK(toggle->text() == QLatin1String("Maximize the Ribbon"));
    // The state is read from the profile's display preferences and not from the ribbon, which
    // proves that it was stored and would be found by a later reader.
    CHECK(world.profile.GetPreferences().GetDisplay()->GetRibbonMinimizedMode());
    toggle->trigger();
    CHECK_FALSE(ribbon->isMinimized());
    CHECK(toggle->text() == QLatin1String("Minimize the Ribbon"));
    CHECK_FALSE(world.profile.GetPreferences().GetDisplay()->GetRibbonMinimizedMode());
}

// The switch is made by a free function that knows nothing of the test. What it did is read from
// the window's registry, which records each call in order.
TEST_CASE("the block editor's classic toolbars: shown on entering, hidden on leaving; the block editor's geometric "
          "constraints bar stays hidden while the ordinary one shows")
{
    RibbonBuildWorld world;
    // The main group holds the block editor's toolbars and the ordinary
    // geometric constraints bar.
    const QStringList blockBars = {"ID_TbCustomBlockMain",          "ID_TbCustomBlockParameters",
                                   "ID_TbCustomBlockActions",       "ID_TbGeomConstraintsCB",
                                   "ID_TbDimConstraintsCB",         "ID_TbCustomBlockManageConstraints",
                                   "ID_TbCustomBlockParameterSets", "ID_TbCustomBlockVisibilityStates"};
    CKrUIGroup* main = world.addMainGroup();
    // The ordinary constraints bar is defined as well, so the function could find it, and the test
    // can tell that it is left alone.
    for (const QString& uid : blockBars + QStringList{"ID_TbGeomConstraints"})
        REQUIRE(main->GetToolbars()->Add(world.ui->CreateToolbarItem(0, CKrString(uid))));
    RibbonBuildToolBars& bars = world.window.toolBars;

    struct Case
    {
        const char* name;
        bool geometricShown;
        bool show;
        QStringList calls;
    };
    // The expected lists are built in the order of blockBars, so the function has to go through
    // the toolbars in exactly that order.
    QStringList allShown, allHidden, allButCB;
    for (const QString& uid : blockBars) {
        allShown << uid + QLatin1Char('+');
        allHidden << uid + QLatin1Char('-');
        if (uid != QLatin1String("ID_TbGeomConstraintsCB"))
            allButCB << uid + QLatin1Char('+');
    }
    for (const Case& c : {Case{"entering, the geometric bar hidden: all eight", false, true, allShown},
                          Case{"entering, the geometric bar shown: all but its block-editor twin", true, true, allButCB},
                          Case{"leaving: all eight hidden", true, false, allHidden}}) {
        CAPTURE(c.name);
        // The shown toolbars are set directly and not through SetToolBarVisible, which keeps the
        // preparation out of the recorded calls.
        bars.shown = c.geometricShown ? QStringList{"ID_TbGeomConstraints"} : QStringList();
        bars.calls.clear();
        KrRibbonShowBlockEditorToolBars(c.show);
        CHECK(bars.calls == c.calls);
        // The ordinary bar must be as it was before the call, whether it was shown or not. Its
        // state is an input to the function and not something it changes.
        CHECK(bars.shown.contains(QStringLiteral("ID_TbGeomConstraints")) == c.geometricShown);
    }
}

TEST_CASE("the application menu's recent documents: the profile's files, each entry with its context menu; a right "
          "button release on an entry opens that menu, and removing the entry updates the page")
{
    RibbonBuildWorld world;
    // Set before UpdateRibbon, since building the application menu is what fills the page with the
    // profile's files.
    world.profile.recent.files = {CKrString("/drawings/a.dwg"), CKrString("/drawings/b.dwg")};
    CKrUIRibbonSystemMenuItem* root = world.ui->CreateRibbonSystemMenuItem(CKrString("RSM"));
    REQUIRE(world.group->GetRibbonSystemMenuItems()->Add(root));
    world.workspace->SetSystemMenu(root, world.group->GetId());
    world.addTab("T1", "Home");
    world.openDocument();
    world.ui->UpdateRibbon();

    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(world.bar->GetApplicationMenu());
    REQUIRE(popup);
    Qtitan::RibbonPageSystemRecentFileList* page = popup->recentFilePage();
    REQUIRE(page);
    CHECK(page->caption() == QStringLiteral("Recent Local Documents"));
    CHECK(page->getSize() == 10);
    // Adds a mark to the entries that have a menu, so a path without its context menu fails the
    // comparison as well.
    const auto entries = [&] {
        QStringList list;
        for (QAction* action : page->getRecentFileActions())
            list << Qtitan::RibbonPageSystemRecentFileList::pathOf(action) +
                        (action->menu() ? QStringLiteral(" (menu)") : QString());
        return list;
    };
    CHECK(entries() == QStringList({"/drawings/a.dwg (menu)", "/drawings/b.dwg (menu)"}));
    auto* menu = qobject_cast<CKrRecentFileContextMenu*>(page->getRecentFileActions().at(1)->menu());
    REQUIRE(menu);
    // The context menu knows its entry by position, counted from 0, and by path. Both are needed
    // to be right for the removal further down.
    CHECK(menu->GetIndex() == 1);
    CHECK(QString(menu->GetPath()) == QStringLiteral("/drawings/b.dwg"));

    // The mouse over the second entry, then a right-button release on it:
    // its menu opens.
    auto* button = page->findChild<QToolButton*>(QStringLiteral("RecentFile2"));
    REQUIRE(button);
    QEvent enter(QEvent::Enter);
    // The page learns which entry is meant from the mouse entering its button. Without this event,
    // the release below would have no current entry to open a menu for.
    QApplication::sendEvent(button, &enter);
    REQUIRE(page->getCurrentAction() == page->getRecentFileActions().at(1));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    // The check runs directly after the event, so the menu has to open without waiting for a
    // choice. It is hidden again, or the next check would find it still visible.
    CHECK(menu->isVisible());
    menu->hide();
    // A left-button release is the entry's own.
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &left);
    CHECK_FALSE(menu->isVisible());

    // A click on an entry opens its file, once until the page is filled
    // again (as every opening of the menu does).
    struct RecentSheetSets : CKrSheetSetInterface
    {
        QStringList opened;
        // Opening is recorded here because a .dst file goes to the sheet set interface. This lets
        // the test count the openings without loading a drawing.
        void Open(const CKrString& fileName, bool) override { opened << QString(fileName); }
    } sheetSets;
    CKrSheetSetInterface* previousSheets = GetKrSheetSetInterface();
    SetKrSheetSetInterface(&sheetSets);
    world.profile.recent.files = {CKrString("/drawings/a.dwg"), CKrString("/drawings/set.dst")};
    // The slot is called by its name on the ribbon's widget. It runs at once, so the page is
    // filled again before the next line reads it.
    QMetaObject::invokeMethod(world.bar->GetWidget(), "updateRecentDocuments");
    REQUIRE(page->getRecentFileActions().size() == 2);
    page->getRecentFileActions().at(1)->trigger();
    CHECK(sheetSets.opened == QStringList({"/drawings/set.dst"}));
    page->getRecentFileActions().at(1)->trigger();
    // The entry was used already and the page was not filled again, so the second trigger opens
    // nothing. After the refill, the same position works once more.
    CHECK(sheetSets.opened.size() == 1);
    QMetaObject::invokeMethod(world.bar->GetWidget(), "updateRecentDocuments");
    page->getRecentFileActions().at(1)->trigger();
    CHECK(sheetSets.opened == QStringList({"/drawings/set.dst", "/drawings/set.dst"}));
    // The earlier interface goes back while the local one still exists, and the drawing list is
    // then restored for the last step.
    SetKrSheetSetInterface(previousSheets);
    world.profile.recent.files = {CKrString("/drawings/a.dwg"), CKrString("/drawings/b.dwg")};
    QMetaObject::invokeMethod(world.bar->GetWidget(), "updateRecentDocuments");
    // The page was filled again, so the menu is fetched anew from the current entry. The pointer
    // from the first part belongs to an entry of an earlier filling.
    menu = qobject_cast<CKrRecentFileContextMenu*>(page->getRecentFileActions().at(1)->menu());
    REQUIRE(menu);

    // "Remove from list": the file leaves the profile's list and the page.
    QAction* remove = menu->actions().value(1);
    REQUIRE(remove);
    remove->trigger();
    // Lets whatever the removal has posted run before the page is read. Filling the page from
    // within the menu's own action would otherwise replace the entry whose menu is still at work.
    QApplication::processEvents();
    CHECK(world.profile.recent.files == std::vector<CKrString>{CKrString("/drawings/a.dwg")});
    CHECK(entries() == QStringList({"/drawings/a.dwg (menu)"}));
}

TEST_CASE("minimising the ribbon: the main window's docked toolbars and dock windows keep to the ribbon's bottom edge, "
          "those at the bottom stay")
{
    RibbonBuildWorld world;
    world.addTab("T1", "Home");
    world.openDocument();
    world.ui->UpdateRibbon();
    auto* top = new QToolBar(QStringLiteral("Top"));
    world.window.addToolBar(Qt::TopToolBarArea, top);
    // Gives the toolbar something to show, so that the layout has a real height to place. The same
    // holds for the one at the bottom.
    top->addAction(QStringLiteral("A"));
    auto* bottom = new QToolBar(QStringLiteral("Bottom"));
    world.window.addToolBar(Qt::BottomToolBarArea, bottom);
    bottom->addAction(QStringLiteral("B"));
    auto* dock = new QDockWidget(QStringLiteral("Dock"));
    dock->setWidget(new QLabel(QStringLiteral("dock")));
    world.window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    world.window.setCentralWidget(new QLabel(QStringLiteral("drawing")));
    world.window.resize(800, 600);
    // The window is shown with a fixed size because positions are not laid out before that, and
    // the events are run so that they are final when read.
    world.window.show();
    QApplication::processEvents();
    auto* ribbon = qobject_cast<Qtitan::RibbonBar*>(world.bar->GetWidget());
    REQUIRE(ribbon);
    // Put the top toolbar off the ribbon's edge, as a layout in flux would.
    top->move(top->x(), top->y() + 7);
    const int bottomY = bottom->y();
    // The distance of the top toolbar from the ribbon's lower edge. If the edge is at 150 and the
    // moved toolbar at 157, the shift is 7, and a dock at 190 has to end at 183.
    const int topShift = top->y() - (ribbon->y() + ribbon->height());
    const int dockY = dock->y();
    // The signal is sent without minimising the ribbon, so the ribbon keeps its height and the
    // movement comes from the handler and not from a new layout.
    emit ribbon->minimizationChanged(true);
    CHECK(top->y() == ribbon->y() + ribbon->height());
    CHECK(dock->y() == dockY - topShift);
    // The bottom toolbar does not depend on the ribbon's edge. Moving it by the same shift would
    // pull it away from the lower border.
    CHECK(bottom->y() == bottomY);
    world.window.hide();
}

TEST_CASE("the menu bar built again while the ribbon shows a page: in the ribbon's menu strip under the tabs while "
          "MENUBAR shows it, hidden while not, never over the page")
{
    RibbonBuildWorld world;
    world.addTab("T1", "Home");
    world.openDocument();
    const QString file = world.write(
        QStringLiteral("m.xml"),
        QByteArrayLiteral("<?xml version='1.0' encoding='UTF-8'?><ui><group name='M' id='GM'><definitions>"
                          "<definition id='ID_N' name='New' command='^C^C_NEW'/></definitions><menus>"
                          "<menu UID='MF' name='File'><menu UID='MF1' name='New' definition_ref='ID_N'/></menu>"
                          "</menus></group></ui>"));
    CKrUIGroup* menus = nullptr;
    REQUIRE(world.ui->LoadResourceFile(CKrString(file), &menus));
    // Adds the menu to the workspace, so the menu bar has a title to show. An empty bar could have
    // no height, and its position would prove little.
    world.ui->AddGroupItemsToWorkspace(menus, world.workspace);
    auto* ribbon = qobject_cast<Qtitan::RibbonBar*>(world.bar->GetWidget());
    REQUIRE(ribbon);
    // With the ribbon as its parent, the menu bar's coordinates are those of the ribbon, which the
    // comparison with the strip below depends on.
    world.classic->setParent(ribbon);
    world.bar->SetSystemDefaultMenuBar(world.classic);
    world.window.setCentralWidget(new QLabel(QStringLiteral("drawing")));
    world.window.resize(800, 600);
    world.window.show();
    auto* strip = ribbon->findChild<QWidget*>(QStringLiteral("RibbonMenuStrip"));
    REQUIRE(strip);
    // The sequence goes from shown to hidden and back, so the bar must also find its place again
    // after it was hidden.
    for (const int menuBar : {1, 0, 1}) {
        CAPTURE(menuBar);
        world.host.setMENUBAR(menuBar);
        world.bar->SetSystemDefaultMenuBarVisible(menuBar != 0);
        world.ui->UpdateRibbon();
        QApplication::processEvents();
        // The menus are built after the ribbon has been laid out and the events have run. This is
        // the moment in question: the menu bar is built again while a page is already showing.
        world.ui->UpdateMenus();
        REQUIRE_FALSE(world.bar->IsMinimized());
        if (menuBar == 0) {
            // The place of a hidden bar does not matter, so the rest of the pass is skipped.
            CHECK_FALSE(world.classic->isVisible());
            continue;
        }
        REQUIRE(world.classic->isVisible());
        // The strip may be nested deeper in the ribbon, so its corner is converted to the ribbon's
        // coordinates before it is compared with the menu bar's.
        const QRect inStrip(strip->mapTo(ribbon, QPoint(0, 0)), strip->size());
        CHECK(world.classic->y() == inStrip.top());
        // The lower edge must lie within the strip too, as a bar that starts at the right place
        // but is too high would still cover the page.
        CHECK(world.classic->geometry().bottom() <= inStrip.bottom());
    }
    world.window.hide();
}
