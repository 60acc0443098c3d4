/*
 * Lays out toolbar rows in a dock either as one scrolling list or, in small view, as narrow
 * columns that rows flow between. m_rows holds the order, possibly with null slots, while columns
 * and list layout are only a placement of it, so switching views or floating the dock tears the
 * layouts down and places the rows again. Rows reach a layout only once m_rowsPlaced is set, by
 * the first document or by the dock becoming visible. In small view a docked matrix keeps its
 * first column inside the dock and hangs the others on the main window, where they must be moved
 * by hand. Toolbars dragged over the matrix get a drop line and, on release, a new row.
 */
#include "KrMatrixToolbarImpl.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManagerLookup.h"
#include "KrMainWindowImpl.h"
#include "KrMatrixToolbarWidget.h"
#include "KrToolMatrixColumn.h"
#include "KrDocumentManager.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QDebug>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Gives null when the services, the profile or the preferences are absent, or when the lookup
// throws OdError, so the constructor and destructor can run without a profile and simply keep or
// drop their settings.
CKrPreferencesMatrixToolbar* matrixPreferences()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? profile->GetPreferences().GetMatrixToolbar() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// Extra pixels in the width of each column after the first. NewColumn and the floating width in
// UpdateGeometry both count it, so the two must stay in step.
constexpr int kMatrixColumnGap = 3;

CKrDocumentManager* matrixDocumentManager()
{
    return KrFindDocumentManager();
}

// The main frame's toolbars, for the main frame's own matrix only: a matrix
// of another window (a test's window in the running program) never shows or
// hides the program's toolbars.
CKrToolBars* matrixToolBars(const CKrMatrixToolbar* matrix)
{
    return krMatrixToolbar() == matrix ? krToolBars() : nullptr;
}
} // namespace

// The preferences are read before BuildLayouts because m_smallView decides which of the two
// layouts gets built. The reactor is added last, when the widgets its callbacks touch exist.
CKrMatrixToolbarImpl::CKrMatrixToolbarImpl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CKrMatrixToolbar"));
    setWindowTitle(tr("Tool Matrix"));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    setPalette(pal);
    m_separatorLine = new QFrame(this);
    m_separatorLine->setFrameShape(QFrame::HLine);
    m_separatorLine->setFrameShadow(QFrame::Raised);
    m_separatorLine->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_toggleButton = new QToolButton(this);
    m_toggleButton->setObjectName(QStringLiteral("toggleButton"));
    m_toggleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toggleButton->setIconSize(QSize(42, 15));
    m_toggleButton->setAutoRaise(true);
    connect(m_toggleButton, &QToolButton::clicked, this, &CKrMatrixToolbarImpl::toggleSmallView);
    // Created without a parent: it moves between layouts during a drag and is unparented again
    // afterwards, so the destructor deletes it explicitly.
    m_dropIndicator = new QFrame;
    m_dropIndicator->setFrameStyle(QFrame::HLine);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CKrMatrixToolbarImpl::OnContextMenuRequested);
    if (CKrPreferencesMatrixToolbar* prefs = matrixPreferences()) {
        m_visibleColumnCount = prefs->GetPreferredColumnCount();
        m_smallView = !prefs->GetExtendedView();
    }
    // BuildLayouts assigns this only in list view, and other methods test it for null to tell
    // whether a list exists.
    m_listLayout = nullptr;
    BuildLayouts();
    m_documents = matrixDocumentManager();
    if (m_documents)
        m_documents->AddReactor(this);
}

CKrMatrixToolbarImpl::~CKrMatrixToolbarImpl()
{
    // The manager it joined, while that one exists.
    if (CKrDocumentManager::IsLive(m_documents))
        m_documents->RemoveReactor(this);
    // Stores the view and the column count, the same two values the constructor reads. The count
    // is the one last recorded by DocumentToBeDestroyed, not the number of columns showing now.
    if (CKrPreferencesMatrixToolbar* prefs = matrixPreferences()) {
        prefs->SetExtendedView(!m_smallView);
        prefs->SetPreferredColumnCount(m_visibleColumnCount);
    }
    delete m_dropIndicator;
    // Columns beside the dock belong to the main window: they go with the
    // matrix, the rows in them with them.
    for (CKrToolMatrixColumn* column : m_columns)
        if (column->parentWidget() != nullptr && !isAncestorOf(column))
            delete column;
    m_columns.clear();
    for (CKrMatrixToolbarWidget* row : m_rows)
        if (row && !isAncestorOf(row))
            delete row;
}

// Asks the main window first for the dock registered with this content, and failing that walks up
// the parents to the nearest QDockWidget. Returns null when the matrix sits in no dock, which
// callers have to allow for.
QDockWidget* CKrMatrixToolbarImpl::Dock() const
{
    if (auto* main = qobject_cast<CKrMainWindowImpl*>(parentWidget() ? window() : nullptr))
        if (CKrDockWidgetImpl* dock = main->FindDockWidgetByContent(const_cast<CKrMatrixToolbarImpl*>(this)))
            return qobject_cast<QDockWidget*>(dock->GetWidget());
    // A plain dock holding the matrix.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return nullptr;
}

// A floating dock is a window of its own, so isWindow tells the two states apart. The answer
// decides where NewColumn puts the second and later columns.
bool CKrMatrixToolbarImpl::IsDocked() const
{
    QDockWidget* dock = Dock();
    return dock && !dock->isWindow();
}

// Width of one column: two menu buttons side by side plus 7 pixels, so a button hint of 33 gives 2
// * 33 + 7 = 73. Only this part is cached, and it is measured again when the toolbar icon size
// changes. The title strip is added on each call because the dock and its title can change in
// between.
int CKrMatrixToolbarImpl::ColumnWidth() const
{
    const int iconSize = CKrUtils::GetToolbarsIconSize();
    if (m_columnWidth < 0 || m_columnWidthIconSize != iconSize) {
        QToolButton probe;
        probe.setIconSize(QSize(iconSize, iconSize));
        probe.setPopupMode(QToolButton::MenuButtonPopup);
        m_columnWidth = 2 * probe.sizeHint().width() + 7;
        m_columnWidthIconSize = iconSize;
    }
    // A palette dock adds the width of its title strip. A vertical strip on
    // the right lies inside the dock's widget under an empty title bar, so
    // the strip itself is measured, not the dock's title-bar widget.
    auto stripWidth = [](const QWidget* strip) {
        return strip->isVisible() ? strip->width() : strip->sizeHint().width();
    };
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(Dock())) {
        if (palette->Matches(NewPalVerticalTitle) && palette->VerticalTitleBar())
            return m_columnWidth + stripWidth(palette->VerticalTitleBar());
        if (QWidget* titleBar = palette->titleBarWidget())
            return m_columnWidth + titleBar->width();
    } else if (auto* old = qobject_cast<OldCKrPaletteWidget*>(Dock())) {
        return m_columnWidth + old->TitleBarWidth();
    }
    return m_columnWidth;
}

// Height left for rows above the separator and the toggle button. It turns negative while the
// matrix is shorter than those two, so NewColumn clamps it to zero before resizing.
int CKrMatrixToolbarImpl::AvailableHeight() const
{
    return height() - m_toggleButton->sizeHint().height() - m_separatorLine->sizeHint().height();
}

// Builds the layout for the current m_smallView and places no rows. The widget must have no layout
// at this point, since Qt refuses a second one; TearDownLayouts removes the old one first.
void CKrMatrixToolbarImpl::BuildLayouts()
{
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameStyle(0);
    QSizePolicy policy = m_scrollArea->sizePolicy();
    policy.setHeightForWidth(false);
    m_scrollArea->setSizePolicy(policy);
    auto* inner = new QWidget;
    auto* horizontal = new QHBoxLayout(inner);
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(0);
    // The inner widget has to be in the scroll area before NewColumn runs, because NewColumn
    // reaches the horizontal layout through m_scrollArea->widget().
    m_scrollArea->setWidget(inner);
    if (m_smallView) {
        NewColumn()->show();
    } else {
        m_listLayout = new QVBoxLayout;
        m_listLayout->setContentsMargins(0, 0, 0, 0);
        m_listLayout->setSpacing(0);
        // An expanding spacer that stays the last item, pushing the rows to the top.
        // InsertIntoList counts on it being there when it works out the insert position.
        m_listLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontal->addLayout(m_listLayout);
    }
    outer->addWidget(m_scrollArea, 1);
    outer->addStretch();
    outer->addWidget(m_separatorLine);
    outer->addWidget(m_toggleButton);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(m_smallView ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Must run while m_smallView still describes the layout that exists, since the flag selects which
// containers are emptied. Rows are taken out first because deleting a parent widget deletes its
// children, and the rows have to survive for the next layout.
void CKrMatrixToolbarImpl::TearDownLayouts()
{
    if (m_smallView) {
        while (!m_columns.empty()) {
            CKrToolMatrixColumn* column = m_columns.back();
            column->RemoveAllRows();
            m_columns.pop_back();
            delete column;
        }
    } else if (m_listLayout) {
        // Rows not yet placed are not in the list layout. They stay children of the matrix and
        // need no detaching.
        for (CKrMatrixToolbarWidget* row : m_rows)
            if (row && m_listLayout->indexOf(row) >= 0) {
                m_listLayout->removeWidget(row);
                row->setParent(nullptr);
            }
    }
    // The list layout belongs to the scroll area's inner widget and is destroyed with it below, so
    // the pointer is cleared here.
    m_listLayout = nullptr;
    // Unparent the two standing parts so that deleting the layout and the
    // scroll area keeps them.
    m_separatorLine->setParent(nullptr);
    m_toggleButton->setParent(nullptr);
    // The drop line may still be a child of the list or a column from an interrupted drag, and
    // would be deleted along with it.
    if (m_dropIndicator->parentWidget())
        m_dropIndicator->setParent(nullptr);
    delete m_scrollArea;
    m_scrollArea = nullptr;
    // A widget accepts a new layout only after the old one is gone, so this must precede the next
    // BuildLayouts.
    delete layout();
    m_separatorLine->setParent(this);
    m_toggleButton->setParent(this);
}

// Appends a hidden column, which the caller or a chevron shows later. The column that was last
// gets its chevron because it now has a successor to unfold. With W = 73 the first column is 73
// wide and later ones 76.
CKrToolMatrixColumn* CKrMatrixToolbarImpl::NewColumn()
{
    const int W = ColumnWidth();
    const bool first = m_columns.empty();
    if (!first)
        m_columns.back()->SetChevronVisible(true);
    const int width = first ? W : W + kMatrixColumnGap;
    auto* column = new CKrToolMatrixColumn(!first);
    column->hide();
    column->setMinimumWidth(width);
    column->setMaximumWidth(width);
    // Unfolding shows just the next column, while folding hides that one and all columns after it,
    // as ShowColumnsFrom does.
    connect(column, &CKrToolMatrixColumn::chevronToggled, this,
            [this](CKrToolMatrixColumn* c, bool expanded) {
                if (CKrToolMatrixColumn* next = NextColumn(c))
                    ShowColumnsFrom(next, expanded);
            });
    // Pushed before it is positioned: PositionDetachedColumn derives the offset from the column's
    // index in m_columns.
    m_columns.push_back(column);
    // Docked, the dock is only one column wide, so further columns become children of the main
    // window and lie over it beside the dock. Otherwise they join the horizontal layout inside the
    // scroll area.
    if (IsDocked() && m_columns.size() >= 2) {
        column->setParent(window());
        PositionDetachedColumn(column);
    } else {
        column->resize(width, qMax(AvailableHeight(), 0));
        if (m_scrollArea)
            static_cast<QHBoxLayout*>(m_scrollArea->widget()->layout())->addWidget(column);
    }
    return column;
}

// Places a column of the docked matrix relative to the first one, in global coordinates that are
// then mapped to the column's parent. Columns extend into the window: to the right from a left
// dock, to the left otherwise. With W = 73, index 2 lands 146 pixels plus the frame width to the
// right of the first column, or as far to its left. It takes the first column's size.
void CKrMatrixToolbarImpl::PositionDetachedColumn(CKrToolMatrixColumn* column)
{
    if (!m_smallView || m_columns.empty() || !column->parentWidget())
        return;
    CKrToolMatrixColumn* first = m_columns.front();
    QDockWidget* dock = Dock();
    QMainWindow* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    const bool left = main && main->dockWidgetArea(dock) == Qt::LeftDockWidgetArea;
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int W = ColumnWidth();
    QPoint origin = first->mapToGlobal(QPoint(0, 0));
    origin.rx() += left ? frame : -frame;
    const int step = left ? W : -W;
    const int position = ColumnIndexOf(column);
    const QPoint global(origin.x() + step * position, origin.y());
    column->move(column->parentWidget()->mapFromGlobal(global));
    column->resize(first->size());
}

// Does nothing for a column not in m_columns or in list view. The column is erased first so that
// back() is the new last column, whose chevron has nothing left to unfold. Rows still inside would
// go with the column, so callers empty it beforehand.
void CKrMatrixToolbarImpl::RemoveColumn(CKrToolMatrixColumn* column)
{
    if (!m_smallView)
        return;
    const auto at = std::find(m_columns.begin(), m_columns.end(), column);
    if (at == m_columns.end())
        return;
    m_columns.erase(at);
    if (m_scrollArea)
        m_scrollArea->widget()->layout()->removeWidget(column);
    if (!m_columns.empty())
        m_columns.back()->SetChevronVisible(false);
    column->hide();
    // Deferred deletion keeps the pointer valid for callers up the stack until control returns to
    // the event loop.
    column->deleteLater();
    UpdateGeometry();
}

// Brings the columns in line after a move or resize of the matrix. Layouts skip hidden widgets, so
// hidden columns are sized by hand, and detached ones are moved because no layout follows the dock
// for them.
void CKrMatrixToolbarImpl::UpdateColumns()
{
    const int H = AvailableHeight();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        CKrToolMatrixColumn* column = m_columns[i];
        if (column->isHidden())
            column->resize(ColumnWidth(), H);
        if (i > 0 && IsDocked())
            PositionDetachedColumn(column);
        column->UpdateSpacer(H);
    }
}

// Tests isHidden rather than isVisible, so a column that was not itself hidden still counts while
// the dock or window around it is out of sight.
int CKrMatrixToolbarImpl::VisibleColumns() const
{
    return int(std::count_if(m_columns.begin(), m_columns.end(),
                             [](const CKrToolMatrixColumn* column) { return !column->isHidden(); }));
}

// Sets the dock's size limits for the current view. It does nothing without a dock or while the
// dock is auto-hidden, which is why onAutohideStateChanged clears that flag for a moment.
void CKrMatrixToolbarImpl::UpdateGeometry()
{
    QDockWidget* dock = Dock();
    if (m_dockAutohidden || !dock)
        return;
    // While set, resizeEvent ignores the size changes made here and does not reflow rows. The
    // former value is put back instead of false, so a nested call cannot end the outer one's
    // protection.
    const bool before = m_relayoutInProgress;
    m_relayoutInProgress = true;
    const int W = ColumnWidth();
    const int Hs = m_separatorLine->sizeHint().height();
    const int Hb = m_toggleButton->sizeHint().height();
    if (m_smallView) {
        int n = 1;
        int h = 0;
        // Only a floating dock shows all its columns within itself, so only then do their number
        // and the tallest minimum height count.
        if (dock->isFloating()) {
            n = qMax(VisibleColumns(), 1);
            for (CKrToolMatrixColumn* column : m_columns)
                h = qMax(h, column->MinimumHeight());
        }
        // Three floating columns with W = 73 need 3 * 73 + 2 * 3 = 225 pixels, and the margins of
        // 1 on either side make it 227. Docked, the width is one column whatever the number
        // unfolded.
        int w = dock->isWindow() ? n * W + (n - 1) * kMatrixColumnGap : W;
        const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
        w += m.left() + m.right();
        if (w < 0)
            w = W;
        resize(w, height());
        // Equal minimum and maximum widths fix the dock's width in small view, leaving only its
        // height to the user.
        dock->setMinimumSize(w, Hs + Hb + h);
        dock->setMaximumSize(w, QWIDGETSIZE_MAX);
    } else {
        const int iconSize = CKrUtils::GetToolbarsIconSize();
        QToolButton probe;
        probe.setIconSize(QSize(iconSize, iconSize));
        // The list needs room for six buttons, a scroll bar and 7 pixels. Lifting the maximum also
        // undoes the fixed width left by small view.
        dock->setMinimumSize(6 * probe.sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 7, 100);
        dock->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // A palette dock re-places its auto-hide wrappers.
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(dock)) {
        if (palette->Matches(NewPalVerticalTitle) && palette->IsContentInWrapper())
            palette->PlaceGroupWrappers();
    } else if (auto* old = qobject_cast<OldCKrPaletteWidget*>(dock)) {
        if (old->HasVerticalTitleBar())
            old->PlaceWrapper();
    }
    m_relayoutInProgress = before;
}

// The index counts null slots too, so it is a position in m_rows and not the number of rows above.
// Gives -1 for an unknown row.
int CKrMatrixToolbarImpl::IndexOfRow(const CKrMatrixToolbarWidget* row) const
{
    const auto at = std::find(m_rows.begin(), m_rows.end(), row);
    return at == m_rows.end() ? -1 : int(at - m_rows.begin());
}

// Finds a row by comparing its object name with the uid and skips null slots. Returns -1 when
// nothing matches.
int CKrMatrixToolbarImpl::IndexOfToolBar(const CKrString& uid) const
{
    const QString id(uid);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] && m_rows[i]->objectName() == id)
            return int(i);
    return -1;
}

CKrMatrixToolbarWidget* CKrMatrixToolbarImpl::FindToolBarWidget(const CKrString& uid) const
{
    const int index = IndexOfToolBar(uid);
    return index < 0 ? nullptr : m_rows[size_t(index)];
}

bool CKrMatrixToolbarImpl::SetToolBarExpanded(const CKrString& uid, bool expanded)
{
    CKrMatrixToolbarWidget* row = FindToolBarWidget(uid);
    if (!row)
        return false;
    row->expandToolbar(expanded);
    return true;
}

// Returns -1 when the matrix is not shown, 0 when it floats or has no main window around it, and
// otherwise the Qt dock area, 1 for left and 2 for right.
int CKrMatrixToolbarImpl::GetDockArea() const
{
    if (!IsMatrixShown())
        return -1;
    if (!parentWidget())
        return -2;
    QDockWidget* dock = Dock();
    auto* window = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!dock || dock->isWindow() || !window)
        return 0;
    return int(window->dockWidgetArea(dock));
}

// Position 0 floats the dock, 1 docks it left and 2 docks it right. A negative value leaves the
// holder hidden, and any other value just shows it again where it was. Without a dock the parent
// widget is shown or hidden instead. The result is false only when there is no parent.
bool CKrMatrixToolbarImpl::PlaceDock(int position)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return false;
    QDockWidget* dock = Dock();
    QWidget* holder = dock ? static_cast<QWidget*>(dock) : parent;
    holder->hide();
    auto* window = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (position >= 0 && dock) {
        if (position == 0) {
            dock->setFloating(true);
        } else if ((position == 1 || position == 2) && window) {
            dock->setFloating(false);
            window->addDockWidget(position == 1 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, dock);
        }
    }
    if (position >= 0)
        holder->show();
    return true;
}

bool CKrMatrixToolbarImpl::SyncToolBar(const CKrString& uid)
{
    CKrMatrixToolbarWidget* row = FindToolBarWidget(uid);
    if (!row)
        return false;
    row->syncToolbar();
    return true;
}

// Creates a row for the item at the given slot, or at the end when the index is negative. Later
// rows may shift, but their items keep the old matrix index until RenumberRows runs. The row is
// laid out at once only if the others already are; otherwise it waits, hidden, for PlaceRows.
bool CKrMatrixToolbarImpl::AddToolBar(CKrUIToolbarItem* item, int index)
{
    if (!item)
        return false;
    // A second row for the item is refused before anything changes.
    if (HasToolBar(item->GetUID()))
        return false;
    // A toolbar newly entering the matrix is hidden in the main frame first, while its item is not
    // yet marked as being in the matrix.
    if (!item->IsInToolMatrix())
        if (CKrToolBars* toolBars = matrixToolBars(this))
            if (toolBars->IsToolBarVisible(item))
                toolBars->SetToolBarVisible(item, false);
    item->SetInToolMatrix(true);
    item->SetMatrixIndex(index);
    auto* row = new CKrMatrixToolbarWidget(false, nullptr);
    row->BindItem(item);
    if (index < 0) {
        m_rows.push_back(row);
        index = int(m_rows.size()) - 1;
    } else if (size_t(index) >= m_rows.size()) {
        // Pads with null slots so that the row keeps its requested index even if its predecessors
        // come later. With 2 rows and index 4, slots 2 and 3 become null and the row lands in slot
        // 4.
        m_rows.resize(size_t(index), nullptr);
        m_rows.push_back(row);
    } else if (!m_rows[size_t(index)]) {
        // A slot left by such padding is filled without moving any other row.
        m_rows[size_t(index)] = row;
    } else {
        m_rows.insert(m_rows.begin() + index, row);
    }
    // Set again because a negative index has meanwhile been replaced by the actual slot.
    item->SetMatrixIndex(index);
    row->setParent(this);
    row->hide();
    if (m_rowsPlaced)
        PlaceRow(row, index);
    return true;
}

void CKrMatrixToolbarImpl::PlaceRow(CKrMatrixToolbarWidget* row, int index)
{
    if (m_smallView)
        InsertIntoColumns(row, index);
    else
        InsertIntoList(row, index);
}

// Starts in the column whose row range covers the index, or in the last column if none does, and
// moves on until the row fits, adding columns as needed. For a column covering rows 3 to 6, index
// 5 gives position 2.
void CKrMatrixToolbarImpl::InsertIntoColumns(CKrMatrixToolbarWidget* row, int index)
{
    if (m_columns.empty())
        NewColumn();
    row->setSmallView(true);
    const int W = ColumnWidth();
    size_t c = m_columns.size() - 1;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!m_columns[i]->IsEmpty() && index >= m_columns[i]->FirstRowIndex() && index <= m_columns[i]->LastRowIndex()) {
            c = i;
            break;
        }
    int position = qMax(index - m_columns[c]->FirstRowIndex(), 0);
    // Null slots in m_rows can make the index difference larger than the number of rows actually
    // in the column.
    position = qMin(position, m_columns[c]->RowCount());
    bool resize = false;
    while (!m_columns[c]->CanFitRow(row, position, W)) {
        if (c + 1 < m_columns.size()) {
            ++c;
            // In a later column the row goes to the top, since everything there follows it in
            // order.
            position = 0;
        } else if (m_columns[c]->IsEmpty()) {
            // A row too large even for an empty column is put there anyway. This ends the loop,
            // which would otherwise keep adding columns, and the dock's limits are updated
            // afterwards.
            resize = true;
            break;
        } else {
            NewColumn();
            ++c;
            position = 0;
        }
    }
    CKrToolMatrixColumn* column = m_columns[c];
    bool overflow = false;
    column->InsertRow(row, position, &overflow);
    row->setVisible(!row->GetItem() || row->GetItem()->IsVisibleInToolMatrix());
    // The insertion may have left the column with more rows than it can hold, so its tail moves on
    // to the following columns.
    if (overflow && !column->IsEmpty())
        PushForward(int(c));
    if (m_columns.size() == 1)
        m_columns.front()->show();
    if (resize)
        UpdateGeometry();
}

void CKrMatrixToolbarImpl::InsertIntoList(CKrMatrixToolbarWidget* row, int index)
{
    if (!m_listLayout)
        return;
    row->setSmallView(false);
    // Capped at count - 1 to keep the spacer last. With three rows and the spacer the count is 4,
    // so index 7 is inserted at 3.
    m_listLayout->insertWidget(qMin(index, m_listLayout->count() - 1), row);
    row->setVisible(!row->GetItem() || row->GetItem()->IsVisibleInToolMatrix());
    UpdateGeometry();
}

// Moves rows that no longer fit from the end of each column to the front of the next, adding a
// column when there is none. Taking them one at a time keeps the order: from A B C D, D moves
// first and then C in front of it, giving C D.
void CKrMatrixToolbarImpl::PushForward(int fromColumn)
{
    const int W = ColumnWidth();
    for (size_t c = size_t(fromColumn); c < m_columns.size(); ++c) {
        CKrToolMatrixColumn* column = m_columns[c];
        if (column->IsEmpty())
            break;
        bool moved = false;
        // One row always stays behind, so a row taller than the column cannot be passed along
        // forever.
        while (column->RowCount() > 1) {
            const int last = column->RowCount() - 1;
            CKrMatrixToolbarWidget* row = column->RowAt(last);
            if (column->CanFitRow(row, last, W))
                break;
            column->RemoveRow(row);
            if (c + 1 >= m_columns.size())
                NewColumn();
            m_columns[c + 1]->InsertRow(row, 0, nullptr);
            row->setVisible(!row->GetItem() || row->GetItem()->IsVisibleInToolMatrix());
            moved = true;
        }
        // A later column that had to give up nothing leaves those after it unchanged, so the
        // ripple ends here. The starting column is exempt.
        if (!moved && c > size_t(fromColumn))
            break;
    }
}

// The reverse of PushForward: fills each column from the top of the next one as long as the rows
// fit, and removes columns that become empty. A negative start is treated as 0.
void CKrMatrixToolbarImpl::PullBackRows(int from)
{
    const int W = ColumnWidth();
    for (size_t c = size_t(qMax(from, 0)); c + 1 < m_columns.size(); ++c) {
        CKrToolMatrixColumn* earlier = m_columns[c];
        CKrToolMatrixColumn* later = m_columns[c + 1];
        while (CKrMatrixToolbarWidget* row = later->RowAt(0)) {
            if (!earlier->CanFitRow(row, earlier->RowCount(), W))
                break;
            later->RemoveRow(row);
            earlier->InsertRow(row, earlier->RowCount(), nullptr);
            row->setVisible(!row->GetItem() || row->GetItem()->IsVisibleInToolMatrix());
        }
        if (later->IsEmpty()) {
            RemoveColumn(later);
            // The removed column's successor now sits at c + 1, so the same earlier column is
            // tried again. At c = 0 the unsigned value wraps and the loop's increment brings it
            // back to 0.
            --c;
        }
    }
}

// Returns -1 for an unknown column and for null, so the result of a failed cast can be passed in
// directly.
int CKrMatrixToolbarImpl::ColumnIndexOf(CKrToolMatrixColumn* column) const
{
    const auto at = std::find(m_columns.begin(), m_columns.end(), column);
    return at == m_columns.end() ? -1 : int(at - m_columns.begin());
}

// Runs once per placement period, as both DocumentCreated and visibilityChanged call it.
// DocumentToBeDestroyed resets the flag. Going through m_rows in ascending order lets each row
// find its predecessors already in place.
void CKrMatrixToolbarImpl::PlaceRows()
{
    if (m_rowsPlaced)
        return;
    m_rowsPlaced = true;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i])
            PlaceRow(m_rows[i], int(i));
}

// A request to show is ignored until the rows are placed, whereas hiding always takes effect. The
// state is also written to the item, from which later placements restore it.
void CKrMatrixToolbarImpl::SetToolBarVisible(const CKrString& uid, bool visible)
{
    if (visible && !m_rowsPlaced)
        return;
    CKrMatrixToolbarWidget* row = FindToolBarWidget(uid);
    if (!row)
        return;
    row->setVisible(visible);
    if (CKrUIToolbarItem* item = row->GetItem())
        item->SetVisibleInToolMatrix(visible);
    if (m_smallView) {
        auto* column = qobject_cast<CKrToolMatrixColumn*>(row->parentWidget());
        const int c = ColumnIndexOf(column);
        // A row not yet in a column has some other parent, the cast gives null and the index is
        // -1. Leaving here keeps column from being used as a null pointer.
        if (c < 0)
            return;
        column->UpdateSpacer(column->height());
        // A hidden row frees space that rows from later columns can take, while a shown one may
        // push the column's last rows onward.
        if (!visible)
            PullBackRows(c);
        else if (!column->IsEmpty())
            PushForward(c);
    } else if (visible && m_scrollArea) {
        m_scrollArea->setWidgetResizable(true);
        m_scrollArea->ensureWidgetVisible(row, 50, row->height());
    }
}

void CKrMatrixToolbarImpl::RemoveToolBar(const CKrString& uid)
{
    if (CKrMatrixToolbarWidget* row = FindToolBarWidget(uid))
        RemoveToolBarWidget(row);
}

// Erases the slot, so later rows move down by one while their items keep the old index until
// RenumberRows. The item's own in-matrix and visibility flags are not touched.
void CKrMatrixToolbarImpl::RemoveToolBarWidget(CKrMatrixToolbarWidget* row)
{
    if (!row)
        return;
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), row), m_rows.end());
    if (m_smallView) {
        for (CKrToolMatrixColumn* column : m_columns)
            if (column->ContainsRow(row)) {
                column->RemoveRow(row);
                // The only remaining column is kept even when empty, so that the matrix still has
                // a first column to measure and fill.
                if (column->IsEmpty() && m_columns.size() > 1)
                    RemoveColumn(column);
                // RemoveColumn may have erased from m_columns, which invalidates this loop's
                // iterators, so the loop must not continue.
                break;
            }
    } else if (m_listLayout) {
        m_listLayout->removeWidget(row);
    }
    row->setParent(nullptr);
    // The row lives until control returns to the event loop, so a removal started from the row's
    // own signal does not destroy it in mid-call.
    row->deleteLater();
}

void CKrMatrixToolbarImpl::RemoveAllToolBars()
{
    // Iterates over a copy because each removal erases from m_rows. Null slots are skipped here
    // and dropped by the final clear.
    const std::vector<CKrMatrixToolbarWidget*> rows = m_rows;
    for (CKrMatrixToolbarWidget* row : rows)
        if (row)
            RemoveToolBarWidget(row);
    m_rows.clear();
}

// Builds the same view anew, for when the place of the columns has changed. Rows go back in m_rows
// order and stay unplaced if they were so before.
void CKrMatrixToolbarImpl::Rebuild()
{
    TearDownLayouts();
    BuildLayouts();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]) {
            m_rows[i]->setParent(this);
            m_rows[i]->setSmallView(m_smallView);
            if (m_rowsPlaced)
                PlaceRow(m_rows[i], int(i));
        }
}

// Closes the null slots and writes each row's position back to its item, so slots A, null, B
// become A = 0, B = 1. The columns then refresh their ranges, which InsertIntoColumns compares
// with row indices.
void CKrMatrixToolbarImpl::RenumberRows()
{
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), nullptr), m_rows.end());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (CKrUIToolbarItem* item = m_rows[i]->GetItem())
            item->SetMatrixIndex(int(i));
    if (m_smallView)
        for (CKrToolMatrixColumn* column : m_columns)
            column->UpdateRowRange();
}

// Showing affects this one column, but hiding also takes all later ones, so no column stays open
// behind a closed one.
void CKrMatrixToolbarImpl::ShowColumnsFrom(CKrToolMatrixColumn* column, bool show)
{
    const int c = ColumnIndexOf(column);
    if (c < 0)
        return;
    column->setVisible(show);
    if (!show)
        for (size_t i = size_t(c) + 1; i < m_columns.size(); ++i)
            m_columns[i]->setVisible(false);
    UpdateGeometry();
}

CKrToolMatrixColumn* CKrMatrixToolbarImpl::NextColumn(CKrToolMatrixColumn* column) const
{
    const int c = ColumnIndexOf(column);
    return c >= 0 && size_t(c) + 1 < m_columns.size() ? m_columns[size_t(c) + 1] : nullptr;
}

// With the main window in top-level windows mode the matrix counts as shown whatever its dock
// says. Otherwise both the matrix and its dock must be visible.
bool CKrMatrixToolbarImpl::IsMatrixShown() const
{
    auto* main = qobject_cast<CKrMainWindowImpl*>(parentWidget() ? window() : nullptr);
    if (main && main->IsTopLevelWindowsMode())
        return true;
    QDockWidget* dock = Dock();
    return dock && isVisible() && dock->isVisible();
}

// The flag flips between teardown and rebuild: TearDownLayouts needs the old view, BuildLayouts
// the new one. The geometry comes last because the dock's limits depend on the new view and its
// columns.
void CKrMatrixToolbarImpl::toggleSmallView()
{
    TearDownLayouts();
    m_smallView = !m_smallView;
    BuildLayouts();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]) {
            m_rows[i]->setParent(this);
            m_rows[i]->setSmallView(m_smallView);
            if (m_rowsPlaced)
                PlaceRow(m_rows[i], int(i));
        }
    UpdateGeometry();
    UpdateArrowIcons();
}

// The arrow points the way the dock's edge would move on a click. A small matrix docked left shows
// right, and docked right it shows left; in list view both are reversed. A floating one behaves
// like a left dock.
void CKrMatrixToolbarImpl::UpdateArrowIcons()
{
    QDockWidget* dock = Dock();
    if (!dock)
        return;
    QString arrows;
    if (dock->isFloating()) {
        arrows = m_smallView ? QStringLiteral("right") : QStringLiteral("left");
    } else {
        auto* main = qobject_cast<QMainWindow*>(dock->parentWidget());
        const bool right = main && main->dockWidgetArea(dock) == Qt::RightDockWidgetArea;
        arrows = (m_smallView != right) ? QStringLiteral("right") : QStringLiteral("left");
    }
    m_toggleArrows = arrows;
    m_toggleButton->setIcon(KrMatrixArrowIcon(arrows));
    if (!m_toggleButton->isEnabled()) {
        QPalette pal = m_toggleButton->palette();
        pal.setColor(QPalette::Button, Qt::darkGray);
        m_toggleButton->setPalette(pal);
        m_toggleButton->setAutoFillBackground(true);
    } else {
        m_toggleButton->setAutoFillBackground(false);
    }
    m_toggleButton->update();
}

void CKrMatrixToolbarImpl::UpdateToggleEnabled()
{
    m_toggleButton->setEnabled(!m_dockTabified && !m_dockAutohidden);
}

void CKrMatrixToolbarImpl::onDockLocationChanged(Qt::DockWidgetArea) { UpdateArrowIcons(); }

// A tabbed or auto-hidden dock always uses the list, so small view is switched off here while the
// toggle is disabled. Leaving the tab group does not bring small view back.
void CKrMatrixToolbarImpl::onDockWidgetTabified(bool tabified)
{
    m_dockTabified = tabified;
    UpdateToggleEnabled();
    if ((m_dockTabified || m_dockAutohidden) && m_smallView)
        toggleSmallView();
    UpdateArrowIcons();
    m_separatorLine->setVisible(!tabified);
    m_toggleButton->setVisible(!tabified);
}

void CKrMatrixToolbarImpl::onAutohideStateChanged(bool on)
{
    m_dockAutohidden = on;
    UpdateToggleEnabled();
    if ((m_dockTabified || m_dockAutohidden) && m_smallView) {
        // UpdateGeometry returns early while this flag is set, and the dock would keep the fixed
        // width of small view. Clearing it for the toggle lets the list's limits be applied.
        m_dockAutohidden = false;
        toggleSmallView();
        m_dockAutohidden = on;
    }
    UpdateArrowIcons();
    if (!m_dockTabified) {
        m_separatorLine->show();
        m_toggleButton->show();
    }
}

// Second and later columns live in the scroll area when floating and on the main window when
// docked, so small view must be rebuilt when the state changes. The list only needs new size
// limits.
void CKrMatrixToolbarImpl::onDockWidgetTopLevel(bool)
{
    if (m_smallView)
        Rebuild();
    UpdateGeometry();
}

// Showing the dock places any waiting rows and brings back hidden ones whose item is marked
// visible in the matrix.
void CKrMatrixToolbarImpl::visibilityChanged(bool visible)
{
    if (visible) {
        PlaceRows();
        const std::vector<CKrMatrixToolbarWidget*> rows = m_rows;
        for (CKrMatrixToolbarWidget* row : rows) {
            if (!row) {
                qDebug() << "NULL toolbar pointer inside toolmatrix";
                continue;
            }
            CKrUIToolbarItem* item = row->GetItem();
            if (row->isHidden() && item && item->IsVisibleInToolMatrix())
                SetToolBarVisible(item->GetUID(), true);
        }
    }
    // Detached columns are children of the main window and do not vanish with the dock. Hiding
    // from the second column on takes them all away, while showing brings back only the second.
    if (m_smallView && m_columns.size() > 1)
        ShowColumnsFrom(m_columns[1], visible);
}

// Columns beside the dock do not move with it, so each move of the dock repositions them.
void CKrMatrixToolbarImpl::positionChanged(const QPoint&, const QPoint&)
{
    if (m_smallView)
        UpdateColumns();
}

void CKrMatrixToolbarImpl::OnContextMenuRequested(const QPoint& pos)
{
    auto* main = qobject_cast<QMainWindow*>(window());
    if (!main || main == static_cast<QWidget*>(this))
        return;
    if (QMenu* menu = main->createPopupMenu()) {
        menu->exec(mapToGlobal(pos));
        // createPopupMenu hands ownership of the menu to its caller. exec returns only once the
        // menu has closed, so it can be deleted right after.
        delete menu;
    }
}

void CKrMatrixToolbarImpl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Skips the first sizing, which has no valid old size, and the resizes that UpdateGeometry
    // itself causes.
    if (!m_smallView || m_relayoutInProgress || !event->oldSize().isValid())
        return;
    UpdateColumns();
    // Extra height lets earlier columns take rows back from later ones. Any other change may leave
    // the first column too short, so its surplus moves on.
    if (event->size().height() > event->oldSize().height() && m_columns.size() >= 2)
        PullBackRows(0);
    else if (!m_columns.empty() && !m_columns.front()->IsEmpty())
        PushForward(0);
}

// Refreshed on each show because UpdateArrowIcons does nothing as long as the matrix has no dock.
void CKrMatrixToolbarImpl::showEvent(QShowEvent* event)
{
    UpdateArrowIcons();
    QWidget::showEvent(event);
}

// Places the rows first, since that is what creates the columns, and then reopens as many as were
// visible before, limited to those that exist.
void CKrMatrixToolbarImpl::DocumentCreated()
{
    PlaceRows();
    if (m_smallView) {
        for (int i = 0; i < m_visibleColumnCount && size_t(i) < m_columns.size(); ++i) {
            m_columns[size_t(i)]->show();
            UpdateGeometry();
        }
    }
    if (CKrMainWindowImpl::TopLevelModePreference())
        UpdateGeometry();
}

// Remembers the open columns for the next DocumentCreated and for the destructor, which saves the
// number. Clearing m_rowsPlaced makes the next document place the rows again.
void CKrMatrixToolbarImpl::DocumentToBeDestroyed()
{
    if (m_smallView)
        m_visibleColumnCount = VisibleColumns();
    m_rowsPlaced = false;
}

namespace {
// True for the first document just created and for the last one about to go, since the count is 1
// at both moments. Documents in between leave the matrix alone.
bool matrixOneDocument()
{
    CKrDocumentManager* documents = matrixDocumentManager();
    return documents && documents->GetDocumentCount() == 1;
}
} // namespace

void CKrMatrixToolbarImpl::DocumentCreated(CKrDocument*)
{
    if (matrixOneDocument())
        DocumentCreated();
}

void CKrMatrixToolbarImpl::DocumentToBeDestroyed(CKrDocument*)
{
    if (matrixOneDocument())
        DocumentToBeDestroyed();
}

// ---------------------------------------------------------------------------
// Dragging classic toolbars over the matrix

bool CKrMatrixToolbarImpl::IsOverMatrix(const QPoint& point) const
{
    QDockWidget* dock = Dock();
    if (!dock || !parentWidget())
        return false;
    QRect frame = frameGeometry();
    // When docked, the column of pixels at the window's outer edge does not count as part of the
    // matrix.
    if (!dock->isFloating()) {
        auto* main = qobject_cast<QMainWindow*>(dock->parentWidget());
        if (main && main->dockWidgetArea(dock) == Qt::RightDockWidgetArea)
            frame.setRight(frame.right() - 1);
        else
            frame.setLeft(frame.left() + 1);
    }
    if (frame.contains(parentWidget()->mapFromGlobal(point)))
        return true;
    if (!m_smallView)
        return false;
    for (size_t i = 1; i < m_columns.size(); ++i) {
        CKrToolMatrixColumn* column = m_columns[i];
        QWidget* parent = column->parentWidget();
        if (parent && column->frameGeometry().contains(parent->mapFromGlobal(point)))
            return true;
    }
    return false;
}

// Measures the distance to two points per visible row, a quarter of its height above and below the
// centre, and takes the nearest. For a row 40 high centred at y = 100 these are 90 and 110, so a
// point at y = 97 straight above the centre is 7 and 13 away and means before. Returns null when
// no row is visible.
CKrMatrixToolbarWidget* CKrMatrixToolbarImpl::ClosestRow(const QPoint& point, bool& before) const
{
    CKrMatrixToolbarWidget* best = nullptr;
    int bestDistance = 0;
    before = false;
    for (CKrMatrixToolbarWidget* row : m_rows) {
        if (!row || !row->isVisible())
            continue;
        const QPoint centre = row->mapToGlobal(row->rect().center());
        const int quarter = row->height() / 4;
        const QPoint above(centre.x(), centre.y() - quarter);
        const QPoint below(centre.x(), centre.y() + quarter);
        const int up = (above - point).manhattanLength();
        const int down = (below - point).manhattanLength();
        if (!best || up < bestDistance) {
            best = row;
            bestDistance = up;
            before = true;
        }
        if (down < bestDistance) {
            best = row;
            bestDistance = down;
            before = false;
        }
    }
    return best;
}

// Takes the line out of each layout that could hold it, because a leftover item would shift the
// indices that rows are inserted by. The line keeps its parent.
void CKrMatrixToolbarImpl::HideDropIndicator()
{
    m_dropIndicator->hide();
    if (QWidget* parent = m_dropIndicator->parentWidget())
        if (parent->layout())
            parent->layout()->removeWidget(m_dropIndicator);
    for (CKrToolMatrixColumn* column : m_columns)
        if (QLayout* layout = column->findChild<QVBoxLayout*>())
            layout->removeWidget(m_dropIndicator);
    if (m_listLayout)
        m_listLayout->removeWidget(m_dropIndicator);
}

bool CKrMatrixToolbarImpl::ShowDropIndicator(const QPoint& point)
{
    // Removed before the new position is computed, so the old line is not counted by indexOf and
    // count.
    HideDropIndicator();
    QBoxLayout* target = m_smallView ? nullptr : m_listLayout;
    int position = 0;
    if (IsOverMatrix(point)) {
        bool before = false;
        if (CKrMatrixToolbarWidget* row = ClosestRow(point, before)) {
            if (m_smallView) {
                QWidget* column = row->parentWidget();
                target = column ? column->findChild<QVBoxLayout*>() : nullptr;
                if (column && column->layout() && column->layout()->indexOf(row) >= 0)
                    target = qobject_cast<QBoxLayout*>(column->layout());
            }
            // The upper part of a row puts the line at the row's own index, the lower part one
            // further.
            position = target ? target->indexOf(row) + (before ? 0 : 1) : 0;
        } else if (m_smallView) {
            if (!m_columns.empty()) {
                target = qobject_cast<QBoxLayout*>(m_columns.front()->layout());
                const int rows = m_columns.front()->RowCount();
                position = rows == 0 ? 0 : rows - 1;
            }
        } else if (target) {
            // Stays in front of the trailing spacer: a count of 1 gives 0, a count of 4 gives 3.
            position = target->count() <= 1 ? 0 : target->count() - 1;
        }
    }
    if (!target)
        return false;
    target->insertWidget(qMax(position, 0), m_dropIndicator);
    m_dropIndicator->show();
    return true;
}

// In list view a drag near the top or bottom edge scrolls by one step per call. The bands are 17
// pixels, and the lower one grows by the visible toggle button, so a button 21 high makes it 38.
// The drop line is then updated for the scrolled content.
bool CKrMatrixToolbarImpl::DragOverMatrix(const QPoint& point, CKrToolBar*)
{
    if (!m_smallView && parentWidget() && m_scrollArea) {
        const QPoint at = parentWidget()->mapFromGlobal(point);
        const QRect frame = frameGeometry();
        int bottomBand = 17;
        if (m_toggleButton->isVisible())
            bottomBand += m_toggleButton->height();
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        if (frame.contains(at) && at.y() > frame.bottom() - bottomBand)
            bar->setValue(bar->value() + bar->singleStep());
        else if (frame.contains(at) && at.y() < frame.top() + 17)
            bar->setValue(bar->value() - bar->singleStep());
    }
    return ShowDropIndicator(point);
}

// Turns a dropped toolbar into a row next to the closest one: the lower part of row 2 gives
// position 3. With no visible row it goes to slot 0. Returns false, changing no rows, when the
// point is outside the matrix or the toolbar has no item.
bool CKrMatrixToolbarImpl::DropToolBar(const QPoint& point, CKrToolBar* toolBar)
{
    HideDropIndicator();
    // Freed from its last parent so that it is not deleted when that column or list goes away.
    m_dropIndicator->setParent(nullptr);
    if (!IsOverMatrix(point) || !toolBar || !toolBar->GetItem())
        return false;
    CKrUIToolbarItem* item = toolBar->GetItem();
    bool before = false;
    int position = 0;
    if (CKrMatrixToolbarWidget* row = ClosestRow(point, before))
        position = IndexOfRow(row) + (before ? 0 : 1);
    CKrToolBars* toolBars = matrixToolBars(this);
    if (toolBars)
        toolBars->SetToolBarVisible(item, false);
    AddToolBar(item, position);
    // Needed after the insertion, which may have shifted rows or filled null slots, so that items
    // and columns agree on the indices before the row is shown.
    RenumberRows();
    if (toolBars)
        toolBars->SetToolBarVisible(item, true);
    item->SetVisibleInToolMatrix(true);
    // Shows the row and lets its column pass on rows that no longer fit, or scrolls the list to
    // it.
    SetToolBarVisible(item->GetUID(), true);
    return true;
}
