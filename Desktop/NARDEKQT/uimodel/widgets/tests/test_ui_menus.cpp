// Menus built from the model: entries, popups, the special entries and
// lists, and the actions of keywords, palettes, documents and recent files.
#include "KrApplicationPeers.h"
#include "KrCloudBrowser.h"
#include "KrDbExtension.h"
#include "KrIconHandler.h"
#include "KrCommandToken.h"
#include "KrKitExtensions.h"
#include "KrProductStyle.h"
#include "KrToolBars.h"
#include "KrUIGroupImpl.h"
#include "KrUIMenuActions.h"
#include "KrUIMenuBuilder.h"
#include "KrUIMenuTestSupport.h"
#include "KrVariableSources.h"
#include "OdDbSymbolTables.h"
#include <QDockWidget>
#include <QPainter>
#include <QResource>
#include <QStyle>
#include <QTest>

namespace {
// Icons of one colour for every non-empty name, large enough for any icon
// size the profile asks for (an icon is scaled down, never up).
class SquareIcons : public CKrIconHandler
{
public:
    const QIcon& GetIcon(const CKrString& name, int, const CKrString&) override
    {
        if (name.isEmpty())
            return none;
        if (icon.isNull()) {
            QPixmap pixmap(64, 64);
            pixmap.fill(Qt::red);
            icon = QIcon(pixmap);
        }
        return icon;
    }
    const QPixmap& GetPixmap(const CKrString&, int, const CKrString&) override { return noPixmap; }
    const QIcon& GetCachedIcon(const CKrString&) override { return none; }
    const QPixmap& GetCachedPixmap(const CKrString&) override { return noPixmap; }
    QIcon icon;
    QIcon none;
    QPixmap noPixmap;
};

struct IconScope
{
    SquareIcons icons;
    CKrIconHandler* previous = GetKrIconHandler();
    IconScope() { SetKrIconHandler(&icons); }
    ~IconScope() { SetKrIconHandler(previous); }
};

QStringList entries(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

void clearMenu(QMenu& menu)
{
    menu.clear();
}

// The group of the cases read from a group element's sections.
CKrUIGroupImpl* readGroup(UIMenuWorld& world, const QString& name, const QString& sections)
{
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(name));
    CKrXmlDocument document;
    REQUIRE(KrReadXml(QStringLiteral("<ui><group name='%1' id='{g}'>%2</group></ui>").arg(name, sections).toUtf8(),
                      document));
    REQUIRE(group->ReadXML(*document.root, false));
    return group;
}
} // namespace

TEST_CASE("command entries: checked labels, icons framed in the theme's colour, disabled labels")
{
    UIMenuWorld world;
    IconScope icons;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* plain = world.define(group, QStringLiteral("ID_ORTHO"), QStringLiteral("'_ORTHO"));
    CKrUIItemDefinition* drawn = world.define(group, QStringLiteral("ID_GRID"), QStringLiteral("'_GRID"));
    drawn->SetLightIcon(CKrString("grid"), CKrString());
    drawn->SetDarkIcon(CKrString("grid"), CKrString());
    world.services.documents.add();

    QMenu menu;
    std::unique_ptr<CKrUIMenuItemImpl> checked(newMenuItem(QStringLiteral("!.Ortho"), plain));
    REQUIRE(AddToMenu(checked.get(), &menu));
    QAction* action = menu.actions().last();
    CHECK(action->text() == QStringLiteral("Ortho"));
    CHECK(action->isCheckable());
    CHECK(action->isChecked());
    CHECK(checked->HasCheckMark());
    CHECK(checked->GetName() == QStringLiteral("!.Ortho"));

    const int size = menu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu);
    for (int theme : {0, 3}) {
        CAPTURE(theme);
        world.services.theme = theme;
        std::unique_ptr<CKrUIMenuItemImpl> framed(newMenuItem(QStringLiteral("!.Grid"), drawn));
        REQUIRE(AddToMenu(framed.get(), &menu));
        QAction* grid = menu.actions().last();
        CHECK_FALSE(grid->isCheckable());
        CHECK(framed->HasCheckMark());
        const QList<QSize> sizes = grid->icon().availableSizes();
        REQUIRE(sizes.size() == 1);
        CHECK(sizes.first() == QSize(size + 6, size + 6));
        if (size == 16)
            CHECK(sizes.first() == QSize(22, 22));
        const QImage image = grid->icon().pixmap(sizes.first()).toImage();
        CHECK(image.pixelColor(0, 0) == KrProductStyle::GetQuorelColor(theme == 3 ? 7 : 8));
        CHECK(image.pixelColor(3 + size / 2, 3 + size / 2) == QColor(Qt::red));
    }

    std::unique_ptr<CKrUIMenuItemImpl> disabled(newMenuItem(QStringLiteral("~Ortho"), plain));
    REQUIRE(AddToMenu(disabled.get(), &menu));
    CHECK_FALSE(menu.actions().last()->isEnabled());

    // Obsolete items and named items without definition add nothing.
    std::unique_ptr<CKrUIMenuItemImpl> obsolete(newMenuItem(QStringLiteral("Old"), plain));
    obsolete->SetObsolete(true);
    std::unique_ptr<CKrUIMenuItemImpl> dangling(newMenuItem(QStringLiteral("Nothing")));
    const int count = menu.actions().size();
    CHECK_FALSE(AddToMenu(obsolete.get(), &menu));
    CHECK_FALSE(AddToMenu(dangling.get(), &menu));
    CHECK(menu.actions().size() == count);
}

TEST_CASE("a disabled popup stays enabled without a document while one of its entries runs without one")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* open = world.define(group, QStringLiteral("ID_OPEN"), QStringLiteral("^C^C_OPEN"));
    CKrUIItemDefinition* line = world.define(group, QStringLiteral("ID_LINE"), QStringLiteral("^C^C_LINE"));

    std::unique_ptr<CKrUIMenuItemImpl> mixed(newMenuItem(QStringLiteral("~File")));
    mixed->Children().Add(newMenuItem(QStringLiteral("Open"), open));
    mixed->Children().Add(newMenuItem(QStringLiteral("Line"), line));
    std::unique_ptr<CKrUIMenuItemImpl> drawing(newMenuItem(QStringLiteral("~Draw")));
    drawing->Children().Add(newMenuItem(QStringLiteral("Line"), line));

    QMenu bar;
    REQUIRE(AddToMenu(mixed.get(), &bar));
    REQUIRE(AddToMenu(drawing.get(), &bar));
    QMenu* file = bar.actions().at(0)->menu();
    REQUIRE(file);
    CHECK(file->title() == QStringLiteral("File"));
    CHECK(file->isEnabled());
    CHECK_FALSE(bar.actions().at(1)->menu()->isEnabled());

    world.services.documents.add();
    clearMenu(bar);
    REQUIRE(AddToMenu(mixed.get(), &bar));
    CHECK(bar.actions().at(0)->menu() == file); // the submenu is kept across rebuilds
    CHECK_FALSE(file->isEnabled());

    // The submenu fills itself when it is about to show.
    auto* live = qobject_cast<CKrMenuImpl*>(file);
    REQUIRE(live);
    live->Rebuild();
    CHECK(entries(*live) == QStringList({"Open", "Line"}));
}

TEST_CASE("an entry whose definition has a shortcut key shows the key after a tab")
{
    UIMenuWorld world;
    CKrUIGroupImpl* main = readGroup(
        world, QStringLiteral("MAIN"),
        QStringLiteral("<shortcut_keys><shortcut uid='k' definition_ref='id_line' name='' accelerator='Ctrl+L'/>"
                       "</shortcut_keys><definitions><definition id='ID_LINE' name='Line' command='^C^C_LINE'/>"
                       "<definition id='ID_ARC' name='Arc' command='^C^C_ARC'/></definitions>"));
    CKrUIItemDefinition* line = main->GetItemDefinitions()->Find(CKrString("ID_LINE"));
    CKrUIItemDefinition* arc = main->GetItemDefinitions()->Find(CKrString("ID_ARC"));
    QMenu menu;
    std::unique_ptr<CKrUIMenuItemImpl> lineEntry(newMenuItem(QStringLiteral("&Line"), line));
    std::unique_ptr<CKrUIMenuItemImpl> arcEntry(newMenuItem(QStringLiteral("&Arc"), arc));

    for (bool document : {false, true}) {
        CAPTURE(document);
        if (document)
            world.services.documents.add();
        clearMenu(menu);
        AddToMenu(lineEntry.get(), &menu);
        AddToMenu(arcEntry.get(), &menu);
        const QString key = QKeySequence(QStringLiteral("Ctrl+L")).toString(QKeySequence::NativeText);
        CHECK(entries(menu) == QStringList({QStringLiteral("&Line\t") + key, QStringLiteral("&Arc")}));
    }
}

TEST_CASE("the repeat entry runs the last command, and the customization keeps what it loaded")
{
    UIMenuWorld world;
    QTemporaryDir folder;
    CKrUIGroupImpl* group = readGroup(
        world, QStringLiteral("G"),
        QStringLiteral("<definitions><definition id='ID_REPEAT' name='Repeat' command='^C^C_MULTIPLE'/>"
                       "<definition id='ID_LASTUSEDDIMSTYLE1' name='Style' command='^C^C_DIMSTYLE1'/></definitions>"));
    CKrUIItemDefinition* repeat = group->GetItemDefinitions()->Find(CKrString("ID_REPEAT"));
    CKrUIItemDefinition* style = group->GetItemDefinitions()->Find(CKrString("ID_LASTUSEDDIMSTYLE1"));
    CKrUIMenuItemImpl* repeatEntry = newMenuItem(QStringLiteral("Repeat"), repeat, QStringLiteral("r"));
    CKrUIMenuItemImpl* styleEntry = newMenuItem(QStringLiteral("Last style"), style, QStringLiteral("s"));
    group->GetContextMenus()->Add(repeatEntry);
    group->GetContextMenus()->Add(styleEntry);
    const QString path = folder.filePath(QStringLiteral("g.xml"));
    REQUIRE(group->SaveXMLFile(CKrString(path)));
    const QByteArray loaded = readBytes(path);

    QMenu menu;
    AddToMenu(repeatEntry, &menu);
    CHECK(menu.actions().last()->text() == QStringLiteral("_HELP"));
    CHECK(repeat->GetCommand() == QStringLiteral("_HELP "));
    menu.actions().last()->trigger();
    CHECK(world.ui.context_.executed == QStringList({"ID_REPEAT"}));

    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr drawing = kit.createDatabase(false);
    UIModelDocument* document = world.services.documents.add(drawing);
    struct RecentCommand : OdEdCommand
    {
        OdString name;
        const OdString groupName() const override { return OdString("KR_TEST_UIMENUS"); }
        const OdString globalName() const override { return name; }
        void execute(OdEdCommandContext*) override {}
    };
    for (const char* name : {"circle", "line"}) {
        OdSmartPtr<RecentCommand> command = OdRxObjectImpl<RecentCommand>::createObject();
        command->name = OdString(name);
        odedRegCmds()->addCommand(command.get());
        document->history.AddCommand(CKrCommandToken(CKrString(name)));
    }
    odedRegCmds()->removeGroup(OdString("KR_TEST_UIMENUS"));
    clearMenu(menu);
    AddToMenu(repeatEntry, &menu);
    CHECK(menu.actions().last()->text() == QStringLiteral("Repeat LINE"));
    CHECK(repeat->GetCommand() == QStringLiteral("LINE "));

    // The last-used style entry shows the style's name; the item keeps its own.
    struct Styles : CKrDbExtension
    {
        OdArray<OdDbObjectId> GetLastUsedDimStyleIdArray(OdDbDatabase*) override { return ids; }
        OdArray<OdDbObjectId> ids;
    } styles;
    OdSmartPtr<OdDbDimStyleTableRecord> record = OdRxObjectImpl<OdDbDimStyleTableRecord>::createObject();
    record->setName(OdString("ISO-25"));
    styles.ids.push_back(drawing->addOdDbObject(record.get()));
    CKrDbExtension* previous = GetKrDbExtension();
    SetKrDbExtension(&styles);
    AddToMenu(styleEntry, &menu);
    SetKrDbExtension(previous);
    CHECK(menu.actions().last()->text() == QStringLiteral("ISO-25"));
    CHECK(styleEntry->GetName() == QStringLiteral("Last style"));

    REQUIRE(group->SaveXMLFile(CKrString(path)));
    CHECK(readBytes(path) == loaded);
    // A command set on purpose is saved as usual.
    repeat->SetCommand(CKrString("^C^C_REDO"));
    REQUIRE(group->SaveXMLFile(CKrString(path)));
    CHECK(readBytes(path).contains("command=\"^C^C_REDO\""));
}

TEST_CASE("the window list numbers the open documents and marks the read-only and active ones")
{
    UIMenuWorld world;
    QMenu menu;
    AddWindowList(nullptr, &menu);
    CHECK(entries(menu) == QStringList({"-", "-"}));

    world.services.documents.add(testDrawing(QStringLiteral("/d/a.dwg")), 1);
    world.services.documents.add(testDrawing(QStringLiteral("/d/b.dwg"), true), 2);
    world.services.documents.add(testDrawing(QStringLiteral("/d/c.dwg")), 3);
    clearMenu(menu);
    AddWindowList(nullptr, &menu);
    CHECK(entries(menu) == QStringList({"-", "&1 /d/a.dwg", "&2 /d/b.dwg - Read Only", "&3 /d/c.dwg", "-"}));
    CHECK(menu.actions().at(1)->isChecked());
    CHECK_FALSE(menu.actions().at(2)->isCheckable());
    CHECK(menu.actions().at(1)->toolTip() == QStringLiteral("Activate this window"));

    // Switching: nothing for the active document; the sequence of the
    // document switch for another.
    menu.actions().at(1)->trigger();
    CHECK(world.services.sent.empty());
    menu.actions().at(2)->trigger();
    REQUIRE(world.services.sent.size() == 1);
    CHECK(world.services.sent[0].chain == QStringLiteral("-5002|-5002|5005 _SETACTIVEDOCUMENT|5005 _NU|5005 2"));
    CHECK(world.services.sent[0].flags == QStringLiteral("15"));

    // A document without drawing ends the list where it stands.
    world.services.documents.add(OdDbDatabasePtr(), 4);
    world.services.documents.add(testDrawing(QStringLiteral("/d/e.dwg")), 5);
    clearMenu(menu);
    AddWindowList(nullptr, &menu);
    CHECK(entries(menu).size() == 4);
}

TEST_CASE("the recent file list: numbers, the cloud entries' separator, icons and shown paths")
{
    UIMenuWorld world;
    // Inside the program its resources are there already.
    const bool registered = !QFile::exists(QStringLiteral(":/images/svg_icons/dark/cloudFile.svg")) &&
                            QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    const QString prefix = KrCommonFile::IItem::GetCloudIdPrefix();
    for (int i = 1; i <= 12; ++i)
        world.profile.recent.files.push_back(
            CKrString(i < 4 ? QStringLiteral("/d/%1.dwg").arg(i) : prefix + QStringLiteral("store/f/%1.dwg").arg(i)));

    QMenu menu;
    AddRecentFileList(nullptr, &menu);
    const QStringList shown = entries(menu);
    REQUIRE(shown.size() == 15);
    CHECK(shown.first() == QStringLiteral("-"));
    CHECK(shown.mid(1, 3) == QStringList({"&1 /d/1.dwg", "&2 /d/2.dwg", "&3 /d/3.dwg"}));
    CHECK(shown.at(4) == QStringLiteral("-"));
    CHECK(shown.at(5) == QStringLiteral("&4 f/4.dwg"));
    CHECK(shown.at(10) == QStringLiteral("&9 f/9.dwg"));
    CHECK(shown.at(11) == QStringLiteral("1&0 f/10.dwg"));
    CHECK(shown.at(12) == QStringLiteral("&11 f/11.dwg"));
    CHECK(shown.at(13) == QStringLiteral("&12 f/12.dwg"));
    CHECK(shown.last() == QStringLiteral("-"));

    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage cloud = image(QIcon(QStringLiteral(":/images/svg_icons/dark/cloudFile.svg")));
    const QImage local = image(QIcon(QStringLiteral(":/images/svg_icons/dark/localFile.svg")));
    REQUIRE_FALSE(cloud.isNull());
    REQUIRE(cloud != local);
    const QList<QAction*> actions = menu.actions();
    CHECK(image(actions.at(3)->icon()) == local);
    CHECK(image(actions.at(5)->icon()) == cloud);
    CHECK(image(actions.at(13)->icon()) == cloud);
    auto* fourth = qobject_cast<CKrRecentFileOpenAction*>(actions.at(5));
    REQUIRE(fourth);
    CHECK(fourth->GetPath() == prefix + QStringLiteral("store/f/4.dwg"));
    if (registered)
        QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
}

TEST_CASE("the recent-input submenu lists at most ten distinct values, newest first")
{
    UIMenuWorld world;
    QMenu menu;
    AddRecentInputMenu(QStringLiteral("Recent Input"), &menu);
    CHECK(menu.actions().isEmpty());

    UIModelDocument* document = world.services.documents.add();
    AddRecentInputMenu(QStringLiteral("Recent Input"), &menu);
    CHECK(menu.actions().isEmpty());
    // The same value twice in a row is kept once; the menu lists a value
    // met again further back only once.
    for (const char* value : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "11", "12", "12"})
        document->history.AddValue(CKrCommandsHistory::kCommandNames, OdResBuf::newRb(5005, value));
    for (int opening = 0; opening < 2; ++opening) {
        clearMenu(menu);
        AddRecentInputMenu(QStringLiteral("Recent Input"), &menu);
        REQUIRE(menu.actions().size() == 1);
        QMenu* values = menu.actions().first()->menu();
        REQUIRE(values);
        CHECK(values->title() == QStringLiteral("Recent Input"));
        CHECK(entries(*values) == QStringList({"12", "11", "10", "9", "8", "7", "6", "5"}));
    }
    menu.actions().first()->menu()->actions().at(1)->trigger();
    REQUIRE(world.services.sent.size() == 1);
    CHECK(world.services.sent[0].chain == QStringLiteral("5005 11"));
}

TEST_CASE("keyword actions mark their keyword and send it")
{
    UIMenuWorld world;
    struct Case
    {
        const char* text;
        const char* keyword;
        const char* shown;
    };
    const Case cases[] = {
        {"Close", "C", "&Close"}, {"Open or Close", "Close", "Open or &Close"},
        {"&Undo", "U", "&Undo"},  {"Close", "c", "Close"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CKrKeywordAction action{CKrString(c.text), CKrString(c.keyword)};
        CHECK(action.text() == QLatin1String(c.shown));
    }
    CKrKeywordAction close{CKrString("Close"), CKrString("C")};
    close.trigger();
    REQUIRE(world.services.sent.size() == 1);
    CHECK(world.services.sent[0].chain == QStringLiteral("5005 C"));
    CHECK(world.services.sent[0].flags.isEmpty());
}

TEST_CASE("palette actions find their dock ignoring case and show or hide it")
{
    UIMenuWorld world;
    struct Dock : CKrDockWidget
    {
        QDockWidget* widget;
        CKrString GetName() const override { return CKrString("news"); }
        QObject* GetDockWidget() const override { return widget; }
        QObject* GetContentWidget() const override { return nullptr; }
    };
    struct Window : CKrMainWindowState
    {
        QList<CKrDockWidget*> docks;
        QList<CKrDockWidget*> GetDockWidgets() const override { return docks; }
        QObject* GetPropertiesWindow() const override { return nullptr; }
        QObject* GetCommandWindow() const override { return nullptr; }
        bool HasRibbonMenuBarControls() const override { return false; }
        void SetSystemMenuBarVisible(bool) override {}
        void SetMenuBarActionText(const QString&) override {}
    } window;
    auto* dockWidget = new QDockWidget(QStringLiteral("News"), &world.frame.window);
    Dock dock;
    dock.widget = dockWidget;
    window.docks << &dock;
    CKrMainWindowState* previous = GetKrMainWindowState();
    SetKrMainWindowState(&window);
    world.frame.window.show();

    CKrPaletteAction missing(CKrString("Sheet Set Manager"), QStringLiteral("Sheets"), QStringLiteral("tip"));
    CHECK_FALSE(missing.isChecked());
    missing.trigger();
    CHECK(dockWidget->isVisible());

    CKrPaletteAction news(CKrString("NEWS"), QStringLiteral("News"), QStringLiteral("The news"));
    CHECK(news.isChecked());
    CHECK(news.toolTip() == QStringLiteral("The news"));
    news.trigger(); // unchecks
    CHECK_FALSE(dockWidget->isVisible());
    news.trigger();
    CHECK(dockWidget->isVisible());

    QMenu menu;
    AddPaletteList(nullptr, &menu);
    CHECK(menu.actions() == QList<QAction*>({dockWidget->toggleViewAction()}));
    SetKrMainWindowState(previous);
}

TEST_CASE("recent files open through the sheet sets, the cloud browser or the main window's deferred event")
{
    UIMenuWorld world;
    struct SheetSets : CKrSheetSetInterface
    {
        QStringList opened;
        void Open(const CKrString& fileName, bool show) override { opened << fileName + (show ? " shown" : ""); }
    } sheetSets;
    struct Browser : cloud::storage::IBrowser
    {
        QStringList opened;
        void OpenFile(const QByteArray& storage, const CKrString& name, const CKrString& folder, bool flag) override
        {
            opened << QStringLiteral("%1|%2|%3|%4").arg(QString::fromUtf8(storage), name, folder).arg(flag);
        }
    } browser;
    CKrSheetSetInterface* previousSheets = GetKrSheetSetInterface();
    cloud::storage::IBrowser* previousBrowser = GetPelvorBrowser();
    SetKrSheetSetInterface(&sheetSets);
    SetPelvorBrowser(&browser);
    const QString prefix = KrCommonFile::IItem::GetCloudIdPrefix();
    world.profile.recent.files = {CKrString("/d/PLAN.DST"), CKrString("/d/a.dwg"),
                                  CKrString(prefix + QStringLiteral("store/f1/f2/b.dwg"))};

    OpenRecentFileByIndex(0);
    CHECK(sheetSets.opened == QStringList({"/d/PLAN.DST shown"}));
    OpenRecentFileByIndex(2);
    CHECK(browser.opened == QStringList({"store|b.dwg|f1/f2/|0"}));
    OpenRecentFileByIndex(3);
    OpenRecentFileByIndex(-1);
    OpenRecentFileByIndex(1);
    CHECK(world.frame.window.opened.isEmpty()); // posted, not sent
    QCoreApplication::sendPostedEvents(&world.frame.window);
    CHECK(world.frame.window.opened == QStringList({"/d/a.dwg"}));

    SetKrSheetSetInterface(previousSheets);
    SetPelvorBrowser(previousBrowser);
}

TEST_CASE("the recent-file context menu opens the file it was made for, from the event loop")
{
    UIMenuWorld world;
    world.profile.recent.files = {CKrString("/d/a.dwg"), CKrString("/d/b.dwg"), CKrString("/d/c.dwg")};
    CKrRecentFileContextMenu menu(nullptr, 1, CKrString("/d/b.dwg"));
    REQUIRE(entries(menu) == QStringList({"&Open", "&Remove from list", "-", "&Remove all"}));

    menu.actions().at(0)->trigger();
    // The list changes before the event loop gets to the request.
    world.profile.recent.files.insert(world.profile.recent.files.begin(), CKrString("/d/new.dwg"));
    CHECK(world.frame.window.opened.isEmpty());
    // However busy the machine, the request arrives through the event loop.
    CHECK(QTest::qWaitFor([&] { return !world.frame.window.opened.isEmpty(); }, 5000));
    CHECK(world.frame.window.opened == QStringList({"/d/b.dwg"}));

    menu.actions().at(1)->trigger();
    CHECK(world.profile.recent.files ==
          std::vector<CKrString>({CKrString("/d/new.dwg"), CKrString("/d/a.dwg"), CKrString("/d/c.dwg")}));
    menu.actions().at(3)->trigger();
    CHECK(world.profile.recent.files.empty());
}

TEST_CASE("the toolbar toggle follows the runtime group's first toolbar and shows or hides them all")
{
    UIMenuWorld world;
    // A registry that knows which toolbars are shown.
    struct Registry : CKrToolBars
    {
        CKrToolBar* FindToolBar(const CKrString&) const override { return nullptr; }
        bool IsToolBarVisible(const CKrUIToolbarItem* item) const override { return shown.contains(item); }
        void SetToolBarVisible(CKrUIToolbarItem* item, bool visible) override
        {
            shown.removeAll(item);
            if (visible)
                shown << item;
        }
        void RemoveToolBar(CKrToolBar*) override {}
        QList<const CKrUIToolbarItem*> shown;
    } registry;
    world.frame.toolBars = &registry;
    CKrUIGroupImpl* main = readGroup(world, QStringLiteral("MAIN"),
                                     QStringLiteral("<definitions><definition id='ID_TOOLBAR' name='Toolbars' "
                                                    "description='Shows the toolbars'/></definitions>"));
    std::unique_ptr<CKrUIMenuItemImpl> entry(
        newMenuItem(QStringLiteral("Toolbars"), main->GetItemDefinitions()->Find(CKrString("ID_TOOLBAR"))));
    const auto toggle = [&entry](QMenu& menu) {
        menu.clear();
        REQUIRE(AddToMenu(entry.get(), &menu));
        REQUIRE(menu.actions().size() == 1);
        return menu.actions().front();
    };
    QMenu menu;

    // Without runtime toolbars the entry is inert.
    QAction* inert = toggle(menu);
    CHECK(inert->isCheckable());
    CHECK_FALSE(inert->isChecked());
    inert->trigger();
    CHECK(registry.shown.isEmpty());

    CKrUIGroupImpl runtime;
    world.ui.runtimeGroup = &runtime;
    CKrUIToolbarItem* first = NewKrUIToolbarItem(0, CKrString("R1"));
    CKrUIToolbarItem* second = NewKrUIToolbarItem(0, CKrString("R2"));
    REQUIRE(runtime.GetToolbars()->Add(first));
    REQUIRE(runtime.GetToolbars()->Add(second));
    QAction* action = toggle(menu);
    CHECK(action->toolTip() == QStringLiteral("Shows the toolbars"));
    CHECK_FALSE(action->isChecked());
    action->trigger();
    CHECK(registry.shown == QList<const CKrUIToolbarItem*>{first, second});
    CHECK(toggle(menu)->isChecked());

    // With a drawing open the entry shows unchecked and does nothing.
    world.services.documents.add();
    QAction* idle = toggle(menu);
    CHECK_FALSE(idle->isChecked());
    idle->trigger();
    CHECK(registry.shown.size() == 2);
    world.ui.runtimeGroup = nullptr;
}
