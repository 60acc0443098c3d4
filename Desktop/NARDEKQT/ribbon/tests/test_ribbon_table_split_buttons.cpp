// The table buttons while a table cell is edited in place: which tools the
// editing cells allow, and the cells' data type and lock state as the
// checked entry.
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonModule.h"
#include "KrRibbonTableSplitButtons.h"
#include "KrTableEditor.h"
#include "OdDbTable.h"
#include "OdError.h"
#include <QApplication>
#include <doctest/doctest.h>
#include <memory>

namespace KrRibbonTableSplitTest {
using namespace KrRibbonPropertyTest;

// The editor's interface object: counts the tool bar refreshes the ribbon
// asks for, and tells the ribbon the cells changed.
class EditorInterface : public QObject
{
    Q_OBJECT
public:
    // Counts the calls of the slot below. The ribbon receives this object as a plain QObject, so
    // it can reach the slot and the signal only by name through Qt's meta-object; renaming either
    // one cuts the connection.
    int refreshes = 0;
public slots:
    void UpdateToolBarAndMenu() { ++refreshes; }
signals:
    void UpdateRibbon();
};

// One object plays both the editor and its content manager, so the path from manager to editor to
// table and cells stays inside it. A case sets the cells directly.
class TableEditor : public CKrTableEditor, public KrContentManager
{
public:
    KrContentManager* ContentManager() override { return this; }
    CKrTableEditor* Editor() const override { return const_cast<TableEditor*>(this); }
    bool ProcessShortcuts(const QKeySequence&) override { return false; }
    OdDbObjectId GetTable() const override { return table; }
    KrCellRange GetEditingCells() const override { return cells; }
    // The interface object is a member, so the signal a case raises on it comes from the very
    // object the ribbon is given.
    QObject* GetInterface() const override { return const_cast<EditorInterface*>(&face); }

    OdDbObjectId table;
    KrCellRange cells;
    EditorInterface face;
};

// A 3 x 3 table in the drawing, edited in place in the active document.
struct TableScope : PropertyScope, CKrTableEditorManager
{
    TableEditor editor;
    // Switched off by a case to act as if no table were being edited, while the table and the
    // editor stay in place.
    bool editing = true;
    // Read before the constructor's body installs this scope as the manager, so that the
    // destructor can restore the earlier one.
    CKrTableEditorManager* previous = GetKrTableEditorManager();

    TableScope() : PropertyScope(0)
    {
        OdDbObjectPtr model = db()->getModelSpaceId().openObject(OdDb::kForWrite);
        auto table = OdRxObjectImpl<OdDbTable>::createObject();
        // The size is set before the table joins the drawing. Rows and columns count from 0, so 2
        // is the last valid index of each.
        table->setSize(3, 3);
        editor.table = OdDbBlockTableRecord::cast(model.get())->appendEntity(table.get());
        SetKrTableEditorManager(this);
    }
    ~TableScope() { SetKrTableEditorManager(previous); }

    // Answers yes for the scope's own document alone, so a button that asks about another drawing
    // gets no.
    bool IsInTableEdit(CKrDocument* d) const override { return editing && d == document.get(); }
    CKrTableEditor* GetActiveEditor() const override { return const_cast<TableEditor*>(&editor); }

    OdDbTablePtr Table(OdDb::OpenMode mode = OdDb::kForRead) const
    {
        // The table stays open as long as the caller holds the pointer. SetState() and SetType()
        // use it within one statement, which closes the table again before a button reads it.
        return OdDbTable::cast(editor.table.openObject(mode).get());
    }
    void SetState(int row, int column, int state) { Table(OdDb::kForWrite)->setCellState(row, column, state); }
    void SetType(int row, int column, int type) { Table(OdDb::kForWrite)->setCellDataType(row, column, type); }
};

// The definitions of the buttons' entries, kept for the case.
struct Entries
{
    // Held by unique_ptr so that the addresses given to a button stay valid while the vectors
    // grow. The cases declare Entries before the button, so the button is destroyed first.
    std::vector<std::unique_ptr<KrRibbonTest::Definition>> definitions;
    std::vector<std::unique_ptr<KrRibbonTest::CommandButton>> items;
};

// A table button of the kind as the factory makes it, with the entries.
std::unique_ptr<CKrRibbonMergeTableCellsSplitButtonImpl> MakeButton(int kind, const QStringList& entries,
                                                                    Entries& keep)
{
    KrRibbonClassArgs args;
    args.argument = kind;
    // The factory looks the class up by its name and returns a general pointer; the cast gives
    // null for a wrong class, which REQUIRE then stops on.
    std::unique_ptr<CKrRibbonMergeTableCellsSplitButtonImpl> button(
        qobject_cast<CKrRibbonMergeTableCellsSplitButtonImpl*>(
            KrMakeRibbonClass(QStringLiteral("CKrRibbonMergeTableCellsSplitButtonImpl"), args)));
    REQUIRE(button);
    REQUIRE(button->GetTableKind() == kind);
    for (const QString& text : entries) {
        keep.definitions.push_back(std::make_unique<KrRibbonTest::Definition>(
            QStringLiteral("ID_") + text, text, QStringLiteral("^C^C_") + text));
        keep.items.push_back(
            std::make_unique<KrRibbonTest::CommandButton>(text, keep.definitions.back().get()));
        button->AddDefinitionItem(keep.items.back().get());
    }
    // One action for each entry, in the order given, so the index of an action can be compared
    // with the lists below.
    REQUIRE(button->GetActionList().size() == entries.size());
    return button;
}

std::vector<bool> EntriesEnabled(const CKrRibbonSplitButtonImpl& button)
{
    std::vector<bool> states;
    for (QAction* action : button.GetActionList())
        states.push_back(action->isEnabled());
    return states;
}

// The index of the one checked entry; -1 for none, -2 for more than one.
int CheckedEntry(const CKrRibbonSplitButtonImpl& button)
{
    int checked = -1;
    // The first checked entry stores its index, and another one turns the result into -2, which
    // stays: with entries 1 and 3 checked the value goes -1, 1, -2.
    for (int i = 0; i < button.GetActionList().size(); ++i)
        if (button.GetActionList()[i]->isChecked())
            checked = checked == -1 ? i : -2;
    return checked;
}

// The order of each list matters, because the cases compare positions: a lock entry is 1 for
// content, 2 for format and 3 for both, and in the cases below a common data type is checked at
// the position equal to its number.
const QStringList kMergeEntries = {"Merge All", "Merge By Row", "Merge By Column"};
const QStringList kLockEntries = {"Unlocked", "Content Locked", "Format Locked", "Content and Format Locked"};
const QStringList kTypeEntries = {"General", "Number", "Text", "Date"};
} // namespace KrRibbonTableSplitTest

TEST_CASE("the table keeps its cells' data type and lock state; growing keeps them, outside is refused, undo restores")
{
    using namespace KrRibbonTableSplitTest;
    TableScope scope;
    scope.SetType(1, 2, 3);
    // The two lock flags are separate bits that together make 0x11, the value checked after the
    // table has grown.
    scope.SetState(2, 2, OdDbTable::kContentLocked | OdDbTable::kFormatLocked);
    {
        OdDbTablePtr table = scope.Table(OdDb::kForWrite);
        table->setSize(4, 5);
        CHECK(table->numRows() == 4);
        CHECK(table->numColumns() == 5);
        CHECK(table->cellDataType(1, 2) == 3);
        CHECK(table->cellState(2, 2) == 0x11);
        // Cell (3, 4) came with the growth and starts at 0. Row 4 is one past the end: reading
        // there gives -1, while writing throws.
        CHECK(table->cellDataType(3, 4) == 0);
        CHECK(table->cellDataType(4, 0) == -1);
        CHECK_THROWS_AS(table->setCellState(4, 0, 1), OdError);
        CHECK_THROWS_AS(table->setSize(-1, 2), OdError);
        // Shrinking to 2 x 2 removes column 2 and the type stored in it, so cell (1, 2) now reads
        // as outside.
        table->setSize(2, 2);
        CHECK(table->cellDataType(1, 1) == 0);
        CHECK(table->cellDataType(1, 2) == -1);
    }
    // One undo step takes a change of the cells back.
    scope.db()->startUndoRecord();
    scope.SetState(1, 1, OdDbTable::kFormatLocked);
    scope.SetType(0, 1, 4);
    REQUIRE(scope.db()->undo());
    const OdDbTablePtr table = scope.Table();
    CHECK(table->numColumns() == 2);
    CHECK(table->cellState(1, 1) == 0);
    CHECK(table->cellDataType(0, 1) == 0);
}

TEST_CASE("the merge button and its entries follow the editing cells")
{
    using namespace KrRibbonTableSplitTest;
    const struct
    {
        const char* what;
        // The numbers are top row, left column, bottom row and right column: {0, 0, 0, 2} is row 0
        // across three columns.
        KrCellRange cells;
        int lockedState; // put on cell (1, 1)
        bool button;
        std::vector<bool> entries;
    } cases[] = {
        {"a block of rows and columns", {0, 0, 1, 1}, 0, true, {true, true, true}},
        {"one row", {0, 0, 0, 2}, 0, true, {true, true, false}},
        {"one column", {0, 1, 2, 1}, 0, true, {true, false, true}},
        {"one cell", {1, 1, 1, 1}, 0, false, {false, false, false}},
        {"a content-locked cell", {0, 0, 1, 1}, OdDbTable::kContentLocked, false, {false, false, false}},
        {"a format-locked cell", {0, 0, 1, 1}, OdDbTable::kFormatLocked, false, {false, false, false}},
        {"reaching outside the table", {1, 1, 3, 3}, 0, false, {false, false, false}},
        {"bottom row before the top row", {2, 0, 1, 1}, 0, false, {false, false, false}},
        {"no editing cells", {}, 0, false, {false, false, false}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        TableScope scope;
        scope.editor.cells = c.cells;
        scope.SetState(1, 1, c.lockedState);
        Entries keep;
        auto button = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kMerge, kMergeEntries, keep);
        button->UpdateInternal();
        CHECK(button->isEnabled() == c.button);
        CHECK(EntriesEnabled(*button) == c.entries);
    }

    // Without a table edited in the active drawing nothing changes.
    TableScope scope;
    // One cell would switch the button off if it were looked at, as in the table above, so the
    // button staying enabled shows that the update stopped before reading it.
    scope.editor.cells = {1, 1, 1, 1};
    scope.editing = false;
    Entries keep;
    auto button = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kMerge, kMergeEntries, keep);
    button->UpdateInternal();
    CHECK(button->isEnabled());
    CHECK(button->IsValid());
}

TEST_CASE("the lock state and the data type of the editing cells are the checked entry")
{
    using namespace KrRibbonTableSplitTest;
    const int content = OdDbTable::kContentLocked, format = OdDbTable::kFormatLocked;
    const struct
    {
        int first, second; // states of cells (0, 0) and (0, 1)
        int entry;
    } locks[] = {
        {0, 0, 0}, {content, content, 1}, {format, format, 2}, {content | format, content | format, 3},
        {content, format, 0}, // varies
    };
    for (const auto& c : locks) {
        CAPTURE(c.first);
        CAPTURE(c.second);
        TableScope scope;
        scope.editor.cells = {0, 0, 0, 1};
        scope.SetState(0, 0, c.first);
        scope.SetState(0, 1, c.second);
        Entries keep;
        auto button = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kCellLocking, kLockEntries, keep);
        // Entry 2 is checked beforehand to stand for an old result, so the update must clear it as
        // well as set the new one. An action has to be checkable before it can hold a check.
        button->GetActionList()[2]->setCheckable(true);
        button->GetActionList()[2]->setChecked(true);
        button->UpdateInternal();
        CHECK(CheckedEntry(*button) == c.entry);
    }

    const struct
    {
        int first, second, state;
        bool button;
        int entry;
    } types[] = {
        {2, 2, 0, true, 2},
        {1, 3, 0, true, -1},      // varies: nothing checked
        {3, 3, content, true, 3}, // locked content still takes a data type
        {1, 1, format, false, 1},
    };
    for (const auto& c : types) {
        CAPTURE(c.first);
        CAPTURE(c.second);
        CAPTURE(c.state);
        TableScope scope;
        scope.editor.cells = {1, 0, 2, 0};
        scope.SetType(1, 0, c.first);
        scope.SetType(2, 0, c.second);
        scope.SetState(2, 0, c.state);
        Entries keep;
        auto button = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kDataType, kTypeEntries, keep);
        // An old check on entry 0, which is no case's expected result, so each case also proves
        // that it was removed.
        button->GetActionList()[0]->setCheckable(true);
        button->GetActionList()[0]->setChecked(true);
        button->UpdateInternal();
        CHECK(button->isEnabled() == c.button);
        CHECK(CheckedEntry(*button) == c.entry);
    }
}

TEST_CASE("the formula buttons are off over locked content; the buttons follow the editor while shown")
{
    using namespace KrRibbonTableSplitTest;
    TableScope scope;
    scope.editor.cells = {0, 0, 1, 0};
    Entries keep;
    auto formula = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kFormula, {"Sum", "Average"}, keep);
    auto automatic = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kAutoFormula, {"Sum"}, keep);
    formula->UpdateInternal();
    automatic->UpdateInternal();
    CHECK(formula->isEnabled());
    CHECK(automatic->isEnabled());
    // Cell (1, 0) is the second of the two cells in the range; this one lock is enough to switch
    // off both formula buttons.
    scope.SetState(1, 0, OdDbTable::kContentLocked);
    formula->UpdateInternal();
    automatic->UpdateInternal();
    CHECK_FALSE(formula->isEnabled());
    CHECK_FALSE(automatic->isEnabled());

    // Shown, the button refreshes when the editor says so and asks the
    // editor to refresh its tools when an entry is chosen; hidden, neither.
    auto locking = MakeButton(CKrRibbonMergeTableCellsSplitButtonImpl::kCellLocking, kLockEntries, keep);
    locking->show();
    QApplication::processEvents();
    // Showing is enough to set the entry, with no call of UpdateInternal() here. Cell (0, 0) is
    // unlocked and (1, 0) is content-locked, so the states differ and entry 0 is checked.
    CHECK(CheckedEntry(*locking) == 0);
    // Now both cells are content-locked, so the refresh that the signal starts moves the check to
    // entry 1.
    scope.SetState(0, 0, OdDbTable::kContentLocked);
    emit scope.editor.face.UpdateRibbon();
    QApplication::processEvents();
    CHECK(CheckedEntry(*locking) == 1);
    // The entry's choice is raised by hand, and the single refresh counted after it is the
    // editor's slot being called once.
    emit locking->triggered(locking->GetActionList()[1]);
    CHECK(scope.editor.face.refreshes == 1);

    locking->hide();
    // The states differ again, so a refresh would bring back entry 0. The check staying on 1 shows
    // that the hidden button ignored the signal, and the count staying at 1 that it asked for
    // nothing.
    scope.SetState(1, 0, 0);
    emit scope.editor.face.UpdateRibbon();
    QApplication::processEvents();
    CHECK(CheckedEntry(*locking) == 1);
    emit locking->triggered(locking->GetActionList()[1]);
    CHECK(scope.editor.face.refreshes == 1);
}

#include "test_ribbon_table_split_buttons.moc"
