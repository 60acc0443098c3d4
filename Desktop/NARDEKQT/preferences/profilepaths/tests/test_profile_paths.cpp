/*
 * Checks the paths GetProfileSettingsPath returns and the folders it makes, against a user data
 * folder inside a temporary one. doctest runs the test case anew for each subcase, so each starts
 * with an empty folder and its own override. The override is declared after the temporary folder
 * and so ends first, putting the environment back before the folder is deleted.
 */
#include "KrPathMacros.h"
#include "KrProfilePaths.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Points the user data folder at a folder of the test; restores it after.
class UserDataOverride
{
public:
    explicit UserDataOverride(const QString& folder)
        : m_wasSet(qEnvironmentVariableIsSet("KR_HOLVANE_APPDATA_DIR")), m_old(qgetenv("KR_HOLVANE_APPDATA_DIR"))
    {
        // The old value is already saved by the initialisers above. InitUserDataOverrides has to
        // follow each change of the variable, here and in the destructor.
        qputenv("KR_HOLVANE_APPDATA_DIR", QFile::encodeName(folder));
        InitUserDataOverrides();
    }
    ~UserDataOverride()
    {
        if (m_wasSet)
            qputenv("KR_HOLVANE_APPDATA_DIR", m_old);
        else
            qunsetenv("KR_HOLVANE_APPDATA_DIR");
        InitUserDataOverrides();
    }

private:
    // Tells a variable that was not set from one set to an empty value; qgetenv gives an empty
    // array for both.
    bool m_wasSet;
    QByteArray m_old;
};
} // namespace

TEST_CASE("profile settings paths")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // Only a name so far: the first subcase leaves it to the tested function to make this folder.
    const QString base = dir.filePath(QStringLiteral("data"));
    UserDataOverride data(base);

    SUBCASE("file names and folders")
    {
        struct Case
        {
            int scope;
            const char* name;
            int kind;
            // Expected path below the base folder, with its leading slash.
            const char* file;
        };
        const Case cases[] = {
            {0, "", 0, "/Profiles/profile_fixed.xml"},    {0, "", 1, "/Profiles/profile_fixed_copy.xml"},
            {0, "Work", 0, "/Profiles/Work/profile.xml"}, {0, "Work", 1, "/Profiles/Work/profile_copy.xml"},
            {1, "", 0, "/profile_fixed.xml"},             {1, "Work 2", 1, "/Work 2/profile_copy.xml"},
        };
        for (const Case& c : cases) {
            CAPTURE(c.name);
            CAPTURE(c.scope);
            CHECK(GetProfileSettingsPath(c.scope, CKrString(c.name), c.kind) == base + QString::fromLatin1(c.file));
        }
        // The folders must be there after the calls alone: "Work" below Profiles for scope 0,
        // "Work 2" directly in the base folder for scope 1.
        CHECK(QFileInfo(base + QStringLiteral("/Profiles/Work")).isDir());
        CHECK(QFileInfo(base + QStringLiteral("/Work 2")).isDir());
        CHECK_FALSE(QFile::exists(base + QStringLiteral("/Profiles/Work/profile.xml"))); // only folders are made
    }
    SUBCASE("a folder that cannot be made gives no path")
    {
        REQUIRE(QDir().mkpath(base));
        // A file named "Profiles" stands where the folder should be, so both the fixed profile and
        // a named one of scope 0 must fail.
        QFile blocker(base + QStringLiteral("/Profiles"));
        REQUIRE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        CHECK(GetProfileSettingsPath(0, CKrString(), 0).isEmpty());
        CHECK(GetProfileSettingsPath(0, CKrString("Work"), 0).isEmpty());
        // The same one level down: the base folder is fine, but the profile's own folder is
        // blocked by a file.
        QFile profileBlocker(base + QStringLiteral("/Busy"));
        REQUIRE(profileBlocker.open(QIODevice::WriteOnly));
        profileBlocker.close();
        CHECK(GetProfileSettingsPath(1, CKrString("Busy"), 0).isEmpty());
    }
    SUBCASE("a name must be one plain folder name")
    {
        for (const char* name : {"a/b", "a\\b", "..", ".", "/abs/file.xml"}) {
            CAPTURE(name);
            CHECK(GetProfileSettingsPath(0, CKrString(name), 0).isEmpty());
        }
        // Had "a/b" got past the name check, making its folder would have left "a" behind.
        CHECK_FALSE(QFileInfo::exists(base + QStringLiteral("/Profiles/a")));
    }
}
