/*
 * Decides which table tools apply to a block of cells, and reads the data type and lock state the
 * cells share. The content manager's queries go through Resolve, which fills in what the caller
 * left unset from the editor and opens the table for read; the cells' lock bits then settle the
 * answer. The static helpers take a table that is already open and scan the block row by row,
 * stopping at the first cell that differs.
 */
#include "KrTableEditor.h"
#include "KrUIControls.h"
#include "OdDbTable.h"

namespace {
CKrTableEditorManager* g_tableEditorManager = nullptr;

// Whether any cell of the block has one of the lock bits.
bool tableEditorAnyLocked(const OdDbTable& table, const KrCellRange& cells, int bits)
{
    for (int row = cells.topRow; row <= cells.bottomRow; ++row)
        for (int column = cells.leftColumn; column <= cells.rightColumn; ++column)
            if (table.cellState(row, column) & bits)
                return true;
    return false;
}
} // namespace

CKrTableEditorManager* GetKrTableEditorManager()
{
    return g_tableEditorManager;
}

void SetKrTableEditorManager(CKrTableEditorManager* manager)
{
    g_tableEditorManager = manager;
}

// Each default is applied separately, so a given range can be paired with the editor's table.
// Without an editor a null id or an unset range stays as it is and fails the check below.
bool KrContentManager::Resolve(const OdDbObjectId& tableId, const KrCellRange& range, OdDbTablePtr& table,
                               KrCellRange& cells) const
{
    CKrTableEditor* editor = Editor();
    const OdDbObjectId id = tableId.isNull() && editor ? editor->GetTable() : tableId;
    cells = range.IsUnset() && editor ? editor->GetEditingCells() : range;
    if (id.isNull() || !cells.IsValid())
        return false;
    // IsValid has put the range in order, so the two opposite corners stand for the whole block.
    table = OdDbTable::cast(KrOpenForReadOrNull(id).get());
    return table.get() && table->isCell(cells.topRow, cells.leftColumn)
           && table->isCell(cells.bottomRow, cells.rightColumn);
}

int KrContentManager::CanMerge(const KrCellRange& range) const
{
    OdDbTablePtr table;
    KrCellRange cells;
    if (!Resolve(OdDbObjectId(), range, table, cells))
        return kMergeNone;
    const bool oneRow = cells.topRow == cells.bottomRow;
    const bool oneColumn = cells.leftColumn == cells.rightColumn;
    if ((oneRow && oneColumn)
        || tableEditorAnyLocked(*table, cells, OdDbTable::kContentLocked | OdDbTable::kFormatLocked))
        return kMergeNone;
    // Rows 2..2 with columns 1..3 give kMergeByRow, rows 2..4 with columns 1..1 give
    // kMergeByColumn, and rows 2..4 with columns 1..3 give kMergeAny, whose value 3 is the other
    // two bits together.
    if (oneRow)
        return kMergeByRow;
    if (oneColumn)
        return kMergeByColumn;
    return kMergeAny;
}

bool KrContentManager::CanEditDatatype(const OdDbObjectId& tableId, const KrCellRange& range) const
{
    OdDbTablePtr table;
    KrCellRange cells;
    return Resolve(tableId, range, table, cells) && !tableEditorAnyLocked(*table, cells, OdDbTable::kFormatLocked);
}

bool KrContentManager::CanSetFormula(const KrCellRange& range, bool checkLocked) const
{
    OdDbTablePtr table;
    KrCellRange cells;
    // With checkLocked false the lock scan is skipped, and the answer rests on the cells being
    // inside the table.
    return Resolve(OdDbObjectId(), range, table, cells)
           && !(checkLocked && tableEditorAnyLocked(*table, cells, OdDbTable::kContentLocked));
}

bool KrContentManager::CanSetAutoFormula(const KrCellRange& range) const
{
    return CanSetFormula(range, true);
}

void CKrTableUtils::GetTableCellDatatype(const OdDbTable* table, const KrCellRange& cells, int& type, bool& varies)
{
    if (!table || !cells.IsValid())
        return;
    bool first = true;
    for (int row = cells.topRow; row <= cells.bottomRow; ++row)
        for (int column = cells.leftColumn; column <= cells.rightColumn; ++column) {
            // Cells outside the table are passed over rather than counted as different, so a block
            // reaching past the edge is judged by the part inside.
            if (!table->isCell(row, column))
                continue;
            const int cellType = table->cellDataType(row, column);
            if (first) {
                type = cellType;
                varies = false;
                first = false;
            } else if (cellType != type) {
                // One differing cell settles it: types 1, 1, 2 leave type at 1 and set varies to
                // true.
                varies = true;
                return;
            }
        }
}

// With no cell inside the table the result is 0 and varies keeps the caller's value, so initialise
// it before the call.
int CKrTableUtils::GetCellState(const OdDbTable* table, const KrCellRange& cells, bool& varies)
{
    int state = 0;
    if (!table || !cells.IsValid())
        return state;
    bool first = true;
    for (int row = cells.topRow; row <= cells.bottomRow; ++row)
        for (int column = cells.leftColumn; column <= cells.rightColumn; ++column) {
            if (!table->isCell(row, column))
                continue;
            const int cellState = table->cellState(row, column);
            if (first) {
                state = cellState;
                varies = false;
                first = false;
            } else if (cellState != state) {
                varies = true;
                return state;
            }
        }
    return state;
}

bool CKrTableUtils::IsSingleCell(const OdDbTable* table, const KrCellRange& cells)
{
    // IsValid has ruled out negative indexes, which leaves the upper bounds: in a table of 3 rows,
    // row 2 passes and row 3 does not.
    return table && cells.IsValid() && cells.bottomRow == cells.topRow && cells.rightColumn == cells.leftColumn &&
           cells.topRow < table->numRows() && cells.leftColumn < table->numColumns();
}
