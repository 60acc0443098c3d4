/*
 * Keeps tablet menus as grids of references to item definitions, and moves them between memory,
 * the group file and a CUI import. A menu stores its declared row and column numbers beside the
 * rows as they were read; a file may hold fewer cells than it declares, so lookups check both and
 * the setters pad the grid before they index or trim it. Cells take and give up definitions
 * through KrUISetDefinitionReference, and a cell is released before it is dropped. The collection
 * has each new menu fill itself, then either adds it or destroys it.
 */
#include "KrUITabletMenuImpl.h"
#include "KrUIModelServices.h"
#include "KrTestUtils.h"
#include "KrXmlTree.h"
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTabletMenus, "velmc.uimodel.tabletmenus")

constexpr qint64 kKrTabletMenuCellLimit = 32766;

void krTabletRelease(CKrUIItemDefinition*& cell)
{
    KrUISetDefinitionReference(cell, nullptr);
}

// A size attribute as a 64-bit number, so that a huge one is seen as such.
qint64 krTabletSize(const QString& text)
{
    bool ok = false;
    // Spaces around the number are dropped, and text that is no number gives 0. A value such as
    // 99999999999 stays whole here, so that with 2 rows the size check refuses it before it is
    // narrowed to int.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// A new menu from the UI manager's factory (KrUIDeleteItem destroys it).
CKrUITabletMenuImpl* krNewTabletMenu()
{
    CKrUITabletMenu* made = KrUICreateTabletMenu();
    // A factory object of another class cannot hold this grid, so it is destroyed and a plain menu
    // takes its place. Callers use the result without a null test.
    if (auto* menu = dynamic_cast<CKrUITabletMenuImpl*>(made))
        return menu;
    KrUIDeleteItem(made);
    return new CKrUITabletMenuImpl();
}
} // namespace

bool KrUITabletMenuSizeAllowed(qint64 rows, qint64 columns)
{
    if (rows < 0 || columns < 0)
        return false;
    // Dividing instead of multiplying keeps two huge 64-bit numbers from overflowing, and the test
    // for 0 rows guards the division. With 200 rows the quotient is 163, so 163 columns (32600
    // cells) pass and 164 (32800) do not.
    return rows == 0 || columns <= kKrTabletMenuCellLimit / rows;
}

CKrUITabletMenuImpl::~CKrUITabletMenuImpl()
{
    // Walks the rows as stored, not the declared sizes, so cells beyond those sizes are released
    // too.
    for (Row& row : m_rows)
        for (CKrUIItemDefinition*& cell : row)
            krTabletRelease(cell);
}

// Only ever grows the grid, with null cells; surplus rows and longer rows stay until one of the
// size setters trims them.
void CKrUITabletMenuImpl::PadGrid()
{
    if (m_rows.size() < size_t(m_rowsNumber))
        m_rows.resize(size_t(m_rowsNumber));
    for (Row& row : m_rows)
        if (row.size() < size_t(m_columnsNumber))
            row.resize(size_t(m_columnsNumber), nullptr);
}

bool CKrUITabletMenuImpl::SetRowsNumber(int rows)
{
    // This also refuses negative numbers, which the casts to size_t below would turn into huge
    // ones.
    if (!KrUITabletMenuSizeAllowed(rows, m_columnsNumber))
        return false;
    PadGrid();
    while (m_rows.size() > size_t(rows)) {
        // Popping a row drops only the pointers, so each cell gives up its definition first. Going
        // from 3 rows to 1, row 2 leaves and then row 1.
        for (CKrUIItemDefinition*& cell : m_rows.back())
            krTabletRelease(cell);
        m_rows.pop_back();
    }
    // Stored before the second PadGrid, which reads it to add the new rows at full width.
    m_rowsNumber = rows;
    PadGrid();
    return true;
}

bool CKrUITabletMenuImpl::SetColumnsNumber(int columns)
{
    if (!KrUITabletMenuSizeAllowed(m_rowsNumber, columns))
        return false;
    PadGrid();
    for (Row& row : m_rows) {
        // Each row is cut from its end, one released cell at a time: going from 4 columns to 2
        // drops column 3, then column 2. A row that was read longer than the declared width is cut
        // as well.
        while (row.size() > size_t(columns)) {
            krTabletRelease(row.back());
            row.pop_back();
        }
    }
    m_columnsNumber = columns;
    PadGrid();
    return true;
}

CKrUIItemDefinition* CKrUITabletMenuImpl::GetItem(int row, int column) const
{
    // The declared sizes alone are not enough: after reading a file, a cell inside them may have
    // no stored row or no stored slot, and counts as empty.
    if (row < 0 || column < 0 || row >= m_rowsNumber || column >= m_columnsNumber || size_t(row) >= m_rows.size())
        return nullptr;
    const Row& cells = m_rows[size_t(row)];
    return size_t(column) < cells.size() ? cells[size_t(column)] : nullptr;
}

bool CKrUITabletMenuImpl::SetItem(int row, int column, CKrUIItemDefinition* definition)
{
    if (row < 0 || column < 0 || row >= m_rowsNumber || column >= m_columnsNumber)
        return false;
    // Makes the row and the slot exist before they are indexed, since a file may have stored
    // fewer.
    PadGrid();
    KrUISetDefinitionReference(m_rows[size_t(row)][size_t(column)], definition);
    return true;
}

CKrString CKrUITabletMenuImpl::GetFirstItemName() const
{
    const CKrUIItemDefinition* first = GetItem(0, 0);
    return first ? first->GetName() : CKrString();
}

bool CKrUITabletMenuImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    const qint64 rows = krTabletSize(element.attribute(QStringLiteral("rows_num")));
    const qint64 columns = krTabletSize(element.attribute(QStringLiteral("columns_num")));
    if (!KrUITabletMenuSizeAllowed(rows, columns))
        return false;
    m_rowsNumber = int(rows);
    m_columnsNumber = int(columns);
    // Rows are appended to m_rows, so the grid is expected to be empty at this point. They keep
    // the length the file gives them, whatever the declared sizes say.
    for (const CKrXmlElement* rowElement : element.childElements(QStringLiteral("row"))) {
        m_rows.emplace_back();
        Row& row = m_rows.back();
        for (const CKrXmlElement* item : rowElement->childElements(QStringLiteral("item"))) {
            CKrUIItemDefinition* definition =
                KrUIResolveDefinitionRef(group, CKrString(item->attribute(QStringLiteral("definition_ref"))));
            // The slot has to exist, as null, before the reference is set, because the call works
            // on the slot itself.
            row.push_back(nullptr);
            KrUISetDefinitionReference(row.back(), definition);
        }
    }
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

bool CKrUITabletMenuImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& menu = parent.appendElement(QStringLiteral("menu"));
    menu.setAttribute(QStringLiteral("rows_num"), QString::number(m_rowsNumber));
    menu.setAttribute(QStringLiteral("columns_num"), QString::number(m_columnsNumber));
    if (KrDoctest::IsAssertFuncSet() && size_t(m_rowsNumber) != m_rows.size())
        KrDoctest::GetAssertFunc()("m_iRowsNumber == m_Rows.size()", "Desktop/NARDEKQT/KrUITabletMenuImpl", __LINE__);
    for (int r = 0; r < m_rowsNumber; ++r) {
        CKrXmlElement& rowElement = menu.appendElement(QStringLiteral("row"));
        // The row element is already there, so a missing stored row leaves one empty "row" element
        // and ends the menu's rows. A short row ends the same way, with one "item" that has no
        // reference.
        if (size_t(r) >= m_rows.size())
            break;
        const Row& row = m_rows[size_t(r)];
        for (int c = 0; c < m_columnsNumber; ++c) {
            CKrXmlElement& item = rowElement.appendElement(QStringLiteral("item"));
            if (size_t(c) >= row.size())
                break;
            const CKrUIItemDefinition* definition = row[size_t(c)];
            // An empty cell is written with an empty reference, so that the cells after it keep
            // their columns when read back.
            item.setAttribute(QStringLiteral("definition_ref"), definition ? QString(definition->GetId()) : QString());
        }
    }
    if (IsObsolete())
        menu.setAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
    return true;
}

bool CKrUITabletMenuImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    const qint64 rows = krTabletSize(element.attribute(QStringLiteral("Rows")));
    const qint64 columns = krTabletSize(element.attribute(QStringLiteral("Columns")));
    if (!KrUITabletMenuSizeAllowed(rows, columns))
        return false;
    m_rowsNumber = int(rows);
    m_columnsNumber = int(columns);
    const std::vector<CKrXmlElement*> items = element.childElements(QStringLiteral("TabletMenuItem"));
    size_t next = 0;
    for (int r = 0; r < m_rowsNumber; ++r) {
        m_rows.emplace_back(size_t(m_columnsNumber), nullptr);
        for (int c = 0; c < m_columnsNumber && next < items.size(); ++c) {
            // The counter moves on even when the item names no macro, which leaves that cell
            // empty. In a grid of 2 x 3 with 4 items, row 0 takes items 0 to 2, row 1 takes item 3
            // and keeps two null cells; items beyond the grid are ignored.
            const CKrXmlElement* menuItem = items[next++]->firstChildElement(QStringLiteral("MenuItem"));
            const CKrXmlElement* macroRef = menuItem ? menuItem->firstDescendant(QStringLiteral("MacroRef")) : nullptr;
            const CKrString id(macroRef ? macroRef->attribute(QStringLiteral("MenuMacroID")) : QString());
            CKrUIItemDefinition* definition = id.isEmpty() ? nullptr : group->GetItemDefinitions()->Find(id);
            KrUISetDefinitionReference(m_rows.back()[size_t(c)], definition);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

bool CKrUITabletMenusCollectionImpl::Accepts(const CKrUITabletMenuImpl& menu) const
{
    // Compares addresses, so two menus with equal grids can both be held.
    for (const CKrUITabletMenuImpl* held : Items())
        if (held == &menu)
            return false;
    return true;
}

bool CKrUITabletMenusCollectionImpl::Remove(CKrUITabletMenu* menu)
{
    if (!CKrUICollectionImpl::Remove(menu))
        return false;
    // The menu lives on after its removal and would otherwise still refer to its definitions. Its
    // row and column numbers stay.
    for (int r = 0; r < menu->GetRowsNumber(); ++r)
        for (int c = 0; c < menu->GetColumnsNumber(); ++c)
            menu->SetItem(r, c, nullptr);
    return true;
}

bool CKrUITabletMenusCollectionImpl::ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge)
{
    // This comes before the test for a missing section, so reading without merging empties the
    // list even when there is nothing to read. Remove shortens the list, which is why index 0 is
    // taken each time.
    if (!merge)
        while (GetCount() > 0) {
            CKrUITabletMenuImpl* menu = Items()[0];
            Remove(menu);
            KrUIDeleteItem(menu);
        }
    if (!section)
        return true;
    bool result = true;
    for (const CKrXmlElement* element : section->childElements(QStringLiteral("menu"))) {
        CKrUITabletMenuImpl* menu = krNewTabletMenu();
        menu->SetGroup(group);
        // The size is tested here first, so that a menu that is too big is skipped without turning
        // the result false; ReadXML would report it as a failure and end the reading.
        if (result && !KrUITabletMenuSizeAllowed(krTabletSize(element->attribute(QStringLiteral("rows_num"))),
                                                 krTabletSize(element->attribute(QStringLiteral("columns_num"))))) {
            qCWarning(lcTabletMenus).noquote()
                << "A tablet menu of" << element->attribute(QStringLiteral("rows_num")) << "x"
                << element->attribute(QStringLiteral("columns_num")) << "cells is left out";
            KrUIDeleteItem(menu);
            continue;
        }
        result = result && menu->ReadXML(*element, group);
        if (!result || menu->IsObsolete() || !Add(menu))
            KrUIDeleteItem(menu);
    }
    return result;
}

bool CKrUITabletMenusCollectionImpl::WriteXML(CKrXmlElement& section) const
{
    for (const CKrUITabletMenuImpl* menu : Items())
        if (!menu->IsRuntime())
            menu->WriteXML(section);
    return true;
}

bool CKrUITabletMenusCollectionImpl::ImportCUI(const CKrXmlElement& root, CKrUIGroup* group)
{
    bool result = true;
    for (const CKrXmlElement* element : root.childElements(QStringLiteral("TabletMenu"))) {
        CKrUITabletMenuImpl* menu = krNewTabletMenu();
        result = menu->ImportCUI(*element, group);
        if (!result) {
            qCWarning(lcTabletMenus).noquote() << "The CUI tablet menu" << element->attribute(QStringLiteral("UID"))
                                               << "of" << element->attribute(QStringLiteral("Rows")) << "x"
                                               << element->attribute(QStringLiteral("Columns")) << "cells is left out";
            KrUIDeleteItem(menu);
            continue;
        }
        if (!Add(menu))
            KrUIDeleteItem(menu);
    }
    return result;
}
