/*
 * Checks the system services as their callers see them: alerts, output listeners, probing for file
 * creation, the password dialog, the temporary-folder marker, the interface lock, the ribbon
 * frame, quitting and the logging of kit assertions. Much of this touches state of the whole
 * process, such as the message box hook, environment variables, the application's main frame and
 * the lock count, so small scope types save it and put it back. Dialogs and event loops block, so
 * the cases arrange the answer or the quit before they enter them.
 */
#include "KrActionMacroManagerImpl.h"
#include "KrDocumentManagerImpl.h"
#include "KrHvtWrapper.h"
#include "KrLogger.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include "KrMainWindowImpl.h"
#include "KrRibbonBarImpl.h"
#include "KrServicesTestKit.h"
#include "KrSystemServicesImpl.h"
#include <QApplication>
#include "KrCustomEvent.h"
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <doctest/doctest.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
struct HookScope
{
    // The current hook is saved in the initializer, before the body replaces it; nested scopes
    // therefore unwind correctly.
    explicit HookScope(CKrMessageBox::Hook hook) : m_old(CKrMessageBox::GetHook()) { CKrMessageBox::SetHook(std::move(hook)); }
    ~HookScope() { CKrMessageBox::SetHook(m_old); }
    CKrMessageBox::Hook m_old;
};

// Keeps only the pointer to the name, so the name must outlive the scope; the callers pass string
// literals. m_had separates an unset variable from an empty one, which qgetenv cannot do.
struct FacadeEnvScope
{
    FacadeEnvScope(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~FacadeEnvScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Listeners are registered by address. The collectors below are declared after the services and so
// die before them, which is why each case removes its collector before it ends.
struct Collector : CKrOutputListener
{
    QStringList messages;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

// A main window for an application object; the running application's own
// main window (inside velmc) is put back afterwards.
struct MainWindowScope
{
    // Without a running application both saved pointers are null and the destructor has nothing to
    // put back. The live frame is read before the new one is set, because app may be that same
    // application.
    explicit MainWindowScope(CKrApplication& app)
        : m_live(GetKrApplication()), m_liveFrame(m_live ? m_live->GetMainFrame() : nullptr)
    {
        window = std::make_unique<CKrMainWindowImpl>();
        app.SetMainFrame(window.get());
        m_app = &app;
    }
    ~MainWindowScope()
    {
        // The application lets go of the frame before the window is destroyed, so it does not hold
        // a dangling pointer in between. The live frame comes back last.
        m_app->SetMainFrame(nullptr);
        window.reset();
        if (m_live)
            m_live->SetMainFrame(m_liveFrame);
    }
    std::unique_ptr<CKrMainWindowImpl> window;
    CKrApplication* m_app;
    CKrApplication* m_live;
    CKrMainFrame* m_liveFrame;
};

QDockWidget* addDock(QMainWindow& window, const QString& name)
{
    // The window is the parent and deletes the dock, so the callers keep a plain pointer that is
    // good for as long as the window. The inner widget is needed because the lock case reads its
    // properties and state.
    auto* dock = new QDockWidget(name, &window);
    dock->setObjectName(name);
    dock->setWidget(new QWidget(dock));
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    return dock;
}

// sendEvent delivers at once, which allows an event on the stack and makes its state afterwards
// the window's own decision. A new event starts out accepted, so false means that something
// explicitly ignored it.
bool closeAccepted(QWidget& window)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}
} // namespace

TEST_CASE("alerts: buttons, icon and preset of the flags, answer codes and the title")
{
    CKrSystemServicesImpl services(nullptr);
    struct Row
    {
        unsigned flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int code;
    };
    // The low hex digit of the flags picks the buttons and the high one the icon: 0x24 is Yes and
    // No (4) with the question icon (2), and 0x19 has the buttons of 0x09 with the critical icon.
    // Different buttons can share a code: Abort and Ignore both answer 1, while Retry answers 4.
    const Row rows[] = {
        {0x24, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No, 7},
        {0x02, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon, QMessageBox::Retry, 4},
        {0x02, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon, QMessageBox::Abort, 1},
        {0x02, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon, QMessageBox::Ignore, 1},
        {0x09, QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard, QMessageBox::NoIcon, QMessageBox::Save, 6},
        {0x09, QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard, QMessageBox::NoIcon, QMessageBox::Discard, 7},
        {0x19, QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard, QMessageBox::Critical, QMessageBox::Cancel, 2},
        {0x35, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, 1},
        {0x43, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Information, QMessageBox::Yes, 6},
        {0x51, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Cancel, 2},
    };
    QMessageBox::StandardButtons seenButtons;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QString seenTitle;
    QMessageBox::StandardButton press = QMessageBox::Ok;
    {
        // Captures by reference, so the hook returns the button that the loop sets for the current
        // row and leaves what it saw for the checks.
        HookScope hook([&](QMessageBox::Icon icon, const QString& title, const QString&, QMessageBox::StandardButtons b) {
            seenIcon = icon;
            seenButtons = b;
            seenTitle = title;
            return press;
        });
        for (const Row& r : rows) {
            CAPTURE(r.flags);
            press = r.press;
            CHECK(services.ShowAlert(CKrString("T"), CKrString("A"), r.flags) == r.code);
            CHECK(seenButtons == r.buttons);
            CHECK(seenIcon == r.icon);
        }
        services.ShowAlert(CKrString("T"), CKrString(), 0);
        // An empty title is replaced, so a box does not appear without one.
        CHECK(seenTitle == "Alert");
    }

    // Without a hook the box answers its preset button on a screenless platform.
    const QString platform = QGuiApplication::platformName();
    // On a platform with a screen these calls would open a real box and wait for a user, so they
    // run only where the box answers by itself. The expected codes are those of the preset
    // buttons, for example Retry, 4, for 0x02.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        CHECK(services.ShowAlert(CKrString("T"), CKrString("A"), 0x24) == 6);  // Yes
        CHECK(services.ShowAlert(CKrString("T"), CKrString("A"), 0x02) == 4);  // Retry
        CHECK(services.ShowAlert(CKrString("T"), CKrString("A"), 0x09) == 6);  // Save
        CHECK(services.ShowAlert(CKrString("T"), CKrString("A"), 0x33) == 6);  // Yes
    }
}

TEST_CASE("alerts without a GUI become a command-line message answered with 1")
{
    CKrSystemServicesImpl services(nullptr);
    Collector collector;
    services.AddOutputListener(&collector);
    int boxes = 0;
    // The hook would answer No, which is 7 for these flags; a result of 1 together with a count of
    // 0 shows that the box was not reached at all.
    HookScope hook([&](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
        ++boxes;
        return QMessageBox::No;
    });
    {
        // Held in a block of their own, so both variables are back to their old state before the
        // thread check below, which must get its 1 from the thread alone.
        FacadeEnvScope atf("ATFINSTANCEID", "1");
        FacadeEnvScope noGui("ATFNOGUI", "1");
        CHECK(services.ShowAlert(CKrString("T"), CKrString("A"), 0x24) == 1);
    }
    services.RemoveOutputListener(&collector);
    CHECK(boxes == 0);
    // The title comes first, followed by a colon, and the text goes on its own line: "A" and "T"
    // become "\nA:\nT\n".
    CHECK(collector.messages == QStringList({QStringLiteral("\nA:\nT\n")}));

    int answer = -1;
    std::thread worker([&] { answer = services.ShowAlert(CKrString("T"), CKrString("A"), 0x24); });
    // The join comes before the read of answer, so there is no race on it; the starting value of
    // -1 shows up if the call returned nothing.
    worker.join();
    CHECK(answer == 1); // off the GUI thread nothing is shown
    CHECK(boxes == 0);
}

TEST_CASE("facade positions that share a body answer the same object")
{
    CKrSystemServicesImpl services(nullptr);
    CHECK(services.GetActionMacroManager() != nullptr);
    CHECK(services.GetUnusedHook() == nullptr);
    CHECK(services.GetPointHook() == nullptr);
    CHECK(services.GetHostAppServices() == nullptr);

    // A document object of the services' manager (a new drawing needs the
    // kit's host services, which these services have not started).
    const std::shared_ptr<CKrDocumentImpl> document =
        static_cast<CKrDocumentManagerImpl&>(services.GetDocumentManager()).CreateDocumentObject();
    CHECK(services.GetHvtWrapper() != nullptr);
    // With a document the services hand out that document's wrapper, and without one a different
    // wrapper of their own.
    CHECK(services.GetHvtWrapper(document.get()) == document->GetHvtWrapper());
    CHECK(services.GetHvtWrapper(document.get()) != services.GetHvtWrapper());

    Collector collector;
    services.AddOutputListener(&collector);
    // The second registration of the same listener must have no effect, otherwise the message
    // below would arrive twice.
    services.AddOutputListener(&collector);
    services.WriteToCommandLine(CKrString("x"));
    CHECK(collector.messages.size() == 1);
    services.RemoveOutputListener(&collector);

    services.SetUserBreak(true);
    CHECK(services.UserBreak());
    services.SetHostString(CKrString("host"));
    CHECK(services.GetHostString() == "host");
}

TEST_CASE("a file can be created where a real create works; an existing file always can")
{
    CKrSystemServicesImpl services(nullptr);
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("a.dwg"));
    QFile f(existing);
    REQUIRE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    // The file can now only be read, yet the answer must still be yes: an existing file counts as
    // creatable whatever its write permission.
    REQUIRE(QFile::setPermissions(existing, QFileDevice::ReadOwner));
    CHECK(services.CanCreateFile(CKrString(existing)));
    CHECK(services.CanCreateFile(CKrString(dir.filePath(QStringLiteral("new.dwg")))));
    // The probe may really create the file to find out, so it must leave nothing behind when it
    // succeeds.
    CHECK_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.dwg"))));
    // The existing file is left as it was.
    REQUIRE(f.open(QIODevice::ReadOnly));
    CHECK(f.readAll() == "keep");
    f.close();

    // The link points to a file that does not exist. Creating through it would make gone.dwg in
    // the target's place, which the check after the loop rules out.
    const QString dangling = dir.filePath(QStringLiteral("link.dwg"));
    REQUIRE(QFile::link(dir.filePath(QStringLiteral("gone.dwg")), dangling));
    const QString refused[] = {
        dir.path(),                                  // a folder is no file
        dir.filePath(QStringLiteral("no/such/x.dwg")),
        QString(),
        QStringLiteral("/proc/newfile.txt"),         // the superuser's permissions allow it, the create fails
        dangling,                                    // never created through a link
    };
    for (const QString& path : refused) {
        CAPTURE(path);
        CHECK_FALSE(services.CanCreateFile(CKrString(path)));
    }
    CHECK_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone.dwg"))));
}

// The secret never leaves the dialog but as the answer: no message of the
// program's, no log file.
namespace {
// Qt takes a plain function as its message handler, which cannot capture, so the collected
// messages live in a global list that the case clears first.
QStringList g_passwordCaseMessages;
void passwordCaseMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_passwordCaseMessages << text;
}
} // namespace

TEST_CASE("the password dialog gives the entered password upper-cased, refuses with 294 and logs nothing of it")
{
    CKrSystemServicesImpl services(nullptr);
    QString shownTitle, shownLabel;
    auto answer = [&](bool accept) {
        // GetPassword blocks in a modal dialog, so the answer has to be scheduled before the call;
        // the timer fires inside the dialog's own event loop. accept is copied because the outer
        // call has returned by then, while the two strings live as long as the test.
        QTimer::singleShot(0, [accept, &shownTitle, &shownLabel] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Without an open dialog there is nothing to fill in, and the title and label checks
            // at the end then fail on empty strings.
            if (!dialog)
                return;
            shownTitle = dialog->windowTitle();
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("label")))
                shownLabel = label->text();
            dialog->findChild<QLineEdit*>(QStringLiteral("lePassword"))->setText(QStringLiteral("MiXed s3cret"));
            accept ? dialog->accept() : dialog->reject();
        });
    };
    g_passwordCaseMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(passwordCaseMessages);
    OdString password;
    answer(true);
    const bool given = services.GetPassword(CKrString("a.dwg"), false, password);
    answer(false);
    int code = 0;
    // Cancelling the dialog arrives as an OdError and not as a return value. If nothing were
    // thrown, code would stay 0 and the check for 294 would fail.
    try {
        services.GetPassword(CKrString("a.dwg"), false, password);
    } catch (const OdError& e) {
        code = e.code();
    }
    // Put back before the checks, so that messages from here on go to the usual handler again.
    qInstallMessageHandler(previous);
    CHECK(given);
    CHECK(password == "MIXED S3CRET");
    CHECK(code == 294);
    CHECK(shownTitle == QStringLiteral("Password"));
    CHECK(shownLabel == QStringLiteral("Enter password to open drawing:"));
    // The search ignores case because the password exists in two forms, as typed and upper-cased,
    // and neither may appear.
    for (const QString& message : g_passwordCaseMessages)
        CHECK_FALSE(message.contains(QStringLiteral("s3cret"), Qt::CaseInsensitive));
    const QDir logs(QString(CKrUtils::userDataRoot()) + QStringLiteral("/logs"));
    // Reads every file in the log folder, whichever logger wrote it; the content is lowered first,
    // so one search finds both forms of the password.
    for (const QString& name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        REQUIRE(file.open(QIODevice::ReadOnly));
        CAPTURE(name);
        CHECK_FALSE(file.readAll().toLower().contains("s3cret"));
    }
}

TEST_CASE("the temporary-folder marker follows the folder and goes with its owner")
{
    QTemporaryDir first, second;
    {
        // An undo spill file that a killed session left goes.
        QFile stale(first.filePath(QStringLiteral("aB3xY9.und")));
        REQUIRE(stale.open(QIODevice::WriteOnly));
        stale.write("KrSpill1");
        // Closed before the services start, so the content is on disk and the file is no longer
        // held open when the folder is taken over.
        stale.close();
        CKrSystemServicesImpl services(nullptr);
        services.HoldTemporaryFolder(CKrString(first.path()));
        CHECK_FALSE(stale.exists());
        CHECK(QDir(first.path()).entryList({"*.tmp"}, QDir::Files).size() == 1);
        // Holding another folder releases the first: its marker goes and one appears in the new
        // folder, so there is one marker at a time. The last one goes with the services at the end
        // of the block.
        services.HoldTemporaryFolder(CKrString(second.path()));
        CHECK(QDir(first.path()).entryList({"*.tmp"}, QDir::Files).isEmpty());
        CHECK(QDir(second.path()).entryList({"*.tmp"}, QDir::Files).size() == 1);
    }
    CHECK(QDir(second.path()).entryList({"*.tmp"}, QDir::Files).isEmpty());
}

TEST_CASE("the interface lock nests, spares exempt docks and ignores an unmatched enable")
{
    ServicesTestAppHolder holder;
    CKrSystemServicesImpl& services = holder.services();
    // Declared after the holder, so the window is taken off the application and destroyed while
    // the application still exists.
    MainWindowScope scope(holder.app());
    CKrMainWindowImpl& window = *scope.window;
    QDockWidget* properties = addDock(window, QStringLiteral("Properties"));
    QDockWidget* exempt = addDock(window, QStringLiteral("Recorder"));
    // The exemption is read from the widget inside the dock, not from the dock itself.
    exempt->widget()->setProperty("KR_NO_RECORDING", true);
    QDockWidget* command = addDock(window, QStringLiteral("commandwindow"));
    QMenuBar* menuBar = window.menuBar();
    const int before = CKrSystemServicesImpl::GetUserInterfaceLockCount();
    // The count is static and so shared by all services objects; a lock left over from elsewhere
    // would shift each expectation below.
    REQUIRE(before == 0);

    services.DisableUserInterface(true, false, false, false);
    services.DisableUserInterface(true, false, false, false);
    // Two locks and one release leave a count of 1, so the interface must still be locked here;
    // only the release further down brings it to 0.
    services.DisableUserInterface(false, false, false, false);
    CHECK_FALSE(properties->isEnabled());
    CHECK_FALSE(menuBar->isEnabled());
    CHECK_FALSE(closeAccepted(window));
    CHECK(exempt->isEnabled());
    CHECK(command->widget()->isEnabled()); // not asked for
    CHECK(window.centralWidget()->contextMenuPolicy() == Qt::NoContextMenu);

    services.DisableUserInterface(false, false, false, false);
    CHECK(properties->isEnabled());
    CHECK(menuBar->isEnabled());
    CHECK(window.centralWidget()->contextMenuPolicy() == Qt::DefaultContextMenu);
    // Unlocked, the close reaches the window, which never closes by itself:
    // it asks the application to exit instead (the main window's own cases
    // show that request).
    CHECK_FALSE(closeAccepted(window));
    // The close has posted an exit request to the window. Left in the queue, it would be handled
    // by whichever event loop runs next.
    QCoreApplication::removePostedEvents(&window, kEvtExit);

    // The count must stay at 0 and not drop to -1; otherwise the next lock would only bring it
    // back to 0 and the docks would stay enabled.
    services.DisableUserInterface(false, false, false, false); // unmatched
    CHECK(CKrSystemServicesImpl::GetUserInterfaceLockCount() == 0);
    // The second flag includes the command window, which the calls above left usable. The release
    // passes the same flag, and its widget is enabled again.
    services.DisableUserInterface(true, true, false, false);
    CHECK_FALSE(properties->isEnabled());
    CHECK_FALSE(command->widget()->isEnabled());
    services.DisableUserInterface(false, true, false, false);
    CHECK(properties->isEnabled());
    CHECK(command->widget()->isEnabled());
    CHECK(CKrSystemServicesImpl::GetUserInterfaceLockCount() == 0);
}

TEST_CASE("the ribbon frame replaces the classic menus once and follows the enable flag")
{
    ServicesTestAppHolder holder;
    CKrSystemServicesImpl& services = holder.services();
    MainWindowScope scope(holder.app());
    CKrMainWindowImpl& window = *scope.window;
    // Fetched before the switch, because afterwards menuBar() answers the ribbon and the classic
    // bar can no longer be reached through the window.
    QMenuBar* classic = window.menuBar();

    services.UpdateRibbonFrame(true);
    auto* ribbon = dynamic_cast<CKrRibbonBarImpl*>(window.menuWidget());
    REQUIRE(ribbon);
    // The kit's bar is the window's menu bar.
    CHECK(window.menuBar() == ribbon);
    CHECK(window.ribbonBar() == ribbon);
    CHECK(services.GetUI()->GetRibbonBar() == ribbon);
    CHECK(services.GetUI()->GetClassicMenuBar() == classic);
    // The classic bar is taken out of the window but not deleted; the user interface object still
    // hands it out.
    CHECK(classic->parent() == nullptr);
    CHECK(ribbon->IsKeyTipsEnabled());
    CHECK(ribbon->IsFrameThemeEnabled());
    CHECK_FALSE(ribbon->IsTitleBarVisible());
    CHECK(window.minimumWidth() == 200);

    // Turning the frame off does not bring the classic menus back: the same ribbon stays in place
    // and only its key tips and its enabled state go.
    services.UpdateRibbonFrame(false);
    CHECK(window.menuWidget() == ribbon);
    CHECK_FALSE(ribbon->IsKeyTipsEnabled());
    CHECK_FALSE(ribbon->IsRibbonEnabled());
}

namespace {
// Records the order of the quit notifications. Throwing OdEdCancel from beginQuit is how a reactor
// vetoes the quit, so the event is noted before the throw.
struct QuitListener : OdEditorReactor
{
    bool veto = false;
    QStringList events;
    void beginQuit() override
    {
        events << "begin";
        if (veto)
            throw OdEdCancel();
    }
    void quitWillStart() override { events << "will start"; }
    void quitAborted() override { events << "aborted"; }
};
} // namespace

TEST_CASE("a vetoed quit keeps the program running; an accepted one quits with its code" * kOwnKit)
{
    REQUIRE_FALSE(GetKrSystemServices());
    // The case starts and ends the kit itself, so it must not run where the kit or other system
    // services are already up.
    REQUIRE_FALSE(odIsInitialized());
    OdStaticRxObject<OdRxSystemServices> kit;
    odInitialize(&kit);
    CKrSystemServicesImpl services(nullptr);
    QuitListener listener;
    odedEditor()->addReactor(&listener);

    listener.veto = true;
    services.Quit(3);
    CHECK_FALSE(services.IsQuitting());
    // A veto replaces "will start" with "aborted", so a reactor that prepared for the quit in
    // beginQuit learns that it is off.
    CHECK(listener.events == QStringList({"begin", "aborted"}));

    listener.veto = false;
    listener.events.clear();
    services.Quit(3);
    CHECK(services.IsQuitting());
    CHECK(services.GetQuitExitCode() == 3);
    CHECK(listener.events == QStringList({"begin", "will start"}));
    // The reactor is on the stack and the editor belongs to the kit, so it has to come off before
    // the kit is shut down.
    odedEditor()->removeReactor(&listener);
    odUninitialize();
    ResetQuitRequest();
}

TEST_CASE("a quit from another thread ends the GUI thread's event loop" * kOwnKit)
{
    REQUIRE_FALSE(GetKrSystemServices());
    CKrSystemServicesImpl services(nullptr);
    QEventLoop loop;
    // A guard against hanging: if the quit does not reach this thread within 10 seconds, the loop
    // ends with -1 and the check for 5 fails.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(-1); });
    std::atomic<bool> asked{false};
    std::thread worker;
    // The thread is started from inside the running loop. Started before exec(), it could ask for
    // the quit while there was no loop to end yet.
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
            services.Quit(5);
            asked = true;
        });
    });
    const int code = loop.exec();
    // The worker exists only if the zero timer fired. It has to be joined before asked is checked,
    // since the loop may end before Quit has returned in the other thread.
    if (worker.joinable())
        worker.join();
    // Clears the request for the cases that follow. The flag of this services object is not
    // affected, as the last check shows.
    ResetQuitRequest();
    CHECK(asked);
    CHECK(code == 5);
    CHECK(services.IsQuitting());
}

TEST_CASE("kit assertions are logged only while the custom assertion handling is on")
{
    QFile log(GetNewLogger().logFilePath(CKrString("velm.log")));
    // Opens and closes the log for each reading, so it sees what was written in the meantime. A
    // log that cannot be opened counts as empty, with size 0.
    auto logged = [&log]() -> QByteArray {
        if (!log.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray all = log.readAll();
        log.close();
        return all;
    };
    // The switch is global, so its old value is kept and restored right after the second call,
    // before the checks on the log.
    const bool wasOn = IsCustomAssertUsed();
    UseCustomAssert(false);
    const int before = logged().size();
    // The handler is called directly, so no kit assertion has to fail. With the switch off the log
    // must not grow by a single byte.
    CKrSystemServicesImpl::OdaAssertHandler("x == 1", "kit.cpp", 7);
    CHECK(logged().size() == before);
    UseCustomAssert(true);
    CKrSystemServicesImpl::OdaAssertHandler("x == 2", "kit.cpp", 8);
    UseCustomAssert(wasOn);
    // Takes only what was appended since the first reading, so older entries in the log cannot
    // satisfy or spoil the checks.
    const QByteArray added = logged().mid(before);
    CHECK(added.contains(" x == 2"));
    CHECK(added.contains("OdaAssertFunc"));
    CHECK_FALSE(added.contains("x == 1"));
}
