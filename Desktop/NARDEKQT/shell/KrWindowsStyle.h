/*
 * Declares a QStyle that passes its work to a second style object held by pointer. Callers see an
 * ordinary style, while the overrides below decide which questions reach the wrapped one. A
 * further QStyle virtual has to be overridden here before the wrapped style can answer it.
 */
#pragma once
// The application's style: a proxy over the best Windows style that the
// installed Qt offers ("windowsxp", else "windows", else the common style).
// It draws the dock-widget resize handle itself and forwards the rest.
#include <QCommonStyle>

// Deriving from QCommonStyle gives a complete style even for the virtuals that are not forwarded.
class CKrWindowsStyle : public QCommonStyle
{
    Q_OBJECT
public:
    CKrWindowsStyle();
    ~CKrWindowsStyle() override;

    // The pointer stays owned by this object and is valid only as long as it lives; callers must
    // not delete it.
    QStyle* GetWrappedStyle() const { return m_style; }

    void polish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void polish(QPalette& palette) override;
    void unpolish(QWidget* widget) override;
    void unpolish(QApplication* application) override;

    // The one override with drawing of its own; it still forwards every element except the resize
    // handle.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap, const QStyleOption* option) const override;
    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2, Qt::Orientation orientation,
                      const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;

private:
    // Owned, set in the constructor and deleted in the destructor. The forwarding methods use it
    // without a null check.
    QStyle* m_style;
};
