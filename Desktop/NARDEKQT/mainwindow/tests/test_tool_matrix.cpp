// The tool matrix: its rows model, one row's two views, and a small-view
// column's fitting rule.
#include "KrMatrixToolbarImpl.h"
#include "KrMatrixToolbarWidget.h"
#include "KrToolMatrixColumn.h"
#include "KrUIItems.h"
#include "KrPreferencesImpl.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMainWindow>
#include <QDockWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QToolButton>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

namespace {
struct MatrixTestItem;

// The children of a test toolbar.
struct MatrixTestChildren : CKrUIToolbarItemCollection
{
    // Not owned; the objects live in MatrixTestItem::owned or in the test itself.
    std::vector<CKrUIToolbarItem*> items;
    bool Add(CKrUIToolbarItem* item) override
    {
        items.push_back(item);
        return true;
    }
    bool Remove(CKrUIToolbarItem*) override { return false; }
    unsigned GetCount() const override { return unsigned(items.size()); }
    // Gives null past the end, so a caller that overruns the count gets no stray pointer.
    CKrUIToolbarItem* GetAt(unsigned index) const override { return index < items.size() ? items[index] : nullptr; }
    void SetGroup(CKrUIGroup*) override {}
    CKrString GetUidPrefix() const override { return CKrString(); }
    bool InsertAfter(CKrUIToolbarItem*, CKrUIToolbarItem*) override { return false; }
    void Clear(bool) override { items.clear(); }
    bool Contains(const CKrUIToolbarItem*) const override { return false; }
    CKrUIToolbarItem* FindByName(const CKrString&) const override { return nullptr; }
    CKrUIToolbarItem* FindByAlias(const CKrString&) const override { return nullptr; }
    CKrUIToolbarItem* FindById(const CKrString&) const override { return nullptr; }
};

// A toolbar (or one of its buttons; an empty name makes a separator) with
// the matrix flags.
struct MatrixTestItem : CKrUIToolbarItem
{
    CKrString uid;
    CKrString name;
    OdArray<CKrString> aliases;
    CKrString target;
    MatrixTestChildren children;
    // unique_ptr keeps each child at a fixed address while the vector grows, which the plain
    // pointers in children depend on.
    std::vector<std::unique_ptr<MatrixTestItem>> owned;
    bool inMatrix = false;
    bool visibleInMatrix = true;
    bool expanded = true;
    // A starting value that no case here expects from the matrix. Finding -7 afterwards proves
    // that a refused item was not written to, which 0 or -1 could not show as clearly.
    int matrixIndex = -7;

    MatrixTestItem(const char* id, const char* display) : uid(id), name(display) {}
    // Returns the item itself so that calls can be chained:
    // child("A").child("B").child("").child("C") makes two buttons, a separator and a third
    // button. The text is UID and name at once.
    MatrixTestItem& child(const char* display)
    {
        owned.push_back(std::make_unique<MatrixTestItem>(display, display));
        children.Add(owned.back().get());
        return *this;
    }
    const CKrString& GetUID() const override { return uid; }
    void SetUID(const CKrString& value) override { uid = value; }
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return false; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }
    const CKrString& GetName() const override { return name; }
    void SetName(const CKrString& value) override { name = value; }
    const OdArray<CKrString>& GetAliases() const override { return aliases; }
    void AddAlias(const CKrString&) override {}
    void SetDefinition(CKrUIItemDefinition*) override {}
    CKrUIItemDefinition* GetDefinition() const override { return nullptr; }
    CKrUIToolbarItem* GetParent() const override { return nullptr; }
    CKrUIToolbarItemCollection* GetItems() override { return &children; }
    int GetType() const override { return kButton; }
    bool IsEmpty() const override { return children.items.empty(); }
    // Being a separator is derived from the name, so there is no second flag to keep in step;
    // MakeSeparator simply empties the name.
    bool IsSeparator() const override { return name.isEmpty(); }
    void MakeSeparator() override { name = CKrString(); }
    bool IsOnByDefault() const override { return false; }
    void SetOnByDefault(bool) override {}
    int GetOrientation() const override { return kTop; }
    void SetOrientation(int) override {}
    bool IsMovable() const override { return true; }
    void SetMovable(bool) override {}
    int GetDefaultXLocation() const override { return 0; }
    void SetDefaultXLocation(int) override {}
    int GetDefaultYLocation() const override { return 0; }
    void SetDefaultYLocation(int) override {}
    bool IsInToolMatrix() const override { return inMatrix; }
    void SetInToolMatrix(bool in) override { inMatrix = in; }
    int GetMatrixIndex() const override { return matrixIndex; }
    void SetMatrixIndex(int index) override { matrixIndex = index; }
    bool IsExpanded() const override { return expanded; }
    void SetExpanded(bool value) override { expanded = value; }
    bool IsVisibleInToolMatrix() const override { return visibleInMatrix; }
    void SetVisibleInToolMatrix(bool visible) override { visibleInMatrix = visible; }
    int GetRows() const override { return 1; }
    void SetRows(int) override {}
    const CKrString& GetFlyoutTarget() const override { return target; }
    void SetFlyoutTarget(const CKrString& value) override { target = value; }
    int GetDockRow() const override { return -1; }
    void SetDockRow(int) override {}
    int GetDockColumn() const override { return -1; }
    void SetDockColumn(int) override {}
    const CKrString& GetObjectName() const override { return uid; }
    // Named by its UID here.
    void SetObjectName(const CKrString&) override {}
};

// Buttons act with a plain action named after the button; B of a
// toolbar can be made disabled.
struct MatrixTestActions
{
    // The flag is captured by value because the source is called long after the constructor has
    // returned. The action gets the owner as its parent and is deleted with it.
    explicit MatrixTestActions(bool disableB = false)
    {
        CKrMatrixToolbarWidget::SetActionSource([disableB](CKrUIToolbarItem* child, QObject* owner) {
            auto* action = new QAction(QString(child->GetName()), owner);
            // With disableB set, the button named B gets a disabled action and A an enabled one;
            // without it both are enabled.
            action->setEnabled(!(disableB && child->GetName() == CKrString("B")));
            return action;
        });
    }
    // The source is static, so it is emptied here to keep it from reaching the next case. The
    // cases declare this object first, which makes it the last to be destroyed, after the rows
    // that use it.
    ~MatrixTestActions() { CKrMatrixToolbarWidget::SetActionSource({}); }
};

// A row of a fixed height for the column's arithmetic.
struct MatrixTestRow : CKrMatrixToolbarWidget
{
    // The height the row claims, whatever its buttons would need, so that the column's sums can be
    // worked out by hand and do not depend on font or style.
    int fixedHeight;
    MatrixTestRow(MatrixTestItem& item, int h) : CKrMatrixToolbarWidget(false, nullptr), fixedHeight(h)
    {
        BindItem(&item);
    }
    // Ignores the width on purpose: a row made with 50 counts as 50 in a column of any width.
    int heightForWidth(int) const override { return fixedHeight; }
};

// Delivers one mouse event straight to the widget with sendEvent, so its handler has run by the
// time the call returns and neither a visible window nor the real pointer is needed. A full click
// takes two calls, a press and a release, whose positions may differ.
void matrixTestClick(QWidget* w, QEvent::Type type, const QPoint& at)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
} // namespace

TEST_CASE("tool matrix: positions, refusal without side effects, renumbering and ids")
{
    CKrMatrixToolbarImpl matrix(nullptr);
    MatrixTestItem item("Draw", "Draw");
    // Position 5 in an empty matrix reserves the positions before it: rows 0 to 4 are null and the
    // item takes row 5, which makes six rows.
    REQUIRE(matrix.AddToolBar(&item, 5));
    REQUIRE(matrix.Rows().size() == 6);
    for (int i = 0; i < 5; ++i)
        CHECK(matrix.Rows()[size_t(i)] == nullptr);
    CHECK(matrix.Rows()[5]->GetItem() == &item);
    CHECK(item.IsInToolMatrix());
    CHECK(item.GetMatrixIndex() == 5);
    CHECK(matrix.IndexOfToolBar(CKrString("Draw")) == 5);

    // A second item with the same id: refused, and nothing of it changes.
    MatrixTestItem twin("Draw", "Draw again");
    // The index asked for is a valid one, so the id alone is the reason for the refusal. The flag
    // and the index are checked because they must be written only after the item has been
    // accepted.
    CHECK_FALSE(matrix.AddToolBar(&twin, 2));
    CHECK_FALSE(twin.IsInToolMatrix());
    CHECK(twin.GetMatrixIndex() == -7);
    // The item that has the row, offered again, keeps its index.
    CHECK_FALSE(matrix.AddToolBar(&item, 1));
    CHECK(item.GetMatrixIndex() == 5);
    CHECK(matrix.Rows().size() == 6);

    // Renumbering drops the five null positions and writes the new places into the items, so Draw
    // moves from 5 to 0.
    matrix.RenumberRows();
    REQUIRE(matrix.Rows().size() == 1);
    CHECK(item.GetMatrixIndex() == 0);

    // Ids are compared with case.
    CHECK(matrix.IndexOfToolBar(CKrString("draw")) == -1);
    // Looks the row up by id and must give the very widget kept in the rows, not another one for
    // the same toolbar.
    CHECK(matrix.FindToolBarWidget(CKrString("Draw")) == matrix.Rows()[0]);

    // Inserting before a row, appending, filling a reserved position.
    MatrixTestItem first("First", "First");
    MatrixTestItem last("Last", "Last");
    // Position 0 is taken, so First is put in front and Draw moves on to 1; the -1 of the next
    // call means the end, which is 2.
    REQUIRE(matrix.AddToolBar(&first, 0));
    REQUIRE(matrix.AddToolBar(&last, -1));
    CHECK(matrix.IndexOfToolBar(CKrString("First")) == 0);
    CHECK(matrix.IndexOfToolBar(CKrString("Draw")) == 1);
    CHECK(last.GetMatrixIndex() == 2);
    // Removing a row closes its gap instead of leaving a null position: Last moves from 2 to 1.
    matrix.RemoveToolBar(CKrString("Draw"));
    CHECK(matrix.IndexOfToolBar(CKrString("Draw")) == -1);
    CHECK(matrix.IndexOfToolBar(CKrString("Last")) == 1);
}

TEST_CASE("tool matrix: the large view lists rows above the spacer; the view survives in the flag")
{
    CKrMatrixToolbarImpl matrix(nullptr);
    // The starting view may differ from run to run, so the case switches to the one it needs
    // instead of assuming it.
    if (matrix.IsSmallView())
        matrix.toggleSmallView();
    REQUIRE(matrix.ListLayout());
    MatrixTestItem a("A", "A");
    MatrixTestItem b("B", "B");
    matrix.AddToolBar(&a, -1);
    matrix.DocumentCreated();
    // Position 9 with one row present leaves positions 1 to 8 null. They get no place in the
    // layout, which is why the count below is 3: two rows and the spacer.
    matrix.AddToolBar(&b, 9);
    QVBoxLayout* list = matrix.ListLayout();
    REQUIRE(list->count() == 3);
    CHECK(list->itemAt(0)->widget() == matrix.FindToolBarWidget(CKrString("A")));
    CHECK(list->itemAt(1)->widget() == matrix.FindToolBarWidget(CKrString("B")));
    // The spacer has to stay last; a row added behind it would be pushed to the bottom of the
    // list.
    CHECK(list->itemAt(2)->spacerItem() != nullptr);

    // In the small view ListLayout() is null, so the list pointer fetched above is not used from
    // here on. The row widgets themselves move over into the columns.
    matrix.toggleSmallView();
    CHECK(matrix.IsSmallView());
    CHECK(matrix.ListLayout() == nullptr);
    REQUIRE(!matrix.Columns().empty());
    CHECK(matrix.Columns().front()->ContainsRow(matrix.FindToolBarWidget(CKrString("A"))));
}

TEST_CASE("tool matrix: a tabified dock forces the large view and disables the toggle; floating arrows")
{
    // Qt's parent chain owns the rest: the window deletes the dock and the dock deletes the
    // matrix, so neither is deleted by hand.
    QMainWindow window;
    auto* dock = new QDockWidget(&window);
    auto* matrix = new CKrMatrixToolbarImpl(nullptr);
    dock->setWidget(matrix);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    dock->setFloating(true);
    // The slot is called directly with no area, which is what a floating dock has, so the check of
    // the arrows does not wait for a signal.
    matrix->onDockLocationChanged(Qt::NoDockWidgetArea);
    // While floating, the small view shows right arrows and the large view left ones.
    CHECK(matrix->ToggleArrows() == "right");
    matrix->toggleSmallView();
    CHECK(matrix->ToggleArrows() == "left");
    // Back to the small view; otherwise the forced large view below would already be there and the
    // check would prove nothing.
    matrix->toggleSmallView();

    matrix->onDockWidgetTabified(true);
    CHECK_FALSE(matrix->IsSmallView());
    CHECK_FALSE(matrix->ToggleButton()->isEnabled());
    CHECK(matrix->ToggleButton()->isHidden());
    // Leaving the tab stack gives the toggle back but does not restore the small view that was
    // left when the dock was tabified.
    matrix->onDockWidgetTabified(false);
    CHECK(matrix->ToggleButton()->isEnabled());
    CHECK_FALSE(matrix->IsSmallView());
}

TEST_CASE("tool matrix row: groups between separators, the chosen command, header clicks and the elided name")
{
    MatrixTestActions actions;
    MatrixTestItem bar("Modify", "Modify");
    // The separator splits the bar into the groups A, B and C: three large buttons, since the
    // separator gets none, but two group buttons.
    bar.child("A").child("B").child("").child("C");
    CKrMatrixToolbarWidget row(false, nullptr);
    row.BindItem(&bar);
    CHECK(row.objectName() == "Modify");
    CHECK(row.LargeButtons().size() == 3);
    const QList<QToolButton*> groups = row.GroupButtons();
    REQUIRE(groups.size() == 2);
    REQUIRE(groups[0]->menu());
    const QList<QAction*> entries = groups[0]->menu()->actions();
    REQUIRE(entries.size() == 2);
    CHECK(entries[0]->text() == "A");
    CHECK(entries[1]->text() == "B");
    // A group starts with its first command as the button's own action. A group of one, such as C,
    // has no menu because there is nothing to choose from.
    CHECK(groups[0]->defaultAction()->text() == "A");
    CHECK(groups[1]->menu() == nullptr);
    CHECK(groups[1]->defaultAction()->text() == "C");

    // The signal is emitted by hand, so the menu never has to open; the row must then put the
    // chosen entry on the group button.
    emit groups[0]->menu()->triggered(entries[1]);
    CHECK(groups[0]->defaultAction()->text() == "B");

    // Header: press and release on one spot toggle; one pixel away nothing.
    QWidget* header = row.Header();
    matrixTestClick(header, QEvent::MouseButtonPress, QPoint(3, 3));
    matrixTestClick(header, QEvent::MouseButtonRelease, QPoint(3, 3));
    // The state is kept twice, in the row and in the bound item, and one click has to change both.
    CHECK_FALSE(row.IsExpanded());
    CHECK_FALSE(bar.expanded);
    CHECK(row.ExpandButton()->arrowType() == Qt::DownArrow);
    matrixTestClick(header, QEvent::MouseButtonPress, QPoint(3, 3));
    // Released at (4, 3) after a press at (3, 3). The row was collapsed before, so a click taken
    // by mistake would show as an expanded row.
    matrixTestClick(header, QEvent::MouseButtonRelease, QPoint(4, 3));
    CHECK_FALSE(row.IsExpanded());

    // The name: elided with the whole name as tip, whole again when wide.
    CKrMatrixToolbarWidgetNameLabel* label = row.NameLabel();
    const QString longName = QStringLiteral("A rather long toolbar name that cannot fit");
    // The label is narrowed before it gets the name, because SetName shortens the text to the
    // width the label has at that moment.
    label->resize(40, label->height());
    label->SetName(longName);
    CHECK(label->text() != longName);
    // 0x2026 is the single ellipsis character, not three dots.
    CHECK(label->text().endsWith(QChar(0x2026)));
    CHECK(label->toolTip() == longName);
    label->resize(label->fontMetrics().horizontalAdvance(longName) + 20, label->height());
    // A widget that is not shown gets no resize event from resize() until it appears, so the event
    // is sent by hand. The label has to work from the whole name it was given, as the shortened
    // text could not be made long again.
    QResizeEvent grown(label->size(), QSize(40, label->height()));
    QApplication::sendEvent(label, &grown);
    CHECK(label->text() == longName);
    CHECK(label->toolTip().isEmpty());
}

TEST_CASE("tool matrix row: a disabled menu entry leaves the group button as it is")
{
    MatrixTestActions actions(true);
    MatrixTestItem bar("Modify", "Modify");
    bar.child("A").child("B");
    CKrMatrixToolbarWidget row(false, nullptr);
    row.BindItem(&bar);
    // value(0) gives null for an empty list, which the REQUIRE below reports, whereas an index
    // into the list would be out of range.
    QToolButton* group = row.GroupButtons().value(0);
    REQUIRE(group);
    REQUIRE(group->menu());
    // Entry 1 is B, whose action is disabled. Emitting the signal directly reaches the row's own
    // test, since a real menu would not trigger a disabled entry in the first place.
    emit group->menu()->triggered(group->menu()->actions().value(1));
    CHECK(group->defaultAction()->text() == "A");
}

TEST_CASE("tool matrix column: rows fit below the chevron, ranges and chevron arrows")
{
    // The column keeps to plain numbers here: 300 high, a chevron of 30, rows of 50. The REQUIRE
    // on the chevron guards the sum that follows.
    CKrToolMatrixColumn column(false);
    column.resize(100, 300);
    REQUIRE(column.Chevron()->height() == 30);
    std::vector<std::unique_ptr<MatrixTestItem>> items;
    std::vector<std::unique_ptr<MatrixTestRow>> rows;
    // 300 - 30 - 0 - 10 = 260: rows of 50 fit while the running sum stays
    // below it (50, 100, ... 250), the sixth (300) does not.
    int accepted = 0;
    // The sixth row is created and then refused, so the loop ends with six entries in rows but
    // five in the column. rows[5] is the spare one used below.
    for (int i = 0; i < 7; ++i) {
        items.push_back(std::make_unique<MatrixTestItem>("R", "R"));
        // Set directly on the item, since no matrix takes part. The column's range is read from
        // these indices, so five rows give 10 to 14 rather than 0 to 4.
        items.back()->matrixIndex = 10 + i;
        rows.push_back(std::make_unique<MatrixTestRow>(*items.back(), 50));
        // Asked before each insertion, with the end of the column as the position. For the fifth
        // row the sum is 250, below 260; for the sixth it is 300.
        if (!column.CanFitRow(rows.back().get(), column.RowCount(), 100))
            break;
        column.InsertRow(rows.back().get(), column.RowCount(), nullptr);
        ++accepted;
    }
    CHECK(accepted == 5);
    CHECK(column.FirstRowIndex() == 10);
    CHECK(column.LastRowIndex() == 14);
    // A hidden toolbar does not count.
    items[0]->visibleInMatrix = false;
    // With one toolbar hidden four rows count, 200 in all, and the spare row brings the sum to
    // 250, again below 260.
    CHECK(column.CanFitRow(rows[5].get(), column.RowCount(), 100));
    // Shown again before the next step, or the sixth row would fit and no overflow would be
    // reported.
    items[0]->visibleInMatrix = true;
    // Overflow is reported for a row that no longer fits.
    bool overflow = false;
    // InsertRow does not ask CanFitRow first; it reports through the flag that the six rows now
    // need 300 where 260 are available. The earlier calls passed null because they had no use for
    // the answer.
    column.InsertRow(rows[5].get(), 0, &overflow);
    CHECK(overflow);
    for (auto& row : rows)
        column.RemoveRow(row.get());
    CHECK(column.IsEmpty());
    // An empty column answers 0 for both ends, the same as a column holding just row 0, so
    // IsEmpty() is needed to tell the two apart.
    CHECK(column.FirstRowIndex() == 0);
    CHECK(column.LastRowIndex() == 0);

    // A new column shows down arrows; its first press keeps them.
    CKrToolMatrixColumn fresh(true);
    CHECK(fresh.ChevronArrows() == "down");
    // Expanded and arrows do not move together from the start: the first press expands and keeps
    // the arrows down, and the second turns them up.
    fresh.OnChevronPressed();
    CHECK(fresh.IsChevronExpanded());
    CHECK(fresh.ChevronArrows() == "down");
    fresh.OnChevronPressed();
    CHECK(fresh.ChevronArrows() == "up");
    // Hiding the column or its chevron resets to up arrows, not expanded.
    fresh.OnChevronPressed();
    // A press comes before each of the two resets, so that there is a changed state for hiding to
    // undo.
    fresh.setVisible(false);
    CHECK_FALSE(fresh.IsChevronExpanded());
    CHECK(fresh.ChevronArrows() == "up");
    fresh.OnChevronPressed();
    fresh.SetChevronVisible(false);
    CHECK_FALSE(fresh.IsChevronExpanded());
    CHECK(fresh.ChevronArrows() == "up");
}

TEST_CASE("tool matrix, small view: overflowing rows open a column beside the dock; hiding pulls them back")
{
    MatrixTestActions actions;
    QMainWindow window;
    window.resize(800, 400);
    auto* dock = new QDockWidget(&window);
    auto* matrix = new CKrMatrixToolbarImpl(nullptr);
    dock->setWidget(matrix);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.show();
    // The events are run so that the window and the dock have their real sizes before any row is
    // measured against a column.
    QApplication::processEvents();
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    QApplication::processEvents();
    matrix->DocumentCreated();
    REQUIRE(matrix->Columns().size() == 1);
    const int W = matrix->ColumnWidth();
    std::vector<std::unique_ptr<MatrixTestItem>> items;
    // Stops as soon as one toolbar has overflowed, however many the style lets into the first
    // column; the limit of 60 keeps a matrix that never overflows from looping on.
    for (int i = 0; i < 60 && matrix->Columns().size() < 2; ++i) {
        // The id carries the number, T0, T1 and so on, because the matrix refuses a second toolbar
        // with the same id. The shown name may repeat.
        items.push_back(std::make_unique<MatrixTestItem>(QByteArray("T").append(QByteArray::number(i)).constData(),
                                                         "Toolbar"));
        items.back()->child("A").child("B").child("").child("C");
        REQUIRE(matrix->AddToolBar(items.back().get(), -1));
        // Lets the layout take in the new row before the next one is tried.
        QApplication::processEvents();
    }
    REQUIRE(matrix->Columns().size() == 2);
    CKrToolMatrixColumn* first = matrix->Columns()[0];
    CKrToolMatrixColumn* second = matrix->Columns()[1];
    // Minimum and maximum are equal, so the width is fixed: a column width of 100 would give 103.
    // The first column sits at the dock's edge and has no separator line.
    CHECK(second->minimumWidth() == W + 3);
    CHECK(second->maximumWidth() == W + 3);
    CHECK(second->HasSeparatorLine());
    CHECK_FALSE(first->HasSeparatorLine());
    CHECK(first->IsChevronVisible());
    // Docked: the second column stands beside the dock, over the window,
    // towards the drawings (left of a right dock).
    CHECK(second->parentWidget() == &window);
    second->show();
    // The two columns have different parents, so their positions can be compared only in global
    // coordinates.
    CHECK(second->mapToGlobal(QPoint(0, 0)).x() < first->mapToGlobal(QPoint(0, 0)).x());
    const int inFirst = first->RowCount();
    // The loop stopped at the first overflow, so the second column holds exactly the toolbar added
    // last.
    REQUIRE(second->RowCount() == 1);
    CKrMatrixToolbarWidget* moved = second->RowAt(0);

    // Hiding a row of the first column pulls the row back; the emptied
    // column goes and the first column's chevron hides.
    matrix->SetToolBarVisible(first->RowAt(0)->GetItem()->GetUID(), false);
    CHECK(first->ContainsRow(moved));
    // The count goes up by one although a row was hidden: the hidden row stays in its column and
    // merely takes no height, which makes the room for the row that comes back.
    CHECK(first->RowCount() == inFirst + 1);
    // Objects given to deleteLater() go when the event loop gets to them; this call deletes them
    // now. The pointer second is not used after this point.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    REQUIRE(matrix->Columns().size() == 1);
    CHECK_FALSE(first->IsChevronVisible());
}

TEST_CASE("tool matrix, small view: the visible column count comes back with the next first document")
{
    QMainWindow window;
    auto* dock = new QDockWidget(&window);
    auto* matrix = new CKrMatrixToolbarImpl(nullptr);
    dock->setWidget(matrix);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    // The dock floats here, and the columns are opened and counted in that state.
    dock->setFloating(true);
    window.show();
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    matrix->DocumentCreated();
    std::vector<std::unique_ptr<MatrixTestItem>> items;
    for (int i = 0; i < 200 && matrix->Columns().size() < 3; ++i) {
        items.push_back(std::make_unique<MatrixTestItem>(QByteArray("V").append(QByteArray::number(i)).constData(),
                                                         "Toolbar"));
        REQUIRE(matrix->AddToolBar(items.back().get(), -1));
    }
    REQUIRE(matrix->Columns().size() == 3);
    // The count is one of visible columns, not of existing ones, so all three are shown before the
    // document closes.
    for (CKrToolMatrixColumn* column : matrix->Columns())
        column->show();
    // The number has to be taken at this moment, while the columns are still shown.
    matrix->DocumentToBeDestroyed();
    CHECK(matrix->VisibleColumnCount() == 3);
    // Hidden by hand so that columns found shown afterwards can only have been shown by
    // DocumentCreated.
    for (CKrToolMatrixColumn* column : matrix->Columns())
        column->hide();
    matrix->DocumentCreated();
    int shown = 0;
    // isHidden() tells whether the column itself was hidden, whereas isVisible() would also depend
    // on its parents.
    for (CKrToolMatrixColumn* column : matrix->Columns())
        shown += column->isHidden() ? 0 : 1;
    CHECK(shown == 3);
}

namespace {
// A classic toolbar as the matrix sees it when it is dropped.
struct MatrixTestToolBar : CKrToolBar
{
    // Not owned. The drop takes the item from here, and the other members of this toolbar do
    // nothing.
    CKrUIToolbarItem* item;
    explicit MatrixTestToolBar(CKrUIToolbarItem* i) : item(i) {}
    CKrUIToolbarItem* GetItem() const override { return item; }
    void DestroyWidget(bool) override {}
    bool HasWidget() const override { return false; }
    void SetMovable(bool) override {}
    void SetToggleChecked(bool) override {}
};
} // namespace

TEST_CASE("tool matrix, large view: a toolbar dropped below the last row ends the list; the edge scrolls; short drags stay")
{
    MatrixTestActions actions;
    QMainWindow window;
    window.resize(800, 500);
    window.setCentralWidget(new QWidget);
    auto* dock = new QDockWidget(&window);
    auto* matrix = new CKrMatrixToolbarImpl(nullptr);
    dock->setWidget(matrix);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    if (matrix->IsSmallView())
        matrix->toggleSmallView();
    matrix->DocumentCreated();
    std::vector<std::unique_ptr<MatrixTestItem>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(std::make_unique<MatrixTestItem>(QByteArray("L").append(QByteArray::number(i)).constData(),
                                                         "Toolbar"));
        items.back()->child("A").child("B");
        REQUIRE(matrix->AddToolBar(items.back().get(), -1));
    }
    // The rows need their final places before a point below the last one is worked out from its
    // geometry.
    QApplication::processEvents();
    CKrMatrixToolbarWidget* last = matrix->Rows().back();
    // Half the row's width across and 4 pixels below its bottom edge, a point inside the list but
    // on no row.
    const QPoint belowLast = last->mapToGlobal(QPoint(last->width() / 2, last->height() + 4));
    REQUIRE(matrix->IsOverMatrix(belowLast));
    CHECK(matrix->ShowDropIndicator(belowLast));
    // isVisibleTo asks whether the indicator would show if the matrix did, so the answer does not
    // depend on the window being on the screen.
    CHECK(matrix->DropIndicator()->isVisibleTo(matrix));
    MatrixTestItem dropped("Dropped", "Dropped");
    MatrixTestToolBar toolBar(&dropped);
    // The drop must add the item as the fourth row, index 3, and take the indicator away again.
    REQUIRE(matrix->DropToolBar(belowLast, &toolBar));
    CHECK_FALSE(matrix->DropIndicator()->isVisible());
    CHECK(matrix->IndexOfToolBar(CKrString("Dropped")) == 3);
    CHECK(dropped.GetMatrixIndex() == 3);
    QVBoxLayout* list = matrix->ListLayout();
    // Four rows and the spacer, which must still be behind the dropped one.
    REQUIRE(list->count() == 5);
    CHECK(list->itemAt(3)->widget() == matrix->FindToolBarWidget(CKrString("Dropped")));
    CHECK(list->itemAt(4)->spacerItem() != nullptr);
    // Far from the matrix nothing is dropped.
    MatrixTestItem away("Away", "Away");
    MatrixTestToolBar awayBar(&away);
    // The point lies near the bottom right corner of a window 800 by 500, while the dock is on the
    // left. The drop has to be refused without the item being marked as in the matrix.
    CHECK_FALSE(matrix->DropToolBar(window.mapToGlobal(QPoint(790, 490)), &awayBar));
    CHECK_FALSE(away.IsInToolMatrix());

    // Near the bottom edge the list scrolls down one step.
    for (int i = 0; i < 30; ++i) {
        items.push_back(std::make_unique<MatrixTestItem>(QByteArray("M").append(QByteArray::number(i)).constData(),
                                                         "Toolbar"));
        items.back()->child("A").child("B");
        matrix->AddToolBar(items.back().get(), -1);
    }
    QApplication::processEvents();
    QScrollBar* bar = matrix->ScrollArea()->verticalScrollBar();
    // The range must exceed one step; otherwise the bar would stop at its maximum and the exact
    // check below could not tell a step from a stop.
    REQUIRE(bar->maximum() > bar->singleStep());
    bar->setValue(0);
    // Five pixels above the height of the toggle button, counted from the bottom: in a matrix 400
    // high with a button of 20 that is y = 375.
    const QPoint nearBottom =
        matrix->mapToGlobal(QPoint(matrix->width() / 2, matrix->height() - matrix->ToggleButton()->height() - 5));
    // One call moves the list by one step, not to the end. No toolbar is passed, as scrolling
    // depends on the point alone here.
    matrix->DragOverMatrix(nearBottom, nullptr);
    CHECK(bar->value() == bar->singleStep());
    // No drop follows this drag, so the indicator is put away by hand.
    matrix->HideDropIndicator();

    // A press on a row and a move no longer than the start-drag distance
    // leaves the toolbar in the matrix.
    CKrMatrixToolbarWidget* row = matrix->Rows().front();
    const QPoint at(5, 5);
    matrixTestClick(row, QEvent::MouseButtonPress, at);
    // Exactly the start-drag distance away: with a distance of 10 the move ends at (15, 5). The
    // limit itself still counts as short, so a drag may begin only beyond it.
    const QPoint near = at + QPoint(QApplication::startDragDistance(), 0);
    // A move has no button that caused it, hence NoButton, while the left one is reported as held
    // down; without that it would not be part of a drag at all.
    QMouseEvent move(QEvent::MouseMove, near, row->mapToGlobal(near), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    CHECK(matrix->Rows().front() == row);
    CHECK(row->GetItem()->IsInToolMatrix());
}

namespace {
// The current profile's preferences, where the matrix keeps its view and
// column count.
struct MatrixTestProfile : CKrProfileStub
{
    // A real preferences object rather than a stub, because the case has to read back what the
    // matrix wrote.
    CKrPreferencesImpl preferences;
    CKrPreferences& GetPreferences() override { return preferences; }
};
struct MatrixTestProfiles : CKrProfileManagerStub
{
    MatrixTestProfile profile;
    // The method is const but hands out a profile that can be changed, so the cast is needed for
    // the matrix to write its preferences.
    CKrProfile* GetActiveProfile() const override { return const_cast<MatrixTestProfile*>(&profile); }
};
struct MatrixTestServices : CKrSystemServicesStub
{
    MatrixTestProfiles profiles;
    CKrProfileManager& GetProfileManager() override { return profiles; }
};
} // namespace

TEST_CASE("tool matrix: the view and the visible column count come back after a restart")
{
    MatrixTestServices services;
    // Puts the former services back even when a REQUIRE throws. It is declared after services and
    // so runs before they are destroyed, which keeps the global pointer from outliving its object.
    struct Restore
    {
        CKrSystemServices* previous = GetKrSystemServices();
        ~Restore() { SetKrSystemServices(previous); }
    } restore;
    // Has to come before the first matrix is made, as each one takes its view from these
    // preferences when it is constructed.
    SetKrSystemServices(&services);
    CKrPreferencesMatrixToolbar* prefs = services.profiles.profile.preferences.GetMatrixToolbar();
    REQUIRE(prefs);
    // Known values to start from: the small view and one column. The 3 read at the end can then
    // only have been written by the matrix.
    prefs->SetExtendedView(false);
    prefs->SetPreferredColumnCount(1);
    {
        QMainWindow window;
        auto* dock = new QDockWidget(&window);
        auto* matrix = new CKrMatrixToolbarImpl(nullptr);
        dock->setWidget(matrix);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->setFloating(true);
        window.show();
        // No toggle here, unlike in the other cases: the small view must come from the preference
        // alone.
        REQUIRE(matrix->IsSmallView());
        matrix->DocumentCreated();
        std::vector<std::unique_ptr<MatrixTestItem>> items;
        for (int i = 0; i < 200 && matrix->Columns().size() < 3; ++i) {
            items.push_back(std::make_unique<MatrixTestItem>(
                QByteArray("P").append(QByteArray::number(i)).constData(), "Toolbar"));
            REQUIRE(matrix->AddToolBar(items.back().get(), -1));
        }
        REQUIRE(matrix->Columns().size() == 3);
        for (CKrToolMatrixColumn* column : matrix->Columns())
            column->show();
        // The last document closes with three columns shown; then the
        // program ends.
        matrix->DocumentToBeDestroyed();
        // The matrix is deleted with its dock, which ends the first run while the toolbar items
        // still exist.
        delete dock;
    }
    CHECK_FALSE(prefs->GetExtendedView());
    CHECK(prefs->GetPreferredColumnCount() == 3);
    {
        // Started again: the small view with three columns to show.
        CKrMatrixToolbarImpl matrix(nullptr);
        CHECK(matrix.IsSmallView());
        // This matrix has shown no column yet, so the 3 comes from the preferences written by the
        // one before it.
        CHECK(matrix.VisibleColumnCount() == 3);
        // Ended in the large view.
        matrix.toggleSmallView();
    }
    // Checked once the second matrix is gone, so the switch to the large view must have reached
    // the preferences by the time it ended.
    CHECK(prefs->GetExtendedView());
    {
        // A third start, from the changed preference: the large view, recognised also by its list
        // layout, which the small view does not have.
        CKrMatrixToolbarImpl matrix(nullptr);
        CHECK_FALSE(matrix.IsSmallView());
        REQUIRE(matrix.ListLayout());
    }
}
