#pragma once
// Table entities: a block reference whose block holds the table's drawing.
// The entity library notes when the table's block was cloned with it.
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include <vector>

class OdDbTable : public OdDbBlockReference
{
    ODKIT_DECLARE_MEMBERS(OdDbTable)

    bool hasClonedBlock() const { return m_hasClonedBlock; }

    // After the table's groups were read in (from a drawing file or a list
    // of groups): the block they name is the table's own, no longer a clone
    // made with it. eKeyNotFound, and nothing changed, when a table in a
    // drawing names a block the drawing does not have.
    OdResult composeForLoad(OdDb::SaveType format, OdDb::DwgVersion version, OdDbAuditInfo* audit);

    // The grid of cells. Each cell keeps its data type (0 general) and its
    // lock state (kContentLocked, kFormatLocked, or both). Growing the grid
    // keeps the cells that stay; new cells are general and unlocked.
    enum CellState
    {
        kContentLocked = 0x01,
        kFormatLocked = 0x10
    };
    int numRows() const;
    int numColumns() const;
    void setSize(int rows, int columns);
    bool isCell(int row, int column) const;
    // -1 for a cell outside the grid.
    int cellDataType(int row, int column) const;
    int cellState(int row, int column) const;
    // A cell outside the grid throws eInvalidInput.
    void setCellDataType(int row, int column, int type);
    void setCellState(int row, int column, int state);

    // The grid goes with the object's fields (undo, copies).
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;

private:
    struct Cell
    {
        int dataType = 0;
        int state = 0;
    };
    Cell& cellForWrite(int row, int column);
    int m_rows = 0;
    int m_columns = 0;
    std::vector<Cell> m_cells;

    friend void krSetHasClonedBlock(const OdSmartPtr<OdDbTable>& table, bool cloned);
    bool m_hasClonedBlock = false;
};

using OdDbTablePtr = OdSmartPtr<OdDbTable>;

// The entity library's record that the table's block was cloned with it;
// a null table is left alone.
void krSetHasClonedBlock(const OdDbTablePtr& table, bool cloned);
