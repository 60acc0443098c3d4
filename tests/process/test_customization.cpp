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
#include <doctest/doctest.h>
#include <algorithm>
#include <functional>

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
          "order of its entries; a package refused for its menus leaves no image behind")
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
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/deep_Resources/pic one.png")));
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/deep.xml")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
