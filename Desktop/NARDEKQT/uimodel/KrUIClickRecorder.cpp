/*
 * Turns a mouse button press into a short text naming the clicked element, keeps that text as the
 * last click and passes it to one replaceable sink. RecordUIClick filters the events, describe
 * builds the text by walking up the parent widgets, and text and sink live in function-local
 * statics created on first use.
 */
#include "KrUIClickRecorder.h"
#include <QAbstractButton>
#include <QDockWidget>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>

namespace {
KrUIClickSink& sink()
{
    static KrUIClickSink s;
    return s;
}

QString& lastClick()
{
    static QString s;
    return s;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString describe(QWidget* widget, const QPoint& position)
{
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        const int index = bar->tabAt(position);
        return QStringLiteral("tab %1: %2").arg(nameOf(bar), index >= 0 ? bar->tabText(index) : QString());
    }
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // The walk starts at the widget itself and the nearest container wins: a button in a group box
    // inside a dock reads as the group box alone, without the button.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* toolbar = qobject_cast<QToolBar*>(w))
            return QStringLiteral("toolbar %1: %2")
                .arg(nameOf(toolbar), button ? (button->text().isEmpty() ? nameOf(button) : button->text()) : QString());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            return QStringLiteral("group box %1").arg(group->title());
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return button ? QStringLiteral("dock %1: %2").arg(dock->windowTitle(), nameOf(button))
                          : QStringLiteral("dock %1").arg(dock->windowTitle());
        // Tested after the container types, so a floating dock, which is a window itself, is still
        // named.
        if (w->isWindow())
            break;
    }
    if (button)
        return QStringLiteral("button %1").arg(button->text().isEmpty() ? nameOf(button) : button->text());
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}
} // namespace

KrUIClickSink SetUIClickSink(KrUIClickSink newSink)
{
    KrUIClickSink old = std::move(sink());
    sink() = std::move(newSink);
    return old;
}

QString GetLastUIClick()
{
    return lastClick();
}

void RecordUIClick(QObject* receiver, QEvent* event)
{
    if (!receiver || !event || event->type() != QEvent::MouseButtonPress || !receiver->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(receiver);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Stored before the sink runs, so a sink that calls GetLastUIClick gets this press.
    lastClick() = describe(widget, mouse->pos());
    if (sink())
        sink()(lastClick());
}
