// The customization group file: its frame, loading by kind, the fallback
// on a broken file, saving through a temporary file, the resource library.
#include "KrPathMacros.h"
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrUtils.h"
#include "KrZip.h"
#include "KrZipTestArchives.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace {
// The exact bytes expected when a group named N with the id {id} and one partial file is saved.
// Sections with no content are still written, in this order and with four spaces a level, so a
// change of order, indentation or attributes in the writer fails the first test. The test of the
// reference copies uses the same bytes as a small valid group file that differs from kRich.
const QByteArray kFrame = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Warning! -->
<!-- Manually altering this file can generate unpredictable behavior in the application. You can lose customization and migration functionality. -->
<!-- If you need to change information in the file, use the appropriate commands and dialog boxes in the software. -->
<ui>
    <partial_file_list>
        <partial_file file_name="part.xml"/>
    </partial_file_list>
    <group name="N" id="{id}">
        <menus/>
        <toolbars/>
        <ribbon_tab_selectors/>
        <ribbon>
            <systemmenu/>
        </ribbon>
        <context_menus/>
        <double_click_actions/>
        <shortcut_keys/>
        <mouse_clicks/>
        <mouse_shift_clicks/>
        <mouse_ctrl_clicks/>
        <mouse_ctrl_shift_clicks/>
        <tablet_menus/>
        <tablet_clicks/>
        <tablet_shift_clicks/>
        <tablet_ctrl_clicks/>
        <tablet_ctrl_shift_clicks/>
        <temp_override_keys/>
        <imagemenus/>
        <middle_button_double_click_action id=""/>
        <definitions/>
    </group>
</ui>
)";

// A group file as another program or an older version might have written
// it: sections out of order, the interim kinds' items, names beyond ASCII.
const QByteArray kRich = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui>
  <partial_file_list><partial_file file_name="a.xml"/><partial_file file_name="Ü/b.xml"/></partial_file_list>
  <group name="Main" id="{00000000-0000-0000-0000-000000000001}">
    <definitions>
      <definition id="ID_LINE" name="Linie Ä" command="^C^C_LINE" iconRecource="lib" darkIconName="line_d.png"
                  lightIconName="line.png" description="Zeichnet &lt;Linien&gt; &amp; mehr"/>
      <definition id="ID_CJK" name="直線" command="_XLINE"/>
    </definitions>
    <middle_button_double_click_action id="id_line"/>
    <menus>
      <menu UID="PMI1" name="File" definition_ref=""><menu UID="PMI2" definition_ref="ID_LINE"/></menu>
    </menus>
    <toolbars><toolbar UID="T1" name="Draw"><!-- a note --><toolbar UID="B1" definition_ref="ID_LINE"/></toolbar></toolbars>
    <ribbon>
      <ribbontab UID="ID_T" title="Home"/>
      <ribbonpanel UID="P1"><row/></ribbonpanel>
      <systemmenu><systemmenuitem UID="S1"/></systemmenu>
      <ribbonquickaccessbar UID="Q1"/>
    </ribbon>
    <shortcut_keys><shortcut uid="MA1" definition_ref="id_line" name="Line" accelerator="Ctrl+L"/></shortcut_keys>
    <tablet_menus><menu rows_num="1" columns_num="2"><row><item definition_ref="id_line"/><item/></row></menu></tablet_menus>
    <imagemenus><imagemenu UID="IMI1" name="Bilder" dialog_title_name="Wähle" columns="2">
      <imagemenu UID="IMI2" name="Linie" definition_ref="ID_LINE" imagelib="a.ilb" image="l"/>
      <imagemenu IsSeparator="true"/>
      <imagemenu UID="IMI3" name="Sub" rows="1"><imagemenu UID="IMI4" definition_ref="ID_CJK"/></imagemenu>
    </imagemenu></imagemenus>
  </group>
</ui>
)";

// A scratch folder that QTemporaryDir deletes when the test ends. The path method only joins names
// and creates nothing, so a test that needs a subfolder makes it first, unless making it is the
// job of the code under test.
struct Folder
{
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Writes the group below a new root element in memory and returns the text. Tests use it to see
// what a group really took in, without going through a file or the checks that belong to saving.
QString groupText(CKrUIGroupImpl& group)
{
    CKrXmlDocument document;
    group.WriteXML(document.setRoot(QStringLiteral("ui")));
    return QString::fromUtf8(KrWriteXml(document, 4));
}
} // namespace

TEST_CASE("a group file is written in its fixed frame, the same bytes at every save")
{
    UIModelWorld world;
    Folder folder;
    CKrUIGroupImpl group(CKrString("N"), CKrString());
    group.SetId(CKrString("{id}"));
    group.AddPartialFile(CKrString("part.xml"));
    // Neither "sub" nor "dir" exists yet, so the save has to create the missing folders before it
    // can write.
    const QString path = folder.path(QStringLiteral("sub/dir/application.xml"));
    REQUIRE(group.SaveXMLFile(CKrString(path)));
    const QByteArray first = readBytes(path);
    CHECK(first == kFrame);
    // A finished save must not leave its temporary file, which has the target's name with the
    // suffix bak2, beside the result.
    CHECK_FALSE(QFileInfo::exists(folder.path(QStringLiteral("sub/dir/application.bak2"))));
    // This save meets an existing target, so it covers replacing a file as well as creating one.
    // Equal bytes also show that nothing that varies between saves, such as a time or a fresh id,
    // gets into the text.
    REQUIRE(group.SaveXMLFile(CKrString(path)));
    CHECK(readBytes(path) == first);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The xmllint tool is required and not optional: on a machine without it the test fails here
    // instead of skipping the check that another parser accepts the file.
    REQUIRE_FALSE(xmllint.isEmpty());
    CHECK(QProcess::execute(xmllint, {QStringLiteral("--noout"), path}) == 0);
}

TEST_CASE("the shipped main files are group files that a save leaves as they are")
{
    UIModelWorld world;
    Folder folder;
    const QDir shipped(QStringLiteral(KR_SHIPPED_DEFAULT_FILES "/UI"));
    // The languages come from the folder names, so a newly shipped language is covered without a
    // change here. The list must not be empty, because the loop would then check nothing and still
    // pass.
    const QStringList languages = shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    REQUIRE_FALSE(languages.isEmpty());
    for (const QString& language : languages) {
        CAPTURE(language);
        const QString file = shipped.filePath(language + QStringLiteral("/application.xml"));
        CKrUIGroupImpl group;
        REQUIRE(group.LoadXMLFile(CKrString(file), false));
        CHECK(group.GetName() == QStringLiteral("MAIN"));
        // The copy goes to the scratch folder, so the shipped file stays untouched and can serve
        // as the expected result.
        const QString saved = folder.path(language + QStringLiteral(".xml"));
        REQUIRE(group.SaveXMLFile(CKrString(saved)));
        // A byte comparison means that a shipped file has to be kept in exactly the writer's form.
        // An edit by hand that changes only spacing or attribute order fails here.
        CHECK(readBytes(saved) == readBytes(file));
    }
}

TEST_CASE("every button of the shipped customization has an icon of each theme that the resources hold")
{
    // The buttons: toolbar items, ribbon buttons, quick access items and
    // the application menu's entries, by the definitions they name.
    const QDir resources(QStringLiteral(KR_SHIPPED_DEFAULT_FILES "/.."));
    // The resource list is kept as plain text and searched for a literal file element further
    // down. An entry written with extra attributes on that element would therefore not be
    // recognised.
    QFile list(resources.filePath(QStringLiteral("resources.qrc")));
    REQUIRE(list.open(QIODevice::ReadOnly));
    const QString bundled = QString::fromUtf8(list.readAll());
    const QDir shipped(QStringLiteral(KR_SHIPPED_DEFAULT_FILES "/UI"));
    QStringList files{resources.filePath(QStringLiteral("ribbon/defaultribbon/default.xml"))};
    for (const QString& language : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << shipped.filePath(language + QStringLiteral("/application.xml"));
    for (const QString& path : files) {
        CAPTURE(path);
        QFile file(path);
        REQUIRE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // The set buttons collects definition ids that need icons, flyouts collects the toolbar
        // UIDs that flyouts point to, and toolbars collects the UIDs that exist in the file.
        QSet<QString> buttons, flyouts, toolbars;
        QHash<QString, QXmlStreamAttributes> definitions;
        // The elements are read as a flat stream, whatever their nesting, and are only collected
        // here. The checks wait until the loop has ended because a definition may stand after the
        // button that names it.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QStringRef name = xml.name();
            if (name == QLatin1String("definition"))
                definitions.insert(a.value(QLatin1String("id")).toString(), a);
            else if (name == QLatin1String("ribbonquickaccessbaritem"))
                buttons << a.value(QLatin1String("id")).toString();
            else if (name == QLatin1String("toolbar") && a.value(QLatin1String("type")) == QLatin1String("2"))
                flyouts << a.value(QLatin1String("definition_ref")).toString(); // names a toolbar
            else if (name == QLatin1String("toolbar") || name == QLatin1String("ribboncommandbutton") ||
                     name == QLatin1String("systemmenuitem"))
                buttons << a.value(QLatin1String("definition_ref")).toString();
            // This is a separate test and not another branch of the chain above, because a toolbar
            // element has already been counted there as a button or a flyout and its UID is needed
            // as well.
            if (name == QLatin1String("toolbar"))
                toolbars << a.value(QLatin1String("UID")).toString();
        }
        // The loop also ends at the first parse error. Without this check a damaged file would
        // pass on the strength of the part that was read before the error.
        REQUIRE_FALSE(xml.hasError());
        // A flyout shows the buttons of the toolbar it names.
        for (const QString& toolbar : flyouts) {
            CAPTURE(toolbar);
            CHECK(toolbars.contains(toolbar));
        }
        // Elements without a definition reference have put an empty string into the set. It names
        // no definition and would fail the lookup below.
        buttons.remove(QString());
        REQUIRE_FALSE(buttons.isEmpty());
        for (const QString& id : buttons) {
            CAPTURE(id);
            // The lookup has to stop the test here, since QHash gives back an empty attribute list
            // for an unknown id and the failure would then look like a missing icon.
            REQUIRE(definitions.contains(id));
            for (const char* theme : {"lightIconName", "darkIconName"}) {
                CAPTURE(theme);
                const QString icon = definitions.value(id).value(QLatin1String(theme)).toString();
                // An icon is named by its resource path. Cutting off the first two characters
                // turns ":/a/b.svg" into "a/b.svg", which serves both as the entry in the resource
                // list and as the path on disk below the resources folder.
                REQUIRE(icon.startsWith(QLatin1String(":/")));
                CHECK(bundled.contains(QStringLiteral("<file>%1</file>").arg(icon.mid(2))));
                // A drawing the resources can show: an SVG file.
                QFile image(resources.filePath(icon.mid(2)));
                REQUIRE(image.open(QIODevice::ReadOnly));
                QXmlStreamReader svg(&image);
                // This moves to the document element, whose name tells a real drawing from a file
                // that only carries the suffix. If nothing can be parsed the name is empty and the
                // check fails.
                svg.readNextStartElement();
                CHECK(svg.name() == QLatin1String("svg"));
            }
        }
    }
}

TEST_CASE("a group file loads into a new group and saves to the same bytes")
{
    UIModelWorld world;
    Folder folder;
    const QString source = folder.path(QStringLiteral("rich.xml"));
    REQUIRE(writeBytes(source, kRich));
    CKrUIGroupImpl first{CKrString(), CKrString(source)};
    REQUIRE(first.LoadFile(CKrString(source)));
    CHECK(first.GetName() == QStringLiteral("Main"));
    CHECK(first.GetId() == QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    // The source names the action "id_line" while the definition is "ID_LINE", so the reference
    // has to be resolved without regard to letter case. Comparing pointers shows that the group's
    // own definition is used and not a copy.
    CHECK(first.GetMiddleButtonDoubleClickAction() == first.GetItemDefinitions()->Find(CKrString("ID_LINE")));
    const QString once = folder.path(QStringLiteral("once.xml"));
    REQUIRE(first.SaveXMLFile(CKrString(once)));

    // The source cannot be compared with a save directly, because saving reorders sections and
    // adds missing attributes. The first save is therefore loaded into a second group, and that
    // group must write the same bytes again.
    CKrUIGroupImpl second{CKrString(), CKrString(once)};
    REQUIRE(second.LoadFile(CKrString(once)));
    const QString twice = folder.path(QStringLiteral("twice.xml"));
    REQUIRE(second.SaveXMLFile(CKrString(twice)));
    CHECK(readBytes(twice) == readBytes(once));

    const QString text = QString::fromUtf8(readBytes(once));
    // Characters beyond ASCII must come out as themselves in UTF-8, not as numeric character
    // references.
    CHECK(text.contains(QStringLiteral("<partial_file file_name=\"Ü/b.xml\"/>")));
    // The source gives this definition only an id, a name and a command. The remaining attributes
    // are written as empty strings, in a fixed order.
    CHECK(text.contains(QStringLiteral(
        "<definition id=\"ID_CJK\" name=\"直線\" command=\"_XLINE\" iconRecource=\"\" iconName=\"\" "
        "smallIconName=\"\" darkIconName=\"\" lightIconName=\"\" description=\"\"/>")));
    CHECK(text.contains(QStringLiteral("description=\"Zeichnet &lt;Linien&gt; &amp; mehr\"")));
    // The reference was read as "id_line" and is written with the definition's own spelling, which
    // shows that the id comes from the resolved definition and not from the text that was read.
    CHECK(text.contains(QStringLiteral("<middle_button_double_click_action id=\"ID_LINE\"/>")));
    // The sixteen spaces are part of the check. With four a level, group stands at 4, menus at 8,
    // the outer menu at 12 and this entry at 16, so it is still nested inside PMI1.
    CHECK(text.contains(QStringLiteral("                <menu UID=\"PMI2\" name=\"\" definition_ref=\"ID_LINE\"/>\n")));
    // A toolbar without layout attributes keeps floating and reads 0 for
    // the rest; its button carries none of them.
    CHECK(text.contains(QStringLiteral(
        "<toolbar UID=\"T1\" name=\"Draw\" definition_ref=\"\" on_by_default=\"false\" movable=\"true\" "
        "orientation=\"16\" def_x_location=\"0\" def_y_location=\"0\" rows=\"0\" dock_row=\"0\" "
        "dock_column=\"0\">\n")));
    CHECK(text.contains(QStringLiteral("<toolbar UID=\"B1\" name=\"\" definition_ref=\"ID_LINE\"/>\n")));
    // The ribbon in file order: panels, tabs, quick access bars, system menu.
    const int panel = text.indexOf(QStringLiteral("<ribbonpanel")), tab = text.indexOf(QStringLiteral("<ribbontab "));
    // In the source the system menu stands before the quick access bar, and the tab before the
    // panel. The order found here therefore comes from the writer and not from the file that was
    // loaded.
    const int bar = text.indexOf(QStringLiteral("<ribbonquickaccessbar")), menu = text.indexOf(QStringLiteral("<systemmenu>"));
    // A missing element gives the index -1. Since panel must be above 0 and the others must rise
    // from there, the chain also proves that the four elements are present.
    CHECK((panel > 0 && panel < tab && tab < bar && bar < menu));
    CHECK(text.contains(QStringLiteral(
        "<shortcut uid=\"MA1\" definition_ref=\"ID_LINE\" name=\"Line\" accelerator=\"Ctrl+L\"/>")));
    // The empty item keeps its place in the row and is written with an empty reference. Dropping
    // it would move the cells that follow it.
    CHECK(text.contains(QStringLiteral(
        "<menu rows_num=\"1\" columns_num=\"2\">\n                <row>\n                    <item "
        "definition_ref=\"ID_LINE\"/>\n                    <item definition_ref=\"\"/>\n")));
    // The source gives columns but no rows for this menu. The given 2 is kept and the missing
    // value is written as 4.
    CHECK(text.contains(QStringLiteral(
        "<imagemenu UID=\"IMI1\" name=\"Bilder\" definition_ref=\"\" dialog_title_name=\"Wähle\" columns=\"2\" "
        "rows=\"4\">\n")));
    // A separator carries its flag and nothing else, neither a UID nor an empty name.
    CHECK(text.contains(QStringLiteral("<imagemenu IsSeparator=\"true\"/>\n")));
    CHECK(text.contains(QStringLiteral("<imagemenu UID=\"IMI4\" name=\"\" definition_ref=\"ID_CJK\" imagelib=\"\" "
                                       "image=\"\"/>\n")));
}

TEST_CASE("reading a group file's sections")
{
    UIModelWorld world;
    SUBCASE("a document element named group is refused: nothing of it is read, so nothing of it is lost when the "
            "group is written")
    {
        CKrUIGroupImpl group;
        CKrXmlDocument document;
        REQUIRE(KrReadXml(R"(<group name="G" id="I"><definitions><definition id="ID_A"/></definitions></group>)",
                          document));
        // The reader expects the group inside an outer element. Here the group is itself the
        // document element, so the call returns false, and the checks below look at the name, the
        // id and the definitions, which the document does supply.
        CHECK_FALSE(group.ReadXML(*document.root, false));
        CHECK(group.GetName().isEmpty());
        // The id is compared with the file's "I" and not with an empty string, because a group can
        // have an id of its own before anything is loaded.
        CHECK(QString(group.GetId()) != QStringLiteral("I"));
        CHECK(group.GetItemDefinitions()->GetCount() == 0);
    }
    SUBCASE("two tab selector sections: the selectors are skipped, the ribbon is read")
    {
        CKrUIGroupImpl group;
        CKrXmlDocument document;
        REQUIRE(KrReadXml(R"(<ui><group>
            <ribbon_tab_selectors><ribbontabselector UID="A"/></ribbon_tab_selectors>
            <ribbon_tab_selectors><ribbontabselector UID="B"/></ribbon_tab_selectors>
            <ribbon><ribbontab UID="T"/></ribbon></group></ui>)",
                          document));
        // The call still succeeds: the doubled section costs the selectors of both, A as well as
        // B, but it does not count as a failed section and does not stop the ribbon after it.
        CHECK(group.ReadXML(*document.root, false));
        const QString text = groupText(group);
        CHECK_FALSE(text.contains(QStringLiteral("ribbontabselector")));
        CHECK(text.contains(QStringLiteral("<ribbontab UID=\"T\"/>")));
    }
    SUBCASE("a section that fails leaves the later ones unread; the middle-button action is taken")
    {
        // The subclass makes one section fail on demand, so the test does not depend on finding
        // menu content that the real reader refuses. It works because ReadXML reaches the sections
        // through this virtual method.
        struct FailingMenus : CKrUIGroupImpl
        {
            bool ReadSection(Section section, const CKrXmlElement* element, bool merge) override
            {
                // For the menus the left side is false, so the base method is not called at all.
                // Other sections are read as usual.
                return section != kMenus && CKrUIGroupImpl::ReadSection(section, element, merge);
            }
        } group;
        CKrXmlDocument document;
        REQUIRE(KrReadXml(R"(<ui><group>
            <definitions><definition id="ID_A"/></definitions>
            <menus/><toolbars><toolbar uid="T"/></toolbars>
            <shortcut_keys><accelerator id="K"/></shortcut_keys>
            <middle_button_double_click_action id="ID_A"/>
            <imagemenus><imagemenu uid="I"/></imagemenus></group></ui>)",
                          document));
        CHECK_FALSE(group.ReadXML(*document.root, false));
        CHECK(group.GetItemDefinitions()->GetCount() == 1);
        // The action's element stands after the failed menus and is taken all the same. It can be
        // resolved because the definition ID_A had already been read, as the count above shows.
        CHECK(group.GetMiddleButtonDoubleClickAction() != nullptr);
        const QString text = groupText(group);
        // The blank at the end of each text matters: the empty section "<toolbars/>" is always
        // written and would match a search for "<toolbar" alone.
        for (const char* unread : {"<toolbar ", "<accelerator ", "<imagemenu "})
            CHECK_FALSE(text.contains(QLatin1String(unread)));
    }
}

TEST_CASE("LoadFile reads each kind of file; an import is saved beside its source")
{
    UIModelWorld world;
    Folder folder;
    const QByteArray keep = "<keep/>";
    // This replaces the import of old menu files. It ignores the path and adds one definition with
    // a telling id, so the saved file shows whether the load went through this importer or through
    // the CUI reader.
    world.ui.importer = [](CKrUIGroup* group, const CKrString&) {
        return group->GetItemDefinitions()->Add(NewKrUIItemDefinition(CKrString("ID_MENU"), nullptr));
    };
    // One load: the file to create, the debug mode during the load, the expected return value and
    // the expected output. The two rows for c.cuix differ only in debug mode bit 30, and both must
    // fail because the file is not an archive.
    struct Case
    {
        const char* file;
        int debugMode;
        bool result;
        const char* written; // the XML file beside it, or null when none is written
    };
    const Case cases[] = {
        {"x.mnu", 0, true, "x.xml"},
        {"a.b.cui", 0, true, "a.xml"},
        {"u.foo", 0, false, nullptr},
        {"c.cuix", 0x40000000, false, nullptr},
        {"c.cuix", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.file);
        world.host.debugMode = c.debugMode;
        const QString source = folder.path(QString::fromLatin1(c.file));
        // Each case gets the same CUI text, whatever its suffix. The suffix alone therefore
        // decides which reader is used, and "x.mnu" goes to the importer although its content is
        // CUI.
        REQUIRE(writeBytes(source, R"(<CUI><MacroGroup><MenuMacro UID="ID_CUI"><Macro><Name>n</Name></Macro></MenuMacro></MacroGroup></CUI>)"));
        // The baseName call stops at the first dot, so "a.b.cui" belongs to "a.xml" and not to
        // "a.b.xml".
        const QString beside = folder.path(QFileInfo(source).baseName() + QStringLiteral(".xml"));
        // Where nothing may be written, a file with known bytes is put in the output's place
        // first. An unwanted save would then show as changed content.
        if (!c.written)
            REQUIRE(writeBytes(beside, keep));
        CKrUIGroupImpl group{CKrString(), CKrString()};
        CHECK(group.LoadFile(CKrString(source)) == c.result);
        if (c.written) {
            // The group was built without a file name, so both the name and the source path must
            // come from the load. They point to the new XML file and not to the imported source,
            // so that later saves go to the XML file.
            CHECK(group.GetFileName() == folder.path(QString::fromLatin1(c.written)));
            CHECK(group.GetSourcePath() == group.GetFileName());
            const QByteArray text = readBytes(folder.path(QString::fromLatin1(c.written)));
            // ID_CUI can come only from the text of the file, and ID_MENU only from the importer
            // set above.
            CHECK(text.contains(QFileInfo(source).suffix() == QLatin1String("cui") ? "ID_CUI" : "ID_MENU"));
        } else {
            CHECK(readBytes(beside) == keep);
        }
    }
    CKrUIGroupImpl missing{CKrString(), CKrString()};
    CHECK_FALSE(missing.LoadFile(CKrString(folder.path(QStringLiteral("none.xml")))));
    // A file found only in another letter case is loaded.
    REQUIRE(writeBytes(folder.path(QStringLiteral("Case.XML")), kRich));
    CKrUIGroupImpl other{CKrString(), CKrString()};
    CHECK(other.LoadFile(CKrString(folder.path(QStringLiteral("case.xml")))));
    // The source path is the spelling found on disk, not the one asked for.
    CHECK(other.GetSourcePath() == folder.path(QStringLiteral("Case.XML")));
}

TEST_CASE("a broken group file is reported, kept aside and replaced by its original copy")
{
    UIModelWorld world;
    const QString ui = QDir(GetKrUserDataPath(0, false, true)).filePath(QStringLiteral("UI-broken"));
    // This folder lies in the user data path and outlives the test, so it is cleared at the start
    // as well as at the end. Copies left by an interrupted run would shift the numbers of the
    // error files that are checked below.
    QDir(ui).removeRecursively();
    REQUIRE(QDir().mkpath(ui));
    const QString path = ui + QStringLiteral("/application.xml");
    const QString original = ui + QStringLiteral("/application.original");
    const QByteArray broken = "<ui>\n<group name=\"x\">\n</ui>\n";
    REQUIRE(writeBytes(path, broken));
    REQUIRE(writeBytes(original, kRich));
    // The first name for a broken file is taken in advance, so the copy must move on to ".error.1"
    // without overwriting the earlier one.
    REQUIRE(writeBytes(path + QStringLiteral(".error"), "an earlier one"));

    CKrUIGroupImpl group{CKrString(), CKrString(path)};
    // The load counts as a success although the file was broken, because the original copy was
    // read in its place. The alert is then the only sign of what happened.
    CHECK(group.LoadFile(CKrString(path)));
    REQUIRE(world.services.alerts.size() == 1);
    const UIModelServices::Alert& alert = world.services.alerts.front();
    CHECK(alert.flags == 0x30u);
    CHECK(alert.text ==
          QStringLiteral("Xml error: Opening and ending tag mismatch., line = 3, column = 5 \nwhile loading ") + path);
    CHECK(readBytes(path + QStringLiteral(".error")) == "an earlier one");
    CHECK(readBytes(path + QStringLiteral(".error.1")) == broken);
    // The copy is put at the main path as well and not only read into memory, so the next load
    // finds a valid file there.
    CHECK(readBytes(path) == kRich);
    CHECK(group.GetName() == QStringLiteral("Main"));

    // Without an original copy: false, the bytes kept, nothing written over
    // them.
    world.services.alerts.clear();
    REQUIRE(QFile::remove(original));
    REQUIRE(writeBytes(path, broken));
    CKrUIGroupImpl lost{CKrString(), CKrString(path)};
    CHECK_FALSE(lost.LoadFile(CKrString(path)));
    CHECK(world.services.alerts.size() == 1);
    // The names ".error" and ".error.1" are still taken from the first half of the test, so this
    // copy gets the number 2.
    CHECK(readBytes(path + QStringLiteral(".error.2")) == broken);
    // Saving is allowed again because the broken bytes now lie under another name. The next test
    // shows the opposite case, where they could not be moved.
    CHECK(lost.SaveXMLFile(CKrString(path)));
    CHECK(readBytes(path + QStringLiteral(".error.2")) == broken);
    QDir(ui).removeRecursively();
}

TEST_CASE("a broken file that cannot be moved aside is never saved over" * doctest::skip(::geteuid() == 0) *
          doctest::description("root moves every file"))
{
    UIModelWorld world;
    Folder folder;
    const QString ui = folder.path(QStringLiteral("locked"));
    REQUIRE(QDir().mkpath(ui));
    const QString path = ui + QStringLiteral("/custom.xml");
    const QByteArray broken = "<ui><group>";
    REQUIRE(writeBytes(path, broken));
    // Renaming a file needs write permission on its folder. With read and execute only, the group
    // file can still be opened and found broken, but it cannot be moved aside.
    REQUIRE(QFile::setPermissions(ui, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    CKrUIGroupImpl group{CKrString(), CKrString(path)};
    CHECK_FALSE(group.LoadFile(CKrString(path)));
    // Write permission is given back before the save. A refusal can then come only from what the
    // group remembers of the failed load and not from the file system, and the scratch folder can
    // be deleted at the end.
    REQUIRE(QFile::setPermissions(ui, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    CHECK_FALSE(group.SaveXMLFile(CKrString(path)));
    CHECK(readBytes(path) == broken);
}

TEST_CASE("the main file in the user folder gets its reference copies from the shipped default")
{
    UIModelWorld world;
    Folder install;
    // The program folder is state shared by the whole process. It is remembered here and set back
    // at the end, since later tests would otherwise look for shipped files in a scratch folder
    // that is gone.
    const CKrString programFolder = CKrUtils::applicationDirPath();
    // The default files lie beside the "bin" folder and not inside it, so the search has to start
    // from the parent of the program folder.
    CKrUtils::SetApplicationDirPath(CKrString(install.path(QStringLiteral("bin"))));
    const QString language = GetLanguageFolderName();
    REQUIRE_FALSE(language.isEmpty());
    // The shipped default differs in letter case: it is found all the same.
    const QString shipped =
        install.path(QStringLiteral("Default Files/UI/") + language.toUpper() + QStringLiteral("Application.xml"));
    REQUIRE(QDir().mkpath(QFileInfo(shipped).path()));
    REQUIRE(writeBytes(shipped, kRich));

    const QString ui = QDir(GetKrUserDataPath(0, false, true)).filePath(QStringLiteral("UI-copies"));
    QDir(ui).removeRecursively();
    REQUIRE(QDir().mkpath(ui));
    const QString path = ui + QStringLiteral("/application.xml");
    // The user's file and the shipped default hold different bytes on purpose. A backup equal to
    // kRich can only have come from the shipped file.
    REQUIRE(writeBytes(path, kFrame));
    // One of the two copies exists already and the other does not. The missing backup must be
    // created while the existing original keeps its bytes.
    REQUIRE(writeBytes(ui + QStringLiteral("/application.original"), "kept"));
    CKrUIGroupImpl group{CKrString(), CKrString(path)};
    CHECK(group.LoadFile(CKrString(path)));
    CHECK(readBytes(ui + QStringLiteral("/application.bak")) == kRich);
    CHECK(readBytes(ui + QStringLiteral("/application.original")) == "kept");

    // Outside the user folder, and for another file name, no copies.
    Folder elsewhere;
    const QString other = elsewhere.path(QStringLiteral("application.xml"));
    REQUIRE(writeBytes(other, kFrame));
    const QString partial = ui + QStringLiteral("/partial.xml");
    REQUIRE(writeBytes(partial, kFrame));
    // Each of these files misses one condition: the first has the right name in the wrong folder,
    // the second has another name in the right folder. Both must still load, only without copies.
    CKrUIGroupImpl outside{CKrString(), CKrString(other)};
    CKrUIGroupImpl named{CKrString(), CKrString(partial)};
    CHECK(outside.LoadFile(CKrString(other)));
    CHECK(named.LoadFile(CKrString(partial)));
    CHECK_FALSE(QFileInfo::exists(elsewhere.path(QStringLiteral("application.bak"))));
    CHECK_FALSE(QFileInfo::exists(ui + QStringLiteral("/partial.bak")));
    CKrUtils::SetApplicationDirPath(programFolder);
    QDir(ui).removeRecursively();
}

TEST_CASE("a save that fails reports it and leaves the old file")
{
    UIModelWorld world;
    Folder folder;
    CKrUIGroupImpl group(CKrString("G"), CKrString());
    // The target is a folder: the temporary file cannot take its place.
    const QString taken = folder.path(QStringLiteral("taken.xml"));
    // The folder is not empty, so a rename cannot replace it. The failure comes late, after the
    // temporary file has been written, which is why the test also looks for a leftover.
    REQUIRE(QDir().mkpath(taken + QStringLiteral("/inside")));
    CHECK_FALSE(group.SaveXMLFile(CKrString(taken)));
    CHECK(QFileInfo(taken + QStringLiteral("/inside")).isDir());
    CHECK_FALSE(QFileInfo::exists(folder.path(QStringLiteral("taken.bak2"))));
    // The folder cannot be made: a file stands in its way.
    const QString blocked = folder.path(QStringLiteral("file"));
    REQUIRE(writeBytes(blocked, "old"));
    // The path asks for a folder called "file" where an ordinary file of that name stands. The
    // save must give up without removing that file to make room.
    CHECK_FALSE(group.SaveXMLFile(CKrString(blocked + QStringLiteral("/g.xml"))));
    CHECK(readBytes(blocked) == "old");
}

TEST_CASE("the resource library is searched in the support folders, then beside the file")
{
    UIModelWorld world;
    Folder folder;
    for (const char* name : {"s1/app_Light.rcc", "s2/app.rcc", "s2/app_Light.rcc", "files/app.rcc",
                             "files/only_Light.rcc"}) {
        REQUIRE(QDir().mkpath(QFileInfo(folder.path(QString::fromLatin1(name))).path()));
        // Empty files are enough, because only the search by name is tested and no library is
        // opened.
        REQUIRE(writeBytes(folder.path(QString::fromLatin1(name)), QByteArray()));
    }
    world.profile.files.support = {CKrString(folder.path(QStringLiteral("s1")) + QLatin1Char('/')),
                                   CKrString(folder.path(QStringLiteral("s2")) + QLatin1Char('/'))};
    CKrUIGroupImpl group;
    // The library's name is the part before the first dot: "app.custom.xml" looks for "app.rcc"
    // and not for "app.custom.rcc".
    const CKrString file(folder.path(QStringLiteral("files/app.custom.xml")));
    world.host.colorTheme = 1;
    // With colour theme 1 the light variant does not count, so the first folder, which holds
    // nothing else, is passed over and the second one supplies the plain library.
    CHECK(group.FindResourceLibrary(file) == folder.path(QStringLiteral("s2/app.rcc")));
    world.host.colorTheme = 0;
    // With theme 0 the light variant is preferred, but the first folder is passed over again
    // although it has one. A folder counts only if it holds the plain library, and the variant is
    // then looked for in that same folder.
    CHECK(group.FindResourceLibrary(file) == folder.path(QStringLiteral("s2/app_Light.rcc")));
    world.profile.files.support.clear();
    // Beside the file there is a plain library but no light one, so theme 0 falls back to the
    // plain name.
    CHECK(group.FindResourceLibrary(file) == folder.path(QStringLiteral("files/app.rcc")));
    // Here only the light variant exists. Without the plain "only.rcc" beside it the search
    // returns an empty name.
    CHECK(group.FindResourceLibrary(CKrString(folder.path(QStringLiteral("files/only.xml")))).isEmpty());
}

TEST_CASE("a CUI file fills every kind it holds; one that does not parse adds nothing")
{
    UIModelWorld world;
    Folder folder;
    const QString source = folder.path(QStringLiteral("custom.cui"));
    REQUIRE(writeBytes(source, R"(<?xml version="1.0"?>
<CustSection><MenuGroup Name="CUSTOM">
 <MacroGroup Name="M">
  <MenuMacro UID="ID_LINE"><Macro><Name>Line</Name></Macro></MenuMacro>
  <MenuMacro UID="ID_PAN"><Macro><Name>Pan</Name></Macro></MenuMacro>
 </MacroGroup>
 <MenuRoot>
  <AcceleratorRoot><MenuAccelerator UID="ACC1"><Accelerator><KeyCombo accKeys="CTRL" AccelChar="L"/>
   <MenuItem><MacroRef MenuMacroID="ID_LINE"/></MenuItem></Accelerator></MenuAccelerator></AcceleratorRoot>
  <MouseButtonRoot>
   <ButtonGroup><ButtonItem><MenuItem><MacroRef MenuMacroID="ID_PAN"/></MenuItem></ButtonItem></ButtonGroup>
   <ButtonGroup><ButtonItem><MenuItem><MacroRef MenuMacroID="ID_LINE"/></MenuItem></ButtonItem>
    <ButtonItem><MenuItem><MacroRef MenuMacroID="ID_PAN"/></MenuItem></ButtonItem></ButtonGroup>
  </MouseButtonRoot>
  <ToolbarRoot>
   <Toolbar UID="TB_A"><Alias>DRAW</Alias><Name>A</Name>
    <ToolbarButton UID="B1"><Name>Line</Name><MacroRef MenuMacroID="ID_LINE"/></ToolbarButton></Toolbar>
   <Toolbar UID="TB_B"><Alias>DRAW</Alias><Name>B</Name></Toolbar>
   <Toolbar UID="TB_C" ToolbarVisible="Hide"><Name>C</Name>
    <ToolbarFlyout UID="F1" pTargetAlias="DRAW"/><ToolbarFlyout UID="F2" pTargetAlias="NOBODY"/></Toolbar>
  </ToolbarRoot>
  <DoubleClickRoot><DoubleClickAction UID="DC1"><Name>Hatch</Name>
   <MenuItem><MacroRef MenuMacroID="ID_LINE"/></MenuItem></DoubleClickAction></DoubleClickRoot>
 </MenuRoot>
</MenuGroup></CustSection>
)"));
    CKrUIGroupImpl group{CKrString(), CKrString()};
    REQUIRE(group.LoadFile(CKrString(source)));
    CHECK(group.GetName() == QStringLiteral("CUSTOM"));
    CHECK(group.Definitions().GetCount() == 2);
    CHECK(group.Accelerators().GetCount() == 1);
    // Button groups carry no name for their modifier and are assigned by position: the first, with
    // one button, is the plain mouse, the second, with two, is Shift. There is no third group, so
    // Ctrl stays empty.
    CHECK(group.Buttons(CKrUIGroup::kButtonsMouse).GetCount() == 1);
    CHECK(group.Buttons(CKrUIGroup::kButtonsMouseShift).GetCount() == 2);
    CHECK(group.Buttons(CKrUIGroup::kButtonsMouseCtrl).GetCount() == 0);
    CHECK(group.DoubleClickActions().GetCount() == 1);
    REQUIRE(group.Toolbars().GetCount() == 3);
    CKrUIToolbarItem* hidden = group.Toolbars().FindById(CKrString("TB_C"));
    REQUIRE(hidden);
    // This toolbar has no visibility attribute and counts as shown, while the value "Hide" on TB_C
    // turns that one off.
    CHECK(group.Toolbars().FindById(CKrString("TB_A"))->IsOnByDefault());
    CHECK_FALSE(hidden->IsOnByDefault());
    // Of two toolbars with one alias, the flyout points to the later; an
    // alias nobody has stays as it is.
    REQUIRE(hidden->GetItems()->GetCount() == 2);
    CHECK(hidden->GetItems()->GetAt(0)->GetFlyoutTarget() == QStringLiteral("TB_B"));
    CHECK(hidden->GetItems()->GetAt(1)->GetFlyoutTarget() == QStringLiteral("NOBODY"));
    const QByteArray saved = readBytes(folder.path(QStringLiteral("custom.xml")));
    // The saved file must hold the converted values: the key "CTRL" with the character "L" becomes
    // "Ctrl+L", and the flyout that named the alias DRAW is written with the UID of its target.
    for (const char* text : {"ID_PAN", "accelerator=\"Ctrl+L\"", "definition_ref=\"TB_B\"", "name=\"Hatch\""}) {
        CAPTURE(std::string(text));
        CHECK(saved.contains(text));
    }

    const QString broken = folder.path(QStringLiteral("broken.cui"));
    // The text names the group X and then breaks off. A reader that filled the group while parsing
    // would leave that name behind, so the name KEEP below shows that the group is touched only
    // after the whole file has parsed.
    REQUIRE(writeBytes(broken, "<CustSection><MenuGroup Name=\"X\"><MacroGroup>"));
    CKrUIGroupImpl other{CKrString("KEEP"), CKrString()};
    CHECK_FALSE(other.LoadFile(CKrString(broken)));
    CHECK(other.GetName() == QStringLiteral("KEEP"));
    CHECK(other.Definitions().GetCount() == 0);
    CHECK_FALSE(QFileInfo::exists(folder.path(QStringLiteral("broken.xml"))));
}

namespace {
// A customization archive made the way the program reads them.
bool writeCuix(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    CKrZipWriter writer(path);
    for (const auto& [name, data] : entries)
        if (!writer.AddFile(name, data))
            return false;
    // A ZIP file gets its directory of entries at the end, so adding the entries is not enough.
    // The archive counts as written only if closing it succeeds too.
    return writer.Close();
}

QStringList folderEntries(const QString& path)
{
    // Hidden entries are listed too, so a leftover whose name starts with a dot cannot escape the
    // comparison. Sorting by name makes the result comparable with a fixed list.
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The world of an archive's import: the profile's temporary folder, and a
// folder of packages.
struct CuixWorld
{
    UIModelWorld world;
    // This must stay above the two paths below, because members are initialised in the order of
    // their declaration and both paths are built from the folder.
    Folder folder;
    const QString temp = folder.path(QStringLiteral("temp"));
    const QString packs = folder.path(QStringLiteral("packs"));

    CuixWorld()
    {
        REQUIRE(QDir().mkpath(temp));
        REQUIRE(QDir().mkpath(packs));
        // The temporary folder is handed over with a slash at its end, in the same form as the
        // support folders in the resource library test.
        world.profile.files.temp = CKrString(temp + QLatin1Char('/'));
    }
};
} // namespace

TEST_CASE("a CUIX archive fills the group from its CUI files and puts its images beside it")
{
    CuixWorld w;
    UIModelWorld& world = w.world;
    const Folder& folder = w.folder;
    const QString& temp = w.temp;
    const QString& packs = w.packs;
    // Files that a crafted entry name might reach: beside the temporary
    // folder of the import, beside the archive and one level higher.
    for (const QString& victim : {QDir(temp).filePath("x.cui"), QDir(packs).filePath("x.png"),
                                  folder.path(QStringLiteral("x.png"))})
        REQUIRE(writeBytes(victim, "victim"));

    // The CUI asks for "img one.png" while the archive stores "img%20one.png". The two meet only
    // if the entry name is percent-decoded before it is used.
    const QByteArray cui = R"(<CustSection><MenuGroup Name="PACK"><MacroGroup>
<MenuMacro UID="ID_ONE"><Macro><Name>One</Name><LargeImage Name="img one.png"/></Macro></MenuMacro>
</MacroGroup></MenuGroup></CustSection>)";
    const QString archive = QDir(packs).filePath(QStringLiteral("Pack.cuix"));
    REQUIRE(writeCuix(archive, {{"Pack.cui", cui},
                                {"img%20one.png", "PNG1"},
                                {"empty.png", ""},
                                {"notes.txt", "text"},
                                {"sub/deep.png", "deep"},
                                {"../x.cui", "<CustSection/>"},
                                {"C:x.png", "evil"},
                                {"/abs.png", "evil"},
                                {"..%2Fx.png", "decoded"},
                                {"%2E%2E", "dots"}}));
    CKrUIGroupImpl group{CKrString(), CKrString()};
    REQUIRE(group.LoadFile(CKrString(archive)));
    CHECK(group.GetName() == QStringLiteral("PACK"));
    // The count stays at 1 and the name stays PACK, so the entry "../x.cui" added nothing to the
    // group.
    CHECK(group.Definitions().GetCount() == 1);
    const QString resources = QDir(packs).filePath(QStringLiteral("Pack_Resources"));
    CHECK(readBytes(QDir(resources).filePath(QStringLiteral("img one.png"))) == "PNG1");
    // "..%2Fx.png" keeps only its file name; "%2E%2E" is no name at all.
    CHECK(folderEntries(resources) == QStringList{"img one.png", "x.png"});
    // Two entries could have ended up as this file. The bytes show that it comes from "..%2Fx.png"
    // and that "C:x.png", which holds "evil", was dropped and not shortened to its last part.
    CHECK(readBytes(QDir(resources).filePath(QStringLiteral("x.png"))) == "decoded");
    const QByteArray saved = readBytes(QDir(packs).filePath(QStringLiteral("Pack.xml")));
    // The definition refers to its image by a path relative to the group file, so the file and its
    // resource folder can be moved together.
    CHECK(saved.contains("./Pack_Resources/img one.png"));
    // Nothing was written or deleted outside the temporary and resource
    // folders, and the unpacking folder is gone.
    CHECK(folderEntries(temp) == QStringList{"x.cui"});
    CHECK(readBytes(QDir(temp).filePath("x.cui")) == "victim");
    CHECK(folderEntries(packs) == QStringList{"Pack.cuix", "Pack.xml", "Pack_Resources", "x.png"});
    CHECK(readBytes(QDir(packs).filePath("x.png")) == "victim");
    CHECK(readBytes(folder.path(QStringLiteral("x.png"))) == "victim");

    // A second import keeps the image already there.
    REQUIRE(writeCuix(archive, {{"Pack.cui", cui}, {"img%20one.png", "PNG2"}}));
    CKrUIGroupImpl again{CKrString(), CKrString()};
    CHECK(again.LoadFile(CKrString(archive)));
    CHECK(readBytes(QDir(resources).filePath(QStringLiteral("img one.png"))) == "PNG1");
    CHECK(folderEntries(temp) == QStringList{"x.cui"});

    // An archive that cannot be read, or no profile to unpack with: false,
    // and no group file beside it.
    const QString bad = QDir(packs).filePath(QStringLiteral("Bad.cuix"));
    REQUIRE(writeBytes(bad, "no archive"));
    CKrUIGroupImpl unreadable{CKrString(), CKrString()};
    CHECK_FALSE(unreadable.LoadFile(CKrString(bad)));
    CHECK_FALSE(QFileInfo::exists(QDir(packs).filePath(QStringLiteral("Bad.xml"))));
    REQUIRE(writeCuix(QDir(packs).filePath(QStringLiteral("Lone.cuix")), {{"Lone.cui", cui}}));
    // Without a profile there is no temporary folder to unpack into. The pointer is not set back,
    // so this case has to remain the last one in the test.
    world.services.profiles.profile = nullptr;
    CKrUIGroupImpl profileless{CKrString(), CKrString()};
    CHECK_FALSE(profileless.LoadFile(CKrString(QDir(packs).filePath(QStringLiteral("Lone.cuix")))));
    CHECK_FALSE(QFileInfo::exists(QDir(packs).filePath(QStringLiteral("Lone.xml"))));
}

TEST_CASE("a CUIX package that breaks a bound, or whose CUI does not read, imports nothing and says why")
{
    CuixWorld w;
    UIModelWorld& world = w.world;
    const QString& temp = w.temp;
    const QString& packs = w.packs;
    const QByteArray cui = R"(<CustSection><MenuGroup Name="PACK"><MacroGroup>
<MenuMacro UID="ID_ONE"><Macro><Name>One</Name></Macro></MenuMacro></MacroGroup></MenuGroup></CustSection>)";
    const QString archive = QDir(packs).filePath(QStringLiteral("Pack.cuix"));
    // The group file of an earlier import stays as it is.
    const QString groupFile = QDir(packs).filePath(QStringLiteral("Pack.xml"));
    REQUIRE(writeBytes(groupFile, "earlier import"));

    // Entries in the order written: the CUI, then images.
    const auto package = [&](const std::vector<std::pair<QString, QByteArray>>& entries,
                             const std::function<void(QByteArray&)>& damage) {
        // The archive is first written correctly and then changed in its raw bytes. That is how
        // its directory can claim sizes or shared data that do not match what was packed.
        REQUIRE(writeCuix(archive, entries));
        QByteArray bytes = readBytes(archive);
        damage(bytes);
        REQUIRE(writeBytes(archive, bytes));
    };
    // The CUI is entry 0, so image number k is entry k + 1. The damage functions count entries
    // from 0, which is why changing entry 3 gives an alert about "i2.png".
    std::vector<std::pair<QString, QByteArray>> images{{"Pack.cui", cui}};
    for (int i = 0; i < 16; ++i)
        images.emplace_back(QStringLiteral("i%1.png").arg(i), QByteArray(1000, char('a' + i)));
    const struct
    {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> entries;
        std::function<void(QByteArray&)> damage;
        // A part of the alert that belongs to this case alone, so that a case cannot pass by being
        // refused for some other reason.
        const char* why;
    } cases[] = {
        {"sixteen images that share one entry's data", images,
         [](QByteArray& z) {
             // Entries 2 to 16 are pointed at the data of entry 1, so together with it the sixteen
             // images share one block.
             for (int i = 2; i < 17; ++i)
                 KrZipTest::ShareData(z, i, 1);
         },
         "share data"},
        {"an image larger than one image may be", images,
         [](QByteArray& z) { KrZipTest::SetDeclaredSize(z, 3, (256u << 20) + 1); },
         "its entry i2.png holds 268435457 bytes, more than the 268435456 bytes that one image may hold"},
        {"images that unpack to more than one import may", images,
         [](QByteArray& z) {
             // Three images of 209715200 bytes each stay below the bound for one image, 268435456,
             // but add up to 629145600, which is above 536870912. Two of them would make only
             // 419430400, so three are needed to break the bound of the whole import.
             for (int i = 1; i < 4; ++i)
                 KrZipTest::SetDeclaredSize(z, i, 200u << 20);
         },
         "it unpacks to more than 536870912 bytes, the bound of one import"},
        {"a CUI larger than a customization file may be", images,
         [](QByteArray& z) { KrZipTest::SetDeclaredSize(z, 0, (64u << 20) + 1); },
         "its entry Pack.cui holds 67108865 bytes, more than the 67108864 bytes that one customization file may hold"},
        {"a CUI that does not parse", {{"Pack.cui", "<CustSection><MenuGroup Name=\"PACK\">"}, {"i.png", "PNG"}},
         [](QByteArray&) {}, "Pack.cui"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        package(c.entries, c.damage);
        // The world is shared by the cases, so the alerts of the previous case must go before
        // exactly one is expected.
        world.services.alerts.clear();
        CKrUIGroupImpl group{CKrString(), CKrString()};
        CHECK_FALSE(group.LoadFile(CKrString(archive)));
        REQUIRE(world.services.alerts.size() == 1);
        const QString alert = world.services.alerts[0].text;
        CAPTURE(alert.toStdString());
        CHECK(alert.startsWith(QStringLiteral("The customization archive %1 is not imported: ")
                                   .arg(QDir::toNativeSeparators(archive))));
        CHECK(alert.contains(QLatin1String(c.why)));
        CHECK(group.Definitions().GetCount() == 0);
        CHECK(readBytes(groupFile) == "earlier import");
        // The exact listing also shows that no resource folder was made. The images must not be
        // put in place before the package has been accepted as a whole.
        CHECK(folderEntries(packs) == QStringList({"Pack.cuix", "Pack.xml"}));
        CHECK(folderEntries(temp).isEmpty());
    }
}

TEST_CASE("a CUI file's pop-up menus go to the menus or context menus and take over the popups they refer to")
{
    UIModelWorld world;
    Folder folder;
    const QString source = folder.path(QStringLiteral("pop.cui"));
    REQUIRE(writeBytes(source, R"(<CustSection><MenuGroup Name="POPS">
 <MacroGroup>
  <MenuMacro UID="ID_LINE"><Macro><Name>Line</Name></Macro></MenuMacro>
  <MenuMacro UID="ID_PAN"><Macro><Name>Pan</Name></Macro></MenuMacro>
 </MacroGroup>
 <MenuRoot><PopMenuRoot>
  <PopMenu UID="P501"><Alias>POP501</Alias><Alias>EXTRA</Alias><Name>Context</Name>
   <PopMenuItem UID="E1"><NameRef>Line</NameRef><MacroRef MenuMacroID="ID_LINE"/></PopMenuItem></PopMenu>
  <PopMenu UID="PLOW"><Alias>pop501</Alias><Name>Lower</Name>
   <PopMenuItem UID="S1" IsSeparator="true"><MacroRef MenuMacroID="ID_LINE"/></PopMenuItem>
   <PopMenuItem UID="E2" IsSeparator="True"><NameRef>Pan</NameRef><MacroRef MenuMacroID="ID_PAN"/></PopMenuItem>
   <PopMenuItem UID="E3"><NameRef>Gone</NameRef><MacroRef MenuMacroID="ID_NOBODY"/></PopMenuItem>
   <PopMenuRef UID="R1" pUID="Q"/>
   <PopMenuItem UID="E4"><NameRef>Last</NameRef><MacroRef MenuMacroID="ID_LINE"/></PopMenuItem></PopMenu>
  <PopMenu UID="P512"><Alias>POP512</Alias><Name>Five twelve</Name>
   <PopMenuRef UID="R2" pUID="Q"/></PopMenu>
  <PopMenu UID="Q"><Name>Sub</Name>
   <PopMenuItem UID="QE1"><NameRef>Line</NameRef><MacroRef MenuMacroID="ID_LINE"/></PopMenuItem>
   <PopMenuRef UID="R3" pUID="Q2"/></PopMenu>
  <PopMenu UID="Q2"><Name>Deep</Name>
   <PopMenuItem UID="QE2"><NameRef>Pan</NameRef><MacroRef MenuMacroID="ID_PAN"/></PopMenuItem></PopMenu>
  <PopMenu UID="LOST"><Name>Nobody refers to me</Name></PopMenu>
 </PopMenuRoot></MenuRoot>
</MenuGroup></CustSection>)"));
    CKrUIGroupImpl group{CKrString(), CKrString()};
    REQUIRE(group.LoadFile(CKrString(source)));

    REQUIRE(group.ContextMenus().GetCount() == 1);
    CKrUIMenuItemImpl* context = group.ContextMenus().Items()[0];
    // The alias decides where a popup goes, and both its number and its letter case count: POP501
    // makes a context menu, while POP512 and the lower-case pop501 become ordinary menus.
    CHECK(context->GetUID() == QStringLiteral("P501"));
    CHECK(group.FindMenuByAlias(CKrString("POP501")) == context);
    // A popup may have several aliases, and each of them must lead to the same item, not only the
    // first.
    CHECK(group.FindMenuByAlias(CKrString("EXTRA")) == context);
    // POP512 and pop501 are menus; the popups without alias are gone.
    REQUIRE(group.Menus().GetCount() == 2);
    CKrUIMenuItemImpl* lower = group.Menus().Items()[0];
    CKrUIMenuItemImpl* p512 = group.Menus().Items()[1];
    CHECK(p512->GetUID() == QStringLiteral("P512"));
    CHECK(lower->GetUID() == QStringLiteral("PLOW"));

    // Separator wins over its macro, "True" is no separator, an unknown
    // macro drops the entry, the reference took over Q (and Q's own
    // reference took over Q2).
    const OdArray<CKrUIMenuItemImpl*>& entries = lower->Children().Items();
    // The source lists five entries for this popup. E3 names a macro that does not exist and is
    // dropped, which leaves S1, E2, the reference R1 and E4 in their old order.
    REQUIRE(entries.size() == 4);
    CHECK(entries[0]->IsSeparator());
    CHECK(entries[1]->GetName() == QStringLiteral("Pan"));
    CHECK_FALSE(entries[1]->IsSeparator());
    CKrUIMenuItemImpl* taken = entries[2];
    // The reference keeps its own UID and takes only the name and the entries of the popup Q.
    CHECK(taken->GetUID() == QStringLiteral("R1"));
    CHECK(taken->GetName() == QStringLiteral("Sub"));
    REQUIRE(taken->Children().GetCount() == 2);
    CHECK(taken->Children().Items()[0]->GetUID() == QStringLiteral("QE1"));
    // The entries moved from Q to the reference, so their parent has to be changed with them.
    // Otherwise they would point to a popup that is no longer in the group.
    CHECK(taken->Children().Items()[0]->GetParentImpl() == taken);
    CKrUIMenuItemImpl* deep = taken->Children().Items()[1];
    CHECK(deep->GetName() == QStringLiteral("Deep"));
    REQUIRE(deep->Children().GetCount() == 1);
    CHECK(deep->Children().Items()[0]->GetName() == QStringLiteral("Pan"));
    CHECK(entries[3]->GetUID() == QStringLiteral("E4"));
    // The second reference to Q stays an empty entry.
    REQUIRE(p512->Children().GetCount() == 1);
    CHECK(p512->Children().Items()[0]->GetName().isEmpty());
    // PLOW stands earlier in the file, so its reference took Q first and nothing was left for this
    // one. The entry is kept without a name, and no second copy of the popup is made.
    CHECK(p512->Children().Items()[0]->IsEmpty());

    const QByteArray saved = readBytes(folder.path(QStringLiteral("pop.xml")));
    // "Deep" reaches the file only through two references in a row, R1 to Q and R3 to Q2. The
    // popup LOST has neither an alias nor a reference, so it must not be saved.
    CHECK(saved.contains("Deep"));
    CHECK_FALSE(saved.contains("Nobody refers to me"));
}
