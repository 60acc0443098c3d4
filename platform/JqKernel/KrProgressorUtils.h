#pragma once
// The kernel's busy indicator: a spinner with a text laid over a widget.
#include <QWidget>

class QLabel;
class QTimer;

namespace KrProgressorUtils {
class SpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    // A spinner covering the target widget (a child of it), not yet shown.
    static SpinnerWidget* Create(QWidget* target, const QString& text, bool dark);
    QString text() const;
    bool isDark() const { return m_dark; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SpinnerWidget(QWidget* target, const QString& text, bool dark);
    void advance();

    QLabel* m_label;
    QTimer* m_timer;
    QString m_text;
    int m_step = 0;
    bool m_dark;
};
} // namespace KrProgressorUtils
