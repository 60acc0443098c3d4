// The settings of an earlier version at the first start of this one: what the
// migration carries over, and the request of a start with "/migration".
#include "KrProcessTestKit.h"
#include <doctest/doctest.h>
#include <QFile>
#include <QFileInfo>
#include <csignal>

using namespace KrProcessTest;

namespace {
// The missing parent folders are created first, and an existing file is replaced whole. A failed
// REQUIRE ends the test case, so no start runs on half-made settings. The file is closed when the
// function returns, which puts its bytes on disk before a program is started.
void writeFile(const QString& path, const QByteArray& bytes)
{
    REQUIRE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The closing tag follows the groups directly, so a caller ends its groups with a newline. Empty
// groups give a well-formed file without any setting.
QByteArray settingsFile(const QByteArray& groups)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n" + groups + "</settings>\n";
}

// An earlier version's folder as its program left it: the fixed profile
// naming the current profile "Work", whose PICKBOX the user set to 9, and
// files of the user's own in the folders that the migration copies.
void writeEarlierVersion(const QString& folder)
{
    const QByteArray fixed = settingsFile("  <group name=\"variables\">\n"
                                          "    <setting type=\"QString\" name=\"cprofile\" value=\"Work\"/>\n"
                                          "  </group>\n");
    writeFile(folder + QStringLiteral("/Profiles/profile_fixed.xml"), fixed);
    writeFile(folder + QStringLiteral("/Profiles/profile_fixed_copy.xml"), fixed);
    // The folder's name has to equal the value of "cprofile" above, as that is how the fixed
    // profile names this one.
    writeFile(folder + QStringLiteral("/Profiles/Work/profile.xml"),
              settingsFile("  <group name=\"variables\">\n"
                           "    <setting type=\"short\" name=\"pickbox\" value=\"9\"/>\n"
                           "  </group>\n"));
    // The copy holds no groups: of the two files only profile.xml carries the pickbox value that
    // the first test looks for.
    writeFile(folder + QStringLiteral("/Profiles/Work/profile_copy.xml"), settingsFile(""));
    writeFile(folder + QStringLiteral("/RichLine Styles/mine.mln"), "*MINE,mine\n");
    writeFile(folder + QStringLiteral("/Linestyles/mine.lin"), "*MINE,mine\nA,1,-1\n");
    writeFile(folder + QStringLiteral("/Support/mine.pat"), "*MINE,mine\n0, 0,0, 0,1\n");
}

// Called once the log shows the event loop, so that SIGTERM ends a complete start. CHECK instead
// of REQUIRE lets the test go on to the files when the exit status is wrong.
void stopAndCheck(Velmc& velmc)
{
    velmc.signal(SIGTERM);
    CHECK_MESSAGE(velmc.finish() == 0, velmc.report());
}
} // namespace

TEST_CASE("the first start after an earlier version takes its settings over: the current profile with its "
          "variables, the multiline styles, line styles and hatch patterns of the user's folders")
{
    Folders folders;
    const QString appData = folders.appData(QStringLiteral("a"));
    // The earlier version lies in a folder of its own inside the data folder and has to be there
    // before the program first runs.
    writeEarlierVersion(appData + QStringLiteral("/24.1.0"));
    // The machine asks for the migration without the dialog.
    const QString machine = folders.path(QStringLiteral("machine"));
    writeFile(machine + QStringLiteral("/Velm/Account.conf"), "[account]\nhidden_migration=1\n");
    {
        // XDG_CONFIG_DIRS names the folder above "Velm", as settings files are looked up by
        // organization below it.
        Velmc velmc(folders, QStringLiteral("a"), {}, {{QStringLiteral("XDG_CONFIG_DIRS"), machine}});
        // The newline belongs to the text: without it the earlier phase "Execute Application
        // Initiation" would end the wait too.
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        stopAndCheck(velmc);
    }
    for (const char* file : {"RichLine Styles/mine.mln", "Linestyles/mine.lin", "Support/mine.pat"}) {
        CAPTURE(file);
        CHECK(QFileInfo(appData + QLatin1Char('/') + QLatin1String(file)).isFile());
    }
    // The file locations keep multiline styles in one folder only.
    CHECK_FALSE(QFileInfo::exists(appData + QStringLiteral("/Richline Styles")));
    const QString profile = ReadText(appData + QStringLiteral("/Profiles/Work/profile.xml"));
    // The text leaves out the type attribute, so the check holds whatever type the value is stored
    // with.
    CHECK(profile.contains(QStringLiteral("name=\"pickbox\" value=\"9\"")));
    // The earlier version is left as it was.
    CHECK(QFileInfo(appData + QStringLiteral("/24.1.0/RichLine Styles/mine.mln")).isFile());
}

TEST_CASE("a start with /migration offers the migration once: the request is consumed when nobody answers the "
          "offer, and the current settings stay")
{
    Folders folders;
    const QString appData = folders.appData(QStringLiteral("a"));
    const QString marker = appData + QStringLiteral("/.migration");
    {
        // This start finds no earlier version and makes the current settings, so the one with the
        // switch is not the first.
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        stopAndCheck(velmc);
    }
    writeEarlierVersion(appData + QStringLiteral("/24.1.0"));
    writeFile(appData + QStringLiteral("/Support/own.pat"), "*OWN,own\n0, 0,0, 0,1\n");
    // The starts share this log. Left in place, its old "Execute Application" line would end the
    // next wait at once.
    QFile::remove(appData + QStringLiteral("/logs/vc_system_logfile.log"));
    {
        // Without a screen nobody can answer the dialog: the offer counts as
        // cancelled.
        Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/migration")});
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        CHECK_MESSAGE(velmc.log().contains(QStringLiteral("offer not due, marker present")), velmc.report());
        stopAndCheck(velmc);
    }
    CHECK_FALSE(QFileInfo::exists(marker));
    CHECK(QFileInfo(appData + QStringLiteral("/Support/own.pat")).isFile());
    // "Work" exists only in the earlier version, so its absence here shows that nothing was
    // carried over.
    CHECK_FALSE(QFileInfo::exists(appData + QStringLiteral("/Profiles/Work")));
    QFile::remove(appData + QStringLiteral("/logs/vc_system_logfile.log"));
    {
        // The same start without the switch: the marker must not bring the offer back.
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        CHECK_MESSAGE(velmc.log().contains(QStringLiteral("offer not due, marker absent")), velmc.report());
        stopAndCheck(velmc);
    }
}

TEST_CASE("a start with /defaultfiles starts the settings again from the default files it names")
{
    Folders folders;
    const QString appData = folders.appData(QStringLiteral("a"));
    // The default files lie beside the program's folder: for /x/bin/velmc this gives /x/Default
    // Files.
    const QString defaults = QDir::cleanPath(QFileInfo(QStringLiteral(VELMC_PATH)).absolutePath() +
                                             QStringLiteral("/../Default Files"));
    // Without this file among the defaults, the check for it after the reset would say nothing
    // about the switch.
    REQUIRE(QFileInfo(defaults + QStringLiteral("/Support/acad.pat")).isFile());
    {
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        stopAndCheck(velmc);
    }
    // A file of the user's own tells a reset from a mere copy of the defaults over the folder: it
    // has to be gone afterwards.
    writeFile(appData + QStringLiteral("/Support/own.pat"), "*OWN,own\n0, 0,0, 0,1\n");
    QFile::remove(appData + QStringLiteral("/logs/vc_system_logfile.log"));
    {
        // The folder is an argument of its own after the switch, so the blank in its name needs no
        // quotes.
        Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/defaultfiles"), defaults});
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        CHECK_MESSAGE(velmc.log().contains(QStringLiteral("are reset to the defaults of")), velmc.report());
        stopAndCheck(velmc);
    }
    CHECK_FALSE(QFileInfo::exists(appData + QStringLiteral("/Support/own.pat")));
    CHECK(QFileInfo(appData + QStringLiteral("/Support/acad.pat")).isFile());
    // The session's crash folder is no setting: it stays.
    CHECK(QFileInfo(appData + QStringLiteral("/crashes")).isDir());
    CHECK_FALSE(ProfileFile(folders).isEmpty());
}
