/*
 * Shows dock icons on the tabs that a main window creates for tabbed docks. KrInstallDockTabStyle
 * gives a window one watcher, which puts a shared proxy style on the tab bars directly below the
 * window, both present and later ones, and lays tabs out again when "ICONS_ONLY" changes. The
 * style goes from the option to a tab index, from there to the dock through the tab's data, and
 * from the dock to its icon. Measuring and painting take the same path, so the room reserved fits
 * the picture; tabs without an icon are left to the base style.
 */
#include "KrDockTabStyle.h"
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStyleOptionTab>
#include <QTabBar>

namespace {
const char kIconsOnly[] = "ICONS_ONLY";

QMainWindow* tabBarWindow(const QTabBar* bar)
{
    // Only a bar whose direct parent is a main window qualifies. Null for other bars makes the
    // style treat their tabs as usual.
    return bar ? qobject_cast<QMainWindow*>(bar->parentWidget()) : nullptr;
}

// The index of the tab the option describes: the tab under the middle of
// its rectangle while it is painted, else the first tab of its title.
int tabIndexOf(const QTabBar* bar, const QStyleOptionTab* tab, bool painting)
{
    // During painting the rectangle is the tab's place in the bar, which tells two tabs with the
    // same title apart.
    if (painting) {
        const int at = bar->tabAt(tab->rect.center());
        if (at >= 0)
            return at;
    }
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == tab->text)
            return i;
    return -1;
}

bool verticalShape(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast: return true;
    default: return false;
    }
}

// Lays the tab bar's tabs out again (a style change makes it measure them
// anew).
void relayoutTabs(QTabBar* bar)
{
    // sendEvent delivers before it returns, so the event can live on the stack.
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(bar, &change);
    bar->update();
}

// Hands the style to the main window's dock tab bars and follows the
// "ICONS_ONLY" property.
class CKrDockTabWatcher : public QObject
{
public:
    CKrDockTabWatcher(QMainWindow* window) : QObject(window), m_window(window), m_style(new CKrDockTabStyle)
    {
        // A widget does not take ownership of the style set on it, so the watcher owns the style
        // and the window owns the watcher.
        m_style->setParent(this);
        window->installEventFilter(this);
        for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            adopt(bar);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            // ChildPolished rather than ChildAdded: when a child is added its constructor may not
            // have finished, and the cast to QTabBar would fail.
            if (event->type() == QEvent::ChildPolished) {
                if (auto* bar = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(event)->child()))
                    adopt(bar);
            } else if (event->type() == QEvent::DynamicPropertyChange &&
                       static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kIconsOnly) {
                // The window's property is the default for its bars, so a change there concerns
                // all of them; the branch below handles a bar's own property.
                for (QTabBar* bar : m_window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
                    relayoutTabs(bar);
            }
        } else if (event->type() == QEvent::DynamicPropertyChange &&
                   static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kIconsOnly) {
            if (auto* bar = qobject_cast<QTabBar*>(watched))
                relayoutTabs(bar);
        }
        // The watcher only observes; the events go on to their receivers.
        return false;
    }

private:
    void adopt(QTabBar* bar)
    {
        // The same bar can be reported more than once, and setting the style again would cause a
        // needless layout.
        if (bar->style() == m_style)
            return;
        bar->setStyle(m_style);
        bar->installEventFilter(this);
    }

    QMainWindow* m_window;
    CKrDockTabStyle* m_style;
};
} // namespace

QDockWidget* KrDockOfTab(const QTabBar* bar, int index)
{
    QMainWindow* window = tabBarWindow(bar);
    if (!window || index < 0 || index >= bar->count())
        return nullptr;
    // The tab data is taken as a dock's address. It is only compared with the window's docks and
    // not dereferenced, so a value that matches none of them simply gives null.
    const quintptr id = bar->tabData(index).value<quintptr>();
    if (!id)
        return nullptr;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        if (reinterpret_cast<quintptr>(dock) == id)
            return dock;
    return nullptr;
}

bool KrDockTabsIconsOnly(const QTabBar* bar)
{
    if (!bar)
        return false;
    // The bar's own property wins when it is set, even to false: a bar with false shows titles
    // although its window says true.
    const QVariant own = bar->property(kIconsOnly);
    if (own.isValid())
        return own.toBool();
    QMainWindow* window = tabBarWindow(bar);
    return window && window->property(kIconsOnly).toBool();
}

// A custom icon on the dock comes before its window icon. The size is written only together with
// an icon that is returned, so callers must test the icon first.
QIcon KrDockTabIcon(const QDockWidget* dock, const QTabBar* bar, QSize* size)
{
    if (!dock)
        return QIcon();
    const QVariant custom = dock->property("Dockwidgets_CustomIcon");
    if (custom.canConvert<QIcon>()) {
        const QIcon icon = custom.value<QIcon>();
        if (!icon.isNull()) {
            // A missing property reads as 0 and selects the bar's icon size, or 16 by 16 without a
            // bar; a value of 24 gives 24 by 24.
            const int side = dock->property("Dockwidgets_CustomIconSize").toInt();
            if (size)
                *size = side > 0 ? QSize(side, side) : (bar ? bar->iconSize() : QSize(16, 16));
            return icon;
        }
    }
    const QIcon icon = dock->windowIcon();
    // A dock without an icon of its own shows the application's, which
    // names no dock: no picture then.
    if (icon.isNull() || icon.cacheKey() == QApplication::windowIcon().cacheKey())
        return QIcon();
    if (size)
        *size = bar ? bar->iconSize() : QSize(16, 16);
    return icon;
}

// With no base style given, QProxyStyle forwards to the application's style.
CKrDockTabStyle::CKrDockTabStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

QSize CKrDockTabStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                        const QWidget* widget) const
{
    const auto* bar = qobject_cast<const QTabBar*>(widget);
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (type != CT_TabBarTab || !tab || !tabBarWindow(bar))
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    QSize iconSize;
    const QIcon icon = KrDockTabIcon(KrDockOfTab(bar, tabIndexOf(bar, tab, false)), bar, &iconSize);
    if (icon.isNull())
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    // On West and East tabs the title runs along the height, so width and height swap roles in the
    // calculations below.
    const bool vertical = verticalShape(tab->shape);
    QSize contents = contentsSize;
    if (KrDockTabsIconsOnly(bar)) {
        const int hframe = pixelMetric(PM_TabBarTabHSpace, option, widget);
        const int vframe = pixelMetric(PM_TabBarTabVSpace, option, widget);
        // The title's length is dropped here. A 16 by 16 icon with a horizontal space of 24 gives
        // a tab content 40 long; across, the size shrinks no further than the original contents.
        const int along = iconSize.width() + hframe;
        const int across = qMax(vertical ? contentsSize.width() : contentsSize.height(), iconSize.height() + vframe);
        contents = vertical ? QSize(across, along) : QSize(along, across);
    } else {
        // The picture goes before the title.
        const int extra = iconSize.width() + 4;
        // The length grows by the icon's width and a gap of 4. With a 16 pixel icon, horizontal
        // contents of 80 by 20 become 100 by 20, and vertical ones of 20 by 80 become 20 by 100.
        if (vertical)
            contents = QSize(qMax(contents.width(), iconSize.height()), contents.height() + extra);
        else
            contents = QSize(contents.width() + extra, qMax(contents.height(), iconSize.height()));
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

void CKrDockTabStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* bar = qobject_cast<const QTabBar*>(widget);
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element == CE_TabBarTabLabel && tab && tabBarWindow(bar)) {
        QSize iconSize;
        const QIcon icon = KrDockTabIcon(KrDockOfTab(bar, tabIndexOf(bar, tab, true)), bar, &iconSize);
        if (!icon.isNull()) {
            // The option is const and belongs to the caller, so the icon goes into a copy.
            QStyleOptionTab shown(*tab);
            shown.icon = icon;
            shown.iconSize = iconSize;
            // With the text empty, the base style has only the icon to draw, which matches the
            // shorter size from sizeFromContents.
            if (KrDockTabsIconsOnly(bar))
                shown.text.clear();
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KrInstallDockTabStyle(QMainWindow* window)
{
    // The named child marks a window that is already served, so a second call does nothing.
    if (!window || window->findChild<QObject*>(QStringLiteral("KrDockTabWatcher"), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new CKrDockTabWatcher(window);
    watcher->setObjectName(QStringLiteral("KrDockTabWatcher"));
}
