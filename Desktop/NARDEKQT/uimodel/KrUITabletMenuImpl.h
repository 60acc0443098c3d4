#pragma once
// Tablet menus: the "tablet_menus" section of a group file and the CUI
// "TabletMenuRoot" import.
//
//   <menu rows_num="2" columns_num="3" obsolete="true">
//       <row><item definition_ref="ID_LINE"/><item definition_ref=""/>...</row>
//       ...
//   </menu>
//
// A menu has no UID in the file (it gets a new one when added) and no
// override records.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include <vector>

class CKrXmlElement;

// Whether a grid of that size may be held: both numbers at least 0 and at
// most 32766 cells.
bool KrUITabletMenuSizeAllowed(qint64 rows, qint64 columns);

class CKrUITabletMenuImpl : public CKrUIItemImpl<CKrUITabletMenu>
{
public:
    CKrUITabletMenuImpl() = default;
    // Lets go of the definitions in its cells, as every item that refers to a
    // definition does, so that a group's definitions are no longer in use
    // when its definition collection deletes them.
    ~CKrUITabletMenuImpl() override;
    CKrUITabletMenuImpl(const CKrUITabletMenuImpl&) = delete;
    CKrUITabletMenuImpl& operator=(const CKrUITabletMenuImpl&) = delete;

    int GetRowsNumber() const override { return m_rowsNumber; }
    bool SetRowsNumber(int rows) override;
    int GetColumnsNumber() const override { return m_columnsNumber; }
    bool SetColumnsNumber(int columns) override;
    CKrUIItemDefinition* GetItem(int row, int column) const override;
    bool SetItem(int row, int column, CKrUIItemDefinition* definition) override;
    CKrString GetFirstItemName() const override;

    // Reads a "menu" element: the sizes, the cells row by row as stored
    // (definitions of the group, then of the main group), the obsolete
    // flag. False without group, and (nothing read) for sizes beyond the
    // grid's limit.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group);
    // Appends the menu's "menu" element. True.
    bool WriteXML(CKrXmlElement& parent) const;
    // A CUI "TabletMenu": "Rows" x "Columns" cells filled in row order from
    // the "TabletMenuItem" children (definitions of the group only). False
    // without group, and for sizes beyond the grid's limit.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);

private:
    using Row = std::vector<CKrUIItemDefinition*>;
    // Gives every row the grid's width and the grid its height (files may
    // hold shorter rows or fewer of them).
    void PadGrid();

    int m_rowsNumber = 0;
    int m_columnsNumber = 0;
    std::vector<Row> m_rows;
};

class CKrUITabletMenusCollectionImpl : public CKrUICollectionImpl<CKrUITabletMenusCollection, CKrUITabletMenuImpl>
{
public:
    CKrUITabletMenusCollectionImpl() : CKrUICollectionImpl(CKrString(QStringLiteral("TMI")), true) {}

    // Takes the menu out and empties its grid; not destroyed.
    bool Remove(CKrUITabletMenu* menu) override;

    // Reads every child "menu"; after a menu that cannot be read the rest is
    // not read (false). A menu of a size beyond the limit is logged and left
    // out; obsolete menus are not kept. Not merging, the menus held so far
    // go first.
    bool ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge);
    // Appends the element of every menu but the runtime ones. True.
    bool WriteXML(CKrXmlElement& section) const;
    // Every child "TabletMenu"; the result of the last one (true without).
    // A menu of a size beyond the limit is logged and left out.
    bool ImportCUI(const CKrXmlElement& root, CKrUIGroup* group);

protected:
    // A menu is held once.
    bool Accepts(const CKrUITabletMenuImpl& menu) const override;
};

inline CKrUITabletMenuImpl* KrUITabletMenuImpl(CKrUITabletMenu* menu)
{
    return static_cast<CKrUITabletMenuImpl*>(menu);
}
