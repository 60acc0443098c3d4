// Group overlays (the machine-wide index and its files), group and workspace
// difference files, and the profile migration's merge of a user's UI file.
#include "KrMigration.h"
#include "KrUIGroupImpl.h"
#include "KrUIMigrationMerger.h"
#include "KrUIModelTestSupport.h"
#include "KrUIWorkspaceImpl.h"
#include "KrXmlTree.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {
// A failed write ends the test case at once, since later checks would only report on a file that
// is not there. The full path is returned so that it can be put into an index as well as opened.
QString ovWrite(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    REQUIRE(writeBytes(path, text.toUtf8()));
    return path;
}

// The first argument is the whole opening tag of the group, so that a test can vary or omit its id
// and name; the closing tag is supplied here.
QString ovGroupFile(const QString& group, const QString& definitions)
{
    return QStringLiteral("<ui><partial_file_list/>%1<definitions>%2</definitions></group></ui>").arg(group, definitions);
}

// The ids come in the order of the definitions' map, not in the order of loading. This is why the
// lists expected below are alphabetical, with ID_FIRST from an overlay standing before ID_MAIN
// from the main file.
QStringList ovIds(CKrUIGroupImpl& group)
{
    QStringList ids;
    for (const auto& entry : group.Definitions().GetMap())
        ids << entry.second->GetId();
    return ids;
}

// The element is cloned because the document owns its root, and the caller still needs the section
// afterwards to apply it. Line breaks and everything up to the end of the XML declaration are cut
// off, which leaves one line to compare.
QString ovFlat(const CKrXmlElement& element)
{
    CKrXmlDocument document;
    document.root = element.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

// "A B" gives two references, both in group G. Empty parts are skipped, so an empty text gives an
// empty list and not one reference with an empty uid.
OdArray<CKrUIItemReference> ovRefs(const QString& uids)
{
    OdArray<CKrUIItemReference> list;
    for (const QString& uid : uids.split(QLatin1Char(' '), QString::SkipEmptyParts))
        list.append(CKrUIItemReference{CKrString("G"), CKrString(uid)});
    return list;
}

// The inverse of ovRefs as far as the uids go; the group is dropped, so a changed group id would
// not show in a comparison.
QString ovUids(const OdArray<CKrUIItemReference>& list)
{
    QStringList uids;
    for (const CKrUIItemReference& reference : list)
        uids << reference.uid;
    return uids.join(QLatin1Char(' '));
}
} // namespace

// doctest runs the body again from the top for each subcase. Each therefore has its own world,
// folder and files, and a changed permission or a rewritten index does not carry over to the next.
TEST_CASE("group overlays: the index chooses files by version and language, trusted ones only")
{
    UIModelWorld world;
    world.services.defaultFilesVersion = CKrString("2.1");
    QTemporaryDir dir;
    const QString main = ovWrite(dir, QStringLiteral("main.xml"),
                                 ovGroupFile(QStringLiteral("<group name='Main' id='{main}'>"),
                                             QStringLiteral("<definition id='ID_MAIN' command='m'/>")));
    // This group has an id other than the main one, and the next file's group has none. Together
    // they show that an overlay needs no matching id and that its id is not taken over.
    const QString first = ovWrite(dir, QStringLiteral("first.xml"),
                                  ovGroupFile(QStringLiteral("<group id='{other}'>"),
                                              QStringLiteral("<definition id='ID_FIRST' command='f'/>")));
    const QString second = ovWrite(dir, QStringLiteral("second.xml"),
                                   ovGroupFile(QStringLiteral("<group>"),
                                               QStringLiteral("<definition id='ID_SECOND' command='s'/>")));
    const QString broken = ovWrite(dir, QStringLiteral("broken.xml"), QStringLiteral("<ui><group>"));
    // The same file name is used on each call, so a second call within one subcase would overwrite
    // the first index.
    const auto index = [&](const QString& body) {
        return ovWrite(dir, QStringLiteral("application_overrides.xml"),
                       QStringLiteral("<root><applicationoverrides>%1</applicationoverrides></root>").arg(body));
    };
    const auto setting = [](const QString& type, const QString& value) {
        return QStringLiteral("<Setting name='x' type='%1' value='%2'/>").arg(type, value);
    };

    SUBCASE("which settings of which versions and languages count")
    {
        // The block for all versions names three files, but only the first counts: "qstring"
        // matches QString in any case, QStringList is another type, and missing.xml does not
        // exist. The second file can then come only from the 2.1 block's language DE, as an empty
        // language name matches nothing. Element names are matched regardless of case too, as
        // LANGUAGE shows.
        const QString path = index(
            QStringLiteral("<any><version build='*'><LANGUAGE name='*'>%1%2%3</LANGUAGE></version></any>"
                           "<version build='2.1'><language name='DE'>%4</language><language name=''>%4</language>"
                           "</version><version build='2.2'><language name='*'>%4</language></version>")
                .arg(setting(QStringLiteral("qstring"), first), setting(QStringLiteral("QStringList"), second),
                     setting(QStringLiteral("QString"), dir.filePath(QStringLiteral("missing.xml"))),
                     setting(QStringLiteral("QString"), second)));
        // The language is given as a translations folder, and only its last part is compared,
        // ignoring case and a closing slash. So ".../De" matches DE, while
        // "/opt/de/translations/en/" is en despite the earlier "de", and "dex" does not match as a
        // mere beginning. Version 9.9 gets only what the "*" block offers.
        struct Case
        {
            const char* version;
            const char* language;
            QStringList files;
        } cases[] = {
            {"2.1", "/usr/share/velmc/translations/de/", {first, second}},
            {"2.1", "/usr/share/velmc/translations/De", {first, second}},
            {"2.1", "/opt/de/translations/en/", {first}},
            {"2.1", "/usr/share/velmc/translations/dex/", {first}},
            {"9.9", "/usr/share/velmc/translations/de/", {first}},
        };
        for (const Case& c : cases) {
            CAPTURE(c.language);
            QStringList found;
            for (const CKrString& file : FindApplicationOverrideFiles(
                     CKrString(path), CKrString(QString::fromLatin1(c.version)), CKrString(QString::fromLatin1(c.language))))
                found << file;
            CHECK(found == c.files);
        }
        // An index that does not exist is an ordinary case and gives an empty list.
        CHECK(FindApplicationOverrideFiles(CKrString(dir.filePath(QStringLiteral("none.xml"))), CKrString("2.1"),
                                           CKrString("/x/de/"))
                  .isEmpty());
    }

    SUBCASE("an overlay adds to the main group and leaves its id and name")
    {
        const QString path = index(QStringLiteral("<version build='*'><language name='*'>%1%2</language></version>")
                                       .arg(setting(QStringLiteral("QString"), first),
                                            setting(QStringLiteral("QString"), second)));
        CKrUIGroupImpl group{CKrString(), CKrString(main)};
        CHECK(group.LoadFile(CKrString(main), CKrString(path)));
        // The id is the main file's although the first overlay carries {other}.
        CHECK(group.GetId() == QStringLiteral("{main}"));
        CHECK(group.GetName() == QStringLiteral("Main"));
        CHECK(ovIds(group) == QStringList{QStringLiteral("ID_FIRST"), QStringLiteral("ID_MAIN"), QStringLiteral("ID_SECOND")});
    }

    SUBCASE("an overlay that does not parse stops the later ones")
    {
        const QString path = index(QStringLiteral("<version build='*'><language name='*'>%1%2%3</language></version>")
                                       .arg(setting(QStringLiteral("QString"), first),
                                            setting(QStringLiteral("QString"), broken),
                                            setting(QStringLiteral("QString"), second)));
        CKrUIGroupImpl group{CKrString(), CKrString(main)};
        // The result is false although the main file and the first overlay were read. What was
        // loaded before the failure stays in the group, so a caller that gets false does not have
        // an empty or unchanged group.
        CHECK_FALSE(group.LoadFile(CKrString(main), CKrString(path)));
        CHECK(ovIds(group) == QStringList{QStringLiteral("ID_FIRST"), QStringLiteral("ID_MAIN")});
        REQUIRE(world.services.alerts.size() == 1);
        CHECK(QString(world.services.alerts[0].text).startsWith(QLatin1String("Xml error: ")));
        // The overlay that failed is left in its place on disk.
        CHECK(QFileInfo::exists(broken));
    }

    SUBCASE("an index or overlay that others may write is not read")
    {
        const QString path = index(QStringLiteral("<version build='*'><language name='*'>%1%2</language></version>")
                                       .arg(setting(QStringLiteral("QString"), first),
                                            setting(QStringLiteral("QString"), second)));
        // Only the first overlay becomes writable for others. It is passed over without failing
        // the load, and the second is still applied, unlike a parse error, which ends the
        // sequence.
        REQUIRE(QFile::setPermissions(first, QFile::permissions(first) | QFileDevice::WriteOther));
        CKrUIGroupImpl group{CKrString(), CKrString(main)};
        CHECK(group.LoadFile(CKrString(main), CKrString(path)));
        CHECK(ovIds(group) == QStringList{QStringLiteral("ID_MAIN"), QStringLiteral("ID_SECOND")});

        // Write permission for the group is already enough to refuse a file. On the index it
        // discards the whole list, including the second overlay, whose own permissions were not
        // changed.
        REQUIRE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteGroup));
        CHECK(FindApplicationOverrideFiles(CKrString(path), CKrString("2.1"), CKrString("/x/de/")).isEmpty());
    }
}

TEST_CASE("group difference files: the empty form, the migration's round trip, broken and unwritable files")
{
    UIModelWorld world;
    QTemporaryDir dir;

    SUBCASE("a group against itself: seventeen empty sections, no comments")
    {
        CKrUIGroupImpl group;
        const QString path = dir.filePath(QStringLiteral("self.patch"));
        REQUIRE(group.SaveOverrides(group, CKrString(path)));
        // All spaces are removed, even those between attributes, which is why the expected text
        // begins with "<?xmlversion". The check thus ignores indentation but fixes the order of
        // the sections and the spelling of the root element.
        CHECK(QString::fromUtf8(readBytes(path)).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')) ==
              QStringLiteral("<?xmlversion=\"1.0\"encoding=\"UTF-8\"?><ovverides><partial_file_list/><definitions/>"
                             "<menus/><toolbars/><ribbonpanels/><ribbontabs/><ribbonsQA/><ribbonsSM/><accelerators/>"
                             "<double_click_actions/><context_menus/><mouse_clicks/><mouse_shift_clicks/>"
                             "<mouse_ctrl_clicks/><mouse_ctrl_shift_clicks/><temp_override_keys/><imagemenus/>"
                             "</ovverides>"));
    }

    SUBCASE("the user's changes reach the new version's file through the model's merger")
    {
        // Builds the three versions of one group file, which differ only in the arguments. With
        // gone set, ID_GONE is left out, which stands for a definition the user deleted. All seven
        // values go into a single arg call, so the place marks are filled in one pass.
        const auto file = [](const QString& icon, const QString& extraDefinition, const QString& extraEntry,
                             const QString& key, int button, const QString& down, bool gone) {
            return QStringLiteral(
                       "<ui><partial_file_list/><group name='Main' id='{g}'>"
                       "<menus><menu UID='M1' name='File' definition_ref=''><menu UID='M2' definition_ref='ID_A'/>%3"
                       "</menu></menus>"
                       "<shortcut_keys><shortcut uid='K1' definition_ref='ID_A' name='A' accelerator='%4'/>"
                       "</shortcut_keys>"
                       "<mouse_clicks><click UID='C1' name='B' definition_ref='ID_B' button_num='%5'/></mouse_clicks>"
                       "<temp_override_keys><key uid='T1' name='t' description='' accelerator='Shift+O' "
                       "macrodown='%6' macroup='u'/></temp_override_keys>"
                       "<definitions><definition id='ID_A' name='A' command='a' darkIconName='%1' lightIconName='a.png'/>"
                       "<definition id='ID_B' name='B' command='b'/>%7%2</definitions></group></ui>")
                .arg(icon, extraDefinition, extraEntry, key, QString::number(button), down,
                     gone ? QString() : QStringLiteral("<definition id='ID_GONE' name='G' command='g'/>"));
        };
        // This is the common starting point. The user's file changes the icon, the menu, the key,
        // the mouse button and the macro and drops ID_GONE; the target equals the original except
        // for the added ID_NEW. The two sets of changes do not overlap, so both must be found in
        // the result.
        const QString original = ovWrite(dir, QStringLiteral("application.original"),
                                         file(QStringLiteral("a.png"), QString(), QString(), QStringLiteral("Ctrl+A"),
                                              3, QStringLiteral("down"), false));
        const QString user = ovWrite(dir, QStringLiteral("user.xml"),
                                     file(QStringLiteral("mine.png"), QString(),
                                          QStringLiteral("<menu UID='M3' definition_ref='ID_B'/>"),
                                          QStringLiteral("Ctrl+Q"), 4, QStringLiteral("changed"), true));
        const QString target = ovWrite(dir, QStringLiteral("application.xml"),
                                       file(QStringLiteral("a.png"),
                                            QStringLiteral("<definition id='ID_NEW' name='N' command='n'/>"), QString(),
                                            QStringLiteral("Ctrl+A"), 3, QStringLiteral("down"), false));
        std::shared_ptr<CKrMigrationMerger> merger = KrUIMakeMigrationMerger();
        const auto userDocument = merger->Load(CKrMigrationMerger::Kind::UiGroup, user);
        const auto baseDocument = merger->Load(CKrMigrationMerger::Kind::UiGroup, original);
        REQUIRE(userDocument);
        REQUIRE(baseDocument);
        const QString patch = dir.filePath(QStringLiteral("user.patch"));
        // The user's document writes what distinguishes it from the base. Comparing it with the
        // target instead would record ID_NEW as removed by the user and delete it from the new
        // version.
        REQUIRE(userDocument->WriteOverrides(*baseDocument, patch));
        const auto targetDocument = merger->Load(CKrMigrationMerger::Kind::UiGroup, target);
        REQUIRE(targetDocument);
        REQUIRE(targetDocument->ApplyOverrides(patch));
        // The target file is overwritten with the merged state.
        REQUIRE(targetDocument->Save(target));
        // A file that cannot be loaded gives a null pointer and not an empty document, which is
        // why the three loads above are required to succeed before they are used.
        CHECK(merger->Load(CKrMigrationMerger::Kind::UiGroup, dir.filePath(QStringLiteral("none.xml"))) == nullptr);

        // The saved file is read into a fresh group, so the checks below cover what Save wrote and
        // not just what the merger held in memory.
        CKrUIGroupImpl merged;
        CKrXmlDocument document;
        REQUIRE(KrReadXmlFile(target, document));
        merged.ReadXML(*document.root, false);
        // ID_GONE is missing because the user's deletion was carried over, and ID_NEW is present
        // because the difference file says nothing about it.
        CHECK(ovIds(merged) == QStringList{QStringLiteral("ID_A"), QStringLiteral("ID_B"), QStringLiteral("ID_NEW")});
        CKrString resource;
        CHECK(merged.Definitions().FindImpl(CKrString("ID_A"))->GetDarkIconName(resource) == QStringLiteral("mine.png"));
        REQUIRE(merged.Menus().GetCount() == 1);
        CKrUIMenuItemCollection* entries = merged.Menus().GetAt(0)->GetItems();
        // The user's entry M3 was appended inside the existing menu M1, behind M2, and its
        // reference to ID_B resolves to the definition in the merged group.
        REQUIRE(entries->GetCount() == 2);
        CHECK(entries->GetAt(1)->GetDefinition()->GetId() == QStringLiteral("ID_B"));
        // A count of one matters as much as the value: the changed key, click and override key
        // take the place of the old ones and do not stand beside them.
        REQUIRE(merged.Accelerators().GetCount() == 1);
        CHECK(KrUIKeyText(merged.Accelerators().GetAt(0)->GetKeySequence()) == QStringLiteral("Ctrl+Q"));
        CKrUIButtonsCollection* mouse = merged.GetButtons(CKrUIGroup::kButtonsMouse);
        REQUIRE(mouse->GetCount() == 1);
        CHECK(mouse->GetAt(0)->GetButtonNumber() == 4);
        REQUIRE(merged.TempOverrideKeys().GetCount() == 1);
        CHECK(merged.TempOverrideKeys().GetAt(0)->GetMacroDown() == QStringLiteral("changed"));
        // The user left the release macro alone, so it keeps its value while the press macro
        // changes.
        CHECK(merged.TempOverrideKeys().GetAt(0)->GetMacroUp() == QStringLiteral("u"));
    }

    SUBCASE("a difference file that does not parse is reported and changes nothing")
    {
        CKrUIGroupImpl group;
        group.Definitions().Add(NewKrUIItemDefinition(CKrString("ID_KEEP"), nullptr));
        // The root element is never closed, but the removal of ID_KEEP before that point is
        // complete. The definition survives only if the whole file is parsed before any record is
        // applied.
        const QString path = ovWrite(dir, QStringLiteral("broken.patch"),
                                     QStringLiteral("<ovverides><definitions><removed id='ID_KEEP'/></definitions>"));
        CHECK_FALSE(group.LoadOverrides(CKrString(path)));
        CHECK(ovIds(group) == QStringList{QStringLiteral("ID_KEEP")});
        REQUIRE(world.services.alerts.size() == 1);
        CHECK(QString(world.services.alerts[0].text).startsWith(QLatin1String("Xml error: ")));
        CHECK(QString(world.services.alerts[0].text).endsWith(QLatin1String("while loading ") + path));
        // A missing file also gives false but raises no alert, so the count stays at the one from
        // the broken file.
        CHECK_FALSE(group.LoadOverrides(CKrString(dir.filePath(QStringLiteral("none.patch")))));
        CHECK(world.services.alerts.size() == 1);
    }
}

TEST_CASE("a difference file in a folder that cannot be written: false, the old file kept" *
          doctest::skip(::geteuid() == 0) * doctest::description("root writes into every folder"))
{
    UIModelWorld world;
    QTemporaryDir dir;
    const QString path = ovWrite(dir, QStringLiteral("old.patch"), QStringLiteral("old"));
    // Only the folder loses its write permission; the file itself keeps its own. The expected
    // failure therefore rests on the save needing to write to the folder, which writing into the
    // existing file would not.
    REQUIRE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    CKrUIGroupImpl group;
    CHECK_FALSE(group.SaveOverrides(group, CKrString(path)));
    CHECK(readBytes(path) == "old");
    // The permission is given back so that QTemporaryDir can delete the file and the folder when
    // it goes out of scope.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_CASE("workspace difference records: positions, tabs with their panels, places past the end")
{
    UIModelWorld world;
    // The records are what the writer must produce to get from base to now. They are then applied
    // to appliedTo, which may differ from base, as when a user's changes meet a newer list. The
    // second case has the extra item Y there.
    struct Case
    {
        const char* base;
        const char* now;
        const char* records;
        const char* appliedTo;
        const char* result;
    } cases[] = {
        {"A B C", "B C A",
         "<menus><moved group_id=\"G\" item_id=\"B\" new_index=\"0\"/><moved group_id=\"G\" item_id=\"C\" "
         "new_index=\"1\"/><moved group_id=\"G\" item_id=\"A\" new_index=\"2\"/></menus>",
         "A B C", "B C A"},
        {"A B", "X A B",
         "<menus><added group_id=\"G\" item_id=\"X\" index=\"0\"/><moved group_id=\"G\" item_id=\"A\" "
         "new_index=\"1\"/><moved group_id=\"G\" item_id=\"B\" new_index=\"2\"/></menus>",
         "A B Y", "X A B Y"},
        {"A B", "B", "<menus><moved group_id=\"G\" item_id=\"B\" new_index=\"0\"/><removed group_id=\"G\" "
                     "item_id=\"A\"/></menus>",
         "A B", "B"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.now);
        CKrXmlElement section(QStringLiteral("menus"));
        // The result tells whether any record was written, so a caller can leave out an empty
        // section.
        CHECK(WriteItemReferenceOverrides(section, ovRefs(QString::fromLatin1(c.now)), ovRefs(QString::fromLatin1(c.base))));
        CHECK(ovFlat(section) == QString::fromLatin1(c.records));
        OdArray<CKrUIItemReference> list = ovRefs(QString::fromLatin1(c.appliedTo));
        // Each index refers to the list as the earlier records left it. In the first case A B C
        // becomes B A C, then B C A, and the last record finds A already at 2. In the second, X
        // goes in at 0, A and B are then at 1 and 2 already, and Y, which no record names, ends up
        // last.
        ApplyItemReferenceOverrides(section, list);
        CHECK(ovUids(list) == QString::fromLatin1(c.result));
    }

    SUBCASE("identical lists give no record; places past the end append; a negative place skips its record")
    {
        CKrXmlElement none(QStringLiteral("menus"));
        CHECK_FALSE(WriteItemReferenceOverrides(none, ovRefs(QStringLiteral("A B")), ovRefs(QStringLiteral("A B"))));
        CKrXmlDocument records;
        REQUIRE(KrReadXml(QByteArrayLiteral("<menus><added group_id='G' item_id='Z' index='9'/>"
                                            "<added group_id='G' item_id='N' index='-1'/>"
                                            "<added group_id='G' item_id='X' index='0'/></menus>"),
                          records));
        OdArray<CKrUIItemReference> list = ovRefs(QStringLiteral("A B"));
        // Z asks for place 9 in a list of two and is appended, giving A B Z. N with -1 is ignored,
        // and X at 0 gives X A B Z, so one bad record does not stop those after it.
        ApplyItemReferenceOverrides(*records.root, list);
        CHECK(ovUids(list) == QStringLiteral("X A B Z"));
    }

    SUBCASE("a tab whose panels changed is removed with the old panels and added with the new")
    {
        OdArray<CKrUIRibbonTabReference> base, now;
        // The same variable serves for both lists: base receives it with P1 only, and now receives
        // it after P2 was added, so the two tabs share group and uid and differ just in their
        // panels.
        CKrUIRibbonTabReference tab{CKrString("G"), CKrString("T"), {}};
        tab.panels.append(CKrString("P1"));
        base.append(tab);
        tab.panels.append(CKrString("P2"));
        now.append(tab);
        CKrXmlElement section(QStringLiteral("ribbons"));
        CHECK(WriteRibbonTabReferenceOverrides(section, now, base));
        // Both records carry the same group and uid, and the added one comes first. The panels
        // listed in the removed record are what tells the old tab from the new one.
        CHECK(ovFlat(section) ==
              QStringLiteral("<ribbons><added group_id=\"G\" uid=\"T\" index=\"0\"><panel uid=\"P1\"/><panel uid=\"P2\"/>"
                             "</added><removed group_id=\"G\" uid=\"T\"><panel uid=\"P1\"/></removed></ribbons>"));
        OdArray<CKrUIRibbonTabReference> applied = base;
        ApplyRibbonTabReferenceOverrides(section, applied);
        REQUIRE(applied.size() == 1);
        CHECK(applied[0] == tab);

        CKrXmlDocument far;
        REQUIRE(KrReadXml(QByteArrayLiteral("<ribbons><added group_id='G' uid='U' index='5'><panel uid='Q'/></added>"
                                            "</ribbons>"),
                          far));
        ApplyRibbonTabReferenceOverrides(*far.root, applied);
        // Index 5 lies past the end of a list with one tab, so U is appended at place 1 without a
        // gap.
        REQUIRE(applied.size() == 2);
        CHECK(applied[1].uid == QStringLiteral("U"));
    }

    SUBCASE("two identical workspaces: an empty \"ovverides\"")
    {
        QTemporaryDir dir;
        CKrUIWorkspaceImpl one, two;
        const QString path = dir.filePath(QStringLiteral("ws.patch"));
        REQUIRE(one.SaveOverrides(two, CKrString(path)));
        // Unlike a group's difference file, a workspace's has no empty sections when nothing
        // differs; the root stands alone, and loading it back still counts as success.
        CHECK(QString::fromUtf8(readBytes(path)).contains(QLatin1String("<ovverides/>")));
        CHECK(one.LoadOverrides(CKrString(path)));
    }
}

TEST_CASE("the workspace overlay index selects by the workspace's name or *, ignoring case")
{
    UIModelWorld world;
    QTemporaryDir dir;
    const QString overlay = ovWrite(dir, QStringLiteral("o.xml"), QStringLiteral("<workspace/>"));
    // The overrides element is the root itself here, whereas the group index above is wrapped in
    // another element.
    const QString index = ovWrite(
        dir, QStringLiteral("workspace_overrides.xml"),
        QStringLiteral("<workspaceoverrides><version build='*'><Workspace name='drafting'>"
                       "<setting type='QString' value='%1'/></Workspace><workspace name='*'>"
                       "<setting type='QString' value='%1'/></workspace></version></workspaceoverrides>")
            .arg(overlay));
    // "Drafting" matches both the named block and the "*" block. Both name the same overlay, and
    // it is listed twice, as duplicates are not merged. "Other" matches only "*".
    CHECK(FindWorkspaceOverrideFiles(CKrString(index), CKrString("1"), CKrString("Drafting")).size() == 2);
    CHECK(FindWorkspaceOverrideFiles(CKrString(index), CKrString("1"), CKrString("Other")).size() == 1);
    // Write permission for others makes this index count as empty, as it does for the group index.
    REQUIRE(QFile::setPermissions(index, QFile::permissions(index) | QFileDevice::WriteOther));
    CHECK(FindWorkspaceOverrideFiles(CKrString(index), CKrString("1"), CKrString("Other")).isEmpty());
}
