#include "KrApplicationStub.h"
#include "KrCommandWindow.h"
#include "KrMainWindowImpl.h"
#include <QDockWidget>
#include <QStatusBar>
#include <QToolButton>
#include <doctest/doctest.h>
#include <gsl/gsl>
#include <memory>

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

namespace main_window_frame_seat {
// An application that keeps the main frame it is given.
struct FrameApplication : CKrApplicationStub
{
    CKrMainFrame* GetMainFrame() const override { return frame; }
    void SetMainFrame(CKrMainFrame* given) override { frame = given; }
    CKrMainFrame* frame = nullptr;
};
} // namespace main_window_frame_seat

TEST_CASE("a main window made while another is the main frame gives the seat back when it goes")
{
    main_window_frame_seat::FrameApplication app;
    CKrApplication* const previousApp = GetKrApplication();
    SetKrApplication(&app);
    const auto restore = gsl::finally([&] { SetKrApplication(previousApp); });

    auto first = std::make_unique<CKrMainWindowImpl>();
    CHECK(app.frame == first.get());
    {
        // A second window for a while (a test's window in the running program).
        CKrMainWindowImpl second;
        CHECK(app.frame == &second);
    }
    CHECK(app.frame == first.get());
    first.reset();
    CHECK(app.frame == nullptr);
}
