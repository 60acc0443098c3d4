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
