/*
 * Checks how add-ins described in the registry become entries in the application list, and how a
 * gate can keep them from loading. The fixture sends both registry roots to INI files in a
 * temporary folder and sets the organization and application names that appear in the key path.
 * Each case writes keys with addIn and set, calls LoadDemandLoadEntries for one root or for both
 * in turn, and then inspects the entries. Reading the registry and loading the modules are
 * separate steps, so the modules named here need not exist.
 */
#include "KrAddinsImpl.h"
#include "KrDemandLoad.h"
#include "KrWinRegistry.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Registry files and application names of a test, restored afterwards.
struct DemandLoadRegistry
{
    QTemporaryDir dir;
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    CKrApplicationsImpl apps;

    DemandLoadRegistry()
    {
        KrWin::SetRegistryFiles(dir.filePath(QStringLiteral("machine.ini")), dir.filePath(QStringLiteral("user.ini")));
        // These two names are the same as the "Velm\velmc" part of the path that addIn builds.
        // They have to change together, or the keys and the names no longer agree.
        QCoreApplication::setOrganizationName(QStringLiteral("Velm"));
        QCoreApplication::setApplicationName(QStringLiteral("velmc"));
    }
    ~DemandLoadRegistry()
    {
        KrWin::SetRegistryFiles(QString(), QString());
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setApplicationName(application);
    }
    // Gives the key of one add-in, for example
    // HKEY_CURRENT_USER\SOFTWARE\Velm\velmc\Applications\Tools for the root HKEY_CURRENT_USER and
    // the name Tools.
    static KrWin::RegistryKey addIn(const char* root, const char* name)
    {
        return KrWin::RegistryKey(QStringLiteral("%1\\SOFTWARE\\Velm\\velmc\\Applications\\%2")
                                      .arg(QLatin1String(root), QLatin1String(name)));
    }
    static void set(KrWin::RegistryKey key, const char* name, const QVariant& value)
    {
        // A write that fails ends the test here, so a later wrong count cannot be the result of a
        // value that was not stored.
        REQUIRE(key.setValue(QLatin1String(name), value));
    }
};
} // namespace

TEST_CASE_FIXTURE(DemandLoadRegistry, "an add-in under both roots gives two entries, machine first")
{
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        // Both roots get the same add-in name, and only the module path carries the root. That
        // path is what tells the two entries apart below.
        const KrWin::RegistryKey key = addIn(root, "Tools");
        set(key, "LOADER", QStringLiteral("/opt/%1/tools.so").arg(QLatin1String(root)));
        set(key, "LOADCTRLS", 14);
        set(key, "DESCRIPTION", QStringLiteral("Drawing tools"));
        set(key, "MANAGED", 1);
        set(key.subKey(QStringLiteral("Groups")), "TOOLS_GRP", QString());
    }
    // Each call appends the entries of its root, so the order of the calls decides that the
    // machine entry has index 0 and the user entry index 1.
    LoadDemandLoadEntries(CKrString("HKEY_LOCAL_MACHINE"), apps);
    LoadDemandLoadEntries(CKrString("HKEY_CURRENT_USER"), apps);

    REQUIRE(size_t(apps.GetAppInfoCount()) == 2);
    const CKrAppInfo& machine = *apps.GetAppInfo(int(0));
    CHECK(machine.GetModulePath() == "/opt/HKEY_LOCAL_MACHINE/tools.so");
    CHECK(machine.GetName() == "Tools");
    CHECK(machine.GetLoadControls() == 14);
    CHECK(machine.GetDescription() == "Drawing tools");
    CHECK(machine.IsManaged());
    CHECK(machine.GetGroups() == QStringList{"TOOLS_GRP"});
    CHECK(apps.GetAppInfo(int(1))->GetModulePath() == "/opt/HKEY_CURRENT_USER/tools.so");
    CHECK_FALSE(machine.IsLoaded()); // reading loads nothing
}

TEST_CASE_FIXTURE(DemandLoadRegistry, "command subkeys: any case is read, an empty one adds nothing")
{
    const KrWin::RegistryKey lower = addIn("HKEY_CURRENT_USER", "Lower");
    set(lower, "LOADER", QStringLiteral("/opt/lower.so"));
    set(lower.subKey(QStringLiteral("commands")), "LINE2", QStringLiteral("_LINE2"));
    set(lower.subKey(QStringLiteral("commands")), "ARC2", QStringLiteral("_ARC2"));
    set(lower.subKey(QStringLiteral("Other")), "X", QStringLiteral("ignored"));

    const KrWin::RegistryKey empty = addIn("HKEY_CURRENT_USER", "Empty");
    set(empty, "LOADER", QStringLiteral("/opt/empty.so"));
    set(empty.subKey(QStringLiteral("Commands\\Nested")), "DEEP", QStringLiteral("_DEEP")); // no values of its own

    set(addIn("HKEY_CURRENT_USER", "NoLoader"), "DESCRIPTION", QStringLiteral("without module"));
    set(addIn("HKEY_CURRENT_USER", "NoValues").subKey(QStringLiteral("Commands")), "C", QStringLiteral("_C"));

    LoadDemandLoadEntries(CKrString("HKEY_CURRENT_USER"), apps);
    // Four add-ins were written but only two count: "NoLoader" and "NoValues" have no LOADER value
    // and are left out without stopping the others.
    REQUIRE(size_t(apps.GetAppInfoCount()) == 2);
    const CKrAppInfo* lowerApp = apps.GetAppInfo(int(0));
    const CKrAppInfo* emptyApp = apps.GetAppInfo(int(1));
    // The order of the entries within one root is not taken for granted, so the two pointers are
    // swapped if "Empty" came first.
    if (lowerApp->GetName() != "Lower")
        std::swap(lowerApp, emptyApp);
    CHECK(lowerApp->GetCommandNames().size() == 2);
    // Names and values are parallel lists. Each pair was written as X and _X, such as LINE2 and
    // _LINE2, so the check holds in whatever order the values are read.
    for (int i = 0; i < lowerApp->GetCommandNames().size(); ++i)
        CHECK(QStringLiteral("_") + lowerApp->GetCommandNames()[i] == lowerApp->GetCommandValues()[i]);
    CHECK(lowerApp->GetGroups().isEmpty());
    CHECK(emptyApp->GetCommandNames().isEmpty());
    CHECK(emptyApp->GetCommandValues().isEmpty());
    // A value that is missing from the key gives a default: 0 for the load controls, an empty
    // description, and not managed.
    CHECK(emptyApp->GetLoadControls() == 0);
    CHECK(emptyApp->GetDescription().isEmpty());
    CHECK_FALSE(emptyApp->IsManaged());
}

TEST_CASE_FIXTURE(DemandLoadRegistry, "a user-scope entry that fails the load gate never loads")
{
    const KrWin::RegistryKey key = addIn("HKEY_CURRENT_USER", "Dropped");
    set(key, "LOADER", QStringLiteral("libm.so.6"));
    set(key, "LOADCTRLS", 2); // at start-up
    LoadDemandLoadEntries(CKrString("HKEY_CURRENT_USER"), apps);
    REQUIRE(size_t(apps.GetAppInfoCount()) == 1);

    // The gate records each path it is asked about and refuses it. The comparison below then shows
    // that it was asked exactly once, with the LOADER text unchanged, and that its refusal left
    // the entry unloaded.
    QStringList asked;
    apps.SetLoadGate([&](const CKrString& path) {
        asked << path;
        return false;
    });
    apps.LoadStartupApps();
    CHECK(asked == QStringList{"libm.so.6"});
    CHECK_FALSE(apps.GetAppInfo(int(0))->IsLoaded());
}
