#include "KrWinRegistry.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct RegistryFiles
{
    QTemporaryDir dir;
    RegistryFiles() { KrWin::SetRegistryFiles(dir.filePath("machine.ini"), dir.filePath("user.ini")); }
    ~RegistryFiles() { KrWin::SetRegistryFiles(QString(), QString()); }
};
} // namespace

TEST_CASE_FIXTURE(RegistryFiles, "registry keys keep their values per root and match names ignoring case")
{
    KrWin::RegistryKey machine(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Velm\\CrashHandling"));
    CHECK_FALSE(machine.exists());
    CHECK_FALSE(machine.value(QStringLiteral("OutputOverride")).isValid());
    REQUIRE(machine.setValue(QStringLiteral("OutputOverride"), QStringLiteral("/data/crash")));
    CHECK(machine.exists());

    KrWin::RegistryKey sameIgnoringCase(KrWin::RegistryRoot::LocalMachine, QStringLiteral("software\\velm\\crashhandling"));
    CHECK(sameIgnoringCase.stringValue(QStringLiteral("outputoverride")) == "/data/crash");
    CHECK_FALSE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Velm\\CrashHandling")).exists());

    KrWin::RegistryKey apps(KrWin::RegistryRoot::CurrentUser, QStringLiteral("Software\\Velm\\Apps"));
    REQUIRE(apps.subKey(QStringLiteral("MyAddIn")).setValue(QStringLiteral("LOADER"), QStringLiteral("/opt/a.so")));
    REQUIRE(apps.subKey(QStringLiteral("MyAddIn")).setValue(QStringLiteral("LOADCTRLS"), 14));
    CHECK(apps.subKeyNames() == QStringList{QStringLiteral("MyAddIn")});
    CHECK(apps.subKey(QStringLiteral("myaddin")).value(QStringLiteral("loadctrls")).toInt() == 14);
    CHECK(apps.subKey(QStringLiteral("MyAddIn")).valueNames().size() == 2);
    CHECK(apps.subKey(QStringLiteral("MyAddIn")).removeValue(QStringLiteral("loader")));
    CHECK(apps.subKey(QStringLiteral("MyAddIn")).valueNames() == QStringList{QStringLiteral("LOADCTRLS")});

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
    REQUIRE(thing.subKey(QStringLiteral("Programmable")).create());
    CHECK(thing.subKey(QStringLiteral("Programmable")).exists());
    CHECK(thing.subKey(QStringLiteral("Programmable")).valueNames().isEmpty());
    // The default value is the value of the empty name.
    CHECK(thing.stringValue(QString()) == "Thing Class");
    CHECK(thing.valueNames() == QStringList{QString()});
    CHECK(thing.subKeyNames().size() == 2);

    CHECK(clsid.subKey(QStringLiteral("{abc}")).remove());
    CHECK_FALSE(thing.exists());
    CHECK_FALSE(thing.subKey(QStringLiteral("LocalServer32")).exists());
    CHECK(clsid.exists());
    CHECK(clsid.subKeyNames().isEmpty());
    // Gone already: nothing to do.
    CHECK(thing.remove());
    CHECK(KrWin::RegistryKey(KrWin::RegistryRoot::CurrentUser, QStringLiteral("No\\Such\\Key")).remove());
    CHECK(clsid.remove());
    CHECK_FALSE(clsid.exists());
    CHECK(classes.exists());
}
