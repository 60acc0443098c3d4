/*
 * Runs the starts and stops of the main window's peers under different switches and compares the
 * calls they report, in order, with a table. The application is registered first, then the event
 * processor starts, then the window peers; stopping begins with the word lists and ends with the
 * event processor. An observer collects the call names, so the order is checked as well as the
 * resulting state. The rows share one process, so the scope objects must put the global pointers
 * and the environment back.
 */
#include "KrApplicationPeerSteps.h"
#include "KrApplicationPeers.h"
#include "KrDrawingHostTestSupport.h"
#include "KrServicesTestKit.h"
#include "KrShellTestSupport.h"
#include "KrSystemServicesImpl.h"
#include <QWidget>
#include <string>

namespace {
// The kernel peers' starts and stops, in the order they happen.
struct PeerCalls
{
    QStringList calls;
    PeerCalls()
    {
        // The observer holds this object's address, so the destructor has to clear it before the
        // list goes away.
        SetKrApplicationPeerObserver([this](const char* call) { calls << QString::fromLatin1(call); });
    }
    ~PeerCalls() { SetKrApplicationPeerObserver({}); }
};

// An application object with the switches, registered for the scope.
struct PeerApplicationScope
{
    // Members are initialised in the order they are declared: both old pointers are read before
    // holder builds its application.
    CKrApplication* oldApp = GetKrApplication();
    CKrSystemServices* oldServices = GetKrSystemServices();
    ServicesTestAppHolder holder;
    KrShellTest::BareApplication* app;

    explicit PeerApplicationScope(const QStringList& switches) : holder(switches), app(&holder.app())
    {
        SetKrApplication(app);
        SetKrSystemServices(&app->GetSystemServices());
    }
    ~PeerApplicationScope()
    {
        // Runs before holder is destroyed, so the global pointers let go of the application while
        // it still exists.
        SetKrSystemServices(oldServices);
        SetKrApplication(oldApp);
    }
};

std::string joined(const QStringList& calls)
{
    // One string for the whole sequence lets a failed check print both orders in full.
    return calls.join(QStringLiteral(", ")).toStdString();
}

struct PeerEnvScope
{
    const char* name;
    QByteArray old;
    // qgetenv gives an empty array for an unset variable as well as for an empty one; this flag
    // tells them apart, so an unset one is removed again.
    bool had;
    PeerEnvScope(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(name, value);
    }
    ~PeerEnvScope() { had ? qputenv(name, old) : qunsetenv(name); }
};
} // namespace

TEST_CASE("the kernel's peers start after the drawing kit and the main window, and stop in their order")
{
    const QStringList dimPalette = {"CKrDimPaleteManager::Initialize"};
    const QStringList reactors = {"CKrDynamicInputDocumentManagerReactor::Create",
                                  "CKrObjectDocumentManagerReactor::Create",
                                  "CKrDigitalSignatureReactor::Initialize"};
    // The stops follow the order of the starts, not its reverse: CKrDimPaleteManager goes first
    // both times.
    const QStringList stops = {"CKrDimPaleteManager::UnInitialize", "CKrDynamicInputDocumentManagerReactor::Destroy",
                               "CKrObjectDocumentManagerReactor::Destroy", "CKrDigitalSignatureReactor::UnInitialize"};
    const QStringList words = {"CKrWordThreadConnector::signal_Initialize"};
    // The embedded row expects these although its starts have no signal_Initialize; the headless
    // and automated-test rows expect neither.
    const QStringList unloadWords = {"CKrWordThreadConnector::signal_unloadWordFromMemory",
                                     "CKrNoteSpell::UnInitialize"};
    struct Row
    {
        const char* what;
        QStringList args;
        bool automatedTest;
        QStringList starts;
        QStringList ends;
    };
    const Row rows[] = {
        {"a normal run", {}, false,
         QStringList{"CKrEventProcessor::Init"} + dimPalette + words + reactors,
         unloadWords + stops + QStringList{"CKrEventProcessor::Uninit"}},
        {"embedded", {"/embedding"}, false, dimPalette + reactors, unloadWords + stops},
        {"headless", {"/h"}, false,
         QStringList{"CKrEventProcessor::Init"} + dimPalette + reactors, stops + QStringList{"CKrEventProcessor::Uninit"}},
        {"an automated test", {}, true,
         QStringList{"CKrEventProcessor::Init"} + dimPalette + reactors, stops + QStringList{"CKrEventProcessor::Uninit"}},
    };
    for (const Row& r : rows) {
        CAPTURE(r.what);
        PeerApplicationScope scope(r.args);
        // Set before the starts below, whose result depends on it, and kept until the row ends, so
        // the stops see it too.
        std::unique_ptr<PeerEnvScope> atf;
        if (r.automatedTest)
            atf = std::make_unique<PeerEnvScope>("ATFINSTANCEID", "1");
        QWidget window;
        PeerCalls peers;

        KrStartEventProcessor(*scope.app);
        KrStartMainWindowPeers(*scope.app, &window);
        CHECK(joined(peers.calls) == joined(r.starts));
        CHECK(CKrDynamicInputDocumentManagerReactor::Exists());
        CHECK(CKrObjectDocumentManagerReactor::Exists());
        CHECK(CKrDigitalSignatureReactor::getInstance().IsInitialized());
        CHECK(CKrTabletUtils::Get() == nullptr); // no profile enables the tablet

        // Drops the recorded starts, so the second comparison covers the stops alone.
        peers.calls.clear();
        KrStopMainWindowWordLists(*scope.app);
        KrStopMainWindowPeers();
        KrStopEventProcessor(*scope.app);
        CHECK(joined(peers.calls) == joined(r.ends));
        CHECK_FALSE(CKrDynamicInputDocumentManagerReactor::Exists());
        CHECK_FALSE(CKrObjectDocumentManagerReactor::Exists());
        CHECK_FALSE(CKrEventProcessor::IsInitialized());
    }
}

TEST_CASE("the tablet is bound to the main window it was made for and let go with it")
{
    QWidget window;
    PeerCalls peers;
    CKrTabletUtils::Create()->InitializeTablet(&window);
    REQUIRE(CKrTabletUtils::Get() != nullptr);
    CHECK(CKrTabletUtils::Get()->GetWindow() == &window);
    KrStopMainWindowPeers();
    CHECK(CKrTabletUtils::Get()->GetWindow() == nullptr);
    // Only the first three calls are compared, since KrStopMainWindowPeers may report the stops of
    // other peers after them.
    CHECK(peers.calls.mid(0, 3) == QStringList({"CKrTabletUtils::Create", "CKrTabletUtils::InitializeTablet",
                                                "CKrTabletUtils::UnInitializeTablet"}));
    // Stopping releases the window but keeps the object, so it is destroyed here. Left alive, it
    // would fail the check in the test above that no tablet exists, if that test ran later.
    CKrTabletUtils::Destroy();
}
