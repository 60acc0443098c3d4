// The migration engine on temporary trees: earlier versions, copy steps,
// profiles and the earlier folder left as it was.
#include "KrMigration.h"
#include "KrMigrationTestTree.h"
#include "KrPreferencesModule.h"
#include <doctest/doctest.h>

namespace KrMigrationEngineTests {
using namespace KrMigrationTestTree;

TEST_CASE("migration: version numbers")
{
    struct Row
    {
        const char* a;
        const char* b;
    } rows[] = {{"2023.1.0", "23.1.0"}, {"19.2.1.5", "19.2.7.5"}};
    // Both texts of a row must give the same number. The first row shows that 2023 counts as 23;
    // the second that the third of four parts is ignored, since 1 and 7 make no difference.
    for (const Row& r : rows) {
        int a = 0, b = 0;
        CHECK(KrVersionNumberOf(QString::fromLatin1(r.a), a));
        CHECK(KrVersionNumberOf(QString::fromLatin1(r.b), b));
        CHECK(a == b);
    }
    int n = 0;
    // Two parts are too few for a number, so only the refusal is checked and not what is left in
    // n.
    CHECK_FALSE(KrVersionNumberOf(QStringLiteral("24.7"), n));
    // The parts are packed in decimal: 24 * 1000000 + 7 * 10000 + 3 = 24070003, so plain integer
    // comparison orders versions by major, then minor, then build.
    CHECK(GetVersionNumber(24, 7, 3) == 24070003);
}

TEST_CASE("migration: earlier versions worth offering")
{
    Tree tree;
    // The one folder that qualifies: it was used and is older than the current 24.7.0.3. Each of
    // the other three fails for a different reason.
    tree.usedVersion(QStringLiteral("23.1.0"));
    tree.usedVersion(QStringLiteral("26.0.0"));                // newer
    QDir().mkpath(tree.root + QStringLiteral("/24.5.0/Profiles")); // never used
    QDir().mkpath(tree.root + QStringLiteral("/Fonts"));           // no version

    KrMigrationContext context = tree.context();
    std::vector<CKrMigrationSource> found;
    CHECK(FindPreviousVersions(context, found));
    CHECK(context.version == "24.7.0.3");
    // REQUIRE rather than CHECK, because the lines below index into the vector.
    REQUIRE(found.size() == 1);
    CHECK(found[0].Folder == "23.1.0");
    // Without a fitting release name the label is built from the numbers, with the year one above
    // the major version: 23.1 shows as 2024.1.
    CHECK(QString(found[0].Label) == "Velm CAD 2024.1");

    // doctest runs the test case again from the top for each subcase, so folders added in one
    // subcase are not there in the next.
    SUBCASE("the current version's folder stops the offer, the candidates stay")
    {
        tree.usedVersion(QStringLiteral("24.7.0.3"));
        found.clear();
        // The list is filled although the answer is false, so a caller has to go by the return
        // value to decide on the offer and not by whether the list is empty.
        CHECK_FALSE(FindPreviousVersions(context, found));
        REQUIRE(found.size() == 1);
        CHECK(found[0].Folder == "23.1.0");
    }
    SUBCASE("labels: the year of 21 shows one more, a fitting release name wins")
    {
        tree.usedVersion(QStringLiteral("21.1.0"));
        // The version after the semicolon decides the fit. 20.0.0 lies below both candidates,
        // while 23.1.0 is at or above 21.1.0 and 23.1.0, so both labels carry "Spring".
        tree.resources.releases = QStringList{QStringLiteral("Old;20.0.0"), QStringLiteral("Spring;23.1.0")};
        found.clear();
        CHECK(FindPreviousVersions(context, found));
        REQUIRE(found.size() == 2);
        CHECK(QString(found[0].Label) == "Velm CAD 2021 Spring");
        CHECK(QString(found[1].Label) == "Velm CAD 2021 Spring");
        // With no releases the label falls back to the numbers: 21.1.0 shows as 2022.1, by the
        // same step of one year as 23.1.0 above.
        tree.resources.releases.clear();
        found.clear();
        FindPreviousVersions(context, found);
        CHECK(QString(found[0].Label) == "Velm CAD 2022.1");
    }
    SUBCASE("an unreadable version of the default files offers nothing")
    {
        // The tag is cut off, so the file is not well-formed XML. Even 23.1.0, which the first
        // call offered, must then be missing from the list.
        writeFile(tree.defaults + QStringLiteral("/version.xml"), "<settings");
        found.clear();
        CHECK_FALSE(FindPreviousVersions(context, found));
        CHECK(found.empty());
    }
}

// An earlier 23.1.0 and the current 24.7.0.3 with files of every step.
struct StepTree : Tree
{
    // Full paths of the two version folders without a closing slash; the tests append "/UI",
    // "/Profiles" and so on.
    QString earlier;
    QString current;
    StepTree()
    {
        earlier = usedVersion(QStringLiteral("23.1.0"));
        current = root + QStringLiteral("/24.7.0.3");
        writeSettings(current + QStringLiteral("/Profiles/profile_fixed.xml"),
                      {{QStringLiteral("variables/CPROFILE"), QStringLiteral("Work")}});
        // The two menus differ in content, so a test can read from the current folder which of
        // them won.
        writeFile(earlier + QStringLiteral("/UI/menu.xml"), "<earlier/>");
        writeFile(current + QStringLiteral("/UI/menu.xml"), "<current/>");
        writeFile(earlier + QStringLiteral("/Template/a.dwt"), "earlier template");
        // An XML file outside the UI folder: whether it goes over depends on the user interface
        // option, unlike a.dwt beside it.
        writeFile(earlier + QStringLiteral("/Template/notes.xml"), "earlier notes");
        // Made empty on purpose, like Fonts below: a file found there after a run can only have
        // come from the migration.
        QDir().mkpath(current + QStringLiteral("/Template"));
        writeFile(earlier + QStringLiteral("/Fonts/x.shx"), "earlier font");
        QDir().mkpath(current + QStringLiteral("/Fonts"));
        // Only the current version has this file at first; the subcase about the proxy adds the
        // earlier one.
        writeFile(current + QStringLiteral("/ProxyServerConfig.xml"), "current proxy");
    }
};

TEST_CASE("migration: copy steps")
{
    StepTree tree;
    CKrMigrationOptions options = optionsFrom(QStringLiteral("23.1.0"));

    SUBCASE("with the user interface: UI files end as the earlier ones, later steps copy *.xml too")
    {
        // The migration is given a context but no options, so these reach it through the scope. It
        // is built after the last change to options and before the migration, and must live until
        // Migrate has returned.
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        // The target version is passed as text and names the folder that tree.current points to.
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        CHECK(readFile(tree.current + QStringLiteral("/UI/menu.xml")) == "<earlier/>");
        CHECK(readFile(tree.current + QStringLiteral("/Template/a.dwt")) == "earlier template");
        CHECK(readFile(tree.current + QStringLiteral("/Template/notes.xml")) == "earlier notes");
        CHECK(readFile(tree.current + QStringLiteral("/Fonts/x.shx")) == "earlier font");
        // No earlier proxy file: the current one and its credentials stay.
        CHECK(readFile(tree.current + QStringLiteral("/ProxyServerConfig.xml")) == "current proxy");
    }
    SUBCASE("without the user interface and fonts")
    {
        // Changed before the OptionsScope is built, as the scope is what puts the options in
        // force.
        options.UserInterface = false;
        options.Fonts = false;
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        CHECK(readFile(tree.current + QStringLiteral("/UI/menu.xml")) == "<current/>");
        CHECK(readFile(tree.current + QStringLiteral("/Template/a.dwt")) == "earlier template");
        // a.dwt arrived and notes.xml from the same folder did not: leaving out the user interface
        // also keeps *.xml files out of the later steps.
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Template/notes.xml")));
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Fonts/x.shx")));
    }
    SUBCASE("an earlier proxy file replaces the current one")
    {
        // Added to the earlier version before the snapshot, so the comparison after the run covers
        // this file too.
        writeFile(tree.earlier + QStringLiteral("/ProxyServerConfig.xml"), "earlier proxy");
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        CHECK(readFile(tree.current + QStringLiteral("/ProxyServerConfig.xml")) == "earlier proxy");
    }
    SUBCASE("a file that cannot be copied fails the migration and keeps the others")
    {
        // The target name is taken by a folder: nothing can replace it.
        QDir().mkpath(tree.current + QStringLiteral("/Template/a.dwt"));
        // A second file in the same step shows that one failed copy does not end the copying,
        // though the whole migration reports failure.
        writeFile(tree.earlier + QStringLiteral("/Template/b.dwt"), "second");
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        CHECK_FALSE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before);
        // Error texts have the form step, reason, then the path on a line of its own. Only the
        // start is compared here, and the path is checked by its file name.
        CHECK(QString(migration.GetErrorText()).startsWith(QStringLiteral("Copy: File not copied\nLocation: ")));
        CHECK(QString(migration.GetErrorText()).contains(QStringLiteral("a.dwt")));
        // The folder that blocked the name must still be there: the failed copy may not clear it
        // out of the way.
        CHECK(QFileInfo(tree.current + QStringLiteral("/Template/a.dwt")).isDir());
        CHECK(readFile(tree.current + QStringLiteral("/Template/b.dwt")) == "second");
    }
}

TEST_CASE("migration: a missing earlier fixed profile stops it with its path")
{
    StepTree tree;
    // Without this file the earlier version's current profile cannot be looked up, so the run must
    // end before the UI files are touched.
    QFile::remove(tree.earlier + QStringLiteral("/Profiles/profile_fixed.xml"));
    OptionsScope scope(optionsFrom(QStringLiteral("23.1.0")));
    CKrMigration migration(tree.context());
    CHECK_FALSE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
    // The whole text is compared, with the path in native separators, because the message shows it
    // that way.
    CHECK(migration.GetErrorText() ==
          QStringLiteral("Profile: File not found\nLocation: ") +
              QDir::toNativeSeparators(tree.earlier + QStringLiteral("/Profiles/profile_fixed.xml")));
    // Nothing of the later steps ran.
    CHECK(readFile(tree.current + QStringLiteral("/UI/menu.xml")) == "<current/>");
}

// Profiles of an earlier version: "Work" (current), "Home", "A:B".
struct ProfileTree : StepTree
{
    ProfileTree()
    {
        const QString profiles = earlier + QStringLiteral("/Profiles/");
        for (const char* name : {"Work", "Home"}) {
            const QString folder = profiles + QLatin1String(name);
            // The copy holds the state before the user's changes and profile.xml the state after.
            // The colour went from 1 to 7 and is a change; help_file is "h" in both and is not.
            writeSettings(folder + QStringLiteral("/profile_copy.xml"),
                          {{QStringLiteral("preferences_display/color"), 1}, {QStringLiteral("files/help_file"), QStringLiteral("h")}});
            writeSettings(folder + QStringLiteral("/profile.xml"),
                          {{QStringLiteral("preferences_display/color"), 7}, {QStringLiteral("files/help_file"), QStringLiteral("h")}});
        }
        writeSettings(current + QStringLiteral("/Profiles/Default/profile.xml"), {{QStringLiteral("own/key"), 1}});
        // Replaces the fixed profile that StepTree wrote, so the current version's current profile
        // is now "Default" and no longer "Work".
        writeSettings(current + QStringLiteral("/Profiles/profile_fixed.xml"),
                      {{QStringLiteral("variables/CPROFILE"), QStringLiteral("Default")}});
    }
};

TEST_CASE("migration: profiles")
{
    ProfileTree tree;
    CKrMigrationOptions options = optionsFrom(QStringLiteral("23.1.0"));

    SUBCASE("only the earlier current profile; the user's change goes over")
    {
        // Leaves "Work" as the one profile to migrate, so "Home" must not turn up in the current
        // version.
        options.AllProfiles = false;
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        const auto work = readSettings(tree.current + QStringLiteral("/Profiles/Work/profile.xml"));
        CHECK(work.value(QStringLiteral("preferences_display/color")).toInt() == 7);
        // The value was the same in profile_copy.xml and profile.xml, so it does not count as the
        // user's and is not carried over; the new profile keeps what it had, here nothing.
        CHECK(work.value(QStringLiteral("files/help_file")).toString().isEmpty());
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Home")));
        // The fixed profile now names the migrated current profile, which
        // replaces the current version's one (made from the default files).
        CHECK(KrCurrentProfileOfFixedFile(tree.current + QStringLiteral("/Profiles/profile_fixed.xml")) == "Work");
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Default")));
    }
    SUBCASE("profiles the user made in this version stay while the current settings are kept")
    {
        options.AllProfiles = false;
        for (const bool keep : {true, false}) {
            CAPTURE(keep);
            // Each pass needs a tree of its own, since the migration changes the current folder
            // and may remove "Default".
            ProfileTree own;
            options.KeepCurrentSettings = keep;
            OptionsScope scope(options);
            KrMigrationContext context = own.context();
            // Set by hand to tell the migration that the user made profiles in the current
            // version; the context is then handed over with the flag in place.
            context.currentHasOwnProfiles = true;
            CKrMigration migration(context);
            REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
            CHECK(QFileInfo::exists(own.current + QStringLiteral("/Profiles/Work/profile.xml")));
            // "Default" must survive exactly when keep is true. "Work" is migrated in both passes,
            // so the option decides only over the profile that was already there.
            CHECK(QFileInfo::exists(own.current + QStringLiteral("/Profiles/Default/profile.xml")) == keep);
        }
    }
    SUBCASE("starting from the defaults: the migrated current profile replaces the current one")
    {
        options.KeepCurrentSettings = false;
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        // AllProfiles is left as optionsFrom set it, and "Home", which is not the earlier current
        // profile, goes over as well.
        CHECK(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Home/profile.xml")));
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Default")));
    }
    SUBCASE("the earlier current profile has no folder: no profile is migrated and the current version's current "
            "profile gives way")
    {
        // The fixed profile now names "Gone", for which no folder exists. "Work" is still on disk,
        // but it is no longer the current profile and so is not picked when only that one is
        // wanted.
        writeSettings(tree.earlier + QStringLiteral("/Profiles/profile_fixed.xml"),
                      {{QStringLiteral("variables/CPROFILE"), QStringLiteral("Gone")}});
        options.AllProfiles = false;
        options.KeepCurrentSettings = false;
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        // "Default" goes even though nothing takes its place, and Migrate still reports success.
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Default")));
        CHECK_FALSE(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Work")));
    }
    SUBCASE("a folder name no profile folder may have is cleaned")
    {
        // This profile has no profile_copy.xml to compare with, and its value still goes over.
        writeSettings(tree.earlier + QStringLiteral("/Profiles/A:B/profile.xml"), {{QStringLiteral("k/v"), 2}});
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before); // the earlier version is only read
        // The colon becomes an underscore, so the profile "A:B" ends up in the folder "A_B".
        CHECK(readSettings(tree.current + QStringLiteral("/Profiles/A_B/profile.xml")).value(QStringLiteral("k/v")).toInt() == 2);
    }
    SUBCASE("a damaged current profile is refused, not replaced")
    {
        // Cut off in the middle of a tag, in the place where the earlier "Work" would be merged.
        writeFile(tree.current + QStringLiteral("/Profiles/Work/profile.xml"), "<settings><group");
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        const auto before = snapshot(tree.earlier);
        CHECK_FALSE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        CHECK(snapshot(tree.earlier) == before);
        CHECK(QString(migration.GetErrorText()).startsWith(QStringLiteral("Profile: Xml Error")));
        // The damaged text must be unchanged to the byte, so the user loses nothing that might
        // still be recovered from it.
        CHECK(readFile(tree.current + QStringLiteral("/Profiles/Work/profile.xml")) == "<settings><group");
        // The other profile still went over.
        CHECK(QFileInfo::exists(tree.current + QStringLiteral("/Profiles/Home/profile.xml")));
    }
}

TEST_CASE("migration: before 11.1 the unnamed profile stands for the current version's profile of both")
{
    struct Row
    {
        const char* source;
        bool bothHaveMine; // the current version's current profile "Mine" has a folder in both
        bool mineMigrated;
    };
    // The rows bracket the limit: 11.0.9 is just below 11.1 and 11.1.0 is on it. The last row
    // keeps the old source but leaves "Mine" out of the current version.
    for (const Row& row : {Row{"10.2.0", true, true}, Row{"11.0.9", true, true}, Row{"11.1.0", true, false},
                           Row{"10.2.0", false, false}}) {
        CAPTURE(row.source);
        CAPTURE(row.bothHaveMine);
        Tree tree;
        // The earlier version names the unnamed profile as current, for which no folder is made.
        // Below 11.1 the name is taken from the current version's fixed profile, which is "Mine".
        const QString earlier = tree.usedVersion(QLatin1String(row.source), QStringLiteral("<<unnamed profile>>"));
        const QString current = tree.root + QStringLiteral("/24.7.0.3");
        writeSettings(earlier + QStringLiteral("/Profiles/Mine/profile_copy.xml"), {{QStringLiteral("k/v"), 1}});
        // The copy has 1 and this has 7, so the 7 is a change by the user and shows in the target
        // if "Mine" was migrated.
        writeSettings(earlier + QStringLiteral("/Profiles/Mine/profile.xml"), {{QStringLiteral("k/v"), 7}});
        writeSettings(current + QStringLiteral("/Profiles/profile_fixed.xml"),
                      {{QStringLiteral("variables/CPROFILE"), QStringLiteral("Mine")}});
        if (row.bothHaveMine)
            writeSettings(current + QStringLiteral("/Profiles/Mine/profile.xml"), {{QStringLiteral("k/v"), 1}});
        CKrMigrationOptions options = optionsFrom(QLatin1String(row.source));
        options.AllProfiles = false;
        OptionsScope scope(options);
        CKrMigration migration(tree.context());
        REQUIRE(migration.Migrate(CKrString(QStringLiteral("24.7.0.3"))));
        const QVariant value = readSettings(current + QStringLiteral("/Profiles/Mine/profile.xml")).value(QStringLiteral("k/v"));
        // Anything but 7 counts as not migrated: the third row keeps the target's own 1, and in
        // the fourth there was no target profile to begin with.
        CHECK((value.toInt() == 7) == row.mineMigrated);
    }
}

TEST_CASE("migration: dock widgets only the new profile knows are hidden after a legacy source")
{
    ProfileTree tree;
    const QString earlierFile = tree.earlier + QStringLiteral("/Profiles/Work/profile.xml");
    const QString targetFile = tree.current + QStringLiteral("/Profiles/Work/profile.xml");
    // The earlier profile knows only "Layers"; "Assistant" stands for a widget that came with the
    // newer version.
    writeSettings(earlierFile, {{QStringLiteral("window/dockwidgets/Layers/visible"), true}});
    const QSettings::SettingsMap target{{QStringLiteral("window/dockwidgets/Layers/visible"), true},
                                        {QStringLiteral("window/dockwidgets/Assistant/visible"), true}};
    CKrMigration migration(tree.context());
    for (const char* source : {"2025.1.0", "23.1.0"}) {
        // Written again for each source because the call below edits the file in place, and the
        // second pass must not start from the result of the first.
        writeSettings(targetFile, target);
        // The one migration object serves both passes, so the source version has to be set before
        // each call.
        migration.SetSourceVersion(CKrString(QLatin1String(source)));
        migration.MigrateDockWidgetVisibility(earlierFile, targetFile);
        const auto map = readSettings(targetFile);
        const bool legacy = QLatin1String(source) == QLatin1String("23.1.0");
        CAPTURE(source);
        // After 23.1.0 "Assistant" is hidden, as the earlier profile has no entry for it; after
        // 2025.1.0 it stays visible. "Layers" is known to both and stays visible either way.
        CHECK(map.value(QStringLiteral("window/dockwidgets/Assistant/visible")).toBool() == !legacy);
        CHECK(map.value(QStringLiteral("window/dockwidgets/Layers/visible")).toBool());
    }
}

} // namespace KrMigrationEngineTests
