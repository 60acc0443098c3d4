/*
 * Hands made-up mouse presses to widgets in a toolbar, a dock, a group box and a tab bar, and
 * compares the text the click recorder returns for each. A sink set for the test gathers the same
 * descriptions, so the length of its list shows whether an event was recorded. The earlier sink
 * must be put back before the test returns, because the lambda refers to a list local to it.
 */
#include "KrUIClickRecorder.h"
#include <QDockWidget>
#include <QGroupBox>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <doctest/doctest.h>

namespace {
QString press(QWidget* widget, const QPoint& at = QPoint(1, 1))
{
    // The event is not dispatched, so the widget does not react to it. The position is in the
    // widget's own coordinates, which is how the tab bar's press picks a tab.
    QMouseEvent event(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    RecordUIClick(widget, &event);
    return GetLastUIClick();
}
} // namespace

TEST_CASE("every press is described by the element it hits")
{
    QStringList told;
    KrUIClickSink old = SetUIClickSink([&](const QString& d) { told << d; });
    QMainWindow window;
    auto* toolbar = window.addToolBar(QStringLiteral("Draw"));
    toolbar->setObjectName(QStringLiteral("DrawToolbar"));
    QAction* line = toolbar->addAction(QStringLiteral("Line"));
    auto* dock = new QDockWidget(QStringLiteral("Properties"), &window);
    auto* close = new QToolButton(dock);
    close->setObjectName(QStringLiteral("close"));
    auto* group = new QGroupBox(QStringLiteral("Snap"), &window);
    auto* inGroup = new QToolButton(group);
    auto* tabs = new QTabBar(&window);
    tabs->setObjectName(QStringLiteral("FileTabs"));
    tabs->addTab(QStringLiteral("Drawing1.dwg"));
    tabs->resize(200, 30);
    window.show();

    CHECK(press(toolbar->widgetForAction(line)) == QStringLiteral("toolbar DrawToolbar: Line"));
    CHECK(press(close) == QStringLiteral("dock Properties: close"));
    // This button has no object name, so the text stops at the group box's title, without the
    // colon and name that the dock's button gets.
    CHECK(press(inGroup) == QStringLiteral("group box Snap"));
    CHECK(press(tabs, tabs->tabRect(0).center()) == QStringLiteral("tab FileTabs: Drawing1.dwg"));
    CHECK(told.size() == 4);

    // Releases and other events are not presses: nothing is recorded.
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    RecordUIClick(close, &release);
    CHECK(told.size() == 4);
    SetUIClickSink(old);
}
