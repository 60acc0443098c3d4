// Customization files loaded with CUILOAD in a running velmc, driven
// through its command channel: what the program writes back of a file it
// loaded says what the file said, and files whose menus nest deeper than the
// program keeps are refused with the reason, while the deepest menus it
// takes are written so that the next start reads them back.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include "KrZip.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <doctest/doctest.h>
#include <algorithm>
#include <functional>
#include <iterator>

using namespace KrProcessTest;

namespace {
// The deepest menus kept: a group's menu is level 1, its entries level 2.
constexpr int kDeepestMenu = 64;
// The most ribbon panels kept one inside the other's row.
constexpr int kDeepestRibbon = 32;

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends the session's velmc through its normal shut-down (which writes the
// customization) and forgets its session folder and system log, so that
// what a next start shows and logs is the next start's.
void endSession(ChannelSession& s)
{
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
    for (const char* folder : {"/crashes", "/logs"})
        QDir(s.folders.appData(QStringLiteral("a")) + QLatin1String(folder)).removeRecursively();
}

// A legacy menu file: one menu whose entry opens a submenu, whose entry
// opens the next, `submenus` times; the innermost entry runs LINE. Its
// deepest entry is on level submenus + 2.
QByteArray legacyNestedMenu(const QString& group, int submenus)
{
    QByteArray text = "***MENUGROUP=" + group.toUtf8() + "\n***POP1\n**NEST\nID_Top [Nest]\n";
    for (int i = 0; i < submenus; ++i)
        text += QStringLiteral("ID_L%1 [->Level %1]\n").arg(i).toUtf8();
    return text + "ID_Leaf [Leaf]^C^C_LINE\n";
}

// A CUI file: a menu whose entry refers to a pop-up menu without alias,
// which refers to the next, `popups` times; the last one holds an entry
// that runs LINE. Its deepest entry is on level popups + 2.
QByteArray cuiReferringMenus(const QString& group, int popups)
{
    QByteArray menus = "<PopMenu UID='A'><Alias>POP1</Alias><Name>Chain</Name><PopMenuRef UID='RA' pUID='P0'/></PopMenu>";
    for (int i = 0; i < popups; ++i) {
        const QByteArray body = i + 1 < popups
                                    ? QStringLiteral("<PopMenuRef UID='R%1' pUID='P%2'/>").arg(i).arg(i + 1).toUtf8()
                                    : QByteArray("<PopMenuItem UID='LEAF'><NameRef>Leaf</NameRef>"
                                                 "<MacroRef MenuMacroID='M_LEAF'/></PopMenuItem>");
        menus += QStringLiteral("<PopMenu UID='P%1'><Name>Level %1</Name>").arg(i).toUtf8() + body + "</PopMenu>";
    }
    return "<?xml version='1.0'?><CustSection><MenuGroup Name='" + group.toUtf8() +
           "'><MacroGroup Name='M'><MenuMacro UID='M_LEAF'><Macro><Name>Leaf</Name><Command>^C^C_LINE</Command>"
           "</Macro></MenuMacro></MacroGroup><MenuRoot><PopMenuRoot>" +
           menus + "</PopMenuRoot></MenuRoot></MenuGroup></CustSection>";
}

// A group file of the program's own form with one menu nested `levels` deep.
QByteArray groupNestedMenu(const QString& group, int levels)
{
    QByteArray menu = "<menu UID='LEAF' name='Leaf' definition_ref='X_LINE'/>";
    for (int i = levels - 1; i > 0; --i)
        menu = QStringLiteral("<menu UID='L%1' name='Level %1' definition_ref=''>").arg(i).toUtf8() + menu + "</menu>";
    return "<?xml version='1.0' encoding='UTF-8'?><ui><group name='" + group.toUtf8() + "' id='" + group.toUtf8() +
           "_ID'><menus>" + menu +
           "</menus><definitions><definition id='X_LINE' name='X Line' command='^C^C_LINE'/></definitions></group></ui>";
}

// Ribbon panels inside a panel's row, `nested` times, as a CUI file and as
// a group file of the program's own form.
QByteArray cuiNestedRibbon(const QString& group, int nested)
{
    QByteArray inner = "<RibbonCommandButton UID='LEAF' Text='Leaf' MenuMacroID='M_LEAF'/>";
    for (int i = 0; i < nested; ++i)
        inner = QStringLiteral("<RibbonRowPanel UID='P%1'><RibbonRow UID='R%1'>").arg(i).toUtf8() + inner +
                "</RibbonRow></RibbonRowPanel>";
    return "<?xml version='1.0'?><MenuGroup Name='" + group.toUtf8() +
           "'><MacroGroup Name='M'><MenuMacro UID='M_LEAF'><Macro><Name>Leaf</Name><Command>^C^C_LINE</Command>"
           "</Macro></MenuMacro></MacroGroup><RibbonPanelSourceCollection><RibbonPanelSource UID='PANEL' Text='Deep'>"
           "<RibbonRow UID='ROW'>" +
           inner + "</RibbonRow></RibbonPanelSource></RibbonPanelSourceCollection></MenuGroup>";
}

QByteArray groupNestedRibbon(const QString& group, int nested)
{
    QByteArray inner = "<ribboncommandbutton UID='LEAF' text='Leaf' definition_ref='X_LINE'/>";
    for (int i = 0; i < nested; ++i)
        inner = QStringLiteral("<ribbonrowpanel UID='P%1'><ribbonrow UID='R%1'>").arg(i).toUtf8() + inner +
                "</ribbonrow></ribbonrowpanel>";
    return "<?xml version='1.0' encoding='UTF-8'?><ui><group name='" + group.toUtf8() + "' id='" + group.toUtf8() +
           "_ID'><ribbon><ribbonpanel UID='PANEL' name='Deep'><ribbonrow UID='ROW'>" + inner +
           "</ribbonrow></ribbonpanel></ribbon><definitions><definition id='X_LINE' name='X Line' "
           "command='^C^C_LINE'/></definitions></group></ui>";
}

int longestLine(const QByteArray& text)
{
    int longest = 0;
    for (const QByteArray& line : text.split('\n'))
        longest = std::max(longest, int(line.size()));
    return longest;
}
} // namespace

TEST_CASE("CUILOAD of a file whose ribbon button and control texts begin with \"~\": every write of the file keeps "
          "the marks, through the next start and its end")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString file = s.folders.path(QStringLiteral("marked.xml"));
    writeText(file,
              "<?xml version='1.0' encoding='UTF-8'?><ui><group name='MARKED' id='MARKED_ID'><ribbon>"
              "<ribbonpanel UID='MK_PANEL' name='Marked' description='' hidden='false' tip=''>"
              "<ribbonrow UID='MK_ROW' panelbreak='0'>"
              "<ribboncommandbutton UID='MK_SAVE' text='~SaveB' buttonstyle='SmallWithText' definition_ref='MK_LINE'/>"
              "<ribboncontrol UID='MK_COLOUR' id='KrObjectColorCombo' text='~Colour X'/>"
              "<ribboncommandbutton UID='MK_PLAIN' text='PlainB' buttonstyle='SmallWithText' definition_ref='MK_LINE'/>"
              "</ribbonrow></ribbonpanel><ribbontab UID='MK_TAB' name='Marked' text='Marked'>"
              "<ribbonpanelref refId='MK_PANEL'/></ribbontab></ribbon><definitions>"
              "<definition id='MK_LINE' name='Marked Line' command='^C^C_LINE'/></definitions></group></ui>");
    s.run(QStringLiteral("CUILOAD;%1;").arg(file));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Customization group \"MARKED\" loaded")));
    const auto marksKept = [&] {
        const QByteArray written = readBytes(file);
        INFO("written:\n" << written.toStdString());
        CHECK(written.contains("text=\"~SaveB\""));
        CHECK(written.contains("text=\"~Colour X\""));
        CHECK(written.contains("text=\"PlainB\""));
    };
    // The load writes the customization back.
    marksKept();
    endSession(s);
    marksKept();

    // The next start reads the file as its main file lists it and writes
    // it again at its end.
    ChannelSession again(s.folders, {}, {}, true);
    INFO("history of the next start:\n" << again.history().toStdString());
    again.run(QStringLiteral("CUILOAD;%1;").arg(file));
    CHECK(again.lastHistory().contains(QStringLiteral("a customization group named \"MARKED\" is loaded already")));
    CHECK_FALSE(QFileInfo::exists(file + QStringLiteral(".error")));
    again.velmc->signal(SIGTERM);
    CHECK(again.velmc->finish() == 0);
    marksKept();
}

TEST_CASE("CUILOAD refuses legacy, CUI and group files whose menus or ribbon panels nest deeper than the program "
          "keeps, and a group file without its root, saying why and writing nothing; the deepest it takes are "
          "written at most a line's indent deeper each level and read back at the next start")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString folder = s.folders.path(QStringLiteral("menus"));
    REQUIRE(QDir().mkpath(folder));
    struct File
    {
        const char* group;
        const char* name;
        std::function<QByteArray()> text;
        bool taken;
        QString refusal;
    };
    const QString menus = QStringLiteral("its menus are nested deeper than %1 levels").arg(kDeepestMenu);
    const QString ribbon = QStringLiteral("its ribbon panels are nested deeper than %1 levels").arg(kDeepestRibbon);
    const int deepest = kDeepestMenu;
    const File files[] = {
        {"LEGACYOK", "legacyok.mnu", [=] { return legacyNestedMenu(QStringLiteral("LEGACYOK"), deepest - 2); }, true,
         menus},
        {"LEGACYDEEP", "legacydeep.mnu", [=] { return legacyNestedMenu(QStringLiteral("LEGACYDEEP"), deepest - 1); },
         false, menus},
        // About 25,000 submenus: refused before the nesting is followed.
        {"LEGACYHUGE", "legacyhuge.mnu", [] { return legacyNestedMenu(QStringLiteral("LEGACYHUGE"), 25000); }, false,
         menus},
        {"CUIOK", "cuiok.cui", [=] { return cuiReferringMenus(QStringLiteral("CUIOK"), deepest - 2); }, true, menus},
        {"CUIDEEP", "cuideep.cui", [=] { return cuiReferringMenus(QStringLiteral("CUIDEEP"), deepest - 1); }, false,
         menus},
        {"CUIHUGE", "cuihuge.cui", [] { return cuiReferringMenus(QStringLiteral("CUIHUGE"), 20000); }, false, menus},
        {"GROUPOK", "groupok.xml", [=] { return groupNestedMenu(QStringLiteral("GROUPOK"), deepest); }, true, menus},
        {"GROUPDEEP", "groupdeep.xml", [=] { return groupNestedMenu(QStringLiteral("GROUPDEEP"), deepest + 1); },
         false, menus},
        {"RIBBONOK", "ribbonok.cui", [] { return cuiNestedRibbon(QStringLiteral("RIBBONOK"), kDeepestRibbon); }, true,
         ribbon},
        // The deepest a CUI file may be: its ribbon, written as the group
        // file, would be one level deeper than a file may be.
        {"RIBBONDEEP", "ribbondeep.cui", [] { return cuiNestedRibbon(QStringLiteral("RIBBONDEEP"), 124); }, false,
         ribbon},
        {"RIBBONGROUP", "ribbongroup.xml",
         [] { return groupNestedRibbon(QStringLiteral("RIBBONGROUP"), kDeepestRibbon + 1); }, false, ribbon},
        // A group element as the document element, without the file's
        // root: refused, so that the write after the load cannot put an
        // empty group over what the file holds.
        {"ROOTLESS", "rootless.xml",
         [] {
             return QByteArray("<?xml version='1.0'?><group name='ROOTLESS' id='R_ID'><menus><menu UID='RL' "
                               "name='Rootless' definition_ref='X_LINE'/></menus><definitions><definition "
                               "id='X_LINE' name='X Line' command='^C^C_LINE'/></definitions></group>");
         },
         false, QStringLiteral("it holds no customization group")},
    };
    for (const File& f : files) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.name);
        const QByteArray text = f.text();
        writeText(path, text);
        s.run(QStringLiteral("CUILOAD;%1;").arg(path));
        INFO(f.name);
        const QString said = s.lastHistory();
        const QString xml = folder + QLatin1Char('/') + QFileInfo(path).baseName() + QStringLiteral(".xml");
        if (f.taken) {
            CHECK(said.contains(QStringLiteral("Customization group \"%1\" loaded").arg(QLatin1String(f.group))));
            // Each level is indented once more than the one above it: the
            // longest line stays short, however deep the menus go here.
            const QByteArray written = readBytes(xml);
            CHECK(written.contains("Leaf\""));
            CHECK(longestLine(written) < 4 * (kDeepestMenu + 6) + 200);
        } else {
            CHECK(said.contains(QStringLiteral("Unable to load the customization file \"%1\": %2").arg(path, f.refusal)));
            // Nothing written: a refused group file keeps its bytes and
            // name, an import leaves no file beside its source.
            if (QFileInfo(path).suffix() == QLatin1String("xml"))
                CHECK(readBytes(path) == text);
            else
                CHECK_FALSE(QFileInfo::exists(xml));
        }
    }
    endSession(s);

    // The groups taken are loaded again at the next start, from the files
    // the program wrote.
    ChannelSession again(s.folders, {}, {}, true);
    INFO("history of the next start:\n" << again.history().toStdString());
    for (const char* group : {"LEGACYOK", "CUIOK", "GROUPOK", "RIBBONOK"}) {
        again.run(QStringLiteral("CUIUNLOAD;%1;").arg(QLatin1String(group)));
        CHECK(again.lastHistory().contains(QStringLiteral("Customization group \"%1\" unloaded").arg(QLatin1String(group))));
    }
    CHECK(QDir(folder).entryList({QStringLiteral("*.error")}).isEmpty());
    again.velmc->signal(SIGTERM);
    CHECK(again.velmc->finish() == 0);
}

TEST_CASE("a machine's overlay file that does not read is passed over for the user's own customization: what CUILOAD "
          "added to the main customization file is saved, and the files the index lists before it still apply")
{
    Folders folders;
    const QString machine = folders.path(QStringLiteral("allusers/Velm/velmc"));
    REQUIRE(QDir().mkpath(machine));
    const auto overlayGroup = [](const char* menu) {
        return QByteArray("<?xml version='1.0' encoding='UTF-8'?><ui><group><menus><menu UID='") + menu +
               "' name='" + menu + "' definition_ref=''/></menus></group></ui>";
    };
    writeText(machine + QStringLiteral("/first.xml"), overlayGroup("KR_OVERLAY_FIRST"));
    writeText(machine + QStringLiteral("/broken.xml"), "<ui><group><menus>");
    writeText(machine + QStringLiteral("/last.xml"), overlayGroup("KR_OVERLAY_LAST"));
    writeText(machine + QStringLiteral("/application_overrides.xml"),
              QStringLiteral("<applicationoverrides><version build='*'><language name='*'>"
                             "<setting name='a' type='QString' value='%1/first.xml'/>"
                             "<setting name='b' type='QString' value='%1/broken.xml'/>"
                             "<setting name='c' type='QString' value='%1/last.xml'/>"
                             "</language></version></applicationoverrides>")
                  .arg(machine)
                  .toUtf8());
    ChannelSession s(folders, {}, {{QStringLiteral("ALLUSERSPROFILE"), folders.path(QStringLiteral("allusers"))}}, true);
    INFO("history:\n" << s.history().toStdString());
    const QString partial = folders.path(QStringLiteral("partial.xml"));
    writeText(partial, "<?xml version='1.0' encoding='UTF-8'?><ui><group name='PARTIAL' id='PARTIAL_ID'><menus>"
                       "<menu UID='PARTIAL_MENU' name='Partial' definition_ref=''/></menus></group></ui>");
    s.run(QStringLiteral("CUILOAD;%1;").arg(partial));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Customization group \"PARTIAL\" loaded")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
    QString mainFile;
    for (const char* language : {"en", "de", "fr"}) {
        const QString candidate = folders.appData(QStringLiteral("a")) +
                                  QStringLiteral("/UI/%1/application.xml").arg(QLatin1String(language));
        if (mainFile.isEmpty() && readBytes(candidate).contains("KR_OVERLAY_FIRST"))
            mainFile = candidate;
    }
    REQUIRE_FALSE(mainFile.isEmpty());
    const QByteArray saved = readBytes(mainFile);
    CHECK(saved.contains(QFile::encodeName(partial)));
    CHECK_FALSE(saved.contains("KR_OVERLAY_LAST"));
    // The machine's broken file is left as it is.
    CHECK(readBytes(machine + QStringLiteral("/broken.xml")) == "<ui><group><menus>");
}

namespace {
// A red square of 16 pixels, as a PNG file.
const QByteArray kRedSquarePng = QByteArray(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00"
    "\x00\x90\x91\x68\x36\x00\x00\x00\x17\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x40\x12\x22\x4d\xf5\xa8\x86\x51\x0d"
    "\x43\x4a\x03\x00\x90\xf9\xff\x01\xf9\xe1\xfa\x78\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    80);

// A packed customization file: its CUI file (named first, as packing tools
// often put it) with a command whose small image is the archive's image
// "pic one.png" (stored percent-escaped), and the image.
void writePackage(const QString& path, const QByteArray& cui)
{
    CKrZipWriter zip(path);
    REQUIRE(zip.IsOpen());
    REQUIRE(zip.AddFile(QStringLiteral("package.cui"), cui));
    REQUIRE(zip.AddFile(QStringLiteral("pic%20one.png"), kRedSquarePng));
    REQUIRE(zip.Close());
}
} // namespace

TEST_CASE("CUILOAD of a packed customization file: its commands keep the images the package brings, whatever the "
          "order of its entries; a package refused for its menus leaves neither its images nor a folder it made behind")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString folder = s.folders.path(QStringLiteral("packages"));
    REQUIRE(QDir().mkpath(folder));
    const QByteArray macro = "<MacroGroup Name='M'><MenuMacro UID='PK_LINE'><Macro><Name>Pack Line</Name>"
                             "<Command>^C^C_LINE</Command><SmallImage Name='pic one.png'/></Macro></MenuMacro>"
                             "</MacroGroup>";
    const QString imaged = folder + QStringLiteral("/imaged.cuix");
    writePackage(imaged, "<?xml version='1.0'?><CustSection><MenuGroup Name='IMAGED'>" + macro +
                             "<MenuRoot><ToolbarRoot><Toolbar UID='PK_TB'><Name>Pack Bar</Name><ToolbarButton "
                             "UID='PK_B'><Name>Pack</Name><MacroRef MenuMacroID='PK_LINE'/></ToolbarButton></Toolbar>"
                             "</ToolbarRoot></MenuRoot></MenuGroup></CustSection>");
    s.run(QStringLiteral("CUILOAD;%1;").arg(imaged));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Customization group \"IMAGED\" loaded")));
    const QString image = folder + QStringLiteral("/imaged_Resources/pic one.png");
    CHECK(readBytes(image) == kRedSquarePng);
    // The command names the package's image (found beside the group's
    // file), not another command's.
    const QByteArray written = readBytes(folder + QStringLiteral("/imaged.xml"));
    INFO("written:\n" << written.toStdString());
    CHECK(written.contains("lightIconName=\"" + QFile::encodeName(image) + "\""));

    // Pop-up menus that refer to one another too deep: refused, and the
    // images it brought are gone again.
    QByteArray menus = "<PopMenu UID='A'><Alias>POP1</Alias><Name>Chain</Name><PopMenuRef UID='RA' pUID='P0'/></PopMenu>";
    for (int i = 0; i < 70; ++i)
        menus += QStringLiteral("<PopMenu UID='P%1'><Name>Level %1</Name><PopMenuRef UID='R%1' pUID='P%2'/></PopMenu>")
                     .arg(i)
                     .arg(i + 1)
                     .toUtf8();
    const QString deep = folder + QStringLiteral("/deep.cuix");
    writePackage(deep, "<?xml version='1.0'?><CustSection><MenuGroup Name='DEEPPACK'>" + macro +
                           "<MenuRoot><PopMenuRoot>" + menus + "</PopMenuRoot></MenuRoot></MenuGroup></CustSection>");
    s.run(QStringLiteral("CUILOAD;%1;").arg(deep));
    CHECK(s.lastHistory().contains(QStringLiteral("Unable to load the customization file \"%1\": its menus are nested "
                                                  "deeper than %2 levels")
                                       .arg(deep)
                                       .arg(kDeepestMenu)));
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/deep_Resources")));
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/deep.xml")));
    // A folder of that name that was there before stays, with what it held.
    const QString kept = folder + QStringLiteral("/kept.cuix");
    REQUIRE(QDir().mkpath(folder + QStringLiteral("/kept_Resources")));
    writeText(folder + QStringLiteral("/kept_Resources/mine.txt"), "mine");
    REQUIRE(QFile::copy(deep, kept));
    s.run(QStringLiteral("CUILOAD;%1;").arg(kept));
    CHECK(s.lastHistory().contains(QStringLiteral("Unable to load the customization file \"%1\"").arg(kept)));
    CHECK(readBytes(folder + QStringLiteral("/kept_Resources/mine.txt")) == "mine");
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/kept_Resources/pic one.png")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

namespace {
// A group file of the program's own form whose items test the reading
// rules: what each rule keeps, drops or completes shows in the file that
// CUILOAD writes back.
const QByteArray kRulesGroup =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='RULES' id='RULES_ID'>"
    "<menus><menu UID='RM' name='Rules Menu' definition_ref=''>"
    "<menu UID='RM_LINE' name='~Line' definition_ref='r_line'/>"
    "<menu name='No Uid' definition_ref='R_LINE'/>"
    "<menu name='' definition_ref=''/>"
    "<menu UID='RM_GONE' name='Gone' definition_ref='R_LINE' obsolete='True'/>"
    "<menu UID='RM_NONE' name='Nothing' definition_ref='NO_SUCH_ID'/>"
    "</menu></menus>"
    "<context_menus><menu name='Object Menu' definition_ref='' type='5'>"
    "<aliases><alias Alias='OBJECT_LINE'/><alias Alias='PLAIN'/></aliases>"
    "<menu UID='RC_LINE' name='Object Line' definition_ref='R_LINE'/></menu></context_menus>"
    "<toolbars>"
    "<toolbar UID='RT_BARE' name='Bare' definition_ref=''>"
    "<toolbar UID='RT_B1' name='Line' definition_ref='R_LINE' orientation='4' rows='3'/>"
    "<toolbar UID='RT_FLY' name='Fly' definition_ref='RT_OTHER'/>"
    "<toolbar UID='RT_CTL' name='Ctl' definition_ref='RT_OTHER' type='1'/>"
    "</toolbar>"
    "<toolbar UID='RT_ZERO' name='Zero' definition_ref='' orientation='0' on_by_default='TRUE' movable='FALSE'/>"
    "<toolbar UID='RT_OTHER' name='Other' definition_ref='' orientation='8' on_by_default='true' movable='false' "
    "def_x_location='7' def_y_location='9' rows='2' dock_row='1' dock_column='3' use_icon='True'/>"
    "<toolbar UID='RT_GONE' name='Gone' definition_ref='' obsolete='TRUE'/>"
    "</toolbars>"
    "<tablet_menus>"
    "<menu rows_num='2' columns_num='2'><row><item definition_ref='R_LINE'/><item definition_ref='r_line'/>"
    "<item definition_ref='R_LINE'/></row></menu>"
    "<menu rows_num='1' columns_num='1' obsolete='TRUE'><row><item definition_ref='R_LINE'/></row></menu>"
    "</tablet_menus>"
    "<definitions>"
    "<definition id='R_LINE' name='Rules Line' command='^C^C_LINE   ' description='d'/>"
    "<definition id='r_line' name='Second Line' command='^C^C_ARC'/>"
    "<definition id='R_DARK' name='Dark' command='' darkIconName='/no/such/dark.png'/>"
    "<definition id='action_Repeat' name='Repeat' command='^C^C_LINE'/>"
    "<definition id='R_ICON' name='Icon' command='' iconName='unread.png' smallIconName='unread.png'/>"
    "<definition id='R_WORD' name='Word' command='' obsolete='yes'/>"
    "<definition id='R_UPPER' name='Upper' command='' obsolete='TRUE'/>"
    "</definitions></group></ui>";

// A CUI file with the same kinds of items.
const QByteArray kRulesCui =
    "<?xml version='1.0'?><CustSection><MenuGroup Name='RULESCUI'><MacroGroup Name='M'>"
    "<MenuMacro UID='C_LINE'><Macro><Name>Cui Line</Name><HelpString>Line help</HelpString>"
    "<Command>^C^C_LINE  </Command><SmallImage Name='ICON_16_BLANK'/><LargeImage Name='big.png'/></Macro></MenuMacro>"
    "<MenuMacro UID='C_LINE'><Macro><Name>Second</Name><Command>^C^C_ARC</Command></Macro></MenuMacro>"
    "<MenuMacro UID='C_CIRCLE'><Macro><Name>Cui Circle</Name><Command>^C^C_CIRCLE</Command></Macro></MenuMacro>"
    "</MacroGroup><MenuRoot><PopMenuRoot>"
    "<PopMenu UID='P1'><Alias>POP1</Alias><Alias>ONE</Alias><Name>Cui Menu</Name>"
    "<PopMenuItem UID='S1' IsSeparator='true'><NameRef>Sep</NameRef><MacroRef MenuMacroID='C_LINE'/></PopMenuItem>"
    "<PopMenuItem UID='E1' IsSeparator='True'><NameRef>Entry</NameRef><MacroRef MenuMacroID='C_LINE'/></PopMenuItem>"
    "<PopMenuItem UID='E2'><NameRef>Unknown</NameRef><MacroRef MenuMacroID='NO_SUCH'/></PopMenuItem>"
    "<PopMenuItem UID='E3'><NameRef>After</NameRef><MacroRef MenuMacroID='C_CIRCLE'/></PopMenuItem>"
    "<PopMenuRef UID='RQ' pUID='Q'/></PopMenu>"
    "<PopMenu UID='Q'><Name>Sub Q</Name><PopMenuItem UID='QE'><NameRef>Q Circle</NameRef>"
    "<MacroRef MenuMacroID='C_CIRCLE'/></PopMenuItem><PopMenuRef UID='RR' pUID='R'/></PopMenu>"
    "<PopMenu UID='R'><Name>Sub R</Name><PopMenuItem UID='RE'><NameRef>R Line</NameRef>"
    "<MacroRef MenuMacroID='C_LINE'/></PopMenuItem></PopMenu>"
    "<PopMenu UID='P2'><Alias>POP2</Alias><Name>Cui Two</Name><PopMenuRef UID='RQ2' pUID='Q'/></PopMenu>"
    "<PopMenu UID='CTX'><Alias>POP501</Alias><Name>Cui Context</Name><PopMenuItem UID='CE'><NameRef>Ctx</NameRef>"
    "<MacroRef MenuMacroID='C_LINE'/></PopMenuItem></PopMenu>"
    "</PopMenuRoot><ToolbarRoot>"
    "<Toolbar UID='T1' xval='10' yval='20' rows='2' ToolbarOrient='Top'><Alias>TBA</Alias><Name>Cui Bar</Name>"
    "<ToolbarButton UID='TB_U'><Name>Unknown</Name><MacroRef MenuMacroID='NO_SUCH'/></ToolbarButton>"
    "<ToolbarButton UID='TB_L'><Name>CLine</Name><MacroRef MenuMacroID='C_LINE'/></ToolbarButton>"
    "<ToolbarFlyout UID='TB_F' pTargetAlias='TBB'><Name>Fly</Name><MacroRef MenuMacroID='NO_SUCH'/></ToolbarFlyout>"
    "</Toolbar>"
    "<Toolbar UID='T2' ToolbarOrient='left' ToolbarVisible='Hide'><Alias>TBB</Alias><Name>Cui Left</Name>"
    "<ToolbarButton UID='TB_C'><Name>CCircle</Name><MacroRef MenuMacroID='C_CIRCLE'/></ToolbarButton></Toolbar>"
    "</ToolbarRoot><TabletMenuRoot><TabletMenu Rows='2' Columns='3'>"
    "<TabletMenuItem><MenuItem><MacroRef MenuMacroID='C_LINE'/></MenuItem></TabletMenuItem>"
    "<TabletMenuItem><MenuItem><MacroRef MenuMacroID='c_circle'/></MenuItem></TabletMenuItem>"
    "<TabletMenuItem><MenuItem><MacroRef MenuMacroID='NO_SUCH'/></MenuItem></TabletMenuItem>"
    "<TabletMenuItem><MenuItem><MacroRef MenuMacroID='C_LINE'/></MenuItem></TabletMenuItem>"
    "</TabletMenu></TabletMenuRoot></MenuRoot></MenuGroup></CustSection>";

// The written text with the indentation of every line taken away, so that
// an expected element reads as one line whatever its depth.
QByteArray unindented(const QByteArray& text)
{
    QByteArray out;
    for (const QByteArray& line : text.split('\n'))
        out += line.trimmed() + '\n';
    return out;
}
} // namespace

TEST_CASE("CUILOAD of a group file and of a CUI file: what the program writes back holds the definitions, menus, "
          "toolbars and tablet menus as the reading and import rules leave them")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString group = s.folders.path(QStringLiteral("rules.xml"));
    const QString cui = s.folders.path(QStringLiteral("rulescui.cui"));
    writeText(group, kRulesGroup);
    writeText(cui, kRulesCui);
    s.run(QStringLiteral("CUILOAD;%1;").arg(group));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Customization group \"RULES\" loaded")));
    s.run(QStringLiteral("CUILOAD;%1;").arg(cui));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Customization group \"RULESCUI\" loaded")));

    struct Expected
    {
        const char* what;
        QByteArray text;
        bool present;
    };
    const QByteArray folder = QFile::encodeName(QFileInfo(cui).absolutePath());
    const Expected groupRules[] = {
        // Definitions: ids compared ignoring case, the first one kept;
        // trailing blanks of a command dropped; a lone theme icon named for
        // both themes; the repeat action written without command; icon
        // names other than the theme ones not read; only "true" in any case
        // marks a definition obsolete.
        {"first of two ids", "<definition id=\"R_LINE\" name=\"Rules Line\" command=\"^C^C_LINE\"", true},
        {"second of two ids", "name=\"Second Line\"", false},
        {"theme icons", "darkIconName=\"/no/such/dark.png\" lightIconName=\"/no/such/dark.png\"", true},
        {"repeat action", "<definition id=\"action_Repeat\" name=\"Repeat\" command=\"\"", true},
        {"icon names not read", "unread.png", false},
        {"obsolete word", "<definition id=\"R_WORD\"", true},
        {"obsolete upper case", "R_UPPER", false},
        // Menus: a definition found ignoring case; a UID given to an entry
        // without one, none to a separator; obsolete entries dropped; an
        // unknown definition written as none.
        {"entry", "<menu UID=\"RM_LINE\" name=\"~Line\" definition_ref=\"R_LINE\"/>", true},
        {"new UID", "<menu UID=\"{", true},
        {"separator", "<menu name=\"\" definition_ref=\"\"/>", true},
        {"obsolete entry", "RM_GONE", false},
        {"unknown definition", "<menu UID=\"RM_NONE\" name=\"Nothing\" definition_ref=\"\"/>", true},
        {"object menu", "name=\"Object Menu\" definition_ref=\"\" type=\"5\">\n<aliases>\n<alias Alias=\"OBJECT_LINE\"/>\n"
                        "<alias Alias=\"PLAIN\"/>",
         true},
        // Toolbars: defaults of a top-level toolbar without layout, an
        // orientation of 0 ignored, only the exact "true"/"false" counted,
        // nested items without layout; a reference to a toolbar makes a
        // flyout unless "type" says otherwise; obsolete toolbars dropped.
        {"bare toolbar", "<toolbar UID=\"RT_BARE\" name=\"Bare\" definition_ref=\"\" on_by_default=\"false\" "
                         "movable=\"true\" orientation=\"16\" def_x_location=\"0\" def_y_location=\"0\" rows=\"0\" "
                         "dock_row=\"0\" dock_column=\"0\">",
         true},
        {"nested item", "<toolbar UID=\"RT_B1\" name=\"Line\" definition_ref=\"R_LINE\"/>", true},
        {"flyout", "<toolbar UID=\"RT_FLY\" name=\"Fly\" definition_ref=\"RT_OTHER\" type=\"2\"/>", true},
        {"control", "<toolbar UID=\"RT_CTL\" name=\"Ctl\" definition_ref=\"RT_OTHER\" type=\"1\"/>", true},
        {"zero orientation", "<toolbar UID=\"RT_ZERO\" name=\"Zero\" definition_ref=\"\" on_by_default=\"false\" "
                             "movable=\"true\" orientation=\"16\"",
         true},
        {"laid out toolbar", "<toolbar UID=\"RT_OTHER\" name=\"Other\" definition_ref=\"\" on_by_default=\"true\" "
                             "movable=\"false\" orientation=\"8\" def_x_location=\"7\" def_y_location=\"9\" "
                             "rows=\"2\" dock_row=\"1\" dock_column=\"3\" use_icon=\"true\"/>",
         true},
        {"obsolete toolbar", "RT_GONE", false},
        // Tablet menus: written in their size, a missing row written empty;
        // obsolete ones dropped.
        {"tablet menu", "<menu rows_num=\"2\" columns_num=\"2\">\n<row>\n<item definition_ref=\"R_LINE\"/>\n"
                        "<item definition_ref=\"R_LINE\"/>\n</row>\n<row/>\n</menu>",
         true},
        {"obsolete tablet menu", "rows_num=\"1\"", false},
    };
    const Expected cuiRules[] = {
        // Macros: the first of one UID kept; the command kept as written;
        // the large image wins over the small one, beside the file.
        {"macro", "<definition id=\"C_LINE\" name=\"Cui Line\" command=\"^C^C_LINE  \" iconRecource=\"\" iconName=\"\" "
                  "smallIconName=\"\" darkIconName=\"" + folder + "/big.png\" lightIconName=\"" + folder +
                      "/big.png\" description=\"Line help\"/>",
         true},
        {"second macro of one UID", "name=\"Second\"", false},
        // Pop-up menus: aliases in order; a separator even with a macro,
        // only for "true"; entries of unknown macros dropped; references
        // resolved down the chain, the second reference to one pop-up left
        // empty; POP501 to POP511 are context menus.
        {"menu", "<menu UID=\"P1\" name=\"Cui Menu\" definition_ref=\"\">\n<aliases>\n<alias Alias=\"POP1\"/>\n"
                 "<alias Alias=\"ONE\"/>\n</aliases>\n<menu UID=\"S1\" name=\"\" definition_ref=\"\"/>\n"
                 "<menu UID=\"E1\" name=\"Entry\" definition_ref=\"C_LINE\"/>\n"
                 "<menu UID=\"E3\" name=\"After\" definition_ref=\"C_CIRCLE\"/>\n"
                 "<menu UID=\"RQ\" name=\"Sub Q\" definition_ref=\"\">\n"
                 "<menu UID=\"QE\" name=\"Q Circle\" definition_ref=\"C_CIRCLE\"/>\n"
                 "<menu UID=\"RR\" name=\"Sub R\" definition_ref=\"\">\n"
                 "<menu UID=\"RE\" name=\"R Line\" definition_ref=\"C_LINE\"/>",
         true},
        {"second reference", "<menu UID=\"RQ2\" name=\"\" definition_ref=\"\"/>", true},
        {"unknown macro", "Unknown", false},
        {"context menu", "<context_menus>\n<menu UID=\"CTX\" name=\"Cui Context\"", true},
        // Toolbars: a capitalised orientation kept, a lower-case one read;
        // a flyout of an unknown macro kept and its alias resolved to the
        // toolbar's UID; a hidden toolbar not shown by default.
        {"toolbar", "<toolbar UID=\"T1\" name=\"Cui Bar\" definition_ref=\"\" on_by_default=\"true\" movable=\"true\" "
                    "orientation=\"16\" def_x_location=\"10\" def_y_location=\"20\" rows=\"2\" dock_row=\"0\" "
                    "dock_column=\"0\">\n<toolbar UID=\"TB_L\" name=\"CLine\" definition_ref=\"C_LINE\"/>\n"
                    "<toolbar UID=\"TB_F\" name=\"Fly\" definition_ref=\"T2\" type=\"2\"/>\n</toolbar>",
         true},
        {"hidden toolbar", "<toolbar UID=\"T2\" name=\"Cui Left\" definition_ref=\"\" on_by_default=\"false\" "
                           "movable=\"true\" orientation=\"1\"",
         true},
        // Tablet menus: the whole grid, in row order, ids found ignoring
        // case, the cells after the last item empty.
        {"tablet menu", "<menu rows_num=\"2\" columns_num=\"3\">\n<row>\n<item definition_ref=\"C_LINE\"/>\n"
                        "<item definition_ref=\"C_CIRCLE\"/>\n<item definition_ref=\"\"/>\n</row>\n<row>\n"
                        "<item definition_ref=\"C_LINE\"/>\n<item definition_ref=\"\"/>\n"
                        "<item definition_ref=\"\"/>\n</row>\n</menu>",
         true},
    };
    const auto check = [](const QString& path, const Expected* begin, const Expected* end) {
        const QByteArray written = unindented(readBytes(path));
        INFO("written:\n" << written.toStdString());
        for (const Expected* e = begin; e != end; ++e) {
            INFO(e->what);
            CHECK(written.contains(e->text) == e->present);
        }
    };
    check(group, std::begin(groupRules), std::end(groupRules));
    check(s.folders.path(QStringLiteral("rulescui.xml")), std::begin(cuiRules), std::end(cuiRules));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

namespace {
// Puts `added` after the first occurrence of `anchor`, which must be there.
void insertAfter(QByteArray& text, const QByteArray& anchor, const QByteArray& added)
{
    const int at = text.indexOf(anchor);
    REQUIRE_MESSAGE(at >= 0, anchor.toStdString());
    text.insert(at + anchor.size(), added);
}

void replaceFirst(QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    const int at = text.indexOf(from);
    REQUIRE_MESSAGE(at >= 0, from.toStdString());
    text.replace(at, from.size(), to);
}
} // namespace

TEST_CASE("a start that migrates an earlier version's customization carries what the user changed there into the "
          "current main customization file: renamed and added definitions, menus and toolbars, removed entries")
{
    // The current version's own main file, as a first start leaves it.
    Folders earlier;
    {
        ChannelSession first(earlier, {}, {}, true);
        first.velmc->signal(SIGTERM);
        CHECK(first.velmc->finish() == 0);
    }
    const QString earlierData = earlier.appData(QStringLiteral("a"));
    const QByteArray original = readBytes(earlierData + QStringLiteral("/UI/en/application.original"));
    REQUIRE_FALSE(original.isEmpty());

    // The earlier version's folder: its profiles, the main file as it was
    // installed and as the user changed it.
    Folders folders;
    const QString previous = folders.appData(QStringLiteral("a")) + QStringLiteral("/1.0.0");
    REQUIRE(QDir().mkpath(previous + QStringLiteral("/UI/en")));
    REQUIRE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), earlierData + QStringLiteral("/Profiles"),
                                                      previous + QStringLiteral("/Profiles")}) == 0);
    writeText(previous + QStringLiteral("/UI/en/application.original"), original);
    QByteArray changed = original;
    replaceFirst(changed, "<menu UID=\"ID_MnEdit\" name=\"&amp;Edit\" definition_ref=\"\">",
                 "<menu UID=\"ID_MnEdit\" name=\"&amp;Edit Prev\" definition_ref=\"\"><aliases>"
                 "<alias Alias=\"PREVALIAS\"/></aliases><menu UID=\"MI_PREV\" name=\"Prev Line\" "
                 "definition_ref=\"D_PREV\"/>");
    replaceFirst(changed, "<menu UID=\"MI_REDO\" name=\"&amp;Redo\" definition_ref=\"ID_REDO\"/>",
                 "<menu name=\"\" definition_ref=\"\"/>");
    replaceFirst(changed, "<definition id=\"ID_UNDO\" name=\"Undo\"", "<definition id=\"ID_UNDO\" name=\"Undo Prev\"");
    insertAfter(changed, "<definitions>",
                "<definition id=\"D_PREV\" name=\"Prev Def\" command=\"^C^C_LINE\" description=\"from before\"/>");
    // A theme icon changed to a file that does not exist is not carried.
    replaceFirst(changed, "darkIconName=\":/images/svg_icons/dark/buttons/redo.svg\"",
                 "darkIconName=\"/no/such/redo.svg\"");
    replaceFirst(changed, "<toolbar UID=\"ID_TbStandard\" name=\"Standard\"",
                 "<toolbar UID=\"ID_TbStandard\" name=\"Standard Prev\"");
    writeText(previous + QStringLiteral("/UI/en/application.xml"), changed);

    // The machine asks for the migration without the dialog.
    const QString machine = folders.path(QStringLiteral("xdg"));
    REQUIRE(QDir().mkpath(machine + QStringLiteral("/Velm")));
    writeText(machine + QStringLiteral("/Velm/Account.conf"), "[account]\nhidden_migration=1\n");
    ChannelSession s(folders, {}, {{QStringLiteral("XDG_CONFIG_DIRS"), machine}}, true);
    INFO("history:\n" << s.history().toStdString());
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);

    const QByteArray written =
        unindented(readBytes(folders.appData(QStringLiteral("a")) + QStringLiteral("/UI/en/application.xml")));
    INFO("written:\n" << written.toStdString());
    const std::pair<const char*, bool> expected[] = {
        {"<menu UID=\"ID_MnEdit\" name=\"&amp;Edit Prev\" definition_ref=\"\">\n<aliases>\n"
         "<alias Alias=\"PREVALIAS\"/>\n</aliases>\n<menu UID=\"MI_PREV\" name=\"Prev Line\" "
         "definition_ref=\"D_PREV\"/>\n<menu UID=\"MI_UNDO\" name=\"&amp;Undo\" definition_ref=\"ID_UNDO\"/>\n"
         "<menu name=\"\" definition_ref=\"\"/>\n</menu>",
         true},
        {"MI_REDO", false},
        {"<definition id=\"D_PREV\" name=\"Prev Def\" command=\"^C^C_LINE\"", true},
        {"<definition id=\"ID_UNDO\" name=\"Undo Prev\"", true},
        {"darkIconName=\":/images/svg_icons/dark/buttons/redo.svg\"", true},
        {"/no/such/redo.svg", false},
        {"<toolbar UID=\"ID_TbStandard\" name=\"Standard Prev\"", true},
    };
    for (const auto& [text, present] : expected) {
        INFO(text);
        CHECK(written.contains(text) == present);
    }
}

TEST_CASE("CUIUNLOAD of a group whose items fill a workspace takes the workspace and its file away; a workspace that "
          "also names items of a group not loaded keeps its file and those items")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString group = s.folders.path(QStringLiteral("extra.xml"));
    writeText(group, "<?xml version='1.0' encoding='UTF-8'?><ui><group name='EXTRA' id='EXTRA_ID'><menus>"
                     "<menu UID='EXM' name='Extra' definition_ref=''><menu UID='EXL' name='Line' "
                     "definition_ref='X_LINE'/></menu></menus><ribbon><systemmenu><systemmenuitem UID='EXRSM' "
                     "text='App'><systemmenuitem UID='EXN' definition_ref='X_LINE'/></systemmenuitem></systemmenu>"
                     "</ribbon><definitions><definition id='X_LINE' name='X Line' command='^C^C_LINE'/>"
                     "</definitions></group></ui>");
    s.run(QStringLiteral("CUILOAD;%1;").arg(group));
    REQUIRE(s.lastHistory().contains(QStringLiteral("Customization group \"EXTRA\" loaded")));
    endSession(s);

    // Two workspaces of the user: one shows only the group's menu and
    // application menu; the other names a menu of a group that is not
    // loaded besides the group's menu.
    const QString folder = s.folders.appData(QStringLiteral("a")) + QStringLiteral("/Workspace/");
    const auto workspace = [](const char* name, const char* menus) {
        return QByteArray("<?xml version='1.0' encoding='UTF-8'?><workspace><workspace><name workspace_name='") +
               name + "'/><description description=''/><menubarstate state='0'/><status_bar_visible "
                      "status_bar_visible='1'/><groups/><root_menu_items>" +
               menus +
               "</root_menu_items><root_toolbar_items/><dockable_windows/><root_ribbon_items><ribbonsystemmenu>"
               "<ribbonsystemmenu group_id='EXTRA_ID' uid='EXRSM'/></ribbonsystemmenu></root_ribbon_items>"
               "</workspace></workspace>";
    };
    const QString extra = folder + QStringLiteral("Extra.xml");
    const QString kept = folder + QStringLiteral("Kept.xml");
    writeText(extra, workspace("Extra", "<menu group_id='EXTRA_ID' uid='EXM'/>"));
    writeText(kept, workspace("Kept", "<menu group_id='GONE_ID' uid='GONE_MENU'/><menu group_id='EXTRA_ID' uid='EXM'/>"));

    ChannelSession again(s.folders, {}, {}, true);
    INFO("history of the next start:\n" << again.history().toStdString());
    again.run(QStringLiteral("WSCURRENT;Extra;"));
    again.run(QStringLiteral("WSCURRENT;;"));
    REQUIRE(again.lastHistory().contains(QStringLiteral("<Extra>")));
    again.run(QStringLiteral("CUIUNLOAD;EXTRA;"));
    REQUIRE(again.lastHistory().contains(QStringLiteral("Customization group \"EXTRA\" unloaded")));
    CHECK_FALSE(QFileInfo::exists(extra));
    CHECK(QFileInfo::exists(kept));
    again.run(QStringLiteral("WSCURRENT;;"));
    CHECK(again.lastHistory().contains(QStringLiteral("<Drafting and Annotation>")));
    again.run(QStringLiteral("WSCURRENT;Kept;"));
    again.run(QStringLiteral("WSCURRENT;;"));
    CHECK(again.lastHistory().contains(QStringLiteral("<Kept>")));
    endSession(again);
    // The end's save keeps the reference to the group that is not loaded.
    CHECK(readBytes(kept).contains("uid=\"GONE_MENU\""));

    // The next start offers no workspace "Extra" any more.
    ChannelSession third(s.folders, {}, {}, true);
    INFO("history of the third start:\n" << third.history().toStdString());
    third.run(QStringLiteral("WSCURRENT;Extra;"));
    third.run(QStringLiteral("WSCURRENT;;"));
    CHECK_FALSE(third.lastHistory().contains(QStringLiteral("<Extra>")));
    third.velmc->signal(SIGTERM);
    CHECK(third.velmc->finish() == 0);
}
