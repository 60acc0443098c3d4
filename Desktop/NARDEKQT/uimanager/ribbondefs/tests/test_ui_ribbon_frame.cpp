// The ribbon lists' frame: override records written and applied, and the
// readers' merge, obsolete and element-name rules.
#include "KrUIRibbonTestSupport.h"

namespace {
// Fills a list with rows named by a blank-separated text, in that order. REQUIRE ends the case at
// the first refused row, so later checks never compare a half-filled list.
void fillFrameRows(CKrUIRibbonRowCollectionImpl& list, const QString& uids)
{
    // SkipEmptyParts matters for the empty text: it leaves the list empty, where a plain split
    // would yield one row with an empty UID.
    for (const QString& uid : uids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        REQUIRE(list.Add(KrUIRibbonCreateRow(CKrString(uid))));
}

// Gives the items' GetType() numbers in list order, joined by blanks; an empty list gives an empty
// text. Each entry is dereferenced unchecked, so the list must hold no null.
QString frameItemKinds(const CKrUIRibbonRowItemCollection& items)
{
    QStringList kinds;
    for (unsigned i = 0; i < items.GetCount(); ++i)
        kinds << QString::number(items.GetAt(i)->GetType());
    return kinds.join(QLatin1Char(' '));
}
} // namespace

// A round trip: the records written from the difference of two lists must turn the base into the
// current list. In the first row, B stands at index 1 in both lists and gets no record. Applying
// drops A and C, then places D at 0 and X at 2 around B, giving D B X.
TEST_CASE("Ribbon frame: the records that turn a base list into the current one, and applying them")
{
    // Installs the recording UI manager for the whole case. It is declared first so that it
    // outlives the lists below, which are destroyed in reverse order of declaration.
    RibbonWorld world;
    struct Case
    {
        const char* base;
        const char* current;
        const char* records;
    };
    const Case cases[] = {
        {"A B C D", "D B X", "moved D 0|added X 2|removed A|removed C"},
        {"A B C", "A B C", ""},
        {"A B", "B A", "moved B 0|moved A 1"},
        {"A B", "", "removed A|removed B"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.current);
        CKrUIRibbonRowCollectionImpl base(nullptr);
        CKrUIRibbonRowCollectionImpl current(nullptr);
        fillFrameRows(base, QLatin1String(c.base));
        fillFrameRows(current, QLatin1String(c.current));
        CKrXmlElement records(QStringLiteral("changed"));
        // WriteOverrides returns whether it wrote a record, so only the row with an empty records
        // text expects false.
        CHECK(current.WriteOverrides(records, base) == (*c.records != 0));
        CHECK(ribbonRecords(records) == QLatin1String(c.records));
        // The base itself is changed here, which is why both lists are built anew for each row of
        // the table.
        base.ApplyOverrides(records);
        CHECK(ribbonUids(base) == QLatin1String(c.current));
    }
}

// Covers how ApplyOverrides settles places that collide or lie beyond the end. Entries without an
// effective record keep their order and fill the places left over: with B at 2, the rest A C D
// gives A C B D.
TEST_CASE("Ribbon frame: placing added and moved entries")
{
    RibbonWorld world;
    struct Case
    {
        const char* name;
        const char* records;
        const char* result;
    };
    // In the -1 case the record for Y comes first, yet X is appended at index 4 before Y takes 5.
    // In the last case, index 9 lies past the three remaining rows, so A ends up last.
    const Case cases[] = {
        {"two moves to one place: only the later moves",
         "<r><moved UID='A' new_index='2'/><moved UID='B' new_index='2'/></r>", "A C B D"},
        {"an added and a moved entry at one place: the moved one wins",
         "<r><added UID='x' index='1'><ribbonrow UID='X'/></added><moved UID='D' new_index='1'/></r>", "A D B C"},
        {"index -1 appends before the other places are taken",
         "<r><added index='5'><ribbonrow UID='Y'/></added><added index='-1'><ribbonrow UID='X'/></added></r>",
         "A B C D X Y"},
        {"a removed record of an unknown UID", "<r><removed UID='Q'/></r>", "A B C D"},
        {"removed, then changed, then placed", "<r><moved UID='A' new_index='9'/><removed UID='B'/></r>", "C D A"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CKrUIRibbonRowCollectionImpl list(nullptr);
        fillFrameRows(list, QStringLiteral("A B C D"));
        // The parsed element is a temporary that lives until the end of this statement, long
        // enough for the call.
        list.ApplyOverrides(*ribbonXml(QString::fromLatin1(c.records)));
        CHECK(ribbonUids(list) == QLatin1String(c.result));
    }
}

TEST_CASE("Ribbon frame: reading lists with merge, obsolete entries and element names")
{
    RibbonWorld world;
    // doctest runs the case from the top for each SUBCASE, so every one starts with a new group.
    // ID_A is the definition that a definition_ref below names.
    CKrUIGroup* group = world.group(QStringLiteral("G"), {QStringLiteral("ID_A")});

    SUBCASE("the same element read twice keeps one entry with merge, two without")
    {
        const auto panel = ribbonXml(QStringLiteral("<p><ribbonrow UID='r1'><ribbonseparator UID='s1'/></ribbonrow></p>"));
        // With merge, the second read goes into the existing r1 and its s1, so both counts stay at
        // 1. Without it, a second row with the same UID is added, and each row holds its own
        // separator.
        for (const bool merge : {true, false}) {
            CKrUIRibbonRowCollectionImpl rows(nullptr);
            rows.ReadXML(*panel, group, merge);
            rows.ReadXML(*panel, group, merge);
            CHECK(rows.GetCount() == (merge ? 1u : 2u));
            CHECK(KrUIRibbonRowImpl(rows.GetAt(0))->GetItems()->GetCount() == 1u);
        }
    }
    SUBCASE("\"obsolete\" true in any letter case drops the element, 1 keeps it")
    {
        const std::pair<const char*, unsigned> cases[] = {{"TRUE", 0}, {"tRuE", 0}, {"true", 0}, {"1", 1}, {"", 1}};
        for (const auto& c : cases) {
            CAPTURE(c.first);
            CKrUIRibbonRowCollectionImpl rows(nullptr);
            rows.ReadXML(*ribbonXml(QStringLiteral("<p><ribbonrow UID='r' obsolete='%1'/></p>").arg(QLatin1String(c.first))),
                         group, false);
            CHECK(rows.GetCount() == c.second);
        }
        // Merging a file that marks an existing row obsolete takes it out.
        CKrUIRibbonRowCollectionImpl rows(nullptr);
        rows.ReadXML(*ribbonXml(QStringLiteral("<p><ribbonrow UID='r'/><ribbonrow UID='s'/></p>")), group, false);
        // Merging removes the listed r instead of merely skipping the element; s, which the second
        // text does not mention, stays.
        rows.ReadXML(*ribbonXml(QStringLiteral("<p><ribbonrow UID='r' obsolete='True'/></p>")), group, true);
        CHECK(ribbonUids(rows) == QLatin1String("s"));
    }
    SUBCASE("element names are compared exactly")
    {
        CKrUIRibbonRowCollectionImpl rows(nullptr);
        rows.ReadXML(*ribbonXml(QStringLiteral("<p><ribbonrow UID='r'><ribboncommandbutton UID='c' definition_ref='ID_A'/>"
                                               "<RibbonButton UID='b'/><ribbonseparator UID='s'/></ribbonrow>"
                                               "<RibbonRow UID='q'/></p>")),
                     group, false);
        // GetAt gives null past the end, so the count is required before row 0 is dereferenced.
        REQUIRE(rows.GetCount() == 1u);
        // 4 is the command button and 8 the separator; the capitalised RibbonButton between them
        // is skipped, as is the RibbonRow element.
        CHECK(frameItemKinds(*rows.GetAt(0)->GetItems()) == QLatin1String("4 8"));
    }
    SUBCASE("added records make the kind their type names, ignoring case; a plain button none")
    {
        // The last record has no child element and still makes an item, so the kind comes from the
        // record's type alone.
        const std::pair<const char*, const char*> cases[] = {
            {"<changed><added UID='n' index='0' type='ribboncommandbutton'><ribboncommandbutton UID='n' "
             "text='T'/></added></changed>",
             "4"},
            {"<changed><added UID='n' index='0' type='RibbonButton'><ribbonbutton UID='n'/></added></changed>", ""},
            {"<changed><added UID='n' index='0' type='RIBBONROWPANEL'/></changed>", "7"},
        };
        for (const auto& c : cases) {
            CAPTURE(c.first);
            CKrUIRibbonRowImpl row(CKrString(QStringLiteral("r")));
            // The group is set before the records are applied, since an item made from an added
            // record is expected to carry the row's group.
            row.SetGroup(group);
            row.ApplyChanged(*ribbonXml(QLatin1String(c.first)));
            CHECK(frameItemKinds(*row.GetItems()) == QLatin1String(c.second));
            // The plain button record leaves the row empty, so there is no item to check.
            if (row.GetItems()->GetCount()) {
                CHECK(row.GetItems()->GetAt(0)->GetGroup() == group);
                CHECK(row.GetItems()->GetAt(0)->GetOwner() == &row);
            }
        }
    }
    SUBCASE("a changed record does not reach a plain button, and reaches a toggle button")
    {
        CKrUIRibbonRowImpl row(CKrString(QStringLiteral("r")));
        row.ReadXML(*ribbonXml(QStringLiteral("<ribbonrow UID='r'><ribbonbutton UID='b' text='old'/>"
                                              "<ribbontogglebutton UID='t' text='old'/></ribbonrow>")),
                    group, false);
        row.ApplyChanged(*ribbonXml(
            QStringLiteral("<changed><changed UID='b' text='new'/><changed UID='t' text='new'/></changed>")));
        // Both buttons get the same kind of record; only the toggle button takes the new text.
        CHECK(row.GetItems()->GetAt(0)->GetText() == QLatin1String("old"));
        CHECK(row.GetItems()->GetAt(1)->GetText() == QLatin1String("new"));
    }
    SUBCASE("merging an item with the UID of an item of another kind adds it")
    {
        CKrUIRibbonRowCollectionImpl rows(nullptr);
        rows.ReadXML(*ribbonXml(QStringLiteral("<p><ribbonrow UID='r'><ribbonseparator UID='x'/>"
                                               "<ribboncommandbutton UID='c' text='one'/></ribbonrow></p>")),
                     group, false);
        rows.ReadXML(*ribbonXml(QStringLiteral("<p><ribbonrow UID='r'><ribboncommandbutton UID='x'/>"
                                               "<ribboncommandbutton UID='c' text='two'/></ribbonrow></p>")),
                     group, true);
        REQUIRE(rows.GetCount() == 1u);
        CKrUIRibbonRowItemCollection* items = rows.GetAt(0)->GetItems();
        // The separator x stays first and c keeps its place with its new text. The command button
        // x matches no item of its own kind, so it is appended, leaving two items with UID x.
        CHECK(frameItemKinds(*items) == QLatin1String("8 4 4"));
        CHECK(items->GetAt(1)->GetText() == QLatin1String("two"));
    }
}

// Follows three items through insertion, removal and clearing, checking what is refused and who
// has to destroy an item afterwards.
TEST_CASE("Ribbon frame: list operations")
{
    RibbonWorld world;
    CKrUIRibbonRowImpl row(CKrString(QStringLiteral("r")));
    CKrUIRibbonRowItemCollection* items = row.GetItems();
    CKrUIRibbonRowItem* a = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kSeparator, CKrString(QStringLiteral("a")));
    CKrUIRibbonRowItem* b = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kControl, CKrString(QStringLiteral("b")));
    CKrUIRibbonRowItem* c = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kButton, CKrString(QStringLiteral("c")));
    // A null predecessor is accepted and puts the item into the empty list.
    CHECK(items->InsertAfter(nullptr, a));
    CHECK(items->InsertAfter(a, b));
    // Fails because c is not in the list yet and so cannot serve as the predecessor.
    CHECK_FALSE(items->InsertAfter(c, c));
    CHECK_FALSE(items->Add(a));
    CHECK_FALSE(items->Add(nullptr));
    CHECK(items->InsertAfter(a, c));
    CHECK(ribbonUids(*items) == QLatin1String("a c b"));
    CHECK(b->GetOwner() == &row);
    CHECK(items->Remove(b));
    // Remove only detaches the item and clears its owner. b is still alive, and the test must
    // delete it itself further down.
    CHECK(b->GetOwner() == nullptr);
    CHECK_FALSE(items->Remove(b));
    CHECK_FALSE(items->Contains(b));
    // Two items are left, so index 2 is just past the end and gives null.
    CHECK(items->GetAt(2) == nullptr);
    KrUIRibbonDeleteRowItem(b);
    // Rows are no row items: the list refuses them.
    CKrUIRibbonSplitButtonImpl split(CKrString(QStringLiteral("s")));
    CKrUIRibbonRowItem* control = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kControl, CKrString());
    CHECK_FALSE(split.GetItems()->Add(control));
    // A refused item stays with the caller, which has to delete it.
    KrUIRibbonDeleteRowItem(control);
    // Taken after b and the control were deleted, so the difference counts only what Clear
    // destroys: a and c.
    const int deletedBefore = world.ui.itemsDeleted;
    items->Clear(true);
    CHECK(items->GetCount() == 0u);
    CHECK(world.ui.itemsDeleted == deletedBefore + 2);
}
