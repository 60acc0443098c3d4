/*
 * Starts and shuts down a profile manager inside a private Environment and checks what reaches the
 * disk and what comes back. Started stands for one program run: it publishes its manager in the
 * environment's context, starts it, and shuts it down at the end of its scope. The tests therefore
 * change settings in one scope and read them in a later one over the same Environment, with the
 * files under env.userData carrying the state between them. The reactor test needs no environment,
 * as its manager is never started.
 */
#include "KrProfileManagerImpl.h"
#include "KrSystemFilesImpl.h"
#include <doctest/doctest.h>

// ---------------------------------------------------------------------------
// Start-up and shut-down in a private world.

#include "../../services/tests/KrFilesTestEnvironment.h"
#include "KrProfileImpl.h"
#include <QFileInfo>

using namespace KrFilesTest;

namespace {
// One program run. It keeps a reference to the Environment, so the Environment has to be declared
// first and outlive it.
struct Started
{
    Environment& env;
    CKrProfileManagerImpl manager{KrFilesProfileManagerContext()};
    explicit Started(Environment& e) : env(e)
    {
        // The manager is placed in the context before StartUp, so start-up already runs with it
        // there.
        env.context.profiles = &manager;
        manager.StartUp();
    }
    // Shut-down writes the profile, so checks on the written files belong after the scope that
    // holds the Started.
    ~Started() { manager.ShutDown(); }
};
} // namespace

TEST_CASE("profile start-up: fixed and current profile, preferences kept")
{
    Environment env;
    env.MakeDefaultFiles();
    const QString profileFile = env.userData + QStringLiteral("/Profiles/Work/profile.xml");
    {
        env.SetSwitches({QStringLiteral("/p"), QStringLiteral("Work")});
        Started s(env);
        CKrProfileManagerImpl& m = s.manager;
        REQUIRE(m.GetFixedProfile());
        REQUIRE(m.GetCurrentProfile());
        CHECK(m.GetCurrentProfile()->GetName() == "Work");
        CHECK(m.GetCurrentProfileSettings() == &m.GetCurrentProfile()->GetSettings());
        CHECK(GetKrUserDataVersionName() == "25.2.0");
        CHECK(m.GetStartupVersionName() == "25.2.0");
        const CKrMigrationOptions options = m.GetMigrationOptions();
        // The inner parentheses are needed: doctest refuses a bare || in an assertion. One option
        // that is set is enough to fail the check.
        CHECK_FALSE((options.DrawingSupportFolders || options.SystemFolders || options.PrintStyles ||
                     options.PrintSettings || options.ToolPalettes || options.UserInterface));

        CKrPreferencesSystem& system = m.GetCurrentProfile()->GetSystemPreferences();
        CHECK(system.GetLoadMFCUI());
        system.SetLoadMFCUI(false);
        system.SetHelpFileName(CKrString("manual.chm"));
        // One relative and one absolute folder in a semicolon list. The string is stored as given;
        // the folders are only resolved when the support paths are rebuilt below.
        system.SetAdditionalSupportPaths(CKrString("Extra;/abs/more"));
        system.SetSavedSystemLanguage(31);
        system.SetUsePerformanceMonitor(true); // not saved
    }
    CHECK(QFileInfo(profileFile).isFile());
    CHECK(QFileInfo(env.userData + QStringLiteral("/Profiles/profile_fixed.xml")).isFile());

    Started s(env);
    CKrProfile* profile = s.manager.GetCurrentProfile();
    CKrPreferencesSystem& system = profile->GetSystemPreferences();
    CHECK_FALSE(system.GetLoadMFCUI());
    CHECK(system.GetHelpFileName() == "manual.chm");
    CHECK(system.GetSavedSystemLanguage() == 31);
    // The first run set this to true, so false here shows that it went back to its default and was
    // not read from the profile.
    CHECK_FALSE(system.GetUsePerformanceMonitor());
    CHECK(profile->GetSystemFiles()->GetAdditionalSupportPaths() == "Extra;/abs/more");

    // Stored support folders are valid now: the additional ones come in when
    // the list is rebuilt.
    profile->GetSystemFiles()->SetSupportPaths({});
    profile->GetSystemFiles()->InitDefaults();
    const KrPathList support = profile->GetSystemFiles()->GetSupportPaths();
    // The relative "Extra" is resolved against the application folder, while "/abs/more" keeps its
    // place and gains a closing separator.
    CHECK(std::find(support.cbegin(), support.cend(), env.folder(env.appDir + QStringLiteral("/Extra"))) != support.cend());
    CHECK(std::find(support.cbegin(), support.cend(), QDir::toNativeSeparators("/abs/more/")) != support.cend());
}

TEST_CASE("profile start-up: a profile name is never a path")
{
    Environment env;
    const QString victim = env.root + QStringLiteral("/victim.txt");
    writeFile(victim, "keep me");
    // An absolute path to an existing file, a climb out of the folder, and a name with a separator
    // in it. Each must end in the default profile.
    for (const QString& name : {victim, QStringLiteral("../outside"), QStringLiteral("a/b")}) {
        CAPTURE(name);
        env.SetSwitches({QStringLiteral("/p"), name});
        {
            Started s(env);
            CHECK(s.manager.GetCurrentProfile()->GetName() == KrDefaultProfileName());
        }
        CHECK(readFile(victim) == "keep me");
        // Joined to the Profiles folder, "../outside" would land directly in env.userData, and
        // "a/b" would create Profiles/a.
        CHECK_FALSE(QFileInfo::exists(env.userData + QStringLiteral("/outside")));
        CHECK_FALSE(QFileInfo::exists(env.userData + QStringLiteral("/Profiles/a")));
    }
}

TEST_CASE("profile start-up: a damaged profile is kept aside and what came before the damage stays")
{
    // Both the group and the root are still open here, so this text alone is already a file cut
    // short. The setting itself is complete, which is why "vi" can be recovered in each case.
    const QByteArray before = "<settings><group name=\"files\"><setting name=\"text_editor\" type=\"QString\" value=\"vi\"/>";
    QByteArray deep = before + "</group>";
    for (int i = 0; i < 300; ++i)
        deep += "<group name=\"g\">";
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut in half", before},
        {"junk after it", before + "</group></settings>\n\x01junk<<"},
        {"nested too deep", deep},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A new world for each case, so a ".damaged" file of an earlier case cannot satisfy the
        // check.
        Environment env;
        const QString file = env.userData + QStringLiteral("/Profiles/Default/profile.xml");
        writeFile(file, c.bytes);
        {
            Started s(env);
            CHECK(QFileInfo::exists(file + QStringLiteral(".damaged")));
            CHECK(s.manager.GetCurrentProfile()->GetSystemFiles()->GetTextEditor() == "vi");
        }
        // Written again at shut-down, with what was read before the damage.
        REQUIRE(QFileInfo(file).isFile());
        // With the old copy gone, a ".damaged" file after the second start could only mean that
        // the rewritten profile was found damaged again.
        QFile::remove(file + QStringLiteral(".damaged"));
        Started again(env);
        CHECK_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged")));
        CHECK(again.manager.GetCurrentProfile()->GetSystemFiles()->GetTextEditor() == "vi");
    }
}

TEST_CASE("profile manager: reactors")
{
    CKrProfileManagerImpl manager{KrFilesProfileManagerContext()};
    CKrProfileManagerReactor a, b;
    manager.AddReactor(&a);
    // Adding the same reactor twice lists it once, so the single RemoveReactor below takes it out
    // completely.
    manager.AddReactor(&a);
    manager.AddReactor(&b);
    CHECK(manager.GetReactors() == QList<CKrProfileManagerReactor*>({&a, &b}));
    manager.RemoveReactor(&a);
    CHECK(manager.GetReactors() == QList<CKrProfileManagerReactor*>({&b}));
    CHECK(manager.GetCurrentProfile() == nullptr);
    manager.ShutDown(); // nothing to close
}
