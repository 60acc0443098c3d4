/*
 * Drives a CKrProfileManagerImpl over a sandboxed data folder and checks three things: the result
 * code of each request, the files and folders it leaves behind, and the order in which reactors
 * and neighbours hear of it. ProfileWorld bundles the manager with that folder and with a log that
 * both the reactor and the neighbours write to, so one list shows their calls interleaved. Where a
 * test asks what reached the disk, it reads the file again through a separate store or as raw
 * text. The last test runs two managers in turn over the same folder, so that only the files carry
 * state from one to the next.
 */
#include "KrProfilePaths.h"
#include "KrProfileTestSupport.h"
#include "KrSettingsStore.h"
#include <QFileInfo>

namespace {
bool exists(const QString& path) { return QFileInfo::exists(path); }
} // namespace

// doctest runs the body again from the top for each SUBCASE, so every one of them starts with a
// fresh world holding A (active) and B, and may delete or rename them freely.
TEST_CASE("profile manager: result codes")
{
    ProfileWorld w;
    CKrProfileManagerImpl& m = w.manager;
    CKrProfileImpl* a = w.add(QStringLiteral("A"));
    w.add(QStringLiteral("B"));
    // A has to be active before the subcases start, because the kProfileIsActive answers below
    // depend on it. REQUIRE stops the test here if that fails.
    REQUIRE(m.SetActiveProfile(a) == kProfileOk);
    const QString folderA = w.data.profiles() + QStringLiteral("/A");

    SUBCASE("the fixed profile is found by name and never deleted")
    {
        CHECK(m.FindProfileByName(CKrString("FIXED")) == m.GetFixedProfile());
        // Plants a display name for the folder "fixed", so the refused delete can be seen to drop
        // that entry while the fixed profile itself stays. The entry for folder "a" must survive,
        // which shows that only the named one is cleared.
        m.GetFixedProfileImpl()->SetFolderName(CKrString("fixed"), CKrString("Stray"));
        CHECK(m.DeleteProfile(CKrString("fixed")) == kProfileNotApplicable);
        CHECK(m.GetFixedProfileImpl()->DisplayNameOfFolder(CKrString("fixed")).isEmpty());
        CHECK(m.GetFixedProfileImpl()->DisplayNameOfFolder(CKrString("a")) == "A");
        CHECK(m.GetFixedProfile() != nullptr);
    }
    SUBCASE("the active profile is written but not deleted")
    {
        a->GetSystemPreferences().SetMaxArray(77);
        a->SaveContents();
        CHECK(m.DeleteProfile(CKrString("a")) == kProfileIsActive);
        // A second store opened on the same file has nothing in memory, so the 77 it returns can
        // only come from what SaveContents wrote to disk.
        auto reread = CreateKrSettingsStore(0, CKrString(folderA + QStringLiteral("/profile.xml")), 0);
        REQUIRE(reread->Load());
        CHECK(reread->GetValue<int>(CKrString("preferences_system"), CKrString("MaxArray")) == 77);
        CHECK(m.FindProfileByName(CKrString("A")) == a);
    }
    SUBCASE("deleting another profile removes its folder")
    {
        CHECK(m.DeleteProfile(CKrString("b")) == kProfileOk);
        CHECK_FALSE(exists(w.data.profiles() + QStringLiteral("/B")));
        CHECK(m.FindProfileByName(CKrString("B")) == nullptr);
        // The first delete matched "b" to B without regard to case. Once B is gone, the same
        // request gets kProfileNotFound, a different answer from the one for the fixed or the
        // active profile.
        CHECK(m.DeleteProfile(CKrString("B")) == kProfileNotFound);
    }
    SUBCASE("export: unknown profile, empty target, a target that cannot be written")
    {
        CHECK(m.ExportProfile(CKrString("nobody"), CKrString(w.data.scratch("x.xml"))) == kProfileInvalidInput);
        // Empties the log so that the SaveVariables entry found below can only come from the next
        // export. Even an export that ends in kProfileNoFileName has saved the profile first.
        w.neighbours.log.clear();
        CHECK(m.ExportProfile(CKrString("A"), CKrString()) == kProfileNoFileName);
        CHECK(w.neighbours.log.contains(QStringLiteral("SaveVariables"))); // saved before the answer
        // The folder "missing" is not created by the export, so the target cannot be opened.
        CHECK(m.ExportProfile(CKrString("A"), CKrString(w.data.scratch("missing/x.xml"))) == kProfileCantOpenFile);
        const QString target = w.data.scratch("A.xml");
        CHECK(m.ExportProfile(CKrString("A"), CKrString(target)) == kProfileOk);
        CHECK(readTextFile(target) == readTextFile(folderA + QStringLiteral("/profile.xml")));
    }
    SUBCASE("import refuses what is not a settings file and the active profile's name")
    {
        // Two ways to be no settings file: the first text is not well-formed XML, the second is
        // well-formed but has the root element "profile". Both give the same code, and neither
        // leaves a folder or a listed profile behind.
        const QString text = w.data.scratch("text.xml"), other = w.data.scratch("other.xml");
        writeTextFile(text, "not xml at all <");
        writeTextFile(other, "<?xml version=\"1.0\"?><profile/>");
        CHECK(m.CreateProfileFromXml(CKrString("C"), CKrString(text), CKrString(), true) == kProfileInvalidInput);
        CHECK(m.CreateProfileFromXml(CKrString("C"), CKrString(other), CKrString(), true) == kProfileInvalidInput);
        CHECK_FALSE(exists(w.data.profiles() + QStringLiteral("/C")));
        CHECK(m.FindProfileByName(CKrString("C")) == nullptr);
        // A source file that does not exist has its own code, apart from a source with the wrong
        // content.
        CHECK(m.CreateProfileFromXml(CKrString("C"), CKrString(w.data.scratch("none.xml")), CKrString(), true) ==
              kProfileCantOpenFile);

        const QString exported = w.data.scratch("A.xml");
        REQUIRE(m.ExportProfile(CKrString("A"), CKrString(exported)) == kProfileOk);
        // "a" matches the active profile A without regard to case, so a valid file is refused as
        // well: an import may not replace the profile in use.
        CHECK(m.CreateProfileFromXml(CKrString("a"), CKrString(exported), CKrString(), true) == kProfileIsActive);
        CHECK(m.CreateProfileFromXml(CKrString("Imported"), CKrString(exported), CKrString("from A"), true) ==
              kProfileOk);
        CKrProfile* imported = m.FindProfileByName(CKrString("imported"));
        REQUIRE(imported);
        CHECK(imported->GetName() == "Imported");
        CHECK(imported->GetDescription() == "from A");
        // An import writes the settings twice, as profile.xml and as profile_copy.xml beside it.
        CHECK(exists(w.data.profiles() + QStringLiteral("/Imported/profile.xml")));
        CHECK(exists(w.data.profiles() + QStringLiteral("/Imported/profile_copy.xml")));
    }
    SUBCASE("copy onto the active profile")
    {
        // The new name comes first and the source second, so this asks to put B's settings over
        // the active A, which is refused.
        CHECK(m.CopyProfile(CKrString("A"), CKrString("B"), CKrString()) == kProfileIsActive);
        std::vector<CKrString> before;
        m.GetAllProfileNames(before);
        // Here source and target are the same profile, differing only in case, so the copy acts as
        // a rename. The count stays at 2, the profile keeps its place and its object, and it takes
        // the new description.
        CHECK(m.CopyProfile(CKrString("a"), CKrString("A"), CKrString("lower")) == kProfileOk);
        std::vector<CKrString> after;
        CHECK(m.GetAllProfileNames(after) == 2);
        CHECK(after.front() == "a"); // renamed in its place
        CHECK(m.GetActiveProfile() == a);
        CHECK(a->GetDescription() == "lower");
    }
    SUBCASE("rename: case only, and the active profile")
    {
        // The arguments are the new name, then the old one. The old name still matches in any
        // case, but the profile and its folder take the new spelling exactly.
        CHECK(m.RenameProfile(CKrString("b"), CKrString("B"), CKrString()) == kProfileOk);
        CHECK(m.FindProfileByName(CKrString("b"))->GetName() == "b");
        // Nothing is lost: the files move to the folder of the new name.
        CHECK(exists(w.data.profiles() + QStringLiteral("/b/profile.xml")));
        // This check needs a file system that tells "/b" from "/B".
        CHECK_FALSE(exists(w.data.profiles() + QStringLiteral("/B")));
        // Unlike a delete, a rename is allowed on the active profile. It stays active under the
        // new name, its folder moves along, and the old name no longer finds anything.
        CHECK(m.RenameProfile(CKrString("Work"), CKrString("A"), CKrString()) == kProfileOk);
        REQUIRE(m.GetActiveProfile());
        CHECK(m.GetActiveProfile()->GetName() == "Work");
        CHECK(m.FindProfileByName(CKrString("A")) == nullptr);
        CHECK_FALSE(exists(folderA));
    }
    SUBCASE("folder names and file paths")
    {
        // Each character that a folder name cannot hold becomes one underscore: "/", ":" and "*"
        // are replaced, while the letters stay.
        CHECK(GetProfileFolderName(CKrString("a/b:c*")) == "a_b_c_");
        // An empty folder name stands for the fixed profile, whose files lie directly in
        // "Profiles". The last argument picks the copy instead of the main file.
        CHECK(GetProfileFilePath(0, CKrString(), true).endsWith(QStringLiteral("Profiles/profile_fixed_copy.xml")));
    }
}

TEST_CASE("profile manager: names that cannot name a folder are refused")
{
    ProfileWorld w;
    CKrProfileManagerImpl& m = w.manager;
    w.add(QStringLiteral("A"));
    const QString exported = w.data.scratch("A.xml");
    REQUIRE(m.ExportProfile(CKrString("A"), CKrString(exported)) == kProfileOk);
    // The fixed profile's bytes before the loop. They are compared afterwards, since a request
    // that names "fixed" must not write over its file.
    const QByteArray fixedBefore = readTextFile(w.data.profiles() + QStringLiteral("/profile_fixed.xml"));
    // The import file and the source A are valid each time, so the name alone causes the refusal.
    // Names made only of dots, with or without spaces around them, would point at a parent or at
    // no proper folder, and "fixed" is taken.
    for (const char* name : {"", ".", "..", "...", " . ", "fixed"}) {
        CAPTURE(name);
        CHECK(m.CreateProfileFromXml(CKrString(name), CKrString(exported), CKrString(), true) == kProfileInvalidInput);
        CHECK(m.CopyProfile(CKrString(name), CKrString("A"), CKrString()) == kProfileInvalidInput);
        CHECK(m.RenameProfile(CKrString(name), CKrString("A"), CKrString()) == kProfileInvalidInput);
    }
    // The fixed profile cannot serve as the source of a copy either.
    CHECK(m.CopyProfile(CKrString("Copy"), CKrString("fixed"), CKrString()) == kProfileInvalidInput);
    CHECK(readTextFile(w.data.profiles() + QStringLiteral("/profile_fixed.xml")) == fixedBefore);
    // A name such as ".." used as a folder would climb out of "Profiles", so the data folder
    // itself is checked for a stray file.
    CHECK_FALSE(exists(w.data.path() + QStringLiteral("/profile.xml")));
    CHECK(QDir(w.data.profiles()).entryList(QDir::Dirs | QDir::NoDotAndDotDot) == QStringList{QStringLiteral("A")});
    // A name with separators gets a folder of its own inside "Profiles".
    CHECK(m.CopyProfile(CKrString("../up"), CKrString("A"), CKrString()) == kProfileOk);
    // The slash becomes an underscore, so "../up" turns into the folder ".._up". It is accepted
    // because it is no longer only dots, and the profile keeps its full name for display.
    CHECK(exists(w.data.profiles() + QStringLiteral("/.._up/profile.xml")));
    CHECK(m.FindProfileByName(CKrString("../up"))->GetName() == "../up");
    // This function takes a folder name, not a profile name: "a/b" is not turned into "a_b" here
    // but answered with an empty path.
    for (const char* folder : {"..", ".", "a/b", "..."})
        CHECK(GetProfileFilePath(0, CKrString(folder), false).isEmpty());
}

TEST_CASE("profile manager: notification order")
{
    ProfileWorld w;
    CKrProfileManagerImpl& m = w.manager;
    // The second argument is the menu file. A and C share a.xml while B has b.xml, so a switch
    // from A to B differs in menus and one from A to C does not.
    CKrProfileImpl* a = w.add(QStringLiteral("A"), QStringLiteral("a.xml"));
    CKrProfileImpl* b = w.add(QStringLiteral("B"), QStringLiteral("b.xml"));
    CKrProfileImpl* c = w.add(QStringLiteral("C"), QStringLiteral("a.xml"));
    m.AddReactor(&w.reactor);
    // Adding the same reactor twice registers it once. Otherwise each notice would appear twice in
    // the logs compared below.
    m.AddReactor(&w.reactor);
    CHECK(m.GetReactors().size() == 1);
    REQUIRE(m.SetActiveProfile(a) == kProfileOk);
    CHECK(ProfileWorld::files(a).defaultsGiven == 1);
    // Drops what the activation of A logged, so that the lists below hold only what the subcase
    // causes.
    w.neighbours.log.clear();

    SUBCASE("a switch saves, deactivates, loads and activates; differing menus post a rebuild")
    {
        CHECK(m.SetActiveProfileByName(CKrString("b")) == kProfileOk);
        // The old profile must have taken over the variables and been saved before it is
        // deactivated, and the new one's variables are loaded only after that. The rebuild is
        // posted last, once B is active.
        CHECK(w.neighbours.log == QStringList({"SaveVariables", "ActiveProfileSaving A", "ActiveProfileSaved A",
                                               "ProfileDeactivated A", "LoadVariables", "ActiveProfileLoading B",
                                               "ActiveProfileLoaded B", "ProfileActivated B", "PostUpdate 1"}));
        CHECK(ProfileWorld::files(b).defaultsGiven == 1); // after the activation
        // An unknown name gives kProfileNotApplicable here, while DeleteProfile and ResetProfile
        // answer kProfileNotFound.
        CHECK(m.SetActiveProfileByName(CKrString("nobody")) == kProfileNotApplicable);
    }
    SUBCASE("equal menu files post nothing")
    {
        CHECK(m.SetActiveProfile(c) == kProfileOk);
        CHECK_FALSE(w.neighbours.log.contains(QStringLiteral("PostUpdate 1")));
    }
    SUBCASE("the shut-down saves the fixed profile, then the switch to none, then each profile")
    {
        m.ShutDown();
        // A appears twice: first as the active profile being switched off, then in the pass over
        // all profiles in the order they were added. No LoadVariables follows the deactivation,
        // because no profile takes over.
        CHECK(w.neighbours.log ==
              QStringList({"ProfileSaving fixed", "ProfileSaved fixed", "SaveVariables", "ActiveProfileSaving A",
                           "ActiveProfileSaved A", "ProfileDeactivated A", "ProfileSaving A", "ProfileSaved A",
                           "ProfileSaving B", "ProfileSaved B", "ProfileSaving C", "ProfileSaved C"}));
        CHECK(m.GetActiveProfile() == nullptr);
        CHECK(m.GetFixedProfile() == nullptr);
    }
    SUBCASE("reset of another profile and of the active one")
    {
        CHECK(m.ResetProfile(CKrString("b")) == kProfileOk);
        CHECK(m.ResetProfile(CKrString("A")) == kProfileOk);
        // The reset of a profile that is not active reports the name as the caller typed it, "b"
        // for B. The active one gets notices of its own kind.
        CHECK(w.neighbours.log == QStringList({"ProfileResetting b", "ProfileReset b", "ActiveProfileResetting A",
                                               "ActiveProfileReset A"}));
        CHECK(m.ResetProfile(CKrString("nobody")) == kProfileNotFound);
    }
    // Runs after every subcase, also after the shut-down. Removing a reactor that is no longer
    // registered does nothing.
    m.RemoveReactor(&w.reactor);
    m.RemoveReactor(&w.reactor);
    CHECK(m.GetReactors().isEmpty());
}

TEST_CASE("profile manager: files on disk and the fixed profile's contents")
{
    ProfileWorld w;
    CKrProfileManagerImpl& m = w.manager;
    // The slash makes the folder name differ from the profile name: "Work/2" is stored in the
    // folder "Work_2".
    CKrProfileImpl* work = w.add(QStringLiteral("Work/2"));
    REQUIRE(m.SetActiveProfile(work) == kProfileOk);
    // The version the settings descend from, as an earlier start left it in
    // the fixed profile's file: the fixed profile's load hands it over.
    CKrSettings& fixedStore = m.GetFixedProfile()->GetSettings();
    fixedStore.SetStringValue(CKrString("prev_user_version"), CKrString("version"), QStringLiteral("24.1.0"));
    // Save puts the value on disk and Load reads it back, which is the step that passes the
    // version to the manager. Setting it in the store alone would not show that path.
    REQUIRE(fixedStore.Save());
    REQUIRE(m.GetFixedProfileImpl()->Load(0));
    REQUIRE(m.GetPreviousUserVersion() == "24.1.0");
    CKrRecentFilesImpl* recent = m.GetFixedProfileImpl()->GetRecentFiles();
    REQUIRE(recent);
    const QString drawing = w.data.scratch("plan.dxf");
    // The drawing must exist on disk, because AddFile leaves out a local file that does not.
    writeTextFile(drawing, "0\nEOF\n");
    recent->AddFile(CKrString(drawing));

    CKrPreferencesSystem& system = work->GetSystemPreferences();
    system.SetTopLevelMode(true);
    CHECK_FALSE(system.GetTopLevelMode()); // not before the fixed profile is saved
    REQUIRE(m.GetFixedProfile()->Save());
    CHECK(system.GetTopLevelMode());
    m.ShutDown();

    const QString profiles = w.data.profiles();
    for (const char* file : {"/Work_2/profile.xml", "/Work_2/profile_copy.xml", "/profile_fixed.xml",
                             "/profile_fixed_copy.xml"})
        CHECK(exists(profiles + QString::fromLatin1(file)));
    // Reads the fixed profile's file afresh after the shut-down, so every value below is what the
    // next start would find.
    auto store = CreateKrSettingsStore(0, CKrString(profiles + QStringLiteral("/profile_fixed.xml")), 0);
    REQUIRE(store->Load());
    // The key is the folder name in lower case and the value is the real name. "Work_2" alone
    // could not tell whether the underscore was once a slash.
    CHECK(store->GetStringValue(CKrString("profile_names"), CKrString("work_2")) == "Work/2");
    // CPROFILE still names the profile that was active, though the shut-down ends with none: the
    // fixed profile is saved before that switch.
    CHECK(store->GetStringValue(CKrString("variables"), CKrString("CPROFILE")) == "Work/2");
    CHECK(store->GetStringValue(CKrString("prev_user_version"), CKrString("version")) == "24.1.0");
    CHECK(store->GetStringValue(CKrString("recent files"), CKrString("file 1")) == drawing);
    CHECK(store->ContainsKey(CKrString("recent files/pinned"), CKrString("file 1")));
    CHECK(store->GetValue<int>(CKrString("mac_ui"), CKrString("top_mode")) == 1);
    CHECK_FALSE(store->ContainsKey(CKrString("mac_ui"), CKrString("top_mode_next")));
    // The raw text shows how the group name is really spelled in the file, which is lower case.
    const QByteArray text = readTextFile(profiles + QStringLiteral("/profile_fixed.xml"));
    CHECK(text.contains("recent files"));
    CHECK_FALSE(text.contains("Recent Files"));
}

TEST_CASE("profile manager: the built-in start-up and a second run")
{
    ProfileDataFolder data;
    RecordingNeighbours neighbours;
    {
        // The inner scope destroys the first manager before the second is made, so the second run
        // knows only what the first left on disk.
        CKrProfileManagerImpl m(ProfileWorld::makeContext());
        // The test adds no profile itself, so the "Default" found active next was made by the
        // start-up.
        m.StartUp();
        REQUIRE(m.GetActiveProfile());
        CHECK(m.GetActiveProfile()->GetName() == "Default");
        CHECK(m.CopyProfile(CKrString("Second"), CKrString("Default"), CKrString()) == kProfileOk);
        CHECK(m.SetActiveProfileByName(CKrString("Second")) == kProfileOk);
        m.ShutDown();
    }
    CKrProfileManagerImpl again(ProfileWorld::makeContext());
    again.StartUp();
    std::vector<CKrString> names;
    // Default and Second, without the fixed profile. The second start finds both and adds no
    // further default.
    CHECK(again.GetAllProfileNames(names) == 2);
    REQUIRE(again.GetActiveProfile());
    CHECK(again.GetActiveProfile()->GetName() == "Second"); // remembered in CPROFILE
    again.ShutDown();
}
