// Toolbar items and their collections: the "toolbar" element, separators,
// flyouts and controls, insertion and clearing, the place record, the
// tool-matrix state in the profile's settings, override records and the
// CUI import.
#include "KrMainFrameStub.h"
#include "KrSettingsImpl.h"
#include "KrToolBars.h"
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrUIToolbarItemImpl.h"
#include "KrXmlTree.h"
#include <QPointer>
#include <QTemporaryDir>

namespace {
// Callers keep the returned document in a local variable, because its root owns the elements they
// go on to read through root.get(). Malformed text ends the test at the REQUIRE, so the callers
// use the root without checking it.
CKrXmlDocument tbXml(const QString& text)
{
    CKrXmlDocument document;
    REQUIRE(KrReadXml(text.toUtf8(), document));
    return document;
}

// The elements written below `parent`, without declaration and line breaks.
QString tbFlat(const CKrXmlElement& parent)
{
    CKrXmlDocument document;
    // The document owns its root, so the element is copied. The caller keeps its own element and
    // can still read from it or compare it later.
    document.root = parent.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    // Cuts behind the closing mark of the declaration, whose own length is the 2 added here. The
    // declaration must be there: a failed search gives -1, and the cut would then start at 1,
    // inside the first tag.
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

// Without a name the id doubles as the name. The group's list takes the definition in, and the
// pointer is returned so that a test can compare it with what an item resolved to; the callers do
// not delete it.
CKrUIItemDefinition* tbDefine(CKrUIGroup* group, const QString& id, const QString& name = QString())
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
    definition->SetName(CKrString(name.isEmpty() ? id : name));
    REQUIRE(group->GetItemDefinitions()->Add(definition));
    return definition;
}

// The new item has no parent yet. A caller either adds it to a list or holds it in a unique_ptr.
// With no uid given, the UID stays empty until a list owned by a group hands one out on insertion.
// Setting the definition leaves the name given here alone, which the insertion checks rely on.
CKrUIToolbarItemImpl* button(const QString& name, CKrUIItemDefinition* definition = nullptr,
                             const QString& uid = QString())
{
    auto* item = KrUIToolbarItemImpl(NewKrUIToolbarItem(CKrUIToolbarItem::kButton, CKrString(uid)));
    item->SetName(CKrString(name));
    item->SetDefinition(definition);
    return item;
}

// Writes a separator as "-" whatever its name holds, so one comparison of string lists checks the
// order, the names and the places of the separators together.
QStringList tbNames(const CKrUIToolbarItemCollectionImpl& list)
{
    QStringList out;
    for (const CKrUIToolbarItemImpl* item : list.Items())
        out << (item->IsSeparator() ? QStringLiteral("-") : QString(item->GetName()));
    return out;
}

// A main window that has only a tool matrix.
class MatrixOnly : public CKrMatrixToolbar
{
public:
    // Records the request but leaves the rows as they are, so a removed toolbar is still found by
    // IndexOfToolBar. A test that wants it gone has to change the rows itself.
    void RemoveToolBar(const CKrString& uid) override { removed << uid; }
    // Gives -1 for a toolbar that has no row, which is how one outside the matrix shows itself.
    // With the rows T0 and T1, T1 has index 1 and T2 has -1.
    int IndexOfToolBar(const CKrString& uid) const override { return rows.indexOf(uid); }
    bool IsShown() const override { return shown; }
    QWidget* GetWidget() const override { return nullptr; }
    QStringList rows;
    QStringList removed;
    bool shown = true;
};

class MatrixFrame : public CKrMainFrameStub
{
public:
    // The getter is const while its result is not, hence the cast. The matrix is a member held by
    // value, so the pointer is good only as long as the frame lives.
    CKrMatrixToolbar* GetMatrixToolbar() const override { return const_cast<MatrixOnly*>(&matrix); }
    MatrixOnly matrix;
};

// T1 leaves out the layout attributes to show the defaults, while T2 gives each of them a value
// that differs from its default. F1 and C1 carry the same reference and differ only in the type,
// and the last nested item has nothing but a blank name. The mixed spellings of true and of
// id_line check that letter case is ignored.
const QString kSection = QStringLiteral(
    "<toolbars>"
    "<toolbar UID=\"T1\" name=\"Draw\">"
    "<toolbar UID=\"B1\" name=\"Line\" definition_ref=\"id_line\"/>"
    "<toolbar UID=\"F1\" name=\"More\" definition_ref=\"T2\"/>"
    "<toolbar UID=\"C1\" name=\"Layer\" definition_ref=\"T2\" type=\"1\"/>"
    "<toolbar name=\"  \"/>"
    "</toolbar>"
    "<toolbar UID=\"T2\" name=\"Other\" on_by_default=\"true\" movable=\"false\" orientation=\"4\" "
    "def_x_location=\"10\" def_y_location=\"20\" rows=\"2\" dock_row=\"1\" dock_column=\"3\" use_icon=\"TRUE\"/>"
    "<toolbar UID=\"T3\" name=\"Gone\" obsolete=\"True\"/>"
    "</toolbars>");
} // namespace

TEST_CASE("toolbar elements: defaults, flyouts, controls, nested items and a faithful round trip")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = tbDefine(group, QStringLiteral("ID_LINE"));
    const CKrXmlDocument document = tbXml(kSection);
    CKrUIToolbarItemCollectionImpl& toolbars = group->Toolbars();
    // The last argument chooses between a plain read, as here, and a merge into the toolbars
    // already present, as in the merging test below.
    REQUIRE(toolbars.ReadXML(document.root.get(), group, true, false));

    // The obsolete toolbar is not kept.
    REQUIRE(toolbars.GetCount() == 2);
    // An item was made for T3 and then destroyed, so the manager counts one deletion. A count of 0
    // beside two kept toolbars would mean that the item was left behind or not made at all.
    CHECK(world.ui.toolbarItemsDeleted == 1);
    const CKrUIToolbarItemImpl* draw = toolbars.Items()[0];
    struct Layout
    {
        int orientation, x, y, rows, dockRow, dockColumn;
        bool onByDefault, movable, useIcon;
    };
    // The values must stand in the order of the fields of Layout, six numbers and then three
    // flags. Two swapped numbers would still compile and would compare the wrong properties.
    const auto layout = [](const CKrUIToolbarItemImpl& t) {
        return Layout{t.GetOrientation(), t.GetDefaultXLocation(), t.GetDefaultYLocation(), t.GetRows(),
                      t.GetDockRow(),     t.GetDockColumn(),       t.IsOnByDefault(),        t.IsMovable(),
                      t.GetUseIcon()};
    };
    // The first row holds the defaults of a toolbar without layout attributes: orientation 16,
    // movable, and zero or false for the rest. The second row repeats the attributes of T2.
    const Layout expected[] = {{16, 0, 0, 0, 0, 0, false, true, false}, {4, 10, 20, 2, 1, 3, true, false, true}};
    for (unsigned i = 0; i < 2; ++i) {
        CAPTURE(i);
        const Layout got = layout(*toolbars.Items()[i]);
        const Layout& want = expected[i];
        CHECK(got.orientation == want.orientation);
        CHECK(got.x == want.x);
        CHECK(got.y == want.y);
        CHECK(got.rows == want.rows);
        CHECK(got.dockRow == want.dockRow);
        CHECK(got.dockColumn == want.dockColumn);
        CHECK(got.onByDefault == want.onByDefault);
        CHECK(got.movable == want.movable);
        CHECK(got.useIcon == want.useIcon);
    }
    // The object name joins the id of the group and the UID of the toolbar, so toolbars with equal
    // UIDs in two groups with different ids get different names.
    CHECK(draw->GetObjectName() == group->GetId() + QStringLiteral("_T1"));

    // Items: a button of the definition (id ignoring case), a flyout to the
    // toolbar the reference names, a control although the same reference
    // names no command, a separator.
    REQUIRE(draw->Children().GetCount() == 4);
    const auto& items = draw->Children().Items();
    CHECK(items[0]->GetDefinition() == line);
    CHECK(items[0]->GetType() == CKrUIToolbarItem::kButton);
    CHECK(items[1]->GetType() == CKrUIToolbarItem::kFlyout);
    CHECK(items[1]->GetFlyoutTarget() == QStringLiteral("T2"));
    // This item has no definition either. Its flyout target is what keeps it from counting as a
    // separator.
    CHECK_FALSE(items[1]->IsSeparator());
    CHECK(items[2]->GetType() == CKrUIToolbarItem::kControl);
    CHECK(items[3]->IsSeparator());
    // The list belongs to a group, which would give a button without UID a fresh one; a separator
    // stays without.
    CHECK(items[3]->GetUID().isEmpty());
    for (const CKrUIToolbarItemImpl* item : items)
        CHECK(item->GetParent() == draw);

    // Written: the layout only on the section's own level; a runtime
    // toolbar not at all.
    CKrUIToolbarItemImpl* runtime = KrUIToolbarItemImpl(NewKrUIToolbarItem(0, CKrString("R1"), true));
    // The last argument of the factory marks the item as a runtime one. It joins the list like the
    // others, so its absence from the text below is the work of WriteXML and not of Add.
    REQUIRE(toolbars.Add(runtime));
    CKrXmlElement written(QStringLiteral("toolbars"));
    toolbars.WriteXML(written, true);
    // The text is not a copy of what was read. B1 now names its definition as the definition
    // spells it, ID_LINE for id_line, and F1 gets an explicit type 2 that the source lacked. The
    // flag use_icon appears only where it is set, in lower case.
    CHECK(tbFlat(written) ==
          QStringLiteral(
              "<toolbars>"
              "<toolbar UID=\"T1\" name=\"Draw\" definition_ref=\"\" on_by_default=\"false\" movable=\"true\" "
              "orientation=\"16\" def_x_location=\"0\" def_y_location=\"0\" rows=\"0\" dock_row=\"0\" dock_column=\"0\">"
              "<toolbar UID=\"B1\" name=\"Line\" definition_ref=\"ID_LINE\"/>"
              "<toolbar UID=\"F1\" name=\"More\" definition_ref=\"T2\" type=\"2\"/>"
              "<toolbar UID=\"C1\" name=\"Layer\" definition_ref=\"T2\" type=\"1\"/>"
              "<toolbar name=\"  \" definition_ref=\"\"/>"
              "</toolbar>"
              "<toolbar UID=\"T2\" name=\"Other\" definition_ref=\"\" on_by_default=\"true\" movable=\"false\" "
              "orientation=\"4\" def_x_location=\"10\" def_y_location=\"20\" rows=\"2\" dock_row=\"1\" "
              "dock_column=\"3\" use_icon=\"true\"/>"
              "</toolbars>"));
    // The item leaves the list before it is deleted, as the list would otherwise keep a dangling
    // pointer for the writing and clearing that follow.
    REQUIRE(toolbars.Remove(runtime));
    delete runtime;

    // Read again and written again: the same element.
    auto* copy = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Copy")));
    // The second group needs a definition of this id as well. A reference that finds no command
    // makes a flyout, as F1 shows, and B1 would then be written with another type.
    tbDefine(copy, QStringLiteral("ID_LINE"));
    REQUIRE(copy->Toolbars().ReadXML(&written, copy, true, false));
    CKrXmlElement again(QStringLiteral("toolbars"));
    copy->Toolbars().WriteXML(again, true);
    // The written form is stable: the spelling of ID_LINE and the explicit flyout type are now in
    // the source, and a second pass adds nothing more.
    CHECK(tbFlat(again) == tbFlat(written));
}

TEST_CASE("merging toolbars: an element of a known UID changes that toolbar in place")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    const CKrXmlDocument first = tbXml(QStringLiteral(
        "<toolbars><toolbar UID=\"T1\" name=\"One\"/><toolbar UID=\"T2\" name=\"Two\"/></toolbars>"));
    REQUIRE(group->Toolbars().ReadXML(first.root.get(), group, true, false));
    // Taken before the merge, so that the check at the end can compare addresses and not just
    // names.
    CKrUIToolbarItemImpl* two = group->Toolbars().Items()[1];
    const CKrXmlDocument overlay = tbXml(QStringLiteral(
        "<toolbars><toolbar UID=\"T2\" name=\"Second\"/><toolbar UID=\"T1\" obsolete=\"true\"/>"
        "<toolbar UID=\"T4\" name=\"Four\"/></toolbars>"));
    REQUIRE(group->Toolbars().ReadXML(overlay.root.get(), group, true, true));
    // From One and Two, the overlay renames T2, drops T1 as obsolete and appends the unknown T4,
    // which leaves Second and Four in this order.
    CHECK(tbNames(group->Toolbars()) == QStringList{QStringLiteral("Second"), QStringLiteral("Four")});
    // The merged toolbar is the same object as before, so pointers to it that others hold stay
    // good across a merge.
    CHECK(group->Toolbars().Items()[0] == two);
}

TEST_CASE("toolbar items: separators, renaming, insertion, removal and clearing")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    // The framework runs the test case from its start for each subcase, so each one gets its own
    // world, group and definition, and no subcase sees the items of another.
    CKrUIItemDefinition* line = tbDefine(group, QStringLiteral("ID_LINE"), QStringLiteral("Line"));

    SUBCASE("the separator test")
    {
        struct Case
        {
            const char* name;
            bool definition;
            const char* target;
            bool separator;
        };
        // An item is a separator when it has no definition and no flyout target and its name holds
        // nothing but spaces and line feeds. The tab of the last case already counts as a name,
        // and in the third and fifth case the target or the definition decides although the name
        // is blank.
        const Case cases[] = {{"", false, "", true},       {" \n  \n", false, "", true},
                              {" \n", false, "T2", false}, {" x ", false, "", false},
                              {"", true, "", false},       {"\t", false, "", false}};
        for (const Case& c : cases) {
            CAPTURE(c.name);
            std::unique_ptr<CKrUIToolbarItemImpl> item(button(QString::fromLatin1(c.name), c.definition ? line : nullptr));
            // Called for an empty target too: this leaves the first two cases separators.
            item->SetFlyoutTarget(CKrString(QString::fromLatin1(c.target)));
            CHECK(item->IsSeparator() == c.separator);
        }
        // An empty target keeps a flyout a flyout; a target makes a control
        // a flyout.
        std::unique_ptr<CKrUIToolbarItemImpl> flyout(button(QStringLiteral("F")));
        flyout->SetFlyoutTarget(CKrString("T9"));
        flyout->SetFlyoutTarget(CKrString());
        CHECK(flyout->GetType() == CKrUIToolbarItem::kFlyout);
        // Turns the flyout back into a control first. Without this step the last check would pass
        // even if setting a target changed no type.
        flyout->SetType(CKrUIToolbarItem::kControl);
        flyout->SetFlyoutTarget(CKrString("T9"));
        CHECK(flyout->GetType() == CKrUIToolbarItem::kFlyout);
    }

    SUBCASE("renaming a definition renames its buttons, until they let it go")
    {
        CKrUIToolbarItemImpl* toolbar = button(QStringLiteral("Draw"));
        REQUIRE(group->Toolbars().Add(toolbar));
        CKrUIToolbarItemImpl* first = button(QStringLiteral("Line"), line);
        CKrUIToolbarItemImpl* second = button(QStringLiteral("Line too"), line);
        REQUIRE(toolbar->Children().Add(first));
        REQUIRE(toolbar->Children().Add(second));
        // The new name reaches each button that holds the definition and replaces a name of its
        // own, so "Line too" is lost as well.
        line->SetName(CKrString("Polyline"));
        CHECK(first->GetName() == QStringLiteral("Polyline"));
        CHECK(second->GetName() == QStringLiteral("Polyline"));
        // Removal takes both the parent and the definition from the item. That is why the next
        // renaming passes it by and it keeps Polyline, the last name it was given.
        REQUIRE(toolbar->Children().Remove(second));
        line->SetName(CKrString("Ray"));
        CHECK(first->GetName() == QStringLiteral("Ray"));
        CHECK(second->GetName() == QStringLiteral("Polyline"));
        CHECK(second->GetParent() == nullptr);
        CHECK(second->GetDefinition() == nullptr);
        // A removed item belongs to whoever removed it.
        delete second;
    }

    SUBCASE("insertion: places, UIDs and refusals")
    {
        CKrUIToolbarItemImpl* toolbar = button(QStringLiteral("Draw"), nullptr, QStringLiteral("T1"));
        REQUIRE(group->Toolbars().Add(toolbar));
        CKrUIToolbarItemCollectionImpl& items = toolbar->Children();
        // The manager hands these out in turn. The first button takes U1; the second is offered U1
        // again, finds it taken in this list and asks once more, which gives U2.
        world.ui.uids = QStringList{QStringLiteral("U1"), QStringLiteral("U1"), QStringLiteral("U2")};
        CKrUIToolbarItemImpl* a = button(QStringLiteral("A"), line);
        CKrUIToolbarItemImpl* b = button(QStringLiteral("B"), line);
        REQUIRE(items.Add(a));
        // No item to insert after means the front of the list, so A becomes B, A. The separator
        // then goes behind B.
        REQUIRE(items.InsertAfter(nullptr, b));
        CKrUIToolbarItemImpl* separator = button(QString());
        REQUIRE(items.InsertAfter(b, separator));
        CKrUIToolbarItemImpl* last = button(QStringLiteral("Z"), line, QStringLiteral("Z1"));
        // An index past the end is no error: with three items in the list, 99 appends.
        REQUIRE(items.InsertAt(last, 99));
        CHECK(tbNames(items) == QStringList{"B", "-", "A", "Z"});
        // Fresh UIDs that no item of the list has; none for the separator;
        // a UID brought along is kept.
        CHECK(a->GetUID() == QStringLiteral("U1"));
        CHECK(b->GetUID() == QStringLiteral("U2"));
        CHECK(separator->GetUID().isEmpty());
        CHECK(last->GetUID() == QStringLiteral("Z1"));
        CHECK(a->GetGroup() == group);
        // A refused insertion returns false and leaves the list as it was. Refused are an item
        // that is already in the list, a null item and, below, a place behind an item that the
        // list does not have.
        CHECK_FALSE(items.Add(a));
        CHECK_FALSE(items.Add(nullptr));
        std::unique_ptr<CKrUIToolbarItemImpl> stranger(button(QStringLiteral("S")));
        std::unique_ptr<CKrUIToolbarItemImpl> refused(button(QStringLiteral("never")));
        CHECK_FALSE(items.InsertAfter(stranger.get(), refused.get()));
        CHECK(tbNames(items) == QStringList{"B", "-", "A", "Z"});

        // A list that no group owns (a workspace's) gives no UID.
        CKrUIToolbarItemCollectionImpl workspaceList;
        std::unique_ptr<CKrUIToolbarItemImpl> plain(button(QStringLiteral("P"), line));
        REQUIRE(workspaceList.Add(plain.get()));
        CHECK(plain->GetUID().isEmpty());
        // The list lets go of the item without deleting it, because the unique_ptr owns it. It has
        // to happen here, as the item is destroyed before the list, which was declared earlier.
        workspaceList.Clear(false);
    }

    SUBCASE("clearing with deletion deletes persisted items and detaches runtime ones")
    {
        CKrUIToolbarItemImpl* toolbar = button(QStringLiteral("Draw"));
        REQUIRE(group->Toolbars().Add(toolbar));
        REQUIRE(toolbar->Children().Add(button(QStringLiteral("A"), line)));
        REQUIRE(toolbar->Children().Add(button(QString())));
        auto* runtime = KrUIToolbarItemImpl(NewKrUIToolbarItem(0, CKrString(), true));
        runtime->SetName(CKrString("R"));
        REQUIRE(toolbar->Children().Add(runtime));
        // The counter belongs to the whole world, so the check looks at the difference. The button
        // and the separator make 2, and the runtime item adds nothing.
        const int before = world.ui.toolbarItemsDeleted;
        toolbar->Children().Clear(true);
        CHECK(toolbar->IsEmpty());
        CHECK(world.ui.toolbarItemsDeleted == before + 2);
        // The runtime item outlives the clearing with its name intact and just loses its parent;
        // deleting it is left to its holder.
        CHECK(runtime->GetParent() == nullptr);
        CHECK(runtime->GetName() == QStringLiteral("R"));
        delete runtime;
    }
}

TEST_CASE("flyouts that open each other: forgetting the live objects ends and clears both")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = tbDefine(group, QStringLiteral("ID_LINE"));
    CKrUIToolbarItemImpl* one = button(QStringLiteral("One"), nullptr, QStringLiteral("T1"));
    CKrUIToolbarItemImpl* two = button(QStringLiteral("Two"), nullptr, QStringLiteral("T2"));
    REQUIRE(group->Toolbars().Add(one));
    REQUIRE(group->Toolbars().Add(two));
    QObject objects[6];
    const auto flyout = [](const char* target) {
        CKrUIToolbarItemImpl* item = button(QStringLiteral("F"));
        item->SetFlyoutTarget(CKrString(target));
        return item;
    };
    // One opens T2 and Two opens T1, so a walk that follows flyout targets comes back to its start
    // and needs a way to stop there.
    CKrUIToolbarItemImpl* toTwo = flyout("T2");
    CKrUIToolbarItemImpl* toOne = flyout("T1");
    CKrUIToolbarItemImpl* plain = button(QStringLiteral("L"), line);
    REQUIRE(one->Children().Add(toTwo));
    REQUIRE(one->Children().Add(plain));
    REQUIRE(two->Children().Add(toOne));
    CKrUIToolbarItemImpl* all[] = {one, two, toTwo, toOne, plain};
    // Gives each of the five items an object of its own, so that one the walk misses shows up by a
    // pointer that is still set.
    for (int i = 0; i < 5; ++i)
        all[i]->SetAction(&objects[i]);
    // Called on the first toolbar alone. The second toolbar and its flyout are reached through the
    // target T2, as they are not among the children of the first.
    one->ClearQtObjects();
    for (const CKrUIToolbarItemImpl* item : all)
        CHECK(item->GetQtObject() == nullptr);
}

TEST_CASE("the place record of a toolbar")
{
    struct Case
    {
        int orientation;
        bool inMatrix, visibleInMatrix;
        bool visible, floating;
        int dockArea, x, y;
    };
    // Orientations 1, 2, 4 and 8 are Qt's toolbar areas, and the docked cases here return theirs
    // as the dock area. 16, 0 and 3 name no single area and float with area 0, of which just 16
    // gets the place 200, 200. A toolbar in the tool matrix is visible as the matrix says: hidden
    // in the fourth case, shown in the fifth.
    const Case cases[] = {
        {16, false, false, true, true, 0, 200, 200}, {0, false, false, true, true, 0, 0, 0},
        {4, false, false, true, false, 4, 0, 0},     {1, true, false, false, false, 1, 0, 0},
        {8, true, true, true, false, 8, 0, 0},       {3, false, false, true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.orientation);
        CKrUIToolbarItemImpl item;
        item.SetOrientation(c.orientation);
        // Row and column go into the record unchanged, for a floating toolbar as for a docked one.
        item.SetDockRow(2);
        item.SetDockColumn(5);
        item.SetInToolMatrix(c.inMatrix);
        item.SetVisibleInToolMatrix(c.visibleInMatrix);
        ToolBarData record;
        GetToolBarWidgetState(item, record);
        CHECK(record.valid);
        CHECK(record.visible == c.visible);
        CHECK(record.floating == c.floating);
        CHECK(record.dockArea == c.dockArea);
        CHECK(record.x == c.x);
        CHECK(record.y == c.y);
        CHECK(record.dockRow == 2);
        CHECK(record.dockColumn == 5);
    }
}

TEST_CASE("the tool-matrix state lives in the profile's settings")
{
    UIModelWorld world;
    QTemporaryDir folder;
    CKrSettingsImpl settings(0, CKrString(folder.filePath(QStringLiteral("settings.xml"))), 0);
    world.services.profiles.settings = &settings;
    MatrixFrame frame;
    // T1 stands in row 1 of the live matrix while the settings below store 7 for it, so each check
    // can tell which of the two an index came from.
    frame.matrix.rows = QStringList{QStringLiteral("T0"), QStringLiteral("T1")};
    world.services.frame = &frame;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    const CKrString inGroup = KrUIMatrixToolbarGroup(CKrString("T1"));
    const CKrString outGroup = KrUIMatrixToolbarGroup(CKrString("T2"));
    CHECK(inGroup == QStringLiteral("preferences_matrixtoolbar/toolbars/T1"));
    // Stored for a toolbar that is not in the matrix, so that the write has something to remove.
    settings.SetIntValue(outGroup, CKrString("expanded"), 1);
    settings.SetIntValue(inGroup, CKrString("expanded"), 0);
    settings.SetIntValue(inGroup, CKrString("index"), 7);

    const CKrXmlDocument document = tbXml(QStringLiteral(
        "<toolbars><toolbar UID=\"T1\" name=\"In\"/><toolbar UID=\"T3\" name=\"Out\"/></toolbars>"));
    REQUIRE(group->Toolbars().ReadXML(document.root.get(), group, true, false));
    CKrUIToolbarItemImpl* in = group->Toolbars().Items()[0];
    CKrUIToolbarItemImpl* out = group->Toolbars().Items()[1];
    CHECK(in->IsInToolMatrix());
    CHECK(in->IsVisibleInToolMatrix());
    CHECK_FALSE(in->IsExpanded());
    // Reading takes the stored index 7 and not the live row 1.
    CHECK(in->GetMatrixIndex() == 7);
    CHECK_FALSE(out->IsInToolMatrix());
    // T3 has nothing stored, and a toolbar without a stored flag counts as expanded.
    CHECK(out->IsExpanded());

    // Written outside the no-document state: the live matrix's index and
    // the expanded flag; a toolbar outside the matrix loses its group.
    out->SetUID(CKrString("T2"));
    in->SetExpanded(true);
    CKrXmlElement section(QStringLiteral("toolbars"));
    group->Toolbars().WriteXML(section, true);
    CHECK(settings.GetValue<int>(inGroup, CKrString("index")) == 1);
    CHECK(settings.GetValue<int>(inGroup, CKrString("expanded")) == 1);
    CHECK_FALSE(settings.ContainsGroup(outGroup));

    // In the no-document state the matrix is left alone.
    world.ui.noDocumentState = 0;
    // With no rows left the live index would be -1. The stored 1 that is still there afterwards
    // proves that this write did not touch the settings.
    frame.matrix.rows.clear();
    group->Toolbars().WriteXML(section, true);
    CHECK(settings.GetValue<int>(inGroup, CKrString("index")) == 1);

    // A matrix the main window does not show takes the toolbar out.
    frame.matrix.shown = false;
    // The result tells whether anything changed: true when the toolbar is taken out, false on the
    // second call, which finds nothing left to do.
    CHECK(in->CheckToolMatrix());
    CHECK_FALSE(in->IsInToolMatrix());
    CHECK_FALSE(in->IsVisibleInToolMatrix());
    CHECK_FALSE(in->CheckToolMatrix());
    // The frame is declared after the world and so is destroyed before it. The pointer is cleared
    // so that the world's own cleanup does not meet a dead frame.
    world.services.frame = nullptr;
}

TEST_CASE("toolbar override records")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = tbDefine(group, QStringLiteral("ID_LINE"));
    CKrUIItemDefinition* arc = tbDefine(group, QStringLiteral("ID_ARC"));
    // Builds the same toolbar T1 for either side of a comparison, with a separator at index 0 and
    // button B1 at index 1. Just the definition of the button differs between the calls.
    const auto toolbar = [&](CKrUIToolbarItemCollectionImpl& list, CKrUIItemDefinition* buttonDefinition) {
        CKrUIToolbarItemImpl* t = button(QStringLiteral("Draw"), nullptr, QStringLiteral("T1"));
        REQUIRE(list.Add(t));
        REQUIRE(t->Children().Add(button(QString())));
        REQUIRE(t->Children().Add(button(QStringLiteral("B"), buttonDefinition, QStringLiteral("B1"))));
        return t;
    };

    SUBCASE("a button with definitions on both sides is removed and added anew; a kept separator writes nothing")
    {
        // Stands for the state to compare against. It is a list of its own, but it is given the
        // group and marked as owned by it, like the list it is compared with.
        CKrUIToolbarItemCollectionImpl base;
        base.SetGroup(group);
        base.SetGroupOwned(true);
        toolbar(base, line);
        CKrUIToolbarItemImpl* current = toolbar(group->Toolbars(), arc);
        // The one UID that the record of the newly added button will ask for.
        world.ui.uids = QStringList{QStringLiteral("NEW")};
        CKrXmlElement records(QStringLiteral("toolbars"));
        CHECK(group->Toolbars().WriteOverrides(records, base, true));
        // B1 is on both sides but runs another command, so the record removes it and adds a button
        // under the new UID. Index 1 counts the separator, although that has no record itself.
        CHECK(tbFlat(records) == QStringLiteral("<toolbars><changed UID=\"T1\">"
                                                 "<added UID=\"NEW\" index=\"1\">"
                                                 "<toolbar UID=\"NEW\" name=\"B\" definition_ref=\"ID_ARC\"/></added>"
                                                 "<removed UID=\"B1\"/>"
                                                 "</changed></toolbars>"));
        // The new UID exists in the record alone; writing overrides leaves the live button as it
        // was.
        CHECK(current->Children().Items()[1]->GetUID() == QStringLiteral("B1"));
    }

    SUBCASE("applying: removed, changed (0 stored), two added at one index, moved")
    {
        toolbar(group->Toolbars(), line);
        CKrUIToolbarItemImpl* second = button(QStringLiteral("Second"), nullptr, QStringLiteral("T2"));
        REQUIRE(group->Toolbars().Add(second));
        const CKrXmlDocument records = tbXml(QStringLiteral(
            "<toolbars>"
            "<changed UID=\"T1\" orientation=\"0\" rows=\"3\"><removed UID=\"B1\"/></changed>"
            "<changed UID=\"T9\" name=\"nobody\"/>"
            "<added UID=\"A1\" index=\"0\"><toolbar UID=\"A1\" name=\"Early\"/></added>"
            "<added UID=\"A2\" index=\"0\"><toolbar UID=\"A2\" name=\"Later\"/></added>"
            "<moved UID=\"T2\" new_index=\"9\"/>"
            "</toolbars>"));
        group->Toolbars().ApplyOverrides(*records.root, true);
        // From Draw and Second: Early goes in at 0, the second record for index 0 puts Later in
        // its place, and moving T2 to 9 ends at the last place. The change for the unknown T9 has
        // no effect.
        CHECK(tbNames(group->Toolbars()) == QStringList{"Later", "Draw", "Second"});
        CKrUIToolbarItemImpl* draw = group->Toolbars().Items()[1];
        // A 0 in a record is a value like any other and replaces the default of 16.
        CHECK(draw->GetOrientation() == 0);
        CHECK(draw->GetRows() == 3);
        // B1 is taken out by the record nested in the change, and the separator stays.
        CHECK(tbNames(draw->Children()) == QStringList{"-"});
    }
}

TEST_CASE("CUI toolbars: orientation, aliases, buttons, flyouts and separators")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = tbDefine(group, QStringLiteral("ID_LINE"));
    struct Case
    {
        const char* orient;
        int orientation;
    };
    // Only the lower-case names of the four sides are known. "Top" falls back to 16 just as
    // "floating" does, unlike the flags of the toolbar elements, where letter case does not
    // matter.
    const Case cases[] = {{"Top", 16}, {"top", 4}, {"bottom", 8}, {"left", 1}, {"right", 2}, {"floating", 16}, {"", 16}};
    for (const Case& c : cases) {
        CAPTURE(c.orient);
        const CKrXmlDocument document = tbXml(
            QStringLiteral("<Toolbar UID=\"TB_DRAW\" xval=\"5\" yval=\"6\" ToolbarOrient=\"%1\">"
                           "<Alias>DRAW</Alias><Alias/><Name>Draw</Name>"
                           "<ToolbarButton UID=\"TBB1\" IsSeparator=\"false\"><Name>Line</Name>"
                           "<MacroRef MenuMacroID=\"ID_LINE\"/></ToolbarButton>"
                           "<ToolbarButton UID=\"TBB2\"><Name>Unknown</Name><MacroRef MenuMacroID=\"ID_NONE\"/></ToolbarButton>"
                           "<ToolbarButton UID=\"TBB3\" IsSeparator=\"true\"/>"
                           "<ToolbarFlyout UID=\"TBF1\" pTargetAlias=\"MODIFY\"><Name>Modify</Name>"
                           "<MacroRef MenuMacroID=\"ID_NONE\"/></ToolbarFlyout>"
                           "</Toolbar>")
                .arg(QString::fromLatin1(c.orient)));
        CKrUIToolbarItemImpl toolbar;
        toolbar.SetGroup(group);
        // The false result does not mean that nothing was imported, as the checks below find the
        // layout, the name and the items in place.
        CHECK_FALSE(toolbar.ImportCUI(*document.root, group));
        CHECK(toolbar.GetOrientation() == c.orientation);
        CHECK(toolbar.GetDefaultXLocation() == 5);
        CHECK(toolbar.GetDefaultYLocation() == 6);
        // The element says nothing about rows; an imported toolbar gets 1, where one read from a
        // toolbar element without the attribute has 0.
        CHECK(toolbar.GetRows() == 1);
        // The empty alias element counts as an entry too.
        CHECK(toolbar.GetAliases().size() == 2);
        CHECK(toolbar.GetName() == QStringLiteral("Draw"));
        CHECK(toolbar.GetObjectName() == group->GetId() + QStringLiteral("_TB_DRAW"));
        // Four items are given and three arrive. The button Unknown is dropped because no
        // definition has the id ID_NONE.
        REQUIRE(tbNames(toolbar.Children()) == QStringList{"Line", "-", "Modify"});
        CHECK(toolbar.Children().Items()[0]->GetDefinition() == line);
        CHECK(toolbar.Children().Items()[2]->GetFlyoutTarget() == QStringLiteral("MODIFY"));
        // The flyout names the same missing command but is kept, because its target is enough for
        // it to work.
        CHECK(toolbar.Children().Items()[2]->GetDefinition() == nullptr);
    }
    // Without group nothing is imported.
    const CKrXmlDocument lone = tbXml(QStringLiteral("<ToolbarButton UID=\"X\"/>"));
    CKrUIToolbarItemImpl item;
    CHECK_FALSE(item.ImportCUIButton(*lone.root, nullptr));
}

TEST_CASE("toolbar elements: a button whose name is a DIESEL expression keeps the mark through a round trip")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    tbDefine(group, QStringLiteral("ID_GRID"));
    const CKrXmlDocument document = tbXml(QStringLiteral(
        "<toolbars><toolbar UID=\"T1\" name=\"View\">"
        "<toolbar UID=\"B1\" name=\"$(if,$(getvar,gridmode),!.)Grid\" definition_ref=\"ID_GRID\" "
        "diesel_label=\"TRUE\"/>"
        "<toolbar UID=\"B2\" name=\"$(plain)\" definition_ref=\"ID_GRID\" diesel_label=\"yes\"/>"
        "<toolbar UID=\"B3\" name=\"Grid\" definition_ref=\"ID_GRID\"/>"
        "</toolbar></toolbars>"));
    CKrUIToolbarItemCollectionImpl& toolbars = group->Toolbars();
    REQUIRE(toolbars.ReadXML(document.root.get(), group, true, false));
    REQUIRE(toolbars.GetCount() == 1);
    const auto& items = toolbars.Items()[0]->Children().Items();
    REQUIRE(items.size() == 3);
    // "true" in any case marks it; anything else does not.
    CHECK(items[0]->IsDieselLabel());
    // The mark comes from the attribute and not from the look of the name: B2 has an expression
    // for a name but the value "yes".
    CHECK_FALSE(items[1]->IsDieselLabel());
    CHECK_FALSE(items[2]->IsDieselLabel());
    CHECK_FALSE(toolbars.Items()[0]->IsDieselLabel());

    // Written only where set, and read back the same.
    CKrXmlElement written(QStringLiteral("toolbars"));
    toolbars.WriteXML(written, true);
    const QString text = tbFlat(written);
    CHECK(text.count(QStringLiteral("diesel_label=\"true\"")) == 1);
    // The expression is written as it was read, not evaluated, and the mark comes out in lower
    // case although the source had TRUE.
    CHECK(text.contains(QStringLiteral("name=\"$(if,$(getvar,gridmode),!.)Grid\" definition_ref=\"ID_GRID\" "
                                       "diesel_label=\"true\"")));
    CKrUIToolbarItemCollectionImpl again;
    REQUIRE(again.ReadXML(&written, group, true, false));
    REQUIRE(again.GetCount() == 1);
    const auto& back = again.Items()[0]->Children().Items();
    REQUIRE(back.size() == 3);
    CHECK(back[0]->IsDieselLabel());
    CHECK_FALSE(back[1]->IsDieselLabel());
}
