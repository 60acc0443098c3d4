/*
 * Writes damaged, sound and locked INI bytes to temporary files, runs them through the checks in
 * KrWin, and compares what is left on disk, what QSettings then reads and what was reported. The
 * usual path is raw bytes, then CheckIniFile or OpenIniFile, then a look at the file, at its
 * ".damaged" neighbour and at the collected messages. The Reports fixture holds those messages, so
 * a check on their number also shows that an unchanged file is not reported twice. The last case
 * reaches the same checks through the registry and the native settings; it redirects process-wide
 * paths and has to put them back itself.
 */
#include "KrIniFile.h"
#include "KrWinRegistry.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <unistd.h>

namespace {
// A variant value whose string list declares 0x2f000002 items: Qt's INI
// reader throws std::bad_alloc at the first read of any key of its group.
const QByteArray kHugeList = "[General]\ncookies=@Variant(\\0\\0\\0\\v/\\0\\0\\x2)\n";

// WriteOnly truncates, so a second call on the same path leaves nothing of the first content. The
// bytes are flushed when the local QFile is destroyed, before the caller goes on. The folder has
// to exist already, or the REQUIRE ends the case.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file. Where the
// difference matters, the cases ask QFileInfo::exists as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects the damage reports for the time of a case.
struct Reports
{
    QStringList messages;
    Reports()
    {
        // The lambda holds this fixture's address, so the destructor has to take the reporter out
        // before the list is gone.
        KrWin::SetIniDamageReporter([this](const QString& m) { messages << m; });
    }
    ~Reports() { KrWin::SetIniDamageReporter(nullptr); }
};
} // namespace

TEST_CASE_FIXTURE(Reports, "a stored INI file that Qt's reader cannot read is kept aside, and what came before the damage is used")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cookies.ini"));
    const QString aside = file + QStringLiteral(".damaged");

    // An empty `kept` means that nothing readable came before the damage, and the file is then
    // expected to be gone rather than empty. `keys` has to be in sorted order, because the keys
    // read are sorted before the comparison.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QByteArray kept; // what stays in the file's place
        QStringList keys;
    };
    // Qt reads keys of [General] without a group prefix, so these two groups give "mode" and
    // "x/y".
    const QByteArray good = "[x]\ny=1\n[General]\nmode=2\n";
    // mid(10) cuts the ten characters of "[General]" and its line break, so the huge list lands in
    // the [General] group that `good` has already opened. In the junk row the group [z] is well
    // formed but comes after the damage, and is expected to be dropped with it: what is kept is a
    // prefix, not a selection of good lines.
    const Case cases[] = {
        {"a string list of 788 million items", kHugeList, {}, {}},
        {"a variant list of 2^31 items", "[a]\nk=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n", {}, {}},
        {"the same line after good groups", good + kHugeList.mid(10), good, {"mode", "x/y"}},
        {"junk after the settings", good + "\x01\x02\xff junk without a value\n[z]\nw=3\n", good, {"mode", "x/y"}},
        {"a group never closed, with no break at the end", good + "[open", good, {"mode", "x/y"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // One fixture serves the whole loop, so the messages of the row before have to go, or the
        // count of one below would fail.
        messages.clear();
        writeFile(file, c.bytes);
        // Narrowed to the owner so that the check further down can tell whether the file put back
        // in this place has the same permissions as the damaged one.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The place for the copy is already taken. The new damaged bytes have to replace the older
        // copy, not fail because of it.
        writeFile(aside, "an older damaged copy");
        CHECK_FALSE(KrWin::IsIniDataReadable(c.bytes));
        CHECK(KrWin::ReadableIniPrefix(c.bytes) == c.kept);

        CHECK(KrWin::CheckIniFile(file, "cookie jar") == KrWin::IniFileState::KeptAside);
        CHECK(readFile(aside) == c.bytes);
        // REQUIRE rather than CHECK, since first() must not be called on an empty list.
        REQUIRE(messages.size() == 1);
        CHECK(messages.first().contains(QStringLiteral("cookie jar")));
        CHECK(messages.first().contains(aside));
        if (c.kept.isEmpty()) {
            CHECK_FALSE(QFileInfo::exists(file));
            CHECK(messages.first().contains(QStringLiteral("defaults are used")));
        } else {
            CHECK(readFile(file) == c.kept);
            // Qt reports the rights of the owner and those of the current user separately. The
            // test owns the file, so both pairs of flags are expected.
            CHECK(QFile::permissions(file) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser));
            CHECK(messages.first().contains(QStringLiteral("the settings read before the damage are used")));
        }

        // The caller goes on at the same place with what was kept.
        const auto settings = KrWin::OpenIniFile(file, "cookie jar");
        // The check has already repaired the place, so this call has to succeed and must not add a
        // second message, which the size check below confirms.
        REQUIRE(settings);
        QStringList keys = settings->allKeys();
        keys.sort();
        CHECK(keys == c.keys);
        // Writing has to work both on the kept prefix and where no file is left; in the latter
        // case the sync creates it.
        settings->setValue(QStringLiteral("mode"), 1);
        settings->sync();
        CHECK(settings->status() == QSettings::NoError);
        CHECK(messages.size() == 1);
        QFile::remove(file);
    }
}

TEST_CASE_FIXTURE(Reports, "sound and missing INI files are left as they are")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sound.ini"));
    // A file that does not exist has a state of its own and is not treated as damage.
    CHECK(KrWin::CheckIniFile(file, "test") == KrWin::IniFileState::Missing);

    // The last line uses the same variant form as kHugeList, but with a list of one item, "a". The
    // form alone must not count as damage.
    const QByteArray sound = "[General]\nlist=a, b\nbytes=@ByteArray(xyz)\n"
                             "strings=@Variant(\\0\\0\\0\\v\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\x61)\n";
    writeFile(file, sound);
    CHECK(KrWin::CheckIniFile(file, "test") == KrWin::IniFileState::Sound);
    // Asking again about an unchanged file has to give the same answer.
    CHECK(KrWin::CheckIniFile(file, "test") == KrWin::IniFileState::Sound);
    CHECK(readFile(file) == sound);
    CHECK(messages.isEmpty());
    const auto settings = KrWin::OpenIniFile(file, "test");
    REQUIRE(settings);
    CHECK(settings->value(QStringLiteral("strings")).toStringList() == QStringList{QStringLiteral("a")});

    // A file that passed is tried again once it changes.
    writeFile(file, kHugeList);
    CHECK(KrWin::CheckIniFile(file, "test") == KrWin::IniFileState::KeptAside);
}

// Taking write permission from the folder stops entries in it from being renamed or created, while
// the file itself can still be read. The check can therefore find the damage but not move it.
TEST_CASE_FIXTURE(Reports, "a damaged INI file that cannot be moved is neither read nor written"
                  * doctest::skip(::geteuid() == 0) *
                  doctest::description("root moves every file"))
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    REQUIRE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/app.ini");
    writeFile(file, kHugeList);
    // This has to follow writeFile, which could not create the file in a locked folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    CHECK(KrWin::CheckIniFile(file, "test") == KrWin::IniFileState::DamagedInPlace);
    // A null result keeps the caller from reading the damaged file or saving over it; the bytes
    // are compared right after.
    CHECK_FALSE(KrWin::OpenIniFile(file, "test"));
    CHECK(readFile(file) == kHugeList);
    CHECK_FALSE(messages.isEmpty());
    // Without write permission the temporary folder could not delete the file inside when it is
    // cleaned up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_CASE_FIXTURE(Reports, "the registry and the native settings go through the check")
{
    QTemporaryDir dir;
    SUBCASE("registry")
    {
        const QString user = dir.filePath(QStringLiteral("user.ini"));
        KrWin::SetRegistryFiles(dir.filePath(QStringLiteral("machine.ini")), user);
        // Qt's INI format writes a slash within a key as a backslash, so these lines are
        // Software/Velm/kept and Software/Velm/angleplatform. The good value stands first and so
        // belongs to the readable prefix.
        writeFile(user, "[Software]\nVelm\\kept=1\nVelm\\angleplatform=@Variant(\\0\\0\\0\\v/\\0\\0\\x2)\n");
        KrWin::RegistryKey key(KrWin::RegistryRoot::CurrentUser, QStringLiteral("Software\\Velm"));
        // This first read meets the damage: the value comes back invalid instead of an exception
        // reaching the caller, and the file is moved aside on the way.
        CHECK_FALSE(key.value(QStringLiteral("angleplatform")).isValid());
        CHECK(QFileInfo::exists(user + QStringLiteral(".damaged")));
        CHECK(key.value(QStringLiteral("kept")).toInt() == 1); // read before the damage
        // The write goes into the file that holds the kept prefix, so "kept" has to survive it.
        CHECK(key.setValue(QStringLiteral("angleplatform"), QStringLiteral("warp")));
        CHECK(key.stringValue(QStringLiteral("angleplatform")) == QStringLiteral("warp"));
        CHECK(key.value(QStringLiteral("kept")).toInt() == 1);
        // The registry paths outlive this case and would otherwise go on naming files in a deleted
        // folder.
        KrWin::SetRegistryFiles(QString(), QString());
    }
    SUBCASE("a damaged machine registry stays in place and is ignored")
    {
        const QString machine = dir.filePath(QStringLiteral("machine.ini"));
        KrWin::SetRegistryFiles(machine, dir.filePath(QStringLiteral("user.ini")));
        // OutputOverride stands before the damage and would be part of a readable prefix. It is
        // still expected to be invalid below, because a damaged machine file is ignored as a
        // whole, unlike the user's file.
        const QByteArray damaged = "[SOFTWARE]\nVelm\\CrashHandling\\OutputOverride=/x\n"
                                   "Velm\\big=@Variant(\\0\\0\\0\\v/\\0\\0\\x2)\n";
        writeFile(machine, damaged);
        KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Velm\\CrashHandling"));
        CHECK_FALSE(key.value(QStringLiteral("OutputOverride")).isValid());
        CHECK_FALSE(key.exists());
        // A write has to fail too, as it would otherwise replace the damaged file that is to stay
        // in place.
        CHECK_FALSE(key.setValue(QStringLiteral("OutputOverride"), QStringLiteral("/y")));
        CHECK(readFile(machine) == damaged);
        CHECK_FALSE(QFileInfo::exists(machine + QStringLiteral(".damaged")));
        // Reported once, with the file, until it changes.
        REQUIRE(messages.size() == 1);
        CHECK(messages.first().contains(machine));
        CHECK(messages.first().contains(QStringLiteral("left in place and ignored")));
        // The same key object has to see the new value, so the earlier verdict must not stick to
        // the key or to the path. A sound file adds no message.
        writeFile(machine, "[SOFTWARE]\nVelm\\CrashHandling\\OutputOverride=/z\n");
        CHECK(key.stringValue(QStringLiteral("OutputOverride")) == QStringLiteral("/z"));
        CHECK(messages.size() == 1);
        KrWin::SetRegistryFiles(QString(), QString());
    }
    SUBCASE("native settings of the user and the system")
    {
        // QSettings has setPath but no matching getter. Settings for an organization alone lie
        // directly in the base folder of their scope, so the folder of their file name is the path
        // to restore later.
        const auto folderOf = [](QSettings::Scope scope) {
            return QFileInfo(QSettings(QSettings::NativeFormat, scope, QStringLiteral("o")).fileName()).path();
        };
        // Both folders have to be read before setPath changes them.
        const QString userPath = folderOf(QSettings::UserScope), systemPath = folderOf(QSettings::SystemScope);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir.filePath(QStringLiteral("system")));
        QDir().mkpath(dir.filePath(QStringLiteral("user/Org")));
        writeFile(dir.filePath(QStringLiteral("user/Org/App.conf")), kHugeList);
        // Qt looks in the organization's file for keys that the application's file lacks. "shared"
        // therefore has to be found even though App.conf itself is moved aside.
        writeFile(dir.filePath(QStringLiteral("user/Org.conf")), "[General]\nshared=1\n");
        const auto settings = KrWin::OpenNativeSettings(QSettings::UserScope, QStringLiteral("Org"),
                                                        QStringLiteral("App"), "application settings");
        REQUIRE(settings);
        CHECK(settings->value(QStringLiteral("shared")).toInt() == 1);
        CHECK_FALSE(settings->contains(QStringLiteral("cookies")));
        CHECK(QFileInfo::exists(dir.filePath(QStringLiteral("user/Org/App.conf.damaged"))));
        CHECK(messages.size() == 1);

        // A damaged file of the system stays where it is; the user's own
        // settings are read without the system's.
        messages.clear();
        QDir().mkpath(dir.filePath(QStringLiteral("system/Org")));
        // "systemwide" comes before the damage and still must not show up, as the system's file is
        // dropped whole.
        writeFile(dir.filePath(QStringLiteral("system/Org/App.conf")), "[General]\nsystemwide=1\n" + kHugeList.mid(10));
        // The first App.conf was moved aside above, so the user's file is written anew.
        writeFile(dir.filePath(QStringLiteral("user/Org/App.conf")), "[General]\nown=2\n");
        // Settings in user scope also fall back to the system's files in Qt, so a damaged file
        // there could spoil reading the user's own keys. The result has to come without that
        // fallback.
        const auto withSystem = KrWin::OpenNativeSettings(QSettings::UserScope, QStringLiteral("Org"),
                                                          QStringLiteral("App"), "application settings");
        REQUIRE(withSystem);
        CHECK(withSystem->value(QStringLiteral("own")).toInt() == 2);
        CHECK_FALSE(withSystem->contains(QStringLiteral("systemwide")));
        CHECK_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("system/Org/App.conf.damaged"))));
        CHECK(QFileInfo::exists(dir.filePath(QStringLiteral("system/Org/App.conf"))));
        CHECK(messages.size() == 1);
        // Asked for directly, the system's settings are refused with null. The file has not
        // changed, so the message count stays at one.
        CHECK_FALSE(KrWin::OpenNativeSettings(QSettings::SystemScope, QStringLiteral("Org"), QStringLiteral("App"),
                                              "machine-wide settings"));
        CHECK(messages.size() == 1);
        // setPath acts on the whole process, so later cases would otherwise look in the deleted
        // folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userPath);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemPath);
    }
}
