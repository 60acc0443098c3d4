#pragma once
// The ribbon kit's styles, each a proxy over a base style:
//   CommonStyle  the kit's helpers (the two-line split of button texts);
//   OfficeStyle  a colour theme number (the program uses 15 and 17);
//   RibbonStyle  large ribbon buttons: the icon over a text of two lines.
#include <QProxyStyle>

namespace Qtitan {

class CommonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Over the base (the style takes it over), or over the application's
    // style by name.
    explicit CommonStyle(QStyle* base = nullptr);
    // Splits a text into two lines at the space nearest its middle (of two
    // equally near, the earlier one); the space itself goes. A text without
    // a space is the first line alone, the second is empty.
    static void splitString(const QString& text, QString& first, QString& second);
};

class OfficeStyle : public CommonStyle
{
    Q_OBJECT
public:
    explicit OfficeStyle(QStyle* base = nullptr);
    int getTheme() const { return m_theme; }
    void setTheme(int theme) { m_theme = theme; }

private:
    int m_theme = 0;
};

class RibbonStyle : public OfficeStyle
{
    Q_OBJECT
public:
    explicit RibbonStyle(QStyle* base = nullptr);
    // A tool button with its text under its icon shows the text in two
    // lines (splitString); menu items go through drawMenuItem first.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

protected:
    // A menu item drawn by a derived style: true when it drew it, false
    // leaves it to the base style.
    virtual bool drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
} // namespace Qtitan
