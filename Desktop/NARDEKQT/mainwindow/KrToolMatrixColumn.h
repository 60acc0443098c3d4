#pragma once
// One column of the tool matrix's small view: rows stacked from the top, a
// spacer that keeps the chevron at the bottom edge, and optionally a
// separator line on the left. The matrix decides which rows go where; the
// column measures whether they fit and reports its chevron.
#include <QWidget>

class CKrMatrixToolbarWidget;
class QFrame;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

class CKrToolMatrixColumn : public QWidget
{
    Q_OBJECT
public:
    explicit CKrToolMatrixColumn(bool withSeparatorLine, QWidget* parent = nullptr);

    // Whether the row fits at the position (matrix rows before it, shown
    // ones counted) at the width: the running sum of heights and spacings
    // stays below the height left above the chevron, less 10.
    bool CanFitRow(CKrMatrixToolbarWidget* row, int index, int width) const;
    // Inserts the row at the position; with `overflow`, reports whether
    // some row from that position on no longer fits.
    void InsertRow(CKrMatrixToolbarWidget* row, int index, bool* overflow);
    // Takes the row out and unparents it; the column never deletes rows.
    void RemoveRow(CKrMatrixToolbarWidget* row);
    void RemoveAllRows();
    CKrMatrixToolbarWidget* RowAt(int index) const;
    int RowCount() const;
    bool IsEmpty() const { return RowCount() == 0; }
    bool ContainsRow(QWidget* widget) const;
    // The spacer takes the height the rows and the chevron leave of `avail`.
    void UpdateSpacer(int avail);
    // The matrix indices of the first and last row (0 and 0 when empty).
    void UpdateRowRange();
    int FirstRowIndex() const { return m_firstRowIndex; }
    int LastRowIndex() const { return m_lastRowIndex; }
    void SetFirstRowIndex(int index) { m_firstRowIndex = index; }
    void SetChevronVisible(bool visible);
    bool IsChevronVisible() const;
    bool IsChevronExpanded() const { return m_chevronExpanded; }
    // "up" or "down": the arrows the chevron shows.
    QString ChevronArrows() const { return m_chevronArrows; }
    QToolButton* Chevron() const { return m_chevron; }
    bool HasSeparatorLine() const { return m_separatorLine != nullptr; }
    // The chevron and the first row's preferred height.
    int MinimumHeight() const;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;
    int heightForWidth(int) const override { return -1; }

signals:
    // The chevron was pressed: the matrix shows or hides the columns from
    // the next one on.
    void chevronToggled(CKrToolMatrixColumn* column, bool expanded);

public slots:
    void OnChevronPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sum of heights and spacings down to and including the row at the
    // position (rows before it counted only while their toolbar shows).
    int RunningHeight(CKrMatrixToolbarWidget* row, int index, int width) const;
    int Available() const;
    void SetChevronArrows(const char* arrows);

    QVBoxLayout* m_rowsLayout = nullptr;
    QFrame* m_separatorLine = nullptr;
    QSpacerItem* m_spacer = nullptr;
    QToolButton* m_chevron = nullptr;
    bool m_chevronExpanded = false;
    int m_firstRowIndex = 0;
    int m_lastRowIndex = 0;
    QString m_chevronArrows;
};

// The matrix's arrow icon of that name ("right", "left", "up", "down") for
// the current colour theme.
QIcon KrMatrixArrowIcon(const QString& arrows);
