/*
 * Keeps the toolbar objects of one main window and turns requests to show, hide, dock or float
 * into Qt toolbar widgets or rows of the tool matrix. A widget is created on show and destroyed on
 * hide, while its CKrToolBarImpl stays in the registry's m_toolBars list. The registry's
 * visibility requests and layout changes go through ShowOrHide, which picks matrix or widget.
 * Layout records, keyed by lower-case object name, hold the positions: RecordToolBarLayout writes
 * them from the live window, and SavedPlace reads them when a widget is created. A position must
 * be recorded before a hide, since hiding destroys the widget it is read from.
 */
#include "KrActiveDocument.h"
#include "KrToolBarsImpl.h"
#include "KrMatrixToolbarImpl.h"
#include "KrToolBarFill.h"
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrMainWindowSupport.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIModel.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <map>

namespace {
// The start-up toolbar lives only while no document is open; it never gets
// a layout record.
const QString kStartUpToolBarName = QStringLiteral("Id_StartUp_ID_TbStartUp");

// Ignores case because callers pass both an item's object name and the lower-case key made from
// it.
bool isStartUpToolBar(const QString& name) { return name.compare(kStartUpToolBarName, Qt::CaseInsensitive) == 0; }

// Record maps are searched with this key, so "ID_TbDraw" and "id_tbdraw" share one record. A
// lookup with the unconverted name would miss it.
QString toolBarKey(const QString& name) { return name.toLower(); }

CKrUI* toolBarsUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

bool toolBarsHaveProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    try {
        // An OdError on the way to the profile counts as having none; RecordToolBarLayout then
        // leaves the workspace's toolbar list alone.
        return services->GetProfileManager().GetCurrentProfile() != nullptr;
    } catch (const OdError&) {
        return false;
    }
}

std::map<QString, ToolBarData>* toolBarRecords(CKrMainWindowLayout* layout)
{
    // A null layout, or one of another class, gives null, which callers treat as having no
    // records. Otherwise the pointer leads into the layout itself, so edits through it change the
    // layout directly.
    auto* impl = dynamic_cast<CKrMainWindowLayoutImpl*>(layout);
    return impl ? &impl->ToolBarRecords() : nullptr;
}

// Where a toolbar of the window stands: its area, and the line and the
// position along the line that the toolbar breaks give.
struct ToolBarPlace
{
    CKrToolBarWidget* widget;
    int area;
    int row;
    int column;
};

// The window's toolbars area by area (left, right, top, bottom), each area
// in the window's own order: line by line, then along the line.
std::vector<ToolBarPlace> toolBarPlaces(QMainWindow* window)
{
    std::vector<ToolBarPlace> places;
    if (!window)
        return places;
    const QList<CKrToolBarWidget*> widgets =
        window->findChildren<CKrToolBarWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const int area : {1, 2, 4, 8}) {
        QList<CKrToolBarWidget*> inArea;
        for (CKrToolBarWidget* widget : widgets)
            if (window->toolBarArea(widget) == area)
                inArea.append(widget);
        const bool vertical = area == 1 || area == 2;
        // In a left or right area the lines run downwards, so x tells the lines apart and y orders
        // a line; in the top and bottom areas it is the reverse. The row count below relies on
        // this order.
        std::stable_sort(inArea.begin(), inArea.end(), [vertical](const QWidget* a, const QWidget* b) {
            const QPoint pa = a->pos();
            const QPoint pb = b->pos();
            return vertical ? std::make_pair(pa.x(), pa.y()) < std::make_pair(pb.x(), pb.y())
                            : std::make_pair(pa.y(), pa.x()) < std::make_pair(pb.y(), pb.x());
        });
        // The column starts at -1 so that a first toolbar without a break gets 0. Top toolbars at
        // (0,0), (200,0) and (0,30), the last with a break before it, get row and column 0/0, 0/1
        // and 1/0.
        int row = 0;
        int column = -1;
        for (CKrToolBarWidget* widget : inArea) {
            if (window->toolBarBreak(widget)) {
                ++row;
                column = 0;
            } else {
                ++column;
            }
            places.push_back({widget, area, row, column});
        }
    }
    return places;
}

Qt::ToolBarArea toolBarAreaOf(int area)
{
    switch (area) {
    case Qt::LeftToolBarArea:
    case Qt::RightToolBarArea:
    case Qt::BottomToolBarArea:
        return Qt::ToolBarArea(area);
    // Zero, or a value that is not a single known area, docks at the top.
    default:
        return Qt::TopToolBarArea;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// One live toolbar

CKrToolBarImpl::CKrToolBarImpl(CKrToolBarsImpl& registry, CKrUIToolbarItem* item)
    : m_registry(registry), m_item(item), m_toggle(new QAction(item ? QString(item->GetName()) : QString(), this))
{
    m_toggle->setCheckable(true);
    // triggered fires when the action is activated, not on setChecked(). CreateWidget,
    // DestroyWidget and SetToggleChecked all set the mark in code; with the toggled signal each of
    // them would start another show or hide.
    connect(m_toggle, &QAction::triggered, this, &CKrToolBarImpl::OnToolBarToggled);
    // From here the registry holds this object by raw pointer and deletes it in its destructor.
    m_registry.Register(this);
}

CKrToolBarImpl::~CKrToolBarImpl()
{
    m_registry.Unregister(this);
    // DestroyWidget clears m_widget after scheduling a deletion, so this deletes a widget that is
    // still in use and never one already handed to deleteLater().
    delete m_widget.data();
    delete m_toggle;
}

void CKrToolBarImpl::OnToolBarToggled(bool checked)
{
    if (!m_item)
        return;
    // The choice is also kept in the item as its default; a show or hide that comes from code does
    // not pass here and leaves the default alone.
    m_item->SetOnByDefault(checked);
    m_registry.SetToolBarVisible(m_item, checked);
}

ToolBarData CKrToolBarImpl::SavedPlace() const
{
    ToolBarData place;
    if (!m_item)
        return place;
    const auto* records = toolBarRecords(m_registry.Layout(-1));
    if (records) {
        const auto found = records->find(toolBarKey(m_item->GetObjectName()));
        // A record that exists but is not marked valid counts as missing, and the item's own state
        // is used.
        if (found != records->end() && found->second.valid)
            return found->second;
    }
    // No saved place in the layout: the item's own (a fresh record would
    // float the toolbar over the window's corner).
    GetToolBarWidgetState(*m_item, place);
    return place;
}

// Replaces any widget the toolbar has, fills the new one and places it: hidden without a layout,
// floating at the saved point, or docked by PlaceDocked. With kKeepHidden the caller has to show
// it, and with kKeepFloatPoint a floating one is not moved, for callers that position it
// themselves.
void CKrToolBarImpl::CreateWidget(int flags)
{
    QMainWindow* window = m_registry.GetWindow();
    if (!window || !m_item)
        return;
    // The old widget goes first because DestroyWidget makes the item forget its Qt objects; done
    // after the fill, it would drop the new ones.
    DestroyWidget(false);
    auto* widget = new CKrToolBarWidget(window, this);
    m_widget = widget;
    widget->setIconSize(QSize(CKrUtils::GetToolbarsIconSize(), CKrUtils::GetToolbarsIconSize()));
    widget->setFloatable(true);
    widget->setObjectName(QString(m_item->GetObjectName()));
    widget->setWindowTitle(QString(m_item->GetName()));
    KrFillToolBar(widget, m_item);
    // Listeners get a widget that is filled but not yet placed or shown.
    if (CKrUI* ui = toolBarsUI())
        ui->NotifyToolBarWidgetCreated(m_item, widget);
    m_toggle->setChecked(true);
    if (!m_registry.Layout(-1)) {
        // Nothing says where it goes: it stays out of sight.
        widget->hide();
        return;
    }
    const ToolBarData place = SavedPlace();
    // A floating record whose point fails the screen test falls through to docking, so the toolbar
    // does not open out of reach. In top-level mode a docked record floats at its x and y too.
    if ((place.floating || CKrMainWindowImpl::TopLevelModePreference()) &&
        KrMainWindowPointOnScreen(QPoint(place.x, place.y))) {
        // Added to the window before it becomes a window of its own, so that the main window's
        // layout holds it.
        window->addToolBar(widget);
        widget->setFloatable(true);
        // Changing window flags hides a widget, so show() has to come after this.
        widget->setWindowFlags(widget->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
        if (!(flags & kKeepFloatPoint))
            widget->move(place.x, place.y);
        if (!(flags & kKeepHidden))
            widget->show();
        return;
    }
    PlaceDocked(window, place);
    if (!(flags & kKeepHidden))
        widget->show();
}

// Docks the new widget by comparing its saved row and column with those of the toolbars already in
// the area. Gaps in the numbers are harmless, since just their order counts. Expects m_widget and
// window to be set, as CreateWidget ensures.
void CKrToolBarImpl::PlaceDocked(QMainWindow* window, const ToolBarData& place)
{
    CKrToolBarWidget* widget = m_widget.data();
    const Qt::ToolBarArea area = toolBarAreaOf(place.dockArea);
    // The docked toolbars of the area by their saved rows, each row in saved
    // (row, column) order, registration order among equals.
    struct Docked
    {
        int column;
        CKrToolBarWidget* widget;
    };
    std::map<int, std::vector<Docked>> rows;
    for (CKrToolBarImpl* other : m_registry.GetRegistered()) {
        CKrToolBarWidget* otherWidget = other->GetWidget();
        // Leaves out toolbars without a widget, those that are windows of their own and those in
        // other areas; none of them can serve as a neighbour to insert before.
        if (other == this || !otherWidget || otherWidget->isWindow() || window->toolBarArea(otherWidget) != area)
            continue;
        const ToolBarData saved = other->SavedPlace();
        rows[saved.dockRow].push_back({saved.dockColumn, otherWidget});
    }
    for (auto& row : rows)
        std::stable_sort(row.second.begin(), row.second.end(),
                         [](const Docked& a, const Docked& b) { return a.column < b.column; });
    // With rows 0 and 2 present, a saved row 1 finds no row of its own and row 2 as the later one;
    // a saved row 2 finds its own and no later one.
    const auto own = rows.find(place.dockRow);
    const auto later = rows.upper_bound(place.dockRow);
    if (own == rows.end()) {
        if (later != rows.end()) {
            // A row of its own, just before the next saved row.
            QToolBar* before = later->second.front().widget;
            // Traced with | for a break, W for the new toolbar and C for the later row's first: A
            // | C becomes A C, then A | C, then A | W C, and finally A | W | C. W gets a line to
            // itself and C keeps its own.
            if (window->toolBarBreak(before))
                window->removeToolBarBreak(before);
            window->insertToolBarBreak(before);
            window->insertToolBar(before, widget);
            window->insertToolBarBreak(before);
        } else {
            // Past the last saved row a new line is started; with no other docked toolbar counted
            // in the area there is nothing to break away from.
            if (!rows.empty())
                window->addToolBarBreak(area);
            window->addToolBar(area, widget);
        }
        return;
    }
    // The first toolbar with a greater column is the one to insert before. Among columns 0, 1 and
    // 3 a new toolbar with column 1 goes before 3, so an equal column stays ahead of it.
    const auto next = std::find_if(own->second.begin(), own->second.end(),
                                   [&place](const Docked& d) { return d.column > place.dockColumn; });
    if (next != own->second.end()) {
        QToolBar* before = next->widget;
        if (window->toolBarBreak(before))
            window->removeToolBarBreak(before);
        // When the new toolbar becomes the first of its row, the break is put back before the
        // insert: A | B turns into A | W B. Without it W and B would join the line above.
        if (next == own->second.begin())
            window->insertToolBarBreak(before);
        window->insertToolBar(before, widget);
    } else if (later != rows.end()) {
        // The end of its row: before the next row's first, which keeps its
        // own line.
        QToolBar* before = later->second.front().widget;
        // The break has to go before the insert, or W would land at the start of the next line. A
        // | B becomes A B, then A W B, then A W | B.
        if (window->toolBarBreak(before))
            window->removeToolBarBreak(before);
        window->insertToolBar(before, widget);
        window->insertToolBarBreak(before);
    } else {
        // Its row is the last and no column follows, so appending to the area puts it at the end
        // of that line.
        window->addToolBar(area, widget);
    }
}

void CKrToolBarImpl::DestroyWidget(bool /*flag*/)
{
    if (m_widget) {
        CKrToolBarWidget* widget = m_widget.data();
        QMainWindow* window = m_registry.GetWindow();
        // A floating toolbar is a window of its own and skips this step; detaching it from its
        // parent below is enough.
        if (window && !widget->isWindow() && window->toolBarArea(widget) != Qt::NoToolBarArea)
            window->removeToolBar(widget);
        // Detached at once because deleteLater() leaves the object alive until the event loop
        // runs, and toolBarPlaces would still find it among the window's children.
        widget->setParent(nullptr);
        // The item forgets the actions and controls that go with the widget,
        // and so do the toolbars its flyouts reach.
        if (m_item)
            m_item->ClearQtObjects();
        widget->clear();
        widget->deleteLater();
        // Cleared now, so that this toolbar counts as having no widget even before Qt deletes the
        // old one.
        m_widget.clear();
    }
    // Runs without a widget too, so the mark is off after every call. A caller that moves the
    // toolbar into the matrix has to set it again.
    m_toggle->setChecked(false);
}

// Asks whether the toolbar would show if its parent did, so it still counts as visible while the
// main window itself is hidden.
bool CKrToolBarImpl::IsVisible() const { return m_widget && m_widget->isVisibleTo(m_widget->parentWidget()); }

int CKrToolBarImpl::GetToolBarArea() const
{
    QMainWindow* window = m_registry.GetWindow();
    return m_widget && window ? int(window->toolBarArea(m_widget.data())) : 0;
}

bool CKrToolBarImpl::IsFloating() const { return m_widget && m_widget->isFloating(); }

void CKrToolBarImpl::SetMovable(bool movable)
{
    if (m_widget)
        m_widget->setMovable(movable);
}

void CKrToolBarImpl::SetDisabled(bool disabled)
{
    if (m_widget)
        m_widget->setDisabled(disabled);
}

void CKrToolBarImpl::SetToggleChecked(bool checked) { m_toggle->setChecked(checked); }

void CKrToolBarImpl::ApplyLock()
{
    if (!m_widget)
        return;
    // Bit 1 pins docked toolbars and bit 4 pins floating ones. With LOCKUI at 1 a floating toolbar
    // can still be moved but has no area left to dock in; at 4 it stays put while docked ones can
    // be dragged.
    const qint32 lock = KrReadVariableNumber("LOCKUI");
    if (m_widget->isFloating() && !(m_item && m_item->IsInToolMatrix())) {
        m_widget->setMovable(!(lock & 4));
        m_widget->setAllowedAreas(lock & 1 ? Qt::NoToolBarArea : Qt::AllToolBarAreas);
    } else {
        m_widget->setMovable(!(lock & 1));
    }
}

void CKrToolBarImpl::UpdateIconSize()
{
    if (m_widget)
        m_widget->setIconSize(QSize(CKrUtils::GetToolbarsIconSize(), CKrUtils::GetToolbarsIconSize()));
}

// Code 0 floats the toolbar, 1 to 4 dock it left, right, top or bottom, and 5 sends it to the
// matrix; another code places it nowhere. x and y are read for code 0 alone. A toolbar outside the
// matrix must already have a widget, otherwise nothing happens.
void CKrToolBarImpl::DockAt(int code, int x, int y)
{
    CKrMatrixToolbar* matrix = m_registry.Matrix();
    if (m_item && m_item->IsInToolMatrix() && matrix) {
        // Out of the matrix first; a row that is missing or hidden stays.
        if (matrix->IndexOfToolBar(m_item->GetUID()) < 0 || !m_item->IsVisibleInToolMatrix())
            return;
        matrix->RemoveToolBar(m_item->GetUID());
        m_item->SetInToolMatrix(false);
        // The widget is made hidden and left unmoved because the switch below decides where it
        // goes.
        CreateWidget(kKeepHidden | kKeepFloatPoint);
        if (m_widget)
            m_widget->setFloatable(true);
    }
    QMainWindow* window = m_registry.GetWindow();
    if (!m_widget || !window)
        return;
    UpdateIconSize();
    CKrToolBarWidget* widget = m_widget.data();
    switch (code) {
    case 0:
        // A toolbar that floats already keeps its position; x and y apply when it leaves the dock.
        if (!widget->isFloating()) {
            // A native window it had while docked would float where it was
            // docked (offset by that place), not where it is put.
            widget->DropChildWindow();
            widget->setWindowFlags(widget->windowFlags() | Qt::Tool);
            widget->move(x, y);
        }
        widget->show();
        break;
    case 1:
    case 2:
    case 3:
    case 4: {
        // Indexed by code - 1, so code 3 picks the third entry, the top area.
        static const Qt::ToolBarArea kAreas[] = {Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::TopToolBarArea,
                                                 Qt::BottomToolBarArea};
        window->removeToolBar(widget);
        // A floating toolbar docks as a child again.
        if (widget->isWindow())
            widget->setWindowFlags(widget->windowFlags() &
                                   ~(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
        window->addToolBar(kAreas[code - 1], widget);
        // Both removeToolBar() and a change of window flags hide the widget, so it has to be shown
        // explicitly.
        widget->show();
        break;
    }
    case 5:
        // The widget is removed while the item still counts as outside the matrix. Later
        // ShowOrHide passes the stored index to AddToolBar if the item is shown and has no row
        // yet.
        DestroyWidget(false);
        if (m_item) {
            m_item->SetInToolMatrix(true);
            m_item->SetMatrixIndex(-1);
        }
        break;
    default:
        break;
    }
}

// Moves a matrix toolbar into a floating widget under the pointer and hands it over to Qt's own
// drag. The result is true for an item that may not be moved, although nothing changes then; false
// means that no widget could be made.
bool CKrToolBarImpl::TearOffFromToolMatrix(const QPoint& globalPos)
{
    if (m_item && !m_item->IsMovable())
        return true;
    QMainWindow* window = m_registry.GetWindow();
    CKrMatrixToolbar* matrix = m_registry.Matrix();
    if (!window || !matrix || !m_item)
        return false;
    m_item->SetInToolMatrix(false);
    // The model's item takes its row out itself; the row of an item that
    // does not is taken out here.
    if (matrix->IndexOfToolBar(m_item->GetUID()) >= 0)
        matrix->RemoveToolBar(m_item->GetUID());
    // Done once the row has gone, whichever side took it out.
    if (auto* rows = dynamic_cast<CKrMatrixToolbarImpl*>(matrix))
        rows->RenumberRows();
    CreateWidget(kKeepHidden | kKeepFloatPoint);
    CKrToolBarWidget* widget = m_widget.data();
    if (!widget)
        return false;
    // Qt's toolbar drag moves only a toolbar that the window's layout holds.
    if (window->toolBarArea(widget) == Qt::NoToolBarArea)
        window->addToolBar(widget);
    widget->setFloatable(true);
    // Replaces the flags outright instead of adding to them. The widget is hidden by this, so the
    // move and show() follow it.
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    widget->setOrientation(Qt::Horizontal);
    widget->move(globalPos);
    widget->show();
    // A press in the middle of the handle in front of the first button, at
    // half the buttons' height, then a move to the point: Qt's drag of the
    // toolbar takes over.
    const QRect rect = widget->rect();
    const QRect children = widget->childrenRect();
    const auto halfUp = [](int sum) { return int(std::floor(sum / 2.0 + 0.5)); };
    // With the toolbar's corner at 0,0 and the buttons starting at x 12 and ending at y 27, the
    // sums are 12 and 27 and the press lands at 6,14; halfUp turns 13.5 into 14.
    const QPoint press(halfUp(rect.left() + children.left()), halfUp(rect.top() + children.bottom()));
    QMouseEvent down(QEvent::MouseButtonPress, press, widget->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    // Handling the press can run other code, so the widget is checked again before the move is
    // sent.
    if (m_widget) {
        const QPoint to = widget->mapFromGlobal(globalPos);
        QMouseEvent move(QEvent::MouseMove, to, globalPos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The registry

CKrToolBarsImpl::CKrToolBarsImpl(QMainWindow* window) : m_window(window) {}

CKrMatrixToolbar* CKrToolBarsImpl::Matrix() const
{
    if (m_matrix)
        return m_matrix;
    // The main frame's matrix is its own registry's: the registry of another
    // window (a second window, a test's window in the running program) never
    // puts its toolbars there.
    return krToolBars() == this ? krMatrixToolbar() : nullptr;
}

void CKrToolBarsImpl::ShowWaitingToolBars()
{
    for (CKrToolBarImpl* toolBar : m_toolBars)
        if (CKrToolBarWidget* widget = toolBar->GetWidget())
            widget->ShowIfWaiting();
}

void CKrToolBarsImpl::ApplyLock()
{
    for (CKrToolBarImpl* toolBar : m_toolBars)
        toolBar->ApplyLock();
}

CKrToolBarsImpl::~CKrToolBarsImpl()
{
    // The toolbars unregister from the emptied list as they go.
    std::vector<CKrToolBarImpl*> toolBars;
    toolBars.swap(m_toolBars);
    for (CKrToolBarImpl* toolBar : toolBars)
        delete toolBar;
}

CKrMainWindowLayout* CKrToolBarsImpl::Layout(int kind) const
{
    if (m_layoutSource)
        return m_layoutSource(kind);
    CKrUI* ui = toolBarsUI();
    if (!ui)
        return nullptr;
    // The UI returns a reference and reports failure by throwing; callers of Layout get a null
    // pointer instead and have to test for it.
    try {
        return &ui->GetMainWindowLayout(kind);
    } catch (const OdError&) {
        return nullptr;
    }
}

void CKrToolBarsImpl::Register(CKrToolBarImpl* toolBar)
{
    // Duplicates are refused because the registry's destructor deletes every entry, and one listed
    // twice would be deleted twice.
    if (toolBar && std::find(m_toolBars.begin(), m_toolBars.end(), toolBar) == m_toolBars.end())
        m_toolBars.push_back(toolBar);
}

void CKrToolBarsImpl::Unregister(CKrToolBarImpl* toolBar)
{
    const auto found = std::find(m_toolBars.begin(), m_toolBars.end(), toolBar);
    if (found != m_toolBars.end())
        m_toolBars.erase(found);
}

CKrToolBarImpl* CKrToolBarsImpl::Find(const CKrString& objectName) const
{
    for (CKrToolBarImpl* toolBar : m_toolBars)
        if (toolBar->GetItem() &&
            QString(toolBar->GetItem()->GetObjectName()).compare(objectName, Qt::CaseInsensitive) == 0)
            return toolBar;
    return nullptr;
}

CKrToolBarImpl* CKrToolBarsImpl::FindByItem(const CKrUIToolbarItem* item) const
{
    // Matches the pointer first, then the object name, so the toolbar found can belong to a
    // different item object of the same name. An empty name is not searched for, as it would match
    // the first nameless item.
    if (!item)
        return nullptr;
    for (CKrToolBarImpl* toolBar : m_toolBars)
        if (toolBar->GetItem() == item)
            return toolBar;
    return item->GetObjectName().isEmpty() ? nullptr : Find(item->GetObjectName());
}

CKrToolBarImpl* CKrToolBarsImpl::Obtain(CKrUIToolbarItem* item)
{
    if (CKrToolBarImpl* toolBar = FindByItem(item))
        return toolBar;
    // Nothing is lost by dropping the pointer later: the constructor registers the object and the
    // registry owns it from then on.
    return new CKrToolBarImpl(*this, item);
}

bool CKrToolBarsImpl::IsToolBarVisible(const CKrUIToolbarItem* item) const
{
    const CKrToolBarImpl* toolBar = item ? FindByItem(item) : nullptr;
    if (!toolBar)
        return false;
    // A toolbar in the matrix has no widget to ask, so the item's own flag answers. Without a
    // registered toolbar the result is false even for an item in the matrix.
    if (item->IsInToolMatrix())
        return item->IsVisibleInToolMatrix();
    return toolBar->IsVisible();
}

void CKrToolBarsImpl::SetToolBarVisible(CKrUIToolbarItem* item, bool visible, int flags)
{
    if (!item)
        return;
    SetToolBarsVisible({Obtain(item)}, visible, flags, -1);
}

void CKrToolBarsImpl::ShowToolBars(CKrUIToolbarItemCollection* items, bool visible)
{
    if (!items)
        return;
    std::vector<CKrToolBarImpl*> toolBars;
    for (unsigned i = 0; i < items->GetCount(); ++i)
        if (CKrUIToolbarItem* item = items->GetAt(i))
            toolBars.push_back(Obtain(item));
    SetToolBarsVisible(toolBars, visible, 2, -1);
}

// Decides, in top-level mode, how a toolbar outside the matrix will appear. A layout record is
// switched to floating. Without one, a few named palettes float and the rest go to the matrix:
// "Layers" floats, while "Draw" becomes a matrix row. It has to run before ShowOrHide, which reads
// the matrix flag set here.
void CKrToolBarsImpl::ApplyTopLevelRule(CKrToolBarImpl* toolBar, int kind)
{
    CKrUIToolbarItem* item = toolBar->GetItem();
    if (!item || !CKrMainWindowImpl::TopLevelModePreference() || item->IsInToolMatrix())
        return;
    std::map<QString, ToolBarData>* records = toolBarRecords(Layout(kind));
    ToolBarData* record = nullptr;
    if (records) {
        const auto found = records->find(toolBarKey(item->GetObjectName()));
        record = found == records->end() ? nullptr : &found->second;
    }
    if (!record) {
        static const char* const kFloating[] = {"Layers", "Properties", "Styles",
                                                "Customized Blocks - Visibility States"};
        // Compared by display name, whereas the records are keyed by object name.
        const QString name = item->GetName();
        const bool floats = std::any_of(std::begin(kFloating), std::end(kFloating), [&name](const char* palette) {
            return name.compare(QLatin1String(palette), Qt::CaseInsensitive) == 0;
        });
        if (floats)
            item->SetOrientation(CKrUIToolbarItem::kFloating);
        else
            item->SetInToolMatrix(true);
    } else {
        record->floating = true;
    }
}

// The single step that shows or hides one toolbar, in the matrix or as a widget, and then reports
// it. CreateWidget places a widget from its saved position, so records must be up to date before
// the call.
void CKrToolBarsImpl::ShowOrHide(CKrToolBarImpl* toolBar, bool visible, int flags)
{
    CKrUIToolbarItem* item = toolBar->GetItem();
    if (item && item->IsInToolMatrix()) {
        // An item in the matrix keeps no widget, so one left from before is removed whether it is
        // being shown or hidden.
        toolBar->DestroyWidget(flags != 0);
        CKrMatrixToolbar* matrix = Matrix();
        auto* rows = dynamic_cast<CKrMatrixToolbarImpl*>(matrix);
        if (matrix && matrix->IndexOfToolBar(item->GetUID()) < 0) {
            // Shown, the matrix takes the item in at its matrix position.
            if (visible && rows)
                rows->AddToolBar(item, item->GetMatrixIndex());
            else if (!visible)
                item->SetVisibleInToolMatrix(false);
        }
        // Comes after AddToolBar so that a row just taken in is found. For an item without a row,
        // IndexOfToolBar is negative, the row is added, and then it is made visible here.
        if (rows)
            rows->SetToolBarVisible(item->GetUID(), visible);
        item->SetVisibleInToolMatrix(visible);
    } else if (visible) {
        toolBar->CreateWidget(flags);
    } else {
        toolBar->DestroyWidget(flags != 0);
    }
    // DestroyWidget has switched the mark off in the matrix branch as well, so it is set again
    // from the request. This emits no triggered signal and starts no further show.
    toolBar->SetToggleChecked(visible);
    // Sent last, when widget, matrix row and mark have all been updated. A toolbar without an item
    // sends nothing.
    if (CKrUI* ui = item ? toolBarsUI() : nullptr)
        ui->NotifyToolBarVisibilityChanged(item, visible);
}

void CKrToolBarsImpl::SetToolBarsVisible(const std::vector<CKrToolBarImpl*>& toolBars, bool visible, int flags,
                                         int kind)
{
    // Each toolbar is finished before the next begins, so PlaceDocked can use the earlier ones as
    // neighbours.
    for (CKrToolBarImpl* toolBar : toolBars) {
        if (visible)
            ApplyTopLevelRule(toolBar, kind);
        ShowOrHide(toolBar, visible, flags);
    }
}

void CKrToolBarsImpl::SetToolBarsVisible(const QList<CKrToolBar*>& toolBars, bool visible, int flags)
{
    // Only toolbars of this registry (others are no business of its window).
    std::vector<CKrToolBarImpl*> own;
    for (CKrToolBar* toolBar : toolBars) {
        auto* impl = dynamic_cast<CKrToolBarImpl*>(toolBar);
        if (impl && std::find(m_toolBars.begin(), m_toolBars.end(), impl) != m_toolBars.end())
            own.push_back(impl);
    }
    SetToolBarsVisible(own, visible, flags, -1);
}

void CKrToolBarsImpl::RemoveToolBar(CKrUIToolbarItem* item)
{
    if (!item)
        return;
    SetToolBarVisible(item, false, 0);
    // Looked up after the hide, which makes a toolbar for an item that had
    // none: nothing is left registered for the item.
    delete FindByItem(item);
}

void CKrToolBarsImpl::RemoveToolBar(CKrToolBar* toolBar)
{
    auto* impl = dynamic_cast<CKrToolBarImpl*>(toolBar);
    if (impl && std::find(m_toolBars.begin(), m_toolBars.end(), impl) != m_toolBars.end())
        RemoveToolBar(impl->GetItem());
}

QList<QToolBar*> CKrToolBarsImpl::GetToolBarWidgets() const
{
    QList<QToolBar*> widgets;
    for (const CKrToolBarImpl* toolBar : m_toolBars)
        if (CKrToolBarWidget* widget = toolBar->GetWidget())
            widgets << widget;
    return widgets;
}

void CKrToolBarsImpl::RecordToolBarPosition(CKrUIToolbarItem* item)
{
    const CKrToolBarImpl* toolBar = item ? FindByItem(item) : nullptr;
    // Rewrites the record of this toolbar alone, but updating the workspace afterwards compares
    // its list with the records of all registered toolbars.
    if (toolBar)
        RecordToolBarLayout(false, 1, false, nullptr, true, toolBar);
}

// Rebuilds the workspace's visible toolbars by hiding and showing each one. Those in the matrix or
// without a widget are left as they are.
void CKrToolBarsImpl::ReplaceWorkspaceToolBars()
{
    CKrUI* ui = toolBarsUI();
    CKrUIWorkspace* workspace = ui ? ui->GetCurrentWorkspace() : nullptr;
    CKrUIToolbarItemCollection* items = workspace ? workspace->GetToolbars() : nullptr;
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        CKrUIToolbarItem* item = items->GetAt(i);
        if (!item || item->IsInToolMatrix() || !IsToolBarVisible(item))
            continue;
        const CKrToolBarImpl* toolBar = FindByItem(item);
        if (!toolBar || !toolBar->HasWidget())
            continue;
        // Has to come before the hide, after which no widget is left to measure.
        RecordToolBarPosition(item);
        SetToolBarVisible(item, false);
        SetToolBarVisible(item, true);
    }
}

void CKrToolBarsImpl::SaveToolBarsToLayout(bool updateWorkspace)
{
    RecordToolBarLayout(false, 1, false, nullptr, updateWorkspace, nullptr);
}

void CKrToolBarsImpl::RecordToolBarLayout(int kind, int source, bool reset)
{
    // Source 1 rebuilds the records from the workspace; for other values the window alone supplies
    // them. Kind 0 without a reset and with another source changes nothing.
    RecordToolBarLayout(source == 1, kind, reset, nullptr, false, nullptr);
}

// Brings the window in line with the records in three passes: hide what they do not show, show
// what is missing, then take down and replace what was visible already.
void CKrToolBarsImpl::ApplyLayoutToolBars(int kind, int mode)
{
    std::map<QString, ToolBarData>* records = toolBarRecords(Layout(kind));
    // Without a layout record nothing says what to hide.
    if (!m_window || !records)
        return;
    const auto shows = [records](const CKrToolBarImpl* toolBar) {
        if (!toolBar->GetItem())
            return false;
        const auto found = records->find(toolBarKey(toolBar->GetItem()->GetObjectName()));
        return found != records->end() && found->second.visible;
    };
    // A copy, so that a toolbar registered or removed while others are being hidden does not
    // disturb the loop.
    const std::vector<CKrToolBarImpl*> registered = m_toolBars;
    for (CKrToolBarImpl* toolBar : registered)
        if (IsToolBarVisible(toolBar->GetItem()) && !shows(toolBar))
            ShowOrHide(toolBar, false, 0);
    // With this bit set, hiding is all that is done.
    if (mode & 0x10)
        return;
    std::vector<CKrToolBarImpl*> toShow;
    std::vector<CKrToolBarImpl*> toReplace;
    for (const auto& record : *records) {
        if (!record.second.valid || !record.second.visible)
            continue;
        // A record without a registered toolbar is passed over, not turned into a new one. The
        // lower-case key works here because Find ignores case.
        CKrToolBarImpl* toolBar = Find(CKrString(record.first));
        if (!toolBar)
            continue;
        (IsToolBarVisible(toolBar->GetItem()) ? toReplace : toShow).push_back(toolBar);
    }
    for (CKrToolBarImpl* toolBar : toShow) {
        ApplyTopLevelRule(toolBar, kind);
        ShowOrHide(toolBar, true, 0);
    }
    // Shown again so that each takes the place its record gives.
    for (CKrToolBarImpl* toolBar : toReplace)
        ShowOrHide(toolBar, false, 0);
    // Starts once every toolbar to be replaced is hidden. PlaceDocked inserts next to what is
    // docked, and one still at its old place would give a misleading neighbour.
    for (CKrToolBarImpl* toolBar : toReplace) {
        ApplyTopLevelRule(toolBar, kind);
        ShowOrHide(toolBar, true, 0);
    }
}

// Works in two halves. The first copies what the window shows into the records of the given kind,
// for all toolbars or for the one passed in; the second, run when fromWorkspace is set, rebuilds
// the records from a workspace's list and keeps saved positions. With reset the old records are
// dropped and nothing is read from the window.
void CKrToolBarsImpl::RecordToolBarLayout(bool fromWorkspace, int kind, bool reset, const QToolBar* onlyWidget,
                                          bool updateWorkspace, const CKrToolBarImpl* toolBar)
{
    std::map<QString, ToolBarData>* records = toolBarRecords(Layout(kind));
    if (!records)
        return;
    std::map<QString, ToolBarData>& map = *records;
    if (reset) {
        map.clear();
    } else if (kind != 0) {
        if (toolBar) {
            // Only that toolbar's record follows its visibility; the others
            // keep theirs.
            const CKrUIToolbarItem* item = toolBar->GetItem();
            const auto found = item ? map.find(toolBarKey(item->GetObjectName())) : map.end();
            if (found != map.end())
                found->second.visible = IsToolBarVisible(item);
        } else {
            // All start as hidden, and the loop below marks those that stand in the window.
            // Toolbars in the matrix have no widget there, so their records stay hidden.
            for (auto& record : map)
                record.second.visible = false;
        }
        // Places are worked out for the whole window even when one toolbar is wanted, because its
        // row and column depend on its neighbours.
        for (const ToolBarPlace& place : toolBarPlaces(m_window)) {
            CKrToolBarWidget* widget = place.widget;
            const auto owner = std::find_if(m_toolBars.begin(), m_toolBars.end(),
                                            [widget](const CKrToolBarImpl* t) { return t->GetWidget() == widget; });
            // A toolbar widget of the window that this registry does not own gets no record,
            // though it was counted in the rows and columns of the others.
            if (owner == m_toolBars.end() || !(*owner)->GetItem())
                continue;
            if ((onlyWidget && onlyWidget != widget) || (toolBar && toolBar != *owner))
                continue;
            const QString name = (*owner)->GetItem()->GetObjectName();
            if (isStartUpToolBar(name))
                continue;
            // Creates the record if there is none, so a toolbar seen for the first time is
            // recorded as well.
            ToolBarData& record = map[toolBarKey(name)];
            record.valid = true;
            record.visible = true;
            record.dockRow = place.row;
            record.dockColumn = place.column;
            record.floating = widget->isFloating();
            // For a docked toolbar these are coordinates within the window, for a floating one
            // those on the screen.
            record.x = widget->x();
            record.y = widget->y();
            record.dockArea = place.area;
        }
        if (updateWorkspace && toolBarsHaveProfile()) {
            CKrUI* ui = toolBarsUI();
            CKrUIWorkspace* workspace = ui ? ui->GetCurrentWorkspace() : nullptr;
            CKrUIToolbarItemCollection* list = workspace ? workspace->GetToolbars() : nullptr;
            if (list)
                for (CKrToolBarImpl* registered : m_toolBars) {
                    CKrUIToolbarItem* item = registered->GetItem();
                    if (!item)
                        continue;
                    const auto found = map.find(toolBarKey(item->GetObjectName()));
                    // No record counts as hidden. A toolbar with a visible record joins the list
                    // unless it is there already, and one that is hidden or unrecorded leaves it.
                    const bool shown = found != map.end() && found->second.visible;
                    if (shown && !list->Contains(item))
                        list->Add(item);
                    else if (!shown && list->Contains(item))
                        list->Remove(item);
                }
        }
    }
    if (!fromWorkspace)
        return;
    // The map is emptied and rebuilt, so the copy is the one source left for saved positions.
    const std::map<QString, ToolBarData> copy = map;
    map.clear();
    CKrUI* ui = toolBarsUI();
    CKrUIWorkspace* workspace = nullptr;
    if (ui) {
        // Kind 0 with a runtime group takes the start-up workspace, or none in top-level mode.
        // With none the loop adds nothing, and the records come back from the copy unless reset is
        // set.
        if (kind != 0 || !ui->GetRuntimeGroup()) {
            workspace = ui->GetCurrentWorkspace();
        } else {
            if (!CKrMainWindowImpl::TopLevelModePreference())
                workspace = ui->GetStartupWorkspace();
        }
    }
    CKrUIToolbarItemCollection* items = workspace ? workspace->GetToolbars() : nullptr;
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        const CKrUIToolbarItem* item = items->GetAt(i);
        if (!item)
            continue;
        const QString key = toolBarKey(item->GetObjectName());
        ToolBarData record;
        GetToolBarWidgetState(*item, record);
        const auto saved = copy.find(key);
        // Just the position is taken over; visibility is not, so it comes from the item's state. A
        // toolbar whose item says row 0 and whose saved record says row 2 goes to row 2.
        if (!reset && saved != copy.end() && saved->second.valid) {
            record.dockArea = saved->second.dockArea;
            record.dockRow = saved->second.dockRow;
            record.dockColumn = saved->second.dockColumn;
            record.floating = saved->second.floating;
            record.x = saved->second.x;
            record.y = saved->second.y;
        }
        if (!isStartUpToolBar(key))
            map[key] = record;
    }
    // After a reset, records of toolbars outside the workspace are not brought back.
    if (reset)
        return;
    for (const auto& saved : copy) {
        const auto found = map.find(saved.first);
        // Saved records of toolbars outside the workspace survive, and a rebuilt record that is
        // not valid gives way to the saved one.
        if (found == map.end() || !found->second.valid)
            map[saved.first] = saved.second;
    }
}

// Reports the live state, not the layout record. When no toolbar has that name the result is false
// and record is left untouched.
bool CKrToolBarsImpl::GetToolBarState(const CKrString& name, ToolBarData& record) const
{
    const CKrToolBarImpl* toolBar = Find(name);
    if (!toolBar)
        return false;
    record = ToolBarData();
    record.valid = true;
    record.visible = IsToolBarVisible(toolBar->GetItem());
    const CKrToolBarWidget* widget = toolBar->GetWidget();
    if (widget && m_window) {
        record.floating = widget->isFloating();
        // A floating toolbar gets x and y, a docked one gets area, row and column; the other set
        // keeps its default values.
        if (record.floating) {
            record.x = widget->x();
            record.y = widget->y();
        } else {
            record.dockArea = m_window->toolBarArea(const_cast<CKrToolBarWidget*>(widget));
            // Uses the same walk as RecordToolBarLayout, so the row and column agree with what a
            // save would write.
            for (const ToolBarPlace& place : toolBarPlaces(m_window))
                if (place.widget == widget) {
                    record.dockRow = place.row;
                    record.dockColumn = place.column;
                }
        }
    }
    return true;
}
