/*
 * Exercises the settings store from the bytes of its XML up to typed access: the static writer and
 * reader on memory buffers, the key tree by itself, then whole stores on files in temporary
 * folders. Several XML checks compare complete output against kHeader, so indentation, attribute
 * order and the English warning are pinned too. Store cases often set values, call Save, and Load
 * into a second object on the same path, which shows that the values came through the file. Some
 * cases change process-wide state, such as the translator, the path macros or an environment
 * variable, and put it back before they end.
 */
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrSettingsImpl.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDomImplementation>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <doctest/doctest.h>
#include <cmath>
#include <limits>
#include <utility>
#include <unistd.h>

namespace {
// The blanks inside the comment marks belong to the texts of GetXMLWarningComment. Comparisons
// with this header hold only while no translator answers for that context.
const QByteArray kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Warning! -->\n"
    "<!-- Manually altering this file can generate unpredictable behavior in the application. You can lose "
    "customization and migration functionality. -->\n"
    "<!-- If you need to change information in the file, use the appropriate commands and dialog boxes in the "
    "software. -->\n";

// REQUIRE ends the running test case when the writer reports failure, so a caller only ever gets
// the bytes of a completed write.
QByteArray writeMap(const QSettings::SettingsMap& map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    REQUIRE(CKrSettingsImpl::WriteXmlFile(buffer, map));
    return buffer.data();
}

// Hands back whatever the reader put into the map, even when it reports failure. Pass ok where the
// difference matters; it may be null when only the map is of interest.
QSettings::SettingsMap readBytes(const QByteArray& bytes, bool* ok = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    const bool result = CKrSettingsImpl::ReadXmlFile(buffer, map);
    if (ok)
        *ok = result;
    return map;
}

// A file that cannot be opened reads as empty, just like an empty file. Checks that need to tell
// the two apart ask QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The local QFile is closed, and so flushed, on return; a store that loads the path next sees all
// the bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    REQUIRE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Puts the process-wide path-macro list back when a test ends.
struct MacroListGuard
{
    // Copied when the guard is made, so the guard has to be declared before the test calls
    // SetPathMacros.
    QList<KrPathMacro> saved = GetPathMacros();
    ~MacroListGuard() { SetPathMacros(saved); }
};
} // namespace

TEST_CASE("settings XML: the written file")
{
    // The slash in the key turns into nesting: the part before it names a group element, the last
    // part names the setting.
    SUBCASE("one key, exactly")
    {
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("window/last_document_width"), 800);
        CHECK(writeMap(map) == kHeader + "<settings>\n"
                                         "    <group name=\"window\">\n"
                                         "        <setting type=\"int\" name=\"last_document_width\" value=\"800\"/>\n"
                                         "    </group>\n"
                                         "</settings>\n");
    }
    SUBCASE("nested groups share their elements; types and values")
    {
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("a/b/c"), 1.5);
        map.insert(QStringLiteral("a/b/d"), QStringLiteral("x<&\"y"));
        map.insert(QStringLiteral("a/e"), true);
        // The length is given because a plain literal would end at the leading zero byte.
        map.insert(QStringLiteral("a/f"), QByteArray("\x00\xff", 2));
        map.insert(QStringLiteral("l"), QVariantList{7, QStringLiteral("s")});
        // The two keys below a/b share one pair of group elements. The bytes 00 FF are written in
        // base64 as AP8=. A list has no value attribute of its own; its items become child
        // settings named list_element_0, list_element_1 and so on, each with its own type.
        CHECK(writeMap(map) == kHeader + "<settings>\n"
                                         "    <group name=\"a\">\n"
                                         "        <group name=\"b\">\n"
                                         "            <setting type=\"double\" name=\"c\" value=\"1.5\"/>\n"
                                         "            <setting type=\"QString\" name=\"d\" value=\"x&lt;&amp;&quot;y\"/>\n"
                                         "        </group>\n"
                                         "        <setting type=\"bool\" name=\"e\" value=\"true\"/>\n"
                                         "        <setting type=\"QByteArray\" name=\"f\" value=\"AP8=\"/>\n"
                                         "    </group>\n"
                                         "    <setting type=\"QVariantList\" name=\"l\">\n"
                                         "        <setting type=\"int\" name=\"list_element_0\" value=\"7\"/>\n"
                                         "        <setting type=\"QString\" name=\"list_element_1\" value=\"s\"/>\n"
                                         "    </setting>\n"
                                         "</settings>\n");
    }
    SUBCASE("an empty map gives an empty root")
    {
        // With no children the root collapses into a self-closing element, but the header is
        // written all the same.
        CHECK(writeMap({}) == kHeader + "<settings/>\n");
    }
    // QDom keeps the attributes of an element in a hash, whose order can change with the seed.
    // Type, name and value have to come out in the same order anyway, or equal settings would give
    // different files.
    SUBCASE("the process's hash seed is left alone, and another seed writes the same bytes")
    {
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("g/k"), 1);
        map.insert(QStringLiteral("g/l"), QVariantList{QStringLiteral("a"), 2});
        const int before = qGlobalQHashSeed();
        const QByteArray first = writeMap(map);
        CHECK(qGlobalQHashSeed() == before);
        for (int round = 0; round < 4; ++round) {
            qSetGlobalQHashSeed(-1); // a fresh random seed
            // With -1 Qt picks the seed itself, so it has to be read back to know which value the
            // writer must leave in place.
            const int seed = qGlobalQHashSeed();
            CHECK(writeMap(map) == first);
            CHECK(qGlobalQHashSeed() == seed);
        }
        // Qt's setter takes only 0 or -1, so a seed of 0 can be put back exactly, while a random
        // seed simply ends up as another random one.
        if (before == 0)
            qSetGlobalQHashSeed(0);
    }
    SUBCASE("a warning line that is not valid in a comment is left out")
    {
        // XML forbids two hyphens in a row inside a comment, and this translator puts them into
        // the first warning line.
        struct DashTranslator : QTranslator
        {
            // The base class would answer true, since no translation file is loaded, and
            // installTranslator would then report failure.
            bool isEmpty() const override { return false; }
            QString translate(const char* context, const char* text, const char*, int) const override
            {
                // A null string tells Qt that there is no translation, so it falls back to the
                // source text. The other two warning lines therefore stay English and valid.
                return qstrcmp(context, "XML-Warning") == 0 && qstrcmp(text, "Warning!") == 0
                           ? QStringLiteral("Achtung -- Warnung!")
                           : QString();
            }
        } translator;
        QCoreApplication::installTranslator(&translator);
        const QByteArray text = writeMap({{QStringLiteral("k"), 1}});
        // Taken out before the checks, because the other cases compare with the English header.
        QCoreApplication::removeTranslator(&translator);
        CHECK_FALSE(text.contains("Achtung"));
        CHECK(text.contains("<!-- Manually altering"));
        CHECK(text.contains("<setting type=\"int\" name=\"k\" value=\"1\"/>"));
        // This policy is global to QDom. Whatever the writer uses while it works, the process must
        // find Qt's default again afterwards.
        CHECK(QDomImplementation::invalidDataPolicy() == QDomImplementation::AcceptInvalidChars);
    }
    SUBCASE("a device that cannot be written is reported")
    {
        // Opened for reading only, so writes to the buffer fail and the writer has to notice it.
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly);
        CHECK_FALSE(CKrSettingsImpl::WriteXmlFile(buffer, {{QStringLiteral("k"), 1}}));
    }
}

TEST_CASE("settings XML: every stored type reads back with its type")
{
    // Values at the edges of their types: 65535 is the largest ushort, 4000000000 lies above the
    // signed 32-bit maximum of 2147483647, and 0.1 has no exact binary form. The string holds
    // markup characters, quotes, a line break and a tab; an XML parser turns unescaped line breaks
    // and tabs in an attribute into blanks, so they survive only when written as character
    // references.
    const QVariant values[] = {
        QVariant(true),
        QVariant(-5),
        QVariant::fromValue<short>(-7),
        QVariant::fromValue<long>(123456),
        QVariant::fromValue<ushort>(65535),
        QVariant::fromValue<ulong>(4000000000UL),
        QVariant(std::numeric_limits<qlonglong>::min()),
        QVariant(std::numeric_limits<qulonglong>::max()),
        QVariant(0.1),
        QVariant(-1e300),
        QVariant(QStringLiteral("<a & \"b\">\r\n\ttab 'q' \u00fc\u20ac /x\\y")),
        QVariant(QString()),
        QVariant(QByteArray("\x00\x01\xfe binary", 10)),
    };
    for (const QVariant& v : values) {
        CAPTURE(v);
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("grp/key"), v);
        bool ok = false;
        const QSettings::SettingsMap back = readBytes(writeMap(map), &ok);
        CHECK(ok);
        // A missing key would give an invalid variant below, and the two checks would then report
        // a wrong type instead of the real cause.
        REQUIRE(back.contains(QStringLiteral("grp/key")));
        const QVariant r = back.value(QStringLiteral("grp/key"));
        // Checked apart from the value, because QVariant's comparison converts between types: an
        // int 5 equals a qlonglong 5.
        CHECK(r.userType() == v.userType());
        CHECK(r == v);
    }

    SUBCASE("a list gives the list and its item keys")
    {
        QSettings::SettingsMap map;
        const QVariantList list{1, QStringLiteral("two"), 3.5};
        map.insert(QStringLiteral("l"), list);
        const QSettings::SettingsMap back = readBytes(writeMap(map));
        CHECK(back.value(QStringLiteral("l")) == QVariant(list));
        // Items show up twice after reading: inside the list value, and as keys below it, as if
        // the list were a group as well.
        CHECK(back.keys() == QStringList{"l", "l/list_element_0", "l/list_element_1", "l/list_element_2"});
        CHECK(back.value(QStringLiteral("l/list_element_1")) == QVariant(QStringLiteral("two")));
    }
}

TEST_CASE("settings XML: reading damaged and unusual files")
{
    bool ok = true;
    // Success hangs on the document element. Without one the read fails and the map stays empty;
    // an empty input counts as this case too.
    SUBCASE("no document element")
    {
        CHECK(readBytes("this is not xml", &ok).isEmpty());
        CHECK_FALSE(ok);
        CHECK(readBytes("", &ok).isEmpty());
        CHECK_FALSE(ok);
    }
    SUBCASE("broken after the root started keeps what came before")
    {
        const auto map = readBytes("<settings><group name=\"g\"><setting type=\"int\" name=\"a\" value=\"1\"/>"
                                   "<setting type=\"int\" name=\"b\" val",
                                   &ok);
        // The reader answers true here although the tail is lost. Load is stricter: for a file cut
        // off in this way it answers false and keeps a copy, as the damaged-file case below shows.
        CHECK(ok);
        CHECK(map.value(QStringLiteral("g/a")) == QVariant(1));
    }
    SUBCASE("unknown types and unconvertible values stay text; the root tag is free")
    {
        // None of the three settings is dropped: abc does not convert to int, QWhatever names no
        // known type, and m has no value attribute. They come back as text, so a caller may find a
        // QString where the file says int.
        const auto map = readBytes("<anything><setting type=\"int\" name=\"n\" value=\"abc\"/>"
                                   "<setting type=\"QWhatever\" name=\"w\" value=\"7\"/>"
                                   "<setting type=\"int\" name=\"m\"/></anything>",
                                   &ok);
        CHECK(ok);
        CHECK(map.value(QStringLiteral("n")) == QVariant(QStringLiteral("abc")));
        CHECK(map.value(QStringLiteral("w")) == QVariant(QStringLiteral("7")));
        CHECK(map.value(QStringLiteral("m")).userType() == QMetaType::QString);
    }
}

TEST_CASE("settings tree: keys and groups")
{
    SUBCASE("key normalisation")
    {
        const char* cases[][2] = {
            {"Window/Width", "window/width"}, {"\\a\\b\\\\", "a/b"}, {"a//b", "a//b"}, {"//", ""}, {"/X/", "x"}};
        for (const auto& c : cases) {
            CAPTURE(c[0]);
            CHECK(NormalizeKey(QString::fromLatin1(c[0])) == QString::fromLatin1(c[1]));
        }
    }

    // doctest runs the case body again for each SUBCASE, so the ones below each start with an
    // empty tree.
    CKrSettingsTree tree;
    SUBCASE("case and separators name the same key")
    {
        tree.SetValue(QStringLiteral("Window/Width"), 5);
        CHECK(tree.Value(QStringLiteral("window/width")) == QVariant(5));
        tree.SetValue(QStringLiteral("\\a\\b\\\\"), 1);
        CHECK(tree.Value(QStringLiteral("A/B")) == QVariant(1));
        // NormalizeKey keeps the double slash, but the empty part between the slashes makes no
        // level in the tree: c ends up directly below a, next to b.
        tree.SetValue(QStringLiteral("a//c"), 2);
        tree.BeginGroup(QStringLiteral("a"));
        CHECK(tree.ChildKeys() == QStringList{"b", "c"});
        tree.EndGroup();
        // An empty key has no name to be stored under; the call leaves no trace in AllKeys.
        tree.SetValue(QString(), 3);
        CHECK(tree.AllKeys() == QStringList{"a/b", "a/c", "window/width"});
    }
    SUBCASE("reading in a missing group creates it empty")
    {
        // The lookup walks into the group part of the key and makes the group on the way, although
        // the default is returned. IsEmpty goes by keys, so a tree with nothing but an empty group
        // still counts as empty.
        CHECK(tree.Value(QStringLiteral("ghost/key"), 9) == QVariant(9));
        CHECK(tree.ContainsGroup(QStringLiteral("ghost")));
        CHECK(tree.IsEmpty());
        CHECK_FALSE(tree.ContainsGroup(QStringLiteral("Ghost\\x")));
    }
    SUBCASE("ContainsGroup takes slashes only")
    {
        tree.SetValue(QStringLiteral("a/b/k"), 1);
        CHECK(tree.ContainsGroup(QStringLiteral("A/B")));
        // Unlike key paths, a group name here keeps its backslash: a\b is looked up as one name,
        // which does not exist. Case is still folded, as the check before shows.
        CHECK_FALSE(tree.ContainsGroup(QStringLiteral("a\\b")));
        CHECK(tree.RemoveGroup(QStringLiteral("a/b")));
        CHECK_FALSE(tree.RemoveGroup(QStringLiteral("a/b")));
        CHECK(tree.IsEmpty());
    }
    SUBCASE("Remove takes values, not groups; an empty path clears the current group")
    {
        // The name a stands for a value and for a group at the same time. The two do not disturb
        // each other, and Remove touches the value only.
        tree.SetValue(QStringLiteral("a"), 1);
        tree.SetValue(QStringLiteral("a/x"), 2);
        tree.Remove(QStringLiteral("a"));
        CHECK_FALSE(tree.ContainsKey(QStringLiteral("a")));
        CHECK(tree.ContainsKey(QStringLiteral("a/x")));
        tree.SetValue(QStringLiteral("g/y"), 3);
        tree.BeginGroup(QStringLiteral("g"));
        // The empty path means the group that is open now. Its contents go, but the group itself
        // stays.
        tree.Remove(QString());
        tree.EndGroup();
        CHECK(tree.ContainsGroup(QStringLiteral("g")));
        CHECK(tree.AllKeys() == QStringList{"a/x"});
        // With no group open, the current group is the root, so this clears the whole tree, groups
        // included.
        tree.Remove(QString());
        CHECK(tree.IsEmpty());
        CHECK(tree.ChildGroups().isEmpty());
    }
    SUBCASE("one BeginGroup, however deep, is closed by one EndGroup")
    {
        tree.BeginGroup(QStringLiteral("outer/inner"));
        // The path ends in a slash, so that a key name can be appended directly.
        CHECK(tree.CurrentGroupPath() == QStringLiteral("outer/inner/"));
        // Lookups whose group part is empty must not close the caller's group.
        CHECK_FALSE(tree.ContainsGroup(QStringLiteral("/none")));
        CHECK_FALSE(tree.RemoveGroup(QStringLiteral("/none")));
        // Stored relative to the open group. Had one of the lookups above closed it, the key would
        // land at the root and the last check of this case would fail.
        tree.SetValue(QStringLiteral("k"), 1);
        tree.EndGroup();
        tree.EndGroup(); // nothing open: no effect
        CHECK(tree.Value(QStringLiteral("outer/inner/k")) == QVariant(1));
        CHECK_FALSE(tree.ContainsKey(QStringLiteral("k")));
    }
}

TEST_CASE("settings store: saving and loading")
{
    // Made anew for each SUBCASE and deleted with its contents at the end, so no file of one run
    // can be seen by another.
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("store.xml"));

    SUBCASE("values survive with their types; names are lower-cased in the file")
    {
        {
            // Lives in a block of its own, so the store made later has nothing but the file to
            // take its values from.
            CKrSettingsImpl store(0, file, 0);
            CHECK(store.GetFileName() == file);
            store.SetIntValue(QStringLiteral("Window"), QStringLiteral("Last_Document_Width"), 800);
            store.SetBoolValue(QStringLiteral("window"), QStringLiteral("max"), true);
            store.SetValue<short>(QStringLiteral("vars"), QStringLiteral("s"), short(-3));
            store.SetValue<ulong>(QStringLiteral("vars"), QStringLiteral("u"), 7UL);
            store.SetValue<double>(QStringLiteral("vars"), QStringLiteral("d"), 2.25);
            store.SetStringValue(QStringLiteral("vars/deep"), QStringLiteral("t"), QStringLiteral("text"));
            // This is 9223372036854775808, one more than the largest qlonglong; it survives only
            // if it is written and read as unsigned.
            store.SetVariant(QStringLiteral("vars"), QStringLiteral("big"), QVariant(qulonglong(1) << 63));
            CHECK(store.GetValue<int>(QStringLiteral("ghost"), QStringLiteral("k")) == 0); // makes an empty group
            CHECK(store.Save());
        }
        const QByteArray text = readFile(file);
        CHECK(text.contains("<setting type=\"int\" name=\"last_document_width\" value=\"800\"/>"));
        // The read above made this group in memory only; a group without keys gets no element in
        // the file.
        CHECK_FALSE(text.contains("ghost"));
        CHECK_FALSE(text.contains("Window"));

        CKrSettingsImpl store(0, file, 1);
        CHECK(store.IsEmpty()); // nothing is read before Load
        CHECK(store.Load());
        CHECK(store.GetKind() == 1);
        CHECK(store.GetValue<int>(QStringLiteral("WINDOW"), QStringLiteral("last_document_width")) == 800);
        // The type attribute of the file restores the exact type. Comparing values alone would not
        // show a bool that came back as text.
        CHECK(store.GetVariant(QStringLiteral("window"), QStringLiteral("max")).userType() == QMetaType::Bool);
        CHECK(store.GetVariant(QStringLiteral("vars"), QStringLiteral("s")).userType() == QMetaType::Short);
        CHECK(store.GetVariant(QStringLiteral("vars"), QStringLiteral("u")).userType() == QMetaType::ULong);
        CHECK(store.GetVariant(QStringLiteral("vars"), QStringLiteral("big")) == QVariant(qulonglong(1) << 63));
        // The key may carry a path of its own: group vars with key deep/t reaches the value that
        // was set as group vars/deep with key t.
        CHECK(store.GetStringValue(QStringLiteral("vars"), QStringLiteral("deep/t")) == QStringLiteral("text"));
        CHECK(store.GetChildGroups(QStringLiteral("vars")) == std::vector<CKrString>{CKrString("deep")});
        // The group's own keys come first, sorted, followed by those of its subgroups with their
        // relative path. Were the list sorted as a whole, deep/t would stand between d and s.
        CHECK(store.GetChildKeys(QStringLiteral("vars")) ==
              std::vector<CKrString>{CKrString("big"), CKrString("d"), CKrString("s"), CKrString("u"),
                                     CKrString("deep/t")});

        // The same tree gives the same bytes.
        const QByteArray before = readFile(file);
        // The value goes to 801 and back to 800 with a save after each step, so the last save has
        // a real change to write and the equal bytes come from a rewritten file.
        store.SetIntValue(QStringLiteral("window"), QStringLiteral("last_document_width"), 801);
        CHECK(store.Save());
        store.SetIntValue(QStringLiteral("window"), QStringLiteral("last_document_width"), 800);
        CHECK(store.Save());
        CHECK(readFile(file) == before);
    }
    SUBCASE("an empty tree empties an existing file and creates no missing one")
    {
        CKrSettingsImpl store(0, file, 0);
        // Nothing to store and no file: Save counts as done and leaves the disk alone. Once a file
        // exists the same empty tree has to be written, or the key removed below would return with
        // the next Load.
        CHECK(store.Save());
        CHECK_FALSE(QFile::exists(file));
        store.SetIntValue(QStringLiteral("g"), QStringLiteral("k"), 1);
        CHECK(store.Save());
        store.Remove(QStringLiteral("g"), QStringLiteral("k"));
        CHECK(store.Save());
        CHECK(readFile(file) == kHeader + "<settings/>\n");
    }
    SUBCASE("Load replaces the whole tree")
    {
        writeFile(file, "<settings><setting type=\"int\" name=\"a\" value=\"1\"/></settings>");
        CKrSettingsImpl store(0, file, 0);
        // Set in memory only. If Load merged the file into the tree, b would still be listed next
        // to a.
        store.SetIntValue(QString(), QStringLiteral("b"), 2);
        CHECK(store.Load());
        CHECK(store.GetChildKeys(QString()) == std::vector<CKrString>{CKrString("a")});
    }
}

TEST_CASE("settings store: a text that names no file is a profile name")
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // qgetenv answers an empty array both for an unset and for an empty variable, so this flag is
    // needed to choose between qputenv and qunsetenv at the end.
    const bool wasSet = qEnvironmentVariableIsSet("KR_HOLVANE_APPDATA_DIR");
    const QByteArray old = qgetenv("KR_HOLVANE_APPDATA_DIR");
    qputenv("KR_HOLVANE_APPDATA_DIR", QFile::encodeName(data));
    // Follows the change of the variable, so that the paths the stores work out below use the
    // temporary folder. The same call at the end brings the former setting back into effect.
    InitUserDataOverrides();

    CKrSettingsImpl profile(0, CKrString("Work"), 1);
    CHECK(profile.GetPath() == QStringLiteral("Work"));
    // GetPath keeps the bare name as it was given, while GetFileName tells where it leads: a
    // folder of that name below Profiles. The empty name of the next store adds no such folder.
    CHECK(profile.GetFileName() == data + QStringLiteral("/Profiles/Work/profile_copy.xml"));
    CKrSettingsImpl fixed(0, CKrString(), 0);
    CHECK(fixed.GetFileName() == data + QStringLiteral("/Profiles/profile_fixed.xml"));
    // A path to a file still to be made stays that path.
    const QString file = dir.filePath(QStringLiteral("new/settings.xml"));
    // Neither the folder nor the file exists yet, so the decision between path and profile name
    // cannot rest on finding the file.
    CKrSettingsImpl plain(0, CKrString(file), 0);
    CHECK(plain.GetFileName() == file);

    if (wasSet)
        qputenv("KR_HOLVANE_APPDATA_DIR", old);
    else
        qunsetenv("KR_HOLVANE_APPDATA_DIR");
    InitUserDataOverrides();
}

TEST_CASE("settings store: a key and a group of the same name survive the file")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("same.xml"));
    {
        CKrSettingsImpl store(0, file, 0);
        // Sets up two clashes: k is an int and also a group that holds x, and l is a list and also
        // a group that holds y.
        store.SetIntValue(QString(), QStringLiteral("k"), 1);
        store.SetStringValue(QStringLiteral("k"), QStringLiteral("x"), QStringLiteral("a"));
        store.SetVariant(QString(), QStringLiteral("l"), QVariantList{5});
        store.SetIntValue(QStringLiteral("l"), QStringLiteral("y"), 6);
        REQUIRE(store.Save());
    }
    // The layout is the one the format always had: the group's keys inside
    // the value element.
    CHECK(readFile(file) == kHeader + "<settings>\n"
                                      "    <setting type=\"int\" name=\"k\" value=\"1\">\n"
                                      "        <setting type=\"QString\" name=\"x\" value=\"a\"/>\n"
                                      "    </setting>\n"
                                      "    <setting type=\"QVariantList\" name=\"l\">\n"
                                      "        <setting type=\"int\" name=\"list_element_0\" value=\"5\"/>\n"
                                      "        <setting type=\"int\" name=\"y\" value=\"6\"/>\n"
                                      "    </setting>\n"
                                      "</settings>\n");
    CKrSettingsImpl store(0, file, 0);
    REQUIRE(store.Load());
    CHECK(store.GetValue<int>(QString(), QStringLiteral("k")) == 1);
    CHECK(store.GetStringValue(QStringLiteral("k"), QStringLiteral("x")) == QStringLiteral("a"));
    // In the file y stands beside list_element_0 inside the same element. Read back, the list must
    // still have one item only, with y remaining a key of the group.
    CHECK(store.GetVariant(QString(), QStringLiteral("l")) == QVariant(QVariantList{5}));
    CHECK(store.GetValue<int>(QStringLiteral("l"), QStringLiteral("y")) == 6);
}

TEST_CASE("settings store: a damaged file is kept aside")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("damaged.xml"));
    const QString aside = file + QStringLiteral(".damaged");
    const QString log = GetNewLogger().logFilePath(CKrString("vc_system_logfile.log"));

    SUBCASE("unreadable: empty tree, the next save writes a fresh file")
    {
        const QByteArray garbage = "\x01\x02 not a settings file";
        writeFile(file, garbage);
        // A copy left by earlier damage has to give way to the newest damaged content.
        writeFile(aside, "older copy");
        CKrSettingsImpl store(0, file, 0);
        CHECK_FALSE(store.Load());
        CHECK(store.IsEmpty());
        CHECK(readFile(aside) == garbage);
        // The file was moved away rather than copied, so the path is free for the next Save.
        CHECK_FALSE(QFile::exists(file));
        // The temporary path is unique to this run, so finding it in the log shows that this Load
        // reported the damage.
        CHECK(readFile(log).contains(file.toUtf8()));

        store.SetIntValue(QStringLiteral("g"), QStringLiteral("k"), 1);
        CHECK(store.Save());
        // A later good save must leave the set-aside bytes alone, since they are the last trace of
        // the lost settings.
        CHECK(readFile(aside) == garbage);
        CKrSettingsImpl again(0, file, 0);
        CHECK(again.Load());
        CHECK(again.GetValue<int>(QStringLiteral("g"), QStringLiteral("k")) == 1);
    }
    SUBCASE("broken inside: what came before the break is used, and is in the file at once")
    {
        const QByteArray before = "<settings><group name=\"g\"><setting type=\"int\" name=\"a\" value=\"1\"/>";
        const QByteArray cases[] = {
            before + "<setting type=\"int\" name=\"b\" va",             // cut in half
            before + "</group></settings>\n<junk/>\x01 after the end", // junk after it
        };
        for (const QByteArray& broken : cases) {
            CAPTURE(broken);
            writeFile(file, broken);
            CKrSettingsImpl store(0, file, 0);
            // False stands for damage here, not for an empty store: the part before the break is
            // in the tree, as the next check shows. A caller must not throw the tree away because
            // of this result.
            CHECK_FALSE(store.Load());
            CHECK(store.GetValue<int>(QStringLiteral("g"), QStringLiteral("a")) == 1);
            CHECK(readFile(aside) == broken);
            // Load itself writes the rescued part back, before any Save. Without that the second
            // Load below would find no file at the path, and a would be lost although it had been
            // read.
            CHECK(readFile(file).contains("name=\"a\" value=\"1\""));
            // A second load (the profile manager loads the active profile
            // again) reads what was kept, not an empty store.
            CHECK(store.Load());
            CHECK(store.GetValue<int>(QStringLiteral("g"), QStringLiteral("a")) == 1);
            store.SetIntValue(QStringLiteral("g"), QStringLiteral("c"), 3);
            CHECK(store.Save());
            CKrSettingsImpl again(0, file, 0);
            CHECK(again.Load());
            CHECK(again.GetValue<int>(QStringLiteral("g"), QStringLiteral("a")) == 1);
            CHECK(again.GetValue<int>(QStringLiteral("g"), QStringLiteral("c")) == 3);
            // Neither the second load nor the save has touched the copy. In the next round it is
            // replaced by that round's broken bytes.
            CHECK(readFile(aside) == broken);
        }
    }
}

TEST_CASE("settings store: a file nested beyond any profile is damage, not a crash")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deep.xml"));
    const QString aside = file + QStringLiteral(".damaged");
    // Wraps one leaf in the given number of elements, after a plain value that stands before the
    // nesting. With two levels of group this gives kept, two opening group tags, leaf, two closing
    // tags and the end of the root.
    const auto nested = [](int levels, const QByteArray& open, const QByteArray& close) {
        QByteArray bytes = "<settings><setting type=\"int\" name=\"kept\" value=\"7\"/>";
        for (int i = 0; i < levels; ++i)
            bytes += open;
        bytes += "<setting type=\"int\" name=\"leaf\" value=\"1\"/>";
        for (int i = 0; i < levels; ++i)
            bytes += close;
        return bytes + "</settings>";
    };
    const QByteArray group = "<group name=\"g\">", endGroup = "</group>";
    // Carries an item name, so that each inner list is the first item of the list around it.
    const QByteArray list = "<setting type=\"QVariantList\" name=\"list_element_0\">", endList = "</setting>";

    SUBCASE("20,000 levels of groups or of lists: kept aside, what came before is used")
    {
        // The XML is well formed, so depth alone is what makes Load answer false. A reader that
        // called itself once per level could exhaust the stack here. Groups and lists both nest,
        // so the limit has to hold for either shape.
        for (const auto& shape : {std::make_pair(group, endGroup), std::make_pair(list, endList)}) {
            const QByteArray bytes = nested(20000, shape.first, shape.second);
            writeFile(file, bytes);
            CKrSettingsImpl store(0, file, 0);
            CHECK_FALSE(store.Load());
            CHECK(store.GetValue<int>(QString(), QStringLiteral("kept")) == 7);
            CHECK(readFile(aside) == bytes);
            // What is saved now must not bring the depth back, or the store would meet the same
            // damage at each start; the fresh store below therefore has to load with true.
            CHECK(store.Save());
            CKrSettingsImpl again(0, file, 0);
            CHECK(again.Load());
            CHECK(again.GetValue<int>(QString(), QStringLiteral("kept")) == 7);
        }
    }
    SUBCASE("a deep but bounded file reads whole")
    {
        writeFile(file, nested(200, group, endGroup));
        CKrSettingsImpl store(0, file, 0);
        CHECK(store.Load());
        // The path is g followed by 199 times /g, which makes 200 levels with leaf below the
        // innermost.
        CHECK(store.GetValue<int>(QStringLiteral("g") + QStringLiteral("/g").repeated(199), QStringLiteral("leaf")) == 1);
        // No copy set aside means that the file was not taken for damaged.
        CHECK_FALSE(QFile::exists(aside));
    }
}

TEST_CASE("settings store: saving replaces the file atomically")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("atomic.xml"));
    CKrSettingsImpl store(0, file, 0);
    store.SetIntValue(QStringLiteral("g"), QStringLiteral("k"), 1);
    REQUIRE(store.Save());
    const QByteArray first = readFile(file);

    SUBCASE("the new content goes to a new file that takes the old one's place")
    {
        // A second name of the old file keeps the old content.
        const QString link = dir.filePath(QStringLiteral("link.xml"));
        // A hard link shares the inode, so rewriting the file in place would show the new value
        // under both names. Only a replacement by a new file leaves the old bytes to the link.
        REQUIRE(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0);
        store.SetIntValue(QStringLiteral("g"), QStringLiteral("k"), 2);
        CHECK(store.Save());
        CHECK(readFile(link) == first);
        CHECK(readFile(file).contains("value=\"2\""));
    }
    SUBCASE("a failed save is reported; a later one succeeds")
    {
        // A plain file stands where the store's folder should be.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        writeFile(blocked, "x");
        // The path needs blocked to be a folder, but a plain file has that name, so the store's
        // file cannot be created.
        CKrSettingsImpl other(0, blocked + QStringLiteral("/store.xml"), 0);
        other.SetIntValue(QStringLiteral("g"), QStringLiteral("k"), 3);
        CHECK_FALSE(other.Save());
        REQUIRE(QFile::remove(blocked));
        // The same object tries again. Its tree still holds the 3 after the failed save, and the
        // folder that is now missing is made on the way.
        CHECK(other.Save());
        CHECK(readFile(blocked + QStringLiteral("/store.xml")).contains("value=\"3\""));
    }
}

TEST_CASE("settings store: typed access")
{
    QTemporaryDir dir;
    CKrSettingsImpl store(0, dir.filePath(QStringLiteral("typed.xml")), 0);
    const QString g = QStringLiteral("g");

    SUBCASE("value types")
    {
        // A stored value and its type number: int gives 1, qlonglong and qulonglong 2, double 3,
        // text 4, bytes 5. Bool, short, long, lists and an invalid value give 0, the same as a
        // missing key below, so 0 does not tell whether the key exists.
        const std::pair<QVariant, int> cases[] = {
            {QVariant(1), 1}, {QVariant(qlonglong(1)), 2}, {QVariant(qulonglong(1)), 2}, {QVariant(1.0), 3},
            {QVariant(QStringLiteral("s")), 4}, {QVariant(QByteArray("b")), 5}, {QVariant(true), 0},
            {QVariant::fromValue<short>(1), 0}, {QVariant::fromValue<long>(1), 0}, {QVariant(QVariantList{}), 0},
            {QVariant(), 0}};
        for (const auto& c : cases) {
            CAPTURE(c.first);
            store.SetVariant(g, QStringLiteral("k"), c.first);
            CHECK(store.GetValueType(g, QStringLiteral("k")) == c.second);
        }
        CHECK(store.GetValueType(g, QStringLiteral("missing")) == 0);
    }
    SUBCASE("conversions of GetValue")
    {
        store.SetStringValue(g, QStringLiteral("n"), QStringLiteral("12"));
        store.SetStringValue(g, QStringLiteral("t"), QStringLiteral("abc"));
        CHECK(store.GetValue<int>(g, QStringLiteral("n")) == 12);
        CHECK(store.GetValue<double>(g, QStringLiteral("n")) == 12.0);
        // Text that is no number converts to 0, which cannot be told from a stored 0 or from a
        // missing key.
        CHECK(store.GetValue<int>(g, QStringLiteral("t")) == 0);
        // QVariant takes a text as true unless it is empty, 0 or false, so abc counts as true
        // although it gives 0 as an int.
        CHECK(store.GetValue<bool>(g, QStringLiteral("t")));
        CHECK(store.GetValue<long>(g, QStringLiteral("missing")) == 0);
        store.SetCharValue(g, QStringLiteral("c"), char(-1));
        CHECK(store.GetVariant(g, QStringLiteral("c")) == QVariant(-1));
        store.SetLongValue(g, QStringLiteral("l"), -2);
        // An int has the type number 1, whereas a long put in through SetVariant keeps its own
        // type and has 0. The setter used therefore decides what GetValueType answers.
        CHECK(store.GetVariant(g, QStringLiteral("l")).userType() == QMetaType::Int);
        CHECK(store.GetValue<signed char>(g, QStringLiteral("c")) == -1);
        store.SetVariant(g, QStringLiteral("list"), QVariantList{1, 2});
        // QVariant cannot turn a list of several items into a string, so the result is empty
        // rather than a joined text.
        CHECK(store.GetStringValue(g, QStringLiteral("list")).isEmpty());
    }
    SUBCASE("points")
    {
        // The text, then the x and y expected from it. Parts are split at commas: the second row
        // gives 3 and -4, with the blanks and the third part ignored. A part that is missing or no
        // number counts as 0, so x,5 gives 0 and 5.
        const std::tuple<const char*, double, double> cases[] = {
            {"1.5,2", 1.5, 2.0}, {" 3 , -4 , 9", 3.0, -4.0}, {"7", 7.0, 0.0}, {"x,5", 0.0, 5.0}, {"", 0.0, 0.0}};
        for (const auto& c : cases) {
            CAPTURE(std::get<0>(c));
            store.SetStringValue(g, QStringLiteral("p"), QString::fromLatin1(std::get<0>(c)));
            const OdGePoint2d p = store.GetPoint2dValue(g, QStringLiteral("p"));
            CHECK(p == OdGePoint2d(std::get<1>(c), std::get<2>(c)));
        }
    }
    SUBCASE("groups through the interface")
    {
        store.SetIntValue(QStringLiteral("a/b"), QStringLiteral("k"), 1);
        CHECK(store.ContainsGroup(QStringLiteral("A")));
        CHECK(store.ContainsGroupIn(QStringLiteral("a"), QStringLiteral("B")));
        CHECK(store.ContainsKey(QStringLiteral("a/b"), QStringLiteral("K")));
        // The key lies in a/b. ContainsKey looks at the named group itself and does not search the
        // groups below it.
        CHECK_FALSE(store.ContainsKey(QStringLiteral("a"), QStringLiteral("k")));
        store.Remove(QStringLiteral("a"), QString()); // the value "a", not the group
        CHECK(store.ContainsGroup(QStringLiteral("a")));
        CHECK(store.RemoveGroup(QStringLiteral("a")));
        CHECK(store.IsEmpty());
    }
}

TEST_CASE("settings store: result buffers")
{
    QTemporaryDir dir;
    CKrSettingsImpl store(0, dir.filePath(QStringLiteral("rb.xml")), 0);
    const QString g = QStringLiteral("g"), k = QStringLiteral("k");

    SUBCASE("stored values by type")
    {
        // The stored value, then the type number and content expected in the buffer. Signed and
        // unsigned 64-bit values both come out as OdInt64. The shifted value is 1099511627776, too
        // large for 32 bits, so it would not survive a detour through an int.
        const std::tuple<QVariant, int, OdResBuf::Value> cases[] = {
            {QVariant(true), 290, true},
            {QVariant(-4), 5010, OdInt32(-4)},
            {QVariant(qlonglong(1) << 40), 160, OdInt64(qlonglong(1) << 40)},
            {QVariant(qulonglong(5)), 160, OdInt64(5)},
            {QVariant(2.5), 5001, 2.5},
            {QVariant(QByteArray("ab")), 310, QByteArray("ab")},
            {QVariant(QStringLiteral("t")), 5005, OdString("t")},
        };
        for (const auto& c : cases) {
            CAPTURE(std::get<0>(c));
            store.SetVariant(g, k, std::get<0>(c));
            // Kind 3 asks for a real as the default. A stored value of a supported type takes
            // precedence, as the first row shows: it gives 290, not 5001.
            const OdResBufPtr rb = store.GetValueAsResBuf(g, k, 3);
            REQUIRE(rb);
            CHECK(rb->restype() == std::get<1>(c));
            CHECK(rb->value() == std::get<2>(c));
        }
    }
    SUBCASE("missing or unsupported values give the default of the kind")
    {
        // The kind asked for, then the type number and content of its default. Kinds 1 to 5 go
        // with the numbers of GetValueType; 0 and 7 name no type and give 5000 without content.
        const std::tuple<int, int, OdResBuf::Value> cases[] = {
            {1, 5010, OdInt32(0)},  {2, 160, OdInt64(0)},           {3, 5001, 0.0},
            {4, 5005, OdString()}, {5, 310, QByteArray()},          {0, 5000, std::monostate()},
            {7, 5000, std::monostate()}};
        // An invalid variant, a short and a long are treated alike: the stored 9 is not widened to
        // an integer buffer but gives way to the default.
        for (const QVariant& stored : {QVariant(), QVariant::fromValue<short>(9), QVariant::fromValue<long>(9)}) {
            store.SetVariant(g, k, stored);
            for (const auto& c : cases) {
                CAPTURE(std::get<0>(c));
                const OdResBufPtr rb = store.GetValueAsResBuf(g, k, std::get<0>(c));
                CHECK(rb->restype() == std::get<1>(c));
                CHECK(rb->value() == std::get<2>(c));
            }
        }
        store.SetVariant(g, k, QVariant::fromValue(QVariant(7)));
        // Kind 0 would give 5000 if the value were not recognised, so 5010 shows that the stored 7
        // itself was used.
        CHECK(store.GetValueAsResBuf(g, k, 0)->restype() == 5010);
        store.SetVariant(g, k, QVariant::fromValue(QVariant(QStringLiteral("w"))));
        CHECK(store.GetValueAsResBuf(g, k, 0)->getString() == OdString("w"));
    }
    SUBCASE("buffers are stored by their type class")
    {
        // A buffer and the variant it has to become. Several type numbers share one stored type:
        // 16-bit and 32-bit integers and bools become an int, so true is stored as 1, reals and
        // angles become a double, and both 64-bit kinds a qlonglong.
        const std::tuple<OdResBufPtr, QVariant> cases[] = {
            {OdResBuf::newRb(kRtString, "s"), QVariant(QStringLiteral("s"))},
            {OdResBuf::newRb(1, "dxf"), QVariant(QStringLiteral("dxf"))},
            {OdResBuf::newRb(kDxfBool, true), QVariant(1)},
            {OdResBuf::newRb(280, OdInt16(-3)), QVariant(-3)},
            {OdResBuf::newRb(kRtShort, OdInt16(-300)), QVariant(-300)},
            {OdResBuf::newRb(kRtLong, OdInt32(70000)), QVariant(70000)},
            {OdResBuf::newRb(kRtReal, 1.25), QVariant(1.25)},
            {OdResBuf::newRb(kRtAngle, 0.5), QVariant(0.5)},
            {OdResBuf::newRb(kDxfBinaryChunk, QByteArray("xy")), QVariant(QByteArray("xy"))},
            {OdResBuf::newRb(kDxfInt64, OdInt64(1) << 40), QVariant(qlonglong(1) << 40)},
            {OdResBuf::newRb(kRtInt64, OdInt64(-1)), QVariant(qlonglong(-1))},
        };
        for (const auto& c : cases) {
            CAPTURE(std::get<0>(c)->restype());
            // Cleared first, so that a value from the round before cannot stand in for one that
            // the call failed to store.
            store.Remove(g, k);
            store.SetValueFromResBuf(g, k, std::get<0>(c));
            const QVariant v = store.GetVariant(g, k);
            CHECK(v.userType() == std::get<1>(c).userType());
            CHECK(v == std::get<1>(c));
        }
        store.SetIntValue(g, k, 1);
        // Buffers without a stored form: a point, an entity name, one of type 5 although it
        // carries text, and a null pointer. They must leave the 1 set before in place instead of
        // clearing the key.
        for (const OdResBufPtr& rb : {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)),
                                      OdResBuf::newRb(kRtEntName, OdAdsName()), OdResBuf::newRb(5, "1A"),
                                      OdResBufPtr()}) {
            store.SetValueFromResBuf(g, k, rb);
            CHECK(store.GetVariant(g, k) == QVariant(1));
        }
    }
}

TEST_CASE("settings store: strings are stored with path macros")
{
    // Stands before SetPathMacros, so the list it saves is the one from before the test.
    MacroListGuard guard;
    SetPathMacros({{CKrString("KR_HOME_PATH"), CKrString("/home/bob")}});
    QTemporaryDir dir;
    CKrSettingsImpl store(0, dir.filePath(QStringLiteral("macros.xml")), 0);
    const QString g = QStringLiteral("files"), k = QStringLiteral("path");

    store.SetStringValue(g, k, QStringLiteral("/home/bob/a.dwg;/home/bob/b"));
    // GetVariant shows the text as it is stored, with a macro in each path of the
    // semicolon-separated list. The string getters and the result buffer below expand the macros
    // again, so code that reads a path through GetVariant gets it unexpanded.
    CHECK(store.GetVariant(g, k) == QVariant(QStringLiteral("%KR_HOME_PATH%/a.dwg;%KR_HOME_PATH%/b")));
    CHECK(store.GetStringValue(g, k) == QStringLiteral("/home/bob/a.dwg;/home/bob/b"));
    CHECK(store.GetOdStringValue(g, k) == OdString("/home/bob/a.dwg;/home/bob/b"));
    CHECK(store.GetValueAsResBuf(g, k, 0)->getString() == OdString("/home/bob/a.dwg;/home/bob/b"));

    store.SetValueFromResBuf(g, k, OdResBuf::newRb(kRtString, "/home/bob/c"));
    // Text from a result buffer goes through the same replacement as SetStringValue, so both ways
    // of storing a path give the same form.
    CHECK(store.GetVariant(g, k) == QVariant(QStringLiteral("%KR_HOME_PATH%/c")));
    store.SetOdStringValue(g, k, OdString("/home/bob"));
    // The replacement also works when the value is the macro's path alone, with nothing after it.
    CHECK(store.GetVariant(g, k) == QVariant(QStringLiteral("%KR_HOME_PATH%")));
}
