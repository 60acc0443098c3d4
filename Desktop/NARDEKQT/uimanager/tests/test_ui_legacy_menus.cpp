// Legacy menu files become customization groups: text menus in the section
// syntax and as resource scripts, palettes; decoded by what their bytes
// say, refused when too large, and converted once to the XML file beside
// them, which then carries the user's edits.
#include "KrUIImportTestWorld.h"
#include "KrUILegacyMenuImport.h"
#include "KrUtils.h"
#include <QLocale>
#include <QDateTime>
#include <QFile>
#include <QTextCodec>

namespace {
// Writes menu files of several old formats, imports them into groups and checks what each
// construct turns into. Most cases call an importer on a group from newGroup that the manager does
// not hold, and delete that group at the end. Others go through LoadResourceFile, which also
// writes and reuses the converted XML file; there the manager owns the group. This text serves
// three cases, so changing an entry shifts the names, positions and counts they expect. In the raw
// string "\t" is a backslash and a letter, not a tab.
const char* const kLegacySectionMenu = R"(//  A menu of the section syntax
***MENUGROUP=LEGACY
***POP0
**CMEDIT
[Edit menu]
ID_Copy [Copy]^C^C_copy
**OBJECT_LINE
[Line menu]
[Lengthen]^C^C_lengthen
***POP1
**FILE
[&File]
ID_New [/NNew]^C^C_new
ID_Open [Open\tCtrl+O]^C^C_open
[->Sub1]
  [->Sub2]
    [<-<-Deep]^C^C_deep
[After]^C^C_after
ID_Long [Join+
ed]^C^C_join
[Say "hi"]^C^C_say
[--]
***POP499
[Last]
[Item]^C^C_x
***POP500
[Context last]
[Item2]^C^C_y
***AUX1
;
^C^C_line

^C^C_skipped
***TOOLBARS
**TB_DRAW
ID_TbDraw [_Toolbar("Draw", _Top, _Show, 0, 0, 1)]
ID_Line [_Button("Line", "RCDATA_16_LINE")]^C^C_line
ID_Arc [_Button("Arc, three points", "ARC16", "ARC32")]^C^C_arc
[--]
ID_Fly [_Flyout("More", "F16", "F32", _OwnIcon, TB_OTHER)]
)";

CKrUIMenuItem* legacyMenuAt(CKrUIMenuItemCollection* items, const QString& name)
{
    return items->FindByName(CKrString(name));
}
} // namespace

TEST_CASE("a text menu's sections fill menus, context menus, buttons, shortcuts and toolbars")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("legacy.mnu"), kLegacySectionMenu);
    CKrUIGroup* group = world.newGroup(file);
    // The importer fills the group directly and does not hand it to the manager, so the case
    // deletes it at the end.
    REQUIRE(CKrMenuFileImporter(group).Import(CKrString(file)));
    CHECK(group->GetName() == QLatin1String("LEGACY"));

    // POP0 and POP500 are context menus, with the kinds their aliases give.
    CKrUIMenuItemCollection* context = group->GetContextMenus();
    // One POP0 section gives two menus, as each ** alias starts a new one. CMEDIT leads to kind 3
    // and OBJECT_LINE to kind 5 with the class LINE; POP500 has no alias and stays at 0.
    CHECK(uiImportNames(context) == QStringList{"Edit menu", "Line menu", "Context last"});
    CHECK(context->GetAt(0)->GetType() == 3);
    CHECK(context->GetAt(1)->GetType() == 5);
    CHECK(context->GetAt(1)->GetObjectClassKey() == QLatin1String("LINE"));
    CHECK(context->GetAt(2)->GetType() == 0);

    // POP1 and POP499 are menus of the menu bar.
    CKrUIMenuItemCollection* menus = group->GetMenus();
    REQUIRE(uiImportNames(menus) == QStringList{"&File", "Last"});
    CKrUIMenuItem* fileMenu = menus->GetAt(0);
    // A menu can be found by its section name as well as by the alias below it.
    CHECK(fileMenu->GetAliases().contains(CKrString(QStringLiteral("POP1"))));
    CHECK(fileMenu->GetAliases().contains(CKrString(QStringLiteral("FILE"))));
    CHECK(group->FindMenuByAlias(CKrString(QStringLiteral("FILE"))) == fileMenu);
    CKrUIMenuItemCollection* items = fileMenu->GetItems();
    // "/N" gives the mnemonic, "\t" the shortcut, "+" joins lines without a
    // blank, a double quote is tripled, and "<-<-" closes two submenus but
    // not the File menu.
    CHECK(uiImportNames(items) ==
          QStringList{"&New", "Open", "Sub1", "After", "Joined", "Say \"\"\"hi\"\"\"", QString()});
    CHECK(items->GetAt(6)->IsSeparator());
    CKrUIMenuItem* sub1 = legacyMenuAt(items, QStringLiteral("Sub1"));
    REQUIRE(sub1);
    CHECK(uiImportNames(sub1->GetItems()) == QStringList{"Sub2"});
    CHECK(uiImportNames(sub1->GetItems()->GetAt(0)->GetItems()) == QStringList{"Deep"});
    CKrUIItemDefinition* joined = group->GetItemDefinitions()->Find(CKrString(QStringLiteral("ID_Long")));
    REQUIRE(joined);
    // The macro follows the bracket that closes the joined label, so it is taken from the
    // continuation and not from the text before it.
    CHECK(joined->GetCommand() == QLatin1String("^C^C_join"));

    CKrUIAcceleratorsCollection* keys = group->GetAccelerators();
    // Only the label with "\t" yields a shortcut: "Open\tCtrl+O" splits into the name Open and the
    // keys, and the shortcut refers to the item's own definition.
    REQUIRE(keys->GetCount() == 1);
    CHECK(keys->GetAt(0)->GetName() == QLatin1String("Open"));
    CHECK(keys->GetAt(0)->GetKeySequence() == QKeySequence(Qt::CTRL | Qt::Key_O));
    CHECK(keys->GetAt(0)->GetDefinition()->GetId() == QLatin1String("ID_Open"));

    // The button lines up to the blank line, numbered across the file.
    CKrUIButtonsCollection* buttons = group->GetButtons(CKrUIGroup::kButtonsMouse);
    // The ";" entry and ^C^C_line count, while ^C^C_skipped stands behind the blank line. Numbers
    // start at 1, so index 1 has number 2.
    REQUIRE(buttons->GetCount() == 2);
    CHECK(buttons->GetAt(0)->GetName() == QLatin1String("Button Macro 1"));
    CHECK(buttons->GetAt(1)->GetButtonNumber() == 2);
    CHECK(buttons->GetAt(1)->GetDefinition()->GetCommand() == QLatin1String("^C^C_line"));

    // The toolbar: a quoted argument keeps its comma; two image arguments
    // give one image for both sizes.
    REQUIRE(group->GetToolbars()->GetCount() == 1);
    CKrUIToolbarItem* toolbar = group->GetToolbars()->GetAt(0);
    CHECK(toolbar->GetName() == QLatin1String("Draw"));
    CHECK(toolbar->GetAliases().contains(CKrString(QStringLiteral("TB_DRAW"))));
    CHECK(uiImportNames(toolbar->GetItems()) == QStringList{"Line", "Arc, three points", QString(), "More"});
    CKrString resource;
    CKrUIItemDefinition* line = toolbar->GetItems()->GetAt(0)->GetDefinition();
    REQUIRE(line);
    // With a single image argument the light and the dark icon have the same name.
    CHECK(line->GetLightIconName(resource) == QLatin1String("RCDATA_16_LINE"));
    CHECK(line->GetDarkIconName(resource) == QLatin1String("RCDATA_16_LINE"));
    CKrUIItemDefinition* arc = toolbar->GetItems()->GetAt(1)->GetDefinition();
    // With two image arguments the dark icon takes the second.
    CHECK(arc->GetDarkIconName(resource) == QLatin1String("ARC32"));
    CHECK(toolbar->GetItems()->GetAt(2)->IsSeparator());
    CHECK(toolbar->GetItems()->GetAt(3)->GetFlyoutTarget() == QLatin1String("TB_OTHER"));
    delete group;
}

TEST_CASE("a text menu loaded twice clashes on its group name and leaves its XML as it was")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("legacy.mnu"), kLegacySectionMenu);
    const QString xml = world.path(QStringLiteral("legacy.xml"));
    CKrUIGroup* first = nullptr;
    REQUIRE(world.ui->LoadResourceFile(CKrString(file), &first));
    REQUIRE(QFileInfo::exists(xml));
    // Taken before any further load, so the comparison at the end covers all three refused
    // attempts.
    const QByteArray written = readBytes(xml);

    // The importer itself refuses the name a loaded group has.
    CKrUIGroup* again = world.newGroup(file);
    CHECK_FALSE(CKrMenuFileImporter(again).Import(CKrString(file)));
    delete again;
    // So does the manager, through the converted file and, once the menu
    // file is newer, through the import, which then saves nothing.
    CHECK_FALSE(world.ui->LoadResourceFile(CKrString(file)));
    QFile menu(file);
    // setFileTime needs an open file, and ReadWrite opens it without truncating, so the menu's
    // text stays as it was.
    REQUIRE(menu.open(QIODevice::ReadWrite));
    // A minute ahead makes the menu newer than its XML file whatever the resolution of the file
    // system's times.
    REQUIRE(menu.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    menu.close();
    CHECK_FALSE(world.ui->LoadResourceFile(CKrString(file)));
    CHECK(readBytes(xml) == written);
}

TEST_CASE("a converted text menu is the XML group the next start loads, with the edits saved to it")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("legacy.mnu"), kLegacySectionMenu);
    const QString xml = world.path(QStringLiteral("legacy.xml"));
    CKrUIGroup* group = nullptr;
    REQUIRE(world.ui->LoadResourceFile(CKrString(file), &group));
    // Kept as a copy of the names, because the group's items do not outlive ClearInterface.
    const QStringList imported = uiImportNames(group->GetMenus()->GetAt(0)->GetItems());

    // The XML file alone loads as the same group.
    {
        // This group stays outside the manager, so it can carry the name LEGACY beside the loaded
        // one; the block deletes it before the manager saves.
        CKrUIGroup* copy = world.newGroup(xml);
        REQUIRE(copy->LoadFile(CKrString(xml)));
        CHECK(copy->GetName() == QLatin1String("LEGACY"));
        CHECK(uiImportNames(copy->GetMenus()->GetAt(0)->GetItems()) == imported);
        delete copy;
    }

    // An edit saved to it survives the next start, which loads the XML file
    // instead of importing the menu file again.
    group->GetMenus()->GetAt(0)->GetItems()->GetAt(1)->SetName(CKrString(QStringLiteral("Open edited")));
    REQUIRE(world.ui->SaveXMLFile());
    // From here the old group pointer is unusable until the next load sets it again.
    world.ui->ClearInterface();
    REQUIRE(world.ui->LoadResourceFile(CKrString(file), &group));
    CHECK(group->GetMenus()->GetAt(0)->GetItems()->GetAt(1)->GetName() == QLatin1String("Open edited"));

    // A newer menu file is imported again; the former XML stays as backup.
    world.ui->ClearInterface();
    QFile menu(file);
    REQUIRE(menu.open(QIODevice::ReadWrite));
    REQUIRE(menu.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    menu.close();
    REQUIRE(world.ui->LoadResourceFile(CKrString(file), &group));
    // The second import takes its labels from the menu file alone, so the edit is gone from the
    // group and remains only in the backup.
    CHECK(group->GetMenus()->GetAt(0)->GetItems()->GetAt(1)->GetName() == QLatin1String("Open"));
    CHECK(QString::fromUtf8(readBytes(world.path(QStringLiteral("legacy.bak")))).contains(QLatin1String("Open edited")));
}

TEST_CASE("a resource-script menu shares definitions by macro and turns flags into label prefixes")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("script.mnu"), R"(// resource script
MENU
BEGIN
  POPUP "&Draw"
  BEGIN
    MENUITEM "Line" {Draws lines} [A] ^^_LINE
    MENUITEM (#|TILEMODE|=1) "Model only" [B] ^C^C_model
    MENUITEM (S)
    MENUITEM "Open\tCtrl+Shift+O" [C] ^C^C_open
  END
  POPUP "&Modify"
  BEGIN
    MENUITEM "Line again" [D] ^^_LINE
  END
END
)");
    CKrUIGroup* group = world.newGroup(file);
    // This syntax has no entry for a group name, so the case sets one.
    group->SetName(CKrString(QStringLiteral("SCRIPT")));
    REQUIRE(CKrMenuFileImporter(group).Import(CKrString(file)));
    CKrUIMenuItemCollection* menus = group->GetMenus();
    REQUIRE(uiImportNames(menus) == QStringList{"&Draw", "&Modify"});
    CKrUIMenuItemCollection* draw = menus->GetAt(0)->GetItems();
    // The condition in parentheses becomes a prefix of the label, which is worked out when the
    // menu is shown. An entry with (S) gives a separator, listed here with an empty name.
    CHECK(uiImportNames(draw) ==
          QStringList{"Line", "$(if, $(eq,$(getvar,TILEMODE),1),~,)Model only", QString(), "Open"});
    CHECK(draw->GetAt(2)->IsSeparator());
    CKrUIItemDefinition* line = draw->GetAt(0)->GetDefinition();
    REQUIRE(line);
    // The id is put together from the file's base name, the menu's name without its ampersand and
    // the macro without its cancel marks: script, Draw and _LINE. The double underscore comes from
    // joining with "_" a macro that begins with one.
    CHECK(line->GetId() == QLatin1String("ID_MNU_script_Draw__LINE"));
    // The short form "^^" is written out as "^C^C".
    CHECK(line->GetCommand() == QLatin1String("^C^C_LINE"));
    CHECK(line->GetDescription() == QLatin1String("Draws lines"));
    // Line again in the other menu has the same macro, so it gets the first entry's definition
    // instead of one of its own. The description therefore remains the first entry's.
    CHECK(menus->GetAt(1)->GetItems()->GetAt(0)->GetDefinition() == line);
    REQUIRE(group->GetAccelerators()->GetCount() == 1);
    CHECK(group->GetAccelerators()->GetAt(0)->GetKeySequence() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));

    // The first character picks the mark, "#" for "~" and "?" for "!.". A variable between bars
    // with an operator and a value wraps the mark in an $(if) expression: "?|SNAPMODE|!1" tests
    // with != against 1. Without the bars the mark stands alone, and other text such as the x in
    // "?x" is dropped.
    const struct
    {
        const char* flag;
        const char* prefix;
    } flags[] = {
        {"#|TILEMODE|=1", "$(if, $(eq,$(getvar,TILEMODE),1),~,)"},
        {"?|SNAPMODE|!1", "$(if, $(!=,$(getvar,SNAPMODE),1),!.,)"},
        {"#|X|>2", "$(if, $(>,$(getvar,X),2),~,)"},
        {"#", "~"},
        {"?x", "!."},
    };
    for (const auto& f : flags) {
        CAPTURE(f.flag);
        // A static call on plain text; it needs neither a group nor a file.
        CHECK(CKrMenuFileImporter::MakeDieselLabelPrefix(CKrString(QLatin1String(f.flag))) ==
              QLatin1String(f.prefix));
    }
    delete group;
}

TEST_CASE("a text menu in any of its encodings and line ends gives the same labels")
{
    UIImportWorld world;
    // The blank before "+" belongs to the label, so the joined text keeps exactly one blank
    // between the words. Accented letters stand in the title, before the break and after it, so a
    // wrong decoding shows in each place.
    const QString text = QStringLiteral("***MENUGROUP=ENC\n***POP1\n[Caf\u00e9]\n[Cr\u00e8me br\u00fbl\u00e9e +\n"
                                        "\u00e0 la carte]^C^C_x\n");
    // Writes the mark and then each unit low byte first, so U+00E9 becomes E9 00. The result
    // contains zero bytes, which rules out handling it as a C string.
    const auto utf16le = [](const QString& t) {
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : t) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    };
    const struct
    {
        const char* what;
        std::function<QByteArray(const QString&)> encode;
    } encodings[] = {
        {"UTF-8", [](const QString& t) { return t.toUtf8(); }},
        {"UTF-8 with mark", [](const QString& t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }},
        {"UTF-16LE with mark", utf16le},
        {"windows-1252", [](const QString& t) { return QTextCodec::codecForName("windows-1252")->fromUnicode(t); }},
    };
    for (const auto& encoding : encodings)
        for (const bool crlf : {false, true}) {
            CAPTURE(encoding.what);
            CAPTURE(crlf);
            QString source = text;
            if (crlf)
                source.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            // Every pass overwrites the same file, so the group has to be built from a fresh read.
            const QString file = world.write(QStringLiteral("enc.mnu"), encoding.encode(source));
            CKrUIGroup* group = world.newGroup(file);
            REQUIRE(CKrMenuFileImporter(group).Import(CKrString(file)));
            REQUIRE(group->GetMenus()->GetCount() == 1);
            CHECK(group->GetMenus()->GetAt(0)->GetName() == QStringLiteral("Caf\u00e9"));
            CHECK(uiImportNames(group->GetMenus()->GetAt(0)->GetItems()) ==
                  QStringList{QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e \u00e0 la carte")});
            delete group;
        }
}

TEST_CASE("a legacy file in no Unicode form is read in the code page of the user's locale")
{
    UIImportWorld world;
    // The codec, the legacy code page and the default locale belong to the whole process. They are
    // saved here and put back at the end, or later cases would decode their files differently.
    QTextCodec* const previousLocale = QTextCodec::codecForLocale();
    const CKrString previousPage = CKrUtils::GetLegacyCodePage();
    // A default-constructed QLocale takes the default current at that moment, so it has to be made
    // before setDefault.
    const QLocale previousDefault;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // These bytes do not form valid UTF-8 and there is no mark in front, so only the code page
    // decides which letters they are.
    const QByteArray bytes = "***MENUGROUP=RU\n***POP1\n[\xCC\xE5\xED\xFE]\n[\xEF]^C^Cx\n";
    const struct
    {
        const char* locale;
        // Read with fromUtf8, so the narrow literals have to be compiled to UTF-8.
        const char* expected;
    } cases[] = {
        {"windows-1251", "\u041c\u0435\u043d\u044e"},
        // Under a UTF-8 locale the legacy code page stays windows-1252.
        {"UTF-8", "\u00cc\u00e5\u00ed\u00fe"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.locale);
        // Set again for each case, so the second cannot inherit a page chosen during the first.
        // With a Russian default locale and a UTF-8 codec, the expected letters are still those of
        // windows-1252.
        CKrUtils::SetLegacyCodePage(CKrString(QStringLiteral("windows-1252")));
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(c.locale));
        const QString file = world.write(QStringLiteral("ru.mnu"), bytes);
        CKrUIGroup* group = world.newGroup(file);
        REQUIRE(world.ui->ImportLegacyMenuFile(group, CKrString(file)));
        REQUIRE(group->GetMenus()->GetCount() == 1);
        CHECK(group->GetMenus()->GetAt(0)->GetName() == QString::fromUtf8(c.expected));
        delete group;
    }
    QTextCodec::setCodecForLocale(previousLocale);
    QLocale::setDefault(previousDefault);
    CKrUtils::SetLegacyCodePage(previousPage);
}

TEST_CASE("legacy menu files that are too large or too long in a line are refused with a warning")
{
    UIImportWorld world;
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a line beyond the limit", "***MENUGROUP=LONG\n***POP1\n[" + QByteArray(kKrLegacyMenuMaxLineLength + 1, 'x') + "]\n"},
        {"a file beyond the limit", "***MENUGROUP=BIG\n" + QByteArray(int(kKrLegacyMenuMaxBytes), '/')},
        {"neither syntax", "just text\n"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        // The alerts pile up in the shared world, so each case counts from zero.
        world.services.alerts.clear();
        const QString file = world.write(QStringLiteral("refused.mnu"), c.bytes);
        CKrUIGroup* group = world.newGroup(file);
        CHECK_FALSE(CKrMenuFileImporter(group).Import(CKrString(file)));
        CHECK(group->GetMenus()->GetCount() == 0);
        // Tells the two oversized inputs from the ten-byte text, which is refused without an
        // alert. This holds as long as both limits are above 100.
        const bool warned = c.bytes.size() > 100;
        CHECK(world.services.alerts.size() == (warned ? 1u : 0u));
        // CHECK does not stop the case on a failure, so front() needs the guard against an empty
        // list.
        if (warned && !world.services.alerts.empty())
            CHECK(QString(world.services.alerts.front().text).contains(file));
        delete group;
    }
    // Through the manager nothing is written beside a refused file.
    CHECK_FALSE(world.ui->LoadResourceFile(CKrString(world.path(QStringLiteral("refused.mnu")))));
    CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("refused.xml"))));
}

TEST_CASE("a palette's buttons become toolbar buttons with shared definitions; the group takes the file's name and "
          "the palette's toolbar a UID")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("tools.mnp"), R"(PALETTE
SETTINGS
BEGIN
  CAPTION "Pal"
  COLUMNS 2
END
BUTTONS
BEGIN
  TEXTBUTTON ="Line", {Draw a line} [X] ^^_LINE
  BITMAPBUTTON =bolt.bmp, [Y] ^C^C_BOLT
  TEXTBUTTON ="Line again", {Again} [Z] ^C^C_LINE
  TEXTBUTTON "no equals sign"
END
)");
    CKrUIGroup* group = world.newGroup(file);
    REQUIRE(CKrPaletteFileImporter().Import(CKrString(file), group));
    // The caption goes to the toolbar, not to the group, which is named tools after tools.mnp.
    CHECK(group->GetName() == QLatin1String("tools"));
    REQUIRE(group->GetToolbars()->GetCount() == 1);
    CKrUIToolbarItem* toolbar = group->GetToolbars()->GetAt(0);
    CHECK(toolbar->GetName() == QLatin1String("Pal"));
    // A UID in braces has 32 hexadecimal digits, 4 hyphens and the 2 braces, 38 characters in all.
    CHECK(QString(toolbar->GetUID()).size() == 38);
    CKrUIToolbarItemCollection* buttons = toolbar->GetItems();
    // Each button keeps its place: the bitmap button has no text and so no name, and the entry
    // without an equals sign stays as an empty button.
    REQUIRE(uiImportNames(buttons) == QStringList{"Line", QString(), "Line again", QString()});
    CKrUIItemDefinition* line = buttons->GetAt(0)->GetDefinition();
    REQUIRE(line);
    // Built from the toolbar's caption and the macro without its cancel marks, here Pal and _LINE.
    CHECK(line->GetId() == QLatin1String("ID_MNP_Pal__LINE"));
    CHECK(line->GetCommand() == QLatin1String("^C^C_LINE"));
    CHECK(line->GetDescription() == QLatin1String("Draw a line"));
    // "^^_LINE" and "^C^C_LINE" come out as the same command, so both buttons share a definition.
    // The first one's description stays and {Again} is not used.
    CHECK(buttons->GetAt(2)->GetDefinition() == line);
    CKrString resource;
    REQUIRE(buttons->GetAt(1)->GetDefinition());
    CHECK(buttons->GetAt(1)->GetDefinition()->GetLightIconName(resource) == QLatin1String("bolt.bmp"));
    CHECK_FALSE(buttons->GetAt(3)->GetDefinition());
    delete group;
}

TEST_CASE("an image menu file gives image menus whose entries run the image menu command")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("bolts.mni"), R"(ICONMENU
MENUNAME "Fasteners"
CAPTION "Choose a fastener"
COLUMNS x
LINES 3
BEGIN
  MENUITEM "Bolt", lib(slide), ^C^CICONMENU;lib;slide
  MENUITEM "Nut", nuts.SLB(hex), ^^_NUT[FCMD]
END
MENUITEM "Outside", lib(out), ^C^C_out
MENUNAME "More"
BEGIN
  MENUITEM "Bolt", lib(slide), ^C^CICONMENU;lib;slide
END
)");
    CKrUIGroup* group = world.newGroup(file);
    REQUIRE(CKrImageMenuFileImporter().Import(CKrString(file), group));
    CHECK(group->GetName() == QLatin1String("bolts"));
    CKrUIImageItemCollection* menus = group->GetImageMenus();
    REQUIRE(menus->GetCount() == 2);
    CKrUIImageItem* fasteners = menus->GetAt(0);
    CHECK(fasteners->GetName() == QLatin1String("Fasteners"));
    CHECK(fasteners->GetDialogTitleName() == QLatin1String("Choose a fastener"));
    CHECK(fasteners->GetColumns() == 4); // "x" is no number: the default stays
    CHECK(fasteners->GetRows() == 3);
    REQUIRE(fasteners->GetItems()->GetCount() == 2);
    CKrUIImageItem* bolt = fasteners->GetItems()->GetAt(0);
    // A library named without an extension gets ".ilb" here; one with an extension, such as
    // nuts.SLB below, is left alone.
    CHECK(bolt->GetImageLibrary() == QLatin1String("lib.ilb"));
    CHECK(bolt->GetImage() == QLatin1String("slide"));
    REQUIRE(bolt->GetDefinition());
    CHECK(bolt->GetDefinition()->GetId() == QLatin1String("ID_IMI_BOLT_ICONMENU"));
    // The old command name is replaced by IMAGEMENU and the macro is closed with a semicolon. The
    // id checked above still carries ICONMENU, so it is formed from the text in the file.
    CHECK(bolt->GetDefinition()->GetCommand() == QLatin1String("^C^CIMAGEMENU;lib;slide;"));
    CKrUIImageItem* nut = fasteners->GetItems()->GetAt(1);
    CHECK(nut->GetImageLibrary() == QLatin1String("nuts.SLB"));
    // "^^" is written out and the trailing [FCMD] is cut off.
    CHECK(nut->GetDefinition()->GetCommand() == QLatin1String("^C^C_NUT"));
    // An entry outside BEGIN and END is skipped; the same entry in another
    // menu shares its definition.
    REQUIRE(menus->GetAt(1)->GetItems()->GetCount() == 1);
    CHECK(menus->GetAt(1)->GetItems()->GetAt(0)->GetDefinition() == bolt->GetDefinition());

    // A second file of that base name is refused once the group is loaded.
    REQUIRE(world.ui->AddGroup(group));
    // Another folder but the same base name: the group would again be called bolts, and that clash
    // is what makes the import fail.
    const QString second = world.write(QStringLiteral("other/bolts.mni"), "ICONMENU\n");
    CKrUIGroup* again = world.newGroup(second);
    CHECK_FALSE(CKrImageMenuFileImporter().Import(CKrString(second), again));
    CHECK(again->GetImageMenus()->GetCount() == 0);
    delete again;
}

TEST_CASE("a text menu's image sections fill image menus")
{
    UIImportWorld world;
    const QString file = world.write(QStringLiteral("img.mnu"), R"(***MENUGROUP=IMG
***IMAGE
**BOLTS
[Pick a bolt]
[lib(hex,Hex bolt)]^C^C_hex
[ A text only]^C^C_text
[--]
[square]$I=IMG.BOLTS $I=*
***POP1
[Menu]
[Bolts]$I=BOLTS $I=*
)");
    CKrUIGroup* group = world.newGroup(file);
    REQUIRE(CKrMenuFileImporter(group).Import(CKrString(file)));
    REQUIRE(group->GetImageMenus()->GetCount() == 1);
    CKrUIImageItem* bolts = group->GetImageMenus()->GetAt(0);
    CHECK(bolts->GetName() == QLatin1String("BOLTS"));
    // The first bracket after the alias is the dialog's title and not an entry, so five bracketed
    // texts give four entries.
    CHECK(bolts->GetDialogTitleName() == QLatin1String("Pick a bolt"));
    CKrUIImageItemCollection* entries = bolts->GetItems();
    REQUIRE(entries->GetCount() == 4);
    // Within the parentheses the first part names the image and the second the label. In this
    // format a library without an extension gets ".slb", not ".ilb".
    CHECK(entries->GetAt(0)->GetName() == QLatin1String("Hex bolt"));
    CHECK(entries->GetAt(0)->GetImageLibrary() == QLatin1String("lib.slb"));
    CHECK(entries->GetAt(0)->GetImage() == QLatin1String("hex"));
    // The label is put in capitals with its blank turned into an underscore, then joined by "_" to
    // the macro's _HEX.
    CHECK(entries->GetAt(0)->GetDefinition()->GetId() == QLatin1String("ID_IMI_HEX_BOLT__HEX"));
    // A label that begins with a blank is text only and gets no image.
    CHECK(entries->GetAt(1)->GetImage().isEmpty());
    CHECK(entries->GetAt(2)->IsSeparator());
    // "$I=IMG.BOLTS $I=*" loads an image menu and shows it; both steps become one command naming
    // group and menu.
    CHECK(entries->GetAt(3)->GetDefinition()->GetCommand() == QLatin1String("^C^C_IMAGEMENU;IMG;BOLTS;"));
    // Without a group in front of the dot, the file's own group IMG is filled in, so the short
    // form gives the same command.
    CHECK(group->GetMenus()->GetAt(0)->GetItems()->GetAt(0)->GetDefinition()->GetCommand() ==
          QLatin1String("^C^C_IMAGEMENU;IMG;BOLTS;"));
    delete group;

    // A title line before any image menu fails the import; later sections
    // still load.
    const QString early = world.write(QStringLiteral("early.mnu"), "***MENUGROUP=EARLY\n***IMAGE\n[Title]\n***POP1\n[M]\n[a]^C^Ca\n");
    CKrUIGroup* second = world.newGroup(early);
    // False does not mean an empty group: what was read is still in it, so a caller has to discard
    // the group after a failure.
    CHECK_FALSE(CKrMenuFileImporter(second).Import(CKrString(early)));
    CHECK(second->GetMenus()->GetCount() == 1);
    delete second;
}
