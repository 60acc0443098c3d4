// Tablet menus: the grid's sizes and cells, the "tablet_menus" section and
// the CUI "TabletMenuRoot" import.
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrXmlTree.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace {
// The group must accept the definition before it is returned, since the tests look it up there by
// id. The group holds it from then on, so callers do not delete the pointer.
CKrUIItemDefinition* tabletDefinition(CKrUIGroupImpl& group, const char* id, const char* name)
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
    definition->SetName(CKrString(name));
    REQUIRE(group.Definitions().Add(definition));
    return definition;
}

// The XML text without its declaration and the white space between tags.
QString tabletCompact(const QByteArray& xml)
{
    QString text = QString::fromUtf8(xml);
    text.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
    return text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><")).trimmed();
}

// Writes the collection through its own WriteXML into a fresh document, so the comparison covers
// only the tablet menus and not a whole group file.
QString tabletSection(CKrUIGroupImpl& group)
{
    CKrXmlDocument document;
    group.TabletMenus().WriteXML(document.setRoot(QStringLiteral("tablet_menus")));
    return tabletCompact(KrWriteXml(document, -1));
}
} // namespace

TEST_CASE("a tablet menu's grid keeps within 32766 cells and counts its definitions")
{
    UIModelWorld world;
    CKrUIGroupImpl group{CKrString("G"), CKrString()};
    CKrUIItemDefinition* line = tabletDefinition(group, "ID_LINE", "Line");
    // A new menu has no rows and no columns, so even cell (0, 0) is outside the grid and reads as
    // null.
    CKrUITabletMenuImpl menu;
    CHECK(menu.GetFirstItemName().isEmpty());
    CHECK(menu.GetItem(0, 0) == nullptr);
    CHECK_FALSE(menu.SetRowsNumber(-1));

    struct Case
    {
        int rows;
        int columns;
        bool accepted;
    };
    // The limit applies to the product: 2 by 16383 is exactly 32766 and is accepted, while 2 by
    // 16384 is 32768 and is refused. Zero rows allow 100000 columns because the product is 0.
    const Case cases[] = {{1, 32767, false}, {1, 32766, true}, {2, 16384, false}, {2, 16383, true},
                          {1, -1, false},   {0, 100000, true}, {3, 0, true}};
    for (const Case& c : cases) {
        CAPTURE(c.rows);
        CAPTURE(c.columns);
        CKrUITabletMenuImpl sized;
        // Rows are set first, while there are no columns yet, so the product can exceed the limit
        // only in the next call.
        CHECK(sized.SetRowsNumber(c.rows) == (c.rows >= 0));
        CHECK(sized.SetColumnsNumber(c.columns) == c.accepted);
        // A refused size leaves the old one in force, here the initial 0.
        CHECK(sized.GetColumnsNumber() == (c.accepted ? c.columns : 0));
    }

    REQUIRE(menu.SetRowsNumber(3));
    REQUIRE(menu.SetColumnsNumber(4));
    // Valid rows are 0 to 2 and valid columns 0 to 3. Writing outside them returns false, and
    // reading there gives null.
    CHECK_FALSE(menu.SetItem(3, 0, line));
    CHECK_FALSE(menu.SetItem(0, 4, line));
    CHECK(menu.GetItem(3, 0) == nullptr);
    // One definition in two cells counts twice; emptying one leaves one.
    CHECK(menu.SetItem(0, 0, line));
    CHECK(menu.SetItem(2, 3, line));
    CHECK(line->GetUseCount() == 2);
    CHECK(menu.GetFirstItemName() == QStringLiteral("Line"));
    CHECK(menu.SetItem(0, 0, nullptr));
    CHECK(line->GetUseCount() == 1);
    // Only the first cell is looked at: cell (2, 3) still holds the definition, yet the name is
    // empty.
    CHECK(menu.GetFirstItemName().isEmpty());
    // Rows and columns taken away release their cells.
    CHECK(menu.SetItem(1, 1, line));
    // Going from three rows to one drops cells (1, 1) and (2, 3), which takes the use count from 2
    // to 0.
    CHECK(menu.SetRowsNumber(1));
    CHECK(line->GetUseCount() == 0);
    CHECK(menu.SetItem(0, 3, line));
    CHECK(menu.SetColumnsNumber(2));
    CHECK(line->GetUseCount() == 0);
    CHECK(menu.GetColumnsNumber() == 2);

    // Added twice, held once; Remove empties the grid without deleting.
    auto* held = new CKrUITabletMenuImpl();
    REQUIRE(held->SetRowsNumber(1));
    REQUIRE(held->SetColumnsNumber(1));
    CHECK(group.TabletMenus().Add(held));
    CHECK_FALSE(group.TabletMenus().Add(held));
    CHECK(group.TabletMenus().GetCount() == 1);
    // Adding the menu gives it a UID and ties it to the group.
    CHECK_FALSE(held->GetUID().isEmpty());
    CHECK(held->GetGroup() == &group);
    held->SetItem(0, 0, line);
    // After Remove the menu belongs to the caller again, hence the delete at the end. Its cells
    // have already let go of the definition by then.
    CHECK(group.TabletMenus().Remove(held));
    CHECK(line->GetUseCount() == 0);
    // An index past the end throws and does not return null.
    CHECK_THROWS(group.TabletMenus().GetAt(0));
    delete held;
}

TEST_CASE("a group's tablet menus let go of their definitions when the group goes")
{
    UIModelWorld world;
    // A runtime definition outlives the group, so that its use count can be
    // read afterwards; the group's own definition is deleted with it only
    // when no item uses it any more.
    std::unique_ptr<CKrUIItemDefinition> runtime(
        world.ui.CreateRuntimeItemDefinition(CKrString("ID_RT"), nullptr));
    auto group = std::make_unique<CKrUIGroupImpl>(CKrString("G"), CKrString());
    REQUIRE(group->Definitions().Add(runtime.get()));
    // Nothing here deletes the menu, because the collection takes it over when it is added.
    auto* menu = new CKrUITabletMenuImpl();
    REQUIRE(menu->SetRowsNumber(1));
    REQUIRE(menu->SetColumnsNumber(2));
    REQUIRE(group->TabletMenus().Add(menu));
    REQUIRE(menu->SetItem(0, 0, runtime.get()));
    REQUIRE(menu->SetItem(0, 1, runtime.get()));
    CHECK(runtime->GetUseCount() == 2);
    group.reset();
    CHECK(runtime->GetUseCount() == 0);
    // The definition's link to its group must be cleared as well, or it would point to a deleted
    // object.
    CHECK(KrUIDefinitionImpl(runtime.get())->GetGroup() == nullptr);
}

TEST_CASE("tablet menus of a group file are read as stored and written in their size")
{
    UIModelWorld world;
    CKrUIGroupImpl group{CKrString("G"), CKrString()};
    tabletDefinition(group, "ID_LINE", "Line");
    tabletDefinition(group, "ID_PAN", "Pan");
    CKrXmlDocument document;
    REQUIRE(KrReadXml(QByteArray(R"(<tablet_menus>
  <menu rows_num="2" columns_num="2"><row><item definition_ref="id_line"/><item definition_ref=""/><item definition_ref="ID_PAN"/></row></menu>
  <menu rows_num="100000" columns_num="100000"><row><item definition_ref="ID_LINE"/></row></menu>
  <menu rows_num="-2" columns_num="3"/>
  <menu rows_num="1" columns_num="1" obsolete="True"><row><item definition_ref="ID_LINE"/></row></menu>
  <menu rows_num="1" columns_num="2"><row><item definition_ref="ID_NOBODY"/><item definition_ref="ID_PAN"/></row></menu>
</tablet_menus>)"),
                      document));
    // References are matched regardless of case, so "id_line" finds ID_LINE. The huge menu would
    // have 10,000,000,000 cells, more than a 32-bit integer can hold.
    CHECK(group.TabletMenus().ReadXML(document.root.get(), &group, false));
    // The huge, the negative and the obsolete menu are left out.
    REQUIRE(group.TabletMenus().GetCount() == 2);
    CKrUITabletMenu* first = group.TabletMenus().GetAt(0);
    CHECK(first->GetItem(0, 0) == group.Definitions().Find(CKrString("ID_LINE")));
    CHECK(first->GetItem(0, 2) == nullptr);  // beyond the columns
    CHECK(first->GetItem(1, 0) == nullptr);  // a row the file lacks
    // An unknown id leaves its cell empty but keeps the place, so ID_PAN stays in column 1.
    // Writing the menu then gives an empty reference, and the unknown id is lost.
    CHECK(group.TabletMenus().GetAt(1)->GetItem(0, 0) == nullptr);
    // Three cells in a row of two are written as two; the missing second
    // row is written empty.
    CHECK(tabletSection(group) ==
          QStringLiteral("<tablet_menus><menu rows_num=\"2\" columns_num=\"2\"><row><item definition_ref=\"ID_LINE\"/>"
                         "<item definition_ref=\"\"/></row><row/></menu><menu rows_num=\"1\" columns_num=\"2\"><row>"
                         "<item definition_ref=\"\"/><item definition_ref=\"ID_PAN\"/></row></menu></tablet_menus>"));

    // Read again, the menus get new UIDs.
    const CKrString uid = first->GetUID();
    // The second read replaces the menus and does not add to them, so the count stays at 2. The
    // pointer taken earlier belongs to the replaced menus, which is why the UID was copied
    // beforehand.
    CHECK(group.TabletMenus().ReadXML(document.root.get(), &group, false));
    CHECK(group.TabletMenus().GetCount() == 2);
    CHECK(group.TabletMenus().GetAt(0)->GetUID() != uid);
    // Without a group nothing is read.
    CKrUITabletMenusCollectionImpl loose;
    CHECK_FALSE(loose.ReadXML(document.root.get(), nullptr, false));
    CHECK(loose.GetCount() == 0);
}

TEST_CASE("a CUI file's tablet menus fill their whole grid in row order")
{
    UIModelWorld world;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("tablet.cui"));
    REQUIRE(writeBytes(source, R"(<CustSection><MenuGroup Name="T">
 <MacroGroup>
  <MenuMacro UID="ID_LINE"><Macro><Name>Line</Name></Macro></MenuMacro>
  <MenuMacro UID="ID_PAN"><Macro><Name>Pan</Name></Macro></MenuMacro>
 </MacroGroup>
 <MenuRoot><TabletMenuRoot>
  <TabletMenu UID="TM1" Rows="2" Columns="3">
   <TabletMenuItem><MenuItem><MacroRef MenuMacroID="ID_LINE"/></MenuItem></TabletMenuItem>
   <TabletMenuItem><MenuItem><MacroRef MenuMacroID="ID_NOBODY"/></MenuItem></TabletMenuItem>
   <TabletMenuItem><MenuItem><MacroRef MenuMacroID="ID_PAN"/></MenuItem></TabletMenuItem>
   <TabletMenuItem><MenuItem><MacroRef MenuMacroID="id_line"/></MenuItem></TabletMenuItem>
  </TabletMenu>
  <TabletMenu UID="HUGE" Rows="100000" Columns="100000"/>
  <TabletMenu UID="NEG" Rows="-1" Columns="4"/>
  <TabletMenu UID="TM2" Rows="1" Columns="1"/>
 </TabletMenuRoot></MenuRoot>
</MenuGroup></CustSection>)"));
    CKrUIGroupImpl group{CKrString(), CKrString()};
    REQUIRE(group.LoadFile(CKrString(source)));
    // TM1 and TM2 remain. TM2 has no items at all but a valid size, so it is kept as an empty
    // grid.
    REQUIRE(group.TabletMenus().GetCount() == 2);
    CKrUITabletMenu* menu = group.TabletMenus().GetAt(0);
    CHECK(menu->GetRowsNumber() == 2);
    CHECK(menu->GetColumnsNumber() == 3);
    CKrUIItemDefinition* line = group.Definitions().Find(CKrString("ID_LINE"));
    // Items carry no position; with three columns, item i lands in row i / 3 and column i % 3. The
    // fourth item, i = 3, therefore goes to (1, 0), and the unknown ID_NOBODY uses up (0, 1).
    // Cells without an item stay null.
    CHECK(menu->GetItem(0, 0) == line);
    CHECK(menu->GetItem(0, 1) == nullptr);
    CHECK(menu->GetItem(0, 2) == group.Definitions().Find(CKrString("ID_PAN")));
    CHECK(menu->GetItem(1, 0) == line);
    CHECK(menu->GetItem(1, 1) == nullptr);
    CHECK(menu->GetItem(1, 2) == nullptr);
    // ID_LINE and id_line are the same definition in two cells, and each cell counts.
    CHECK(line->GetUseCount() == 2);
    CHECK(group.TabletMenus().GetAt(1)->GetRowsNumber() == 1);
    // Loading the CUI file also leaves a converted tablet.xml beside it, and the unknown macro
    // appears there as an empty reference.
    CHECK(tabletCompact(readBytes(dir.filePath(QStringLiteral("tablet.xml")))).contains("<row><item definition_ref=\"ID_LINE\"/><item definition_ref=\"\"/><item definition_ref=\"ID_PAN\"/></row>"));
}
