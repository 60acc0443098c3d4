#pragma once
// The command library's in-place table editor, as far as shortcut keys and
// the ribbon's table buttons reach it: while a table cell is edited in a
// drawing, the editor's content manager gets every shortcut key first and
// may take it, and answers which table tools apply to the editing cells.
// The manager is registered by the editor (none until then: no table is
// ever edited).
#include "OdDbObject.h"

class CKrDocument;
class OdDbTable;
class QKeySequence;
class QObject;
class CKrTableEditor;

// A block of cells: rows top..bottom, columns left..right. All four -1
// stands for the editor's editing cells.
struct KrCellRange
{
    int topRow = -1;
    int leftColumn = -1;
    int bottomRow = -1;
    int rightColumn = -1;

    bool IsUnset() const { return topRow == -1 && leftColumn == -1 && bottomRow == -1 && rightColumn == -1; }
    // All four set and the bottom-right cell not before the top-left one.
    bool IsValid() const
    {
        return topRow >= 0 && leftColumn >= 0 && bottomRow >= topRow && rightColumn >= leftColumn;
    }
};

class KrContentManager
{
public:
    // What CanMerge answers: merge all and by row, all and by column, or
    // all three.
    enum MergeModes
    {
        kMergeNone = 0,
        kMergeByRow = 1,
        kMergeByColumn = 2,
        kMergeAny = 3
    };

    virtual ~KrContentManager() = default;
    // True when the editor took the key (the shortcut then runs nothing).
    virtual bool ProcessShortcuts(const QKeySequence& key) = 0;
    // The editor took the last key typed: the command line swallows it.
    virtual bool GetSkipLastKeyboardInput() const { return false; }
    // The editor the manager works for (null: no table, every tool off).
    virtual CKrTableEditor* Editor() const { return nullptr; }

    // The table tools over the cells (the editing cells for an unset
    // range). Cells outside the table, or a locked cell, turn a tool off:
    // merging needs two cells and no locked one; a data type needs cells
    // whose format is not locked, a formula cells whose content is not.
    virtual int CanMerge(const KrCellRange& range) const;
    // table: the editor's table when null.
    virtual bool CanEditDatatype(const OdDbObjectId& table, const KrCellRange& range) const;
    // checkLocked false: a content-locked cell does not matter.
    virtual bool CanSetFormula(const KrCellRange& range, bool checkLocked) const;
    virtual bool CanSetAutoFormula(const KrCellRange& range) const;

    // The ribbon's table tools over the cells (all four -1: the editing
    // cells). The editor answers; a manager without an editor offers none.
    virtual bool CanInsertLeft(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanInsertRight(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanInsertAbove(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanInsertBelow(const KrCellRange& /*range*/) const { return false; }
    // 2: every row (column) of the range can go.
    virtual int CanDeleteRows(const KrCellRange& /*range*/) const { return 0; }
    virtual int CanDeleteColumns(const KrCellRange& /*range*/) const { return 0; }
    virtual bool CanRowSizeEqually(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanColumnSizeEqually(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanUnMerge(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanEditFormat(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanInsertDataLink(const KrCellRange& /*range*/) const { return false; }
    virtual bool HasDataLink(const KrCellRange& /*range*/) const { return false; }
    virtual bool CanManageCellContent(const KrCellRange& /*range*/) const { return false; }

private:
    // The table opened for read and the cells inside it, or false.
    bool Resolve(const OdDbObjectId& tableId, const KrCellRange& range, OdSmartPtr<OdDbTable>& table,
                 KrCellRange& cells) const;
};

class CKrTableEditor
{
public:
    virtual ~CKrTableEditor() = default;
    virtual KrContentManager* ContentManager() = 0;
    // The table being edited (null without one).
    virtual OdDbObjectId GetTable() const { return OdDbObjectId(); }
    // The selection manager's editing cells (unset without a selection).
    virtual KrCellRange GetEditingCells() const { return KrCellRange(); }
    // The editor's interface object: slot UpdateToolBarAndMenu() and
    // signal UpdateRibbon() (null: the ribbon does not follow the editor).
    virtual QObject* GetInterface() const { return nullptr; }
    // The editor's cell-format and custom-list dialogs (the UI manager's);
    // false when the editor offers none.
    virtual bool InvokeCellFormatDlg() { return false; }
    virtual bool InvokeCustomListDlg() { return false; }
};

class CKrTableEditorManager
{
public:
    virtual ~CKrTableEditorManager() = default;
    // Whether a table of the document is being edited in place.
    virtual bool IsInTableEdit(CKrDocument* document) const = 0;
    virtual CKrTableEditor* GetActiveEditor() const = 0;
};

// The registered manager (not owned), or null.
CKrTableEditorManager* GetKrTableEditorManager();
void SetKrTableEditorManager(CKrTableEditorManager* manager);
