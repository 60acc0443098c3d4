/*
 * Tests registry keys that are stored in two files, one for the local machine and one for the
 * current user. A RegistryKey acts as a handle on a path: several objects, often spelled in
 * different case, have to see the same stored values, so the cases write through one and read
 * through another. The steps within a case build on each other, as later counts and listings
 * depend on earlier writes and removals.
 */
#include "KrWinRegistry.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// The folder is built before the constructor body names files in it, and the destructor body
// resets the paths before the folder is deleted. Each case starts with neither file present.
struct RegistryFiles
{
    QTemporaryDir dir;
    RegistryFiles() { KrWin::SetRegistryFiles(dir.filePath("machine.ini"), dir.filePath("user.ini")); }
    ~RegistryFiles() { KrWin::SetRegistryFiles(QString(), QString()); }
};
} // namespace

TEST_CASE_FIXTURE(RegistryFiles, "registry keys keep their values per root and match names ignoring case")
{
    // This constructor takes the root from the first part of the path; the one used below gets it
    // as a separate argument. Both have to lead to the same key.
    KrWin::RegistryKey machine(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Velm\\CrashHandling"));
    CHECK_FALSE(machine.exists());
    CHECK_FALSE(machine.value(QStringLiteral("OutputOverride")).isValid());
    REQUIRE(machine.setValue(QStringLiteral("OutputOverride"), QStringLiteral("/data/crash")));
    CHECK(machine.exists());

    KrWin::RegistryKey sameIgnoringCase(KrWin::RegistryRoot::LocalMachine, QStringLiteral("software\\velm\\crashhandling"));
    CHECK(sameIgnoringCase.stringValue(QStringLiteral("outputoverride")) == "/data/crash");
    // The same path under the other root stays absent, so the two roots do not share values.
    CHECK_FALSE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Velm\\CrashHandling")).exists());

    KrWin::RegistryKey apps(KrWin::RegistryRoot::CurrentUser, QStringLiteral("Software\\Velm\\Apps"));
    // Neither Apps nor MyAddIn was created before; writing the value is enough to bring the path
    // into being.
    REQUIRE(apps.subKey(QStringLiteral("MyAddIn")).setValue(QStringLiteral("LOADER"), QStringLiteral("/opt/a.so")));
    REQUIRE(apps.subKey(QStringLiteral("MyAddIn")).setValue(QStringLiteral("LOADCTRLS"), 14));
    // MyAddIn is listed once although two values lie under it, and in the spelling used for
    // writing.
    CHECK(apps.subKeyNames() == QStringList{QStringLiteral("MyAddIn")});
    CHECK(apps.subKey(QStringLiteral("myaddin")).value(QStringLiteral("loadctrls")).toInt() == 14);
    CHECK(apps.subKey(QStringLiteral("MyAddIn")).valueNames().size() == 2);
    CHECK(apps.subKey(QStringLiteral("MyAddIn")).removeValue(QStringLiteral("loader")));
    // The removal matched "loader" with LOADER, and the value left over keeps its written case.
    CHECK(apps.subKey(QStringLiteral("MyAddIn")).valueNames() == QStringList{QStringLiteral("LOADCTRLS")});

    // A root without a file behind it still gives a usable object, whose writes fail and whose key
    // does not exist.
    KrWin::RegistryKey bogus(QStringLiteral("HKEY_CLASSES_ROOT\\X"));
    CHECK_FALSE(bogus.setValue(QStringLiteral("a"), 1));
    CHECK_FALSE(bogus.exists());
}

TEST_CASE_FIXTURE(RegistryFiles, "a key goes with its values and subkeys, its parent stays; an empty key exists")
{
    KrWin::RegistryKey classes(KrWin::RegistryRoot::CurrentUser, QStringLiteral("Software\\Classes"));
    const KrWin::RegistryKey clsid = classes.subKey(QStringLiteral("CLSID"));
    const KrWin::RegistryKey thing = clsid.subKey(QStringLiteral("{ABC}"));
    REQUIRE(thing.setValue(QString(), QStringLiteral("Thing Class")));
    REQUIRE(thing.subKey(QStringLiteral("LocalServer32")).setValue(QString(), QStringLiteral("/opt/velmc")));
    // create() makes a key without values. It has to exist while its list of names stays empty, so
    // whatever marks it as present must not be listed.
    REQUIRE(thing.subKey(QStringLiteral("Programmable")).create());
    CHECK(thing.subKey(QStringLiteral("Programmable")).exists());
    CHECK(thing.subKey(QStringLiteral("Programmable")).valueNames().isEmpty());
    // The default value is the value of the empty name.
    CHECK(thing.stringValue(QString()) == "Thing Class");
    // The default value does count as a name, the empty one.
    CHECK(thing.valueNames() == QStringList{QString()});
    CHECK(thing.subKeyNames().size() == 2);

    // Removes through a new object with other case. `thing` still names the path and has to see
    // that the key and everything below it are gone.
    CHECK(clsid.subKey(QStringLiteral("{abc}")).remove());
    CHECK_FALSE(thing.exists());
    CHECK_FALSE(thing.subKey(QStringLiteral("LocalServer32")).exists());
    // CLSID never got a value of its own, it came into being through {ABC}. Losing that last
    // subkey must not make it vanish.
    CHECK(clsid.exists());
    CHECK(clsid.subKeyNames().isEmpty());
    // Gone already: nothing to do.
    CHECK(thing.remove());
    // Removing a key that never existed counts as success, just like removing one twice.
    CHECK(KrWin::RegistryKey(KrWin::RegistryRoot::CurrentUser, QStringLiteral("No\\Such\\Key")).remove());
    CHECK(clsid.remove());
    CHECK_FALSE(clsid.exists());
    // The same rule one level up: Classes has neither values nor subkeys left and still exists.
    CHECK(classes.exists());
}

TEST_CASE_FIXTURE(RegistryFiles, "values keep their Windows type; the other roots are empty and refuse writes")
{
    const KrWin::RegistryKey key(QStringLiteral("HKEY_CURRENT_USER\\Software\\Typed"));
    REQUIRE(key.setTypedValue(QStringLiteral("d"), KrWin::RegDword, 42));
    REQUIRE(key.setTypedValue(QStringLiteral("be"), KrWin::RegDwordBigEndian, 0x01020304));
    REQUIRE(key.setTypedValue(QStringLiteral("q"), KrWin::RegQword, qlonglong(-1)));
    REQUIRE(key.setTypedValue(QStringLiteral("m"), KrWin::RegMultiString, QStringList{"a", "b"}));
    // The length is given because the first byte is zero, which would otherwise end the array at
    // once.
    REQUIRE(key.setTypedValue(QStringLiteral("b"), KrWin::RegBinary, QByteArray("\x00\x01\xff", 3)));
    REQUIRE(key.setTypedValue(QString(), KrWin::RegExpandString, QStringLiteral("%HOME%")));
    // Type 6 is refused, so "x" is missing from the count of names further down.
    CHECK_FALSE(key.setTypedValue(QStringLiteral("x"), KrWin::RegistryType(6), QStringLiteral("link")));
    REQUIRE(key.setValue(QStringLiteral("plain"), QStringLiteral("text")));

    struct Row
    {
        const char* name;
        int type;
        QVariant value;
    };
    // The big-endian number comes back as the same number, not with its bytes swapped. "D" was
    // written as "d", so the type has to be found ignoring case, like the value.
    const Row rows[] = {
        {"D", KrWin::RegDword, 42u},
        {"be", KrWin::RegDwordBigEndian, 0x01020304u},
        {"q", KrWin::RegQword, qlonglong(-1)},
        {"m", KrWin::RegMultiString, QStringList{"a", "b"}},
        {"b", KrWin::RegBinary, QByteArray("\x00\x01\xff", 3)},
        {"", KrWin::RegExpandString, QStringLiteral("%HOME%")},
        {"plain", KrWin::RegString, QStringLiteral("text")},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // -1 is also the answer for an absent value, so a call that leaves the type alone cannot
        // pass for a match.
        int type = -1;
        const QVariant value = key.typedValue(QString::fromLatin1(row.name), &type);
        CHECK(type == row.type);
        CHECK(value == row.value);
    }
    // Starts at 0 so that the -1 expected below has to come from the call.
    int type = 0;
    CHECK_FALSE(key.typedValue(QStringLiteral("absent"), &type).isValid());
    CHECK(type == -1);
    // The type entries are hidden; an untyped write forgets the type.
    CHECK(key.valueNames().size() == 7);
    // "d" held a number with a type until now. If the old type stayed behind, the text would be
    // reported as RegDword.
    REQUIRE(key.setValue(QStringLiteral("d"), QStringLiteral("now text")));
    key.typedValue(QStringLiteral("d"), &type);
    CHECK(type == KrWin::RegString);
    REQUIRE(key.removeValue(QStringLiteral("q")));
    // "d" was overwritten, not added, so removing "q" leaves six; its type entry must not turn up
    // as a name.
    CHECK(key.valueNames().size() == 6);

    for (const char* root : {"HKEY_CLASSES_ROOT", "hkey_users", "HKEY_CURRENT_CONFIG"}) {
        CAPTURE(root);
        const KrWin::RegistryKey other(QString::fromLatin1(root) + QStringLiteral("\\Software"));
        // Taking an unknown root for one of the two real ones would let the writes below land in a
        // real file.
        CHECK(other.root() != KrWin::RegistryRoot::LocalMachine);
        CHECK(other.root() != KrWin::RegistryRoot::CurrentUser);
        CHECK_FALSE(other.setTypedValue(QStringLiteral("a"), KrWin::RegString, QStringLiteral("b")));
        CHECK_FALSE(other.create());
        CHECK(other.valueNames().isEmpty());
    }
}
