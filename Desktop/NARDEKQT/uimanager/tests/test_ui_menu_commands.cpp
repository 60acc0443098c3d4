// Menu commands change the current workspace's menu bar and its items,
// answer queries, select and show image menus and evaluate DIESEL.
#include "KrUIImportTestWorld.h"

namespace {
// The fourth item of Two carries the tag ID_I4, so the steps can reach it by position, P2.4, and
// by name, GMC.ID_I4. The fifth is a submenu, for the step that must leave it alone.
const char* const kMenuCommandMenu = R"(***MENUGROUP=MC
***POP1
**M1
[One]
[a]^C^Ca
***POP2
**M2
[Two]
[i1]^C^C1
[i2]^C^C2
[i3]^C^C3
ID_I4 [i4]^C^C4
[->sub]
[<-x]^C^Cx
***POP3
**M3
[Three]
[t]^C^Ct
***POP4
**EXTRA
[Extra]
[e]^C^Ce
)";
} // namespace

TEST_CASE("menu commands change the menu bar and its items and answer queries")
{
    UIImportWorld world;
    CKrUIGroup* group = nullptr;
    REQUIRE(world.ui->LoadResourceFile(CKrString(world.write(QStringLiteral("mc.mnu"), kMenuCommandMenu)), &group));
    const QString imageGroup = world.write(
        QStringLiteral("img.xml"), "<?xml version='1.0' encoding='UTF-8'?><ui><group name='IMG' "
                                   "id='{00000000-0000-4000-8000-0000000000aa}'><imagemenus>"
                                   "<imagemenu name='Bolts'/></imagemenus></group></ui>");
    REQUIRE(world.ui->LoadResourceFile(CKrString(imageGroup)));
    CKrUIWorkspace* workspace =
        world.ui->CreateWorkspace(CKrString(QStringLiteral("WS")), CKrString(world.path(QStringLiteral("ws.xml"))));
    REQUIRE(world.ui->AddWorkspace(workspace));
    world.ui->SetCurrentWorkspace(workspace);
    CKrUIMenuItemCollection* bar = workspace->GetMenus();
    // EXTRA, the fourth menu, is left off the bar so that a command can insert it.
    for (unsigned i = 0; i < 3; ++i)
        bar->Add(group->GetMenus()->GetAt(i));
    // The bar holds this same object, so what a command does to the bar's menu shows in `items`.
    // That stays true when Two moves: on the bar Extra,Three,Two it is reached as P3.4.
    CKrUIMenuItem* two = group->GetMenus()->GetAt(1);
    CKrUIMenuItemCollection* items = two->GetItems();

    // The steps run in order on one menu bar, each starting from what the one before left.
    // Positions count the bar as it stands: on One,Two, "P1=+MC.EXTRA" inserts before the first
    // and gives Extra,One,Two, and "P3=+MC.M3" then puts Three before Two. Inserting Three again
    // changes nothing, as it is already there. Moving or dropping a step changes what later ones
    // expect.
    const struct
    {
        const char* command;
        // 5000 doesn't prove a change: "P2.9=~" names no item and gets it too. A position that
        // can't be read as 1 or more gives -5001.
        int code;
        // An empty text differs from null: the DIESEL expression that fails clears the result,
        // while a refused position leaves the old one in place.
        const char* result; // null: unchanged
        const char* item4;  // the fourth item of Two afterwards
        const char* bar;    // the menu bar afterwards
    } steps[] = {
        {"", 5100, nullptr, "i4", "One,Two,Three"},
        {"P2.4=~", 5000, nullptr, "~i4", "One,Two,Three"},
        {"P2.4=~", 5000, nullptr, "~i4", "One,Two,Three"},
        {"P2.4=?", 5100, "~", "~i4", "One,Two,Three"},
        {"P2.4=#?", 5100, "P2.4=~", "~i4", "One,Two,Three"},
        {"P2.4=", 5000, nullptr, "i4", "One,Two,Three"},
        {"P2.4=!.", 5000, nullptr, "!.i4", "One,Two,Three"},
        {"P2.4=?", 5100, "!.", "!.i4", "One,Two,Three"},
        {"GMC.ID_I4=", 5000, nullptr, "i4", "One,Two,Three"},
        {"Gmc.id_i4=~", 5000, nullptr, "~i4", "One,Two,Three"},
        // A submenu takes no value, and no query either.
        {"P2.5=~", 5000, nullptr, "~i4", "One,Two,Three"},
        {"P2.9=~", 5000, nullptr, "~i4", "One,Two,Three"},
        {"P3=-", 5000, nullptr, "~i4", "One,Two"},
        {"P1=+MC.EXTRA", 5000, nullptr, "~i4", "Extra,One,Two"},
        {"P3=+MC.M3", 5000, nullptr, "~i4", "Extra,One,Three,Two"},
        {"P3=+MC.M3", 5000, nullptr, "~i4", "Extra,One,Three,Two"},
        {"GMC.M1=-", 5000, nullptr, "~i4", "Extra,Three,Two"},
        // Positions and item numbers that are no number of 1 or more.
        {"P-1=-", -5001, nullptr, "~i4", "Extra,Three,Two"},
        {"Px=-", -5001, nullptr, "~i4", "Extra,Three,Two"},
        {"P3.x=", -5001, nullptr, "~i4", "Extra,Three,Two"},
        {"P3.0=", -5001, nullptr, "~i4", "Extra,Three,Two"},
        {"P3.-4=", -5001, nullptr, "~i4", "Extra,Three,Two"},
        {"P-2=+MC.M1", -5001, nullptr, "~i4", "Extra,Three,Two"},
        {"P3.4=", 5000, nullptr, "i4", "Extra,Three,Two"},
        // DIESEL.
        {"M=$(+,1,2)", 5100, "3", "i4", "Extra,Three,Two"},
        {"M=$(if,0,yes)", -5001, "", "i4", "Extra,Three,Two"},
        {"M=no dollar", 5000, nullptr, "i4", "Extra,Three,Two"},
    };
    // Starts with a text no command returns, so that a step which should leave the result alone
    // can be told from one that empties it.
    CKrString result(QStringLiteral("start"));
    for (const auto& step : steps) {
        CAPTURE(step.command);
        const CKrString before = result;
        CHECK(world.ui->MenuCommand(CKrString(QLatin1String(step.command)), result) == step.code);
        CHECK(result == (step.result ? QString::fromLatin1(step.result) : QString(before)));
        // The item and the bar are compared after every step, queries and refused commands
        // included, which shows that those have no side effect.
        CHECK(items->GetAt(3)->GetName() == QLatin1String(step.item4));
        CHECK(uiImportNames(bar).join(QLatin1Char(',')) == QLatin1String(step.bar));
    }

    // Image menus: "*" shows the selected one, and only one the group has.
    world.services.expressions.clear();
    // Nothing is selected yet, so "*" runs nothing and still returns 5000.
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("I=*")), result) == 5000);
    CHECK(world.services.expressions.isEmpty());
    // Selecting a name the group doesn't have also returns 5000; the selection stays empty, as the
    // "*" after it shows.
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("I=IMG.none")), result) == 5000);
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("I=*")), result) == 5000);
    CHECK(world.services.expressions.isEmpty());
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("I=img.bolts")), result) == 5000);
    CHECK(world.ui->MenuCommand(CKrString(QStringLiteral("I=*")), result) == 5000);
    // IMG and Bolts are found whatever the case, and the macro carries the names as the command
    // wrote them, "img" and "bolts".
    CHECK(world.services.expressions == QStringList{QStringLiteral("^C^CIMAGEMENU;img;bolts;")});
}

TEST_CASE("the UI manager shows an image menu of a loaded group by its name")
{
    UIImportWorld world;
    const QString imageGroup = world.write(
        QStringLiteral("parts.xml"), "<?xml version='1.0' encoding='UTF-8'?><ui><group name='PARTS' "
                                     "id='{00000000-0000-4000-8000-0000000000ab}'><imagemenus>"
                                     "<imagemenu name='Bolts'/><imagemenu name='Nuts'/></imagemenus></group></ui>");
    REQUIRE(world.ui->LoadResourceFile(CKrString(imageGroup)));
    const struct
    {
        const char* name;
        int code;
        // The group's name comes out in lower case, though the file says PARTS, while the image
        // menu's name stays as passed: "BOLTS" gives parts;BOLTS.
        const char* macro; // the text and the expression run; null: nothing run
    } cases[] = {
        {"nuts", 5100, "^C^CIMAGEMENU;parts;nuts;"},
        {"BOLTS", 5100, "^C^CIMAGEMENU;parts;BOLTS;"},
        {"", 5100, nullptr},
        {"Washers", -5001, nullptr},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        world.services.expressions.clear();
        // Filled beforehand to show that the call empties the text when it runs nothing, both for
        // the empty name, which still returns 5100, and for the unknown one.
        CKrString text(QStringLiteral("scratch"));
        CHECK(world.ui->CreateImageMenu(CKrString(QLatin1String(c.name)), text) == c.code);
        CHECK(text == QLatin1String(c.macro ? c.macro : ""));
        CHECK(world.services.expressions == (c.macro ? QStringList{QLatin1String(c.macro)} : QStringList()));
    }
}
