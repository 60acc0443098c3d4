// The classic toolbars the UI manager makes for the groups' toolbar items,
// their icon size, and the toolbars modules add and remove at run time.
#include "KrMainFrameStub.h"
#include "KrPreferencesImpl.h"
#include "KrRibbonModule.h"
#include "KrToolBars.h"
#include "KrUIActions.h"
#include "KrUICommandLocator.h"
#include "KrUIImportTestWorld.h"
#include "OdDbHostAppServices.h"
#include <QMenuBar>
#include <QApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <vector>

namespace {
// Stands for one toolbar in the registry below. It borrows the item pointer, so dropping the
// toolbar leaves the item alone, but the item must live as long as the registry still compares
// names through it. The QToolBar made for the item is not held here but in the registry's own
// list.
class BuildToolBar : public CKrToolBar
{
public:
    explicit BuildToolBar(CKrUIToolbarItem* item) : m_item(item) {}
    CKrUIToolbarItem* GetItem() const override { return m_item; }
    void DestroyWidget(bool) override {}
    bool HasWidget() const override { return true; }
    void SetMovable(bool) override {}
    void SetToggleChecked(bool) override {}

private:
    CKrUIToolbarItem* m_item;
};

// A registry that records what it is asked to make and show; each toolbar
// has a widget of its name.
class BuildToolBars : public CKrToolBars
{
public:
    explicit BuildToolBars(QMainWindow* window) : m_window(window) {}
    // The name is read from the item at the time of the call and compared without regard to case,
    // so "ga_tb" finds the toolbar of an item named GA_TB. The first match in order of creation
    // wins, and null means that there is none.
    CKrToolBar* FindToolBar(const CKrString& name) const override
    {
        for (const auto& bar : bars)
            if (QString(bar->GetItem()->GetObjectName()).compare(name, Qt::CaseInsensitive) == 0)
                return bar.get();
        return nullptr;
    }
    // Appends a toolbar and a widget without looking for an earlier one of the same item. That is
    // deliberate for the tests: a caller that forgets to check shows up as a repeated name in
    // names(). The widget gets the item's object name, which the locator tests later read back in
    // their paths.
    CKrToolBar* CreateToolBar(CKrUIToolbarItem* item) override
    {
        bars.push_back(std::make_unique<BuildToolBar>(item));
        auto* widget = new QToolBar(m_window);
        widget->setObjectName(item->GetObjectName());
        for (unsigned i = 0; i < item->GetItems()->GetCount(); ++i)
            if (QAction* action = KrUICreateAction(item->GetItems()->GetAt(i)->GetDefinition())) {
                // addAction does not take ownership, so the action is made a child of the widget
                // and goes when the widget goes.
                action->setParent(widget);
                widget->addAction(action);
            }
        widgets << widget;
        return bars.back().get();
    }
    bool IsToolBarVisible(const CKrUIToolbarItem* item) const override { return visible.contains(item); }
    // Logs the request even when it changes nothing, so a test sees how often and in what order
    // the manager asks. Removing the item first keeps it in the visible list at most once:
    // switching it on twice gives two log entries but one visible item.
    void SetToolBarVisible(CKrUIToolbarItem* item, bool on) override
    {
        switches << QStringLiteral("%1 %2").arg(QString(item->GetUID()), on ? QStringLiteral("on") : QStringLiteral("off"));
        visible.removeAll(item);
        if (on)
            visible << item;
    }
    // Compares by address and drops the first match; an unknown toolbar changes nothing. The erase
    // destroys the toolbar and makes the iterator invalid, hence the return straight after it. The
    // widget stays in the widget list, so a test that builds its toolbars again has to empty that
    // list itself.
    void RemoveToolBar(CKrToolBar* toolBar) override
    {
        for (auto it = bars.begin(); it != bars.end(); ++it)
            if (it->get() == toolBar) {
                bars.erase(it);
                return;
            }
    }
    QList<QToolBar*> GetToolBarWidgets() const override { return widgets; }
    // Counts the calls instead of locking anything, so a test can tell that a lock change was
    // passed on exactly once.
    void ApplyLock() override { ++locks; }
    int locks = 0;
    QStringList names() const
    {
        QStringList list;
        for (const auto& bar : bars)
            list << bar->GetItem()->GetObjectName();
        return list;
    }
    std::vector<std::unique_ptr<BuildToolBar>> bars;
    QList<QToolBar*> widgets;
    QList<const CKrUIToolbarItem*> visible;
    QStringList switches; // "UID on|off", in the order asked

private:
    QMainWindow* m_window;
};

// Serves both as the real Qt window that parents the menu bar and toolbars and as the frame the
// manager asks for its registries. Both registry pointers are borrowed and null until a test sets
// them; a null matrix stands for a window without a tool matrix.
class BuildWindow : public QMainWindow, public CKrMainFrameStub
{
public:
    BuildWindow() { setMenuBar(new QMenuBar(this)); }
    QWidget* GetWidget() override { return this; }
    CKrToolBars* GetToolBars() const override { return toolBars; }
    CKrMatrixToolbar* GetMatrixToolbar() const override { return matrix; }
    CKrToolBars* toolBars = nullptr;
    CKrMatrixToolbar* matrix = nullptr;
};

// A tool matrix that records which rows it is asked to fill again and how
// often it lays them out.
class BuildMatrix : public CKrMatrixToolbar
{
public:
    void RemoveToolBar(const CKrString&) override {}
    int IndexOfToolBar(const CKrString& uid) const override { return rows.indexOf(uid); }
    bool IsShown() const override { return true; }
    QWidget* GetWidget() const override { return widget; }
    // Notes the UID before looking it up, so a request for a toolbar that has no row is recorded
    // too. The result tells whether the matrix holds a row for that UID, which depends on what the
    // test put into rows.
    bool SyncToolBar(const CKrString& uid) override
    {
        synced << uid;
        return rows.contains(uid);
    }
    void LayoutRows() override { ++layouts; }
    QStringList rows;
    QStringList synced;
    int layouts = 0;
    QWidget* widget = nullptr;
};

// The matrix's window, counting how often it paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Replaces the preferences of the import profile with an object the test can reach directly, so a
// test can change a display setting and read its effect on the icon sizes. The list of recent
// files still comes from the base class.
class BuildProfile : public UIImportProfile
{
public:
    CKrPreferences& GetPreferences() override { return preferences; }
    CKrPreferencesImpl preferences;
};

struct ToolBarsWorld : UIImportWorld
{
    // The window is declared before the registry because the registry is built with its address.
    // Members are destroyed in reverse order, so the registry's toolbars go first and the window,
    // as parent, deletes the toolbar widgets afterwards.
    BuildWindow window;
    BuildToolBars toolBars{&window};
    BuildProfile buildProfile;
    // Points the inherited services at this object's own window and profile. Both pointers are
    // borrowed, so the destructor has to take them back before the members are gone.
    ToolBarsWorld()
    {
        window.toolBars = &toolBars;
        services.frame = &window;
        services.profiles.profile = &buildProfile;
    }
    // The interface is cleared first, while the window, the registry and the profile still exist
    // for the manager to use. Then the services drop the frame and return to the inherited
    // profile, because the base class outlives the members declared here.
    ~ToolBarsWorld()
    {
        ui->ClearInterface();
        services.frame = nullptr;
        services.profiles.profile = &profile;
    }
    // A group of the name and id with toolbars of the UIDs, loaded.
    CKrUIGroup* load(const char* name, const char* id, const QString& toolbars, bool main = false,
                     const QString& more = QString())
    {
        // The extra XML, placeholder %4, stands before the toolbars so that definitions precede
        // the toolbar buttons that refer to them. For the name A and the id GA the file is A.xml
        // with a group of name='A' id='GA'. The placeholders are filled in one pass, so a percent
        // sign inside the passed XML is not replaced again.
        const QString file = write(QLatin1String(name) + QStringLiteral(".xml"),
                                   QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><ui><group name='%1' id='%2'>"
                                                  "%4<toolbars>%3</toolbars></group></ui>")
                                       .arg(QLatin1String(name), QLatin1String(id), toolbars, more)
                                       .toUtf8());
        CKrUIGroup* group = nullptr;
        REQUIRE(ui->LoadResourceFile(CKrString(file), &group));
        // The main flag is set after loading and is not part of the XML written above, so a test
        // chooses freely which of its groups is the main one.
        group->SetMainGroup(main);
        return group;
    }
};
} // namespace

TEST_CASE("toolbars: one per toolbar item and group, never twice, named by group id and UID")
{
    ToolBarsWorld world;
    world.load("A", "GA", QStringLiteral("<toolbar UID='TB' name='Draw'/>"));
    // Both groups have a toolbar with the UID TB and the name Draw. The group id in front keeps
    // them apart as GA_TB and GB_TB.
    world.load("B", "GB", QStringLiteral("<toolbar UID='TB' name='Draw'/><toolbar UID='TB2' name='Modify'/>"));
    world.ui->CreateToolBars(&world.window);
    // The registry would add a toolbar for any call it gets, so a second pass that did not look
    // for existing ones would end with six names instead of three.
    world.ui->CreateToolBars(&world.window);
    CHECK(world.toolBars.names() == QStringList({"GA_TB", "GB_TB", "GB_TB2"}));
    // LOCKUI's change reaches the registry's toolbars.
    world.ui->OnLockUIChanged();
    CHECK(world.toolBars.locks == 1);
}

TEST_CASE("runtime toolbars: in the main group wherever it stands, in a named group, removed again")
{
    ToolBarsWorld world;
    world.load("A", "GA", QString());
    // The main group is loaded second on purpose. Code that simply took the first group would name
    // the toolbar GA_X and list its item in the wrong group.
    CKrUIGroup* main = world.load("Z", "GZ", QString(), true);

    // One call has to do four things, which the checks below follow: return the name built from
    // the main group's id and the given text, register a toolbar under it, list its item in the
    // main group and show it.
    CHECK(world.ui->CreateRuntimeToolBar(CKrString(QStringLiteral("X"))) == QLatin1String("GZ_X"));
    REQUIRE(world.toolBars.FindToolBar(CKrString(QStringLiteral("GZ_X"))) != nullptr);
    CKrUIToolbarItem* made = world.toolBars.FindToolBar(CKrString(QStringLiteral("GZ_X")))->GetItem();
    CHECK(main->GetToolbars()->Contains(made));
    CHECK(world.toolBars.IsToolBarVisible(made));

    CHECK(world.ui->AddRuntimeToolBar(CKrString(QStringLiteral("Y")), CKrString(QStringLiteral("nobody"))) ==
          nullptr);
    // The group's name compares exactly.
    CHECK(world.ui->AddRuntimeToolBar(CKrString(QStringLiteral("Y")), CKrString(QStringLiteral("a"))) == nullptr);
    // Unlike CreateRuntimeToolBar, this call makes the item and lists it in the group but
    // registers no toolbar, so the registry still knows GZ_X alone. The item's object name is also
    // formed differently: ID_TbRuntimeY, without the group's id.
    CKrUIToolbarItem* added = world.ui->AddRuntimeToolBar(CKrString(QStringLiteral("Y")), CKrString(QStringLiteral("A")));
    REQUIRE(added != nullptr);
    CHECK(added->GetObjectName() == QLatin1String("ID_TbRuntimeY"));
    CHECK(world.ui->GetGroup(CKrString(QStringLiteral("A")))->GetToolbars()->Contains(added));
    CHECK(world.toolBars.names() == QStringList({"GZ_X"}));

    // Takes the object name, not the UID, and undoes both halves: the toolbar leaves the registry
    // and the item leaves the main group's list.
    world.ui->RemoveRuntimeToolBar(CKrString(QStringLiteral("GZ_X")));
    CHECK(world.toolBars.names().isEmpty());
    CHECK(main->GetToolbars()->GetCount() == 0);
    world.ui->RemoveRuntimeToolBar(CKrString(QStringLiteral("GZ_X"))); // nothing of that name any more

    // A runtime item belongs to its maker, not to the group that lists it.
    world.ui->GetGroup(CKrString(QStringLiteral("A")))->GetToolbars()->Remove(added);
    // The item is taken out of the group before it is deleted; the other way round the group would
    // still list a deleted item when the world clears the interface.
    world.ui->DeleteToolbarItem(added);
}

TEST_CASE("a runtime toolbar without a main group is named by \"_\" and kept until the interface is cleared")
{
    ToolBarsWorld world;
    // No group is loaded here, so the id in front of the underscore is empty. No group can list
    // the item either, which is why clearing the interface has to find and remove this toolbar by
    // itself.
    CHECK(world.ui->CreateRuntimeToolBar(CKrString(QStringLiteral("X"))) == QLatin1String("_X"));
    CHECK(world.toolBars.names() == QStringList({"_X"}));
    world.ui->ClearInterface();
    CHECK(world.toolBars.names().isEmpty());
}

TEST_CASE("toolbar icon size by the display preferences; shown toolbars take it, hidden ones are left")
{
    ToolBarsWorld world;
    CKrPreferencesDisplay* display = world.buildProfile.preferences.GetDisplay();
    // The setting moves the toolbar size and the small ribbon button size together, 20 when off
    // and 24 when on. The big ribbon button stays at 32 either way.
    display->SetUseLargeToolbarsButtons(false);
    CHECK(CKrUIImpl::GetToolBarIconSize() == QSize(20, 20));
    CHECK(CKrUIImpl::GetRibbonBigButtonIconSize() == QSize(32, 32));
    CHECK(CKrUIImpl::GetRibbonSmallButtonIconSize() == QSize(20, 20));
    display->SetUseLargeToolbarsButtons(true);
    CHECK(CKrUIImpl::GetToolBarIconSize() == QSize(24, 24));
    CHECK(CKrUIImpl::GetRibbonBigButtonIconSize() == QSize(32, 32));
    CHECK(CKrUIImpl::GetRibbonSmallButtonIconSize() == QSize(24, 24));

    world.load("A", "GA", QStringLiteral("<toolbar UID='T1' name='One'/><toolbar UID='T2' name='Two'/>"
                                         "<toolbar UID='T3' name='Three'/>"));
    world.ui->CreateToolBars(&world.window);
    CKrUIToolbarItemCollection* toolbars = world.ui->GetGroup(CKrString(QStringLiteral("A")))->GetToolbars();
    // A size of 7 is none of the sizes the preferences give, so a widget that still has it after
    // the refresh was demonstrably left alone.
    for (QToolBar* widget : world.toolBars.widgets)
        widget->setIconSize(QSize(7, 7));
    world.toolBars.SetToolBarVisible(toolbars->GetAt(0), true);
    world.toolBars.SetToolBarVisible(toolbars->GetAt(1), true);
    toolbars->GetAt(1)->SetObsolete(true); // hidden
    // The third lives in the tool matrix: its row is filled again there and
    // its own toolbar takes no size; the matrix lays its rows out again.
    BuildMatrix matrix;
    matrix.rows << QStringLiteral("T3");
    world.window.matrix = &matrix;
    world.toolBars.SetToolBarVisible(toolbars->GetAt(2), true);
    toolbars->GetAt(2)->SetInToolMatrix(true);
    world.ui->RefreshToolBars();
    // The widgets stand in order of creation, T1, T2, T3. With large buttons on, T1 is shown and
    // goes from 7 to 24. T2 is switched on too but obsolete, and T3 belongs to the matrix, so both
    // keep 7.
    QList<QSize> sizes;
    for (QToolBar* widget : world.toolBars.widgets)
        sizes << widget->iconSize();
    CHECK(sizes == QList<QSize>({QSize(24, 24), QSize(7, 7), QSize(7, 7)}));
    CHECK(matrix.synced == QStringList({"T3"}));
    CHECK(matrix.layouts == 1);
    // The matrix is a local that dies before the world does, so the window must let go of its
    // address before the world's destructor clears the interface.
    world.window.matrix = nullptr;

    // Without a profile there are no preferences to ask, and the answer is the invalid size -1 by
    // -1 rather than a default. The world's destructor puts a profile back.
    world.services.profiles.profile = nullptr;
    CHECK(CKrUIImpl::GetToolBarIconSize() == QSize(-1, -1));
    CHECK(CKrUIImpl::GetRibbonSmallButtonIconSize() == QSize(-1, -1));
}

TEST_CASE("the command locator: the macro test, and a command's menu and shown toolbar paths")
{
    const struct
    {
        // A row gives the macro, the command looked for and the expected answers of the two
        // functions. "^C^C_LINE 5" matches line and has an argument, because a space and a value
        // follow the name. "^C^C_LINE;5" matches as well but counts as without argument. PLINE
        // does not match line, since whole names are compared, though without regard to case.
        const char* macro;
        const char* command;
        bool matches;
        bool argument;
    } cases[] = {
        {"^C^C_LINE", "line", true, false},
        {"^C^C_PLINE", "line", false, false},
        {"'_LINE", "LINE", true, false},
        {"^C^C_LINE 5", "line", true, true},
        {"^C^C_LINE;5", "line", true, false},
        {"_ZOOM,_LINE 5", "line", true, true},
        // Names holding pattern characters stand for themselves only.
        {"^C^Ca.b", "a.b", true, false},
        {"^C^Caxb", "a.b", false, false},
        {"^C^Cx(y)", "x(y)", true, false},
        {"^C^C_LINE", ".*", false, false},
        {"^C^C_LINE", "", false, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.macro);
        CAPTURE(c.command);
        CHECK(CKrCommandLocator::CommandMatchesMacro(QLatin1String(c.macro), QLatin1String(c.command)) == c.matches);
        CHECK(CKrCommandLocator::CommandHasArgument(QLatin1String(c.macro), QLatin1String(c.command)) == c.argument);
    }

    ToolBarsWorld world;
    const QString group = QStringLiteral(
        "<definitions><definition id='ID_L5' name='L5' command='^C^C_LINE 5'/>"
        "<definition id='ID_L' name='Line' command='^C^C_LINE'/>"
        "<definition id='ID_PL' name='PLine' command='^C^C_PLINE'/></definitions>"
        "<menus><menu UID='M1' name='Draw'><menu UID='e1' name='L5' definition_ref='ID_L5'/>"
        "<menu UID='e2' name='Line' definition_ref='ID_L'/></menu></menus>");
    // T1 is shown by the code below and T2 never is. PLINE has its one button on T2 and stands in
    // no menu, so a search for it must come back empty.
    const QString toolbars = QStringLiteral(
        "<toolbar UID='T1' name='Draw'><toolbar UID='B1' name='Line' definition_ref='ID_L'/></toolbar>"
        "<toolbar UID='T2' name='Hidden'><toolbar UID='B2' name='PLine' definition_ref='ID_PL'/></toolbar>");
    // Builds the whole interface and is run twice, the second time after a clear. The group's menu
    // is put into the workspace, and that made current, before UpdateMenus fills the bar. A
    // toolbar has to be created before it can be switched on, and the first one alone is.
    auto build = [&] {
        CKrUIGroup* loaded = world.load("A", "GA", toolbars, true, group);
        CKrUIWorkspace* workspace =
            world.ui->CreateWorkspace(CKrString(QStringLiteral("WS")), CKrString(world.path(QStringLiteral("ws.xml"))));
        REQUIRE(world.ui->AddWorkspace(workspace));
        world.ui->SetCurrentWorkspace(workspace);
        workspace->GetMenus()->Add(loaded->GetMenus()->GetAt(0));
        world.ui->UpdateMenus();
        world.ui->CreateToolBars(&world.window);
        world.toolBars.SetToolBarVisible(loaded->GetToolbars()->GetAt(0), true);
        return loaded;
    };
    // Turns a path into readable text, from the outermost object to the entry. Actions and menus
    // are given by their text; anything else by class name and object name, so the unnamed menu
    // bar becomes "QMenuBar:" with nothing after the colon.
    auto texts = [](const CKrCommandLocator::Path& path) {
        QStringList list;
        for (QObject* object : path) {
            if (auto* action = qobject_cast<QAction*>(object))
                list << QStringLiteral("action:") + action->text();
            else if (auto* menu = qobject_cast<QMenu*>(object))
                list << QStringLiteral("menu:") + menu->title();
            else
                list << QLatin1String(object->metaObject()->className()) + QLatin1Char(':') + object->objectName();
        }
        return list;
    };
    build();
    CKrCommandLocator locator;
    QList<CKrCommandLocator::Path> paths;
    REQUIRE(locator.LocateCommand(QStringLiteral("line"), paths));
    REQUIRE(paths.size() == 2);
    // The entry without argument is reported; then the shown toolbar.
    CHECK(texts(paths.at(0)) ==
          QStringList({"QMenuBar:", "action:Draw", "menu:Draw", "action:Line"}));
    CHECK(texts(paths.at(1)) == QStringList({"QToolBar:GA_T1", "action:Line"}));
    // Only on a hidden toolbar: not found.
    CHECK_FALSE(locator.LocateCommand(QStringLiteral("pline"), paths));
    // The list still held the two paths of the search before, so a search that finds nothing has
    // to empty it as well as return false.
    CHECK(paths.isEmpty());

    // A reload deletes the items the bar's menus were built for: they are
    // neither refreshed nor searched.
    world.ui->ClearInterface();
    // The stub registry keeps the widgets of removed toolbars in this list. Emptying it leaves the
    // second search with the toolbars of the second build alone.
    world.toolBars.widgets.clear();
    build();
    REQUIRE(locator.LocateCommand(QStringLiteral("line"), paths));
    CHECK(texts(paths.at(0)) ==
          QStringList({"QMenuBar:", "action:Draw", "menu:Draw", "action:Line"}));
}

TEST_CASE("the shipped main file loads quietly, builds its menus, toolbars and keys and saves to the same bytes")
{
    const QDir shipped(QStringLiteral(KR_SHIPPED_DEFAULT_FILES "/UI"));
    const struct
    {
        const char* language;
        QStringList menus;
    } cases[] = {
        {"en", {"&File", "&Edit", "&View", "&Draw", "&Window", "&Help"}},
        {"de", {"&Datei", "&Bearbeiten", "&Ansicht", "&Zeichnen", "&Fenster", "&Hilfe"}},
        {"fr", {"&Fichier", "&Edition", "&Affichage", "&Dessin", "Fe&n\u00eatre", "&Aide"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.language);
        ToolBarsWorld world;
        // The shipped file is copied into the world's folder and loaded from there, because the
        // test saves at the end and must write over the copy, not over the shipped file.
        const QByteArray bytes = readBytes(shipped.filePath(QLatin1String(c.language) + "/application.xml"));
        const QString file = world.write(QStringLiteral("application.xml"), bytes);
        CKrUIGroup* main = nullptr;
        REQUIRE(world.ui->LoadResourceFile(CKrString(file), &main));
        CHECK(world.boxes.isEmpty());
        CHECK(main->GetName() == QLatin1String("MAIN"));
        CKrUIWorkspace* workspace =
            world.ui->CreateWorkspace(CKrString(QStringLiteral("WS")), CKrString(world.path(QStringLiteral("ws.xml"))));
        REQUIRE(world.ui->AddWorkspace(workspace));
        world.ui->SetCurrentWorkspace(workspace);
        // Puts the group's items into the workspace that has just been made current; the menu bar
        // filled next is compared with the expected titles, including their order and the marks
        // for the access keys.
        world.ui->AddGroupItemsToWorkspace(main, workspace);
        world.ui->UpdateMenus();
        QStringList titles;
        for (QAction* action : world.window.menuBar()->actions())
            titles << action->text();
        CHECK(titles == c.menus);
        world.ui->CreateToolBars(&world.window);
        CHECK(world.toolBars.names() == QStringList({QString(main->GetId()) + QStringLiteral("_ID_TbStandard"),
                                                     QString(main->GetId()) + QStringLiteral("_ID_TbZoom")}));
        // The usual keys run the usual commands.
        QStringList keys;
        CKrUIAcceleratorsCollection* accelerators = main->GetAccelerators();
        // Joins command and key into one text, such as "^C^C_NEW=Ctrl+N". The portable format does
        // not translate key names, so a single expected list serves the three languages.
        for (unsigned i = 0; i < accelerators->GetCount(); ++i)
            keys << accelerators->GetAt(i)->GetDefinition()->GetCommand() + QLatin1Char('=') +
                        accelerators->GetAt(i)->GetKeySequence().toString(QKeySequence::PortableText);
        CHECK(keys == QStringList({"^C^C_NEW=Ctrl+N", "^C^C_OPEN=Ctrl+O", "^C^C_QSAVE=Ctrl+S", "^C^C_UNDO 1=Ctrl+Z",
                                   "^C^C_REDO=Ctrl+Y", "'_HELP=F1", "^C^C_ERASE=Del"}));
        // Saving comes after the workspace, menus and toolbars were built, so the comparison also
        // shows that building them leaves no trace in the group's file.
        REQUIRE(world.ui->SaveXMLFile());
        CHECK(readBytes(file) == bytes);
    }
}

namespace {
// An open drawing of the shipped-menu case, named by its file.
class ShippedMenuDocument : public UIModelDocument
{
public:
    explicit ShippedMenuDocument(const char* file, OdInt16 number)
    {
        m_fileName = CKrString(QLatin1String(file));
        id = number;
    }
};

// The entries a menu shows when it opens, as their texts; a checked entry
// is marked with "*", a submenu with ">".
QStringList shippedMenuEntries(QMenu* menu)
{
    // Sends the signal a menu gives before it opens, without putting it on the screen, so that
    // entries made at that moment exist. The direct call returns after directly connected slots
    // have run, and the actions are read after that.
    QMetaObject::invokeMethod(menu, "aboutToShow", Qt::DirectConnection);
    QStringList entries;
    // Separators are skipped, and the text is cut at the first tab, behind which menus keep the
    // shortcut: "&New", a tab and "Ctrl+N" would give "&New". A checked drawing ends in "*", as in
    // "&2 /work/plan.dwg*".
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << (action->menu() ? QStringLiteral(">") : QString()) + action->text().section(QLatin1Char('\t'), 0, 0) +
                           (action->isChecked() ? QStringLiteral("*") : QString());
    return entries;
}
} // namespace

TEST_CASE("the shipped menus: the recent drawings in File, the open drawings in Window, toolbars and palettes in View")
{
    const QDir shipped(QStringLiteral(KR_SHIPPED_DEFAULT_FILES "/UI"));
    const struct
    {
        const char* language;
        // The expected entries of four of the six menus, found below at the positions 0, 2, 3 and
        // 4 of the bar. Edit and Help are not compared.
        QStringList file, view, draw, window;
    } cases[] = {
        {"en",
         {"&New", "&Open...", "&Save", "Save &As...", "&Close", "&1 /work/plan.dwg", "&2 /work/site.dwg", "E&xit"},
         {"Zoom &Extents", "Zoom &Window", "Zoom &Previous", "&Pan", "&Regen", "W&orld UCS", "Pre&vious UCS", "&Toolbars...", ">&Palettes"},
         {"Drawing &Commands...", "Insert &Block..."},
         {"&1 /work/site.dwg", "&2 /work/plan.dwg*"}},
        {"de",
         {"&Neu", "\u00d6&ffnen...", "&Speichern", "Speichern &unter...", "S&chlie\u00dfen", "&1 /work/plan.dwg",
          "&2 /work/site.dwg", "&Beenden"},
         {"Zoom &Grenzen", "Zoom &Fenster", "Zoom &Vorher", "&Pan", "&Regenerieren", "&Welt-BKS", "V&orheriges BKS", "&Werkzeugk\u00e4sten...", ">&Paletten"},
         {"Zeichen&befehle...", "&Block einf\u00fcgen..."},
         {"&1 /work/site.dwg", "&2 /work/plan.dwg*"}},
        {"fr",
         {"&Nouveau", "&Ouvrir...", "&Enregistrer", "Enregistrer &sous...", "&Fermer", "&1 /work/plan.dwg",
          "&2 /work/site.dwg", "&Quitter"},
         {"Zoom &\u00e9tendu", "Zoom &fen\u00eatre", "Zoom &pr\u00e9c\u00e9dent", "&Panoramique", "&R\u00e9g\u00e9n\u00e9rer",
          "SCU &g\u00e9n\u00e9ral", "SCU pr\u00e9&c\u00e9dent", "&Barres d'outils...", ">&Palettes"},
         {"&Commandes de dessin...", "Ins\u00e9rer un &bloc..."},
         {"&1 /work/site.dwg", "&2 /work/plan.dwg*"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.language);
        ToolBarsWorld world;
        const QString file =
            world.write(QStringLiteral("application.xml"), readBytes(shipped.filePath(QLatin1String(c.language) + "/application.xml")));
        CKrUIGroup* main = nullptr;
        REQUIRE(world.ui->LoadResourceFile(CKrString(file), &main));
        CKrUIWorkspace* workspace =
            world.ui->CreateWorkspace(CKrString(QStringLiteral("WS")), CKrString(world.path(QStringLiteral("ws.xml"))));
        REQUIRE(world.ui->AddWorkspace(workspace));
        world.ui->SetCurrentWorkspace(workspace);
        world.ui->AddGroupItemsToWorkspace(main, workspace);
        // Two drawings were opened, the second one first; the first is current.
        world.buildProfile.recent.AddFile(CKrString("/work/site.dwg"));
        // The last file added leads the recent list, so File shows plan.dwg as 1 and site.dwg as
        // 2. Window follows the order in which the documents are pushed below instead: site.dwg is
        // 1 and plan.dwg is 2, checked because the last document is made the active one.
        world.buildProfile.recent.AddFile(CKrString("/work/plan.dwg"));
        OdStaticRxObject<OdDbHostAppServices> kit;
        for (const auto& [name, number] : {std::pair<const char*, OdInt16>("/work/site.dwg", 1), {"/work/plan.dwg", 2}}) {
            auto document = std::make_shared<ShippedMenuDocument>(name, number);
            document->database = kit.createDatabase();
            world.services.documents.documents.push_back(document);
        }
        world.services.documents.active = world.services.documents.documents.back().get();
        world.ui->UpdateMenus();
        const QList<QAction*> menus = world.window.menuBar()->actions();
        REQUIRE(menus.size() == 6);
        CHECK(shippedMenuEntries(menus.at(0)->menu()) == c.file);
        CHECK(shippedMenuEntries(menus.at(2)->menu()) == c.view);
        CHECK(shippedMenuEntries(menus.at(3)->menu()) == c.draw);
        CHECK(shippedMenuEntries(menus.at(4)->menu()) == c.window);
        // The active pointer is borrowed from the list, so it is reset before the list is emptied.
        // Both happen while the host services object that created the documents' databases still
        // exists; it is destroyed before the world is.
        world.services.documents.active = nullptr;
        world.services.documents.documents.clear();
    }
}

TEST_CASE("the locator: a command on the ribbon, in a menu and on a toolbar; the ribbon's paths first")
{
    ToolBarsWorld world;
    // The program's ribbon bar beside the window's classic menu bar.
    struct RibbonScope
    {
        ToolBarsWorld& world;
        std::unique_ptr<CKrRibbonUI> ribbonUI = CreateKrRibbonUI();
        // Read while the members are initialised, before the constructor body installs the new
        // ribbon, so the destructor can put back whatever was set before the test.
        CKrRibbonUI* previous = GetKrRibbonUI();
        CKrRibbonBar* bar = nullptr;
        explicit RibbonScope(ToolBarsWorld& w) : world(w)
        {
            SetKrRibbonUI(ribbonUI.get());
            bar = ribbonUI->CreateRibbonBar(&world.window);
            world.ui->SetRibbonBar(bar->GetWidget());
        }
        // The manager forgets the bar before its widget is deleted, and the former ribbon is
        // restored before the member ribbonUI is destroyed. The scope is declared after the world
        // and so ends first: the world clears its interface with no ribbon bar left.
        ~RibbonScope()
        {
            world.ui->SetRibbonBar(nullptr);
            delete bar->GetWidget();
            SetKrRibbonUI(previous);
        }
    } scope(world);
    CKrRibbonBar* ribbon = scope.bar;
    world.services.documents.documents.push_back(std::make_shared<UIModelDocument>());

    // LINE is placed in a split button, the quick access bar, the application menu and the classic
    // menu, and the split button starts with the variant that has an argument. CIRCLE is on a
    // shown panel, P1, and on the hidden P2; ARC is on P2 alone.
    const QString group = QStringLiteral(
        "<definitions><definition id='ID_L5' name='L5' command='^C^C_LINE 5'/>"
        "<definition id='ID_L' name='Line' command='^C^C_LINE'/>"
        "<definition id='ID_C' name='Circle' command='^C^C_CIRCLE'/>"
        "<definition id='ID_A' name='Arc' command='^C^C_ARC'/></definitions>"
        "<menus><menu UID='M1' name='Draw'><menu UID='e2' name='Line' definition_ref='ID_L'/></menu></menus>"
        "<ribbon><ribbonpanel UID='P1' name='Draw'>"
        "<ribbonrow UID='R1'><ribbonsplitbutton UID='S1' text='Lines'>"
        "<ribboncommandbutton UID='SB1' definition_ref='ID_L5'/><ribboncommandbutton UID='SB2' definition_ref='ID_L'/>"
        "</ribbonsplitbutton></ribbonrow>"
        "<ribbonrow UID='R2'><ribboncommandbutton UID='CB1' text='Circle' definition_ref='ID_C'/></ribbonrow>"
        "</ribbonpanel>"
        "<ribbonpanel UID='P2' name='Hidden' hidden='true'>"
        "<ribbonrow UID='R3'><ribboncommandbutton UID='CB2' text='Circle' definition_ref='ID_C'/>"
        "<ribboncommandbutton UID='CB3' text='Arc' definition_ref='ID_A'/></ribbonrow>"
        "</ribbonpanel>"
        "<ribbontab UID='HOME' name='Home' text='Home'><ribbonpanelref refId='P1'/><ribbonpanelref refId='P2'/></ribbontab>"
        "<ribbonquickaccessbar UID='QAB' name='Quick'><ribbonquickaccessbaritem id='ID_L' visible='true'/>"
        "</ribbonquickaccessbar>"
        "<systemmenu><systemmenuitem UID='RSM' name='' definition_ref=''>"
        "<systemmenuitem UID='RSM_D' name='Draw' definition_ref=''>"
        "<systemmenuitem UID='RSM_L' name='Line' definition_ref='ID_L'/></systemmenuitem>"
        "</systemmenuitem></systemmenu></ribbon>");
    CKrUIGroup* loaded = world.load("A", "GA", QStringLiteral("<toolbar UID='T1' name='Draw'>"
                                                              "<toolbar UID='B1' name='Line' definition_ref='ID_L'/>"
                                                              "</toolbar>"),
                                    true, group);
    CKrUIWorkspace* workspace =
        world.ui->CreateWorkspace(CKrString(QStringLiteral("WS")), CKrString(world.path(QStringLiteral("ws.xml"))));
    REQUIRE(world.ui->AddWorkspace(workspace));
    world.ui->SetCurrentWorkspace(workspace);
    world.ui->AddGroupItemsToWorkspace(loaded, workspace);
    world.ui->UpdateMenus();
    world.ui->UpdateRibbon();
    REQUIRE(ribbon->GetTabCount() == 1);
    world.ui->CreateToolBars(&world.window);
    world.toolBars.SetToolBarVisible(loaded->GetToolbars()->GetAt(0), true);

    // Differs from the helper of the earlier locator test in preferring object names to texts,
    // since ribbon entries are told apart by their UIDs: "action:SB2" rather than its label. Where
    // no object name is set, the text is used, and an unnamed, untitled menu gives a bare "menu:".
    const auto texts = [](const CKrCommandLocator::Path& path) {
        QStringList list;
        for (QObject* object : path) {
            if (auto* action = qobject_cast<QAction*>(object))
                list << QStringLiteral("action:") + (action->objectName().isEmpty() ? action->text() : action->objectName());
            else if (auto* menu = qobject_cast<QMenu*>(object))
                list << QStringLiteral("menu:") + (menu->objectName().isEmpty() ? menu->title() : menu->objectName());
            else
                list << QLatin1String(object->metaObject()->className()) + QLatin1Char(':') + object->objectName();
        }
        return list;
    };
    CKrCommandLocator locator;
    QList<CKrCommandLocator::Path> paths;
    REQUIRE(locator.LocateCommand(QStringLiteral("line"), paths));
    QStringList found;
    for (const CKrCommandLocator::Path& path : paths)
        found << texts(path).join(QLatin1Char(' '));
    // The page's split button with the entry that takes no argument, the
    // quick access entry, the application menu's entry in its sub-page,
    // then the menu and the shown toolbar.
    CHECK(found == QStringList({
                       "QWidget:RibbonTabs CKrRibbonTabImpl:A.HOME CKrRibbonPanelImpl:P1 CKrRibbonSplitButtonImpl:S1 menu: action:SB2",
                       "Qtitan::RibbonQuickAccessBar:QuickAccessBar action:Line",
                       "QToolButton:SystemButton menu:ApplicationMenu action:Draw menu:RSM_D action:RSM_L",
                       "QMenuBar: action:Draw menu:Draw action:Line",
                       "QToolBar:GA_T1 action:Line",
                   }));
    // A command button: the first candidate, on a shown panel.
    REQUIRE(locator.LocateCommand(QStringLiteral("circle"), paths));
    // Two buttons run CIRCLE, but CB2 sits on the hidden panel, so a single path remains.
    REQUIRE(paths.size() == 1);
    CHECK(texts(paths.front()) == QStringList({"QWidget:RibbonTabs", "CKrRibbonTabImpl:A.HOME", "CKrRibbonPanelImpl:P1",
                                               "CKrRibbonCommandButtonImpl:CB1"}));
    // Only on a hidden panel (which the page leaves out): not reported.
    CHECK_FALSE(locator.LocateCommand(QStringLiteral("arc"), paths));
    CHECK(paths.isEmpty());
}

TEST_CASE("toolbars of the tool matrix: hidden ones first, then shown ones; the matrix repaints")
{
    ToolBarsWorld world;
    world.load("A", "GA",
               QStringLiteral("<toolbar UID='T1' name='One'/><toolbar UID='T2' name='Two'/>"
                              "<toolbar UID='T3' name='Three'/><toolbar UID='T4' name='Four'/>"));
    world.load("B", "GB", QStringLiteral("<toolbar UID='T5' name='Five'/>"));
    world.ui->CreateToolBars(&world.window);
    auto item = [&world](const char* group, unsigned index) {
        return world.ui->GetGroup(CKrString(QLatin1String(group)))->GetToolbars()->GetAt(index);
    };
    // T1 and T5 shown in the matrix, T2 hidden there, T3 not in the matrix,
    // T4 in the matrix without a toolbar of its own.
    for (CKrUIToolbarItem* toolbar : {item("A", 0), item("A", 1), item("A", 3), item("B", 0)}) {
        toolbar->SetInToolMatrix(true);
        toolbar->SetVisibleInToolMatrix(true);
    }
    item("A", 1)->SetVisibleInToolMatrix(false);
    // T4 stays marked as visible in the matrix but loses its toolbar, so it must cause no switch
    // at all.
    world.toolBars.RemoveToolBar(world.toolBars.FindToolBar(item("A", 3)->GetObjectName()));
    // Forgets what creating the toolbars may have logged, so the comparison below sees the
    // requests of ApplyToolBarVisibility alone.
    world.toolBars.switches.clear();

    // T2 is switched off first although T1 stands before it in the group. The shown ones follow in
    // the order of the groups, T1 from A and T5 from B. T3, outside the matrix, is not touched.
    world.ui->ApplyToolBarVisibility();
    CHECK(world.toolBars.switches == QStringList({"T2 off", "T1 on", "T5 on"}));

    // With a tool matrix on the window, its window paints again.
    PaintCounter counter;
    counter.resize(40, 40);
    counter.show();
    // Lets the paints caused by showing the window happen now; the counter is set to zero
    // afterwards, so what it counts later comes from the visibility change.
    QApplication::processEvents();
    BuildMatrix matrix;
    matrix.widget = &counter;
    world.window.matrix = &matrix;
    counter.paints = 0;
    world.toolBars.switches.clear();
    world.ui->ApplyToolBarVisibility();
    // Qt delivers a requested repaint through the event loop, so the events are run before
    // counting. It may merge or add paints, which is why the check asks for at least one.
    QApplication::processEvents();
    CHECK(world.toolBars.switches == QStringList({"T2 off", "T1 on", "T5 on"}));
    CHECK(counter.paints >= 1);
    // Matrix and counter are locals destroyed before the world, so the window must not keep the
    // address while the world clears its interface.
    world.window.matrix = nullptr;
}
