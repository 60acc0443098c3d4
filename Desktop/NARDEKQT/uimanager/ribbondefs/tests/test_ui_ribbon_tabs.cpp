// Ribbon panels, tabs and tab selectors: their file forms, merging, CUI
// import, overlays and who owns what.
#include "KrUIRibbonTestSupport.h"

namespace {
// A group's panels and tabs read from a "ribbon" element, tabs resolving
// in the panels, as a group holds them (panels before tabs, so that the
// tabs go first).
struct TabsRibbon
{
    CKrUIRibbonPanelCollectionImpl panels;
    CKrUIRibbonTabCollectionImpl tabs;

    // The two lists are linked in both directions before anything is read: the tabs get the panels
    // as the source for their refId lookups, and the panels get the tabs. A case that calls read
    // thus finds both links in place.
    explicit TabsRibbon(CKrUIGroup* group)
    {
        panels.SetGroup(group);
        panels.SetAssignUIDs(true);
        tabs.SetGroup(group);
        tabs.SetAssignUIDs(true);
        tabs.SetPanelSource(&panels);
        panels.SetTabs(&tabs);
    }
    // Panels have to be read before tabs, because a tab's refId is looked up in the panel list;
    // read the other way round, T1's reference to P1 would find nothing. The same merge flag goes
    // to both lists, and the parsed element stays in a local so that it lives through both
    // readings.
    void read(const QString& text, bool merge = false)
    {
        const auto ribbon = ribbonXml(text);
        panels.ReadXML(*ribbon, panels.GetGroup(), merge);
        tabs.ReadXML(*ribbon, tabs.GetGroup(), merge);
    }
    // Writes both lists under a fresh ribbon element, in the order read expects, so the result can
    // be handed straight back to read or compared with the text of another TabsRibbon.
    QString written() const
    {
        CKrXmlElement ribbon(QStringLiteral("ribbon"));
        panels.WriteXML(ribbon);
        tabs.WriteXML(ribbon);
        return ribbonText(ribbon);
    }
    // The index is a position in the list as it is now, not a fixed name: once T1 is removed,
    // tab(0) is T2. The same holds for panel.
    CKrUIRibbonTabImpl* tab(unsigned i) const { return KrUIRibbonTabImpl(tabs.GetAt(i)); }
    CKrUIRibbonPanelImpl* panel(unsigned i) const { return KrUIRibbonPanelImpl(panels.GetAt(i)); }
};

// Several values here are chosen for the cases below. Of T1's five references only P1, P2, P1 can
// resolve, as NOPE names no panel and P3 is obsolete. TRUE and merged are spelled differently from
// the form that is written, and P2 leaves out attributes so that the written defaults show.
const char* const kTabsFile =
    "<ribbon>"
    "<ribbonpanel UID='P1' name='Draw' description='Draw things' hidden='TRUE' tip='D'>"
    "<aliases><alias Alias='A1'/><alias Alias='a2'/></aliases>"
    "<ribbonrow UID='R1' panelbreak='0'><ribboncommandbutton UID='B1' id='ID_A'/></ribbonrow>"
    "</ribbonpanel>"
    "<ribbonpanel UID='P2' name='Modify'/>"
    "<ribbonpanel UID='P3' name='Old' obsolete='true'/>"
    "<ribbontab UID='T1' name='Home' text='Home' displayType='merged'>"
    "<ribbonpanelref refId='P1'/><ribbonpanelref refId='P2'/><ribbonpanelref refId='P1'/>"
    "<ribbonpanelref refId='NOPE'/><ribbonpanelref refId='P3'/>"
    "</ribbontab>"
    "<ribbontab UID='T2' name='View' text='View' displayType='Full' DefaultDisplay='DoNotAddToWorkspace'/>"
    "</ribbon>";
} // namespace

// doctest runs the body from the top again for each subcase, so each one starts with a new world
// and a newly read ribbon, and changes made in one do not reach the next.
TEST_CASE("Ribbon panels: file form, records, merging and CUI import")
{
    RibbonWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"), {QStringLiteral("ID_A")});
    TabsRibbon ribbon(group);
    ribbon.read(QLatin1String(kTabsFile));
    // The obsolete P3 is not kept in the list. This is a REQUIRE because the subcases take panels
    // by position, which would mean nothing if the list differed.
    REQUIRE(ribbonUids(ribbon.panels) == QLatin1String("P1 P2"));
    CKrUIRibbonPanelImpl* draw = ribbon.panel(0);

    SUBCASE("hidden TRUE reads hidden and is written true; aliases and rows come back")
    {
        CHECK(draw->IsHidden());
        CHECK(draw->GetName() == QLatin1String("Draw"));
        CHECK(draw->Rows().GetCount() == 1);
        const QString text = ribbon.written();
        CHECK(text.contains(QLatin1String("<ribbonpanel UID=\"P1\" name=\"Draw\" description=\"Draw things\" "
                                          "hidden=\"true\" tip=\"D\"><aliases><alias Alias=\"A1\"/>"
                                          "<alias Alias=\"a2\"/></aliases><ribbonrow UID=\"R1\"")));
        // P2 was read with a UID and a name only. Description, hidden and tip are written all the
        // same, empty or false, while an aliases element is not written for it.
        CHECK(text.contains(QLatin1String("<ribbonpanel UID=\"P2\" name=\"Modify\" description=\"\" "
                                          "hidden=\"false\" tip=\"\"/>")));
        // The second writing is compared with the first, not with kTabsFile, since the first
        // reading already changes spellings such as TRUE and drops P3. Equal texts show that the
        // written form loses nothing when it is read back.
        TabsRibbon again(group);
        again.read(text);
        CHECK(again.written() == text);
    }
    SUBCASE("changed records: exact true for hidden, only what they carry")
    {
        struct Case
        {
            const char* record;
            bool hidden;
            const char* name;
            const char* tip;
        };
        // Every row starts from name Draw, hidden true and tip D. The record's 'True' gives false
        // although 'TRUE' in a panel element reads as hidden, so the two readings must not share
        // one comparison. The last two rows carry no hidden attribute and leave it true.
        const Case cases[] = {
            {"<changed hidden='True'/>", false, "Draw", "D"},
            {"<changed hidden='true'/>", true, "Draw", "D"},
            {"<changed tip='T2'/>", true, "Draw", "T2"},
            {"<changed name='N'/>", true, "N", "D"},
        };
        for (const Case& c : cases) {
            CAPTURE(c.record);
            // A new panel for each row keeps one record's changes out of the next row's starting
            // values.
            CKrUIRibbonPanelImpl panel{CKrString(QStringLiteral("P"))};
            panel.SetGroup(group);
            panel.ReadXML(*ribbonXml(QStringLiteral("<ribbonpanel name='Draw' hidden='true' tip='D'/>")), group, false);
            panel.ApplyChanged(*ribbonXml(QLatin1String(c.record)));
            CHECK(panel.IsHidden() == c.hidden);
            CHECK(panel.GetName() == QLatin1String(c.name));
            CHECK(panel.GetTip() == QLatin1String(c.tip));
        }
    }
    SUBCASE("the same panel read twice with merge: one panel, aliases not doubled")
    {
        // Aliases are matched without regard to case: a1 meets the A1 already held, which keeps
        // its spelling, and A3 is new and goes to the end. The list A1, a2 thus becomes A1, a2,
        // A3, while the name is simply replaced.
        ribbon.read(QStringLiteral("<ribbon><ribbonpanel UID='P1' name='Draw2'><aliases><alias Alias='a1'/>"
                                   "<alias Alias='A3'/></aliases></ribbonpanel></ribbon>"),
                    true);
        CHECK(ribbonUids(ribbon.panels) == QLatin1String("P1 P2"));
        // The pointer taken before the merge shows the new name, so merging reads into the
        // existing panel and does not put another object in its place.
        CHECK(draw->GetName() == QLatin1String("Draw2"));
        QStringList aliases;
        for (const CKrString& alias : draw->Aliases())
            aliases << alias;
        CHECK(aliases == QStringList({QStringLiteral("A1"), QStringLiteral("a2"), QStringLiteral("A3")}));
    }
    SUBCASE("CUI panel source: rows behind the break, one alias even when none, no dialog launcher")
    {
        CKrUIRibbonPanelImpl panel{CKrString()};
        panel.SetGroup(group);
        // The source spreads the values differently from the file form: the Name child gives the
        // name, Text the description, KeyTip the tip and HiddenInEditor='1' the hidden flag. The
        // panel starts with an empty UID and takes C1 from the element.
        panel.ImportCUI(*ribbonXml(QStringLiteral(
                            "<RibbonPanelSource UID='C1' Text='Caption' KeyTip='K' HiddenInEditor='1'>"
                            "<Name UID='x'>Panel</Name><RibbonRow UID='R1'/><RibbonPanelBreak/>"
                            "<RibbonRow UID='R2'/><RibbonRow UID='R3'/>"
                            "<DialogBoxLauncher UID='L'><Name>Launch</Name></DialogBoxLauncher>"
                            "</RibbonPanelSource>")),
                        group);
        CHECK(panel.GetUID() == QLatin1String("C1"));
        CHECK(panel.GetDescription() == QLatin1String("Caption"));
        CHECK(panel.GetName() == QLatin1String("Panel"));
        CHECK(panel.IsHidden());
        CHECK(ribbonUids(panel.Rows()) == QLatin1String("R1 R2 R3"));
        // The break is not a row itself but marks each row after it, not just the next one: R1
        // stays unmarked, R2 and R3 both carry the flag.
        CHECK_FALSE(panel.Rows().GetAt(0)->GetPanelBreak());
        CHECK(panel.Rows().GetAt(1)->GetPanelBreak());
        CHECK(panel.Rows().GetAt(2)->GetPanelBreak());
        CKrXmlElement parent(QStringLiteral("ribbon"));
        panel.WriteXML(parent);
        const QString text = ribbonText(parent);
        // The whole text is compared, so an extra element would fail here too. The single empty
        // alias is part of the expected form although the source lists no aliases.
        CHECK(text == QLatin1String("<ribbon><ribbonpanel UID=\"C1\" name=\"Panel\" description=\"Caption\" "
                                    "hidden=\"true\" tip=\"K\"><aliases><alias Alias=\"\"/></aliases>"
                                    "<ribbonrow UID=\"R1\" panelbreak=\"0\"/><ribbonrow UID=\"R2\" panelbreak=\"1\"/>"
                                    "<ribbonrow UID=\"R3\" panelbreak=\"1\"/></ribbonpanel></ribbon>"));
        CHECK_FALSE(text.contains(QLatin1String("Launch")));
    }
}

TEST_CASE("Ribbon panels and tabs: the group's lists own them, the tabs only refer")
{
    RibbonWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"), {QStringLiteral("ID_A")});
    {
        // The inner block ends the ribbon's life before the last check, which counts the deletions
        // made by its destructor.
        TabsRibbon ribbon(group);
        ribbon.read(QLatin1String(kTabsFile));
        CKrUIRibbonPanelImpl* modify = ribbon.panel(1);
        // A panel no tab shows goes with the group's list like any other,
        // and one taken out of the group's list leaves its tabs.
        CKrUIRibbonPanelImpl* loose = KrUIRibbonPanelImpl(world.ui.CreateRibbonPanel(CKrString()));
        // Add hands the panel over to the group's list, which is why loose is not deleted by hand
        // further down.
        CHECK(ribbon.panels.Add(loose));
        CHECK(loose->GetTab() == nullptr);
        // Remove gives the panel back without destroying it, so the case has to delete it itself.
        // T1's references shrink from P1 P2 P1 to P1 P1, and the panel's own tab link is cleared.
        CHECK(ribbon.panels.Remove(modify));
        CHECK(ribbonUids(*ribbon.tab(0)->GetPanels()) == QLatin1String("P1 P1"));
        CHECK(modify->GetTab() == nullptr);
        KrUIRibbonDeletePanel(modify);
        // The count restarts after the deletion of modify, leaving P1 and loose to be counted when
        // the list goes. That makes 2: P1 counts once although T1 refers to it twice, and P3 never
        // entered the list.
        world.ui.panelsDeleted = 0;
        // Emptying a tab's list destroys nothing.
        ribbon.tab(1)->GetPanels()->Add(ribbon.panel(0));
        // Passing true makes no difference for a tab's list, since the panels in it belong to the
        // group's list. P1 must survive here to be deleted once, later on.
        ribbon.tab(1)->GetPanels()->Clear(true);
        CHECK(world.ui.panelsDeleted == 0);
    }
    // The tabs went first; every panel of the group's list was handed to the
    // UI manager's delete (and, on no tab then, freed by the list).
    CHECK(world.ui.panelsDeleted == 2);
}

TEST_CASE("Ribbon tabs: references, display types, workspaces, runtime tabs and records")
{
    RibbonWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"), {QStringLiteral("ID_A")});
    TabsRibbon ribbon(group);
    ribbon.read(QLatin1String(kTabsFile));
    REQUIRE(ribbonUids(ribbon.tabs) == QLatin1String("T1 T2"));
    CKrUIRibbonTabImpl* home = ribbon.tab(0);

    SUBCASE("references: doubles kept without merge, one with merge; unknown and obsolete dropped")
    {
        // Without merge the second P1 is kept, as a tab may show a panel twice; NOPE and P3 leave
        // no gap. The five references become P1 P2 P1.
        CHECK(ribbonUids(*home->GetPanels()) == QLatin1String("P1 P2 P1"));
        CHECK(ribbon.panel(0)->GetTab() == home);
        TabsRibbon merged(group);
        // The lists are empty before this reading, so the double that merge drops comes from
        // within the same file: the second P1 finds the first one already on the tab.
        merged.read(QLatin1String(kTabsFile), true);
        CHECK(ribbonUids(*merged.tab(0)->GetPanels()) == QLatin1String("P1 P2"));
        // Written again, the unknown reference is gone.
        const QString text = ribbon.written();
        CHECK(text.contains(QLatin1String("<ribbontab UID=\"T1\" name=\"Home\" text=\"Home\" displayType=\"Merged\">"
                                          "<ribbonpanelref refId=\"P1\"/><ribbonpanelref refId=\"P2\"/>"
                                          "<ribbonpanelref refId=\"P1\"/></ribbontab>")));
        CHECK_FALSE(text.contains(QLatin1String("NOPE")));
    }
    SUBCASE("display types and the default display")
    {
        // Only the word merged, in upper or lower case, gives 1. An empty or unknown text gives 0,
        // the same as Full.
        const std::pair<const char*, int> types[] = {
            {"merged", 1}, {"MERGED", 1}, {"Full", 0}, {"", 0}, {"Other", 0}};
        for (const auto& t : types) {
            CAPTURE(t.first);
            // A merged tab read again: the new text decides.
            CKrUIRibbonTabImpl tab{CKrString(QStringLiteral("T"))};
            // Starting from 1 makes the zeros in the table meaningful: a reading that ignored the
            // attribute would leave 1 and fail, where a new tab might hold 0 anyway.
            tab.ReadXML(*ribbonXml(QStringLiteral("<ribbontab displayType='Merged'/>")), &ribbon.panels, false);
            REQUIRE(tab.GetDisplayType() == 1);
            tab.ReadXML(*ribbonXml(QStringLiteral("<ribbontab displayType='%1'/>").arg(QLatin1String(t.first))),
                        &ribbon.panels, false);
            CHECK(tab.GetDisplayType() == t.second);
        }
        CHECK(ribbon.tab(1)->GetDisplayType() == 0);
        CHECK_FALSE(ribbon.tab(1)->GetDefaultDisplay());
        // Full is left out when a tab is written, so T2 comes back without the displayType it was
        // read with, whereas T1 is written with Merged.
        CHECK(ribbon.written().contains(
            QLatin1String("<ribbontab UID=\"T2\" name=\"View\" text=\"View\" DefaultDisplay=\"DoNotAddToWorkspace\"/>")));
        // Another text leaves a read tab shown, but a record shows it again.
        CKrUIRibbonTabImpl tab{CKrString(QStringLiteral("T"))};
        tab.ReadXML(*ribbonXml(QStringLiteral("<ribbontab DefaultDisplay='yes'/>")), &ribbon.panels, false);
        CHECK(tab.GetDefaultDisplay());
        ribbon.tab(1)->ApplyChanged(*ribbonXml(QStringLiteral("<changed DefaultDisplay='yes'/>")), &ribbon.panels);
        CHECK(ribbon.tab(1)->GetDefaultDisplay());
    }
    SUBCASE("a tab the group lets go leaves every workspace; one a workspace lets go stays the group's")
    {
        CKrUIWorkspace* first = world.ui.CreateWorkspace(CKrString(QStringLiteral("W1")), CKrString());
        CKrUIWorkspace* second = world.ui.CreateWorkspace(CKrString(QStringLiteral("W2")), CKrString());
        // Both workspaces are registered with the UI manager, since taking a tab out of the
        // group's list has to reach them from there.
        world.ui.AddWorkspace(first);
        world.ui.AddWorkspace(second);
        for (CKrUIWorkspace* workspace : {first, second}) {
            workspace->GetRibbonTabs()->Add(home);
            workspace->GetRibbonTabs()->Add(ribbon.tab(1));
        }
        // This direction goes no further than the one workspace: second is left with T1 alone, and
        // the group still counts two tabs.
        CHECK(second->GetRibbonTabs()->Remove(ribbon.tab(1)));
        CHECK(ribbon.tabs.GetCount() == 2);
        // Removing T1 from the group takes first from T1 T2 to T2 and second from T1 to nothing.
        // In the group's list T2 moves up, so ribbon.tab(0) below means T2.
        CHECK(ribbon.tabs.Remove(home));
        CHECK(first->GetRibbonTabs()->GetCount() == 1);
        CHECK(first->GetRibbonTabs()->GetAt(0) == ribbon.tab(0));
        CHECK(second->GetRibbonTabs()->GetCount() == 0);
        // After the removal no list holds home, so the case deletes it. The manager's workspace
        // list is emptied before the workspaces are deleted, so that it keeps no pointers to them.
        KrUIDeleteItem(home);
        world.ui.workspaces.clear();
        delete first;
        delete second;
    }
    SUBCASE("a runtime tab is kept but not written")
    {
        auto* runtime = KrUIRibbonTabImpl(world.ui.CreateRibbonTab(CKrString(QStringLiteral("RT"))));
        runtime->MarkRuntime();
        CHECK(ribbon.tabs.Add(runtime));
        CHECK(ribbon.tabs.GetCount() == 3);
        CHECK_FALSE(ribbon.written().contains(QLatin1String("RT")));
    }
    SUBCASE("overlays: an edited copy's records turn the original into it; moved panels keep their tab")
    {
        // The file edited: P2 first, the second P1 gone, renamed, full, P2's
        // tip set and the View tab gone.
        TabsRibbon edited(group);
        edited.read(QStringLiteral("<ribbon>"
                                   "<ribbonpanel UID='P1' name='Draw' description='Draw things' hidden='TRUE' tip='D'>"
                                   "<aliases><alias Alias='A1'/><alias Alias='a2'/></aliases>"
                                   "<ribbonrow UID='R1' panelbreak='0'><ribboncommandbutton UID='B1' id='ID_A'/></ribbonrow>"
                                   "</ribbonpanel>"
                                   "<ribbonpanel UID='P2' name='Modify' tip='M'/>"
                                   "<ribbontab UID='T1' name='Home' text='Start'>"
                                   "<ribbonpanelref refId='P2'/><ribbonpanelref refId='P1'/>"
                                   "</ribbontab></ribbon>"));
        CKrXmlElement panels(QStringLiteral("ribbonpanels"));
        CKrXmlElement tabs(QStringLiteral("ribbontabs"));
        // The edited lists write the records and take the original as the base to compare with.
        // The original then applies them, so swapping the two would describe the opposite change.
        CHECK(edited.panels.WriteOverrides(panels, ribbon.panels));
        CHECK(edited.tabs.WriteOverrides(tabs, ribbon.tabs));
        CHECK(ribbonRecords(tabs) == QLatin1String("changed T1|removed T2"));
        // The unchanged name is missing from the record, while Full is spelled out, because
        // leaving it out would mean no change. Traced from P1 P2 P1: P2 to place 0 gives P2 P1 P1,
        // P1 to place 1 changes nothing, and removing one P1 gives P2 P1.
        CHECK(ribbonText(*tabs.firstChildElement(QStringLiteral("changed"))) ==
              QLatin1String("<changed UID=\"T1\" text=\"Start\" displayType=\"Full\"><moved refId=\"P2\" new_index=\"0\"/>"
                            "<moved refId=\"P1\" new_index=\"1\"/><removed refId=\"P1\"/></changed>"));
        ribbon.panels.ApplyOverrides(panels);
        ribbon.tabs.ApplyOverrides(tabs);
        CHECK(ribbon.written() == edited.written());
        // P2, moved within T1 by the records, keeps its tab link.
        CHECK(ribbon.panel(1)->GetTab() == ribbon.tab(0));
    }
    SUBCASE("reference records: a negative place appends, unknown panels are ignored")
    {
        // The removed record takes away one of the two P1 references, not both. P2 is on the tab
        // already, so adding it with index -1 leaves it there once, at the end: P1 P2.
        home->ApplyChanged(*ribbonXml(QStringLiteral("<changed><removed refId='P1'/><added refId='P2' index='-1'/>"
                                                     "<added refId='NOPE' index='0'/></changed>")),
                           &ribbon.panels);
        CHECK(ribbonUids(*home->GetPanels()) == QLatin1String("P1 P2"));
    }
}

TEST_CASE("Ribbon tab selectors: tab lists, merging and the list's answers")
{
    RibbonWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIRibbonTabSelectorCollectionImpl selectors;
    selectors.SetGroup(group);
    // The second selector has neither a UID nor tabs. Written again it still has no UID attribute,
    // but keeps an empty tabs attribute.
    const auto section = ribbonXml(QStringLiteral("<ribbon_tab_selectors><ribbontabselector UID='S1' rule='R' tabs='A,B,C'/>"
                                                  "<ribbontabselector rule='E' tabs=''/></ribbon_tab_selectors>"));
    selectors.ReadXML(*section, group, false);
    REQUIRE(selectors.GetCount() == 2);
    auto* first = selectors.GetAt(0);
    CHECK(first->GetTabs().size() == 3);
    CHECK(first->GetGroup() == group);
    CKrXmlElement written(QStringLiteral("ribbon_tab_selectors"));
    selectors.WriteXML(written);
    CHECK(ribbonText(written) ==
          QLatin1String("<ribbon_tab_selectors><ribbontabselector UID=\"S1\" rule=\"R\" tabs=\"A,B,C\"/>"
                        "<ribbontabselector rule=\"E\" tabs=\"\"/></ribbon_tab_selectors>"));
    // Merging reads the element into the selector of its UID once more: the
    // tabs it holds already are not added again, however often the same
    // overlay is merged (at every start); new ones are appended.
    for (int start = 0; start < 3; ++start)
        selectors.ReadXML(*ribbonXml(QStringLiteral("<s><ribbontabselector UID='S1' rule='R' tabs='A,B,C'/></s>")),
                          group, true);
    // The count stays at 2 because the element found the selector S1 by its UID; first therefore
    // still points to the object that was merged into.
    CHECK(selectors.GetCount() == 2);
    CHECK(first->GetTabs().size() == 3);
    // C is held already and only D is new, so A,B,C becomes A,B,C,D: the old order stays and
    // additions go to the end.
    selectors.ReadXML(*ribbonXml(QStringLiteral("<s><ribbontabselector UID='S1' rule='R' tabs='C,D'/></s>")), group,
                      true);
    CKrXmlElement merged(QStringLiteral("s"));
    static_cast<CKrUIRibbonTabSelectorImpl*>(first)->WriteXML(merged);
    CHECK(ribbonText(merged) == QLatin1String("<s><ribbontabselector UID=\"S1\" rule=\"R\" tabs=\"A,B,C,D\"/></s>"));
    // A file saved with repeats is read without them.
    CKrUIRibbonTabSelectorImpl repeated{CKrString()};
    // Repeats are dropped wherever they stand, not just next to each other: T1,T1,T2,T1,T1 keeps
    // the first T1 and the first T2. This needs no merge flag.
    repeated.ReadXML(*ribbonXml(QStringLiteral("<ribbontabselector UID='S2' rule='R' tabs='T1,T1,T2,T1,T1'/>")));
    CKrXmlElement once(QStringLiteral("s"));
    repeated.WriteXML(once);
    CHECK(ribbonText(once) == QLatin1String("<s><ribbontabselector UID=\"S2\" rule=\"R\" tabs=\"T1,T2\"/></s>"));
    // Remove answers what it did.
    CKrUIRibbonTabSelectorImpl stranger{CKrString(QStringLiteral("X"))};
    CHECK_FALSE(selectors.Remove(&stranger));
    // The first call takes the selector out and answers true, the second finds it gone and answers
    // false. The object itself lives on after Remove, so it has to be deleted by hand afterwards.
    CHECK(selectors.Remove(first));
    CHECK_FALSE(selectors.Remove(first));
    KrUIDeleteItem(first);
    CKrUIRibbonTabSelectorImpl imported{CKrString()};
    // The CUI element spells its attributes Rule and Tabs with capitals, unlike rule and tabs in
    // the file form, but the tab list is split at commas in the same way.
    imported.ImportCUI(*ribbonXml(QStringLiteral("<RibbonTabSelector UID='U' Rule='Q' Tabs='T1,T2'/>")));
    CHECK(imported.GetRule() == QLatin1String("Q"));
    CHECK(imported.GetTabs().size() == 2);
}
