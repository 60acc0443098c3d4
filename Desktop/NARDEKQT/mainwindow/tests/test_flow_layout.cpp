// The flow layout of the tool matrix's rows.
#include "KrFlowLayout.h"
#include "KrUtils.h"
#include <QToolButton>
#include <QWidget>
#include <doctest/doctest.h>
#include <vector>

TEST_CASE("flow layout: columns from the width, rows from the visible items, cells in reading order")
{
    QWidget area;
    auto* layout = new CKrFlowLayout(&area, 1, 1, 1, 24);
    CHECK(layout->heightForWidth(100) == 0);
    CHECK(layout->itemAt(0) == nullptr);
    CHECK(layout->takeAt(-1) == nullptr);
    std::vector<QWidget*> cells;
    for (int i = 0; i < 8; ++i) {
        cells.push_back(new QWidget(&area));
        layout->addWidget(cells.back());
    }
    cells[3]->hide();
    // cols = (100 - 2 - 24) / 25 + 1 = 3; seven visible items in three rows.
    CHECK(layout->heightForWidth(100) == 2 * 1 + 2 + 3 * 24);
    CHECK(layout->count() == 8);
    CHECK(layout->hasHeightForWidth());
    CHECK(layout->expandingDirections() == Qt::Orientations());

    layout->setGeometry(QRect(10, 20, 100, 500));
    // The fourth visible item (the fifth widget) opens the second row.
    CHECK(cells[0]->geometry() == QRect(11, 21, 24, 24));
    CHECK(cells[2]->geometry() == QRect(11 + 2 * 25, 21, 24, 24));
    CHECK(cells[4]->geometry() == QRect(11, 21 + 25, 24, 24));
    CHECK(cells[5]->geometry() == QRect(11 + 25, 21 + 25, 24, 24));
    CHECK(cells[7]->geometry() == QRect(11, 21 + 2 * 25, 24, 24));
    CHECK(layout->geometry().height() == 76);

    // Narrower than one cell: still one column.
    CHECK(layout->heightForWidth(5) == 6 * 1 + 2 + 7 * 24);
    CHECK(layout->sizeHint() == QSize(area.width(), layout->heightForWidth(area.width())));

    // Without a fixed size the cell is a tool button's at the toolbar icon
    // size.
    CKrFlowLayout sized(nullptr, 0, 0, 0, -1);
    QToolButton probe;
    const int icon = CKrUtils::GetToolbarsIconSize();
    probe.setIconSize(QSize(icon, icon));
    CHECK(sized.ItemSize() == probe.sizeHint());
}
