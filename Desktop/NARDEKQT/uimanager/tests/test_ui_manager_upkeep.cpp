// What the UI manager keeps straight when items and groups go: no list
// keeps a deleted toolbar, no workspace keeps a removed group's quick access
// bar or application menu, RemoveWorkspace takes only the loaded object; the
// ribbon part of the save traces; the usage-data recorder of the UI state.
#include "KrCIP.h"
#include "KrDebugSettings.h"
#include "KrLogger.h"
#include "KrUIFilesTestWorld.h"
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Reads the whole log, drops blank lines and returns what follows the first `skip` lines. The
// trace case calls it with 0 to count the lines there before the save, then with that count to get
// just the new ones; with 10 lines before and 14 after, the second call gives 4. A file that can't
// be opened gives an empty list, so a log not yet written counts as 0 lines.
QStringList upkeepLogLines(const QString& file, int skip)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(skip);
}

// Counts lines that contain the text, not how often it occurs. The match is a plain case-sensitive
// substring, so a text ending in "is 1" would also match a line ending in "is 10".
int upkeepCount(const QStringList& lines, const QString& text)
{
    return lines.filter(text).size();
}

// A reactor that records which toolbars it was told are going.
class UpkeepReactor : public CKrUIReactor
{
public:
    // The UID is copied as a string while the item still exists. Keeping the pointer instead would
    // leave the checks after the deletion reading a freed object.
    void OnToolbarAboutToBeDeleted(CKrUIToolbarItem* t) override { going << t->GetUID(); }
    QStringList going;
};
} // namespace

TEST_CASE("a deleted toolbar leaves its toolbar, its group and every workspace")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    CKrUIGroup* group = ui.CreateGroup(CKrString("G"), CKrString(world.path(QStringLiteral("g.xml"))));
    REQUIRE(ui.AddGroup(group));
    // Toolbars and the buttons on them are the same class, created with the same kind here; what
    // makes T1 a toolbar and B1 a button is the list each is added to.
    CKrUIToolbarItem* toolbar = ui.CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString("T1"));
    toolbar->SetName(CKrString("Draw"));
    REQUIRE(group->GetToolbars()->Add(toolbar));
    CKrUIToolbarItem* button = ui.CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString("B1"));
    button->SetName(CKrString("Line"));
    REQUIRE(toolbar->GetItems()->Add(button));
    CKrUIToolbarItem* other = ui.CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString("T2"));
    REQUIRE(group->GetToolbars()->Add(other));
    CKrUIWorkspace* workspace = ui.CreateWorkspace(CKrString("W"), CKrString());
    REQUIRE(ui.AddWorkspace(workspace));
    // The workspace's list gets the very objects the group's list holds, not copies. Deleting one
    // therefore has to clear both lists, or one of them would keep a pointer to freed memory.
    REQUIRE(workspace->GetToolbars()->Add(toolbar));
    REQUIRE(workspace->GetToolbars()->Add(other));
    // The reactor lives on the stack and is registered by address, so it has to be taken off again
    // before the case ends.
    UpkeepReactor reactor;
    ui.AddUIReactor(&reactor);

    // A button goes from its toolbar's list.
    ui.DeleteToolbarItem(button);
    CHECK(toolbar->GetItems()->GetCount() == 0);
    // A toolbar goes from its group's and the workspace's lists; the other
    // one stays where it was.
    ui.DeleteToolbarItem(toolbar);
    // The count is required before GetAt(0), as an empty list has no entry to compare. Checking
    // for T2 itself shows that the right one of the two went.
    REQUIRE(group->GetToolbars()->GetCount() == 1);
    CHECK(group->GetToolbars()->GetAt(0) == other);
    REQUIRE(workspace->GetToolbars()->GetCount() == 1);
    CHECK(workspace->GetToolbars()->GetAt(0) == other);
    // Each deleted item is told of once, in the order of the calls. T1 stood in two lists and
    // still gives one notice, and B1 isn't told again with T1 because it had already left T1's
    // list.
    CHECK(reactor.going == QStringList({"B1", "T1"}));
    ui.RemoveUIReactor(&reactor);
}

TEST_CASE("a deleted menu item leaves its menu, its group and every workspace")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    CKrUIGroup* group = ui.CreateGroup(CKrString("G"), CKrString(world.path(QStringLiteral("g.xml"))));
    REQUIRE(ui.AddGroup(group));
    // The last argument is the UID; the name stays empty, since this case compares objects and
    // counts only.
    CKrUIMenuItem* menu = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("M1"));
    REQUIRE(group->GetMenus()->Add(menu));
    CKrUIMenuItem* context = ui.CreateMenuItem(2, CKrString(), CKrString(), CKrString("C1"));
    REQUIRE(group->GetContextMenus()->Add(context));
    CKrUIMenuItem* entry = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("E1"));
    REQUIRE(menu->GetItems()->Add(entry));
    CKrUIWorkspace* workspace = ui.CreateWorkspace(CKrString("W"), CKrString());
    REQUIRE(ui.AddWorkspace(workspace));
    REQUIRE(workspace->GetMenus()->Add(menu));

    // The deletions run from the inside out: the entry goes first, while its menu can still be
    // asked for its count. Deleting the menu first would leave `menu` dangling for the next check.
    ui.DeleteMenuItem(entry);
    CHECK(menu->GetItems()->GetCount() == 0);
    ui.DeleteMenuItem(context);
    CHECK(group->GetContextMenus()->GetCount() == 0);
    ui.DeleteMenuItem(menu);
    // One DeleteMenuItem call has to empty both lists, because the group and the workspace share
    // the same menu object.
    CHECK(group->GetMenus()->GetCount() == 0);
    CHECK(workspace->GetMenus()->GetCount() == 0);
}

TEST_CASE("RemoveWorkspace takes only the workspace loaded under its name")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    // Two files of the same base name in different folders, each naming its workspace "Mine". Only
    // the path tells them apart, so the later existence checks show whose file was deleted.
    const QString loadedFile = world.write(QStringLiteral("ws/Mine.xml"), UIFilesWorld::workspaceXml("Mine"));
    const QString otherFile = world.write(QStringLiteral("ws2/Mine.xml"), UIFilesWorld::workspaceXml("Mine"));
    CKrUIWorkspace* loaded = ui.CreateWorkspace(CKrString("Mine"), CKrString(loadedFile));
    REQUIRE(ui.AddWorkspace(loaded));
    ui.SetCurrentWorkspace(loaded);
    // AddWorkspace refuses this second "Mine", so the UI manager doesn't take it over and the
    // unique_ptr has to free it.
    std::unique_ptr<CKrUIWorkspace> other(ui.CreateWorkspace(CKrString("Mine"), CKrString(otherFile)));
    CHECK_FALSE(ui.AddWorkspace(other.get()));

    // Another object of the name: refused; the loaded one stays loaded and
    // current, and neither file is touched.
    CHECK_FALSE(ui.RemoveWorkspace(other.get()));
    CHECK(ui.GetWorkspace(CKrString("Mine")) == loaded);
    CHECK(ui.GetCurrentWorkspace() == loaded);
    CHECK(QFileInfo::exists(loadedFile));
    CHECK(QFileInfo::exists(otherFile));
    // Null is answered with false, like an object that isn't loaded.
    CHECK_FALSE(ui.RemoveWorkspace(nullptr));

    // A removal that succeeds does three things, checked one by one below: the name is no longer
    // found, the current workspace becomes null, and the workspace's own file is deleted from
    // disk.
    CHECK(ui.RemoveWorkspace(loaded));
    CHECK(ui.GetWorkspace(CKrString("Mine")) == nullptr);
    CHECK(ui.GetCurrentWorkspace() == nullptr);
    CHECK_FALSE(QFileInfo::exists(loadedFile));
    CHECK(QFileInfo::exists(otherFile));
    // RemoveWorkspace takes the object out of the UI manager without freeing it. From then on the
    // caller owns it, and without this delete it would leak.
    delete loaded;
}

TEST_CASE("a removed group's quick access bar and application menu leave the workspaces")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    CKrUIGroup* main = ui.CreateGroup(CKrString("MAIN"), CKrString(world.path(QStringLiteral("main.xml"))));
    main->SetMainGroup(true);
    REQUIRE(ui.AddGroup(main));
    // This menu belongs to MAIN, which stays loaded. It is what keeps the workspace "Mixed" from
    // being empty once EXTRA is gone.
    CKrUIMenuItem* file = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("M1"));
    file->SetName(CKrString("File"));
    REQUIRE(main->GetMenus()->Add(file));

    CKrUIGroup* extra = ui.CreateGroup(CKrString("EXTRA"), CKrString(world.path(QStringLiteral("extra.xml"))));
    REQUIRE(ui.AddGroup(extra));
    CKrUIRibbonQuickAccessBar* bar = ui.CreateRibbonQuickAccessBar(CKrString("Q1"));
    REQUIRE(bar);
    REQUIRE(extra->GetRibbonQuickAccessBars()->Add(bar));
    CKrUIRibbonSystemMenuItem* menu = ui.CreateRibbonSystemMenuItem(CKrString("S1"));
    REQUIRE(menu);
    menu->SetName(CKrString("Application"));
    REQUIRE(extra->GetRibbonSystemMenuItems()->Add(menu));

    // Only the bar: emptied by the removal, dropped from memory.
    CKrUIWorkspace* barOnly = ui.CreateWorkspace(CKrString("BarOnly"), CKrString());
    REQUIRE(ui.AddWorkspace(barOnly));
    // The bar is set along with the name of the group it comes from. It is an object of EXTRA that
    // the workspace merely points to, so it must be let go when that group is removed.
    barOnly->SetQuickAccessBar(bar, CKrString("EXTRA"));
    REQUIRE(barOnly->GetQuickAccessBar() == bar);
    // A menu of MAIN and the application menu of EXTRA: stays, without it.
    CKrUIWorkspace* mixed = ui.CreateWorkspace(CKrString("Mixed"), CKrString());
    REQUIRE(ui.AddWorkspace(mixed));
    REQUIRE(mixed->GetMenus()->Add(file));
    mixed->SetSystemMenu(menu, extra->GetId());
    mixed->SetQuickAccessBar(bar, CKrString("EXTRA"));
    REQUIRE(mixed->GetSystemMenu() == menu);

    // From here on `bar`, `menu` and `barOnly` must not be dereferenced, as their objects went
    // with the group or were dropped after it. The checks below ask by name or compare with null.
    REQUIRE(ui.RemoveGroup(CKrString("EXTRA")));
    CHECK(ui.GetWorkspace(CKrString("BarOnly")) == nullptr);
    // Required rather than checked, because the next lines read through `mixed` and need it to be
    // still loaded.
    REQUIRE(ui.GetWorkspace(CKrString("Mixed")) == mixed);
    CHECK(mixed->GetQuickAccessBar() == nullptr);
    CHECK(mixed->GetSystemMenu() == nullptr);
    CHECK(mixed->GetMenus()->GetCount() == 1);
}

TEST_CASE("the factory's tablet menus and image entries, and the main group's help entries")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    CKrUITabletMenu* tablet = ui.CreateTabletMenu();
    REQUIRE(tablet);
    CHECK(tablet->GetRowsNumber() == 0);
    CHECK(tablet->GetFirstItemName().isEmpty());
    // Items made by the factory and put in no list have to be handed back by the case itself, here
    // through DeleteItem.
    ui.DeleteItem(tablet);
    CKrUIImageItem* image = ui.CreateImageItem(CKrString("Hatches"), CKrString("IM1"));
    REQUIRE(image);
    CHECK(image->GetName() == QLatin1String("Hatches"));
    CHECK(image->GetUID() == QLatin1String("IM1"));
    ui.DeleteItem(image);

    // The stored states of ribbon tabs and panels; false for none.
    CKrUIRibbonTab* tab = ui.CreateRibbonTab(CKrString());
    CKrUIRibbonPanel* panel = ui.CreateRibbonPanel(CKrString());
    // New tabs start enabled and new panels visible, so the false results further down come from
    // the setters and not from the defaults.
    CHECK(CKrUIImpl::IsRibbonTabEnabled(tab));
    CHECK(CKrUIImpl::IsRibbonPanelVisible(panel));
    tab->SetEnabled(false);
    tab->SetVisible(false);
    panel->SetEnabled(false);
    CHECK_FALSE(CKrUIImpl::IsRibbonTabEnabled(tab));
    CHECK_FALSE(CKrUIImpl::IsRibbonTabVisible(tab));
    CHECK_FALSE(CKrUIImpl::IsRibbonPanelEnabled(panel));
    // Enabled and visible are separate states: the panel was disabled above and still counts as
    // visible.
    CHECK(CKrUIImpl::IsRibbonPanelVisible(panel));
    CHECK_FALSE(CKrUIImpl::IsRibbonTabEnabled(nullptr));
    CHECK_FALSE(CKrUIImpl::IsRibbonPanelVisible(nullptr));
    // Without a ribbon builder there is no preview.
    {
        // The ribbon builder is global, so it is saved and put back for the cases that follow. The
        // test between is a CHECK, which goes on after a failure and so lets the restore run.
        CKrRibbonUI* builder = GetKrRibbonUI();
        SetKrRibbonUI(nullptr);
        CHECK(ui.CreateRibbonPanelPreview(panel, nullptr, nullptr, CKrString()) == nullptr);
        SetKrRibbonUI(builder);
    }
    ui.DeleteItem(tab);
    // On no tab the UI manager leaves a panel alone: its owner frees it.
    ui.DeleteRibbonPanel(panel);
    delete panel;

    // The disabled mark of a menu item; the label stays as it was.
    CKrUIMenuItem* item = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("M1"));
    item->SetName(CKrString("Plot"));
    // The disabled state is kept beside the name. No "~" is put in front of the label, as the menu
    // command "P2.4=~" does.
    ui.EnableMenuItem(item, false);
    CHECK(item->IsDisabled());
    CHECK(item->GetName() == QLatin1String("Plot"));
    ui.EnableMenuItem(item, true);
    CHECK_FALSE(item->IsDisabled());
    // A null item is ignored.
    ui.EnableMenuItem(nullptr, false);
    ui.DeleteMenuItem(item);

    // Without a main group the answer is null. Once one is added, it is that group's own
    // collection, the same pointer and not a copy.
    CHECK(ui.GetRibbonHelpMenuItems() == nullptr);
    CKrUIGroup* main = ui.CreateGroup(CKrString("MAIN"), CKrString(world.path(QStringLiteral("main.xml"))));
    main->SetMainGroup(true);
    REQUIRE(ui.AddGroup(main));
    CHECK(ui.GetRibbonHelpMenuItems() == main->GetRibbonHelpMenuItems());
}

TEST_CASE("a traced save names the ribbon tabs, panels and rows of the groups and workspaces")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    // The expected counts come from this tree. Row R1 holds the split button SP and the row panel
    // RP, which makes 2 children; SP holds B1 and B2, again 2; RP holds the one row R2. The tab
    // Home refers to one panel, P1. Changing the XML means changing the counts checked at the end.
    const QString path = world.write(
        QStringLiteral("ribbon.xml"),
        QByteArrayLiteral(
            "<?xml version='1.0' encoding='UTF-8'?><ui><group name='RIB' id='{00000000-0000-4000-8000-0000000003a1}'>"
            "<definitions><definition id='ID_A' name='A' command='^C^C_A'/>"
            "<definition id='ID_B' name='B' command='^C^C_B'/></definitions>"
            "<ribbon><ribbonpanel UID='P1' name='Draw'>"
            "<ribbonrow UID='R1'>"
            "<ribbonsplitbutton UID='SP' text='Lines'><ribboncommandbutton UID='B1' id='ID_A'/>"
            "<ribboncommandbutton UID='B2' id='ID_B'/></ribbonsplitbutton>"
            "<ribbonrowpanel UID='RP'><ribbonrow UID='R2'><ribboncommandbutton UID='B3' id='ID_A'/></ribbonrow>"
            "</ribbonrowpanel></ribbonrow></ribbonpanel>"
            "<ribbontab UID='T1' name='Home' text='Home'><ribbonpanelref refId='P1'/></ribbontab>"
            "</ribbon></group></ui>"));
    REQUIRE(ui.LoadResourceFile(CKrString(path)));
    CKrUIGroup* group = ui.GetGroup(CKrString("RIB"));
    REQUIRE(group);
    REQUIRE(group->GetRibbonTabs()->GetCount() == 1);
    CKrUIWorkspace* workspace = ui.CreateWorkspace(CKrString("Tabs"), CKrString());
    REQUIRE(ui.AddWorkspace(workspace));
    // The same tab now stands in the group and in the workspace, so the trace reports Home twice,
    // once from each of the two logging functions.
    REQUIRE(workspace->GetRibbonTabs()->Add(group->GetRibbonTabs()->GetAt(0)));

    const CKrString logui("logui");
    // The setting is shared by the whole process. Its old value is kept and put back right after
    // the save, before any check of the lines, so that other cases don't write traces.
    const CKrString before = CKrDebugSettings::Get(logui);
    CKrDebugSettings::Set(logui, CKrString("enabled"));
    const QString log = GetNewLogger().logFilePath(CKrString("uilogs.log"));
    // The log may already hold lines from earlier saves. Counting them first lets the checks look
    // at this save alone.
    const int lines = upkeepLogLines(log, 0).size();
    // A CHECK and not a REQUIRE: if the save fails, the case still goes on to restore the setting.
    CHECK(ui.SaveXMLFile());
    const QStringList added = upkeepLogLines(log, lines);
    CKrDebugSettings::Set(logui, before);

    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::LogUIGroupData group tab count is 1")) == 1);
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::LogUIGroupData Home child count is 1")) == 1);
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::LogUIGroupData group panel count is 1")) == 1);
    // Counts R1's direct children, the split button and the row panel. The buttons further down
    // are reported by CheckRowData.
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::LogUIGroupData row child count is 2")) == 1);
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::CheckRowData splitButton child count is 2")) == 1);
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::CheckRowData row panel child count is 1")) == 1);
    // The row and the row panel's row.
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::CheckRowData started ")) == 2);
    // Matched letter for letter as the trace writes it, spelling included. Two ends for two starts
    // show that both rows were walked through to their end.
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::CheckRowData logged succesfully ")) == 2);
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::LogWorkspaceData workspace tab count is 1")) == 1);
    CHECK(upkeepCount(added, QStringLiteral("CKrUIImpl::LogWorkspaceData Home child count is 1")) == 1);
}

TEST_CASE("the usage-data recorder reports the UI state once, with the first drawing, and only to a sink")
{
    UIFilesWorld world;
    QTemporaryDir user;
    REQUIRE(user.isValid());
    const QString file = user.filePath(QStringLiteral("usage.jsonl"));
    // The service is local to the case and writes into the temporary folder. The global pointer
    // set to it below has to go back to `previous` before the case ends.
    CKrCIPLocalService service(file);
    CKrCIP* previous = GetKrCIP();
    SetKrCIP(&service);
    {
        // The block keeps these references short-lived: the next renew() ends this UI manager, and
        // its recorder with it.
        CKrUIImpl& ui = world.renew();
        CKrCIPUIRecorder& recorder = ui.GetUsageRecorder();
        CHECK_FALSE(service.IsRegistered(&recorder));
        ui.LoadInterface();
        // Registered (and so started: it listens to the documents) at every
        // load, once.
        CHECK(service.IsRegistered(&recorder));
        CHECK(world.services.documents.HasReactor(&recorder));
        ui.LoadInterface();
        // A second load must not add the recorder again; with two entries it would be told of each
        // new drawing twice.
        CHECK(world.services.documents.reactors.size() == 1);

        CKrUIGroup* group = ui.CreateGroup(CKrString("G"), CKrString(world.path(QStringLiteral("g.xml"))));
        REQUIRE(ui.AddGroup(group));
        CKrUIWorkspace* workspace = ui.CreateWorkspace(CKrString("Drafting"), CKrString());
        REQUIRE(ui.AddWorkspace(workspace));
        // The order matters: the toolbar events are expected in the order of the workspace's list,
        // Draw before Modify.
        for (const char* name : {"Draw", "Modify"}) {
            CKrUIToolbarItem* toolbar = ui.CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString());
            toolbar->SetName(CKrString(name));
            REQUIRE(group->GetToolbars()->Add(toolbar));
            REQUIRE(workspace->GetToolbars()->Add(toolbar));
        }
        ui.SetCurrentWorkspace(workspace);

        UIModelDocument document;
        // No drawing, or no sink: nothing, and still to be reported.
        recorder.DocumentCreated(nullptr);
        service.SetCollecting(false);
        recorder.DocumentCreated(&document);
        CHECK(service.Events().empty());
        // A drawing that comes while nothing is collected doesn't use up the one report. The same
        // document sent again after SetCollecting(true) brings it.
        CHECK_FALSE(recorder.IsReported());
        service.SetCollecting(true);
        recorder.DocumentCreated(&document);
        // Each event has a name, its attributes and a count. The current workspace comes first,
        // then one event for each of its toolbars.
        const std::vector<CKrCIPEvent> expected{
            {CKrString("Workspace"), {{CKrString("Name"), CKrString("Drafting")}}, 1},
            {CKrString("Toolbar"), {{CKrString("Name"), CKrString("Draw")}}, 1},
            {CKrString("Toolbar"), {{CKrString("Name"), CKrString("Modify")}}, 1},
        };
        CHECK(service.Events() == expected);
        CHECK(recorder.IsReported());
        // A second drawing sends nothing.
        recorder.DocumentCreated(&document);
        CHECK(service.Events().size() == 3);

        // Kept on this machine: one line of JSON per event, owner-only.
        CHECK(service.FileOk());
        QFile written(file);
        REQUIRE(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        // Three events, each ended by a newline, split into four pieces. The last one is empty,
        // which shows that the third line was ended too.
        REQUIRE(lines.size() == 4);
        CHECK(lines.at(3).isEmpty());
        const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
        CHECK(first.value(QStringLiteral("event")).toString() == QLatin1String("Workspace"));
        CHECK(first.value(QStringLiteral("count")).toInt() == 1);
        // Qt reports the rights of the current user beside those of the owner, so a file that only
        // its owner may read and write shows all four flags. Any right for the group or for others
        // would break the equality.
        CHECK(QFileInfo(file).permissions() ==
              (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));

        // Reporting stops the listening.
        service.Collect();
        CHECK_FALSE(world.services.documents.HasReactor(&recorder));
        // Listening and being registered are separate: the recorder has left the documents but
        // stays known to the service until its UI manager ends.
        CHECK(service.IsRegistered(&recorder));
    }
    // The UI manager's end unregisters the recorder, which leaves the
    // document manager.
    CKrUIImpl& ui = world.renew();
    // After the renew() below this address belongs to no recorder. It serves just as a key for
    // IsRegistered and must not be dereferenced.
    const CKrCIPRecorder* recorder = &ui.GetUsageRecorder();
    ui.LoadInterface();
    CHECK(world.services.documents.HasReactor(&ui.GetUsageRecorder()));
    // Ends the UI manager that was just loaded, whose recorder is still listening, so both lists
    // have something to let go of.
    world.renew();
    CHECK(world.services.documents.reactors.empty());
    CHECK_FALSE(service.IsRegistered(recorder));
    SetKrCIP(previous);
}
