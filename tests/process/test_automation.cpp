// velmc as an automation server: the registration switches write and remove
// its registry entries without starting the program, and a started program
// registers its application object as its start asked.
#include "KrProcessTestKit.h"
#include "KrWinRegistry.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <doctest/doctest.h>

namespace automation_process_tests {
using namespace KrProcessTest;

const QString kAppId = QStringLiteral("AEDB04D2-B553-496C-9E2E-A72086C54E41");
const QString kTypeLib = QStringLiteral("{99177AEA-8914-410F-B601-3ED3F5AF451F}");
// The drawing kit's automation library, linked into the program: the
// drawing objects' members are found by name once it is registered too.
const QString kKitTypeLib = QStringLiteral("{12FD5D0B-1BC4-4E76-9769-80C3845FBE23}");

struct CreatableClass
{
    const char* name;
    const char* clsid;
};
const CreatableClass kClasses[] = {
    {"AcadApplication", "{5D82EB88-6813-49B1-B2E4-9FF4AB059188}"},
    {"AcadLayerStateManager", "{C14AA9C6-61B6-434C-8D68-5B0DEF7F8F54}"},
    {"AcadSecurityParams", "{9E74A1E6-DAB1-4FC3-AAE9-CFB1EA0063BD}"},
};

// The registry store of one test: both roots in the test's folder.
struct Store
{
    explicit Store(const Folders& folders)
        : machine(folders.path(QStringLiteral("machine.ini"))), user(folders.path(QStringLiteral("user.ini"))),
          machineData(folders.path(QStringLiteral("machine-data"))), userData(folders.path(QStringLiteral("user-data")))
    {
        KrWin::SetRegistryFiles(machine, user);
    }
    ~Store() { KrWin::SetRegistryFiles(QString(), QString()); }
    // The data folders too: the session bus's activation files land there.
    QMap<QString, QString> env() const
    {
        return {{QStringLiteral("KR_REGISTRY_MACHINE"), machine},
                {QStringLiteral("KR_REGISTRY_USER"), user},
                {QStringLiteral("XDG_DATA_DIRS"), machineData + QStringLiteral(":/usr/share")},
                {QStringLiteral("XDG_DATA_HOME"), userData}};
    }
    // The activation file of the application class.
    QString serviceFile(bool perUser) const
    {
        return (perUser ? userData : machineData) +
               QStringLiteral("/dbus-1/services/org.velm.velmc.Class.C5D82EB88681349B1B2E49FF4AB059188.service");
    }
    KrWin::RegistryKey classes(bool perUser, const QString& path) const
    {
        return KrWin::RegistryKey(perUser ? KrWin::RegistryRoot::CurrentUser : KrWin::RegistryRoot::LocalMachine,
                                  QStringLiteral("Software\\Classes\\") + path);
    }
    QString machine;
    QString user;
    QString machineData;
    QString userData;
};

// velmc with the arguments; its exit status (the process must end by
// itself, without a window).
int runVelmc(const Folders& folders, const Store& store, const QStringList& arguments, QString* output = nullptr)
{
    Velmc velmc(folders, QStringLiteral("a"), arguments, store.env());
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK_FALSE(velmc.crashed());
    if (output)
        *output = velmc.output();
    return status;
}

// Every entry of a registration, below the chosen root.
void checkRegistered(const Store& store, bool perUser, const QString& velmcPath)
{
    const auto key = [&](const QString& path) { return store.classes(perUser, path); };
    CHECK(key(QStringLiteral("AppID\\") + kAppId).stringValue(QString()) == "NARDEKQT");
    CHECK(key(QStringLiteral("AppID\\NARDEKQT.EXE")).stringValue(QStringLiteral("AppID")) == kAppId);
    for (const CreatableClass& c : kClasses) {
        CAPTURE(c.name);
        const QString progId = QStringLiteral("ZOLT_AC_X.") + c.name;
        const QString versioned = progId + QStringLiteral(".24.7");
        const QString description = QString::fromLatin1(c.name) + QStringLiteral(" Class");
        CHECK(key(versioned).stringValue(QString()) == description);
        CHECK(key(versioned + QStringLiteral("\\CLSID")).stringValue(QString()) == c.clsid);
        CHECK(key(progId).stringValue(QString()) == description);
        CHECK(key(progId + QStringLiteral("\\CLSID")).stringValue(QString()) == c.clsid);
        CHECK(key(progId + QStringLiteral("\\CurVer")).stringValue(QString()) == versioned);
        const QString clsid = QStringLiteral("CLSID\\") + c.clsid;
        CHECK(key(clsid).stringValue(QString()) == description);
        CHECK(key(clsid + QStringLiteral("\\ProgID")).stringValue(QString()) == versioned);
        CHECK(key(clsid + QStringLiteral("\\VersionIndependentProgID")).stringValue(QString()) == progId);
        CHECK(key(clsid + QStringLiteral("\\Programmable")).exists());
        CHECK(key(clsid + QStringLiteral("\\LocalServer32")).stringValue(QString()) == velmcPath);
        CHECK(key(clsid + QStringLiteral("\\TypeLib")).stringValue(QString()) == kTypeLib);
    }
    CHECK(key(QStringLiteral("TypeLib\\") + kTypeLib + QStringLiteral("\\24.7")).exists());
    CHECK(key(QStringLiteral("TypeLib\\") + kKitTypeLib + QStringLiteral("\\24.7")).stringValue(QString()) ==
          QStringLiteral("ZOLT_DB_X"));
    // The bus starts the program for embedding when a client asks for the
    // application's class name.
    QFile service(store.serviceFile(perUser));
    REQUIRE(service.open(QIODevice::ReadOnly));
    CHECK(QString::fromUtf8(service.readAll()) ==
          QStringLiteral("[D-BUS Service]\nName=org.velm.velmc.Class.C5D82EB88681349B1B2E49FF4AB059188\n"
                         "Exec='%1' /Embedding\n")
              .arg(velmcPath));
    CHECK_FALSE(QFileInfo::exists(store.serviceFile(!perUser)));
}

TEST_CASE("the registration switches write and remove the server's entries and end without a window")
{
    const QString velmcPath = QFileInfo(QStringLiteral(VELMC_PATH)).canonicalFilePath();
    struct Row
    {
        const char* registerSwitch;
        const char* unregisterSwitch;
        bool perUser;
    };
    const Row rows[] = {
        {"/RegServer", "/UnregServer", false},
        {"-regserver", "-unregserver", false},
        {"/REGSERVER", "/unregSERVER", false},
        {"/RegServerPerUser", "/UnregServerPerUser", true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.registerSwitch);
        Folders folders;
        const Store store(folders);
        CHECK(runVelmc(folders, store, {QString::fromLatin1(row.registerSwitch)}) == 0);
        // No window, no start: the program's start-up never ran.
        CHECK_FALSE(folders.phases(QStringLiteral("a")).contains(QStringLiteral("Execute Application")));
        checkRegistered(store, row.perUser, velmcPath);
        // Nothing lands below the other root.
        CHECK_FALSE(store.classes(!row.perUser, QStringLiteral("CLSID\\") + kClasses[0].clsid).exists());

        CHECK(runVelmc(folders, store, {QString::fromLatin1(row.unregisterSwitch)}) == 0);
        for (const CreatableClass& c : kClasses) {
            CAPTURE(c.name);
            CHECK_FALSE(store.classes(row.perUser, QStringLiteral("ZOLT_AC_X.") + c.name).exists());
            CHECK_FALSE(store.classes(row.perUser, QStringLiteral("ZOLT_AC_X.") + c.name + ".24.7").exists());
            CHECK_FALSE(store.classes(row.perUser, QStringLiteral("CLSID\\") + c.clsid).exists());
        }
        CHECK_FALSE(store.classes(row.perUser, QStringLiteral("TypeLib\\") + kTypeLib + "\\24.7").exists());
        CHECK_FALSE(store.classes(row.perUser, QStringLiteral("TypeLib\\") + kKitTypeLib + "\\24.7").exists());
        CHECK_FALSE(store.classes(row.perUser, QStringLiteral("AppID\\") + kAppId).exists());
        CHECK_FALSE(QFileInfo::exists(store.serviceFile(row.perUser)));
        // The shared keys stay.
        CHECK(store.classes(row.perUser, QStringLiteral("AppID")).exists());
        CHECK(store.classes(row.perUser, QStringLiteral("CLSID")).exists());
    }
}

TEST_CASE("a registration that cannot be written exits with status 1 and its HRESULT")
{
    Folders folders;
    Store store(folders);
    // The machine's file lies in a folder that is a file: it cannot be made.
    QFile blocker(folders.path(QStringLiteral("blocker")));
    REQUIRE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store.machine = folders.path(QStringLiteral("blocker/machine.ini"));
    QString output;
    CHECK(runVelmc(folders, store, {QStringLiteral("/RegServer")}, &output) == 1);
    CHECK(output.contains(QRegularExpression(QStringLiteral("0x8[0-9A-F]{7}"))));
}

// The case inside the running program that checks its registrations
// against its own start (KrCOM's tests): run with the start's switches.
int runRegistrationCase(const Folders& folders, const Store& store, const QStringList& switches, QString* output)
{
    QStringList arguments = switches;
    arguments << QStringLiteral("/ut") << QStringLiteral("x")
              << QStringLiteral("-tc=the running program registers its application*");
    return runVelmc(folders, store, arguments, output);
}

TEST_CASE("a started program registers its application as its start asks")
{
    struct Row
    {
        QStringList switches;
        bool registered;
        const char* expected; // what the case inside the program saw
    };
    const Row rows[] = {
        {{}, true, "active object and running-object entry"},
        {{}, false, "active object only"},
        {{QStringLiteral("/h")}, true, "no registration"},
        {{QStringLiteral("/embedding")}, true, "no registration"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.switches.join(' '));
        CAPTURE(row.registered);
        Folders folders;
        const Store store(folders);
        if (row.registered)
            REQUIRE(runVelmc(folders, store, {QStringLiteral("/RegServerPerUser")}) == 0);
        QString output;
        CHECK(runRegistrationCase(folders, store, row.switches, &output) == 0);
        CHECK(output.contains(QString::fromLatin1(row.expected)));
        CHECK(output.contains(QStringLiteral("test cases: 1 | 1 passed")));
    }
}
} // namespace automation_process_tests

namespace automation_process_tests {
TEST_CASE("a started program serves no OLE, logs the OLE server's registration and its stop, and ends normally")
{
    Folders folders;
    const Store store(folders);
    // Registered as an automation server: still no class of the drawing.
    REQUIRE(runVelmc(folders, store, {QStringLiteral("/RegServerPerUser")}) == 0);
    CHECK(store.classes(true, QStringLiteral("ZOLT_AC_X.Drawing")).stringValue(QString()).isEmpty());
    Velmc velmc(folders, QStringLiteral("a"),
                {QStringLiteral("/ut"), QStringLiteral("x"), QStringLiteral("-tc=the running program serves no OLE")},
                store.env());
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK(status == 0);
    CHECK_FALSE(velmc.crashed());
    CHECK(velmc.output().contains(QStringLiteral("no OLE server")));
    CHECK(velmc.output().contains(QStringLiteral("test cases: 1 | 1 passed")));
    const QString log = velmc.log();
    const int registered = log.indexOf(QStringLiteral("Register OLE Server"));
    const int unregistered = log.indexOf(QStringLiteral("Unregister OLE Server"));
    CHECK(registered >= 0);
    CHECK(unregistered > registered);
}
} // namespace automation_process_tests
