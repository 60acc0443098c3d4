/*
 * Lays a spinner over a target widget: a timer calls advance every 150 ms for the next frame, and
 * an event filter on the target keeps the overlay at the target's size. The label and the timer
 * are children of the spinner, so Qt deletes them with it.
 */
#include "KrProgressorUtils.h"
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace KrProgressorUtils {

SpinnerWidget* SpinnerWidget::Create(QWidget* target, const QString& text, bool dark)
{
    return target ? new SpinnerWidget(target, text, dark) : nullptr;
}

SpinnerWidget::SpinnerWidget(QWidget* target, const QString& text, bool dark)
    : QWidget(target), m_label(new QLabel(this)), m_timer(new QTimer(this)), m_text(text), m_dark(dark)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(dark ? QStringLiteral("background-color: rgba(43,43,43,200); color: #e6e6e6;")
                       : QStringLiteral("background-color: rgba(240,240,240,200); color: #5b5b5b;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
    setGeometry(target->rect());
    target->installEventFilter(this);
    connect(m_timer, &QTimer::timeout, this, &SpinnerWidget::advance);
    m_timer->start(150);
    // Fills the label at once; otherwise it would be blank for the first 150 ms.
    advance();
}

QString SpinnerWidget::text() const
{
    return m_text;
}

bool SpinnerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SpinnerWidget::advance()
{
    static const char* const frames[] = {"|", "/", "-", "\\"};
    // One arg call puts in both values, so a %1 inside the text stays as it is.
    m_label->setText(QStringLiteral("%1 %2").arg(QLatin1String(frames[m_step % 4]), m_text));
    ++m_step;
}

} // namespace KrProgressorUtils
