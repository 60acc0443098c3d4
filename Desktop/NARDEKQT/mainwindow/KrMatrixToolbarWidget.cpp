/*
 * Builds one row of the tool matrix from a toolbar item and handles the mouse on it. The row keeps
 * two sets of buttons at once, large ones for the large view and group buttons for the small view,
 * and setSmallView only switches which set shows. BindItem stores the item, lets syncToolbar
 * rebuild both sets and then matches the expanded state, which later toggles write back to the
 * item. A click on the header toggles the row, while a left drag on the row hands the item to
 * KrTearOffMatrixRow. Button actions come from one source shared by all rows or, without one, from
 * the item.
 */
#include "KrMatrixToolbarWidget.h"
#include "KrFlowLayout.h"
#include "KrFlyoutToolButton.h"
#include "KrApplication.h"
#include "KrMainFrame.h"
#include "KrToolBarsImpl.h"
#include "KrUIControls.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Header and name label

void CKrMatrixToolbarWidgetHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = parentWidget() ? mapToParent(event->pos()) : event->pos();
    // The base handler ignores the press, so Qt passes it on to the row, which notes it as the
    // possible start of a drag.
    QFrame::mousePressEvent(event);
}

void CKrMatrixToolbarWidgetHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = parentWidget() ? mapToParent(event->pos()) : event->pos();
    // The points must match exactly: a press at (10, 5) released at (11, 5) does not toggle the
    // row. Both are in the parent's coordinates, so they can be compared.
    if (at == m_pressPos)
        emit signal_HeaderPressed();
    // Passed on like the press, so that the row can forget its drag start.
    QFrame::mouseReleaseEvent(event);
}

void CKrMatrixToolbarWidgetNameLabel::SetName(const QString& name)
{
    // Elide recognises the new name by its differing from both stored texts, so the text has to be
    // set before the call.
    QLabel::setText(name);
    Elide(width());
}

void CKrMatrixToolbarWidgetNameLabel::Elide(int width)
{
    // A text that is neither the stored name nor its shortened form was set from outside and
    // becomes the full name. Without this test the shortened text would be taken for the name, and
    // the label could not grow back when widened.
    if (text() != m_fullText && text() != m_elidedText)
        m_fullText = text();
    const QString elided = fontMetrics().elidedText(m_fullText, Qt::ElideRight, width);
    if (elided != m_elidedText) {
        m_elidedText = elided;
        QLabel::setText(elided);
        // An empty tool tip removes the old one once the whole name fits again.
        setToolTip(elided != m_fullText ? m_fullText : QString());
    } else if (text() != m_elidedText) {
        // Reached when the same name is set again while shortened: the label holds the full name,
        // but the shortened form has not changed and only needs to be put back.
        QLabel::setText(m_elidedText);
    }
}

void CKrMatrixToolbarWidgetNameLabel::resizeEvent(QResizeEvent* event)
{
    Elide(event->size().width());
    QLabel::resizeEvent(event);
}

// A minimum width of 0 lets the layout make the label narrower than its text; otherwise a long
// name would dictate the least width of the row.
QSize CKrMatrixToolbarWidgetNameLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

// ---------------------------------------------------------------------------
// The row

struct CKrMatrixToolbarWidget::Ui
{
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    CKrMatrixToolbarWidgetHeader* textFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CKrMatrixToolbarWidgetNameLabel* name = nullptr;
    QToolButton* toolButton = nullptr;
    // Holds the large buttons; hidden in the small view and while the row is collapsed.
    QWidget* buttonWidget = nullptr;
    QWidget* separator = nullptr;
    QWidget* groupButtonWidget = nullptr;
    // The actions made for the buttons; replaced at every synchronisation.
    QPointer<QObject> actions;
};

namespace {
// The button's action: the one bound to the item, refreshed from its
// definition; else a new one that the definition makes, owned by the owner.
QAction* matrixRowMakeAction(CKrUIToolbarItem* child, QObject* owner)
{
    // A bound action keeps its parent, so it outlives the row's next synchronisation. The child
    // must not be null here.
    if (auto* bound = qobject_cast<QAction*>(child->RefreshAction()))
        return bound;
    CKrUIItemDefinition* definition = child->GetDefinition();
    QObject* made = definition ? definition->CreateAction() : nullptr;
    auto* action = qobject_cast<QAction*>(made);
    if (!action) {
        // The definition made something other than a QAction; it has no owner yet and would leak.
        delete made;
        return nullptr;
    }
    action->setParent(owner);
    return action;
}

CKrMatrixToolbarWidget::ActionSource& matrixRowActionSource()
{
    // Shared by all rows and created at first use, so it does not depend on the order in which
    // static objects are initialised.
    static CKrMatrixToolbarWidget::ActionSource source;
    return source;
}

// The button areas wrap their buttons into as many lines as the row's
// width needs.
CKrFlowLayout* matrixRowGrid(QWidget* area, int verticalSpacing)
{
    return new CKrFlowLayout(area, 1, 1, verticalSpacing, -1);
}

void matrixRowClear(QWidget* area)
{
    QLayout* layout = area->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Taking the item out of the layout does not delete its widget, which would stay behind as
        // a child of the area. The widget is deleted at once, and a group button's menu goes with
        // it, so neither may be in the middle of handling an event.
        delete item->widget();
        delete item;
    }
}
} // namespace

// Rows pick up a new source at their next syncToolbar; until then they keep the actions they have.
// An empty function brings back the default way.
void CKrMatrixToolbarWidget::SetActionSource(ActionSource source) { matrixRowActionSource() = std::move(source); }

namespace {
// Written by KrToolbarItemAction and read by KrToolbarActionDefinition, which must use the same
// name.
const char* const kToolbarDefinitionProperty = "krToolbarDefinition";
}

QAction* KrToolbarItemAction(CKrUIToolbarItem* child, QObject* owner)
{
    const CKrMatrixToolbarWidget::ActionSource& source = matrixRowActionSource();
    QAction* action = source ? source(child, owner) : matrixRowMakeAction(child, owner);
    if (action)
        action->setProperty(kToolbarDefinitionProperty,
                            QVariant::fromValue<CKrUIItemDefinition*>(child ? child->GetDefinition() : nullptr));
    return action;
}

CKrUIItemDefinition* KrToolbarActionDefinition(const QAction* action)
{
    const QVariant value = action ? action->property(kToolbarDefinitionProperty) : QVariant();
    // A missing property gives an invalid value whose type does not match, so the result is null.
    // The exact type test also keeps out values that are merely convertible.
    return value.userType() == qMetaTypeId<CKrUIItemDefinition*>() ? value.value<CKrUIItemDefinition*>() : nullptr;
}

CKrMatrixToolbarWidget::CKrMatrixToolbarWidget(bool /*flag*/, QWidget* parent) : QWidget(parent), m_ui(new Ui)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrMatrixToolbarWidget"));
    Ui& ui = *m_ui;
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setSpacing(0);
    ui.verticalLayout->setContentsMargins(0, 0, 0, 0);
    ui.frame = new QFrame(this);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setFrameShadow(QFrame::Plain);
    ui.horizontalLayout_2 = new QHBoxLayout(ui.frame);
    ui.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    ui.horizontalLayout_2->setSpacing(6);
    ui.horizontalLayout_2->setContentsMargins(1, 0, 1, 0);
    ui.textFrame = new CKrMatrixToolbarWidgetHeader(ui.frame);
    ui.textFrame->setObjectName(QStringLiteral("textFrame"));
    ui.textFrame->setFrameShape(QFrame::NoFrame);
    ui.textFrame->setFrameShadow(QFrame::Raised);
    ui.horizontalLayout = new QHBoxLayout(ui.textFrame);
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setSpacing(6);
    ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);
    ui.name = new CKrMatrixToolbarWidgetNameLabel(ui.textFrame);
    ui.name->setObjectName(QStringLiteral("name"));
    QFont bold = ui.name->font();
    bold.setWeight(75);
    ui.name->setFont(bold);
    ui.name->setText(QCoreApplication::translate("CKrMatrixToolbarWidget", "TextLabel"));
    ui.horizontalLayout->addWidget(ui.name);
    ui.horizontalLayout_2->addWidget(ui.textFrame);
    ui.toolButton = new QToolButton(ui.frame);
    ui.toolButton->setObjectName(QStringLiteral("toolButton"));
    ui.toolButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui.toolButton->setMaximumSize(18, 18);
    ui.toolButton->setText(QString());
    ui.toolButton->setAutoRaise(true);
    ui.toolButton->setArrowType(Qt::UpArrow);
    ui.horizontalLayout_2->addWidget(ui.toolButton);
    ui.verticalLayout->addWidget(ui.frame);
    ui.buttonWidget = new QWidget(this);
    ui.buttonWidget->setObjectName(QStringLiteral("buttonWidget"));
    ui.verticalLayout->addWidget(ui.buttonWidget);
    ui.separator = new QWidget(this);
    ui.separator->setObjectName(QStringLiteral("separator"));
    auto* grid = new QGridLayout(ui.separator);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(1, 0, 1, 0);
    auto* line = new QFrame(ui.separator);
    line->setObjectName(QStringLiteral("frame_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(1);
    line->setEnabled(false);
    grid->addWidget(line, 0, 0);
    ui.verticalLayout->addWidget(ui.separator);
    ui.groupButtonWidget = new QWidget(this);
    ui.groupButtonWidget->setObjectName(QStringLiteral("groupButtonWidget"));
    ui.verticalLayout->addWidget(ui.groupButtonWidget);
    resize(161, 132);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAutoFillBackground(true);
    setWindowTitle(QCoreApplication::translate("CKrMatrixToolbarWidget", "CKrMatrixToolbarTreeWidget"));
    // Keeps a row shown without a parent from counting as a window that holds the application
    // open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_margin = 1;
    // Read only after the line is in the separator's grid, as the size hint depends on it. A hint
    // 5 wide gives 5 + 2 * 1 = 7 between lines of group buttons.
    m_groupSpacing = ui.separator->sizeHint().width() + 2 * m_margin;
    matrixRowGrid(ui.buttonWidget, 1)->invalidate();
    matrixRowGrid(ui.groupButtonWidget, m_groupSpacing)->invalidate();

    ui.frame->show();
    ui.separator->hide();
    ui.groupButtonWidget->hide();
    ui.buttonWidget->show();
    ui.toolButton->setArrowType(Qt::UpArrow);
    // Has to agree with the visible button area and the up arrow set above, because toggleToolbar
    // decides from this flag alone what to hide or show.
    m_expanded = true;
    connect(ui.toolButton, &QToolButton::clicked, this, &CKrMatrixToolbarWidget::toggleToolbar);
    connect(ui.textFrame, &CKrMatrixToolbarWidgetHeader::signal_HeaderPressed, this,
            &CKrMatrixToolbarWidget::toggleToolbar);
}

// Frees only the struct of pointers. The widgets, layouts and the actions holder are children of
// the row, and Qt deletes them with it.
CKrMatrixToolbarWidget::~CKrMatrixToolbarWidget() { delete m_ui; }

QWidget* CKrMatrixToolbarWidget::HeaderArea() const { return m_ui->frame; }
CKrMatrixToolbarWidgetHeader* CKrMatrixToolbarWidget::Header() const { return m_ui->textFrame; }
CKrMatrixToolbarWidgetNameLabel* CKrMatrixToolbarWidget::NameLabel() const { return m_ui->name; }
QToolButton* CKrMatrixToolbarWidget::ExpandButton() const { return m_ui->toolButton; }
QWidget* CKrMatrixToolbarWidget::ButtonArea() const { return m_ui->buttonWidget; }
QWidget* CKrMatrixToolbarWidget::GroupButtonArea() const { return m_ui->groupButtonWidget; }

namespace {
QList<QToolButton*> matrixRowButtons(QWidget* area)
{
    QList<QToolButton*> buttons;
    QLayout* layout = area->layout();
    // Follows the layout, so the list has the buttons in the order they show.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(layout->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}
} // namespace

QList<QToolButton*> CKrMatrixToolbarWidget::LargeButtons() const { return matrixRowButtons(m_ui->buttonWidget); }
QList<QToolButton*> CKrMatrixToolbarWidget::GroupButtons() const { return matrixRowButtons(m_ui->groupButtonWidget); }

int CKrMatrixToolbarWidget::RowHeightForWidth(int width) const
{
    const int h = heightForWidth(width);
    // A negative height means the layout does not depend on the width.
    return h < 0 ? sizeHint().height() : h;
}

void CKrMatrixToolbarWidget::BindItem(CKrUIToolbarItem* item)
{
    // The row keeps the bare pointer and uses it in later toggles, synchronisations and drags, so
    // the item must live until another item or null is bound.
    m_item = item;
    syncToolbar();
    // A new row is expanded, so a collapsed item causes one toggle here, which writes the same
    // collapsed state back to the item.
    if (m_item && m_item->IsExpanded() != m_expanded)
        toggleToolbar();
}

void CKrMatrixToolbarWidget::SetupButton(QToolButton* button, bool asMenuButton) const
{
    button->setAutoRaise(true);
    const int iconSize = CKrUtils::GetToolbarsIconSize();
    button->setIconSize(QSize(iconSize, iconSize));
    const QToolButton::ToolButtonPopupMode previous = button->popupMode();
    // The hint for this mode includes room for the menu arrow. Group buttons thus reserve that
    // room even if they have no menu; the mode itself is restored right after measuring.
    if (asMenuButton)
        button->setPopupMode(QToolButton::MenuButtonPopup);
    const QSize hint = button->sizeHint();
    button->setPopupMode(previous);
    button->setMinimumSize(hint);
    button->setMaximumSize(hint);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette palette = button->palette();
    // Whatever the style paints in the Base colour then blends with the window background.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    button->setPalette(palette);
}

void CKrMatrixToolbarWidget::syncToolbar()
{
    Ui& ui = *m_ui;
    matrixRowClear(ui.buttonWidget);
    matrixRowClear(ui.groupButtonWidget);
    // Deletes the actions parented to the holder, after the buttons that used them are gone. Bound
    // actions have other parents and stay. The QPointer turns null by itself, which also covers
    // the return without an item.
    delete ui.actions.data();
    if (!m_item)
        return;
    ui.actions = new QObject(this);
    ui.name->SetName(QString(m_item->GetName()));
    setObjectName(QString(m_item->GetUID()));
    CKrUIToolbarItemCollection* children = m_item->GetItems();
    const unsigned count = children ? children->GetCount() : 0;
    // The small button of the run being built; null means that the next button starts a new run.
    // For A, B, separator, C the small view gets A with a menu of A and B, then C without a menu,
    // while the large view gets all three.
    QToolButton* groupButton = nullptr;
    const ActionSource& source = matrixRowActionSource();
    for (unsigned i = 0; i < count; ++i) {
        CKrUIToolbarItem* child = children->GetAt(i);
        if (!child)
            continue;
        if (child->IsSeparator()) {
            groupButton = nullptr;
            continue;
        }
        // Controls do not show in the matrix; a flyout shows a flyout button
        // in each view.
        if (child->GetType() == CKrUIToolbarItem::kFlyout) {
            auto* large = new CKrFlyoutToolButton(child, ui.buttonWidget);
            // A flyout without a toolbar shows in neither view and does not end the current run.
            if (!large->GetFlyoutToolBar()) {
                delete large;
                continue;
            }
            auto* small = new CKrFlyoutToolButton(child, ui.groupButtonWidget);
            SetupButton(large, false);
            SetupButton(small, true);
            ui.buttonWidget->layout()->addWidget(large);
            ui.groupButtonWidget->layout()->addWidget(small);
            // A flyout stands alone, so buttons after it form a new group even without a
            // separator.
            groupButton = nullptr;
            continue;
        }
        if (child->GetType() != CKrUIToolbarItem::kButton)
            continue;
        QAction* action = source ? source(child, ui.actions) : matrixRowMakeAction(child, ui.actions);
        if (!action)
            continue;
        // The undo and redo controls show in the matrix through its buttons.
        if (auto* undoRedo = dynamic_cast<CKrUndoRedoControl*>(action))
            undoRedo->MatrixToolbarWidgetInit();
        auto* large = new QToolButton(ui.buttonWidget);
        auto* small = new QToolButton(ui.groupButtonWidget);
        large->setDefaultAction(action);
        small->setDefaultAction(action);
        SetupButton(large, false);
        SetupButton(small, true);
        ui.buttonWidget->layout()->addWidget(large);
        if (groupButton) {
            QMenu* menu = groupButton->menu();
            if (menu)
                menu->addAction(action);
            if (!groupButton->defaultAction() && action->isEnabled())
                groupButton->setDefaultAction(action);
            // Inside a run the action is reached through the menu of the run's first button, so
            // this button never enters the layout.
            delete small;
            continue;
        }
        ui.groupButtonWidget->layout()->addWidget(small);
        groupButton = small;
        CKrUIToolbarItem* next = i + 1 < count ? children->GetAt(i + 1) : nullptr;
        if (next && !next->IsSeparator()) {
            // The button must be the menu's parent: changeIcon finds it that way, and the menu is
            // deleted with it.
            auto* menu = new QMenu(small);
            small->setMenu(menu);
            small->setPopupMode(QToolButton::MenuButtonPopup);
            // The first action is in its own menu too, so it can be chosen again after another has
            // taken its place on the button.
            menu->addAction(action);
            connect(menu, &QMenu::triggered, this, &CKrMatrixToolbarWidget::changeIcon);
        }
    }
}

void CKrMatrixToolbarWidget::changeIcon(QAction* action)
{
    // Relies on sender(), so it works only as a slot of the menu's signal; a direct call finds no
    // menu and does nothing. The choice lasts until the next syncToolbar, which starts again with
    // the run's first action.
    auto* menu = qobject_cast<QMenu*>(sender());
    auto* button = menu ? qobject_cast<QToolButton*>(menu->parent()) : nullptr;
    if (button && action && action->isEnabled())
        button->setDefaultAction(action);
}

void CKrMatrixToolbarWidget::OnIconSizeChanged()
{
    const int iconSize = CKrUtils::GetToolbarsIconSize();
    const QSize icon(iconSize, iconSize);
    // Two buttons that are never shown serve as measures, so buttons of the same kind get equal
    // sizes whatever their actions hold. The existing buttons, actions and menus are kept.
    QToolButton plain;
    plain.setIconSize(icon);
    QToolButton menuButton;
    menuButton.setIconSize(icon);
    menuButton.setPopupMode(QToolButton::MenuButtonPopup);
    const QSize plainSize = plain.sizeHint();
    const QSize menuSize = menuButton.sizeHint();
    for (QToolButton* button : LargeButtons()) {
        button->setFixedSize(plainSize);
        button->setIconSize(icon);
    }
    for (QToolButton* button : GroupButtons()) {
        button->setFixedSize(button->menu() ? menuSize : plainSize);
        button->setIconSize(icon);
    }
}

void CKrMatrixToolbarWidget::setSmallView(bool smallView)
{
    Ui& ui = *m_ui;
    ui.buttonWidget->layout()->invalidate();
    ui.groupButtonWidget->layout()->invalidate();
    ui.frame->setVisible(!smallView);
    // The small view ignores the expanded state but leaves it stored, so a collapsed row comes
    // back as a header only.
    ui.buttonWidget->setVisible(!smallView && m_expanded);
    ui.separator->setVisible(smallView);
    ui.groupButtonWidget->setVisible(smallView);
}

void CKrMatrixToolbarWidget::toggleToolbar()
{
    Ui& ui = *m_ui;
    if (m_expanded) {
        ui.buttonWidget->hide();
        ui.toolButton->setArrowType(Qt::DownArrow);
    } else {
        ui.buttonWidget->show();
        ui.toolButton->setArrowType(Qt::UpArrow);
    }
    m_expanded = !m_expanded;
    // The flag is flipped first, so the item receives the new state.
    if (m_item)
        m_item->SetExpanded(m_expanded);
}

void CKrMatrixToolbarWidget::expandToolbar(bool expand)
{
    // Without a change the item is not written either.
    if (expand != m_expanded)
        toggleToolbar();
}

bool CKrMatrixToolbarWidget::event(QEvent* event)
{
    // Status tips of the buttons arrive here through their parents and go to the main frame's
    // status bar. With no bar the event is marked as ignored, so that widgets further up can take
    // it.
    if (event->type() == QEvent::StatusTip) {
        CKrApplication* app = GetKrApplication();
        CKrMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        CKrStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
        if (bar)
            bar->SetText(CKrString(static_cast<QStatusTipEvent*>(event)->tip()), true);
        else
            event->ignore();
    }
    return QWidget::event(event);
}

QPoint CKrMatrixToolbarWidget::MapToParent(const QPoint& global) const
{
    // Press and move must both be converted here, as only points in the same coordinates give a
    // true drag distance.
    return parentWidget() ? parentWidget()->mapFromGlobal(global) : global;
}

void CKrMatrixToolbarWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragStart = MapToParent(event->globalPos());
        event->accept();
    }
}

void CKrMatrixToolbarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_dragStart.isNull()) {
        // A null start point means that no drag is pending, so later moves do nothing.
        m_dragStart = QPoint();
        event->accept();
    }
}

void CKrMatrixToolbarWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragStart.isNull() || !m_item)
        return;
    // Adds the horizontal and vertical distance: with a limit of 10, a move by 6 and 4 is still a
    // click, one by 6 and 5 starts the drag.
    if ((MapToParent(event->globalPos()) - m_dragStart).manhattanLength() <= QApplication::startDragDistance())
        return;
    // After a success the start point is cleared, so one drag tears off once; after a failure the
    // next move tries again. The row is still used after the call, so tearing off must not delete
    // it at once.
    if (KrTearOffMatrixRow(m_item, event->globalPos())) {
        m_dragStart = QPoint();
        event->accept();
    }
}

bool KrTearOffMatrixRow(CKrUIToolbarItem* item, const QPoint& globalPos)
{
    auto* registry = dynamic_cast<CKrToolBarsImpl*>(krToolBars());
    if (!item || !registry)
        return false;
    // An existing toolbar for the item is reused, so that the item does not get a second one.
    CKrToolBarImpl* toolBar = registry->FindByItem(item);
    if (!toolBar)
        toolBar = new CKrToolBarImpl(*registry, item);
    // Success needs both: a toolbar that was torn off but has no widget counts as a failure.
    return toolBar->TearOffFromToolMatrix(globalPos) && toolBar->HasWidget();
}
