// The migration block of the profile start-up: when it offers, what a
// cancel or a skipped offer leaves, and the messages.
#include "KrMigrationStartUp.h"
#include "KrMigrationTestTree.h"
#include <doctest/doctest.h>

namespace KrMigrationStartUpTests {
using namespace KrMigrationTestTree;

// Fixture for KrRunMigrationStartUp on a folder tree with one earlier version, 23.1.0. The
// callbacks count offers, keep what was offered and collect messages, so a test sets the flags,
// calls run() and compares.
struct StartUp
{
    Tree tree;
    KrMigrationStartUpInput input;
    int offers = 0;
    bool keepChoiceOffered = false;
    std::vector<CKrMigrationSource> offered;
    // An offer counts as cancelled unless the test sets this to true.
    bool accept = false;
    bool keep = true;
    QStringList messages;

    StartUp()
    {
        tree.usedVersion(QStringLiteral("23.1.0"));
        // Office exists in the default files alone, so finding it in the current folder shows that
        // the profiles were filled from there.
        writeSettings(tree.defaults + QStringLiteral("/Profiles/Office/profile.xml"), {{QStringLiteral("a/b"), 1}});
        input.context = tree.context();
        input.markerFile = tree.root + QStringLiteral("/.migration");
        // Reads accept and keep when it is called, so tests can still change them after
        // construction. The options are filled in even when the offer is then cancelled.
        input.offer = [this](const std::vector<CKrMigrationSource>& candidates, bool keepChoice,
                             CKrMigrationOptions& options) {
            ++offers;
            offered = candidates;
            keepChoiceOffered = keepChoice;
            options = optionsFrom(candidates.back().Folder);
            options.KeepCurrentSettings = keep;
            return accept;
        };
        input.message = [this](bool warning, const QString& text) {
            // The prefix puts the warning flag into the text, so one string comparison covers
            // both.
            messages << (warning ? QStringLiteral("warning: ") : QStringLiteral("information: ")) + text;
        };
    }
    // A successful run leaves its options in shared state; clearing them here keeps one test from
    // affecting the next.
    ~StartUp() { SetMigrationOptions(CKrMigrationOptions()); }
    QString current() const { return tree.root + QStringLiteral("/24.7.0.3"); }
    KrMigrationStartUpResult run() { return KrRunMigrationStartUp(input); }
};

TEST_CASE("migration start-up: a first start with an earlier version offers it")
{
    StartUp s;
    s.accept = true;
    const KrMigrationStartUpResult r = s.run();
    CHECK(s.offers == 1);
    // Nothing has been set up in the current version yet, so there are no settings to keep and the
    // choice is not shown.
    CHECK_FALSE(s.keepChoiceOffered);
    REQUIRE(s.offered.size() == 1);
    CHECK(r.migrated);
    CHECK(r.succeeded);
    CHECK(r.allOlder);
    CHECK(r.sourceVersion == "23.1.0");
    CHECK(KrStartupPreviousUserVersion(r) == "23.1.0");
    CHECK(s.messages == QStringList{QStringLiteral("information: Migration process completed.")});
    // The profiles folder was filled from the default files first.
    CHECK(QFileInfo::exists(s.current() + QStringLiteral("/Profiles/Office/profile.xml")));
    CHECK(GetMigrationOptions().SourceVersion == "23.1.0");
}

TEST_CASE("migration start-up: on a first start the migrated current profile replaces the default one")
{
    StartUp s;
    s.accept = true;
    // Makes Office the current profile of the default files. The previous test has no such file,
    // and there Office stays after the migration.
    writeSettings(s.tree.defaults + QStringLiteral("/Profiles/profile_fixed.xml"),
                  {{QStringLiteral("variables/CPROFILE"), QStringLiteral("Office")}});
    writeSettings(s.tree.root + QStringLiteral("/23.1.0/Profiles/Work/profile.xml"), {{QStringLiteral("a/b"), 2}});
    const KrMigrationStartUpResult r = s.run();
    REQUIRE(r.succeeded);
    CHECK(QFileInfo::exists(s.current() + QStringLiteral("/Profiles/Work/profile.xml")));
    // Office was the default current profile, so the migrated Work takes its place and its folder
    // must be gone.
    CHECK_FALSE(QFileInfo::exists(s.current() + QStringLiteral("/Profiles/Office")));
}

TEST_CASE("migration start-up: hidden migrations")
{
    StartUp s;
    s.input.hidden = true;
    SUBCASE("run without the dialog and without the completion message")
    {
        const KrMigrationStartUpResult r = s.run();
        CHECK(s.offers == 0);
        CHECK(r.migrated);
        CHECK(r.succeeded);
        CHECK(s.messages.isEmpty());
    }
    SUBCASE("a failure is still reported")
    {
        // Without its fixed profile the source cannot be migrated. The result then has migrated
        // set, since an attempt was made, but not succeeded.
        QFile::remove(s.tree.root + QStringLiteral("/23.1.0/Profiles/profile_fixed.xml"));
        const KrMigrationStartUpResult r = s.run();
        CHECK(r.migrated);
        CHECK_FALSE(r.succeeded);
        REQUIRE(s.messages.size() == 1);
        // The message shows the path with the platform's separators, so the expected text has to
        // be converted as well.
        CHECK(s.messages[0] == QStringLiteral("warning: Migration process failed.\n\nProfile: File not found\nLocation: ") +
                                   QDir::toNativeSeparators(s.tree.root + QStringLiteral("/23.1.0/Profiles/profile_fixed.xml")));
    }
}

TEST_CASE("migration start-up: the current settings stay unless the user chose the defaults")
{
    // One start with a marker file and existing settings. folderKept covers the user's own files
    // in the current version folder, markerKept the request for a migration.
    struct Row
    {
        const char* name;
        bool noOffer;
        bool defaultFiles;
        bool resetProfile;
        bool accept;
        bool keep;
        int offers;
        bool folderKept;
        bool markerKept;
    } rows[] = {
        {"cancelled: the request is consumed", false, false, false, false, false, 1, true, false},
        {"headless or embedded: no offer", true, false, false, true, false, 0, true, true},
        {"default files in use: the settings start again from them", false, true, false, true, false, 0, false, true},
        {"reset profile switch", false, false, true, true, false, 0, true, true},
        {"accepted, keep", false, false, false, true, true, 1, true, false},
        {"accepted, restore the defaults", false, false, false, true, false, 1, false, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // A run changes the folders and consumes the marker, so each row needs its own tree.
        StartUp s;
        // The current version has settings, its own current profile among
        // them; the user asked for a migration, which carries "Work" over.
        s.tree.usedVersion(QStringLiteral("24.7.0.3"), QStringLiteral("Mine"));
        writeSettings(s.current() + QStringLiteral("/Profiles/Mine/profile.xml"), {{QStringLiteral("own/key"), 1}});
        writeSettings(s.tree.root + QStringLiteral("/23.1.0/Profiles/Work/profile.xml"), {{QStringLiteral("a/b"), 2}});
        writeFile(s.current() + QStringLiteral("/Support/mine.pat"), "mine");
        // An empty file is enough, as its presence is the request. It brings the offer although
        // the current version already has settings.
        writeFile(s.input.markerFile, QByteArray());
        s.input.noOffer = row.noOffer;
        s.input.resetProfile = row.resetProfile;
        if (row.defaultFiles)
            s.input.defaultFilesSwitch = s.tree.defaults;
        s.accept = row.accept;
        s.keep = row.keep;
        const KrMigrationStartUpResult r = s.run();
        CHECK(s.offers == row.offers);
        // With current settings present, an offer must include the choice to keep them, unlike on
        // a first start.
        if (row.offers)
            CHECK(s.keepChoiceOffered);
        CHECK(QFileInfo::exists(s.current() + QStringLiteral("/Support/mine.pat")) == row.folderKept);
        CHECK(QFileInfo::exists(s.current() + QStringLiteral("/Profiles/Mine/profile.xml")) == row.folderKept);
        CHECK(QFileInfo::exists(s.input.markerFile) == row.markerKept);
        CHECK(r.resetToDefaults == !row.folderKept);
        // The earlier version is never touched.
        CHECK(QFileInfo::exists(s.tree.root + QStringLiteral("/23.1.0/Profiles/profile_fixed.xml")));
    }
}

TEST_CASE("migration start-up: no earlier version offers nothing and fills the profiles")
{
    StartUp s;
    // Removes the one earlier version the fixture made, so there are no candidates left.
    QDir(s.tree.root + QStringLiteral("/23.1.0")).removeRecursively();
    writeFile(s.input.markerFile, QByteArray());
    const KrMigrationStartUpResult r = s.run();
    CHECK_FALSE(QFileInfo::exists(s.input.markerFile)); // the offer consumed it
    CHECK(s.offers == 0);
    CHECK_FALSE(r.migrated);
    // With no candidates allOlder is still true, and the previous user version falls back to the
    // current one, 24.7.0.3.
    CHECK(r.allOlder);
    CHECK(KrStartupPreviousUserVersion(r) == "24.7.0.3");
    CHECK(QFileInfo::exists(s.current() + QStringLiteral("/Profiles/Office/profile.xml")));
}

TEST_CASE("migration start-up: a moved user data folder keeps the earlier versions in it")
{
    StartUp s;
    // The moved folder is the version folder and the root at once.
    s.input.context.currentFolder = s.tree.root;
    writeFile(s.tree.root + QStringLiteral("/Support/mine.pat"), "mine");
    writeFile(s.input.markerFile, QByteArray());
    s.accept = true;
    // Accepting without keeping is the path that clears the folder; with keep on, mine.pat would
    // stay.
    s.keep = false;
    s.run();
    CHECK_FALSE(QFileInfo::exists(s.tree.root + QStringLiteral("/Support/mine.pat")));
    CHECK(QFileInfo::exists(s.tree.root + QStringLiteral("/23.1.0/Profiles/profile_fixed.xml")));
}

} // namespace KrMigrationStartUpTests
