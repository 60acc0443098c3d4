#include "KrComServer.h"
#include "KrServicesCom.h"
#include "KrSystemServicesImpl.h"
#include <QCoreApplication>
#include <doctest/doctest.h>

TEST_CASE("the application object is registered under its item name and revoked")
{
    if (KrRunningObjectTable::Lookup(KrRunningObjectItemName()))
        return; // registered by the running application
    CHECK(KrRunningObjectItemName() ==
          QStringLiteral("!ZOLT_AC_X.AcadApplication:%1").arg(QCoreApplication::applicationPid()));
    RegisterRunningObject();
    CHECK(KrRunningObjectTable::Lookup(KrRunningObjectItemName()) == &CKrAcadApplication::Get());
    CHECK(KrGetActiveObject(KrApplicationProgId()) == &CKrAcadApplication::Get());
    CHECK_FALSE(KrRunningObjectTable::Register(KrRunningObjectItemName(), &CKrAcadApplication::Get()));
    RevokeRunningObject();
    CHECK(KrRunningObjectTable::Lookup(KrRunningObjectItemName()) == nullptr);
    CHECK(KrGetActiveObject(KrApplicationProgId()) == nullptr);
}

TEST_CASE("the OLE server joins the services while it runs")
{
    if (GetKrSystemServices())
        return; // the running application's server is not touched
    CKrSystemServicesImpl services(nullptr);
    SetKrSystemServices(&services);
    StartOleServer();
    REQUIRE(services.GetOleServer());
    CHECK(services.GetDocumentManager().HasReactor(services.GetOleServer()));
    CHECK(GetClipboardConverter());
    CHECK(IsOleClassObjectRegistered());
    CKrOleServer* server = services.GetOleServer();
    StopOleServer();
    CHECK(services.GetOleServer() == nullptr);
    CHECK_FALSE(services.GetDocumentManager().HasReactor(server));
    CHECK_FALSE(IsOleClassObjectRegistered());
    SetKrSystemServices(nullptr);
}

TEST_CASE("installing the server fills the services' entry points")
{
    const KrComEntryPoints saved = GetKrComEntryPoints();
    InstallKrComServer();
    const bool filled = GetKrComEntryPoints().registerRunningObject == &RegisterRunningObject &&
                        GetKrComEntryPoints().revokeRunningObject == &RevokeRunningObject &&
                        GetKrComEntryPoints().startOleServer == &StartOleServer &&
                        GetKrComEntryPoints().stopOleServer == &StopOleServer;
    CHECK(filled);
    GetKrComEntryPoints() = saved;
}
