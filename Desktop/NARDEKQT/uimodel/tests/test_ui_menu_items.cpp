// Menu items and their collections: the "menu" element, label prefixes,
// UIDs on insertion, context-menu search, override records and copies.
#include "KrUIGroupImpl.h"
#include "KrUIMenuItemImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrXmlTree.h"
#include <QTemporaryDir>

namespace {
// Returns a raw pointer that nobody owns yet: the caller hands it to a collection or wraps it in a
// unique_ptr. Both keys stay empty, and with the default type 0 and no uid the item has no UID
// until a list gives it one.
CKrUIMenuItemImpl* menuItem(const QString& name, CKrUIItemDefinition* definition = nullptr, int type = 0,
                            const QString& uid = QString())
{
    auto* item = KrUIMenuItemImpl(NewKrUIMenuItem(type, CKrString(), CKrString(), CKrString(uid)));
    item->SetName(CKrString(name));
    item->SetDefinition(definition);
    return item;
}

// An empty name is what makes an item a separator; there is no type for it. The XML form is the
// same, so a menu element with name='' reads back as one.
CKrUIMenuItemImpl* menuSeparator()
{
    return menuItem(QString());
}

// REQUIRE ends the test on text that does not parse, so callers can dereference root at once.
// Where the result is used as a temporary, the document lives only to the end of that statement,
// so the reader may use the element only during the call.
CKrXmlDocument menuXml(const QString& text)
{
    CKrXmlDocument document;
    REQUIRE(KrReadXml(text.toUtf8(), document));
    return document;
}

// The element written without declaration and line breaks.
QString flatMenuXml(const CKrXmlElement& element)
{
    // The element is cloned under a document of its own because the writer takes a whole document,
    // and the caller's tree must stay as it is for further checks.
    CKrXmlDocument document;
    document.root = element.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    // This relies on the writer putting out a declaration. Without one indexOf gives -1, and
    // mid(1) would cut the opening bracket of the root element.
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

// Shows a list's order as plain strings, with "-" for a separator. Only this level is listed;
// children need a call of their own.
QStringList menuNames(const CKrUIMenuItemCollectionImpl& list)
{
    QStringList out;
    for (const CKrUIMenuItemImpl* item : list.Items())
        out << (item->IsSeparator() ? QStringLiteral("-") : QString(item->GetName()));
    return out;
}

// The definition has to be in the group's collection, not merely exist, since menu elements name
// it by ID in definition_ref and a load looks that ID up in the group. REQUIRE stops the test if
// the collection refuses it, for then the pointer would have no owner.
CKrUIItemDefinition* defineIn(CKrUIGroup* group, const QString& id, const QString& command = QString())
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
    definition->SetCommand(CKrString(command));
    REQUIRE(group->GetItemDefinitions()->Add(definition));
    return definition;
}
} // namespace

// Saves one group, loads the file into a second group, saves that and compares the two files.
// Equal bytes alone would also result if both saves left out the same thing, so the loaded objects
// are checked one by one afterwards.
TEST_CASE("a group's menus and context menus survive a load and a save byte for byte")
{
    UIModelWorld world;
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.xml"));
    const QString second = folder.filePath(QStringLiteral("second.xml"));

    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main"), first));
    CKrUIItemDefinition* line = defineIn(group, QStringLiteral("ID_LINE"), QStringLiteral("^C^C_LINE"));
    CKrUIItemDefinition* open = defineIn(group, QStringLiteral("ID_OPEN"), QStringLiteral("^C^C_OPEN"));

    // File > Draw > More > Line, with separators and aliases on the way.
    CKrUIMenuItemImpl* file = menuItem(QStringLiteral("&File"));
    // Two aliases are set so that the lookup after the load can use the second one, which shows
    // that more than the first alias was stored and read.
    file->AddAlias(CKrString("POP1"));
    file->AddAlias(CKrString("FILEMENU"));
    // The tree is built from the top down: each parent is already in the group when its children
    // are added, so the children are inserted into lists that belong to the group.
    REQUIRE(group->GetMenus()->Add(file));
    CKrUIMenuItemImpl* draw = menuItem(QStringLiteral("&Draw"), open);
    file->Children().Add(menuItem(QStringLiteral("&Open"), open));
    file->Children().Add(menuSeparator());
    file->Children().Add(draw);
    CKrUIMenuItemImpl* more = menuItem(QStringLiteral("~More"));
    draw->Children().Add(more);
    more->Children().Add(menuItem(QStringLiteral("!.Line"), line));
    more->Children().Add(menuSeparator());
    more->Children().Add(menuItem(QStringLiteral("Line again"), line));

    // Each context menu type from 2 to 6 is made once, with an object-class key only for type 5
    // and a second key only for type 6. The order matters below, where a menu is found at index
    // type - 2: type 5 at 3, type 6 at 4.
    for (int type : {2, 3, 4, 5, 6}) {
        auto* context = KrUIMenuItemImpl(NewKrUIMenuItem(type, CKrString(type == 5 ? "HATCH" : ""),
                                                         CKrString(type == 6 ? "GRIPS" : ""), CKrString()));
        context->SetName(CKrString(QStringLiteral("Context %1").arg(type)));
        // On reading, an alias OBJECT_HATCH sets the object-class key to HATCH, so this alias
        // carries the key through the file.
        if (type == 5)
            context->AddAlias(CKrString("OBJECT_HATCH"));
        REQUIRE(group->GetContextMenus()->Add(context));
        context->Children().Add(menuItem(QStringLiteral("Line"), line));
    }
    REQUIRE(group->SaveXMLFile(CKrString(first)));

    // The second group starts without definitions or menus of its own making, so whatever it holds
    // after the load came from the file.
    auto* loaded = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Loaded"), second));
    REQUIRE(loaded->LoadXMLFile(CKrString(first), false));
    REQUIRE(loaded->SaveXMLFile(CKrString(second)));
    CHECK(readBytes(second) == readBytes(first));

    // What was read: the tree, the types, the keys, the aliases.
    REQUIRE(loaded->Menus().GetCount() == 1);
    CKrUIMenuItemImpl* loadedFile = loaded->Menus().Items()[0];
    CHECK(menuNames(loadedFile->Children()) == QStringList({"&Open", "-", "&Draw"}));
    CKrUIMenuItemImpl* loadedMore = loadedFile->Children().Items()[2]->Children().Items()[0];
    CHECK(loadedMore->GetParentImpl() == loadedFile->Children().Items()[2]);
    CHECK(menuNames(loadedMore->Children()) == QStringList({"!.Line", "-", "Line again"}));
    // The pointer is compared with the definition in the loaded group, not with the one in the
    // first group: a reference must resolve to the group that is being read.
    CHECK(loadedMore->Children().Items()[0]->GetDefinition() == loaded->GetItemDefinitions()->Find(CKrString("ID_LINE")));
    CHECK(loaded->FindMenuByAlias(CKrString("FILEMENU")) == loadedFile);
    REQUIRE(loaded->ContextMenus().GetCount() == 5);
    CHECK(loaded->ContextMenus().Items()[3]->GetType() == 5);
    CHECK(loaded->ContextMenus().Items()[3]->GetObjectClassKey() == QStringLiteral("HATCH"));
    CHECK(loaded->ContextMenus().Items()[4]->GetSecondKey().isEmpty()); // the second key is not stored
}

// The body runs anew for each SUBCASE, so each starts with a fresh world and group and may define
// ID_LINE without meeting one from a neighbour.
TEST_CASE("the menu element's attributes, types and aliases")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));

    SUBCASE("a missing type reads as 0, whatever the item had")
    {
        // The item starts as type 4 so that a 0 after the read must have been written by ReadXML.
        // The second read gives 'x5', which is no number and also ends as 0, not as 5 or as the
        // old value.
        std::unique_ptr<CKrUIMenuItemImpl> item(KrUIMenuItemImpl(NewKrUIMenuItem(4, {}, {}, {})));
        item->ReadXML(*menuXml(QStringLiteral("<menu UID='u' name='n'/>")).root, group, false);
        CHECK(item->GetType() == 0);
        item->ReadXML(*menuXml(QStringLiteral("<menu type='x5'/>")).root, group, false);
        CHECK(item->GetType() == 0);
    }
    SUBCASE("an alias OBJECT_<class> sets the object-class key; other aliases only count as aliases")
    {
        struct Case
        {
            const char* aliases;
            const char* key;
        };
        // The prefix is exact and case-sensitive: "OBJECTS_X" and "object_HATCH" leave the key
        // empty, and a bare "OBJECT_" has nothing after it to take. With two such aliases the last
        // one wins, and only the prefix is cut, so "OBJECT_B_C" gives "B_C".
        const Case cases[] = {
            {"<alias Alias='OBJECT_HATCH'/><alias Alias='POP5'/>", "HATCH"},
            {"<alias Alias='OBJECTS_X'/>", ""},
            {"<alias Alias='OBJECT_'/>", ""},
            {"<alias Alias='OBJECT_A'/><alias Alias='OBJECT_B_C'/>", "B_C"},
            {"<alias Alias='object_HATCH'/>", ""},
        };
        for (const Case& c : cases) {
            CAPTURE(c.aliases);
            std::unique_ptr<CKrUIMenuItemImpl> item(KrUIMenuItemImpl(NewKrUIMenuItem(0, {}, CKrString("K2"), {})));
            // The key is emptied before the read, so what it holds afterwards can come only from
            // the aliases.
            item->SetObjectClassKey(CKrString());
            const QString text = QStringLiteral("<menu><aliases>%1</aliases></menu>").arg(QLatin1String(c.aliases));
            item->ReadXML(*menuXml(text).root, group, false);
            CHECK(item->GetObjectClassKey() == QLatin1String(c.key));
            // An alias that sets the key stays in the alias list as well: the first case has two
            // alias elements, so the length must be 2.
            CHECK(item->GetAliases().length() == unsigned(menuXml(text).root->firstDescendant(QStringLiteral("aliases"))->childCount()));
        }
    }
    // The first read fills the list with "Pop"; the second, with the merge flag true, meets "POP"
    // and "New". The spelling already there is kept and only "New" is appended, which gives Pop,
    // New.
    SUBCASE("merging skips an alias the item has in another letter case")
    {
        std::unique_ptr<CKrUIMenuItemImpl> item(menuItem(QStringLiteral("x")));
        item->ReadXML(*menuXml(QStringLiteral("<menu><aliases><alias Alias='Pop'/></aliases></menu>")).root, group, false);
        item->ReadXML(*menuXml(QStringLiteral("<menu><aliases><alias Alias='POP'/><alias Alias='New'/></aliases></menu>")).root,
                      group, true);
        CHECK(item->GetAliases() == OdArray<CKrString>({CKrString("Pop"), CKrString("New")}));
    }
    // The two optional parts behave differently: an empty UID leaves its attribute out, while a
    // missing definition still writes definition_ref with an empty value. Type 0 is not written,
    // which fits the reader taking a missing type as 0.
    SUBCASE("a type-0 item without aliases writes exactly UID, name and definition_ref")
    {
        CKrUIItemDefinition* line = defineIn(group, QStringLiteral("ID_LINE"));
        std::unique_ptr<CKrUIMenuItemImpl> item(menuItem(QStringLiteral("Line"), line, 0, QStringLiteral("u1")));
        CKrXmlDocument document = menuXml(QStringLiteral("<p/>"));
        item->WriteXML(*document.root);
        CHECK(flatMenuXml(*document.root) == QStringLiteral("<p><menu UID=\"u1\" name=\"Line\" definition_ref=\"ID_LINE\"/></p>"));
        item->SetUID(CKrString());
        item->SetDefinition(nullptr);
        CKrXmlDocument second = menuXml(QStringLiteral("<p/>"));
        item->WriteXML(*second.root);
        CHECK(flatMenuXml(*second.root) == QStringLiteral("<p><menu name=\"Line\" definition_ref=\"\"/></p>"));
    }
    SUBCASE("a context menu made without UID gets one; an ordinary item does not")
    {
        std::unique_ptr<CKrUIMenuItem> context(NewKrUIMenuItem(5, {}, {}, {}));
        std::unique_ptr<CKrUIMenuItem> ordinary(NewKrUIMenuItem(0, {}, {}, {}));
        // The pattern asks for braces around 36 characters that are lower-case hex digits or
        // dashes. It checks the form only, not where the dashes stand.
        CHECK(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(context->GetUID()).hasMatch());
        CHECK(ordinary->GetUID().isEmpty());
    }
}

// Only the first prefix is taken off, and the rest is text: "~!.Foo" is disabled, has the text
// "!.Foo" and does not count as checked. A lone "!" is no prefix, but "!." is one even with
// nothing after it.
TEST_CASE("label prefixes: one prefix per label, and the name operations")
{
    struct Case
    {
        const char* label;
        const char* text;
        bool disabled;
        bool checked;
    };
    const Case cases[] = {
        {"", "", false, false},       {"~Foo", "Foo", true, false}, {"!.Foo", "Foo", false, true},
        {"~!.Foo", "!.Foo", true, false}, {"!", "!", false, false},    {"!.", "", false, true},
        {"Foo~", "Foo~", false, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.label);
        // The outputs start with values that are wrong for the empty label, so the parser must set
        // all three on each call, also when it finds no prefix.
        CKrString text(QStringLiteral("stale"));
        bool disabled = true, checked = true;
        ParseMenuLabelPrefix(CKrString(c.label), text, disabled, checked);
        CHECK(text == QLatin1String(c.text));
        CHECK(disabled == c.disabled);
        CHECK(checked == c.checked);
    }

    // The state is kept in the name itself. Checking twice adds "!." once; disabling puts "~" in
    // front, giving "~!.Foo", and IsChecked then answers false because it sees only the first
    // prefix. Enabling takes "~" off again and brings the check mark back to the front, where
    // unchecking can remove it.
    std::unique_ptr<CKrUIMenuItemImpl> item(menuItem(QStringLiteral("Foo")));
    item->SetChecked(true);
    CHECK(item->GetName() == QStringLiteral("!.Foo"));
    CHECK(item->IsChecked());
    item->SetChecked(true);
    CHECK(item->GetName() == QStringLiteral("!.Foo"));
    item->SetEnabled(false);
    CHECK(item->GetName() == QStringLiteral("~!.Foo"));
    CHECK_FALSE(item->IsChecked());
    item->SetEnabled(true);
    item->SetChecked(false);
    CHECK(item->GetName() == QStringLiteral("Foo"));
    CHECK_FALSE(item->HasCheckMark());
    std::unique_ptr<CKrUIMenuItemImpl> empty(menuItem(QString()));
    empty->SetEnabled(false);
    CHECK(empty->GetName() == QStringLiteral("~"));
}

TEST_CASE("inserting into menu lists: UIDs in a group's lists only, positions, refusals, parents")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIMenuItemCollection* menus = group->GetMenus();

    CKrUIMenuItemImpl* a = menuItem(QStringLiteral("A"));
    CKrUIMenuItemImpl* gap = menuSeparator();
    // Entering a group's list gives an ordinary item a UID and its group. A separator is accepted
    // but stays without a UID, so it can be told apart later only by its position.
    REQUIRE(menus->Add(a));
    REQUIRE(menus->Add(gap));
    CHECK(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(a->GetUID()).hasMatch());
    CHECK(a->GetGroup() == group);
    CHECK(gap->GetUID().isEmpty());
    // An item already in the list and a null pointer are both refused with false and leave the
    // list unchanged, as the order checked below confirms.
    CHECK_FALSE(menus->Add(a));
    CHECK_FALSE(menus->Add(nullptr));

    CKrUIMenuItemImpl* first = menuItem(QStringLiteral("First"));
    // A null anchor means the front of the list, not the end.
    CHECK(menus->InsertAfter(nullptr, first));
    // The stranger never enters a list, so the unique_ptr has to free it. The refused insertion
    // leaves afterA with the caller, which is why the same object can be inserted in the next
    // step.
    std::unique_ptr<CKrUIMenuItemImpl> stranger(menuItem(QStringLiteral("Stranger")));
    CKrUIMenuItemImpl* afterA = menuItem(QStringLiteral("AfterA"));
    CHECK_FALSE(menus->InsertAfter(stranger.get(), afterA));
    CHECK(menus->InsertAfter(a, afterA));
    CKrUIMenuItemImpl* last = menuItem(QStringLiteral("Last"));
    // The list holds four items here, so index 99 is past the end; the item is then appended at
    // index 4 and not refused.
    CHECK(static_cast<CKrUIMenuItemCollectionImpl*>(menus)->InsertAt(last, 99));
    CHECK(menuNames(*static_cast<CKrUIMenuItemCollectionImpl*>(menus)) ==
          QStringList({"First", "A", "AfterA", "-", "Last"}));

    // Children of an item of the group get UIDs and know their parent.
    CKrUIMenuItemImpl* child = menuItem(QStringLiteral("Child"));
    REQUIRE(a->GetItems()->Add(child));
    CHECK_FALSE(child->GetUID().isEmpty());
    CHECK(child->GetParent() == a);
    // Remove detaches the child and clears its parent but does not destroy it, so ownership
    // returns to the caller. The delete has to wait until after the second Remove, which still
    // uses the pointer.
    CHECK(a->GetItems()->Remove(child));
    CHECK(child->GetParent() == nullptr);
    CHECK_FALSE(a->GetItems()->Remove(child));
    delete child;

    // A list of no group (a workspace's) gives no UIDs.
    CKrUIMenuItemCollectionImpl loose;
    CKrUIMenuItemImpl* plain = menuItem(QStringLiteral("Plain"));
    REQUIRE(loose.Add(plain));
    CHECK(plain->GetUID().isEmpty());
}

// The type has to match first, and what else counts depends on it. Type 2 is found whatever keys
// are passed, type 5 goes by object class, type 6 by second key, and among equal candidates the
// first in the list wins.
TEST_CASE("finding context menus by type, object class and second key")
{
    UIModelWorld world;
    CKrUIMenuItemCollectionImpl list;
    const auto add = [&](int type, const char* objectClass, const char* secondKey, const char* name) {
        auto* item = KrUIMenuItemImpl(NewKrUIMenuItem(type, CKrString(objectClass), CKrString(secondKey), {}));
        item->SetName(CKrString(name));
        list.Add(item);
    };
    add(2, "", "", "default");
    add(3, "", "", "selection one");
    add(3, "", "", "selection two");
    add(5, "Line", "", "line");
    // The stored class is a pattern, searched for inside the name and without regard to letter
    // case: "MyHatchEntity" matches from its third character on.
    add(5, "Hatch.*$", "", "hatch pattern");
    // The unclosed bracket makes this an invalid expression. It must match nothing, not even the
    // text "(bad", and must not disturb the search for other classes.
    add(5, "(bad$", "", "invalid pattern");
    add(6, "", "Grips", "grips");

    struct Case
    {
        int type;
        const char* objectClass;
        const char* secondKey;
        const char* found;
    };
    // A null in the last column means that nothing may be found. Empty keys for types 5 and 6
    // belong there: they are not wildcards.
    const Case cases[] = {
        {3, "", "", "selection one"},
        {2, "Line", "x", "default"},
        {5, "LINE", "", "line"},
        {5, "MyHatchEntity", "", "hatch pattern"},
        {5, "", "", nullptr},
        {5, "(bad", "", nullptr},
        {5, "Circle", "", nullptr},
        {6, "", "GRIPS", "grips"},
        {6, "", "", nullptr},
        {6, "", "other", nullptr},
        {4, "", "", nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.objectClass);
        CKrUIMenuItem* found = list.FindContextMenu(c.type, CKrString(c.objectClass), CKrString(c.secondKey));
        // The null test comes first so that a failed search is reported instead of dereferenced.
        // The extra parentheses are needed because the check macro cannot take apart an expression
        // with && in it.
        if (c.found)
            CHECK((found && found->GetName() == QLatin1String(c.found)));
        else
            CHECK(found == nullptr);
    }
    // Names are compared with letter case, unlike the object class and second key above.
    CHECK(list.FindByName(CKrString("line")) != nullptr);
    CHECK(list.FindByName(CKrString("LINE")) == nullptr);
}

// Merging matches by UID and changes the item in place, so pointers held elsewhere stay good; the
// test compares the address for this. The separator, which the second text does not mention, stays
// where it is.
TEST_CASE("merge-reading a menu list updates items by UID and drops obsolete ones")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    auto& menus = *static_cast<CKrUIMenuItemCollectionImpl*>(group->GetMenus());
    menus.ReadXML(*menuXml(QStringLiteral("<menus><menu UID='a' name='A'/><menu name=''/><menu UID='b' name='B'/></menus>")).root,
                  group, false);
    REQUIRE(menuNames(menus) == QStringList({"A", "-", "B"}));
    CKrUIMenuItemImpl* a = menus.Items()[0];

    // Item b is dropped though its flag is written 'TRUE', so the value is read without regard to
    // case. Item d is obsolete on arrival and must not appear in the list.
    menus.ReadXML(*menuXml(QStringLiteral("<menus><menu UID='a' name='A2'/><menu UID='b' name='B' obsolete='TRUE'/>"
                                        "<menu UID='c' name='C'/><menu UID='d' name='D' obsolete='true'/></menus>"))
                       .root,
                  group, true);
    CHECK(menuNames(menus) == QStringList({"A2", "-", "C"}));
    CHECK(menus.Items()[0] == a);
    // The counters cover the whole world, so any further item made in this test would change the
    // result. Three items may be left alive: A2, the separator and C. A b or d taken off the list
    // but not deleted would make it more.
    CHECK(world.ui.menuItemsMade - world.ui.menuItemsDeleted == 3);
}

TEST_CASE("menu override records: separators by position, items by UID, nested records")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* line = defineIn(group, QStringLiteral("ID_LINE"));
    CKrUIItemDefinition* arc = defineIn(group, QStringLiteral("ID_ARC"));

    SUBCASE("a separator taken out: B moves to 1 and the base separator is removed")
    {
        // These lists belong to no group and get no UIDs on insertion, so the UIDs are given by
        // hand. Equal UIDs are what pairs an item in one list with its counterpart in the other.
        CKrUIMenuItemCollectionImpl base, current;
        base.Add(menuItem(QStringLiteral("A"), nullptr, 0, QStringLiteral("a")));
        base.Add(menuSeparator());
        base.Add(menuItem(QStringLiteral("B"), nullptr, 0, QStringLiteral("b")));
        current.Add(menuItem(QStringLiteral("A"), nullptr, 0, QStringLiteral("a")));
        current.Add(menuItem(QStringLiteral("B"), nullptr, 0, QStringLiteral("b")));
        // B goes from index 2 to index 1, which gives the moved record. The separator has no UID
        // to name, so its removal is recorded with an empty one.
        CKrXmlDocument document = menuXml(QStringLiteral("<menus/>"));
        CHECK(current.WriteOverrides(*document.root, base));
        CHECK(flatMenuXml(*document.root) ==
              QStringLiteral("<menus><moved UID=\"b\" new_index=\"1\"/><removed UID=\"\"/></menus>"));

        // Applied to the base, the records give the current list.
        base.ApplyOverrides(*document.root);
        CHECK(menuNames(base) == QStringList({"A", "B"}));
    }
    SUBCASE("a separator put in: an added record with only its index, applied as a separator")
    {
        CKrUIMenuItemCollectionImpl base, current;
        base.Add(menuItem(QStringLiteral("A"), nullptr, 0, QStringLiteral("a")));
        base.Add(menuItem(QStringLiteral("B"), nullptr, 0, QStringLiteral("b")));
        base.Add(menuItem(QStringLiteral("C"), nullptr, 0, QStringLiteral("c")));
        // The index is the place in the resulting list: inserting at 2 pushes C from 2 to 3.
        CKrXmlDocument document = menuXml(QStringLiteral("<menus><added index='2'/></menus>"));
        base.ApplyOverrides(*document.root);
        CHECK(menuNames(base) == QStringList({"A", "B", "-", "C"}));
        CHECK(base.Items()[2]->GetUID().isEmpty());

        current.Add(menuItem(QStringLiteral("A"), nullptr, 0, QStringLiteral("a")));
        current.Add(menuSeparator());
        current.Add(menuItem(QStringLiteral("B"), nullptr, 0, QStringLiteral("b")));
        CKrUIMenuItemCollectionImpl plain;
        plain.Add(menuItem(QStringLiteral("A"), nullptr, 0, QStringLiteral("a")));
        plain.Add(menuItem(QStringLiteral("B"), nullptr, 0, QStringLiteral("b")));
        // The new separator stands at 1, so B is at 2 instead of 1. That shift alone is enough for
        // a moved record, since positions are compared as plain indexes.
        CKrXmlDocument written = menuXml(QStringLiteral("<menus/>"));
        current.WriteOverrides(*written.root, plain);
        CHECK(flatMenuXml(*written.root) ==
              QStringLiteral("<menus><added index=\"1\"/><moved UID=\"b\" new_index=\"2\"/></menus>"));
    }
    SUBCASE("changed items: name, definition, type, aliases and their children's records")
    {
        auto& menus = *static_cast<CKrUIMenuItemCollectionImpl*>(group->GetMenus());
        CKrUIMenuItemImpl* was = menuItem(QStringLiteral("Draw"), nullptr, 0, QStringLiteral("d"));
        was->Children().Add(menuItem(QStringLiteral("Line"), line, 0, QStringLiteral("l")));
        CKrUIMenuItemCollectionImpl base;
        base.Add(was);
        // The new state differs from the old in three ways: an alias is added, child l is renamed
        // and child r is new. The changed record for d nests all of it, names only the attribute
        // that differs for l, and carries a whole menu element for r, which the base does not
        // have.
        CKrUIMenuItemImpl* now = menuItem(QStringLiteral("Draw"), nullptr, 0, QStringLiteral("d"));
        now->AddAlias(CKrString("POP2"));
        now->Children().Add(menuItem(QStringLiteral("Lines"), line, 0, QStringLiteral("l")));
        now->Children().Add(menuItem(QStringLiteral("Arc"), arc, 0, QStringLiteral("r")));
        CKrUIMenuItemCollectionImpl current;
        current.Add(now);
        CKrXmlDocument document = menuXml(QStringLiteral("<menus/>"));
        CHECK(current.WriteOverrides(*document.root, base));
        CHECK(flatMenuXml(*document.root) ==
              QStringLiteral("<menus><changed UID=\"d\"><aliases><added value=\"POP2\"/></aliases>"
                             "<changed UID=\"l\" name=\"Lines\"/>"
                             "<added UID=\"r\" index=\"1\"><menu UID=\"r\" name=\"Arc\" definition_ref=\"ID_ARC\"/></added>"
                             "</changed></menus>"));

        // An unchanged item writes nothing.
        CKrXmlDocument same = menuXml(QStringLiteral("<menus/>"));
        // The return value tells whether anything was written, so comparing a list with itself
        // must give false.
        CHECK_FALSE(base.WriteOverrides(*same.root, base));

        // Applying to the group's list (whose definitions the records name).
        CKrUIMenuItemImpl* target = menuItem(QStringLiteral("Draw"), nullptr, 0, QStringLiteral("d"));
        menus.Add(target);
        target->Children().Add(menuItem(QStringLiteral("Line"), line, 0, QStringLiteral("l")));
        menus.ApplyOverrides(*document.root);
        CHECK(target->GetAliases() == OdArray<CKrString>({CKrString("POP2")}));
        CHECK(menuNames(target->Children()) == QStringList({"Lines", "Arc"}));
        CHECK(target->Children().Items()[1]->GetDefinition() == arc);
        CHECK(target->Children().Items()[1]->GetParentImpl() == target);

        // "definition_ref" empty drops the definition; a type is taken.
        CKrUIMenuItemImpl* lines = target->Children().Items()[0];
        lines->ApplyChanges(*menuXml(QStringLiteral("<changed UID='l' definition_ref='' type='3'/>")).root);
        CHECK(lines->GetDefinition() == nullptr);
        CHECK(lines->GetType() == 3);
    }
    SUBCASE("an item whose definition changed id is added under a new UID")
    {
        CKrUIMenuItemCollectionImpl base, current;
        base.Add(menuItem(QStringLiteral("X"), line, 0, QStringLiteral("x")));
        current.Add(menuItem(QStringLiteral("X"), arc, 0, QStringLiteral("x")));
        // Queues the next UID to be handed out, which makes the expected text fixed. It has to be
        // queued before WriteOverrides, which asks for the new UID.
        world.ui.uids << QStringLiteral("{new}");
        CKrXmlDocument document = menuXml(QStringLiteral("<menus/>"));
        current.WriteOverrides(*document.root, base);
        CHECK(flatMenuXml(*document.root) ==
              QStringLiteral("<menus><added UID=\"{new}\" index=\"0\"><menu UID=\"{new}\" name=\"X\" definition_ref=\"ID_ARC\"/>"
                             "</added><removed UID=\"x\"/></menus>"));
        // The new UID goes into the record only: writing overrides must not change the list it
        // describes.
        CHECK(current.Items()[0]->GetUID() == QStringLiteral("x"));
    }
}

TEST_CASE("copies of menu trees are new objects outside any group, and keep the use counts right")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* line = defineIn(group, QStringLiteral("ID_LINE"));
    CKrUIMenuItemImpl* popup = menuItem(QStringLiteral("Draw"));
    popup->AddAlias(CKrString("POP1"));
    REQUIRE(group->GetMenus()->Add(popup));
    popup->Children().Add(menuItem(QStringLiteral("Line"), line));
    popup->Children().Add(menuItem(QStringLiteral("Line 2"), line));
    // Taken after the tree is complete, so the differences below come from the copy alone. Two
    // children use the definition and the popup uses none, hence used + 2.
    const int used = line->GetUseCount();

    {
        // The inner scope ends the copy's life before the last check: destroying the list must
        // destroy its items, and each must give back its use of the definition.
        CKrUIMenuItemCollectionImpl copy;
        copy.CopyFrom(*static_cast<CKrUIMenuItemCollectionImpl*>(group->GetMenus()));
        REQUIRE(copy.GetCount() == 1);
        CKrUIMenuItemImpl* copied = copy.Items()[0];
        CHECK(copied != popup);
        // A copy keeps the UID but not the aliases, so POP1 still belongs to the original alone.
        CHECK(copied->GetUID() == popup->GetUID());
        CHECK(copied->GetAliases().isEmpty());
        CHECK(copied->GetGroup() == nullptr);
        CHECK_FALSE(copy.IsGroupOwned());
        REQUIRE(copied->Children().GetCount() == 2);
        CHECK(copied->Children().Items()[0] != popup->Children().Items()[0]);
        CHECK(copied->Children().Items()[1]->GetName() == QStringLiteral("Line 2"));
        CHECK(copied->Children().Items()[1]->GetDefinition() == line);
        CHECK(line->GetUseCount() == used + 2);
    }
    CHECK(line->GetUseCount() == used);
}

// The alias is looked up with and without the group name in front, first after a plain read, then
// after a merge that brings the same alias again, and last after the item is dropped as obsolete.
TEST_CASE("an alias of a destroyed menu item finds nothing")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    auto& menus = *static_cast<CKrUIMenuItemCollectionImpl*>(group->GetMenus());
    menus.ReadXML(*menuXml(QStringLiteral("<menus><menu UID='a' name='A'><aliases><alias Alias='POP1'/></aliases></menu></menus>"))
                       .root,
                  group, false);
    REQUIRE(group->FindMenuByAlias(CKrString("G.POP1")) == menus.Items()[0]);
    // Merging the same item again keeps the alias on it.
    menus.ReadXML(*menuXml(QStringLiteral("<menus><menu UID='a' name='A'><aliases><alias Alias='POP1'/></aliases></menu></menus>"))
                       .root,
                  group, true);
    REQUIRE(menus.GetCount() == 1);
    CHECK(group->FindMenuByAlias(CKrString("POP1")) == menus.Items()[0]);
    menus.ReadXML(*menuXml(QStringLiteral("<menus><menu UID='a' obsolete='true'/></menus>")).root, group, true);
    CHECK(menus.GetCount() == 0);
    // The item was destroyed by the merge, so a lookup that still knew the alias would return a
    // dangling pointer; destroying an item has to take its aliases out of the search too.
    CHECK(group->FindMenuByAlias(CKrString("POP1")) == nullptr);
}
