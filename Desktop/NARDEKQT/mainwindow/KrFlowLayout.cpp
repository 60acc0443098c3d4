/*
 * Arranges the visible widgets in a grid of equal cells, from left to right and then down, with as
 * many columns as the width allows. ItemSize gives the cell and Columns the count; heightForWidth
 * and DoLayout both use them, so the height asked for agrees with the placing. Hidden widgets take
 * no cell, and the rest close up.
 */
#include "KrFlowLayout.h"
#include "KrMatrixToolbarImpl.h"
#include "KrToolBars.h"
#include "KrUtils.h"
#include <QToolButton>
#include <QWidget>
#include <algorithm>

CKrFlowLayout::CKrFlowLayout(QWidget* parent, int margin, int spacing, int verticalSpacing, int itemSize)
    : QLayout(parent), m_verticalSpacing(verticalSpacing), m_itemSize(itemSize)
{
    setContentsMargins(margin, margin, margin, margin);
    setSpacing(spacing);
}

// A Qt layout owns its items and must delete them itself; deleting an item leaves its widget
// alone.
CKrFlowLayout::~CKrFlowLayout()
{
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

void CKrFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

// Qt walks a layout by raising the index until it gets null, so an index out of range must answer
// null.
QLayoutItem* CKrFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The item leaves the list, and whoever takes it has to delete it.
QLayoutItem* CKrFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// The constructor sets the four margins alike, so the left one speaks for all.
int CKrFlowLayout::Margin() const { return contentsMargins().left(); }

QSize CKrFlowLayout::ItemSize() const
{
    if (m_itemSize >= 0)
        return QSize(m_itemSize, m_itemSize);
    // A negative item size means measuring: a button that is never shown reports the size the
    // current style wants. It is made anew on each call, so a changed icon size counts from the
    // next layout on.
    QToolButton probe;
    const int icon = CKrUtils::GetToolbarsIconSize();
    probe.setIconSize(QSize(icon, icon));
    auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(krMatrixToolbar());
    if (matrix && matrix->IsSmallView())
        probe.setPopupMode(QToolButton::MenuButtonPopup);
    return probe.sizeHint();
}

int CKrFlowLayout::Columns(int width, const QSize& cell) const
{
    const int m = Margin();
    const int step = std::max(cell.width() + spacing(), 1);
    // The first cell needs no spacing, so it is taken off before dividing and added back as 1.
    // With width 200, margin 4, spacing 2 and cells 24 wide, 168 / 26 gives 6, so 7 columns. A
    // width too small for one cell still gives one column, and the step of at least 1 avoids a
    // division by zero.
    return std::max(width - 2 * m - cell.width(), 0) / step + 1;
}

int CKrFlowLayout::heightForWidth(int width) const
{
    if (m_items.isEmpty())
        return 0;
    const QSize cell = ItemSize();
    const int cols = Columns(width, cell);
    int visible = 0;
    QWidget* parent = parentWidget();
    // isVisibleTo tells whether the widget would show once the parent does, so the height is right
    // even before the parent appears.
    for (QLayoutItem* item : m_items)
        if (QWidget* widget = item->widget())
            visible += parent ? (widget->isVisibleTo(parent) ? 1 : 0) : (widget->isHidden() ? 0 : 1);
    // Rounds up: 15 visible widgets in 7 columns give (6 + 15) / 7 = 3 rows. With none visible the
    // result is 0, and the height drops to 0 without margins.
    const int rows = (cols - 1 + visible) / cols;
    if (rows == 0)
        return 0;
    return (rows - 1) * m_verticalSpacing + 2 * Margin() + rows * cell.height();
}

QSize CKrFlowLayout::sizeHint() const
{
    const int width = parentWidget() ? parentWidget()->width() : 0;
    return QSize(width, heightForWidth(width));
}

QSize CKrFlowLayout::minimumSize() const { return parentWidget() ? parentWidget()->minimumSize() : QSize(); }

int CKrFlowLayout::DoLayout(const QRect& rect)
{
    if (m_items.isEmpty())
        return heightForWidth(rect.width());
    const QSize cell = ItemSize();
    const int cols = Columns(rect.width(), cell);
    const int m = Margin();
    QWidget* parent = parentWidget();
    int k = 0;
    for (QLayoutItem* item : m_items) {
        QWidget* widget = item->widget();
        if (widget && (parent ? !widget->isVisibleTo(parent) : widget->isHidden()))
            continue;
        // Only placed items are counted in k, so the tenth one (k = 9) in 7 columns lands in
        // column 2 of row 1, both counted from 0.
        const int column = k % cols;
        const int row = k / cols;
        ++k;
        const QRect place(rect.left() + m + column * (cell.width() + spacing()),
                          rect.top() + m + row * (cell.height() + m_verticalSpacing), cell.width(), cell.height());
        // An item already in place is left alone, which spares it a needless geometry update.
        if (item->geometry() != place)
            item->setGeometry(place);
    }
    return heightForWidth(rect.width());
}

void CKrFlowLayout::setGeometry(const QRect& rect)
{
    const int height = DoLayout(rect);
    // The layout records the height its rows need, not the height it was offered.
    QLayout::setGeometry(QRect(rect.topLeft(), QSize(rect.width(), height)));
}
