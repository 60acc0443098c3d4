#pragma once
// The status bar's progress bar.
#include <QProgressBar>

// A progress bar that, while busy (range 0 to 0), shows its format as the
// caption when the format holds no placeholder ("%m", "%v", "%p").
class CKrQtProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
    QString text() const override;
};
