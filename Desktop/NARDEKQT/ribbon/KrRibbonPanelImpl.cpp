/*
 * Turns a panel definition into a ribbon group of rows, a popup for the rows flagged as lying
 * behind the panel break, and a preview in which items are selected instead of run. Each visible
 * row is wrapped in a control the group can hold, while flagged rows are collected first and moved
 * into the popup once all definitions are read. The group's option button opens the popup below
 * the panel, and the popup hides itself by a timer after the mouse leaves. The preview builds its
 * rows by the same rule but has no popup; its selection is shared by clicks, lookups by id and the
 * painting of the frame.
 */
#include "KrRibbonPanelImpl.h"
#include "KrProductStyle.h"
#include "KrRibbonRowImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
const char* const kRibbonStyleProperty = "KR-PROPERTY-USE-RIBBON-STYLE";

// Themes 0 and 1 count as light, and so does a state without system services; from 2 on the style
// is dark.
bool darkUIStyle()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetColorTheme() > 1;
}
} // namespace

RibbonRowControl::RibbonRowControl(Qtitan::RibbonGroup* group, QWidget* row) : Qtitan::RibbonWidgetControl(group, false)
{
    // The control's action (not the row's owner: the group owns the
    // control, the control its action).
    auto* action = new QWidgetAction(this);
    action->setIcon(QIcon());
    action->setText(QString());
    setContentWidget(row);
    setDefaultAction(action);
}

// --- panel --------------------------------------------------------------------------------------

CKrRibbonPanelImpl::CKrRibbonPanelImpl(Qtitan::RibbonPage* page, const QString& title, int contextualType)
    : CKrRibbonWidget(nullptr), m_contextualType(contextualType)
{
    setTitle(title);
    if (page)
        page->addGroup(this);
}

CKrRibbonPanelImpl::~CKrRibbonPanelImpl() = default;

// Rows are sorted by their own break flag, not by their position. An empty row without the flag
// gets no control, so indexes here and in GetRow can differ: with three definitions of which the
// second is empty, GetRow(1) is the third. A null panel or collection builds nothing.
void CKrRibbonPanelImpl::BuildFromDefinition(CKrUIRibbonPanel* panel)
{
    CKrUIRibbonRowCollection* rows = panel ? panel->GetRows() : nullptr;
    bool anyAfterBreak = false;
    for (unsigned i = 0; rows && i < rows->GetCount(); ++i) {
        CKrUIRibbonRow* definition = rows->GetAt(i);
        if (!definition)
            continue;
        auto* row = new CKrRibbonRowImpl;
        row->Build(definition, this);
        if (definition->GetPanelBreak()) {
            // Set even when the flagged row turns out empty, so the option button and the popup
            // then exist without a row to show.
            anyAfterBreak = true;
            m_overflowRows.push_back(row);
            continue;
        }
        // Nothing but the trailing spacer: no row.
        if (row->GetLayout()->count() < 2) {
            delete row;
            continue;
        }
        addControl(new RibbonRowControl(this, row));
    }
    if (!anyAfterBreak)
        return;
    setOptionButtonVisible(true);
    auto* panelBreak = new CKrRibbonPanelBreakImpl(this);
    m_panelBreak = panelBreak;
    panelBreak->SetTitle(CKrString(title()));
    panelBreak->setProperty(kRibbonStyleProperty, true);
    // An empty row is not laid out but still becomes a child of the popup, which deletes it along
    // with itself; otherwise nothing would own it.
    for (CKrRibbonRowImpl* row : m_overflowRows) {
        if (row->GetLayout()->count() > 1)
            panelBreak->AddRow(row);
        else
            row->setParent(panelBreak);
    }
    ConnectOptionButton();
}

// The old connection is dropped first, so repeated calls leave one connection and a click opens
// the popup once. Both callers make the option button visible before they come here.
void CKrRibbonPanelImpl::ConnectOptionButton()
{
    disconnect(m_optionConnection);
    m_optionConnection = connect(optionButtonAction(), &QAction::triggered, this, &CKrRibbonPanelImpl::ShowPanelBreak);
}

void CKrRibbonPanelImpl::ShowPanelBreak()
{
    KrRibbonGuarded([this] {
        if (!m_panelBreak)
            return;
        QWidget* parent = parentWidget();
        const QPoint local(geometry().left(), geometry().bottom() - 19);
        // The group's geometry is in its parent's coordinates, so the parent must do the mapping;
        // only a panel without a parent maps from its own origin.
        const QPoint anchor = parent ? parent->mapToGlobal(local) : mapToGlobal(QPoint(0, height() - 19));
        QScreen* screen = QGuiApplication::screenAt(anchor);
        // When the panel's left end hangs off every screen, the screen under its right end is
        // taken. If neither end is on a screen, nothing opens.
        if (!screen)
            screen = QGuiApplication::screenAt(QPoint(anchor.x() + width(), anchor.y()));
        if (!screen)
            return;
        const QSize hint = m_panelBreak->minimumSizeHint();
        const int popupWidth = qMax(width(), hint.width());
        const QRect available = screen->availableGeometry();
        int x = anchor.x();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen spanning 0 to 1919,
        // a popup 300 wide at x 1800 moves to 1920 - 300 = 1620. The left bound is applied last,
        // so a popup wider than the screen starts at the left edge and runs over on the right.
        if (x + popupWidth > available.right() + 1)
            x = available.right() + 1 - popupWidth;
        x = qMax(x, available.left());
        m_panelBreak->setGeometry(x, anchor.y(), popupWidth, hint.height());
        m_panelBreak->show();
        emit panelBreakShown();
    });
}

void CKrRibbonPanelImpl::AddRow(CKrRibbonRow* row)
{
    if (QWidget* widget = KrRibbonItemWidget(row))
        addControl(new RibbonRowControl(this, widget));
}

// A row that is not in this group is ignored. The content must be taken out before the control is
// deleted, since the row is to outlive its wrapper.
void CKrRibbonPanelImpl::RemoveRow(CKrRibbonRow* row)
{
    QWidget* widget = KrRibbonItemWidget(row);
    auto* control = qobject_cast<RibbonRowControl*>(widget ? controlByWidget(widget) : nullptr);
    if (!control)
        return;
    removeControl(control);
    // The row goes back to whoever holds its face.
    control->takeContentWidget();
    delete control;
}

// Null comes back for a control that is not a row wrapper, and also for a wrapped widget that is
// not a CKrRibbonRowImpl, which AddRow accepts.
CKrRibbonRow* CKrRibbonPanelImpl::GetRow(int index) const
{
    auto* control = qobject_cast<RibbonRowControl*>(controlByIndex(index));
    auto* row = control ? qobject_cast<CKrRibbonRowImpl*>(control->contentWidget()) : nullptr;
    return row;
}

CKrRibbonPanelBreak* CKrRibbonPanelImpl::GetPanelBreak() const
{
    return m_panelBreak.data();
}

// Null, or a break of another implementation, leaves the panel without one, and
// SetPanelBreakVisible then does nothing. The option button is not touched here, nor is the
// break's parent, which AttachToPanel sets.
void CKrRibbonPanelImpl::SetPanelBreak(CKrRibbonPanelBreak* panelBreak)
{
    m_panelBreak = dynamic_cast<CKrRibbonPanelBreakImpl*>(panelBreak);
    if (m_panelBreak)
        m_panelBreak->SetTitle(CKrString(title()));
}

// Switches the option button that opens the popup, not the popup itself.
void CKrRibbonPanelImpl::SetPanelBreakVisible(bool visible)
{
    if (!m_panelBreak || isOptionButtonVisible() == visible)
        return;
    if (visible) {
        setOptionButtonVisible(true);
        ConnectOptionButton();
    } else {
        disconnect(m_optionConnection);
        setOptionButtonVisible(false);
    }
}

// --- panel break --------------------------------------------------------------------------------

CKrRibbonPanelBreakImpl::CKrRibbonPanelBreakImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    m_hideTimer = new QTimer(this);
    // The timer repeats, so the handler has to stop it; otherwise it would hide the popup again
    // every second, even after it was reopened.
    m_hideTimer->setSingleShot(false);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        hide();
        m_hideTimer->stop();
    });
    MakePopup(parent);
    m_layout = new QVBoxLayout(this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMinimumHeight(1);
    m_layout->addWidget(line);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setProperty(kRibbonStyleProperty, true);
    m_layout->addWidget(m_title, 0, Qt::AlignHCenter);
}

// The order matters: setParent resets the window flags, so Qt::Popup has to be set after it or the
// break would become an ordinary child inside the panel. The constructor and AttachToPanel both
// rely on this.
void CKrRibbonPanelBreakImpl::MakePopup(QWidget* parent)
{
    if (parent)
        setParent(parent);
    setAttribute(Qt::WA_Hover);
    setWindowFlags(Qt::Popup);
    if (parent)
        setProperty(kRibbonStyleProperty, true);
}

void CKrRibbonPanelBreakImpl::AttachToPanel(CKrRibbonPanel* panel)
{
    if (QWidget* widget = KrRibbonItemWidget(panel))
        MakePopup(widget);
}

void CKrRibbonPanelBreakImpl::SetTitle(const CKrString& title)
{
    m_title->setText(title);
}

QString CKrRibbonPanelBreakImpl::GetTitleText() const
{
    return m_title->text();
}

// Each row gets a horizontal line of its own, with the widget first and a spacer that pushes it to
// the left. GetRow and RemoveRow depend on the widget being item 0. The explicit show() matters
// for a row that RemoveRow hid earlier.
void CKrRibbonPanelBreakImpl::AddRow(CKrRibbonRow* row)
{
    QWidget* widget = KrRibbonItemWidget(row);
    if (!widget)
        return;
    auto* line = new QHBoxLayout;
    line->addWidget(widget);
    line->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_layout->addLayout(line);
    widget->show();
    updateGeometry();
}

// The separator and the title are widget items in the same layout, so only nested layouts count as
// rows.
int CKrRibbonPanelBreakImpl::GetRowCount() const
{
    int count = 0;
    for (int i = 0; i < m_layout->count(); ++i)
        if (m_layout->itemAt(i)->layout())
            ++count;
    return count;
}

CKrRibbonRow* CKrRibbonPanelBreakImpl::GetRow(int index) const
{
    int seen = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayout* line = m_layout->itemAt(i)->layout();
        if (!line)
            continue;
        // Items 0 and 1 are the separator and the title, so GetRow(1) skips both, passes item 2 as
        // row 0 and answers with item 3. A negative or too large index ends in null.
        if (seen++ == index) {
            QWidget* front = line->count() > 0 ? line->itemAt(0)->widget() : nullptr;
            return qobject_cast<CKrRibbonRowImpl*>(front);
        }
    }
    return nullptr;
}

void CKrRibbonPanelBreakImpl::RemoveRow(CKrRibbonRow* row)
{
    QWidget* widget = KrRibbonItemWidget(row);
    if (!widget)
        return;
    // Runs backwards because takeAt shifts the later items down. The widget leaves its line first,
    // so deleting the line takes only the layout and its spacer.
    for (int i = m_layout->count() - 1; i >= 0; --i) {
        QLayout* line = m_layout->itemAt(i)->layout();
        if (!line || line->count() == 0 || line->itemAt(0)->widget() != widget)
            continue;
        line->removeWidget(widget);
        delete m_layout->takeAt(i);
    }
    widget->hide();
    // Without a parent the row is no longer deleted with the popup; whoever holds it must do that.
    widget->setParent(nullptr);
    updateGeometry();
}

bool CKrRibbonPanelBreakImpl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        m_hideTimer->stop();
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        // Gives the mouse one second to come back; entering again stops the countdown. Hover and
        // plain leave events may both arrive, and the second merely restarts the same timer.
        m_hideTimer->start(1000);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// --- preview ------------------------------------------------------------------------------------

CKrRibbonPanelPreviewImpl::CKrRibbonPanelPreviewImpl(QWidget* parent, QObject* treeOwner)
    : CKrRibbonPanelImplBase(parent), m_treeOwner(treeOwner)
{
    // Signal to signal: a click in the preview is sent on as the owner's own selectTreeViewItem.
    if (treeOwner)
        connect(this, SIGNAL(selectTreeViewItem(QString)), treeOwner, SIGNAL(selectTreeViewItem(QString)));
}

CKrRibbonPanelPreviewImpl::~CKrRibbonPanelPreviewImpl()
{
    if (m_treeOwner)
        disconnect(this, SIGNAL(selectTreeViewItem(QString)), m_treeOwner, SIGNAL(selectTreeViewItem(QString)));
}

void CKrRibbonPanelPreviewImpl::BuildFromDefinition(CKrUIRibbonPanel* panel)
{
    CKrUIRibbonRowCollection* rows = panel ? panel->GetRows() : nullptr;
    for (unsigned i = 0; rows && i < rows->GetCount(); ++i) {
        auto* row = new CKrRibbonRowPreviewImpl(this);
        row->Build(rows->GetAt(i), this);
        if (row->GetLayout()->count() < 2)
            delete row;
        else
            addWidget(row);
    }
}

namespace {
// Searches depth first and returns the first match, testing a widget before its children. Widgets
// without a UID are still searched inside.
QWidget* previewFind(QObject* parent, const QString& id)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        const QVariant uid = widget->property("UID");
        if (uid.isValid() && uid.toString().compare(id, Qt::CaseInsensitive) == 0)
            return widget;
        if (QWidget* inner = previewFind(widget, id))
            return inner;
    }
    return nullptr;
}
} // namespace

// An empty or unknown id clears the frame. No signal is emitted here, so a selection coming from
// the tree is not sent back to it.
void CKrRibbonPanelPreviewImpl::SelectItem(const QString& id)
{
    m_selected = id.isEmpty() ? nullptr : previewFind(this, id);
    update();
}

bool CKrRibbonPanelPreviewImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        m_selected = static_cast<QWidget*>(watched);
        emit selectTreeViewItem(watched->property("UID").toString());
        update();
        // The press is swallowed, so a click selects the item and does not operate it.
        return true;
    }
    return CKrRibbonPanelImplBase::eventFilter(watched, event);
}

void CKrRibbonPanelPreviewImpl::paintEvent(QPaintEvent* event)
{
    const bool dark = darkUIStyle();
    // Done before the base class paints, so the title already appears in the new colour; the
    // comparison avoids setting it on every paint.
    if (dark && titleColor() != KrProductStyle::GetQuorelColor(7))
        setTitleColor(KrProductStyle::GetQuorelColor(7));
    CKrRibbonPanelImplBase::paintEvent(event);
    // mapTo needs an ancestor, so a selected widget that has left the panel gets no frame.
    if (!m_selected || !isAncestorOf(m_selected))
        return;
    QPainter painter(this);
    QPen pen(dark ? QColor(Qt::white) : QColor(Qt::blue), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    const QRect around(m_selected->mapTo(this, QPoint(0, 0)), m_selected->size());
    // The frame lies one pixel outside: an item at (10, 20) of 30 by 16 gives a rectangle at (9,
    // 19) of 32 by 18.
    painter.drawRect(around.adjusted(-1, -1, 1, 1));
}
