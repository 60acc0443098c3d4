// The reset of the user interface that a second start asks for.
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDelayedUIResetter.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrUIStub.h"
#include "KrUIWorkspaceImpl.h"
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <doctest/doctest.h>

using namespace KrMainWindowEventsWorld;

namespace {
class ResetTestLayout : public CKrMainWindowLayoutImpl
{
public:
    ResetTestLayout() : CKrMainWindowLayoutImpl(1) {}
    // Each load is kept as "parts:reset", so a load of parts 2 without a reset reads "2:0" in the
    // checks.
    void LoadFromWorkspace(int parts, bool reset) override { loaded << QStringLiteral("%1:%2").arg(parts).arg(reset); }
    QStringList loaded;
};

class ResetTestUI : public CKrUIStub
{
public:
    CKrMainWindowLayout& GetMainWindowLayout(int) override { return layout; }
    CKrUIWorkspace* GetWorkspace(const CKrString& name) const override
    {
        // Only the default workspace's name resolves. Any other name, "Custom" included, gets
        // null.
        return QString(name) == QLatin1String("Drafting and Annotation") ? &drafting : nullptr;
    }
    void SetCurrentWorkspace(CKrUIWorkspace* workspace) override { applied.push_back(workspace); }
    void PostUpdate(int what) override { updates << what; }
    ResetTestLayout layout;
    // Mutable because the const GetWorkspace hands out a non-const pointer to it.
    mutable CKrUIWorkspaceImpl drafting{CKrString("Drafting and Annotation"), CKrString()};
    std::vector<CKrUIWorkspace*> applied;
    QList<int> updates;
};

class ResetTestServices : public Services
{
public:
    CKrUI* GetUI() override { return &ui; }
    ResetTestUI ui;
};

// The previous services are read before the constructor body installs the test ones. The
// destructor body runs before the members are destroyed, so the global pointer is back in place
// before these services go away.
struct ResetTestScope
{
    ResetTestServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    ResetTestScope() { SetKrSystemServices(&services); }
    ~ResetTestScope() { SetKrSystemServices(previous); }
};

// Runs the event loop until the condition holds or two seconds have passed. A timeout is not
// reported, so the caller has to check the state itself afterwards.
void resetTestSpin(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents();
}
} // namespace

TEST_CASE("ResetAppUi: dialogs first, then a new drawing; afterwards one drawing and the default workspace" *
          kRunnerOnly)
{
    ResetTestScope world;
    ResetTestServices& services = world.services;
    CKrHostAppServices& host = services.host;
    // The start values differ from those the command runs with, so that each change shows: EXPERT
    // goes 1, 2, 1.
    host.setEXPERT(1);
    host.setFILEDIA(false);
    host.setWSCURRENT(OdString("Custom"));
    Documents& documents = services.documents;
    QWidget frames[3];
    for (int i = 0; i < 3; ++i)
        documents.Add(QStringLiteral("d%1.dwg").arg(i))->widget = &frames[i];
    // The middle drawing is active, so the closing has to skip it: d0 and d2 go, d1 stays.
    documents.active = documents.list[1].get();

    CKrMainWindowImpl window;
    auto* dialog = new QDialog(&window);
    dialog->show();
    bool result = false;
    window.handleMessage(QStringLiteral("ResetAppUi"), result);
    CHECK(result);
    CHECK(host.getFILEDIA());
    CKrDelayedUIResetter* resetter = window.GetDelayedUIResetter();
    REQUIRE(resetter);
    // The message only asks for the reset. Events have to run before the resetter watches for
    // commands, and the checks below read the state from that moment.
    resetTestSpin([&] { return resetter->IsWatching(); });
    CHECK_FALSE(dialog->isVisible());
    CHECK(dialog->result() == QDialog::Rejected);
    // Cancels while the dialog closed, the new drawing last.
    REQUIRE(services.posted.size() >= 2);
    CHECK(services.posted.front() == QStringLiteral("-5002 -5002 5000"));
    CHECK(services.posted.back() == QStringLiteral("-5002 -5002 5005:_RNEW 5000"));

    // The new-drawing command runs with its own settings and ends.
    resetter->CommandWillStart(QStringLiteral("OTHER"));
    CHECK(host.getEXPERT() == 1);
    resetter->CommandWillStart(QStringLiteral("_REPLACENEW"));
    CHECK(host.getEXPERT() == 2);
    CHECK_FALSE(host.getFILEDIA());
    resetter->CommandFinished(QStringLiteral("_REPLACENEW"));
    CHECK_FALSE(resetter->IsWatching());
    CHECK(host.getEXPERT() == 1);
    CHECK(host.getFILEDIA()); // what it held when the command started
    CHECK(documents.closed == QStringList({"d0.dwg", "d2.dwg"}));
    REQUIRE(documents.list.size() == 1);
    CHECK(documents.list.front().get() == documents.active);
    CHECK(frames[1].isMaximized());
    // Another workspace was current: the layout records load from the
    // default one, docks first; then the update.
    CHECK(QString(host.getWSCURRENT()) == QStringLiteral("Drafting and Annotation"));
    CHECK(services.ui.layout.loaded == QStringList({"2:0", "1:0"}));
    // Loading the layout records replaces applying the workspace, so no SetCurrentWorkspace call
    // is expected yet.
    CHECK(services.ui.applied.empty());
    CHECK(services.ui.updates == QList<int>{1});

    // With the default workspace current it is applied again.
    window.ResetToDefaultWorkspace();
    // WSCURRENT already names the default workspace from the first reset, so this call takes the
    // other path: one apply and a second update.
    CHECK(services.ui.applied.size() == 1);
    CHECK(services.ui.updates == QList<int>({1, 1}));
}

TEST_CASE("ResetAppUi: when no new drawing starts, the reset gives up and FILEDIA comes back" * kRunnerOnly)
{
    ResetTestScope world;
    CKrHostAppServices& host = world.services.host;
    host.setFILEDIA(false);
    CKrMainWindowImpl window;
    CKrDelayedUIResetter* resetter = window.GetDelayedUIResetter();
    REQUIRE(resetter);
    // A short interval, so that giving up falls well within the two seconds resetTestSpin waits.
    resetter->SetGiveUpInterval(50);
    resetter->RequestReset(&window);
    CHECK(host.getFILEDIA());
    resetTestSpin([&] { return resetter->IsWatching(); });
    // No drawing is open here, and the posted command is _SMARTNEW instead of the _RNEW seen with
    // three drawings.
    CHECK(world.services.posted.back() == QStringLiteral("-5002 -5002 5005:_SMARTNEW 5000"));
    // The wait for the start above has to come first. Before it the resetter is not watching
    // either, and this wait would end at once.
    resetTestSpin([&] { return !resetter->IsWatching(); });
    CHECK_FALSE(resetter->IsWatching());
    // No command started, so FILEDIA returns to the false it held before the request.
    CHECK_FALSE(host.getFILEDIA());
    // A command of that name ending later changes nothing.
    resetter->CommandFinished(QStringLiteral("_SMARTNEW"));
    CHECK_FALSE(host.getFILEDIA());
}
