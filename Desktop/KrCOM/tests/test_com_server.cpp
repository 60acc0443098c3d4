/*
 * Tests how the automation server is registered, announced and withdrawn, from reading the
 * command-line switches to starting and stopping OLE. Cases marked KrRunnerOnly swap process-wide
 * state such as the registry files or the services pointer, and they put a TemporaryRegistry in
 * place before registering anything. Cases marked KrProgramOnly look at what the running program's
 * own start left behind. Registrations::now() takes a snapshot of both object tables, so a case
 * can compare the state before a revoke with the state after it.
 */
#include "KrAcadApplication.h"
#include "KrAcadInterfaces.h"
#include "KrApplication.h"
#include "KrCOMModule.h"
#include "KrComBridge.h"
#include "KrComRegistrar.h"
#include "KrComRuntime.h"
#include "KrComServer.h"
#include "KrComVariant.h"
#include "KrServices.h"
#include "KrServicesCom.h"
#include "KrStartupSwitches.h"
#include "KrSystemServicesImpl.h"
#include "KrTestSupport.h"
#include "KrWinRegistry.h"
#include "KrOleEmbedding.h"
#include <QFileInfo>
#include <QMimeData>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <cstdio>
#include <unistd.h>

namespace com_server_tests {

// The process id keeps an entry of another running instance from satisfying the check: process
// 4321 looks only for the name ending in ":4321". The text must match what the server puts in the
// running-object table, so the two have to change together.
QString itemNameOfThisProcess()
{
    return QStringLiteral("!ZOLT_AC_X.AcadApplication.24.7:%1").arg(::getpid());
}

// What the running-object and active-object tables hold of the application.
struct Registrations
{
    bool active = false;
    bool running = false;
    // Holds a reference for as long as the snapshot lives, and stays null when there is no active
    // object. A snapshot kept past its use would keep the application alive.
    CComPtr<IUnknown> activeObject;

    static Registrations now()
    {
        Registrations r;
        r.active = SUCCEEDED(GetActiveObject(CLSID_AcadApplication, nullptr, &r.activeObject));
        r.running = KrCom::RunningObjectNames().contains(itemNameOfThisProcess());
        return r;
    }
};

// A registry store of the case's own (both roots in a temporary folder).
struct TemporaryRegistry
{
    // Built before the constructor body and destroyed after the destructor body, so the registry
    // is pointed away from these files before the folder is deleted.
    QTemporaryDir dir;
    TemporaryRegistry() { KrWin::SetRegistryFiles(dir.filePath("machine.ini"), dir.filePath("user.ini")); }
    ~TemporaryRegistry() { KrWin::SetRegistryFiles(QString(), QString()); }
};

TEST_CASE("the registration switches are found after - or / in any letter case, the first one counting")
{
    using S = KrComRegistrationSwitch;
    // A switch has to be a whole word: a tab may end it, but a further letter, as in
    // "/RegServers", makes it something else. Arguments that are no switch are passed over, so
    // "drawing.dwg" does not hide the "/RegServer" behind it.
    const std::pair<QStringList, S> rows[] = {
        {{"/RegServer"}, S::kRegServer},
        {{"-regserver"}, S::kRegServer},
        {{"/REGSERVER"}, S::kRegServer},
        {{"/UnregServer"}, S::kUnregServer},
        {{"-RegServerPerUser"}, S::kRegServerPerUser},
        {{"/unregserverperuser"}, S::kUnregServerPerUser},
        {{"drawing.dwg", "/RegServer", "/UnregServer"}, S::kRegServer},
        {{"/RegServer\tmore"}, S::kRegServer},
        {{"RegServer"}, S::kNone},
        {{"/RegServers"}, S::kNone},
        {{"/h", "/embedding"}, S::kNone},
        {{}, S::kNone},
    };
    for (const auto& [arguments, expected] : rows) {
        CAPTURE(arguments.join(' ').toStdString());
        CHECK(KrComFindRegistrationSwitch(arguments) == expected);
    }
}

TEST_CASE("a first start registers the server for the user unless someone registered it, whatever it names" *
          KrRunnerOnly("it swaps the process's registry and data folder"))
{
    const QString appKey = QStringLiteral("CLSID\\{5D82EB88-6813-49B1-B2E4-9FF4AB059188}");
    const QString typeLibKey = QStringLiteral("TypeLib\\{99177AEA-8914-410F-B601-3ED3F5AF451F}\\24.7");
    // In the last two rows a single existing key, in either root, is enough to stop the
    // registration.
    const struct Row
    {
        const char* what;
        bool machineClass;    // the machine has the application's class
        bool userTypeLibrary; // the user has the type library only
        HRESULT expected;
    } rows[] = {
        {"nothing registered", false, false, S_OK},
        {"the machine's registration", true, false, S_FALSE},
        {"a part of the user's", false, true, S_FALSE},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // Made anew for each row, so that keys written by one row cannot count as an existing
        // registration in the next.
        const TemporaryRegistry registry;
        QTemporaryDir data;
        // Has to be set before the registration, which writes its D-Bus service file below this
        // folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        // The path differs from the one registered below, so overwriting the machine's entry would
        // show in the last check of the row.
        if (row.machineClass)
            REQUIRE(KrCom::ClassesKey(false, appKey + QStringLiteral("\\LocalServer32"))
                        .setValue(QString(), QStringLiteral("/opt/other/velmc")));
        if (row.userTypeLibrary)
            REQUIRE(KrCom::ClassesKey(true, typeLibKey).setValue(QString(), QStringLiteral("ZOLT_AC_X")));
        // S_OK and S_FALSE are both success codes, so the exact value is compared; SUCCEEDED could
        // not tell "registered now" from "left alone".
        CHECK(CKrCOMModule::Instance().RegisterForUserWhenUnregistered(QStringLiteral("/opt/velm/velmc")) ==
              row.expected);
        const bool registered = row.expected == S_OK;
        // The user's registration as the switch writes it, or nothing.
        CHECK(KrCom::ClassesKey(true, appKey + QStringLiteral("\\LocalServer32")).exists() == registered);
        // The file name carries the class id without braces and hyphens, after a "C". An element
        // of a D-Bus name may not begin with a digit, as this id does.
        CHECK(QFileInfo::exists(data.path() + QStringLiteral("/dbus-1/services/"
                                                             "org.velm.velmc.Class.C5D82EB88681349B1B2E49FF4AB059188.service")) ==
              registered);
        if (row.machineClass)
            CHECK(KrCom::ClassesKey(false, appKey + QStringLiteral("\\LocalServer32")).stringValue(QString()) ==
                  QStringLiteral("/opt/other/velmc"));
        qunsetenv("XDG_DATA_HOME");
    }
}

TEST_CASE("the application is registered as the active object, and under its item moniker only when its class is "
          "registered; revoking removes both" *
          KrRunnerOnly("the running program keeps its own application registered"))
{
    // Starts without any class, which is what the first subcase relies on. The body runs once per
    // subcase, so each gets its own store and its own revoke.
    const TemporaryRegistry registry;
    SUBCASE("class not registered: the active object only")
    {
        RegisterAutomationServer();
        const Registrations r = Registrations::now();
        CHECK(r.active);
        CHECK_FALSE(r.running);
    }
    SUBCASE("class registered: both")
    {
        // Must come before RegisterAutomationServer, which adds the running-object entry only if
        // the class is registered by then.
        REQUIRE(CKrCOMModule::Instance().RegisterServer(true, QStringLiteral("/opt/velm/velmc")) == S_OK);
        RegisterAutomationServer();
        const Registrations r = Registrations::now();
        CHECK(r.active);
        CHECK(r.running);
        // Both name the process-wide application object.
        REQUIRE(GetAcadApplicationObject());
        CHECK(r.activeObject.p == GetAcadApplicationObject()->GetUnknown());
        CComPtr<IDispatch> dispatch;
        // Attach takes over the reference the call returned without adding another. An extra one
        // would outlive the subcase and keep the application from going away after the revoke.
        dispatch.Attach(GetApplicationDispatch());
        CHECK(dispatch);
    }
    // The subcase's snapshot and dispatch pointer are out of scope here, so their references are
    // already released.
    RevokeAutomationServer();
    const Registrations after = Registrations::now();
    CHECK_FALSE(after.active);
    CHECK_FALSE(after.running);
    // Nothing else holds the application: it is gone.
    CHECK(GetAcadApplicationObject() == nullptr);
    CHECK(GetApplicationDispatch() == nullptr);
}

TEST_CASE("the running program registers its application as its start asked" *
          KrProgramOnly("it checks the registrations of the running program's start"))
{
    CKrApplication* application = GetKrApplication();
    REQUIRE(application);
    // A program started for embedding or headless announces nothing, and the case then expects
    // both tables to be without it.
    const bool skipped = application->IsEmbedding() || application->GetStartupSwitches().IsHeadless();
    // Stays null if the lookup fails, and CoTaskMemFree does nothing with null.
    LPOLESTR progId = nullptr;
    const bool classRegistered = SUCCEEDED(ProgIDFromCLSID(CLSID_AcadApplication, &progId));
    CoTaskMemFree(progId);
    const Registrations r = Registrations::now();
    if (skipped) {
        CHECK_FALSE(r.active);
        CHECK_FALSE(r.running);
        CHECK(GetApplicationDispatch() == nullptr);
        std::printf("no registration\n");
        return;
    }
    CHECK(r.active);
    // Compared both ways: a missing entry for a registered class fails, and so does an entry for
    // an unregistered one.
    CHECK(r.running == classRegistered);
    REQUIRE(GetAcadApplicationObject());
    CHECK(r.activeObject.p == GetAcadApplicationObject()->GetUnknown());
    CComPtr<IDispatch> dispatch;
    // Without services the pointer stays null and the check below fails instead of the call
    // crashing.
    dispatch.Attach(GetKrSystemServices() ? static_cast<CKrSystemServicesImpl*>(GetKrSystemServices())
                                                ->GetApplicationDispatch()
                                          : nullptr);
    CHECK(dispatch);
    std::printf("%s\n", r.running ? "active object and running-object entry" : "active object only");
}

// Whether the registry names a class for the drawing's ProgID.
bool drawingClassRegistered()
{
    CLSID clsid;
    return SUCCEEDED(CLSIDFromProgID(u"ZOLT_AC_X.Drawing", &clsid));
}

TEST_CASE("without OLE the server's start leaves the services without an OLE server and its stop does nothing" *
          KrRunnerOnly("the running program's services are not swapped"))
{
    const TemporaryRegistry registry;
    // With the application's class registered, the missing drawing class further down cannot be
    // put down to an empty registry.
    REQUIRE(CKrCOMModule::Instance().RegisterServer(true, QStringLiteral("/opt/velm/velmc")) == S_OK);
    CKrSystemServicesImpl services(nullptr);
    SetKrSystemServices(&services);
    // A stop without a start (every shut-down stops) and a second stop are
    // harmless.
    StopOleServer();
    StartOleServer();
    CHECK(services.GetOleServer() == nullptr);
    CHECK_FALSE(drawingClassRegistered());
    CHECK(GetKrOleEmbeddingFinder() == nullptr);
    StopOleServer();
    StopOleServer();
    CHECK(services.GetOleServer() == nullptr);
    // The services object lives on this stack frame, so the global pointer must be cleared before
    // the case returns.
    SetKrSystemServices(nullptr);
}

TEST_CASE("the running program serves no OLE" * KrProgramOnly("it checks the running program's start"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CHECK(services->GetOleServer() == nullptr);
    CHECK_FALSE(drawingClassRegistered());
    CHECK(GetKrOleEmbeddingFinder() == nullptr);
    QMimeData data;
    // A refused export must also leave the mime data untouched, which the next check confirms by
    // its empty format list.
    CHECK_FALSE(services->ExportOleData(&data, OdRxObjectPtr(), 10, 10));
    CHECK(data.formats().isEmpty());
    std::printf("no OLE server\n");
}

TEST_CASE("installing the server fills the services' entry points")
{
    // A copy, not a reference: installing overwrites the live table, and the copy puts the former
    // entries back at the end.
    const KrComEntryPoints saved = GetKrComEntryPoints();
    InstallKrComServer();
    const KrComEntryPoints& e = GetKrComEntryPoints();
    // The inner parentheses hand doctest a finished bool, so it does not take the comparison apart
    // to print two function pointers.
    CHECK((e.registerAutomationServer == &RegisterAutomationServer));
    CHECK((e.revokeAutomationServer == &RevokeAutomationServer));
    CHECK((e.getApplicationDispatch == &GetApplicationDispatch));
    CHECK((e.startOleServer == &StartOleServer));
    CHECK((e.stopOleServer == &StopOleServer));
    CHECK((e.startAutomationBridge == &StartKrComBridge));
    GetKrComEntryPoints() = saved;
}
} // namespace com_server_tests
