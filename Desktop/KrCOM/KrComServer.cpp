#include "KrComServer.h"
#include "KrAcadApplication.h"
#include "KrCOMModule.h"
#include "KrApplication.h"
#include "KrComBridge.h"
#include "KrComRuntime.h"
#include "KrComVariant.h"
#include "KrCrashSetup.h"
#include "KrLogger.h"
#include "KrServicesCom.h"
#include "KrStartupSwitches.h"
#include <utility>
#include <unistd.h>

namespace {
// What RegisterAutomationServer holds until RevokeAutomationServer.
CComPtr<CComObject<CKrAcadApplication>> g_registeredApplication;
DWORD g_activeObjectCookie = 0;
DWORD g_runningObjectCookie = 0;

bool skipsRegistration()
{
    CKrApplication* application = GetKrApplication();
    return application && (application->IsEmbedding() || application->GetStartupSwitches().IsHeadless());
}

// A program started as the user starts it registers the server for the
// user when nobody did (there is no installer here): clients then find the
// members by name, the running object by its moniker and the program by its
// activation file. The in-program tests (and code without the program's
// application) run on the registry they are given.
void registerWhenUnregistered()
{
    CKrApplication* application = GetKrApplication();
    if (!application || application->GetStartupSwitches().IsUnitTesting())
        return;
    const HRESULT hr = CKrCOMModule::Instance().RegisterForUserWhenUnregistered(KrProgramFilePath());
    if (hr == S_OK)
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "Automation server", 0x21, 1,
               QStringLiteral("registered for the user (as /RegServerPerUser does): %1").arg(KrProgramFilePath()));
    else if (FAILED(hr))
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "Automation server", 0x21, 1,
               QStringLiteral("cannot be registered for the user: 0x%1").arg(uint(hr), 8, 16, QLatin1Char('0')));
}
} // namespace

void RegisterAutomationServer()
{
    if (skipsRegistration() || g_registeredApplication)
        return;
    registerWhenUnregistered();
    CComObject<CKrAcadApplication>* application = nullptr;
    if (FAILED(CreateApplicationObject(&application)))
        return;
    g_registeredApplication = application;
    IUnknown* identity = application->GetUnknown();
    RegisterActiveObject(identity, CLSID_AcadApplication, ACTIVEOBJECT_STRONG, &g_activeObjectCookie);

    LPOLESTR progId = nullptr;
    if (FAILED(ProgIDFromCLSID(CLSID_AcadApplication, &progId)))
        return;
    const QString itemName =
        QStringLiteral("%1:%2").arg(KrQStringFromOleStr(progId)).arg(static_cast<qulonglong>(::getpid()));
    CoTaskMemFree(progId);
    CComPtr<IMoniker> moniker;
    CComPtr<IRunningObjectTable> table;
    if (FAILED(CreateItemMoniker(u"!", reinterpret_cast<LPCOLESTR>(itemName.utf16()), &moniker)) ||
        FAILED(GetRunningObjectTable(0, &table)))
        return;
    table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, identity, moniker, &g_runningObjectCookie);
}

void RevokeAutomationServer()
{
    // Other processes no longer reach the objects that go now, and no
    // client makes new ones in a program that is ending: the class objects
    // go with the references they hold.
    StopKrComBridge();
    CKrCOMModule::Instance().RevokeClassObjects();
    if (skipsRegistration())
        return;
    if (g_activeObjectCookie)
        RevokeActiveObject(std::exchange(g_activeObjectCookie, 0), nullptr);
    if (g_runningObjectCookie) {
        CComPtr<IRunningObjectTable> table;
        if (SUCCEEDED(GetRunningObjectTable(0, &table)))
            table->Revoke(g_runningObjectCookie);
        g_runningObjectCookie = 0;
    }
    g_registeredApplication.Release();
}

IDispatch* GetApplicationDispatch()
{
    CKrAcadApplication* application = GetAcadApplicationObject();
    IDispatch* dispatch = nullptr;
    if (application)
        application->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

void StartOleServer()
{
    // No class object to register: the services keep no OLE server.
}

void StopOleServer()
{
    // Nothing was started.
}

void InstallKrComServer()
{
    KrComEntryPoints& entryPoints = GetKrComEntryPoints();
    entryPoints.registerAutomationServer = &RegisterAutomationServer;
    entryPoints.revokeAutomationServer = &RevokeAutomationServer;
    entryPoints.getApplicationDispatch = &GetApplicationDispatch;
    entryPoints.startOleServer = &StartOleServer;
    entryPoints.stopOleServer = &StopOleServer;
    entryPoints.startAutomationBridge = &StartKrComBridge;
}
