/*
 * Keeps one reusable label per tooltip type in a shared map and shows, hides or queries it.
 * Showing creates the label on first use, then sets its text, size and screen position in that
 * order. The queries look the label up without creating one, so a type never shown reads as
 * hidden, with empty text and a null position.
 */
#include "KrToolTip.h"
#include "KrOsnapPoint.h"
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <map>

namespace {
std::map<int, QPointer<QLabel>>& tooltips()
{
    static std::map<int, QPointer<QLabel>> labels;
    return labels;
}

QLabel* tooltipLabel(int type, bool create)
{
    // The QPointer turns null once its label is deleted, so the next show builds a new one.
    QPointer<QLabel>& label = tooltips()[type];
    if (!label && create) {
        label = new QLabel;
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setAutoFillBackground(true);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(2);
        label->setTextFormat(Qt::PlainText);
        // The label goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, label, &QObject::deleteLater);
    }
    return label;
}
} // namespace

QString CKrToolTip::GetTextToolTip(int kind)
{
    switch (kind) {
    case 5:
        return QApplication::translate("CKrToolTip", "Extended Intersection");
    case 7:
        return QApplication::translate("CKrToolTip", "Apparent Extended Intersection");
    default:
        return QString();
    }
}

QPoint CKrToolTip::GetSnapToolTipPosition(const QPoint& snap)
{
    // With a snap size of 10 the offset is 18, so a snap point at (100, 50) gives (118, 68).
    const int offset = CKrOsnapPoint::GetOsnapSize() + 8;
    return snap + QPoint(offset, offset);
}

void CKrToolTip::ShowToolTip(int type, const QString& text, const QPoint& position, QWidget* view)
{
    if (text.isEmpty()) {
        if (QLabel* label = tooltipLabel(type, false))
            label->hide();
        return;
    }
    // A QLabel cannot be built without a QApplication. Hiding is handled above because it never
    // creates a label.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QLabel* label = tooltipLabel(type, true);
    label->setText(text);
    // A reused label would otherwise keep the size of its former text.
    label->adjustSize();
    label->move(view ? view->mapToGlobal(position) : position);
    label->show();
}

bool CKrToolTip::IsToolTipVisible(int type)
{
    const QLabel* label = tooltipLabel(type, false);
    return label && label->isVisible();
}

QString CKrToolTip::GetToolTipText(int type)
{
    const QLabel* label = tooltipLabel(type, false);
    return label && label->isVisible() ? label->text() : QString();
}

QPoint CKrToolTip::GetToolTipScreenPosition(int type)
{
    const QLabel* label = tooltipLabel(type, false);
    // Unlike the text, the position is still answered while the label is hidden.
    return label ? label->pos() : QPoint();
}
