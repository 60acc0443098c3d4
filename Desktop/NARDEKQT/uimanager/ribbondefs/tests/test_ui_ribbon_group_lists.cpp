// A group's ribbon definitions as the group file, the overlay file and the
// CUI import reach them.
#include "KrUIGroupImpl.h"
#include "KrUIRibbonTestSupport.h"
#include <QFile>
#include <QTemporaryDir>

namespace {
// Besides plain data the text holds a selector without UID and with empty tabs, a hidden flag in
// capitals, a row (R3) nested in a row panel, and in T1 a reference to a panel that is not
// defined. The counts and UID lists checked below follow from these details, so a change here
// needs the expected values changed with it.
const char* const kGroupListsFile =
    "<ui><group name='G' id='{g}'>"
    "<ribbon_tab_selectors><ribbontabselector UID='S1' rule='Default' tabs='T1,T2'/>"
    "<ribbontabselector rule='Empty' tabs=''/></ribbon_tab_selectors>"
    "<ribbon>"
    "<ribbonpanel UID='P1' name='Draw' hidden='TRUE'><aliases><alias Alias='A1'/></aliases>"
    "<ribbonrow UID='R1'><ribboncommandbutton UID='B1' id='ID_A'/><ribbonseparator UID='X1'/></ribbonrow>"
    "<ribbonrow UID='R2' panelbreak='1'><ribbonrowpanel UID='RP'><ribbonrow UID='R3'>"
    "<ribboncommandbutton UID='B2' id='ID_B'/></ribbonrow></ribbonrowpanel></ribbonrow>"
    "</ribbonpanel>"
    "<ribbonpanel UID='P2' name='Modify'/>"
    "<ribbontab UID='T1' name='Home' text='Home'><ribbonpanelref refId='P1'/><ribbonpanelref refId='P2'/>"
    "<ribbonpanelref refId='NOPE'/></ribbontab>"
    "<ribbontab UID='T2' name='View' text='View'><ribbonpanelref refId='P2'/></ribbontab>"
    "</ribbon></group></ui>";

CKrUIGroupImpl* listsGroup(RibbonWorld& world, const QString& name = QStringLiteral("G"))
{
    // The cast is unchecked, so it relies on world.group() making CKrUIGroupImpl objects. ID_A and
    // ID_B are the ids that the two command buttons of kGroupListsFile carry.
    return static_cast<CKrUIGroupImpl*>(world.group(name, {QStringLiteral("ID_A"), QStringLiteral("ID_B")}));
}

// With merge false the read replaces the group's ribbon definitions; with merge true it adds to
// them, matching by UID, as the subcases of the first test show.
bool listsRead(CKrUIGroupImpl* group, const QString& text, bool merge = false)
{
    return group->ReadXML(*ribbonXml(text), merge);
}

// The group writes itself into a fresh root, so the texts of two calls can be compared whole.
QString listsWritten(CKrUIGroupImpl* group)
{
    CKrXmlElement root(QStringLiteral("ui"));
    group->WriteXML(root);
    return ribbonText(root);
}

QByteArray listsFile(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives an empty array, so the checks on its content fail rather
    // than the read itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST_CASE("A group holds real ribbon definitions: file sections read, resolve and write back")
{
    RibbonWorld world;
    CKrUIGroupImpl* group = listsGroup(world);
    REQUIRE(listsRead(group, QLatin1String(kGroupListsFile)));

    REQUIRE(dynamic_cast<CKrUIRibbonGroupLists*>(&group->Ribbon()));
    CHECK(ribbonUids(*group->GetRibbonPanels()) == QLatin1String("P1 P2"));
    CHECK(ribbonUids(*group->GetRibbonTabs()) == QLatin1String("T1 T2"));
    CKrUIRibbonTab* home = group->GetRibbonTabs()->GetAt(0);
    // The unknown reference is dropped; the known ones are the group's panels.
    CHECK(ribbonUids(*home->GetPanels()) == QLatin1String("P1 P2"));
    // Compares pointers, not UIDs: a tab refers to the group's own panel object and holds no copy
    // of it.
    CHECK(home->GetPanels()->GetAt(1) == group->GetRibbonPanels()->GetAt(1));
    CKrUIRibbonTabSelectorCollection* selectors = group->Ribbon().GetTabSelectors();
    REQUIRE(selectors->GetCount() == 2);
    CHECK(selectors->GetAt(0)->GetTabs() == OdArray<CKrString>{CKrString("T1"), CKrString("T2")});
    // Two rows, R1 and R2. R3 belongs to the row panel inside R2 and is not counted here.
    CHECK(KrUIRibbonPanelImpl(group->GetRibbonPanels()->GetAt(0))->Rows().GetCount() == 2);

    const QString text = listsWritten(group);
    CHECK(text.contains(QLatin1String("<ribbontabselector UID=\"S1\" rule=\"Default\" tabs=\"T1,T2\"/>")));
    CHECK(text.contains(QLatin1String("<ribbontabselector rule=\"Empty\" tabs=\"\"/>")));
    // The file had "TRUE"; the flag is read whatever its case and written in lower case.
    CHECK(text.contains(QLatin1String("hidden=\"true\"")));
    CHECK_FALSE(text.contains(QLatin1String("NOPE")));
    // Panels, tabs, then the system menu, in that order.
    CHECK(text.indexOf(QLatin1String("<ribbonpanel ")) < text.indexOf(QLatin1String("<ribbontab ")));
    // indexOf() gives -1 for a missing string, so this also fails when no system menu is written.
    CHECK(text.indexOf(QLatin1String("<ribbontab ")) < text.indexOf(QLatin1String("<systemmenu")));

    SUBCASE("the written file reads back to the same bytes")
    {
        // The second group starts as G2 and must still write exactly what G wrote, so nothing of
        // its own starting name may remain in the output.
        CKrUIGroupImpl* again = listsGroup(world, QStringLiteral("G2"));
        REQUIRE(listsRead(again, text));
        CHECK(listsWritten(again) == text);
    }
    SUBCASE("reading without merge replaces the definitions; the workspaces let the old tabs go")
    {
        // P9 is defined in the same text as the tab that refers to it. After the read P1, P2, T1
        // and T2 must be gone, not listed next to the new ones.
        REQUIRE(listsRead(group, QStringLiteral("<ui><group name='G' id='{g}'><ribbon>"
                                                "<ribbonpanel UID='P9'/><ribbontab UID='T9'><ribbonpanelref refId='P9'/>"
                                                "</ribbontab></ribbon></group></ui>")));
        CHECK(ribbonUids(*group->GetRibbonPanels()) == QLatin1String("P9"));
        CHECK(ribbonUids(*group->GetRibbonTabs()) == QLatin1String("T9"));
    }
    SUBCASE("reading with merge keeps one panel and one selector per UID")
    {
        // The same text goes in a second time, so each UID in it meets an entry that the group
        // already has.
        REQUIRE(listsRead(group, QLatin1String(kGroupListsFile), true));
        CHECK(ribbonUids(*group->GetRibbonPanels()) == QLatin1String("P1 P2"));
        CHECK(ribbonUids(*group->GetRibbonTabs()) == QLatin1String("T1 T2"));
        // Each selector took its element in again (the one without UID too);
        // the tabs it holds already are not added twice.
        CHECK(selectors->GetCount() == 2);
        CHECK(selectors->GetAt(0)->GetTabs().length() == 2);
    }
}

TEST_CASE("Group overlays carry the panels' and tabs' records")
{
    RibbonWorld world;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // Both groups read the same text, so the overlay has to hold just the edits made to the second
    // one. The original serves first as the base of the comparison and then as the target that the
    // overlay is applied to.
    CKrUIGroupImpl* original = listsGroup(world, QStringLiteral("O"));
    CKrUIGroupImpl* edited = listsGroup(world, QStringLiteral("E"));
    REQUIRE(listsRead(original, QLatin1String(kGroupListsFile)));
    REQUIRE(listsRead(edited, QLatin1String(kGroupListsFile)));

    // The copy loses a panel (and with it the references), renames a tab,
    // moves the second tab first and gains a panel shown by a new tab.
    CKrUIRibbonPanel* modify = edited->GetRibbonPanels()->GetAt(1);
    // The panel is taken out of the list before it is deleted, so that the list is not left with a
    // pointer to a deleted object. The variable must not be used after the deletion.
    REQUIRE(edited->GetRibbonPanels()->Remove(modify));
    KrUIRibbonDeletePanel(modify);
    KrUIRibbonTabImpl(edited->GetRibbonTabs()->GetAt(0))->SetText(CKrString("Start"));
    CKrUIRibbonTab* view = edited->GetRibbonTabs()->GetAt(1);
    REQUIRE(edited->GetRibbonTabs()->Remove(view));
    // Remove() only takes the tab out of the list; the object lives on and is put back below. With
    // T1 and T2 in the file, the order becomes T2 T1.
    REQUIRE(KrUIRibbonTabImpl(view) != nullptr);
    REQUIRE(static_cast<CKrUIRibbonTabCollectionImpl*>(edited->GetRibbonTabs())->InsertAt(view, 0));
    CKrUIRibbonPanel* extra = world.ui.CreateRibbonPanel(CKrString("PX"));
    KrUIRibbonPanelImpl(extra)->SetName(CKrString("Extra"));
    // The new panel goes into the group's list as well as into the tab's, since the tabs show
    // panels that the group holds. The edited lists end as P1 PX and T2 T1 TX.
    REQUIRE(edited->GetRibbonPanels()->Add(extra));
    CKrUIRibbonTab* tab = world.ui.CreateRibbonTab(CKrString("TX"));
    REQUIRE(tab->GetPanels()->Add(extra));
    REQUIRE(edited->GetRibbonTabs()->Add(tab));

    const QString overlay = dir.filePath(QStringLiteral("overlay.xml"));
    // The edited group is the one that saves, with the original passed as the base; swapping them
    // would record the edits backwards.
    REQUIRE(edited->SaveOverrides(*original, CKrString(overlay)));
    const QString records = QString::fromUtf8(listsFile(overlay));
    CHECK(records.contains(QLatin1String("<ribbonpanels>")));
    CHECK(records.contains(QLatin1String("<ribbontabs>")));

    // From here on the original is no longer the unedited state: the overlay has changed it in
    // place.
    REQUIRE(original->LoadOverrides(CKrString(overlay)));
    CHECK(ribbonUids(*original->GetRibbonPanels()) == ribbonUids(*edited->GetRibbonPanels()));
    CHECK(ribbonUids(*original->GetRibbonTabs()) == ribbonUids(*edited->GetRibbonTabs()));
    // Ids and texts as the copy has them (names of the groups aside).
    QString want = listsWritten(edited), got = listsWritten(original);
    want.replace(QLatin1String("name=\"E\""), QLatin1String("name=\"O\""));
    // The id is replaced in the expected text like the name, because the two groups may differ in
    // both and the overlay is not expected to carry either. Everything else must match to the
    // letter.
    want.replace(edited->GetId(), original->GetId());
    CHECK(got == want);
}

TEST_CASE("An overlay with a negative index loads: the record is placed at the end")
{
    RibbonWorld world;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrUIGroupImpl* group = listsGroup(world);
    REQUIRE(listsRead(group, QLatin1String(kGroupListsFile)));
    const QString overlay = dir.filePath(QStringLiteral("negative.xml"));
    QFile file(overlay);
    REQUIRE(file.open(QIODevice::WriteOnly));
    // The record file is written by hand to get indexes below zero. The root element's name is
    // spelled as LoadOverrides() takes it here, so it must not be "corrected" in the test alone.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ovverides><ribbonpanels>"
               "<removed UID=\"P2\"/><added UID=\"PN\" index=\"-1\"><ribbonpanel UID=\"PN\" name=\"N\"/></added>"
               "</ribbonpanels><ribbontabs><moved UID=\"T1\" new_index=\"-3\"/></ribbontabs></ovverides>");
    // Closing flushes the buffered bytes; LoadOverrides() opens the file by its path and could
    // otherwise find it incomplete.
    file.close();
    REQUIRE(group->LoadOverrides(CKrString(overlay)));
    // From P1 P2 the removal leaves P1, and index -1 puts PN after it.
    CHECK(ribbonUids(*group->GetRibbonPanels()) == QLatin1String("P1 PN"));
    // T1 is taken out, which leaves T2, and new_index -3 puts it back at the end. The size of the
    // negative number makes no difference.
    CHECK(ribbonUids(*group->GetRibbonTabs()) == QLatin1String("T2 T1"));
    // The removed panel left the tabs that showed it.
    CHECK(ribbonUids(*group->GetRibbonTabs()->GetAt(0)->GetPanels()) == QLatin1String(""));
}

TEST_CASE("The CUI import of a group brings its panels, tabs and tab selectors")
{
    RibbonWorld world;
    // The group has the name of the MenuGroup element that is imported.
    CKrUIGroupImpl* group = listsGroup(world, QStringLiteral("CUSTOM"));
    const auto cui = ribbonXml(QStringLiteral(
        "<MenuGroup Name='CUSTOM'><RibbonRoot>"
        "<RibbonPanelSourceCollection>"
        "<RibbonPanelSource UID='RBN_P1' Text='Draw'><Name>Draw</Name>"
        "<RibbonRow UID='R1'/><RibbonPanelBreak UID='BR'/><RibbonRow UID='R2'/><RibbonRow UID='R3'/>"
        "<DialogBoxLauncher/></RibbonPanelSource>"
        "<RibbonPanelSource UID='RBN_P2'><Name>Modify</Name><Alias>M</Alias></RibbonPanelSource>"
        "</RibbonPanelSourceCollection>"
        "<RibbonTabSourceCollection>"
        "<RibbonTabSource UID='RBN_T1' Text='Home'><Name>Home</Name>"
        "<RibbonPanelSourceReference UID='x' PanelId='RBN_P1' ResizeStyle='None'/>"
        "<RibbonPanelSourceReference UID='y' PanelId='GONE'/>"
        "<RibbonPanelSourceReference UID='z' PanelId='RBN_P2'/></RibbonTabSource>"
        "</RibbonTabSourceCollection>"
        "<RibbonTabSelectors><RibbonTabSelector UID='SEL' Rule='Default' Tabs='RBN_T1,OTHER'/></RibbonTabSelectors>"
        "</RibbonRoot></MenuGroup>"));
    REQUIRE(group->ImportCUIElement(*cui, QString()));

    CHECK(ribbonUids(*group->GetRibbonPanels()) == QLatin1String("RBN_P1 RBN_P2"));
    const CKrUIRibbonPanelImpl* draw = KrUIRibbonPanelImpl(group->GetRibbonPanels()->GetAt(0));
    // The panel break is not a row of its own: three RibbonRow elements give three rows.
    REQUIRE(draw->Rows().GetCount() == 3);
    CHECK_FALSE(draw->Rows().GetAt(0)->GetPanelBreak());
    // The break stands after R1, and both rows behind it carry the flag, not just the first one.
    CHECK(draw->Rows().GetAt(1)->GetPanelBreak());
    CHECK(draw->Rows().GetAt(2)->GetPanelBreak());
    REQUIRE(group->GetRibbonTabs()->GetCount() == 1);
    // The reference to GONE is dropped, as an unknown reference in a group file is.
    CHECK(ribbonUids(*group->GetRibbonTabs()->GetAt(0)->GetPanels()) == QLatin1String("RBN_P1 RBN_P2"));
    CKrUIRibbonTabSelectorCollection* selectors = group->Ribbon().GetTabSelectors();
    REQUIRE(selectors->GetCount() == 1);
    CHECK(selectors->GetAt(0)->GetUID() == QLatin1String("SEL"));
    // OTHER is not a tab of this group and is kept all the same: a selector stores names and does
    // not resolve them, unlike a tab's panel references.
    CHECK(selectors->GetAt(0)->GetTabs().length() == 2);
    // What was imported is written as the group file's sections.
    const QString text = listsWritten(group);
    // The reference is written with the UID of the panel it resolved to; the CUI reference's own
    // UID (z) is not what identifies it.
    CHECK(text.contains(QLatin1String("<ribbonpanelref refId=\"RBN_P2\"/>")));
    CHECK(text.contains(QLatin1String("<ribbontabselector UID=\"SEL\" rule=\"Default\" tabs=\"RBN_T1,OTHER\"/>")));
    CHECK_FALSE(text.contains(QLatin1String("DialogBoxLauncher")));
}
