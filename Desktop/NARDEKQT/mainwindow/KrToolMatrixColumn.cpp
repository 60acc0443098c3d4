/*
 * Stacks the rows in a vertical layout whose last two items are a stretching spacer and a chevron
 * button, so a row's number is also its layout index. Inserting or removing a single row resizes
 * the spacer and rereads the matrix indices at both ends. Fit is judged by adding up row heights
 * for a given width, without waiting for Qt to lay anything out. A chevron press flips the
 * expanded state and goes out as a signal; the receiver does the rest.
 */
#include "KrToolMatrixColumn.h"
#include "KrMatrixToolbarWidget.h"
#include "KrSystemServices.h"
#include "KrUIItems.h"
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

QIcon KrMatrixArrowIcon(const QString& arrows)
{
    const CKrSystemServices* services = GetKrSystemServices();
    // Without registered services the light icons serve, as they do for theme values below 2; 2
    // and above take the dark ones.
    const bool light = !services || services->GetColorTheme() < 2;
    const QString path = QStringLiteral(":/images/svg_icons/%1/matrixtoolbar/%2Arrows.svg")
                             .arg(light ? QStringLiteral("light") : QStringLiteral("dark"), arrows);
    // Runs without the program's resources (the tests) show no icon.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

namespace {
// A row counts in the column's height while its toolbar shows in the matrix.
bool toolMatrixColumnRowShown(const CKrMatrixToolbarWidget* row)
{
    if (CKrUIToolbarItem* item = row->GetItem())
        return item->IsVisibleInToolMatrix();
    // A row without an item counts unless a call hid it. A newly made widget also reports
    // isHidden() but lacks the explicit flag, so it already takes height before its first show.
    return !(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide));
}
} // namespace

CKrToolMatrixColumn::CKrToolMatrixColumn(bool withSeparatorLine, QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // Qt's default constraint would raise the widget's minimum size to that of its layout. Without
    // it the column can become shorter than its rows, and overflow is found by measuring instead.
    m_rowsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    if (withSeparatorLine) {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->setSizeConstraint(QLayout::SetNoConstraint);
        m_separatorLine = new QFrame(this);
        m_separatorLine->setFrameShape(QFrame::VLine);
        m_separatorLine->setFrameShadow(QFrame::Raised);
        m_separatorLine->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        outer->addWidget(m_separatorLine);
        outer->addLayout(m_rowsLayout);
    } else {
        setLayout(m_rowsLayout);
    }
    // Spacer and chevron stay behind the rows because InsertRow never uses an index above
    // RowCount(). An item placed in front of the rows would break the match between row number and
    // layout index.
    m_spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_rowsLayout->addItem(m_spacer);
    m_chevron = new QToolButton(this);
    m_chevron->setObjectName(QStringLiteral("chevron"));
    m_chevron->setIconSize(QSize(60, 15));
    m_chevron->resize(60, 30);
    m_chevron->setFixedHeight(30);
    m_chevron->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_chevron->setAutoRaise(true);
    m_rowsLayout->addWidget(m_chevron);
    SetChevronArrows("down");
    m_chevron->hide();
    connect(m_chevron, &QToolButton::pressed, this, &CKrToolMatrixColumn::OnChevronPressed);
}

void CKrToolMatrixColumn::SetChevronArrows(const char* arrows)
{
    m_chevronArrows = QLatin1String(arrows);
    m_chevron->setIcon(KrMatrixArrowIcon(m_chevronArrows));
}

int CKrToolMatrixColumn::Available() const
{
    // The chevron's height is taken off even while it is hidden, so showing it later needs no new
    // measuring. A column 500 high with no margins leaves 500 - 30 - 10 = 460.
    const QMargins m = m_rowsLayout->contentsMargins();
    return height() - m_chevron->height() - m.top() - m.bottom() - 10;
}

int CKrToolMatrixColumn::RunningHeight(CKrMatrixToolbarWidget* row, int index, int width) const
{
    const int s = m_rowsLayout->spacing();
    int sum = s;
    for (int i = 0; i < index; ++i) {
        CKrMatrixToolbarWidget* before = RowAt(i);
        // A row that already stands above the position is skipped here, since its height is added
        // once at the end. That last addition is made even when the row itself is hidden.
        if (before && before != row && toolMatrixColumnRowShown(before))
            sum += before->RowHeightForWidth(width) + s;
    }
    return sum + row->RowHeightForWidth(width) + s;
}

bool CKrToolMatrixColumn::CanFitRow(CKrMatrixToolbarWidget* row, int index, int width) const
{
    // The comparison is strict: with 460 available and 400 used by the rows before, a row of 59
    // fits and one of 60 does not.
    return row && RunningHeight(row, index, width) < Available();
}

void CKrToolMatrixColumn::InsertRow(CKrMatrixToolbarWidget* row, int index, bool* overflow)
{
    if (!row)
        return;
    const int count = RowCount();
    // A negative or too large index appends the row after the last one.
    const int at = index < 0 || index > count ? count : index;
    if (row->parentWidget() != this)
        row->setParent(this);
    m_rowsLayout->insertWidget(at, row);
    UpdateSpacer(height());
    UpdateRowRange();
    if (!overflow)
        return;
    *overflow = false;
    // A widget's minimum width is 0 until someone sets it, so the column's width must be fixed
    // before overflow is asked for.
    const int width = minimumWidth();
    // Rows above the position keep their running height, so the check starts at the new row and
    // stops at the first that fails.
    for (int i = at; i < RowCount(); ++i) {
        CKrMatrixToolbarWidget* r = RowAt(i);
        if (RunningHeight(r, i, width) >= Available()) {
            *overflow = true;
            break;
        }
    }
}

void CKrToolMatrixColumn::RemoveRow(CKrMatrixToolbarWidget* row)
{
    if (!row || m_rowsLayout->indexOf(row) < 0)
        return;
    m_rowsLayout->removeWidget(row);
    // Unparenting hides the row and hands it to the caller; a row left as a child would be deleted
    // with the column.
    row->setParent(nullptr);
    UpdateSpacer(height());
    UpdateRowRange();
}

void CKrToolMatrixColumn::RemoveAllRows()
{
    // Each removal moves the next row to index 0, so the loop ends when no row is left.
    while (CKrMatrixToolbarWidget* row = RowAt(0)) {
        m_rowsLayout->removeWidget(row);
        row->setParent(nullptr);
    }
    UpdateRowRange();
}

CKrMatrixToolbarWidget* CKrToolMatrixColumn::RowAt(int index) const
{
    if (index < 0)
        return nullptr;
    int n = 0;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        auto* row = qobject_cast<CKrMatrixToolbarWidget*>(m_rowsLayout->itemAt(i)->widget());
        if (row && n++ == index)
            return row;
    }
    return nullptr;
}

int CKrToolMatrixColumn::RowCount() const
{
    int n = 0;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (qobject_cast<CKrMatrixToolbarWidget*>(m_rowsLayout->itemAt(i)->widget()))
            ++n;
    return n;
}

bool CKrToolMatrixColumn::ContainsRow(QWidget* widget) const { return widget && m_rowsLayout->indexOf(widget) >= 0; }

void CKrToolMatrixColumn::UpdateSpacer(int avail)
{
    int used = 0;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget* w = m_rowsLayout->itemAt(i)->widget();
        if (!w)
            continue;
        if (auto* row = qobject_cast<CKrMatrixToolbarWidget*>(w)) {
            if (toolMatrixColumnRowShown(row))
                used += row->RowHeightForWidth(width());
        } else if (w->isVisibleTo(this)) {
            // isVisibleTo() ignores whether the column itself is on screen, so a chevron due to
            // appear is counted beforehand.
            used += w->height();
        }
    }
    // With 500 available, rows of 120 and 80 and a chevron of 30, the spacer gets 270; rows that
    // need more leave it at 0. Qt applies a changed spacer once the layout is invalidated.
    m_spacer->changeSize(0, qMax(avail - used, 0), QSizePolicy::Minimum, QSizePolicy::Expanding);
    if (layout())
        layout()->invalidate();
}

void CKrToolMatrixColumn::UpdateRowRange()
{
    const int count = RowCount();
    if (count == 0) {
        // A single row with matrix index 0 gives the same range as an empty column; IsEmpty()
        // tells them apart.
        m_firstRowIndex = m_lastRowIndex = 0;
        return;
    }
    const auto indexOf = [](CKrMatrixToolbarWidget* row) {
        return row->GetItem() ? row->GetItem()->GetMatrixIndex() : 0;
    };
    m_firstRowIndex = indexOf(RowAt(0));
    m_lastRowIndex = indexOf(RowAt(count - 1));
}

void CKrToolMatrixColumn::SetChevronVisible(bool visible)
{
    // The visibility changes before the spacer is measured, because UpdateSpacer counts the
    // chevron only while it is visible. Hiding also collapses the state, without emitting
    // chevronToggled.
    m_chevron->setVisible(visible);
    UpdateSpacer(height());
    if (!visible) {
        m_chevronExpanded = false;
        SetChevronArrows("up");
    }
}

bool CKrToolMatrixColumn::IsChevronVisible() const { return m_chevron->isVisibleTo(const_cast<CKrToolMatrixColumn*>(this)); }

int CKrToolMatrixColumn::MinimumHeight() const
{
    CKrMatrixToolbarWidget* first = RowAt(0);
    return m_chevron->height() + (first ? first->sizeHint().height() : 0);
}

QSize CKrToolMatrixColumn::sizeHint() const { return QSize(width(), MinimumHeight()); }

void CKrToolMatrixColumn::setVisible(bool visible)
{
    if (m_separatorLine)
        m_separatorLine->setVisible(visible);
    if (!visible) {
        m_chevronExpanded = false;
        SetChevronArrows("up");
    }
    QWidget::setVisible(visible);
}

void CKrToolMatrixColumn::OnChevronPressed()
{
    // The state flips before the signal, so a receiver that asks IsChevronExpanded() gets the new
    // value. Expanded shows "down", collapsed "up".
    const bool wasExpanded = m_chevronExpanded;
    m_chevronExpanded = !m_chevronExpanded;
    SetChevronArrows(wasExpanded ? "up" : "down");
    emit chevronToggled(this, m_chevronExpanded);
}

void CKrToolMatrixColumn::resizeEvent(QResizeEvent* event)
{
    // A call without an event passes 0, which shrinks the spacer to nothing.
    UpdateSpacer(event ? height() : 0);
    QWidget::resizeEvent(event);
}
