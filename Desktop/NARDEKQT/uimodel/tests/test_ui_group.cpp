// Customization groups: id, partial files, menu aliases, the middle-button
// action and the default help menu.
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include <QRegularExpression>

// Both tests build a fresh UIModelWorld and ask its groups what a change left behind, so no group
// or definition carries over between tests or between passes of the loop. The first changes one
// group and reads each result back. The second registers definitions first, because the help menu
// takes its entries from definitions that already exist.
TEST_CASE("a group's id, partial files, aliases and middle-button action")
{
    UIModelWorld world;
    CKrUIGroup* one = world.group(QStringLiteral("GRP"));
    CKrUIGroup* two = world.group(QStringLiteral("Other"));
    const QRegularExpression uid(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    CHECK(uid.match(one->GetId()).hasMatch());
    CHECK(one->GetId() != two->GetId());

    // The list holds a name once and compares letter case. Three calls leave "part.xml" and
    // "Part.xml", so the size is 2, and removing the unknown "none.xml" changes nothing.
    one->AddPartialFile(CKrString("part.xml"));
    one->AddPartialFile(CKrString("part.xml"));
    one->AddPartialFile(CKrString("Part.xml"));
    CHECK(one->GetPartialFiles().size() == 2);
    one->RemovePartialFile(CKrString("none.xml"));
    one->RemovePartialFile(CKrString("part.xml"));
    CHECK(one->GetPartialFiles() == OdArray<CKrString>{CKrString("Part.xml")});

    std::unique_ptr<CKrUIMenuItem> menu(NewKrUIMenuItem(0, CKrString(), CKrString(), CKrString()));
    CKrUIMenuItem* pop1 = menu.get();
    one->SetMenuAlias(CKrString("POP1"), pop1);
    // An alias is found with or without the group's name and a dot in front. Letter case counts,
    // and a prefix with nothing after it finds no menu.
    CHECK(one->FindMenuByAlias(CKrString("GRP.POP1")) == pop1);
    CHECK(one->FindMenuByAlias(CKrString("POP1")) == pop1);
    CHECK(one->FindMenuByAlias(CKrString("pop1")) == nullptr);
    CHECK(one->FindMenuByAlias(CKrString("GRP.")) == nullptr);

    CKrUIItemDefinition* a = world.ui.CreateItemDefinition(CKrString("ID_A"), nullptr);
    CKrUIItemDefinition* b = world.ui.CreateItemDefinition(CKrString("ID_B"), nullptr);
    REQUIRE(one->GetItemDefinitions()->Add(a));
    REQUIRE(one->GetItemDefinitions()->Add(b));
    one->SetMiddleButtonDoubleClickAction(a);
    // Replacing the action must release the old definition: the use count of a is back at 0, and
    // only b is held.
    one->SetMiddleButtonDoubleClickAction(b);
    CHECK(a->GetUseCount() == 0);
    CHECK(b->GetUseCount() == 1);
    CHECK(one->GetMiddleButtonDoubleClickAction() == b);
}

TEST_CASE("the default help menu has nine entries unless DEBUGMODE bit 30 is set")
{
    for (const int debugMode : {0, 0x40000000}) {
        CAPTURE(debugMode);
        UIModelWorld world;
        world.host.debugMode = debugMode;
        CKrUIGroup* main = world.group(QStringLiteral("Main"));
        CKrUIGroup* partial = world.group(QStringLiteral("Partial"));
        for (const char* id : {"ID_HELP", "ID_ONLINEHELP", "ID_LISP_REFERENCE", "ID_REPORTBUG", "ID_HOLVANESTORE",
                               "ID_RIBANTO_ONLINE_STORE"})
            REQUIRE(main->GetItemDefinitions()->Add(world.ui.CreateItemDefinition(CKrString(id), nullptr)));
        // Only the partial group holds ID_ABOUT, so the ninth entry can be filled only by looking
        // beyond the main group.
        REQUIRE(partial->GetItemDefinitions()->Add(world.ui.CreateItemDefinition(CKrString("ID_ABOUT"), nullptr)));
        main->FillDefaultHelpMenu();
        CKrUIRibbonHelpMenuItemCollection* help = main->GetRibbonHelpMenuItems();
        if (debugMode) {
            CHECK(help->GetCount() == 0);
            continue;
        }
        REQUIRE(help->GetCount() == 9);
        QStringList entries;
        for (unsigned i = 0; i < help->GetCount(); ++i) {
            CKrUIItemDefinition* definition = help->GetAt(i)->GetDefinition();
            // An entry without a definition is noted as "-", which keeps its position in the
            // comparison: indexes 4 and 7 of the expected list.
            entries << (definition ? QString(definition->GetId()) : QStringLiteral("-"));
            CHECK(help->GetAt(i)->GetGroup() == main);
            CHECK_FALSE(help->GetAt(i)->GetUID().isEmpty());
        }
        // ID_ABOUT comes from the partial group and is copied into the main
        // group.
        CHECK(entries == (QStringList{"ID_HELP", "ID_ONLINEHELP", "ID_LISP_REFERENCE", "ID_REPORTBUG", "-",
                                      "ID_HOLVANESTORE", "ID_RIBANTO_ONLINE_STORE", "-", "ID_ABOUT"}));
        CHECK(help->GetAt(8)->GetDefinition()->GetGroup() == main);
    }
}
