#pragma once
// The look of the sheet tabs: trapezoid tabs that open downwards, light grey
// tabs with white selected ones (product colours in the dark scheme), the
// current label bold without the usual shift, no frame or base line. A
// selected sheet is marked by QStyle::State_HasFocus in its tab option (the
// bar sets it while painting); State_Selected marks the current tab.
#include <QPolygon>
#include <QProxyStyle>

class CKrTabBarCommonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CKrTabBarCommonStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    void DrawTabShape(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void DrawTabLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    // The outline of a tab of that size, relative to its top-left corner.
    static QPolygon TabOutline(int width, int height);
    // The fill of a tab: selected (the selection mark) or not, in the
    // colour scheme (0 and 1 light).
    static QColor TabFill(bool selected, int colorScheme);
    // The colour of a label on a tab of that fill: the text colour given,
    // unless the product's text colour for the other kind of background
    // stands out more from the fill (a light label on a light tab is
    // unreadable).
    static QColor LabelColor(const QColor& text, const QColor& fill);
};

class CKrTabBarWinStyle : public CKrTabBarCommonStyle
{
    Q_OBJECT
public:
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
};
