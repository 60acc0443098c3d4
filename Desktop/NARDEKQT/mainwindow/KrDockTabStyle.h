#pragma once
// The look of the tabs the main window shows for tabbed docks. The main
// window's property "ICONS_ONLY" (or a tab bar's own, while it has one)
// shows a dock's tab with its icon alone; a palette's own tab picture is its
// property "Dockwidgets_CustomIcon" at "Dockwidgets_CustomIconSize" pixels,
// else the dock's window icon. A tab whose dock has no picture keeps its
// title.
#include <QIcon>
#include <QProxyStyle>
#include <QSize>

class QDockWidget;
class QMainWindow;
class QTabBar;

class CKrDockTabStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CKrDockTabStyle();
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// The dock a tab of one of the main window's tab bars stands for: the tab's
// data holds the dock's address, which is only trusted for a dock of the
// tab bar's main window. Null for other tab bars and indices.
QDockWidget* KrDockOfTab(const QTabBar* bar, int index);
// Whether the tab bar shows icons only: its own "ICONS_ONLY" while set, else
// the main window's.
bool KrDockTabsIconsOnly(const QTabBar* bar);
// The picture of a dock's tab and its size; a null icon when it has none.
QIcon KrDockTabIcon(const QDockWidget* dock, const QTabBar* bar, QSize* size);
// The main window's dock tab bars take the style as they appear, and lay
// their tabs out again when "ICONS_ONLY" changes on the window or on them.
void KrInstallDockTabStyle(QMainWindow* window);
