/*
 * Turns a left mouse press on a widget into one line of text for the command history.
 * DescribeClickEvent rejects presses that are of no interest, collects the widget's names and
 * ancestors in a ClickInfo, lets clickClassify add the text or cell for the kind of widget, and
 * then lists the containers around it. Classifying may also swap the reported object for a more
 * telling ancestor, such as the combo box behind a drop-down list. An empty string means that the
 * press is not logged.
 */
#include "KrUIClickLog.h"
#include "KrCommandHistory.h"
#include "KrHistoryCommand.h"
#include "KrServices.h"
#include "KrUI.h"
#include "KrVariableSources.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <vector>

namespace {
// Whether the object is of the class or derives from it, named without
// its namespace (the classes of other folders are known by name only).
bool clickInherits(const QObject* object, const char* className)
{
    const QLatin1String wanted(className);
    // Walks up the class chain. For the wanted name CKrDrawingTabCtrl, "ui::CKrDrawingTabCtrl"
    // matches because "::" stands before the ending, while "MyCKrDrawingTabCtrl" does not. The
    // length test makes sure there is room for those two colons.
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QLatin1String name(meta->className());
        if (name == wanted || (name.endsWith(wanted) && name.size() > wanted.size() + 1 &&
                               name.right(wanted.size() + 2).startsWith(QLatin1String("::"))))
            return true;
    }
    return false;
}

// What a click is described by.
struct ClickInfo
{
    QString className;
    QString text;
    QString objectName;
    QString cell;
    std::vector<QObject*> ancestors;

    explicit ClickInfo(QWidget* widget)
        : className(QString::fromLatin1(widget->metaObject()->className())), objectName(widget->objectName())
    {
        // Ordered from the nearest parent outwards, without the widget itself. The searches below
        // and the order of containers in the log line depend on this.
        for (QObject* parent = widget->parent(); parent; parent = parent->parent())
            ancestors.push_back(parent);
    }
    // Replaces the reported class and object name only. Text and cell stay, so it can be called
    // before or after they are filled.
    void Take(const QObject* object)
    {
        className = QString::fromLatin1(object->metaObject()->className());
        objectName = object->objectName();
    }
    template <class T>
    T* FirstAncestor() const
    {
        for (QObject* ancestor : ancestors)
            if (T* found = qobject_cast<T*>(ancestor))
                return found;
        return nullptr;
    }
    QObject* FirstAncestorInheriting(const char* className) const
    {
        for (QObject* ancestor : ancestors)
            if (clickInherits(ancestor, className))
                return ancestor;
        return nullptr;
    }
    // A click into the drop-down list of a combo box names the combo box.
    bool TakeComboOrListAncestor()
    {
        // The combo box has to be tried first: its drop-down is itself a list view nearer to the
        // click, and would otherwise be reported instead.
        if (QComboBox* combo = FirstAncestor<QComboBox>()) {
            Take(combo);
            return true;
        }
        if (QListView* list = FirstAncestor<QListView>()) {
            Take(list);
            return true;
        }
        return false;
    }
};

// The model index under the press, in the view's viewport.
QModelIndex clickIndex(QAbstractItemView* view, QMouseEvent* event)
{
    // Goes through global coordinates because the event's own position is relative to whichever
    // widget received it.
    return view->indexAt(view->viewport()->mapFromGlobal(event->globalPos()));
}

// A header's display text, or the section's number when it gives none.
QString clickHeader(const QAbstractItemModel* model, int section, Qt::Orientation orientation)
{
    const QString text = model ? model->headerData(section, orientation, Qt::DisplayRole).toString() : QString();
    // The number is the model's zero-based section, so a first column without a header reads as 0.
    return text.isEmpty() ? QString::number(section) : text;
}

QString clickDockName(QObject* object)
{
    if (CKrMainWindowState* state = GetKrMainWindowState())
        for (CKrDockWidget* dock : state->GetDockWidgets())
            if (dock && dock->GetDockWidget() == object)
                return dock->GetName();
    return QString();
}

// Kept apart from clickDockName, whose empty result cannot tell a dock without a name from an
// object that is no dock.
bool clickIsDock(QObject* object)
{
    if (CKrMainWindowState* state = GetKrMainWindowState())
        for (CKrDockWidget* dock : state->GetDockWidgets())
            if (dock && dock->GetDockWidget() == object)
                return true;
    return false;
}

// The entry of one container, or empty.
QString clickContainer(QObject* ancestor)
{
    // Each ancestor gives at most one entry, so the order of the tests sets which description
    // wins. The drawing tab control, for instance, is tested before the general tab widget.
    if (auto* dialog = qobject_cast<QDialog*>(ancestor))
        return QString::fromLatin1(dialog->metaObject()->className()) + QLatin1String(": ") + dialog->windowTitle();
    if (clickIsDock(ancestor))
        return QLatin1String("DockWidget: ") + clickDockName(ancestor);
    if (ancestor->isWidgetType()) {
        CKrRibbonUI* ribbon = GetKrRibbonUI();
        if (CKrRibbonBar* bar = ribbon ? ribbon->AsRibbonBar(static_cast<QWidget*>(ancestor)) : nullptr) {
            // A ribbon bar without a current page title ends the search with no entry and does not
            // fall through to the later tests.
            const QString title = bar->GetCurrentPageTitle();
            return title.isEmpty() ? QString() : QLatin1String("RibbonTab: ") + title;
        }
    }
    if (qobject_cast<QToolBar*>(ancestor))
        return QStringLiteral("Toolbar");
    if (clickInherits(ancestor, "CKrDrawingTabCtrl"))
        return QStringLiteral("Drawing Tab");
    if (auto* tabs = qobject_cast<QTabWidget*>(ancestor))
        return QLatin1String("Tab: ") + tabs->tabText(tabs->currentIndex());
    if (auto* group = qobject_cast<QGroupBox*>(ancestor); group && !group->title().isEmpty())
        return QLatin1String("GroupBox: ") + group->title();
    return QString();
}

// Fills text and cell by the kind of widget; false when the press is not
// logged.
bool clickClassify(QWidget* widget, QMouseEvent* event, ClickInfo& info)
{
    // A press in a data view lands on its viewport, a child of the view. The views below are
    // therefore recognised by the parent, and the other kinds by the widget itself.
    QObject* parent = widget->parent();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        info.text = button->text();
        if (info.text.isEmpty() && info.objectName.isEmpty() && parent &&
            clickInherits(parent, "NewCKrPaletteTitleBarWidget")) {
            // These buttons have neither text nor name, so only their place among the title bar's
            // children tells them apart. Adding or reordering children there would change what is
            // logged. Any other position is not logged.
            const int position = parent->children().indexOf(widget);
            if (position == 1)
                info.text = QStringLiteral("Autohide button");
            else if (position == 2)
                info.text = QStringLiteral("Close button");
            else
                return false;
        }
        return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (!menu->activeAction())
            return false;
        info.text = menu->activeAction()->text();
        return true;
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        // Beside the tabs tabAt gives -1, for which tabText is empty, so such a press is dropped.
        info.text = tabs->tabText(tabs->tabAt(event->pos()));
        return !info.text.isEmpty();
    }
    if (qobject_cast<QSlider*>(widget)) {
        // Inside a ribbon slider the outer control is reported, as its name says more than the
        // bare slider's. Other sliders are logged as themselves.
        if (QObject* slider = info.FirstAncestorInheriting("CKrRibbonSliderBaseImpl"))
            info.Take(slider);
        return true;
    }
    if (qobject_cast<QSpinBox*>(widget))
        return true;
    // Data views: a table's cell by its headers (or numbers), a tree's and a
    // list's item by its text.
    if (auto* table = qobject_cast<QTableView*>(parent)) {
        const QModelIndex index = clickIndex(table, event);
        if (index.row() < 0 || index.column() < 0 || !index.model())
            return false;
        // With no header text for row 2 and "Name" for the column, this gives "Row: 2 Column:
        // Name".
        info.cell = QLatin1String("Row: ") + clickHeader(index.model(), index.row(), Qt::Vertical) +
                    QLatin1String(" Column: ") + clickHeader(index.model(), index.column(), Qt::Horizontal);
        // The parent is a table view and the first ancestor, so this search cannot come back null.
        // The tree branch relies on the same.
        info.Take(info.FirstAncestor<QTableView>());
        return true;
    }
    if (auto* tree = qobject_cast<QTreeView*>(parent)) {
        const QModelIndex index = clickIndex(tree, event);
        if (!index.isValid())
            return false;
        const QVariant data = index.data(Qt::DisplayRole);
        if (data.isValid())
            info.text = data.toString();
        // The row counts from zero among the item's siblings, so items under different parents can
        // share a number. The text tells them apart.
        info.cell = QLatin1String("Row: ") + QString::number(index.row()) + QLatin1String(" Column: ") +
                    clickHeader(index.model(), index.column(), Qt::Horizontal);
        info.Take(info.FirstAncestor<QTreeView>());
        return true;
    }
    if (auto* list = qobject_cast<QListView*>(parent)) {
        const QModelIndex index = clickIndex(list, event);
        if (!index.isValid() || !index.data(Qt::DisplayRole).isValid())
            return false;
        info.text = index.data(Qt::DisplayRole).toString();
        // The result can be ignored: the parent is a list view, so at least that is found.
        info.TakeComboOrListAncestor();
        return true;
    }
    return false;
}
} // namespace

QString DescribeClickEvent(QObject* object, QMouseEvent* event)
{
    // Checking isWidgetType here is what makes the static_cast below valid. OpenGL widgets are
    // left out altogether.
    if (!object || !event || event->button() != Qt::LeftButton || !object->isWidgetType() ||
        qobject_cast<QOpenGLWidget*>(object))
        return QString();
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isEnabled())
        return QString();
    ClickInfo info(widget);
    if (!clickClassify(widget, event, info))
        return QString();
    QStringList containers;
    // Nearest container first, so a click can end in {GroupBox: A < Tab: B}, read from the inside
    // out.
    for (QObject* ancestor : info.ancestors) {
        const QString entry = clickContainer(ancestor);
        if (!entry.isEmpty())
            containers << entry;
    }
    // All six at once: a value holding "%4" stays as it is.
    return QStringLiteral("ClickEvent: [%1] (%2) \"%3\" <%4> {%5} @%6")
        .arg(info.className, info.objectName, info.text, info.cell, containers.join(QLatin1String(" < ")),
             CKrHistoryCommand::GetHistoryTimestamp());
}

void LogClickEvent(QObject* object, QMouseEvent* event)
{
    const QString line = DescribeClickEvent(object, event);
    if (!line.isEmpty())
        CKrCommandHistory::LogString(CKrString(line));
}
