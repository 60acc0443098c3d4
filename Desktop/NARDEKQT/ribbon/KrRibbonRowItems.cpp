/*
 * Builds the small controls of a ribbon row from Qt widgets and layouts, and turns their signals
 * into CKrRibbonItemEvent values for the handler a caller has set. The row panel, check list and
 * gallery keep their children only in the Qt layout or menu, so positions and counts are worked
 * out afresh from there at each call. Signals come back through SIGNAL/SLOT connections, which are
 * matched by name at run time: a renamed slot still compiles but no longer fires. A widget made
 * without a parent must be deleted here unless a layout or widget action takes it.
 */
#include "KrRibbonRowItems.h"
#include "KrComboControls.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonStyles.h"
#include "KrUIRibbonItems.h"
#include "QtnRibbonPage.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace KrRibbonRowItemsLocal {
// Dynamic Qt property, set to true on widgets and actions. One constant keeps the spelling equal
// everywhere, since setProperty with a different name would silently create another property.
const char* const itemsKRibbonStyleProperty = "KR-PROPERTY-USE-RIBBON-STYLE";

// The widgets of a layout's items, in order.
QList<QWidget*> itemsLayoutWidgets(const QLayout* layout)
{
    // A spacer answers null from widget() and so takes up no position: a layout of spacer, A, B
    // gives the list A, B.
    QList<QWidget*> widgets;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            widgets << widget;
    return widgets;
}

// The layout index of the widget at the position among the widgets; -1
// when no widget has it.
int itemsLayoutIndexOfWidget(const QLayout* layout, int position)
{
    if (position < 0)
        return -1;
    // Counts only the items that hold a widget. With spacer, A, B and position 1, the spacer is
    // skipped, A raises seen to 1, and B is found at layout index 2.
    int seen = 0;
    for (int i = 0; i < layout->count(); ++i) {
        if (!layout->itemAt(i)->widget())
            continue;
        if (seen == position)
            return i;
        ++seen;
    }
    return -1;
}

// Styles 1 and 2 use the big icon size, 3 and 4 the small one; 1 puts the text under the icon, 3
// beside it, and 2 and 4 show no text. Shared by the menu button and the check list, so a change
// here alters both.
void itemsApplyButtonStyle(QToolButton* button, int style)
{
    switch (style) {
    case 1: button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    case 3: button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
    case 2:
    case 4: button->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    // An unknown style, 0 included, keeps the button's present text placement but still gets the
    // small icon size below.
    default: break;
    }
    button->setIconSize(style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize()
                                                 : CKrUtils::GetRibbonSmallButtonSize());
}
} // namespace KrRibbonRowItemsLocal

using namespace KrRibbonRowItemsLocal;

// --- row panel ------------------------------------------------------------------------------------

CKrRibbonRowPanelImpl::CKrRibbonRowPanelImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The spacer stays at layout index 0, so row 0 is layout item 1. Positions from callers must
    // therefore go through itemsLayoutIndexOfWidget, and BuildFromDefinition reads a count above 1
    // as "has rows".
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
}

QList<QWidget*> CKrRibbonRowPanelImpl::RowWidgets() const
{
    return itemsLayoutWidgets(m_layout);
}

// The rows are created on the given parent, but addWidget then moves them under this panel, which
// owns the layout. With two definitions the layout holds three items, so one empty row is added;
// with none it holds just the spacer and stays unfilled. The result is true in every case, also
// for a null definition.
bool CKrRibbonRowPanelImpl::BuildFromDefinition(CKrUIRibbonRowPanel* definition, QWidget* parent, bool preview)
{
    CKrUIRibbonRowCollection* rows = definition ? definition->GetRows() : nullptr;
    const unsigned count = rows ? rows->GetCount() : 0;
    // Null when the parent is no RibbonGroup; the rows are then built with a null group.
    auto* group = qobject_cast<Qtitan::RibbonGroup*>(parent);
    for (unsigned i = 0; i < count; ++i) {
        CKrRibbonRowBaseImpl* row = preview ? static_cast<CKrRibbonRowBaseImpl*>(new CKrRibbonRowPreviewImpl(parent))
                                            : static_cast<CKrRibbonRowBaseImpl*>(new CKrRibbonRowImpl(parent));
        row->Build(rows->GetAt(i), group);
        m_layout->addWidget(row);
    }
    // A row panel spans three row heights.
    if (m_layout->count() > 1 && count < 3)
        for (unsigned i = count; i < 3; ++i)
            m_layout->addWidget(new CKrRibbonRowImpl(parent));
    return true;
}

void CKrRibbonRowPanelImpl::AddRow(CKrRibbonRow* row)
{
    if (QWidget* widget = KrRibbonItemWidget(row))
        m_layout->addWidget(widget);
    // Tells the enclosing layout that the size hint may have changed, so that it measures the
    // panel again.
    updateGeometry();
}

void CKrRibbonRowPanelImpl::InsertRow(int index, CKrRibbonRow* row)
{
    QWidget* widget = KrRibbonItemWidget(row);
    if (!widget)
        return;
    // A negative index, or one at or past the row count, gives -1 here, and the row is appended
    // instead of being refused.
    const int at = itemsLayoutIndexOfWidget(m_layout, index);
    if (at < 0)
        m_layout->addWidget(widget);
    else
        m_layout->insertWidget(at, widget);
    updateGeometry();
}

// Takes the row out of the layout only: the widget is neither deleted nor hidden and keeps its
// parent, so its further fate is up to the caller.
void CKrRibbonRowPanelImpl::RemoveRowAt(int index)
{
    // value() yields null for an index out of range, which makes such a call do nothing but the
    // geometry update.
    if (QWidget* widget = RowWidgets().value(index))
        m_layout->removeWidget(widget);
    updateGeometry();
}

void CKrRibbonRowPanelImpl::RemoveRow(CKrRibbonRow* row)
{
    if (QWidget* widget = KrRibbonItemWidget(row))
        m_layout->removeWidget(widget);
    updateGeometry();
}

int CKrRibbonRowPanelImpl::GetRowCount() const
{
    return RowWidgets().size();
}

CKrRibbonRow* CKrRibbonRowPanelImpl::GetRow(int index) const
{
    // The cast gives null both for an index out of range and for a widget that is no
    // CKrRibbonRowImpl, so GetRow can return null for an index below GetRowCount.
    auto* row = qobject_cast<CKrRibbonRowImpl*>(RowWidgets().value(index));
    return row ? static_cast<CKrRibbonRow*>(row) : nullptr;
}

// --- separator ------------------------------------------------------------------------------------

CKrRibbonSeparatorImpl::CKrRibbonSeparatorImpl(QWidget* parent, int style) : CKrRibbonWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Any style other than 1 and 2 leaves the layout empty.
    if (style == 1) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Plain);
        m_layout->addWidget(line);
    } else if (style == 2) {
        m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    }
}

// Adds to what the constructor laid out instead of replacing it. The check list calls this with 1
// when a separator is added to its menu; other values are ignored.
void CKrRibbonSeparatorImpl::SetStyle(int style)
{
    if (style != 1)
        return;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(2);
    m_layout->addWidget(line);
}

// --- label ----------------------------------------------------------------------------------------

CKrRibbonLabelImpl::CKrRibbonLabelImpl(QWidget* parent, bool iconOnly) : CKrRibbonWidget(parent), m_iconOnly(iconOnly)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Both labels start without a parent. The layout adopts a label when it is inserted; until
    // then the destructor here is responsible for it.
    m_iconLabel = new QLabel;
    m_textLabel = new QLabel;
    if (!iconOnly)
        m_layout->insertWidget(0, m_textLabel);
}

// A label with a parent is deleted by Qt together with that parent, so deleting by hand is limited
// to those still without one. For an icon-only label that is the text label, and the icon label
// too if no icon was ever set.
CKrRibbonLabelImpl::~CKrRibbonLabelImpl()
{
    // The labels the layout never took.
    if (!m_textLabel->parent())
        delete m_textLabel;
    if (!m_iconLabel->parent())
        delete m_iconLabel;
}

CKrString CKrRibbonLabelImpl::GetText() const
{
    return CKrString(m_textLabel->text());
}

void CKrRibbonLabelImpl::SetText(const CKrString& text)
{
    m_textLabel->setText(text);
}

void CKrRibbonLabelImpl::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    // Leaves before the icon label enters the layout, so a label that only ever got null icons
    // takes no room for one.
    if (icon.isNull())
        return;
    // The side is 20 units scaled for the screen's DPI, so the pixmap keeps its apparent size on
    // dense displays.
    const int side = CKrUtils::dpiScaled(20);
    m_iconLabel->setPixmap(icon.pixmap(side, side));
    if (m_iconOnly) {
        m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Index 0 puts the icon in front of the text. In icon-only mode the fixed size policy and
        // the centring keep it from being stretched over the free space.
        m_layout->insertWidget(0, m_iconLabel, 0, Qt::AlignCenter);
    } else {
        m_layout->insertWidget(0, m_iconLabel);
    }
}

// --- menu button ----------------------------------------------------------------------------------

CKrRibbonMenuButtonImpl::CKrRibbonMenuButtonImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    connect(this, SIGNAL(clicked()), this, SLOT(OnButtonClick()));
}

// The button owns the menu handed to SetMenu. The pointer is a raw one, so a menu deleted
// elsewhere while it is still set here would leave it dangling.
CKrRibbonMenuButtonImpl::~CKrRibbonMenuButtonImpl()
{
    delete m_menu;
}

void CKrRibbonMenuButtonImpl::SetMenu(QMenu* menu)
{
    // Setting the same menu again must not connect the show and hide slots a second time.
    if (m_menu == menu)
        return;
    m_menu = menu;
    setMenu(menu);
    if (menu) {
        connect(menu, SIGNAL(aboutToHide()), this, SLOT(OnMenuHide()));
        connect(menu, SIGNAL(aboutToShow()), this, SLOT(OnMenuShow()));
    }
}

// Opens the menu on a click unless that click found it still open. The first click sets
// m_openedByClick and shows the menu; once OnMenuHide has run, the next click sees m_menuShown
// false and opens it again.
void CKrRibbonMenuButtonImpl::OnButtonClick()
{
    KrRibbonGuarded([this] {
        if (m_openedByClick && m_menuShown) {
            // This click closed the open menu.
            m_openedByClick = false;
            // Leaves only the lambda, not the slot itself; the same holds for the other returns
            // inside KrRibbonGuarded.
            return;
        }
        // Must be set before showMenu, which does not return until the menu has closed; a click
        // arriving meanwhile has to see the flag.
        m_openedByClick = true;
        showMenu();
    });
}

void CKrRibbonMenuButtonImpl::OnMenuHide()
{
    m_menuShown = false;
}

void CKrRibbonMenuButtonImpl::OnMenuShow()
{
    m_menuShown = true;
}

void CKrRibbonMenuButtonImpl::SetButtonSize(int size)
{
    m_buttonSize = size;
    itemsApplyButtonStyle(this, size);
}

// --- check box ------------------------------------------------------------------------------------

CKrRibbonCheckBoxImpl::CKrRibbonCheckBoxImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    setProperty(itemsKRibbonStyleProperty, true);
    connect(this, SIGNAL(stateChanged(int)), this, SLOT(OnStateChanged(int)));
}

void CKrRibbonCheckBoxImpl::SetText(const CKrString& text)
{
    setText(text);
    updateGeometry();
}

// Runs for each change of state, also one made by SetChecked in code, not just for the user's
// clicks. The value is Qt's check state: 0 unchecked, 1 partly checked, 2 checked.
void CKrRibbonCheckBoxImpl::OnStateChanged(int stateIndex)
{
    KrRibbonGuarded([&] {
        CKrRibbonItemEvent event;
        event.kind = 6;
        event.value = stateIndex;
        // The cast fixes which base of this object the handler is passed, namely the item
        // interface and not the widget.
        m_clickHandler.Call(static_cast<CKrRibbonCheckBox*>(this), event);
    });
}

// --- check list -----------------------------------------------------------------------------------

CKrRibbonCheckListImpl::CKrRibbonCheckListImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    setProperty(itemsKRibbonStyleProperty, true);
    // As a child of the button, the menu is deleted with it, and the actions and their widgets go
    // with the menu.
    m_menu = new QMenu(this);
    m_menu->setProperty(itemsKRibbonStyleProperty, true);
    setStyle(GetRibbonButtonStyle());
    setText(QStringLiteral("_"));
    setMenu(m_menu);
    setMouseTracking(true);
    connect(this, SIGNAL(clicked()), this, SLOT(OnButtonClick()));
    connect(m_menu, SIGNAL(aboutToHide()), this, SLOT(OnMenuHide()));
    connect(m_menu, SIGNAL(aboutToShow()), this, SLOT(OnMenuShow()));
}

void CKrRibbonCheckListImpl::SetText(const CKrString& text)
{
    setText(text);
    updateGeometry();
}

void CKrRibbonCheckListImpl::SetButtonStyle(int style)
{
    m_buttonStyle = style;
    itemsApplyButtonStyle(this, style);
}

// The action takes ownership of the widget and is itself a child of the menu. Taking the action
// off the menu later deletes neither of them.
QAction* CKrRibbonCheckListImpl::MakeWidgetAction(QWidget* widget)
{
    auto* action = new QWidgetAction(m_menu);
    action->setProperty(itemsKRibbonStyleProperty, true);
    action->setDefaultWidget(widget);
    return action;
}

void CKrRibbonCheckListImpl::Place(QAction* action, int index)
{
    // With three entries, index 1 inserts before the second one, while -1 or 3 appends.
    // AddCheckBox relies on this by passing -1.
    const QList<QAction*> actions = m_menu->actions();
    if (index >= 0 && index < actions.size())
        m_menu->insertAction(actions[index], action);
    else
        m_menu->addAction(action);
}

void CKrRibbonCheckListImpl::AddItem(CKrRibbonItem* item)
{
    if (!item)
        return;
    // The kind is checked first because the cast below is a static one and verifies nothing.
    if (item->GetKind() == kSeparator) {
        auto* separator = static_cast<CKrRibbonSeparator*>(item);
        separator->SetStyle(1);
        QAction* action = m_menu->addSeparator();
        // The menu shows its own separator, and the action merely remembers the item's address for
        // GetItemAt. It must be stored as a CKrRibbonSeparator pointer, the type it is read back
        // as, since another base of the object may lie at another address. Nothing is owned
        // through it, so the item has to outlive the entry.
        action->setData(QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(separator))));
    } else if (auto* box = dynamic_cast<CKrRibbonCheckBoxImpl*>(item)) {
        // The list listens in addition to the box's own OnStateChanged, so one tick can reach two
        // handlers: the box's with kind 6 and the list's with kind 4.
        connect(box, SIGNAL(stateChanged(int)), this, SLOT(OnCheckBoxClicked(int)));
        m_menu->addAction(MakeWidgetAction(box));
    }
    updateGeometry();
}

void CKrRibbonCheckListImpl::AddCheckBox(const CKrString& name)
{
    InsertCheckBox(-1, name);
}

// Accepts separators and CKrRibbonCheckBoxImpl items; any other kind is passed over without
// notice. An index outside the list appends, as Place does.
void CKrRibbonCheckListImpl::InsertItem(int index, CKrRibbonItem* item)
{
    if (!item)
        return;
    if (item->GetKind() == kSeparator) {
        QAction* action = MakeWidgetAction(KrRibbonItemWidget(item));
        action->setSeparator(true);
        Place(action, index);
    } else if (auto* box = dynamic_cast<CKrRibbonCheckBoxImpl*>(item)) {
        connect(box, SIGNAL(stateChanged(int)), this, SLOT(OnCheckBoxClicked(int)));
        Place(MakeWidgetAction(box), index);
    }
    updateGeometry();
}

// Makes a plain QCheckBox, not a CKrRibbonCheckBoxImpl, so GetItemAt and GetActiveItem return null
// for such an entry. The caller learns of it through the list's handler, by name.
void CKrRibbonCheckListImpl::InsertCheckBox(int index, const CKrString& name)
{
    auto* box = new QCheckBox(m_menu);
    // OnCheckBoxClicked reports the object name as the event text, so this is what identifies the
    // box to the handler.
    box->setObjectName(name);
    box->setText(name);
    box->setProperty(itemsKRibbonStyleProperty, true);
    connect(box, SIGNAL(stateChanged(int)), this, SLOT(OnCheckBoxClicked(int)));
    Place(MakeWidgetAction(box), index);
    updateGeometry();
}

void CKrRibbonCheckListImpl::RemoveItemAt(int index)
{
    const QList<QAction*> actions = m_menu->actions();
    if (index >= 0 && index < actions.size())
        m_menu->removeAction(actions[index]);
    updateGeometry();
}

void CKrRibbonCheckListImpl::RemoveItem(CKrRibbonItem* item)
{
    QWidget* widget = KrRibbonItemWidget(item);
    if (!widget)
        return;
    // actions() returns the list by value, so removing an action does not disturb the loop.
    for (QAction* action : m_menu->actions())
        if (auto* shown = qobject_cast<QWidgetAction*>(action); shown && shown->defaultWidget() == widget)
            m_menu->removeAction(action);
    updateGeometry();
}

// Separators count too, so an index here covers all menu entries and not just the check boxes.
int CKrRibbonCheckListImpl::GetItemCount() const
{
    return m_menu->actions().size();
}

CKrRibbonItem* CKrRibbonCheckListImpl::GetItemAt(int index) const
{
    QAction* action = m_menu->actions().value(index);
    if (!action)
        return nullptr;
    if (action->isSeparator()) {
        // An action without stored data converts to 0, which is answered as null.
        const qulonglong address = action->data().toULongLong();
        return address ? reinterpret_cast<CKrRibbonSeparator*>(quintptr(address)) : nullptr;
    }
    auto* shown = qobject_cast<QWidgetAction*>(action);
    auto* box = shown ? dynamic_cast<CKrRibbonCheckBoxImpl*>(shown->defaultWidget()) : nullptr;
    return box ? static_cast<CKrRibbonCheckBox*>(box) : nullptr;
}

CKrRibbonCheckBox* CKrRibbonCheckListImpl::GetActiveItem() const
{
    auto* shown = qobject_cast<QWidgetAction*>(m_menu->activeAction());
    auto* box = shown ? dynamic_cast<CKrRibbonCheckBoxImpl*>(shown->defaultWidget()) : nullptr;
    return box ? static_cast<CKrRibbonCheckBox*>(box) : nullptr;
}

void CKrRibbonCheckListImpl::SetActiveItem(CKrRibbonCheckBox* item)
{
    if (!item)
        return;
    for (QAction* action : m_menu->actions()) {
        if (action->isSeparator())
            continue;
        auto* shown = qobject_cast<QWidgetAction*>(action);
        auto* box = shown ? dynamic_cast<CKrRibbonCheckBoxImpl*>(shown->defaultWidget()) : nullptr;
        if (shown && !box)
            return;
        // Both sides are compared as CKrRibbonCheckBox pointers, since the widget pointer and the
        // interface pointer of one object can differ in value.
        if (box && static_cast<CKrRibbonCheckBox*>(box) == item) {
            m_menu->setActiveAction(action);
            return;
        }
    }
}

bool CKrRibbonCheckListImpl::NoWidgetActionActive() const
{
    return !qobject_cast<QWidgetAction*>(m_menu->activeAction());
}

// Reports kind 10 before the menu opens and kind 11 after it has closed, with any kind 4 events
// for ticks in between. Each of the two is left out when a widget action is the active entry at
// that moment.
void CKrRibbonCheckListImpl::OnButtonClick()
{
    KrRibbonGuarded([this] {
        if (m_reopenGuard && m_menuShown) {
            m_reopenGuard = false;
            return;
        }
        CKrRibbonItemEvent pressed;
        pressed.kind = 10;
        if (NoWidgetActionActive())
            m_clickHandler.Call(static_cast<CKrRibbonCheckList*>(this), pressed);
        // Blocks until the menu has closed, so everything below belongs to the closing.
        showMenu();
        CKrRibbonItemEvent closed;
        closed.kind = 11;
        if (NoWidgetActionActive())
            m_clickHandler.Call(static_cast<CKrRibbonCheckList*>(this), closed);
        m_reopenGuard = true;
    });
}

void CKrRibbonCheckListImpl::OnMenuHide()
{
    m_menuShown = false;
}

void CKrRibbonCheckListImpl::OnMenuShow()
{
    m_menuShown = true;
}

void CKrRibbonCheckListImpl::OnCheckBoxClicked(int state)
{
    KrRibbonGuarded([&] {
        // Without a handler there is nobody to tell, so the search for the box is skipped.
        if (!m_clickHandler.IsSet())
            return;
        // The check box that changed: the active entry's, else the sender.
        QWidget* widget = nullptr;
        if (auto* shown = qobject_cast<QWidgetAction*>(m_menu->activeAction()))
            widget = shown->defaultWidget();
        // No entry need be active, for instance when code changes a box while the menu is closed;
        // the signal's sender then names the box.
        if (!widget)
            widget = qobject_cast<QWidget*>(sender());
        if (!widget)
            return;
        CKrRibbonItemEvent event;
        event.kind = 4;
        event.value = state;
        // The object name, not the visible text. Ticking a box made by AddCheckBox("A") gives kind
        // 4, value 2 and text "A"; a box passed in as an item needs its object name set to be told
        // apart.
        event.text = CKrString(widget->objectName());
        m_clickHandler.Call(static_cast<CKrRibbonCheckList*>(this), event);
    });
}

// --- form -----------------------------------------------------------------------------------------

CKrRibbonFormImpl::CKrRibbonFormImpl(QWidget* parent) : CKrRibbonWidget(parent) {}

void CKrRibbonFormImpl::ApplyRibbonStyle()
{
    setProperty(itemsKRibbonStyleProperty, true);
}

// Only the first call has an effect: once a host exists, later windows and minimum sizes are
// ignored. The layout is made here as well, so a form without a window has none.
void CKrRibbonFormImpl::SetWindow(quintptr window, int minimumWidth, int minimumHeight)
{
    if (m_host)
        return;
    m_host = new CKrFormControl(this);
    m_host->setProperty(itemsKRibbonStyleProperty, true);
    m_host->setWindow(WId(window));
    m_host->setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    layout->insertWidget(1, m_host);
}

// --- gallery --------------------------------------------------------------------------------------

CKrRibbonGalleryControlImpl::CKrRibbonGalleryControlImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    // The spacer stays last and takes up the spare width, which keeps the widgets at the left.
    // Here, unlike in the row panel, a widget's position equals its layout index.
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
}

QList<QWidget*> CKrRibbonGalleryControlImpl::Widgets() const
{
    return itemsLayoutWidgets(m_layout);
}

// Inserts in front of the closing spacer: with two widgets the layout counts 3, so the new one
// goes to index 2. The layout makes the gallery its parent.
void CKrRibbonGalleryControlImpl::AddWidget(QWidget* widget)
{
    if (widget)
        m_layout->insertWidget(qMax(m_layout->count() - 1, 0), widget);
    updateGeometry();
}

void CKrRibbonGalleryControlImpl::InsertWidget(int position, QWidget* widget)
{
    const int at = itemsLayoutIndexOfWidget(m_layout, position);
    // A position at or past the widget count, or a negative one, appends. A null widget also goes
    // this way, and AddWidget then only updates the geometry.
    if (at < 0 || !widget) {
        AddWidget(widget);
        return;
    }
    m_layout->insertWidget(at, widget);
    updateGeometry();
}

void CKrRibbonGalleryControlImpl::RemoveWidgetAt(int position)
{
    if (QWidget* widget = Widgets().value(position))
        m_layout->removeWidget(widget);
    updateGeometry();
}

// The widget leaves the layout but is not deleted and stays a child of the gallery until someone
// reparents it.
void CKrRibbonGalleryControlImpl::RemoveWidget(QWidget* widget)
{
    if (widget)
        m_layout->removeWidget(widget);
    updateGeometry();
}

int CKrRibbonGalleryControlImpl::GetWidgetCount() const
{
    return Widgets().size();
}

QWidget* CKrRibbonGalleryControlImpl::GetWidgetAt(int position) const
{
    return Widgets().value(position);
}

// Makes the control for the type and appends it after the widgets already there. The control is
// created without a parent and gets one in AddWidget, so each case has to set made.
void CKrRibbonGalleryControlImpl::SetGalleryType(int type)
{
    m_galleryType = type;
    QWidget* made = nullptr;
    // Common setup of the three spin box types; step and start value are set afterwards, when the
    // range is already in place.
    const auto spin = [](const char* name, double minimum, double maximum) {
        auto* box = new CKrQtUnitSpinBox(0);
        box->setObjectName(QLatin1String(name));
        box->setFocusPolicy(Qt::ClickFocus);
        box->setDecimals(4);
        box->setRange(minimum, maximum);
        box->setMinimumHeight(20);
        box->setMinimumWidth(50);
        return box;
    };
    switch (type) {
    case 0: {
        auto* fonts = new CKrQtFontCombobox;
        fonts->setObjectName(QStringLiteral("fontComboBox"));
        fonts->setMaximumSize(180, 16777215);
        fonts->setFocusPolicy(Qt::ClickFocus);
        fonts->setInsertPolicy(QComboBox::InsertAlphabetically);
        fonts->setMinimumHeight(20);
        made = fonts;
        break;
    }
    case 1: {
        auto* colors = new CKrQtColorComboBox(nullptr, nullptr, false);
        colors->setObjectName(QStringLiteral("colorComboBox"));
        colors->setMinimumSize(180, 0);
        colors->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        colors->setMinimumHeight(20);
        made = colors;
        break;
    }
    case 2: {
        auto* heights = new CKrQtUnitComboBox(1, 0);
        heights->setObjectName(QStringLiteral("heightComboBox"));
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A freshly built size policy has height-for-width off, so the combo box's own setting is
        // carried over before its policy is replaced.
        policy.setHeightForWidth(heights->sizePolicy().hasHeightForWidth());
        heights->setSizePolicy(policy);
        heights->setFocusPolicy(Qt::ClickFocus);
        heights->setInputMethodHints(Qt::ImhNone);
        heights->setEditable(true);
        heights->setInsertPolicy(QComboBox::InsertAtTop);
        heights->setMinimumHeight(20);
        made = heights;
        break;
    }
    case 3: {
        auto* styles = new CKrQtTextStyleCombobox(nullptr, nullptr, false);
        styles->setObjectName(QStringLiteral("textStyleComboBox"));
        styles->setMinimumSize(140, 0);
        styles->setMinimumHeight(20);
        made = styles;
        break;
    }
    case 4: made = spin("obliqueSpinBox", -85, 85); break;
    case 5: {
        CKrQtUnitSpinBox* box = spin("trackSpinBox", 0.75, 4);
        box->setSingleStep(0.05);
        box->setValue(1);
        made = box;
        break;
    }
    case 6: {
        CKrQtUnitSpinBox* box = spin("widthSpinBox", 0.1, 10);
        box->setSingleStep(0.1);
        box->setValue(1);
        made = box;
        break;
    }
    // An unknown type still gets an empty widget, so the widget count grows by one for each call.
    default: made = new QWidget; break;
    }
    AddWidget(made);
}

// --- text box -------------------------------------------------------------------------------------

namespace KrRibbon {
// The cast finds the owner because the text box creates the field in its constructor body, when
// the object already counts as a CKrRibbonTextBoxImpl. With any other parent m_owner is null and
// focus changes go unreported.
CKrLineEdit::CKrLineEdit(QWidget* parent) : QLineEdit(parent), m_owner(qobject_cast<CKrRibbonTextBoxImpl*>(parent))
{
    setProperty(itemsKRibbonStyleProperty, true);
}

void CKrLineEdit::focusInEvent(QFocusEvent* event)
{
    // The field's own focus handling draws the cursor.
    QLineEdit::focusInEvent(event);
    if (m_owner)
        m_owner->Report(8);
}

void CKrLineEdit::focusOutEvent(QFocusEvent* event)
{
    // The owner hears only the loss of the focus: the editing finished
    // that the field's own handling sends is not reported again.
    m_losingFocus = true;
    // The base class may emit editingFinished in here, which runs OnTextChange at once, so the
    // flag has to be raised before this call and lowered after it.
    QLineEdit::focusOutEvent(event);
    m_losingFocus = false;
    if (m_owner)
        m_owner->Report(9);
}

void CKrLineEdit::paintEvent(QPaintEvent* event)
{
    // The field paints itself first; the icon drawn afterwards would otherwise be covered.
    QLineEdit::paintEvent(event);
    if (m_icon.isNull())
        return;
    const int h = height();
    const QPixmap pixmap = m_icon.pixmap(h - 2, h - 2, QIcon::Normal, QIcon::Off);
    QPainter painter(this);
    if (m_iconMode == 0) {
        // The left margin keeps the text clear of the icon. In a field 24 high the pixmap is at
        // most 22 wide, so the dividing line stands at x = 23, inside the margin of 26.
        setTextMargins(26, 1, 1, 1);
        painter.drawPixmap(2, 1, pixmap);
        const int w = pixmap.width();
        painter.setPen(QColor(QStringLiteral("lightgrey")));
        painter.drawLine(w + 1, 1, w + 1, h - 4);
    } else if (m_iconMode == 1) {
        setTextMargins(1, 1, 5, 1);
        painter.drawPixmap(width() - pixmap.width(), 1, pixmap);
    }
}
} // namespace KrRibbon

CKrRibbonTextBoxImpl::CKrRibbonTextBoxImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_iconLabel = new QLabel;
    m_captionLabel = new QLabel;
    // Being a child from the start, the field needs no delete in the destructor, unlike the two
    // labels.
    m_lineEdit = new KrRibbon::CKrLineEdit(this);
    m_lineEdit->setMinimumWidth(100);
    connect(m_lineEdit, SIGNAL(editingFinished()), this, SLOT(OnTextChange()));
}

CKrRibbonTextBoxImpl::~CKrRibbonTextBoxImpl()
{
    if (!m_iconLabel->parent())
        delete m_iconLabel;
    if (!m_captionLabel->parent())
        delete m_captionLabel;
}

void CKrRibbonTextBoxImpl::Report(int kind)
{
    KrRibbonGuarded([&] {
        CKrRibbonItemEvent event;
        event.kind = kind;
        m_clickHandler.Call(static_cast<CKrRibbonTextBox*>(this), event);
    });
}

// Pressing Enter gives kind 7. Leaving the field gives kind 9 alone, since the editingFinished
// sent during the focus loss is dropped here.
void CKrRibbonTextBoxImpl::OnTextChange()
{
    if (m_lineEdit->IsLosingFocus())
        return;
    Report(7);
}

// Rebuilds the row as icon label, caption, field, and can be called any number of times. Without a
// parent widget it does nothing, so the labels may still be without a parent when the box is
// destroyed.
void CKrRibbonTextBoxImpl::ApplyRibbonStyle()
{
    if (!parentWidget())
        return;
    // The layout's items go (not their widgets).
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    m_layout->setSpacing(2);
    if (m_labelStyle == 2) {
        if (!m_icon.isNull())
            m_iconLabel->setPixmap(m_icon.pixmap(24, 24));
        m_layout->addWidget(m_iconLabel);
        m_iconLabel->show();
    } else {
        m_iconLabel->clear();
        // Hidden but adopted, so that Qt deletes the icon label along with the text box.
        m_iconLabel->setParent(this);
        m_iconLabel->hide();
    }
    m_layout->addWidget(m_captionLabel);
    m_layout->addWidget(m_lineEdit);
}

// QLineEdit sends no editingFinished for text set by code, so the handler does not hear of this
// change.
void CKrRibbonTextBoxImpl::SetText(const CKrString& text)
{
    m_lineEdit->setText(text);
    updateGeometry();
}

void CKrRibbonTextBoxImpl::SetIcon(const QIcon& icon)
{
    // Kept in two places: ApplyRibbonStyle fills the icon label from this copy, and the field
    // paints from its own.
    m_icon = icon;
    m_lineEdit->SetIcon(icon);
    update();
}

void CKrRibbonTextBoxImpl::SetLabelStyle(int style)
{
    // Must be stored before ApplyRibbonStyle, which reads it to decide whether the icon label is
    // shown. The field gets the same number as its icon mode.
    m_labelStyle = style;
    m_lineEdit->SetIconMode(style);
    ApplyRibbonStyle();
}

CKrString CKrRibbonTextBoxImpl::GetLabel() const
{
    return CKrString(m_captionLabel->text());
}

void CKrRibbonTextBoxImpl::SetLabel(const CKrString& label)
{
    m_captionLabel->setText(label);
    ApplyRibbonStyle();
}
