#pragma once
// Stand-ins of the click log's cases for widget classes of other folders,
// which the log knows by class name only.
#include <QWidget>

// In a namespace of their own: the program links the real classes too.
namespace KrClickLogStandIns {

class NewCKrPaletteTitleBarWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class CKrDrawingTabCtrl : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class CKrRibbonSliderBaseImpl : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
} // namespace KrClickLogStandIns
