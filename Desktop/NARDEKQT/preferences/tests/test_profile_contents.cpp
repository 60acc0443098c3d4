/*
 * Exercises profile overrides, saving, copying and resetting of profiles, alias files and the
 * preparation of default profiles, all on files in scratch folders. The cases that need profiles
 * build a ProfileWorld, add profiles to its manager and then look at the stores and files that
 * result. Several read a file again through a second store, so that the answer comes from the disk
 * and not from memory. Environment variables belong to the whole process, so they are changed only
 * through a guard that restores them, and it has to stand before the code that depends on them.
 */
#include "KrProfileOverrides.h"
#include "KrProfileTestSupport.h"
#include "KrLogger.h"
#include "KrSettingsImpl.h"
#include "KrSettingsStore.h"
#include <QFileInfo>

namespace {
// Sets an environment variable while it lives (unset with a null value).
class EnvironmentValue
{
public:
    // Only the pointer to the name is kept, so the text must outlive the guard; string literals
    // do. The old value is read in the initializer list, before the body changes it.
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        // Null and empty differ here: QByteArray() removes the variable, while an empty but
        // non-null value would set it to nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The parts are joined without any escaping. The inner text is meant to be XML, and a name or
// value must not hold quotes, ampersands or angle brackets.
QByteArray settingsXml(const QByteArray& group, const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><group name=\"" + group + "\">" + inner +
           "</group></settings>\n";
}

QByteArray stringSetting(const QByteArray& name, const QByteArray& value)
{
    return "<setting name=\"" + name + "\" type=\"QString\" value=\"" + value + "\"/>";
}
} // namespace

TEST_CASE("profile overrides: the machine-wide folder is never the current one")
{
    {
        // Each block ends the guard's life, so the next check starts from the environment as it
        // was.
        EnvironmentValue all("ALLUSERSPROFILE", "/srv/shared");
        CHECK(GetMachineProfileFolder(CKrString("velmc"), CKrString("Velm")) == "/srv/shared/Velm/velmc");
    }
    {
        // Without the first variable the answer comes from XDG_CONFIG_DIRS, a list separated by
        // colons, of which the first folder counts: /opt/conf, not /etc/xdg.
        EnvironmentValue all("ALLUSERSPROFILE", QByteArray());
        EnvironmentValue xdg("XDG_CONFIG_DIRS", "/opt/conf:/etc/xdg");
        CHECK(GetMachineProfileFolder(CKrString("velmc"), CKrString("Velm")) == "/opt/conf/Velm/velmc");
    }
    // A relative folder would depend on where the program was started. Both variables get the same
    // relative value, so neither can supply a usable folder and the answer has to be empty.
    for (const char* relative : {".", "here", "./x"}) {
        CAPTURE(relative);
        EnvironmentValue all("ALLUSERSPROFILE", relative);
        EnvironmentValue xdg("XDG_CONFIG_DIRS", relative);
        CHECK(GetMachineProfileFolder(CKrString("velmc"), CKrString("Velm")).isEmpty());
        CHECK(GetProfileOverridesListPath(CKrString("velmc"), CKrString("Velm")).isEmpty());
    }
}

// First checks which files the list names for a build, then what they do to a profile when it
// becomes active.
TEST_CASE("profile overrides: the list and what a file writes into the first active profile")
{
    ProfileWorld w;
    const QString machine = w.data.scratch("machine");
    // Has to be set before the list path is asked for and before the first activation, which both
    // look below this folder.
    EnvironmentValue all("ALLUSERSPROFILE", QFile::encodeName(machine));
    const QString folder = machine + QStringLiteral("/Velm/velmc");
    const QString paths = w.data.scratch("paths.xml"), other = w.data.scratch("other.xml"),
                  later = w.data.scratch("later.xml");
    writeTextFile(paths, settingsXml("files", stringSetting("support_paths", "/A")) );
    // Holds a direct setting and a group nested in the group, to show that only the first of them
    // reaches the profile.
    writeTextFile(other, settingsXml("tools", stringSetting("support_paths", "/X") +
                                                  "<group name=\"deep\">" + stringSetting("key", "v") + "</group>"));
    // The marker file: it alone sets text_editor, and the entries that name it are those to be
    // passed over, so that key shows up if one of them is taken.
    writeTextFile(later, settingsXml("files", stringSetting("text_editor", "vi")));
    // For build 25.2.0 the "*" entry gives paths.xml, its type matching in lower case too, and the
    // 25.2.0 entry gives other.xml. Left out are the entry of type int, the file that does not
    // exist, the version for 24.1.0 and the whole second profileoverrides element.
    writeTextFile(folder + QStringLiteral("/profile_overrides.xml"),
                  "<root><profileoverrides>"
                  "<version build=\"*\"><setting type=\"qstring\" name=\"n\" value=\"" + paths.toUtf8() + "\"/>"
                  "<setting type=\"int\" value=\"" + later.toUtf8() + "\"/></version>"
                  "<version build=\"25.2.0\"><setting type=\"QString\" value=\"" + other.toUtf8() + "\"/>"
                  "<setting type=\"QString\" value=\"" + w.data.scratch("missing.xml").toUtf8() + "\"/></version>"
                  "<version build=\"24.1.0\"><setting type=\"QString\" value=\"" + later.toUtf8() + "\"/></version>"
                  "</profileoverrides><profileoverrides><version build=\"*\"><setting type=\"QString\" value=\"" +
                      later.toUtf8() + "\"/></version></profileoverrides></root>");

    const QString list = GetProfileOverridesListPath(CKrString("velmc"), CKrString("Velm"));
    CHECK(ReadProfileOverridesList(list, CKrString("25.2.0")) == QStringList({paths, other}));
    CHECK(ReadProfileOverridesList(list, CKrString("26.0.0")) == QStringList({paths}));

    CKrProfileImpl* work = w.add(QStringLiteral("Work"));
    CKrSettings& store = work->GetSettings();
    // The override brings "/A", which has to end up in front and only once, so "/B;/A" becomes
    // "/A;/B". In the other group "/X" goes before "/Y" and nothing is dropped.
    store.SetStringValue(CKrString("files"), CKrString("support_paths"), QStringLiteral("/B;/A"));
    store.SetStringValue(CKrString("tools"), CKrString("support_paths"), QStringLiteral("/Y"));
    REQUIRE(store.Save());
    REQUIRE(w.manager.SetActiveProfile(work) == kProfileOk); // the first activation
    CHECK(store.GetStringValue(CKrString("files"), CKrString("support_paths")) == "/A;/B");
    CHECK(store.GetStringValue(CKrString("tools"), CKrString("support_paths")) == "/X;/Y");
    CHECK_FALSE(store.ContainsGroup(CKrString("tools/deep"))); // three parts: skipped
    CHECK_FALSE(store.ContainsKey(CKrString("files"), CKrString("text_editor")));

    // A switch takes no overrides, nor does the fixed profile.
    CKrProfileImpl* second = w.add(QStringLiteral("Second"));
    REQUIRE(w.manager.SetActiveProfile(second) == kProfileOk);
    CHECK_FALSE(second->GetSettings().ContainsKey(CKrString("files"), CKrString("support_paths")));
    w.manager.GetFixedProfileImpl()->Load(2);
    CHECK_FALSE(w.manager.GetFixedProfile()->GetSettings().ContainsGroup(CKrString("files")));
}

// Changes one permission at a time on the list, the overrides file or one of their folders, and
// expects the override to have no effect until the permission is put back.
TEST_CASE("profile overrides: a file another user could have written is ignored and logged")
{
    ProfileWorld w;
    const QString machine = w.data.scratch("machine");
    EnvironmentValue all("ALLUSERSPROFILE", QFile::encodeName(machine));
    const QString folder = machine + QStringLiteral("/Velm/velmc");
    const QString list = GetProfileOverridesListPath(CKrString("velmc"), CKrString("Velm"));
    const QString overrides = w.data.scratch("imposed/editor.xml");
    writeTextFile(overrides, settingsXml("files", stringSetting("text_editor", "vi")));
    writeTextFile(list, "<profileoverrides><version build=\"*\"><setting type=\"QString\" value=\"" +
                            overrides.toUtf8() + "\"/></version></profileoverrides>");
    const QString log = GetNewLogger().logFilePath(CKrString("vc_system_logfile.log"));
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto folderMode = ownerOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Reads the list and applies its files to a new store in each call, so a value from an earlier
    // call cannot remain. It gives true only when both the list and the overrides file were
    // accepted.
    const auto applied = [&] {
        CKrSettingsImpl store(0, CKrString(w.data.scratch("target.xml")), 0);
        for (const QString& file : ReadProfileOverridesList(list, CKrString("25.2.0")))
            ApplyProfileOverrides(store, file);
        return store.GetStringValue(CKrString("files"), CKrString("text_editor")) == QLatin1String("vi");
    };
    // Without this starting point the refusals below could pass for another reason, such as a
    // wrong path.
    REQUIRE(applied()); // owned by the user running the tests, written by nobody else

    // path is what gets the new permissions and may be a folder; the log then still has to name
    // the file inside it.
    struct Row
    {
        const char* what;
        QString path;
        QFile::Permissions permissions;
        QString named; // the file the log line names
    };
    for (const Row& row : {Row{"list writable by others", list, ownerOnly | QFile::WriteOther, list},
                           Row{"list's folder writable by its group", folder, folderMode | QFile::WriteGroup, list},
                           Row{"overrides file writable by its group", overrides, ownerOnly | QFile::WriteGroup, overrides},
                           Row{"overrides folder writable by others", QFileInfo(overrides).absolutePath(),
                               folderMode | QFile::WriteOther, overrides}}) {
        CAPTURE(row.what);
        const QFile::Permissions before = QFile::permissions(row.path);
        REQUIRE(QFile::setPermissions(row.path, row.permissions));
        // The log is kept between rows, so its size is noted first and only the text added after
        // it is searched. A line from an earlier row cannot satisfy the check.
        const qint64 logged = QFileInfo(log).size();
        CHECK_FALSE(applied());
        // Restored before anything below can end the test, so that the next row starts from
        // accepted permissions and the scratch files stay as they were.
        QFile::setPermissions(row.path, before);
        QFile file(log);
        REQUIRE(file.open(QIODevice::ReadOnly));
        file.seek(logged);
        const QString added = QString::fromUtf8(file.readAll());
        CHECK(added.contains(QStringLiteral("The profile overrides file \"%1\" is ignored").arg(QDir::toNativeSeparators(row.named))));
        // With the old permissions back the override works again, which ties the refusal to the
        // changed permission alone.
        CHECK(applied());
    }
}

TEST_CASE("profile: a worker process of the automated tests writes no profile file")
{
    // Both runs are in the automated-test mode; only the worker writes nothing.
    EnvironmentValue atf("ATFINSTANCEID", "7");
    for (const bool worker : {false, true}) {
        CAPTURE(worker);
        // Stands before the ProfileWorld, so the variable is set while the world is built and is
        // restored only after the world is gone. The run that is no worker gets a null value,
        // which removes the variable.
        EnvironmentValue ratio("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO", worker ? QByteArray("1.5") : QByteArray());
        ProfileWorld w;
        CKrProfileImpl* work = w.add(QStringLiteral("Work"));
        REQUIRE(w.manager.SetActiveProfile(work) == kProfileOk);
        work->GetSettings().SetIntValue(CKrString("preferences_display"), CKrString("color"), 3);
        // A worker's save reports failure, so a caller can see that nothing was written.
        CHECK(work->Save() == !worker);
        w.manager.ShutDown();
        QDir().mkpath(w.data.profiles() + QStringLiteral("/Spare"));
        // Written by the test itself and thus present in both runs. That is why the list below
        // asks only for the copy in this folder, which PrepareDefaultProfiles would have to make.
        writeTextFile(w.data.profiles() + QStringLiteral("/Spare/profile.xml"), settingsXml("g", stringSetting("k", "v")));
        PrepareDefaultProfiles(w.data.profiles(), &w.manager);
        for (const char* file : {"/Work/profile.xml", "/Work/profile_copy.xml", "/profile_fixed.xml",
                                 "/profile_fixed_copy.xml", "/Spare/profile_copy.xml"}) {
            CAPTURE(file);
            // One condition covers both runs: every file has to exist without the worker setting
            // and none with it.
            CHECK(QFileInfo::exists(w.data.profiles() + QLatin1String(file)) == !worker);
        }
    }
}

// The variable OSMODE has two values at once, 33 in the source's store and 7 live, and each check
// tells which of them was used.
TEST_CASE("profile: a copy takes the source's variables from its store, not the live ones")
{
    ProfileWorld w;
    CKrProfileImpl* active = w.add(QStringLiteral("Active"));
    CKrProfileImpl* source = w.add(QStringLiteral("Source"));
    source->GetSettings().SetIntValue(CKrString("variables"), CKrString("OSMODE"), 33);
    source->SetDescription(CKrString("the source"));
    source->GetSystemPreferences().SetMaxArray(5);
    source->SaveContents();
    REQUIRE(source->SaveSettingsFile());
    w.neighbours.liveOsmode = 7;
    REQUIRE(w.manager.SetActiveProfile(active) == kProfileOk);
    w.neighbours.liveOsmode = 7; // what the user set in the active profile
    // Emptied after the activation, so that a LoadVariables entry found later can only come from
    // the copy.
    w.neighbours.log.clear();

    // The copy must not pass through the live variables: loading the source's 33 there would
    // overwrite what the user of the active profile has set.
    REQUIRE(w.manager.CopyProfile(CKrString("Target"), CKrString("Source"), CKrString("copied")) == kProfileOk);
    CHECK(w.neighbours.liveOsmode == 7);
    CHECK_FALSE(w.neighbours.log.contains(QStringLiteral("LoadVariables")));
    CKrProfile* target = w.manager.FindProfileByName(CKrString("Target"));
    REQUIRE(target);
    CHECK(target->GetName() == "Target");
    CHECK(target->GetDescription() == "copied");
    CHECK(target->GetSystemPreferences().GetMaxArray() == 5);
    // Read from the target's own file, so the 33 is known to have been written and not just held
    // in memory.
    auto reread = CreateKrSettingsStore(0, CKrString(w.data.profiles() + QStringLiteral("/Target/profile.xml")), 0);
    REQUIRE(reread->Load());
    CHECK(reread->GetValue<int>(CKrString("variables"), CKrString("OSMODE")) == 33);
    // The active profile saves its own value, not the copied one.
    w.manager.SaveProfile(CKrString("Active"));
    // 33 here would mean that the copy had leaked into the live variables and from there into the
    // active profile.
    CHECK(active->GetSettings().GetValue<int>(CKrString("variables"), CKrString("OSMODE")) == 7);
}

TEST_CASE("profile: reset goes back to the baseline written with the first save")
{
    ProfileWorld w;
    CKrProfileImpl* work = w.add(QStringLiteral("Work"));
    // The baseline is there as soon as the profile has been added, before anything in it is
    // changed.
    REQUIRE(QFileInfo::exists(w.data.profiles() + QStringLiteral("/Work/profile_copy.xml")));
    // The 12 is saved to the profile file before the reset. Going back to the last save would
    // therefore keep 12, and only the baseline gives 100000.
    work->GetSystemPreferences().SetMaxArray(12);
    REQUIRE(w.manager.SaveProfile(CKrString("Work")) == kProfileOk);
    CHECK(w.manager.ResetProfile(CKrString("Work")) == kProfileOk);
    CHECK(work->GetSystemPreferences().GetMaxArray() == 100000);
    CHECK(work->GetName() == "Work");
}

TEST_CASE("aliases: resolving what the user typed")
{
    ProfileDataFolder data;
    const QString folder = data.scratch("aliases");
    // The records cover a chain (A to B to C), a loop (X and Y name each other), a name with a
    // leading underscore, a record without a command and a command in lower case.
    writeTextFile(folder + QStringLiteral("/b.xml"),
                  "<aliases><record alias=\"L\" command=\"line\"/><record alias=\"A\" command=\"B\"/>"
                  "<record alias=\"B\" command=\"C\"/><record alias=\"X\" command=\"Y\"/>"
                  "<record alias=\"Y\" command=\"X\"/><record alias=\"_Q\" command=\"QSAVE\"/>"
                  "<record alias=\"NOCMD\"/><record alias=\"CO\" command=\"COPY\"/></aliases>");
    // Defines CO as well, with another command. The expected answer is COPY, so the record in
    // b.xml has to win although this file is written later.
    writeTextFile(folder + QStringLiteral("/A.xml"), "<aliases><record alias=\"CO\" command=\"CONE\"/></aliases>");
    // The record is not closed, so the file does not parse and its LIST must not replace the LINE
    // from b.xml.
    writeTextFile(folder + QStringLiteral("/c.xml"), "<aliases><record alias=\"L\" command=\"LIST\"></aliases>");
    KrAliasMaps maps;
    LoadAliasFolder(folder, maps);

    struct Case
    {
        const char* typed;
        const char* answer;
    };
    // A chain is followed to its end, so "a" gives C, while the loop at "x" ends with the typed
    // text. Case does not matter, and "q" finds _Q. A space before the name and a line break after
    // it are ignored, but in "l \n" a space follows the name, so no alias matches and the text
    // comes back unchanged, spaces and line break included.
    const Case cases[] = {
        {" l\n", "LINE"},       {"a", "C"},        {"x", "x"},          {" Other \n", " Other \n"},
        {"q", "QSAVE"},         {"nocmd", ""},     {"co", "COPY"},      {"l \n", "l \n"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.typed);
        CHECK(ResolveAliasText(maps, QString::fromLatin1(c.typed)) == QString::fromLatin1(c.answer));
    }
}

// Reading an alias file also leaves a .bak and an .original beside it. A file that does not parse
// must leave neither, or a damaged text would be kept as the copy.
TEST_CASE("aliases: copies are written once, and only for files that parse")
{
    ProfileDataFolder data;
    const QString folder = data.scratch("aliases");
    const QString good = folder + QStringLiteral("/user.xml"), bad = folder + QStringLiteral("/broken.xml");
    writeTextFile(good, "<aliases><record alias=\"L\" command=\"LINE\"/></aliases>");
    writeTextFile(bad, "<aliases><record alias=");
    KrAliasMaps maps;
    CHECK(ReadAliasFile(good, maps));
    CHECK_FALSE(ReadAliasFile(bad, maps));
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/broken.bak")));
    CHECK_FALSE(QFileInfo::exists(folder + QStringLiteral("/broken.original")));
    // Kept in memory to be compared byte for byte after the second read.
    const QByteArray first = readTextFile(folder + QStringLiteral("/user.bak"));
    CHECK(first.contains("LINE"));
    CHECK(readTextFile(folder + QStringLiteral("/user.original")).contains("LINE"));

    // The file now says LIST. The second read has to bring that into the maps, while both copies
    // keep the LINE of the first read.
    writeTextFile(good, "<aliases><record alias=\"L\" command=\"LIST\"/></aliases>");
    CHECK(ReadAliasFile(good, maps));
    CHECK(maps.aliases.value(QStringLiteral("L")) == "LIST");
    CHECK(readTextFile(folder + QStringLiteral("/user.bak")) == first);
    CHECK(readTextFile(folder + QStringLiteral("/user.original")).contains("LINE"));
}

TEST_CASE("aliases: the active profile reads its alias folder when it is activated")
{
    ProfileWorld w;
    const QString folder = w.data.scratch("aliases");
    writeTextFile(folder + QStringLiteral("/acad.xml"), "<aliases><record alias=\"C\" command=\"CIRCLE\"/></aliases>");
    CKrProfileImpl* work = w.add(QStringLiteral("Work"));
    // The folder is set and saved before the activation, since the activation is what reads the
    // aliases.
    ProfileWorld::files(work).aliasPath = CKrString(folder);
    work->SaveContents();
    REQUIRE(work->SaveSettingsFile());
    REQUIRE(w.manager.SetActiveProfile(work) == kProfileOk);
    CHECK(work->ResolveAlias(CKrString("c")) == "CIRCLE");
}

// Prepares a folder holding a fixed and a named default profile, then compares each profile file
// with its copy.
TEST_CASE("default profiles: each gets a reset copy of its prepared state")
{
    ProfileWorld w;
    const QString folder = w.data.scratch("defaults/Profiles");
    writeTextFile(folder + QStringLiteral("/profile_fixed.xml"), settingsXml("profile", stringSetting("name", "fixed")));
    writeTextFile(folder + QStringLiteral("/Office/profile.xml"),
                  settingsXml("preferences_system", "<setting name=\"MaxArray\" type=\"int\" value=\"9\"/>"));
    // An older copy is already there; the comparison below fails if it is left in place.
    writeTextFile(folder + QStringLiteral("/Office/profile_copy.xml"), "stale");
    writeTextFile(folder + QStringLiteral("/profile_fixed_copy.xml.keep"), "x");
    PrepareDefaultProfiles(folder, &w.manager);

    CHECK(readTextFile(folder + QStringLiteral("/profile_fixed_copy.xml")) ==
          readTextFile(folder + QStringLiteral("/profile_fixed.xml")));
    const QByteArray prepared = readTextFile(folder + QStringLiteral("/Office/profile.xml"));
    CHECK(prepared.contains("\"Office\"")); // its name was written with the prepared contents
    // The copy equals the file as it is after the preparation, with the name in it, so a reset
    // does not lose what the preparation added.
    CHECK(readTextFile(folder + QStringLiteral("/Office/profile_copy.xml")) == prepared);
    auto store = CreateKrSettingsStore(0, CKrString(folder + QStringLiteral("/Office/profile.xml")), 0);
    REQUIRE(store->Load());
    // The setting supplied with the default profile has to survive when the prepared contents are
    // written.
    CHECK(store->GetValue<int>(CKrString("preferences_system"), CKrString("MaxArray")) == 9);
    // Nothing was written below the running version's profiles folder.
    CHECK_FALSE(QFileInfo::exists(w.data.profiles() + QStringLiteral("/Office")));
}
