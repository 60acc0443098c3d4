/*
 * Sizes, styles and runs the clicks of ribbon tool buttons. A style number from 1 to 4 picks icon
 * size and text placement, and sizeHint turns the result into a size measured in ribbon rows. A
 * command button takes its text, help, icon and command from a definition; when that definition
 * has no command string, a default action carries its address instead. A click goes to an
 * installed handler first, else the command string is queued to the command window, else the
 * definition's context executes it. Clicks that no handler takes are also recorded as ribbon
 * commands.
 */
#include "KrRibbonButtonImpl.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandWindow.h"
#include "KrMainFrame.h"
#include "KrRibbonStyles.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include "QtnRibbonBar.h"
#include "QtnRibbonStyle.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionToolButton>

namespace {
// Returns null when the ribbon or its bar does not exist yet, or when the widget is not a Qtitan
// bar, so callers need a fallback.
Qtitan::RibbonBar* mainRibbonBar()
{
    CKrRibbonUI* builder = GetKrRibbonUI();
    CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
    return bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr;
}

CKrCommandWindow* mainCommandWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetCommandWindow() : nullptr;
}
} // namespace

// --- base -------------------------------------------------------------------------------------

CKrRibbonButtonBaseImpl::CKrRibbonButtonBaseImpl(QWidget* parent) : Qtitan::RibbonButton(parent)
{
    setAutoRaise(true);
    setAttribute(Qt::WA_MouseTracking);
    m_helpText = QString();
    // QWidget does not take ownership of a style set this way, so the style object has to outlive
    // the button.
    setStyle(GetRibbonButtonStyle());
}

int CKrRibbonButtonBaseImpl::RibbonRowItemCount()
{
    Qtitan::RibbonBar* bar = mainRibbonBar();
    // Without a bar the fallbacks are 3 rows of 22, which makes a full-height button 66 high.
    return bar ? bar->rowItemCount() : 3;
}

int CKrRibbonButtonBaseImpl::RibbonRowItemHeight()
{
    Qtitan::RibbonBar* bar = mainRibbonBar();
    return bar ? bar->rowItemHeight() : 22;
}

void CKrRibbonButtonBaseImpl::SetHelpText(const QString& text)
{
    m_helpText = text;
    setToolTip(text);
    setStatusTip(text);
}

// Styles 1 and 2 use the big icon, all others the small one. Styles 2 and 4 switch to icon-only
// just when the flag is set; otherwise they leave the current tool button style alone, as an
// unknown number does.
void CKrRibbonButtonBaseImpl::ApplyStyle(int style, bool iconOnlyForTwoAndFour)
{
    const QSize big = CKrUtils::GetRibbonBigButtonSize();
    const QSize small = CKrUtils::GetRibbonSmallButtonSize();
    switch (style) {
    case 1:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        SetIconSize(big);
        break;
    case 2:
        if (iconOnlyForTwoAndFour)
            setToolButtonStyle(Qt::ToolButtonIconOnly);
        SetIconSize(big);
        break;
    case 3:
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        SetIconSize(small);
        break;
    case 4:
        if (iconOnlyForTwoAndFour)
            setToolButtonStyle(Qt::ToolButtonIconOnly);
        SetIconSize(small);
        break;
    default:
        SetIconSize(small);
        break;
    }
}

void CKrRibbonButtonBaseImpl::SetButtonStyle(int style)
{
    // Kept because sizeHint needs the number to tell a full-height icon-only button from a one-row
    // square.
    m_buttonStyle = style;
    ApplyStyle(style, false);
}

QSize CKrRibbonButtonBaseImpl::sizeHint() const
{
    // Polishing first lets the style settle the font before it is measured.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QSize content = style()->sizeFromContents(QStyle::CT_ToolButton, &option, iconSize(), this);
    const int rows = RibbonRowItemCount();
    const int rowHeight = RibbonRowItemHeight();
    const bool popup = popupMode() == QToolButton::MenuButtonPopup || popupMode() == QToolButton::InstantPopup;
    int width = content.width();
    int height = rowHeight;
    bool menuWithoutSecondLine = false;
    switch (option.toolButtonStyle) {
    case Qt::ToolButtonIconOnly:
        if (m_buttonStyle == 2) {
            // With 3 rows of 22 this gives 66 high and 33 wide; other icon-only buttons are a 22
            // by 22 square.
            height = rows * rowHeight;
            width = height / 2;
        } else {
            width = height = rowHeight;
        }
        break;
    case Qt::ToolButtonTextUnderIcon: {
        QString first, second;
        Qtitan::CommonStyle::splitString(text(), first, second);
        const int firstWidth = first.isEmpty() ? -1 : metrics.size(Qt::TextShowMnemonic, first).width();
        const int secondWidth = metrics.size(Qt::TextShowMnemonic, second).width();
        // The widest of the content and the two text lines decides. With content 40 and lines of
        // 30 and 52, the width is 56 with a popup and 62 without.
        width = qMax(content.width(), qMax(firstWidth, secondWidth)) + (popup ? 4 : 10);
        height = rows * rowHeight;
        // A menu button whose caption fits on one line gets no extra width for the menu indicator
        // below.
        menuWithoutSecondLine = second.isEmpty() && (option.features & QStyleOptionToolButton::HasMenu);
        break;
    }
    default: {
        const QSize textSize = metrics.size(Qt::TextShowMnemonic, text());
        // Two spaces' worth of padding is added to the text width.
        const int textWidth = textSize.width() + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
        if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            width = content.width() + CKrUtils::dpiScaled(3) + textWidth +
                    (popupMode() != QToolButton::InstantPopup ? CKrUtils::dpiScaled(3) : 0);
            height = qMax(height, textSize.height());
        } else {
            width = textWidth + 3;
        }
        break;
    }
    }
    // The style receives the size worked out so far, since its indicator metric may depend on the
    // option's rectangle.
    option.rect = QRect(0, 0, width, height);
    if (popup && !menuWithoutSecondLine)
        width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return QSize(width + CKrUtils::dpiScaled(2), height).expandedTo(QApplication::globalStrut());
}

// --- the row's button ---------------------------------------------------------------------------

CKrRibbonButtonImpl::CKrRibbonButtonImpl(QWidget* parent) : CKrRibbonWidget(parent)
{
    connect(this, SIGNAL(clicked()), this, SLOT(OnClick()));
    // The window is looked up once, here, so it must exist before the button is built for
    // executeCommand to reach it. The queued connection lets the click finish before the command
    // runs.
    if (CKrCommandWindow* window = mainCommandWindow())
        connect(this, &CKrRibbonButtonImpl::executeCommand, window, &CKrCommandWindow::OnAcceleratorCommandString,
                Qt::QueuedConnection);
}

void CKrRibbonButtonImpl::SetId(const CKrString& id)
{
    setObjectName(id);
    SetControlId(id);
}

void CKrRibbonButtonImpl::SetFaceButtonStyle(int style)
{
    m_faceStyle = style;
    ApplyStyle(style, true);
}

// Returns true only when an installed handler took the click; in that case no command is run or
// recorded.
bool CKrRibbonButtonImpl::ButtonClick()
{
    if (m_clickHandler.IsSet()) {
        CKrRibbonItemEvent event;
        event.kind = 0;
        m_clickHandler.Call(static_cast<CKrRibbonButton*>(this), event);
        return true;
    }
    // A page popped up from the minimized ribbon closes first.
    if (Qtitan::RibbonBar* bar = mainRibbonBar(); bar && bar->isMinimized())
        if (QWidget* parent = parentWidget()) {
            // sendEvent delivers synchronously and does not take ownership, so the event can live
            // on the stack and is handled before the command goes out.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString());
            QCoreApplication::sendEvent(parent, &escape);
        }
    QString used = GetCommand();
    // The command string wins over the default action, so an action left from an earlier
    // definition is not consulted while a command is set.
    if (!used.isEmpty()) {
        emit executeCommand(used);
    } else if (QAction* action = defaultAction()) {
        // The action's data holds the definition's address as an integer. Cleared data converts to
        // 0, hence a null definition and nothing to execute.
        auto* definition = reinterpret_cast<CKrUIItemDefinition*>(action->data().toULongLong());
        if (CKrUIContext* handler = definition ? definition->GetContext() : nullptr) {
            used = definition->GetCommand();
            handler->Execute(definition);
        }
    }
    // Reached with an empty string too, when neither path supplied a command.
    GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString(used));
    return false;
}

void CKrRibbonButtonImpl::OnClick()
{
    KrRibbonGuarded([this] { ButtonClick(); });
}

// --- preview ------------------------------------------------------------------------------------

CKrRibbonButtonPreviewImpl::CKrRibbonButtonPreviewImpl(QWidget* parent) : CKrRibbonButtonBaseImpl(parent) {}

// --- command button -----------------------------------------------------------------------------

CKrRibbonCommandButtonImpl::CKrRibbonCommandButtonImpl(QWidget* parent, CKrUIRibbonCommandButton* item)
    : CKrRibbonButtonImpl(parent)
{
    if (!item)
        return;
    setText(item->GetText());
    // Tracking starts before the null check, and the rest of the setup needs a definition; without
    // one the button keeps only the item's text.
    KeepDefinition(item->GetDefinition());
    if (!m_definition)
        return;
    BindDefinitionAction(m_definition);
    SetCommand(m_definition->GetCommand());
    // Has to follow BindDefinitionAction, because setDefaultAction overwrites the tooltip and
    // status tip with the action's own.
    SetHelpText(m_definition->GetDescription());
    if (text().isEmpty())
        setText(m_definition->GetName());
    if (QString(m_definition->GetDescription()).isEmpty())
        SetHelpText(item->GetText());
    CKrRibbonButtonBaseImpl::SetButtonStyle(item->GetButtonStyle());
    const int style = item->GetButtonStyle();
    // The icon is requested at the width that matches the style: big for 1 and 2, small for the
    // rest.
    const QSize size = style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize();
    setIcon(m_definition->GetIcon(size.width()));
    m_commandStyle = 0;
}

// Drops the watch on the previous definition, so its later destruction cannot clear the new one.
// If the definition is also a QObject, its destruction resets both the pointer and the address in
// the action, and a later click finds null. Other definitions are not watched and must outlive
// their use here.
void CKrRibbonCommandButtonImpl::KeepDefinition(CKrUIItemDefinition* definition)
{
    disconnect(m_definitionGone);
    m_definition = definition;
    if (auto* live = dynamic_cast<QObject*>(definition))
        m_definitionGone = connect(live, &QObject::destroyed, this, [this] {
            m_definition = nullptr;
            if (QAction* action = defaultAction())
                action->setData(QVariant());
        });
}

void CKrRibbonCommandButtonImpl::BindDefinitionAction(CKrUIItemDefinition* definition)
{
    // A definition with a command string needs no action, since ButtonClick sends the string
    // itself.
    if (!QString(definition->GetCommand()).isEmpty())
        return;
    // A definition its handler runs: the action carries it.
    auto* action = new QAction(this);
    action->setData(QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(definition))));
    // The button keeps its own text and icon.
    const QString keptText = text();
    const QIcon keptIcon = icon();
    setDefaultAction(action);
    setText(keptText);
    setIcon(keptIcon);
}

void CKrRibbonCommandButtonImpl::SetDefinition(CKrUIItemDefinition* definition)
{
    KeepDefinition(definition);
    // Null only ends the tracking; text, icon, help and command stay as they were.
    if (!definition)
        return;
    BindDefinitionAction(definition);
    SetCommand(definition->GetCommand());
    SetHelpText(definition->GetDescription());
    // An existing caption survives a change of definition; the name only fills an empty one.
    if (text().isEmpty())
        setText(definition->GetName());
    const int style = static_cast<const CKrRibbonButton*>(this)->GetButtonStyle();
    const QSize size = style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize();
    setIcon(definition->GetIcon(size.width()));
}

void CKrRibbonCommandButtonImpl::SetCommandButtonStyle(int style)
{
    m_commandStyle = style;
    ApplyStyle(style, true);
}

void CKrRibbonCommandButtonImpl::OnClick()
{
    KrRibbonGuarded([this] {
        // The handler thus gets two calls per click, kind 0 from ButtonClick and then kind 1 here.
        // Without a handler ButtonClick returns false and has already dealt with the command.
        if (!ButtonClick())
            return;
        // With a handler: a second event on the command button's face.
        CKrRibbonItemEvent event;
        event.kind = 1;
        ClickHandler().Call(static_cast<CKrRibbonCommandButton*>(this), event);
    });
}
