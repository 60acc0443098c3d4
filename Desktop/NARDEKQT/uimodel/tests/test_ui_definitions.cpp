// Command definitions: the collection's rules, the "definition" element, its
// override records, the CUI macro import and the icons.
#include "KrUIIconMapping.h"
#include "KrUIInterimSections.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUIModelTestSupport.h"
#include "OdRxDynamicLinker.h"
#include <QDir>
#include <QResource>
#include <QTemporaryDir>
#include <memory>

namespace {
// Makes the definition through the world's factory and returns it as its implementation type. It
// is in no collection yet, so the caller owns it until an Add succeeds.
CKrUIItemDefinitionImpl* definition(UIModelWorld& world, const char* id)
{
    return KrUIDefinitionImpl(world.ui.CreateItemDefinition(CKrString(id), nullptr));
}

// Hands over the root alone; the emptied document is dropped. A call such as ReadXML(*parse(...))
// is sound because the temporary lives to the end of the full expression. Malformed XML ends the
// test at the REQUIRE.
std::unique_ptr<CKrXmlElement> parse(const QByteArray& xml)
{
    CKrXmlDocument document;
    REQUIRE(KrReadXml(xml, document));
    return std::move(document.root);
}

// Gives the element as one line without the XML declaration. It works on a clone, since the
// document takes ownership of its root.
QString text(const CKrXmlElement& element)
{
    CKrXmlDocument document;
    document.root = element.clone();
    QString s = QString::fromUtf8(KrWriteXml(document, 0));
    s.remove(QLatin1Char('\n'));
    return s.mid(s.indexOf(QLatin1String("?>")) + 2);
}

// Lists the ids in the order the iterator gives them, so comparing the list also checks the order
// of the collection. NewIterator hands the iterator to the caller, hence the unique_ptr.
QStringList ids(CKrUIItemDefinitionCollection& definitions)
{
    QStringList list;
    std::unique_ptr<CKrUIIterator<CKrUIItemDefinition>> it(definitions.NewIterator());
    for (; !it->IsDone(); it->Next())
        list << it->Current()->GetId();
    return list;
}
} // namespace

TEST_CASE("a group keeps one definition per id ignoring case, in id order")
{
    UIModelWorld world;
    CKrUIItemDefinitionCollection& definitions = *world.group(QStringLiteral("G"))->GetItemDefinitions();
    CHECK_FALSE(definitions.Add(nullptr));
    CKrUIItemDefinitionImpl* empty = definition(world, "");
    // A refused definition stays with the caller, which is why this one and the twin below are
    // deleted by hand.
    CHECK_FALSE(definitions.Add(empty));
    delete empty;
    // ID_b is added first but listed second. A comparison by character code would put "ID_b"
    // before "id_A", because capitals sort before small letters, so the order ignores case just as
    // the lookup does.
    REQUIRE(definitions.Add(definition(world, "ID_b")));
    REQUIRE(definitions.Add(definition(world, "id_A")));
    CKrUIItemDefinitionImpl* twin = definition(world, "ID_B");
    CHECK_FALSE(definitions.Add(twin));
    delete twin;
    CHECK(ids(definitions) == (QStringList{QStringLiteral("id_A"), QStringLiteral("ID_b")}));
    CHECK(definitions.Find(CKrString("ID_A"))->GetId() == QStringLiteral("id_A"));

    // "ID_EDITPATTERN" only while the kit has the module loaded.
    CKrUIItemDefinitionImpl* pattern = definition(world, "id_EditPattern");
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const OdString module("KrAssocPattern");
    // When the module is not loaded, the same object is first refused and then accepted after the
    // load. If something loaded it earlier, acceptance is the one half that can be checked.
    if (!linker->isModuleLoaded(module)) {
        CHECK_FALSE(definitions.Add(pattern));
        linker->setModuleAvailability(module, OdRxModuleAvailability::kPresent);
        REQUIRE(linker->loadModule(module).get());
        CHECK(definitions.Add(pattern));
        // The linker is shared by the whole process, so the module is unloaded and its
        // availability reset for the tests that run later.
        linker->unloadModule(module);
        linker->setModuleAvailability(module, OdRxModuleAvailability::kDefault);
    } else {
        CHECK(definitions.Add(pattern));
    }

    // Commands are matched exactly; a taken-out definition is not deleted.
    CKrUIItemDefinition* b = definitions.Find(CKrString("ID_B"));
    // SetCommand cuts trailing blanks and tabs, so the stored text ends at "LINE" and the exact
    // search below can find it.
    b->SetCommand(CKrString("^C^C_LINE  \t"));
    CHECK(b->GetCommand() == QStringLiteral("^C^C_LINE"));
    CHECK(definitions.FindByCommand(CKrString("^C^C_LINE")) == b);
    CHECK(definitions.FindByCommand(CKrString("^C^C_line")) == nullptr);
    CHECK(definitions.Remove(b));
    CHECK_FALSE(definitions.Contains(b));
    CHECK_FALSE(definitions.Remove(b));
    delete b;
}

TEST_CASE("a definition tells every name change")
{
    UIModelWorld world;
    std::unique_ptr<CKrUIItemDefinitionImpl> d(definition(world, "ID_A"));
    QStringList told;
    QObject::connect(d.get(), &CKrUIItemDefinitionImpl::NameChanged, [&](const QString& name) { told << name; });
    // Setting the same name twice gives two signals. A listener cannot take the signal as proof
    // that the text differs from before.
    d->SetName(CKrString("Line"));
    d->SetName(CKrString("Line"));
    CHECK(told == (QStringList{QStringLiteral("Line"), QStringLiteral("Line")}));
}

TEST_CASE("reading definitions: duplicates, replacing and obsolete entries")
{
    UIModelWorld world;
    // ID_A and id_a are one id to the collection. ID_OLD is dropped as obsolete, while ID_KEPT
    // stays because "yes" does not count as true; "TRUE" and "true" do.
    const QByteArray xml = R"(<definitions>
        <definition id="ID_A" name="first" command="a  " description="x"/>
        <definition id="id_a" name="second" command="b"/>
        <definition id="ID_OLD" obsolete="TRUE"/>
        <definition id="ID_KEPT" obsolete="yes"/>
    </definitions>)";
    // The flag decides between entries with the same id. With false the first one stays, named
    // "first"; with true the later one overwrites it, named "second".
    const auto read = [&](bool replace) {
        CKrUIGroup* group = world.group(QStringLiteral("G"));
        static_cast<CKrUIItemDefinitionCollectionImpl*>(group->GetItemDefinitions())->ReadXML(*parse(xml), replace);
        return group->GetItemDefinitions();
    };
    CKrUIItemDefinitionCollection* kept = read(false);
    CHECK(ids(*kept) == (QStringList{QStringLiteral("ID_A"), QStringLiteral("ID_KEPT")}));
    CHECK(kept->Find(CKrString("ID_A"))->GetName() == QStringLiteral("first"));
    // Trailing blanks of the command are cut on reading too: "a  " becomes "a".
    CHECK(kept->Find(CKrString("ID_A"))->GetCommand() == QStringLiteral("a"));
    CHECK_FALSE(kept->Find(CKrString("ID_KEPT"))->IsObsolete());

    CKrUIItemDefinitionCollection* replaced = read(true);
    CKrUIItemDefinition* a = replaced->Find(CKrString("ID_A"));
    CHECK(a->GetName() == QStringLiteral("second"));
    // Replacing resets attributes that the later element leaves out, so the description "x" of the
    // first entry does not survive.
    CHECK(a->GetDescription().isEmpty());

    // An element that makes a definition in use obsolete leaves it with its
    // users (obsolete); one without users goes.
    auto& collection = *static_cast<CKrUIItemDefinitionCollectionImpl*>(replaced);
    // The menu item stands for any user of a definition: SetDefinition raises the use count, and
    // destroying the item lowers it again.
    std::unique_ptr<CKrUIRibbonHelpMenuItem> user(NewKrUIRibbonHelpMenuItem(CKrString("{u}")));
    user->SetDefinition(a);
    collection.ReadXML(*parse(R"(<d><definition id="ID_A" obsolete="true"/><definition id="ID_KEPT" obsolete="true"/></d>)"),
                       true);
    // The pointer is compared, not just the id: the object must stay the same so that its users do
    // not end up with a dangling pointer.
    CHECK(collection.Find(CKrString("ID_A")) == a);
    CHECK(a->IsObsolete());
    CHECK(collection.Find(CKrString("ID_KEPT")) == nullptr);
    user.reset();
    CHECK(a->GetUseCount() == 0);
}

TEST_CASE("a definition is written with its attributes in a fixed order, theme names completed")
{
    UIModelWorld world;
    // The runtime definition outlives the collection that lists it.
    std::unique_ptr<CKrUIItemDefinition> keep;
    CKrUIItemDefinitionCollectionImpl definitions;
    // Just the dark icon is set. The missing light name is filled in from it, both in the written
    // attributes and in GetLightIconName.
    CKrUIItemDefinitionImpl* dark = definition(world, "ID_DARK");
    dark->SetDarkIcon(CKrString("d.png"), CKrString("lib"));
    dark->SetName(CKrString("Ä 線"));
    dark->SetObsolete(true);
    CKrUIItemDefinitionImpl* repeat = definition(world, "action_Repeat");
    // The definition with the id action_Repeat does not keep a command: the text set here is
    // neither written nor returned by GetCommand.
    repeat->SetCommand(CKrString("_REPEAT"));
    keep.reset(world.ui.CreateRuntimeItemDefinition(CKrString("ID_RT"), nullptr));
    for (CKrUIItemDefinition* d : {static_cast<CKrUIItemDefinition*>(dark), static_cast<CKrUIItemDefinition*>(repeat), keep.get()})
        REQUIRE(definitions.Add(d));

    CKrXmlElement parent(QStringLiteral("p"));
    definitions.WriteXML(parent);
    // The runtime definition ID_RT is in the collection but is not written. action_Repeat comes
    // before ID_DARK because the order ignores case, and the obsolete attribute appears just where
    // the flag is set, whereas the other attributes are written even when empty.
    CHECK(text(parent) ==
          QStringLiteral("<p><definitions>"
                         "<definition id=\"action_Repeat\" name=\"\" command=\"\" iconRecource=\"\" iconName=\"\" "
                         "smallIconName=\"\" darkIconName=\"\" lightIconName=\"\" description=\"\"/>"
                         "<definition id=\"ID_DARK\" name=\"Ä 線\" command=\"\" iconRecource=\"lib\" iconName=\"\" "
                         "smallIconName=\"\" darkIconName=\"d.png\" lightIconName=\"d.png\" description=\"\" "
                         "obsolete=\"true\"/>"
                         "</definitions></p>"));
    CKrString resource;
    CHECK(dark->GetLightIconName(resource) == QStringLiteral("d.png"));
    CHECK(repeat->GetCommand().isEmpty());

}

TEST_CASE("a collection deletes its definitions, but neither runtime ones nor those still in use")
{
    UIModelWorld world;
    CKrUIItemDefinition* runtime = world.ui.CreateRuntimeItemDefinition(CKrString("ID_RUNTIME"), nullptr);
    CKrUIItemDefinition* used = definition(world, "ID_USED");
    std::unique_ptr<CKrUIRibbonHelpMenuItem> user(NewKrUIRibbonHelpMenuItem(CKrString("{u}")));
    user->SetDefinition(used);
    {
        // The inner scope makes the collection's destructor run before the checks.
        CKrUIItemDefinitionCollectionImpl gone;
        for (CKrUIItemDefinition* d : {runtime, used, static_cast<CKrUIItemDefinition*>(definition(world, "ID_GONE"))})
            REQUIRE(gone.Add(d));
        // Clears what the set-up logged, so the list checked below holds nothing but calls made
        // while the collection is destroyed.
        world.ui.calls.clear();
    }
    CHECK(world.ui.calls == QStringList{QStringLiteral("DeleteItemDefinition ID_GONE")});
    CHECK(runtime->GetId() == QStringLiteral("ID_RUNTIME"));
    // The surviving definition must not point back to a group once its collection is gone.
    CHECK(used->GetGroup() == nullptr);
    // The user goes first, so that it does not refer to a deleted definition. The test then
    // deletes the two definitions the collection spared.
    user.reset();
    delete used;
    delete runtime;
}

TEST_CASE("definition override records")
{
    UIModelWorld world;
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("exists.png"));
    REQUIRE(writeBytes(existing, "png"));
    CKrUIGroup* baseGroup = world.group(QStringLiteral("Base"));
    CKrUIGroup* userGroup = world.group(QStringLiteral("User"));
    auto& base = *static_cast<CKrUIItemDefinitionCollectionImpl*>(baseGroup->GetItemDefinitions());
    auto& user = *static_cast<CKrUIItemDefinitionCollectionImpl*>(userGroup->GetItemDefinitions());
    // The base and user collections differ in one way per id: ID_NAMED in its name, ID_ICON in its
    // dark icon, while ID_GONE and ID_ADDED exist on one side each. ID_SAME is the control.
    base.ReadXML(*parse(QStringLiteral(R"(<d>
        <definition id="ID_SAME" name="same"/>
        <definition id="ID_NAMED" name="old"/>
        <definition id="ID_ICON" darkIconName="%1"/>
        <definition id="ID_GONE"/></d>)").arg(existing).toUtf8()), false);
    // id_named and ID_NAMED are matched ignoring case, and the record carries the user's spelling.
    user.ReadXML(*parse(R"(<d>
        <definition id="ID_SAME" name="same"/>
        <definition id="id_named" name="new"/>
        <definition id="ID_ICON" darkIconName="/nowhere/missing.png"/>
        <definition id="ID_ADDED" command="x"/></d>)"), false);
    // A runtime definition belongs to whoever made it: taken out and deleted
    // below, once the records are written.
    CKrUIItemDefinition* runtime = world.ui.CreateRuntimeItemDefinition(CKrString("ID_RUNTIME"), nullptr);
    REQUIRE(user.Add(runtime));

    CKrXmlElement records(QStringLiteral("definitions"));
    CHECK(user.WriteOverrides(records, base));
    // ID_ICON gives no record although its icon names differ: the base names a file that exists
    // and the user group one that does not. The runtime definition is not recorded as added
    // either.
    CHECK(text(records) ==
          QStringLiteral("<definitions>"
                         "<added><definition id=\"ID_ADDED\" name=\"\" command=\"x\" iconRecource=\"\" iconName=\"\" "
                         "smallIconName=\"\" darkIconName=\"\" lightIconName=\"\" description=\"\"/></added>"
                         "<changed id=\"id_named\" name=\"new\"/>"
                         "<removed id=\"ID_GONE\"/>"
                         "</definitions>"));
    CHECK(user.Remove(runtime));
    delete runtime;

    // Applying: "removed" and an "added" of a present id only fill the
    // replacement map; "changed" replaces a present icon name; "added" without
    // a definition adds nothing.
    CKrUIItemDefinitionCollectionImpl::ReplacementMap replacements;
    base.ApplyOverrides(*parse(R"(<o>
        <removed id="ID_GONE"/>
        <changed id="ID_NAMED" name="renamed" darkIconName="other.png" lightIconName="light.png"/>
        <changed id="ID_NOWHERE" name="x"/>
        <added><definition id="ID_NEW" name="n"/></added>
        <added><definition id="ID_SAME" name="twin"/></added>
        <added/></o>)"), replacements);
    CKrUIItemDefinitionImpl* named = base.FindImpl(CKrString("ID_NAMED"));
    CHECK(named->GetName() == QStringLiteral("renamed"));
    CKrString resource;
    CHECK(named->GetDarkIconName(resource) == QStringLiteral("other.png"));
    CHECK(base.FindImpl(CKrString("ID_NEW"))->GetName() == QStringLiteral("n"));
    CHECK(base.FindImpl(CKrString("ID_SAME"))->GetName() == QStringLiteral("same"));
    // ID_GONE can still be found after the call, so pointers to it held elsewhere remain valid
    // until the caller acts on the map.
    CHECK(base.FindImpl(CKrString("ID_GONE")) != nullptr);
    REQUIRE(replacements.size() == 2);
    // The map is keyed by the definition now in the collection. A null value stands for a removal,
    // and any other value is the definition meant to take its place.
    CHECK(replacements.at(base.FindImpl(CKrString("ID_GONE"))) == nullptr);
    CHECK(replacements.at(base.FindImpl(CKrString("ID_SAME")))->GetName() == QStringLiteral("twin"));
    // The twin of ID_SAME was never added to the collection and is held by the map alone, so it
    // has to be disposed of here.
    CKrUIItemDefinitionCollectionImpl::DeleteReplacements(replacements);
    // In the first round ID_NAMED had no icon of its own. Now it holds other.png, so this second
    // round shows that an existing name is overwritten as well.
    base.ApplyOverrides(*parse(R"(<o><changed id="ID_NAMED" darkIconName="third.png"/></o>)"), replacements);
    CHECK(named->GetDarkIconName(resource) == QStringLiteral("third.png"));
}

TEST_CASE("CUI macros become definitions; their images are translated or borrowed")
{
    UIModelWorld world;
    QTemporaryDir dir;
    // The group file is never created; its folder is what relative image names are resolved
    // against.
    const QString groupFile = dir.filePath(QStringLiteral("imported.xml"));
    CKrUIGroup* group = world.group(QStringLiteral("Imported"), groupFile);
    CKrUIGroup* main = world.group(QStringLiteral("Main"));
    auto& definitions = *static_cast<CKrUIItemDefinitionCollectionImpl*>(group->GetItemDefinitions());
    // Present before the import, so the macro with the same id is ignored and the name stays
    // empty.
    REQUIRE(definitions.Add(definition(world, "ID_PRESENT")));
    // The lender sits in another group, so the search for an icon reaches beyond the group being
    // imported. It must be in place before ImportCUI runs.
    CKrUIItemDefinitionImpl* lender = definition(world, "ID_LINE");
    lender->SetCommand(CKrString("^C^C_LINE"));
    lender->SetLightIcon(CKrString("line.png"), CKrString("lib"));
    lender->SetDarkIcon(CKrString("line_dark.png"), CKrString("lib"));
    REQUIRE(main->GetItemDefinitions()->Add(lender));
    // Expands the macro ^C^CL to ^C^C_LINE, which is exactly the lender's command. Without the
    // alias the two texts would not match and there would be nothing to borrow.
    world.profile.aliases[QStringLiteral("L")] = QStringLiteral("_LINE");

    definitions.ImportCUI(*parse(R"(<CUI><MenuMacroGroup>
        <MenuMacro UID="ID_MACRO"><Macro><Name>Line</Name><HelpString>Draws</HelpString>
            <Command>^C^C_LINE </Command></Macro></MenuMacro>
        <MenuMacro UID="ID_DOT"><Macro><Command>x</Command><SmallImage Name=".\img\a.bmp"/></Macro></MenuMacro>
        <MenuMacro UID="ID_PLAIN"><Macro><Command>x</Command><SmallImage Name="img\b.bmp"/></Macro></MenuMacro>
        <MenuMacro UID="ID_ALIAS"><Macro><Command>^C^CL</Command><SmallImage Name="missing.bmp"/>
            <LargeImage Name="ICON_32_BLANK"/></Macro></MenuMacro>
        <MenuMacro UID="ID_PRESENT"><Macro><Name>dropped</Name></Macro></MenuMacro>
    </MenuMacroGroup></CUI>)"), QString());

    CKrUIItemDefinition* macro = definitions.Find(CKrString("ID_MACRO"));
    REQUIRE(macro);
    CHECK(macro->GetName() == QStringLiteral("Line"));
    CHECK(macro->GetDescription() == QStringLiteral("Draws"));
    // The import keeps the trailing blank, unlike SetCommand and ReadXML, which cut it.
    CHECK(macro->GetCommand() == QStringLiteral("^C^C_LINE "));
    CHECK(definitions.Find(CKrString("ID_PRESENT"))->GetName().isEmpty());

    CKrString resource;
    // The backslashes become slashes and the leading ".\" disappears, so both spellings lead to an
    // img folder beside the group file. Neither image exists on disk.
    CHECK(definitions.Find(CKrString("ID_DOT"))->GetLightIconName(resource) == dir.filePath(QStringLiteral("img/a.bmp")));
    CHECK(definitions.Find(CKrString("ID_PLAIN"))->GetLightIconName(resource) ==
          dir.filePath(QStringLiteral("img/b.bmp")));
    // No image file: the icons of the definition that runs the
    // alias-expanded command are borrowed.
    CKrUIItemDefinition* alias = definitions.Find(CKrString("ID_ALIAS"));
    CHECK(alias->GetLightIconName(resource) == QStringLiteral("line.png"));
    CHECK(alias->GetDarkIconName(resource) == QStringLiteral("line_dark.png"));
    // GetDarkIconName also fills resource, so the borrowed icon brings its library along.
    CHECK(resource == QStringLiteral("lib"));
}

TEST_CASE("the colour theme picks the icon name; the group's resource library stands in for none")
{
    UIModelWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    static_cast<CKrUIItemDefinitionCollectionImpl*>(group->GetItemDefinitions())
        ->SetResourceLibrary(CKrString("/lib/application.rcc"));
    CKrUIItemDefinitionImpl* d = definition(world, "ID_A");
    d->SetLightIcon(CKrString("light.png"), CKrString());
    d->SetDarkIcon(CKrString("dark.png"), CKrString());
    REQUIRE(group->GetItemDefinitions()->Add(d));
    // Theme value 3 leads to the dark name and 0 to the light one. The third request shows that a
    // library of the definition's own takes precedence over the group's.
    world.services.theme = 3;
    d->GetIcon(24);
    world.services.theme = 0;
    d->GetIcon(16);
    d->SetLightIcon(CKrString("light.png"), CKrString("own.rcc"));
    d->GetIcon(16);
    CHECK(world.icons.requests == (QStringList{QStringLiteral("dark.png 24 /lib/application.rcc"),
                                               QStringLiteral("light.png 16 /lib/application.rcc"),
                                               QStringLiteral("light.png 16 own.rcc")}));
}

TEST_CASE("CUI resource image names map to the built-in icons")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mapping.xml"));
    // BAR has no small name, and BAZ sits in an element that is not a map, so two entries are
    // read.
    REQUIRE(writeBytes(file, R"(<iconmapping>
        <map name="FOO" mappedName="foo32.png" smallMappingName="foo16.png"/>
        <map name="BAR" mappedName="bar.png"/>
        <other name="BAZ" mappedName="baz.png"/>
    </iconmapping>)"));
    const KrUIIconMap mapping = KrUIReadIconMapping(file);
    CHECK(mapping.size() == 2);
    // The prefix is matched ignoring case and the rest with its case, so rcdata_32_FOO resolves
    // and RCDATA_16_foo does not. "16_" selects the small folder; "32_" or no size selects the
    // large one. BAR falls back to bar.png in the small folder. A name that does not resolve comes
    // back unchanged.
    const char* const cases[][2] = {
        {"RCDATA_16_FOO", ":/images/small_icons/foo16.png"},
        {"rcdata_32_FOO", ":/images/icons/foo32.png"},
        {"RCDATA_FOO", ":/images/icons/foo32.png"},
        {"RCDATA_16_BAR", ":/images/small_icons/bar.png"},
        {"RCDATA_16_", "RCDATA_16_"},
        {"RCDATA_16_foo", "RCDATA_16_foo"},
        {"ICON_FOO", "ICON_FOO"},
    };
    for (const auto& c : cases)
        CHECK(ResolveResourceIconName(QString::fromLatin1(c[0]), mapping) == QString::fromLatin1(c[1]));
    // A file that cannot be found gives an empty map and no failure.
    CHECK(KrUIReadIconMapping(dir.filePath(QStringLiteral("none.xml"))).empty());
}

TEST_CASE("the process-wide icon mapping comes from the program's resources")
{
    const bool registered = QResource::registerResource(QStringLiteral(KR_TEST_ICON_MAPPING));
    REQUIRE(registered);
    // The mapping is read once per process, so the resource must be registered before this call.
    // The local is a copy and stays usable after the resource is unregistered.
    const KrUIIconMap mapping = LoadIconMapping();
    QResource::unregisterResource(QStringLiteral(KR_TEST_ICON_MAPPING));
    // The test entry is absent when an earlier call has already filled the mapping. Nothing more
    // than its not being empty can be checked then.
    if (mapping.count(QStringLiteral("KR_TEST_FOO")) == 0) {
        // The program's own mapping was read first; it never changes again.
        CHECK_FALSE(mapping.empty());
        return;
    }
    // Called without a mapping, the function uses the process-wide one, which still answers after
    // the resource has been taken away.
    CHECK(ResolveResourceIconName(QStringLiteral("RCDATA_16_KR_TEST_FOO")) ==
          QStringLiteral(":/images/small_icons/foo16.png"));
    CHECK(ResolveResourceIconName(QStringLiteral("KR_TEST_FOO")) == QStringLiteral("KR_TEST_FOO"));
}
