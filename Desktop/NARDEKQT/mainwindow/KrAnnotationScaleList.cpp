/*
 * Shows the annotation scales as a list inside a menu and prepares the scale text for a label.
 * FillScaleNames rebuilds the rows; the mouse and the keys then move currentItem, and a click,
 * Enter or ActivateCurrentItem all end in slot_itemClicked, where the choice is made.
 * signal_actionWidgetHoverd reports which menu entry the highlight is on, so that the keys can
 * leave the list at either end. The label part turns scale numbers into names and fits the result,
 * in parentheses, to the label's width.
 */
#include "KrAnnotationScaleList.h"
#include "KrThreadUtils.h"
#include "KrUtils.h"
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>

// KrStatusBarAnnotation.cpp: the choice made for the active drawing, a
// failure told on the command line.
void KrAnnotationChooseScaleGuarded(const QString& name, bool fit);

namespace {
QIcon annotationScaleBlankIcon()
{
    QPixmap blank(16, 16);
    // A new QPixmap holds undefined pixels until it is filled.
    blank.fill(Qt::transparent);
    return QIcon(blank);
}
} // namespace

CKrQtWidgetAnnotationScaleList::CKrQtWidgetAnnotationScaleList(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrQtWidgetAnnotationScaleList"));
    resize(274, 210);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    // The list takes no keyboard focus; the event filter does the key handling instead.
    listWidget->setFocusPolicy(Qt::NoFocus);
    listWidget->setFrameShape(QFrame::StyledPanel);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setEditTriggers(QAbstractItemView::EditKeyPressed);
    listWidget->setIconSize(QSize(16, 16));
    listWidget->setViewMode(QListView::ListMode);
    listWidget->setModelColumn(0);
    listWidget->setSelectionRectVisible(false);
    gridLayout->addWidget(listWidget, 0, 0, 1, 1);
    setWindowTitle(QCoreApplication::translate("CKrQtWidgetAnnotationScaleList", "Form"));

    // The filter watches both the widget and the list, so key presses reaching either one are
    // handled alike.
    installEventFilter(this);
    listWidget->installEventFilter(this);
    connect(listWidget, &QListWidget::itemClicked, this, &CKrQtWidgetAnnotationScaleList::slot_itemClicked);
    connect(listWidget, &QListWidget::itemEntered, this, &CKrQtWidgetAnnotationScaleList::slot_itemEntered);
    // Without mouse tracking, itemEntered would come only while a button is held, and hovering
    // would not move the highlight.
    listWidget->setMouseTracking(true);
}

// Rebuilds the list, marks the row named current and sets the height. With no names the list is
// left empty at its former height.
void CKrQtWidgetAnnotationScaleList::FillScaleNames(const QStringList& names, const QString& current, bool onLayout)
{
    listWidget->clear();
    // clear() deletes the items, so the old pointer must not outlive it.
    currentItem = nullptr;
    if (names.isEmpty())
        return;
    const QIcon blank = annotationScaleBlankIcon();
    int total = 0;
    if (onLayout) {
        const QString fit = QCoreApplication::translate("CKrQtWidgetAnnotationScaleList", "Scale to fit");
        auto* item = new QListWidgetItem(blank, fit, listWidget);
        item->setToolTip(fit);
        // The stored 0 is what tells this row from the scales, whose user data stays unset;
        // slot_itemClicked relies on it.
        item->setData(Qt::UserRole, 0);
        total = listWidget->sizeHintForRow(0);
    }
    QListWidgetItem* remembered = nullptr;
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(blank, name, listWidget);
        item->setToolTip(name);
        if (name == current) {
            // Every row keeps a 16-pixel icon, so that the rows are of one height.
            const QIcon mark = CKrUtils::GetIcon(72, 16, false);
            item->setIcon(mark.isNull() ? blank : mark);
            remembered = item;
        }
        // Row heights are added up only for short lists; from 100 names on, the sum is not used.
        if (names.size() < 100)
            total += listWidget->sizeHintForRow(listWidget->row(item));
    }
    // This moves the list's own current row, not the member currentItem, which stays null until
    // the mouse or a key sets it.
    if (remembered)
        listWidget->setCurrentItem(remembered);
    QScreen* screen = QGuiApplication::primaryScreen();
    const int half = screen ? screen->geometry().height() / 2 : 0;
    const int rows = listWidget->count();
    int height = half;
    // A short list gets its rows' height plus one average row: 10 rows of 18 pixels give 180 + 18
    // = 198. With half a screen at 540, a total of 600 is still shown whole, being within 100 of
    // it, while 700 is cut to 540 and scrolls. The division is safe from zero because names is not
    // empty here.
    if (names.size() < 100 && (total < half || qAbs(total - half) < 100))
        height = total + total / rows;
    listWidget->setFixedHeight(height);
}

void CKrQtWidgetAnnotationScaleList::ActivateCurrentItem()
{
    if (currentItem)
        slot_itemClicked(currentItem);
}

// currentItem is kept, but with nothing selected the next arrow key starts again from an end of
// the list.
void CKrQtWidgetAnnotationScaleList::ClearSelection()
{
    listWidget->clearSelection();
}

void CKrQtWidgetAnnotationScaleList::selectRow(int row)
{
    // A row out of range gives null and changes nothing, as with row -1 when the list is empty.
    QListWidgetItem* item = listWidget->item(row);
    if (!item)
        return;
    item->setSelected(true);
    listWidget->setCurrentItem(item);
    currentItem = item;
}

// Handles the pointer entering and leaving the list, and the keys. Returning true keeps the event
// from its target.
bool CKrQtWidgetAnnotationScaleList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listWidget) {
        if (event->type() == QEvent::Enter) {
            emit signal_actionWidgetHoverd(ScaleList);
            return true;
        }
        if (event->type() == QEvent::Leave) {
            listWidget->clearSelection();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int rows = listWidget->count();
    const bool nothingSelected = listWidget->selectedItems().isEmpty();
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        // With no highlight, Up enters from the bottom and Down from the top: in a list of 5 rows,
        // at row 4 or row 0.
        if (nothingSelected || !currentItem) {
            selectRow(rows - 1);
            emit signal_actionWidgetHoverd(ScaleList);
        } else {
            const int row = listWidget->row(currentItem);
            // Deselected before the edge test, so that no row stays highlighted when the highlight
            // moves on to another menu entry.
            currentItem->setSelected(false);
            if (row > 0) {
                selectRow(row - 1);
                emit signal_actionWidgetHoverd(ScaleList);
            } else {
                emit signal_actionWidgetHoverd(AutoScale); // the menu's last entry
            }
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Tab:
        if (nothingSelected || !currentItem) {
            selectRow(0);
            emit signal_actionWidgetHoverd(ScaleList);
        } else {
            const int row = listWidget->row(currentItem);
            currentItem->setSelected(false);
            if (row < rows - 1) {
                selectRow(row + 1);
                emit signal_actionWidgetHoverd(ScaleList);
            } else {
                emit signal_actionWidgetHoverd(EditScaleList); // "Scale list..."
            }
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentItem)
            slot_itemClicked(currentItem);
        break;
    case Qt::Key_Escape:
        emit signal_itemclicked(); // closes the menu
        break;
    default:
        break;
    }
    // Every key press is consumed, including keys that have no case above.
    return true;
}

void CKrQtWidgetAnnotationScaleList::slot_itemEntered(QListWidgetItem* item)
{
    listWidget->clearSelection();
    if (item)
        item->setSelected(true);
    // Keys pressed after hovering go on from the row under the mouse.
    currentItem = item;
    emit signal_actionWidgetHoverd(ScaleList);
}

void CKrQtWidgetAnnotationScaleList::slot_itemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    emit signal_itemclicked();
    const QString name = item->text();
    const QVariant data = item->data(Qt::UserRole);
    // Both tests are needed: an unset QVariant also converts to 0, so toInt alone would take every
    // scale for the fit row.
    const bool fit = data.isValid() && data.toInt() == 0;
    KrAnnotationChooseScaleGuarded(name, fit);
    emit scaleChosen(name, fit);
    // The fit row's text is a command, not a scale, so it is not sent as the new value.
    if (!fit)
        emit signal_updateScaleValue(name);
}

QString CKrAnnotationScaleLabel::Varies()
{
    return QCoreApplication::translate("CKrStatusBarImpl", "*VARIES*");
}

void CKrAnnotationScaleLabel::onUpdateScaleValue(const QString& value)
{
    // Widgets may be touched only on the main thread; a call from another one is dropped.
    if (!m_label || !KrThreadUtils::IsMainThread())
        return;
    const QFontMetrics metrics(m_label->font());
    // The reference widths are measured once and kept for the label's lifetime.
    if (!m_measured) {
        m_variesWidth = metrics.boundingRect(QStringLiteral("*VARIES*")).width();
        m_numberWidth = metrics.boundingRect(QStringLiteral("1000000000000")).width();
        m_closeWidth = metrics.boundingRect(QStringLiteral("0)")).width();
        m_measured = true;
    }
    if (value != m_lastValue || m_lastValueWidth == 0) {
        m_lastValue = value;
        m_lastValueWidth = metrics.boundingRect(value).width();
    }
    const bool varies = value == Varies();
    const int reference = varies ? m_variesWidth : m_numberWidth;
    // A value no wider than the reference gets its own width plus room for the bracket; a wider
    // one is held to the reference. With a reference of 90 and a bracket width of 10, a value of
    // 30 gives 40 and a value of 120 gives 90.
    m_label->setMinimumWidth(reference >= m_lastValueWidth ? m_lastValueWidth + m_closeWidth : reference);
    const QString tip = QLatin1Char('(') + value + QLatin1Char(')');
    QString text;
    if (varies) {
        text = tip;
    } else {
        const QString opened = QLatin1Char('(') + value;
        if (opened != m_lastOpened) {
            m_lastOpened = opened;
            m_lastElided = metrics.elidedText(opened, Qt::ElideRight, m_label->width());
        }
        // Added after shortening, so the closing bracket is not lost to the ellipsis; the tooltip
        // holds the full value.
        text = m_lastElided + QLatin1Char(')');
    }
    if (m_label->text() != text)
        m_label->setText(text);
    if (m_label->toolTip() != tip)
        m_label->setToolTip(tip);
}

bool CKrAnnotationScaleLabel::ScalesVary(const QVector<double>& customScales)
{
    // Each scale is compared with the first, so {1, 1, 0.5} varies. An empty list never enters the
    // loop, which keeps front() from being called on it, and does not vary.
    for (double scale : customScales)
        if (qAbs(scale - customScales.front()) > 1e-6)
            return true;
    return false;
}

QString CKrAnnotationScaleLabel::ScaleText(double s, const QVector<QPair<QString, double>>& scales,
                                          const QString& annotationName, double annotationValue, int precision)
{
    QString found;
    for (const auto& scale : scales) {
        if (qAbs(scale.second - s) <= 1e-6) {
            // Several names can share one value; when the annotation scale has this value too, its
            // name wins over the first match in the list.
            found = qAbs(annotationValue - s) <= 1e-6 && !annotationName.isEmpty() ? annotationName : scale.first;
            break;
        }
    }
    // A scale without a name is shown as a number: 0.3333 with precision 2 gives 0.33. Precision
    // is held between 0 and 8.
    return found.isEmpty() ? QString::number(s, 'f', qBound(0, precision, 8)) : found;
}
