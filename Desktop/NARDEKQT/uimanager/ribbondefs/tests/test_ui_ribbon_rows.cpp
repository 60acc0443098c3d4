// Ribbon rows and row panels, and a row tree of every item kind through
// its file form and its overlays.
#include "KrUIRibbonTestSupport.h"

namespace {
// Builds the panel through the factory, as production rows do, and then narrows it to the
// implementation type. A failed REQUIRE ends the test, so callers may use the result unchecked.
// The group is set before reading, and the caller owns the returned panel.
std::unique_ptr<CKrUIRibbonRowPanelImpl> readRowPanel(const QString& text, CKrUIGroup* group)
{
    std::unique_ptr<CKrUIRibbonRowPanelImpl> panel(
        dynamic_cast<CKrUIRibbonRowPanelImpl*>(KrUIRibbonCreateRowItem(CKrUIRibbonItem::kRowPanel, CKrString())));
    REQUIRE(panel);
    panel->SetGroup(group);
    panel->ReadXML(*ribbonXml(text), group, false);
    return panel;
}

// The element names of the first child at each level, joined by " > ".
QString rowsNesting(const CKrXmlElement& element)
{
    // Only the first child is followed at each level, so siblings do not appear. The starting
    // element itself is the first name in the result.
    QStringList names;
    for (const CKrXmlElement* at = &element; at; at = at->firstChildElement())
        names << at->tagName();
    return names.join(QStringLiteral(" > "));
}

// The rows of a list written below a "ribbonpanel" element, as a file.
QByteArray writtenRows(const CKrUIRibbonRowCollectionImpl& rows)
{
    CKrXmlDocument document;
    // The root is named like the element that the source text uses, so the result can be parsed
    // and fed straight back to ReadXML of a row collection.
    rows.WriteXML(document.setRoot(QStringLiteral("ribbonpanel")));
    return KrWriteXml(document, 4);
}
} // namespace

TEST_CASE("Ribbon rows and row panels: their attributes in files and records")
{
    RibbonWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"), {QStringLiteral("ID_A")});

    SUBCASE("panel break: numeric in files, the word true in records")
    {
        // The value is read as a number and anything but zero sets the flag. So "2" is true, while
        // the word "true" and an empty text are no numbers and give false.
        const std::pair<const char*, bool> files[] = {{"true", false}, {"1", true}, {"2", true}, {"0", false}, {"", false}};
        for (const auto& f : files) {
            // A new row for each value, so that no result is left over from the previous one. The
            // braces matter: with round brackets this line would declare a function instead of a
            // row.
            CKrUIRibbonRowImpl row{CKrString()};
            row.ReadXML(*ribbonXml(QStringLiteral("<ribbonrow UID='r' panelbreak='%1'/>").arg(QLatin1String(f.first))),
                        group, false);
            CHECK(row.GetPanelBreak() == f.second);
        }
        CKrUIRibbonRowImpl row{CKrString()};
        row.ApplyChanged(*ribbonXml(QStringLiteral("<changed panelbreak='true'/>")));
        CHECK(row.GetPanelBreak());
        // The number that sets the flag in a file clears it here, so the two readers cannot be
        // exchanged. The row had the flag set from the step before, which makes the change
        // visible.
        row.ApplyChanged(*ribbonXml(QStringLiteral("<changed panelbreak='1'/>")));
        CHECK_FALSE(row.GetPanelBreak());
        row.ApplyChanged(*ribbonXml(QStringLiteral("<changed/>")));
        CHECK_FALSE(row.GetPanelBreak());
    }
    SUBCASE("row panels: priority, top and texts")
    {
        // A missing priority means 100, but one that is present and not numeric means 0. The
        // default therefore applies to the absence of the attribute, not to a failed conversion.
        CHECK(readRowPanel(QStringLiteral("<ribbonrowpanel UID='p'/>"), group)->GetPriority() == 100);
        CHECK(readRowPanel(QStringLiteral("<ribbonrowpanel UID='p' priority='abc'/>"), group)->GetPriority() == 0);
        CHECK(readRowPanel(QStringLiteral("<ribbonrowpanel UID='p' priority='7'/>"), group)->GetPriority() == 7);
        CKrUIRibbonRowPanelImpl imported(CKrString(QStringLiteral("x")));
        // The row is recognised despite its mixed-case tag, and the Name element is not mistaken
        // for a row. The import gives priority 0 where a file without the attribute gives 100.
        imported.ImportCUI(*ribbonXml(QStringLiteral("<RibbonRowPanel UID='q' TopJustify='1'><ribbonROW UID='r'/>"
                                                     "<Name/></RibbonRowPanel>")),
                           group);
        CHECK(imported.GetPriority() == 0);
        CHECK(imported.GetTop());
        CHECK(ribbonUids(*imported.GetRows()) == QLatin1String("r"));
        // A row panel that goes releases its rows.
        CKrUIRibbonRowItem* stack = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kRowPanel, CKrString());
        KrUIRibbonOps(stack)->ReadXML(
            *ribbonXml(QStringLiteral("<ribbonrowpanel><ribbonrow UID='x1'/><ribbonrow UID='x2'/></ribbonrowpanel>")),
            group, false);
        // Empties the log first, so that it holds just what the deletion causes. The rows are
        // expected in reverse order, the last one first, and exact equality rules out a row
        // released twice.
        world.ui.calls.clear();
        KrUIRibbonDeleteRowItem(stack);
        CHECK(world.ui.calls == QStringList({QStringLiteral("DeleteItem x2"), QStringLiteral("DeleteItem x1")}));

        // In a file top is numeric too, so the word "true" leaves it off. That gives the record
        // below something to switch on.
        auto panel = readRowPanel(QStringLiteral("<ribbonrowpanel UID='p' top='true' resizetype='r'/>"), group);
        CHECK_FALSE(panel->GetTop());
        CHECK(readRowPanel(QStringLiteral("<ribbonrowpanel UID='p' top='1'/>"), group)->GetTop());
        // For top a record accepts the word in capitals, unlike the visible mark of quick access
        // entries.
        panel->ApplyChanged(*ribbonXml(QStringLiteral("<changed top='TRUE' priority='5'/>")));
        CHECK(panel->GetTop());
        CHECK(panel->GetPriority() == 5);

        // Same UID and resize type as the edited panel, so neither may appear in the record.
        // Priority 5 and top come from the record applied above.
        auto base = readRowPanel(QStringLiteral("<ribbonrowpanel UID='p' resizetype='r'/>"), group);
        // GetText still answers empty after SetText, yet the record written below carries the
        // text. A caller cannot use GetText to see whether a row panel has one.
        panel->SetText(CKrString(QStringLiteral("Stack")));
        CHECK(panel->GetText().isEmpty());
        CKrXmlElement record(QStringLiteral("changed"));
        CHECK(panel->WriteChanges(record, *base));
        CHECK(ribbonText(record) == QLatin1String("<changed text=\"Stack\" priority=\"5\" top=\"true\"/>"));
    }
    SUBCASE("nesting, UID search and rows without UID")
    {
        // Two rows: the first holds a split button and panels nested two deep, the second is
        // empty. Two of the rows have no UID on purpose.
        const auto element = ribbonXml(QStringLiteral(
            "<p><ribbonrow UID='r1'><ribbonsplitbutton UID='s'><ribboncommandbutton UID='inSplit'/></ribbonsplitbutton>"
            "<ribbonrowpanel UID='outer'><ribbonrow><ribbonrowpanel UID='inner'><ribbonrow UID='deep'>"
            "<ribboncontrol UID='innermost'/></ribbonrow></ribbonrowpanel></ribbonrow></ribbonrowpanel></ribbonrow>"
            "<ribbonrow/></p>"));
        CKrUIRibbonRowCollectionImpl rows(nullptr);
        rows.ReadXML(*element, group, false);
        REQUIRE(rows.GetCount() == 2u);
        // The search has to go down through split buttons, row panels and their rows, since just
        // "r1" is a UID of the list itself.
        for (const char* uid : {"r1", "inSplit", "outer", "inner", "deep", "innermost"})
            CHECK_MESSAGE(rows.ContainsUID(CKrString(QLatin1String(uid))), uid);
        CHECK_FALSE(rows.ContainsUID(CKrString(QStringLiteral("other"))));
        auto* split = static_cast<CKrUIRibbonSplitButton*>(rows.GetAt(0)->GetItems()->GetAt(0));
        CHECK(split->GetItems()->ContainsUID(CKrString(QStringLiteral("inSplit"))));
        // The split button's own list does not report the button that contains it: the search runs
        // downwards only.
        CHECK_FALSE(split->GetItems()->ContainsUID(CKrString(QStringLiteral("s"))));

        // Rows read without UID got one, each of its own.
        auto* outer = static_cast<CKrUIRibbonRowPanel*>(rows.GetAt(0)->GetItems()->GetAt(1));
        const CKrString panelRow = outer->GetRows()->GetAt(0)->GetUID();
        const CKrString listRow = rows.GetAt(1)->GetUID();
        CHECK_FALSE(panelRow.isEmpty());
        CHECK_FALSE(listRow.isEmpty());
        CHECK(panelRow != listRow);
        CHECK(outer->GetRows()->GetAt(0)->GetOwner() == outer);

        CKrXmlElement written(QStringLiteral("p"));
        KrUIRibbonOps(outer)->WriteXML(written);
        // Starts at the row panel, below the helper element "p". The full chain shows that the
        // writer descends through both panels to the innermost control.
        CHECK(rowsNesting(*written.firstChildElement()) ==
              QLatin1String("ribbonrowpanel > ribbonrow > ribbonrowpanel > ribbonrow > ribboncontrol"));

        // A row taken out of a list loses its owner; Clear(false) releases none.
        CKrUIRibbonRow* taken = outer->GetRows()->GetAt(0);
        // Remove hands the row to the caller, who deletes it below. In between, a second Remove
        // must answer false, because the row is no longer in the list.
        CHECK(outer->GetRows()->Remove(taken));
        CHECK(taken->GetOwner() == nullptr);
        CHECK_FALSE(outer->GetRows()->Remove(taken));
        KrUIRibbonDeleteRow(taken);
        // A separate list that names the same panel as owner without being the panel's own list.
        // Rows added to it get that owner, which shows that the owner comes from the list.
        CKrUIRibbonRowCollectionImpl loose(outer);
        CKrUIRibbonRow* made = KrUIRibbonCreateRow(CKrString());
        REQUIRE(loose.Add(made));
        CHECK(made->GetOwner() == outer);
        const int callsBefore = world.ui.calls.count();
        // With false the rows are detached but stay alive, so the pointer remains usable and the
        // row has to be deleted by hand at the end. The unchanged call log confirms that nothing
        // was released.
        loose.Clear(false);
        CHECK(made->GetOwner() == nullptr);
        CHECK(loose.GetCount() == 0u);
        CHECK(world.ui.calls.count() == callsBefore);
        KrUIRibbonDeleteRow(made);
    }
}

TEST_CASE("Ribbon rows: a tree of every item kind through its file form and its overlays")
{
    RibbonWorld world;
    CKrUIGroup* group =
        world.group(QStringLiteral("G"), {QStringLiteral("ID_LINE"), QStringLiteral("ID_CIRCLE"), QStringLiteral("ID_ARC")});
    // Covers the awkward cases together: text beyond ASCII, an item marked hidden, separators and
    // a row without UID, empty attributes, and a row panel inside a row panel.
    const QString source = QStringLiteral(
        "<ribbonpanel>"
        "<ribbonrow UID='r1' panelbreak='0'>"
        "<ribboncommandbutton UID='c1' text='Linie \u00fcber \u00e9t\u00e9' buttonstyle='LargeWithText' "
        "definition_ref='ID_LINE'/>"
        "<ribbonsplitbutton UID='s1' text='Kreis' classID='K' tip='K' iconResource='Icons.dll' darkIconName='cd' "
        "lightIconName='cl' type='splitfollow' listtype='icontext' buttontype='SmallWithText' assorting='true'>"
        "<ribboncommandbutton UID='s1c1' definition_ref='ID_CIRCLE'/><ribbonseparator/>"
        "<ribboncommandbutton UID='s1c2' text='\u5706\u5f27' definition_ref='ID_ARC' hidden='true'/>"
        "</ribbonsplitbutton>"
        "<ribbonseparator UID='sep1' separatorstyle='line'/>"
        "<ribboncontrol UID='ctl' id='LayerCombo' text='Layer'/>"
        "<ribbongallerycontrol UID='gal' id='Styles' text='\u00c4' tip='G' display='combobox'/>"
        "<ribbonbutton UID='btn' text='B' id='BID' tip='T' buttontype='SmallWithoutText'/>"
        "<ribbontogglebutton UID='tog' text='Ortho' id='ORTHO' tip='O' definition_ref='X' buttontype='LargeWithoutText'/>"
        "<ribbondatabounddropdown UID='dd' text='D' id='DD' tip='' buttontype='' listtype='icon'/>"
        "<ribbonrowpanel UID='rp' resizetype='flow' priority='3' top='1'>"
        "<ribbonrow UID='rp1'><ribboncommandbutton UID='rpc' definition_ref='ID_ARC'/>"
        "<ribbonrowpanel UID='rpi'><ribbonrow UID='rpi1'><ribbonseparator UID='rps' separatorstyle='spacer'/>"
        "</ribbonrow></ribbonrowpanel></ribbonrow>"
        "<ribbonrow UID='rp2'><ribboncontrol UID='rpctl' id='C' text='c'/></ribbonrow>"
        "</ribbonrowpanel>"
        "</ribbonrow>"
        "<ribbonrow UID='r2' panelbreak='1'><ribboncommandbutton UID='c2' definition_ref='ID_CIRCLE'/>"
        "<ribbonseparator UID='sep2'/></ribbonrow>"
        "<ribbonrow><ribboncontrol UID='ctl3' id='X' text='x'/></ribbonrow>"
        "</ribbonpanel>");

    CKrUIRibbonRowCollectionImpl original(nullptr);
    original.SetGroup(group);
    original.ReadXML(*ribbonXml(source), group, false);
    REQUIRE(original.GetCount() == 3u);
    // The writer's output, not the source text, is the reference from here on, because the source
    // is not in the writer's form.
    const QByteArray first = writtenRows(original);
    CHECK(first.contains("iconResource=\"Icons.dll\""));
    CHECK(first.contains(QString::fromUtf8("\u5706\u5f27").toUtf8()));

    // Read back from its own bytes, the tree writes the same bytes.
    CKrXmlDocument firstDocument;
    REQUIRE(KrReadXml(first, firstDocument));
    CKrUIRibbonRowCollectionImpl reread(nullptr);
    reread.SetGroup(group);
    // A second pass through reader and writer must change nothing. An attribute that is written
    // but not read back would be missing from these bytes.
    reread.ReadXML(*firstDocument.root, group, false);
    CHECK(writtenRows(reread) == first);

    // Another copy, edited, diffed against the original: the records turn
    // the original into the copy.
    CKrUIRibbonRowCollectionImpl edited(nullptr);
    edited.SetGroup(group);
    // Read from the same bytes as the copy above, which was just shown to write the same output as
    // the original, so later differences come from the edits alone.
    edited.ReadXML(*firstDocument.root, group, false);
    CKrUIRibbonRow* row1 = edited.GetAt(0);
    CKrUIRibbonRowItemCollection* items1 = row1->GetItems();
    items1->GetAt(0)->SetText(CKrString(QStringLiteral("Neu")));
    static_cast<CKrUIRibbonCommandButton*>(items1->GetAt(0))->SetButtonStyle(3);
    auto* split = static_cast<CKrUIRibbonSplitButton*>(items1->GetAt(1));
    split->GetItems()->Clear(true);
    // The resource stays Icons.dll and just the icon name changes from "cd". The record is still
    // expected to carry both, as a check further down shows.
    split->SetDarkIcon(CKrString(QStringLiteral("dark2")), CKrString(QStringLiteral("Icons.dll")));
    // Index 3 is the control "ctl", after c1, s1 and sep1.
    CKrUIRibbonRowItem* control = items1->GetAt(3);
    REQUIRE(items1->Remove(control));
    KrUIRibbonDeleteRowItem(control);
    // Fetched through the count, because the removal above moved the later items forward: nine
    // items became eight, and the row panel "rp" is the last of them.
    auto* rowPanel = static_cast<CKrUIRibbonRowPanel*>(items1->GetAt(items1->GetCount() - 1));
    rowPanel->GetRows()->Clear(true);
    rowPanel->SetPriority(9);
    CKrUIRibbonRowItem* added = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kCommandButton, CKrString());
    added->SetGroup(group);
    static_cast<CKrUIRibbonCommandButton*>(added)->SetDefinition(
        group->GetItemDefinitions()->Find(CKrString(QStringLiteral("ID_ARC"))));
    // Comes after the accesses by index above, because an insertion into this list can shift the
    // positions they rely on.
    REQUIRE(items1->InsertAfter(nullptr, added));
    // Index 1 is still "r2" here. Both edits to it have to precede the move of the third row,
    // which changes the order of the list.
    edited.GetAt(1)->GetItems()->Clear(true);
    edited.GetAt(1)->SetPanelBreak(false);
    CKrUIRibbonRow* moved = edited.GetAt(2);
    // The row leaves the list before it is inserted again, so that it is never listed twice.
    // Remove keeps the row alive, so it moves with its contents.
    REQUIRE(edited.Remove(moved));
    REQUIRE(edited.InsertAfter(nullptr, moved));
    CKrUIRibbonRow* fresh = KrUIRibbonCreateRow(CKrString());
    REQUIRE(edited.Add(fresh));
    // Emptied after the row was added, so the list holds a row without any UID. Writing and
    // applying the records must cope with an entry they cannot identify by UID.
    fresh->SetUID(CKrString());

    CKrXmlElement records(QStringLiteral("ribbonpanel"));
    // The original is the base here and is changed only further down, once the records are
    // complete. The captured text is printed if one of the checks fails.
    CHECK(edited.WriteOverrides(records, original));
    const QString recordsText = ribbonText(records);
    CAPTURE(recordsText);
    // The emptied lists are recorded: their entries go.
    CHECK(recordsText.contains(QLatin1String("<removed UID=\"rp1\"/>")));
    // A hidden entry of the cleared split button is recorded as removed like any other.
    CHECK(recordsText.contains(QLatin1String("<removed UID=\"s1c2\"/>")));
    CHECK(recordsText.contains(QLatin1String("<removed UID=\"c2\"/>")));
    CHECK(recordsText.contains(QLatin1String("iconResource=\"Icons.dll\" darkIconName=\"dark2\"")));

    // The single comparison after this covers additions, removals, the moved row and changed
    // attributes at once, nested lists included, because both trees go through the same writer.
    original.ApplyOverrides(records);
    CHECK(QString::fromUtf8(writtenRows(original)) == QString::fromUtf8(writtenRows(edited)));
}
