// Workspaces: their file, references to the groups' items, names and the
// quick access bar and system menu pairs.
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrUIWorkspaceImpl.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {
// Each test gets a folder of its own, which Qt deletes with all its files when the object is
// destroyed. The path function just joins names and creates nothing.
struct WsFolder
{
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// WriteXML adds the inner workspace element below the root made here, which gives the nested frame
// of a workspace file. The indentation of 4 matches kWorkspaceFile, so the two can be compared as
// text.
QString wsText(const CKrUIWorkspaceImpl& workspace)
{
    CKrXmlDocument document;
    workspace.WriteXML(document.setRoot(QStringLiteral("workspace")));
    return QString::fromUtf8(KrWriteXml(document, 4));
}

// Reads from text without a file. With merge false the text is read as a base file, with merge
// true as an overlay on what the workspace already holds. Text that does not parse ends the test.
bool wsReadText(CKrUIWorkspaceImpl& workspace, const QString& text, bool merge)
{
    CKrXmlDocument document;
    REQUIRE(KrReadXml(text.toUtf8(), document));
    return workspace.ReadXML(*document.root, merge);
}

// A workspace file with every section, as SaveXMLFile writes it.
const char kWorkspaceFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<workspace>
    <workspace>
        <name workspace_name="Drafting"/>
        <translation>
            <item name="3" value="Dessin"/>
            <item name="7" value="Zeichnen"/>
        </translation>
        <description description="For drawing">
            <translation>
                <item name="3" value="Pour dessiner"/>
                <item name="7" value="Zum Zeichnen"/>
            </translation>
        </description>
        <menubarstate state="1"/>
        <status_bar_visible status_bar_visible="0"/>
        <groups/>
        <root_menu_items>
            <menu group_id="{g1}" uid="m1"/>
            <menu group_id="{g2}" uid="m2"/>
        </root_menu_items>
        <root_toolbar_items>
            <toolbar group_id="{g1}" uid="t1"/>
            <toolbar group_id="{g1}" uid="ID_TbVSTA"/>
        </root_toolbar_items>
        <dockable_windows>
            <window object_name="propertywindow" name="Properties" orientation="2" dockable="1" visible="1" top="0"/>
            <window object_name="layers" name="Layers" orientation="16" dockable="0" visible="0" top="1"/>
        </dockable_windows>
        <root_ribbon_items>
            <ribbontab group_id="{g1}" uid="tab1">
                <ribbonpanel uid="p1"/>
                <ribbonpanel uid="p2"/>
            </ribbontab>
            <ribbontab group_id="{g1}" uid="tab2">
                <ribbonpanel uid="p3"/>
            </ribbontab>
            <ribbonquickaccessbar>
                <ribbonquickaccessbar group_id="{g1}" uid="q1"/>
                <ribbonquickaccessbar group_id="{g1}" uid="q2"/>
                <ribbonquickaccessbar group_id="{g2}" uid="q3"/>
            </ribbonquickaccessbar>
            <ribbonsystemmenu>
                <ribbonsystemmenu group_id="{g1}" uid="s1"/>
                <ribbonsystemmenu group_id="{g2}" uid="s2"/>
            </ribbonsystemmenu>
        </root_ribbon_items>
    </workspace>
</workspace>
)";
} // namespace

TEST_CASE("a workspace file is written in its fixed frame and reads back to the same bytes")
{
    UIModelWorld world;
    WsFolder folder;
    const QString path = folder.path(QStringLiteral("Drafting.xml"));
    // The same text serves as input and as expected output below, so its attribute order,
    // indentation and final line break have to be just what the writer produces.
    REQUIRE(writeBytes(path, kWorkspaceFile));

    CKrUIWorkspaceImpl workspace;
    REQUIRE(workspace.LoadXMLFile(CKrString(path), false));
    CHECK(workspace.GetFileName() == CKrString(path));
    CHECK(workspace.GetName() == CKrString("Drafting"));
    CHECK(workspace.GetMenuBarState());
    CHECK_FALSE(workspace.IsStatusBarVisible());
    // The file lists three bars: the first becomes the current one and the other two are further
    // bars.
    CHECK(workspace.FurtherQuickAccessBars().length() == 2);
    CHECK(workspace.DockableWindows().GetCount() == 2);

    const QString copy = folder.path(QStringLiteral("copy.xml"));
    REQUIRE(workspace.SaveXMLFile(CKrString(copy)));
    CHECK(readBytes(copy) == QByteArray(kWorkspaceFile));
    // Saves once more over the existing copy, to show that an old file is replaced and not added
    // to.
    CHECK(workspace.SaveXMLFile(CKrString(copy)));
    CHECK(readBytes(copy) == QByteArray(kWorkspaceFile));
    // Saving to a path given by hand does not move the workspace there; its own file stays the one
    // it was loaded from.
    CHECK(workspace.GetFileName() == CKrString(path));

    // The reference copies of the first read: this workspace (nothing of
    // its name is shipped), never touched again.
    CHECK(readBytes(folder.path(QStringLiteral("Drafting.bak"))) == QByteArray(kWorkspaceFile));
    // Changes one of the copies, so that the second load would give itself away by overwriting it.
    REQUIRE(writeBytes(folder.path(QStringLiteral("Drafting.original")), "kept"));
    CKrUIWorkspaceImpl again;
    REQUIRE(again.LoadXMLFile(CKrString(path), false));
    CHECK(readBytes(folder.path(QStringLiteral("Drafting.original"))) == "kept");

    // A file with the sections straight below its document element reads
    // the same.
    QString flat = QString::fromUtf8(kWorkspaceFile);
    // The search starts at 50 to skip the outer element: the declaration and its line break take
    // 39 characters and the outer tag ends at 49, so the next match is the inner tag. 11 and 12
    // are the lengths of the opening and closing tags.
    flat.remove(flat.indexOf(QStringLiteral("<workspace>"), 50), 11);
    flat.remove(flat.lastIndexOf(QStringLiteral("</workspace>")), 12);
    CKrUIWorkspaceImpl fromFlat;
    wsReadText(fromFlat, flat, false);
    // The flat form is accepted for reading but not kept: writing puts the sections back into the
    // nested frame.
    CHECK(wsText(fromFlat) == QString::fromUtf8(kWorkspaceFile));

    // Save adds the three warning comments and nothing else.
    workspace.SetFileName(CKrString(folder.path(QStringLiteral("saved.xml"))));
    REQUIRE(workspace.Save());
    const QString saved = QString::fromUtf8(readBytes(folder.path(QStringLiteral("saved.xml"))));
    CHECK(saved.count(QStringLiteral("<!--")) == 3);
    // The comments stand in front of the document element, outside of what a later read takes its
    // sections from.
    CHECK(saved.indexOf(QStringLiteral("<!--")) < saved.indexOf(QStringLiteral("<workspace>")));
}

TEST_CASE("reading a workspace: translations, base and merge modes")
{
    UIModelWorld world;
    CKrUIWorkspaceImpl workspace;
    wsReadText(workspace, QStringLiteral(
        "<workspace><workspace><name workspace_name='W'/>"
        "<translation><item name='7' value='first'/><item name='x' value='skipped'/><item name='7' value='second'/>"
        "<item name='9' value='nine'/></translation>"
        "<description description='D'><!-- no table --></description>"
        "<root_menu_items><menu group_id='g' uid='a'/><menu group_id='g' uid='a'/></root_menu_items>"
        "<root_ribbon_items><ribbontab group_id='g' uid='t'><ribbonpanel uid='p1'/></ribbontab>"
        "<ribbonsystemmenu><ribbonsystemmenu group_id='g' uid='s'/><ribbonsystemmenu group_id='g' uid='s'/>"
        "</ribbonsystemmenu></root_ribbon_items></workspace></workspace>"), false);
    // For a language listed twice the first entry wins, so 7 keeps "first". An entry whose
    // language is not a number is passed over without spoiling those after it.
    CHECK(workspace.NameTranslations() == CKrUITranslations{{7, CKrString("first")}, {9, CKrString("nine")}});
    CHECK(workspace.DescriptionTranslations().empty());
    // A base read takes the references as they stand, equal ones included, so that saving does not
    // thin out the file.
    CHECK(workspace.MenuReferences().length() == 2);
    // Base mode: a second system menu equal to the current one is kept.
    CHECK(workspace.CurrentSystemMenu().uid == CKrString("s"));
    CHECK(workspace.FurtherSystemMenus().length() == 1);
    // No "status_bar_visible" attribute: shown; no "menubarstate": false.
    CHECK(workspace.IsStatusBarVisible());
    CHECK_FALSE(workspace.GetMenuBarState());

    wsReadText(workspace, QStringLiteral(
        "<workspace><root_menu_items><menu group_id='G' uid='A'/><menu group_id='g' uid='b'/></root_menu_items>"
        "<root_ribbon_items><ribbontab group_id='G' uid='T'><ribbonpanel uid='P1'/><ribbonpanel uid='p2'/>"
        "</ribbontab><ribbontab group_id='g' uid='t2'/>"
        "<ribbonquickaccessbar><ribbonquickaccessbar group_id='g' uid='q1'/><ribbonquickaccessbar group_id='g' uid='q2'/>"
        "<ribbonquickaccessbar group_id='g' uid='q3'/></ribbonquickaccessbar>"
        "<ribbonsystemmenu><ribbonsystemmenu group_id='g' uid='S'/></ribbonsystemmenu>"
        "</root_ribbon_items></workspace>"), true);
    // Merging drops a reference equal in another letter case.
    REQUIRE(workspace.MenuReferences().length() == 3);
    CHECK(workspace.MenuReferences()[2].uid == CKrString("b"));
    // A known tab takes only its new panels.
    REQUIRE(workspace.RibbonTabReferences().length() == 2);
    // The tab G/T is matched to g/t without regard to case. P1 is known by the same rule and keeps
    // its old spelling, and p2 goes behind it. The second tab is new and is appended without
    // panels.
    CHECK(workspace.RibbonTabReferences()[0].panels == OdArray<CKrString>{CKrString("p1"), CKrString("p2")});
    // The first bar becomes current, the others further bars in order.
    CHECK(workspace.CurrentQuickAccessBar().uid == CKrString("q1"));
    REQUIRE(workspace.FurtherQuickAccessBars().length() == 2);
    CHECK(workspace.FurtherQuickAccessBars()[1].uid == CKrString("q3"));
    // The overlay's S equals the current s without regard to case, so the count stays at the 1
    // that the base read left.
    CHECK(workspace.FurtherSystemMenus().length() == 1);
    // An overlay without name or description leaves them as they were.
    CHECK(workspace.GetName() == CKrString("W"));
}

TEST_CASE("a damaged workspace file is kept aside and reported; saves never lose the file")
{
    UIModelWorld world;
    WsFolder folder;
    const QString path = folder.path(QStringLiteral("Broken.xml"));
    // The text breaks off inside a tag, so no part of it can be parsed.
    REQUIRE(writeBytes(path, "<workspace><name"));
    CKrUIWorkspaceImpl workspace{CKrString(), CKrString(path)};
    CHECK_FALSE(workspace.Load());
    // The suffix goes behind the full file name, giving Broken.xml.error, and the damaged bytes
    // are kept unchanged for whoever wants to repair them.
    CHECK(readBytes(path + QStringLiteral(".error")) == "<workspace><name");
    REQUIRE(world.services.alerts.size() == 1);
    CHECK(world.services.alerts[0].text.startsWith(QStringLiteral("Xml error: ")));
    // The alert puts the parser's message between a fixed start and the path of the file, so the
    // user learns which file was at fault.
    CHECK(world.services.alerts[0].text.endsWith(QStringLiteral(" \nwhile loading ") + path));
    workspace.SetName(CKrString("Classic Default"));
    // With the damaged file set aside there is nothing left to lose at the old path, so saving is
    // allowed again.
    CHECK(workspace.Save());
    // The new save must leave the kept copy alone.
    CHECK(readBytes(path + QStringLiteral(".error")) == "<workspace><name");

}

// Permission bits do not stop root, so under root the saves would succeed and the checks fail for
// no fault of the code.
TEST_CASE("a workspace save that cannot be written keeps the old file" * doctest::skip(::geteuid() == 0) *
          doctest::description("root writes into every folder"))
{
    UIModelWorld world;
    WsFolder folder;
    const QString locked = folder.path(QStringLiteral("locked"));
    REQUIRE(QDir().mkpath(locked));
    const QString kept = locked + QStringLiteral("/Kept.xml");
    REQUIRE(writeBytes(kept, kWorkspaceFile));
    const QString broken = locked + QStringLiteral("/Broken.xml");
    REQUIRE(writeBytes(broken, "<workspace>"));
    // Comes after both files are written. From here on the folder can be listed and its files
    // read, but no file can be created, renamed or removed in it.
    REQUIRE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    CKrUIWorkspaceImpl readOnly{CKrString("Kept"), CKrString(kept)};
    CHECK_FALSE(readOnly.Save());
    // Both ways of saving have to report the failure, and the old file must not have been emptied
    // or cut short by the attempt.
    CHECK_FALSE(readOnly.SaveXMLFile(CKrString(kept)));
    CHECK(readBytes(kept) == QByteArray(kWorkspaceFile));

    // A broken file that could not be moved aside is never saved over,
    // even once the folder is writable again.
    CKrUIWorkspaceImpl lost{CKrString(), CKrString(broken)};
    // The file does not parse, and the locked folder keeps it from being moved to its .error name.
    CHECK_FALSE(lost.Load());
    // Makes the folder writable again, so that the next refusal cannot come from the permissions.
    // It also lets the temporary folder be deleted at the end.
    REQUIRE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The workspace remembers that its file holds content it could neither read nor set aside, and
    // it refuses to write over it.
    CHECK_FALSE(lost.Save());
    CHECK(readBytes(broken) == "<workspace>");
}

TEST_CASE("overlay files of the index are merged in order; a broken one stops the load")
{
    UIModelWorld world;
    WsFolder folder;
    const QString path = folder.path(QStringLiteral("W.xml"));
    REQUIRE(writeBytes(path, "<workspace><name workspace_name='W'/><root_menu_items><menu group_id='g' uid='a'/>"
                             "</root_menu_items></workspace>"));
    const QString first = folder.path(QStringLiteral("first.xml"));
    REQUIRE(writeBytes(first, "<workspace><name workspace_name='W'/><root_menu_items><menu group_id='g' uid='b'/>"
                              "</root_menu_items></workspace>"));
    const QString broken = folder.path(QStringLiteral("broken.xml"));
    REQUIRE(writeBytes(broken, "<workspace>"));
    const QString index = folder.path(QStringLiteral("workspace_overrides.xml"));
    // The entry for the workspace is spelled "w" inside an upper-case element while the test asks
    // for "W", so the lookup has to ignore case in both. The build "*" has to fit the version 1.0
    // that is asked for.
    const auto writeIndex = [&](const QString& settings) {
        REQUIRE(writeBytes(index, (QStringLiteral("<root><workspaceoverrides><group><version build='*'>"
                                                  "<WORKSPACE name='w'>%1</WORKSPACE>"
                                                  "<workspace name=''><setting type='QString' value='%2'/></workspace>"
                                                  "</version></group></workspaceoverrides></root>")
                                       .arg(settings, broken))
                                      .toUtf8()));
    };
    writeIndex(QStringLiteral("<Setting type='qstring' value='%1'/><setting type='int' value='%2'/>"
                              "<setting type='QString' value='%3'/>")
                   .arg(first, broken, folder.path(QStringLiteral("missing.xml"))));
    // One of three settings is left. The type matches without regard to case, the setting of type
    // int is no file, and missing.xml is left out because it does not exist.
    CHECK(FindWorkspaceOverrideFiles(CKrString(index), CKrString("1.0"), CKrString("W")) ==
          OdArray<CKrString>{CKrString(first)});

    // The good overlay comes first and the broken one second, so the load fails only after part of
    // the work is done.
    writeIndex(QStringLiteral("<setting type='QString' value='%1'/><setting type='QString' value='%2'/>")
                   .arg(first, broken));
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    group->SetId(CKrString("g"));
    CKrUIMenuItem* menu = NewKrUIMenuItem(0, CKrString(), CKrString(), CKrString("a"));
    // The base file refers to this menu. If the failed load went on to resolve references, the
    // workspace would show it.
    group->GetMenus()->Add(menu);
    CKrUIWorkspaceImpl workspace{CKrString(), CKrString(path)};
    CHECK_FALSE(workspace.Load(CKrString(index)));
    // The base and the first overlay were read, nothing was resolved; the
    // broken overlay is the machine's and stays where it is.
    CHECK(workspace.MenuReferences().length() == 2);
    CHECK(workspace.GetMenus()->GetCount() == 0);
    CHECK(QFileInfo::exists(broken));
    // The broken overlay is reported once, and the files read before it add no alert.
    CHECK(world.services.alerts.size() == 1);
}

TEST_CASE("loading resolves menus against the loaded groups; saving keeps what did not resolve")
{
    UIModelWorld world;
    WsFolder folder;
    CKrUIGroup* group = world.group(QStringLiteral("MAIN"));
    group->SetId(CKrString("{main}"));
    CKrUIMenuItem* file = NewKrUIMenuItem(0, CKrString(), CKrString(), CKrString("file"));
    CKrUIMenuItem* edit = NewKrUIMenuItem(0, CKrString(), CKrString(), CKrString("edit"));
    group->GetMenus()->Add(file);
    group->GetMenus()->Add(edit);

    const QString path = folder.path(QStringLiteral("W.xml"));
    // Four references to two menus: one names a group that is not loaded, and one repeats file in
    // capitals. The bars at the end both belong to the missing group.
    REQUIRE(writeBytes(path, "<workspace><name workspace_name='W'/><root_menu_items>"
                             "<menu group_id='{main}' uid='file'/><menu group_id='{gone}' uid='x'/>"
                             "<menu group_id='{main}' uid='FILE'/><menu group_id='{main}' uid='edit'/>"
                             "</root_menu_items><root_ribbon_items><ribbonquickaccessbar>"
                             "<ribbonquickaccessbar group_id='{gone}' uid='q1'/>"
                             "<ribbonquickaccessbar group_id='{gone}' uid='q2'/>"
                             "</ribbonquickaccessbar></root_ribbon_items></workspace>"));
    CKrUIWorkspaceImpl workspace{CKrString(), CKrString(path)};
    REQUIRE(workspace.Load());
    // The missing group is passed over, and FILE does not make file appear a second time.
    REQUIRE(workspace.GetMenus()->GetCount() == 2);
    CHECK(workspace.GetMenus()->GetAt(0) == file);
    CHECK(workspace.GetMenus()->GetAt(1) == edit);

    REQUIRE(workspace.Save());
    const QString text = QString::fromUtf8(readBytes(path));
    // The save writes the four references in their old order, although just two of them are shown.
    // A group that is missing for the moment thus finds its menus again once it is loaded.
    CHECK(text.contains(QStringLiteral("<root_menu_items>\n"
                                       "            <menu group_id=\"{main}\" uid=\"file\"/>\n"
                                       "            <menu group_id=\"{gone}\" uid=\"x\"/>\n"
                                       "            <menu group_id=\"{main}\" uid=\"FILE\"/>\n"
                                       "            <menu group_id=\"{main}\" uid=\"edit\"/>\n")));
    CHECK(text.contains(QStringLiteral("uid=\"q2\"")));

    // The workspace's view never destroys the group's items.
    workspace.GetMenus()->Clear(false);
    CHECK(group->GetMenus()->GetCount() == 2);
}

TEST_CASE("names, descriptions and the quick access bar pairs")
{
    UIModelWorld world;
    CKrUIWorkspaceImpl workspace{CKrString("Stored"), CKrString()};
    // A workspace that has read no file shows the status bar and has no menu bar, the same
    // defaults as for a file without these entries.
    CHECK(workspace.IsStatusBarVisible());
    CHECK_FALSE(workspace.GetMenuBarState());

    SUBCASE("the language: the host's, the system's for 0, 2 without services")
    {
        world.host.uiLanguage = 7;
        CHECK(KrUICurrentLanguageId() == 7);
        world.host.uiLanguage = 0;
        CHECK(KrUICurrentLanguageId() == CKrUtils::GetLanguageManager().GetSystemLangId());
        world.services.host = nullptr;
        CHECK(KrUICurrentLanguageId() == 2);
    }
    SUBCASE("translations are kept per language")
    {
        world.host.uiLanguage = 7;
        workspace.SetDescription(CKrString("seven"));
        workspace.SetLocalName(CKrString("Sieben"));
        CHECK(workspace.GetLocalName() == CKrString("Sieben"));
        world.host.uiLanguage = 9;
        // The description set under language 7 still answers under 9, as there is no text for 9 to
        // prefer.
        CHECK(workspace.GetDescription() == CKrString("seven"));
        // The local name was stored for language 7 alone, so under 9 the plain name of the
        // workspace is used. Setting a local name does not change that plain name.
        CHECK(workspace.GetLocalName() == CKrString("Stored"));
        CHECK(workspace.GetName() == CKrString("Stored"));
    }
    SUBCASE("removing the current bar promotes the first further one, or clears the pair")
    {
        wsReadText(workspace, QStringLiteral("<workspace><root_ribbon_items><ribbonquickaccessbar>"
                                           "<ribbonquickaccessbar group_id='g' uid='q1'/>"
                                           "<ribbonquickaccessbar group_id='g' uid='q2'/>"
                                           "<ribbonquickaccessbar group_id='g' uid='q3'/>"
                                           "</ribbonquickaccessbar></root_ribbon_items></workspace>"),
                 false);
        // Looks among the further bars and ignores case. The current bar does not count, which is
        // why q1 is not found.
        CHECK(workspace.HasQuickAccessBar(CKrUIItemReference{CKrString("G"), CKrString("Q2")}));
        CHECK_FALSE(workspace.HasQuickAccessBar(CKrUIItemReference{CKrString("g"), CKrString("q1")}));
        // The UID comes first and the group id second, the other way round than in the reference
        // above. Removing a further bar leaves the current one alone.
        workspace.RemoveQuickAccessBar(CKrString("Q3"), CKrString("G"));
        CHECK(workspace.CurrentQuickAccessBar().uid == CKrString("q1"));
        // Two empty arguments stand for the current bar. q2, the only further bar left, moves up
        // and leaves the further list empty.
        workspace.RemoveQuickAccessBar(CKrString(), CKrString());
        CHECK(workspace.CurrentQuickAccessBar().uid == CKrString("q2"));
        CHECK(workspace.FurtherQuickAccessBars().isEmpty());
        // With no further bar to move up, both halves of the pair are cleared.
        workspace.RemoveQuickAccessBar(CKrString(), CKrString());
        CHECK(workspace.CurrentQuickAccessBar().uid.isEmpty());
        CHECK(workspace.CurrentQuickAccessBar().groupId.isEmpty());
    }
}

TEST_CASE("removing a workspace's file")
{
    UIModelWorld world;
    WsFolder folder;
    const QString path = folder.path(QStringLiteral("W.xml"));
    REQUIRE(writeBytes(path, kWorkspaceFile));
    CKrUIWorkspaceImpl workspace{CKrString("W"), CKrString(path)};
    workspace.RemoveFile();
    CHECK_FALSE(QFileInfo::exists(path));
    // The file is already gone, and a second call has to cope with that.
    workspace.RemoveFile();
}

TEST_CASE("toolbars resolve like menus; the macro IDE's toolbar is kept but not shown")
{
    UIModelWorld world;
    WsFolder folder;
    CKrUIGroup* group = world.group(QStringLiteral("MAIN"));
    group->SetId(CKrString("{main}"));
    CKrUIToolbarItem* draw = NewKrUIToolbarItem(CKrUIToolbarItem::kButton, CKrString("draw"));
    CKrUIToolbarItem* vsta = NewKrUIToolbarItem(CKrUIToolbarItem::kButton, CKrString("ID_TbVSTA"));
    // The hidden toolbar stands first in the group and in the file, so a mistake would show at
    // index 0.
    group->GetToolbars()->Add(vsta);
    group->GetToolbars()->Add(draw);

    const QString path = folder.path(QStringLiteral("W.xml"));
    REQUIRE(writeBytes(path, "<workspace><name workspace_name='W'/><root_toolbar_items>"
                             "<toolbar group_id='{main}' uid='id_tbvsta'/><toolbar group_id='{main}' uid='ID_TbVSTA'/>"
                             "<toolbar group_id='{main}' uid='draw'/></root_toolbar_items></workspace>"));
    CKrUIWorkspaceImpl workspace{CKrString(), CKrString(path)};
    REQUIRE(workspace.Load());
    // Three references give one toolbar: neither spelling of the macro IDE's toolbar gets into the
    // view, although the group has that toolbar.
    REQUIRE(workspace.GetToolbars()->GetCount() == 1);
    CHECK(workspace.GetToolbars()->GetAt(0) == draw);
    CHECK(workspace.GetSecondaryToolbars()->GetCount() == 0);
    REQUIRE(workspace.Save());
    // Hiding affects the view only. The references to the hidden toolbar outlast the load and the
    // save in the spelling the file gave them.
    CHECK(workspace.ToolbarReferences().length() == 3);
    CHECK(workspace.ToolbarReferences()[1].uid == CKrString("ID_TbVSTA"));

    // A toolbar that leaves its group leaves the workspaces the manager
    // keeps; one the workspace does not show changes nothing there.
    CKrUIWorkspaceImpl* kept = new CKrUIWorkspaceImpl(CKrString("Kept"), CKrString());
    // Registered with the manager, because a removal in a group reaches workspaces through the
    // manager's map.
    REQUIRE(world.ui.AddWorkspace(kept));
    kept->GetToolbars()->Add(draw);
    // The group gives the toolbar up but does not delete it, so the test still holds the pointer.
    CHECK(group->GetToolbars()->Remove(draw));
    CHECK(kept->GetToolbars()->GetCount() == 0);
    REQUIRE(world.ui.RemoveWorkspace(kept));
    delete kept;
    // This workspace was not registered with the manager, so the removal above did not reach it
    // and its view still lists the toolbar. It has to let go before the toolbar is deleted.
    workspace.GetToolbars()->Clear(false);
    delete draw;
}

TEST_CASE("the workspace collection is a view over the UI manager's map and reports its answers")
{
    UIModelWorld world;
    WsFolder folder;
    // The collection belongs to the manager and keeps no list of its own, so what is added here
    // also shows in the manager's answers.
    CKrUIWorkspaceCollection& workspaces = *world.ui.GetWorkspaceCollection();
    auto b = std::make_unique<CKrUIWorkspaceImpl>(CKrString("B"), CKrString(folder.path(QStringLiteral("B.xml"))));
    auto a = std::make_unique<CKrUIWorkspaceImpl>(CKrString("A"), CKrString());
    // Has the same name as b but is another object, to show where the name decides and where the
    // object does.
    auto otherB = std::make_unique<CKrUIWorkspaceImpl>(CKrString("B"), CKrString());
    CHECK(workspaces.Add(b.get()));
    CHECK(workspaces.Add(a.get()));
    // A taken name is refused and the map stays as it was.
    CHECK_FALSE(workspaces.Add(otherB.get()));
    REQUIRE(workspaces.GetCount() == 2);
    // A was added after B but comes first: the order is that of the names in the map, not that of
    // adding.
    CHECK(workspaces.GetAt(0) == a.get());
    CHECK(workspaces.GetAt(1) == b.get());
    CHECK(workspaces.GetAt(-1) == nullptr);
    CHECK(workspaces.GetAt(2) == nullptr);
    // True for a workspace that was refused: the test goes by the name, and the map has a B.
    CHECK(workspaces.Contains(otherB.get()));
    CHECK(workspaces.SetCurrent(a.get()));
    CHECK(world.ui.GetCurrentWorkspace() == a.get());
    CHECK(workspaces.GetUidPrefix().isEmpty());

    // Removing deletes the workspace's file; a second removal reports it.
    REQUIRE(b->SaveXMLFile(b->GetFileName()));
    CHECK(workspaces.Remove(b.get()));
    // Removing takes the workspace out of the map and deletes its file, but not the object. The
    // unique_ptr still owns that, so it can be asked for its file name.
    CHECK_FALSE(QFileInfo::exists(b->GetFileName()));
    CHECK_FALSE(workspaces.Remove(b.get()));
    CHECK(workspaces.GetCount() == 1);
    // The manager has to forget this one before its unique_ptr destroys it, which happens earlier
    // than the end of the world declared above it.
    world.ui.RemoveWorkspace(a.get());
}

namespace {
// A group of the id with the ribbon section's panels, tabs, quick access
// bars and system-menu items.
CKrUIGroupImpl* wsRibbonGroup(UIModelWorld& world, const QString& name, const QString& id, const QString& ribbon)
{
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(name));
    CKrXmlDocument document;
    // The three values go in through one call, so a percent sign inside one of them is not taken
    // for a further marker.
    REQUIRE(KrReadXml(QStringLiteral("<ui><group name='%1' id='%2'><ribbon>%3</ribbon></group></ui>")
                          .arg(name, id, ribbon)
                          .toUtf8(),
                      document));
    REQUIRE(group->ReadXML(*document.root, false));
    return group;
}

// The panels spell their flag in three ways, so the written file shows which flags were left
// untouched. T1 names four panels, one of which does not exist.
const char kWsRibbonSection[] = "<ribbonpanel UID='P1' hidden='TRUE'/><ribbonpanel UID='P2' hidden='true'/>"
                                "<ribbonpanel UID='P3' hidden='True' name='third'/>"
                                "<ribbontab UID='T1'><ribbonpanelref refId='P1'/><ribbonpanelref refId='P2'/>"
                                "<ribbonpanelref refId='gone'/><ribbonpanelref refId='P3'/></ribbontab>"
                                "<ribbontab UID='T2'/><ribbonquickaccessbar UID='Q1'/><ribbonquickaccessbar UID='Q2'/>"
                                "<systemmenu><systemmenuitem UID='S1'/></systemmenu>";
} // namespace

TEST_CASE("ribbon tabs, quick access bars and system menus resolve against the groups' ribbon definitions")
{
    UIModelWorld world;
    WsFolder folder;
    CKrUIGroupImpl* group = wsRibbonGroup(world, QStringLiteral("MAIN"), QStringLiteral("{main}"),
                                          QString::fromLatin1(kWsRibbonSection));
    CKrUIRibbonTabCollection& tabs = *group->GetRibbonTabs();
    REQUIRE(tabs.GetCount() == 2);
    CKrUIRibbonTab* t1 = tabs.GetAt(0);
    // Three panels from four references: the one to "gone" finds nothing and is skipped here, but
    // the group keeps it for writing.
    REQUIRE(t1->GetPanels()->GetCount() == 3);
    CKrUIRibbonPanel* p2 = t1->GetPanels()->GetAt(1);
    CHECK(p2->GetUID() == CKrString("P2"));
    CHECK(t1->GetGroup() == group);

    const QString path = folder.path(QStringLiteral("W.xml"));
    // The list for T1 has P2 as the group spells it and p3 in another case. The tab of the missing
    // group stands between the two tabs that can be found, so its place can be checked after a
    // save.
    REQUIRE(writeBytes(path, "<workspace><name workspace_name='W'/><root_ribbon_items>"
                             "<ribbontab group_id='{main}' uid='T1'><ribbonpanel uid='P2'/><ribbonpanel uid='p3'/>"
                             "</ribbontab><ribbontab group_id='{gone}' uid='TX'><ribbonpanel uid='PX'/></ribbontab>"
                             "<ribbontab group_id='{main}' uid='T2'/>"
                             "<ribbonquickaccessbar><ribbonquickaccessbar group_id='{main}' uid='Q1'/>"
                             "<ribbonquickaccessbar group_id='{main}' uid='Q2'/></ribbonquickaccessbar>"
                             "<ribbonsystemmenu><ribbonsystemmenu group_id='{main}' uid='S1'/></ribbonsystemmenu>"
                             "</root_ribbon_items></workspace>"));
    auto* workspace = new CKrUIWorkspaceImpl(CKrString("W"), CKrString(path));
    // Registered so that the removals at the end of the test reach this workspace.
    REQUIRE(world.ui.AddWorkspace(workspace));
    REQUIRE(workspace->Load());

    // The tabs of loaded groups in order; a listed panel is shown (UIDs
    // exactly), the others keep their flag.
    REQUIRE(workspace->GetRibbonTabs()->GetCount() == 2);
    CHECK(workspace->GetRibbonTabs()->GetAt(0) == t1);
    CHECK(workspace->GetRibbonTabs()->GetAt(1) == tabs.GetAt(1));
    // P2 is listed and loses its hidden flag. P1 is not listed, and p3 does not match P3, so both
    // stay hidden.
    CHECK_FALSE(p2->IsHidden());
    CHECK(t1->GetPanels()->GetAt(0)->IsHidden());
    CHECK(t1->GetPanels()->GetAt(2)->IsHidden());
    CHECK(workspace->GetQuickAccessBar() == group->GetRibbonQuickAccessBars()->GetAt(0));
    CHECK(workspace->GetSystemMenu() == group->GetRibbonSystemMenuItems()->GetAt(0));

    // The group writes what it read, the shown panel's flag as it now is.
    CKrXmlDocument groupDocument;
    REQUIRE(group->WriteXML(groupDocument.setRoot(QStringLiteral("ui"))));
    const QString groupFile = QString::fromUtf8(KrWriteXml(groupDocument, 4));
    // P1 keeps the spelling TRUE from the source because its flag did not change. P2 was shown by
    // the workspace and is written anew as false.
    CHECK(groupFile.contains(QStringLiteral("<ribbonpanel UID=\"P1\" hidden=\"TRUE\"/>")));
    CHECK(groupFile.contains(QStringLiteral("<ribbonpanel UID=\"P2\" hidden=\"false\"/>")));
    CHECK(groupFile.contains(QStringLiteral("<ribbonpanelref refId=\"gone\"/>")));
    CHECK(groupFile.contains(QStringLiteral("<systemmenuitem UID=\"S1\"/>")));

    // The current bar goes: the further one takes its place, object and all.
    workspace->RemoveQuickAccessBar(CKrString(), CKrString());
    CKrUIRibbonQuickAccessBar* q2 = group->GetRibbonQuickAccessBars()->GetAt(1);
    // The reference alone would not be enough: the bar object has to change along with it, or the
    // view would go on showing Q1.
    CHECK(workspace->GetQuickAccessBar() == q2);

    // Saving lists every panel of a shown tab; the tab of a group that is
    // not loaded stays in its place.
    REQUIRE(workspace->Save());
    const QString text = QString::fromUtf8(readBytes(path));
    // The file listed P2 and p3 for T1, and the save replaces them with the tab's three panels,
    // hidden ones included. TX could not be resolved, so its stored panel is written back as it
    // was.
    CHECK(text.contains(QStringLiteral(
        "<root_ribbon_items>\n"
        "            <ribbontab group_id=\"{main}\" uid=\"T1\">\n"
        "                <ribbonpanel uid=\"P1\"/>\n"
        "                <ribbonpanel uid=\"P2\"/>\n"
        "                <ribbonpanel uid=\"P3\"/>\n"
        "            </ribbontab>\n"
        "            <ribbontab group_id=\"{gone}\" uid=\"TX\">\n"
        "                <ribbonpanel uid=\"PX\"/>\n"
        "            </ribbontab>\n"
        "            <ribbontab group_id=\"{main}\" uid=\"T2\"/>\n"
        "            <ribbonquickaccessbar>\n"
        "                <ribbonquickaccessbar group_id=\"{main}\" uid=\"Q2\"/>\n"
        "            </ribbonquickaccessbar>\n")));

    // Definitions that leave the group leave what shows them; the bar's
    // reference stays and is saved.
    CKrUIRibbonPanel* p1 = t1->GetPanels()->GetAt(0);
    // The panel leaves the group's list and the tab with it, so the count falls from 3 to 2. Only
    // then may it be deleted.
    REQUIRE(group->GetRibbonPanels()->Remove(p1));
    CHECK(t1->GetPanels()->GetCount() == 2);
    delete p1;
    CKrUIRibbonTab* t2 = tabs.GetAt(1);
    REQUIRE(tabs.Remove(t2));
    CHECK(workspace->GetRibbonTabs()->GetCount() == 1);
    delete t2;
    REQUIRE(group->GetRibbonQuickAccessBars()->Remove(q2));
    // The object is gone but its pair is not, so the bar can come back when the group has it
    // again.
    CHECK(workspace->GetQuickAccessBar() == nullptr);
    delete q2;
    REQUIRE(workspace->Save());
    CHECK(QString::fromUtf8(readBytes(path)).contains(QStringLiteral("uid=\"Q2\"")));

    // The manager must let go before the test deletes the workspace.
    REQUIRE(world.ui.RemoveWorkspace(workspace));
    delete workspace;
}

TEST_CASE("choosing the quick access bar and the system menu")
{
    UIModelWorld world;
    CKrUIGroupImpl* group = wsRibbonGroup(world, QStringLiteral("MAIN"), QStringLiteral("{main}"),
                                          QString::fromLatin1(kWsRibbonSection));
    CKrUIRibbonQuickAccessBar* q1 = group->GetRibbonQuickAccessBars()->GetAt(0);
    CKrUIRibbonSystemMenuItem* s1 = group->GetRibbonSystemMenuItems()->GetAt(0);
    CKrUIWorkspaceImpl workspace{CKrString("W"), CKrString()};
    // Writes both halves of a reference as one text, group id first. A cleared pair gives just the
    // slash.
    const auto pair = [](const CKrUIItemReference& r) { return QString(r.groupId) + QLatin1Char('/') + r.uid; };

    struct Case
    {
        const char* groupName;
        bool runtimeGroup;
        const char* pairAfter;
    };
    // A name that no loaded group has changes nothing, unless the runtime
    // group has it; the name is looked up ignoring case.
    for (const Case& c : {Case{"nowhere", false, "/"}, Case{"main", false, "{main}/Q1"},
                          Case{"run", true, "{run}/Q1"}, Case{"RUN", false, "/"}}) {
        CAPTURE(c.groupName);
        // The four cases share one workspace, so the choice of the round before has to be cleared
        // first.
        workspace.SetQuickAccessBar(nullptr, CKrString());
        std::unique_ptr<CKrUIGroup> runtime;
        if (c.runtimeGroup) {
            runtime.reset(NewKrUIGroup(CKrString("Run"), CKrString()));
            runtime->SetId(CKrString("{run}"));
            // The runtime group is looked up apart from the loaded ones. It exists for one case
            // only, and the pair takes its id {run}, not its name.
            world.ui.runtimeGroup = runtime.get();
        }
        workspace.SetQuickAccessBar(q1, CKrString(c.groupName));
        // The group is destroyed at the end of this round. Clearing the pointer also makes the
        // last case meaningful, as "RUN" must then find nothing.
        world.ui.runtimeGroup = nullptr;
        CHECK(pair(workspace.CurrentQuickAccessBar()) == QString::fromLatin1(c.pairAfter));
        // Compared as a QByteArray, since two plain character pointers would be compared by
        // address.
        CHECK(workspace.GetQuickAccessBar() == (QByteArray(c.pairAfter) == "/" ? nullptr : q1));
    }

    // Null clears the bar in use even with further bars; the further ones
    // stay.
    wsReadText(workspace, QStringLiteral("<workspace><root_ribbon_items><ribbonquickaccessbar>"
                                         "<ribbonquickaccessbar group_id='{main}' uid='Q1'/>"
                                         "<ribbonquickaccessbar group_id='{main}' uid='Q2'/>"
                                         "</ribbonquickaccessbar></root_ribbon_items></workspace>"),
               false);
    workspace.SetQuickAccessBar(nullptr, CKrString("MAIN"));
    CHECK(pair(workspace.CurrentQuickAccessBar()) == QStringLiteral("/"));
    // Q2 is not moved up here, in contrast to RemoveQuickAccessBar, which promotes a further bar
    // when the current one goes.
    CHECK(workspace.FurtherQuickAccessBars().length() == 1);

    // The system menu takes the group id as given; null changes nothing.
    workspace.SetSystemMenu(s1, CKrString("{given}"));
    workspace.SetSystemMenu(nullptr, CKrString("{other}"));
    // The second call is ignored as a whole, its group id included: the pair still has {given}.
    // The setter of the bar, by contrast, takes null as the wish to clear.
    CHECK(workspace.GetSystemMenu() == s1);
    CHECK(pair(workspace.CurrentSystemMenu()) == QStringLiteral("{given}/S1"));
    // Promoting a further system menu of a group that is not loaded keeps
    // its pair with no object.
    wsReadText(workspace, QStringLiteral("<workspace><root_ribbon_items><ribbonsystemmenu>"
                                         "<ribbonsystemmenu group_id='{gone}' uid='S9'/>"
                                         "</ribbonsystemmenu></root_ribbon_items></workspace>"),
               true);
    // Matches the current pair {given}/S1 in another letter case, so the current menu goes and S9
    // moves up.
    workspace.RemoveSystemMenu(CKrString("s1"), CKrString("{GIVEN}"));
    CHECK(pair(workspace.CurrentSystemMenu()) == QStringLiteral("{gone}/S9"));
    CHECK(workspace.GetSystemMenu() == nullptr);
}

TEST_CASE("the reference copies of a workspace come from the shipped workspace of its name")
{
    UIModelWorld world;
    WsFolder folder;
    REQUIRE(QDir().mkpath(folder.path(QStringLiteral("bin"))));
    REQUIRE(QDir().mkpath(folder.path(QStringLiteral("Default Files/Workspace"))));
    // Found beside the program folder, by the workspace's name without regard to case. The content
    // is no XML, which shows that the file is copied and not parsed.
    REQUIRE(writeBytes(folder.path(QStringLiteral("Default Files/Workspace/DRAFTING.xml")), "shipped"));
    REQUIRE(QDir().mkpath(folder.path(QStringLiteral("user"))));
    const QString path = folder.path(QStringLiteral("user/Drafting.xml"));
    REQUIRE(writeBytes(path, kWorkspaceFile));

    // The program folder is a setting of the whole process, so the old value is kept to be put
    // back.
    const CKrString previous = CKrUtils::applicationDirPath();
    CKrUtils::SetApplicationDirPath(CKrString(folder.path(QStringLiteral("bin"))));
    CKrUIWorkspaceImpl workspace;
    // The result is stored and not required at once. A failed check here would leave the test with
    // the changed folder still set, and later tests would run with it.
    const bool loaded = workspace.LoadXMLFile(CKrString(path), false);
    CKrUtils::SetApplicationDirPath(previous);
    REQUIRE(loaded);
    // The copies sit beside the user's file but hold the shipped content. In the first test, where
    // nothing was shipped, they held the workspace itself.
    CHECK(readBytes(folder.path(QStringLiteral("user/Drafting.bak"))) == "shipped");
    CHECK(readBytes(folder.path(QStringLiteral("user/Drafting.original"))) == "shipped");
}

namespace {
// A loaded group of the UI manager filled from a group file's text.
CKrUIGroupImpl* wsCuiGroup(UIModelWorld& world, const char* name, const QByteArray& groupFile)
{
    // Takes the text of a whole group file, where wsRibbonGroup wraps a ribbon section into one,
    // so a group can have menus and toolbars too.
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QString::fromLatin1(name)));
    CKrXmlDocument document;
    REQUIRE(KrReadXml(groupFile, document));
    REQUIRE(group->ReadXML(*document.root, false));
    return group;
}
} // namespace

TEST_CASE("a CUI workspace takes its menus, toolbars, bar and tabs from the loaded groups")
{
    UIModelWorld world;
    QTemporaryDir dir;
    // This group has bars of its own, so a bar wrongly taken from it would show in the checks
    // below.
    wsCuiGroup(world, "MAIN", R"(<ui><group name="MAIN" id="{main}">
  <ribbon><ribbonquickaccessbar UID="QMAIN"/><ribbonquickaccessbar UID="QMAIN2"/></ribbon></group></ui>)");
    CKrUIGroupImpl* custom = wsCuiGroup(world, "CUSTOM", R"(<ui><group name="CUSTOM" id="{custom}">
  <menus><menu UID="M1" name="File"/><menu UID="M2" name="Edit"/></menus>
  <toolbars><toolbar UID="T1" name="Draw"/></toolbars>
  <ribbon><ribbontab UID="TAB1" title="Home"/><ribbonquickaccessbar UID="Q1"/></ribbon></group></ui>)");
    const auto importWorkspace = [&](const QByteArray& text, const QString& name) {
        auto* workspace = static_cast<CKrUIWorkspaceImpl*>(
            NewKrUIWorkspace(CKrString(name), CKrString(dir.filePath(name + QStringLiteral(".xml")))));
        // The document is needed only during the import. What the workspace keeps are pairs and
        // pointers to the groups' items, and the next save is made from these.
        CKrXmlDocument document;
        REQUIRE(KrReadXml(text, document));
        CHECK(workspace->ImportCUI(*document.root));
        return std::unique_ptr<CKrUIWorkspaceImpl>(workspace);
    };

    // Group names ignore case, UIDs do not; a second bar reference is not
    // read.
    const std::unique_ptr<CKrUIWorkspaceImpl> full = importWorkspace(R"(<Workspace><Name>Full</Name>
  <WSPopRoot><WSPop MenuGroup="custom" pUID="M2"/><WSPop MenuGroup="CUSTOM" pUID="m1"/>
   <WSPop MenuGroup="NOBODY" pUID="M1"/><WSPop MenuGroup="CUSTOM" pUID="M1"/></WSPopRoot>
  <WSToolbarRoot><WSToolbar MenuGroup="Custom" pUID="T1"/></WSToolbarRoot>
  <WSQuickAccessToolbarRoot><WSQuickAccessToolbarReference MenuGroup="custom" ToolbarId="Q1"/>
   <WSQuickAccessToolbarReference MenuGroup="MAIN" ToolbarId="QMAIN2"/></WSQuickAccessToolbarRoot>
  <WSRibbonRoot><WSRibbonTabSourceReference MenuGroup="CUSTOM" TabId="TAB1"/>
   <WSRibbonTabSourceReference MenuGroup="CUSTOM" TabId="tab1"/></WSRibbonRoot>
</Workspace>)",
                                                                      QStringLiteral("Full"));
    // The order is that of the references, M2 before M1, and not that of the group. "custom" finds
    // the group, while m1 finds no menu and NOBODY no group.
    REQUIRE(full->Menus().GetCount() == 2);
    CHECK(full->Menus().Items()[0]->GetUID() == QStringLiteral("M2"));
    CHECK(full->Menus().Items()[1]->GetUID() == QStringLiteral("M1"));
    CHECK(full->Toolbars().GetCount() == 1);
    // The second reference spells the tab as tab1 and finds nothing.
    CHECK(full->GetRibbonTabs()->GetCount() == 1);
    REQUIRE(full->GetQuickAccessBar());
    CHECK(full->GetQuickAccessBar()->GetUID() == QStringLiteral("Q1"));
    // The source names groups by name, and the import turns that into the group's id, here
    // {custom}.
    CHECK(full->CurrentQuickAccessBar().groupId == custom->GetId());
    // The next save writes the references by group id.
    REQUIRE(full->Save());
    const QByteArray saved = readBytes(dir.filePath(QStringLiteral("Full.xml")));
    CHECK(saved.contains("{custom}"));
    CHECK(saved.contains("M2"));

    // A bar naming no loaded group, or no bar reference at all: no bar
    // here, where no UI manager names a main group (the main group's first
    // bar is the running program's case "fresh program: a partial file loaded
    // with CUILOAD…"); no ribbon root: no tabs.
    for (const QByteArray& text :
         {QByteArray(R"(<Workspace><WSQuickAccessToolbarRoot><WSQuickAccessToolbarReference MenuGroup="ELSE"
                        ToolbarId="Q1"/></WSQuickAccessToolbarRoot></Workspace>)"),
          QByteArray("<Workspace/>")}) {
        const std::unique_ptr<CKrUIWorkspaceImpl> bare = importWorkspace(text, QStringLiteral("Bare"));
        // An unknown group must leave the bar empty, even though CUSTOM does have a bar with the
        // UID Q1.
        CHECK_FALSE(bare->GetQuickAccessBar());
        CHECK(bare->GetRibbonTabs()->GetCount() == 0);
        CHECK(bare->Menus().GetCount() == 0);
    }
}
