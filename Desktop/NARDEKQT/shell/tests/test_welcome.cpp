/*
 * Exercises the welcome dialog: when a request opens it, how its page list and buttons behave, and
 * which links it lets out. The fixture puts three known pages into the shared auto-update manager
 * and keeps one run object, so successive requests in a test build on that run's first-request
 * state. Requests go through a helper that compares the returned result with whether a dialog
 * really appeared. The show setting and the message list are program-wide, so the fixture saves
 * them first and puts them back at the end.
 */
#include "KrApplicationImpl.h"
#include "KrAutoUpdate.h"
#include "KrDlgWelcome.h"
#include "KrEventHelperInfo.h"
#include "KrShellTestSupport.h"
#include "KrUtils.h"
#include "KrWebView.h"
#include <QCheckBox>
#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <doctest/doctest.h>

namespace {
// A run of its own, as a start of the program has; keeps the setting and
// the messages as they were.
struct WelcomeState
{
    KrShellTest::ProgramResources resources;
    CKrWelcomeRun run;
    const bool enabled = CKrUtils::IsDialogEnabled(CKrString(QLatin1String(kKrWelcomeShowDialog)));
    // Member initializers run before the constructor body, so this takes the old list before
    // setMessages replaces it.
    const std::vector<QVariantMap> messages = GetKrAutoUpdateManager()->GetMessagesOnboard();

    WelcomeState()
    {
        // The middle page has an empty title on purpose: of these three the dialog lists two, with
        // "Three" at row 1.
        setMessages({{"One", "<p>first page</p>"}, {"", "<p>no title</p>"}, {"Three", "<p>third page</p>"}});
    }
    ~WelcomeState()
    {
        // Runs also when a failed REQUIRE ends the test early by throwing, so later tests still
        // find the old setting and messages.
        setEnabled(enabled);
        GetKrAutoUpdateManager()->SetMessagesOnboard(messages);
    }
    static void setEnabled(bool on) { CKrUtils::SetDialogEnabled(CKrString(QLatin1String(kKrWelcomeShowDialog)), on); }
    static void setMessages(const std::vector<std::pair<const char*, const char*>>& pages)
    {
        std::vector<QVariantMap> list;
        for (const auto& page : pages)
            list.push_back({{QStringLiteral("title"), QString::fromUtf8(page.first)},
                            {QStringLiteral("message"), QString::fromUtf8(page.second)}});
        GetKrAutoUpdateManager()->SetMessagesOnboard(list);
    }
    // Whether the request of the run opened the dialog.
    static bool requestIn(CKrWelcomeRun& in, bool explicitRequest,
                          const std::function<void(CKrDlgWelcome*)>& action = {})
    {
        bool shown = false;
        const bool met = KrShellTest::WithModal<CKrDlgWelcome>(
            [&] { shown = in.Show(explicitRequest); },
            [&](CKrDlgWelcome* dialog) {
                if (action)
                    action(dialog);
            });
        // Two independent witnesses must agree: the result of Show, and whether a CKrDlgWelcome
        // was met while it ran.
        CHECK(met == shown);
        return shown;
    }
    bool request(bool explicitRequest, const std::function<void(CKrDlgWelcome*)>& action = {})
    {
        return requestIn(run, explicitRequest, action);
    }
};

using SwitchApplication = KrShellTest::BareApplication;

// Receives the addresses that the desktop is asked to open (a view's
// linkClicked signal serves as the invokable handler).
struct UrlCatcher
{
    CKrWebView receiver;
    QList<QUrl> opened;
    UrlCatcher()
    {
        QObject::connect(&receiver, &CKrWebView::linkClicked, [this](const QUrl& url) { opened << url; });
    }
};
} // namespace

TEST_CASE_FIXTURE(WelcomeState, "with the setting off the first request shows nothing, a later explicit one the dialog")
{
    KR_REQUIRE_EVENT_LOOPS();
    setEnabled(false);
    CHECK_FALSE(request(false));
    // The silent request still used up the run's first request.
    CHECK_FALSE(run.IsFirstRequest());
    CHECK_FALSE(request(false));
    CHECK(request(true));
}

TEST_CASE_FIXTURE(WelcomeState, "with the setting on the automatic request shows the dialog once per run")
{
    KR_REQUIRE_EVENT_LOOPS();
    setEnabled(true);
    CHECK(request(false));
    // Refused because the request above was already this run's first; the explicit one below is
    // not bound by that.
    CHECK_FALSE(request(false));
    CHECK(request(true));

    // With no pages there is nothing to show, so even an explicit request is refused.
    setMessages({});
    CHECK_FALSE(request(true));
}

TEST_CASE_FIXTURE(WelcomeState, "pages without a title are left out; Previous and Next follow the row")
{
    KR_REQUIRE_EVENT_LOOPS();
    setEnabled(true);
    CHECK(request(true, [](CKrDlgWelcome* dialog) {
        QListWidget* list = dialog->GetListWidget();
        auto* previous = dialog->findChild<QPushButton*>(QStringLiteral("pbPrevious"));
        auto* next = dialog->findChild<QPushButton*>(QStringLiteral("pbNext"));
        // Ends the test here on a wrong count, since item(1) would be null with fewer than two
        // rows.
        REQUIRE(list->count() == 2);
        CHECK(list->item(1)->text() == "Three");
        CHECK(list->currentRow() == 0);
        CHECK(list->item(0)->font().bold());
        CHECK_FALSE(previous->isEnabled());
        CHECK(next->isEnabled());
        REQUIRE(dialog->GetWebView());
        CHECK(dialog->GetWebView()->toPlainText() == "first page");

        // Moves from row 0 to row 1, the last of two, so the bold font moves along and the two
        // buttons swap their enabled state.
        next->click();
        CHECK(list->currentRow() == 1);
        CHECK(list->item(1)->font().bold());
        CHECK_FALSE(list->item(0)->font().bold());
        CHECK(previous->isEnabled());
        CHECK_FALSE(next->isEnabled());
        CHECK(dialog->GetWebView()->toPlainText() == "third page");
        CHECK(dialog->GetWebView()->widget()->isEnabled()); // the load has finished
    }));
}

TEST_CASE_FIXTURE(WelcomeState, "clearing Show on startup makes the next start skip the automatic dialog")
{
    KR_REQUIRE_EVENT_LOOPS();
    setEnabled(true);
    CHECK(request(true, [](CKrDlgWelcome* dialog) {
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxShowOnStartup"));
        REQUIRE(box);
        CHECK(box->isChecked());
        box->setChecked(false);
    }));
    CHECK_FALSE(CKrUtils::IsDialogEnabled(CKrString(QLatin1String(kKrWelcomeShowDialog))));
    // A fresh run still has its first request unused, so the refusal below comes from the cleared
    // setting and not from the once-per-run rule.
    CKrWelcomeRun next; // the next start
    CHECK_FALSE(requestIn(next, false));
}

TEST_CASE_FIXTURE(WelcomeState, "never shown headless or inside a call from an automation client")
{
    // With the setting on, the refusals below can come only from the automation scope or the
    // headless switch.
    setEnabled(true);
    {
        CKrEventHelperInfo::Scope com;
        CHECK_FALSE(request(true));
    }
    CHECK(run.IsFirstRequest()); // such requests do not count

    // More arguments than the test process has, so that the switches are
    // read from these and not from the process's own command line.
    char arg0[] = "velmc";
    char arg1[] = "/h";
    char filler[] = "/nologo";
    // All 16 slots point to the same filler text; the first two are then replaced, which leaves 14
    // fillers.
    std::vector<char*> args(16, filler);
    args[0] = arg0;
    args[1] = arg1;
    // The terminating null makes 17 elements while argc stays 16. Appending may move the storage,
    // so data() is taken afterwards.
    args.push_back(nullptr);
    int argc = 16;
    char** argv = args.data();
    CKrApplication* previous = GetKrApplication();
    {
        SwitchApplication headless(argc, argv);
        // Checked before the global application pointer is changed, so a failure here leaves
        // nothing to put back.
        REQUIRE(headless.GetStartupSwitches().IsHeadless());
        SetKrApplication(&headless);
        CHECK_FALSE(request(true));
        // Put back before headless is destroyed at the end of the block, or the global pointer
        // would dangle.
        SetKrApplication(previous);
    }
}

TEST_CASE("links from pages open only as http or https addresses")
{
    UrlCatcher catcher;
    // The refused schemes get a handler too, so a link opened by mistake is counted here instead
    // of reaching the desktop.
    const QStringList schemes = {"http", "https", "file", "velm", "javascript"};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher.receiver, "linkClicked");

    // The upper-case scheme passes because QUrl lowers it; the last row has an accepted scheme but
    // no host and is refused.
    const std::pair<const char*, bool> rows[] = {
        {"http://example.com/a", true},  {"HTTPS://example.com/b", true},   {"file:///etc/passwd", false},
        {"velm://cmd?x=1", false},       {"javascript:alert(1)", false},    {"http:///no-host", false},
    };
    for (const auto& row : rows) {
        CAPTURE(row.first);
        catcher.opened.clear();
        CHECK(KrOpenExternalLink(QUrl(QString::fromLatin1(row.first))) == row.second);
        CHECK(catcher.opened.size() == (row.second ? 1 : 0));
    }

    // The dialog's view hands followed links to the same check.
    KrShellTest::ProgramResources resources;
    CKrDlgWelcome dialog;
    REQUIRE(dialog.GetWebView());
    catcher.opened.clear();
    emit dialog.GetWebView()->linkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit dialog.GetWebView()->linkClicked(QUrl(QStringLiteral("https://example.com/page")));
    // Of the two links emitted, just the second arrives, so the view's signal passes through the
    // check.
    CHECK(catcher.opened == QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))});

    // URL handlers are registered for the whole process, so they are removed before the catcher
    // goes away.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}
