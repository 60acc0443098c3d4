// The ribbon's row items: buttons and their definitions, the text rules,
// the enumerations of the files and the split buttons' entries.
#include "KrUIRibbonTestSupport.h"
#include "KrNotSupportedCommands.h"
#include <QFile>
#include <QResource>
#include <QTemporaryDir>

namespace {
// A row item of the kind read from the element text (with the group).
template <class T>
std::unique_ptr<T> readRibbonItem(int kind, const QString& text, CKrUIGroup* group)
{
    // The cast gives null when the kind and T don't belong together, so a wrong pair stops the
    // test at the REQUIRE below.
    std::unique_ptr<T> item(dynamic_cast<T*>(KrUIRibbonCreateRowItem(kind, CKrString())));
    REQUIRE(item);
    // The item gets its group before it reads, and the group is passed to the reader as well. The
    // reader's result is not checked here; callers judge by the item's state.
    item->SetGroup(group);
    KrUIRibbonOps(item.get())->ReadXML(*ribbonXml(text), group, false);
    return item;
}

// The item's element as written.
QString writtenRibbonItem(const CKrUIRibbonRowItem& item)
{
    // The item appends its element to a parent, so a throwaway parent takes it and the first child
    // is the item's text. The item must write an element, since the child is dereferenced without
    // a check.
    CKrXmlElement parent(QStringLiteral("p"));
    KrUIRibbonOps(&item)->WriteXML(parent);
    return ribbonText(*parent.firstChildElement());
}

// The program's resources (the not-supported list): inside velmc they are
// registered; the runner registers the build's bundle while this lives.
struct RibbonProgramResources
{
    RibbonProgramResources()
    {
        // When the list can be found already, registered stays false and the destructor leaves the
        // resources alone. Unregistering them then would take them from the program that
        // registered them.
        if (QFile::exists(kKrNotSupportedCommandsResource))
            present = true;
        else
            present = registered = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    }
    ~RibbonProgramResources()
    {
        // Undoes just the registration made by this object, so the tests that follow find the
        // resources as they were before.
        if (registered)
            QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    }
    // Tells whether the resources can be used, whoever registered them; the test requires it
    // before it relies on the list.
    bool present = false;
    bool registered = false;
};
} // namespace

TEST_CASE("Ribbon buttons: styles, CUI ids, definitions, hidden buttons and texts")
{
    RibbonWorld world;
    CKrUIGroup* main = world.group(QStringLiteral("MAIN"), {QStringLiteral("ID_LINE"), QStringLiteral("ID_Mleader")});
    // Marks the group that definitions are taken from when a button's own group doesn't have them.
    // ID_LINE and ID_Mleader exist only here, ID_OWN only in the partial group.
    main->SetMainGroup(true);
    CKrUIGroup* partial = world.group(QStringLiteral("PARTIAL"), {QStringLiteral("ID_OWN")});

    SUBCASE("button styles: the command button's full reader, the plain button's short one")
    {
        auto command = readRibbonItem<CKrUIRibbonCommandButtonImpl>(
            CKrUIRibbonItem::kCommandButton,
            QStringLiteral("<ribboncommandbutton UID='c' buttonstyle='LargeWithHorizontalText'/>"), partial);
        // The long style name is read as 1 but written under the short name, so the text of a file
        // can change on its first rewrite while the value stays the same.
        CHECK(command->GetButtonStyle() == 1);
        CHECK(writtenRibbonItem(*command).contains(QLatin1String("buttonstyle=\"largewithtext\"")));
        auto plain = readRibbonItem<CKrUIRibbonButtonImpl>(
            CKrUIRibbonItem::kButton, QStringLiteral("<ribbonbutton UID='b' buttontype='LargeWithHorizontalText'/>"),
            partial);
        // The same word in the plain button's buttontype is not recognised and gives 0, which is
        // written as an empty attribute. The other attributes missing from the input are written
        // empty too.
        CHECK(plain->GetButtonStyle() == 0);
        CHECK(writtenRibbonItem(*plain) ==
              QLatin1String("<ribbonbutton UID=\"b\" text=\"\" id=\"\" tip=\"\" buttontype=\"\"/>"));
    }
    SUBCASE("a CUI id beginning with Ac is stored with Kr")
    {
        // The last case has Ac at the end, where it must stay: the replacement looks at the
        // beginning alone, so AcFoo becomes KrFoo and xAc is unchanged.
        const std::pair<const char*, const char*> cases[] = {{"AcFoo", "KrFoo"}, {"Foo", "Foo"}, {"xAc", "xAc"}};
        for (const auto& c : cases) {
            CKrUIRibbonButtonImpl button(CKrString(QStringLiteral("b")));
            button.ImportCUI(*ribbonXml(QStringLiteral("<RibbonButton Id='%1'/>").arg(QLatin1String(c.first))), partial);
            CHECK(button.GetId() == QLatin1String(c.second));
        }
    }
    SUBCASE("a definition found only in the main group is copied into the button's group once")
    {
        CKrUIItemDefinition* shared = main->GetItemDefinitions()->Find(CKrString(QStringLiteral("ID_LINE")));
        // Taken before the buttons are read, to show that using the copy leaves the count of the
        // main group's definition alone.
        const int sharedUses = shared->GetUseCount();
        const QString element = QStringLiteral("<ribboncommandbutton UID='%1' definition_ref='ID_LINE'/>");
        auto first = readRibbonItem<CKrUIRibbonCommandButtonImpl>(CKrUIRibbonItem::kCommandButton,
                                                                  element.arg(QLatin1String("c1")), partial);
        auto second = readRibbonItem<CKrUIRibbonCommandButtonImpl>(CKrUIRibbonItem::kCommandButton,
                                                                   element.arg(QLatin1String("c2")), partial);
        // Before the two reads the partial group had only ID_OWN, so a hit here is the copy made
        // by the first button.
        CKrUIItemDefinition* copy = partial->GetItemDefinitions()->Find(CKrString(QStringLiteral("ID_LINE")));
        REQUIRE(copy);
        CHECK(copy != shared);
        CHECK(first->GetDefinition() == copy);
        CHECK(second->GetDefinition() == copy);
        // Two buttons, one copy: the second button finds the definition in its own group and
        // raises the count from 1 to 2 instead of copying again.
        CHECK(copy->GetUseCount() == 2);
        CHECK(shared->GetUseCount() == sharedUses);
        // Without "text" the button takes the definition's name.
        CHECK(first->GetText() == QLatin1String("id_line"));
        // The copy keeps the id of the definition it was made from, so the written reference is
        // the one that was read.
        CHECK(writtenRibbonItem(*first).contains(QLatin1String("definition_ref=\"ID_LINE\"")));
    }
    SUBCASE("text: missing takes the definition's name, present and empty keeps the text")
    {
        auto named = readRibbonItem<CKrUIRibbonCommandButtonImpl>(
            CKrUIRibbonItem::kCommandButton, QStringLiteral("<ribboncommandbutton UID='c' definition_ref='ID_OWN'/>"),
            partial);
        CHECK(named->GetText() == QLatin1String("id_own"));
        // At this point keeping the text and taking the definition's name again would look the
        // same, since both give id_own. Setting a different text first, as done next, tells them
        // apart.
        named->ReadXML(*ribbonXml(QStringLiteral("<ribboncommandbutton UID='c' text='' definition_ref='ID_OWN'/>")),
                       partial, false);
        CHECK(named->GetText() == QLatin1String("id_own"));
        named->SetText(CKrString(QStringLiteral("Mine")));
        named->ReadXML(*ribbonXml(QStringLiteral("<ribboncommandbutton UID='c' text='' definition_ref='ID_OWN'/>")),
                       partial, false);
        // An empty text attribute leaves the current text alone and does not fall back to the
        // definition; only a missing one does that.
        CHECK(named->GetText() == QLatin1String("Mine"));
        // Read without group nothing is read.
        CKrUIRibbonCommandButtonImpl lone(CKrString(QStringLiteral("l")));
        // Without a group the reader returns false before it changes the item, so the UID stays
        // "l" and does not become "x".
        CHECK_FALSE(lone.ReadXML(*ribbonXml(QStringLiteral("<ribboncommandbutton UID='x' text='t'/>")), nullptr, false));
        CHECK(lone.GetUID() == QLatin1String("l"));
    }
    SUBCASE("hidden: TRUE in any case, and a command on the not-supported list")
    {
        // Must outlive the reads below, because the not-supported list is looked up in these
        // resources.
        RibbonProgramResources resources;
        REQUIRE(resources.present);
        // The third case matters most: the file says false, yet the command is on the list and the
        // button is hidden. The second case has the same flag with a command that is not on it.
        const std::pair<const char*, bool> cases[] = {
            {"<ribboncommandbutton UID='c' hidden='TRUE' definition_ref='ID_LINE'/>", true},
            {"<ribboncommandbutton UID='c' hidden='false' definition_ref='ID_LINE'/>", false},
            {"<ribboncommandbutton UID='c' hidden='false' definition_ref='ID_Mleader'/>", true},
        };
        for (const auto& c : cases) {
            CAPTURE(c.first);
            auto button = readRibbonItem<CKrUIRibbonCommandButtonImpl>(CKrUIRibbonItem::kCommandButton,
                                                                       QLatin1String(c.first), partial);
            CHECK(button->IsHidden() == c.second);
            // What is written is the resulting state, not the attribute that was read, so a button
            // hidden by the list is saved with hidden="true" although its file said false.
            CHECK(writtenRibbonItem(*button).contains(QLatin1String("hidden=\"true\"")) == c.second);
        }
    }
    SUBCASE("CUI import of a command button")
    {
        CKrUIRibbonCommandButtonImpl button(CKrString(QStringLiteral("c")));
        // Without a group there is nowhere to look the macro up, and the import fails even though
        // ID_OWN exists in a group.
        CHECK_FALSE(button.ImportCUI(*ribbonXml(QStringLiteral("<RibbonCommandButton MenuMacroID='ID_OWN'/>")), nullptr));
        // The unknown macro makes the import return false, but the id and text read before that
        // are kept. A false result therefore doesn't mean an untouched button.
        CHECK_FALSE(button.ImportCUI(
            *ribbonXml(QStringLiteral("<RibbonCommandButton Id='AcX' Text='t' MenuMacroID='ID_NONE'/>")), partial));
        CHECK(button.GetId() == QLatin1String("KrX"));
        CHECK(button.GetDefinition() == nullptr);
        // The same button is imported a second time. The empty Text leaves "t" from the first
        // import, and id_own finds ID_OWN, so the macro id is matched without regard to case.
        CHECK(button.ImportCUI(*ribbonXml(QStringLiteral("<RibbonCommandButton UID='u' Text='' "
                                                         "ButtonStyle='LargeWithHorizontalText' MenuMacroID='id_own'/>")),
                               partial));
        CHECK(button.GetUID() == QLatin1String("u"));
        CHECK(button.GetText() == QLatin1String("t"));
        CHECK(button.GetButtonStyle() == 1);
        CHECK(button.GetDefinition() == partial->GetItemDefinitions()->Find(CKrString(QStringLiteral("ID_OWN"))));
    }
    SUBCASE("items without UID keep their data in the file")
    {
        const char* elements[] = {
            "<ribboncommandbutton text='T' buttonstyle='SmallWithText' definition_ref='ID_OWN'/>",
            "<ribboncontrol id='I' text='T'/>",
            "<ribbongallerycontrol id='I' text='T' tip='P' display='window'/>",
            "<ribbonseparator separatorstyle='line'/>",
        };
        for (const char* text : elements) {
            CAPTURE(text);
            const auto element = ribbonXml(QLatin1String(text));
            // The kind comes from the tag name, so one loop serves four classes; the common base
            // type is enough for reading and writing.
            auto item = readRibbonItem<CKrUIRibbonRowItem>(KrUIRibbonKindOfElement(element->tagName()),
                                                           QLatin1String(text), partial);
            CHECK(item->GetUID().isEmpty());
            // The whole element is compared, so a made-up or empty UID attribute would fail here
            // just as a lost one would.
            CHECK(writtenRibbonItem(*item) == ribbonText(*element));
        }
    }
}

TEST_CASE("Ribbon items: the text rules")
{
    RibbonWorld world;
    struct Case
    {
        int kind;
        // The word that begins this kind's entries in world.ui.enables; the expected list is built
        // from it.
        const char* enableKind;
    };
    const Case buttons[] = {
        {CKrUIRibbonItem::kButton, "Button"},
        {CKrUIRibbonItem::kCommandButton, "CommandButton"},
        {CKrUIRibbonItem::kSplitButton, "SplitButton"},
        {CKrUIRibbonItem::kToggleButton, "ToggleButton"},
        {CKrUIRibbonItem::kDataBoundDropDown, "DataBoundDropDown"},
    };
    for (const Case& c : buttons) {
        CAPTURE(c.enableKind);
        // The world is shared by the rounds of the loop, so entries of the kind before would
        // otherwise be counted for this one.
        world.ui.enables.clear();
        std::unique_ptr<CKrUIRibbonRowItem> item(KrUIRibbonCreateRowItem(c.kind, CKrString()));
        // A leading tilde is not part of the text: it is cut off and turns the item off.
        item->SetText(CKrString(QStringLiteral("~Copy")));
        CHECK(item->GetText() == QLatin1String("Copy"));
        CHECK_FALSE(item->IsEnabled());
        // An empty text is ignored as a whole, so neither the text nor the disabled state changes.
        item->SetText(CKrString());
        CHECK(item->GetText() == QLatin1String("Copy"));
        CHECK_FALSE(item->IsEnabled());
        // A text without the tilde turns the item on again.
        item->SetText(CKrString(QStringLiteral("Paste")));
        CHECK(item->GetText() == QLatin1String("Paste"));
        CHECK(item->IsEnabled());
        item->SetText(CKrString(QStringLiteral("Cut")));
        const QString kind = QLatin1String(c.enableKind);
        // Four calls leave two entries, for example "Button off" and "Button on": the empty text
        // asks for nothing, and "Cut" finds the item enabled already. The UI manager hears of
        // changes, not of every call.
        CHECK(world.ui.enables == QStringList({kind + QStringLiteral(" off"), kind + QStringLiteral(" on")}));
    }

    std::unique_ptr<CKrUIRibbonRowItem> control(KrUIRibbonCreateRowItem(CKrUIRibbonItem::kControl, CKrString()));
    control->SetText(CKrString(QStringLiteral("~Layer")));
    CHECK(control->GetText() == QLatin1String("Layer"));
    CHECK_FALSE(control->IsEnabled());
    // Unlike the buttons, a control that was turned off by a tilde stays off when it gets a plain
    // text.
    control->SetText(CKrString(QStringLiteral("Layers")));
    CHECK(control->GetText() == QLatin1String("Layers"));
    CHECK_FALSE(control->IsEnabled());
    control->SetText(CKrString());
    CHECK(control->GetText() == QLatin1String("Layers"));

    std::unique_ptr<CKrUIRibbonRowItem> gallery(KrUIRibbonCreateRowItem(CKrUIRibbonItem::kGallery, CKrString()));
    // The gallery has neither rule: the tilde stays in the text and does not disable it, and an
    // empty text clears the old one.
    gallery->SetText(CKrString(QStringLiteral("~Copy")));
    CHECK(gallery->GetText() == QLatin1String("~Copy"));
    CHECK(gallery->IsEnabled());
    gallery->SetText(CKrString());
    CHECK(gallery->GetText().isEmpty());
    // Only the buttons asked the UI manager.
    CHECK(world.ui.enables.size() == 2);
}

TEST_CASE("Ribbon items: the enumerations of the files and records")
{
    RibbonWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"), {QStringLiteral("ID_A")});

    SUBCASE("split behaviours, list types and display modes")
    {
        auto split = readRibbonItem<CKrUIRibbonSplitButtonImpl>(
            CKrUIRibbonItem::kSplitButton,
            QStringLiteral("<ribbonsplitbutton UID='s' type='DROPDOWNFOLLOW' listtype='Descriptive' assorting='TRUE'/>"),
            group);
        // The type is matched without regard to case and written in lower case.
        CHECK(split->GetBehavior() == 4);
        // "Descriptive" is not taken as a list type by the split button, so the value is 0 and an
        // empty attribute is written.
        CHECK(split->GetListType() == 0);
        CHECK(split->IsAssorting());
        const QString written = writtenRibbonItem(*split);
        CHECK(written.contains(QLatin1String("type=\"dropdownfollow\"")));
        CHECK(written.contains(QLatin1String("listtype=\"\"")));
        CHECK(written.contains(QLatin1String("assorting=\"true\"")));

        auto dropDown = readRibbonItem<CKrUIRibbonDataBoundDropDownImpl>(
            CKrUIRibbonItem::kDataBoundDropDown,
            QStringLiteral("<ribbondatabounddropdown UID='d' listtype='DESCRIPTIVE'/>"), group);
        // The same word does count for the data-bound drop-down, in capitals too. The two classes
        // read listtype by different rules, so they can't simply share one reader.
        CHECK(dropDown->GetListType() == 3);
        CHECK(writtenRibbonItem(*dropDown) == QLatin1String("<ribbondatabounddropdown UID=\"d\" text=\"\" id=\"\" "
                                                           "tip=\"\" buttontype=\"\" listtype=\"descriptive\"/>"));

        // The two known modes are read in either case; an unknown word and an empty one both fall
        // back to 0.
        const std::pair<const char*, int> displays[] = {{"combobox", 1}, {"WINDOW", 2}, {"list", 0}, {"", 0}};
        for (const auto& d : displays) {
            auto gallery = readRibbonItem<CKrUIRibbonGalleryControlImpl>(
                CKrUIRibbonItem::kGallery,
                QStringLiteral("<ribbongallerycontrol UID='g' display='%1'/>").arg(QLatin1String(d.first)), group);
            CHECK(gallery->GetDisplayMode() == d.second);
            // Mode 0 leaves the attribute out altogether instead of writing it empty, as the
            // buttons do with buttontype.
            CHECK(writtenRibbonItem(*gallery).contains(QLatin1String("display=")) == (d.second != 0));
        }
    }
    SUBCASE("separator styles")
    {
        // A style that is not known gives 0 and not an error.
        const std::pair<const char*, int> cases[] = {{"SPACER", 2}, {"Line", 1}, {"dots", 0}};
        for (const auto& c : cases) {
            auto separator = readRibbonItem<CKrUIRibbonSeparatorImpl>(
                CKrUIRibbonItem::kSeparator,
                QStringLiteral("<ribbonseparator UID='s' separatorstyle='%1'/>").arg(QLatin1String(c.first)), group);
            CHECK(separator->GetSeparatorStyle() == c.second);
        }
        auto spacer = readRibbonItem<CKrUIRibbonSeparatorImpl>(
            CKrUIRibbonItem::kSeparator, QStringLiteral("<ribbonseparator UID='s' separatorstyle='sPaCeR'/>"), group);
        // The value, not the original spelling, decides what is written, so sPaCeR comes out in
        // lower case.
        CHECK(writtenRibbonItem(*spacer) == QLatin1String("<ribbonseparator UID=\"s\" separatorstyle=\"spacer\"/>"));
    }
    SUBCASE("a toggle button reads the short style names from files and the full ones from records")
    {
        auto toggle = readRibbonItem<CKrUIRibbonToggleButtonImpl>(
            CKrUIRibbonItem::kToggleButton,
            QStringLiteral("<ribbontogglebutton UID='t' buttontype='LargeWithHorizontalText' definition_ref='R'/>"),
            group);
        CHECK(toggle->GetButtonStyle() == 0);
        // The group has no definition R. The toggle button keeps the reference as text, so it does
        // not depend on the definition being found.
        CHECK(toggle->GetDefinitionRef() == QLatin1String("R"));
        // The word that ReadXML() turned into 0 gives 1 here: a record is read with the full list
        // of style names.
        toggle->ApplyChanged(*ribbonXml(QStringLiteral("<changed UID='t' buttontype='LargeWithHorizontalText'/>")));
        CHECK(toggle->GetButtonStyle() == 1);
    }
    SUBCASE("CUI split buttons: grouping and entries")
    {
        const std::pair<const char*, bool> groupings[] = {{"1", true}, {"0", false}, {"x", false}};
        for (const auto& g : groupings) {
            // A new button for each value, so a flag set by "1" can't carry over into the rounds
            // that expect false.
            CKrUIRibbonSplitButtonImpl split(CKrString(QStringLiteral("s")));
            split.ImportCUI(*ribbonXml(QStringLiteral("<RibbonSplitButton Grouping='%1'/>").arg(QLatin1String(g.first))),
                            group);
            CHECK(split.IsAssorting() == g.second);
        }
        CKrUIRibbonSplitButtonImpl split(CKrString(QStringLiteral("s")));
        split.ImportCUI(*ribbonXml(QStringLiteral("<RibbonSplitButton UID='u' Id='AcSplit' Behavior='SplitFollow'>"
                                                  "<RibbonCommandButton UID='c' MenuMacroID='ID_NONE'/>"
                                                  "<RibbonSeparator UID='s'/><ModifiedRev/></RibbonSplitButton>")),
                        group);
        CHECK(split.GetId() == QLatin1String("KrSplit"));
        CHECK(split.GetBehavior() == 2);
        // ModifiedRev makes no entry. The command button does, although its macro ID_NONE has no
        // definition: a failed lookup doesn't drop the entry.
        REQUIRE(split.GetItems()->GetCount() == 2u);
        CHECK(split.GetItems()->GetAt(0)->GetType() == CKrUIRibbonItem::kCommandButton);
        CHECK(split.GetItems()->GetAt(1)->GetType() == CKrUIRibbonItem::kSeparator);
        // The imported entry knows the split button it sits in; the owner must be the object
        // itself, not just some item with the same UID.
        CHECK(split.GetItems()->GetAt(1)->GetOwner() == &split);

        // An entry added by a record is read with the split button's group.
        split.ApplyChanged(*ribbonXml(QStringLiteral("<changed><added UID='n' index='0' type='RibbonCommandButton'>"
                                                     "<ribboncommandbutton UID='n' definition_ref='ID_A'/></added>"
                                                     "<added index='9'/></changed>")));
        // The trailing blank is the separator's empty UID, so the string shows four entries.
        CHECK(ribbonUids(*split.GetItems()) == QLatin1String("n c s "));
        auto* entry = static_cast<CKrUIRibbonCommandButton*>(split.GetItems()->GetAt(0));
        // The definition can be found only through the group that the split button got at its
        // import, because the record itself names none.
        CHECK(entry->GetDefinition() == group->GetItemDefinitions()->Find(CKrString(QStringLiteral("ID_A"))));
        CHECK(entry->GetText() == QLatin1String("id_a"));
        CHECK(split.GetItems()->GetAt(3)->GetType() == CKrUIRibbonItem::kSeparator);
    }
    SUBCASE("split button icons: the resource in either spelling, icon names as file paths")
    {
        auto lower = readRibbonItem<CKrUIRibbonSplitButtonImpl>(
            CKrUIRibbonItem::kSplitButton,
            QStringLiteral("<ribbonsplitbutton UID='s' iconresource='Old.dll' darkIconName='d' lightIconName='l'/>"),
            group);
        CKrString resource;
        // The getter returns the icon's name and puts the resource in its argument, so the check
        // on resource has to come after this call.
        CHECK(lower->GetLightIconName(resource) == QLatin1String("l"));
        CHECK(resource == QLatin1String("Old.dll"));
        // The attribute is read in lower case but written as iconResource, so old files move to
        // that spelling when they are saved.
        CHECK(writtenRibbonItem(*lower).contains(QLatin1String("iconResource=\"Old.dll\"")));

        QTemporaryDir dir;
        REQUIRE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("icon.png"));
        // Only the file's existence matters here, not its content, so three bytes that are no real
        // image will do.
        REQUIRE(writeBytes(file, QByteArray("png")));
        QString backslashed = file;
        // Backslashes stand in the stored name, while the file was created with forward slashes,
        // so the lookup has to cope with both forms.
        backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
        struct Case
        {
            QString base;
            QString now;
            // Whether going from base to now must give a record.
            bool written;
        };
        // A change from an existing file's path to a name that is no file is left out, and the
        // opposite change is recorded. Two plain names are compared as text, so a and b differ
        // while a and a don't.
        const Case cases[] = {
            {backslashed, QStringLiteral("missing.png"), false},
            {QStringLiteral("missing.png"), backslashed, true},
            {QStringLiteral("a"), QStringLiteral("b"), true},
            {QStringLiteral("a"), QStringLiteral("a"), false},
        };
        for (const Case& c : cases) {
            CAPTURE(c.now);
            CKrUIRibbonSplitButtonImpl base(CKrString(QStringLiteral("s")));
            CKrUIRibbonSplitButtonImpl now(CKrString(QStringLiteral("s")));
            base.SetDarkIcon(CKrString(c.base), CKrString(QStringLiteral("R")));
            now.SetDarkIcon(CKrString(c.now), CKrString(QStringLiteral("R")));
            CKrXmlElement record(QStringLiteral("changed"));
            // The return value and the attribute have to agree, since a caller may use the result
            // to decide whether to keep the record.
            CHECK(now.WriteChanges(record, base) == c.written);
            CHECK(record.hasAttribute(QStringLiteral("darkIconName")) == c.written);
            if (!c.written)
                continue;
            // The record carries the resource with the name, so that it applies.
            base.ApplyChanged(record);
            // The name comes back as it was set, with its backslashes; finding the file does not
            // rewrite it.
            CHECK(base.GetDarkIconName(resource) == c.now);
        }
    }
    SUBCASE("a split button's separators are compared by place")
    {
        const auto element = ribbonXml(QStringLiteral("<ribbonsplitbutton UID='s'><ribbonseparator UID='s1'/>"
                                                      "<ribboncommandbutton UID='c' definition_ref='ID_A'/>"
                                                      "</ribbonsplitbutton>"));
        auto base = readRibbonItem<CKrUIRibbonSplitButtonImpl>(CKrUIRibbonItem::kSplitButton,
                                                               ribbonText(*element), group);
        auto current = readRibbonItem<CKrUIRibbonSplitButtonImpl>(CKrUIRibbonItem::kSplitButton,
                                                                  ribbonText(*element), group);
        // The new separator must have no UID, which leaves its place as the one thing it can be
        // compared by.
        CKrUIRibbonRowItem* front = KrUIRibbonCreateRowItem(CKrUIRibbonItem::kSeparator, CKrString());
        front->SetUID(CKrString());
        // A null predecessor means the front, so the current list is now the new separator, s1, c,
        // against s1, c in the base.
        REQUIRE(current->GetItems()->InsertAfter(nullptr, front));
        CKrXmlElement record(QStringLiteral("changed"));
        CHECK(current->WriteChanges(record, *base));
        // The first separator on each side is paired whatever its UID, so the new one takes the
        // place of s1 and the surplus is the second, at index 1. That moves c from 1 to 2. The two
        // blanks after "added" enclose an empty UID.
        CHECK(ribbonRecords(record) == QLatin1String("added  1|moved c 2"));
        // The record holds an index and nothing else, which is enough because an added record
        // without type is read as a separator.
        CHECK(ribbonText(*record.firstChildElement()) == QLatin1String("<added index=\"1\"/>"));
        // Applied, the base has a separator in front of its command button
        // again (a new one, without UID, where the current list has it).
        base->ApplyChanged(record);
        // The two blanks between s1 and c are the new separator's empty UID. The base keeps s1 in
        // front, so the order of kinds matches the current list though the UIDs do not.
        CHECK(ribbonUids(*base->GetItems()) == QLatin1String("s1  c"));
        CHECK(base->GetItems()->GetAt(1)->GetType() == CKrUIRibbonItem::kSeparator);
    }
}
