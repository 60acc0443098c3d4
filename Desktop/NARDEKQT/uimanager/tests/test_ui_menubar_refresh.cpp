// The menu bar built again after menu commands and MENUBAR, the cursor menu
// popped up by a menu command, and the run-time menus' rules while they
// fill themselves.
#include "KrMainFrameStub.h"
#include "KrUIImportTestWorld.h"
#include "KrUIMenuBuilder.h"
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace {
class RefreshStatusBar : public CKrStatusBar
{
public:
    void BeginProgress(const CKrString&) override {}
    void EndProgress() override {}
    void SetProgress(double) override {}
    // Keeps just the texts for the left side. Clearing the bar is recorded too, as an empty
    // string.
    void SetText(const CKrString& text, bool left) override
    {
        if (left)
            shown << QString(text);
    }
    QStringList shown;
};

// The main window of a case, its own frame, with a classic menu bar.
class RefreshWindow : public QMainWindow, public CKrMainFrameStub
{
public:
    // setMenuBar hands the bar to the window, which frees it.
    RefreshWindow() { setMenuBar(new QMenuBar(this)); }
    QWidget* GetWidget() override { return this; }
    CKrStatusBar* GetStatusBar() override { return &status; }
    RefreshStatusBar status;
};

class RefreshReactor : public CKrUIReactor
{
public:
    void OnMenuAboutToBeFilled(CKrUIMenuItem* menu) override
    {
        // The name is noted before the rename. The new name of the first entry then turns up in
        // the built menu only if reactors are told before the entries are read.
        told << menu->GetName();
        // A reactor may change the item before the menu reads it.
        if (menu->GetItems()->GetCount() != 0)
            menu->GetItems()->GetAt(0)->SetName(CKrString(QStringLiteral("renamed")));
    }
    QStringList told;
};

// CURSOR, under POP0, lands in the group's context menus and not among its menus, so the menu bar
// gets One, Two and Three. The "[--]" line becomes a separator.
const char* const kRefreshMenu = R"(***MENUGROUP=MC
***POP0
**CURSOR
[Cursor]
[a]^C^Ca
[b]^C^Cb
***POP1
**M1
[One]
[a]^C^Ca
***POP2
**M2
[Two]
[i1]^C^C1
[--]
[i2]^C^C2
***POP3
**M3
[Three]
[t]^C^Ct
)";

struct RefreshWorld : UIImportWorld
{
    RefreshWindow window;
    CKrUIGroup* group = nullptr;
    CKrUIWorkspace* workspace = nullptr;
    RefreshWorld()
    {
        // The frame has to be in place before a case calls UpdateMenus, as the menu bar being
        // built is this window's.
        services.frame = &window;
        REQUIRE(ui->LoadResourceFile(CKrString(write(QStringLiteral("mc.mnu"), kRefreshMenu)), &group));
        workspace = ui->CreateWorkspace(CKrString(QStringLiteral("WS")), CKrString(path(QStringLiteral("ws.xml"))));
        REQUIRE(ui->AddWorkspace(workspace));
        ui->SetCurrentWorkspace(workspace);
        for (unsigned i = 0; i < group->GetMenus()->GetCount(); ++i)
            workspace->GetMenus()->Add(group->GetMenus()->GetAt(i));
    }
    // The window is a member of this struct and is destroyed before the base class. Clearing the
    // pointer here keeps the base's teardown from reaching a window that is gone.
    ~RefreshWorld() { services.frame = nullptr; }
    QStringList barTitles() const
    {
        QStringList titles;
        for (QAction* action : window.menuBar()->actions())
            titles << action->text();
        return titles;
    }
    // Returns null when no entry has the title, and also when the entry has no menu or one of
    // another class, so callers must test the result.
    CKrMenuImpl* barMenu(const QString& title) const
    {
        for (QAction* action : window.menuBar()->actions())
            if (action->text() == title)
                return qobject_cast<CKrMenuImpl*>(action->menu());
        return nullptr;
    }
};

// A separator has no text of its own and is listed as "--", which keeps its place visible in the
// comparison.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}
} // namespace

TEST_CASE("menu commands and MENUBAR build the main window's menu bar again")
{
    RefreshWorld world;
    // Called by hand for the first build. The commands below rebuild the bar themselves, so their
    // results are checked without another call.
    world.ui->UpdateMenus();
    CHECK(world.barTitles() == QStringList({"One", "Two", "Three"}));
    CKrString result;
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("P3=-")), result) == 5000);
    CHECK(world.barTitles() == QStringList({"One", "Two"}));
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("P1=+MC.M3")), result) == 5000);
    CHECK(world.barTitles() == QStringList({"Three", "One", "Two"}));

    // MENUBAR's change: the bar again, and the ribbon's "Menu" entry shown
    // only while MENUBAR is 0.
    QWidget ribbon;
    auto* menuEntry = new QAction(QStringLiteral("Menu"), &ribbon);
    menuEntry->setObjectName(QStringLiteral("Menu"));
    world.ui->SetRibbonBar(&ribbon);
    // Takes out Two straight from the collection, with no command involved. OnMenuBarChanged has
    // to bring the bar up to date, from Three,One,Two to Three,One.
    world.workspace->GetMenus()->Remove(world.group->GetMenus()->GetAt(1));
    world.host.setMENUBAR(1);
    world.ui->GetWorkspacesFace().OnMenuBarChanged();
    CHECK(world.barTitles() == QStringList({"Three", "One"}));
    CHECK_FALSE(menuEntry->isVisible());
    world.host.setMENUBAR(0);
    // The first change went through the workspaces face, this one through the UI manager itself;
    // both ways have to update the "Menu" entry.
    world.ui->OnMenuBarChanged();
    CHECK(menuEntry->isVisible());
    // The ribbon widget is local to the case and dies before the UI manager, so the pointer to it
    // is taken back.
    world.ui->SetRibbonBar(nullptr);

    // With the ribbon in use the bar is shown while the workspace has menus.
    QMenuBar* bar = world.window.menuBar();
    CKrUIMenuItemCollection* menus = world.workspace->GetMenus();
    // Removes the front entry until none is left. Counting an index upwards would skip entries,
    // because the list closes up after each removal.
    while (menus->GetCount() != 0)
        menus->Remove(menus->GetAt(0));
    world.ui->UpdateMenus();
    // isHidden and not isVisible: the window is never shown, so isVisible would be false for its
    // menu bar in either state.
    CHECK(bar->isHidden());
    menus->Add(world.group->GetMenus()->GetAt(0));
    world.ui->UpdateMenus();
    CHECK_FALSE(bar->isHidden());
    CHECK(world.barTitles() == QStringList({"One"}));
}

TEST_CASE("P0=* pops up a copy of the selected cursor menu, each entry once")
{
    RefreshWorld world;
    CKrString result;
    // Finds the pop-ups among the window's menus: those that own their item, as opposed to menus
    // built on an item of the group.
    auto popups = [&world] {
        QList<CKrMenuImpl*> owning;
        for (CKrMenuImpl* menu : world.window.findChildren<CKrMenuImpl*>())
            if (menu->OwnsItem())
                owning << menu;
        return owning;
    };
    // Nothing selected yet: nothing pops up.
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("P0=*")), result) == 5000);
    CHECK(popups().isEmpty());

    CKrUIMenuItem* cursor = world.group->GetContextMenus()->GetAt(0);
    REQUIRE(cursor->GetItems()->GetCount() == 2);
    // A second entry of the first entry's UID is shown once only.
    CKrUIMenuItem* twin =
        world.ui->CreateMenuItem(0, CKrString(), CKrString(), cursor->GetItems()->GetAt(0)->GetUID());
    twin->SetName(CKrString(QStringLiteral("twin")));
    // With the same definition as well, the twin differs from the first entry in its name alone,
    // so it is the shared UID that keeps it out of the pop-up.
    twin->SetDefinition(cursor->GetItems()->GetAt(0)->GetDefinition());
    REQUIRE(cursor->GetItems()->Add(twin));

    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("P0=mc.cursor")), result) == 5000);
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("P0=*")), result) == 5000);
    REQUIRE(popups().size() == 1);
    // A QPointer turns null when the menu is deleted, which is how the replacement is noticed
    // below.
    QPointer<CKrMenuImpl> first = popups().at(0);
    CHECK(first->GetItem() != cursor);
    CHECK(uiImportNames(first->GetItem()->GetItems()) == QStringList({"a", "b"}));
    CHECK(actionTexts(first) == QStringList({"a", "b"}));
    // The copies are the menu's: the group's entries stay.
    CHECK(uiImportNames(cursor->GetItems()) == QStringList({"a", "b", "twin"}));

    // Another pop-up replaces the first (which takes its copy along).
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("P0=*")), result) == 5000);
    CHECK(first.isNull());
    // Still one: the new pop-up took the place of the old one instead of joining it.
    CHECK(popups().size() == 1);
}

TEST_CASE("run-time menus: the window entries under DEBUGMODE, the reactors first, the status tip")
{
    RefreshWorld world;
    CKrUIMenuItem* two = world.group->GetMenus()->GetAt(1);
    CKrUIItemDefinition* cascade = world.ui->CreateItemDefinition(CKrString(QStringLiteral("ID_WINDOWS_CASCADE")));
    world.group->GetItemDefinitions()->Add(cascade);
    CKrUIMenuItem* entry = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString());
    entry->SetName(CKrString(QStringLiteral("Cascade")));
    entry->SetDefinition(cascade);
    REQUIRE(two->GetItems()->Add(entry));
    world.ui->UpdateMenus();
    // Fetched after UpdateMenus, since the window's bar has no entries before that.
    CKrMenuImpl* menu = world.barMenu(QStringLiteral("Two"));
    REQUIRE(menu != nullptr);

    RefreshReactor reactor;
    world.ui->AddUIReactor(&reactor);
    menu->Populate();
    CHECK(reactor.told == QStringList({"Two"}));
    CHECK(actionTexts(menu) == QStringList({"renamed", "--", "i2", "Cascade"}));
    world.ui->RemoveUIReactor(&reactor);

    world.host.debugMode = 0x400000;
    // Filling again replaces the old entries instead of adding to them, and Cascade is left out
    // this time. The first entry is still "renamed" although the reactor is gone, because the
    // reactor changed the item itself.
    menu->Populate();
    CHECK(actionTexts(menu) == QStringList({"renamed", "--", "i2"}));
    world.host.debugMode = 0;

    // The hovered entry's status tip shows; a hidden menu clears it.
    QAction* first = menu->actions().at(0);
    // Taken after the last Populate, because each filling builds the entries anew.
    first->setStatusTip(QStringLiteral("runs a"));
    // The signals are emitted by hand, so no menu has to be opened on screen. Hovering shows the
    // tip and hiding sends the empty text.
    emit menu->hovered(first);
    emit menu->aboutToHide();
    CHECK(world.window.status.shown == QStringList({"runs a", ""}));
}

TEST_CASE("a menu whose item is deleted lets it go and shows nothing")
{
    RefreshWorld world;
    world.ui->UpdateMenus();
    // Held by a QPointer, since ClearInterface may delete the menu at once or leave that to the
    // event loop. The checks inside the `if` apply to the second case.
    QPointer<CKrMenuImpl> menu = world.barMenu(QStringLiteral("One"));
    REQUIRE(menu);
    REQUIRE(menu->GetItem() != nullptr);
    // A reload deletes the menu items the bar's menus were built for.
    world.ui->ClearInterface();
    if (menu) {
        // A menu that outlives its item must have dropped the pointer. Filling it then gives no
        // entries instead of reading the deleted item.
        CHECK(menu->GetItem() == nullptr);
        menu->Populate();
        CHECK(menu->actions().isEmpty());
        CHECK(menu->PopulateSubMenus());
    }
    // deleteLater takes effect only when its event is delivered. No event loop runs in this case,
    // so the pending deletions are sent by hand before the menu is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(menu.isNull());
}
