// The sheet tab bar's mouse: clicks that wait one double-click interval,
// Ctrl and Shift selections, dragging sheets to move or copy them, renaming
// in place; and the bar's painting with the selection mark and the drop
// arrow.
#include "KrSheetTabWidget.h"
#include "KrDocumentsSupport.h"
#include "KrLayoutRenameEditor.h"
#include "KrSheetTabStyle.h"
#include "KrTestUtils.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTab>
#include <QTimer>
#include <algorithm>

// --- events ----------------------------------------------------------------------------

bool CKrTabBar::event(QEvent* event)
{
    // Left-button events end here and never reach QTabBar, so a press does not switch tabs at
    // once; that waits for the click timer. Other buttons, and a disabled bar, are left to
    // QTabBar::event.
    if (isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The keyboard's modifiers as the event saw them.
            m_eventModifiers = int(mouse->modifiers());
            // A move event has no button of its own, so the held buttons count; m_leftButtonDown
            // keeps a drag alive when the event reports none.
            const bool left = event->type() == QEvent::MouseMove ? bool(mouse->buttons() & Qt::LeftButton) || m_leftButtonDown
                                                                 : mouse->button() == Qt::LeftButton;
            if (!left)
                break;
            if (event->type() == QEvent::MouseButtonPress)
                onMousePressEvent(mouse);
            else if (event->type() == QEvent::MouseButtonRelease)
                onMouseReleaseEvent(mouse);
            else if (event->type() == QEvent::MouseButtonDblClick)
                onMouseDblClickEvent();
            else
                onMouseMoveEvent(mouse);
            event->accept();
            return true;
        }
        default:
            break;
        }
    }
    return QTabBar::event(event);
}

void CKrTabBar::StartClickTimer()
{
    QTimer::singleShot(QApplication::doubleClickInterval(), this, &CKrTabBar::onDblClickTimeOut);
}

void CKrTabBar::onMousePressEvent(QMouseEvent* mouseEvent)
{
    m_leftButtonDown = true;
    m_pressModifiers = m_eventModifiers;
    m_pressedTab = tabAt(mouseEvent->pos());
    if (m_pressModifiers != Qt::NoModifier)
        return;
    // A selected tab is not queued on the press: a drag of the selection may start here, and
    // onMouseMoveEvent ignores moves while a click is pending. The release queues it instead.
    if (m_selection.contains(m_pressedTab))
        return;
    m_pendingClicks << m_pressedTab;
    StartClickTimer();
}

// Of several quick clicks the last one counts. Presses on tab 2 and then tab 5 queue {2, 5}: the
// first timer takes 2, sees 5 still waiting and does nothing; the second takes 5 and makes it
// current.
void CKrTabBar::onDblClickTimeOut()
{
    if (m_pendingClicks.isEmpty())
        return;
    const int tab = m_pendingClicks.takeFirst();
    if (m_pendingClicks.isEmpty() && tab >= 0)
        setCurrentIndex(tab);
}

// A double click does not wait for the timer: it takes the queued click, makes that tab current
// and then opens the editor. The timer later finds the queue empty and returns.
void CKrTabBar::onMouseDblClickEvent()
{
    if (m_pressModifiers != Qt::NoModifier || m_eventModifiers != Qt::NoModifier)
        return;
    if (!m_pendingClicks.isEmpty()) {
        const int tab = m_pendingClicks.takeFirst();
        if (m_pendingClicks.isEmpty() && tab >= 0)
            setCurrentIndex(tab);
    }
    onDblClick();
}

void CKrTabBar::onMouseMoveEvent(QMouseEvent* mouseEvent)
{
    // A plain press on an unselected tab can turn into a drag only after its queued click has been
    // settled by the timer.
    if (!m_leftButtonDown || !m_pendingClicks.isEmpty())
        return;
    m_dropTarget = tabAt(mouseEvent->pos());
    // Position 0 belongs to the model layout, which is neither dragged nor dropped on; -1 is a
    // spot beside the tabs.
    if (m_dropTarget <= 0 || m_pressedTab <= 0) {
        if (m_arrow)
            m_arrow->hide();
        setCursor(Qt::ArrowCursor);
        return;
    }
    const QRect target = tabRect(m_dropTarget);
    const int x = mouseEvent->pos().x();
    // For a tab from 100 to 199, x = 140 gives 40 < 59 and drops before it; x = 150 gives 50 < 49,
    // which is false, and drops after it.
    m_dropBefore = (x - target.left()) < (target.right() - x);
    setCursor(m_eventModifiers == Qt::ControlModifier ? Qt::DragCopyCursor : Qt::DragMoveCursor);
    // Painting at once lets paintEvent place the arrow before it is first shown.
    repaint();
    if (m_arrow && m_arrow->isHidden())
        m_arrow->show();
}

void CKrTabBar::RebuildAfterDrop()
{
    m_rebuildEnabled = true;
    QTabBarKr::setAutoSlideTabBarTab(this, false);
    m_tabWidget->UpdateTabs();
    QTabBarKr::setAutoSlideTabBarTab(this, true);
}

void CKrTabBar::onMouseReleaseEvent(QMouseEvent* mouseEvent)
{
    // The target is taken and cleared ahead of the early returns, so a later release cannot act on
    // an old one.
    const int target = m_dropTarget;
    m_dropTarget = -1;
    if (m_arrow)
        m_arrow->hide();
    setCursor(Qt::ArrowCursor);
    // The second release of a double click ends here: the first release cleared the flag and the
    // double click does not set it again.
    if (!m_leftButtonDown)
        return;
    m_leftButtonDown = false;
    const int first = m_pressedTab;
    m_pressedTab = tabAt(mouseEvent->pos());
    const int modifiers = m_eventModifiers;

    if (target < 0) {
        if (m_pressedTab != first)
            return;
        if (m_pressModifiers != Qt::NoModifier) {
            if (m_pressedTab >= 0 && m_pressModifiers == modifiers) {
                if (modifiers == Qt::ControlModifier) {
                    if (m_selection.contains(m_pressedTab))
                        m_selection.removeAll(m_pressedTab);
                    else
                        m_selection << m_pressedTab;
                } else if (modifiers == Qt::ShiftModifier) {
                    m_selection.clear();
                    const int from = currentIndex();
                    // The range runs either way from the current tab: current 4 and a click on 2
                    // give 4, 3, 2.
                    const int step = m_pressedTab >= from ? 1 : -1;
                    for (int i = from;; i += step) {
                        m_selection << i;
                        if (i == m_pressedTab)
                            break;
                    }
                }
            }
            update();
            return;
        }
        if (modifiers == Qt::NoModifier && m_selection.contains(m_pressedTab)) {
            m_pendingClicks << m_pressedTab;
            StartClickTimer();
        }
        return;
    }

    if (!m_pendingClicks.isEmpty() || first <= 0 || target <= 0)
        return;
    // The whole selection travels only if the drag starts on one of several selected tabs.
    // Selection {4, 0, 2} dragged by 2 becomes {2, 4}: the model tab drops out and tab order
    // replaces click order.
    QList<int> sheets;
    if (m_selection.size() < 2 || !m_selection.contains(first)) {
        sheets = {first};
    } else {
        sheets = m_selection;
        sheets.removeAll(0);
        std::sort(sheets.begin(), sheets.end());
    }
    const bool rebuild = m_rebuildEnabled;
    // While this is off UpdateTabs returns at once, so the tabs are rebuilt once, by
    // RebuildAfterDrop.
    m_rebuildEnabled = false;
    // A drop on tab 3 gives 3 on its left half and 4 on its right; for the last tab that is one
    // past the end.
    const int position = m_dropBefore ? target : target + 1;
    if (modifiers == Qt::ControlModifier)
        CopySheets(sheets, position, QList<bool>());
    else
        MoveSheets(sheets, position);
    RebuildAfterDrop();
    m_rebuildEnabled = rebuild;
}

// --- renaming in place -----------------------------------------------------------------

void CKrTabBar::onDblClick()
{
    if (m_pressedTab < 1)
        return;
    // The name comes from the layout, since the tab text may be shortened or padded with spaces.
    const QString name = LayoutNameOf(m_pressedTab);
    CKrLayoutRenameEditor* face = KrCreateLayoutRenameEditor(m_pressedTab, this);
    QLineEdit* editor = face ? face->GetLineEdit() : nullptr;
    if (!editor)
        return;
    QFont bold = font();
    bold.setWeight(75);
    editor->setFont(bold);
    // QLineEdit's own textChanged carries no index, so this signal must be declared by the editor.
    // The string form is matched at run time: a changed signature still compiles and then merely
    // logs a warning.
    connect(editor, SIGNAL(textChanged(QString, int)), this, SLOT(OnTabRenamingTextChanged(QString, int)));
    connect(editor, &QLineEdit::editingFinished, this, &CKrTabBar::OnTabRenamingFinished);
    editor->setFrame(false);
    editor->selectAll();
    editor->show();
    face->SetStartName(name);
    editor->selectAll();
    if (CKrTestUtils::IsGUIEnabled())
        editor->setFocus();
}

void CKrTabBar::OnTabRenamingTextChanged(const QString& text, int index)
{
    const QRect r = tabRect(index);
    setTabText(index, text);
    if (auto* editor = qobject_cast<QWidget*>(sender())) {
        // The editor keeps clear of both slanted sides. With height 24, d is 10; a tab at 50 with
        // a width hint of 120 puts the editor from 60 to 159.
        const int d = r.height() / 3 + 2;
        QRect geometry;
        geometry.setLeft(r.left() + d);
        geometry.setRight(r.left() + tabSizeHint(index).width() - d - 1);
        geometry.setTop(r.top());
        geometry.setBottom(r.bottom());
        editor->setGeometry(geometry);
    }
    m_tabWidget->FitWidth();
}

void CKrTabBar::OnTabRenamingFinished()
{
    if (!Database())
        return;
    const bool follows = m_selectionFollowsCurrent;
    m_selectionFollowsCurrent = false;
    // The rebuild writes the drawing's layout names over the typed text; with the flag off it
    // leaves the selection as it was.
    m_tabWidget->UpdateTabs();
    m_selectionFollowsCurrent = follows;
}

// --- painting --------------------------------------------------------------------------

void CKrTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    QPainter painter(this);
    // The tabs are drawn again over QTabBar's painting, now with State_HasFocus as the selection
    // mark. It is cleared on the others so that real focus cannot pass for selection.
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        if (m_selection.contains(i))
            option.state |= QStyle::State_HasFocus;
        else
            option.state &= ~QStyle::State_HasFocus;
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
    if (m_arrow && m_leftButtonDown && m_pressedTab > 0 && m_dropTarget > 0) {
        const QRect t = tabRect(m_dropTarget);
        const QSize size = m_arrow->size();
        // The arrow is a window of its own, hence the global position. At width 15 and a tab from
        // 100 to 199 it starts at 93 or 193, centred on the chosen edge.
        const QPoint corner = m_dropBefore ? QPoint(t.left() - size.width() / 2, t.top() - size.height())
                                           : QPoint(t.right() - size.width() / 2 + 1, t.top() - size.height());
        m_arrow->move(mapToGlobal(corner));
    }
}

CKrTabBar::ArrowWidget::ArrowWidget(QWidget* parent) : QWidget(parent) {}

void CKrTabBar::ArrowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::red));
    painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect r = rect();
    QPainterPath path;
    path.moveTo(r.width(), 0);
    path.lineTo(0, 0);
    path.lineTo(r.width() / 2, r.height());
    path.closeSubpath();
    painter.drawPath(path);
}
