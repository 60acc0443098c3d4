#include "KrQtWidgetGeometrySaveState.h"
#include <QCoreApplication>
#include <QVBoxLayout>
#include <doctest/doctest.h>

namespace
{
// A widget with limits of its own and a layout, held by one record.
struct GeometrySaveStateFixture
{
    QWidget widget;
    QVBoxLayout* layout = new QVBoxLayout(&widget);
    OldCKrQtWidgetGeometrySaveState state{nullptr, nullptr};

    GeometrySaveStateFixture()
    {
        widget.setMinimumSize(100, 50);
        widget.setMaximumSize(400, 300);
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        state.SetTarget(&widget);
    }
};

void GeometrySaveStateRunQueued()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
} // namespace

TEST_CASE("the save state holds a widget's limits and gives them back")
{
    GeometrySaveStateFixture f;
    f.widget.setProperty("KrMinSizeW", 7);
    f.state.SetFixedWidth(30); // before Store: nothing
    CHECK(f.widget.minimumWidth() == 100);
    CHECK_FALSE(f.state.IsStored());

    f.state.Store(true);
    CHECK(f.widget.property("KrStoreMinMaxSize").toBool());
    CHECK_FALSE(f.widget.property("KrMinSizeW").isValid()); // the old wishes are dropped
    CHECK(f.layout->sizeConstraint() == QLayout::SetNoConstraint);
    f.state.SetFixedWidth(24);
    CHECK(f.widget.minimumWidth() == 24);
    CHECK(f.widget.maximumWidth() == 24);
    f.state.Store(true); // a second Store keeps the first record

    f.state.RestoreNow();
    CHECK_FALSE(f.state.IsStored());
    CHECK(f.widget.minimumSize() == QSize(100, 50));
    CHECK(f.widget.maximumSize() == QSize(400, 300));
    CHECK(f.layout->sizeConstraint() == QLayout::SetMinimumSize);
    CHECK_FALSE(f.widget.property("KrStoreMinMaxSize").isValid());
}

TEST_CASE("the limits a held widget asks for replace those of the fixed dimension only")
{
    struct
    {
        const char* name;
        bool fixWidth;
        QVariant minW;
        QVariant maxH;
        int expectedMinW;
        int expectedMaxH;
    } const cases[] = {
        {"width fixed: an int minimum width is taken", true, 250, 280, 250, 300},
        {"height fixed: a minimum width is ignored, the height's maximum taken", false, 250, 280, 100, 280},
        {"a string is not an int", true, QStringLiteral("250"), QVariant(), 100, 300},
    };
    for (const auto& c : cases)
    {
        CAPTURE(c.name);
        GeometrySaveStateFixture f;
        f.state.Store(true);
        if (c.fixWidth)
            f.state.SetFixedWidth(24);
        else
            f.state.SetFixedHeight(24);
        f.widget.setProperty("KrMinSizeW", c.minW);
        f.widget.setProperty("KrMaxSizeH", c.maxH);
        f.state.RestoreNow();
        CHECK(f.widget.minimumWidth() == c.expectedMinW);
        CHECK(f.widget.maximumHeight() == c.expectedMaxH);
    }
}

TEST_CASE("queued restores: one at a time, and a cancelled one changes nothing")
{
    GeometrySaveStateFixture f;
    f.state.Store(true);
    f.state.SetFixedWidth(24);
    f.state.ScheduleRestore();
    f.state.ScheduleRestore(); // one is on its way already
    CHECK(f.state.HasPendingRestore());
    GeometrySaveStateRunQueued();
    CHECK_FALSE(f.state.HasPendingRestore());
    CHECK(f.widget.minimumWidth() == 100);

    // Restored at once, then stored and fixed again: the late call of the
    // first restore must not give the new limits back.
    f.state.Store(true);
    f.state.SetFixedWidth(24);
    f.state.ScheduleRestore();
    f.state.RestoreNow();
    CHECK(f.widget.minimumWidth() == 100);
    f.state.Store(true);
    f.state.SetFixedWidth(30);
    GeometrySaveStateRunQueued();
    CHECK(f.state.IsStored());
    CHECK(f.widget.minimumWidth() == 30);

    // A restore scheduled right after RestoreNow (same millisecond) is the
    // one that runs, while the cancelled call before it stays harmless.
    f.state.ScheduleRestore();
    f.state.RestoreNow();
    f.state.Store(true);
    f.state.SetFixedWidth(40);
    int seenBetween = -1; // what the widget has after the cancelled call, before the wanted one
    QMetaObject::invokeMethod(
        &f.widget, [&] { seenBetween = f.widget.minimumWidth(); }, Qt::QueuedConnection);
    f.state.ScheduleRestore();
    CHECK(f.state.HasPendingRestore());
    GeometrySaveStateRunQueued();
    CHECK(seenBetween == 40); // the cancelled call did not restore early
    CHECK_FALSE(f.state.IsStored());
    CHECK(f.widget.minimumWidth() == 100);
    CHECK_FALSE(f.state.HasPendingRestore());
}

TEST_CASE("a layout the palette lifted itself keeps its constraint at restore")
{
    QWidget widget;
    auto* layout = new QVBoxLayout(&widget);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    const OldCKrQtWidgetGeometrySaveState::LayoutConstraints owner{{layout, QLayout::SetFixedSize}};
    OldCKrQtWidgetGeometrySaveState state(&owner, nullptr);
    state.SetTarget(&widget);
    state.Store(false); // a plain widget is marked even without force
    CHECK(widget.property("KrStoreMinMaxSize").toBool());
    state.RestoreNow();
    CHECK(layout->sizeConstraint() == QLayout::SetNoConstraint); // the palette puts it back
}
