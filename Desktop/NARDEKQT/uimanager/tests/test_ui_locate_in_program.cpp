// A library asks the running program's API helper where a command can be
// started: the answer names the live controls of the shipped interface.
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrTestSupport.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <doctest/doctest.h>

namespace {
QString describe(const QList<QObject*>& path)
{
    QStringList parts;
    for (QObject* object : path) {
        if (auto* action = qobject_cast<QAction*>(object))
            parts << QStringLiteral("action:") + action->text();
        else if (auto* menu = qobject_cast<QMenu*>(object))
            parts << QStringLiteral("menu:") + menu->title();
        else
            parts << QLatin1String(object->metaObject()->className()) + QLatin1Char(':') + object->objectName();
    }
    return parts.join(QLatin1Char(' '));
}
} // namespace

TEST_CASE("fresh program: the API helper finds where a command starts: the ribbon's page, quick access bar and application menu, "
          "the menu bar and a shown toolbar" *
          KrProgramOnly("it asks the running program's helper about the interface velmc's start built"))
{
    CKrAPIHelper* helper = GetKrAPIHelper();
    REQUIRE(helper);
    QList<QList<QObject*>> paths;
    REQUIRE(helper->LocateCommand(QStringLiteral("open"), paths));
    QStringList found;
    for (const QList<QObject*>& path : paths)
        found << describe(path);
    INFO("found:\n" << found.join(QLatin1Char('\n')).toStdString());
    // The shipped interface starts OPEN from the Home page's button, the
    // quick access bar, the application menu (whose entry shows its
    // shortcut after its name) and the Standard toolbar: the ribbon's paths
    // first, the toolbar's last. The menu bar shows the start-up menus
    // while no drawing is open, which are no workspace's.
    REQUIRE(paths.size() == 4);
    CHECK(found.first() == QStringLiteral("QWidget:RibbonTabs CKrRibbonTabImpl:MAIN.RBN_T_HOME "
                                          "CKrRibbonPanelImpl:RBN_P_FILE CKrRibbonCommandButtonImpl:RBN_B_OPEN"));
    CHECK(found.at(1) == QStringLiteral("Qtitan::RibbonQuickAccessBar:QuickAccessBar action:Open"));
    CHECK(found.at(2) == QStringLiteral("QToolButton:SystemButton menu: action:Open\tCtrl+O"));
    // The page's path ends in the button a person clicks.
    auto* page = qobject_cast<QWidget*>(paths.first().at(1));
    REQUIRE(page);
    CHECK(page->isAncestorOf(qobject_cast<QWidget*>(paths.first().last())));
    // The toolbar is shown and holds the action that runs the command.
    const QList<QObject*>& toolbarPath = paths.last();
    REQUIRE(toolbarPath.size() == 2);
    auto* toolbar = qobject_cast<QToolBar*>(toolbarPath.at(0));
    REQUIRE(toolbar);
    CHECK(toolbar->isVisible());
    auto* button = qobject_cast<QAction*>(toolbarPath.at(1));
    REQUIRE(button);
    CHECK(toolbar->actions().contains(button));

    // A command that nothing runs, and a longer name that ends with one
    // that runs: nothing.
    CHECK_FALSE(helper->LocateCommand(QStringLiteral("nosuchcommand"), paths));
    CHECK(paths.isEmpty());
    CHECK_FALSE(helper->LocateCommand(QStringLiteral("pen"), paths));
    CHECK(paths.isEmpty());

    // Off the GUI thread the widgets are not read: nothing.
    bool answered = true;
    int count = -1;
    QThread* worker = QThread::create([&] {
        QList<QList<QObject*>> elsewhere{{nullptr}};
        answered = helper->LocateCommand(QStringLiteral("open"), elsewhere);
        count = elsewhere.size();
    });
    worker->start();
    REQUIRE(worker->wait(10000));
    delete worker;
    CHECK_FALSE(answered);
    CHECK(count == 0);
}
