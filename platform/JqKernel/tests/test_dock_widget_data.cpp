// The dock widget's state record and the plain-window half of the dock
// interface.
#include "KrVariableSources.h"
#include <QWidget>
#include <doctest/doctest.h>

namespace {
// A dock that is a plain top-level window.
struct PlainWindowDock : CKrDockWidget
{
    QWidget window;
    bool defaultVisible = false;
    CKrString GetName() const override { return CKrString("plain"); }
    // The getter is const but returns a pointer to a changeable object, hence the cast. The window
    // is a member, so it lives exactly as long as the dock.
    QObject* GetDockWidget() const override { return const_cast<QWidget*>(&window); }
    QObject* GetContentWidget() const override { return nullptr; }
    bool IsDefaultVisible() const override { return defaultVisible; }
};
} // namespace

TEST_CASE("a fresh dock record holds zeros, nothing set, and no tab index")
{
    const DockWidgetData data;
    CHECK(data.x == 0);
    CHECK(data.y == 0);
    CHECK(data.w == 0);
    CHECK(data.h == 0);
    CHECK(data.widW == 0);
    CHECK(data.widH == 0);
    CHECK_FALSE(data.visible);
    CHECK_FALSE(data.ontop);
    // Only this number starts at -1, so index 0 stays distinct from no index.
    CHECK(data.docktabindex == -1);
    CHECK_FALSE(data.floating);
    CHECK(data.dockpos == 0);
    CHECK_FALSE(data.isautohideenabled);
    CHECK_FALSE(data.pending);
}

TEST_CASE("a plain-window dock takes position, size and visibility from its record and reports them back")
{
    struct Case
    {
        bool recordVisible, defaultVisible, shown;
    };
    // The window is shown when the record or the dock's default asks for it: the third row's
    // record says hidden, yet the default shows it.
    const Case cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        CAPTURE(c.recordVisible);
        CAPTURE(c.defaultVisible);
        PlainWindowDock dock;
        dock.defaultVisible = c.defaultVisible;
        DockWidgetData record;
        record.x = 40;
        record.y = 30;
        record.w = 210;
        record.h = 120;
        record.visible = c.recordVisible;
        // A value other than -1, so that the check at the end can tell that the plain window did
        // not keep it.
        record.docktabindex = 3;
        dock.SetData(record);
        CHECK(dock.window.isVisible() == c.shown);
        CHECK(dock.window.size() == QSize(210, 120));
        const DockWidgetData back = dock.GetData();
        CHECK(back.w == 210);
        CHECK(back.h == 120);
        // The position is compared with where the window really is, not with 40 and 30, because a
        // window system may place a top-level window elsewhere.
        CHECK(back.x == dock.window.pos().x());
        CHECK(back.y == dock.window.pos().y());
        CHECK(back.visible == c.shown);
        // The palettes' fields are not the plain window's.
        CHECK(back.docktabindex == -1);
    }
}
