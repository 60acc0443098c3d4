// Patches between profile files.
#include "KrMigration.h"
#include "KrMigrationTestTree.h"
#include "KrProfilePatch.h"
#include <doctest/doctest.h>

namespace KrProfilePatchTests {
using namespace KrMigrationTestTree;

// The paths of one test in a temporary folder that QTemporaryDir removes at the end. The paths
// only name the files; each test writes those it needs.
struct Files
{
    // Must stay the first member: the initialisers below call dir.filePath, and members are
    // initialised in the order of their declaration.
    QTemporaryDir dir;
    QString profile = dir.filePath(QStringLiteral("profile.xml"));
    QString baseline = dir.filePath(QStringLiteral("profile_copy.xml"));
    QString patch = dir.filePath(QStringLiteral("patch.xml"));
    QString target = dir.filePath(QStringLiteral("target.xml"));
};

// A patch is itself a settings file. Each entry is the original key path behind "added/",
// "changed/" or "removed/", found by comparing the profile with its baseline copy.
TEST_CASE("profile patch: what is recorded")
{
    Files f;
    // The last two keys are missing from the profile below, yet they are recorded differently: the
    // toolbar index goes under "removed/", while the window's visible flag goes under "changed/"
    // with the value false.
    writeSettings(f.baseline, {{QStringLiteral("preferences_display/a"), 1},
                               {QStringLiteral("preferences_display/b"), 2},
                               {QStringLiteral("current workspace/workspace name"), QStringLiteral("Classic Default")},
                               {QStringLiteral("preferences_matrixtoolbar/toolbars/draw/index"), 3},
                               {QStringLiteral("window/toolbars/draw/visible"), true}});
    writeSettings(f.profile, {{QStringLiteral("preferences_display/a"), 1},      // unchanged
                              {QStringLiteral("preferences_display/b"), 5},      // changed
                              {QStringLiteral("preferences_display/c"), 9},      // added
                              {QStringLiteral("current workspace/workspace name"), QStringLiteral("Classic Default")},
                              {QStringLiteral("variables/displayoptions"), 7},
                              {QStringLiteral("window/geometry"), QStringLiteral("g")},
                              {QStringLiteral("files/support_paths"), QStringLiteral("s")},
                              {QStringLiteral("files/menu_file"), QStringLiteral("m")},
                              {QStringLiteral("cip/cipguid"), QStringLiteral("id")}});

    SUBCASE("without choices: every key the user changed")
    {
        // A null options pointer means that no group of keys is left out.
        REQUIRE(KrCreateProfilePatch(f.profile, f.baseline, f.patch, nullptr));
        const auto patch = readSettings(f.patch);
        // The value 1 is the same on both sides, so the key may appear under neither prefix.
        CHECK_FALSE(patch.contains(QStringLiteral("changed/preferences_display/a")));
        CHECK_FALSE(patch.contains(QStringLiteral("added/preferences_display/a")));
        CHECK(patch.value(QStringLiteral("changed/preferences_display/b")).toInt() == 5);
        CHECK(patch.value(QStringLiteral("added/preferences_display/c")).toInt() == 9);
        // Always "added/", renamed, even though the baseline has it unchanged.
        CHECK(patch.value(QStringLiteral("added/current workspace/workspace name")).toString() == "Classic");
        // The profile's 7 is not carried over: the value reads 0 in the patch.
        CHECK(patch.value(QStringLiteral("added/variables/displayoptions")).toInt() == 0);
        CHECK(patch.value(QStringLiteral("removed/preferences_matrixtoolbar/toolbars/draw/index")).toInt() == 0);
        // Checked before the value, because a missing key would also read as false.
        CHECK(patch.contains(QStringLiteral("changed/window/toolbars/draw/visible")));
        CHECK_FALSE(patch.value(QStringLiteral("changed/window/toolbars/draw/visible")).toBool());
        CHECK(patch.contains(QStringLiteral("added/files/menu_file"))); // no choices: nothing excluded
    }
    SUBCASE("only the user interface and the print styles")
    {
        CKrMigrationOptions options = optionsFrom(QStringLiteral("23.1.0"));
        // Switches off the groups that are not wanted. This takes out preferences_display/b and c
        // and variables/displayoptions, but not the toolbar index, although its group name also
        // starts with "preferences_". With the groups on the next line off, files/menu_file goes
        // too, while files/support_paths stays.
        options.PreferencesAndVariables = false;
        options.SystemFolders = options.DrawingSupportFolders = options.PrintSettings = options.Aliases = false;
        REQUIRE(KrCreateProfilePatch(f.profile, f.baseline, f.patch, &options));
        QStringList keys = readSettings(f.patch).keys();
        // Sorted so that the comparison does not depend on the order in which the keys were read.
        // The expected list has to be kept in the same order.
        keys.sort();
        CHECK(keys == QStringList{QStringLiteral("added/cip/cipguid"), QStringLiteral("added/current workspace/workspace name"),
                                  QStringLiteral("added/files/support_paths"), QStringLiteral("added/window/geometry"),
                                  QStringLiteral("changed/window/toolbars/draw/visible"),
                                  QStringLiteral("removed/preferences_matrixtoolbar/toolbars/draw/index")});
    }
    SUBCASE("a damaged profile writes no patch")
    {
        // Cuts the profile off inside a tag while the baseline stays valid. The call must fail
        // without leaving even an empty patch file, which could later be applied by mistake.
        writeFile(f.profile, "<settings><group name=");
        CHECK_FALSE(KrCreateProfilePatch(f.profile, f.baseline, f.patch, nullptr));
        CHECK_FALSE(QFileInfo::exists(f.patch));
    }
}

// Applying changes the target in place: "added/" and "changed/" entries set their key, "removed/"
// entries delete it, and keys the patch does not name stay, apart from the special cases tested
// here.
TEST_CASE("profile patch: applying")
{
    Files f;
    SUBCASE("values, help file and plot styles")
    {
        writeSettings(f.target, {{QStringLiteral("files/help_file"), QStringLiteral("old.chm")},
                                 {QStringLiteral("keep/me"), 1},
                                 {QStringLiteral("gone/key"), 2}});
        // The patch does not mention files/help_file, yet the target's "old.chm" is emptied:
        // applying any patch drops the old help file.
        writeSettings(f.patch, {{QStringLiteral("added/new/key"), 3},
                                {QStringLiteral("removed/gone/key"), 0},
                                {QStringLiteral("changed/files/plot_style_tables_path"), QString()}});
        REQUIRE(KrApplyProfilePatch(f.target, f.patch));
        const auto map = readSettings(f.target);
        CHECK(map.value(QStringLiteral("files/help_file")).toString().isEmpty());
        CHECK(map.value(QStringLiteral("keep/me")).toInt() == 1);
        CHECK(map.value(QStringLiteral("new/key")).toInt() == 3);
        CHECK_FALSE(map.contains(QStringLiteral("gone/key")));
        // The patch carried an empty path, and applying it fills in the default folder. The
        // placeholder is stored as it stands, not expanded.
        CHECK(map.value(QStringLiteral("files/plot_style_tables_path")).toString() == "%KR_APPDATA_PATH%/Print Styles");
    }
    SUBCASE("support folders the profile has go in front of the patch's")
    {
        // The profile's folders are put in front one at a time, which reverses them: with patch
        // "X" and profile "Y;Z", Y gives "Y;X" and Z then gives "Z;Y;X". A folder already listed
        // is skipped, and a trailing slash does not make it different, so "X/" adds nothing to
        // "X". In the last row both are present already and the patch's spelling "X/;W" stays.
        struct Row
        {
            const char* patch;
            const char* profile;
            const char* result;
        } rows[] = {{"X", "Y;Z", "Z;Y;X"}, {"X", "Y;X/", "Y;X"}, {"X/;W", "X;W", "X/;W"}};
        for (const Row& r : rows) {
            CAPTURE(r.profile);
            writeSettings(f.target, {{QStringLiteral("files/support_paths"), QLatin1String(r.profile)}});
            writeSettings(f.patch, {{QStringLiteral("changed/files/support_paths"), QLatin1String(r.patch)}});
            REQUIRE(KrApplyProfilePatch(f.target, f.patch));
            CHECK(readSettings(f.target).value(QStringLiteral("files/support_paths")).toString() == QLatin1String(r.result));
        }
    }
    SUBCASE("changed window keys without a version replace all window keys")
    {
        // window/b is the key to watch: the patch names only window/a and has no version entry, so
        // the target's other window keys are cleared instead of being mixed with the new ones.
        writeSettings(f.target, {{QStringLiteral("window/a"), 1}, {QStringLiteral("window/b"), 2}});
        writeSettings(f.patch, {{QStringLiteral("changed/window/a"), 5}});
        REQUIRE(KrApplyProfilePatch(f.target, f.patch));
        const auto map = readSettings(f.target);
        CHECK(map.value(QStringLiteral("window/a")).toInt() == 5);
        CHECK_FALSE(map.contains(QStringLiteral("window/b")));
    }
    SUBCASE("a damaged profile or patch leaves the profile as it is")
    {
        // First the target is damaged and the patch is good. The broken bytes must stay exactly as
        // they were, not be replaced by a new file.
        writeFile(f.target, "<settings><group name='a'");
        writeSettings(f.patch, {{QStringLiteral("added/x"), 1}});
        CHECK_FALSE(KrApplyProfilePatch(f.target, f.patch));
        CHECK(readFile(f.target) == "<settings><group name='a'");

        // Now the target is good. Its help file entry makes a half-done run visible, since a
        // successful apply would have emptied it.
        writeSettings(f.target, {{QStringLiteral("files/help_file"), QStringLiteral("old.chm")}});
        const QByteArray before = readFile(f.target);
        writeFile(f.patch, "<settings><gro");
        CHECK_FALSE(KrApplyProfilePatch(f.target, f.patch));
        // A patch that is missing altogether is refused like a damaged one.
        QFile::remove(f.patch);
        CHECK_FALSE(KrApplyProfilePatch(f.target, f.patch));
        CHECK(readFile(f.target) == before);
    }
}

} // namespace KrProfilePatchTests
