#pragma once
// A layout of equal square-ish cells, left to right, wrapping into as many
// rows as its width needs: the height follows the width. Items whose
// widget is hidden take no cell.
#include <QLayout>
#include <QList>

class CKrFlowLayout : public QLayout
{
public:
    // itemSize: the edge of every cell, or -1 for a tool button's size at
    // the toolbar icon size.
    CKrFlowLayout(QWidget* parent, int margin, int spacing, int verticalSpacing, int itemSize);
    ~CKrFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Orientations(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    int VerticalSpacing() const { return m_verticalSpacing; }
    // The cell size.
    QSize ItemSize() const;

private:
    int Margin() const;
    int Columns(int width, const QSize& cell) const;
    // Places the visible items; answers the height used.
    int DoLayout(const QRect& rect);

    QList<QLayoutItem*> m_items;
    int m_verticalSpacing = 0;
    int m_itemSize = -1;
};
