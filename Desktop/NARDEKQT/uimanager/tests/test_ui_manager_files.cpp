// The UI manager loads the customization (the start-up menu, the main file,
// its partial files and the workspaces), writes it back under the
// customization lock, keeps its hooks and reactors, and traces its saves.
#include "KrDebugSettings.h"
#include "KrFileSystem.h"
#include "KrLogger.h"
#include "KrCommandToken.h"
#include "KrMacroParser.h"
#include "KrMainFrameStub.h"
#include "KrMessageBox.h"
#include "KrOleEmbedding.h"
#include "KrInterfaces.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrUIFilesLock.h"
#include "KrUIImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrUtils.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QLockFile>
#include <QProcess>
#include <QCursor>
#include <QWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QResource>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>
#include <memory>
#include <unistd.h>

#include "KrUIFilesTestWorld.h"

namespace {
// A reactor that records what it is told.
class UIFilesReactor : public CKrUIReactor
{
public:
    // Each entry is a verb phrase followed by an id or UID, so a single list shows the order of
    // events across definitions, menu items and toolbars.
    void OnItemDefinitionCreated(CKrUIItemDefinition* d) override { told << "definition made " + d->GetId(); }
    void OnItemDefinitionAboutToBeDeleted(CKrUIItemDefinition* d) override
    {
        // The id is read through the pointer, so this works only while the definition still
        // exists. The notice has to come before the delete.
        told << "definition going " + d->GetId();
    }
    void OnMenuItemCreated(CKrUIMenuItem* m) override { told << "menu made " + m->GetUID(); }
    void OnMenuItemAboutToBeDeleted(CKrUIMenuItem* m) override { told << "menu going " + m->GetUID(); }
    void OnToolbarCreated(CKrUIToolbarItem* t) override { told << "toolbar made " + t->GetUID(); }
    void OnToolbarAboutToBeDeleted(CKrUIToolbarItem* t) override { told << "toolbar going " + t->GetUID(); }
    // Notices are kept in the order they arrive, and nothing removes them, so a comparison covers
    // the whole life of the reactor.
    QStringList told;
};

// Adds nothing to its base class. The hook list is tested by address and length only.
class UIFilesHook : public CKrUIHook
{
};

// The lines of a text file from the line after `skip` lines on.
QStringList uiFilesLinesFrom(const QString& file, int skip)
{
    // The file's closing newline would give an empty last piece. Dropping empty pieces makes the
    // size of the result usable as the next `skip`: "a\nb\n" gives 2 lines, and skipping 2 gives
    // an empty list until something is appended.
    QStringList lines = QString::fromUtf8(readBytes(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(skip);
}
} // namespace

TEST_CASE("the UI manager's maps, hooks, reactors and factory")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;

    CKrUIGroup* main = ui.CreateGroup(CKrString("Main"), CKrString(world.path("ui/main.xml")));
    // The main mark is set before any other group is added, because the files of the groups added
    // later are expected in this group's partial list.
    main->SetMainGroup(true);
    REQUIRE(ui.AddGroup(main));
    CKrUIGroup* custom = ui.CreateGroup(CKrString("Custom"), CKrString("/ui/custom.xml"));
    REQUIRE(ui.AddGroup(custom));
    CKrUIGroup* lower = ui.CreateGroup(CKrString("custom"), CKrString("/ui/other.xml"));
    // Group names are unique without regard to letter case, so "custom" collides with "Custom"
    // although its file is a different one.
    CHECK_FALSE(ui.AddGroup(lower));
    // A refused group has not been taken over by the manager, so the caller still has to delete
    // it.
    delete lower;
    CHECK(ui.GetGroup(CKrString("CUSTOM")) == custom);
    // One file under two names is listed once among the partial files.
    CKrUIGroup* again = ui.CreateGroup(CKrString("Again"), CKrString("/ui/custom.xml"));
    // Only the name decides whether a group is a duplicate. The same path under a new name is
    // accepted, and just the list of partial files leaves the repeat out.
    REQUIRE(ui.AddGroup(again));
    CHECK(main->GetPartialFiles() == OdArray<CKrString>{CKrString("/ui/custom.xml")});

    // A menu of the custom group fills a workspace; removing the main group
    // changes nothing, removing the custom group drops the emptied
    // workspace and its file.
    CKrUIMenuItem* menu = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("M1"));
    menu->SetName(CKrString("Tools"));
    REQUIRE(custom->GetMenus()->Add(menu));
    const QString workspaceFile = world.write(QStringLiteral("ws/Mine.xml"), UIFilesWorld::workspaceXml("Mine"));
    CKrUIWorkspace* mine = ui.CreateWorkspace(CKrString("Mine"), CKrString(workspaceFile));
    REQUIRE(ui.AddWorkspace(mine));
    // The same menu pointer now sits in the custom group and in the workspace. That sharing is
    // what lets the removal of the group empty the workspace.
    REQUIRE(mine->GetMenus()->Add(menu));
    ui.SetCurrentWorkspace(mine);
    CHECK_FALSE(ui.RemoveGroup(CKrString("Main")));
    // Looking the group up as "CUSTOM" succeeded above, so lookup and removal follow different
    // rules: a name that finds a group does not always remove it.
    CHECK_FALSE(ui.RemoveGroup(CKrString("CUSTOM"))); // letter case counts
    // Both refused removals must have left the workspace as it was. Otherwise the checks after the
    // real removal would prove nothing about it.
    CHECK(mine->GetMenus()->GetCount() == 1);
    CHECK(ui.GetWorkspace(CKrString("Mine")) == mine);
    CHECK(ui.RemoveGroup(CKrString("Custom")));
    CHECK(ui.GetWorkspace(CKrString("Mine")) == nullptr);
    // The dropped workspace was the current one, so the manager must also forget that pointer and
    // not keep one to a deleted object.
    CHECK(ui.GetCurrentWorkspace() == nullptr);
    CHECK_FALSE(QFileInfo::exists(workspaceFile));
    // "Again" names the same file as the removed group and still stays, since a removal goes by
    // name and not by path.
    CHECK(world.groupNames() == QStringList({"Again", "Main"}));
    // An explicit removal deletes the file.
    world.write(QStringLiteral("ws/Mine.xml"), UIFilesWorld::workspaceXml("Mine"));
    // The file has to be there again first, or its absence after the removal would show nothing.
    REQUIRE(QFileInfo::exists(workspaceFile));
    // The file's content says "Mine" while the object is called "Other". The deletion must
    // therefore follow the stored file name, not the name inside the file.
    CKrUIWorkspace* other = ui.CreateWorkspace(CKrString("Other"), CKrString(workspaceFile));
    REQUIRE(ui.AddWorkspace(other));
    CHECK(ui.RemoveWorkspace(other));
    CHECK_FALSE(QFileInfo::exists(workspaceFile));
    // After a removal the workspace belongs to the caller, unlike the one dropped together with
    // its group above.
    delete other;

    // Reactors once each, hooks as often as added.
    UIFilesReactor reactor;
    ui.AddUIReactor(&reactor);
    ui.AddUIReactor(&reactor);
    CHECK(ui.Reactors().size() == 1);
    UIFilesHook hook;
    ui.AddHook(&hook);
    ui.AddHook(&hook);
    CHECK(ui.Hooks().size() == 2);
    // One call takes off one entry, so two adds need two removals: 2 entries become 1 here and
    // none after the next call.
    ui.RemoveHook(&hook);
    CHECK(ui.Hooks().size() == 1);
    // The hook is a local declared after `world` and is destroyed before it. A leftover entry
    // would point to a dead object while the manager is torn down.
    ui.RemoveHook(&hook);

    // Told after a make and before a delete.
    CKrUIItemDefinition* definition = ui.CreateItemDefinition(CKrString("ID_X"));
    CKrUIMenuItem* item = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("M2"));
    CKrUIToolbarItem* toolbar = ui.CreateToolbarItem(0, CKrString("T1"));
    ui.DeleteToolbarItem(toolbar);
    ui.DeleteMenuItem(item);
    ui.DeleteItemDefinition(definition);
    // A null item is accepted and must not reach the reactors, which the exact list below
    // confirms.
    ui.DeleteMenuItem(nullptr);
    // The deletes ran in the reverse order of the makes, so the list also shows that each notice
    // is given at once and not gathered up by kind.
    CHECK(reactor.told == QStringList({"definition made ID_X", "menu made M2", "toolbar made T1",
                                       "toolbar going T1", "menu going M2", "definition going ID_X"}));
    // The reactor dies before `world` does, so it has to be off the list before the manager's own
    // clean-up can send more notices.
    ui.RemoveUIReactor(&reactor);
    CHECK(ui.Reactors().empty());

    CHECK(ui.GetItemDefinition(CKrString(), CKrString()) == nullptr);
    CKrUIMenuItem* popup = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("P"));
    // Only slot 0 keeps a menu. Setting slot 1 is silently ignored, and it does not land in slot 0
    // either.
    ui.SetPopupMenu(1, popup);
    CHECK(ui.GetPopupMenu(1) == nullptr);
    CHECK(ui.GetPopupMenu(0) == nullptr);
    ui.SetPopupMenu(0, popup);
    CHECK(ui.GetPopupMenu(0) == popup);
    // Deleting the item that slot 0 holds must also empty the slot, or a later cursor menu would
    // use a deleted item.
    ui.DeleteMenuItem(popup);
    CHECK(ui.GetPopupMenu(0) == nullptr);

    // The system variables reach the workspaces through the kernel.
    CKrUIWorkspace* third = ui.CreateWorkspace(CKrString("Third"), CKrString());
    REQUIRE(ui.AddWorkspace(third));
    // From here the same workspaces are reached through the global interface, so this pointer has
    // to be set before any of the calls below.
    REQUIRE(GetKrUIWorkspaces() != nullptr);
    CHECK(GetKrUIWorkspaces()->GetWorkspaces() == QList<CKrUIWorkspace*>{third});
    GetKrUIWorkspaces()->ActivateWorkspace(third);
    CHECK(GetKrUIWorkspaces()->GetCurrentWorkspace() == third);
    // Unlike the removal of a group, this lookup ignores letter case: "THIRD" finds "Third".
    CHECK(ui.HasWorkspace(CKrString("THIRD")));
    CHECK(ui.GetCurrentWorkspaceName() == QStringLiteral("Third"));
}

TEST_CASE("loading picks the start-up menu, the workspaces and the current workspace")
{
    UIFilesWorld world;
    const QString id = QStringLiteral("{00000000-0000-4000-8000-0000000000aa}");
    // All cases share this main file. Only the workspace folders, the mechanical feature and the
    // profile's workspace name change between them.
    world.write(QStringLiteral("ui/main.xml"),
                UIFilesWorld::groupXml(QStringLiteral("MAIN"), id, QStringLiteral("<menu UID='M1' name='File'/>")));
    struct Case
    {
        const char* name;
        QStringList files;             // "folder/file|workspace name"
        QStringList folders;           // the workspace folders, in order
        bool mechanical;
        const char* profileWorkspace;
        QStringList loaded;            // workspace names, with the file of the first in brackets
        const char* current;
    };
    // Each row is a full load with a new manager. The first expected name carries its file in
    // brackets, because with two files of one name only the path tells which one won.
    const Case cases[] = {
        {"one name in two folders: the first folder's", {"a/one.xml|Shared", "b/two.xml|Shared"}, {"a", "b"},
         false, "Shared", {"Shared [a/one.xml]"}, "Shared"},
        {"the mechanical workspace needs the feature", {"a/MECHANICAL.XML|Mech", "a/x.xml|Other"}, {"a"}, false,
         "", {"Other [a/x.xml]"}, "Other"},
        {"with the feature it loads", {"a/MECHANICAL.XML|Mech", "a/x.xml|Other"}, {"a"}, true, "",
         {"Mech [a/MECHANICAL.XML]", "Other"}, "Mech"},
        {"an unknown profile workspace: the first by name", {"a/z.xml|Zeta", "a/b.xml|Beta"}, {"a"}, false,
         "Gone", {"Beta [a/b.xml]", "Zeta"}, "Beta"},
        {"no workspace file: a file-less Classic Default", {}, {"a"}, false, "Gone", {"Classic Default []"},
         "Classic Default"},
        {"a nameless workspace is Classic Default", {"a/n.xml|"}, {"a"}, false, "", {"Classic Default [a/n.xml]"},
         "Classic Default"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Files left by an earlier row would be loaded again, so both folders are emptied before
        // the row writes its own.
        QDir(world.path(QStringLiteral("a"))).removeRecursively();
        QDir(world.path(QStringLiteral("b"))).removeRecursively();
        for (const QString& file : c.files) {
            // Empty parts are kept by this split, so "a/n.xml|" still gives two parts, the second
            // one empty. That is how the nameless workspace is written.
            const QStringList parts = file.split(QLatin1Char('|'));
            world.write(parts[0], UIFilesWorld::workspaceXml(parts[1]));
        }
        KrPathList folders;
        for (const QString& folder : c.folders) {
            // The folder is made even when the row has no files, so that row tests an empty folder
            // and not a missing one.
            QDir().mkpath(world.path(folder));
            folders.push_back(CKrString(world.path(folder)));
        }
        // The profile has to be complete before the load below, which takes the folders, the main
        // file and the workspace name from it.
        world.profile.locations.workspaces = folders;
        world.profile.locations.menuFile = CKrString(world.path(QStringLiteral("ui/main.xml")));
        world.profile.workspaceName = CKrString(c.profileWorkspace);
        world.resources.mechanical = c.mechanical;
        // The reference is taken anew in each round, since `renew` replaces the manager and an
        // older reference must not be used after it.
        CKrUIImpl& ui = world.renew();
        ui.LoadInterface();
        QStringList loaded = world.workspaceNames();
        if (!loaded.isEmpty()) {
            const QString file = QDir::fromNativeSeparators(ui.GetWorkspace(CKrString(loaded[0]))->GetFileName());
            // For the first row "Shared" becomes "Shared [a/one.xml]". A workspace without a file
            // gives "Classic Default []", since the empty name is passed on as it is and not made
            // relative to the folder.
            loaded[0] += QStringLiteral(" [%1]").arg(file.isEmpty() ? QString() : QDir(world.dir.path()).relativeFilePath(file));
        }
        CHECK(loaded == c.loaded);
        REQUIRE(ui.GetCurrentWorkspace() != nullptr);
        CHECK(QString(ui.GetCurrentWorkspace()->GetName()) == QLatin1String(c.current));
        REQUIRE(ui.GetMainGroup() != nullptr);
        // Compared by id, which shows that the group was read from the file and not merely created
        // under the expected name.
        CHECK(ui.GetMainGroup()->GetId() == id);
    }

    // A language without a start-up menu of its own takes the English one.
    world.host.uiLanguage = 2;
    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    REQUIRE(ui.GetStartupGroup() != nullptr);
    CHECK(ui.GetStartupGroup()->GetMenus()->GetCount() == 1);
    REQUIRE(ui.GetStartupWorkspace() != nullptr);
    CHECK(ui.GetStartupWorkspace()->GetName() == QStringLiteral("StartUP"));
    // The pointers are compared, not the names: the start-up workspace shares the menu with the
    // start-up group and holds no copy.
    CHECK(ui.GetStartupWorkspace()->GetMenus()->GetAt(0) == ui.GetStartupGroup()->GetMenus()->GetAt(0));
    // The start-up workspace appears only when it is asked for with `true`. The plain list leaves
    // it out, which is why the rows above did not have to name it.
    CHECK(world.workspaceNames(true).last() == QStringLiteral("StartUP"));
    // The start-up group is reached through its own getter and is kept apart from the groups that
    // can be looked up by name.
    CHECK_FALSE(world.groupNames().contains(QStringLiteral("STARTUP")));

    // An empty main file location: the start-up menu only.
    world.profile.locations.menuFile = CKrString();
    CKrUIImpl& bare = world.renew();
    bare.LoadInterface();
    CHECK(bare.GetStartupGroup() != nullptr);
    CHECK(bare.GetMainGroup() == nullptr);
    CHECK(world.workspaceNames().isEmpty());
    CHECK(bare.GetCurrentWorkspace() == nullptr);
}

TEST_CASE("partial files: the main file again is refused, a relative path is found beside the main file")
{
    UIFilesWorld world;
    // The two partial paths cover two searches. "parts\extra.xml" is relative and written with a
    // backslash, and "C:\cad\three.xml" has a folder that cannot be used here, so its file is put
    // directly beside the main file.
    const QString main = world.write(
        QStringLiteral("ui/main.xml"),
        UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-0000000000b1}"),
                               QString(), {QStringLiteral("parts\\extra.xml"), QStringLiteral("C:\\cad\\three.xml")}));
    world.write(QStringLiteral("ui/parts/extra.xml"),
                UIFilesWorld::groupXml(QStringLiteral("EXTRA"), QStringLiteral("{00000000-0000-4000-8000-0000000000b2}")));
    world.profile.locations.menuFile = CKrString(main);
    world.write(QStringLiteral("ui/three.xml"),
                UIFilesWorld::groupXml(QStringLiteral("THREE"), QStringLiteral("{00000000-0000-4000-8000-0000000000b3}")));
    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    // A drive-letter path is searched for by its file name.
    CHECK(world.groupNames() == QStringList({"EXTRA", "MAIN", "THREE"}));
    // The partial list keeps what the file said.
    CHECK(ui.GetGroup(CKrString("EXTRA"))->GetFileName() == QStringLiteral("parts\\extra.xml"));

    // A non-null start value makes it visible that a failed load clears the output. The address is
    // no group and must never be dereferenced.
    CKrUIGroup* out = reinterpret_cast<CKrUIGroup*>(&world);
    CHECK_FALSE(ui.LoadResourceFile(CKrString(main), &out));
    CHECK(out == nullptr);
    // Each entry is the title and the text of a message box with a bar between them. The
    // successful load above must not have added one.
    CHECK(world.boxes == QStringList({"Loading customization file|Partial customization file cannot be the same "
                                      "as the main customization file"}));
    // A refused load must not leave half a group behind, nor drop one that was there.
    CHECK(world.groupNames() == QStringList({"EXTRA", "MAIN", "THREE"}));
    CHECK_FALSE(ui.LoadResourceFile(CKrString("nowhere.xml")));
}

TEST_CASE("saving writes every group and workspace to its own file, and a second round gives the same bytes")
{
    UIFilesWorld world;
    const QString mainId = QStringLiteral("{00000000-0000-4000-8000-0000000000c1}");
    const QString oneId = QStringLiteral("{00000000-0000-4000-8000-0000000000c2}");
    // The dot inside the base name is there on purpose. A writer that cuts the name at the first
    // dot would produce my.xml, which is looked for after the save.
    const QString main = world.write(
        QStringLiteral("ui/my.custom.xml"),
        UIFilesWorld::groupXml(QStringLiteral("MAIN"), mainId, QStringLiteral("<menu UID='M1' name='File'/>"),
                               {QStringLiteral("one.xml"), QStringLiteral("two.xml")}));
    world.write(QStringLiteral("ui/one.xml"),
                UIFilesWorld::groupXml(QStringLiteral("ONE"), oneId, QStringLiteral("<menu UID='O1' name='One'/>")));
    world.write(QStringLiteral("ui/two.xml"),
                UIFilesWorld::groupXml(QStringLiteral("TWO"), QStringLiteral("{00000000-0000-4000-8000-0000000000c3}")));
    // Menus are named by group id plus UID, across two groups. A count of 2 after the load shows
    // that both references were resolved, so the partial files have to be loaded by then.
    world.write(QStringLiteral("ws/Drafting.xml"), UIFilesWorld::workspaceXml("Drafting", {{mainId, "M1"}, {oneId, "O1"}}));
    world.write(QStringLiteral("ws/Plain.xml"), UIFilesWorld::workspaceXml("Plain", {{mainId, "M1"}}));
    // The start-up menu is loaded along with the rest but is not the user's to change, so its
    // bytes are kept to prove that the save left it alone.
    const QByteArray startupBefore = readBytes(world.path(QStringLiteral("Default Files/StartupMenu/english/menu.xml")));
    world.profile.locations.menuFile = CKrString(main);
    world.profile.locations.workspaces = {CKrString(world.path(QStringLiteral("ws")))};

    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    CHECK(world.groupNames() == QStringList({"MAIN", "ONE", "TWO"}));
    CHECK(world.workspaceNames() == QStringList({"Drafting", "Plain"}));
    REQUIRE(ui.GetWorkspace(CKrString("Drafting"))->GetMenus()->GetCount() == 2);
    // A runtime group gets a name and no file. It must neither make the save fail nor produce a
    // file, and the count of files in the folder checks the latter.
    CKrUIGroup* runtime = ui.CreateRuntimeGroup(CKrString("Programs"));
    REQUIRE(ui.AddGroup(runtime));
    CHECK(ui.SaveInterface());

    const QStringList files = {QStringLiteral("ui/my.custom.xml"), QStringLiteral("ui/one.xml"),
                               QStringLiteral("ui/two.xml"), QStringLiteral("ws/Drafting.xml"),
                               QStringLiteral("ws/Plain.xml")};
    // Compared byte for byte, line ends included, because the block has to be identical in group
    // files and workspace files.
    const QByteArray comments =
        "<!-- Warning! -->\n"
        "<!-- Manually altering this file can generate unpredictable behavior in the application. You can lose "
        "customization and migration functionality. -->\n"
        "<!-- If you need to change information in the file, use the appropriate commands and dialog boxes in the "
        "software. -->\n";
    std::map<QString, QByteArray> first;
    for (const QString& file : files) {
        CAPTURE(file);
        const QByteArray bytes = readBytes(world.path(file));
        CHECK(bytes.startsWith("<?xml"));
        // The block must start right after the first line, the XML declaration. A missing block
        // gives -1, which can never equal a position after a newline.
        CHECK(bytes.indexOf(comments) == bytes.indexOf('\n') + 1);
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), world.path(file)});
        // If xmllint is not installed or does not end in time this is false, and the check is left
        // out instead of failing the test.
        if (lint.waitForFinished(30000))
            CHECK(lint.exitCode() == 0);
        first[file] = bytes;
    }
    // The main file is written to the file it was read from, nothing else.
    CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("ui/my.xml"))));
    CHECK(readBytes(world.path(QStringLiteral("Default Files/StartupMenu/english/menu.xml"))) == startupBefore);
    // Exactly the three group files: no backup, no temporary file and no file for the runtime
    // group stays in the folder.
    CHECK(QDir(world.path(QStringLiteral("ui"))).entryList(QDir::Files).size() == 3);

    // A new manager reads what was written and writes the same bytes.
    CKrUIImpl& second = world.renew();
    second.LoadInterface();
    CHECK(world.workspaceNames() == QStringList({"Drafting", "Plain"}));
    CHECK(second.GetWorkspace(CKrString("Drafting"))->GetMenus()->GetCount() == 2);
    // Saved before the bytes are compared, so the comparison covers a full read and write. It
    // would catch order, ids or comments that shift or pile up with each save.
    CHECK(second.SaveInterface());
    for (const QString& file : files) {
        CAPTURE(file);
        CHECK(readBytes(world.path(file)) == first[file]);
    }
}

TEST_CASE("files that did not load are never written over, and a failed write is reported")
{
    UIFilesWorld world;
    const QString mainId = QStringLiteral("{00000000-0000-4000-8000-0000000000d1}");
    // Both files break off inside open elements, so the parser has to fail on them. A merely
    // unusual file might load and then be saved.
    const QByteArray brokenMain = "<ui><group name='MAIN'"; // cut off
    const QByteArray brokenWorkspace = "<workspace><workspace><name workspace_name='Bad'/>";
    const QString main = world.write(QStringLiteral("ui/main.xml"), brokenMain);
    world.write(QStringLiteral("ws/Good.xml"), UIFilesWorld::workspaceXml("Good"));
    world.write(QStringLiteral("ws/Bad.xml"), brokenWorkspace);
    world.profile.locations.menuFile = CKrString(main);
    world.profile.locations.workspaces = {CKrString(world.path(QStringLiteral("ws")))};

    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    // Reported, and the rest loaded.
    CHECK(world.services.alerts.size() == 2);
    CHECK(world.workspaceNames() == QStringList({"Good"}));
    REQUIRE(ui.GetMainGroup() != nullptr);
    // A main group exists even though its file could not be read. The mark tells the save to pass
    // over it, since writing it would put an almost empty group where the user's file was.
    CHECK(ui.IsUnsaved(ui.GetMainGroup()));
    // The broken bytes are kept (aside or in place), and neither a save nor
    // the shut-down writes a file in their place.
    const auto keptBytes = [&world](const QString& relative) {
        const QString file = world.path(relative);
        // The bytes may be under the original name or under the name with ".error" added, and
        // either counts as kept.
        return QFileInfo::exists(file) ? readBytes(file) : readBytes(file + QStringLiteral(".error"));
    };
    CHECK(keptBytes(QStringLiteral("ui/main.xml")) == brokenMain);
    CHECK(keptBytes(QStringLiteral("ws/Bad.xml")) == brokenWorkspace);
    // Passing over a group that did not load is no failure, so the save still returns true.
    CHECK(ui.SaveXMLFile());
    // The shut-down is a second occasion on which files could be written, so the checks that
    // nothing was written come after it.
    ui.ClearInterface();
    CHECK_FALSE(QFileInfo::exists(main));
    CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("ws/Bad.xml"))));
    CHECK(readBytes(main + QStringLiteral(".error")) == brokenMain);

    // A group whose file cannot be replaced: false, and the old file stays.
    const QByteArray good = UIFilesWorld::groupXml(QStringLiteral("MAIN"), mainId);
    // A readable main file takes the place of the broken one, so the next failure can come only
    // from the writing and not from the loading.
    world.write(QStringLiteral("ui/main.xml"), good);
    CKrUIImpl& again = world.renew();
    again.LoadInterface();
    REQUIRE(again.GetMainGroup() != nullptr);
    // The mark has to be off here. With it on, the save would skip the group and never reach the
    // obstacle set up below.
    CHECK_FALSE(again.IsUnsaved(again.GetMainGroup()));
    // Folders are put at main.bak2 and main.xml.bak2, the name with its ending replaced and the
    // name with an ending added, so that no file can take either place.
    REQUIRE(QDir().mkpath(world.path(QStringLiteral("ui/main.bak2"))));
    REQUIRE(QDir().mkpath(world.path(QStringLiteral("ui/main.xml.bak2"))));
    CHECK_FALSE(again.SaveInterface());
    CHECK(readBytes(main) == good);
}

TEST_CASE("a save into a read-only folder fails and keeps the old file" *
          doctest::skip(::geteuid() == 0) * doctest::description("root writes into every folder"))
{
    UIFilesWorld world;
    const QByteArray bytes = UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-0000000000e1}"));
    const QString main = world.write(QStringLiteral("ro/main.xml"), bytes);
    world.profile.locations.menuFile = CKrString(main);
    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    // The write permission is taken from the folder and not from the file, so nothing can be
    // created or renamed in it. The execute bit stays, because without it the files inside could
    // not be opened at all.
    QFile::setPermissions(world.path(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CHECK_FALSE(ui.SaveInterface());
    // Given back before anything else, since the temporary folder could not be cleared at the end
    // otherwise. The check above does not stop the test when it fails, so this line is still
    // reached.
    QFile::setPermissions(world.path(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CHECK(readBytes(main) == bytes);
}

TEST_CASE("saves are traced to \"uilogs\" only while logui is exactly \"enabled\"")
{
    UIFilesWorld world;
    const QString log = GetNewLogger().logFilePath(CKrString("uilogs.log"));
    const CKrString logui("logui");
    // The setting is static and outlives this test, so its old value is kept and put back at the
    // end.
    const CKrString before = CKrDebugSettings::Get(logui);
    CKrUIGroup* group = world.ui->CreateGroup(CKrString("Traced"), CKrString(world.path(QStringLiteral("traced.xml"))));
    CKrUIMenuItem* menu = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString("TM"));
    menu->SetName(CKrString("Tools"));
    // One named menu without children gives the trace known numbers: a menu count of 1 and a child
    // count of 0.
    REQUIRE(group->GetMenus()->Add(menu));
    REQUIRE(world.ui->AddGroup(group));
    // "Enabled" differs only in its first letter and must already turn the trace off. "disabled"
    // is the plain off case.
    for (const char* value : {"enabled", "Enabled", "disabled"}) {
        CAPTURE(value);
        CKrDebugSettings::Set(logui, CKrString(value));
        // The log may hold lines from earlier rounds or tests, so the present count marks where
        // this round's lines begin.
        const int lines = uiFilesLinesFrom(log, 0).size();
        CHECK(world.ui->SaveXMLFile());
        const QStringList added = uiFilesLinesFrom(log, lines);
        if (QLatin1String(value) == QLatin1String("enabled")) {
            // Stops the test when there are too few lines, since taking the first or last entry of
            // an empty list is not allowed.
            REQUIRE(added.size() >= 2);
            CHECK(added.first().contains(QStringLiteral("CKrUIImpl::SaveXMLFile started ")));
            CHECK(added.last().contains(QStringLiteral("CKrUIImpl::SaveXMLFile saved succesfully ")));
            CHECK(added.first().contains(QStringLiteral("uilogs")));
            // Exactly one matching line is expected: none would mean the group was not traced, and
            // two that it was visited twice.
            CHECK(added.filter(QStringLiteral("CKrUIImpl::SaveXMLFile Group Traced started")).size() == 1);
            CHECK(added.filter(QStringLiteral("CKrUIImpl::LogUIGroupData group menu count is 1")).size() == 1);
            CHECK(added.filter(QStringLiteral("CKrUIImpl::CheckMenuChildren Tools child count is 0")).size() == 1);
        } else {
            CHECK(added.isEmpty());
        }
    }
    CKrDebugSettings::Set(logui, before);
}

TEST_CASE("the customization lock: nested guards, a second process, a killed holder")
{
    UIFilesWorld world;
    const QString lockPath = world.path(QStringLiteral("user/lock"));
    // The lock has to lie in this test's own folder before any guard is taken, or the test would
    // get in the way of a running program.
    REQUIRE(CKrUIFilesLock::DefaultPath() == lockPath);
    {
        CKrUIFilesLock outer;
        // Taking the lock a second time must not wait for the first guard. It only raises the
        // depth, here to 2.
        CKrUIFilesLock inner;
        CHECK(inner.IsHeld());
        CHECK(CKrUIFilesLock::Depth() == 2);
        QLockFile other(lockPath);
        // A wait of 0 answers at once. The failure shows that the guards hold a real lock file and
        // not just a counter.
        CHECK_FALSE(other.tryLock(0));
    }
    CHECK(CKrUIFilesLock::Depth() == 0);
    {
        QLockFile other(lockPath);
        // With both guards gone the file is free. The block ends here so that this lock is
        // released again before the saves below need it.
        CHECK(other.tryLock(0));
    }

    const QString main = world.write(
        QStringLiteral("ui/main.xml"),
        UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-0000000000f1}")));
    world.profile.locations.menuFile = CKrString(main);
    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    // With the file gone after the load, only the save can bring it back, so its existence tells
    // whether something was written.
    REQUIRE(QFile::remove(main));

    // A second process holds the lock for a while: nothing is written until
    // it lets go.
    QProcess holder;
    holder.start(QStringLiteral(KR_UI_LOCK_HOLDER), {lockPath, QStringLiteral("700"), main});
    REQUIRE(holder.waitForReadyRead(10000));
    // The save may start only after the other process has reported the lock. Otherwise the save
    // could get it first and the waiting would not be tested.
    REQUIRE(holder.readLine().trimmed() == "locked");
    CHECK(ui.SaveInterface());
    REQUIRE(holder.waitForFinished(10000));
    // The first line was already read above, so what remains is the holder's report on the main
    // file it was given to watch.
    CHECK(holder.readAll().trimmed() == "watched -1");
    CHECK(QFileInfo::exists(main));

    // The user chooses not to wait: nothing is written, and the save fails.
    REQUIRE(QFile::remove(main));
    // A short wait keeps the test quick, since the lock is not going to be released this time.
    CKrUIFilesLock::SetWaitForTests(50);
    int asked = 0;
    // The counter is raised before it is compared: the first question gives 1 < 2 and asks for
    // another wait, the second gives 2 < 2 and gives up. That is why exactly two questions are
    // expected.
    CKrUIFilesLock::SetRetryQuestion([&asked](const QString&) { return ++asked < 2; });
    QProcess stubborn;
    // No holding time is passed, so this process keeps the lock until it is killed.
    stubborn.start(QStringLiteral(KR_UI_LOCK_HOLDER), {lockPath});
    REQUIRE(stubborn.waitForReadyRead(10000));
    CHECK_FALSE(ui.SaveInterface());
    CHECK(asked == 2);
    CHECK_FALSE(QFileInfo::exists(main));

    // Killed while holding it: the next load takes the lock over.
    stubborn.kill();
    // Waiting makes sure that the process is really gone before the next load meets the lock file
    // it left behind.
    REQUIRE(stubborn.waitForFinished(10000));
    asked = 0;
    world.write(QStringLiteral("ui/main.xml"),
                UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-0000000000f1}")));
    CKrUIImpl& next = world.renew();
    next.LoadInterface();
    // A lock left by a dead process must be taken over without a question to the user.
    CHECK(asked == 0);
    CHECK(next.GetMainGroup() != nullptr);
    CHECK(next.SaveInterface());
    // The question is stored statically and refers to the local counter, so it has to be removed
    // before this function ends.
    CKrUIFilesLock::SetRetryQuestion(nullptr);
    CKrUIFilesLock::SetWaitForTests(0);
}

TEST_CASE("the built-in ribbon's definitions join the main group")
{
    UIFilesWorld world;
    // The built-in ribbon is read from this resource file, so it has to be registered before the
    // load. The test cannot go on without it.
    REQUIRE(QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES)));
    const QString main = world.write(
        QStringLiteral("ui/main.xml"),
        UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-000000000101}")));
    world.profile.locations.menuFile = CKrString(main);
    CKrUIImpl& ui = world.renew();
    ui.LoadInterface();
    REQUIRE(ui.GetMainGroup() != nullptr);
    CHECK(ui.GetMainGroup()->GetItemDefinitions()->Find(CKrString("ID_SAVEAS")) != nullptr);
    // The group's own definition of an id stays.
    CHECK(ui.GetMainGroup()->GetItemDefinitions()->Find(CKrString("ID_MAIN"))->GetCommand() ==
          QStringLiteral("^C^C_MAIN"));
    // The manager is emptied while the resource is still registered, and only then is the resource
    // taken away.
    ui.ClearInterface();
    QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
}

TEST_CASE("an embedded drawing's file name follows a save macro as an answer of its own; without one the macro goes alone")
{
    UIFilesWorld world;
    // One object plays both parts: as finder it returns itself for whatever document is asked
    // about, and as the found object it supplies the file name.
    struct Embedding : CKrOleEmbeddingFinder, CKrOleEmbeddingObject
    {
        CKrOleEmbeddingObject* FindObjectForAction(const CKrDocument*) override { return this; }
        // The name holds a blank, a semicolon, a line break and a command word. Spliced into the
        // macro text these could end an answer or start a command, so the name must arrive whole
        // as an item of its own.
        CKrString GetFileName() const override { return CKrString("/docs/a b;\n_ERASE.dwg"); }
    } embedding;
    world.services.documents.add();
    CKrUIImpl& ui = *world.ui;
    struct Case
    {
        bool embedded;
        const char* id;
        const char* command;
        // The posted items are joined by a bar, each one a number and its text.
        const char* chain;
        const char* flags;
    };
    // ID_LINE shows that an embedded drawing alone adds nothing, because the command has to be a
    // save too. The last two rows show the reverse: a save without an embedded drawing. The flag
    // "2" comes only together with the added file name.
    const Case cases[] = {
        {true, "ID_SAVEAS", "^C^C_SAVEAS", "1000 ^C^C_SAVEAS|5005 /docs/a b;\n_ERASE.dwg", "2"},
        {true, "ID_SAVE", "^C^C_QSAVE", "1000 ^C^C_QSAVE|5005 /docs/a b;\n_ERASE.dwg", "2"},
        {true, "ID_LINE", "^C^C_LINE", "1000 ^C^C_LINE", ""},
        // As in the running program, where no drawing is embedded.
        {false, "ID_SAVEAS", "^C^C_SAVEAS", "1000 ^C^C_SAVEAS", ""},
        {false, "ID_SAVE", "^C^C_QSAVE", "1000 ^C^C_QSAVE", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.embedded);
        SetKrOleEmbeddingFinder(c.embedded ? &embedding : nullptr);
        CKrUIItemDefinition* definition = ui.CreateItemDefinition(CKrString(c.id));
        definition->SetCommand(CKrString(c.command));
        // Posts of the row before are dropped, so that entry 0 belongs to this row.
        world.services.posted.clear();
        definition->GetContext()->Execute(definition);
        REQUIRE(world.services.posted.size() == 1);
        CHECK(world.services.posted[0].chain == QLatin1String(c.chain));
        CHECK(world.services.posted[0].flags == QLatin1String(c.flags));
        // ID_SAVEAS and ID_SAVE come up twice in the table, so each definition is deleted before
        // its id is used again.
        ui.DeleteItemDefinition(definition);
    }
    // The finder is a local object, so the global pointer to it must not outlive this function.
    SetKrOleEmbeddingFinder(nullptr);
}

namespace {
// An input-poll handler that answers what the case says and counts resets.
class UIFilesInputHandler : public CKrUIImplEventHandler
{
public:
    bool PeekInput(bool mouseMove, bool wheel, bool buttons, bool keys) override
    {
        // One digit for each argument, in the order of the parameters: a call that asks only about
        // buttons is noted as "0010".
        asked << QStringLiteral("%1%2%3%4").arg(mouseMove).arg(wheel).arg(buttons).arg(keys);
        return answer;
    }
    void Reset() override { ++resets; }
    bool answer = false;
    int resets = 0;
    QStringList asked;
};

class UIFilesAPIHelper : public CKrAPIHelper, public CKrAPIUIHook
{
public:
    CKrNativeEventHook* GetNativeEventHook() const override { return nullptr; }
    CKrIdleHook* GetIdleHook() const override { return nullptr; }
    // The object is its own hook. The getter is const but must hand out a changeable hook, hence
    // the cast.
    CKrAPIUIHook* GetUIHook() const override { return const_cast<UIFilesAPIHelper*>(this); }
    void OnCustomizationFileLoaded(const CKrString& path) override { loaded << path; }
    QStringList loaded;
};

class UIFilesRibbonBar : public CKrRibbonBar
{
public:
    QWidget* GetWidget() override { return &widget; }
    bool IsFrameThemeEnabled() const override { return false; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return true; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    // The one call that is recorded. The list shows the value as well as how often the bar was
    // told.
    void setClassicWSpace(bool on) override { classic << on; }
    QWidget widget;
    QList<bool> classic;
};

class UIFilesRibbonUI : public CKrRibbonUI
{
public:
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    // Turns a plain widget back into the bar by comparing addresses, so a foreign widget gives
    // null.
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return widget == &bar.widget ? &bar : nullptr; }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    // Mutable because the const lookup above hands out a pointer through which the bar can be
    // changed.
    mutable UIFilesRibbonBar bar;
};
} // namespace

TEST_CASE("input poll, icon resource files, the API's UI hook and the classic-workspace switch")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;

    // Without a scripted handler nothing waits unless the cursor moved.
    ui.ResetInputCheck();
    CHECK_FALSE(ui.IsInputPending(true, true, true, true));
    auto handler = std::make_unique<UIFilesInputHandler>();
    // The plain pointer is taken before the handler is moved into the manager. It may be used as
    // long as the manager keeps this handler.
    UIFilesInputHandler* script = handler.get();
    ui.SetEventHandler(std::move(handler));
    ui.ResetInputCheck();
    CHECK(script->resets == 1);
    script->answer = true;
    CHECK(ui.IsInputPending(true, false, true, false));
    // The call asked for mouse moves and buttons, yet the handler was asked "0010" and not "1010".
    // The manager keeps the mouse move to itself and judges it by the cursor's position.
    CHECK(script->asked == QStringList({"0010"}));
    // With the handler answering no, a yes below can come only from the cursor.
    script->answer = false;
    const QPoint start = QCursor::pos();
    QCursor::setPos(start + QPoint(7, 3));
    // Some platforms ignore the request to move the cursor, so the position is read back before
    // anything is concluded from it.
    if (QCursor::pos() != start) {
        // The move is seen, and stays seen until the next reset.
        CHECK(ui.IsInputPending(true, false, false, false));
        CHECK(ui.IsInputPending(true, false, false, false));
        // The cursor has moved, but nobody asked about mouse moves, so it must not count.
        CHECK_FALSE(ui.IsInputPending(false, false, false, false));
        // The reset makes the present position the new starting point, although the cursor has not
        // gone back.
        ui.ResetInputCheck();
        CHECK_FALSE(ui.IsInputPending(true, false, false, false));
    } else {
        MESSAGE("this platform does not move the cursor: the cursor's part is not checked");
    }

    // A resource file is registered once, and again after a reload.
    const QString resources = QStringLiteral(KR_PROGRAM_RESOURCES);
    CHECK(ui.RegisterResourceFile(CKrString(resources)));
    // False here means that nothing new was registered. The same answer is given for a file that
    // does not exist.
    CHECK_FALSE(ui.RegisterResourceFile(CKrString(resources)));
    CHECK(QFileInfo::exists(QStringLiteral(":/ribbon/defaultribbon/default.xml")));
    CHECK_FALSE(ui.RegisterResourceFile(CKrString("absent.rcc")));
    ui.ClearInterface();
    // (Inside the running program its own registration of the same file
    // stays, so the file's presence tells nothing here.)
    CHECK(ui.ResourceFiles().isEmpty());
    // True again, because clearing the interface also empties the list against which repeats are
    // checked.
    CHECK(ui.RegisterResourceFile(CKrString(resources)));
    ui.ClearInterface();

    // The API's clients hear of a loaded partial file; the ribbon bar hears
    // whether the classic workspace (no ribbon tabs) is in force.
    UIFilesAPIHelper helper;
    // The helper is global and the running program may have set its own, so the old one is kept
    // and put back at the end. The ribbon interface below is treated the same way.
    CKrAPIHelper* previousHelper = GetKrAPIHelper();
    SetKrAPIHelper(&helper);
    UIFilesRibbonUI ribbon;
    CKrRibbonUI* previousRibbon = GetKrRibbonUI();
    SetKrRibbonUI(&ribbon);
    const QString main = world.write(
        QStringLiteral("ui/main.xml"),
        UIFilesWorld::groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-000000000201}"),
                               QString(), {QStringLiteral("part.xml")}));
    const QString part = world.write(
        QStringLiteral("ui/part.xml"),
        UIFilesWorld::groupXml(QStringLiteral("PART"), QStringLiteral("{00000000-0000-4000-8000-000000000202}")));
    world.profile.locations.menuFile = CKrString(main);
    CKrUIImpl& loaded = world.renew();
    // The bar has to be known before the load, since it is during the load that it hears about the
    // classic workspace.
    loaded.SetRibbonBar(&ribbon.bar.widget);
    loaded.LoadInterface();
    // Only the partial file is announced, and only once. The main file is not in the list.
    CHECK(helper.loaded == QStringList({part}));
    CHECK(ribbon.bar.classic == QList<bool>({true}));
    // The bar is a local object, so the manager must let go of it before this function ends.
    loaded.SetRibbonBar(nullptr);
    SetKrRibbonUI(previousRibbon);
    SetKrAPIHelper(previousHelper);
}

namespace {
// A main frame with a window of its own, which the cursor menu is made on.
class UICursorMenuFrame : public CKrMainFrameStub
{
public:
    QWidget* GetWidget() override { return &window; }
    // The cursor menu is made as a child of this window, so the test can find it by searching the
    // window's children.
    QWidget window;
};

// One step of a menu macro without a document, as the command loop runs it.
void uiRunMacroStep(const QString& macro)
{
    const auto expression = std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString(macro)),
                                                                   CKrExpressionParserData());
    // The parser gets no document, so the step has to work with the user interface alone.
    CKrMacroParser parser(nullptr, expression);
    const OdResBufPtr token = parser.GetToken();
    REQUIRE(token);
    // Just the first token is handled. The test's macros each arrive in it as one piece of text,
    // even when they hold two menu words.
    parser.ProcessToken(token);
}
} // namespace

TEST_CASE("menu macros: a cursor-menu word assigns a group's popup by its alias and pops it up at the mouse")
{
    UIFilesWorld world;
    CKrUIImpl& ui = *world.ui;
    UICursorMenuFrame frame;
    world.services.frame = &frame;
    CKrUIGroup* first = ui.CreateGroup(CKrString("First"), CKrString());
    CKrUIGroup* second = ui.CreateGroup(CKrString("Second"), CKrString());
    REQUIRE(ui.AddGroup(first));
    REQUIRE(ui.AddGroup(second));
    CKrUIMenuItem* popup = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("POP"));
    CKrUIMenuItem* other = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("OTHER"));
    // The aliases are set on the second group, so the search must not stop at the first one.
    second->SetMenuAlias(CKrString("POP5"), popup);
    second->SetMenuAlias(CKrString("POP6"), other);

    // The group prefix is not compared; a later word of the same macro
    // shows what an earlier one assigned.
    uiRunMacroStep(QStringLiteral("$P0=ANY.POP5 $P0=*"));
    CHECK(ui.GetPopupMenu(0) == popup);
    QMenu* shown = frame.window.findChild<QMenu*>();
    REQUIRE(shown != nullptr);
    CHECK(shown->isVisible());
    shown->hide();
    // The closed menu is deleted later through the event queue. No event loop runs here, so the
    // pending deletion is carried out by hand before the search is repeated.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(frame.window.findChild<QMenu*>() == nullptr);

    // "==" and blanks around the value are dropped; a numbered slot other
    // than 0 is not kept.
    uiRunMacroStep(QStringLiteral("$P0==POP6"));
    CHECK(ui.GetPopupMenu(0) == other);
    // Slot 3 with a known alias must leave slot 0 alone, so the menu set just before is still
    // expected.
    uiRunMacroStep(QStringLiteral("3=POP5"));
    CHECK(ui.GetPopupMenu(0) == other);

    // An alias no group knows empties the cursor menu, which then shows nothing.
    uiRunMacroStep(QStringLiteral("$P0=NOSUCH"));
    CHECK(ui.GetPopupMenu(0) == nullptr);
    uiRunMacroStep(QStringLiteral("$P0=*"));
    CHECK(frame.window.findChild<QMenu*>() == nullptr);

    // The frame is a local object, so the services must not keep a pointer to it.
    world.services.frame = nullptr;
    ui.DeleteMenuItem(popup);
    ui.DeleteMenuItem(other);
}

TEST_CASE("input poll on this system: keys, buttons and the wheel that reached the program since the reset")
{
    QWidget target;
    // Delivered as the window system delivers input (spontaneous; sending
    // would mark it the program's own).
    const auto deliver = [&target](QEvent& event) {
        QSpontaneKeyEvent::setSpontaneous(&event);
        // The call goes straight to the application's notify, because the usual way of sending
        // would clear the mark set on the line before.
        QCoreApplication::instance()->notify(&target, &event);
    };
    struct Row
    {
        const char* name;
        // A function and not an event, because each row needs two separate ones: one delivered
        // from outside and one the program sends itself.
        std::function<std::unique_ptr<QEvent>()> make;
        const char* answers; // wheel, buttons, keys asked one at a time
    };
    const Row rows[] = {
        {"a key", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); }, "001"},
        {"a click",
         [] {
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier);
         },
         "010"},
        {"a wheel turn",
         [] {
             // An angle of 120 is one notch of an ordinary wheel, counted in eighths of a degree.
             return std::make_unique<QWheelEvent>(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120),
                                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         "100"},
    };
    // Each row gets a handler of its own, so input seen in one row cannot answer for the next.
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CKrUIImplEventHandlerLinux handler;
        handler.Reset();
        const std::unique_ptr<QEvent> event = row.make();
        deliver(*event);
        QString answers;
        // The three kinds are asked one at a time. For a key the answers are no, no and yes,
        // giving "001", so an event counted under a wrong kind shows up as well.
        for (int kind = 0; kind < 3; ++kind)
            answers += handler.PeekInput(false, kind == 0, kind == 1, kind == 2) ? QLatin1Char('1') : QLatin1Char('0');
        CHECK(answers.toStdString() == std::string(row.answers));
        // Looking takes nothing away; the reset does.
        CHECK(handler.PeekInput(false, true, true, true));
        handler.Reset();
        // Asking for all three at once must now find nothing, which shows that the reset clears
        // every kind and not just the one that was seen.
        CHECK_FALSE(handler.PeekInput(false, true, true, true));
        // What the program sends itself is no input of the user's.
        const std::unique_ptr<QEvent> own = row.make();
        // An event sent this way carries no mark of the window system. It is otherwise the same as
        // the one that counted before, so only its origin can make the difference.
        QCoreApplication::sendEvent(&target, own.get());
        CHECK_FALSE(handler.PeekInput(false, true, true, true));
    }
}
