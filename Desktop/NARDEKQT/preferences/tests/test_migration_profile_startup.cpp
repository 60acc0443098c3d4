// The profile start-up on a real profile manager in a private user data
// folder: the first profile, the active one and its fallbacks, and what a
// migrated profile gets.
#include "KrMigrationStartUp.h"
#include "KrMigrationTestTree.h"
#include "KrProfileTestSupport.h"
#include <doctest/doctest.h>

namespace KrProfileStartUpTests {
using namespace KrMigrationTestTree;

// Fixture for running KrRunProfileStartUp against a real manager. The lambdas capture this, so an
// instance must stay where it was built. The manager is declared after data and neighbours, so it
// is built after them and destroyed before them.
struct StartWorld
{
    ProfileDataFolder data;
    RecordingNeighbours neighbours;
    CKrProfileManagerImpl manager{ProfileWorld::makeContext()};
    QTemporaryDir defaults;
    QStringList messages;
    KrProfileStartUpUi ui;

    StartWorld()
    {
        // The product version comes from this file: with 25.2.0 here, the first test expects
        // GetVersion to answer 25.2.0.
        writeSettings(defaults.filePath(QStringLiteral("version.xml")), {{QStringLiteral("Product/version"), QStringLiteral("25.2.0")}});
        // The warning flag is dropped, so messages holds the bare texts of warnings and
        // information alike.
        ui.message = [this](bool, const QString& text) { messages << text; };
        ui.switches = [] { return static_cast<const CKrStartupSwitches*>(nullptr); };
        // Redirects the start-up to the temporary defaults folder. With an empty marker path and
        // hidden off, a migration has to come through the offer callback.
        ui.prepare = [this](KrMigrationStartUpInput& input) {
            input.context.defaultFiles = defaults.path();
            input.context.hooks.copyFolderRecursive = [](const QString& from, const QString& to) { Tree::copyTree(from, to); };
            input.markerFile.clear();
            input.hidden = false;
        };
    }
    // Shutting down in the destructor body runs before members are destroyed, so the data folder
    // and the neighbours still exist at that point.
    ~StartWorld() { manager.ShutDown(); }
    // Adds a default profile whose folder and stored name agree. Call it before
    // KrRunProfileStartUp, which takes its first profiles from this folder.
    void defaultProfile(const QString& name)
    {
        writeSettings(defaults.filePath(QStringLiteral("Profiles/") + name + QStringLiteral("/profile.xml")),
                      {{QStringLiteral("profile/name"), name}});
    }
    // Reads CPROFILE through the fixed profile, the same value the tests write to
    // profile_fixed.xml as variables/CPROFILE.
    CKrString remembered()
    {
        return CKrString(manager.GetFixedProfile()->GetSettings().GetStringValue(CKrString(QStringLiteral("variables")),
                                                                                 CKrString(QStringLiteral("CPROFILE"))));
    }
    // Answers an empty string without an active profile, so a comparison fails cleanly instead of
    // dereferencing null.
    QString activeName() { return manager.GetActiveProfile() ? QString(manager.GetActiveProfile()->GetName()) : QString(); }
};

// doctest runs the case again for each subcase, so both start with a new StartWorld and an empty
// defaults folder.
TEST_CASE("profile start-up: the first profile")
{
    StartWorld w;
    SUBCASE("no default profiles: the unnamed profile, remembered")
    {
        KrRunProfileStartUp(w.manager, w.ui);
        CHECK(w.activeName() == "<<unnamed profile>>");
        CHECK(w.remembered() == "<<unnamed profile>>");
        CHECK(w.manager.GetVersion() == "25.2.0");
    }
    SUBCASE("three profiles and nothing remembered: the first")
    {
        // The names tell the possible orders apart: creation order would give Gamma first and a
        // case-sensitive sort Beta, while ignoring case gives alpha.
        for (const char* name : {"Gamma", "alpha", "Beta"})
            w.defaultProfile(QLatin1String(name));
        KrRunProfileStartUp(w.manager, w.ui);
        std::vector<CKrString> names;
        CHECK(w.manager.GetAllProfileNames(names) == 3);
        CHECK(w.activeName() == "alpha");
        CHECK(w.remembered() == "alpha");
        CHECK(w.messages.isEmpty());
    }
}

TEST_CASE("profile start-up: an earlier version taken over")
{
    StartWorld w;
    // The earlier version lies in its own folder below the user data folder, where the start-up
    // looks for migration candidates.
    const QString earlier = w.data.path() + QStringLiteral("/23.1.0/Profiles");
    writeSettings(earlier + QStringLiteral("/profile_fixed.xml"), {{QStringLiteral("variables/CPROFILE"), QStringLiteral("Work")}});
    writeSettings(earlier + QStringLiteral("/profile_fixed_copy.xml"), {});
    writeSettings(earlier + QStringLiteral("/Work/profile_copy.xml"), {{QStringLiteral("profile/name"), QStringLiteral("Work")}});
    // The old icon size 24 is stored on purpose: reading 32 at the end shows that the adjustment
    // ran after the profile was carried over.
    writeSettings(earlier + QStringLiteral("/Work/profile.xml"),
                  {{QStringLiteral("profile/name"), QStringLiteral("Work")},
                   {QStringLiteral("preferences_display/SmallRibbonBigButtonIconSize"), 24}});
    bool offered = false;
    // Stands in for the dialog: it picks the last candidate and accepts. back() needs a non-empty
    // list.
    w.ui.offer = [&offered](const std::vector<CKrMigrationSource>& candidates, bool, CKrMigrationOptions& options) {
        offered = true;
        options = optionsFrom(candidates.back().Folder);
        return true;
    };
    KrRunProfileStartUp(w.manager, w.ui);
    CHECK(offered);
    CHECK(w.messages.contains(QStringLiteral("Migration process completed.")));
    CHECK(w.activeName() == "Work");
    CHECK(w.manager.GetMigrationOptions().SourceVersion == "23.1.0");
    CHECK(w.manager.GetPreviousUserVersion() == "23.1.0");
    CKrPreferences& preferences = w.manager.GetActiveProfile()->GetPreferences();
    CHECK(preferences.GetDisplay()->GetSmallRibbonBigButtonIconSize() == 32);
    CHECK(preferences.GetOpenSave()->GetForceOpenWithCodepage() == 1);
    // The options are kept outside w and would otherwise still name 23.1.0 in later tests.
    SetMigrationOptions(CKrMigrationOptions());
}

// Calls KrActivateStartupProfile directly. Its arguments are the profile asked for, the remembered
// one and the warning callback, and it returns the name of the profile it settled on.
TEST_CASE("profile start-up: the profile asked for, and the fallbacks")
{
    ProfileWorld w;
    w.add(QStringLiteral("First"));
    w.add(QStringLiteral("Second"));
    QStringList warnings;
    const auto warn = [&warnings](const QString& text) { warnings << text; };

    SUBCASE("a name in other letter case")
    {
        // The request wins over the remembered First, and the answer has the profile's own
        // spelling, not that of the request.
        CHECK(KrActivateStartupProfile(w.manager, CKrString("SECOND"), CKrString("First"), warn) == "Second");
        CHECK(warnings.isEmpty());
    }
    SUBCASE("a switch naming nothing")
    {
        // A failed request does not fall back to the remembered Second but goes straight to the
        // default, First.
        CHECK(KrActivateStartupProfile(w.manager, CKrString("Nowhere"), CKrString("Second"), warn) == "First");
        CHECK(warnings == QStringList{QStringLiteral("Nowhere profile could not be found. The default profile will be used instead.")});
    }
    SUBCASE("a remembered profile whose folder is gone")
    {
        // An empty request means the remembered name is tried. Its warning says "loaded" where a
        // failed switch says "found".
        CHECK(KrActivateStartupProfile(w.manager, CKrString(), CKrString("Deleted"), warn) == "First");
        CHECK(warnings == QStringList{QStringLiteral("Deleted profile could not be loaded. The default profile will be used instead.")});
    }
    SUBCASE("a settings file is imported under its base name, without its file locations")
    {
        const QString file = w.data.scratch(QStringLiteral("Office.xml"));
        // The menu path belongs to another place, so the import has to drop it; the check below
        // expects an empty menuFile.
        writeSettings(file, {{QStringLiteral("profile/name"), QStringLiteral("Office")},
                             {QStringLiteral("files/menu_file"), QStringLiteral("/elsewhere/menu.xml")}});
        CHECK(KrActivateStartupProfile(w.manager, CKrString(file), CKrString("First"), warn) == "Office");
        CHECK(warnings.isEmpty());
        REQUIRE(w.manager.GetActiveProfile());
        CHECK(w.manager.GetActiveProfile()->GetName() == "Office");
        CHECK(ProfileWorld::files(w.manager.GetActiveProfile()).menuFile.isEmpty());
    }
    // Runs after each subcase: whichever way the choice went, some profile must be active.
    CHECK(w.manager.GetActiveProfile());
}

TEST_CASE("profile start-up: what a migrated profile gets")
{
    ProfileWorld w;
    CKrProfileImpl* profile = w.add(QStringLiteral("Work"));
    // The adjusting functions receive the manager, not a profile, so Work has to be the active
    // one.
    REQUIRE(w.manager.SetActiveProfile(profile) == kProfileOk);
    CKrPreferences& preferences = profile->GetPreferences();
    KrMigrationStartUpResult migrated;
    migrated.migrated = true;

    struct Row
    {
        const char* previous;
        OdInt32 filterBefore;
        OdInt32 filterAfter;
    } rows[] = {{"19.2.0", 0, 6016}, {"19.2.0", 6059, 6059}, {"20.1.0", 0, 0}};
    for (const Row& r : rows) {
        CAPTURE(r.previous);
        preferences.GetCloudCommenting()->SetFilter(r.filterBefore);
        // The rows share one preferences object, and the previous row left 32 and 1 behind, so the
        // old values are put back first.
        preferences.GetDisplay()->SetSmallRibbonBigButtonIconSize(24);
        preferences.GetOpenSave()->SetForceOpenWithCodepage(0);
        KrAdjustAfterMigration(w.manager, nullptr, migrated, CKrString(QLatin1String(r.previous)));
        CHECK(preferences.GetCloudCommenting()->GetFilter() == r.filterAfter);
        CHECK(preferences.GetDisplay()->GetSmallRibbonBigButtonIconSize() == 32);
        CHECK(preferences.GetOpenSave()->GetForceOpenWithCodepage() == 1);
    }
    SUBCASE("nothing without a migration")
    {
        // The loop above has run in this pass too and left 32; without this reset the check could
        // not show that nothing happened.
        preferences.GetDisplay()->SetSmallRibbonBigButtonIconSize(24);
        KrAdjustAfterMigration(w.manager, nullptr, KrMigrationStartUpResult(), CKrString("19.2.0"));
        CHECK(preferences.GetDisplay()->GetSmallRibbonBigButtonIconSize() == 24);
    }
    SUBCASE("mechanical templates from 20.2 to 20.3 only")
    {
        CKrSettings& store = profile->GetSettings();
        const CKrString group(QStringLiteral("preferences_opensave"));
        // The earlier version is fixed at 20.2.0 and the new one varies. For 21.1.0 standard.dwt
        // stays; for 20.3.0 it becomes amstandard.dwt.
        for (const char* version : {"21.1.0", "20.3.0"}) {
            CAPTURE(version);
            store.SetStringValue(group, CKrString("ImperialTemplate"), QStringLiteral("standard.dwt"));
            store.SetStringValue(group, CKrString("MetricTemplate"), QStringLiteral("other.dwt"));
            KrPrepareMechanicalTemplates(w.manager, CKrString("20.2.0"), CKrString(QLatin1String(version)), true);
            const bool changes = QLatin1String(version) == QLatin1String("20.3.0");
            CHECK(store.GetStringValue(group, CKrString("ImperialTemplate")) ==
                  (changes ? QStringLiteral("amstandard.dwt") : QStringLiteral("standard.dwt")));
            // A template with another name is the user's choice and stays, even on the step to
            // 20.3.0.
            CHECK(store.GetStringValue(group, CKrString("MetricTemplate")) == "other.dwt");
        }
    }
}

} // namespace KrProfileStartUpTests
