/*
 * Finds the places in the user interface where a command can be reached and gives, for each, the
 * chain of widgets and actions leading to it, outermost first. The search has two stages: the
 * walkers descend the model trees of ribbon, menus and toolbars and collect item paths whose macro
 * matches the command, then the widget functions turn a chosen path into live Qt objects, or into
 * an empty path when a link is missing. Between the stages locatorPreferred puts commands without
 * an argument first. LocateCommand drives all of this and fills dynamic menus before searching.
 * The walkers share one macro test, so changing it affects every source.
 */
#include "KrUICommandLocator.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUIActions.h"
#include "KrUIImpl.h"
#include "KrUIMenuBuilder.h"
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {
using ModelPath = QList<void*>;

// The macro's "^C", "+", "-", "_" and "'" read as blanks.
QString locatorCleanMacro(QString macro)
{
    // Each mark becomes one blank: "^c^c_line" turns into three blanks followed by "line". The
    // blanks keep the neighbouring words apart, which the word-boundary patterns in locatorFind
    // rely on.
    static const QRegularExpression marks(QStringLiteral("(\\^\\w|\\+|\\-|\\_|\\')"));
    QString previous;
    // Repeats until a pass changes nothing. A blank is not itself a mark, so the loop is sure to
    // end.
    do {
        previous = macro;
        macro.replace(marks, QStringLiteral(" "));
    } while (macro != previous);
    return macro;
}

// The command's pattern with the command inserted literally; false for a
// pattern that does not compile (never for an escaped name, but checked).
bool locatorFind(const QString& text, const QString& command, const QString& tail)
{
    // The match is case-sensitive, so both callers lower the text and the command first. The
    // leading group demands the start of the text or a non-word character before the command,
    // while the tail decides what may follow it. Escaping keeps characters such as "*" or "." in a
    // command from acting as pattern syntax.
    const QRegularExpression pattern(QStringLiteral("(^|\\s|\\W)") + QRegularExpression::escape(command) + tail);
    return pattern.isValid() && pattern.match(text).hasMatch();
}

// An item without a definition yields an empty string, which no command matches, so the walker
// needs no separate check for it.
QString locatorMenuCommand(CKrUIMenuItem* item)
{
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    return definition ? QString(definition->GetCommand()) : QString();
}

QString locatorToolbarCommand(CKrUIToolbarItem* item)
{
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    return definition ? QString(definition->GetCommand()) : QString();
}

// Collects paths depth first, a parent before its children, so the order of the paths follows the
// menu from top to bottom. The path is taken by value: each call extends its own copy, and
// siblings never see each other's items. Every collected path is non-empty and ends in the
// matching item, which locatorPreferred and the widget functions depend on when they call last().
void locatorWalkMenu(CKrUIMenuItem* item, const QString& command, QList<QList<CKrUIMenuItem*>>& paths,
                     QList<CKrUIMenuItem*> path)
{
    if (!item)
        return;
    path << item;
    if (CKrCommandLocator::CommandMatchesMacro(locatorMenuCommand(item), command))
        paths << path;
    CKrUIMenuItemCollection* children = item->GetItems();
    for (unsigned i = 0; children && i < children->GetCount(); ++i)
        locatorWalkMenu(children->GetAt(i), command, paths, path);
}

// The toolbar twin of locatorWalkMenu. It also records matches nested deeper than a toolbar's own
// buttons, though locatorToolbarWidgets turns only two-item paths into widgets.
void locatorWalkToolbar(CKrUIToolbarItem* item, const QString& command, QList<QList<CKrUIToolbarItem*>>& paths,
                        QList<CKrUIToolbarItem*> path)
{
    if (!item)
        return;
    path << item;
    if (CKrCommandLocator::CommandMatchesMacro(locatorToolbarCommand(item), command))
        paths << path;
    CKrUIToolbarItemCollection* children = item->GetItems();
    for (unsigned i = 0; children && i < children->GetCount(); ++i)
        locatorWalkToolbar(children->GetAt(i), command, paths, path);
}

// The candidates in the order they are tried: those whose command takes no
// argument first, each side in its own order.
template <class Item, class CommandOf>
QList<QList<Item*>> locatorPreferred(const QList<QList<Item*>>& paths, const QString& command, CommandOf commandOf)
{
    // Two lists keep the split stable. With candidates A (with argument), B and C (both plain),
    // the result is B, C, A.
    QList<QList<Item*>> plain;
    QList<QList<Item*>> withArgument;
    for (const QList<Item*>& path : paths)
        (CKrCommandLocator::CommandHasArgument(commandOf(path.last()), command) ? withArgument : plain) << path;
    return plain + withArgument;
}

// Menus are tied to the model by the item's address, not by title, so two menus with the same text
// stay distinct. The search covers all descendants of the given object, not just its direct
// children.
CKrMenuImpl* locatorMenuOf(QObject* under, CKrUIMenuItem* item)
{
    for (CKrMenuImpl* menu : under->findChildren<CKrMenuImpl*>())
        if (menu->GetItem() == item)
            return menu;
    return nullptr;
}

// The menu path's widgets: the bar, and per menu the action opening it and
// the menu, then the command's action. Empty when one is missing.
CKrCommandLocator::Path locatorMenuWidgets(QMenuBar* bar, const QList<CKrUIMenuItem*>& path)
{
    // Entry 0 is the bar and entry i + 1 is the menu for path item i. Each menu is looked up
    // beneath the one before it, so the chain follows the model's nesting.
    QList<QWidget*> menus{bar};
    for (int i = 0; i + 1 < path.size(); ++i) {
        CKrMenuImpl* menu = locatorMenuOf(menus.last(), path.at(i));
        if (!menu)
            return {};
        menus << menu;
    }
    QAction* last = nullptr;
    // The action data is compared with the address of the menu item itself, whereas toolbar
    // actions are compared with the address of the definition. Code that sets the data must keep
    // to the same choice.
    const quint64 key = quint64(reinterpret_cast<quintptr>(path.last()));
    // Actions that open a submenu are passed over, since the path has to end in something that
    // runs the command. If several actions carry the key, the last one wins.
    for (QAction* action : menus.last()->actions())
        if (KrUIActionData(action) == key && !action->menu())
            last = action;
    // A path of one item has no menu between the bar and the command, so it yields nothing.
    if (!last || menus.size() < 2)
        return {};
    // Assembles the result pairwise. For a path of menu, submenu and command it is bar, menu's
    // action, menu, submenu's action, submenu, command's action: six entries for three items.
    CKrCommandLocator::Path widgets{bar};
    for (int i = 1; i < menus.size(); ++i) {
        QAction* opener = nullptr;
        for (QAction* action : menus.at(i - 1)->actions())
            if (action->menu() == menus.at(i))
                opener = action;
        if (!opener)
            return {};
        widgets << opener << menus.at(i);
    }
    widgets << last;
    return widgets;
}

// A toolbar path: the shown toolbar's widget and the button's action; only
// a toolbar and one of its own buttons.
CKrCommandLocator::Path locatorToolbarWidgets(const QList<CKrUIToolbarItem*>& path)
{
    // A size of two means a toolbar and one direct button. A match on the toolbar itself or in a
    // nested item is turned away here.
    CKrToolBars* toolBars = krToolBars();
    if (path.size() != 2 || !toolBars)
        return {};
    CKrUIToolbarItem* toolbar = path.at(0);
    if (!toolBars->FindToolBar(toolbar->GetObjectName()) || !toolBars->IsToolBarVisible(toolbar))
        return {};
    // The widget is paired with its model toolbar by object name, letter case aside.
    QToolBar* widget = nullptr;
    for (QToolBar* candidate : toolBars->GetToolBarWidgets())
        if (candidate && QString(toolbar->GetObjectName()).compare(candidate->objectName(), Qt::CaseInsensitive) == 0)
            widget = candidate;
    CKrUIItemDefinition* definition = path.at(1)->GetDefinition();
    if (!widget || !definition)
        return {};
    const quint64 key = quint64(reinterpret_cast<quintptr>(definition));
    for (QAction* action : widget->actions())
        if (KrUIActionData(action) == key)
            return {widget, action};
    return {};
}

// --- the ribbon ---------------------------------------------------------------------

using RibbonPath = QList<CKrUIRibbonItem*>;

// The command of a ribbon item: a command button's, a quick access entry's
// and an application-menu item's definition; a toggle button's through the
// definition its reference names in the main group. Empty for the rest.
QString locatorRibbonCommand(const CKrUIImpl& ui, CKrUIRibbonItem* item)
{
    CKrUIItemDefinition* definition = nullptr;
    // A null item becomes -1 and lands in the default branch, so callers may pass null.
    switch (item ? item->GetType() : -1) {
    case CKrUIRibbonItem::kCommandButton:
        definition = static_cast<CKrUIRibbonCommandButton*>(item)->GetDefinition();
        break;
    case CKrUIRibbonItem::kQuickAccessBarEntry:
        definition = static_cast<CKrUIRibbonQuickAccessBarItem*>(item)->GetDefinition();
        break;
    case CKrUIRibbonItem::kApplicationMenuItem:
        definition = static_cast<CKrUIRibbonSystemMenuItem*>(item)->GetDefinition();
        break;
    case CKrUIRibbonItem::kToggleButton: {
        // A toggle button holds only a reference, which is resolved in the main group alone; an
        // empty reference or a missing main group gives no command.
        CKrUIGroup* main = ui.GetMainGroup();
        const CKrString& ref = static_cast<CKrUIRibbonToggleButton*>(item)->GetDefinitionRef();
        definition = main && !ref.isEmpty() ? main->GetItemDefinitions()->Find(ref) : nullptr;
        break;
    }
    default:
        break;
    }
    return definition ? QString(definition->GetCommand()) : QString();
}

// Accepts a null list as an empty one. Entries are passed on unchecked, so the walk itself has to
// cope with null, as locatorWalkRibbon does.
template <class List, class Walk>
void locatorEach(List* list, Walk walk)
{
    for (unsigned i = 0; list && i < list->GetCount(); ++i)
        walk(list->GetAt(i));
}

// Descends by kind; every item whose command matches gives a path.
void locatorWalkRibbon(const CKrUIImpl& ui, CKrUIRibbonItem* item, const QString& command,
                       QList<RibbonPath>& paths, RibbonPath path)
{
    if (!item)
        return;
    path << item;
    // The lambda holds the path by reference, but the recursive call copies it, so each child
    // starts from the path ending in this item.
    const auto down = [&](CKrUIRibbonItem* child) { locatorWalkRibbon(ui, child, command, paths, path); };
    switch (item->GetType()) {
    case CKrUIRibbonItem::kTab:
        locatorEach(static_cast<CKrUIRibbonTab*>(item)->GetPanels(), down);
        return;
    case CKrUIRibbonItem::kPanel:
        locatorEach(static_cast<CKrUIRibbonPanel*>(item)->GetRows(), down);
        return;
    case CKrUIRibbonItem::kRow:
        locatorEach(static_cast<CKrUIRibbonRow*>(item)->GetItems(), down);
        return;
    case CKrUIRibbonItem::kRowPanel:
        locatorEach(static_cast<CKrUIRibbonRowPanel*>(item)->GetRows(), down);
        return;
    // A split button is never tested for a command of its own; only its entries can match.
    case CKrUIRibbonItem::kSplitButton:
        locatorEach(static_cast<CKrUIRibbonSplitButton*>(item)->GetItems(), down);
        return;
    case CKrUIRibbonItem::kQuickAccessBar:
        locatorEach(static_cast<CKrUIRibbonQuickAccessBar*>(item)->GetItems(), down);
        return;
    // Application menu items can be both command and submenu, so they are tested and then
    // descended into, unlike the leaf kinds below.
    case CKrUIRibbonItem::kApplicationMenuItem:
        if (CKrCommandLocator::CommandMatchesMacro(locatorRibbonCommand(ui, item), command))
            paths << path;
        locatorEach(static_cast<CKrUIRibbonSystemMenuItem*>(item)->GetItems(), down);
        return;
    case CKrUIRibbonItem::kCommandButton:
    case CKrUIRibbonItem::kQuickAccessBarEntry:
    case CKrUIRibbonItem::kToggleButton:
        if (CKrCommandLocator::CommandMatchesMacro(locatorRibbonCommand(ui, item), command))
            paths << path;
        return;
    default:
        return;
    }
}

// The first descendant of `under` of the class whose object name is the
// name (letter case aside), or null.
template <class T>
T* locatorDescendant(QObject* under, const QString& name)
{
    // An empty name is refused because objects that were never named have an empty object name and
    // would otherwise match.
    if (!under || name.isEmpty())
        return nullptr;
    for (T* child : under->findChildren<T*>())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

// A ribbon path's widgets, outermost first; empty when one is missing.
CKrCommandLocator::Path locatorRibbonWidgets(CKrRibbonBar* bar, const RibbonPath& path)
{
    CKrCommandLocator::Path widgets;
    if (!bar || path.isEmpty())
        return widgets;
    CKrUIRibbonItem* root = path.first();
    switch (root->GetType()) {
    case CKrUIRibbonItem::kTab: {
        // The tab's page is found by object name among the bar's tabs, and the first match ends
        // the loop.
        const QString name = KrUIRibbonPageName(static_cast<CKrUIRibbonTab*>(root));
        QWidget* page = nullptr;
        for (int i = 0; i < bar->GetTabCount() && !page; ++i)
            if (QWidget* candidate = KrRibbonItemWidget(bar->GetTab(i));
                candidate && candidate->objectName().compare(name, Qt::CaseInsensitive) == 0)
                page = candidate;
        auto* tabs = bar->GetWidget()->findChild<QWidget*>(QStringLiteral("RibbonTabs"));
        if (!page || !tabs)
            return {};
        // For tab, panel, row and button the result is the tab strip, the page, the panel's widget
        // and the button. Rows add nothing.
        widgets << tabs << page;
        // The object found last is the root of the next lookup, so equal names in different panels
        // don't get mixed up.
        QObject* last = page;
        for (int i = 1; i < path.size(); ++i) {
            CKrUIRibbonItem* item = path.at(i);
            switch (item->GetType()) {
            case CKrUIRibbonItem::kPanel:
                last = locatorDescendant<QWidget>(last, item->GetUID());
                break;
            case CKrUIRibbonItem::kRow:
            case CKrUIRibbonItem::kRowPanel:
                // Continues the for loop without touching last, so items in a row are looked up
                // beneath the enclosing panel.
                continue;
            case CKrUIRibbonItem::kSplitButton: {
                auto* button =
                    locatorDescendant<QToolButton>(last, KrUIRibbonItemName(static_cast<CKrUIRibbonRowItem*>(item)));
                if (!button)
                    return {};
                widgets << button;
                if (button->menu())
                    widgets << button->menu();
                last = button;
                // The entry gives the button's action of its name (none
                // added when there is none).
                if (i + 1 < path.size()) {
                    // The increment consumes the entry here, so the outer loop doesn't try to look
                    // it up as a widget of its own.
                    const QString entry = KrUIRibbonItemName(static_cast<CKrUIRibbonRowItem*>(path.at(++i)));
                    // The button's own actions come before those of its menu, and the first one
                    // with the entry's name is taken.
                    QList<QAction*> entries = button->actions();
                    if (button->menu())
                        entries += button->menu()->actions();
                    for (QAction* action : entries)
                        if (!entry.isEmpty() && action->objectName().compare(entry, Qt::CaseInsensitive) == 0) {
                            widgets << action;
                            break;
                        }
                }
                continue;
            }
            default:
                last = locatorDescendant<QObject>(last, KrUIRibbonItemName(static_cast<CKrUIRibbonRowItem*>(item)));
                break;
            }
            if (!last)
                return {};
            widgets << last;
        }
        return widgets;
    }
    case CKrUIRibbonItem::kQuickAccessBar: {
        QWidget* toolbar = bar->GetQuickAccessBar();
        if (!toolbar || path.size() != 2)
            return {};
        // The action comes straight from the model item, and it counts only if the quick access
        // bar actually holds it.
        auto* action = qobject_cast<QAction*>(static_cast<CKrUIRibbonQuickAccessBarItem*>(path.at(1))->GetAction());
        if (!action || !toolbar->actions().contains(action))
            return {};
        return {toolbar, action};
    }
    case CKrUIRibbonItem::kApplicationMenuItem: {
        QWidget* button = bar->GetSystemButton();
        QMenu* menu = bar->GetApplicationMenu();
        if (!button || !menu)
            return {};
        // The first path item is the application menu as a whole and is represented by the system
        // button and its menu; entries start at index 1.
        widgets << button << menu;
        for (int i = 1; i < path.size(); ++i) {
            const QString name = static_cast<CKrUIRibbonSystemMenuItem*>(path.at(i))->GetName();
            QAction* found = nullptr;
            // An entry's text is its name, then its shortcut after a tab.
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->text().section(QLatin1Char('\t'), 0, 0) == name) {
                    found = action;
                    break;
                }
            if (!found)
                return {};
            widgets << found;
            // Every entry but the last must open a submenu, which then becomes the menu searched
            // for the next name.
            if (i + 1 < path.size()) {
                menu = found->menu();
                if (!menu)
                    return {};
                widgets << menu;
            }
        }
        return widgets;
    }
    default:
        return {};
    }
}
} // namespace

// Matches whole words, whatever the letter case: "line" is found in "^C^C_line" but not in
// "^C^C_pline", where a letter stands before it.
bool CKrCommandLocator::CommandMatchesMacro(const QString& macro, const QString& command)
{
    // An empty command would match the empty macro of items that have no definition.
    if (command.isEmpty())
        return false;
    return locatorFind(locatorCleanMacro(macro.toLower()), command.toLower(), QStringLiteral("($|\\s|\\W)"));
}

// Tells whether the command is followed by a single word that ends its comma-separated part of the
// macro: "^C^C_zoom e" gives true, "^C^C_zoom" gives false. It affects only the order of
// candidates, not whether they count.
bool CKrCommandLocator::CommandHasArgument(const QString& macro, const QString& command)
{
    const QString name = command.toLower();
    if (name.isEmpty())
        return false;
    for (const QString& part : macro.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (part.contains(name) &&
            locatorFind(locatorCleanMacro(part), name, QStringLiteral("(\\s)[a-zA-Z0-9]+($)")))
            return true;
    return false;
}

// Results come in a fixed order: ribbon tabs, quick access bar, application menu, menus, toolbars,
// with at most one path from each. Returns true when at least one was found.
bool CKrCommandLocator::LocateCommand(const QString& command, QList<Path>& result)
{
    // Cleared before any check, so a false return leaves the list empty rather than holding
    // earlier results.
    result.clear();
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    auto* window = frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
    auto* ui = services ? dynamic_cast<CKrUIImpl*>(services->GetUI()) : nullptr;
    QMenuBar* bar = ui ? ui->GetMainMenuBar() : nullptr;
    // Without a main window or a menu bar nothing is searched, not even the ribbon or the
    // toolbars.
    if (!window || !bar)
        return false;
    // Dynamic menus get their actions before they are searched.
    for (QObject* child : bar->children())
        if (auto* menu = qobject_cast<CKrMenuImpl*>(child)) {
            // Has to precede locatorMenuWidgets, which finds submenus and actions among the live
            // Qt objects and would miss any not yet created.
            menu->Populate();
            menu->PopulateSubMenus();
        }

    // May be null; ribbon and menus are then skipped, while the toolbars, which come from the
    // groups, are still searched.
    CKrUIWorkspace* workspace = ui->GetCurrentWorkspace();
    // The ribbon: its tabs, its quick access bar and its application menu,
    // one path from each.
    if (workspace)
        if (CKrRibbonBar* ribbon = ui->GetRibbonBarFace()) {
            const auto ribbonCommand = [ui](CKrUIRibbonItem* item) { return locatorRibbonCommand(*ui, item); };
            QList<QList<RibbonPath>> roots;
            QList<RibbonPath> tabs;
            locatorEach(workspace->GetRibbonTabs(),
                        [&](CKrUIRibbonItem* tab) { locatorWalkRibbon(*ui, tab, command, tabs, {}); });
            roots << tabs;
            // An empty list is added first so that the walk can fill it in place through
            // roots.last().
            roots << QList<RibbonPath>();
            locatorWalkRibbon(*ui, workspace->GetQuickAccessBar(), command, roots.last(), {});
            roots << QList<RibbonPath>();
            locatorWalkRibbon(*ui, workspace->GetSystemMenu(), command, roots.last(), {});
            for (const QList<RibbonPath>& paths : roots) {
                const QList<RibbonPath> preferred = locatorPreferred(paths, command, ribbonCommand);
                if (preferred.isEmpty())
                    continue;
                // Only the best candidate of each root is resolved; if its widgets are missing,
                // that root adds nothing.
                const Path widgets = locatorRibbonWidgets(ribbon, preferred.first());
                if (!widgets.isEmpty())
                    result << widgets;
            }
        }

    // Menus of the current workspace.
    QList<QList<CKrUIMenuItem*>> menuPaths;
    CKrUIMenuItemCollection* menus = workspace ? workspace->GetMenus() : nullptr;
    for (unsigned i = 0; menus && i < menus->GetCount(); ++i)
        locatorWalkMenu(menus->GetAt(i), command, menuPaths, {});
    // Menus differ from the ribbon and the toolbars in that candidates are tried in turn until one
    // resolves to widgets.
    for (const QList<CKrUIMenuItem*>& path : locatorPreferred(menuPaths, command, locatorMenuCommand)) {
        const Path widgets = locatorMenuWidgets(bar, path);
        if (!widgets.isEmpty()) {
            result << widgets;
            break;
        }
    }

    // Toolbars of every loaded group.
    QList<QList<CKrUIToolbarItem*>> toolbarPaths;
    // The iterator is owned here and deleted on leaving the function.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIToolbarItemCollection* toolbars = groups->Current()->GetToolbars();
        for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
            locatorWalkToolbar(toolbars->GetAt(i), command, toolbarPaths, {});
    }
    const QList<QList<CKrUIToolbarItem*>> preferred = locatorPreferred(toolbarPaths, command, locatorToolbarCommand);
    if (!preferred.isEmpty()) {
        // Only the first candidate is tried, so a command whose preferred toolbar is hidden gets
        // no toolbar path.
        const Path widgets = locatorToolbarWidgets(preferred.first());
        if (!widgets.isEmpty())
            result << widgets;
    }
    return !result.isEmpty();
}

// Each call uses a fresh locator, and the caller's list is replaced, not appended to.
bool KrUILocateCommand(const QString& command, QList<CKrCommandLocator::Path>& result)
{
    CKrCommandLocator locator;
    return locator.LocateCommand(command, result);
}
