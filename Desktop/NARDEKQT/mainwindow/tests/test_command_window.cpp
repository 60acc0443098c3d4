#include "KrCommandWindow.h"
#include "KrMainWindowImpl.h"
#include <QDockWidget>
#include <QStatusBar>
#include <QToolButton>
#include <doctest/doctest.h>

TEST_CASE("the main window docks the command window and keeps the drawing-aid toggles")
{
    CKrMainWindowImpl window;
    REQUIRE(window.GetCommandWindow());
    CHECK(window.GetCommandWindowDock()->widget() == window.GetCommandWindow());
    CHECK(window.dockWidgetArea(window.GetCommandWindowDock()) == Qt::BottomDockWidgetArea);

    for (const char* name : {"ESNAP", "ORTHO", "POLAR", "ETRACK", "QINPUT"}) {
        CAPTURE(name);
        auto* button = window.statusBar()->findChild<QToolButton*>(QString::fromLatin1(name));
        REQUIRE(button);
        int toggled = 0;
        QObject::connect(button, &QToolButton::toggled, [&] { ++toggled; });
        window.SetStatusBarToggle(QString::fromLatin1(name), true);
        CHECK(window.IsStatusBarToggleChecked(QString::fromLatin1(name)));
        window.SetStatusBarToggle(QString::fromLatin1(name), false);
        CHECK_FALSE(button->isChecked());
        CHECK(toggled == 0); // set with its signals blocked
    }
    window.SetStatusBarToggle(QStringLiteral("NOSUCH"), true); // no such button: nothing happens

    // The dock carries the name that the interface lock looks for.
    CHECK(window.GetCommandWindowDock()->objectName() == QStringLiteral("CommandWindow"));
}
