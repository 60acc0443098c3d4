// The options toolbar: keyword buttons of the current prompt, docked with a
// "no options" text or floating in a window of their own.
#include "KrHelp.h"
#include "KrOptionToolBar.h"
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <doctest/doctest.h>

namespace {
// The prompt's keywords as the options toolbar fetches them; every action
// made is remembered so that leaks show.
struct OptionTestPrompt
{
    // Read anew at each fetch, so a test changes this list first and then calls UpdateOptions().
    QStringList keywords;
    // A QPointer turns null when its action is deleted. Entries stay in the list, and alive()
    // counts the ones that are not null.
    QList<QPointer<QAction>> made;
    OptionTestPrompt()
    {
        // The source belongs to the class, not to one bar, and the lambda holds this. The prompt
        // must therefore outlive its use, which is why both tests declare it before the window or
        // dock that owns the bar.
        CKrOptionToolBar::SetKeywordSource([this](QObject* parent) {
            QList<QAction*> actions;
            for (const QString& keyword : keywords) {
                auto* action = new QAction(keyword, parent);
                made.append(action);
                actions.append(action);
            }
            return actions;
        });
    }
    // An empty source replaces the lambda, which would otherwise point at a destroyed prompt.
    ~OptionTestPrompt() { CKrOptionToolBar::SetKeywordSource({}); }
    int alive() const
    {
        int n = 0;
        for (const QPointer<QAction>& action : made)
            n += action ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_CASE("options toolbar, docked: keyword buttons, the no-options text, dock limits and help")
{
    OptionTestPrompt prompt;
    QMainWindow window;
    auto* dock = new QDockWidget(&window);
    window.addDockWidget(Qt::TopDockWidgetArea, dock);
    auto* bar = new CKrOptionToolBar;
    dock->setWidget(bar);
    bar->AttachToDock(dock);
    window.show();
    REQUIRE_FALSE(bar->IsDetached());
    REQUIRE(bar->Label());

    prompt.keywords = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    bar->UpdateOptions();
    const QList<QAction*> shown = bar->KeywordBar()->actions();
    REQUIRE(shown.size() == 2);
    CHECK(shown[0]->text() == "Yes");
    CHECK(bar->Label()->isHidden());
    auto* first = qobject_cast<QToolButton*>(bar->KeywordBar()->widgetForAction(shown[0]));
    REQUIRE(first);
    int triggered = 0;
    QObject::connect(shown[0], &QAction::triggered, [&triggered] { ++triggered; });
    // Clicking the button instead of triggering the action shows that the two are connected.
    first->click();
    CHECK(triggered == 1);

    // This update deletes the two earlier actions, so the raw pointers in shown must not be used
    // from here on.
    prompt.keywords.clear();
    bar->UpdateOptions();
    CHECK(bar->KeywordBar()->actions().isEmpty());
    CHECK(bar->Label()->isVisible());
    CHECK(bar->Label()->pos().x() == 10);
    QWidget* help = bar->OuterBar()->widgetForAction(bar->HelpAction());
    REQUIRE(help);
    // With a label hint of 100 and a help button of 24, the minimum width is 100 + 20 + 24 = 144.
    CHECK(dock->minimumWidth() == bar->Label()->sizeHint().width() + 20 + help->sizeHint().width());
    // Every earlier keyword action is gone.
    CHECK(prompt.alive() == 0);

    // The slots are called directly; the dock itself stays in the top area and is not floated.
    bar->OnLocationChanged(Qt::LeftDockWidgetArea);
    CHECK(bar->OuterBar()->orientation() == Qt::Vertical);
    CHECK(bar->KeywordBar()->orientation() == Qt::Vertical);
    bar->OnLocationChanged(Qt::TopDockWidgetArea);
    CHECK(bar->OuterBar()->orientation() == Qt::Horizontal);

    bar->OnTopLevelChanged(true);
    CHECK(dock->maximumHeight() == 50);
    CHECK(bar->maximumHeight() == bar->ContentHeight());
    bar->OnTopLevelChanged(false);
    // QWIDGETSIZE_MAX is Qt's value for no limit, so docking again lifts the cap of 50.
    CHECK(dock->maximumHeight() == QWIDGETSIZE_MAX);

    CKrHelp service;
    SetKrHelpForTests(&service);
    bar->HelpAction()->trigger();
    // The service lives on the stack and is withdrawn before it goes out of scope; its recorded
    // requests stay readable.
    SetKrHelpForTests(nullptr);
    const QList<CKrHelp::Request> requests = service.GetRequests();
    REQUIRE(requests.size() == 1);
    CHECK(requests[0].topicId == 3082);
    CHECK(requests[0].flags == 16);
    CHECK_FALSE(requests[0].web);
}

TEST_CASE("options toolbar, floating: the window shows exactly while there are keywords, sized to them")
{
    OptionTestPrompt prompt;
    QDockWidget dock;
    dock.setFloating(true);
    auto* bar = new CKrOptionToolBar;
    dock.setWidget(bar);
    REQUIRE(bar->IsDetached());

    // Each round makes two new actions, so made grows to six while two stay alive. No events are
    // processed here, so the old ones must be gone when UpdateOptions() returns.
    for (int round = 0; round < 3; ++round) {
        prompt.keywords = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        bar->UpdateOptions();
        CHECK(dock.isVisible());
        CHECK(bar->KeywordBar()->actions().size() == 2);
        CHECK(bar->KeywordBar()->orientation() == Qt::Vertical);
        // Equal minimum and maximum sizes fix the window at the bar's size hint.
        CHECK(dock.minimumSize() == bar->sizeHint());
        CHECK(dock.maximumSize() == bar->sizeHint());
        // Only the latest prompt's actions live.
        CHECK(prompt.alive() == 2);
    }
    prompt.keywords.clear();
    bar->UpdateOptions();
    CHECK_FALSE(dock.isVisible());
}
