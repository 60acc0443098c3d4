#include "KrExtensionsImpl.h"
#include "KrKitHooksModule.h"
#include "KrHostAppServicesImpl.h"
#include "KrKitHookObjects.h"
#include "KrModuleHandlerImpl.h"
#include "KrODASystemServices.h"
#include "OdDbDatabase.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <atomic>
#include "KrTestSupport.h"
#include <doctest/doctest.h>
#include <thread>

TEST_CASE("module names get the kit suffix and blocked modules resolve to nothing")
{
    CKrModuleHandlerImpl handler;
    handler.AddBlockedModules({"AcadM"});
    OdStaticRxObject<CODASystemServices> services;
    services.SetModuleHandler(&handler);

    struct Row { const char* name; const char* resolved; };
    const Row rows[] = {
        {"KrGripPoints", "KrGripPoints_24.7_17.tx"},
        {"DbConstraints.dll", "DbConstraints.dll"},
        {"TD_Mgd.dll", "TD_Mgd.dll"},
        {"AcadM", ""},
        {"acadm", ""},
        {"AcadM_24.7_17.tx", ""},
        {"AcadMX", "AcadMX_24.7_17.tx"},
        {"", ""},
    };
    for (const Row& r : rows) {
        CAPTURE(r.name);
        CHECK(services.resolveModuleName(OdString(r.name)) == QString::fromLatin1(r.resolved));
    }
    services.SetModuleHandler(nullptr);
    CHECK(services.resolveModuleName(OdString("AcadM")) == "AcadM_24.7_17.tx");
}

TEST_CASE("hooks install together; removal keeps the root hook until the next installation" * kKrRunnerOnly)
{
    REQUIRE_FALSE(GetKrDbCoreExtension());

    InstallKrExtensions();
    CHECK(dynamic_cast<CKrDbCoreExtensionImpl*>(GetKrDbCoreExtension()));
    CHECK(dynamic_cast<CKrDbExtensionImpl*>(GetKrDbExtension()));
    CHECK(dynamic_cast<CKrGeExtensionImpl*>(GetKrGeExtension()));
    CHECK(dynamic_cast<CKrDbRootExtensionImpl*>(GetKrDbRootExtension()));
    CKrRootExtension* root = GetKrRootExtension();
    CHECK(dynamic_cast<CKrRootExtensionImpl*>(root));
    GetKrDbExtension()->SetMode(1);
    CHECK(GetKrDbExtension()->GetMode() == 1);

    RemoveKrExtensions();
    CHECK(GetKrDbCoreExtension() == nullptr);
    CHECK(GetKrDbExtension() == nullptr);
    CHECK(GetKrGeExtension() == nullptr);
    CHECK(GetKrDbRootExtension() == nullptr);
    CHECK(GetKrRootExtension() == root);
}

TEST_CASE("the core hook runs work from a worker thread on the GUI thread")
{
    CKrDbCoreExtensionImpl core;
    std::atomic<bool> done{false};
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        core.ExecuteInMainThread([&] { ranOn = QThread::currentThread(); });
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    CHECK(ranOn == QCoreApplication::instance()->thread());
}

namespace {
struct KeyCounter : QObject
{
    int keys = 0;
    int others = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        else if (e->type() == QEvent::User)
            ++others;
        return QObject::event(e);
    }
};

void postKey(QObject* target, int key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}
} // namespace

// The automated-test mode never polls.
TEST_CASE("the user-break poll takes the keyboard off the queue at most every 500 ms" *
          doctest::skip(qEnvironmentVariableIsSet("ATFINSTANCEID")))
{
    OdStaticRxObject<CODASystemServices> services;
    KeyCounter target;

    postKey(&target, Qt::Key_A);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    CHECK_FALSE(services.PollUserBreak());
    CHECK(target.keys == 0);   // taken off, not delivered
    CHECK(target.others == 1); // other events go on

    postKey(&target, Qt::Key_Escape);
    CHECK_FALSE(services.PollUserBreak()); // within 500 ms: no poll
    services.ResetUserBreakPoll();
    CHECK(services.PollUserBreak());
    CHECK(target.keys == 0);

    qputenv("ATFINSTANCEID", "1");
    services.ResetUserBreakPoll();
    postKey(&target, Qt::Key_Escape);
    CHECK_FALSE(services.PollUserBreak());
    qunsetenv("ATFINSTANCEID");
    QCoreApplication::processEvents();
}

TEST_CASE("hatch settings start with their defaults and follow the drawing and the host")
{
    CKrWvAPIHelperImpl helper;
    const CKrHatchSettings& h = helper.GetHatchSettings();
    CHECK(h.flag);
    CHECK(h.associativity == 1);
    CHECK(h.separateHatches == 0);
    CHECK(h.scale == 1.0);
    CHECK(h.spacing == 1.0);
    CHECK(h.count == 1);
    CHECK(h.patternName.isEmpty());

    OdStaticRxObject<OdDbDatabase> db;
    db.initHeaderVar(OdString("HPNAME"), OdResBuf::newRb(kRtString, OdString("ANSI31")).get());
    db.initHeaderVar(OdString("HPSCALE"), OdResBuf::newRb(kRtReal, 2.5).get());
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setHPASSOC(0);
    host.setHPSEPARATE(1);
    helper.RefreshHatchSettings(&db, &host);
    CHECK(h.patternName == "ANSI31");
    CHECK(h.scale == 2.5);
    CHECK(h.angle == 0.0); // not in the drawing: unchanged
    CHECK(h.associativity == 0);
    CHECK(h.separateHatches == 1);
}
