#pragma once
// A label that draws its text turned by a quarter turn, reading from bottom
// to top: the caption of docked palettes, whose title bars run vertically.
#include <QLabel>

class CKrVerticalLabel : public QLabel
{
    Q_OBJECT
public:
    // Takes the parent's font, bold.
    explicit CKrVerticalLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The colour the text is drawn in, after the colour theme.
    static QColor TextColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
