/*
 * Keeps a table's grid of cells beside the block reference it derives from. The cells lie row by
 * row in one vector whose size stays rows times columns, so cell (row, column) is at row * columns
 * + column. Readers check the position through isCell, setters through cellForWrite, and the two
 * filer methods must handle the same fields in the same order.
 */
#include "OdDbTable.h"
#include "OdDbFiler.h"
#include "OdError.h"

ODKIT_DEFINE_MEMBERS(OdDbTable, OdDbBlockReference, nullptr)

void krSetHasClonedBlock(const OdDbTablePtr& table, bool cloned)
{
    if (table)
        table->m_hasClonedBlock = cloned;
}

OdResult OdDbTable::composeForLoad(OdDb::SaveType /*format*/, OdDb::DwgVersion /*version*/, OdDbAuditInfo* /*audit*/)
{
    // Tested before write access is asked for, so a refused table keeps its flag. A table outside
    // a database passes without a block.
    if (database() && blockTableRecord().isNull())
        return eKeyNotFound;
    assertWriteEnabled(false, false);
    m_hasClonedBlock = false;
    return eOk;
}

int OdDbTable::numRows() const
{
    assertReadEnabled();
    return m_rows;
}

int OdDbTable::numColumns() const
{
    assertReadEnabled();
    return m_columns;
}

void OdDbTable::setSize(int rows, int columns)
{
    if (rows < 0 || columns < 0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    // A new vector is needed because changing the column count moves cells: cell (1, 0) is at
    // index 3 with three columns but at index 5 with five. Cells beyond the smaller grid are
    // dropped.
    std::vector<Cell> cells(size_t(rows) * size_t(columns));
    for (int row = 0; row < rows && row < m_rows; ++row)
        for (int column = 0; column < columns && column < m_columns; ++column)
            cells[size_t(row) * columns + column] = m_cells[size_t(row) * m_columns + column];
    m_cells.swap(cells);
    m_rows = rows;
    m_columns = columns;
}

bool OdDbTable::isCell(int row, int column) const
{
    assertReadEnabled();
    return row >= 0 && column >= 0 && row < m_rows && column < m_columns;
}

int OdDbTable::cellDataType(int row, int column) const
{
    return isCell(row, column) ? m_cells[size_t(row) * m_columns + column].dataType : -1;
}

int OdDbTable::cellState(int row, int column) const
{
    return isCell(row, column) ? m_cells[size_t(row) * m_columns + column].state : 0;
}

OdDbTable::Cell& OdDbTable::cellForWrite(int row, int column)
{
    if (!isCell(row, column))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    return m_cells[size_t(row) * m_columns + column];
}

void OdDbTable::setCellDataType(int row, int column, int type)
{
    cellForWrite(row, column).dataType = type;
}

void OdDbTable::setCellState(int row, int column, int state)
{
    // Bits other than the two locks are masked off, so 0x13 is stored as 0x11.
    cellForWrite(row, column).state = state & (kContentLocked | kFormatLocked);
}

void OdDbTable::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbBlockReference::dwgOutFields(filer);
    filer->wrInt32(OdInt32(m_rows));
    filer->wrInt32(OdInt32(m_columns));
    // No cell count is written, since the reader gets it from rows times columns.
    for (const Cell& cell : m_cells) {
        filer->wrInt32(OdInt32(cell.dataType));
        filer->wrInt16(OdInt16(cell.state));
    }
}

OdResult OdDbTable::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbBlockReference::dwgInFields(filer);
    if (result != eOk)
        return result;
    const OdInt32 rows = filer->rdInt32();
    const OdInt32 columns = filer->rdInt32();
    // A grid of more than a million cells is not a table's.
    if (rows < 0 || columns < 0 || (columns > 0 && rows > 1000000 / columns))
        return eInvalidInput;
    // The cells are read into a local vector, so rejected counts leave the old grid in place.
    std::vector<Cell> cells(size_t(rows) * size_t(columns));
    for (Cell& cell : cells) {
        cell.dataType = filer->rdInt32();
        cell.state = filer->rdInt16() & (kContentLocked | kFormatLocked);
    }
    m_rows = rows;
    m_columns = columns;
    m_cells.swap(cells);
    return eOk;
}
