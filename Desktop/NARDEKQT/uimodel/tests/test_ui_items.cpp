// Items, collections, definition references, iterators and override records.
#include "KrUIInterimSections.h"
#include "KrUIRibbonHelpMenuImpl.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrUIOverrides.h"

namespace {
using Item = CKrUIRibbonHelpMenuItemImpl;

// The item lives on the heap and belongs to the test until a collection takes it. Binding a
// definition here already counts as a use of it, before the item is in a collection.
Item* item(const QString& uid, CKrUIItemDefinition* definition = nullptr)
{
    auto* made = new Item(CKrString(uid));
    made->SetDefinition(definition);
    return made;
}

// Keeps the list's order and gives an empty string for an item without a UID, so one comparison
// checks membership, order and separators together.
QStringList uids(const OdArray<Item*>& items)
{
    QStringList list;
    for (const Item* i : items)
        list << i->GetUID();
    return list;
}

// An ordered kind keyed by "UID" over plain items, for the record
// algorithms; it counts the items it destroys.
struct OrderedKind
{
    // Add and Remove work through this pointer, so it must point at the list being changed before
    // records are applied. Writing records does not touch it and also runs while it is null.
    OdArray<Item*>* items = nullptr;
    // UIDs in the order of destruction. The list grows over the life of the kind, so a test that
    // applies several sets of records has to clear it in between.
    QStringList destroyed;

    QString RecordKey() const { return QStringLiteral("UID"); }
    bool Ordered() const { return true; }
    CKrString Key(const Item& i) const { return i.GetUID(); }
    // Lets the record writer see that an item with an unchanged UID is bound to a definition with
    // another id, which makes it a new item.
    const CKrUIItemDefinition* Definition(const Item& i) const { return i.GetDefinition(); }
    // Returns null for a missing element or a tag other than "entry", and the record then adds
    // nothing. The new item takes the UID passed in, not one read from the element, so a bare
    // <entry/> is enough.
    Item* Make(const CKrXmlElement* element, const CKrString& uid)
    {
        return element && element->tagName() == QLatin1String("entry") ? new Item(uid) : nullptr;
    }
    // Appends and is told no position; honouring a record's index is left to the algorithm, which
    // is handed the same list.
    bool Add(Item* i)
    {
        items->append(i);
        return true;
    }
    // Takes the item out of the list without deleting it; Destroy is the separate step that ends
    // its life.
    void Remove(Item* i) { items->remove(i); }
    void Destroy(Item* i)
    {
        // The UID has to be noted before the delete, since the item cannot be read afterwards.
        destroyed << i->GetUID();
        delete i;
    }
    void ApplyChanges(Item&, const CKrXmlElement&) {}
    // Reports that two items with the same key do not differ, so this kind gives rise to no
    // "changed" records.
    bool WriteChanges(const Item&, const Item&, CKrXmlElement&) { return false; }
    // The UID comes as a parameter because it can differ from the item's own: an item whose
    // definition id changed is written under a new UID while the live item keeps the old one.
    void Write(const Item&, CKrXmlElement& parent, const CKrString& uid)
    {
        parent.appendElement(QStringLiteral("entry")).setAttribute(QStringLiteral("UID"), uid);
    }
};

// Works on a clone because the document takes over its root, and the tests go on to apply the same
// section. The text must begin with an XML declaration, as everything up to the first "?>" is cut
// off.
QString written(const CKrXmlElement& section)
{
    CKrXmlDocument document;
    document.root = section.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

// The array holds plain pointers, so emptying it alone would leak the items. They are deleted
// directly and not through Destroy, so nothing is added to the kind's destroyed list.
void clear(OdArray<Item*>& items)
{
    for (Item* i : items)
        delete i;
    items.clear();
}
} // namespace

TEST_CASE("items entering a collection take its group and a UID that none of its items has")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIRibbonHelpMenuItemCollection* items = group->GetRibbonHelpMenuItems();
    // The repeated {a} forces a collision: first takes {a}, second is offered {a} again, refuses
    // it and draws {b}. That makes three CreateUID calls, and named, which brings its own UID,
    // draws none.
    world.ui.uids = QStringList{QStringLiteral("{a}"), QStringLiteral("{a}"), QStringLiteral("{b}")};
    // Forgets the calls made while the group was set up, so that the count below covers the adds
    // alone.
    world.ui.calls.clear();

    // Named, so that they are no separators (which keep their empty UID).
    Item* first = item(QString());
    Item* second = item(QString());
    first->SetName(CKrString("First"));
    second->SetName(CKrString("Second"));
    Item* named = item(QStringLiteral("{kept}"));
    CHECK_FALSE(items->Add(nullptr));
    REQUIRE(items->Add(first));
    REQUIRE(items->Add(second));
    REQUIRE(items->Add(named));
    CHECK(first->GetUID() == QStringLiteral("{a}"));
    CHECK(second->GetUID() == QStringLiteral("{b}"));
    CHECK(named->GetUID() == QStringLiteral("{kept}"));
    CHECK(world.ui.calls.count(QStringLiteral("CreateUID")) == 3);
    CHECK(first->GetGroup() == group);
    CHECK(items->GetCount() == 3);
    // The valid positions are 0 to 2; an index equal to the count gives null.
    CHECK(items->GetAt(3) == nullptr);
    // After Remove the collection no longer owns the item, so the test has to delete it.
    items->Remove(second);
    CHECK(items->GetCount() == 2);
    delete second;
}

TEST_CASE("an item's definition is always one of the item's group")
{
    UIModelWorld world;
    CKrUIGroup* g = world.group(QStringLiteral("G"));
    CKrUIGroup* h = world.group(QStringLiteral("H"));
    CKrUIItemDefinition* onlyInH = world.ui.CreateItemDefinition(CKrString("ID_X"), nullptr);
    onlyInH->SetName(CKrString("Name"));
    // The trailing blank is deliberate: the copy's command is expected back as "^C^C_X" without
    // it.
    onlyInH->SetCommand(CKrString("^C^C_X "));
    onlyInH->SetDescription(CKrString("Help"));
    onlyInH->SetDarkIcon(CKrString("dark.png"), CKrString("res"));
    onlyInH->SetLightIcon(CKrString("light.png"), CKrString("res"));
    REQUIRE(h->GetItemDefinitions()->Add(onlyInH));
    CKrUIItemDefinition* inG = world.ui.CreateItemDefinition(CKrString("ID_Y"), nullptr);
    // Differs from the definition in the first group by case alone, so a match between the two
    // shows that ids are compared without regard to case.
    CKrUIItemDefinition* inH = world.ui.CreateItemDefinition(CKrString("id_y"), nullptr);
    REQUIRE(g->GetItemDefinitions()->Add(inG));
    REQUIRE(h->GetItemDefinitions()->Add(inH));

    Item* copied = item(QString(), onlyInH);
    CHECK(onlyInH->GetUseCount() == 1);
    // The item enters group G while bound to a definition of group H. G has no ID_X, so a copy is
    // made there and the item is rebound to it; the use count moves from the original to the copy.
    REQUIRE(g->GetRibbonHelpMenuItems()->Add(copied));
    CKrUIItemDefinition* copy = copied->GetDefinition();
    // Has to hold before the checks below, which would otherwise read the original and pass
    // without a copy having been made.
    REQUIRE(copy != onlyInH);
    CHECK(copy->GetGroup() == g);
    CHECK(g->GetItemDefinitions()->Find(CKrString("ID_X")) == copy);
    CHECK(copy->GetName() == QStringLiteral("Name"));
    CHECK(copy->GetCommand() == QStringLiteral("^C^C_X"));
    CHECK(copy->GetDescription() == QStringLiteral("Help"));
    // Both icon getters fill this same out parameter, so the check after them sees the value left
    // by the light icon's call.
    CKrString resource;
    CHECK(copy->GetDarkIconName(resource) == QStringLiteral("dark.png"));
    CHECK(copy->GetLightIconName(resource) == QStringLiteral("light.png"));
    CHECK(resource == QStringLiteral("res"));
    CHECK(onlyInH->GetUseCount() == 0);
    CHECK(copy->GetUseCount() == 1);

    Item* matched = item(QString(), inH);
    REQUIRE(g->GetRibbonHelpMenuItems()->Add(matched));
    // G already has a definition with this id, so the item is bound to that one and no copy is
    // made.
    CHECK(matched->GetDefinition() == inG);
    CHECK(inG->GetUseCount() == 1);
    CHECK(inH->GetUseCount() == 0);

    // A definition of no group joins the item's group.
    CKrUIItemDefinition* loose = world.ui.CreateItemDefinition(CKrString("ID_LOOSE"), nullptr);
    Item* adopted = item(QString(), loose);
    REQUIRE(g->GetRibbonHelpMenuItems()->Add(adopted));
    CHECK(adopted->GetDefinition() == loose);
    CHECK(loose->GetGroup() == g);
    // The item stays in the group's list, so it must let go of the definition before that is
    // deleted, or it would keep a dangling pointer.
    adopted->SetDefinition(nullptr);
    CHECK(loose->GetUseCount() == 0);
    delete loose;
}

TEST_CASE("item elements: a definition reference resolves in the item's group, obsolete reads only true")
{
    // The fall-back on the main group needs the UI manager's main group: the
    // running program's case "fresh program: a partial file loaded with
    // CUILOAD borrows the main group's command it names…" has it.
    UIModelWorld world;
    CKrUIGroup* main = world.group(QStringLiteral("Main"));
    CKrUIGroup* partial = world.group(QStringLiteral("Partial"));
    CKrUIItemDefinition* line = world.ui.CreateItemDefinition(CKrString("ID_LINE"), nullptr);
    CKrUIItemDefinition* own = world.ui.CreateItemDefinition(CKrString("ID_OWN"), nullptr);
    REQUIRE(main->GetItemDefinitions()->Add(line));
    REQUIRE(partial->GetItemDefinitions()->Add(own));
    CHECK(KrUIResolveDefinitionRef(partial, CKrString("id_own")) == own);
    // The lookup does not run from the main group into a partial one, although the partial group
    // does hold this id.
    CHECK(KrUIResolveDefinitionRef(main, CKrString("ID_OWN")) == nullptr);
    CHECK(KrUIResolveDefinitionRef(partial, CKrString()) == nullptr);

    // Case does not matter, but the word does: "1" and an empty value both read as false, and so
    // does a missing attribute, checked after the loop.
    for (const auto& c : {std::make_pair("TRUE", true), std::make_pair("true", true), std::make_pair("1", false),
                          std::make_pair("", false)}) {
        CKrXmlElement element(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("obsolete"), QString::fromLatin1(c.first));
        CHECK(KrUIReadsObsolete(element) == c.second);
    }
    CHECK_FALSE(KrUIReadsObsolete(CKrXmlElement(QStringLiteral("item"))));
}

TEST_CASE("a collection destroys its items but leaves runtime items to their maker")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    // A menu read from a file, and one that a program made at run time
    // through the UI manager's runtime factory.
    CKrUIMenuItem* owned = world.ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString("{owned}"));
    CKrUIMenuItem* runtime = NewKrUIRuntimeMenuItem(0);
    runtime->SetUID(CKrString("{runtime}"));
    REQUIRE(group->GetMenus()->Add(owned));
    REQUIRE(group->GetMenus()->Add(runtime));
    CHECK(runtime->GetParent() == nullptr);
    // The test deletes the group itself, so the world's list must not keep a pointer to it.
    world.ui.groups.clear();
    // Taken right before the delete, so the difference counts just what the group destroys: one
    // item, the owned menu.
    const int deleted = world.ui.menuItemsDeleted;
    delete group;
    CHECK(world.ui.menuItemsDeleted == deleted + 1);
    // Reading the UID after the group is gone shows that the runtime menu is still alive; the test
    // made it and deletes it.
    CHECK(runtime->GetUID() == QStringLiteral("{runtime}"));
    delete runtime;
}

TEST_CASE("help-menu items: ribbon items of kind 15; separators keep no UID; the list places, owns and unbinds")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* help = world.ui.CreateItemDefinition(CKrString("ID_HELP"), nullptr);
    REQUIRE(group->GetItemDefinitions()->Add(help));

    // What the main group's list hands out is a ribbon item.
    CKrUIRibbonHelpMenuItem* made = NewKrUIRibbonHelpMenuItem(CKrString());
    // Compiles only while a help-menu item converts to a ribbon item, so the assignment is itself
    // part of the test.
    CKrUIRibbonItem* asRibbonItem = made;
    CHECK(asRibbonItem->GetType() == CKrUIRibbonItem::kHelpMenuItem);
    // Pins the number beside the enumerator, so that renumbering the enumeration would fail here.
    CHECK(asRibbonItem->GetType() == 15);
    CHECK(made->GetUID().isEmpty());
    CHECK(made->GetOwner() == nullptr);

    // A separator is unbound and unnamed; a name or a command makes an entry.
    struct Case
    {
        const char* name;
        bool bound;
        bool separator;
    };
    // The four cases cover neither name nor command, a name alone, a command alone, and both. The
    // last name also shows that its leading "!." is handed back unchanged.
    for (const Case& c : {Case{"", false, true}, Case{"Named", false, false}, Case{"", true, false},
                          Case{"!.Checked", true, false}}) {
        CAPTURE(c.name);
        Item probe{CKrString()};
        probe.SetName(CKrString(c.name));
        probe.SetDefinition(c.bound ? help : nullptr);
        CHECK(probe.IsSeparator() == c.separator);
        CHECK(probe.GetName() == QString::fromLatin1(c.name));
        // Leaves no use of the definition behind; the use counts further down expect just entry
        // and loose.
        probe.SetDefinition(nullptr);
    }

    // The cast is unchecked and holds only while the group creates its list as this class. It is
    // needed for Items(), which the order check reads.
    auto* list = static_cast<CKrUIRibbonHelpMenuItemCollectionImpl*>(group->GetRibbonHelpMenuItems());
    // Entry takes {a}, the separator draws nothing, and named is offered {a}, refuses it and takes
    // {b}: three calls for two UIDs.
    world.ui.uids = QStringList{QStringLiteral("{a}"), QStringLiteral("{a}"), QStringLiteral("{b}")};
    world.ui.calls.clear();
    Item* entry = item(QString(), help);
    Item* separator = item(QString());
    Item* named = item(QString());
    named->SetName(CKrString("Named"));
    CHECK_FALSE(list->InsertAt(nullptr, 0));
    REQUIRE(list->Add(entry));
    // An item already in the list is refused by both Add and InsertAt, so InsertAt cannot be used
    // to move one.
    CHECK_FALSE(list->Add(entry));
    CHECK_FALSE(list->InsertAt(entry, 0));
    REQUIRE(list->InsertAt(separator, 99)); // past the end: appended
    REQUIRE(list->InsertAt(named, 0));
    CHECK(list->GetCount() == 3);
    // Named was put in front of entry, and the separator stays last with its empty UID.
    CHECK(uids(list->Items()) == QStringList{QStringLiteral("{b}"), QStringLiteral("{a}"), QString()});
    CHECK(world.ui.calls.count(QStringLiteral("CreateUID")) == 3);
    CHECK(separator->GetUID().isEmpty());
    CHECK(separator->GetGroup() == group);
    CHECK(entry->GetOwner() == nullptr); // the group's list has no owner

    // An owned list gives its owner; taking an item out unbinds it and
    // leaves it alive; an item not in the list is refused untouched.
    Item ownerItem{CKrString("{owner}")};
    // Declared after its owner, so it is destroyed first and does not outlive the item it points
    // to.
    CKrUIRibbonHelpMenuItemCollectionImpl owned(&ownerItem);
    Item* loose = item(QStringLiteral("{loose}"), help);
    REQUIRE(owned.Add(loose));
    CHECK(loose->GetOwner() == &ownerItem);
    // One use by entry in the group's list and one by loose in the owned list.
    CHECK(help->GetUseCount() == 2);
    // Loose is in the other list. The refusal must come before any unbinding, which the two checks
    // after it confirm.
    CHECK_FALSE(list->Remove(loose));
    CHECK(loose->GetDefinition() == help);
    CHECK(loose->GetOwner() == &ownerItem);
    REQUIRE(owned.Remove(loose));
    CHECK(loose->GetOwner() == nullptr);
    CHECK(loose->GetDefinition() == nullptr);
    CHECK(owned.GetCount() == 0);
    CHECK(help->GetUseCount() == 1);
    delete loose;

    REQUIRE(list->Remove(entry));
    CHECK(entry->GetDefinition() == nullptr);
    CHECK(help->GetUseCount() == 0);
    CHECK(list->GetCount() == 2);
    delete entry;
    // This item was put in no list, so nothing else would delete it.
    delete made;
}

TEST_CASE("an iterator visits the map in key order, then the extra object")
{
    std::map<CKrString, CKrUIGroup*> map;
    UIModelWorld world;
    CKrUIGroup* a = NewKrUIGroup(CKrString("a"), CKrString());
    CKrUIGroup* b = NewKrUIGroup(CKrString("b"), CKrString());
    CKrUIGroup* extra = NewKrUIGroup(CKrString("x"), CKrString());
    // Walks from First() to the end, then calls Next() once more, because stepping past the end
    // must leave the iterator done.
    const auto visit = [](CKrUIIterator<CKrUIGroup>& it) {
        QStringList names;
        for (it.First(); !it.IsDone(); it.Next())
            names << it.Current()->GetName();
        it.Next();
        CHECK(it.IsDone());
        return names;
    };
    // With nothing in the map, the extra object is the first and last stop.
    CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>> emptyMap(&map, extra);
    CHECK(visit(emptyMap) == QStringList{QStringLiteral("x")});
    // Inserted in reverse, so the expected order a, b comes from the map's sorting and not from
    // insertion.
    map[CKrString("b")] = b;
    map[CKrString("a")] = a;
    CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>> withExtra(&map, extra);
    CHECK(visit(withExtra) == (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")}));
    CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>> plain(&map);
    CHECK(visit(plain) == (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The iterators only point at the groups, so the test deletes them.
    delete a;
    delete b;
    delete extra;
}

TEST_CASE("ordered override records are applied in position order")
{
    UIModelWorld world;
    OdArray<Item*> items;
    OrderedKind kind;
    kind.items = &items;
    struct Case
    {
        const char* records;
        const char* result;
        const char* destroyed;
    };
    // The first set moves C to the front and adds D at index 5, past the end, which appends it.
    // The third set shows that records naming an unknown UID are skipped. In the last set nothing
    // can be made, from the wrong tag or from a record with no element, so the list stays as it
    // was.
    const Case cases[] = {
        {R"(<moved UID="C" new_index="0"/><added UID="D" index="5"><entry/></added>)", "C A B D", ""},
        // Two records for one position: the later one counts, and the new
        // item that lost its place is destroyed.
        {R"(<added UID="D" index="1"><entry/></added><added UID="E" index="1"><entry/></added>)", "A E B C", "D"},
        {R"(<removed UID="B"/><removed UID="nothing"/><changed UID="nothing"/>)", "A C", "B"},
        {R"(<added UID="D" index="0"><other/></added><added UID="E"/>)", "A B C", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.records);
        // Assigning replaces the contents and not the array object, so the pointer held by kind
        // stays valid from round to round.
        items = OdArray<Item*>{item("A"), item("B"), item("C")};
        kind.destroyed.clear();
        CKrXmlDocument document;
        REQUIRE(KrReadXml(QByteArray("<section>") + c.records + "</section>", document));
        KrUIApplyOverrides(*document.root, items, kind);
        CHECK(uids(items).join(' ') == QString::fromLatin1(c.result));
        CHECK(kind.destroyed.join(' ') == QString::fromLatin1(c.destroyed));
        clear(items);
    }
}

TEST_CASE("override records turn the base into the current collection without changing it")
{
    UIModelWorld world;
    OrderedKind kind;
    OdArray<Item*> base{item("A"), item("B"), item("C")};
    OdArray<Item*> current{item("C"), item("A"), item("D")};
    CKrXmlElement section(QStringLiteral("s"));
    // C goes from 2 to 0 and A from 0 to 1, so both get a "moved" record. D exists only in the
    // current list and B only in the base, which gives one "added" and one "removed".
    CHECK(KrUIWriteOverrides(section, current, base, kind));
    CHECK(written(section) == QStringLiteral("<s><moved UID=\"C\" new_index=\"0\"/><moved UID=\"A\" new_index=\"1\"/>"
                                             "<added UID=\"D\" index=\"2\"><entry UID=\"D\"/></added>"
                                             "<removed UID=\"B\"/></s>"));

    // Applying them to the base gives the current order.
    kind.items = &base;
    KrUIApplyOverrides(section, base, kind);
    // D in the base is a new object made from the record's entry and not the one in current, so
    // clearing both lists deletes no item twice.
    CHECK(uids(base).join(' ') == QStringLiteral("C A D"));
    clear(base);
    clear(current);

    // An item whose definition now has another id is a new item under a new
    // UID; the live item keeps its own.
    CKrUIItemDefinition* was = world.ui.CreateItemDefinition(CKrString("ID_OLD"), nullptr);
    CKrUIItemDefinition* now = world.ui.CreateItemDefinition(CKrString("ID_NEW"), nullptr);
    base = OdArray<Item*>{item("A", was)};
    current = OdArray<Item*>{item("A", now)};
    // The UID that the writer draws for the rebound item; it appears both on the "added" record
    // and on the entry inside it.
    world.ui.uids = QStringList{QStringLiteral("{new}")};
    CKrXmlElement changed(QStringLiteral("s"));
    CHECK(KrUIWriteOverrides(changed, current, base, kind));
    CHECK(written(changed) ==
          QStringLiteral("<s><added UID=\"{new}\" index=\"0\"><entry UID=\"{new}\"/></added><removed UID=\"A\"/></s>"));
    CHECK(current[0]->GetUID() == QStringLiteral("A"));
    // The items go before the definitions they are bound to, so that none is left pointing at a
    // deleted definition.
    clear(base);
    clear(current);
    delete was;
    delete now;

    // Nothing differs: no record.
    base = OdArray<Item*>{item("A")};
    current = OdArray<Item*>{item("A")};
    CKrXmlElement same(QStringLiteral("s"));
    CHECK_FALSE(KrUIWriteOverrides(same, current, base, kind));
    // Besides returning false, the writer must leave the section without even an empty record.
    CHECK(same.childCount() == 0);
    clear(base);
    clear(current);
}

TEST_CASE("string lists are written and applied as added and removed values")
{
    const auto list = [](std::initializer_list<const char*> values) {
        OdArray<CKrString> result;
        for (const char* v : values)
            result.append(CKrString(v));
        return result;
    };
    CKrXmlElement section(QStringLiteral("s"));
    // The current list comes first and the base second. Here b is in both and gives nothing, c is
    // new and a is gone.
    CHECK(KrUIWriteStringListOverrides(section, list({"b", "c"}), list({"a", "b"})));
    CHECK(written(section) == QStringLiteral("<s><added value=\"c\"/><removed value=\"a\"/></s>"));
    OdArray<CKrString> applied = list({"a", "b"});
    KrUIApplyStringListOverrides(section, applied);
    // Dropping a leaves b, and c goes behind it, so the order matches the current list as well.
    CHECK(applied == list({"b", "c"}));

    // A second occurrence of an entry the base holds once gives no record.
    CKrXmlElement twice(QStringLiteral("s"));
    CHECK_FALSE(KrUIWriteStringListOverrides(twice, list({"a", "a"}), list({"a"})));
}
