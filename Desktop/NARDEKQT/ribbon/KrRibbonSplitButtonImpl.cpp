/*
 * Builds ribbon split buttons on a shared base class that owns the menu and tracks the current
 * entry. Entries go into the menu, and those that can become current also go into an action list
 * with a parallel list of descriptions; the current index points into these lists, not into the
 * menu. Choosing a menu entry makes it current and then runs it, while a click on the main part
 * runs the current one; both run only with an active document. An entry carries either a macro,
 * sent as a queued signal to the command window, or a pointer to a definition whose context
 * executes it.
 */
#include "KrRibbonSplitButtonImpl.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandWindow.h"
#include "KrMainFrame.h"
#include "KrRibbonStyles.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIModel.h"
#include "KrUIRibbonItems.h"
#include "QtnRibbonBar.h"
#include "QtnRibbonPage.h"
#include "QtnRibbonStyle.h"
#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionToolButton>

namespace KrRibbonSplitButtonLocal {
Qtitan::RibbonBar* splitMainRibbonBar()
{
    // Any step may give null, so callers must expect null when the ribbon UI or its bar does not
    // exist, or when the bar's widget is of another class.
    CKrRibbonUI* builder = GetKrRibbonUI();
    CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
    return bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr;
}

CKrCommandWindow* splitMainCommandWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetCommandWindow() : nullptr;
}

bool splitHasActiveDocument()
{
    // An exception thrown on the way to the document counts as no active document, so the slots
    // below stop early instead of failing.
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services && services->GetDocumentManager().GetActiveDocument();
    } catch (...) {
        return false;
    }
}

// The command definition an action runs through its handler, or null.
CKrUIItemDefinition* splitHandlerDefinition(const QAction* action)
{
    // The property holds the definition's address as an integer, stored by AddDefinitionItem for
    // entries without a macro. The action does not own the definition, so the definition must
    // outlive it.
    const QVariant value = action->property("CUSTOM-COMMAND-HANDLER");
    if (!value.isValid())
        return nullptr;
    return reinterpret_cast<CKrUIItemDefinition*>(quintptr(value.toULongLong()));
}

// A page popped up from the minimized ribbon closes first.
void splitCloseMinimizedPopup(QWidget* button)
{
    Qtitan::RibbonBar* bar = splitMainRibbonBar();
    QWidget* parent = button->parentWidget();
    if (bar && bar->isMinimized() && parent) {
        // sendEvent delivers synchronously and does not take ownership, so the event can live on
        // the stack and the parent has handled the Escape key before the caller goes on.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString());
        QCoreApplication::sendEvent(parent, &escape);
    }
}

QSize splitIconSizeOfStyle(int style)
{
    // Styles 1 and 2 use the big size and any other value the small one. Styles 2 and 4 both show
    // just the icon, so this size is what tells them apart.
    return style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize();
}
} // namespace KrRibbonSplitButtonLocal

using namespace KrRibbonSplitButtonLocal;

// --- menu -----------------------------------------------------------------------------------------

CKrRibbonSplitButtonMenuImpl::CKrRibbonSplitButtonMenuImpl(QWidget* parent) : QMenu(parent) {}

QSize CKrRibbonSplitButtonMenuImpl::sizeHint() const
{
    // List style 1 draws entries as bare icons, so the width comes from one small icon plus
    // margins instead of from the entry texts.
    if (m_listStyle != 1)
        return QMenu::sizeHint();
    int height = -1;
    for (QAction* action : actions()) {
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: an entry with top
        // 22 and height 22 has bottom 43 and needs a height of 44. Hidden entries and empty
        // rectangles do not count.
        const QRect geometry = actionGeometry(action);
        if (action->isVisible() && !geometry.isEmpty())
            height = qMax(height, geometry.bottom() + 1);
    }
    int width = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int panel = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    width += panel + style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this) + 6;
    height += panel + style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this) + 4;
    QStyleOption option;
    option.initFrom(this);
    return style()->sizeFromContents(QStyle::CT_Menu, &option, QSize(width, height), this)
        .expandedTo(QApplication::globalStrut());
}

// --- entry ----------------------------------------------------------------------------------------

CKrRibbonSplitButtonItemImpl::CKrRibbonSplitButtonItemImpl(QObject* parent) : QAction(parent) {}

bool CKrRibbonSplitButtonItemImpl::IsSeparator() const
{
    // A non-zero number in the action's data marks a real entry whatever the flag says. Data that
    // does not convert to a number, such as a macro text, leaves the decision to the flag, which
    // starts as 1: a new item counts as a separator until SetSeparator(false) is called.
    bool ok = false;
    const qlonglong value = data().toLongLong(&ok);
    if (ok && value != 0)
        return false;
    return m_separator != 0;
}

void CKrRibbonSplitButtonItemImpl::SetSeparator(bool separator)
{
    m_separator = separator ? 1 : 0;
    if (separator)
        setSeparator(true);
}

// --- base -----------------------------------------------------------------------------------------

CKrRibbonSplitButtonBaseImpl::CKrRibbonSplitButtonBaseImpl(QWidget* parent) : QToolButton(parent)
{
    setToolTip(m_description);
    // The menu gets no parent, and setMenu does not transfer ownership, so the destructor has to
    // delete it.
    m_menu = new CKrRibbonSplitButtonMenuImpl;
    // Both styles are shared by the split buttons and their menus. QWidget::setStyle does not take
    // ownership, so destroying a button leaves them intact.
    setStyle(GetRibbonButtonStyle());
    m_menu->setStyle(GetRibbonLargeIconMenuStyle());
    setMenu(m_menu);
    setAutoRaise(true);
    setPopupMode(QToolButton::MenuButtonPopup);
    setMouseTracking(true);
    // Connecting here reaches the derived classes' slots through virtual dispatch, although they
    // are pure virtual in this class.
    connect(m_menu, SIGNAL(triggered(QAction*)), this, SLOT(OnTriggered(QAction*)));
    connect(this, SIGNAL(clicked()), this, SLOT(OnClick()));
    // The window is looked up just this once, so it has to exist before the button is built for
    // macros to arrive. The queued connection lets the menu or click handler return before the
    // command starts.
    if (CKrCommandWindow* window = splitMainCommandWindow())
        connect(this, SIGNAL(executeCommand(QString)), window, SLOT(OnAcceleratorCommandString(QString)),
                Qt::QueuedConnection);
    connect(m_menu, SIGNAL(aboutToShow()), this, SLOT(OnShow()));
}

CKrRibbonSplitButtonBaseImpl::~CKrRibbonSplitButtonBaseImpl()
{
    // clear() deletes the actions whose parent is the menu. Those parented to the button are
    // merely detached here and go later with the button's other children.
    m_menu->clear();
    delete m_menu;
}

void CKrRibbonSplitButtonBaseImpl::ApplyToolButtonStyle(int style)
{
    // A style outside 1 to 4 keeps the present text and icon arrangement but still sets the small
    // icon size below.
    switch (style) {
    case 1: setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    case 3: setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
    case 2:
    case 4: setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    default: break;
    }
    const QSize size = splitIconSizeOfStyle(style);
    QToolButton::setIconSize(size);
    m_menu->SetIconSize(size);
}

void CKrRibbonSplitButtonBaseImpl::SetSplitButtonStyle(int style)
{
    m_buttonStyle = style;
    ApplyToolButtonStyle(style);
}

void CKrRibbonSplitButtonBaseImpl::SetListStyle(int style)
{
    m_listStyle = style;
    m_menu->SetListStyle(style);
}

void CKrRibbonSplitButtonBaseImpl::SetHelpText(const QString& text)
{
    setToolTip(text);
    setStatusTip(text);
    m_description = text;
}

// The base class method is not virtual, so this one hides it. A call through a QToolButton pointer
// would resize the button's icon and leave the menu's stored size behind.
void CKrRibbonSplitButtonBaseImpl::setIconSize(const QSize& size)
{
    QToolButton::setIconSize(size);
    m_menu->SetIconSize(size);
}

void CKrRibbonSplitButtonBaseImpl::SetCurrentAction(QAction* action)
{
    // Buttons of type 1 and 5 keep their own face and have no current entry to show, so the index
    // stays untouched too.
    if (!action || m_type == 1 || m_type == 5)
        return;
    // The large icon is a property that AddDefinitionItem sets; entries made in other ways fall
    // back to their ordinary icon. Type 3 changes the icon but keeps the button's own text.
    const QIcon large = action->property("LARGE_ICON").value<QIcon>();
    setIcon(large.isNull() ? action->icon() : large);
    if (m_type != 3)
        setText(action->text());
    // A new text or icon can change the width that sizeHint reports, so the nearest ribbon page
    // above is told at once to lay out again.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<Qtitan::RibbonPage*>(up)) {
            QEvent layout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(up, &layout);
            break;
        }
    // An action outside the list puts the index one past the end: with three entries it becomes 3.
    // The description lookup then gives an empty string, and OnClick rejects the index.
    const int index = m_actions.indexOf(action);
    m_currentIndex = index < 0 ? m_actions.size() : index;
    UpdateToolTip();
    setStatusTip(m_description);
}

void CKrRibbonSplitButtonBaseImpl::SelectIndex(int index)
{
    // value() gives null for an index out of range, and SetCurrentAction ignores null, so a bad
    // index changes nothing.
    SetCurrentAction(m_actions.value(index));
}

void CKrRibbonSplitButtonBaseImpl::UpdateToolTip()
{
    // The description is read through the current index, so m_descriptions must stay in step with
    // m_actions: each insertion or removal in one needs the same in the other.
    if (m_type != 1 && m_type != 5) {
        m_description = m_descriptions.value(m_currentIndex);
        setToolTip(m_description);
    } else {
        setToolTip(text());
    }
}

void CKrRibbonSplitButtonBaseImpl::AppendAction(QAction* action, const QString& description)
{
    m_actions.append(action);
    m_descriptions.append(description);
    // The first entry becomes current by itself. UpdateToolTip is called separately because
    // SetCurrentAction returns early for types 1 and 5, whose tool tip is the button's text.
    if (m_actions.size() == 1) {
        UpdateToolTip();
        SetCurrentAction(action);
    }
}

void CKrRibbonSplitButtonBaseImpl::InsertAction(int menuIndex, QAction* action, const QString& description)
{
    // The action list holds no separators: its place is the number of
    // listed entries before the menu index.
    const QList<QAction*> menuActions = m_menu->actions();
    int position = 0;
    // The caller has already put the action into the menu, so it is skipped here. For a menu of A,
    // separator, B and a new entry at menu index 2, just A is counted and the list position is 1.
    for (int i = 0; i < menuIndex && i < menuActions.size(); ++i)
        if (menuActions[i] != action && m_actions.contains(menuActions[i]))
            ++position;
    position = qMin(position, m_actions.size());
    m_actions.insert(position, action);
    m_descriptions.insert(position, description);
    if (m_actions.size() == 1) {
        m_currentIndex = 0;
        UpdateToolTip();
        SetCurrentAction(action);
    } else if (position <= m_currentIndex) {
        // The current entry stays the one it was.
        ++m_currentIndex;
    }
}

void CKrRibbonSplitButtonBaseImpl::TakeAction(QAction* action)
{
    // Separators are not in the action list, so for them the work ends after the removal from the
    // menu. The action is not deleted and stays with its owner.
    m_menu->removeAction(action);
    const int index = m_actions.indexOf(action);
    if (index < 0)
        return;
    m_actions.removeAt(index);
    m_descriptions.removeAt(index);
    // With four entries and current index 3, taking entry 1 moves the index to 2, which is still
    // the same action. Taking entry 3 itself leaves three entries and steps back to 2. Taking a
    // current entry from the middle keeps the index, which then names the entry that followed.
    if (index < m_currentIndex)
        --m_currentIndex;
    else if (index == m_currentIndex && m_currentIndex >= m_actions.size())
        m_currentIndex = qMax(0, m_actions.size() - 1);
    if (index == m_currentIndex || index <= m_currentIndex)
        UpdateToolTip();
}

void CKrRibbonSplitButtonBaseImpl::AddItem(const QIcon& icon, const QString& text, const QString& command,
                                           const QString& toolTip)
{
    // The button owns the action; the menu just shows it. The macro goes into data(), where
    // RunAction reads it.
    auto* action = new QAction(icon, text, this);
    action->setData(command);
    action->setObjectName(QStringLiteral("ID_") + command);
    // Icon visibility is fixed when the entry is added, so the list style should be set before the
    // entries.
    action->setIconVisibleInMenu(m_listStyle != 3);
    m_menu->addAction(action);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    AppendAction(action, toolTip.isEmpty() ? text : toolTip);
}

void CKrRibbonSplitButtonBaseImpl::AddAction(QAction* action)
{
    if (!action)
        return;
    // The action keeps its present owner. Its description is empty, so the button's tool tip is
    // empty while this entry is current, except for types 1 and 5.
    action->setIconVisibleInMenu(m_listStyle != 3);
    m_menu->addAction(action);
    AppendAction(action, QString());
}

void CKrRibbonSplitButtonBaseImpl::AddSeparator()
{
    // The separator skips AppendAction, so it can never become current and does not shift the
    // current index.
    auto* separator = new CKrRibbonSplitButtonItemImpl(this);
    separator->SetSeparator(true);
    m_menu->addAction(separator);
}

QAction* CKrRibbonSplitButtonBaseImpl::CreateItem(CKrUIRibbonRowItem* item)
{
    auto* action = new QAction(m_menu);
    if (item)
        action->setText(item->GetText());
    return action;
}

void CKrRibbonSplitButtonBaseImpl::AddDefinitionItem(CKrUIRibbonCommandButton* item)
{
    // A missing item, one without a definition or a hidden one adds nothing, not even a disabled
    // entry.
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    if (!definition || item->IsHidden())
        return;
    const QString id = definition->GetId();
    QAction* action = nullptr;
    if (id.compare(QLatin1String("ID_AUTOARRANGE"), Qt::CaseInsensitive) == 0 ||
        id.compare(QLatin1String("ID_AUTODIMENSION"), Qt::CaseInsensitive) == 0) {
        // These two commands supply an action of their own. The connections in which the action is
        // its own receiver are cut, because the menu's triggered signal already leads to
        // OnTriggered and the command would otherwise have a second way to run. An object that is
        // not a QAction is deleted, and CreateItem serves instead.
        QObject* made = definition->CreateAction();
        action = qobject_cast<QAction*>(made);
        if (action) {
            action->setParent(this);
            disconnect(action, &QAction::triggered, action, nullptr);
            disconnect(action, SIGNAL(triggered()), action, nullptr);
        } else {
            delete made;
        }
    }
    if (!action)
        action = CreateItem(item);
    CKrString label;
    bool disabled = false;
    bool checked = false;
    // The text may carry a prefix that disables the entry. Such an entry stays disabled even if
    // the item itself is enabled.
    ParseMenuLabelPrefix(item->GetText(), label, disabled, checked);
    // An entry without text of its own shows its command's name.
    action->setText(label.isEmpty() ? QString(definition->GetName()) : QString(label));
    action->setEnabled(!disabled && item->IsEnabled());
    action->setVisible(item->IsVisible());
    // An entry gets either data or the handler property, not both. RunAction and OnClick tell the
    // two kinds apart by that property.
    const QString macro = definition->GetCommand();
    if (macro.isEmpty())
        action->setProperty("CUSTOM-COMMAND-HANDLER",
                            QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(definition))));
    else
        action->setData(macro);
    // The large icon is fetched at the size of the present button style, so SetSplitButtonStyle
    // should come before the entries are added.
    action->setProperty("LARGE_ICON", QVariant::fromValue(definition->GetIcon(splitIconSizeOfStyle(m_buttonStyle).width())));
    action->setIcon(definition->GetIcon(20));
    action->setIconVisibleInMenu(m_listStyle != 3);
    const QString help = definition->GetDescription();
    action->setToolTip(help);
    action->setStatusTip(help);
    // The object name is also what the click handler receives as the event text.
    action->setObjectName(KrUIRibbonItemName(item));
    m_menu->addAction(action);
    AppendAction(action, help);
}

QSize CKrRibbonSplitButtonBaseImpl::sizeHint() const
{
    // Polishing first makes sure that the font measured below is the one the widget will really
    // use.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QSize content = style()->sizeFromContents(QStyle::CT_ToolButton, &option, iconSize(), this);
    int width = content.width();
    int height = content.height();
    const bool arrow = popupMode() == QToolButton::MenuButtonPopup || popupMode() == QToolButton::InstantPopup;
    bool noArrow = false;
    Qtitan::RibbonBar* bar = splitMainRibbonBar();
    const int rows = CKrRibbonButtonBaseImpl::RibbonRowItemCount();
    const int rowHeight = CKrRibbonButtonBaseImpl::RibbonRowItemHeight();
    switch (option.toolButtonStyle) {
    case Qt::ToolButtonIconOnly:
        // The big styles fill the full height of the ribbon rows: with 3 rows of 22 pixels that
        // gives 66, against 22 for the small ones.
        height = m_buttonStyle == 1 || m_buttonStyle == 2 ? rows * rowHeight : rowHeight;
        break;
    case Qt::ToolButtonTextUnderIcon: {
        QString first, second;
        // The text is split over two lines and the wider one counts. For a content width of 40 and
        // lines of 52 and 30 with a menu arrow, the result is 52 - 6 + 10 = 56. With a single line
        // no further room for the arrow is added at the end.
        Qtitan::CommonStyle::splitString(text(), first, second);
        int extent = -1;
        if (!first.isEmpty())
            extent = metrics.size(Qt::TextShowMnemonic, first).width();
        if (!second.isEmpty())
            extent = qMax(extent, metrics.size(Qt::TextShowMnemonic, second).width());
        noArrow = second.isEmpty() && (option.features & QStyleOptionToolButton::HasMenu);
        if (bar)
            height = rows * rowHeight;
        width = qMax(width, extent) - (arrow ? 6 : 0) + 10;
        break;
    }
    default: {
        const int textWidth =
            metrics.size(Qt::TextShowMnemonic, text()).width() + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
        if (bar)
            height = rowHeight;
        // With a content width of 26, a text width of 58 including its two spaces and no screen
        // scaling, this gives 26 + 3 + 58 + 3 = 90 before the arrow.
        if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            width += CKrUtils::dpiScaled(3) + textWidth;
            if (popupMode() != QToolButton::InstantPopup)
                width += CKrUtils::dpiScaled(3);
            height = qMax(height, metrics.height());
        } else {
            width = textWidth + CKrUtils::dpiScaled(3);
        }
        break;
    }
    }
    if (arrow && !noArrow)
        width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this) + CKrUtils::dpiScaled(5);
    return QSize(width, height).expandedTo(QApplication::globalStrut());
}

// --- the live split button ------------------------------------------------------------------------

CKrRibbonSplitButtonImpl::CKrRibbonSplitButtonImpl(QWidget* parent) : CKrRibbonSplitButtonBaseImpl(parent)
{
    GetMenu()->setToolTipsVisible(true);
}

void CKrRibbonSplitButtonImpl::SetButtonStyle(int style)
{
    // The face style is stored apart from the base's button style, which still decides the
    // icon-only height and the size of LARGE_ICON.
    m_faceStyle = style;
    ApplyToolButtonStyle(style);
}

QAction* CKrRibbonSplitButtonImpl::CreateItem(CKrUIRibbonRowItem* item)
{
    auto* action = new CKrRibbonSplitButtonItemImpl(this);
    if (item) {
        action->setObjectName(item->GetUID());
        action->setText(item->GetText());
    }
    // A new item starts out flagged as a separator, so the flag must be cleared for it to count as
    // a real entry.
    action->SetSeparator(false);
    return action;
}

void CKrRibbonSplitButtonImpl::AddSplitButtonItem(CKrRibbonSplitButtonItem* item)
{
    // The interface and QAction are unrelated bases of the item class, so this needs a dynamic
    // cast. It gives null for a null item or one that is not an action.
    auto* action = dynamic_cast<QAction*>(item);
    if (!action)
        return;
    action->setIconVisibleInMenu(GetListStyle() != 3);
    GetMenu()->addAction(action);
    // The item's own flag and QAction's are both checked; either one keeps the entry in the menu
    // but out of the action list.
    if (!item->IsSeparator() && !action->isSeparator())
        AppendAction(action, item->GetToolTip().isEmpty() ? item->GetText() : item->GetToolTip());
    updateGeometry();
}

void CKrRibbonSplitButtonImpl::InsertSplitButtonItem(int index, CKrRibbonSplitButtonItem* item)
{
    auto* action = dynamic_cast<QAction*>(item);
    const QList<QAction*> menuActions = GetMenu()->actions();
    if (!action)
        return;
    // The index counts menu positions, separators included. One outside the menu appends the item
    // instead of failing.
    if (index < 0 || index >= menuActions.size()) {
        AddSplitButtonItem(item);
        return;
    }
    action->setIconVisibleInMenu(GetListStyle() != 3);
    GetMenu()->insertAction(menuActions[index], action);
    if (!item->IsSeparator() && !action->isSeparator())
        InsertAction(index, action, item->GetToolTip().isEmpty() ? item->GetText() : item->GetToolTip());
    updateGeometry();
}

void CKrRibbonSplitButtonImpl::RemoveSplitButtonItemAt(int index)
{
    const QList<QAction*> menuActions = GetMenu()->actions();
    // The index is a menu position here too, so separators can be removed as well.
    if (index >= 0 && index < menuActions.size())
        TakeAction(menuActions[index]);
}

void CKrRibbonSplitButtonImpl::RemoveSplitButtonItem(CKrRibbonSplitButtonItem* item)
{
    if (auto* action = dynamic_cast<QAction*>(item))
        TakeAction(action);
}

int CKrRibbonSplitButtonImpl::GetSplitButtonItemCount() const
{
    return GetMenu()->actions().size();
}

CKrRibbonSplitButtonItem* CKrRibbonSplitButtonImpl::GetSplitButtonItemAt(int index) const
{
    // Gives null for an index out of range, and also for plain QActions such as those from
    // AddItem, which do not implement the item interface.
    return dynamic_cast<CKrRibbonSplitButtonItem*>(GetMenu()->actions().value(index));
}

CKrRibbonSplitButtonItem* CKrRibbonSplitButtonImpl::GetCurrentSplitButtonItem() const
{
    // The current index belongs to the action list. Using it with GetSplitButtonItemAt would be
    // off by the number of separators before the entry.
    return dynamic_cast<CKrRibbonSplitButtonItem*>(GetActionList().value(GetCurrentIndex()));
}

void CKrRibbonSplitButtonImpl::SetCurrentSplitButtonItem(CKrRibbonSplitButtonItem* item)
{
    if (auto* action = dynamic_cast<QAction*>(item))
        SetCurrentAction(action);
}

QString CKrRibbonSplitButtonImpl::RunAction(QAction* action, bool allowHandler)
{
    CKrUIItemDefinition* definition = splitHandlerDefinition(action);
    // Without a handler definition the entry is a macro. The signal is queued, so this returns the
    // text before the command window has run it.
    if (!definition) {
        const QString command = action->data().toString();
        emit executeCommand(command);
        return command;
    }
    if (!allowHandler)
        return QString();
    const QString command = definition->GetCommand();
    if (CKrUIContext* handler = definition->GetContext())
        handler->Execute(definition);
    return command;
}

void CKrRibbonSplitButtonImpl::OnTriggered(QAction* action)
{
    KrRibbonGuarded([&] {
        if (!action || action->isSeparator())
            return;
        splitCloseMinimizedPopup(this);
        // The entry becomes current before the document check, so without an active document the
        // button's face still changes but nothing runs.
        SetCurrentAction(action);
        if (!splitHasActiveDocument())
            return;
        CKrRibbonItemEvent event;
        event.kind = 2;
        event.text = CKrString(action->objectName());
        // The click handler is called before the command is issued, and the usage record is
        // written last because it needs the text that RunAction returns.
        m_clickHandler.Call(static_cast<CKrRibbonSplitButton*>(this), event);
        const QString command = RunAction(action, true);
        GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString(command));
    });
}

void CKrRibbonSplitButtonImpl::OnClick()
{
    KrRibbonGuarded([&] {
        if (GetType() == 1 || GetType() == 5)
            return;
        splitCloseMinimizedPopup(this);
        // The index can lie one past the end after SetCurrentAction with an unlisted action, or be
        // 0 with an empty list, so it is checked before at(), which requires a valid index.
        if (!splitHasActiveDocument() || GetMenu()->isEmpty() || GetCurrentIndex() < 0 ||
            GetCurrentIndex() >= GetActionList().size())
            return;
        QAction* action = GetActionList().at(GetCurrentIndex());
        // Entries run by a definition's handler start from the menu alone; for them the main part
        // neither calls the click handler nor records anything.
        if (splitHandlerDefinition(action))
            return;
        CKrRibbonItemEvent event;
        event.kind = 2;
        event.text = CKrString(action->objectName());
        m_clickHandler.Call(static_cast<CKrRibbonSplitButton*>(this), event);
        const QString command = RunAction(action, false);
        GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString(command));
    });
}

// --- preview --------------------------------------------------------------------------------------

CKrRibbonSplitButtonPreviewImpl::CKrRibbonSplitButtonPreviewImpl(QWidget* parent)
    : CKrRibbonSplitButtonBaseImpl(parent)
{
}

QAction* CKrRibbonSplitButtonPreviewImpl::CreateItem(CKrUIRibbonRowItem* item)
{
    // The menu owns these actions, so clear() in the base destructor deletes them. Plain actions
    // suffice because the preview's slots do nothing.
    auto* action = new QAction(GetMenu());
    if (item)
        action->setText(item->GetText());
    return action;
}
